// Keys and mouse of the slice view offscreen: the cross follows clicks to the
// voxel the geometry helper maps, keys move and clamp it and switch the
// display, Control + right press enlarges one plane, the brush paints its
// footprint and marks the document modified.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "scripting/script_state.h"
#include "tests/support/temp_settings.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Asymmetric phantom so that swapped axes show.
constexpr int kX = 32, kY = 24, kZ = 20;

// Each test gets its own main window with one freshly written phantom volume open in it, and the
// tests work on the document and view taken from that window. Input state sits partly in globals
// (g_CtrlKey, g_ShiftKey, g_linkCrossAcrossVMRs), which outlive a test, so SetUp and TearDown both
// reset them.
class SliceViewInputTest : public TemporarySettingsSuite
{
protected:
    // A failed ASSERT leaves SetUp early; the test body is then skipped but TearDown still runs,
    // so TearDown has to cope with a half-built fixture.
    void SetUp() override
    {
        closingCX = false;
        resetInputFlags();
        g_3DToolsQuadrantArrangement2 = false;
        g_linkCrossAcrossVMRs = false;
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->resize(1400, 1000);
        window->preferSingleMaximizedDocumentMode = false;
        window->show();
        ASSERT_TRUE(dir.isValid());
        // This local hides the member rec, which the tests read for recorded feedback.
        VmrFileRecord rec;
        rec.dimX = kX;
        rec.dimY = kY;
        rec.dimZ = kZ;
        // One uniform value, so that a test can count painted voxels exactly: whatever differs
        // from 60 was written by the test or by the code under test.
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        const QString path = dir.filePath(QStringLiteral("phantom.vmr"));
        QString why;
        ASSERT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        doc = window->openFile(path, false);
        ASSERT_NE(doc, nullptr);
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        ASSERT_NE(w, nullptr);
        view = w->view;
        ASSERT_NE(view, nullptr);
        // Three different coordinates, so that a mix-up of two axes changes the result.
        doc->CrossX = 7;
        doc->CrossY = 9;
        doc->CrossZ = 5;
        // The cross fields are written directly, which by itself tells the view nothing; this call
        // does.
        view->slotDocumentChangedUpdate();
        // Twice the picture size, so that a picture pixel covers more than one widget pixel and a
        // rounded widget point still falls on the intended voxel.
        view->resize(pictureSize(view->sliceLayout()) * 2);
    }
    void TearDown() override
    {
        // If SetUp stopped before creating the window, the pointer is null and the delete does
        // nothing. The temporary folder is a member and so goes only after this, once the window
        // that opened files from it is gone.
        delete window.data();
        pCXZNMainWnd = nullptr;
        closingCX = false;
        resetInputFlags();
        g_linkCrossAcrossVMRs = false;
        resetScriptState();
    }
    // Modifiers travel in the globals; the events themselves carry NoModifier. The release event
    // matters as much as the press, because handling it clears the flags again, so a caller has to
    // ask for Control or Shift on each call. sendEvent is synchronous, so the effect can be
    // checked on return.
    void key(int k, bool ctrl = false, bool shift = false)
    {
        g_CtrlKey = ctrl;
        g_ShiftKey = shift;
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }
    // Widget point of a voxel in a tile at the view's scale (the mapping
    // rounds to the nearest picture pixel).
    QPoint pointOf(int column, int row, VoxelPoint v) const
    {
        const QPointF p = picturePointOfVoxel(view->sliceLayout(), column, row, v) * view->currentScale();
        return QPoint(roundPixel(float(p.x())), roundPixel(float(p.y())));
    }
    // The cross is stored as float; the casts truncate, which loses nothing for the whole voxel
    // positions used here.
    std::tuple<int, int, int> cross() const { return {int(doc->CrossX), int(doc->CrossY), int(doc->CrossZ)}; }
    // A functional project of 3 slices x 2 volumes of 4 x 4 pixels, shown as 2 rows of 4 tiles.
    MDIWindow* functionalMosaicWindow()
    {
        // The document is filled in by hand and has no data files. Images are numbered volume by
        // volume, image = volume x 3 + slice (from 0), so image 4 is volume 1, slice 1. The
        // picture is 16 x 8 pixels, and tiles 6 and 7 have no image.
        MDIWindow* w = window->newMDIWindow(true);
        CerebrixZnDoc* fmr = w->doc;
        fmr->TypeExtension = QStringLiteral(".fmr");
        fmr->ResolutionX = fmr->ResolutionY = 4;
        fmr->NrOfSlices = 3;
        fmr->NrOfVolumes = 2;
        fmr->NrOfImages = 6;
        fmr->LayoutNRows = 2;
        fmr->LayoutNColumns = 4;
        return w;
    }

    // Becomes null by itself if the window is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<CerebrixZn> window;
    QTemporaryDir dir;
    CerebrixZnDoc* doc = nullptr;
    // Not owned here. key() and pointOf() work on whatever view this points to, so a test can aim
    // them at another window by reassigning it.
    CerebrixZnView* view = nullptr;
    // Collects what the program reports: statusTexts holds the status lines in order, infoPage the
    // text of the info page.
    RecordingFeedback rec;
};

}  // namespace

TEST_F(SliceViewInputTest, ClickMovesTheCrossToTheMappedVoxel)
{
    // Each plane keeps the coordinate across it from the cross.
    struct Case {
        // Tile (0, 0) holds z fixed, (1, 0) holds x and (0, 1) holds y, so a click supplies the
        // other two coordinates.
        int column, row;
        VoxelPoint target;
        std::tuple<int, int, int> expected;
    } cases[] = {
        {0, 0, {20, 4, 5}, {20, 4, 5}},
        {1, 0, {20, 15, 12}, {20, 15, 12}},
        {0, 1, {3, 15, 12}, {3, 15, 12}},
    };
    for (const Case& c : cases) {
        // The plane drawn through the current cross must hold the target.
        doc->CrossX = c.target.x;
        doc->CrossY = c.target.y;
        doc->CrossZ = c.target.z;
        view->slotDocumentChangedUpdate();
        const QPoint p = pointOf(c.column, c.row, c.target);
        // Only the coordinate across the plane is put back afterwards, so the click itself must
        // supply the other two. In the second case the cross starts at (20, 0, 0) and has to reach
        // (20, 15, 12).
        doc->CrossX = doc->CrossY = doc->CrossZ = 0;
        if (c.column == 0 && c.row == 0)
            doc->CrossZ = c.target.z;
        else if (c.column == 1)
            doc->CrossX = c.target.x;
        else
            doc->CrossY = c.target.y;
        // The helper takes no point as argument and works from this stored position, so it has to
        // be set before the call.
        view->mousePos = p;
        int x = 0, y = 0, z = 0, col = 0, row = 0;
        ASSERT_TRUE(view->getXYZCoordsFromMousePosVMR(x, y, z, col, row));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
        // The click is checked twice: against the geometry helper, and below against literal
        // values, so an error shared by click and helper still shows.
        EXPECT_EQ(cross(), std::make_tuple(x, y, z)) << "tile " << c.column << "," << c.row;
        EXPECT_EQ(cross(), c.expected) << "tile " << c.column << "," << c.row;
    }
    // Moving the cross is navigation and must not mark the document as changed.
    EXPECT_FALSE(doc->isModified());
}

TEST_F(SliceViewInputTest, KeysMoveAndClampTheCross)
{
    // Up and Down step y, Left and Right step z, and with Shift, Up and Down step x. At an edge
    // the cross stays put: y 23, z 0 and 19, x 0 and 31 do not move further.
    struct Case {
        int key;
        bool shift;
        std::tuple<int, int, int> from, to;
    } cases[] = {
        {Qt::Key_Up, false, {7, 9, 5}, {7, 8, 5}},
        {Qt::Key_Down, false, {7, kY - 1, 5}, {7, kY - 1, 5}},
        {Qt::Key_Left, false, {7, 9, 0}, {7, 9, 0}},
        {Qt::Key_Right, false, {7, 9, 5}, {7, 9, 6}},
        {Qt::Key_Right, false, {7, 9, kZ - 1}, {7, 9, kZ - 1}},
        {Qt::Key_Up, true, {0, 9, 5}, {0, 9, 5}},
        {Qt::Key_Down, true, {7, 9, 5}, {8, 9, 5}},
        {Qt::Key_Down, true, {kX - 1, 9, 5}, {kX - 1, 9, 5}},
    };
    for (const Case& c : cases) {
        doc->CrossX = float(std::get<0>(c.from));
        doc->CrossY = float(std::get<1>(c.from));
        doc->CrossZ = float(std::get<2>(c.from));
        // The plain entries also show that Shift from an earlier case does not linger.
        key(c.key, false, c.shift);
        EXPECT_EQ(cross(), c.to) << "key " << c.key << " shift " << c.shift;
        EXPECT_FALSE(g_CtrlKey || g_ShiftKey || g_AltKey);   // every release clears them
    }
}

TEST_F(SliceViewInputTest, OpacityAndTransparencyStepInSinglePrecision)
{
    // Less than a full step below the top: the result must be exactly 1, not a value beyond it.
    doc->mapOpacity = 0.95f;
    key(Qt::Key_Up, true);
    EXPECT_EQ(doc->mapOpacity, 1.0f);
    doc->markOpacity = 0.0f;
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Up, true, true);
    // Three steps of 0.1 add up with rounding, so this compares approximately, while the clamped
    // value above is compared exactly.
    EXPECT_FLOAT_EQ(doc->markOpacity, 0.3f);

    // With the transparent display on, the same Control + Up acts on blendFactor instead of
    // mapOpacity. It steps by 0.2 and wraps: 0.8, 1, then 0.
    doc->transparentDisplay = true;
    doc->blendFactor = 0.8f;
    key(Qt::Key_Up, true);
    EXPECT_EQ(doc->blendFactor, 1.0f);
    key(Qt::Key_Up, true);
    EXPECT_EQ(doc->blendFactor, 0.0f);
    doc->blendFactor = 0.6f;
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Down, true);
        seen.push_back(doc->blendFactor);
    }
    EXPECT_FLOAT_EQ(seen[0], 0.4f);
    EXPECT_FLOAT_EQ(seen[1], 0.2f);
    // In single precision, 0.6 less three steps of 0.2 leaves a tiny positive remainder instead of
    // 0. The wrap to 1 therefore comes on the fourth press, not the third; arithmetic in double or
    // a tolerance around 0 could change this sequence.
    EXPECT_GT(seen[2], 0.0f);
    EXPECT_LT(seen[2], 1e-6f);
    EXPECT_EQ(seen[3], 1.0f);
    // Control + Right jumps between the two ends, 1 to 0 and back.
    key(Qt::Key_Right, true);
    EXPECT_EQ(doc->blendFactor, 0.0f);
    key(Qt::Key_Right, true);
    EXPECT_EQ(doc->blendFactor, 1.0f);
}

TEST_F(SliceViewInputTest, DisplaySwitchesAndPlaneCycle)
{
    // The starting values are remembered, so the toggles are tested without relying on the
    // defaults.
    const bool cross0 = doc->showCross, inverted0 = doc->invertedDisplay;
    key(Qt::Key_A);
    key(Qt::Key_I);
    EXPECT_NE(doc->showCross, cross0);
    EXPECT_NE(doc->invertedDisplay, inverted0);
    // No secondary volume: F9 and F12 reset.
    doc->ShowSecondaryVMR = true;
    doc->SecondaryBlendMode = 2;
    key(Qt::Key_F9);
    EXPECT_FALSE(doc->ShowSecondaryVMR);
    EXPECT_EQ(doc->SecondaryBlendMode, 0);
    doc->transparentDisplay = true;
    key(Qt::Key_F12);
    EXPECT_FALSE(doc->transparentDisplay);
    // F12 also puts the blend factor back to 0.6; the tests of the steps above left other values
    // in documents of their own.
    EXPECT_EQ(doc->blendFactor, 0.6f);

    // Switched on first so that the loop can prove Control + T turns it off. The cycle runs
    // sagittal, coronal, transversal and then none, with at most one flag set at a time.
    view->twoRowLayout = true;
    const std::array<bool, 3> expected[4] = {{true, false, false}, {false, true, false}, {false, false, true},
                                             {false, false, false}};
    for (const auto& e : expected) {
        key(Qt::Key_T, true);
        EXPECT_EQ((std::array<bool, 3>{view->showSagittalOnly, view->showCoronalOnly, view->showTransversalOnly}),
                  e);
        EXPECT_FALSE(view->twoRowLayout);
    }
    key(Qt::Key_G, true);
    EXPECT_TRUE(view->showFourthQuadrantOnly);
}

// F5 (target volume) and F8 (secondary volume) switch off without a
// secondary volume and toggle with one; the title marks the secondary as
// shown ("->") or not ("<-").
TEST_F(SliceViewInputTest, SecondaryDisplaySwitches)
{
    struct Case {
        int key;
        // A pointer to member lets one loop check both keys, each against its own flag.
        bool CerebrixZnDoc::*flag;
    };
    const Case cases[] = {{Qt::Key_F5, &CerebrixZnDoc::showTargetVolume}, {Qt::Key_F8, &CerebrixZnDoc::ShowSecondaryVMR}};
    for (const Case& c : cases) {
        // Set on beforehand: without a secondary volume the key has to force the flag off, and a
        // flag that was already off would prove nothing.
        doc->*c.flag = true;
        key(c.key);
        EXPECT_FALSE(doc->*c.flag) << "no secondary volume, key " << c.key;
    }
    // Sized like the primary volume, voxel for voxel, with the matching number of slices.
    doc->SecondaryVMRData.assign(doc->VMRData.size(), 30);
    doc->SecondaryDimZ = kZ;
    doc->SecondaryVMRName = QStringLiteral("second.vmr");
    doc->SecondaryBlendMode = 0;
    for (const Case& c : cases) {
        // Both flags start off, so a key that switched the other key's flag would fail its own
        // check.
        doc->showTargetVolume = doc->ShowSecondaryVMR = false;
        key(c.key);
        EXPECT_TRUE(doc->*c.flag) << "key " << c.key;
        key(c.key);
        EXPECT_FALSE(doc->*c.flag) << "key " << c.key;
    }
    // The title starts with a space before the document name. The loop left the secondary hidden,
    // so the first F8 gives the shown arrow and the second the hidden one.
    const QString name = QLatin1Char(' ') + doc->DocumentName;
    key(Qt::Key_F8);
    EXPECT_EQ(view->parentWidget()->windowTitle(), name + QStringLiteral("  ->  second.vmr"));
    key(Qt::Key_F8);
    EXPECT_EQ(view->parentWidget()->windowTitle(), name + QStringLiteral("  <-  second.vmr"));
}

TEST_F(SliceViewInputTest, ControlRightPressEnlargesThePlaneUnderTheMouse)
{
    // Computed before the press, because the press changes the layout that the mapping reads.
    const QPoint coronal = pointOf(1, 0, VoxelPoint{7, 9, 5});
    g_CtrlKey = true;
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, coronal);
    QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, coronal);
    EXPECT_TRUE(view->showCoronalOnly);
    EXPECT_EQ(view->zoomedSingleSlice, 1);
    // Set again so that the second press does not depend on what the first click did to the flag.
    // This press restores all planes, and -1 stands for no plane enlarged.
    g_CtrlKey = true;
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_FALSE(view->showCoronalOnly || view->showSagittalOnly || view->showTransversalOnly);
    EXPECT_EQ(view->zoomedSingleSlice, -1);
}

TEST_F(SliceViewInputTest, BrushFootprintsAndTheModifiedMark)
{
    QSettings().setValue(QStringLiteral("VMRMouseDrawingRequiresCtrl"), true);
    doc->drawWithMouse = true;
    doc->drawValue = 240;
    // Sagittal tile: x and y in the plane, z across.
    struct Case {
        // A footprint holds size x size voxels in 2D and size cubed in 3D, so size 3 gives 9 or
        // 27. An even size cannot be centred and reaches one voxel further down: size 4 around 16
        // covers 14 to 17.
        int size;
        bool in2D;
        int count;
        int lo, hi;   // range along x around 16
    } cases[] = {{1, true, 1, 16, 16}, {3, true, 9, 15, 17}, {4, true, 16, 14, 17}, {3, false, 27, 15, 17}};
    for (const Case& c : cases) {
        // Wiped for each case, so that the count covers this case's stroke alone; the modified
        // mark is cleared for the same reason.
        std::fill(doc->VMRData.begin(), doc->VMRData.end(), 60);
        doc->setModifiedFlag(false);
        doc->drawBrushSize = c.size;
        doc->drawIn2D = c.in2D;
        doc->CrossZ = 5;
        view->slotDocumentChangedUpdate();
        const QPoint p = pointOf(0, 0, VoxelPoint{16, 12, 5});
        // Without Control nothing is painted, the cross still moves.
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(std::count(doc->VMRData.begin(), doc->VMRData.end(), 240), 0);
        // Control is given both as the global flag and as the event's modifier. No key release
        // follows a mouse click here, so the flag is cleared by hand.
        g_CtrlKey = true;
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, p);
        g_CtrlKey = false;
        EXPECT_EQ(std::count(doc->VMRData.begin(), doc->VMRData.end(), 240), c.count) << "size " << c.size;
        // Voxels are stored with x running fastest, then y, then z: (16, 12, 5) is at (5 x 24 +
        // 12) x 32 + 16 = 4240.
        auto at = [&](int x, int y, int z) { return doc->VMRData[size_t((z * kY + y) * kX + x)]; };
        EXPECT_EQ(at(c.lo, 12, 5), 240);
        EXPECT_EQ(at(c.hi, 12, 5), 240);
        // The neighbours just outside the range keep 60, which pins the position of the footprint
        // as well as its size.
        EXPECT_EQ(at(c.lo - 1, 12, 5), 60);
        EXPECT_EQ(at(c.hi + 1, 12, 5), 60);
        EXPECT_TRUE(doc->isModified());
    }
}

TEST_F(SliceViewInputTest, BrushOnTheRenderingCentresOnThePixelUnderTheMouse)
{
    // With this setting off, a plain click without Control paints.
    QSettings().setValue(QStringLiteral("VMRMouseDrawingRequiresCtrl"), false);
    doc->drawWithMouse = true;
    doc->drawValue = 200;
    doc->drawBrushSize = 3;
    // Rendering pixel (u, v) shows voxel (u + 5, v - 3, 3) in a block of pixels.
    const int n = largestDimension(view->sliceLayout());
    // The tables have one entry per rendering pixel, in rows of n, giving the voxel seen there.
    // Different offsets for x and y make swapped axes visible: pixel (12, 10) stands for voxel
    // (17, 7, 3).
    doc->renderTables.reset(n);
    for (int v = 8; v < 16; ++v)
        for (int u = 8; u < 16; ++u) {
            const size_t i = size_t(v * n + u);
            doc->renderTables.renderX[i] = std::uint16_t(u + 5);
            doc->renderTables.renderY[i] = std::uint16_t(v - 3);
            doc->renderTables.renderZ[i] = 3;
        }
    view->renderBuffer = QImage(n, n, QImage::Format_RGB32);
    view->renderBuffer.fill(qRgb(1, 2, 3));
    view->volumeRendered = true;
    view->slotDocumentChangedUpdate();
    // Rendering quadrant: lower right with the default arrangement.
    const float s = view->currentScale();
    // Picture pixel (n + 11, n + 11) is rendering pixel (11, 11), since the quadrant starts at n
    // both ways. A brush of size 3 then covers pixels 10 to 12, well inside the filled block of 8
    // to 15.
    const QPoint p(roundPixel((n + 11) * s), roundPixel((n + 11) * s));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
    // Each of the 3 x 3 pixels looks up a different voxel, hence nine painted voxels, all in slice
    // z = 3.
    EXPECT_EQ(std::count(doc->VMRData.begin(), doc->VMRData.end(), 200), 9);
    auto at = [&](int x, int y, int z) { return doc->VMRData[size_t((z * kY + y) * kX + x)]; };
    for (int u = 10; u <= 12; ++u)
        for (int v = 10; v <= 12; ++v)
            EXPECT_EQ(at(u + 5, v - 3, 3), 200) << u << "," << v;
    EXPECT_EQ(cross(), std::make_tuple(17, 9, 3));   // the last pixel looked up
    EXPECT_TRUE(doc->isModified());
}

TEST_F(SliceViewInputTest, MoveReportsTheVoxelInTheOrderZXY)
{
    // A value found nowhere else in the volume, so the reported intensity proves which voxel was
    // read.
    doc->VMRData[size_t((12 * kY + 15) * kX + 20)] = 211;
    // Tile (1, 0) takes x from the cross, so the cross has to lie in the plane of the target.
    doc->CrossX = 20;
    const QPoint p = pointOf(1, 0, VoxelPoint{20, 15, 12});
    rec.statusTexts.clear();
    QTest::mouseMove(view, p);
    ASSERT_FALSE(rec.statusTexts.isEmpty());
    // The labels do not follow the storage axes: the reported x is the stored z, y is x and z is
    // y, so voxel (20, 15, 12) reads 12, 20, 15.
    EXPECT_EQ(rec.statusTexts.last(), QStringLiteral("  Voxel:  x = 12 y = 20 z = 15  Intensity = 211"));
    // With Control held the last report stays.
    rec.statusTexts.clear();
    // Built by hand because QTest::mouseMove takes no modifiers. Control comes from the event
    // here, not from g_CtrlKey.
    QMouseEvent move(QEvent::MouseMove, QPointF(pointOf(0, 0, VoxelPoint{3, 4, 5})), view->mapToGlobal(QPointF(p)),
                     Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_TRUE(rec.statusTexts.isEmpty());
}

TEST_F(SliceViewInputTest, SliceProjectPagesWithinItsImagesAndEnlargesOneSlice)
{
    MDIWindow* w = window->newMDIWindow(true);
    CerebrixZnDoc* fmr = w->doc;
    CerebrixZnView* v = w->view;
    fmr->TypeExtension = QStringLiteral(".fmr");
    fmr->ResolutionX = fmr->ResolutionY = 4;
    fmr->NrOfSlices = 5;
    fmr->NrOfVolumes = 2;
    fmr->NrOfImages = 10;
    fmr->LayoutNRows = 2;
    fmr->LayoutNColumns = 3;
    fmr->ShowAMRFile = true;
    // Five slice images against ten functional images: ShowAMRFile decides which of the two sets
    // is paged through, and with it whether the last index is 4 or 9.
    for (int s = 0; s < 5; ++s) {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(qRgb(10 * s, 20, 30));
        fmr->SlicePixmaps.push_back(img);
    }
    v->slotDocumentChanged();
    view = v;   // key() sends to this view
    // (ShowAMRFile, start, key, expected first slice, reachedLastSlice after)
    struct Case {
        bool amr;
        int start, key, expected;
    } cases[] = {
        {true, 4, Qt::Key_PageDown, 4},  {true, 3, Qt::Key_Plus, 4},   {false, 9, Qt::Key_Right, 9},
        {false, 8, Qt::Key_PageDown, 9}, {false, 0, Qt::Key_PageUp, 0}, {false, 0, Qt::Key_Minus, 0},
        {false, 3, Qt::Key_Left, 2},
    };
    for (const Case& c : cases) {
        // Set anew for each case, because a key can itself switch it, as PageUp at the first image
        // does below.
        fmr->ShowAMRFile = c.amr;
        fmr->firstDisplaySlice = c.start;
        key(c.key);
        EXPECT_EQ(fmr->firstDisplaySlice, c.expected) << c.start << " key " << c.key;
    }
    // Paging back to the start after reaching the last slice image shows the images again.
    EXPECT_TRUE(v->reachedLastSlice);
    fmr->ShowAMRFile = false;
    fmr->firstDisplaySlice = 0;
    // Already at image 0 there is nothing left to page back to, and the earlier visit to the last
    // slice image makes the key return to the slice images.
    key(Qt::Key_PageUp);
    EXPECT_TRUE(fmr->ShowAMRFile);

    // Control + right press on tile (1, 1): image 1 x 3 + 1 + first alone, and back.
    fmr->firstDisplaySlice = 0;
    v->slotDocumentChanged();
    v->resize(v->sliceBuffer.size() * 2);
    const float s = v->currentScale();   // widget pixels per slice pixel
    // Tiles are 4 slice pixels wide and high, so 5.5 lies inside the second tile both ways, clear
    // of its edges.
    const QPoint tile(int(s * 5.5f), int(s * 5.5f));
    g_CtrlKey = true;
    QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, tile);
    QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, tile);
    EXPECT_EQ(fmr->EnlargedSlice, 4);
    EXPECT_EQ(fmr->firstDisplaySlice, 4);
    EXPECT_EQ(std::make_pair(fmr->LayoutNColumns, fmr->LayoutNRows), std::make_pair(1, 1));
    g_CtrlKey = true;
    // The same point again: a second Control + right press brings back the 3 x 2 layout and the
    // first slice that was shown before enlarging.
    QTest::mousePress(v, Qt::RightButton, Qt::NoModifier, tile);
    QTest::mouseRelease(v, Qt::RightButton, Qt::NoModifier, tile);
    EXPECT_EQ(fmr->EnlargedSlice, -1);
    EXPECT_EQ(fmr->firstDisplaySlice, 0);
    EXPECT_EQ(std::make_pair(fmr->LayoutNColumns, fmr->LayoutNRows), std::make_pair(3, 2));
}

TEST_F(SliceViewInputTest, MoveOverAFunctionalMosaicReportsThePixel)
{
    MDIWindow* w = functionalMosaicWindow();
    CerebrixZnDoc* fmr = w->doc;
    CerebrixZnView* v = w->view;
    // Slice 2 (from 1) in memory; volume 1, pixel (1, 2) holds 40000 as a stored word.
    fmr->loadedSTCSlice = 2;
    fmr->sliceTimeCourse.assign(2 * 16, 0);
    // The time course holds one 16-pixel image per volume, so index 16 + 2 x 4 + 1 = 25 is volume
    // 1, y 2, x 1. Values are signed 16-bit: 40000 is reported as 40000 - 65536 = -25536.
    fmr->sliceTimeCourse[16 + 2 * 4 + 1] = std::int16_t(std::uint16_t(40000));
    v->resize(QSize(16, 8) * 3);
    // The positions below multiply by 3, so a different scale would make every later mismatch
    // misleading; the test stops here instead.
    ASSERT_FLOAT_EQ(v->currentScale(), 3.0f);
    struct Case {
        QPoint picture;   // picture pixel
        QString text;     // empty: nothing reported
    } cases[] = {
        // Tile 4 = image 4: volume 2, slice 2 (in memory).
        {{1, 4 + 2}, QStringLiteral("  volume: 2  slice: 2  x: 1  y: 2  value: -25536")},
        // Tile 1 = image 1: volume 1, slice 2, value 0.
        {{4 + 3, 0}, QStringLiteral("  volume: 1  slice: 2  x: 3  y: 0  value: 0")},
        // Tile 0: slice 1 is not in memory.
        {{2, 1}, QStringLiteral("  volume: 1  slice: 1  x: 2  y: 1")},
        // Tile 7 = image 7 lies past the last image.
        {{12 + 1, 4 + 1}, QString()},
    };
    for (const Case& c : cases) {
        rec.statusTexts.clear();
        // The middle of the 3 x 3 widget block of a picture pixel, so rounding cannot slip into a
        // neighbour: (1, 6) becomes (4, 19).
        const QPointF at(c.picture * 3 + QPoint(1, 1));
        QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        // In the other branch, value() yields an empty string if nothing was recorded, so a
        // missing report fails the comparison instead of reading outside the list.
        if (c.text.isEmpty())
            EXPECT_TRUE(rec.statusTexts.isEmpty()) << c.picture.x();
        else
            EXPECT_EQ(rec.statusTexts.value(rec.statusTexts.size() - 1).toStdString(), c.text.toStdString());
    }
}

TEST_F(SliceViewInputTest, PixelValueOfASliceNotInMemoryComesFromItsDataFile)
{
    MDIWindow* w = functionalMosaicWindow();
    CerebrixZnDoc* fmr = w->doc;
    CerebrixZnView* v = w->view;
    fmr->ProjectFolder = dir.path();
    fmr->Prefix = QStringLiteral("run");
    fmr->DataFileExtension = QStringLiteral("stc");
    v->resize(QSize(16, 8) * 3);
    // Sample (slice s, volume t, y, x) = 1000 s + 100 t + 10 y + x, in each storage format's order.
    const auto sample = [](int s, int t, int y, int x) { return std::int16_t(1000 * s + 100 * t + 10 * y + x); };
    for (int format : {1, 2, 3, 4}) {
        SCOPED_TRACE(format);
        fmr->DataStorageFormat = format;
        // Format 1 uses one file per slice; the others put all slices into one file.
        std::vector<std::vector<std::int16_t>> files(format == 1 ? 3 : 1);
        for (int s = 0; s < 3; ++s)
            for (int t = 0; t < 2; ++t)
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) {
                        const size_t p = size_t(y * 4 + x);
                        // Format 1 stores the volumes of its slice in turn, format 2 goes slice by
                        // slice with the volumes inside, format 3 volume by volume with the slices
                        // inside, and format 4 keeps the time course of each pixel together. The
                        // pixel read below is at 1 x 16 + 6 = 22 in format 1 and at (2 x 16 + 6) x
                        // 2 + 1 = 77 in format 4.
                        const size_t at = format == 1   ? size_t(t) * 16 + p
                                          : format == 2 ? (size_t(s) * 2 + t) * 16 + p
                                          : format == 3 ? (size_t(t) * 3 + s) * 16 + p
                                                        : (size_t(s) * 16 + p) * 2 + t;
                        auto& file = files[format == 1 ? size_t(s) : 0];
                        // Offsets do not always rise: format 3 writes slice 0 of volume 1 before
                        // slice 1 of volume 0. Taking the maximum keeps the file from being cut
                        // back.
                        file.resize(std::max(file.size(), at + 1));
                        file[at] = sample(s, t, y, x);
                    }
        for (size_t f = 0; f < files.size(); ++f) {
            // Slice files are numbered from 1. WriteOnly truncates, so formats 2 to 4 can reuse
            // the same name one after another.
            QFile out(dir.filePath(format == 1 ? QStringLiteral("run%1.stc").arg(f + 1) : QStringLiteral("run.stc")));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // The explicit length is needed because the header contains zero bytes, at which a
            // plain string would end. Only format 1 has this header.
            if (format == 1)
                out.write(QByteArray("\x04\x00\x04\x00", 4));   // rows, columns
            // Low byte first, whatever the byte order of the machine: 2112 is written as 0x40,
            // 0x08.
            for (std::int16_t value : files[f])
                out.write(QByteArray(1, char(value & 0xff)) + QByteArray(1, char((value >> 8) & 0xff)));
        }
        // Tile 5 = image 5: volume 2, slice 3 (from 1); pixel (2, 1).
        rec.statusTexts.clear();
        const QPointF at(QPoint(4 + 2, 4 + 1) * 3 + QPoint(1, 1));
        QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(v, &move);
        // Stops the test before last() is called on an empty list.
        ASSERT_FALSE(rec.statusTexts.isEmpty());
        EXPECT_EQ(rec.statusTexts.last(), QStringLiteral("  volume: 2  slice: 3  x: 2  y: 1  value: %1")
                                              .arg(sample(2, 1, 1, 2)));
    }
}

TEST_F(SliceViewInputTest, ReportFollowsTheCrossMovedByKeys)
{
    doc->VMRData[size_t((5 * kY + 8) * kX + 7)] = 123;   // the voxel above the cross
    doc->VMRData[size_t((4 * kY + 8) * kX + 7)] = 77;    // and left of that
    // With the first side bar tab in front the report goes to the status line, with the second to
    // the info page.
    for (bool infoTab : {false, true}) {
        SCOPED_TRACE(infoTab);
        doc->CrossX = 7;
        doc->CrossY = 9;
        doc->CrossZ = 5;
        window->sideBarTabs()->setCurrentIndex(infoTab ? 1 : 0);
        rec.statusTexts.clear();
        // Stands in for the standard page, whose end must survive when the report is inserted.
        rec.infoPage = QStringLiteral("<html><head></head><body><h3>Standard</h3><hr>page</body></html>");
        key(Qt::Key_Up);
        key(Qt::Key_Left);
        const QString text = QStringLiteral("  Voxel:  x = 4 y = 7 z = 8  Intensity = 77");
        if (infoTab) {
            // One report, the current one, above the standard page.
            EXPECT_EQ(rec.infoPage.count(QStringLiteral("Voxel:")), 1) << rec.infoPage.toStdString();
            EXPECT_TRUE(rec.infoPage.contains(text)) << rec.infoPage.toStdString();
            EXPECT_TRUE(rec.infoPage.endsWith(QStringLiteral("page</body></html>")));
        } else {
            // The status line keeps no history itself, but the recorder does, so both the
            // intermediate and the final position can be found.
            EXPECT_TRUE(rec.statusTexts.contains(QStringLiteral("  Voxel:  x = 5 y = 7 z = 8  Intensity = 123")));
            EXPECT_TRUE(rec.statusTexts.contains(text));
        }
    }
}

TEST_F(SliceViewInputTest, LinkedVolumesMoveTheirCrossesByTheSameOffset)
{
    // A second volume of another size; the first keeps its view under test.
    VmrFileRecord other;
    other.dimX = other.dimY = other.dimZ = 16;
    other.voxels.assign(size_t(16 * 16 * 16), 30);
    const QString path = dir.filePath(QStringLiteral("other.vmr"));
    QString why;
    ASSERT_TRUE(writeVmrFile(path, other, why)) << why.toStdString();
    CerebrixZnDoc* second = window->openFile(path, false);
    ASSERT_NE(second, nullptr);
    // Switched on only after both volumes are open, so that opening the second cannot disturb the
    // crosses.
    g_linkCrossAcrossVMRs = true;
    doc->CrossX = 7;
    doc->CrossY = 9;
    doc->CrossZ = 5;
    key(Qt::Key_Right);   // z 6: offsets (7 - 16, 9 - 12, 6 - 10)
    EXPECT_EQ(cross(), std::make_tuple(7, 9, 6));
    EXPECT_EQ(std::make_tuple(int(second->CrossX), int(second->CrossY), int(second->CrossZ)),
              std::make_tuple(0, 5, 4));   // 8 - 9 clamped to 0, 8 - 3, 8 - 4
}

TEST_F(SliceViewInputTest, RightPressOpensTheContextMenuWithItsEntries)
{
    // The dipole entry belongs to the plain layout; with two rows the coregistration entry takes
    // its place if corresponding points are on, and otherwise nothing does. An empty string in the
    // list is a separator.
    struct Case {
        bool twoRows, corresponding, besa;
        QStringList entries;
    } cases[] = {
        {false, false, false,
         {"Show ROI Time Course", "", "Track Fibers From Cross Position", "Track Fibers From VOIs...", "",
          "Seed Point For Dipole Model..."}},
        {true, true, true,
         {"Show ROI Time Course", "", "Track Fibers From Cross Position", "Track Fibers From VOIs...", "",
          "Set Point For Coregistration...", "", "Send Seed Point To BESA..."}},
        {true, false, true,
         {"Show ROI Time Course", "", "Track Fibers From Cross Position", "Track Fibers From VOIs...", "",
          "Send Seed Point To BESA..."}},
    };
    for (const Case& c : cases) {
        view->twoRowLayout = c.twoRows;
        doc->correspondingPointsMode = c.corresponding;
        QSettings().setValue(QStringLiteral("UserHasBESA"), c.besa);
        view->slotDocumentChangedUpdate();
        QStringList seen;
        int seeds = 0;
        // Replaces the real action with a counter, so choosing the entry has no effect outside the
        // test.
        g_SliceViewHooks.sendSeedToBESA = [&](QObject*) { ++seeds; };
        // The menu runs modally: read it and choose its last entry.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->objectName(), QStringLiteral("sliceViewContextMenu"));
            for (QAction* a : menu->actions())
                seen << a->text();
            // trigger() runs the action but leaves the menu open, so close() is what ends the
            // modal loop.
            menu->actions().last()->trigger();
            menu->close();
        });
        QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, pointOf(0, 0, VoxelPoint{3, 4, 5}));
        EXPECT_EQ(seen, c.entries);
        // Holds in the first case too, where the last entry is the dipole one: that entry ends in
        // the same hook.
        EXPECT_EQ(seeds, 1);
        EXPECT_EQ(view->contextMenu, nullptr);
        // The hook refers to the local seeds, which ends with this pass of the loop, so it must
        // not stay installed.
        resetSliceViewHooks();
    }
    // The toolkit's context-menu event opens nothing.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(view, &event);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
