#include "scripting/script_project.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/install_journal.h"
#include "updater/program_update.h"
#include "updater/update_list.h"
#include "updater/update_transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <QDirIterator>

#include <gtest/gtest.h>

#include <fnmatch.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Answers : public UpdatePrompt
{
public:
    bool answer = true;
    QStringList asked, warnings, lines;
    qint64 lastDone = -1, lastTotal = -1;
    bool askYesNo(const QString& text) override
    {
        asked << text;
        return answer;
    }
    void warn(const QString& text) override { warnings << text; }
    void log(const QString& line) override { lines << line; }
    void progress(qint64 done, qint64 total) override
    {
        lastDone = done;
        lastTotal = total;
    }
};

// Stand-ins for the programs: they answer "--version" like the real ones.
const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
const QByteArray kNewProgram = "#!/bin/sh\necho new\n";
const QByteArray kNewUpdater = "#!/bin/sh\necho updater\n";

void makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".cxzn-*"), QStringLiteral("Backup_CXZN_*")},
                                  QDir::AllEntries | QDir::Hidden);
}

// An install tree at 1.10.4 build 1250 and a mirror that offers build 1300;
// the plug-ins and scripts folders lie in a home folder as the program makes them.
class ProgramUpdateFlow : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString install, mirror, plugins, home;
    QByteArray oldProgram = kOldProgram;
    ProgramUpdateContext context;

    void SetUp() override
    {
        mirror = dir.filePath(QStringLiteral("mirror"));
        useFolders(dir.path());
    }

    // A fresh install tree (with oldProgram) below root.
    void useFolders(const QString& root)
    {
        install = root + QStringLiteral("/install");
        home = root + QStringLiteral("/home");
        plugins = home + QStringLiteral("/Documents/CXZNExtensions/Plugins");
        writeFile(install + QStringLiteral("/CerebrixZn"), oldProgram);
        makeExecutable(install + QStringLiteral("/CerebrixZn"));
        writeFile(install + QStringLiteral("/lib/core.dat"), "old core");
        writeFile(plugins + QStringLiteral("/Extra/p.so"), "old plugin");
        context.installFolder = install;
        context.installed = {1, 10, 4};
        context.installedBuild = 1250;
        context.pluginsFolder = plugins;
        context.scriptsFolder = home + QStringLiteral("/Documents/CXZNExtensions/Scripts");
        context.desktopFolder = dir.filePath(QStringLiteral("Desktop"));
        context.now = QDateTime(QDate(2026, 12, 18), QTime(9, 0));
    }

    QByteArray package(const QString& download, const QList<QPair<QString, QByteArray>>& files, const char* folder,
                       const char* last, const QByteArray* hashOverride = nullptr)
    {
        return mirrorPackage(mirror, dir.filePath(QStringLiteral("src")), download, files, folder, last, hashOverride);
    }

    void publish(const QByteArray& files, const QByteArray& extra = {})
    {
        publishProgramList(mirror, files, extra);
    }

    void expectUntouched()
    {
        EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), oldProgram);
        EXPECT_TRUE(QFileInfo(install + QStringLiteral("/CerebrixZn")).isExecutable());
        EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
        EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("old plugin"));
    }
};

TEST_F(ProgramUpdateFlow, RebuildInstallsChangedFilesWithABackup)
{
    const QByteArray files =
        package(QStringLiteral("main.zip"),
                {{QStringLiteral("CerebrixZn"), kNewProgram}, {QStringLiteral("notes.html"), "<p>notes</p>"},
                 {QStringLiteral("CerebrixZnAutoUpdate_UPD"), kNewUpdater}},
                "$CXZN$", "1.10.4") +
        package(QStringLiteral("plug.zip"), {{QStringLiteral("p.so"), "new plugin"}}, "$PluginsFolder$/Extra",
                "1.10.4") +
        package(QStringLiteral("older.zip"), {{QStringLiteral("lib/core.dat"), "should not come"}}, "$CXZN$", "1.10.3");
    publish(files);
    FolderTransport transport(mirror);
    Answers prompt;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
    ASSERT_TRUE(out.programUpdated) << out.statusText.toStdString();
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), kNewProgram);
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD")), kNewUpdater);
    // Both can run from the install folder.
    for (const char* program : {"/CerebrixZn", "/CerebrixZnAutoUpdate_UPD"}) {
        QString why;
        EXPECT_TRUE(checkProgramRuns(install + QLatin1String(program), why)) << why.toStdString();
    }
    EXPECT_TRUE(prompt.lines.contains(QStringLiteral("Downloading file: /cxzn/autoupdate/main.zip ...")));
    EXPECT_TRUE(prompt.lines.contains(QStringLiteral("Extracting files from: plug.zip ...")));
    EXPECT_EQ(prompt.lines.last(), QStringLiteral(" "));
    EXPECT_EQ(prompt.lastDone, prompt.lastTotal);
    EXPECT_EQ(prompt.lastTotal, QFileInfo(mirror + QStringLiteral("/cxzn/autoupdate/plug.zip")).size());
    EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("new plugin"));
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/CerebrixZn")), kOldProgram);
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/PluginsFolder/Extra/p.so")), QByteArray("old plugin"));
    EXPECT_TRUE(out.statusText.contains(out.backupFolder));
    EXPECT_EQ(out.releaseNotes, QDir::cleanPath(install + QStringLiteral("/notes.html")));
    EXPECT_TRUE(QDir(install).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(install + QLatin1Char('/') + kKeptDownloadsFolder));

    // Run again at the new build: nothing to do, and the first backup stays.
    context.installedBuild = 1300;
    const ProgramUpdateOutcome again = runProgramUpdate(context, transport, prompt);
    EXPECT_FALSE(again.programUpdated);
    EXPECT_TRUE(again.statusText.contains(QStringLiteral("current version of Cerebrix ZN!")));
}

TEST_F(ProgramUpdateFlow, UncheckedOrFailingUpdatesInstallNothing)
{
    QByteArray wrongHash(64, 'b');
    struct Case { const char* what; std::function<void()> setUp; bool answer; bool warns; };
    const Case cases[] = {
        {"wrong hash", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4", &wrongHash)); }, true, true},
        {"outside folder", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "/etc", "1.10.4")); }, true, true},
        {"answer no", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4")); }, false, false},
        {"blocked half-way", [&] {
             // The second package finds a folder where a file must go: the first is undone.
             writeFile(install + QStringLiteral("/lib/core.dat.d/inside"), "x");
             publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4") +
                     package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}}, "$CXZN$", "1.10.4"));
         }, true, true},
    };
    for (const Case& c : cases) {
        c.setUp();
        FolderTransport transport(mirror);
        Answers prompt;
        prompt.answer = c.answer;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated) << c.what;
        EXPECT_EQ(!prompt.warnings.isEmpty(), c.warns) << c.what;
        EXPECT_FALSE(out.statusText.contains(QStringLiteral("has been updated"))) << c.what;
        expectUntouched();
        if (std::string(c.what) == "blocked half-way") {
            EXPECT_FALSE(out.keptPackages.isEmpty());
            EXPECT_TRUE(QFileInfo(out.keptPackages).isDir());
        }
    }
}

TEST_F(ProgramUpdateFlow, FullInstallerGoesToTheDesktopOnlyWhenVerified)
{
    const QByteArray setup("installer bytes");
    writeFile(mirror + QStringLiteral("/cxzn/setup-1.11.run"), setup);
    const QByteArray hash = QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex();
    context.installed = {1, 9, 0};
    for (const bool good : {false, true}) {
        publish({},
                "<minimum-from-version>1.9.5</minimum-from-version><last-full-install>setup-1.11.run"
                "</last-full-install><last-full-install-sha256>" +
                    (good ? hash : QByteArray(64, 'c')) + "</last-full-install-sha256><last-full-install-size>" +
                    QByteArray::number(setup.size()) + "</last-full-install-size>");
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated);
        EXPECT_EQ(readAll(context.desktopFolder + QStringLiteral("/setup-1.11.run")), good ? setup : QByteArray("<missing>"));
        EXPECT_EQ(prompt.warnings.isEmpty(), good);
    }
}

TEST_F(ProgramUpdateFlow, GuideUpdateFollowsTheInstalledGuideVersion)
{
    const auto guideList = [&](const char* available) {
        const QByteArray files =
            mirrorPackage(mirror, dir.filePath(QStringLiteral("src")), QStringLiteral("g1.zip"),
                          {{QStringLiteral("page1.html"), "one"}}, "Content", "2.1.0") +
            mirrorPackage(mirror, dir.filePath(QStringLiteral("src")), QStringLiteral("g2.zip"),
                          {{QStringLiteral("page2.html"), "two"}}, "Content", "2.2.0");
        const QByteArray list = "<cxzn-update-help><users-guide-version>" + QByteArray(available) +
                                "</users-guide-version><WebHelp><file-list>" + files +
                                "</file-list></WebHelp></cxzn-update-help>";
        const QString path = mirror + QStringLiteral("/cxzn/autoupdate/updatehelpmasterfile.xml");
        writeFile(path, list);
    };
    const QString versionFile = install + QStringLiteral("/UsersGuide/Content/UsersGuideVersionInfo.xml");
    const QString page1 = install + QStringLiteral("/UsersGuide/Content/page1.html");
    const QString page2 = install + QStringLiteral("/UsersGuide/Content/page2.html");
    struct Case { const char* versionXml; const char* available; int questions; bool one; bool two; };
    const Case cases[] = {
        {nullptr, "2.2.0", 1, true, true},  // no guide: everything
        {"<version-info><note/><users-guide-version>2.1.0</users-guide-version></version-info>", "2.1.0", 0, false, false},
        {"<version-info><note/><users-guide-version>2.1.0</users-guide-version></version-info>", "2.2.0", 1, false, true},
        // Without a node before it the version is passed over: 0.0.0, so all packages.
        {"<version-info><users-guide-version>2.1.0</users-guide-version></version-info>", "2.1.0", 1, true, true},
    };
    for (const Case& c : cases) {
        QDir(install + QStringLiteral("/UsersGuide")).removeRecursively();
        if (c.versionXml)
            writeFile(versionFile, c.versionXml);
        guideList(c.available);
        FolderTransport transport(mirror);
        Answers prompt;
        const GuideUpdateOutcome out = runGuideUpdate(context, transport, prompt);
        EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
        EXPECT_EQ(prompt.asked.size(), c.questions) << c.available;
        EXPECT_EQ(QFileInfo::exists(page1), c.one) << c.available;
        EXPECT_EQ(QFileInfo::exists(page2), c.two) << c.available;
        EXPECT_EQ(out.updated, c.one || c.two);
        if (c.questions == 0) {
            EXPECT_TRUE(out.statusText.contains(QStringLiteral("current version of the User's Guide!")));
        }
        EXPECT_TRUE(QDir(install).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

TEST_F(ProgramUpdateFlow, AProgramThatCannotRunAfterwardsUndoesTheUpdate)
{
    struct Case { const char* what; QByteArray program; QByteArray updater; const char* reason; bool keepsMain; };
    const Case cases[] = {
        {"program exits 3", "#!/bin/sh\nexit 3\n", {}, "exit status 3", false},
        {"program is no program", "garbage, not a program", {}, "cannot be started", false},
        {"updater is no program", kNewProgram, "garbage", "CerebrixZnAutoUpdate_UPD", true},
    };
    for (const Case& c : cases) {
        QByteArray files = package(QStringLiteral("main.zip"), {{QStringLiteral("CerebrixZn"), c.program},
                                                                {QStringLiteral("lib/core.dat"), "new core"}},
                                   "$CXZN$", "1.10.4");
        if (!c.updater.isEmpty())
            files += package(QStringLiteral("upd.zip"), {{QStringLiteral("CerebrixZnAutoUpdate_UPD"), c.updater}},
                             "$CXZN$", "1.10.4");
        publish(files);
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated) << c.what;
        ASSERT_EQ(prompt.warnings.size(), 1) << c.what;
        EXPECT_TRUE(prompt.warnings[0].contains(QStringLiteral("cannot be run"))) << prompt.warnings[0].toStdString();
        EXPECT_TRUE(prompt.warnings[0].contains(QLatin1String(c.reason))) << prompt.warnings[0].toStdString();
        EXPECT_TRUE(out.statusText.contains(QStringLiteral("restored"))) << out.statusText.toStdString();
        expectUntouched();
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD"))) << c.what;
        EXPECT_TRUE(leftovers(install).isEmpty()) << leftovers(install).join(' ').toStdString();
        // Only a package that did not place the broken program is kept.
        const QString kept = install + QLatin1Char('/') + kKeptDownloadsFolder;
        EXPECT_EQ(QFileInfo::exists(kept + QStringLiteral("/main.zip")), c.keepsMain) << c.what;
        EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/upd.zip"))) << c.what;
    }
}

TEST_F(ProgramUpdateFlow, TwoPackagesWithTheSameFileInstallTheLaterOne)
{
    publish(package(QStringLiteral("a.zip"), {{QStringLiteral("lib/core.dat"), "core from a"}}, "$CXZN$", "1.10.4") +
            package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "core from b"}}, "$CXZN$", "1.10.4"));
    FolderTransport transport(mirror);
    Answers prompt;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
    ASSERT_TRUE(out.programUpdated);
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("core from b"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
}

// A failed install removes its backup folder, its download folder and the
// folders it made, keeps the packages that may serve in one place, and
// repeated attempts do not pile anything up.
TEST_F(ProgramUpdateFlow, AFailedInstallLeavesOnlyTheUsefulDownloads)
{
    writeFile(install + QStringLiteral("/lib/core.dat.d/inside"), "x");
    publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram},
                                              {QStringLiteral("newdir/deeper/n.txt"), "n"}},
                    "$CXZN$", "1.10.4") +
            package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}},
                    "$CXZN$", "1.10.4"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated);
        expectUntouched();
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/newdir")));
        EXPECT_TRUE(leftovers(install).isEmpty()) << leftovers(install).join(' ').toStdString();
        const QString kept = install + QLatin1Char('/') + kKeptDownloadsFolder;
        EXPECT_EQ(out.keptPackages, kept);
        EXPECT_EQ(QDir(kept).entryList(QDir::Files), QStringList{QStringLiteral("a.zip")});
        ASSERT_EQ(prompt.warnings.size(), 1);
        EXPECT_TRUE(prompt.warnings[0].contains(kept)) << prompt.warnings[0].toStdString();
        EXPECT_TRUE(out.statusText.contains(kept));
    }
}

// A package the list names inside a folder is kept by its own name; where
// none can be kept, no empty folder is left.
TEST_F(ProgramUpdateFlow, AFailedInstallKeepsAPackageOfAFolderOrLeavesNoFolder)
{
    writeFile(install + QStringLiteral("/lib/core.dat.d/inside"), "x");
    publish(package(QStringLiteral("pkgs/a.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram}}, "$CXZN$", "1.10.4") +
            package(QStringLiteral("pkgs/b.zip"),
                    {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}}, "$CXZN$",
                    "1.10.4"));
    FolderTransport transport(mirror);
    Answers prompt;
    const QString kept = install + QLatin1Char('/') + kKeptDownloadsFolder;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_FALSE(out.programUpdated);
    expectUntouched();
    EXPECT_EQ(out.keptPackages, kept);
    EXPECT_EQ(QDir(kept).entryList(QDir::Files), QStringList{QStringLiteral("a.zip")});

    // Only the refused package: nothing worth keeping, no folder.
    publish(package(QStringLiteral("pkgs/b.zip"),
                    {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}}, "$CXZN$",
                    "1.10.4"));
    FolderTransport again(mirror);
    Answers second;
    const ProgramUpdateOutcome refused = runProgramUpdate(context, again, second);
    EXPECT_FALSE(refused.programUpdated);
    EXPECT_TRUE(refused.keptPackages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(kept));
    ASSERT_EQ(second.warnings.size(), 1);
    EXPECT_TRUE(second.warnings[0].contains(QStringLiteral("The downloaded packages were removed.")));
}

TEST_F(ProgramUpdateFlow, APackageBeyondItsBoundsIsRefusedBeforeWriting)
{
    publish(package(QStringLiteral("bomb.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram},
                                                 {QStringLiteral("zeros.bin"), QByteArray(8 << 20, '\0')}},
                    "$CXZN$", "1.10.4"));
    context.bounds.floor = 64 * 1024;
    context.bounds.ratio = 20.0;
    FolderTransport transport(mirror);
    Answers prompt;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_FALSE(out.programUpdated);
    ASSERT_EQ(prompt.warnings.size(), 1);
    EXPECT_TRUE(prompt.warnings[0].contains(QStringLiteral("unpacks to more than"))) << prompt.warnings[0].toStdString();
    expectUntouched();
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/zeros.bin")));
    EXPECT_TRUE(leftovers(install).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(install + QLatin1Char('/') + kKeptDownloadsFolder));
}

TEST_F(ProgramUpdateFlow, ListsWithoutThisPlatformOrTooLargeAreRefusedWithAReason)
{
    const QString path = mirror + QStringLiteral("/cxzn/autoupdate/updatecxznmasterfile.xml");
    const QByteArray files = package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram}}, "$CXZN$", "1.10.4");
    struct Case { const char* what; QByteArray list; const char* reason; };
    QByteArray huge = "<cxzn-update><Linux><update-available>yes</update-available><!--";
    huge += QByteArray(int(kMaxUpdateListBytes), 'x') + "--></Linux></cxzn-update>";
    const Case cases[] = {
        {"MacOSX only", "<cxzn-update><MacOSX><update-available>yes</update-available><update-to-version>1.10.5"
                        "</update-to-version><file-list>" + files + "</file-list></MacOSX></cxzn-update>",
         "no section for this platform (\"Linux\"); it has \"MacOSX\""},
        {"too large", huge, "more than the 4194304"},
    };
    for (const Case& c : cases) {
        writeFile(path, c.list);
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated) << c.what;
        ASSERT_EQ(prompt.warnings.size(), 1) << c.what;
        EXPECT_TRUE(prompt.warnings[0].contains(QString::fromUtf8(c.reason))) << prompt.warnings[0].toStdString();
        EXPECT_TRUE(prompt.asked.isEmpty());
        expectUntouched();
        EXPECT_TRUE(leftovers(install).isEmpty());
    }
    // The reader itself says the same without the transport's bound.
    ProgramUpdateList list;
    QString error;
    EXPECT_EQ(readProgramUpdateList(huge, list, error), ListReadResult::TooLarge);
}

} // namespace

namespace {

// The test process's own mount table, made once: a mount in it is seen by
// no other process and goes with the process, however it ends. Empty when
// it could be made, else why not.
const QString& privateMountTable()
{
    static const QString why = []() -> QString {
        if (::geteuid() != 0)
            return QStringLiteral("not run as root");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Nothing mounted here reaches the machine's table.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts stay shared: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return why;
}

// A small file system for an install folder: a 4 MB tmpfs in the test's own
// mount table where it may have one, else the folder as it is with a low
// file-size limit standing in for the full disk (a write beyond it fails as
// ENOSPC would).
class SmallDisk
{
public:
    explicit SmallDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (const QString& why = privateMountTable(); !why.isEmpty()) {
            static bool told = false;
            if (!std::exchange(told, true))
                std::fprintf(stderr, "No tmpfs for the full disk (%s); a file-size limit stands in.\n", qPrintable(why));
            return;
        }
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") == 0;
    }
    ~SmallDisk()
    {
        release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

    // Leaves no room for any data.
    void fill()
    {
        if (m_mounted) {
            const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            const QByteArray block(4096, 'f');
            while (::write(fd, block.constData(), size_t(block.size())) > 0) {
            }
            ::close(fd);
            return;
        }
        if (m_limited)
            return;
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        const rlimit low{4096, m_saved.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
        m_limited = true;
    }

    void release()
    {
        if (m_mounted)
            QFile::remove(m_folder + QStringLiteral("/filler"));
        if (m_limited) {
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
            std::signal(SIGXFSZ, m_oldHandler);
            m_limited = false;
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// Files of an undo left anywhere below a folder.
QStringList restoreLeftovers(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.cxzn-*")}, QDir::AllEntries | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

class PromptThatFills : public Answers
{
public:
    std::function<void(const QString&)> onLog;
    void log(const QString& line) override
    {
        Answers::log(line);
        if (onLog)
            onLog(line);
    }
};

} // namespace

// The disk is full when the undo runs: every replaced file comes back
// without room for its data, the whole update (every package) is undone,
// and a file that cannot be put back is named.
TEST_F(ProgramUpdateFlow, AFailedUpdateIsUndoneOnAFullDisk)
{
    // An old program larger than any room left; it answers "--version".
    const QByteArray bigOld = QByteArray("#!/bin/sh\necho old\nexit 0\n") + QByteArray(512 * 1024, '#');
    enum class When { RunCheck, SecondPackage };
    struct Case { const char* what; When when; bool blockCore; };
    const Case cases[] = {
        {"the new program exits 3", When::RunCheck, false},
        {"the second package does not fit", When::SecondPackage, false},
        {"a file cannot be put back", When::RunCheck, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SmallDisk disk(dir.filePath(QStringLiteral("small%1").arg(n++)));
        const QString home = disk.mounted() ? QStringLiteral("tmpfs") : QStringLiteral("file-size limit");
        install = dir.filePath(QStringLiteral("small%1/install").arg(n - 1));
        context.installFolder = install;
        const QString program = install + QStringLiteral("/CerebrixZn");
        const QString core = install + QStringLiteral("/lib/core.dat");
        writeFile(program, bigOld);
        makeExecutable(program);
        writeFile(core, "old core");
        QDir(mirror).removeRecursively();
        const bool second = c.when == When::SecondPackage;
        publish(package(QStringLiteral("a.zip"),
                        {{QStringLiteral("CerebrixZn"), second ? kNewProgram : QByteArray("#!/bin/sh\nexit 3\n")},
                         {QStringLiteral("lib/core.dat"), "core from a"}},
                        "$CXZN$", "1.10.4") +
                package(QStringLiteral("b.zip"),
                        {{QStringLiteral("lib/core.dat"), "core from b"},
                         {QStringLiteral("zeros.bin"), QByteArray(second ? 8 << 20 : 16, '\0')}},
                        "$CXZN$", "1.10.4"));
        const auto squeeze = [&] {
            if (c.blockCore) {
                // A folder where the old file must go back.
                QFile::remove(core);
                QDir().mkdir(core);
            }
            disk.fill();
        };
        context.canRun = [&](const QString& p, QString& why) {
            if (!second)
                squeeze();
            return checkProgramRuns(p, why);
        };
        PromptThatFills prompt;
        prompt.onLog = [&](const QString& line) {
            if (second && line == QLatin1String("Extracting files from: b.zip ..."))
                squeeze();
        };
        FolderTransport transport(mirror);
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        disk.release();
        const std::string where = std::string(c.what) + " on a " + home.toStdString();

        EXPECT_FALSE(out.programUpdated) << where;
        ASSERT_EQ(prompt.warnings.size(), 1) << where;
        const QString& warning = prompt.warnings[0];
        // The second package is refused for the room left, or fails its first write beyond the limit.
        const QString reason = !second ? QStringLiteral("exit status 3")
                               : disk.mounted() ? QStringLiteral("only 0.0 MB are free")
                                                : QStringLiteral("File too large");
        EXPECT_TRUE(warning.contains(reason))
            << where << ": " << warning.toStdString();
        EXPECT_EQ(readAll(program), bigOld) << where;
        QString why;
        EXPECT_TRUE(checkProgramRuns(program, why)) << where << ": " << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/zeros.bin"))) << where;
        EXPECT_TRUE(restoreLeftovers(install).isEmpty()) << restoreLeftovers(install).join(' ').toStdString();
        const QStringList backups = QDir(install).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs);
        if (c.blockCore) {
            EXPECT_TRUE(warning.contains(QStringLiteral("Not every previous file could be restored; these could not be "
                                                        "put back: \"%1\".")
                                             .arg(core)))
                << warning.toStdString();
            ASSERT_EQ(backups.size(), 1) << where;
            EXPECT_TRUE(warning.contains(QDir(install).filePath(backups[0]))) << warning.toStdString();
            EXPECT_EQ(readAll(install + QLatin1Char('/') + backups[0] + QStringLiteral("/lib/core.dat")),
                      QByteArray("old core"));
            EXPECT_EQ(readAll(install + QLatin1Char('/') + backups[0] + QStringLiteral("/CerebrixZn")), bigOld);
        } else {
            EXPECT_TRUE(warning.contains(QStringLiteral("The previous files have been restored."))) << warning.toStdString();
            EXPECT_EQ(readAll(core), QByteArray("old core")) << where;
            EXPECT_TRUE(backups.isEmpty()) << where;
        }
    }
}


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

// The points where the tests below kill an update.
enum class Cut {
    LockTaken,       // right after the lock file is made
    BackupMade,      // right after the backup folder is made
    SecondPackage,   // after the first package's swaps
    RunCheck,        // with every file in place, before the new program is tried
    CommandLine,     // the built updater's one-package install, between its swaps
};

} // namespace

// Runs the program update in a child killed at the cut (but never later than
// the run check) and waits for its end.
static void cutUpdate(const ProgramUpdateContext& context, const QString& mirror, Cut cut)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<KillWhenNamed> killer;
        if (cut == Cut::LockTaken)
            killer = std::make_unique<KillWhenNamed>(context.installFolder, ".cxzn-update.lock", ::getpid());
        else if (cut == Cut::BackupMade)
            killer = std::make_unique<KillWhenNamed>(context.installFolder, "Backup_CXZN_*", ::getpid());
        PromptThatFills prompt;
        prompt.onLog = [&](const QString& line) {
            if (cut == Cut::SecondPackage && line == QLatin1String("Extracting files from: b.zip ..."))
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

// The updater killed at any point (right after it took the lock, right after
// it made the backup folder, between two of its swaps, or with every file in
// place before the new program was tried) leaves a mix of old and new files;
// the next updater run, or the program's start, puts every old file back and
// removes what the killed run left, the lock and the backup folder too. The
// real program's start undoes it and then runs the program that is on disk;
// the built updater's own install of a package, killed between its swaps, is
// undone as well.
TEST_F(ProgramUpdateFlow, AnUpdateKilledBetweenItsSwapsIsUndoneByTheNextRun)
{
    const auto publishPackages = [&](const QByteArray& newProgram) {
        QDir(mirror).removeRecursively();
        publish(package(QStringLiteral("a.zip"),
                        {{QStringLiteral("CerebrixZn"), newProgram},
                         {QStringLiteral("lib/core.dat"), "core from a"},
                         {QStringLiteral("new/deeper/added.dat"), "added"}},
                        "$CXZN$", "1.10.4") +
                package(QStringLiteral("b.zip"), {{QStringLiteral("p.so"), "new plugin"}}, "$PluginsFolder$/Extra",
                        "1.10.4"));
    };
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
        {"right after the lock is taken, then the program", Cut::LockTaken, Next::ProgramStart},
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
            const QString source = dir.filePath(QStringLiteral("own-install"));
            zip writer(commandLinePackage);
            ASSERT_EQ(writer.open(zipModeCreate), 0);
            for (const auto& [name, data] : files) {
                writeFile(source + QLatin1Char('/') + name, data);
                ASSERT_EQ(writer.addFile(source + QLatin1Char('/') + name, name), 0);
            }
            writer.close();
            QProcess updater;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("HOME"), home);
            updater.setProcessEnvironment(env);
            updater.start(QStringLiteral(CXZN_BUILT_UPDATER), {commandLinePackage});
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
            // Cut: the new program is in place, the plug-in old or new, or nothing swapped yet.
            const bool swapped = c.cut == Cut::SecondPackage || c.cut == Cut::RunCheck;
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
            {
                writeFile(dir.filePath(QStringLiteral("own/readme.txt")), "readme");
                zip writer(own);
                ASSERT_EQ(writer.open(zipModeCreate), 0);
                ASSERT_EQ(writer.addFile(dir.filePath(QStringLiteral("own/readme.txt")), QStringLiteral("readme.txt")), 0);
                writer.close();
            }
            QProcess updater;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("HOME"), home);
            updater.setProcessEnvironment(env);
            updater.start(QStringLiteral(CXZN_BUILT_UPDATER), {own});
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
TEST_F(ProgramUpdateFlow, AStartNeverActsOnAnInstallRecordThatDoesNotCheck)
{
    oldProgram = builtProgram();
    const QByteArray newProgram = updatedBuiltProgram();
    publish(package(QStringLiteral("a.zip"),
                    {{QStringLiteral("CerebrixZn"), newProgram},
                     {QStringLiteral("lib/core.dat"), "core from a"},
                     {QStringLiteral("new/deeper/added.dat"), "added"}},
                    "$CXZN$", "1.10.4") +
            package(QStringLiteral("b.zip"), {{QStringLiteral("p.so"), "new plugin"}}, "$PluginsFolder$/Extra",
                    "1.10.4"));
    enum class Damage { Empty, CutInSwaps, Nul, OutsidePath, PipeRecord, PipeLock, Oversize };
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
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = dir.filePath(QStringLiteral("row%1").arg(row++));
        useFolders(root);
        const QString victim = root + QStringLiteral("/victim.txt");
        writeFile(victim, "not the updater's");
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
        // Said, naming the reason, the record and the previous files.
        const QStringList kept = QDir(install).entryList({QStringLiteral("CXZN_install_record_*.kept")},
                                                         QDir::AllEntries | QDir::System);
        EXPECT_EQ(kept.size(), c.setAside ? 1 : 0);
        const QString keptAs = c.setAside ? QDir(install).filePath(kept.value(0)) : journal;
        EXPECT_EQ(QFileInfo::exists(journal) || QFileInfo(journal).isSymLink(), !c.setAside);
        for (const QString& said : {end.errors, end.output}) {
            EXPECT_TRUE(said.contains(QStringLiteral("An update may be incomplete: "))) << end.said();
            EXPECT_TRUE(said.contains(QLatin1String(c.said))) << end.said();
            EXPECT_TRUE(said.contains(QStringLiteral("The install record is kept as \"%1\".").arg(keptAs))) << end.said();
            EXPECT_TRUE(said.contains(QStringLiteral("The previous files are kept in \"%1\".").arg(backup))) << end.said();
        }
        EXPECT_TRUE(end.output.contains(QStringLiteral("// An update may be incomplete: "))) << "in the log";
        QFile::remove(keptAs);   // the sparse file
    }
}
