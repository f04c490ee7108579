// Start-up steps that touch the file system: the extension folders, the
// updater swap and finding the running executable.
#include "app/startup.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Creates the file or empties an existing one; the folder must exist. The ASSERT leaves only this
// helper, so after a failed open the calling test records the failure and goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Stand-ins for updater programs: they answer "--version".
const QByteArray kOld = "#!/bin/sh\necho old\n";
// Differs from kOld only in the echoed word, so comparing bytes tells which program is installed,
// while both exit with status 0.
const QByteArray kNew = "#!/bin/sh\necho new\n";

// Gives 0750 plus the extra bits. The mode is set after writing, so it doesn't depend on the
// umask.
void writeProgram(const QString& path, const QByteArray& bytes, QFileDevice::Permissions extra = {})
{
    writeFile(path, bytes);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | extra);
}

// Keeps the set-ID and sticky bits besides the nine permission bits, which
// QFileDevice::Permissions can't express. A failed stat gives 0, which matches none of the modes
// expected below.
unsigned modeOf(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode) & 07777u : 0u;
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
    // The second call must return the same paths though the folders already exist.
    EXPECT_EQ(again.scripts, f.scripts);
}

TEST(StartupFolders, WithoutDocumentsTheWholePathIsCreated)
{
    QTemporaryDir home;
    const ExtensionFolders f = makeExtensionFolders(home.path(), QStringLiteral("/program"));
    EXPECT_EQ(f.scripts, home.path() + "/Documents/CXZNExtensions/Scripts");
    EXPECT_TRUE(QFileInfo(f.scripts).isDir());
    EXPECT_TRUE(QFileInfo(f.plugins).isDir());
    // Nothing failed, so there is nothing to log either: the log lines depend on the failed list.
    EXPECT_TRUE(f.failed.isEmpty());
    EXPECT_TRUE(extensionFolderLogLines(f).isEmpty());
}

TEST(StartupFolders, AFolderThatCanNotBeMadeIsLogged)
{
    // A file where the "Documents" folder would be: nothing below it can be made.
    QTemporaryDir home;
    // A regular file takes the name, so the failure doesn't depend on permissions and also occurs
    // when the test runs as root.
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
    // The program folder itself becomes the extension folder, with Scripts and Plugins directly in
    // it and no Documents level between.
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

    writeProgram(target, kOld);
    writeProgram(target + "_UPD", kNew);
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::Swapped);
    EXPECT_EQ(fileBytes(target), kNew);
    EXPECT_FALSE(QFileInfo::exists(target + "_UPD"));
    // The full listing shows that no other file, such as an old program moved aside, is left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"CerebrixZnAutoUpdate"});

    // No "_UPD" file: the program is left alone.
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::NothingToDo);
    EXPECT_EQ(fileBytes(target), kNew);
}

TEST(UpdaterSwap, InstallsTheNewCopyWhenNoProgramExists)
{
    QTemporaryDir dir;
    writeProgram(updatedUpdaterProgramPath(dir.path()), kNew);
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::Swapped);
    EXPECT_EQ(fileBytes(updaterProgramPath(dir.path())), kNew);
}

// The copy as an update leaves it: without execute bits (an entry without
// permission bits), or with a set-user-ID bit. The swapped-in program runs,
// with the old program's bits and no set-ID bit.
TEST(UpdaterSwap, TheSwappedProgramIsExecutableWithoutSetIdBits)
{
    // The mode is what the installed program must end up with; the text only labels failures.
    struct Case { const char* what; bool oldThere; QFileDevice::Permissions copy; bool setUid; unsigned mode; };
    // With an old program its 0750 wins over the copy's 0644. Without one the result comes from
    // the copy: 0644 gains execute bits and becomes 0755, and 04700 loses the set-user-ID bit and
    // becomes 0700.
    const Case cases[] = {
        {"copy 0644, old 0750", true, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther, false, 0750u},
        {"copy 0644, no old", false, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther, false, 0755u},
        {"copy 4755, no old", false, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner,
         true, 0700u},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString target = updaterProgramPath(dir.path());
        if (c.oldThere)
            writeProgram(target, kOld);
        // Written with writeFile and not writeProgram, so the copy has only the bits from the
        // table.
        writeFile(target + "_UPD", kNew);
        QFile::setPermissions(target + "_UPD", c.copy);
        // Qt's permission flags have no set-user-ID bit, so the raw call replaces the whole mode.
        if (c.setUid)
            ::chmod(QFile::encodeName(target + "_UPD").constData(), 04700);
        QString why;
        EXPECT_EQ(swapUpdatedUpdater(dir.path(), &why), UpdaterSwap::Swapped) << c.what << ": " << why.toStdString();
        EXPECT_EQ(modeOf(target), c.mode) << c.what;
        EXPECT_TRUE(checkProgramRuns(target, why)) << c.what << ": " << why.toStdString();
    }
}

// A copy that cannot run is not swapped in: the old program stays, the copy
// goes (so that later starts do not try again), and the reason is given.
TEST(UpdaterSwap, ACopyThatCannotRunLeavesTheOldProgram)
{
    struct Case { const char* what; QByteArray copy; const char* reason; };
    // The first copy starts and returns 1; the second can't be started at all. Each must give its
    // own reason.
    const Case cases[] = {{"exits 1", "#!/bin/sh\nexit 1\n", "exit status 1"},
                          {"no program", "garbage", "cannot be started"}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString target = updaterProgramPath(dir.path());
        writeProgram(target, kOld);
        // Both copies get execute bits, so their content is what makes them fail and not their
        // mode.
        writeProgram(target + "_UPD", c.copy);
        QString why;
        EXPECT_EQ(swapUpdatedUpdater(dir.path(), &why), UpdaterSwap::NotRunnable) << c.what;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        EXPECT_EQ(fileBytes(target), kOld);
        EXPECT_FALSE(QFileInfo::exists(target + "_UPD"));
        EXPECT_TRUE(checkProgramRuns(target, why)) << why.toStdString();
    }
}

TEST(UpdaterSwap, FailedRenameKeepsTheOldProgramAndTheNewCopy)
{
    QTemporaryDir dir;
    const QString target = updaterProgramPath(dir.path());
    writeProgram(target, kOld);
    writeProgram(target + "_UPD", kNew);
    // Moving the new copy in fails; every other rename works.
    const auto failNewCopy = [](const QString& from, const QString& to) {
        // Returns false without touching a file. The source name singles out the step that moves
        // the new copy in, so moving the old program aside and back still works.
        return from.endsWith("_UPD") ? false : QFile::rename(from, to);
    };
    EXPECT_EQ(swapUpdatedUpdater(dir.path(), failNewCopy), UpdaterSwap::Failed);
    EXPECT_EQ(fileBytes(target), kOld);
    EXPECT_EQ(fileBytes(target + "_UPD"), kNew);
    // The old program had already been moved to "_OLD" when the step failed; it has to be back
    // under its own name with nothing left there.
    EXPECT_FALSE(QFileInfo::exists(target + "_OLD"));

    // Moving the old program aside fails: nothing changes either.
    const auto failAside = [](const QString& from, const QString& to) {
        // Here the target name is tested, so the swap stops at its first move, before the old
        // program has left its place.
        return to.endsWith("_OLD") ? false : QFile::rename(from, to);
    };
    EXPECT_EQ(swapUpdatedUpdater(dir.path(), failAside), UpdaterSwap::Failed);
    EXPECT_EQ(fileBytes(target), kOld);
    EXPECT_EQ(fileBytes(target + "_UPD"), kNew);

    // The next start succeeds.
    EXPECT_EQ(swapUpdatedUpdater(dir.path()), UpdaterSwap::Swapped);
    // Both failures left the two files as they were, which is what lets a swap with the normal
    // rename succeed now.
    EXPECT_EQ(fileBytes(target), kNew);
}

TEST(GetSelf, FindsTheExecutableFromItsFirstArgument)
{
    EXPECT_EQ(getSelf("/opt/cxzn/CerebrixZn"), "/opt/cxzn/CerebrixZn");
    // A name with a slash but no leading one is taken relative to the current folder, without a
    // search through PATH.
    EXPECT_EQ(getSelf("bin/CerebrixZn"), QDir::currentPath() + "/bin/CerebrixZn");

    // The environment belongs to the whole process, so the value is saved here and put back at the
    // end for later tests.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/usr/local/bin:/usr/bin");
    // The test creates no such file; the expected path is the first PATH entry joined with the
    // name.
    EXPECT_EQ(getSelf("CerebrixZn"), "/usr/local/bin/CerebrixZn");
    // An empty PATH entry, here before the leading colon, stands for the current folder.
    qputenv("PATH", ":/usr/bin");
    EXPECT_EQ(getSelf("CerebrixZn"), QDir::currentPath() + "/CerebrixZn");
    qunsetenv("PATH");
    // A bare name without PATH leaves nowhere to look, and the result is an empty string.
    EXPECT_EQ(getSelf("CerebrixZn"), QString());
    qputenv("PATH", path);
}
