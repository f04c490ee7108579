// The helper that loads a series' next DICOM image ahead: what it stores is
// what the document's own load of the file gives, and nothing is stored when
// the file or the document's values changed after the load began; no thread
// outlives finish(). The series come from data/creation_fixtures.py
// (pydicom).

#include "document/cerebrix_zn_doc.h"
#include "import/creation/image_load_ahead.h"
#include "tests/import/import_test_support.h"

#include <QDir>

#include <functional>

namespace {

struct LoadAheadTag {};

int threadsOfProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

class ImageLoadAheadTest : public PythonFixtureTest<LoadAheadTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("creation_fixtures.py"); }

    // A copy of two images of the large series in a folder of its own.
    static QString copySeries(const QString& name)
    {
        QDir(dir->path()).mkpath(name);
        for (const char* n : {"big-1.dcm", "big-2.dcm", "big-3.dcm"})
            EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("fmr_large/") + n), fixture(name + "/" + n)));
        return fixture(name);
    }
    // The document after the first image of the series, as a creation's first load leaves it.
    static void loadFirst(CerebrixZnDoc& doc, const QString& series)
    {
        doc.scanPosReadMode = 1;
        ASSERT_TRUE(doc.loadDicomFormat(QDir(series).filePath("big-1.dcm"), -1));
        doc.scanPosReadMode = 0;
    }
};

TEST_F(ImageLoadAheadTest, StoresTheDocumentsOwnLoadOnlyWhileFileAndDocumentAreAsTheLoadFoundThem)
{
    struct Case {
        const char* name;
        // After the load ahead is done; false when the change could not be made.
        std::function<bool(CerebrixZnDoc& doc, const QString& file, const QString& series)> change;
        bool stored;
    };
    const Case cases[] = {
        {"unchanged", [](CerebrixZnDoc&, const QString&, const QString&) { return true; }, true},
        {"file removed", [](CerebrixZnDoc&, const QString& f, const QString&) { return QFile::remove(f); }, false},
        {"file replaced by a folder",
         [](CerebrixZnDoc&, const QString& f, const QString&) { return QFile::remove(f) && QDir().mkdir(f); }, false},
        {"file replaced by another image",
         [](CerebrixZnDoc&, const QString& f, const QString& s) {
             return QFile::remove(f) && QFile::rename(QDir(s).filePath("big-3.dcm"), f);
         },
         false},
        {"pixels cut short in place",
         [](CerebrixZnDoc&, const QString& f, const QString&) {
             QFile file(f);
             return file.open(QIODevice::ReadWrite) && file.resize(file.size() - 3000);
         },
         false},
        {"last slice asked for",
         [](CerebrixZnDoc& d, const QString&, const QString&) {
             d.scanPosReadMode = 2;
             return true;
         },
         false},
        {"another header held",
         [](CerebrixZnDoc& d, const QString&, const QString&) {
             ++d.dicomHeader.InstanceNumber;
             return true;
         },
         false},
        {"another slice thickness held",
         [](CerebrixZnDoc& d, const QString&, const QString&) {
             d.SliceThickness += 1.0f;
             return true;
         },
         false},
        {"another byte order of the raw data",
         [](CerebrixZnDoc&, const QString&, const QString&) {
             RawDataEndianType = RawDataEndianType == 1 ? 2 : 1;
             return true;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetImportState();
        const QString series = copySeries(QStringLiteral("ahead_") + QString::fromLatin1(c.name).replace(' ', '_'));
        const QString second = QDir(series).filePath("big-2.dcm");
        CerebrixZnDoc doc;
        loadFirst(doc, series);
        ImageLoadAhead ahead(LoadAheadStart::WithTwoProcessors);
        ahead.start(doc, second);
        ahead.wait();   // the load is done before the change
        ASSERT_TRUE(c.change(doc, second, series));
        const std::vector<std::uint16_t> before = doc.ImportBuffer;
        std::vector<std::uint16_t> former;
        ASSERT_EQ(ahead.takeInto(doc, second, former), c.stored);
        EXPECT_FALSE(ahead.takeInto(doc, second, former));   // used up
        if (!c.stored) {
            EXPECT_EQ(doc.ImportBuffer, before);
            continue;
        }
        EXPECT_EQ(former, before);   // the document's former pixels are handed back
        // The document's own loads of the same two files.
        CerebrixZnDoc plain;
        loadFirst(plain, series);
        ASSERT_TRUE(plain.loadDicomFormat(second, -1));
        EXPECT_EQ(doc.ImportBuffer, plain.ImportBuffer);
        EXPECT_EQ(doc.ImportBuffer.size(), size_t(768 * 768));
        EXPECT_EQ(doc.intensityMin, plain.intensityMin);
        EXPECT_EQ(doc.intensityMax, plain.intensityMax);
        EXPECT_EQ(doc.intensityMean, plain.intensityMean);
        EXPECT_EQ(doc.intensityStdDev, plain.intensityStdDev);
        EXPECT_EQ(doc.intensitySumSq, plain.intensitySumSq);
        EXPECT_EQ(doc.ResolutionX, 768);
        EXPECT_EQ(doc.ResolutionY, 768);
        EXPECT_EQ(doc.ScanPositionParams, plain.ScanPositionParams);
        EXPECT_EQ(doc.dicomHeader.InstanceNumber, plain.dicomHeader.InstanceNumber);
    }
}

TEST_F(ImageLoadAheadTest, NothingIsStoredForAnotherFileOrAFileItDoesNotLoad)
{
    const QString series = copySeries("ahead_refused");
    const QString second = QDir(series).filePath("big-2.dcm");
    struct Case {
        const char* name;
        QString started;
        QString taken;
        int layout;   // createDicomLayout of the document
    };
    const Case cases[] = {
        {"another file asked for", second, QDir(series).filePath("big-3.dcm"), 0},
        {"missing file", QDir(series).filePath("none.dcm"), QDir(series).filePath("none.dcm"), 0},
        {"folder", series, series, 0},
        {"multi-frame layout", second, second, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc doc;
        loadFirst(doc, series);
        doc.createDicomLayout = c.layout;
        const std::vector<std::uint16_t> before = doc.ImportBuffer;
        ImageLoadAhead ahead(LoadAheadStart::WithTwoProcessors);
        ahead.start(doc, c.started);
        std::vector<std::uint16_t> former;
        EXPECT_FALSE(ahead.takeInto(doc, c.taken, former));
        EXPECT_EQ(doc.ImportBuffer, before);
    }
    CerebrixZnDoc doc;
    ImageLoadAhead idle(LoadAheadStart::WithTwoProcessors);
    std::vector<std::uint16_t> former;
    EXPECT_FALSE(idle.takeInto(doc, second, former));   // nothing started
}

TEST_F(ImageLoadAheadTest, TwoLoadsAskedInTurnAreTakenOldestFirstEachAsTheDocumentsOwn)
{
    const QString series = copySeries("ahead_queued");
    const QString second = QDir(series).filePath("big-2.dcm");
    const QString third = QDir(series).filePath("big-3.dcm");
    // The document's own loads of the three files in turn.
    CerebrixZnDoc plain;
    loadFirst(plain, series);
    ASSERT_TRUE(plain.loadDicomFormat(second, -1));
    const std::vector<std::uint16_t> secondPixels = plain.ImportBuffer;
    ASSERT_TRUE(plain.loadDicomFormat(third, -1));
    const std::vector<std::uint16_t> thirdPixels = plain.ImportBuffer;
    ASSERT_NE(secondPixels, thirdPixels);

    CerebrixZnDoc doc;
    loadFirst(doc, series);
    ImageLoadAhead ahead(LoadAheadStart::WithTwoProcessors);
    ASSERT_TRUE(ahead.queue(doc, second));
    ASSERT_TRUE(ahead.queue(doc, third));
    EXPECT_FALSE(ahead.queue(doc, second));   // two are pending
    EXPECT_EQ(ahead.pending(), 2);
    std::vector<std::uint16_t> former;
    ASSERT_TRUE(ahead.takeInto(doc, second, former));
    EXPECT_EQ(doc.ImportBuffer, secondPixels);
    ASSERT_TRUE(ahead.takeInto(doc, third, former));
    EXPECT_EQ(doc.ImportBuffer, thirdPixels);
    EXPECT_EQ(doc.intensityMean, plain.intensityMean);
    EXPECT_EQ(ahead.pending(), 0);

    // Taken out of turn, the oldest is dropped and nothing is stored; a
    // dropped load is waited for and stores nothing either.
    ASSERT_TRUE(ahead.queue(doc, second));
    ASSERT_TRUE(ahead.queue(doc, third));
    const std::vector<std::uint16_t> held = doc.ImportBuffer;
    EXPECT_FALSE(ahead.takeInto(doc, third, former));
    EXPECT_EQ(doc.ImportBuffer, held);
    ahead.dropOldest();
    EXPECT_EQ(ahead.pending(), 0);

    // Loads asked for before the document's values changed: those done by
    // then store nothing; one refreshed in time stores what the document's
    // own load stores now, else nothing.
    for (const bool waited : {true, false}) {
        SCOPED_TRACE(waited ? "done before the change" : "refreshed after the change");
        CerebrixZnDoc d;
        loadFirst(d, series);
        ImageLoadAhead later(LoadAheadStart::WithTwoProcessors);
        ASSERT_TRUE(later.queue(d, third));
        ASSERT_TRUE(later.queue(d, second));   // begun once the third is done
        if (waited)
            later.wait();
        d.scanPosReadMode = 2;   // this load reads the header too
        later.refresh(d);
        CerebrixZnDoc own;   // the document's own load now
        loadFirst(own, series);
        own.scanPosReadMode = 2;
        ASSERT_TRUE(own.loadDicomFormat(second, -1));
        later.dropOldest();
        const std::vector<std::uint16_t> held = d.ImportBuffer;
        if (later.takeInto(d, second, former)) {
            EXPECT_FALSE(waited);
            EXPECT_EQ(d.ImportBuffer, own.ImportBuffer);
            EXPECT_EQ(d.intensityMean, own.intensityMean);
            EXPECT_EQ(d.dicomHeader.Rows, own.dicomHeader.Rows);
        } else {
            EXPECT_EQ(d.ImportBuffer, held);
        }
        EXPECT_EQ(later.pending(), 0);
    }
}

// A load asked for while the document still reads the header it is parsed
// with: the file is read at once, parsed once refresh() gives the values,
// and stores what the document's own load then gives; one given no values
// stores nothing and holds up neither a take nor the end of the thread.
TEST_F(ImageLoadAheadTest, ALoadAskedBeforeItsHeaderIsReadIsParsedWithTheValuesTheRefreshGives)
{
    const QString series = copySeries("ahead_at_refresh");
    const QString second = QDir(series).filePath("big-2.dcm");
    CerebrixZnDoc plain;   // the document's own loads
    loadFirst(plain, series);
    ASSERT_TRUE(plain.loadDicomFormat(second, -1));
    enum class End { Refreshed, Taken, Dropped, Finished };
    const struct {
        const char* name;
        End end;
    } cases[] = {
        {"refreshed after the header was read", End::Refreshed},
        {"taken without a refresh", End::Taken},
        {"dropped without one", End::Dropped},
        {"finished without one", End::Finished},
    };
    const int threadsBefore = threadsOfProcess();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc doc;   // no header read yet
        ImageLoadAhead ahead(LoadAheadStart::WithTwoProcessors);
        ASSERT_TRUE(ahead.queue(doc, second, -1, AheadInputs::AtRefresh));
        loadFirst(doc, series);   // meanwhile, as a series' first load
        const std::vector<std::uint16_t> held = doc.ImportBuffer;
        std::vector<std::uint16_t> former;
        switch (c.end) {
        case End::Refreshed:
            ahead.refresh(doc);
            ASSERT_TRUE(ahead.takeInto(doc, second, former));
            EXPECT_EQ(former, held);
            EXPECT_EQ(doc.ImportBuffer, plain.ImportBuffer);
            EXPECT_EQ(doc.intensityMean, plain.intensityMean);
            EXPECT_EQ(doc.intensityStdDev, plain.intensityStdDev);
            EXPECT_EQ(doc.intensitySumSq, plain.intensitySumSq);
            EXPECT_EQ(doc.ScanPositionParams, plain.ScanPositionParams);
            EXPECT_EQ(doc.dicomHeader.InstanceNumber, plain.dicomHeader.InstanceNumber);
            break;
        case End::Taken:
            EXPECT_FALSE(ahead.takeInto(doc, second, former));
            EXPECT_EQ(doc.ImportBuffer, held);
            break;
        case End::Dropped:
            ahead.dropOldest();
            EXPECT_EQ(ahead.pending(), 0);
            break;
        case End::Finished:
            ahead.finish();
            EXPECT_EQ(threadsOfProcess(), threadsBefore);
            EXPECT_FALSE(ahead.takeInto(doc, second, former));
            break;
        }
    }
    EXPECT_EQ(threadsOfProcess(), threadsBefore);
}

// A load asked for at the last slice's header stage while the document is at
// another: taken only where the document then reads that stage, as its own
// load of it stores; a refresh keeps the stage.
TEST_F(ImageLoadAheadTest, ALoadAskedAtItsOwnHeaderStageIsTakenOnlyAtThatStage)
{
    const QString series = copySeries("ahead_stage");
    const QString second = QDir(series).filePath("big-2.dcm");
    CerebrixZnDoc own;   // the document's own load at the last slice's stage
    loadFirst(own, series);
    own.scanPosReadMode = 2;
    ASSERT_TRUE(own.loadDicomFormat(second, -1));
    const struct {
        const char* name;
        AheadInputs inputs;
        int stageAtTake;
        bool stored;
    } cases[] = {
        {"taken at that stage", AheadInputs::Now, 2, true},
        {"refreshed at the pixels-only stage, taken at that stage", AheadInputs::AtRefresh, 2, true},
        {"taken at the pixels-only stage", AheadInputs::Now, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc doc;
        loadFirst(doc, series);   // at the pixels-only stage
        ImageLoadAhead ahead(LoadAheadStart::WithTwoProcessors);
        ASSERT_TRUE(ahead.queue(doc, second, 2, c.inputs));
        ahead.refresh(doc);
        doc.scanPosReadMode = c.stageAtTake;
        const std::vector<std::uint16_t> held = doc.ImportBuffer;
        const auto position = doc.ScanPositionParams;
        std::vector<std::uint16_t> former;
        ASSERT_EQ(ahead.takeInto(doc, second, former), c.stored);
        if (!c.stored) {
            EXPECT_EQ(doc.ImportBuffer, held);
            EXPECT_EQ(doc.ScanPositionParams, position);
            continue;
        }
        EXPECT_EQ(doc.ImportBuffer, own.ImportBuffer);
        EXPECT_EQ(doc.intensityMean, own.intensityMean);
        EXPECT_EQ(doc.ScanPositionParams, own.ScanPositionParams);
        EXPECT_EQ(doc.dicomHeader.InstanceNumber, own.dicomHeader.InstanceNumber);
        EXPECT_EQ(doc.SliceThickness, own.SliceThickness);
    }
}

TEST_F(ImageLoadAheadTest, FinishAndTheDestructorEndTheThreadWithALoadPending)
{
    const QString series = copySeries("ahead_threads");
    const QString second = QDir(series).filePath("big-2.dcm");
    CerebrixZnDoc doc;
    loadFirst(doc, series);
    const int before = threadsOfProcess();
    {
        ImageLoadAhead ahead(LoadAheadStart::WithTwoProcessors);
        ahead.start(doc, second);
        ahead.finish();
        EXPECT_EQ(threadsOfProcess(), before);
        std::vector<std::uint16_t> former;
        EXPECT_FALSE(ahead.takeInto(doc, second, former));   // the pending load went with it
        // It starts again after finish(), and stores the new load.
        ahead.start(doc, second);
        EXPECT_TRUE(ahead.takeInto(doc, second, former));
        ahead.start(doc, QDir(series).filePath("big-3.dcm"));   // left pending for the destructor
    }
    EXPECT_EQ(threadsOfProcess(), before);
}

}  // namespace

// The rule that ends a helper whose processor others took after all: runs of
// takes, each "late" (the caller waited longer than half the time since it
// asked) or "on time". A stray late take between loads on time (a processor
// busy for a moment) never ends the helper; loads that keep coming late end
// it after kLateScoreToStop of them, even with an on-time take among them.
TEST(LateLoadScore, EndsAHelperThatKeepsComingLateAndNoOtherWay)
{
    using std::chrono::microseconds;
    const struct {
        const char* takes;   // L late, o on time
        int stopsAfter;      // takes until the score reaches the stop; -1 never
    } cases[] = {
        {"LLLL", 4},
        {"LLoLLL", 6},
        {"oooooooooo", -1},
        {"LoooLoooLoooLoooLooo", -1},
        {"LoLoLoLoLoLoLoLoLoLo", -1},
        {"LLoLLoLLoLLo", 8},
    };
    for (const auto& c : cases) {
        int score = 0, stopped = -1;
        for (int k = 0; c.takes[k] && stopped < 0; ++k) {
            const bool late = c.takes[k] == 'L';
            // The caller loaded for 40 us; the helper's load was there or came 30 us after.
            score = nextLateScore(score, microseconds(40), microseconds(late ? 30 : 0));
            ASSERT_GE(score, 0);
            if (score >= kLateScoreToStop)
                stopped = k + 1;
        }
        EXPECT_EQ(stopped, c.stopsAfter) << c.takes;
    }
    // Exactly half the time since asking is still on time.
    EXPECT_EQ(nextLateScore(1, microseconds(40), microseconds(20)), 0);
    EXPECT_EQ(nextLateScore(0, microseconds(40), microseconds(21)), 1);
}
