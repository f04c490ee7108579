/*
 * Runs the program and guide updates against a folder that serves as the mirror, then checks the
 * files on disk, the prompts and the outcome. A test publishes a list, creates a transport and a
 * prompt, makes the run and reads the tree back. After a failed run the tests look for the
 * previous files in their places and for temporary names left behind. The last part takes away the
 * room on the disk, by a tmpfs or a file-size limit, to show that the undo needs no space for the
 * data it puts back.
 */
#include "tests/updater/program_update_flow.h"
#include "tests/updater/update_test_helpers.h"
#include "updater/install_journal.h"
#include "updater/program_update.h"
#include "updater/update_list.h"
#include "updater/update_transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QDirIterator>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST_F(ProgramUpdateFlow, RebuildInstallsChangedFilesWithABackup)
{
    // With 1.10.4 installed, the two packages marked 1.10.4 are due and the one marked 1.10.3 is
    // passed over. The version stays the same; the update is offered because build 1300 is above
    // 1250.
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
    // The checks below build paths from out.backupFolder, so the test stops here if there was no
    // update.
    ASSERT_TRUE(out.programUpdated) << out.statusText.toStdString();
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), kNewProgram);
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD")), kNewUpdater);
    // Both can run from the install folder.
    for (const char* program : {"/CerebrixZn", "/CerebrixZnAutoUpdate_UPD"}) {
        // Equal bytes do not show that a file may be executed, so each program is also started.
        QString why;
        EXPECT_TRUE(checkProgramRuns(install + QLatin1String(program), why)) << why.toStdString();
    }
    EXPECT_TRUE(prompt.lines.contains(QStringLiteral("Downloading file: /cxzn/autoupdate/main.zip ...")));
    EXPECT_TRUE(prompt.lines.contains(QStringLiteral("Extracting files from: plug.zip ...")));
    EXPECT_EQ(prompt.lines.last(), QStringLiteral(" "));
    EXPECT_EQ(prompt.lastDone, prompt.lastTotal);
    // Progress counts one download at a time. plug.zip is the last one fetched, as older.zip is
    // not due, so the final total is the size of plug.zip and not a sum.
    EXPECT_EQ(prompt.lastTotal, QFileInfo(mirror + QStringLiteral("/cxzn/autoupdate/plug.zip")).size());
    EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("new plugin"));
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/CerebrixZn")), kOldProgram);
    // The plug-ins lie outside the install folder, so their backup goes below a PluginsFolder name
    // of its own instead of a path relative to the install folder.
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/PluginsFolder/Extra/p.so")), QByteArray("old plugin"));
    EXPECT_TRUE(out.statusText.contains(out.backupFolder));
    // The notes came inside main.zip; the outcome gives their installed place as a cleaned path.
    EXPECT_EQ(out.releaseNotes, QDir::cleanPath(install + QStringLiteral("/notes.html")));
    EXPECT_TRUE(QDir(install).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    // Downloads are kept after a failure; a successful run leaves no such folder.
    EXPECT_FALSE(QFileInfo::exists(install + QLatin1Char('/') + kKeptDownloadsFolder));

    // Run again at the new build: nothing to do, and the first backup stays.
    context.installedBuild = 1300;
    const ProgramUpdateOutcome again = runProgramUpdate(context, transport, prompt);
    EXPECT_FALSE(again.programUpdated);
    EXPECT_TRUE(again.statusText.contains(QStringLiteral("current version of Cerebrix ZN!")));
}

TEST_F(ProgramUpdateFlow, UncheckedOrFailingUpdatesInstallNothing)
{
    // 64 hex digits have the length of a real SHA-256 value, so the refusal comes from the
    // mismatch and not from the form.
    QByteArray wrongHash(64, 'b');
    // setUp is a function because the cases share one mirror: each list must be published just
    // before its own run. warns is false where stopping is the user's choice and no failure.
    struct Case { const char* what; std::function<void()> setUp; bool answer; bool warns; };
    const Case cases[] = {
        {"wrong hash", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4", &wrongHash)); }, true, true},
        {"outside folder", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "/etc", "1.10.4")); }, true, true},
        {"answer no", [&] { publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4")); }, false, false},
        {"blocked half-way", [&] {
             // The second package finds a folder where a file must go: the first is undone.
             writeFile(install + QStringLiteral("/lib/core.dat.d/inside"), "x");
             // a.zip can replace CerebrixZn, then b.zip wants to write lib/core.dat.d, which is a
             // folder with a file inside. The old CerebrixZn must then come back, although its own
             // package had no fault.
             publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), "x"}}, "$CXZN$", "1.10.4") +
                     package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}}, "$CXZN$", "1.10.4"));
         }, true, true},
    };
    for (const Case& c : cases) {
        c.setUp();
        FolderTransport transport(mirror);
        // A new prompt for each case keeps the warnings of an earlier run out of the count.
        Answers prompt;
        prompt.answer = c.answer;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated) << c.what;
        EXPECT_EQ(!prompt.warnings.isEmpty(), c.warns) << c.what;
        EXPECT_FALSE(out.statusText.contains(QStringLiteral("has been updated"))) << c.what;
        expectUntouched();
        // Made a std::string because == on two char pointers would compare addresses, not text. In
        // this case a package passed its checks before the failure, so there is something to keep.
        if (std::string(c.what) == "blocked half-way") {
            EXPECT_FALSE(out.keptPackages.isEmpty());
            EXPECT_TRUE(QFileInfo(out.keptPackages).isDir());
        }
    }
}

TEST_F(ProgramUpdateFlow, FullInstallerGoesToTheDesktopOnlyWhenVerified)
{
    const QByteArray setup("installer bytes");
    // The installer lies in /cxzn, one level above the autoupdate folder that holds the lists and
    // packages.
    writeFile(mirror + QStringLiteral("/cxzn/setup-1.11.run"), setup);
    const QByteArray hash = QCryptographicHash::hash(setup, QCryptographicHash::Sha256).toHex();
    // 1.9.0 is below the minimum of 1.9.5 in the list, so the run turns to the full installer
    // instead of packages.
    context.installed = {1, 9, 0};
    // The wrong hash must come first: after a good run the installer would already lie on the
    // desktop, and the check for "<missing>" would fail.
    for (const bool good : {false, true}) {
        // The size is right in both rounds, so the hash alone decides between them.
        publish({},
                "<minimum-from-version>1.9.5</minimum-from-version><last-full-install>setup-1.11.run"
                "</last-full-install><last-full-install-sha256>" +
                    (good ? hash : QByteArray(64, 'c')) + "</last-full-install-sha256><last-full-install-size>" +
                    QByteArray::number(setup.size()) + "</last-full-install-size>");
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        // False in the good round too: the installer is only placed on the desktop, and the
        // installed program has not changed.
        EXPECT_FALSE(out.programUpdated);
        EXPECT_EQ(readAll(context.desktopFolder + QStringLiteral("/setup-1.11.run")), good ? setup : QByteArray("<missing>"));
        EXPECT_EQ(prompt.warnings.isEmpty(), good);
    }
}

TEST_F(ProgramUpdateFlow, GuideUpdateFollowsTheInstalledGuideVersion)
{
    // Both packages are in the list each time and only the offered version changes. What gets
    // installed therefore depends on the version read from the install tree.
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
    // versionXml is the installed guide's version file, null for no guide; one and two say whether
    // page1 and page2 must exist after the run.
    struct Case { const char* versionXml; const char* available; int questions; bool one; bool two; };
    // In the third case the installed guide is 2.1.0: g1 at 2.1.0 is not newer and stays out, g2
    // at 2.2.0 comes. In the second case 2.1.0 meets 2.1.0, so no question is asked.
    const Case cases[] = {
        {nullptr, "2.2.0", 1, true, true},  // no guide: everything
        {"<version-info><note/><users-guide-version>2.1.0</users-guide-version></version-info>", "2.1.0", 0, false, false},
        {"<version-info><note/><users-guide-version>2.1.0</users-guide-version></version-info>", "2.2.0", 1, false, true},
        // Without a node before it the version is passed over: 0.0.0, so all packages.
        {"<version-info><users-guide-version>2.1.0</users-guide-version></version-info>", "2.1.0", 1, true, true},
    };
    for (const Case& c : cases) {
        // Pages from the case before would otherwise still be there and pass for installed ones.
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
        // Each case that expects an update expects at least one page, so the two flags together
        // give the outcome.
        EXPECT_EQ(out.updated, c.one || c.two);
        if (c.questions == 0) {
            EXPECT_TRUE(out.statusText.contains(QStringLiteral("current version of the User's Guide!")));
        }
        EXPECT_TRUE(QDir(install).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

TEST_F(ProgramUpdateFlow, AProgramThatCannotRunAfterwardsUndoesTheUpdate)
{
    // reason is a piece of the expected warning: the exit status, the failed start or the name of
    // the program at fault. keepsMain says whether main.zip may be used again.
    struct Case { const char* what; QByteArray program; QByteArray updater; const char* reason; bool keepsMain; };
    const Case cases[] = {
        {"program exits 3", "#!/bin/sh\nexit 3\n", {}, "exit status 3", false},
        {"program is no program", "garbage, not a program", {}, "cannot be started", false},
        {"updater is no program", kNewProgram, "garbage", "CerebrixZnAutoUpdate_UPD", true},
    };
    for (const Case& c : cases) {
        // lib/core.dat is replaced along with the program, so expectUntouched() also proves that
        // the undo covers files which were not the cause.
        QByteArray files = package(QStringLiteral("main.zip"), {{QStringLiteral("CerebrixZn"), c.program},
                                                                {QStringLiteral("lib/core.dat"), "new core"}},
                                   "$CXZN$", "1.10.4");
        // An empty updater means no second package; the program in main.zip is then the one that
        // fails.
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
        // The tree had no updater before the run, so undoing means deleting the new file, not
        // putting an old one back.
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD"))) << c.what;
        EXPECT_TRUE(leftovers(install).isEmpty()) << leftovers(install).join(' ').toStdString();
        // Only a package that did not place the broken program is kept.
        const QString kept = install + QLatin1Char('/') + kKeptDownloadsFolder;
        // In the last case main.zip brought a working program and is kept, while upd.zip brought
        // the broken updater and is not.
        EXPECT_EQ(QFileInfo::exists(kept + QStringLiteral("/main.zip")), c.keepsMain) << c.what;
        EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/upd.zip"))) << c.what;
    }
}

TEST_F(ProgramUpdateFlow, TwoPackagesWithTheSameFileInstallTheLaterOne)
{
    // Both packages hold lib/core.dat, and the order in the list decides: b.zip comes last and its
    // text stays.
    publish(package(QStringLiteral("a.zip"), {{QStringLiteral("lib/core.dat"), "core from a"}}, "$CXZN$", "1.10.4") +
            package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "core from b"}}, "$CXZN$", "1.10.4"));
    FolderTransport transport(mirror);
    Answers prompt;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_TRUE(prompt.warnings.isEmpty()) << prompt.warnings.join('\n').toStdString();
    ASSERT_TRUE(out.programUpdated);
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("core from b"));
    // The backup must hold the file from before the whole update. A backup taken again for b.zip
    // would hold "core from a", and the user's own file would be lost.
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
}

// A failed install removes its backup folder, its download folder and the
// folders it made, keeps the packages that may serve in one place, and
// repeated attempts do not pile anything up.
TEST_F(ProgramUpdateFlow, AFailedInstallLeavesOnlyTheUsefulDownloads)
{
    // The file inside makes this a folder that is not empty, which stops b.zip when it wants to
    // write a file of that name.
    writeFile(install + QStringLiteral("/lib/core.dat.d/inside"), "x");
    publish(package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram},
                                              {QStringLiteral("newdir/deeper/n.txt"), "n"}},
                    "$CXZN$", "1.10.4") +
            package(QStringLiteral("b.zip"), {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}},
                    "$CXZN$", "1.10.4"));
    // The second round starts with a.zip already kept from the first. The same exact checks must
    // hold again, so a second copy or another folder would show.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated);
        expectUntouched();
        // a.zip needed newdir and newdir/deeper, which were not there before; the undo must remove
        // the folders and not just n.txt.
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/newdir")));
        EXPECT_TRUE(leftovers(install).isEmpty()) << leftovers(install).join(' ').toStdString();
        const QString kept = install + QLatin1Char('/') + kKeptDownloadsFolder;
        EXPECT_EQ(out.keptPackages, kept);
        // a.zip passed and can be used again; b.zip is the one that could not be installed, so it
        // is not kept.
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
    // entryList does not look into subfolders, so this holds only if the package lies directly in
    // the folder, without the "pkgs" part of its listed name.
    EXPECT_EQ(QDir(kept).entryList(QDir::Files), QStringList{QStringLiteral("a.zip")});

    // Only the refused package: nothing worth keeping, no folder.
    publish(package(QStringLiteral("pkgs/b.zip"),
                    {{QStringLiteral("lib/core.dat"), "y"}, {QStringLiteral("lib/core.dat.d"), "z"}}, "$CXZN$",
                    "1.10.4"));
    // Nothing is cleared between the runs, so the folder with a.zip from the first one is still
    // there.
    FolderTransport again(mirror);
    Answers second;
    const ProgramUpdateOutcome refused = runProgramUpdate(context, again, second);
    EXPECT_FALSE(refused.programUpdated);
    EXPECT_TRUE(refused.keptPackages.isEmpty());
    // The earlier a.zip has to go as well: it is not in the new list, and the folder could not
    // vanish while it stayed.
    EXPECT_FALSE(QFileInfo::exists(kept));
    ASSERT_EQ(second.warnings.size(), 1);
    EXPECT_TRUE(second.warnings[0].contains(QStringLiteral("The downloaded packages were removed.")));
}

TEST_F(ProgramUpdateFlow, APackageBeyondItsBoundsIsRefusedBeforeWriting)
{
    // The 8 << 20 zeros are 8388608 bytes but compress to very little. The program beside them is
    // a good one, so the refusal has to cover the whole package.
    publish(package(QStringLiteral("bomb.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram},
                                                 {QStringLiteral("zeros.bin"), QByteArray(8 << 20, '\0')}},
                    "$CXZN$", "1.10.4"));
    // The unpacked zeros are 128 times this floor of 65536 bytes, and a ratio of 20 would ask for
    // an archive of about 419 KB. The limits are set low so that a small package goes beyond them.
    context.bounds.floor = 64 * 1024;
    context.bounds.ratio = 20.0;
    FolderTransport transport(mirror);
    Answers prompt;
    const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
    EXPECT_FALSE(out.programUpdated);
    ASSERT_EQ(prompt.warnings.size(), 1);
    EXPECT_TRUE(prompt.warnings[0].contains(QStringLiteral("unpacks to more than"))) << prompt.warnings[0].toStdString();
    expectUntouched();
    // Together with expectUntouched() this shows that neither entry of the package reached the
    // tree.
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/zeros.bin")));
    EXPECT_TRUE(leftovers(install).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(install + QLatin1Char('/') + kKeptDownloadsFolder));
}

TEST_F(ProgramUpdateFlow, ListsWithoutThisPlatformOrTooLargeAreRefusedWithAReason)
{
    const QString path = mirror + QStringLiteral("/cxzn/autoupdate/updatecxznmasterfile.xml");
    // A proper package, so in the first case the section name is the only thing that stands in the
    // way.
    const QByteArray files = package(QStringLiteral("a.zip"), {{QStringLiteral("CerebrixZn"), kNewProgram}}, "$CXZN$", "1.10.4");
    struct Case { const char* what; QByteArray list; const char* reason; };
    // The filling is an XML comment inside a complete Linux section, so size is the reason for the
    // refusal and not the form.
    QByteArray huge = "<cxzn-update><Linux><update-available>yes</update-available><!--";
    // The filling alone is as long as the limit; the tags around it take the list above it.
    huge += QByteArray(int(kMaxUpdateListBytes), 'x') + "--></Linux></cxzn-update>";
    const Case cases[] = {
        {"MacOSX only", "<cxzn-update><MacOSX><update-available>yes</update-available><update-to-version>1.10.5"
                        "</update-to-version><file-list>" + files + "</file-list></MacOSX></cxzn-update>",
         "no section for this platform (\"Linux\"); it has \"MacOSX\""},
        {"too large", huge, "more than the 4194304"},
    };
    for (const Case& c : cases) {
        // Written directly, because these lists need a different section or size from what
        // publish() is used for.
        writeFile(path, c.list);
        FolderTransport transport(mirror);
        Answers prompt;
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        EXPECT_FALSE(out.programUpdated) << c.what;
        ASSERT_EQ(prompt.warnings.size(), 1) << c.what;
        EXPECT_TRUE(prompt.warnings[0].contains(QString::fromUtf8(c.reason))) << prompt.warnings[0].toStdString();
        // The refusal comes before any question, so the user is not asked about an update that
        // cannot be read.
        EXPECT_TRUE(prompt.asked.isEmpty());
        expectUntouched();
        EXPECT_TRUE(leftovers(install).isEmpty());
    }
    // The reader itself says the same without the transport's bound.
    ProgramUpdateList list;
    QString error;
    // Handing over the bytes directly shows that the reader checks the size by itself, whatever
    // the transport does.
    EXPECT_EQ(readProgramUpdateList(huge, list, error), ListReadResult::TooLarge);
}

} // namespace

namespace {

// The test process's own mount table, made once: a mount in it is seen by
// no other process and goes with the process, however it ends. Empty when
// it could be made, else why not.
const QString& privateMountTable()
{
    // A static initialized by a call runs once, so the process leaves the shared mount table at
    // most once, and later callers get the same answer.
    static const QString why = []() -> QString {
        // A new mount namespace needs administrator rights; asking first gives a clear reason
        // instead of an error from the kernel.
        if (::geteuid() != 0)
            return QStringLiteral("not run as root");
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Nothing mounted here reaches the machine's table.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts stay shared: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Empty is the success value: callers test isEmpty() before they mount anything.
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
        // The folder must exist before the mount, and it is also the plain folder used when there
        // is no mount.
        QDir().mkpath(folder);
        if (const QString& why = privateMountTable(); !why.isEmpty()) {
            // Several disks are made in one process; the static flag lets the note appear once.
            static bool told = false;
            if (!std::exchange(told, true))
                std::fprintf(stderr, "No tmpfs for the full disk (%s); a file-size limit stands in.\n", qPrintable(why));
            return;
        }
        // If the mount fails, m_mounted stays false and fill() uses the file-size limit instead.
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") == 0;
    }
    ~SmallDisk()
    {
        // Also undoes a fill() when a failed ASSERT leaves the test early, so that the limit does
        // not reach the tests after it.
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
            // ASSERT leaves only this function; the caller goes on, with the failure recorded.
            ASSERT_GE(fd, 0);
            const QByteArray block(4096, 'f');
            // A short write still counts as progress, so the loop ends only when not one more byte
            // fits and write() returns -1.
            while (::write(fd, block.constData(), size_t(block.size())) > 0) {
            }
            ::close(fd);
            return;
        }
        // A second call would save the lowered limit as the old one, and release() could not
        // restore the real value.
        if (m_limited)
            return;
        // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails
        // with EFBIG, which the updater can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        // Only the soft limit falls to 4096 bytes; the hard one stays, so release() can raise it
        // again without special rights. The limit holds for each file and does not hinder a
        // rename.
        const rlimit low{4096, m_saved.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
        m_limited = true;
    }

    void release()
    {
        if (m_mounted)
            QFile::remove(m_folder + QStringLiteral("/filler"));
        // The limit is lifted before the old handler returns; in the other order a long write
        // between the two could end the process. Clearing the flag makes a second call harmless,
        // as the destructor calls this again.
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

} // namespace

// The disk is full when the undo runs: every replaced file comes back
// without room for its data, the whole update (every package) is undone,
// and a file that cannot be put back is named.
TEST_F(ProgramUpdateFlow, AFailedUpdateIsUndoneOnAFullDisk)
{
    // An old program larger than any room left; it answers "--version".
    const QByteArray bigOld = QByteArray("#!/bin/sh\necho old\nexit 0\n") + QByteArray(512 * 1024, '#');
    // Says when the room runs out: as the installed program is tried, or as unpacking of the
    // second package begins.
    enum class When { RunCheck, SecondPackage };
    // blockCore puts a folder in the place of lib/core.dat, so that one file cannot return.
    struct Case { const char* what; When when; bool blockCore; };
    const Case cases[] = {
        {"the new program exits 3", When::RunCheck, false},
        {"the second package does not fit", When::SecondPackage, false},
        {"a file cannot be put back", When::RunCheck, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The disk must exist before the tree is written, as a mount would hide files already in
        // the folder. It is made anew for each case and removed at the end of the round.
        SmallDisk disk(dir.filePath(QStringLiteral("small%1").arg(n++)));
        // A label for the failure messages; it hides the fixture's home folder of the same name.
        const QString home = disk.mounted() ? QStringLiteral("tmpfs") : QStringLiteral("file-size limit");
        // n was raised above, so n - 1 names the same folder: in the first round both say small0.
        install = dir.filePath(QStringLiteral("small%1/install").arg(n - 1));
        context.installFolder = install;
        const QString program = install + QStringLiteral("/CerebrixZn");
        const QString core = install + QStringLiteral("/lib/core.dat");
        // The tree is written here, not by useFolders(), so oldProgram does not match it and the
        // checks below compare with bigOld.
        writeFile(program, bigOld);
        makeExecutable(program);
        writeFile(core, "old core");
        QDir(mirror).removeRecursively();
        // The first package must bring a working program in this case, or the failure would not
        // come from the second. Its 8 MB of zeros exceed both the 4 MB tmpfs and the 4096 byte
        // limit; the other cases need just 16 bytes.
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
            // Done before the disk is filled, while there is still room to make the folder.
            if (c.blockCore) {
                // A folder where the old file must go back.
                QFile::remove(core);
                QDir().mkdir(core);
            }
            disk.fill();
        };
        // The check comes after the new files are in place, so the disk fills between the install
        // and its undo. The lambda refers to variables of this round while context outlives them,
        // so it is set again before each run.
        context.canRun = [&](const QString& p, QString& why) {
            if (!second)
                squeeze();
            return checkProgramRuns(p, why);
        };
        PromptThatFills prompt;
        prompt.onLog = [&](const QString& line) {
            // The comparison needs the exact log text; if that line changes, the disk is never
            // filled and the reason expected below does not appear.
            if (second && line == QLatin1String("Extracting files from: b.zip ..."))
                squeeze();
        };
        FolderTransport transport(mirror);
        const ProgramUpdateOutcome out = runProgramUpdate(context, transport, prompt);
        // The limit applies to all files this process writes, so it is lifted before the checks
        // report anything.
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
        // bigOld has 524314 bytes, far more than the 4096 a new file may have or the full tmpfs
        // could take. It can return only by a move of the old file, not by a new copy.
        EXPECT_EQ(readAll(program), bigOld) << where;
        QString why;
        // Shows that the execute permission came back along with the bytes.
        EXPECT_TRUE(checkProgramRuns(program, why)) << where << ": " << why.toStdString();
        EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/zeros.bin"))) << where;
        // Searches below the subfolders too, as a name left by the undo may lie beside
        // lib/core.dat.
        EXPECT_TRUE(restoreLeftovers(install).isEmpty()) << restoreLeftovers(install).join(' ').toStdString();
        const QStringList backups = QDir(install).entryList({QStringLiteral("Backup_CXZN_*")}, QDir::Dirs);
        if (c.blockCore) {
            EXPECT_TRUE(warning.contains(QStringLiteral("Not every previous file could be restored; these could not be "
                                                        "put back: \"%1\".")
                                             .arg(core)))
                << warning.toStdString();
            // The backup folder has to stay here, because it holds the only copy of the old
            // lib/core.dat; the warning must tell the user where it is.
            ASSERT_EQ(backups.size(), 1) << where;
            EXPECT_TRUE(warning.contains(QDir(install).filePath(backups[0]))) << warning.toStdString();
            EXPECT_EQ(readAll(install + QLatin1Char('/') + backups[0] + QStringLiteral("/lib/core.dat")),
                      QByteArray("old core"));
            // The program was put back, yet the backup still holds it too: the folder stays
            // complete, not just with the file that failed.
            EXPECT_EQ(readAll(install + QLatin1Char('/') + backups[0] + QStringLiteral("/CerebrixZn")), bigOld);
        } else {
            EXPECT_TRUE(warning.contains(QStringLiteral("The previous files have been restored."))) << warning.toStdString();
            EXPECT_EQ(readAll(core), QByteArray("old core")) << where;
            // With each file back in its place the backup has no further use, and the undo removes
            // it.
            EXPECT_TRUE(backups.isEmpty()) << where;
        }
    }
}
