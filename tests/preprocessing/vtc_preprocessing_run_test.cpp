// The VTC preprocessing run over recording steps: which filters run and in
// what order, the filter fields each finds in the document, the high-pass
// skip, a failing filter that stops the run, and the saved, linked result.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/vtc_preprocessing_run.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Runs the VTC preprocessing with steps that filter nothing but note their name and the document
// fields they find at that moment. The fixture owns the document and the steps, and run() passes
// both to runVTCPreprocessing with a fixed output name. Tests then compare the order of the calls,
// the recorded fields, the outcome flags and the linked file name. A step named in failAt reports
// failure, which shows how the run ends after a failed filter or save.
class RecordingVTCSteps final : public VTCPreprocessingSteps
{
public:
    explicit RecordingVTCSteps(CerebrixZnDoc& doc) : d(doc) {}

    bool readLinkedVTCFile() override
    {
        linkedWhenRead = d.VTCLinked;
        return call("read");
    }
    bool smoothSpatiallyWithGaussKernel() override
    {
        spatial = d.spatialSmoothingFWHM;
        return call("spatial");
    }
    bool removeLinearTrend() override { return call("trend"); }
    bool filterTimeCoursesWithFFT() override
    {
        cutoff = d.hpfCutoffCycles;
        upper = d.hpfUpperLimitCycles;
        return call("highPass");
    }
    bool smoothTemporallyWithGaussKernel() override
    {
        temporal = d.temporalSmoothingFWHM;
        spatialAtTemporal = d.spatialSmoothingFWHM;
        return call("temporal");
    }
    bool saveVTCFile(const QString& fileName) override
    {
        saved = fileName;
        linkedAtSave = d.LinkedVTCFile;
        return call("save");
    }

    CerebrixZnDoc& d;
    QStringList calls;
    QString failAt;
    QString saved, linkedAtSave;
    // Starts as true so that the later check for false can pass only if the read step really ran
    // and found the flag cleared.
    bool linkedWhenRead = true;
    // -1 marks a field whose step has not run; the widths and cycles set in the tests are
    // positive, and unused smoothing is 0.
    float spatial = -1, cutoff = -1, upper = -1, temporal = -1, spatialAtTemporal = -1;

private:
    // The name is noted before the result is decided, so a failing step also appears in calls, as
    // its last entry.
    bool call(const char* step)
    {
        calls << QString::fromLatin1(step);
        return failAt != QLatin1String(step);
    }
};

class VTCPreprocessingRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.VTCData.assign(4 * 3 * 2 * 100, 100);
        doc.VTCNrOfVolumes = 100;
        doc.VTCLinked = true;
        doc.LinkedVTCFile = QStringLiteral("/data/run1.vtc");
        doc.spatialSmoothingFWHM = 7.0f;   // left from an earlier run
        doc.temporalSmoothingFWHM = 5.0f;
    }

    VTCPreprocessingOutcome run(const VTCFilterSettings& f)
    {
        return runVTCPreprocessing(doc, f, QStringLiteral("/data/run1_pp.vtc"), steps);
    }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    // Keeps a reference to doc and so must be declared after it: members are built in this order
    // and destroyed in reverse.
    RecordingVTCSteps steps{doc};
};

TEST_F(VTCPreprocessingRunTest, ChosenFiltersRunInOrderWithTheirFieldsThenTheResultIsLinkedAndSaved)
{
    struct Case {
        const char* name;
        VTCFilterSettings f;
        QStringList calls;
    };
    VTCFilterSettings all;
    all.spatial = all.linearTrend = all.temporalSmoothing = true;
    all.spatialFWHMVoxels = 2.5f;
    all.temporalFWHMPoints = 3.0f;
    VTCFilterSettings highPassAndTrend = all;
    highPassAndTrend.highPass = true;
    highPassAndTrend.highPassCycles = 4.0f;
    VTCFilterSettings cutOffTooHigh;
    cutOffTooHigh.highPass = true;
    cutOffTooHigh.highPassCycles = 50.0f;   // half the volumes: nothing to filter
    VTCFilterSettings trendOnly;
    trendOnly.linearTrend = true;
    const Case cases[] = {
        {"spatial, trend, temporal", all, {"spatial", "trend", "temporal", "save"}},
        {"the high-pass filter removes the trend itself", highPassAndTrend, {"spatial", "highPass", "temporal", "save"}},
        {"a cut-off of half the volumes skips the filter", cutOffTooHigh, {"save"}},
        {"trend alone", trendOnly, {"trend", "save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case changed the link and the smoothing fields, so the document is set up
        // again. SetUp does not touch the steps, whose list of calls is cleared separately.
        SetUp();
        steps.calls.clear();
        const VTCPreprocessingOutcome out = run(c.f);
        EXPECT_EQ(steps.calls, c.calls);
        EXPECT_FALSE(out.stopped);
        EXPECT_TRUE(out.saved);
        EXPECT_EQ(steps.saved, QStringLiteral("/data/run1_pp.vtc"));
        // The document must already carry the new name when the save step is called, not only
        // after the run.
        EXPECT_EQ(steps.linkedAtSave, QStringLiteral("/data/run1_pp.vtc"));
        EXPECT_EQ(doc.LinkedVTCFile, QStringLiteral("/data/run1_pp.vtc"));
        // Unchosen smoothing leaves its field at 0, not at an earlier run's width.
        EXPECT_EQ(doc.spatialSmoothingFWHM, c.f.spatial ? c.f.spatialFWHMVoxels : 0.0f);
        EXPECT_EQ(doc.temporalSmoothingFWHM, c.f.temporalSmoothing ? c.f.temporalFWHMPoints : 0.0f);
    }
    SetUp();
    steps.calls.clear();
    (void)run(highPassAndTrend);
    EXPECT_EQ(steps.spatial, 2.5f);
    EXPECT_EQ(steps.cutoff, 4.0f);
    // The upper limit is the number of volumes, 100, and is not one of the filter settings.
    EXPECT_EQ(steps.upper, 100.0f);
    EXPECT_EQ(steps.temporal, 3.0f);
    EXPECT_EQ(steps.spatialAtTemporal, 2.5f);
    EXPECT_FALSE(steps.calls.contains(QStringLiteral("read")));   // the data were in memory
}

TEST_F(VTCPreprocessingRunTest, AFailingFilterStopsTheRunAndKeepsTheLinkedFile)
{
    VTCFilterSettings f;
    f.spatial = f.highPass = f.temporalSmoothing = true;
    f.spatialFWHMVoxels = 2.0f;
    f.highPassCycles = 3.0f;
    f.temporalFWHMPoints = 2.0f;
    for (const char* failing : {"spatial", "highPass", "temporal"}) {
        SCOPED_TRACE(failing);
        SetUp();
        steps.calls.clear();
        steps.saved.clear();
        steps.failAt = QString::fromLatin1(failing);
        const VTCPreprocessingOutcome out = run(f);
        EXPECT_TRUE(out.stopped);
        EXPECT_FALSE(out.saved);
        // The failing step is the last call, so neither the filters after it nor the save were
        // started.
        EXPECT_EQ(steps.calls.last(), QString::fromLatin1(failing));
        EXPECT_TRUE(steps.saved.isEmpty());
        EXPECT_EQ(doc.LinkedVTCFile, QStringLiteral("/data/run1.vtc"));
    }
}

TEST_F(VTCPreprocessingRunTest, DataNotInMemoryAreReadFromTheLinkedFileFirstAndAFailedSaveIsReported)
{
    // Empty data make the run read the linked file first. VTCLinked is still true from SetUp, so
    // the run itself has to clear it before the read step.
    doc.VTCData.clear();
    VTCFilterSettings f;
    f.linearTrend = true;
    steps.failAt = QStringLiteral("save");
    const VTCPreprocessingOutcome out = run(f);
    EXPECT_EQ(steps.calls, (QStringList{"read", "trend", "save"}));
    EXPECT_FALSE(steps.linkedWhenRead);   // read into memory, not on demand
    // stopped stands for a failed filter only; a failed save shows in saved alone.
    EXPECT_FALSE(out.stopped);
    EXPECT_FALSE(out.saved);
}

}  // namespace
