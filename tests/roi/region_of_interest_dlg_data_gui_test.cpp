// The VOI analysis window over a Python-written VTC: two VOIs plotted into
// one window or one window each, their VVD file through the options (values
// against numpy), and the multi-VOI averaging plot of "Generate Plot" over
// the same run.
#include "plots/plot2d_dlg.h"
#include "plots/time_course_plot_dlg.h"
#include "roi/region_of_interest_dlg.h"
#include "roi/region_of_interest_options_dlg.h"
#include "tests/roi/voi_window_fixture.h"
#include "tests/support/python_reference.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// VTC over box 2..30 x 2..22 x 2..18 at resolution 2 (17 volumes, TR 2000)
// and an AVG file of two curves on it; prints the signed courses of the
// cells of (10, 9, 8) and (20, 9, 8).
const char* kWriter = R"PY(
import struct, sys
import numpy as np
d = sys.argv[1]
nx, ny, nz, n, r = 14, 10, 8, 17, 2
data = np.random.default_rng(5).integers(0, 30000, size=(nz, ny, nx, n)).astype('<u2')
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8H', n, r, 2, 2 + nx * r, 2, 2 + ny * r, 2, 2 + nz * r)
head += struct.pack('<Hfff2H', 1, 2000.0, 2.5, 1.25, 10, 0)
open(d + '/S1_run.vtc', 'wb').write(head + data.tobytes())
t = 'FileVersion: 4\nFuncDataType: VTC\nProtocolTimeResolution: Volumes\nResolutionOfDataPoints: Volumes\n'
t += 'NrOfTimePoints: 6\nPreInterval: 1\nPostInterval: 4\nNrOfCurves: 2\nNrOfFiles: 1\nBaseDirectory: "%s/"\n"S1_run.vtc"\n' % d
for name, onset in (('A', 4), ('B', 9)):
    t += 'CurveName: "%s"\nNrOfConditionEvents: 1\nEventPointsInFile: 0\n%d\n' % (name, onset)
    t += 'EventDuration: 1\nTimeCourseColor1: 1 2 3\nTimeCourseColor2: 0 0 0\nTimeCourseThick: 2\n'
    t += 'StdErrColor: 7 8 9\nStdErrThick: 2\nPreIntervalColor: 1 1 1\nPostIntervalColor: 2 2 2\n'
t += 'BackgroundColor: 0 0 0\nTextColor: 9 9 9\nBaselineMode: 0\nAverageBaselineFrom: -1\nAverageBaslineTo: 0\nVariationBars: StdDev\n'
open(d + '/two.avg', 'w').write(t)
s = data.view('<i2')
for x, y, z in [(10, 9, 8), (20, 9, 8)]:
    c = [int(np.floor((v - 2) / r + 0.5)) for v in (x, y, z)]
    print(' '.join(str(v) for v in s[c[2], c[1], c[0]]))
)PY";

// Python writes the run and the AVG file and prints two reference courses; SetUp then loads two
// single-voxel VOIs at the same coordinates, adds the run and selects both VOIs. The tests press
// the window's buttons and compare plots or file contents with those courses. Row 0 of expected
// belongs to motor_S1 and row 1 to visual_S1, so the coordinates must keep the same order in the
// script and in the VOI file.
class RegionOfInterestDataTest : public VoiWindowFixture
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        VoiWindowFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function; without this check
        // the steps below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // Besides printing, the script writes S1_run.vtc and two.avg into the temporary folder, so
        // it has to run before the VTC is added below. The voxel (10, 9, 8) falls into cell (4, 4,
        // 3); for y that is (9 - 2) / 2 + 0.5 = 4.
        expected = referenceLines(kWriter, {dir.path()});
        ASSERT_EQ(expected.size(), 2u);
        QFile f(dir.filePath("two.voi"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: 2\n"
                "NameOfVOI: motor_S1\nColorOfVOI: 1 2 3\nNrOfVoxels: 1\n10 9 8\n"
                "NameOfVOI: visual_S1\nColorOfVOI: 200 10 10\nNrOfVoxels: 1\n20 9 8\nNrOfVOIVTCs: 0\n");
        // Closing flushes the text to disk before the window reads the file by name.
        f.close();
        window->slotRegionOfInterestAnalysis();
        dlg = window->findChild<RegionOfInterestDlg*>(QStringLiteral("RegionOfInterestDlg"));
        ASSERT_NE(dlg, nullptr);
        dlg->doc = doc;
        // The answer is queued before the click because the click asks for the file name while it
        // runs.
        feedback.fileAnswers.push_back(f.fileName());
        dlg->BrowseVOIFileBtn->click();
        ASSERT_EQ(dlg->VOIsLsWdg->count(), 2);
        dlg->addVTCUnique(dir.filePath("S1_run.vtc"));
        dlg->VOIsLsWdg->selectAll();
    }
    QList<TimeCoursePlotDlg*> plots() const
    {
        QList<TimeCoursePlotDlg*> out;
        // An entry whose window was deleted reads as null, and qobject_cast gives null for that as
        // well as for another window type, so both are skipped.
        for (const QPointer<QObject>& w : doc->TimeCourseWindows)
            if (auto* p = qobject_cast<TimeCoursePlotDlg*>(w.data()))
                out.append(p);
        return out;
    }

    std::vector<std::vector<double>> expected;
    RegionOfInterestDlg* dlg = nullptr;
};

TEST_F(RegionOfInterestDataTest, TwoVoisShareOnePlotWindowOrGetOneEach)
{
    dlg->ShowTimeCourseBtn->click();
    ASSERT_EQ(plots().size(), 1) << feedback.lastMessageText().toStdString();
    TimeCoursePlotDlg* plot = plots().first();
    ASSERT_EQ(plot->nrOfCurves, 2);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 17; ++t)
            EXPECT_EQ(plot->getTCValue(c, t), float(expected[size_t(c)][size_t(t)])) << c << " " << t;
    // The shared window of the first click stays listed, so one new window per VOI makes 1 + 2 =
    // 3.
    dlg->m_ShowInNewWindow->setChecked(true);
    dlg->ShowTimeCourseBtn->click();
    EXPECT_EQ(plots().size(), 3);
}

TEST_F(RegionOfInterestDataTest, VvdFileOfTheOptionsHoldsNumpysCourses)
{
    const QString vvd = dir.filePath("out");
    // The hook gets the options dialog and returns its result code. It captures locals by
    // reference, so it may only run while this test body does.
    dlg->runOptionsDlg = [&](RegionOfInterestOptionsDlg& o) {
        feedback.fileAnswers.push_back(vvd);
        o.ToFileBtn->click();
        return o.result();
    };
    dlg->OptionsBtn->click();
    QFile f(vvd + ".vvd");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << feedback.lastMessageText().toStdString();
    std::vector<std::vector<double>> rows;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> cells = line.simplified().split(' ');
        // Only lines of exactly two numbers count as data, which drops header text and the empty
        // piece after the last line break.
        bool ok = cells.size() == 2;
        std::vector<double> row;
        for (const QByteArray& c : cells) {
            bool number = false;
            row.push_back(c.toDouble(&number));
            ok = ok && number;
        }
        if (ok)
            rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 17u);
    // The file has a row per volume and a column per VOI, the reference a row per VOI, hence the
    // swapped indices.
    for (size_t t = 0; t < 17; ++t)
        for (size_t k = 0; k < 2; ++k)
            EXPECT_EQ(rows[t][k], expected[k][t]) << t << " " << k;
}

TEST_F(RegionOfInterestDataTest, GeneratePlotAveragesEachSelectedVoiIntoOneWindow)
{
    // Both rows are picked again in reverse, so the names expected below show that the curves
    // follow list order, not selection order.
    dlg->VOIsLsWdg->clearSelection();
    dlg->VOIsLsWdg->item(1)->setSelected(true);
    dlg->VOIsLsWdg->item(0)->setSelected(true);
    // Starting at -1 makes the check for 0 fail if the hook never ran.
    int result = -1;
    dlg->runOptionsDlg = [&](RegionOfInterestOptionsDlg& o) {
        o.AVGFileEd->setText(dir.filePath("two.avg"));
        o.MultiVOIErAVGBtn->click();
        return result = o.result();
    };
    dlg->OptionsBtn->click();
    EXPECT_EQ(result, 0);   // closed as rejected: no analysis runs after it
    const QList<Plot2DDlg*> windows = window->findChildren<Plot2DDlg*>();
    ASSERT_EQ(windows.size(), 1) << feedback.lastMessageText().toStdString();
    Plot2DDlg* plot = windows.first();
    EXPECT_EQ(plot->windowTitle(), "Multi-VOI Event-Related Averaging Plot");
    ASSERT_EQ(plot->NrOfCurves, 4);
    EXPECT_EQ(plot->curveNames, QStringList({"motor_S1: A", "motor_S1: B", "visual_S1: A", "visual_S1: B"}));
    // Curve 2 is the first of visual_S1, whose red is 200 in the VOI file; the AVG file gives its
    // curves red 1.
    EXPECT_EQ(plot->TimeCourseColorR[2], 200);
    // One event per curve: the average is the VOI's own course around it
    // (data point k of onset o is volume o - pre + k, counted from 1).
    const int onsets[] = {4, 9};
    // g / 2 picks the VOI and g % 2 the onset: g = 3, k = 5 is visual_S1 around onset 9, volume 9
    // - 1 + 5 = 13, so index 12 of 17.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 6; ++k)
            EXPECT_FLOAT_EQ(plot->curveValues[size_t(g)][size_t(k)],
                            float(expected[size_t(g / 2)][size_t(onsets[g % 2] - 1 + k - 1)]))
                << g << " " << k;
}

}  // namespace
