/*
 * Forks a child, caps its address space at the present size plus the given room, and runs the body
 * there. The body's failures travel back through a pipe as lines of text. The parent reads to the
 * end of the pipe, then collects the exit status and adds a failure if the child did not end
 * normally with 0.
 */
#include "tests/support/address_space_limit.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <exception>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's address space now, in bytes.
qint64 addressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The value is in kB: "VmSize: 2000 kB" gives 2000 * 1024 = 2048000.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

QStringList inChildWithAddressLimit(qint64 room, const std::function<QStringList()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("no pipe to the child")};
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return {QStringLiteral("no child process")};
    if (child == 0) {
        ::close(channel[0]);
        const qint64 now = addressSpaceBytes();
        if (!kAddressSanitizer) {
            const rlimit limit{rlim_t(now + room), rlim_t(now + room)};
            if (now < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(3);
        }
        QStringList failures;
        try {
            failures = body();
        } catch (const std::exception& e) {
            failures << QStringLiteral("the body threw: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        const QByteArray out = failures.join(QLatin1Char('\n')).toUtf8();
        qsizetype done = 0;
        // A pipe may take only part of the bytes at once.
        while (done < out.size()) {
            const ssize_t n = ::write(channel[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                ::_exit(4);
            done += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    // Reading comes before waitpid, since a child with much output would block on a full pipe and
    // never exit.
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            got.append(buffer, n);
        else if (errno != EINTR)
            break;
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QStringList failures = QString::fromUtf8(got).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exit code 3 reads as status 3 (signal 0), death by signal 9 as status -1 (signal 9).
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failures << QStringLiteral("the child ended with status %1 (signal %2)")
                        .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                        .arg(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return failures;
}
