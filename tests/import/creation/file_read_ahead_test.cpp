// The helper that reads a series' next file ahead: its bytes are those the
// test wrote, and a file removed, replaced or changed after its read is
// never served from the read; no thread outlives finish().

#include "import/creation/file_read_ahead.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <random>

namespace {

constexpr qint64 kAny = qint64(1) << 30;

QByteArray someBytes(int size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(gen() & 0xff);
    return b;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

int threadsOfProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

class FileReadAheadTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(FileReadAheadTest, ServesTheBytesOnlyWhileThePathNamesTheFileRead)
{
    const QByteArray original = someBytes(300000, 1);
    struct Case {
        const char* what;
        std::function<bool(const QString& file, const QString& folder)> change;   // after the read
        bool served;
    };
    const Case cases[] = {
        {"unchanged", [](const QString&, const QString&) { return true; }, true},
        {"removed", [](const QString& f, const QString&) { return QFile::remove(f); }, false},
        {"replaced by a folder",
         [](const QString& f, const QString&) { return QFile::remove(f) && QDir().mkdir(f); }, false},
        {"replaced by another file of the same size",
         [](const QString& f, const QString& folder) {
             const QString other = QDir(folder).filePath("other");
             return writeFile(other, someBytes(300000, 2)) && QFile::remove(f) && QFile::rename(other, f);
         },
         false},
        {"cut short in place",
         [](const QString& f, const QString&) {
             QFile file(f);
             return file.open(QIODevice::ReadWrite) && file.resize(1000);
         },
         false},
        {"grown in place",
         [](const QString& f, const QString&) {
             QFile file(f);
             return file.open(QIODevice::Append) && file.write("tail", 4) == 4;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = m_dir.filePath(QLatin1String(c.what));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath("image.dcm");
        ASSERT_TRUE(writeFile(file, original));
        FileReadAhead ahead;
        ahead.start(file, kAny);
        ahead.wait();   // the read is done before the change
        ASSERT_TRUE(c.change(file, folder));
        const QByteArray* bytes = ahead.take(file);
        ASSERT_EQ(bytes != nullptr, c.served);
        if (bytes) {
            EXPECT_EQ(*bytes, original);
        }
        EXPECT_EQ(ahead.take(file), nullptr);   // the read is used up
    }
}

TEST_F(FileReadAheadTest, ReadsNothingItMustNotServe)
{
    const QString file = path("a.dcm");
    ASSERT_TRUE(writeFile(file, someBytes(5000, 3)));
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    struct Case {
        const char* what;
        QString started;
        QString taken;
        qint64 maxBytes;
    };
    const Case cases[] = {
        {"missing file", path("missing.dcm"), path("missing.dcm"), kAny},
        {"folder", path("folder"), path("folder"), kAny},
        {"larger than the bound", file, file, 4999},
        {"another file asked for", file, path("b.dcm"), kAny},
        {"no name", QString(), QString(), kAny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileReadAhead ahead;
        ahead.start(c.started, c.maxBytes);
        EXPECT_EQ(ahead.take(c.taken), nullptr);
    }
    // Nothing started: nothing to take.
    FileReadAhead idle;
    EXPECT_EQ(idle.take(file), nullptr);
}

TEST_F(FileReadAheadTest, TakenBytesStayWhileTheNextFileIsReadAndANewStartDropsThePendingRead)
{
    std::vector<QByteArray> contents;
    QStringList files;
    for (int k = 0; k < 6; ++k) {
        // Sizes that grow and shrink, so rooms are both enlarged and reused.
        contents.push_back(someBytes(k % 2 == 0 ? 200000 + 1000 * k : 3000 + k, unsigned(10 + k)));
        files << path(qPrintable(QStringLiteral("s%1.dcm").arg(k)));
        ASSERT_TRUE(writeFile(files.back(), contents.back()));
    }
    FileReadAhead ahead;
    ahead.start(files[0], kAny);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const QByteArray* bytes = ahead.take(files[k]);
        ASSERT_NE(bytes, nullptr);
        if (k + 1 < 6)
            ahead.start(files[k + 1], kAny);
        ahead.wait();   // the next read written meanwhile, into another room
        EXPECT_EQ(*bytes, contents[size_t(k)]);
    }
    // A read still pending is dropped by the next start: only the new one is served.
    ahead.start(files[0], kAny);
    ahead.start(files[1], kAny);
    EXPECT_EQ(ahead.take(files[0]), nullptr);
    ahead.start(files[0], kAny);
    ahead.start(files[1], kAny);
    const QByteArray* second = ahead.take(files[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, contents[1]);
}

TEST_F(FileReadAheadTest, FinishAndTheDestructorEndTheThreadWithAReadPending)
{
    const QString file = path("big.dcm");
    ASSERT_TRUE(writeFile(file, someBytes(4 << 20, 4)));
    const int before = threadsOfProcess();
    {
        FileReadAhead ahead;
        ahead.start(file, kAny);
        ahead.finish();
        EXPECT_EQ(threadsOfProcess(), before);
        EXPECT_EQ(ahead.take(file), nullptr);   // the pending read went with it
        // It starts again after finish(), and serves the new read.
        ahead.start(file, kAny);
        const QByteArray* bytes = ahead.take(file);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes->size(), 4 << 20);
        ahead.start(file, kAny);   // left pending for the destructor
    }
    EXPECT_EQ(threadsOfProcess(), before);
}

}  // namespace
