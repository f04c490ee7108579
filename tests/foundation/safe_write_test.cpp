// The replacing writes never put a regular file in the place of a pipe, a
// folder or a link; the stream write fills a pipe in place. Only pipes and
// links made in a temporary folder are used.
#include "foundation/safe_write.h"
#include "foundation/feedback.h"
#include "foundation/safe_save_file.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/replacement_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/source_scan.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Writer = std::function<bool(const QString& path, const QByteArray& bytes, QString& why)>;

struct NamedWriter
{
    const char* name;
    Writer write;
};

const NamedWriter kWriters[] = {
    {"saveBytesSafely", [](const QString& p, const QByteArray& b, QString& w) { return saveBytesSafely(p, b, w); }},
    {"saveFileSafely",
     [](const QString& p, const QByteArray& b, QString& w) {
         return saveFileSafely(
             p, [&b](QIODevice& d, QString&) { return d.write(b) == b.size(); }, w);
     }},
    {"saveBytesByRename", [](const QString& p, const QByteArray& b, QString& w) { return saveBytesByRename(p, b, w); }},
    {"saveFileByRename",
     [](const QString& p, const QByteArray& b, QString& w) {
         return saveFileByRename(
             p, [&b](QIODevice& d, QString&) { return d.write(b) == b.size(); }, w);
     }},
    {"writeBytesToFileOrStream",
     [](const QString& p, const QByteArray& b, QString& w) { return writeBytesToFileOrStream(p, b, w); }},
    // A file finished beside the target, then renamed over it (the staged and step writers).
    {"renameOverSafely",
     [](const QString& p, const QByteArray& b, QString& w) {
         QTemporaryFile temp(QFileInfo(p).absolutePath() + QStringLiteral("/.staged_XXXXXX"));
         if (!temp.open() || temp.write(b) != b.size() || !temp.flush())
             return false;
         temp.close();
         if (!renameOverSafely(temp.fileName(), p, w))
             return false;
         temp.setAutoRemove(false);
         return true;
     }},
};

bool isFifo(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SafeWrite, APipeAFolderOrALinkLoopIsNeverReplaced)
{
    for (const NamedWriter& writer : kWriters) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString linkToFifo = dir.filePath(QStringLiteral("to_pipe.txt"));
        ASSERT_TRUE(QFile::link(fifo, linkToFifo));
        const QString folder = dir.filePath(QStringLiteral("folder.txt"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString loopA = dir.filePath(QStringLiteral("a.txt")), loopB = dir.filePath(QStringLiteral("b.txt"));
        ASSERT_TRUE(QFile::link(loopB, loopA));
        ASSERT_TRUE(QFile::link(loopA, loopB));

        QElapsedTimer clock;
        clock.start();
        for (const QString& target : {fifo, linkToFifo, folder, loopA}) {
            QString why;
            EXPECT_FALSE(writer.write(target, QByteArray("27 bytes that must not land"), why))
                << writer.name << " " << target.toStdString();
            EXPECT_TRUE(why.contains(target)) << writer.name << ": " << why.toStdString();
        }
        EXPECT_LT(clock.elapsed(), 5000) << writer.name; // a pipe with no reader refused at once
        EXPECT_TRUE(isFifo(fifo)) << writer.name;
        EXPECT_TRUE(QFileInfo(linkToFifo).isSymLink()) << writer.name;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << writer.name;
        EXPECT_TRUE(QFileInfo(loopA).isSymLink() && QFileInfo(loopB).isSymLink()) << writer.name;
        // Nothing but what was made: no temporary file left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 5)
            << writer.name;
    }
}

TEST(SafeWrite, ALinkIsFollowedAndStaysALink)
{
    for (const NamedWriter& writer : kWriters) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("data"))));
        const QString file = dir.filePath(QStringLiteral("data/run.sdm"));
        QString why;
        ASSERT_TRUE(saveBytesSafely(file, QByteArray("old"), why));
        // A chain of two links, the first one relative.
        const QString inner = dir.filePath(QStringLiteral("inner.sdm")),
                      outer = dir.filePath(QStringLiteral("outer.sdm"));
        ASSERT_TRUE(QFile::link(QStringLiteral("data/run.sdm"), inner));
        ASSERT_TRUE(QFile::link(inner, outer));
        ASSERT_TRUE(writer.write(outer, QByteArray("new"), why)) << writer.name << ": " << why.toStdString();
        EXPECT_TRUE(QFileInfo(outer).isSymLink() && QFileInfo(inner).isSymLink()) << writer.name;
        EXPECT_EQ(contents(file), QByteArray("new")) << writer.name;
        // A link to a file not made yet makes it.
        const QString dangling = dir.filePath(QStringLiteral("later.sdm"));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("data/later.sdm")), dangling));
        ASSERT_TRUE(writer.write(dangling, QByteArray("made"), why)) << writer.name << ": " << why.toStdString();
        EXPECT_TRUE(QFileInfo(dangling).isSymLink()) << writer.name;
        EXPECT_EQ(contents(dir.filePath(QStringLiteral("data/later.sdm"))), QByteArray("made")) << writer.name;
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files).size(), 2) << writer.name;
    }
}

// A script's output into a pipe: written in place while a reader waits, the pipe kept.
TEST(SafeWrite, TheStreamWriteFillsAPipeInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("out.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const QByteArray text(100000, 'x'); // more than the pipe holds: the write waits for the reader
    QByteArray received;
    std::thread drain([&] {
        // Until all is there: before the writer opens, the pipe reads as ended.
        char buffer[4096];
        QElapsedTimer waited;
        waited.start();
        while (received.size() < text.size() && waited.elapsed() < 10000) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, qsizetype(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    QString why;
    const bool written = writeBytesToFileOrStream(fifo, text, why);
    drain.join();
    ::close(reader);
    EXPECT_TRUE(written) << why.toStdString();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(isFifo(fifo));

    // A plain file is replaced as any safe write does.
    const QString plain = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(writeBytesToFileOrStream(plain, QByteArray("one"), why));
    ASSERT_TRUE(writeBytesToFileOrStream(plain, QByteArray("two"), why));
    EXPECT_EQ(contents(plain), QByteArray("two"));
}

// The plug-ins, built without Qt, name their temporaries with the program's
// tag, so that an end by a signal removes theirs too.
TEST(SafeWrite, TemporaryTagWithoutQtIsTheProgramsTag)
{
    EXPECT_EQ(QString::fromStdString(thisProcessTemporaryTag()), processTemporaryTag());
    EXPECT_EQ(processTemporaryTagOf(QStringLiteral("node 7.lab"), 4711), QStringLiteral(".node-7-lab-4711"));
    EXPECT_EQ(processTemporaryTagOf(QString(40, QLatin1Char('h')), 1), "." + QString(32, QLatin1Char('h')) + "-1");
}

// A write that runs out of room says so with the system's reason, keeps the
// old file and leaves no temporary behind: whether it fails inside the
// writer (a large block) or only when the last buffered bytes go out (a
// small file), and whatever the writer itself made of the failure (nothing,
// or the device's text, which the next write has already cleared).
TEST(SafeWrite, AWriteThatRunsOutOfRoomSaysTheSystemsReason)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    const auto devicesText = [](const QString& p, const QByteArray& b, QString& w) {
        return saveFileSafely(
            p,
            [&b](QIODevice& d, QString& inner) {
                bool ok = true;
                for (qsizetype at = 0; at < b.size(); at += 1000)
                    ok = d.write(b.mid(at, 1000)) >= 0 && ok;
                if (!ok)
                    inner = d.errorString();
                return ok;
            },
            w);
    };
    std::vector<NamedWriter> writers;
    for (const NamedWriter& writer : kWriters)
        if (QByteArray(writer.name) != "renameOverSafely")   // writes nothing itself
            writers.push_back(writer);
    writers.push_back({"saveFileSafely, the writer passing on the device's text", devicesText});
    for (const NamedWriter& writer : writers)
        for (const qsizetype size : {qsizetype(6000), qsizetype(1) << 20}) {
            SCOPED_TRACE(std::string(writer.name) + ", " + std::to_string(size) + " bytes");
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath(QStringLiteral("volume.vmr"));
            QString why;
            ASSERT_TRUE(saveBytesSafely(file, QByteArray("old"), why));
            bool written = true;
            {
                const FileSizeLimit limit(4096);
                ASSERT_TRUE(limit.ok());
                written = writer.write(file, QByteArray(size, 'v'), why);
            }
            EXPECT_FALSE(written);
            EXPECT_TRUE(why.contains(reason)) << why.toStdString();
            EXPECT_TRUE(why.contains(file)) << why.toStdString();
            EXPECT_EQ(contents(file), QByteArray("old"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                      QStringList{QStringLiteral("volume.vmr")});
        }
}

// What a save's rename is asked to rename, and whether it existed then.
std::string g_renamedFrom;
bool g_renamedFromExisted = false;

int recordingRename(const char* from, const char* to)
{
    g_renamedFrom = from;
    g_renamedFromExisted = ::access(from, F_OK) == 0;
    return std::rename(from, to);
}

// The folder's entries but `kept`.
QStringList othersIn(const QString& folder, const QString& kept)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.removeAll(kept);
    return names;
}

// A save's temporary is the run's own: without a name while it is written
// where the folder makes such files, else named with the run's tag; named
// so for the rename over the old file, in a folder the run noted, so the end
// after a signal finds it. The old file's mode stays; once the run ends
// (an end signal) nothing is put in place and nothing is left.
TEST(SafeWrite, ASavesTemporaryCarriesTheRunsTagAndNothingIsPlacedOnceTheRunEnds)
{
    const std::string tag = QFile::encodeName(processTemporaryTag()).toStdString();
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporaries" : "a folder without unnamed temporaries");
        const bool was = ReplacingFile::useUnnamedTemporaries(unnamed);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("user.vmr"));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        const RenameStep before = replaceRenameStep(&recordingRename);
        {
            SafeSaveFile out(target);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << out.errorString().toStdString();
            EXPECT_EQ(out.fileName(), target);
            ASSERT_EQ(out.write("new"), 3);
            const QStringList writing = othersIn(dir.path(), QStringLiteral("user.vmr"));
            if (unnamed) {
                EXPECT_TRUE(writing.isEmpty()) << writing.join(u' ').toStdString();
            } else {
                ASSERT_EQ(writing.size(), 1);
                EXPECT_TRUE(isTaggedTemporaryName(QFile::encodeName(writing[0]).toStdString(), tag))
                    << writing[0].toStdString();
            }
            QString why;
            ASSERT_TRUE(commitSafeSaveFile(out, why)) << why.toStdString();
        }
        EXPECT_TRUE(g_renamedFromExisted);
        const QFileInfo renamed(QFile::decodeName(QByteArray::fromStdString(g_renamedFrom)));
        EXPECT_EQ(renamed.absolutePath(), QFileInfo(target).absolutePath());
        EXPECT_TRUE(isTaggedTemporaryName(QFile::encodeName(renamed.fileName()).toStdString(), tag))
            << g_renamedFrom;
        const std::vector<std::string> noted = notedTemporaryFolders();
        EXPECT_NE(std::find(noted.begin(), noted.end(), QFile::encodeName(renamed.absolutePath()).toStdString()),
                  noted.end());
        EXPECT_EQ(contents(target), QByteArray("new"));
        EXPECT_EQ(QFileInfo(target).permissions() & 0x7777,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                      QFileDevice::ReadGroup);
        EXPECT_TRUE(othersIn(dir.path(), QStringLiteral("user.vmr")).isEmpty());

        // Never committed, or committed once the run ends: the old file and nothing else.
        for (const bool ending : {false, true}) {
            {
                SafeSaveFile out(target);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write("newer");
                if (ending) {
                    g_RunEnding = true;
                    QString why;
                    EXPECT_FALSE(commitSafeSaveFile(out, why));
                    EXPECT_TRUE(why.contains(target)) << why.toStdString();
                    g_RunEnding = false;
                }
            }
            EXPECT_EQ(contents(target), QByteArray("new"));
            EXPECT_TRUE(othersIn(dir.path(), QStringLiteral("user.vmr")).isEmpty());
        }
        replaceRenameStep(before);
        ReplacingFile::useUnnamedTemporaries(was);
    }
}

// Qt's save file takes a short final write for success; the program's code
// reaches it only through the safe save file, which refuses one. No source
// outside it names the raw class.
TEST(SafeWrite, OnlyTheSafeSaveFileNamesQtsSaveFile)
{
    const QStringList own{QStringLiteral("foundation/safe_save_file.h"), QStringLiteral("foundation/safe_write.cpp")};
    int scanned = 0;
    QStringList users = programSourcesMatching(QRegularExpression(QStringLiteral("\\bQSaveFile\\b")), scanned);
    for (const QString& file : own)
        users.removeAll(file);
    EXPECT_GT(scanned, 500);
    EXPECT_TRUE(users.isEmpty()) << users.join(QStringLiteral(", ")).toStdString();
}
