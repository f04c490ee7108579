// Start-up steps that touch the file system: the extension folders, the
// updater swap and finding the running executable.
#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(StartupFolders, CreatesExtensionScriptsAndPluginsUnderDocuments)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const ExtensionFolders f = makeExtensionFolders(home.path(), QStringLiteral("/program"));
    EXPECT_EQ(f.extension, home.path() + "/Documents/CXZNExtensions");
    EXPECT_EQ(f.scripts, home.path() + "/Documents/CXZNExtensions/Scripts");
    EXPECT_EQ(f.plugins, home.path() + "/Documents/CXZNExtensions/Plugins");
    EXPECT_TRUE(QFileInfo(f.scripts).isDir());
    EXPECT_TRUE(QFileInfo(f.plugins).isDir());
    // A second start finds everything in place.
    const ExtensionFolders again = makeExtensionFolders(home.path(), QStringLiteral("/program"));
    EXPECT_EQ(again.scripts, f.scripts);
}

TEST(StartupFolders, WithoutDocumentsTheWholePathIsCreated)
{
    QTemporaryDir home;
    const ExtensionFolders f = makeExtensionFolders(home.path(), QStringLiteral("/program"));
    EXPECT_EQ(f.scripts, home.path() + "/Documents/CXZNExtensions/Scripts");
    EXPECT_TRUE(QFileInfo(f.scripts).isDir());
    EXPECT_TRUE(QFileInfo(f.plugins).isDir());
    EXPECT_TRUE(f.failed.isEmpty());
    EXPECT_TRUE(extensionFolderLogLines(f).isEmpty());
}

TEST(StartupFolders, AFolderThatCanNotBeMadeIsLogged)
{
    // A file where the "Documents" folder would be: nothing below it can be made.
    QTemporaryDir home;
    writeFile(home.path() + "/Documents", "not a folder");
    const ExtensionFolders f = makeExtensionFolders(home.path(), QStringLiteral("/program"));
    EXPECT_EQ(f.failed, (QStringList{f.extension, f.scripts, f.plugins}));
    const QStringList lines = extensionFolderLogLines(f);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("// The folder \"" + f.scripts + "\" could not be created")) << lines[1].toStdString();
}

TEST(StartupFolders, EmptyHomeUsesTheProgramFolder)
{
    QTemporaryDir program;
    const ExtensionFolders f = makeExtensionFolders(QString(), program.path());
    EXPECT_EQ(f.extension, program.path());
    EXPECT_TRUE(QFileInfo(program.path() + "/Scripts").isDir());
    EXPECT_TRUE(QFileInfo(program.path() + "/Plugins").isDir());
}

TEST(UpdaterSwap, ReplacesTheOldProgramWithTheNewCopy)
{
    QTemporaryDir dir;
    const QString target = updaterProgramPath(dir.path());
    EXPECT_EQ(target, dir.path() + "/CerebrixZnAutoUpdate");
    EXPECT_EQ(updatedUpdaterProgramPath(dir.path()), dir.path() + "/CerebrixZnAutoUpdate_UPD");

    writeFile(target, "old");
    writeFile(target + "_UPD", "new");
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::Swapped);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_FALSE(QFileInfo::exists(target + "_UPD"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"CerebrixZnAutoUpdate"});

    // No "_UPD" file: the program is left alone.
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::NothingToDo);
    EXPECT_EQ(readFile(target), "new");
}

TEST(UpdaterSwap, InstallsTheNewCopyWhenNoProgramExists)
{
    QTemporaryDir dir;
    writeFile(updatedUpdaterProgramPath(dir.path()), "new");
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::Swapped);
    EXPECT_EQ(readFile(updaterProgramPath(dir.path())), "new");
}

TEST(UpdaterSwap, FailedRenameKeepsTheOldProgramAndTheNewCopy)
{
    QTemporaryDir dir;
    const QString target = updaterProgramPath(dir.path());
    writeFile(target, "old");
    writeFile(target + "_UPD", "new");
    // Moving the new copy in fails; every other rename works.
    const auto failNewCopy = [](const QString& from, const QString& to) {
        return from.endsWith("_UPD") ? false : QFile::rename(from, to);
    };
    EXPECT_EQ(swapUpdatedUpdater(dir.path(), failNewCopy), UpdaterSwap::Failed);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(readFile(target + "_UPD"), "new");
    EXPECT_FALSE(QFileInfo::exists(target + "_OLD"));

    // Moving the old program aside fails: nothing changes either.
    const auto failAside = [](const QString& from, const QString& to) {
        return to.endsWith("_OLD") ? false : QFile::rename(from, to);
    };
    EXPECT_EQ(swapUpdatedUpdater(dir.path(), failAside), UpdaterSwap::Failed);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(readFile(target + "_UPD"), "new");

    // The next start succeeds.
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::Swapped);
    EXPECT_EQ(readFile(target), "new");
}

TEST(GetSelf, FindsTheExecutableFromItsFirstArgument)
{
    EXPECT_EQ(getSelf("/opt/cxzn/CerebrixZn"), "/opt/cxzn/CerebrixZn");
    EXPECT_EQ(getSelf("bin/CerebrixZn"), QDir::currentPath() + "/bin/CerebrixZn");

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/usr/local/bin:/usr/bin");
    EXPECT_EQ(getSelf("CerebrixZn"), "/usr/local/bin/CerebrixZn");
    qputenv("PATH", ":/usr/bin");
    EXPECT_EQ(getSelf("CerebrixZn"), QDir::currentPath() + "/CerebrixZn");
    qunsetenv("PATH");
    EXPECT_EQ(getSelf("CerebrixZn"), QString());
    qputenv("PATH", path);
}
