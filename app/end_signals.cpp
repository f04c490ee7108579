#include "app/end_signals.h"

#include "foundation/feedback.h"
#include "foundation/process_temporary_tag.h"
#include "scripting/script_state.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_arrivedSignal = 0; // set by the handler itself
bool g_signalHandled = false;                    // the loop logs it and stops the run
bool g_loopEnded = false;
// Made at the start: the exit after a signal may run when the toolkit's
// objects are gone.
std::string g_temporaryTag; // this process's tag in file names
std::string g_processId;
std::string g_logLines[3]; // TERM, INT, HUP

int signalIndex(int signal)
{
    return signal == SIGTERM ? 0 : signal == SIGINT ? 1 : 2;
}

extern "C" void writeEndSignal(int signal)
{
    const int saved = errno;
    if (g_arrivedSignal == 0)
        g_arrivedSignal = signal;
    g_StopComputations = 1; // the running step's threads stop at their next unit
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// Whether a file name carries this process's temporary tag (".host-4711",
// not ".host-47110").
bool namedAsOurs(std::string_view name)
{
    for (size_t at = name.find(g_temporaryTag); at != std::string_view::npos; at = name.find(g_temporaryTag, at + 1)) {
        const size_t after = at + g_temporaryTag.size();
        if (after == name.size() || !std::isdigit(static_cast<unsigned char>(name[after])))
            return true;
    }
    return false;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether a claim lock names this process on its first line.
bool heldByUs(const std::string& claim)
{
    const int fd = ::open(claim.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[32] = {};
    const ssize_t n = ::read(fd, head, sizeof head - 1);
    ::close(fd);
    const std::string_view text(head, n > 0 ? size_t(n) : 0);
    return text.substr(0, text.find('\n')) == g_processId;
}

// Removes what this process holds beside the data: the output claims it has
// open and, in their folders and those of its other open files, the files
// named with its temporary tag. Plain system calls only.
void removeThisRunsLeftovers()
{
    std::vector<std::string> claims;
    std::set<std::string> folders;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds)) {
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            char target[4096];
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n <= 0 || target[0] != '/')
                continue;
            const std::string file(target, size_t(n));
            const std::string_view name = std::string_view(file).substr(file.rfind('/') + 1);
            if (name.size() > 6 && name.substr(name.size() - 6) == ".claim") {
                if (heldByUs(file)) {
                    claims.push_back(file);
                    folders.insert(folderOf(file));
                }
            } else if (namedAsOurs(name)) {
                folders.insert(folderOf(file));
            }
        }
        ::closedir(fds);
    }
    for (const std::string& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        std::vector<std::string> ours;
        while (const dirent* entry = ::readdir(dir))
            if (namedAsOurs(entry->d_name))
                ours.push_back(folder + '/' + entry->d_name);
        ::closedir(dir);
        for (const std::string& file : ours)
            ::unlink(file.c_str());
    }
    for (const std::string& claim : claims) // last: a rerun takes over no half-cleared output
        ::unlink(claim.c_str());
}

// An exit after a signal that is not the loop's own end (a lost display's
// exit(1) inside a step): nothing below it unwinds any more.
extern "C" void endAfterSignalAtExit()
{
    if (g_arrivedSignal == 0 || g_loopEnded)
        return;
    g_StopComputations = 1;
    removeThisRunsLeftovers();
    if (!g_signalHandled) {
        const std::string& line = g_logLines[signalIndex(int(g_arrivedSignal))];
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(nullptr);
    ::_exit(kEndedBySignalExitStatus);
}

} // namespace

bool installEndSignalHandlers(QObject* parent, std::function<void(int signal)> onSignal)
{
    if (g_signalPipe[0] >= 0)
        return true;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [onSignal = std::move(onSignal)] {
        unsigned char byte = 0;
        while (::read(g_signalPipe[0], &byte, 1) == 1) {
            // Again now, so that it runs before whatever was made since.
            static bool registeredAgain = false;
            if (!std::exchange(registeredAgain, true))
                std::atexit(endAfterSignalAtExit);
            g_signalHandled = true; // logged from here on
            onSignal(int(byte));
        }
    });
    g_temporaryTag = QFile::encodeName(processTemporaryTag()).toStdString();
    g_processId = std::to_string(::getpid());
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        g_logLines[signalIndex(signal)] =
            (endSignalLogLine(endSignalName(signal)) + QLatin1Char('\n')).toLocal8Bit().toStdString();
    std::atexit(endAfterSignalAtExit);
    struct sigaction action = {};
    action.sa_handler = writeEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

void endSignalLoopEnded()
{
    g_loopEnded = true;
}

QString endSignalName(int signal)
{
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

QString endSignalLogLine(const QString& signalName)
{
    return QStringLiteral("// Cerebrix ZN received %1: the running script and computation are stopped, and the program "
                          "ends without saving (exit status %2).")
        .arg(signalName)
        .arg(kEndedBySignalExitStatus);
}
