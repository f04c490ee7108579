// The multi-VOI averaging plot from Python-written AVG files and a VTC run:
// one averaging per VOI in row order, curves named, coloured and laid out by
// VOI, the axis labels and tick steps of the file, and the refusals (more
// than 101 curves, a file or a VOI that does not average).
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/region_time_courses.h"
#include "roi/multi_voi_averaging.h"
#include "tests/support/python_reference.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// run.vtc (30 volumes, TR 2000) and one AVG file per case: three curves A, B,
// C with their own colours, 20 points, the pre-interval, data-point
// resolution and baseline mode of the case.
const char* kWriter = R"PY(
import struct, sys
d = sys.argv[1]
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8h', 30, 3, 0, 3, 0, 3, 0, 3)
head += struct.pack('<h', 1) + struct.pack('<3f', 2000.0, 2.5, 1.25) + struct.pack('<2h', 10, 0)
open(d + '/run.vtc', 'wb').write(head + struct.pack('<30h', *range(30)))
cases = {'scans': ('Volumes', 2, 0), 'sec': ('Seconds', 5, 3), 'msec': ('2000', 0, 0)}
for name, (resolution, pre, baseline) in cases.items():
    t = 'FileVersion: 4\nFuncDataType: VTC\nProtocolTimeResolution: Volumes\n'
    t += 'ResolutionOfDataPoints: %s\nNrOfTimePoints: 20\nPreInterval: %d\nPostInterval: %d\n' % (resolution, pre, 19 - pre)
    t += 'NrOfCurves: 3\nNrOfFiles: 1\nBaseDirectory: "%s/"\n"run.vtc"\n' % d
    for k, curve in enumerate('ABC'):
        t += 'CurveName: "%s"\nNrOfConditionEvents: 1\nEventPointsInFile: 0\n%d\n' % (curve, 6 + k)
        t += 'EventDuration: 1\nTimeCourseColor1: %d 1 1\nTimeCourseColor2: 0 0 0\nTimeCourseThick: 2\n' % (10 + k)
        t += 'StdErrColor: 2 %d 2\nStdErrThick: 2\nPreIntervalColor: 3 3 %d\nPostIntervalColor: 4 4 4\n' % (20 + k, 30 + k)
    t += 'BackgroundColor: 0 0 0\nTextColor: 9 9 9\nBaselineMode: %d\n' % baseline
    t += 'AverageBaselineFrom: -1\nAverageBaslineTo: 0\nVariationBars: StdErr\n'
    open('%s/%s.avg' % (d, name), 'w').write(t)
)PY";

class MultiVoiAveraging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON();
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(kWriter, out, {dir.path()})) << out.toStdString();
        doc.TypeExtension = ".vmr";
        for (int i = 0; i < 40; ++i) {
            list.voiNames << QStringLiteral("V%1").arg(i);
            list.overlayColorsR[size_t(i)] = std::uint8_t(100 + i);
            list.overlayColorsG[size_t(i)] = std::uint8_t(i);
            list.overlayColorsB[size_t(i)] = 7;
        }
        list.nrOfVOIs = 40;
        // VOI v's course is (v + 1) times the volume number.
        setVoiTimeCourseHook([this](int voi, const QString&, CerebrixZnDoc&, std::vector<float>& tc) {
            ++reads;
            if (voi == failingVoi)
                return false;
            for (size_t i = 0; i < tc.size(); ++i)
                tc[i] = float((voi + 1) * int(i));
            return true;
        });
    }
    void TearDown() override { setVoiTimeCourseHook({}); }
    QString avg(const char* name) const { return dir.filePath(QString::fromLatin1(name) + ".avg"); }

    QTemporaryDir dir;
    CerebrixZnDoc doc;
    VoiList list;
    RecordingFeedback rec;
    int reads = 0;
    int failingVoi = -1;
};

TEST_F(MultiVoiAveraging, CurvesFollowTheRowsWithTheVoiColoursAndEachVoisOwnAverages)
{
    Plot2DData plot;
    ASSERT_EQ(runMultiVoiAveraging(doc, avg("scans"), {0, 3}, list, plot), MultiVoiAveragingStatus::Plotted)
        << rec.lastMessageText().toStdString();
    EXPECT_EQ(plot.plotWindowTitle, "Multi-VOI Event-Related Averaging Plot");
    ASSERT_EQ(plot.NrOfCurves, 6);
    EXPECT_EQ(plot.totalNrOfDataPoints, 6 * 20);
    EXPECT_EQ(plot.curveNames, QStringList({"V0: A", "V0: B", "V0: C", "V3: A", "V3: B", "V3: C"}));
    EXPECT_TRUE(plot.overPlotMode);
    EXPECT_FALSE(plot.horizontalPlotMode);
    EXPECT_TRUE(plot.showSegmentationInfos);

    const int vois[] = {0, 3};
    for (int k = 0; k < 2; ++k) {
        EventRelatedAveraging own;
        own.document = &doc;
        own.avgFileName = avg("scans");
        own.voiIndex = vois[k];
        ASSERT_TRUE(own.readAVGFile());
        ASSERT_TRUE(own.averageEvents());
        for (int c = 0; c < 3; ++c) {
            const int g = 3 * k + c;
            SCOPED_TRACE(g);
            EXPECT_EQ(plot.NrOfCurveDataPoints[g], 20);
            ASSERT_GE(plot.curveValues[size_t(g)].size(), 20u);
            for (int p = 0; p < 20; ++p) {
                EXPECT_EQ(plot.curveValues[size_t(g)][size_t(p)], own.curveValues[size_t(c)][size_t(p)]);
                EXPECT_EQ(plot.curveErrors[size_t(g)][size_t(p)], own.curveErrors[size_t(c)][size_t(p)]);
            }
            // Line in the VOI's colour; error bars and symbols in the curve's own.
            EXPECT_EQ(plot.TimeCourseColorR[g], 100 + vois[k]);
            EXPECT_EQ(plot.TimeCourseColorG[g], vois[k]);
            EXPECT_EQ(plot.TimeCourseColorB[g], 7);
            EXPECT_EQ(plot.StdDevErrColorG[g], 20 + c);
            EXPECT_EQ(plot.m_SymbolColorR[g], 10 + c);
            EXPECT_EQ(plot.ShowCurveSymbol[size_t(g)], 0);
            EXPECT_EQ(plot.ShowErrorBars[size_t(g)], 0);
            // Every curve carries the intervals of its VOI's first curve.
            const SegmentIntervals& seg = plot.segmentIntervals[size_t(g)];
            EXPECT_EQ(seg.NrOfSegIntervals, 3);
            EXPECT_EQ(seg.segIntervalEnd[0], 2);
            EXPECT_EQ(seg.segIntervalColorB[0], 30);
            EXPECT_EQ(seg.segIntervalStart[2], own.definition.curves[0].intervalStart[2]);
        }
    }
    // The two VOIs' courses differ by their factor: the builder did not mix them up.
    EXPECT_NE(plot.curveValues[0][5], plot.curveValues[3][5]);
}

TEST_F(MultiVoiAveraging, AxisLabelsAndTicksFollowTheFile)
{
    const struct {
        const char* file;
        const char* xLabel;
        const char* yLabel;
        int ticks;
    } cases[] = {
        {"scans", "Time (scans)", "fMRI response (arbitrary units)", 20 / 5},   // pre-interval 2
        {"sec", "Time (sec)", "fMRI response (% BOLD signal)", 5},             // pre-interval 5
        {"msec", "Time (2000 msec)", "fMRI response (arbitrary units)", 20 / 4},   // no pre-interval
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Plot2DData plot;
        ASSERT_EQ(runMultiVoiAveraging(doc, avg(c.file), {1}, list, plot), MultiVoiAveragingStatus::Plotted)
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(plot.xAxisLabel, c.xLabel);
        EXPECT_EQ(plot.yAxisLabel, c.yLabel);
        EXPECT_TRUE(plot.showXAxisLabel);
        EXPECT_TRUE(plot.showYAxisLabel);
        EXPECT_EQ(plot.xAxisSepSteps, c.ticks);
    }
}

TEST_F(MultiVoiAveraging, RefusesPastOneHundredAndOneCurvesAndStopsAtAFailure)
{
    std::vector<int> rows(34);
    for (int i = 0; i < 34; ++i)
        rows[size_t(i)] = i;
    Plot2DData plot;
    plot.NrOfCurves = 9;   // a refused run leaves the plot as it was
    // 34 VOIs x 3 curves = 102: refused before any VOI is averaged.
    EXPECT_EQ(runMultiVoiAveraging(doc, avg("scans"), rows, list, plot), MultiVoiAveragingStatus::Failed);
    EXPECT_TRUE(rec.hasMessageContaining("at most 101")) << rec.lastMessageText().toStdString();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(plot.NrOfCurves, 9);
    // 33 x 3 = 99 fit.
    rows.pop_back();
    EXPECT_EQ(runMultiVoiAveraging(doc, avg("scans"), rows, list, plot), MultiVoiAveragingStatus::Plotted);
    EXPECT_EQ(plot.NrOfCurves, 99);

    // A VOI that does not average stops the run: no plot, the later VOIs untouched.
    plot = Plot2DData();
    failingVoi = 1;
    reads = 0;
    EXPECT_EQ(runMultiVoiAveraging(doc, avg("scans"), {0, 1, 2}, list, plot), MultiVoiAveragingStatus::Failed);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(plot.NrOfCurves, 0);
    // A file that does not open is said, and nothing is plotted.
    rec.clear();
    EXPECT_EQ(runMultiVoiAveraging(doc, dir.filePath("missing.avg"), {0}, list, plot), MultiVoiAveragingStatus::Failed);
    EXPECT_TRUE(rec.hasMessageContaining("missing.avg"));
    EXPECT_EQ(plot.NrOfCurves, 0);
    // No row selected: nothing to do.
    EXPECT_EQ(runMultiVoiAveraging(doc, avg("scans"), {}, list, plot), MultiVoiAveragingStatus::NothingSelected);
}

}  // namespace
