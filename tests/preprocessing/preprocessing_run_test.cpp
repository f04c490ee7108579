// The preprocessing run over recording steps: order, the prefix each step
// reads, the options it finds in the document, refusals and the names the
// document keeps.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/preprocessing_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// The run changes both prefixes between steps, so they are copied at the moment of the call;
// comparing neighbouring entries shows whether the output of one step became the input of the
// next.
struct StepCall {
    QString step;
    QString prefix;   // Prefix when the step ran
    QString output;   // newSTCPrefix when the step ran
};

// Takes the place of the real steps: an override copies the document fields the test wants to see,
// then answers through call(), and no image data is touched. The copies are needed because the run
// puts the source names back before it returns.
class RecordingSteps final : public PreprocessingSteps
{
public:
    // Keeps a reference, so the document must outlive this object and must be the same one passed
    // to runFMRPreprocessing; otherwise the copies describe a document the run never changed.
    explicit RecordingSteps(CerebrixZnDoc& doc) : d(doc) {}

    bool adjustMeanIntensity() override { return call("mean"); }
    bool correctSliceScanTiming() override { return call("timing"); }
    bool correctMotion3D() override
    {
        // Options are copied before call(), so they are there to inspect even when failAt makes
        // this step fail.
        stepX = d.mcSamplingStepX;
        stepY = d.mcSamplingStepY;
        stepZ = d.mcSamplingStepZ;
        iterations = d.mcMaxNrOfIterations;
        return call("motion");
    }
    bool smoothSpatiallyWithGaussKernel() override
    {
        // One width per axis here. The FFT variant reuses the same array with another meaning, so
        // read fwhm only after checking which step ran last.
        fwhm[0] = d.spatialSmoothingFWHMX;
        fwhm[1] = d.spatialSmoothingFWHMY;
        fwhm[2] = d.spatialSmoothingFWHMZ;
        return call("spatial");
    }
    bool smoothSpatiallyWithFFT() override
    {
        // Slot 0 holds the single width and slot 1 the cutoff; slot 2 keeps whatever an earlier
        // Gauss run left in it.
        fwhm[0] = d.spatialSmoothingFWHM;
        fwhm[1] = d.fftSmoothingCutoff;
        return call("spatialFFT");
    }
    bool removeLinearTrend() override { return call("trend"); }
    bool filterTimeCoursesWithFFT() override
    {
        cutoff = d.hpfCutoffCycles;
        return call("hpFFT");
    }
    bool filterTimeCoursesWithGLMFourier() override
    {
        cycles = d.hpfNrOfFourierCycles;
        return call("hpFourier");
    }
    bool filterTimeCoursesWithGLMDCT() override { return call("hpDCT"); }
    bool smoothTemporallyWithGaussKernel() override
    {
        temporal = d.temporalSmoothingFWHM;
        return call("temporal");
    }
    bool writeProjectFile() override
    {
        // Does not go through call(): names() therefore lists data steps only, and failAt cannot
        // reach the project write, which has writeOk for that. The document names are captured
        // here since this is the only moment at which they describe the new project.
        written = d.FileName;
        writtenPrefix = d.Prefix;
        writtenAMR = d.LoadAMRFile;
        return writeOk;
    }

    // Step names in call order, including a step that was told to fail.
    QStringList names() const
    {
        QStringList n;
        for (const StepCall& c : calls)
            n << c.step;
        return n;
    }

    CerebrixZnDoc& d;
    std::vector<StepCall> calls;
    // Name of the step that reports failure, spelled as in the call() arguments; while it matches
    // none of them, every step succeeds.
    QString failAt;
    bool writeOk = true;
    // These and the numbers below keep their values from run to run. A test that loops over cases
    // has to clear whatever it uses as proof that something happened in the current case.
    QString written, writtenPrefix, writtenAMR;
    int stepX = 0, stepY = 0, stepZ = 0, iterations = 0, cycles = 0;
    float fwhm[3] = {0, 0, 0};
    float cutoff = 0, temporal = 0;

private:
    bool call(const char* step)
    {
        // The entry is added before the result is decided, so a failing step is still recorded and
        // a test can tell "failed" from "never reached".
        calls.push_back({QString::fromLatin1(step), d.Prefix, d.newSTCPrefix});
        return failAt != QLatin1String(step);
    }
};

// Sets up a document and a set of values in memory, with every main stage switched off, so that a
// test turns on just the stages it is about. The /data/ paths are only names to compare, as the
// recording steps open no files.
class PreprocessingRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.TypeExtension = QStringLiteral(".fmr");
        doc.FileName = QStringLiteral("/data/run1.fmr");
        doc.ProjectFolder = QStringLiteral("/data/");
        doc.DocumentName = QStringLiteral("run1.fmr");
        doc.Prefix = QStringLiteral("run1");
        doc.LoadAMRFile = QStringLiteral("run1_firstvol_as_anat.amr");
        doc.ResolutionX = doc.ResolutionY = 64;
        doc.NrOfSlices = 25;
        doc.NrOfVolumes = 100;
        v = FMRPreprocessingValues{};
        // Only the stage switches are cleared. Options inside a stage, such as highPass or
        // linearTrend, keep their defaults, so tests that enable temporal set the ones they depend
        // on.
        v.meanIntensity = v.sliceTiming = v.motionCorrection = v.spatial = v.temporal = false;
        v.TR = 2000.0f;
        // 25 slices * 80 ms gives exactly the TR of 2000 ms, the largest product the timing check
        // lets through.
        v.interSliceTime = 80.0f;
        // The two in-plane sizes differ on purpose in effect: a width of 8 mm becomes 4 pixels
        // along X but 2 along Y, so mixed-up axes show in the results.
        v.inplaneX = 2.0f;
        v.inplaneY = 4.0f;
        v.sliceThickness = 3.0f;
        v.gapThickness = 1.0f;
        v.newSTCPrefix = QStringLiteral("run1_pp");
        v.newFMRFileName = QStringLiteral("run1_pp.fmr");
    }

    // The field texts are made from the same values, so they agree with v. The refusal test calls
    // runFMRPreprocessing itself in order to pass texts that do not.
    PreprocessingOutcome run() { return runFMRPreprocessing(doc, v, fieldTextsOf(v), steps); }

    // Holds after success, a stop, a failed write and a refusal alike: the open document must
    // still name its source data, whatever prefixes the run used in between.
    void expectSourceNamesKept()
    {
        EXPECT_EQ(doc.Prefix, QStringLiteral("run1"));
        EXPECT_EQ(doc.FileName, QStringLiteral("/data/run1.fmr"));
        EXPECT_EQ(doc.LoadAMRFile, QStringLiteral("run1_firstvol_as_anat.amr"));
    }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    FMRPreprocessingValues v;
    // Must stay below doc, because members are built in declaration order and this one binds a
    // reference to it.
    RecordingSteps steps{doc};
};

TEST_F(PreprocessingRun, EachStepReadsThePreviousOutputAndTheNewProjectTheLast)
{
    v.meanIntensity = v.motionCorrection = true;
    const PreprocessingOutcome out = run();
    ASSERT_EQ(steps.names(), (QStringList{"mean", "motion"}));
    EXPECT_EQ(steps.calls[0].prefix, QStringLiteral("run1"));
    // The first writes under a name of the run's own, the last under the new prefix.
    EXPECT_NE(steps.calls[0].output, QStringLiteral("run1_pp"));
    // Were the intermediate name equal to the source prefix, the first step would write over the
    // user's data. The exact name is left open; only its being different from both ends matters.
    EXPECT_NE(steps.calls[0].output, QStringLiteral("run1"));
    EXPECT_EQ(steps.calls[1].prefix, steps.calls[0].output);
    EXPECT_EQ(steps.calls[1].output, QStringLiteral("run1_pp"));
    EXPECT_EQ(steps.written, QStringLiteral("/data/run1_pp.fmr"));
    EXPECT_EQ(steps.writtenPrefix, QStringLiteral("run1_pp"));
    EXPECT_EQ(out.newProjectFile, QStringLiteral("/data/run1_pp.fmr"));
    expectSourceNamesKept();
}

// With overwrite on, no chain of names is built: the second step reads run1 again, which by then
// holds the result of the first, and the existing project goes on describing it.
TEST_F(PreprocessingRun, OverwritingReadsTheOwnDataEveryTimeAndWritesNoProject)
{
    v.meanIntensity = v.motionCorrection = v.overwrite = true;
    const PreprocessingOutcome out = run();
    ASSERT_EQ(steps.calls.size(), 2u);
    EXPECT_EQ(steps.calls[1].prefix, QStringLiteral("run1"));
    EXPECT_TRUE(steps.written.isEmpty());
    EXPECT_TRUE(out.newProjectFile.isEmpty());
}

TEST_F(PreprocessingRun, NewNamesThatExistAreReplacedOnlyWhenTheUserSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    doc.ProjectFolder = dir.path() + QStringLiteral("/");
    doc.DataStorageFormat = 2;
    v.motionCorrection = true;
    // Either a project file or a data file under the new name is enough to raise the question. In
    // the last case the answer is also "no", yet the run goes ahead, which shows that nothing was
    // asked when nothing exists.
    const struct {
        const char* existing;
        bool answer;
        bool runs;
    } cases[] = {{"run1_pp.fmr", false, false}, {"run1_pp.stc", false, false}, {"run1_pp.stc", true, true},
                 {nullptr, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing ? c.existing : "nothing there");
        // A file left by the previous case would raise the question again and spoil the "nothing
        // there" case.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        if (c.existing) {
            QFile f(dir.filePath(QLatin1String(c.existing)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("another project's");
        }
        rec.clear();
        rec.answers = {c.answer};
        steps.calls.clear();
        steps.written.clear();
        doc.Prefix = QStringLiteral("run1");
        doc.FileName = dir.filePath(QStringLiteral("run1.fmr"));
        const PreprocessingOutcome out = run();
        // One question per run when a file is in the way; saying no makes the run refused, with no
        // step called and no project written.
        EXPECT_EQ(rec.messages.size(), c.existing ? 1u : 0u);
        EXPECT_EQ(out.refused, !c.runs);
        EXPECT_EQ(steps.names(), c.runs ? QStringList{"motion"} : QStringList{});
        EXPECT_EQ(steps.written.isEmpty(), !c.runs);
    }
}

// The check is made when slice timing is due, not up front, so the mean intensity step has already
// run. That is why the outcome is stopped rather than refused. With 30 slices * 70 ms = 2100 ms, a
// TR of 2000 fails and a TR of 2100 passes, equality being allowed.
TEST_F(PreprocessingRun, TimingCheckStopsBeforeSliceTimingAndKeepsEarlierOutput)
{
    const struct {
        float tr;
        bool runs;
    } cases[] = {{2000.0f, false}, {2100.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tr);
        steps.calls.clear();
        steps.written.clear();
        rec.clear();
        doc.NrOfSlices = 30;
        v.meanIntensity = v.sliceTiming = true;
        v.interSliceTime = 70.0f;
        v.TR = c.tr;
        const PreprocessingOutcome out = run();
        EXPECT_EQ(steps.names(), c.runs ? (QStringList{"mean", "timing"}) : (QStringList{"mean"}));
        EXPECT_EQ(rec.hasMessageContaining(QStringLiteral("ERROR: NrOfSlices * InterSliceTime > TR !")), !c.runs);
        EXPECT_EQ(steps.written.isEmpty(), !c.runs);
        EXPECT_EQ(out.stopped, !c.runs);
        expectSourceNamesKept();
    }
}

TEST_F(PreprocessingRun, MotionSamplingStepsAndIterationFloor)
{
    const struct {
        int x, y, slices;
        bool reduced;
        int iterations;
        // With reduced data the expected steps equal size / 16 in whole numbers: 128, 96 and 40
        // give 8, 6 and 2, and 25 slices give 1. Without reduction all steps are 1, whatever the
        // size. Iterations below 2 are raised to 2, while 2 and above pass unchanged.
        int ex, ey, ez, eIterations;
    } cases[] = {
        {64, 64, 25, true, 100, 4, 4, 1, 100},
        {16, 16, 16, true, 1, 1, 1, 1, 2},
        {128, 96, 40, true, 3, 8, 6, 2, 3},
        {64, 64, 25, false, 2, 1, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        doc.ResolutionX = c.x;
        doc.ResolutionY = c.y;
        doc.NrOfSlices = c.slices;
        v.motionCorrection = true;
        v.mcReducedData = c.reduced;
        v.mcMaxNrOfIterations = c.iterations;
        run();
        EXPECT_EQ(steps.stepX, c.ex);
        EXPECT_EQ(steps.stepY, c.ey);
        EXPECT_EQ(steps.stepZ, c.ez);
        EXPECT_EQ(steps.iterations, c.eIterations);
    }
}

TEST_F(PreprocessingRun, SpatialWidthsInMillimetresAndPixels)
{
    v.spatial = true;
    v.spatialFWHM = 8.0f;
    v.spatialInMm = true;
    run();
    EXPECT_FLOAT_EQ(steps.fwhm[0], 4.0f);   // 8 / 2
    EXPECT_FLOAT_EQ(steps.fwhm[1], 2.0f);   // 8 / 4
    EXPECT_FLOAT_EQ(steps.fwhm[2], 2.0f);   // 8 / (3 + 1)
    // The gap counts towards the distance between slices: 3 + 1 = 4 mm, the divisor for the Z
    // width.
    EXPECT_FLOAT_EQ(doc.SliceDistance, 4.0f);

    v.spatialInMm = false;
    run();
    // Widths given in pixels reach every axis undivided, even though the voxel sizes differ.
    EXPECT_FLOAT_EQ(steps.fwhm[0], 8.0f);
    EXPECT_FLOAT_EQ(steps.fwhm[2], 8.0f);

    v.spatialInMm = true;
    v.spaceDomain = false;
    run();
    // Calls from the two earlier runs are still in the list, hence last() instead of a comparison
    // of the whole list.
    EXPECT_EQ(steps.names().last(), QStringLiteral("spatialFFT"));
    // The FFT step has a single in-plane width, converted with the X voxel size: 8 / 2 = 4. The
    // cutoff for a 64 matrix comes to 32 - 12 = 20.
    EXPECT_FLOAT_EQ(steps.fwhm[0], 4.0f);
    EXPECT_FLOAT_EQ(steps.fwhm[1], 64 * 0.5f - 12.0f);
}

TEST_F(PreprocessingRun, HighPassUnitsMethodsAndTemporalSmoothing)
{
    // linearTrend is on together with highPass, yet the cases expect the high-pass step alone. The
    // trend step does not run even where the FFT filter is skipped.
    v.temporal = v.highPass = v.linearTrend = true;
    // Unit 1 is cycles per run and passes through. Unit 2 is multiplied by the run length in
    // seconds: 0.01 * 100 * 2 s = 2 cycles. Unit 3 is multiplied by the number of volumes: 0.1 *
    // 100 = 10. The limit for the FFT is 100 / 2 = 50 cycles, itself excluded. Fourier cycles are
    // rounded to whole numbers, 2.5 to 3 and 2.4 to 2.
    const struct {
        int method;
        int unit;
        float value;
        const char* step;   // null: the FFT filter is skipped
        float cutoff;
        int cycles;
    } cases[] = {
        {1, 1, 3.0f, "hpFFT", 3.0f, 0},
        {1, 2, 0.01f, "hpFFT", 0.01f * 100 * 2000.0f / 1000.0f, 0},
        {1, 3, 0.1f, "hpFFT", 10.0f, 0},
        {1, 1, 50.0f, nullptr, 0, 0},   // half the run or more: skipped without a message
        {2, 1, 2.5f, "hpFourier", 0, 3},
        {2, 1, 2.4f, "hpFourier", 0, 2},
        {3, 1, 5.0f, "hpDCT", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        steps.calls.clear();
        rec.clear();
        v.hpfType = c.method;
        v.highPassUnit = c.unit;
        v.highPassValue = c.value;
        run();
        EXPECT_EQ(steps.names(), c.step ? QStringList{QString::fromLatin1(c.step)} : QStringList{});
        EXPECT_TRUE(rec.messages.empty());
        // A skipped filter leaves the cutoff of the previous case in the recorder, so it is
        // compared only when the step ran.
        if (c.method == 1 && c.step)
            EXPECT_NEAR(steps.cutoff, c.cutoff, 1e-3);
        if (c.method == 2)
            EXPECT_EQ(steps.cycles, c.cycles);
    }
    // Linear trend alone; temporal smoothing in seconds becomes data points.
    steps.calls.clear();
    // With the high-pass filter off, linearTrend takes effect.
    v.highPass = false;
    v.gaussTemporal = true;
    v.temporalFWHM = 4.0f;
    v.temporalInSecs = true;
    run();
    EXPECT_EQ(steps.names(), (QStringList{"trend", "temporal"}));
    // 4 s at a TR of 2 s is a width of 2 data points.
    EXPECT_FLOAT_EQ(steps.temporal, 2.0f);
}

// Motion correction fails second of three, after the prefix has moved to the intermediate name, so
// the source names have to be restored on the way out. The trend step must not appear in the list.
TEST_F(PreprocessingRun, AFailingStepRestoresPrefixAndWritesNoProject)
{
    v.meanIntensity = v.motionCorrection = v.temporal = v.linearTrend = true;
    v.highPass = false;
    steps.failAt = QStringLiteral("motion");
    const PreprocessingOutcome out = run();
    EXPECT_EQ(steps.names(), (QStringList{"mean", "motion"}));
    EXPECT_TRUE(out.stopped);
    EXPECT_TRUE(steps.written.isEmpty());
    EXPECT_TRUE(out.newProjectFile.isEmpty());
    expectSourceNamesKept();

    // A failed project write opens nothing either.
    steps.failAt.clear();
    steps.writeOk = false;
    const PreprocessingOutcome unwritten = run();
    // written was empty after the first run, so a name in it now proves that the write was
    // attempted; the outcome must still offer no project to open.
    EXPECT_FALSE(steps.written.isEmpty());
    EXPECT_TRUE(unwritten.newProjectFile.isEmpty());
    expectSourceNamesKept();
}

TEST_F(PreprocessingRun, T1AlignmentLinksTheCoregisteredVolumeOnlyInTheNewProject)
{
    v.motionCorrection = true;
    v.mcAlignT1FirstVolume = true;
    v.mcT1FirstVolumeFMRFile = QStringLiteral("/data/t1.fmr");
    const PreprocessingOutcome out = run();
    EXPECT_TRUE(out.t1Aligned);
    // Built from the folder and the source prefix run1, not from run1_pp. The link is in place
    // only while the new project is written, and expectSourceNamesKept() finds the old one
    // afterwards.
    EXPECT_EQ(steps.writtenAMR, QStringLiteral("/data/run1_CoregFirstVol.amr"));
    EXPECT_EQ(doc.mcT1FirstVolumeFMRFile, QStringLiteral("/data/t1.fmr"));
    expectSourceNamesKept();
}

TEST_F(PreprocessingRun, RefusesBadFieldsBeforeTheFirstStep)
{
    v.meanIntensity = true;
    // The width, high-pass and temporal stages are on so that their fields count; the last check
    // below shows that a size nobody divides by is let through.
    v.spatial = true;
    v.spatialInMm = true;
    v.temporal = v.highPass = v.gaussTemporal = true;
    const float trBefore = doc.TR;
    const struct {
        // A pointer to member lets each case spoil one text while the rest stay valid, so the
        // label in the message can only come from that field.
        QString PreprocessingFieldTexts::*field;
        const char* text;
        const char* label;
    } cases[] = {
        {&PreprocessingFieldTexts::TR, "abc", "TR"},
        {&PreprocessingFieldTexts::TR, "0", "TR"},
        {&PreprocessingFieldTexts::interSliceTime, "", "inter slice time"},
        {&PreprocessingFieldTexts::inplaneX, "0", "voxel size X"},
        {&PreprocessingFieldTexts::gapThickness, "x", "gap thickness"},
        {&PreprocessingFieldTexts::spatialFWHM, "-4", "spatial smoothing width"},
        {&PreprocessingFieldTexts::highPassValue, "nan", "high-pass value"},
        {&PreprocessingFieldTexts::temporalFWHM, "0", "temporal smoothing width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rec.clear();
        PreprocessingFieldTexts t = fieldTextsOf(v);
        t.*c.field = QString::fromLatin1(c.text);
        const PreprocessingOutcome out = runFMRPreprocessing(doc, v, t, steps);
        EXPECT_TRUE(out.refused);
        // The list is not cleared between cases, so a step called in any of them would fail this
        // check from then on.
        EXPECT_TRUE(steps.calls.empty());
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.label)));
        // Refusal comes before the values are copied into the document, so its TR is still the one
        // from before.
        EXPECT_EQ(doc.TR, trBefore);
        expectSourceNamesKept();
    }
    // Zero voxel sizes pass when nothing divides by them.
    v.spatial = false;
    PreprocessingFieldTexts t = fieldTextsOf(v);
    t.inplaneX = QStringLiteral("0");
    QString why;
    EXPECT_TRUE(checkPreprocessingFields(v, t, why)) << why.toStdString();
}

// A trailing dash stays at the end and the suffix goes in front of it, so scan- becomes scan_pp-
// and not scan-_pp.
TEST(PreprocessingPrefix, ProposedOutputPrefix)
{
    EXPECT_EQ(proposedPreprocessingPrefix(QStringLiteral("scan-")), QStringLiteral("scan_pp-"));
    EXPECT_EQ(proposedPreprocessingPrefix(QStringLiteral("scan")), QStringLiteral("scan_pp"));
}

}  // namespace
