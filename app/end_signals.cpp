#include "app/end_signals.h"

#include "foundation/feedback.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/replacement_file.h"
#include "foundation/safe_write.h"
#include "scripting/script_engine_stack.h"
#include "scripting/script_state.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1}; // to the event loop
int g_watchPipe[2] = {-1, -1};  // to the watcher thread
volatile std::sig_atomic_t g_arrivedSignal = 0; // set by the handler itself
std::atomic<bool> g_signalHandled = false;       // the loop logs it and stops the run
std::atomic<bool> g_loopEnded = false;
// How long the watcher leaves a signal to the event loop before it stops
// the script from outside.
constexpr int kLoopGraceMs = 250;
// How long after a signal a script may still run (a long built-in call, a
// compilation: the engine looks at its stop only between them), and how
// long the run may take to end at all, before the watcher ends it itself.
constexpr int kScriptGraceMs = 3000;
constexpr int kRunGraceMs = 8000;
// Set once, before the watcher starts, and never freed: the watcher may
// still run while the process exits.
const std::function<void(int signal)>* g_stopFromOutside = nullptr;
// Made at the start and never freed: the exit after a signal may run when
// the toolkit's objects are gone, and while another thread's exit runs the
// process's other exit handlers.
struct ExitTexts
{
    std::string temporaryTag; // this process's tag in file names
    std::string processId;
    std::string logLines[4]; // TERM, INT, HUP, USR1
};
ExitTexts& g_exitTexts = *new ExitTexts;
// Set by the first exit that ends the run after a signal.
std::atomic<bool> g_endingAfterSignal = false;

// The signals that end a run; USR1 is the one schedulers are often asked to send ahead of a time limit.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1};

int signalIndex(int signal)
{
    return signal == SIGTERM ? 0 : signal == SIGINT ? 1 : signal == SIGHUP ? 2 : 3;
}

// When the first signal arrived (CLOCK_MONOTONIC, the steady clock's), in
// nanoseconds; 0 before.
std::atomic<long long> g_arrivedAtNs = 0;
static_assert(std::atomic<long long>::is_always_lock_free);

extern "C" void writeEndSignal(int signal)
{
    const int saved = errno;
    if (g_arrivedSignal == 0) {
        g_arrivedSignal = signal;
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        g_arrivedAtNs = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    g_RunEnding = true;     // nothing is put in place any more
    g_StopComputations = 1; // the running step stops at its next unit
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    [[maybe_unused]] const ssize_t watched = ::write(g_watchPipe[1], &byte, 1);
    errno = saved;
}

extern "C" void endAfterSignalAtExit();
// Ends the run a signal asked to end, from whatever thread: its claims and
// temporaries go, the log line when the loop never said it, status 4.
[[noreturn]] void endAfterSignal();

// Does nothing: a write to a peer that has gone (the X server that a signal
// to the whole group ended first) then fails with EPIPE instead of ending the
// process before its own end signal is taken, which the kernel would deliver
// after SIGPIPE. Caught rather than ignored, so that the programs we start
// get the default back.
extern "C" void takeBrokenPipe(int) {}


// A script that computes without a loop (a deep recursion, one long
// built-in call) lets no event through, so the loop never hears of the
// signal: once the loop has left it alone for kLoopGraceMs, the script is
// stopped from here (the engine's stop is safe from any thread), and the
// loop takes the signal when the script has ended.
void watchEndSignals()
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(g_watchPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        // From now on the handler runs first in any exit, before whatever
        // was registered since the start.
        static bool registeredAgain = false;
        if (!std::exchange(registeredAgain, true))
            std::atexit(endAfterSignalAtExit);
        // The graces are counted by the clock from the signal's arrival, so a
        // watcher starved of its processor ends the run no later.
        using Clock = std::chrono::steady_clock;
        const long long at = g_arrivedAtNs;
        const Clock::time_point arrived =
            at > 0 ? Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(at)))
                   : Clock::now();
        const auto waited = [arrived] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - arrived).count();
        };
        while (waited() < kLoopGraceMs && !g_signalHandled)
            ::poll(nullptr, 0, 10);
        if (!g_signalHandled && g_stopFromOutside && *g_stopFromOutside)
            (*g_stopFromOutside)(int(byte));
        // A script the engine does not stop (it never returns to where it
        // looks), or a run that does not end: ended from here, as after a
        // lost display, before a scheduler's KILL.
        while (!g_loopEnded) {
            if ((waited() >= kScriptGraceMs && isScriptRunning()) || waited() >= kRunGraceMs)
                endAfterSignal();
            ::poll(nullptr, 0, 10);
        }
        return;
    }
}

bool namedAsOurs(std::string_view name)
{
    return isTaggedTemporaryName(name, g_exitTexts.temporaryTag);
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
    return text.substr(0, text.find('\n')) == g_exitTexts.processId;
}

// Removes what this process holds beside the data: the output claims it has
// open and, in their folders, those of its other open files and those it
// made temporaries in, the files named with its temporary tag, open or
// closed. Plain system calls only: the toolkit's objects may be gone.
void removeThisRunsLeftovers()
{
    endPlacements(500);
    std::vector<std::string> claims;
    std::set<std::string> folders;
    for (std::string& folder : notedTemporaryFolders())
        folders.insert(std::move(folder));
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
        for (const std::string& file : ours) {
            // What a step had half placed goes with its record.
            if (isPlacementRecordName(file))
                removePlacementRecord(file);
            else
                ::unlink(file.c_str());
        }
    }
    for (const std::string& claim : claims) // last: a rerun takes over no half-cleared output
        ::unlink(claim.c_str());
}

// An exit after a signal that is not the loop's own end (a lost display's
// exit(1) inside a step): nothing below it unwinds any more.
// An end signal sent to the process that no thread has taken yet.
int pendingEndSignal()
{
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0)
        return 0;
    for (const int signal : kEndSignals)
        if (sigismember(&pending, signal) == 1)
            return signal;
    return 0;
}

extern "C" void endAfterSignalAtExit()
{
    // The display's connection may break before the handler has run on the
    // thread the signal went to: the signal still came first.
    if (g_arrivedSignal == 0)
        if (const int pending = pendingEndSignal())
            g_arrivedSignal = pending;
    if (g_arrivedSignal == 0 || g_loopEnded)
        return;
    endAfterSignal();
}

void endAfterSignal()
{
    // The toolkit may call exit on more than one thread at once: the first
    // ends the run, another waits here (it meets one of the handler's two
    // registrations) for that end instead of ending the process with its
    // own status half-way through the removal.
    if (g_endingAfterSignal.exchange(true))
        for (;;)
            ::pause();
    g_RunEnding = true;
    g_StopComputations = 1;
    removeThisRunsLeftovers();
    if (!g_signalHandled) {
        const std::string& line = g_exitTexts.logLines[signalIndex(int(g_arrivedSignal))];
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(nullptr);
    ::_exit(kEndedBySignalExitStatus);
}

struct sigaction g_previousFault = {};
const std::function<bool()>* g_startUpRunning = nullptr;   // never freed, as the texts
std::string& g_startUpLine = *new std::string;

// A fault in the guard page behind a script engine's stack: the run ends as
// the script's error. A second fault while the place is looked up ends it
// without the place.
extern "C" void endOnScriptStackOverrun(int, siginfo_t* info, void*)
{
    static std::atomic<int> entered = 0;
    const int times = entered.fetch_add(1);
    if (times > 1 || !isScriptStackGuard(info->si_addr)) {
        ::sigaction(SIGSEGV, &g_previousFault, nullptr);   // the fault again, taken as before
        return;
    }
    const std::string place = times == 0 ? scriptPlaceAtStackOverrun(info->si_addr) : std::string();
    std::string lines = "// Script error in " + (place.empty() ? std::string("\"-\", line 0") : place) +
                        ": RangeError: more values at once than the script engine's stack holds (" +
                        scriptEngineStackValuesText() +
                        "; a spread of a list into a call, JSON.parse of a text, an eval'd list) - the run ends.\n";
    if (g_startUpRunning && *g_startUpRunning && (*g_startUpRunning)())
        lines += g_startUpLine;
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fflush(nullptr);
    removeThisRunsLeftovers();
    ::_exit(kScriptFailedExitStatus);
}

} // namespace

void installScriptStackOverrunEnd(std::function<bool()> startUpRunning, const QString& startUpLine)
{
    if (g_startUpRunning)
        return;
    g_startUpRunning = new std::function<bool()>(std::move(startUpRunning));
    g_startUpLine = (startUpLine + QLatin1Char('\n')).toLocal8Bit().toStdString();
    if (g_exitTexts.processId.empty()) {
        g_exitTexts.temporaryTag = QFile::encodeName(processTemporaryTag()).toStdString();
        g_exitTexts.processId = std::to_string(::getpid());
    }
    struct sigaction fault = {};
    fault.sa_sigaction = endOnScriptStackOverrun;
    sigemptyset(&fault.sa_mask);
    fault.sa_flags = SA_SIGINFO | SA_NODEFER;   // a fault inside the handler is taken there too
    ::sigaction(SIGSEGV, &fault, &g_previousFault);
}

bool installEndSignalHandlers(QObject* parent, std::function<void(int signal)> onSignal,
                              std::function<void(int signal)> stopFromOutside)
{
    if (g_signalPipe[0] >= 0)
        return true;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return false;
    }
    // The watcher blocks on its end; the handler never does.
    if (::pipe2(g_watchPipe, O_CLOEXEC) != 0 || ::fcntl(g_watchPipe[1], F_SETFL, O_NONBLOCK) != 0) {
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return false;
    }
    g_stopFromOutside = new std::function<void(int signal)>(std::move(stopFromOutside));
    std::thread(watchEndSignals).detach();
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
    g_exitTexts.temporaryTag = QFile::encodeName(processTemporaryTag()).toStdString();
    g_exitTexts.processId = std::to_string(::getpid());
    for (const int signal : kEndSignals)
        g_exitTexts.logLines[signalIndex(signal)] =
            (endSignalLogLine(endSignalName(signal)) + QLatin1Char('\n')).toLocal8Bit().toStdString();
    // Twice, so that a second thread's exit always meets one of them.
    std::atexit(endAfterSignalAtExit);
    std::atexit(endAfterSignalAtExit);
    struct sigaction action = {};
    action.sa_handler = writeEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals)
        ::sigaction(signal, &action, nullptr);
    struct sigaction brokenPipe = {};
    brokenPipe.sa_handler = takeBrokenPipe;
    sigemptyset(&brokenPipe.sa_mask);
    brokenPipe.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &brokenPipe, nullptr);
    return true;
}

void endSignalLoopEnded()
{
    g_loopEnded = true;
    // A run a signal ended keeps none of its temporaries, also those a step
    // had closed before it stopped.
    if (g_arrivedSignal != 0)
        removeThisRunsLeftovers();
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
    case SIGUSR1:
        return QStringLiteral("SIGUSR1");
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
