// The two front ends of the averaging: a plot window's record averaged into
// its curve plot (labels, point counts, moved intervals, plot mode only on the
// first averaging, legacy runs read once, MTC and SSM failures), and the
// multi-region EventRelatedAveraging over VTC runs with a VOI.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/plot2d_data.h"
#include "protocols/averaging_front_ends.h"
#include "protocols/region_time_courses.h"
#include "tests/protocols/avg_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Averages made-up runs whose values can be worked out by hand and checks what the two front ends
// make of them. An AVG definition is parsed from text built here or filled in directly; the front
// end then asks a hook for each run's values and puts mean curves, errors and labels into the plot
// or the multi-region object. The hooks take the place of reading run data and count or list their
// calls, which shows what is kept from one averaging to the next. The definition has to be
// complete before averaging starts.
QByteArray v4Text(const QByteArray& runs = "\"r0.vtc\"\n\"r1.vtc\"\n", int files = 2)
{
    // Curve A has one event in each run, at volume 5 of run 0 and volume 8 of run 1; curve B has
    // one, at volume 3 of run 1. The files argument must match the number of names in runs, since
    // both go into the same text.
    return "FileVersion: 4\nFuncDataType: VTC\nProtocolTimeResolution: Volumes\nResolutionOfDataPoints: Volumes\n"
           "NrOfTimePoints: 5\nPreInterval: 1\nPostInterval: 3\nNrOfCurves: 2\nNrOfFiles: " +
           QByteArray::number(files) + "\nBaseDirectory: \"/d/\"\n" + runs +
           "CurveName: \"A\"\nNrOfConditionEvents: 2\nEventPointsInFile: 0\n5\nEventPointsInFile: 1\n8\n"
           "EventDuration: 2\nTimeCourseColor1: 1 2 3\nTimeCourseColor2: 4 5 6\nTimeCourseThick: 2\n"
           "StdErrColor: 7 8 9\nStdErrThick: 2\nPreIntervalColor: 1 1 1\nPostIntervalColor: 2 2 2\n"
           "CurveName: \"B\"\nNrOfConditionEvents: 1\nEventPointsInFile: 1\n3\n"
           "EventDuration: 1\nTimeCourseColor1: 1 2 3\nTimeCourseColor2: 4 5 6\nTimeCourseThick: 2\n"
           "StdErrColor: 7 8 9\nStdErrThick: 2\nPreIntervalColor: 1 1 1\nPostIntervalColor: 2 2 2\n"
           "BackgroundColor: 0 0 0\nTextColor: 9 9 9\nBaselineMode: 0\nAverageBaselineFrom: -1\nAverageBaslineTo: 0\n"
           "VariationBars: StdDev\n";
}

// A run of 20 volumes in which zero-based index i holds offset + i. Volumes in the definitions
// count from 1, so volume 4 of ramp(0) is 3 and volume 7 of ramp(100) is 106.
AveragingRun ramp(float offset)
{
    AveragingRun r;
    r.TR = 2000.0f;
    for (int i = 0; i < 20; ++i)
        r.values.push_back(offset + float(i));
    return r;
}

TEST(PlotFrontEnd, CurvesLabelsIntervalsAndPlotModeOnlyOnTheFirstAveraging)
{
    RecordingFeedback rec;
    PlotAveragingRecord record;
    QString why;
    ASSERT_EQ(parseAvgTextV4(v4Text(), {}, record.definition, why), AvgReadStatus::Ok);
    int extractions = 0;
    PlotAveragingHooks hooks;
    hooks.extractRun = [&extractions](int index, const QString&, AveragingRun& out) {
        ++extractions;
        out = ramp(index == 0 ? 0.0f : 100.0f);
        return true;
    };
    Plot2DData plot;
    int maxPoints = 0;
    ASSERT_TRUE(averageEventsForPlot(record, hooks, plot, maxPoints));
    EXPECT_EQ(extractions, 2);
    EXPECT_EQ(plot.curveNames, QStringList({"Curve 1: A", "Curve 2: B"}));
    // PreInterval 1, the onset itself and PostInterval 3 give 1 + 1 + 3 = 5 points for a curve,
    // and 10 for the two curves.
    EXPECT_EQ(plot.NrOfCurveDataPoints[0], 5);
    EXPECT_EQ(plot.totalNrOfDataPoints, 10);
    EXPECT_EQ(maxPoints, 5);
    // Event 5 of run 0 (t = -1 .. 3: volumes 4 .. 8) and event 8 of run 1 (volumes 7 .. 11).
    EXPECT_FLOAT_EQ(plot.curveValues[0][0], (3.0f + 106.0f) / 2.0f);
    // The bars are standard deviations divided by n: 3 and 106 both lie 51.5 from their mean of
    // 54.5, which gives 51.5. Dividing by n - 1 would give about 72.8.
    EXPECT_FLOAT_EQ(plot.curveErrors[0][0], (106.0f - 3.0f) / 2.0f);
    EXPECT_EQ(plot.segmentIntervals[0].segIntervalStart[2], 2 + 2);   // moved by the duration
    EXPECT_TRUE(plot.overPlotMode);
    EXPECT_TRUE(plot.showSegmentationInfos);

    // With averageShown set, a second averaging into the same plot must leave overPlotMode as it
    // finds it; setting it again would undo what was switched off in between.
    record.averageShown = true;
    plot.overPlotMode = false;   // the user's choice
    ASSERT_TRUE(averageEventsForPlot(record, hooks, plot, maxPoints));
    EXPECT_FALSE(plot.overPlotMode);
    EXPECT_EQ(extractions, 2);   // the runs stay loaded
}

TEST(PlotFrontEnd, LegacyFilesReadEachRunOnceAndIndexFromTheOnset)
{
    RecordingFeedback rec;
    PlotAveragingRecord record;
    QString why;
    // Both UseFile lines name r1.vtc, with onsets 7 and 2, so the run is asked for once yet
    // supplies two events to the one curve.
    const QByteArray v2 =
        "FileVersion: 2\nNrOfCurves: 1\nCurveName: A\nNrOfTimePoints: 10\nNrOfTriggerPoints: 2\nFolder: /d/\n"
        "UseFile: r1.vtc 7\nUseFile: r1.vtc 2\nColor: 1 2 3\nThick: 2\nErrColor: 4 5 6\nErrThick: 1\n"
        "NrOfIntervals: 0\nBackground: 0 0 0\nText: 255 255 255\nPSC: 0\n0 1\nStdErr: 0\n";
    ASSERT_TRUE(parseAvgTextLegacy(v2, ".vmr", record.definition, why)) << why.toStdString();
    QStringList files;
    PlotAveragingHooks hooks;
    hooks.extractRun = [&files](int, const QString& file, AveragingRun& out) {
        files << file;
        out = ramp(0.0f);
        out.TR = 0.0f;   // legacy indexing needs no TR
        return true;
    };
    Plot2DData plot;
    int maxPoints = 0;
    ASSERT_TRUE(averageEventsForPlot(record, hooks, plot, maxPoints));
    EXPECT_EQ(files, QStringList{"/d/r1.vtc"});
    // Data point k of onset o is volume o + k: 7 .. 16 and 2 .. 11.
    EXPECT_FLOAT_EQ(plot.curveValues[0][0], (6.0f + 1.0f) / 2.0f);
    // k = 9 is the last of the 10 points: volumes 16 and 11 hold 15 and 10, so the mean is 12.5.
    EXPECT_FLOAT_EQ(plot.curveValues[0][9], (15.0f + 10.0f) / 2.0f);
}

TEST(PlotFrontEnd, MeshAveragingNeedsTheViewAndRebuildsAFailedMapping)
{
    RecordingFeedback rec;
    PlotAveragingRecord record;
    record.dataKind = AvgDataKind::MTC;
    record.meshVertexCount = 3;
    record.definition.fileVersion = 4;
    record.definition.dataKind = AvgDataKind::MTC;
    record.definition.includeSSM = true;
    record.definition.ssmFiles = {"/d/a.ssm", "/d/b.ssm"};
    Plot2DData plot;
    int maxPoints = 0;
    PlotAveragingHooks hooks;
    hooks.extractRun = [](int, const QString&, AveragingRun& out) {
        out = ramp(0.0f);
        return true;
    };
    EXPECT_FALSE(averageEventsForPlot(record, hooks, plot, maxPoints));   // no 3D view
    EXPECT_TRUE(rec.messages.empty());
    int reads = 0;
    // Calls 1 and 2 read a.ssm and b.ssm, and call 2 fails. The next averaging makes calls 3 and
    // 4, which both succeed.
    hooks.readSSMColumn = [&reads](const QString& ssm, int column, std::vector<std::vector<int>>& table) {
        ++reads;
        if (ssm.endsWith("b.ssm") && reads < 3)
            return false;
        // The row is indexed without being grown, so the front end must size the table, 3 vertices
        // by 2 SSM files, before it calls the hook.
        for (auto& row : table)
            row[std::size_t(column)] = 1;
        return true;
    };
    EXPECT_FALSE(averageEventsForPlot(record, hooks, plot, maxPoints));
    // A half-filled table must not survive the failure: the next averaging could take it for a
    // finished one and use a column that was never read.
    EXPECT_TRUE(record.mappingTable.empty());
    ASSERT_TRUE(averageEventsForPlot(record, hooks, plot, maxPoints));
    EXPECT_EQ(reads, 4);   // built again from the first column
    EXPECT_EQ(record.mappingTable, (std::vector<std::vector<int>>(3, {1, 1})));
}

TEST(MultiRegionFrontEnd, AveragesTheVoiOverVtcRunsWithTheirOwnTRs)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback rec;
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runAvgScript("avg_runs.py", {dir.path()}, out))
        << out.toStdString();
    QFile avg(dir.filePath("multi.avg"));
    ASSERT_TRUE(avg.open(QIODevice::WriteOnly));
    // The quotes are part of the search text, so the base directory alone is replaced and the run
    // names stay relative to it.
    avg.write(v4Text("\"run0.vtc\"\n\"b/run1.vtc\"\n").replace("\"/d/\"", "\"" + dir.path().toLatin1() + "/\""));
    avg.close();
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    // Fills the already sized tc with i for the run with the shorter TR and with i + 100 * voi for
    // the one with TR 2500. For VOI 1 these are the ramps used above, so the first mean is again
    // (3 + 106) / 2; a wrong VOI index or TR would change it.
    setVoiTimeCourseHook([](int voi, const QString&, CerebrixZnDoc& d, std::vector<float>& tc) {
        for (std::size_t i = 0; i < tc.size(); ++i)
            tc[i] = float(i) + float(voi) * (d.vtcInfo.TR > 2200.0f ? 100.0f : 0.0f);
        return true;
    });
    EventRelatedAveraging era;
    era.document = &doc;
    era.avgFileName = avg.fileName();
    EXPECT_FALSE(era.averageEvents());   // no VOI chosen
    era.voiIndex = 1;
    ASSERT_TRUE(era.readAVGFile()) << rec.lastMessageText().toStdString();
    ASSERT_TRUE(era.averageEvents()) << rec.lastMessageText().toStdString();
    ASSERT_EQ(era.runs.size(), 2u);
    EXPECT_FLOAT_EQ(era.runs[1].TR, 2500.0f);
    EXPECT_EQ(era.curveLabels, QStringList({"Curve 1: A", "Curve 2: B"}));
    EXPECT_FLOAT_EQ(era.curveValues[0][0], (3.0f + 106.0f) / 2.0f);
    EXPECT_EQ(era.totalPoints, 10);
    // The hook is set through a free function and not on era, so it would stay in place for later
    // tests if it were not cleared here.
    setVoiTimeCourseHook({});

    QFile old(dir.filePath("old.avg"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("FileVersion: 3\n");
    old.close();
    era.avgFileName = old.fileName();
    EXPECT_FALSE(era.readAVGFile());
    EXPECT_EQ(rec.lastMessageText(),
              QStringLiteral("INFO - This averaging routine can only be used with new AVG files (version 4 and above)."));
}

}  // namespace
