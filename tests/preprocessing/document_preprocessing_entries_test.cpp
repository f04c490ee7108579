// The six single-step entries on a small functional run on disk: the options
// each sets from its arguments, the project it writes beside the source (which
// opens), the document's own prefix kept, and the refusals that change nothing.
#include "tests/preprocessing/preprocessing_run_fixture.h"

namespace {

constexpr StcGeometry kGeometry{3, 4, 2, 6};   // rows, columns, slices, volumes

std::int16_t ramp(int v, int s, int r, int c)
{
    return std::int16_t(500 + 10 * v + 3 * s + r + c);
}

class DocumentEntriesTest : public PreprocessingRunTest {
protected:
    void SetUp() override
    {
        PreprocessingRunTest::SetUp();
        makeRun(doc, kGeometry, 2, ramp);
        doc.TR = 2000;
        doc.InterSliceTime = 100;
        doc.InplaneResolutionX = doc.InplaneResolutionY = 3;
        doc.SliceThickness = 4;
        doc.SliceGap = 1;
        doc.SliceDistance = 5;
        ASSERT_NE(doc.saveFMRFile(), 0);
    }
    CerebrixZnDoc doc;
};

}  // namespace

TEST_F(DocumentEntriesTest, SliceTimingThenTrendRemovalChainNamesThatOpen)
{
    ASSERT_TRUE(doc.correctSliceTiming(2000, 100, 0, 1, "", ""));
    EXPECT_EQ(doc.Prefix, "run1");
    EXPECT_EQ(doc.newFMRFileName, "run1_SCCA.fmr");
    EXPECT_TRUE(doc.sscAscending);
    EXPECT_TRUE(doc.sscCubicSplineInterpolation);

    CerebrixZnDoc next;
    ASSERT_TRUE(openFunctionalProject(next, dir.filePath("run1_SCCA.fmr"))) << rec.lastMessageText().toStdString();
    EXPECT_EQ(next.Prefix, "run1_SCCA-");
    ASSERT_TRUE(next.removeLinearTrend(QString(), QString()));
    EXPECT_EQ(next.Prefix, "run1_SCCA-");
    CerebrixZnDoc last;
    ASSERT_TRUE(openFunctionalProject(last, dir.filePath("run1_SCCA_LTR.fmr"))) << rec.lastMessageText().toStdString();
    EXPECT_EQ(last.Prefix, "run1_SCCA_LTR-");
    EXPECT_TRUE(last.loadTimeCourseSTC(1));
}

TEST_F(DocumentEntriesTest, OptionsOfTheArguments)
{
    // Order code 12 with sinc: descending, interleaved 2.
    ASSERT_TRUE(doc.correctSliceTiming(2000, 100, 12, 2, "", ""));
    EXPECT_TRUE(doc.sscDescending);
    EXPECT_FALSE(doc.sscAscending);
    EXPECT_TRUE(doc.sscInterleaved2);
    EXPECT_FALSE(doc.sscInterleaved);
    EXPECT_TRUE(doc.sscSincInterpolation);
    EXPECT_EQ(doc.newFMRFileName, "run1_SCSDI2.fmr");

    ASSERT_TRUE(doc.smoothGaussianTemporal(4, "secs", 1, "", ""));
    EXPECT_FLOAT_EQ(doc.temporalSmoothingFWHM, 2);
    EXPECT_EQ(doc.newFMRFileName, "run1_TDTS4.0s.fmr");

    ASSERT_TRUE(doc.smoothGaussianSpatial(6, "mm", 1, 1, "", ""));
    EXPECT_FLOAT_EQ(doc.spatialSmoothingFWHMX, 2);
    EXPECT_FLOAT_EQ(doc.spatialSmoothingFWHMZ, 1.2f);

    // A cut-off of half the volumes or more: the trend alone, named so, with a warning.
    rec.clear();
    ASSERT_TRUE(doc.filterTemporalHighPass(3, "cycles", "", ""));
    EXPECT_EQ(doc.newFMRFileName, "run1_LTR.fmr");
    EXPECT_TRUE(rec.hasMessageContaining("only the linear trend is removed"));
    EXPECT_TRUE(QFile::exists(dir.filePath("run1_LTR.fmr")));
    EXPECT_EQ(doc.Prefix, "run1");
}

TEST_F(DocumentEntriesTest, RefusalsChangeNothing)
{
    const auto before = snapshot();
    // 2 slices x 1500 ms do not fit in 2000 ms.
    EXPECT_FALSE(doc.correctSliceTiming(2000, 1500, 0, 1, "", ""));
    EXPECT_TRUE(rec.hasMessageContaining("NrOfSlices * InterSliceTime > TR"));
    EXPECT_FLOAT_EQ(doc.InterSliceTime, 100);
    EXPECT_FALSE(doc.smoothGaussianTemporal(4, "secs", 0, "", ""));
    EXPECT_FALSE(doc.removeLinearTrend("../out.fmr", "out-"));
    EXPECT_EQ(snapshot(), before);

    CerebrixZnDoc anatomical;
    anatomical.TypeExtension = ".vmr";
    EXPECT_FALSE(anatomical.removeLinearTrend(QString(), QString()));
}
