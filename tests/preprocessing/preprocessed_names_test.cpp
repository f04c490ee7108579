// Names of preprocessed projects (chained dialog names and single-step script
// names), output-name checks, unit conversions and slice scan positions.
#include "preprocessing/preprocessed_names.h"
#include "preprocessing/preprocessing_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Clears only these three flags and leaves the rest at their defaults. Some expected names rest on
// those defaults, such as the 4.00mm of spatial and the 3.0s of temporal smoothing.
FMRPreprocessingValues nothingChosen()
{
    FMRPreprocessingValues v;
    v.sliceTiming = v.motionCorrection = v.temporal = false;
    return v;
}

// Sets up the longest chain of the table. The linear trend is not switched on here, yet the
// expected names contain _LTR, so it has to be on by default; cases that want it gone switch it
// off themselves.
FMRPreprocessingValues sccaiMctFft3()
{
    FMRPreprocessingValues v = nothingChosen();
    v.sliceTiming = true;   // cubic spline, ascending, interleaved by default
    v.motionCorrection = true;
    v.temporal = true;
    v.highPass = true;
    v.highPassValue = 3.0f;
    return v;
}

// Each chosen step adds its part to the name in a fixed order: slice timing, motion correction,
// then the temporal filters. Format 1 ends the prefix with a dash, even if the given one had none,
// and format 2 leaves it out; the file name never carries it.
TEST(PreprocessedNames, ChainedNamesFollowTheChosenSteps)
{
    struct Case {
        const char* what;
        QString prefix;
        int format;
        // Selects the high-pass method: 1 gives THPFFT, 2 THPGLMF and 3 THPGLMDCT. Only the FFT
        // names below also carry _LTR; the two GLM variants leave the trend part out although the
        // trend setting is untouched.
        int hpfType;
        // Applied to a fresh nothingChosen() for each case, so that no setting leaks from one row
        // into the next.
        std::function<void(FMRPreprocessingValues&)> choose;
        QString expectPrefix;
        QString expectFile;
    } cases[] = {
        {"format 1 chain", "run1-", 1, 1, [](auto& v) { v = sccaiMctFft3(); }, "run1_SCCAI_3DMCT_LTR_THPFFT3c-",
         "run1_SCCAI_3DMCT_LTR_THPFFT3c.fmr"},
        {"format 2 chain", "run1", 2, 1, [](auto& v) { v = sccaiMctFft3(); }, "run1_SCCAI_3DMCT_LTR_THPFFT3c",
         "run1_SCCAI_3DMCT_LTR_THPFFT3c.fmr"},
        {"format 1 without dash", "run1", 1, 1, [](auto& v) { v.meanIntensity = true; }, "run1_MIA-",
         "run1_MIA.fmr"},
        {"spatial 3D mm", "run1", 2, 1, [](auto& v) { v.spatial = true; }, "run1_SD3DSS4.00mm", "run1_SD3DSS4.00mm.fmr"},
        {"spatial frequency 2D", "run1", 2, 1,
         [](auto& v) { v.spatial = true; v.spaceDomain = false; v.threeD = false; }, "run1_FD2DSS4.00mm",
         "run1_FD2DSS4.00mm.fmr"},
        {"GLM-Fourier, no trend part", "r", 2, 2,
         [](auto& v) { v.temporal = v.highPass = true; v.highPassValue = 2; }, "r_THPGLMF2c", "r_THPGLMF2c.fmr"},
        {"GLM-Fourier and Gaussian 3 s", "r", 2, 2,
         [](auto& v) { v.temporal = v.highPass = v.gaussTemporal = true; v.highPassValue = 2; },
         "r_THPGLMF2c_TDTS3.0s", "r_THPGLMF2c_TDTS3.0s.fmr"},
        {"GLM-DCT", "r", 2, 3, [](auto& v) { v.temporal = v.highPass = true; v.highPassValue = 5; },
         "r_THPGLMDCT5b", "r_THPGLMDCT5b.fmr"},
        {"FFT in Hz", "r", 2, 1,
         [](auto& v) { v.temporal = v.highPass = true; v.highPassValue = 0.01f; v.highPassUnit = 2; },
         "r_LTR_THPFFT0.0100Hz", "r_LTR_THPFFT0.0100Hz.fmr"},
        {"temporal with nothing inside", "run1-", 1, 1,
         [](auto& v) { v.temporal = true; v.linearTrend = false; }, "run1-", "run1.fmr"},
        {"nothing chosen", "run1-", 1, 1, [](auto&) {}, "run1-", "run1.fmr"},
        {"motion correction sinc", "run1-", 1, 1,
         [](auto& v) { v.motionCorrection = true; v.mcInterpolation = 2; }, "run1_3DMCS-", "run1_3DMCS.fmr"},
        {"slice timing sinc descending interleaved 2", "run1", 2, 1,
         [](auto& v) { v.sliceTiming = true; v.sliceInterpolation = 2; v.ascending = false; v.descending = true;
                       v.interleaved2 = true; }, "run1_SCSDI2", "run1_SCSDI2.fmr"},
        {"temporal smoothing in data points", "r", 2, 1,
         [](auto& v) { v.temporal = v.gaussTemporal = true; v.linearTrend = false; v.temporalInSecs = false;
                       v.temporalFWHM = 1; }, "r_TDTS1.0dp", "r_TDTS1.0dp.fmr"},
    };
    for (const Case& c : cases) {
        FMRPreprocessingValues v = nothingChosen();
        c.choose(v);
        // The project is named like its prefix: "run1-" and "run1" belong to run1.fmr.
        QString title = c.prefix;
        if (title.endsWith('-'))
            title.chop(1);
        const PreprocessedNames n = chainedPreprocessedNames(c.prefix, title + ".fmr", c.format, c.hpfType, v);
        EXPECT_EQ(n.fmrFileName, c.expectFile) << c.what;
        EXPECT_EQ(n.prefix, c.expectPrefix) << c.what;
    }
}

// The prefix and the file name are extended separately, each from its own base, so they need not
// match: prefix my-run with title my.fmr gives my-run_LTR- and my_LTR.fmr. Here the new prefix
// ends with a dash whether or not the old one did.
TEST(PreprocessedNames, SingleStepNamesOfTheScriptEntries)
{
    struct Case {
        QString prefix;
        QString title;
        // Built by the same helpers the entries use, so the rows also check their formats: 2.4
        // cycles is written as 2c and 6 mm as 6.00mm, with the unit accepted in capitals. Slice
        // order code 5 adds no order letters at all, which gives plain _SCC.
        QString part;
        // The title run1.v2.fmr shows that the cut is made at the last dot, not the first, and the
        // title run1 that a name without any dot is kept whole.
        bool cutAtDot;
        QString expectPrefix;
        QString expectFile;
    } cases[] = {
        {"run1-", "run1.fmr", linearTrendPart(), false, "run1_LTR-", "run1_LTR.fmr"},
        {"run1-", "run1.fmr", highPassPart(2.4f, "cycles"), false, "run1_LTR_THP2c-", "run1_LTR_THP2c.fmr"},
        {"run1-", "run1.fmr", highPassPart(0.01f, "Hz"), false, "run1_LTR_THP0.01Hz-", "run1_LTR_THP0.01Hz.fmr"},
        {"run1-", "run1.fmr", highPassPart(0.02f, "cp"), false, "run1_LTR_THP0.02cp-", "run1_LTR_THP0.02cp.fmr"},
        // Only a trailing dash is cut, so runs with dashes in their names keep apart.
        {"my-run", "my.fmr", linearTrendPart(), false, "my-run_LTR-", "my_LTR.fmr"},
        {"run-1", "a.fmr", linearTrendPart(), false, "run-1_LTR-", "a_LTR.fmr"},
        {"run-2", "a.fmr", linearTrendPart(), false, "run-2_LTR-", "a_LTR.fmr"},
        {"run1", "run1.v2.fmr", motionCorrectionPart(0), true, "run1_3DMCT-", "run1.v2_3DMCT.fmr"},
        {"run1", "run1", motionCorrectionPart(1), true, "run1_3DMCTS-", "run1_3DMCTS.fmr"},
        {"run1-", "run1.fmr", motionCorrectionPart(7), true, "run1_3DMCS-", "run1_3DMCS.fmr"},
        {"run1-", "run1.fmr", sliceTimingPart(12, 0), false, "run1_SCLDI2-", "run1_SCLDI2.fmr"},
        {"run1-", "run1.fmr", sliceTimingPart(5, 1), false, "run1_SCC-", "run1_SCC.fmr"},
        {"run1-", "run1.fmr", sliceTimingPart(1, 2), false, "run1_SCSAI-", "run1_SCSAI.fmr"},
        {"run1-", "run1.fmr", spatialSmoothingPart(true, true, 6, "MM"), false, "run1_SD3DSS6.00mm-",
         "run1_SD3DSS6.00mm.fmr"},
        {"run1-", "run1.fmr", spatialSmoothingPart(false, false, 2, "px"), false, "run1_FD2DSS2.00px-",
         "run1_FD2DSS2.00px.fmr"},
        {"run1-", "run1.fmr", temporalSmoothingPart(true, 3, "secs"), false, "run1_TDTS3.0s-", "run1_TDTS3.0s.fmr"},
        {"run1-", "run1.fmr", temporalSmoothingPart(true, 4, "dp"), false, "run1_TDTS4.0dp-", "run1_TDTS4.0dp.fmr"},
    };
    for (const Case& c : cases) {
        const PreprocessedNames n = singleStepNames(c.prefix, c.title, c.part, c.cutAtDot);
        EXPECT_EQ(n.prefix, c.expectPrefix) << c.part.toStdString();
        EXPECT_EQ(n.fmrFileName, c.expectFile) << c.part.toStdString();
    }
}

// An output name must stay a bare name within the project folder. Empty and blank names, both
// kinds of slash and two dots in a row are refused, the last even inside a name as in x..y.
TEST(PreprocessedNames, OutputNamesThatLeaveTheProjectFolderAreRefused)
{
    for (const char* bad : {"", "  ", "../run1_LTR.fmr", "sub/run1.fmr", "a\\b-", "x..y"}) {
        // Declared anew for each name, so that a message from the previous round cannot satisfy
        // the check below.
        QString why;
        EXPECT_FALSE(checkOutputName(QString::fromLatin1(bad), why)) << bad;
        EXPECT_TRUE(why.startsWith("ERROR")) << bad;
    }
    QString why;
    // The same check serves prefixes and file names; a single dot and a trailing dash are allowed.
    EXPECT_TRUE(checkOutputName("run1_SCCAI-", why));
    EXPECT_TRUE(checkOutputName("run1_SCCAI.fmr", why));
}

// Conversions that would divide by zero give an empty optional, which is why the valid results are
// dereferenced and the others tested as false.
TEST(PreprocessingValues, UnitConversions)
{
    EXPECT_NEAR(*spatialFWHMToPixels(4, 3), 1.33333f, 1e-5f);
    EXPECT_FLOAT_EQ(*spatialFWHMToMm(2, 3.5f), 7.0f);
    EXPECT_FALSE(spatialFWHMToPixels(4, 0));
    // Cut-off in cycles over the run: 200 volumes of 2 s.
    EXPECT_FLOAT_EQ(highPassCutoffInCycles(3, 1, 200, 2000), 3);
    // 200 volumes of 2000 ms last 400 s, so 0.01 Hz makes 4 cycles over the run. In the next line
    // the unit is cycles per data point, and 0.02 times 200 volumes makes 4 as well, without the
    // repetition time.
    EXPECT_FLOAT_EQ(highPassCutoffInCycles(0.01f, 2, 200, 2000), 4);
    EXPECT_FLOAT_EQ(highPassCutoffInCycles(0.02f, 3, 200, 2000), 4);
    EXPECT_FLOAT_EQ(scriptHighPassCutoffInCycles(0.01f, "HZ", 200, 2000), 4);
    // Cycles pass through unchanged, even 60 cycles over 100 volumes; the conversion itself sets
    // no upper limit.
    EXPECT_FLOAT_EQ(scriptHighPassCutoffInCycles(60, "CYCLES", 100, 2000), 60);
    EXPECT_FLOAT_EQ(scriptHighPassCutoffInCycles(0.02f, "cp", 200, 2000), 4);
    EXPECT_FLOAT_EQ(*scriptTemporalFWHMInDataPoints(4, "secs", 2000), 2);
    EXPECT_FLOAT_EQ(*scriptTemporalFWHMInDataPoints(4, "s", 2000), 2);
    EXPECT_FLOAT_EQ(*scriptTemporalFWHMInDataPoints(4, "dp", 2000), 4);
    EXPECT_FALSE(scriptTemporalFWHMInDataPoints(4, "s", 0));
    EXPECT_TRUE(isScriptUnitMm("MM"));
    EXPECT_FALSE(isScriptUnitMm("px"));
    EXPECT_EQ(pixelSizeText(200, 64), "3.125");
    EXPECT_EQ(pixelSizeText(230, 64), "3.59375");
    EXPECT_EQ(pixelSizeText(192, 64), "3");
    EXPECT_EQ(pixelSizeText(200, 0), "");
    EXPECT_EQ(fieldOfViewOf(64, 3.125f), 200);
    // 64 times 3.59 is 229.76, and rounding brings back the 230 from which a shortened pixel size
    // was derived.
    EXPECT_EQ(fieldOfViewOf(64, 3.59f), 230);
    EXPECT_EQ(headerValueText(2000), "2000");
    EXPECT_EQ(headerValueText(3.5f), "3.5");
    // 2000 / 30 is 66.7 and is cut, not rounded: 30 slices of 66 ms take 1980 ms and fit into the
    // repetition time, while 67 ms would need 2010.
    EXPECT_EQ(interSliceTimeOfTR(2000, 30), 66);
    EXPECT_EQ(interSliceTimeOfTR(2000, 0), 0);
    // Text that is no number, zero and negative numbers all give no value, while blanks around a
    // valid number are ignored.
    EXPECT_FALSE(positiveFieldValue("abc"));
    EXPECT_FALSE(positiveFieldValue("0"));
    EXPECT_FALSE(positiveFieldValue("-3"));
    EXPECT_FLOAT_EQ(*positiveFieldValue(" 2.5 "), 2.5f);
}

// The labels tell when each slice is scanned, not which slice comes at a given time. In the first
// row, 3 6 2 5 1 4, slice 5 comes first, then 3 and 1, then 6, 4 and 2. The last row has neither
// direction set, so every slice gets position 0 and label 1.
TEST(PreprocessingValues, SliceScanPositions)
{
    struct Case {
        int n;
        bool asc, desc, il, il2;
        std::vector<int> labels;   // position + 1 of slices 1..n
    } cases[] = {
        {6, false, true, false, true, {3, 6, 2, 5, 1, 4}},
        {6, true, false, true, false, {1, 4, 2, 5, 3, 6}},
        {6, true, false, false, true, {4, 1, 5, 2, 6, 3}},
        {6, false, true, true, false, {6, 3, 5, 2, 4, 1}},
        {5, true, false, true, false, {1, 4, 2, 5, 3}},
        {5, false, true, false, false, {5, 4, 3, 2, 1}},
        {4, false, false, true, false, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int s = 0; s < c.n; ++s)
            got.push_back(sliceScanPosition(s, c.n, c.asc, c.desc, c.il, c.il2) + 1);
        EXPECT_EQ(got, c.labels);
    }
    // Codes 0 to 2 ascend and 10 to 12 descend, with the last digit choosing plain, interleaved or
    // the second interleaved order. Codes outside these, here 5 and -1, fall back to plain
    // ascending.
    struct Code {
        int code;
        bool asc, desc, il, il2;
    } codes[] = {{0, 1, 0, 0, 0},  {1, 1, 0, 1, 0},  {2, 1, 0, 0, 1}, {10, 0, 1, 0, 0},
                 {11, 0, 1, 1, 0}, {12, 0, 1, 0, 1}, {5, 1, 0, 0, 0}, {-1, 1, 0, 0, 0}};
    for (const Code& c : codes) {
        const SliceOrderFlags f = sliceOrderFlagsOfCode(c.code);
        EXPECT_EQ(f.ascending, c.asc) << c.code;
        EXPECT_EQ(f.descending, c.desc) << c.code;
        EXPECT_EQ(f.interleaved, c.il) << c.code;
        EXPECT_EQ(f.interleaved2, c.il2) << c.code;
    }
}

}  // namespace
