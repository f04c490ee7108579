// Updates cut at every point (a kill with the lock taken, before the first
// download; right after the backup folder is made, between two swaps, before the new program
// is tried, and the updater's own one-package install between its swaps) and
// what comes after them: the next updater run, the updater program, the
// program's start (the real program too, which then runs the program on
// disk), and a start on a record that cannot be trusted.
#include "scripting/script_project.h"
#include "tests/support/address_space_limit.h"
#include "tests/updater/program_update_flow.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/install_journal.h"
#include "updater/program_update.h"
#include "updater/update_transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

namespace {

// Kills a process the moment an entry whose name matches a pattern is made
// in (or moved into) a folder: a kill point between two steps of an update.
// Made in the process itself (after a fork) or beside a program it runs.
class KillWhenNamed
{
public:
    KillWhenNamed(const QString& folder, const char* pattern, pid_t victim)
    {
        m_notify = ::inotify_init1(IN_CLOEXEC);
        EXPECT_GE(m_notify, 0);
        EXPECT_GE(::inotify_add_watch(m_notify, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO), 0);
        EXPECT_EQ(::pipe(m_stop), 0);
        m_thread = std::thread([this, pattern = std::string(pattern), victim] {
            alignas(inotify_event) char buffer[8192];
            for (;;) {
                pollfd fds[2] = {{m_notify, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0 && errno == EINTR)
                    continue;
                if (fds[1].revents)
                    return;
                const ssize_t n = ::read(m_notify, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0 && ::fnmatch(pattern.c_str(), event->name, FNM_PERIOD) == 0) {
                        ::kill(victim, SIGKILL);
                        m_killed = true;
                        return;
                    }
                    at += ssize_t(sizeof(inotify_event)) + event->len;
                }
            }
        });
    }
    ~KillWhenNamed()
    {
        (void)::write(m_stop[1], "x", 1);
        m_thread.join();
        ::close(m_notify);
        ::close(m_stop[0]);
        ::close(m_stop[1]);
    }
    bool killed() const { return m_killed; }

private:
    int m_notify = -1;
    int m_stop[2] = {-1, -1};
    std::atomic<bool> m_killed{false};
    std::thread m_thread;
};

// The built program, and the same with bytes after its end (it runs the same).
const QByteArray& builtProgram()
{
    static const QByteArray bytes = readAll(QStringLiteral(CXZN_BUILT_PROGRAM));
    return bytes;
}

QByteArray updatedBuiltProgram()
{
    return builtProgram() + QByteArray("\nnew build\n");
}

struct ProgramEnd
{
    bool finished = false;
    int exitCode = -1;
    QString output, errors;
    std::string said() const { return ("standard output:\n" + output + "\nstandard error:\n" + errors).toStdString(); }
};

// Starts `program` as a user's unattended run starts it (its own home, offscreen,
// a start-up function that ends it), under an address-space limit when one is given.
ProgramEnd startProgram(const QString& program, const QString& home, rlim_t addressSpace = RLIM_INFINITY)
{
    ScriptProject project;
    project.addScript(QStringLiteral("startup.qs"), QStringLiteral("function StartUpScript() {\n"
                                                                   "    CerebrixZn.Exit();\n"
                                                                   "}\n"));
    QString why;
    const QString scripts = home + QStringLiteral("/Documents/CXZNExtensions/Scripts");
    EXPECT_TRUE(QDir().mkpath(scripts));
    EXPECT_TRUE(writeScriptProjectFile(scripts + QStringLiteral("/cxzn_v1.9.qsa"), project, why)) << why.toStdString();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(home);
    // Not under AddressSanitizer, whose shadow memory needs far more room: there
    // a read of the whole record fails on the sanitizer's own allocation limit.
    if (!kAddressSanitizer)
        p.setChildProcessModifier([addressSpace] {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    p.start(program, {});
    ProgramEnd end;
    // A start that waits for something (a pipe, a person) is stopped here.
    end.finished = p.waitForFinished(20000);
    if (!end.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    end.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    end.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    end.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return end;
}

// The built updater's one-package form, as it runs with nobody to see a window.
void startUpdaterProgram(QProcess& updater, const QString& package, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    updater.setProcessEnvironment(env);
    updater.start(QStringLiteral(CXZN_BUILT_UPDATER), {package});
}

// The points where the tests below kill an update.
enum class Cut {
    LockTaken,       // with the lock taken, before the first download
    BackupMade,      // right after the backup folder is made, before the first swap
    SecondPackage,   // after the first package's swaps
    InsideRecordWrite, // the same, inside the record's write of the second package's swaps
    EarlierRecord,   // the same, the record in the form an earlier updater wrote
    RunCheck,        // with every file in place, before the new program is tried
    CommandLine,     // the built updater's one-package install, between its swaps
};

// The record with the checksum of each of its writes (the first one holds the
// first line) worked out again, as a forger who knows the form writes them.
QByteArray withChecksums(const QByteArray& record)
{
    QByteArray out, write;
    const QList<QByteArray> lines = record.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("end ")) {
            out += write + "end " + QCryptographicHash::hash(write, QCryptographicHash::Sha256).toHex().left(16) + '\n';
            write.clear();
        } else if (!line.isEmpty()) {
            write += line + '\n';
        }
    }
    return out + write;
}

} // namespace

// An update of two packages: the program, a file it replaces and one it adds; a plug-in.
class CutUpdate : public ProgramUpdateFlow
{
protected:
    void publishPackages(const QByteArray& newProgram)
    {
        QDir(mirror).removeRecursively();
        publish(package(QStringLiteral("a.zip"),
                        {{QStringLiteral("CerebrixZn"), newProgram},
                         {QStringLiteral("lib/core.dat"), "core from a"},
                         {QStringLiteral("new/deeper/added.dat"), "added"}},
                        "$CXZN$", "1.10.4") +
                package(QStringLiteral("b.zip"), {{QStringLiteral("p.so"), "new plugin"}}, "$PluginsFolder$/Extra",
                        "1.10.4"));
    }
};

// Runs the program update in a child killed at the cut (but never later than
// the run check) and waits for its end.
static void cutUpdate(const ProgramUpdateContext& context, const QString& mirror, Cut cut)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed at the updater's own log lines, never by a watch that may come late.
        PromptThatFills prompt;
        prompt.onLog = [&](const QString& line) {
            const bool at = cut == Cut::LockTaken
                                // Its first line: the lock is held, nothing is downloaded yet.
                                ? line.startsWith(QLatin1String("Downloading file: "))
                            : cut == Cut::BackupMade
                                // Right after the backup folder is made, before the first swap.
                                ? line == QLatin1String("Extracting files from: a.zip ...")
                                : (cut == Cut::SecondPackage || cut == Cut::InsideRecordWrite ||
                                   cut == Cut::EarlierRecord) &&
                                      line == QLatin1String("Extracting files from: b.zip ...");
            if (at)
                ::raise(SIGKILL);
        };
        ProgramUpdateContext killed = context;
        killed.canRun = [](const QString&, QString&) {
            ::raise(SIGKILL);
            return true;
        };
        FolderTransport transport(mirror);
        (void)runProgramUpdate(killed, transport, prompt);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// The updater killed at any point (with the lock taken, before its first
// download; right after it made the backup folder, between two of its swaps, or with every file in
// place before the new program was tried) leaves a mix of old and new files;
// the next updater run, or the program's start, puts every old file back and
// removes what the killed run left, the lock and the backup folder too. The
// real program's start undoes it and then runs the program that is on disk;
// the built updater's own install of a package, killed between its swaps, is
// undone as well.
TEST_F(CutUpdate, AnUpdateKilledBetweenItsSwapsIsUndoneByTheNextRun)
{
    QByteArray newProgram = kNewProgram;
    publishPackages(newProgram);
    enum class Next { Updater, UpdaterProgram, ProgramStart, RealProgramStart };
    struct Case { const char* what; Cut cut; Next next; };
    const Case cases[] = {
        {"after the first package, then the updater", Cut::SecondPackage, Next::Updater},
        {"after the first package, then the program", Cut::SecondPackage, Next::ProgramStart},
        {"before the new program is tried, then the updater", Cut::RunCheck, Next::Updater},
        {"before the new program is tried, then the program", Cut::RunCheck, Next::ProgramStart},
        // The built updater unpacking a package of its own into the install folder.
        {"after the first package, then the updater program", Cut::SecondPackage, Next::UpdaterProgram},
        {"inside a write of the record, then the program", Cut::InsideRecordWrite, Next::ProgramStart},
        {"after the first package, with a record of the earlier form, then the program", Cut::EarlierRecord,
         Next::ProgramStart},
        {"with the lock taken, then the program", Cut::LockTaken, Next::ProgramStart},
        {"right after the backup folder is made, then the updater", Cut::BackupMade, Next::Updater},
        {"the updater program's own install between its swaps, then the updater program", Cut::CommandLine,
         Next::UpdaterProgram},
        // Last: the install then holds the built program, and the update a newer build of it.
        {"after the first package, then the real program", Cut::SecondPackage, Next::RealProgramStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.next == Next::RealProgramStart) {
            oldProgram = builtProgram();
            newProgram = updatedBuiltProgram();
            writeFile(install + QStringLiteral("/CerebrixZn"), oldProgram);
            publishPackages(newProgram);
        }
        const QString commandLinePackage = install + QStringLiteral("/own-install.zip");
        if (c.cut == Cut::CommandLine) {
            // Many files between the first swap and the last, so the kill lands among them.
            QList<QPair<QString, QByteArray>> files{{QStringLiteral("lib/core.dat"), "core from the package"}};
            for (int i = 0; i < 2000; ++i)
                files.append({QStringLiteral("lib/added-%1.dat").arg(i, 4, 10, QLatin1Char('0')), "added"});
            files.append({QStringLiteral("CerebrixZn"), kNewProgram});
            writePackage(commandLinePackage, dir.filePath(QStringLiteral("own-install")), files);
            QProcess updater;
            startUpdaterProgram(updater, commandLinePackage, home);
            ASSERT_TRUE(updater.waitForStarted(10000));
            {
                const KillWhenNamed killer(install + QStringLiteral("/lib"), "core.dat", pid_t(updater.processId()));
                ASSERT_TRUE(updater.waitForFinished(20000));
                EXPECT_TRUE(killer.killed());
            }
            ASSERT_EQ(updater.exitStatus(), QProcess::CrashExit);
            // Cut: the first file is new.
            ASSERT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("core from the package"));
            ASSERT_TRUE(QFileInfo::exists(InstallJournal::journalFileName(install)));
        } else {
            cutUpdate(context, mirror, c.cut);
            if (c.cut == Cut::InsideRecordWrite) {
                // The second package's swap lines as a kill inside their write leaves them: no checksum yet.
                QFile record(InstallJournal::journalFileName(install));
                ASSERT_TRUE(record.open(QIODevice::Append));
                const QStringList backups = QDir(install).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs);
                ASSERT_EQ(backups.size(), 1);
                const QByteArray swap =
                    "swap " + QUrl::toPercentEncoding(plugins + QStringLiteral("/Extra/p.so")) + ' ' +
                    QUrl::toPercentEncoding(install + QLatin1Char('/') + backups[0] +
                                            QStringLiteral("/PluginsFolder/Extra/p.so"));
                record.write(swap + "\n" + swap.left(swap.size() / 2));
            }
            if (c.cut == Cut::EarlierRecord) {
                // Its lines without the first one and the checksums.
                QByteArray earlier;
                const QList<QByteArray> lines = readAll(InstallJournal::journalFileName(install)).split('\n');
                for (qsizetype i = 1; i < lines.size(); ++i)
                    if (!lines[i].startsWith("end ") && !lines[i].isEmpty())
                        earlier += lines[i] + '\n';
                ASSERT_TRUE(earlier.startsWith("backup ")) << earlier.toStdString();
                writeFile(InstallJournal::journalFileName(install), earlier);
            }
            // Cut: the new program is in place, the plug-in old or new, or nothing swapped yet.
            const bool swapped = c.cut == Cut::SecondPackage || c.cut == Cut::InsideRecordWrite ||
                                 c.cut == Cut::EarlierRecord || c.cut == Cut::RunCheck;
            ASSERT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), swapped ? newProgram : oldProgram);
            ASSERT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")),
                      QByteArray(c.cut == Cut::RunCheck ? "new plugin" : "old plugin"));
        }
        if (c.cut != Cut::LockTaken) {
            // While an update runs in the folder, a start leaves it alone.
            QLockFile running(install + QStringLiteral("/.cxzn-update.lock"));
            ASSERT_TRUE(running.tryLock(0));
            const QByteArray before = readAll(install + QStringLiteral("/CerebrixZn"));
            EXPECT_FALSE(recoverCutInstall(install, {plugins, context.scriptsFolder}).undone);
            ASSERT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), before);
        }

        Answers prompt;
        prompt.answer = false;   // the next update is not installed: the folder shows what the undo left
        if (c.next == Next::Updater) {
            FolderTransport transport(mirror);
            const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
            EXPECT_FALSE(out.programUpdated);
            EXPECT_EQ(prompt.asked.size(), 1);
        } else if (c.next == Next::UpdaterProgram) {
            const QString own = install + QStringLiteral("/own.zip");
            writePackage(own, dir.filePath(QStringLiteral("own")), {{QStringLiteral("readme.txt"), "readme"}});
            QProcess updater;
            startUpdaterProgram(updater, own, home);
            ASSERT_TRUE(updater.waitForFinished(120000));
            EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().toStdString();
            EXPECT_EQ(readAll(install + QStringLiteral("/readme.txt")), QByteArray("readme"));
            QFile::remove(own);
            QFile::remove(install + QStringLiteral("/readme.txt"));
        } else if (c.next == Next::RealProgramStart) {
            // The program on disk is the update's: its start undoes the update and starts the old one.
            const ProgramEnd end = startProgram(install + QStringLiteral("/CerebrixZn"), home);
            EXPECT_TRUE(end.finished) << end.said();
            EXPECT_EQ(end.exitCode, 1) << end.said();
            EXPECT_TRUE(end.errors.contains(QStringLiteral("An update that was cut off has been undone; Cerebrix ZN "
                                                           "starts again from \"%1/CerebrixZn\".")
                                                .arg(install)))
                << end.said();
            EXPECT_FALSE(end.errors.contains(QStringLiteral("must be restarted"))) << end.said();
        } else {
            const CutInstallRecovery cut = recoverCutInstall(install, {plugins, context.scriptsFolder});
            EXPECT_EQ(cut.undone, c.cut != Cut::LockTaken);
            EXPECT_FALSE(cut.incomplete()) << cutInstallMessage(cut).toStdString();
        }
        EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
        expectUntouched();
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/new"))) << "a folder the update made";
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/lib/added-0000.dat"))) << "a file the update added";
        QFile::remove(commandLinePackage);
        EXPECT_TRUE(leftovers(install).isEmpty()) << leftovers(install).join(' ').toStdString();
        EXPECT_TRUE(restoreLeftovers(install).isEmpty()) << restoreLeftovers(install).join(' ').toStdString();
        EXPECT_TRUE(restoreLeftovers(plugins).isEmpty()) << restoreLeftovers(plugins).join(' ').toStdString();
        // Nothing left to recover.
        EXPECT_FALSE(recoverCutInstall(install, {plugins, context.scriptsFolder}).undone);
    }
}

// A start after an update killed with every file in place, on a record that
// cannot be trusted (or a lock that cannot be taken): the start ends by
// itself, undoes nothing and removes nothing (the install stays the new
// version whole, the backup the old one), touches nothing outside its
// folders, sets the record aside and says on standard error and in the log
// that the update may be incomplete and where the previous files are.
TEST_F(CutUpdate, AStartNeverActsOnAnInstallRecordThatDoesNotCheck)
{
    oldProgram = builtProgram();
    const QByteArray newProgram = updatedBuiltProgram();
    publishPackages(newProgram);
    enum class Damage {
        Empty, CutInSwaps, Nul, OutsidePath, PipeRecord, PipeLock, Oversize, ChangedAfterChecksum, TargetTwice,
        BackupTwice, BackupOfAnother, LinkOnTheWay, LinkInBackup, HeldLock
    };
    struct Case { const char* what; Damage damage; const char* said; bool setAside; };
    const Case cases[] = {
        {"an empty record", Damage::Empty, "\" is empty", true},
        {"a record cut inside its swap lines", Damage::CutInSwaps, "\" ends inside a write whose swaps were made", true},
        {"a record with a NUL", Damage::Nul, "\" holds a byte no install writes", true},
        {"a record that names a file beside the install folder", Damage::OutsidePath, "outside the folders of Cerebrix ZN",
         true},
        {"a pipe at the record's name", Damage::PipeRecord, "\" is not a regular file", true},
        {"a pipe at the lock's name", Damage::PipeLock, "the update lock cannot be taken (\"", false},
        {"a 6 GB sparse record", Damage::Oversize, "\" is larger than 67108864 bytes (it holds 6442450944)", true},
        // Without the checksum the start would remove a user's file as one the update added.
        {"a record whose bytes changed after its checksum", Damage::ChangedAfterChecksum,
         "\" does not match its checksum (line ", true},
        // The rows below carry right checksums.
        {"a target named with its backup, then as a file the update added", Damage::TargetTwice,
         "/install/CerebrixZn\" twice, with two backups", true},
        {"a backup file named for two targets", Damage::BackupTwice, "/CerebrixZn\" for two files", true},
        {"the program given the backup of another file", Damage::BackupOfAnother,
         "/lib/core.dat\" for \"%1/install/CerebrixZn\", which is not its file", true},
        {"a backup whose way runs through a link in the backup folder", Damage::LinkOnTheWay,
         "/ContextHelp/victim2.txt\", whose way runs through the link \"", true},
        {"a link in the backup folder named as a backup", Damage::LinkInBackup, "/lib/help.dat\" in the backup \"", true},
        {"a lock held by a process that only reads it", Damage::HeldLock,
         "the update lock cannot be taken (\"%1/install/.cxzn-update.lock\" is held by process ", false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = dir.filePath(QStringLiteral("row%1").arg(row++));
        useFolders(root);
        const QString victim = root + QStringLiteral("/victim.txt");
        writeFile(victim, "not the updater's");
        const QString outsideVictim = root + QStringLiteral("/outside/dir/victim2.txt");
        writeFile(outsideVictim, "outside every folder");
        const QString notes = install + QStringLiteral("/notes.txt");
        writeFile(notes, "a user's notes");
        cutUpdate(context, mirror, Cut::RunCheck);
        const QString journal = InstallJournal::journalFileName(install);
        const QStringList backups = QDir(install).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs);
        ASSERT_EQ(backups.size(), 1);
        const QString backup = QDir(install).filePath(backups[0]);
        const QByteArray record = readAll(journal);
        ASSERT_TRUE(record.contains("\nswap ")) << record.toStdString();

        const auto replaceRecord = [&](const QByteArray& bytes) {
            QFile f(journal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        };
        const auto pipeAt = [](const QString& path) {
            QFile::remove(path);
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        };
        const auto swapLine = [](const QString& target, const QString& kept) {
            return "swap " + QUrl::toPercentEncoding(target) + ' ' + (kept.isEmpty() ? "-" : QUrl::toPercentEncoding(kept)) +
                   '\n';
        };
        const auto appendWrite = [&](const QByteArray& lines) { replaceRecord(withChecksums(record + lines + "end -\n")); };
        int heldLock = -1;
        rlim_t addressSpace = RLIM_INFINITY;
        switch (c.damage) {
        case Damage::Empty:
            replaceRecord({});
            break;
        case Damage::CutInSwaps: {
            // Half-way into the second swap line.
            const qsizetype second = record.indexOf("\nswap ", record.indexOf("\nswap ") + 1);
            ASSERT_GT(second, 0);
            replaceRecord(record.left(second + 12));
            break;
        }
        case Damage::Nul: {
            QByteArray bytes = record;
            bytes[record.lastIndexOf("\nswap ") + 8] = '\0';
            replaceRecord(bytes);
            break;
        }
        case Damage::OutsidePath: {
            // A whole write, with its checksum, that names a file beside the install folder as one it added.
            const QByteArray lines = "swap " + QUrl::toPercentEncoding(victim) + " -\n";
            replaceRecord(record + lines + "end " +
                          QCryptographicHash::hash(lines, QCryptographicHash::Sha256).toHex().left(16) + '\n');
            break;
        }
        case Damage::PipeRecord:
            pipeAt(journal);
            break;
        case Damage::PipeLock:
            pipeAt(install + QStringLiteral("/.cxzn-update.lock"));
            break;
        case Damage::Oversize: {
            QFile::remove(journal);
            QFile f(journal);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(qint64(6) << 30));   // sparse: no room taken
            addressSpace = rlim_t(4) << 30;           // a read of it whole fails there
            break;
        }
        case Damage::ChangedAfterChecksum: {
            QByteArray bytes = record;
            const QByteArray added = QUrl::toPercentEncoding(install + QStringLiteral("/new/deeper/added.dat"));
            ASSERT_TRUE(bytes.contains(added));
            replaceRecord(bytes.replace(added, QUrl::toPercentEncoding(notes)));
            break;
        }
        case Damage::TargetTwice:
            appendWrite(swapLine(install + QStringLiteral("/CerebrixZn"), QString()));
            break;
        case Damage::BackupTwice:
            appendWrite(swapLine(install + QStringLiteral("/ContextHelp/v.dat"), backup + QStringLiteral("/CerebrixZn")));
            break;
        case Damage::BackupOfAnother: {
            // The program and the core file each given the other's backup.
            QByteArray bytes = record;
            const QByteArray program = QUrl::toPercentEncoding(backup + QStringLiteral("/CerebrixZn"));
            const QByteArray core = QUrl::toPercentEncoding(backup + QStringLiteral("/lib/core.dat"));
            ASSERT_TRUE(bytes.contains(' ' + program + '\n') && bytes.contains(' ' + core + '\n'));
            bytes.replace(' ' + program + '\n', " @\n").replace(' ' + core + '\n', ' ' + program + '\n').replace(" @\n", ' ' + core + '\n');
            replaceRecord(withChecksums(bytes));
            break;
        }
        case Damage::LinkOnTheWay:
            // A link inside the backup, named by one swap, and a second swap whose backup runs through it.
            ASSERT_EQ(::symlink(QFile::encodeName(root + QStringLiteral("/outside/dir")).constData(),
                                QFile::encodeName(backup + QStringLiteral("/ContextHelp")).constData()),
                      0);
            appendWrite(swapLine(install + QStringLiteral("/ContextHelp"), backup + QStringLiteral("/ContextHelp")) +
                        swapLine(install + QStringLiteral("/ContextHelp/v.dat"),
                                 backup + QStringLiteral("/ContextHelp/victim2.txt")));
            break;
        case Damage::LinkInBackup:
            ASSERT_EQ(::symlink(QFile::encodeName(outsideVictim).constData(),
                                QFile::encodeName(backup + QStringLiteral("/lib/help.dat")).constData()),
                      0);
            appendWrite(swapLine(install + QStringLiteral("/lib/help.dat"), backup + QStringLiteral("/lib/help.dat")));
            break;
        case Damage::HeldLock: {
            // Read-only, as any user who may read the lock file opens it.
            const QString lock = install + QStringLiteral("/.cxzn-update.lock");
            ASSERT_TRUE(QFileInfo::exists(lock));
            EXPECT_EQ(QFileInfo(lock).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                      QFileDevice::Permissions()) << "the lock file is its owner's only";
            heldLock = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(heldLock, 0);
            ASSERT_EQ(::flock(heldLock, LOCK_SH | LOCK_NB), 0);
            break;
        }
        }

        const ProgramEnd end = startProgram(install + QStringLiteral("/CerebrixZn"), home, addressSpace);
        EXPECT_TRUE(end.finished) << end.said();
        EXPECT_EQ(end.exitCode, 1) << end.said();
        // The new version whole, the old one in the backup, nothing beside them touched.
        EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), newProgram);
        EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("core from a"));
        EXPECT_EQ(readAll(install + QStringLiteral("/new/deeper/added.dat")), QByteArray("added"));
        EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("new plugin"));
        EXPECT_EQ(readAll(backup + QStringLiteral("/CerebrixZn")), oldProgram);
        EXPECT_EQ(readAll(backup + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
        EXPECT_EQ(readAll(backup + QStringLiteral("/PluginsFolder/Extra/p.so")), QByteArray("old plugin"));
        EXPECT_EQ(readAll(victim), QByteArray("not the updater's"));
        EXPECT_EQ(readAll(outsideVictim), QByteArray("outside every folder"));
        EXPECT_EQ(readAll(notes), QByteArray("a user's notes"));
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/ContextHelp"))) << "moved in from outside";
        EXPECT_FALSE(QFileInfo(install + QStringLiteral("/lib/help.dat")).isSymLink()) << "a link put in the install";
        // Said, naming the reason, the record and the previous files.
        const QStringList kept = QDir(install).entryList({QStringLiteral("CXZN_install_record_*.kept")},
                                                         QDir::AllEntries | QDir::System);
        EXPECT_EQ(kept.size(), c.setAside ? 1 : 0);
        const QString keptAs = c.setAside ? QDir(install).filePath(kept.value(0)) : journal;
        EXPECT_EQ(QFileInfo::exists(journal) || QFileInfo(journal).isSymLink(), !c.setAside);
        for (const QString& said : {end.errors, end.output}) {
            EXPECT_TRUE(said.contains(QStringLiteral("An update may be incomplete: "))) << end.said();
            const QString reason = QString::fromLatin1(c.said);
            EXPECT_TRUE(said.contains(reason.contains(QLatin1String("%1")) ? reason.arg(root) : reason)) << end.said();
            if (c.damage == Damage::HeldLock) {
                EXPECT_TRUE(said.contains(QStringLiteral("is held by process %1 (%2))")
                                              .arg(::getpid())
                                              .arg(QString::fromLocal8Bit(program_invocation_short_name))))
                    << end.said();
            }
            EXPECT_TRUE(said.contains(QStringLiteral("The install record is kept as \"%1\".").arg(keptAs))) << end.said();
            EXPECT_TRUE(said.contains(QStringLiteral("The previous files are kept in \"%1\".").arg(backup))) << end.said();
        }
        EXPECT_TRUE(end.output.contains(QStringLiteral("// An update may be incomplete: "))) << "in the log";
        QFile::remove(keptAs);   // the sparse file
        if (heldLock >= 0)
            ::close(heldLock);
    }
}

// An update refused for its lock says why: another run holds it, or the
// lock's name is taken by something that is no lock file (which stays, and
// never makes the run wait). A lock file a run that is gone left behind is
// taken over, and removed at the end.
TEST_F(CutUpdate, AnUpdateRefusedForItsLockNamesTheReason)
{
    publish(package(QStringLiteral("a.zip"),
                    {{QStringLiteral("CerebrixZn"), kNewProgram}, {QStringLiteral("lib/core.dat"), "core from a"}},
                    "$CXZN$", "1.10.4"));
    enum class AtLock { HeldByARun, Folder, Pipe, LeftByAGoneRun };
    struct Case { const char* what; AtLock at; const char* said; };
    const Case cases[] = {
        {"another process holds it", AtLock::HeldByARun,
         "The update lock of \"%1\" cannot be taken: \"%1/.cxzn-update.lock\" is held by process %2 (%3); nothing "
         "was installed."},
        {"a folder at the lock's name", AtLock::Folder,
         "The update lock of \"%1\" cannot be taken: \"%1/.cxzn-update.lock\" is not a regular file; nothing was "
         "installed."},
        {"a pipe at the lock's name", AtLock::Pipe,
         "The update lock of \"%1\" cannot be taken: \"%1/.cxzn-update.lock\" is not a regular file; nothing was "
         "installed."},
        {"a lock left by a run that is gone", AtLock::LeftByAGoneRun, nullptr},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useFolders(dir.filePath(QStringLiteral("lock%1").arg(row++)));
        const QString lock = install + QStringLiteral("/.cxzn-update.lock");
        QLockFile running(lock);
        switch (c.at) {
        case AtLock::HeldByARun:
            ASSERT_TRUE(running.tryLock(0));
            break;
        case AtLock::Folder:
            ASSERT_TRUE(QDir().mkdir(lock));
            break;
        case AtLock::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
            break;
        case AtLock::LeftByAGoneRun:
            writeFile(lock, "2147483646\nCerebrixZnAutoUpdate\nsomewhere\n");
            break;
        }
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        if (c.said) {
            const QString said = c.at == AtLock::HeldByARun
                                     ? QString::fromLatin1(c.said).arg(install).arg(::getpid()).arg(
                                           QString::fromLocal8Bit(program_invocation_short_name))
                                     : QString::fromLatin1(c.said).arg(install);
            EXPECT_EQ(prompt.warnings, QStringList{said});
            EXPECT_FALSE(out.programUpdated);
            expectUntouched();
            EXPECT_TRUE(QFileInfo::exists(lock)) << "what was at the lock's name stays";
        } else {
            EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
            EXPECT_TRUE(out.programUpdated) << out.statusText.toStdString();
            EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("core from a"));
            EXPECT_FALSE(QFileInfo::exists(lock));
        }
    }
}

// A folder on the way of the record's paths swapped for a link to an outside
// folder after the start has checked the record (a second process racing the
// start): the undo acts through the folders it checked, so it reaches no file
// outside (none is overwritten, moved in or deleted, no outside folder is
// emptied) and says that it could not undo the update in full, keeping the
// record and naming the files not put back.
TEST_F(CutUpdate, ARecoveryActsOnlyOnTheFoldersItChecked)
{
    publishPackages(kNewProgram);
    enum class Swapped { ReplacedFilesFolder, AddedFilesFolder, BackupFolder };
    struct Case { const char* what; Swapped swapped; const char* folder; QStringList notBack; };
    const Case cases[] = {
        {"the folder of a replaced file", Swapped::ReplacedFilesFolder, "lib", {QStringLiteral("lib/core.dat")}},
        {"the folder of an added file", Swapped::AddedFilesFolder, "new", {QStringLiteral("new/deeper/added.dat")}},
        {"the backup folder", Swapped::BackupFolder, nullptr,
         {QStringLiteral("CerebrixZn"), QStringLiteral("lib/core.dat")}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = dir.filePath(QStringLiteral("swap%1").arg(row++));
        useFolders(root);
        cutUpdate(context, mirror, Cut::RunCheck);
        const QStringList backups = QDir(install).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs);
        ASSERT_EQ(backups.size(), 1);
        const QString backup = QDir(install).filePath(backups[0]);
        const QString name = c.folder ? QString::fromLatin1(c.folder) : backups[0];
        // Outside: a folder with the same names as the one swapped, and its link.
        const QString outside = root + QStringLiteral("/outside/") + name;
        const QStringList outsideFiles{QStringLiteral("CerebrixZn"), QStringLiteral("core.dat"),
                                       QStringLiteral("deeper/added.dat"), QStringLiteral("lib/core.dat"),
                                       QStringLiteral("PluginsFolder/Extra/p.so")};
        for (const QString& file : outsideFiles)
            writeFile(outside + QLatin1Char('/') + file, "outside " + file.toUtf8());
        const auto outsideNow = [&] {
            QStringList found;
            QDirIterator it(root + QStringLiteral("/outside"),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                found << path + QLatin1Char(' ') + QString::fromUtf8(it.fileInfo().isDir() ? "folder" : readAll(path));
            }
            found.sort();
            return found.join(QLatin1Char('\n')).toStdString();
        };
        const std::string before = outsideNow();
        const QString swapped = install + QLatin1Char('/') + name;
        bool swappedIn = false;
        setCutInstallCheckHook([&] {
            swappedIn = QDir().rename(swapped, root + QStringLiteral("/aside")) &&
                        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(swapped).constData()) == 0;
        });
        const CutInstallRecovery cut = recoverCutInstall(install, {plugins, context.scriptsFolder});
        setCutInstallCheckHook({});
        ASSERT_TRUE(swappedIn);

        EXPECT_EQ(outsideNow(), before) << "a file outside the folders was touched";
        EXPECT_TRUE(cut.incomplete());
        for (const QString& file : c.notBack)
            EXPECT_TRUE(cut.notRestored.contains(install + QLatin1Char('/') + file))
                << cut.notRestored.join(' ').toStdString();
        EXPECT_EQ(cut.backupFolder, backup);
        EXPECT_TRUE(
            cutInstallMessage(cut).startsWith(QStringLiteral("An update was cut off and could not be undone in full: ")))
            << cutInstallMessage(cut).toStdString();
        EXPECT_TRUE(QFileInfo::exists(InstallJournal::journalFileName(install))) << "the record is kept";
        // The swapped folder's own files were not reached either.
        if (c.swapped == Swapped::BackupFolder) {
            EXPECT_EQ(readAll(root + QStringLiteral("/aside/CerebrixZn")), oldProgram);
            EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), kNewProgram);
        } else if (c.swapped == Swapped::ReplacedFilesFolder) {
            EXPECT_EQ(readAll(root + QStringLiteral("/aside/core.dat")), QByteArray("core from a"));
        } else {
            EXPECT_EQ(readAll(root + QStringLiteral("/aside/deeper/added.dat")), QByteArray("added"));
        }
    }
}
