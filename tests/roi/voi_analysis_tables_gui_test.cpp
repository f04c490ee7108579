// The VOI GLM table over the main window's region GLM engine: two VOIs of a
// VTC and SDM written by Python, fitted one after the other as the table
// does, give cells (and VGD values read by numpy.loadtxt) equal to numpy's
// least squares with scipy's p for each VOI's mean course; "Show Voxel" of a
// peak table puts the cross on each row's voxel in both conventions.
#include "app/cerebrix_zn.h"

#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "plots/data_table_dlg.h"
#include "roi/region_glm_outputs.h"
#include "roi/voi_analysis_tables.h"
#include "scripting/script_state.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "views/slice/slice_view_globals.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Size of the phantom volume. The study's 14 by 10 by 8 cells of 2 voxels start at 2 and end at
// 30, 22 and 18, so its box lies inside these limits.
constexpr int kX = 32, kY = 24, kZ = 20;

// One study of 40 volumes, box x 2..30, y 2..22, z 2..18 at resolution 2;
// every cell has its own gains for A and B and its own noise. Then, per VOI
// (voxels on whole cells), beta, se, t and p of A and B by least squares.
const char* kStudy = R"PY(
import os, struct, sys
import numpy as np
from scipy import stats
d, vois = sys.argv[1], sys.argv[2]
nx, ny, nz, n, r = 14, 10, 8, 40, 2
t = np.arange(n)
A = (((t % 15) >= 5) & ((t % 15) < 10)).astype(float)
B = ((t % 15) >= 10).astype(float)
rng = np.random.default_rng(3)
ga = rng.uniform(-40, 60, size=(nz, ny, nx, 1))
gb = rng.uniform(-20, 30, size=(nz, ny, nx, 1))
data = np.round(1000 + ga * A + gb * B + rng.normal(0, 15, size=(nz, ny, nx, n))).astype('<i2')
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8H', n, r, 2, 2 + nx * r, 2, 2 + ny * r, 2, 2 + nz * r)
head += struct.pack('<Hfff2H', 1, 2000.0, 2.5, 1.25, 10, 0)
open(os.path.join(d, "S1_run.vtc"), 'wb').write(head + data.tobytes())
text = "FileVersion: 1\n\nNrOfPredictors: 3\nNrOfDataPoints: %d\nIncludesConstant: 1\n" % n
text += "FirstConfoundPredictor: 3\n\n255 0 0   0 255 0   200 200 200\n\"A\" \"B\" \"Constant\"\n"
for k in range(n):
    text += "%10.6f %10.6f %10.6f\n" % (A[k], B[k], 1.0)
open(os.path.join(d, "S1_run.sdm"), 'w').write(text)
X = np.column_stack([A, B, np.ones(n)])
for g in vois.split(';'):
    v = np.array([int(c) for c in g.split(',')]).reshape(-1, 3)
    y = np.mean([data[(z - 2) // r, (yy - 2) // r, (x - 2) // r].astype(float) for x, yy, z in v], axis=0)
    b = np.linalg.lstsq(X, y, rcond=None)[0]
    e = y - X @ b
    mse = e @ e / (n - 3)
    se = np.sqrt(mse * np.diag(np.linalg.inv(X.T @ X)))
    tt = b / se
    p = 2 * stats.t.sf(np.abs(tt), n - 3)
    print(' '.join(repr(float(x)) for x in [b[0], b[1], se[0], se[1], tt[0], tt[1], p[0], p[1]]))
)PY";

// The 13 skipped lines are the VGD file's header, its blank lines and the line of VOI titles. The
// shape is printed first, then the values row by row, so the test can index them as one flat list.
const char* kLoad = R"PY(
import sys
import numpy as np
body = np.loadtxt(sys.argv[1], skiprows=13, ndmin=2)
print(body.shape[0], body.shape[1])
print(' '.join(repr(v) for v in body.ravel()))
)PY";

// Each test gets its own main window, published through the global pointer, and a document opened
// from a phantom written to a temporary folder. Setup and teardown both reset the shared globals,
// so one test's state does not reach the next.
class VoiAnalysisWindowEngine : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy", "scipy");
        closingCX = false;
        resetSliceViewHooks();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1200, 900);
        window->show();
        ASSERT_TRUE(dir.isValid());
        // The process works inside the temporary folder during the test. TearDown leaves it again
        // before dir is destroyed, since some platforms refuse to remove the current folder.
        QDir::setCurrent(dir.path());
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        // A uniform volume of 32 * 24 * 20 = 15360 voxels is enough, because the values under test
        // come from the VTC.
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        QString why;
        ASSERT_TRUE(writeVmrFile(dir.filePath("phantom.vmr"), rec, why)) << why.toStdString();
        doc = window->openFile(dir.filePath("phantom.vmr"), false);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        // If setup ended before the window was made, this deletes a null pointer, which does
        // nothing. The global is cleared afterwards so that it does not keep the address of a
        // deleted window.
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetSliceViewHooks();
        resetScriptState();
        QDir::setCurrent(QDir::tempPath());
    }

    // A QPointer becomes null when the window is destroyed during a test, which keeps TearDown
    // from deleting it twice.
    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    CerebrixZnDoc* doc = nullptr;
    RecordingFeedback feedback;
};

}  // namespace

TEST_F(VoiAnalysisWindowEngine, VoiGlmTableEqualsLeastSquaresPerVoi)
{
    // These are the voxels written to two.voi below, a semicolon between the VOIs; the two must be
    // kept the same. Coordinates are even, so each falls on a whole cell: x 10 gives (10 - 2) / 2
    // = 4.
    const QString vois = "10,10,10,12,10,10;20,14,8,20,16,8,24,16,8";
    QString out;
    ASSERT_TRUE(runPython(kStudy, out, {dir.path(), vois})) << out.toStdString();
    std::vector<std::vector<double>> want;
    for (const QString& l : out.trimmed().split('\n'))
        want.push_back(parseNumbers(l));
    ASSERT_EQ(want.size(), 2u);
    QFile f(dir.filePath("two.voi"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("FileVersion: 3\nCoordsType: CX\nSubjectVOINamingConvention: <VOI>_<SUBJ>\nNrOfVOIs: 2\n"
            "NameOfVOI: FFA\nColorOfVOI: 1 2 3\nNrOfVoxels: 2\n10 10 10\n12 10 10\n"
            "NameOfVOI: PPA\nColorOfVOI: 4 5 6\nNrOfVoxels: 3\n20 14 8\n20 16 8\n24 16 8\nNrOfVOIVTCs: 0\n");
    f.close();
    ASSERT_TRUE(window->loadVOIFile(dir.filePath("two.voi"), false));
    ASSERT_TRUE(doc->linkVTCFileChecked(dir.filePath("S1_run.vtc"), false, 0));

    VoiGlmArguments a;
    a.designFile = dir.filePath("S1_run.sdm");
    a.betaStatistics = true;
    QString info;
    // Row -1 means no VOI is selected. That is accepted here because the third argument turns the
    // selection check off: the table covers the whole list.
    ASSERT_TRUE(checkVoiGlmRequest(a.designFile, -1, false, info));
    const QStringList regions = voiGlmRegionNames(window->voiList);
    ASSERT_EQ(regions, (QStringList{"FFA", "PPA"}));
    // The indices follow list order, which keeps fits[i] beside regions[i] when the table is
    // built.
    std::vector<int> indices;
    for (int i = 0; i < regions.size(); ++i)
        indices.push_back(i);
    std::vector<RegionGlmStore> fits;
    ASSERT_TRUE(window->fitVOIGLMs(doc, a.designFile, indices, voiGlmCallerOptions(a), fits));
    DataTableContents table;
    QString why;
    ASSERT_TRUE(voiGlmTable(regions, fits, true, table, why)) << why.toStdString();
    ASSERT_EQ(table.cells.size(), 8u);   // A and B: the constant is a confound
    // Rows run through the statistics first and the predictors within each: b of A and B, then SE,
    // t and p. The reference script prints its eight numbers in the same order, so row r matches
    // want[i][r].
    EXPECT_EQ(table.rowTitles[0], "1  A  b1");
    EXPECT_EQ(table.rowTitles[7], "8  B  p2");
    // The allowance is relative above 1 and absolute below it. A beta of 30 may differ by about
    // 6e-4, a p value by about 2.1e-5.
    auto near = [](double got, double w) { return std::fabs(got - w) <= 2e-5 * std::max(1.0, std::fabs(w)) + 1e-6; };
    // The indices are swapped between the two sides: the table is stored by row and then VOI, the
    // reference by VOI and then row.
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(near(table.cells[size_t(r)][i].toDouble(), want[size_t(i)][size_t(r)]))
                << r << " " << i << " " << table.cells[size_t(r)][i].toStdString() << " vs " << want[size_t(i)][size_t(r)];

    const QString vgd = vgdFileName(dir.filePath("fits"));
    ASSERT_TRUE(writeVGDFile(vgd, table, a, why)) << why.toStdString();
    QString body;
    ASSERT_TRUE(runPython(kLoad, body, {vgd})) << body.toStdString();
    const std::vector<double> got = parseNumbers(body);
    // Two numbers for the shape, then 8 rows of 2 values. Row 3 of the second VOI is found at 2 +
    // 3 * 2 + 1 = 9.
    ASSERT_EQ(got.size(), 2u + 16u);
    EXPECT_EQ(got[0], 8);
    EXPECT_EQ(got[1], 2);
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(near(got[size_t(2 + r * 2 + i)], want[size_t(i)][size_t(r)])) << r << " " << i;
}

TEST_F(VoiAnalysisWindowEngine, ShowVoxelPutsTheCrossOnEachPeakInBothConventions)
{
    // The three coordinates differ, so a mix-up of axes in the conversion would move the cross to
    // another place.
    doc->acPoint = {16, 12, 10};
    auto* table = new DataTableDlg(window);
    table->setObjectName("DataTableDlg");
    DataTableContents peaks;
    peaks.hasRowLabels = true;
    peaks.columnTitles = {"Peak X", "Peak Y", "Peak Z", "t", "p"};
    peaks.rowTitles = {"FFA", "PPA"};
    peaks.cells = {{"3", "-2", "4", "5.000000", "0.000100"}, {"-5", "6", "-7", "4.000000", "0.001000"}};
    table->setContents(peaks);
    EXPECT_EQ(table->contents().cells, peaks.cells);
    EXPECT_EQ(table->contents().rowTitles, peaks.rowTitles);
    table->SpecialBtn->setText("Show Voxel");
    table->SpecialBtn->show();
    table->doc = doc;
    // The button is wired by hand, and the slot then works from the table's current row and its
    // doc pointer. Both have to be set before a click.
    QObject::connect(table->SpecialBtn, &QPushButton::clicked, table, &DataTableDlg::showClustersPeakVoxel);
    table->show();
    for (const bool radiological : {true, false}) {
        doc->RadiologicalConvention = radiological;
        for (int row = 0; row < 2; ++row) {
            // The current cell's row decides which peak is used; the column plays no part in the
            // expected point.
            table->TableWdg->setCurrentCell(row, 0);
            table->SpecialBtn->click();
            const QStringList& r = peaks.cells[size_t(row)];
            const VoiVoxel want =
                talairachToInternal({r[0].toInt(), r[1].toInt(), r[2].toInt()}, doc->acPoint, radiological);
            EXPECT_EQ(doc->CrossX, float(want.x)) << row;
            EXPECT_EQ(doc->CrossY, float(want.y)) << row;
            EXPECT_EQ(doc->CrossZ, float(want.z)) << row << " " << radiological;
        }
    }
    // A table linked to no document, or a row without numbers, leaves the cross.
    const float x = doc->CrossX;
    // Blanking Peak X leaves row 0 without a full coordinate, so the click must not move the cross
    // from the value just noted.
    table->TableWdg->item(0, 0)->setText("");
    table->TableWdg->setCurrentCell(0, 0);
    table->SpecialBtn->click();
    EXPECT_EQ(doc->CrossX, x);
    table->doc = nullptr;
    table->TableWdg->setCurrentCell(1, 0);
    // The cross is set to 1 by hand and must still read 1 after the click. Row 1 has valid
    // numbers, so it is the missing document alone that stops the jump.
    doc->CrossX = 1.0f;
    table->SpecialBtn->click();
    EXPECT_EQ(doc->CrossX, 1.0f);
}
