/*
 * Gives the fuzz programs their input file, their allocation watch and their checks. Constructing
 * a FuzzInput writes the bytes to a temporary file, clears the feedback and then turns on a malloc
 * hook, which its destructor turns off. The hook, the allowance, the folder and the feedback are
 * shared by the whole process, so only one FuzzInput should live at a time. The hostile and
 * stretched checks run inside that lifetime, change the allowance for a while and put it back. A
 * broken rule ends in fuzzFinding or in the hook, and both abort.
 */
#include "fuzz/fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <memory>

namespace {

// Allocations are watched only while an input is being read, so libFuzzer's
// own bookkeeping between inputs does not count.
std::atomic<bool> g_watching{false};

// Largest single request allowed, in bytes; requests are not added up. The constructor sets it for
// each input.
std::atomic<std::size_t> g_allowance{0};

// Runs for allocations of the whole process, so it leaves at once when the watch is off or the
// size is within the allowance; a request of exactly the allowance passes. The watch is switched
// off before printing, so an allocation made by the report itself cannot come back in here.
void watchMalloc(const volatile void*, std::size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed) || size <= g_allowance.load(std::memory_order_relaxed))
        return;
    // Reported at once, with the stack that asked for it; nothing here may allocate.
    g_watching.store(false);
    std::fprintf(stderr, "\n==FUZZ FINDING== an allocation of %zu bytes is larger than the input can justify\n",
                 size);
    __sanitizer_print_stack_trace();
    std::fflush(stderr);
    std::abort();
}

// The hooks are installed as a pair; freeing needs no check.
void watchFree(const volatile void*) {}

// What lives as long as the process: setting up Qt and a folder for each input would be slow, and
// Qt allows one application object at a time.
struct FuzzProcess
{
    FuzzProcess()
    {
        // Some engine code asks the application object for names and paths.
        static int argc = 1;
        // QCoreApplication keeps references to argc and argv, so they are static and outlive the
        // constructor.
        static char name[] = "cxzn_fuzz";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        // Memory-backed when the machine has it: rewriting a file on disk
        // for every input would make the disk, not the reader, the limit.
        const QString shm = QStringLiteral("/dev/shm");
        const QFileInfo shmInfo(shm);
        const QString base = shmInfo.isDir() && shmInfo.isWritable() ? shm : QDir::tempPath();
        // Qt replaces the XXXXXX with a unique part, so programs running side by side do not share
        // files.
        folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/cxzn-fuzz-XXXXXX"));
        if (!folder->isValid())
            fuzzFinding("no temporary folder for the inputs");
        __sanitizer_install_malloc_and_free_hooks(watchMalloc, watchFree);
    }
    // Members are destroyed in reverse order, so the folder is removed while the application
    // object still exists.
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> folder;
    RecordingFeedback feedback;
};

// Built on first use, which the FuzzInput constructor makes before it turns the watch on, so the
// set-up is not measured.
FuzzProcess& process()
{
    static FuzzProcess p;
    return p;
}

}  // namespace

// Callers rely on this not returning and have no error path after it.
void fuzzFinding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "\n==FUZZ FINDING== %s%s%s\n", what, detail.isEmpty() ? "" : ": ",
                 detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

FuzzInput::FuzzInput(const std::uint8_t* data, std::size_t size, const char* suffix, std::size_t fixedAllowance)
    : m_bytes(reinterpret_cast<const char*>(data), qsizetype(size))
{
    FuzzProcess& p = process();
    m_path = p.folder->filePath(QStringLiteral("input") + QString::fromLatin1(suffix));
    std::FILE* f = std::fopen(m_path.toLocal8Bit().constData(), "wb");
    // An empty input skips fwrite and leaves an empty file. The result of fclose counts too,
    // because buffered bytes may fail to reach the file only then.
    if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        fuzzFinding("the input could not be written", m_path);
    p.feedback.clear();
    m_messagesBefore = 0;
    // With the default allowance a 10-byte input may ask for 1048576 + 640 = 1049216 bytes at
    // once. The watch starts last, so writing the file above is not measured.
    g_allowance.store(fixedAllowance + 64 * size);
    g_watching.store(true);
}

FuzzInput::~FuzzInput()
{
    g_watching.store(false);
}

RecordingFeedback& FuzzInput::feedback()
{
    return process().feedback;
}

// A reason of blanks alone counts as none.
void FuzzInput::requireReason(bool ok, const QString& why, const char* what) const
{
    if (!ok && why.trimmed().isEmpty())
        fuzzFinding(what, QStringLiteral("refused without a reason"));
}

// Only builds the name and creates nothing. The same suffix gives the same path for each input, so
// a file written earlier may still be there.
QString FuzzInput::scratchPath(const char* suffix) const
{
    return process().folder->filePath(QStringLiteral("written") + QString::fromLatin1(suffix));
}

// The names must not repeat kHostileEntries: opening a pipe for writing, for example, would wait
// for a reader that never comes.
QString FuzzInput::writeProject(const QStringList& names) const
{
    // The copies made here belong to the harness, not to a reader, so the watch pauses and later
    // returns to the state it had.
    const bool watching = g_watching.exchange(false);
    const QString dir = process().folder->filePath(QStringLiteral("project"));
    // A file left from the previous input could otherwise satisfy a linked name in this one.
    QDir(dir).removeRecursively();
    if (!QDir().mkpath(dir))
        fuzzFinding("the project folder could not be made", dir);
    for (const char* entry : kHostileEntries) {
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(entry));
        const QByteArray name(entry);
        const bool made = name.startsWith("pipe") ? ::mkfifo(path.constData(), 0600) == 0
                          : name.startsWith("zero") ? ::symlink("/dev/zero", path.constData()) == 0
                                                    : ::mkdir(path.constData(), 0700) == 0;
        if (!made)
            fuzzFinding("a hostile entry could not be made", QString::fromLatin1(name));
    }
    const QByteArray separator(kProjectSeparator);
    qsizetype at = 0;
    for (const QString& name : names) {
        qsizetype end = m_bytes.indexOf(separator, at);
        if (end < 0)
            end = m_bytes.size();
        // The separator has 15 bytes. For "A", separator, "B" (17 bytes) the first part ends at 1
        // and the next starts at 16; the second finds no separator, ends at 17 and moves on to 32.
        // A third name starts past the end and gets an empty file. Parts beyond the last name are
        // dropped.
        const QByteArray part = at <= m_bytes.size() ? m_bytes.mid(at, end - at) : QByteArray();
        at = end + separator.size();
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(part) != part.size())
            fuzzFinding("a project file could not be written", name);
    }
    g_watching.store(watching);
    return dir;
}

namespace {

// Runs `check` once for each suffix and program.
bool firstTime(const char* kind, const char* suffix)
{
    static QStringList done;
    // The kind is part of the key, so the input and target checks of one suffix both run.
    const QString key = QLatin1String(kind) + QLatin1Char(':') + QLatin1String(suffix);
    if (done.contains(key))
        return false;
    done.append(key);
    return true;
}

bool isPipe(const QString& path)
{
    // lstat does not follow links, so a link put in the pipe's place is not taken for the pipe.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

QString makePipe(const QString& path)
{
    // mkfifo fails on a name that exists.
    QFile::remove(path);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        fuzzFinding("a pipe could not be made", path);
    return path;
}

}  // namespace

// Needs a living FuzzInput, since it changes the allowance but does not turn the watch on. Call it
// before beginOperation: it empties the message list that beginOperation counts.
void checkHostileInputs(const char* suffix, const HostileReader& read)
{
    if (!firstTime("inputs", suffix))
        return;
    const QDir folder(process().folder->path());
    const QString huge = folder.filePath(QStringLiteral("huge") + QLatin1String(suffix));
    {
        // resize sets the length without writing data, and the inner scope closes the file before
        // a reader opens it.
        QFile f(huge);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.resize(qint64(6) << 30))
            fuzzFinding("the sparse file could not be made", huge);
    }
    const QString pipe = makePipe(folder.filePath(QStringLiteral("pipe") + QLatin1String(suffix)));
    // Far below what reading either would take: a reader that reads is caught by the allocation watch or the clock.
    const std::size_t allowance = g_allowance.exchange(std::size_t(16) << 20);
    for (const QString& path : {huge, pipe}) {
        QString why;
        // Counted anew for each path, so a message about the huge file cannot excuse a silent
        // refusal of the pipe.
        const std::size_t shown = process().feedback.messages.size();
        const std::time_t start = std::time(nullptr);
        const bool taken = read(path, why);
        if (taken)
            fuzzFinding("a hostile input was read as a file", path);
        if (why.trimmed().isEmpty() && process().feedback.messages.size() == shown)
            fuzzFinding("a hostile input was refused without a reason", path);
        // Whole seconds are compared, so a difference of 5 passes and 6 fails. This is reached
        // only once the reader returns; one that blocks on the pipe is left to libFuzzer's own
        // time limit.
        if (std::time(nullptr) - start > 5)
            fuzzFinding("a hostile input took seconds to refuse", path);
    }
    g_allowance.store(allowance);
    if (!isPipe(pipe))
        fuzzFinding("the pipe given as input is no pipe now", pipe);
    QFile::remove(huge);
    QFile::remove(pipe);
    process().feedback.clear();
}

void checkHostileTargets(const char* suffix, const HostileReader& write)
{
    if (!firstTime("targets", suffix))
        return;
    const QDir folder(process().folder->path());
    const QString pipe = makePipe(folder.filePath(QStringLiteral("target_pipe") + QLatin1String(suffix)));
    const QString link = folder.filePath(QStringLiteral("target_link") + QLatin1String(suffix));
    const QString dir = folder.filePath(QStringLiteral("target_folder") + QLatin1String(suffix));
    // Creating a link fails when the name is taken, so a leftover goes first.
    QFile::remove(link);
    if (!QFile::link(pipe, link) || !(QDir().mkpath(dir)))
        fuzzFinding("a hostile target could not be made", link);
    for (const QString& path : {pipe, link, dir}) {
        QString why;
        const std::size_t shown = process().feedback.messages.size();
        const std::time_t start = std::time(nullptr);
        const bool written = write(path, why);
        // Nobody reads the pipe: a write in place fails at once too, and nothing else may succeed.
        if (written)
            fuzzFinding("a hostile target was written as a file", path);
        if (!written && why.trimmed().isEmpty() && process().feedback.messages.size() == shown)
            fuzzFinding("a hostile target was refused without a reason", path);
        if (std::time(nullptr) - start > 5)
            fuzzFinding("a hostile target took seconds to refuse", path);
    }
    // Catches a writer that reports a refusal but has already moved a new file over the target.
    if (!isPipe(pipe) || !QFileInfo(link).isSymLink() || !QFileInfo(dir).isDir())
        fuzzFinding("a hostile target was replaced", suffix);
    QFile::remove(link);
    QFile::remove(pipe);
    QDir(dir).removeRecursively();
    process().feedback.clear();
}

void checkStretchedInput(const FuzzInput& input, const char* suffix, const std::function<void(const QString& path)>& read)
{
    static std::map<std::string, int> checked;
    // The count is kept per suffix: the values 0 to 7 pass, and from the ninth call on nothing is
    // done.
    if (checked[suffix]++ >= kStretchedInputs)
        return;
    const bool watching = g_watching.exchange(false);
    QByteArray bytes = input.bytes();
    const QByteArray run(kStretchBlanks, ' ');
    qsizetype digit = 0;
    while (digit < bytes.size() && !(bytes[digit] >= '0' && bytes[digit] <= '9'))
        ++digit;
    // From the back, so that each place is where it was in the input.
    qsizetype places[] = {std::max<qsizetype>(bytes.indexOf('"'), 0), digit, bytes.size() / 2};
    // In the 8 bytes ab "c" 7 the places are 3, 7 and 4, filled in the order 7, 4, 3; starting at
    // 3 would shift the others by 200000. Without a quote the run goes to the front, without a
    // digit to the end, and equal places simply get two runs.
    std::sort(std::begin(places), std::end(places), std::greater<>());
    for (const qsizetype at : places)
        bytes.insert(at, run);
    const QString path =
        QDir(process().folder->path()).filePath(QStringLiteral("stretched") + QLatin1String(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        fuzzFinding("the stretched input could not be written", path);
    // Flushes the buffered bytes, since the reader opens the file by its path.
    f.close();
    const std::size_t allowance = g_allowance.load();
    // The three runs add 600000 bytes and so 38400000 to the allowance. The maximum keeps a larger
    // fixed allowance that the program asked for.
    g_allowance.store(std::max(allowance, FuzzInput::kDefaultFixedAllowance + 64 * std::size_t(bytes.size())));
    g_watching.store(true);
    // The steady clock is not moved by changes of the system time, and only the read is timed.
    const auto start = std::chrono::steady_clock::now();
    read(path);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_watching.store(false);
    g_allowance.store(allowance);
    QFile::remove(path);
    process().feedback.clear();
    if (seconds > kStretchSeconds)
        fuzzFinding("a reader took longer than linear time on runs of blanks",
                    QStringLiteral("%1 s for %2 bytes (%3)").arg(seconds).arg(bytes.size()).arg(QLatin1String(suffix)));
    g_watching.store(watching);
}

void FuzzInput::beginOperation()
{
    // Marks the current count instead of clearing the list, so earlier messages stay readable
    // through feedback().
    m_messagesBefore = process().feedback.messages.size();
}

void FuzzInput::requireMessage(bool ok, const char* what) const
{
    // Without a beginOperation the mark is 0, and any message recorded since the constructor is
    // enough.
    if (!ok && process().feedback.messages.size() <= m_messagesBefore)
        fuzzFinding(what, QStringLiteral("refused without a message"));
}

void FuzzInput::require(bool condition, const char* what) const
{
    if (!condition)
        fuzzFinding(what);
}
