/*
 * Checks the updater's decisions from version text to target folder: reading and comparing
 * versions, parsing the XML list, choosing the kind of update, selecting files and resolving where
 * they go. The tests share no state and can run in any order. Two helpers build XML text for the
 * parser test, while the decision and selection tests fill the records directly and so don't
 * depend on parsing. Real files are used only for the folder and copy functions, inside a
 * temporary folder.
 */
#include "updater/update_list.h"
#include "updater/update_versions.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(UpdaterVersions, ReadsAndComparesVersions)
{
    struct Case { const char* text; bool ok; int major, minor, patch; };
    // Two or three parts are accepted. A part that is not a number reads as 0, so "2.x.5" gives 2,
    // 0, 5. With four parts the call still succeeds but patch becomes 0, not 3.
    const Case cases[] = {{"1.10.4", true, 1, 10, 4}, {"1.10", true, 1, 10, 0}, {"2.x.5", true, 2, 0, 5},
                          {"", false, 0, 0, 0},       {"1", false, 0, 0, 0},    {"1.2.3.4", true, 1, 2, 0}};
    for (const Case& c : cases) {
        // Starting at -1 proves that the outputs are written even on failure: "" and "1" must
        // leave 0, 0, 0 behind.
        int a = -1, b = -1, p = -1;
        EXPECT_EQ(getVersionInfoFromString(QString::fromLatin1(c.text), a, b, p), c.ok) << c.text;
        EXPECT_EQ(a, c.major) << c.text;
        EXPECT_EQ(b, c.minor) << c.text;
        EXPECT_EQ(p, c.patch) << c.text;
    }
    // Parts compare as numbers, from the left: 10 beats 9 although "10" sorts before "9" as text,
    // and 2.0.0 beats 1.99.99. Equal versions are not greater.
    EXPECT_TRUE(checkVersionGreaterVersion(1, 10, 4, 1, 9, 9));
    EXPECT_FALSE(checkVersionGreaterVersion(1, 9, 9, 1, 10, 4));
    EXPECT_FALSE(checkVersionGreaterVersion(1, 10, 4, 1, 10, 4));
    EXPECT_FALSE(checkVersionGreaterVersion(0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(checkVersionGreaterVersion(2, 0, 0, 1, 99, 99));
    EXPECT_TRUE(checkVersionEqualVersion(1, 10, 4, 1, 10, 4));
    EXPECT_FALSE(checkVersionEqualVersion(1, 10, 4, 1, 10, 5));
}

TEST(UpdaterVersions, CreatesFoldersAndCopiesCheckingTheResult)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(createFoldersIfNecessary(dir.path(), QStringLiteral("a/b//c")));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/a/b/c")).isDir());
    // An empty base means the file system root. The leading slash is cut from the second argument,
    // yet the folders must appear at the full absolute path.
    EXPECT_TRUE(createFoldersIfNecessary(QString(), dir.path().mid(1) + QStringLiteral("/x/y")));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/x/y")).isDir());
    // The base itself must already exist. It is not created, and a failed call leaves nothing
    // behind.
    EXPECT_FALSE(createFoldersIfNecessary(dir.path() + QStringLiteral("/missing"), QStringLiteral("q")));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing")));

    const QString source = dir.filePath(QStringLiteral("s.txt"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("new");
    f.close();
    const QString target = dir.filePath(QStringLiteral("t.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("old contents");
    t.close();
    // The target exists and is longer than the source, so reading back exactly "new" shows that it
    // was replaced and no old tail remains.
    EXPECT_TRUE(copyFile(source, target));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("new"));
    // A missing target folder is an error here; copying does not create it.
    EXPECT_FALSE(copyFile(source, dir.filePath(QStringLiteral("nowhere/t.txt"))));
    EXPECT_FALSE(copyFile(dir.filePath(QStringLiteral("none.txt")), target));
}

// Builds one file entry. With verified false both the hash and the size are left out. The hash is
// 64 characters because SHA-256 is 32 bytes written as hex. Values are inserted unescaped, so they
// must not contain XML markup.
QByteArray fileXml(const char* download, const char* folder, const char* last, bool verified = true)
{
    QByteArray x = "<file><download>" + QByteArray(download) + "</download><install-folder>" + folder +
                   "</install-folder><last-updated>" + last + "</last-updated>";
    if (verified)
        x += "<sha256>" + QByteArray(64, 'a') + "</sha256><size>10</size>";
    return x + "</file>";
}

QByteArray listXml(const QByteArray& section, const QByteArray& files)
{
    // The MacOSX section comes first and says "no", so a reader that took the first match instead
    // of the Linux section would fail the "yes" check.
    return "<?xml version=\"1.0\"?><cxzn-update><MacOSX><update-available>no</update-available></MacOSX><Linux>" +
           section + "<file-list>" + files + "</file-list></Linux></cxzn-update>";
}

TEST(UpdaterList, ReadsTheLinuxSectionAndRefusesUnverifiableLists)
{
    ProgramUpdateList list;
    QString error;
    const QByteArray xml = listXml("<update-available>yes</update-available><update-to-version>1.10.4</update-to-version>"
                                   "<update-to-build-nr>1300</update-to-build-nr>"
                                   "<minimum-from-version>1.10.0</minimum-from-version>",
                                   fileXml("pkg/a.zip", "$CXZN$", "1.10.4") + fileXml("pkg/b.dat", "Tools", "1.9.0"));
    ASSERT_EQ(readProgramUpdateList(xml, list, error), ListReadResult::Ok) << error.toStdString();
    EXPECT_EQ(list.updateAvailable, QStringLiteral("yes"));
    EXPECT_EQ(list.updateToBuildNr, QStringLiteral("1300"));
    ASSERT_EQ(list.files.size(), 2);
    // "$CXZN$" reads as an empty folder, which stands for the install folder itself.
    EXPECT_EQ(list.files[0].installFolder, QString());
    // The XML has no action element, so this value is the reader's default.
    EXPECT_EQ(list.files[0].action, QStringLiteral("DownloadExtract"));
    EXPECT_EQ(list.files[1].installFolder, QStringLiteral("Tools"));
    EXPECT_EQ(list.files[1].size, 10);

    EXPECT_EQ(readProgramUpdateList(listXml("", fileXml("a.zip", "", "1.0.0", false)), list, error),
              ListReadResult::Unverifiable);
    // A full installer named without a hash is refused too, even when the file list is empty.
    EXPECT_EQ(readProgramUpdateList(listXml("<last-full-install>setup.run</last-full-install>", ""), list, error),
              ListReadResult::Unverifiable);
    EXPECT_EQ(readProgramUpdateList("<other/>", list, error), ListReadResult::WrongRoot);
    EXPECT_EQ(readProgramUpdateList("<cxzn-update><Linux>", list, error), ListReadResult::ParseError);
    EXPECT_TRUE(error.contains(QStringLiteral("in line: "))) << error.toStdString();
}

TEST(UpdaterList, DecidesBetweenFullIncrementRebuildAndNone)
{
    struct Case { const char* available; const char* minimum; const char* to; const char* build;
                  int major, minor, patch, installedBuild; ProgramDecision expected; };
    // Installed 1.10.4 equals the target in the first three rows, so the build decides: 1300
    // against 1250 means a rebuild, while an equal or empty build means current. 1.9.0 is below
    // the minimum 1.9.5 and needs a full install. The last two rows differ only in "yes" and "no",
    // which shows that "no" wins over a newer version.
    const Case cases[] = {
        {"yes", "1.10.0", "1.10.4", "1300", 1, 10, 4, 1250, ProgramDecision::Rebuild},
        {"yes", "1.10.0", "1.10.4", "1250", 1, 10, 4, 1250, ProgramDecision::Current},
        {"yes", "1.10.0", "1.10.4", "", 1, 10, 4, 1250, ProgramDecision::Current},
        {"yes", "1.9.5", "1.10.4", "", 1, 9, 0, 0, ProgramDecision::FullInstall},
        {"yes", "1.9.0", "1.10.5", "", 1, 10, 4, 1250, ProgramDecision::Increment},
        {"no", "1.9.0", "1.10.5", "", 1, 10, 4, 1250, ProgramDecision::NoUpdateAvailable},
    };
    for (const Case& c : cases) {
        ProgramUpdateList list;
        list.updateAvailable = QString::fromLatin1(c.available);
        list.minimumFromVersion = QString::fromLatin1(c.minimum);
        list.updateToVersion = QString::fromLatin1(c.to);
        list.updateToBuildNr = QString::fromLatin1(c.build);
        EXPECT_EQ(decideProgramUpdate(list, {c.major, c.minor, c.patch}, c.installedBuild), c.expected) << c.to;
    }
}

// Sets only the fields that the selection test depends on; the others keep their defaults.
UpdateFileRecord record(const QString& download, const QString& folder, const QString& last)
{
    UpdateFileRecord r;
    r.download = download;
    r.installFolder = folder;
    r.lastUpdated = last;
    return r;
}

TEST(UpdaterList, SelectsFilesExpandsMacrosAndKeepsTargetsInside)
{
    QList<UpdateFileRecord> files(4);
    files[0] = record(QStringLiteral("a.zip"), QString(), QStringLiteral("1.10.4"));
    files[1] = record(QStringLiteral("b.zip"), QStringLiteral("$PluginsFolder$/Extra"), QStringLiteral("1.10.5"));
    files[2] = record(QStringLiteral("c.zip"), QStringLiteral("Tools/$PluginsFolder$"), QStringLiteral("1.11.0"));
    files[3] = record(QStringLiteral("d.zip"), QStringLiteral("$ScriptsFolder$"), QStringLiteral("1.9.9"));
    const QString plugins = QStringLiteral("/home/u/plugins");
    const QString scripts = QStringLiteral("/home/u/scripts");

    // A rebuild takes files last updated at exactly the installed version, here only a.zip. An
    // increment takes the later ones, 1.10.5 and 1.11.0. The file at 1.9.9 is in neither.
    const auto rebuild = selectProgramFiles(files, {1, 10, 4}, true, plugins, scripts);
    ASSERT_EQ(rebuild.size(), 1);
    EXPECT_EQ(rebuild[0].download, QStringLiteral("a.zip"));
    const auto increment = selectProgramFiles(files, {1, 10, 4}, false, plugins, scripts);
    ASSERT_EQ(increment.size(), 2);
    EXPECT_EQ(increment[0].installFolder, QStringLiteral("/home/u/plugins/Extra"));
    // A macro is expanded only at the start of the folder. Further in, it stays as plain text.
    EXPECT_EQ(increment[1].installFolder, QStringLiteral("Tools/$PluginsFolder$"));

    const QString root = QStringLiteral("/opt/cxzn");
    struct Case { const char* folder; const char* expected; };
    // An empty result means refused. Relative folders are joined to the root, and absolute ones
    // must lie in the root, plug-ins or scripts folder. "/home/u/plugins2" shares only a text
    // prefix with the plug-ins folder, so the match must end at a folder boundary.
    // "/home/u/plugins/../../x" comes to "/home/x", so ".." has to be resolved before comparing.
    const Case cases[] = {{"", "/opt/cxzn"},
                          {"Tools/$PluginsFolder$", "/opt/cxzn/Tools/$PluginsFolder$"},
                          {"/home/u/plugins/Extra", "/home/u/plugins/Extra"},
                          {"/home/u/scripts", "/home/u/scripts"},
                          {"/opt/cxzn/lib", "/opt/cxzn/lib"},
                          {"/etc", ""},
                          {"/home/u/plugins2", ""},
                          {"../elsewhere", ""},
                          {"/home/u/plugins/../../x", ""},
                          {"C:/Windows", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(resolveTargetFolder(QString::fromLatin1(c.folder), root, plugins, scripts),
                  QString::fromLatin1(c.expected))
            << c.folder;
    // Only the last path part is kept. A last part that is empty or ".." names no file and gives
    // an empty string.
    EXPECT_EQ(localFileName(QStringLiteral("pkg/a.zip")), QStringLiteral("a.zip"));
    EXPECT_EQ(localFileName(QStringLiteral("pkg/..")), QString());
    EXPECT_EQ(localFileName(QStringLiteral("pkg/")), QString());
}

} // namespace
