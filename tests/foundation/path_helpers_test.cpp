/*
 * Checks the rules for splitting, joining and converting file names, and the probes that tell
 * whether a path can be opened. The splitting functions share one table of inputs and expected
 * results, since they all map one string to another. The other tests call their functions
 * directly, two of them in temporary folders because the results depend on the working directory
 * or on what is on disk.
 */
#include "foundation/path_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

struct PathCase
{
    // Only for the failure message, since a std::function cannot print which function it holds.
    const char* function;
    std::function<QString(const QString&)> apply;
    const char* input;
    const char* expected;
};

}  // namespace

TEST(PathHelpers, TakingNamesApart)
{
    // Short local names keep the table rows readable; each is a function pointer that converts to
    // the std::function in PathCase.
    const auto fileName = getFileNameFromFullFileName;
    const auto select = selectPath;
    const auto path = getPathFromFullFileName;
    const auto ext = getExtension;
    const auto remove = removeExtension;
    const auto underscore = getPartUntilUnderscore;
    const auto slash = addPathSlash;
    // selectPath keeps the final slash, while getPathFromFullFileName drops it unless it is the
    // only one: "a/b/c.txt" gives "a/b", but "a/c.txt" gives "a/". Extensions are lowercased and
    // taken after the last dot of the name itself. Without an underscore, getPartUntilUnderscore
    // returns nothing, not the whole name.
    const PathCase cases[] = {
        {"fileName", fileName, "", ""},
        {"fileName", fileName, "/d/a/x.vmr", "x.vmr"},
        {"fileName", fileName, "x.vmr", "x.vmr"},
        {"fileName", fileName, "/d/a/", ""},
        {"selectPath", select, "", ""},
        {"selectPath", select, "x.vmr", ""},
        {"selectPath", select, "/d/a/x.vmr", "/d/a/"},
        {"path", path, "", ""},
        {"path", path, "x.vmr", ""},
        {"path", path, "a/b/c.txt", "a/b"},
        {"path", path, "/c.txt", "/"},
        {"path", path, "a/c.txt", "a/"},
        {"extension", ext, "", ""},
        {"extension", ext, "x.tar.gz", "gz"},
        {"extension", ext, "/d/A.VMR", "vmr"},
        {"extension", ext, "/data.d/run", ""},
        {"extension", ext, "/d/run.", ""},
        {"removeExtension", remove, "", ""},
        {"removeExtension", remove, "/d/x.tar.gz", "/d/x.tar"},
        {"removeExtension", remove, "run", "run"},
        // a "." in a folder name is not an extension
        {"removeExtension", remove, "/data.d/run", "/data.d/run"},
        {"removeExtension", remove, "/data.d/run.fmr", "/data.d/run"},
        {"underscore", underscore, "", ""},
        {"underscore", underscore, "sub01_run1_SCS.fmr", "sub01"},
        {"underscore", underscore, "sub01.fmr", ""},
        {"addPathSlash", slash, "", ""},
        {"addPathSlash", slash, "/x", "/x/"},
        {"addPathSlash", slash, "/x/", "/x/"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.apply(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.function << "(\"" << c.input << "\")";
}

TEST(PathHelpers, CombiningAndSlashes)
{
    EXPECT_EQ(combinePathAndFileName("", "a.vmr"), "a.vmr");
    EXPECT_EQ(combinePathAndFileName("/x/", "a.vmr"), "/x/a.vmr");
    EXPECT_EQ(combinePathAndFileName("/x", "a.vmr"), "/x/a.vmr");
    // A slash is added only if the folder lacks one; a leading slash in the file name is kept, so
    // two appear.
    EXPECT_EQ(combinePathAndFileName("/x", "/a.vmr"), "/x//a.vmr");

    // Both conversions change the string in place, so the second must restore the first one's
    // input.
    QString name = QStringLiteral("C:\\data\\run.fmr");
    convertWinDirSlashes2UnixSlashes(name);
    EXPECT_EQ(name, "C:/data/run.fmr");
    convertUnixDirSlashes2WinSlashes(name);
    EXPECT_EQ(name, "C:\\data\\run.fmr");
}

TEST(PathHelpers, CurrentFolder)
{
    QTemporaryDir dir;
    // The working directory belongs to the whole process, so it is put back at the end, before dir
    // is deleted.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Read back instead of using dir.path(), because the system may report the folder with links
    // resolved and the prefixes would then differ.
    const QString current = QDir::currentPath();
    EXPECT_EQ(getCurrentDir(), current + "/");
    EXPECT_EQ(currentPathFileName(current + "/a.vmr"), "a.vmr");
    EXPECT_EQ(currentPathFileName("/elsewhere/a.vmr"), "/elsewhere/a.vmr");
    EXPECT_EQ(currentPathFileName("a.vmr"), "a.vmr");
    QDir::setCurrent(saved);
}

TEST(PathHelpers, TryOpenLeavesFilesAsTheyWere)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("a.txt");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes show later that tryOpenWrite does not truncate an existing file.
    f.write("keep me");
    f.close();

    EXPECT_FALSE(tryOpen(QString()));
    EXPECT_FALSE(tryOpen(dir.filePath("missing.txt")));
    EXPECT_TRUE(tryOpen(existing));

    EXPECT_FALSE(tryOpenWrite(QString()));
    EXPECT_TRUE(tryOpenWrite(existing));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    f.close();

    // Probing a missing file for writing creates it and leaves it there, empty; a missing folder
    // is not created.
    const QString created = dir.filePath("new.txt");
    EXPECT_TRUE(tryOpenWrite(created));
    EXPECT_TRUE(QFile::exists(created));
    EXPECT_EQ(QFile(created).size(), 0);
    EXPECT_FALSE(tryOpenWrite(dir.filePath("no/such/folder/x.txt")));
    // A pipe nobody reads would block the open: refused at once, still a pipe.
    const QString pipe = dir.filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(tryOpen(pipe));
    EXPECT_FALSE(tryOpenWrite(pipe));
    struct stat st {};
    // lstat looks at the entry without opening it, so this check cannot block on the pipe.
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_FALSE(tryOpenWrite(dir.path()));
}
