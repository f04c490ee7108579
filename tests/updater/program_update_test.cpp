#include "tests/updater/update_test_helpers.h"
#include "updater/program_update.h"
#include "updater/update_transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Answers : public UpdatePrompt
{
public:
    bool answer = true;
    QStringList asked, warnings;
    bool askYesNo(const QString& text) override
    {
        asked << text;
        return answer;
    }
    void warn(const QString& text) override { warnings << text; }
};

// An install tree at 1.10.4 build 1250 and a mirror that offers build 1300.
class ProgramUpdateFlow : public testing::Test
{
protected:
    QTemporaryDir dir;
    QString install, mirror, plugins;
    ProgramUpdateContext context;

    void SetUp() override
    {
        install = dir.filePath(QStringLiteral("install"));
        mirror = dir.filePath(QStringLiteral("mirror"));
        plugins = dir.filePath(QStringLiteral("plugins"));
        writeFile(install + QStringLiteral("/CerebrixZn"), "old program");
        writeFile(install + QStringLiteral("/lib/core.dat"), "old core");
        writeFile(plugins + QStringLiteral("/Extra/p.so"), "old plugin");
        context.installFolder = install;
        context.installed = {1, 10, 4};
        context.installedBuild = 1250;
        context.pluginsFolder = plugins;
        context.scriptsFolder = dir.filePath(QStringLiteral("scripts"));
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
        EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("old program"));
        EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
        EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("old plugin"));
    }
};

TEST_F(ProgramUpdateFlow, RebuildInstallsChangedFilesWithABackup)
{
    const QByteArray files =
        package(QStringLiteral("main.zip"),
                {{QStringLiteral("CerebrixZn"), "new program"}, {QStringLiteral("notes.html"), "<p>notes</p>"},
                 {QStringLiteral("CerebrixZnAutoUpdate_UPD"), "new updater"}},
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
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZn")), QByteArray("new program"));
    EXPECT_EQ(readAll(install + QStringLiteral("/CerebrixZnAutoUpdate_UPD")), QByteArray("new updater"));
    EXPECT_EQ(readAll(plugins + QStringLiteral("/Extra/p.so")), QByteArray("new plugin"));
    EXPECT_EQ(readAll(install + QStringLiteral("/lib/core.dat")), QByteArray("old core"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/CerebrixZn")), QByteArray("old program"));
    EXPECT_EQ(readAll(out.backupFolder + QStringLiteral("/PluginsFolder/Extra/p.so")), QByteArray("old plugin"));
    EXPECT_TRUE(out.statusText.contains(out.backupFolder));
    EXPECT_EQ(out.releaseNotes, QDir::cleanPath(install + QStringLiteral("/notes.html")));
    EXPECT_TRUE(QDir(install).entryList({QStringLiteral(".cxzn-*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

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

} // namespace
