// Time-course windows from the slice view offscreen: Control-click on a VMR
// with a linked VTC (written by a Python writer) shows the clicked voxel's
// time course as numpy reads it, Shift-click adds a curve, Control-click
// replaces the last one, Control-Shift-click opens a window below the
// previous one; the same from the file on disk, a missing file that keeps
// the link, the box margin; the voxel report in the order z, x, y with the
// VOI under the mouse; two rectangles on a functional project.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "scripting/script_state.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/region_time_course.h"
#include "views/slice/slice_view_globals.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The three extents differ, so swapped axes lead to another voxel. kVolumes has to equal n in the
// writer below, and the writer's box has to fit into these extents.
constexpr int kX = 32, kY = 24, kZ = 20, kVolumes = 23;

// VTC over box x 2..30, y 2..22, z 2..18 at resolution 2 (document axes, the
// file's header pairs in the same order), samples over the whole 16-bit range.
const char* kWriter = R"PY(
import struct, sys
import numpy as np
path = sys.argv[1]
nx, ny, nz, n, r = 14, 10, 8, 23, 2
rng = np.random.default_rng(9)
data = rng.integers(0, 65536, size=(nz, ny, nx, n), dtype=np.uint32).astype(np.uint16)
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8H', n, r, 2, 2 + nx * r, 2, 2 + ny * r, 2, 2 + nz * r)
head += struct.pack('<Hfff2H', 1, 2000.0, 2.5, 1.25, 10, 0)
with open(path, 'wb') as f:
    f.write(head)
    f.write(data.astype('<u2').tobytes())
d = data.view(np.int16)
for x, y, z in [(10, 9, 8), (20, 9, 8), (6, 9, 8)]:
    ix, iy, iz = (int(np.floor((v - 2) / r + 0.5)) for v in (x, y, z))
    print(' '.join(str(v) for v in d[iz, iy, ix]))
)PY";

// Opens a phantom volume with a linked VTC in a window of its own for each test. The helpers click
// on voxels of the sagittal plane and compare the curves that appear with the rows printed by the
// Python writer.
class SliceTimeCoursesTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        // Comes before the window is made, since every test here needs the file from the writer.
        // TearDown still runs after a skip, which is why it checks for the window.
        SKIP_WITHOUT_PYTHON("numpy");
        closingCX = false;
        // Input flags, hooks and quadrant arrangement are globals shared with other tests, so they
        // are set to a known state before the view is created.
        resetInputFlags();
        resetSliceViewHooks();
        g_3DToolsQuadrantArrangement2 = false;
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        ASSERT_TRUE(dir.isValid());
        VmrFileRecord rec;
        rec.dimX = kX;
        rec.dimY = kY;
        rec.dimZ = kZ;
        // A constant volume: any voxel the report test points at has intensity 60.
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        const QString path = dir.filePath(QStringLiteral("phantom.vmr"));
        QString why;
        ASSERT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        vtcPath = dir.filePath(QStringLiteral("run.vtc"));
        // The writer creates the file and prints the time courses of (10, 9, 8), (20, 9, 8) and
        // (6, 9, 8). For x = 10 the sample column is floor((10 - 2) / 2 + 0.5) = 4. The samples
        // are printed as signed 16-bit numbers, so stored values above 32767 are expected as
        // negative ones.
        expected = referenceLines(QString::fromLatin1(kWriter), {vtcPath});
        ASSERT_EQ(expected.size(), 3u);
        doc = window->openFile(path, false);
        ASSERT_NE(doc, nullptr);
        // The volume has to be open first, because the link is kept in its document.
        ASSERT_TRUE(doc->linkVTCFileChecked(vtcPath, true, 0));
        ASSERT_EQ(doc->VTCNrOfVolumes, kVolumes);
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        ASSERT_NE(w, nullptr);
        view = w->view;
        doc->CrossX = 7;
        doc->CrossY = 9;
        // The sagittal plane shows z = 8, the z of the three voxels the writer prints, so a click
        // needs just x and y.
        doc->CrossZ = 8;
        view->slotDocumentChangedUpdate();
        // Twice the picture size gives two widget pixels a voxel.
        view->resize(pictureSize(view->sliceLayout()) * 2);
    }
    void TearDown() override
    {
        // No window exists when SetUp skipped the test.
        if (window)
            delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetInputFlags();
        resetSliceViewHooks();
        resetScriptState();
    }
    // Press on voxel (x, y) of the sagittal plane (z from the cross).
    void clickSagittal(int x, int y, Qt::KeyboardModifiers mods)
    {
        // Goes from voxel to picture point to widget pixel, the reverse of what the view does with
        // the click. Voxel (10, 9) is at picture point (10, 13), as 24 rows are centred in a
        // quadrant of 32 with 4 free rows above; at scale 2 the click lands on (20, 26).
        const QPointF p = picturePointOfVoxel(view->sliceLayout(), 0, 0, VoxelPoint{float(x), float(y), doc->CrossZ}) *
                          view->currentScale();
        QTest::mouseClick(view, Qt::LeftButton, mods, QPoint(roundPixel(float(p.x())), roundPixel(float(p.y()))));
    }
    QList<TimeCoursePlotDlg*> windows() const
    {
        QList<TimeCoursePlotDlg*> out;
        // The document holds guarded pointers, so a closed window leaves a null entry. The cast
        // returns null for it and the entry is passed over.
        for (const QPointer<QObject>& w : doc->TimeCourseWindows)
            if (auto* p = qobject_cast<TimeCoursePlotDlg*>(w.data()))
                out.append(p);
        return out;
    }
    void expectCurve(const TimeCoursePlotDlg* w, int curve, const std::vector<double>& values)
    {
        // Fatal, so that the loop does not ask for time points the window does not have.
        ASSERT_EQ(w->nrOfTimePoints, kVolumes);
        for (int t = 0; t < kVolumes; ++t)
            EXPECT_EQ(w->getTCValue(curve, t), float(values[size_t(t)])) << "curve " << curve << " t " << t;
    }

    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    QString vtcPath;
    // One row for each voxel the writer prints, in the order of its list; the tests pick rows by
    // index.
    std::vector<std::vector<double>> expected;
    // The document and the view belong to the window and are gone once TearDown has deleted it.
    CerebrixZnDoc* doc = nullptr;
    CerebrixZnView* view = nullptr;
    // As a member it is constructed before SetUp runs, so messages from opening and linking are
    // recorded too.
    RecordingFeedback rec;
};

}  // namespace

// Follows four clicks in a row, where each depends on the windows and curves left by the one
// before. The voxels are those of the writer's rows 0, 1, 2 and again 0.
TEST_F(SliceTimeCoursesTest, CtrlClickShowsShiftClickAddsCtrlClickReplaces)
{
    doc->volumeMapsOverlaid = true;   // no maps: the voxel alone
    clickSagittal(10, 9, Qt::ControlModifier);
    ASSERT_EQ(windows().size(), 1);
    TimeCoursePlotDlg* first = windows().first();
    EXPECT_FALSE(doc->volumeMapsOverlaid);
    EXPECT_EQ(first->nrOfCurves, 1);
    expectCurve(first, 0, expected[0]);
    EXPECT_EQ(first->voxelCounts[0], 1);
    // Centre relative to the AC point (128): z, x, y.
    EXPECT_EQ(first->regionX1[0], 120);
    EXPECT_EQ(first->regionX2[0], 118);
    EXPECT_EQ(first->regionY1[0], 119);
    EXPECT_EQ(first->windowNumberText, QStringLiteral("1"));

    clickSagittal(20, 9, Qt::ShiftModifier);
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(first->nrOfCurves, 2);
    expectCurve(first, 1, expected[1]);

    // Replaces the curve added last, so curve 0 keeps the first voxel while curve 1 changes from
    // row 1 to row 2.
    clickSagittal(6, 9, Qt::ControlModifier);
    EXPECT_EQ(first->nrOfCurves, 2);
    expectCurve(first, 0, expected[0]);
    expectCurve(first, 1, expected[2]);
    // The request flags are cleared after the click; if they stayed set, the next click would
    // inherit the modifiers of this one.
    EXPECT_FALSE(doc->tcNewWindow || doc->tcAddCurve);

    clickSagittal(10, 9, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(windows().size(), 2);
    TimeCoursePlotDlg* second = windows().last();
    expectCurve(second, 0, expected[0]);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The new window goes to the left edge and below the frame of the first one, but its corner
    // stays at least 50 pixels from the right and lower screen edges. On a screen 800 pixels wide
    // x is at most 750.
    EXPECT_EQ(second->pos().x(), std::min(first->pos().x(), screen.width() - 50));
    EXPECT_EQ(second->pos().y(), std::min(first->pos().y() + first->frameGeometry().height(), screen.height() - 50));
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(SliceTimeCoursesTest, DiskDataEqualMemoryAndAMissingFileKeepsTheLink)
{
    // With the samples in memory gone and the link still set, the click has to read the file; the
    // curve must be the same as from memory.
    doc->VTCData.clear();
    doc->VTCLinked = true;
    clickSagittal(10, 9, Qt::ControlModifier);
    ASSERT_EQ(windows().size(), 1);
    expectCurve(windows().first(), 0, expected[0]);

    ASSERT_TRUE(QFile::rename(vtcPath, vtcPath + QStringLiteral(".moved")));
    // Shift would add a second curve. The failed read reports the path and leaves the window with
    // the one curve it had.
    clickSagittal(20, 9, Qt::ShiftModifier);
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(vtcPath));
    // The link survives the failure, so the document still refers to the file after it has been
    // moved away.
    EXPECT_TRUE(doc->VTCLinked);
    EXPECT_EQ(windows().first()->nrOfCurves, 1);
}

TEST_F(SliceTimeCoursesTest, BoxMarginDecidesWhetherACurveShows)
{
    // The box starts at x = 2: x 2 and 3 lie in the margin, 4 is inside.
    for (int x : {2, 3}) {
        // By the writer's rounding x = 3 and x = 4 both belong to sample column 1, yet just the
        // second shows a curve. The margin is thus a matter of the voxel coordinate, not of the
        // sample index.
        clickSagittal(x, 9, Qt::ControlModifier);
        EXPECT_TRUE(windows().isEmpty()) << x;
    }
    clickSagittal(4, 9, Qt::ControlModifier);
    EXPECT_EQ(windows().size(), 1);
}

// Puts the mouse on the single voxel of a region and reads the status line, whose axis names
// differ from those of the document: x shows the document's z, y its x and z its y.
TEST_F(SliceTimeCoursesTest, VoxelReportNamesAxesZXYAndTheVOI)
{
    VoiList list;
    list.voiNames = {QStringLiteral("motor")};
    // The list describes regions through parallel arrays: name, number of voxels and first voxel,
    // with the coordinates of all voxels in one flat array of triples.
    list.nrOfVOIs = 1;
    list.voiNrOfVoxels = {1};
    list.voiFirstVoxel = {0};
    list.voiVoxels = {20, 4, 8};
    // The hook refers to the local list, so it must not be called after this test; TearDown resets
    // it.
    g_SliceViewHooks.voiList = [&list]() { return &list; };
    doc->voiOverlay.assign(size_t(kX * kY * kZ), 255);
    int cx = -1, cy = -1, cz = -1;
    ASSERT_TRUE(view->addVOIToVMROverlay(QStringLiteral("motor"), cx, cy, cz));
    // With a single voxel the returned position can be no other than the voxel itself.
    EXPECT_EQ(std::make_tuple(cx, cy, cz), std::make_tuple(20, 4, 8));
    doc->showVOIOverlay = true;
    if (QTabWidget* tabs = window->sideBarTabs())
        tabs->setCurrentIndex(0);
    // The voxel has z = 8 like the cross, so it is visible on the sagittal plane in the upper left
    // tile.
    const QPointF p = picturePointOfVoxel(view->sliceLayout(), 0, 0, VoxelPoint{20, 4, 8}) * view->currentScale();
    const QPointF at(roundPixel(float(p.x())), roundPixel(float(p.y())));
    // A move without buttons: the mouse passes over the voxel and nothing is pressed or dragged.
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    ASSERT_FALSE(rec.statusTexts.isEmpty());
    EXPECT_EQ(rec.statusTexts.last(), QStringLiteral("  Voxel:  x = 8 y = 20 z = 4  Intensity = 60  VOI: motor"));
}

// Draws two rectangles on the same slice, the second with Shift at release, and checks the
// averaged curves and the stored bounds.
TEST_F(SliceTimeCoursesTest, TwoRectanglesOnAFunctionalProject)
{
    QFile script(testSourcePath(QStringLiteral("tests/document/data/project_with_data.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QTemporaryDir fmrDir;
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(script.readAll()), out, {fmrDir.path(), "fmr", "2"})) << out.toStdString();
    CerebrixZnDoc* fmr = window->openFile(fmrDir.filePath(QStringLiteral("run.fmr")), false);
    ASSERT_NE(fmr, nullptr);
    auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(w, nullptr);
    CerebrixZnView* v = w->view;
    // Mosaic of 2 x 2 tiles of 5 x 2 pixels; 20 widget pixels a picture pixel.
    v->resize(200, 80);
    // Five pixels into a block of 20, so rounding cannot move the point into a neighbouring
    // picture pixel. Picture pixel (4, 1) becomes (85, 25).
    auto at = [](int px, int py) { return QPoint(px * 20 + 5, py * 20 + 5); };
    // Shift is set through the global flag between move and release. The mouse events themselves
    // carry no modifier, so the flag decides whether the curve is added.
    auto drag = [&](QPoint from, QPoint to, bool shiftAtRelease) {
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), v->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        g_ShiftKey = shiftAtRelease;
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, to);
    };
    // Sample (volume t, slice 0, row 0, column c) = 100 t + c.
    drag(at(1, 0), at(4, 1), false);   // columns 1..3 of row 0
    // Collected from the functional project's own document; the helper of the fixture lists the
    // windows of the phantom volume.
    QList<TimeCoursePlotDlg*> plots;
    for (const QPointer<QObject>& p : fmr->TimeCourseWindows)
        if (auto* plot = qobject_cast<TimeCoursePlotDlg*>(p.data()))
            plots.append(plot);
    ASSERT_EQ(plots.size(), 1);
    TimeCoursePlotDlg* plot = plots.first();
    drag(at(3, 0), at(0, 1), true);    // drawn backwards: columns 0..2, added
    ASSERT_EQ(plot->nrOfCurves, 2);
    ASSERT_EQ(plot->nrOfTimePoints, 4);
    // A curve is the mean over its rectangle. Columns 1, 2 and 3 give 100 t + 2 and columns 0, 1
    // and 2 give 100 t + 1, so a column too many or too few changes the value.
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(plot->getTCValue(0, t), float(100 * t + 2));
        EXPECT_EQ(plot->getTCValue(1, t), float(100 * t + 1));
    }
    EXPECT_EQ(plot->voxelCounts[0], 3);
    // Regions on slices count from 1, so slice index 0 is stored as 1.
    EXPECT_EQ(plot->regionIndices[1], 1);
    // Bounds count from 1 and the upper one lies one past the end: columns 1..3 are stored as 2
    // and 5, row 0 as 1 and 2.
    EXPECT_EQ(std::make_tuple(plot->regionX1[0], plot->regionX2[0], plot->regionY1[0], plot->regionY2[0]),
              std::make_tuple(2, 5, 1, 2));
    EXPECT_EQ(plot->roiPixelsX, (std::vector<int>{1, 2, 3}));
}

TEST_F(SliceTimeCoursesTest, HooksGetThePressedVoxelAndUnsetOnesDoNothing)
{
    const QPointF p = picturePointOfVoxel(view->sliceLayout(), 0, 0, VoxelPoint{12, 5, 8}) * view->currentScale();
    // The slots take the voxel from the stored mouse position, so no mouse event is needed.
    view->mousePos = QPoint(roundPixel(float(p.x())), roundPixel(float(p.y())));
    // The first round runs with the hooks as SetUp reset them; the four slots have to return
    // without calling anything.
    view->slotSelectFibersFromVoxel();
    view->slotSpecifyMatchingPoint();
    view->slotTrackFibersFromCrossPosition();
    view->slotTrackFibersFromVOIs();
    // Values that no hook call can deliver here, so an uncalled hook shows up in the comparison.
    std::tuple<int, int, int> voxel{-1, -1, -1};
    int targetRow = -1;
    g_SliceViewHooks.selectFibersFromVoxel = [&](QObject*, int x, int y, int z) { voxel = {x, y, z}; };
    g_SliceViewHooks.specifyMatchingPoint = [&](QObject*, bool target) { targetRow = target ? 1 : 0; };
    view->slotSelectFibersFromVoxel();
    view->slotSpecifyMatchingPoint();
    EXPECT_EQ(voxel, std::make_tuple(12, 5, 8));
    // The mouse is on the upper row of planes, so the hook is told that the point is not on the
    // target.
    EXPECT_EQ(targetRow, 0);
    // Without a VOI list nothing is written and the outputs stay.
    int cx = -3, cy = -3, cz = -3;
    EXPECT_FALSE(view->addVOIToVMROverlay(QStringLiteral("any"), cx, cy, cz));
    EXPECT_EQ(cx, -3);
    EXPECT_TRUE(doc->voiOverlay.empty());
}
