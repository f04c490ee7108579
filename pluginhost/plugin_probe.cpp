/*
 * Tests plug-in libraries in child processes and remembers the outcome. probePluginLibraries takes
 * each file through a stamp, a cache lookup and a check of its ELF headers, and only a file that
 * passes reaches a child started with the probe argument. The child opens the library, writes
 * tagged lines with its texts in hex and ends; the parent turns exit status and output into a
 * PluginProbe. Prober settings and cache are process-wide and used without a lock, so calls must
 * not overlap.
 */
#include "pluginhost/plugin_probe.h"

#include "pluginhost/cxzn_plugin_abi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QThread>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#else
#error "plug-in libraries: unknown machine"
#endif

#if UINTPTR_MAX == 0xffffffffffffffffu
using ElfHeader = Elf64_Ehdr;
using ElfProgramHeader = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ElfProgramHeader = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

// ---- The child ----

// The text capacities the host agrees with the plug-ins, zero included.
struct TextEntry
{
    const char* tag;
    const char* entry;
    int capacity;
};
// The tags are the words parseAnswer compares with. A new entry needs a branch there too, since
// unknown tags are passed over.
constexpr TextEntry kTextEntries[] = {{"name", "getPluginName", 512},
                                      {"description", "getPluginDescription", 4096},
                                      {"author", "getAuthor", 512},
                                      {"help", "getHelpFile", 1024},
                                      {"registration", "getRegistrationOfGenericComponentLoader", 1024}};

// write may take only part of the text, so the loop goes on from where it stopped. An error ends
// it silently, and the parent notices by the lines that did not arrive.
void writeAll(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= size_t(n);
    }
}

// Hex keeps blanks and line breaks inside a text from breaking the line format: "A b" travels as
// 412062.
std::string hex(const char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // Without the cast, bytes from 0x80 up could give a negative index where char is signed.
        out += digits[(unsigned char)bytes[i] >> 4];
        out += digits[(unsigned char)bytes[i] & 15];
    }
    return out;
}

// Loads the library and writes its answer to `out`, then ends the process at
// once: nothing of the library (destructors, exit handlers) runs afterwards.
[[noreturn]] void probeInChild(const char* file)
{
    // A crash is expected and told by the exit status; no core file for it.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // What the library prints while loading does not mix with the answer.
    const int out = ::dup(STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (out < 0 || devNull < 0)
        ::_exit(3);
    ::dup2(devNull, STDOUT_FILENO);
    // parseAnswer wants exactly this first line, so the two change together.
    std::string answer = "cxzn-probe 1\n";
    // RTLD_NOW resolves the library's functions at load, so an undefined one shows up here as an
    // error and not at a later call.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = ::dlerror();
        answer += "error " + hex(error ? error : "", error ? std::strlen(error) : 0) + "\n";
    } else {
        for (const TextEntry& e : kTextEntries) {
            auto fn = reinterpret_cast<CxznPluginTextFn>(::dlsym(library, e.entry));
            // A missing entry sends no line, so its has-flag stays false in the parent. An entry
            // that returns null sends its tag with an empty value and counts as present.
            if (!fn)
                continue;
            const char* text = fn();
            // strnlen stops at capacity - 1, so a name is read for at most 511 bytes even when no
            // terminator comes before that.
            answer += std::string(e.tag) + " " + (text ? hex(text, ::strnlen(text, size_t(e.capacity - 1))) : "") + "\n";
        }
        // Only the presence of the entry is told; no plug-in is created in the child.
        if (::dlsym(library, "createPlugin"))
            answer += "create\n";
        if (auto abi = reinterpret_cast<CxznPluginAbiVersionFn>(::dlsym(library, "cxznPluginAbiVersion")))
            answer += "abi " + std::to_string(abi()) + "\n";
    }
    // parseAnswer accepts a load only when this line arrived, so an answer cut short in writing is
    // refused.
    answer += "end\n";
    writeAll(out, answer);
    ::_exit(0);
}

// ---- The parent ----

struct Prober
{
    QString program;
    QStringList leading;
    // Counted for each child from just before its start.
    int timeoutMs = 10000;
};

Prober& prober()
{
    static Prober p;
    return p;
}

QString proberProgram()
{
    if (!prober().program.isEmpty())
        return prober().program;
    // Without an application object Qt can't give the path, so the link to the running executable
    // is resolved instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// A difference in any field makes a cached result stale. The inode catches a file replaced by
// another of the same size and time.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

struct CachedProbe
{
    FileStamp stamp;
    PluginProbe probe;
};

QHash<QString, CachedProbe>& cache()
{
    // Never destroyed, so it stays usable while other statics are torn down at exit.
    static auto* probes = new QHash<QString, CachedProbe>;
    return *probes;
}

bool stampOf(const QString& file, FileStamp& stamp)
{
    struct stat st;
    // lstat describes a link itself and not its target, in step with checkPluginLibraryFile, which
    // refuses to open links.
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.inode = quint64(st.st_ino);
    return true;
}

QByteArray unhex(const QByteArray& text)
{
    return QByteArray::fromHex(text);
}

// Reads the child's answer; false when it is not a whole answer.
bool parseAnswer(const QByteArray& output, PluginProbe& probe)
{
    const QList<QByteArray> lines = output.split('\n');
    if (lines.size() < 2 || lines.first() != "cxzn-probe 1")
        return false;
    bool ended = false;
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QByteArray& line = lines[i];
        // Only the first blank separates tag and value. "abi 3" gives "abi" and "3"; "create" has
        // no blank and gets an empty value.
        const qsizetype blank = line.indexOf(' ');
        const QByteArray tag = blank < 0 ? line : line.left(blank);
        const QByteArray value = blank < 0 ? QByteArray() : line.mid(blank + 1);
        PluginTexts& t = probe.texts;
        if (tag == "end") {
            ended = true;
        } else if (tag == "error") {
            // A refused load is a whole answer too: the result is true with loads left false,
            // which keeps the loader's own message as the reason.
            probe.reason = QStringLiteral("the library cannot be loaded: %1").arg(QString::fromLocal8Bit(unhex(value)));
            probe.texts = PluginTexts();
            return true;
        } else if (tag == "name") {
            t.hasName = true, t.name = QString::fromLatin1(unhex(value));
        } else if (tag == "description") {
            t.hasDescription = true, t.description = QString::fromLatin1(unhex(value));
        } else if (tag == "author") {
            t.hasAuthor = true, t.author = QString::fromLatin1(unhex(value));
        } else if (tag == "help") {
            t.hasHelpFile = true, t.helpFile = QString::fromLatin1(unhex(value));
        } else if (tag == "registration") {
            t.componentRegistration = QString::fromLatin1(unhex(value));
        } else if (tag == "create") {
            probe.hasCreate = true;
        } else if (tag == "abi") {
            probe.hasAbiVersion = true;
            probe.abiVersion = value.toInt();
        }
    }
    if (!ended)
        return false;
    // Set only once "end" was seen, so loads is never true for a partial answer.
    probe.loads = true;
    probe.texts.opened = true;
    return true;
}

QString signalName(int signal)
{
    const char* name = ::strsignal(signal);
    return name ? QStringLiteral("%1, signal %2").arg(QString::fromLocal8Bit(name)).arg(signal)
                : QStringLiteral("signal %1").arg(signal);
}

// What a finished child tells about its library.
PluginProbe probeOfFinishedChild(QProcess& child)
{
    PluginProbe probe;
    const QByteArray output = child.readAllStandardOutput();
    if (child.exitStatus() == QProcess::CrashExit) {
        // For a crashed child QProcess on Unix gives the signal number as the exit code, 11 for a
        // segmentation fault.
        probe.reason = QStringLiteral("the library crashed the test load (%1)").arg(signalName(child.exitCode()));
        return probe;
    }
    if (child.exitCode() != 0) {
        probe.reason = QStringLiteral("the test load of the library ended with exit code %1").arg(child.exitCode());
        return probe;
    }
    if (!parseAnswer(output, probe)) {
        // parseAnswer may have filled some fields before it gave up, so the result starts again
        // empty.
        probe = PluginProbe();
        probe.reason = QStringLiteral("the library ended the test load before it had answered");
    }
    return probe;
}

struct Running
{
    // The place in the caller's list, so results keep the order of the files whichever were cached
    // or refused.
    int index = 0;
    QString file;
    FileStamp stamp;
    std::unique_ptr<QProcess> child;
    QDeadlineTimer deadline;
};

} // namespace

int runPluginProbeIfAsked(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], kPluginProbeArgument) != 0)
        return -1;
    // The probe argument without exactly one file gives 2, so a main that leaves on rc >= 0 does
    // not go on into the normal program.
    if (argc != 3)
        return 2;
    probeInChild(argv[2]);
}

bool checkPluginLibraryFile(const QString& file, QString& reason)
{
    const QByteArray name = QFile::encodeName(file);
    // O_NOFOLLOW refuses a symbolic link as the last part of the path. O_NONBLOCK keeps open from
    // waiting on a pipe without a writer, so that fstat below can turn it down.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QStringLiteral("the library file cannot be opened: %1").arg(QString::fromLocal8Bit(::strerror(errno)));
        return false;
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = QStringLiteral("the library is not a regular file");
        return false;
    }
    const uint64_t size = uint64_t(st.st_size);
    // pread may return less than asked, so it is repeated; reaching the end of the file early
    // counts as failure.
    auto readAt = [fd](void* into, size_t bytes, uint64_t offset) {
        size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(fd, static_cast<char*>(into) + got, bytes - got, off_t(offset + got));
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    };
    ElfHeader header;
    if (size < sizeof header || !readAt(&header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        reason = QStringLiteral("the file is not a shared library (%1 bytes, no ELF header)").arg(size);
        return false;
    }
    if (header.e_ident[EI_CLASS] != kClass || header.e_ident[EI_DATA] != kByteOrder || header.e_machine != kMachine) {
        reason = QStringLiteral("the library is built for another kind of machine");
        return false;
    }
    if (header.e_type != ET_DYN) {
        reason = QStringLiteral("the file is not a shared library (ELF type %1)").arg(header.e_type);
        return false;
    }
    // The table is read straight into an array of ElfProgramHeader, so the entry size must match
    // exactly. PN_XNUM means that the real count is stored elsewhere, which is not followed here.
    if (header.e_phentsize != sizeof(ElfProgramHeader) || header.e_phnum == 0 || header.e_phnum == PN_XNUM) {
        reason = QStringLiteral("the library's program headers are damaged");
        return false;
    }
    // In a 64-bit file with 9 entries right after the 64-byte header, the table ends at 64 + 9 *
    // 56 = 568.
    const uint64_t tableEnd = uint64_t(header.e_phoff) + uint64_t(header.e_phnum) * sizeof(ElfProgramHeader);
    if (header.e_phoff < sizeof header || tableEnd > size) {
        reason = QStringLiteral("the library is cut short: its program headers end at byte %1 of a %2-byte file")
                     .arg(tableEnd)
                     .arg(size);
        return false;
    }
    std::vector<ElfProgramHeader> segments(header.e_phnum);
    if (!readAt(segments.data(), segments.size() * sizeof(ElfProgramHeader), header.e_phoff)) {
        reason = QStringLiteral("the library's program headers cannot be read");
        return false;
    }
    int loadable = 0;
    bool dynamic = false;
    for (const ElfProgramHeader& s : segments) {
        if (s.p_type != PT_LOAD && s.p_type != PT_DYNAMIC)
            continue;
        const uint64_t offset = s.p_offset, bytes = s.p_filesz;
        // Comparing with size - offset keeps the sum from overflowing: in a file of 1000 bytes, a
        // part at 900 may hold 100 bytes, and 101 are refused.
        if (offset > size || bytes > size - offset) {
            reason = QStringLiteral("the library is cut short: a part of it ends at byte %1 of a %2-byte file")
                         .arg(offset + bytes)
                         .arg(size);
            return false;
        }
        if (s.p_type == PT_LOAD) {
            // The size in memory may exceed the size in the file, the rest being zero-filled, but
            // not the reverse.
            if (s.p_filesz > s.p_memsz) {
                reason = QStringLiteral("the library's program headers are damaged");
                return false;
            }
            ++loadable;
        } else {
            dynamic = true;
        }
    }
    if (loadable == 0 || !dynamic) {
        reason = QStringLiteral("the file is not a loadable shared library");
        return false;
    }
    return true;
}

void setPluginProber(const QString& program, const QStringList& leadingArguments)
{
    prober().program = program;
    prober().leading = leadingArguments;
    // Results from the former program need not hold for the new one.
    clearPluginProbeCache();
}

void setPluginProbeTimeout(int milliseconds)
{
    // At least 1, since -1 would mean no deadline at all to QDeadlineTimer. Results already
    // cached, timeouts included, stay until the cache is cleared.
    prober().timeoutMs = std::max(1, milliseconds);
}

void clearPluginProbeCache()
{
    cache().clear();
}

QList<PluginProbe> probePluginLibraries(const QStringList& files)
{
    QList<PluginProbe> probes(files.size());
    std::vector<Running> waiting;
    for (int i = 0; i < files.size(); ++i) {
        // The absolute path is the cache key, so a relative and an absolute name of one file share
        // an entry.
        const QString file = QFileInfo(files[i]).absoluteFilePath();
        FileStamp stamp;
        if (!stampOf(file, stamp)) {
            probes[i].reason = QStringLiteral("no library file \"%1\"").arg(file);
            continue;
        }
        if (auto it = cache().constFind(file); it != cache().constEnd() && it->stamp == stamp) {
            probes[i] = it->probe;
            continue;
        }
        if (!checkPluginLibraryFile(file, probes[i].reason)) {
            // Refusals are kept as well, so a damaged file is not read again until its stamp
            // changes.
            cache().insert(file, {stamp, probes[i]});
            continue;
        }
        waiting.push_back({i, file, stamp, nullptr, {}});
    }
    if (waiting.empty())
        return probes;

    // The children of a batch load side by side; waiting on each in turn
    // takes as long as the slowest of them.
    const QString program = proberProgram();
    // Between 1 and 8 children at a time: with 20 files waiting and 8 at once, the batches are 8,
    // 8 and 4.
    const size_t atOnce = size_t(std::max(1, std::min(8, QThread::idealThreadCount())));
    for (size_t first = 0; first < waiting.size(); first += atOnce) {
        const size_t last = std::min(waiting.size(), first + atOnce);
        for (size_t k = first; k < last; ++k) {
            Running& r = waiting[k];
            r.child = std::make_unique<QProcess>();
            r.child->setStandardErrorFile(QProcess::nullDevice());
            r.child->setStandardInputFile(QProcess::nullDevice());
            // Each deadline runs from its own child's start, so time spent waiting on earlier
            // children of the batch counts too.
            r.deadline = QDeadlineTimer(prober().timeoutMs);
            r.child->start(program, QStringList(prober().leading) << QLatin1String(kPluginProbeArgument) << r.file);
        }
        for (size_t k = first; k < last; ++k) {
            Running& r = waiting[k];
            PluginProbe probe;
            // At least a second is allowed even when the deadline passed during the wait on an
            // earlier child.
            if (!r.child->waitForStarted(int(std::max<qint64>(1000, r.deadline.remainingTime())))) {
                // Not kept: the next look tries again.
                probes[r.index].reason =
                    QStringLiteral("the library could not be tested: \"%1\" does not start").arg(program);
                continue;
            }
            // waitForFinished also returns false for a process that has already ended, so the
            // state is asked as well.
            const bool finished = r.child->waitForFinished(int(std::max<qint64>(1, r.deadline.remainingTime()))) ||
                                  r.child->state() == QProcess::NotRunning;
            if (finished) {
                probe = probeOfFinishedChild(*r.child);
            } else {
                r.child->kill();
                // kill only sends the signal; this wait, 5 s at most, lets the child be collected.
                r.child->waitForFinished(5000);
                probe.reason = QStringLiteral("the library did not finish loading within %1 s")
                                   .arg(prober().timeoutMs / 1000.0, 0, 'g', 3);
            }
            probes[r.index] = probe;
            // Crashes and timeouts are kept too. The stamp dates from before the check, so a file
            // changed during the test no longer matches and is probed again.
            cache().insert(r.file, {r.stamp, probe});
        }
    }
    return probes;
}

PluginProbe probePluginLibrary(const QString& file)
{
    return probePluginLibraries({file}).first();
}
