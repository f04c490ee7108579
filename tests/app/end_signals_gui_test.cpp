// A TERM to a process that made temporaries with its tag: whichever way the
// process ends after it (its event loop ends, or the display's toolkit calls
// exit(1) in the middle of a step), every temporary it tagged is gone, the
// one a step had closed as well as the one still open, also in a folder
// where the process holds nothing open any more. The process is this test
// program started again as the child (a real signal to a real process).
#include "app/end_signals.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/safe_write.h"
#include "tests/support/child_routine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>

namespace {

const char* const kChildFolder = "CXZN_END_SIGNAL_CHILD_FOLDER";
const char* const kChildEnd = "CXZN_END_SIGNAL_CHILD_END";   // "loop", "exit", "pending", "peer gone" or "two exits"

// The child: a closed temporary in folder "closed" (nothing else of the
// process there), an open one in folder "open", then the loop until the signal.
CXZN_CHILD_ROUTINE(waitForTheEndSignal)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    const QString end = qEnvironmentVariable(kChildEnd);
    const bool exitInTheStep = end == QLatin1String("exit");
    const bool twoExits = end == QLatin1String("two exits");
    const auto fail = [](const QString& why) {
        std::fprintf(stderr, "child: %s\n", qPrintable(why));
        return 3;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no folder given"));
    // The signal stays pending in every thread of the process: the exit
    // comes before any handler has run.
    // "peer gone": as "pending", and the toolkit first writes to its server,
    // which the same signal to the group has ended.
    const bool peerGone = end == QLatin1String("peer gone");
    const bool pending = peerGone || end == QLatin1String("pending");
    sigset_t ends;
    sigemptyset(&ends);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ends, signal);
    if (pending && ::pthread_sigmask(SIG_BLOCK, &ends, nullptr) != 0)
        return fail(QStringLiteral("the end signals are not blocked"));
    if (!installEndSignalHandlers(qApp, [exitInTheStep, twoExits](int) {
            if (twoExits)   // the toolkit's connections break on two threads at once
                std::thread([] { std::exit(1); }).detach();
            if (exitInTheStep || twoExits)
                std::exit(1);   // as the toolkit does when its display is gone
            QCoreApplication::quit();
        }))
        return fail(QStringLiteral("the end signal handlers are not installed"));
    QTimer pendingSignal;
    QObject::connect(&pendingSignal, &QTimer::timeout, [peerGone] {
        sigset_t now;
        if (::sigpending(&now) != 0 || sigismember(&now, SIGTERM) != 1)
            return;
        int server[2];
        if (peerGone && ::pipe(server) == 0) {
            ::close(server[0]);
            [[maybe_unused]] const ssize_t n = ::write(server[1], "x", 1);
        }
        std::exit(1);
    });
    if (pending)
        pendingSignal.start(5);
    QString closed, why;
    if (!createReplacementFile(QDir(folder).filePath(QStringLiteral("closed/residuals.stc")), closed, why))
        return fail(why);
    QFile open(taggedTemporaryName(QDir(folder).filePath(QStringLiteral("open/run-1.stc"))));
    if (!open.open(QIODevice::WriteOnly) || open.write("half") != 4 || !open.flush())
        return fail(QStringLiteral("the open temporary is not written: ") + open.errorString());
    QFile ready(QDir(folder).filePath(QStringLiteral("ready")));
    if (!ready.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("no ready mark: ") + ready.errorString());
    ready.close();
    QCoreApplication::exec();
    endSignalLoopEnded();
    return 0;
}

struct EndAfterSignal {
    const char* name;
    const char* end;
    int exitCode;   // of the child
};

class EndSignals : public testing::TestWithParam<EndAfterSignal>
{
};

TEST_P(EndSignals, RemoveEveryTemporaryTheProcessTaggedOpenOrClosed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* sub : {"closed", "open"})
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(sub)));
    // Data beside them stays, whatever its name.
    for (const char* data : {"closed/residuals.stc", "open/run-1.stc", "closed/run.stc.other-1_0"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(data)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFolder), dir.path());
    env.insert(QString::fromLatin1(kChildEnd), QString::fromLatin1(GetParam().end));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), childRoutineArguments("waitForTheEndSignal"));
    ASSERT_TRUE(child.waitForStarted(10000));
    const QString ready = QDir(dir.path()).filePath(QStringLiteral("ready"));
    for (int i = 0; i < 1000 && !QFileInfo::exists(ready) && child.state() == QProcess::Running; ++i)
        child.waitForFinished(10);
    ASSERT_TRUE(QFileInfo::exists(ready)) << child.readAllStandardError().toStdString();
    const qint64 pid = child.processId();   // 0 once the child has ended
    const auto tagged = [&](const char* sub) {
        return QDir(QDir(dir.path()).filePath(QString::fromLatin1(sub)))
            .entryList(QDir::Files | QDir::Hidden)
            .filter(QStringLiteral("-%1_").arg(pid));
    };
    ASSERT_EQ(tagged("closed").size(), 1);
    ASSERT_EQ(tagged("open").size(), 1);
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(child.waitForFinished(10000)) << "still running after its signal";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), GetParam().exitCode) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(tagged("closed").isEmpty()) << tagged("closed").join(u' ').toStdString();
    EXPECT_TRUE(tagged("open").isEmpty()) << tagged("open").join(u' ').toStdString();
    for (const char* data : {"closed/residuals.stc", "open/run-1.stc", "closed/run.stc.other-1_0"})
        EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QString::fromLatin1(data)))) << data;
}

INSTANTIATE_TEST_SUITE_P(EndSignals, EndSignals,
                         testing::Values(EndAfterSignal{"TheLoopEnds", "loop", 0},
                                         EndAfterSignal{"TheToolkitExitsInAStep", "exit", 4},
                                         EndAfterSignal{"TheToolkitExitsBeforeTheHandlerRuns", "pending", 4},
                                         EndAfterSignal{"TheToolkitWritesToItsGoneServerFirst", "peer gone", 4},
                                         EndAfterSignal{"TwoThreadsExitAtOnce", "two exits", 4}),
                         [](const testing::TestParamInfo<EndAfterSignal>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
