// The slice view offscreen: documents opened through File > Open, the three
// planes and the cross of a phantom volume where the geometry puts them, the
// mosaic of slice images and maps, and an empty volume made in a window.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "scripting/script_state.h"
#include "tests/support/main_window_suite.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/marker_tables.h"
#include "views/slice/mosaic_render.h"
#include "views/slice/slice_overlays.h"
#include "views/slice/slice_view_globals.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Phantom: 32 x 24 x 20 voxels of value 60 with bright voxels (250) at known places.
constexpr int kX = 32, kY = 24, kZ = 20;
// Given as x, y, z. For planes through (7, 9, 5) the first three lie on the sagittal plane, the
// two at (7, 9) on both the coronal and the transversal plane, (30, 9, 12) on the transversal and
// (7, 22, 12) on the coronal one.
const int kBright[][3] = {{3, 4, 5}, {20, 4, 5}, {3, 15, 5}, {7, 9, 0}, {7, 9, 19}, {30, 9, 12}, {7, 22, 12}};

// Adds the phantom volume to the main window suite. The tests write it into the temporary
// directory and open it through the window, so file reading and drawing are exercised together.
class SliceViewTest : public MainWindowSuite
{
protected:
    QString writePhantom(const QString& name)
    {
        VmrFileRecord rec;
        rec.dimX = kX;
        rec.dimY = kY;
        rec.dimZ = kZ;
        rec.voxels.assign(size_t(kX * kY * kZ), 60);
        // x runs fastest, then y, then z. Voxel (3, 4, 5) has the index (5 * 24 + 4) * 32 + 3 =
        // 3971.
        for (const auto& b : kBright)
            rec.voxels[size_t((b[2] * kY + b[1]) * kX + b[0])] = 250;
        const QString path = dir.filePath(name);
        QString why;
        // Not fatal, since ASSERT cannot be used in a function that returns a value; a failed
        // write then shows again when the file is opened.
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    int windowCount() const { return int(window->workspaceZN()->subWindowList().size()); }
    MDIWindow* activeWindow() const { return qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow()); }

};

// Renders the widget at the given size. The conversion fixes the pixel format, so pixel() returns
// opaque values that can be compared with qRgb().
QImage grabAt(CerebrixZnView* view, QSize size)
{
    view->resize(size);
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(SliceViewTest, OpenCommandOpensRefusesAndReports)
{
    const QString phantom = writePhantom(QStringLiteral("phantom.vmr"));
    const QString upper = writePhantom(QStringLiteral("UPPER.VMR"));
    const QString quoted = writePhantom(QStringLiteral("say \"hi\".vmr"));
    // The copy has the content of a valid volume, so its name is the one reason to refuse it.
    QFile::copy(phantom, dir.filePath(QStringLiteral("phantom.vmr.bak")));
    int registered = 0;
    // Counts how often the opener asks for a script object. The reference to the local counter is
    // valid during this test only.
    g_RegisterDocumentForScripts = [&](CerebrixZnDoc*) {
        ++registered;
        return nullptr;
    };
    // An empty status or log line means that the case does not check it. An empty message is
    // itself a check: no box may appear.
    struct Case {
        const char* what;
        QString chosen;
        bool opens;
        QString status;
        QString message;   // part of the box text, empty for none
        QString logLine;
    };
    const Case cases[] = {
        {"anatomical volume", phantom, true, QStringLiteral(" Loaded document: ") + phantom, {},
         QStringLiteral("CerebrixZn.OpenDocument( \"%1\" );").arg(phantom)},
        {"upper-case suffix", upper, true, QStringLiteral(" Loaded document: ") + upper, {}, {}},
        {"quotes in the name are escaped", quoted, true, {}, {},
         QStringLiteral("CerebrixZn.OpenDocument( \"%1\" );").arg(dir.filePath(QStringLiteral("say \\\"hi\\\".vmr")))},
        {"only the last suffix counts", dir.filePath(QStringLiteral("phantom.vmr.bak")), false, {},
         QStringLiteral("ERROR: Unknown file format!"), {}},
        {"missing file", dir.filePath(QStringLiteral("gone.vmr")), false, QStringLiteral(" Loading aborted"),
         QStringLiteral("ERROR - Can not find file \"%1\".").arg(dir.filePath(QStringLiteral("gone.vmr"))), {}},
        {"cancelled dialog", QString(), false, QStringLiteral(" Loading aborted"), {}, {}},
    };
    QAction* open = window->findChild<QAction*>(QStringLiteral("fileOpenAction"));
    ASSERT_NE(open, nullptr);
    for (const Case& c : cases) {
        RecordingFeedback rec;
        // An empty answer stands for a cancelled dialog.
        rec.fileAnswers = {c.chosen};
        const int before = windowCount();
        const int registeredBefore = registered;
        open->trigger();
        EXPECT_EQ(windowCount(), before + (c.opens ? 1 : 0)) << c.what;
        // The script object is requested once for an opened document and not at all for a refused
        // one.
        EXPECT_EQ(registered, registeredBefore + (c.opens ? 1 : 0)) << c.what;
        if (!c.status.isEmpty())
            EXPECT_EQ(rec.statusTexts.value(rec.statusTexts.size() - 1), c.status) << c.what;
        if (c.message.isEmpty())
            EXPECT_TRUE(rec.messages.empty()) << c.what;
        else
            EXPECT_TRUE(rec.hasMessageContaining(c.message)) << c.what << ": " << rec.lastMessageText().toStdString();
        if (!c.logLine.isEmpty())
            EXPECT_TRUE(rec.logLines.contains(c.logLine)) << c.what << ": " << rec.logLines.join('\n').toStdString();
        // A command is echoed only when the document opened, so replaying the log does not repeat
        // failed attempts.
        if (!c.opens)
            EXPECT_TRUE(rec.logLines.isEmpty()) << c.what;
    }
    // Opened from a script call: no script object made by the opener, the echo still written.
    RecordingFeedback rec;
    const int registeredBefore = registered;
    {
        // The scope marks the time of a script call and ends with the block, so the opening
        // further down counts as an ordinary one again.
        ScriptCallScope call;
        ASSERT_NE(window->openFile(phantom, false), nullptr);
    }
    EXPECT_EQ(registered, registeredBefore);
    EXPECT_EQ(rec.logLines.size(), 1);
    // Reopened by the program itself: no echo, no recent-file entry.
    rec.clear();
    // A copy taken before the call; it would otherwise change together with the list it is
    // compared with.
    const QStringList recent = window->recentlyOpenedVMRFiles;
    // The second argument marks a reopening by the program, in contrast to the false used for the
    // openings before.
    ASSERT_NE(window->openFile(phantom, true), nullptr);
    EXPECT_TRUE(rec.logLines.isEmpty());
    EXPECT_EQ(window->recentlyOpenedVMRFiles, recent);
}

// Compares the picture with the geometry functions in both directions: the pixel where a voxel
// should be drawn, and the voxel that the mouse selects there. Both arrangements and three zooms
// are covered.
TEST_F(SliceViewTest, PhantomPlanesAndCrossSitWhereTheGeometryPutsThem)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writePhantom(QStringLiteral("phantom.vmr")), false);
    ASSERT_NE(doc, nullptr);
    MDIWindow* w = activeWindow();
    ASSERT_NE(w, nullptr);
    CerebrixZnView* view = w->view;
    // Letters and frames would paint over some of the pixels that are sampled below.
    doc->showLabels = false;
    doc->showBordersBetweenSlices = false;
    doc->CrossX = 7;
    doc->CrossY = 9;
    doc->CrossZ = 5;
    for (bool arrangement2 : {false, true})
        for (int zoom : {1, 2, 3}) {
            // The layout is built from this global, so it has to be set before the update and
            // before sliceLayout() is read.
            g_3DToolsQuadrantArrangement2 = arrangement2;
            view->slotDocumentChangedUpdate();
            const SliceLayout l = view->sliceLayout();
            // A whole multiple of the picture size makes every voxel a block of zoom x zoom pixels
            // without blending. The scale is asserted, because the pixel positions below rest on
            // it.
            const QImage shot = grabAt(view, pictureSize(l) * zoom);
            ASSERT_FLOAT_EQ(view->currentScale(), float(zoom));
            const VoxelPoint cross{doc->CrossX, doc->CrossY, doc->CrossZ};
            auto widgetPixel = [&](int column, int row, VoxelPoint v) {
                // At zoom 3 the offset is 1, the middle of the block; at zoom 1 it is 0.
                const QPointF p = picturePointOfVoxel(l, column, row, v) * zoom;
                return QPoint(int(p.x()) + zoom / 2, int(p.y()) + zoom / 2);   // inside the drawn pixel block
            };
            // Sagittal and coronal stay in the upper row. The transversal plane is lower left in
            // the first arrangement and lower right in the second.
            const std::pair<int, int> planeTiles[3] = {{0, 0}, {1, 0}, {arrangement2 ? 1 : 0, 1}};
            // Bright voxels on the three planes through (7, 9, 5), away from the cross lines.
            int brightSeen = 0;
            for (const auto& b : kBright)
                for (const auto& [column, row] : planeTiles) {
                    const TileContent t = tileContent(l, column, row);
                    // Each plane fixes one coordinate: sagittal z, coronal x, transversal y. A
                    // bright voxel is looked for on a tile only if it has that coordinate.
                    const bool onPlane = (t == TileContent::Sagittal && b[2] == 5) ||
                                         (t == TileContent::Coronal && b[0] == 7) ||
                                         (t == TileContent::Transversal && b[1] == 9);
                    if (!onPlane)
                        continue;
                    const QPoint p = widgetPixel(column, row, VoxelPoint{float(b[0]), float(b[1]), float(b[2])});
                    EXPECT_EQ(shot.pixel(p), qRgb(255, 255, 255))
                        << "voxel " << b[0] << "," << b[1] << "," << b[2] << " tile " << column << "," << row
                        << " zoom " << zoom << " arrangement " << arrangement2;
                    // The mouse at the voxel's own point (its block's corner; the
                    // mapping rounds to the nearest picture pixel) selects it.
                    const QPointF corner = picturePointOfVoxel(l, column, row,
                                                               VoxelPoint{float(b[0]), float(b[1]), float(b[2])}) *
                                           zoom;
                    view->mousePos = QPoint(roundPixel(float(corner.x())), roundPixel(float(corner.y())));
                    int x = 0, y = 0, z = 0, c = 0, r = 0;
                    EXPECT_TRUE(view->getXYZCoordsFromMousePosVMR(x, y, z, c, r));
                    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(b[0], b[1], b[2]));
                    // Counts the comparisons, so that a wrong plane test, which would skip voxels
                    // silently, makes the total fail.
                    ++brightSeen;
                }
            EXPECT_EQ(brightSeen, 9);   // (7, 9, 0) and (7, 9, 19) lie on two planes
            // The cross: centre white, arms white beyond the gap, grey in the gap.
            for (const auto& [column, row] : planeTiles) {
                const QPointF q = picturePointOfVoxel(l, column, row, cross) * zoom;
                const QPoint c(roundPixel(float(q.x())), roundPixel(float(q.y())));
                EXPECT_EQ(shot.pixel(c), qRgb(255, 255, 255)) << "centre of tile " << column << "," << row;
                // The gap is in widget pixels and does not grow with the zoom. The samples at gap
                // - 2 and gap + 1 keep off its edge, where rounding could decide.
                const int gap = doc->crossGapSize;
                EXPECT_NE(shot.pixel(c + QPoint(gap - 2, 0)), qRgb(255, 255, 255));
                EXPECT_EQ(shot.pixel(c + QPoint(gap + 1, 0)), qRgb(255, 255, 255)) << "right arm " << column;
                EXPECT_EQ(shot.pixel(c - QPoint(0, gap + 1)), qRgb(255, 255, 255)) << "upper arm " << column;
            }
        }
}

TEST_F(SliceViewTest, ViewPaintsInTheUpperLeftAndSingleQuadrantsEnlarge)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writePhantom(QStringLiteral("phantom.vmr")), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    doc->showCross = false;
    doc->showLabels = false;
    doc->showBordersBetweenSlices = false;
    // Puts the sagittal plane on z = 5, where voxel (3, 4, 5) is bright.
    doc->CrossZ = 5;
    view->slotDocumentChangedUpdate();
    // Wider than high: the height's scale; the strip to the right shows the background.
    const QImage wide = grabAt(view, QSize(200, 64));
    EXPECT_EQ(wide.pixel(150, 10), view->palette().color(QPalette::Window).rgb());
    EXPECT_EQ(wide.pixel(3, 4 + 4), qRgb(255, 255, 255));   // voxel (3, 4, 5): oY = 4 in a 32 cube
    // The transversal plane alone fills the picture at twice its size.
    doc->CrossY = 9;
    view->slotDocumentChangedUpdate();
    view->showTransversalOnly = true;
    // One plane of a 32 cube in 64 pixels gives two pixels a voxel, so the voxel's point and its
    // diagonal neighbour are both white.
    const QImage single = grabAt(view, QSize(64, 64));
    const SliceLayout l = view->sliceLayout();
    const QPointF p = picturePointOfVoxel(l, 0, 0, VoxelPoint{7, 9, 0});
    EXPECT_EQ(single.pixel(int(p.x()), int(p.y())), qRgb(255, 255, 255));
    EXPECT_EQ(single.pixel(int(p.x()) + 1, int(p.y()) + 1), qRgb(255, 255, 255));
}

// Fills a document by hand instead of opening a file, then checks which slice each tile shows and
// where a map voxel is coloured.
TEST_F(SliceViewTest, MosaicOfSliceImagesAndMaps)
{
    MDIWindow* w = window->newMDIWindow(true);
    CerebrixZnDoc* doc = w->doc;
    doc->TypeExtension = QStringLiteral(".fmr");
    doc->ResolutionX = doc->ResolutionY = 4;
    doc->NrOfSlices = 5;
    doc->ShowAMRFile = true;
    doc->LayoutNRows = 2;
    doc->LayoutNColumns = 3;
    doc->firstDisplaySlice = 2;
    doc->showSliceNumbers = false;
    doc->showBordersBetweenSlices = false;
    for (int s = 0; s < 5; ++s) {
        QImage img(8, 8, QImage::Format_RGB32);   // two screen pixels a voxel
        // The red part is ten times the slice index, so a pixel tells which slice it came from.
        img.fill(qRgb(10 * s, 20, 30));
        doc->SlicePixmaps.push_back(img);
    }
    // One t map on slice 3 with a value 6 at voxel (1, 2): thresholds 4..8 give step 4.
    doc->sliceMaps.assign(5, {});
    // The other slices keep empty maps; slice 3 gets one value for each of its 4 x 4 voxels.
    doc->sliceMaps[3].assign(16, 0.0f);
    // Rows of four values: voxel (1, 2) has the index 2 * 4 + 1 = 9.
    doc->sliceMaps[3][2 * 4 + 1] = 6.0f;
    doc->sliceMapShown = {true, false, false, false};
    doc->nrOfShownSliceMapSets = 1;
    doc->currentMapType = 1;
    doc->currentThreshMin = 4;
    doc->currentThreshMax = 8;
    // A cluster threshold of 1 lets a lone voxel pass.
    doc->sliceMapClusterThreshold = 1;
    w->view->slotDocumentChanged();
    const QImage& b = w->view->sliceBuffer;
    // Three tiles of 8 pixels across and two down.
    ASSERT_EQ(b.size(), QSize(24, 16));
    EXPECT_EQ(b.pixel(0, 0), qRgb(20, 20, 30));    // tile 0: slice 2
    EXPECT_EQ(b.pixel(16, 0), qRgb(40, 20, 30));   // tile 2: slice 4
    EXPECT_EQ(b.pixel(0, 8), qRgb(0, 20, 30));     // tile 3 wraps to slice 0
    EXPECT_EQ(b.pixel(20, 12), qRgb(0, 0, 0));     // tile 5 past the last slice stays black
    // Slice 3 sits in tile 1 at (8, 0); voxel (1, 2) covers pixels (10..11, 4..5).
    const auto e = size_t(4);
    // Compared with the document's own colour table, so the test does not depend on particular
    // colours.
    EXPECT_EQ(b.pixel(10, 4), qRgb(doc->overlayColorR[e], doc->overlayColorG[e], doc->overlayColorB[e]));
    EXPECT_EQ(b.pixel(11, 5), b.pixel(10, 4));
    // The voxel to the right has the map value 0 and keeps the colour of slice 3, whose red is 30.
    EXPECT_EQ(b.pixel(12, 4), qRgb(30, 20, 30));

    // Slice images not loaded: a change leaves the previous picture.
    doc->ShowAMRFile = false;
    // Without slice images there is nothing to draw from, and the buffer keeps the mosaic of the
    // last call.
    w->view->slotDocumentChanged();
    EXPECT_EQ(w->view->sliceBuffer.pixel(0, 0), qRgb(20, 20, 30));
}

// Maps values to entries of the overlay table, with -1 for a voxel that stays uncoloured. For one
// t map, positive values use 0 to 9 and negative ones start at 10: 6 gives 4 and -6 gives 14.
TEST(SliceMapColour, EntriesOfOneAndSeveralMaps)
{
    struct Case {
        const char* what;
        SliceMapColouring c;
        int n;
        float values[4];
        int maps[4];
        int entry;
    };
    // The other settings are copies of this one or of cc with a few fields changed, so a case
    // differs from its basis in just those fields.
    SliceMapColouring t;   // t maps, thresholds 4..8
    t.threshMin = 4;
    t.threshMax = 8;
    SliceMapColouring cc = t;   // cross-correlation coloured by lag
    cc.mapType = 3;
    cc.threshMin = 0.5f;
    cc.lagMin = 0;
    cc.lagMax = 5;
    cc.nrOfLags = 6;
    SliceMapColouring oneLag = cc;
    oneLag.nrOfLags = 1;
    SliceMapColouring wideLags = cc;
    wideLags.nrOfLags = 3;
    // The window is widened to 9 so that lag 8 passes the window check and reaches the case of a
    // lag beyond the count of 3.
    wideLags.lagMax = 9;
    SliceMapColouring flat = t;
    // Both thresholds are 4, which leaves no range to divide by; a value above them is expected to
    // take the top step 9.
    flat.threshMax = 4;
    const Case cases[] = {
        {"step 4", t, 1, {6}, {1}, 4},
        {"top step", t, 1, {9}, {1}, 9},
        {"negative step", t, 1, {-6}, {1}, 14},
        {"below threshold", t, 1, {3}, {1}, -1},
        {"maps 1 and 3", t, 2, {5, 5}, {1, 3}, 4},
        {"only map 3", t, 2, {1, 5}, {1, 3}, 3},
        {"maps 1, 2, 3", t, 3, {5, 5, 5}, {1, 2, 3}, 6},
        {"maps 3 and 4", t, 2, {5, 5}, {3, 4}, 10},
        {"maps 1, 2, 4", t, 3, {5, 5, 5}, {1, 2, 4}, 11},
        {"lag 3 of 6", cc, 1, {3.25f}, {1}, 11},
        {"lag outside the window", cc, 1, {7.25f}, {1}, -1},
        // Guarded: one lag has no spread, lags past the count stay in the table.
        {"one lag", oneLag, 1, {0.25f}, {1}, 0},
        {"lag past the count", wideLags, 1, {8.25f}, {1}, 19},
        {"no threshold range", flat, 1, {5}, {1}, 9},
    };
    // In the case of map 3 alone the values are 1 and 5: the first is below the threshold of 4, so
    // map 1 does not count.
    for (const Case& k : cases)
        EXPECT_EQ(sliceMapEntry(k.c, k.n, k.values, k.maps, 100), k.entry) << k.what;
    // Maps are numbered from 1. With one set and flags for 1 and 3 the answer is 3; with two sets
    // and three flags it is the first two, 1 and 3. Without flags the numbers simply run from 1.
    EXPECT_EQ(sliceMapRoles(1, {true, false, true, false}), (std::vector<int>{3}));
    EXPECT_EQ(sliceMapRoles(2, {true, false, true, true}), (std::vector<int>{1, 3}));
    EXPECT_EQ(sliceMapRoles(4, {false, false, false, false}), (std::vector<int>{1, 2, 3, 4}));
}

// Creates a volume in memory and checks the state of its document, then asks for one that cannot
// be allocated.
TEST_F(SliceViewTest, EmptyVolumeInANewWindow)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath(QStringLiteral("new.vmr")), 40, 30, 21, true);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->isModified());
    // The cross starts at half of each extent, rounded down: 21 slices give 10.
    EXPECT_EQ(std::make_tuple(doc->CrossX, doc->CrossY, doc->CrossZ), std::make_tuple(20.0f, 15.0f, 10.0f));
    EXPECT_EQ(std::make_tuple(doc->LayoutNRows, doc->LayoutNColumns), std::make_tuple(2, 2));
    EXPECT_EQ(doc->VMRData.size(), size_t(40 * 30 * 21));
    EXPECT_TRUE(activeWindow()->isVisible() || activeWindow()->parentWidget()->isVisible());
    EXPECT_TRUE(rec.logLines.isEmpty());
    // The name is merely given to the document, which counts as modified; nothing is written
    // before it is saved.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.vmr"))));

    const int before = windowCount();
    // The product is 2 to the power of 60. In 32-bit arithmetic it would wrap to 0 and look like
    // an empty volume, so the size has to be computed in a wider type before it is refused.
    EXPECT_EQ(window->createEmptyVMR(dir.filePath(QStringLiteral("huge.vmr")), 1 << 20, 1 << 20, 1 << 20), nullptr);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR: Insufficient memory for VMR data set.")));
    // The refused volume leaves no empty window behind.
    EXPECT_EQ(windowCount(), before);
}

TEST_F(SliceViewTest, RenderingGoesIntoTheQuadrantWithoutAPlane)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writePhantom(QStringLiteral("phantom.vmr")), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    view->renderBuffer = QImage(32, 32, QImage::Format_RGB32);
    // The three parts differ, so this colour cannot come from the grey values of the volume.
    view->renderBuffer.fill(qRgb(1, 2, 3));
    view->volumeRendered = true;
    for (bool arrangement2 : {false, true}) {
        g_3DToolsQuadrantArrangement2 = arrangement2;
        view->slotDocumentChanged();
        // The rendering takes the lower quadrant that the transversal plane leaves free: lower
        // right in the first arrangement, lower left in the second. The sample at (16, 16) is the
        // middle of a 32 pixel quadrant.
        const QPoint rendering = arrangement2 ? QPoint(0, 32) : QPoint(32, 32);
        const QPoint transversal = arrangement2 ? QPoint(32, 32) : QPoint(0, 32);
        EXPECT_EQ(view->sliceBuffer.pixel(rendering + QPoint(16, 16)), qRgb(1, 2, 3)) << arrangement2;
        EXPECT_NE(view->sliceBuffer.pixel(transversal + QPoint(16, 16)), qRgb(1, 2, 3)) << arrangement2;
    }
}

// The two-row picture has three planes across, 96 x 64 pixels at scale 1. The upper row shows the
// volume and the lower row its resliced source, if an alignment mode is on.
TEST_F(SliceViewTest, TwoRowLayoutShowsTheReslicedSourceBelow)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writePhantom(QStringLiteral("phantom.vmr")), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    doc->showCross = doc->showLabels = doc->showBordersBetweenSlices = false;
    doc->CrossX = 7;
    doc->CrossY = 9;
    doc->CrossZ = 5;
    g_3DToolsQuadrantArrangement2 = true;
    view->twoRowLayout = true;
    view->slotDocumentChanged();
    // No alignment mode: the lower row stays black.
    QImage shot = grabAt(view, QSize(96, 64));
    EXPECT_EQ(shot.pixel(16, 48), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(16, 16), qRgb(0, 0, 0));
    // Transforming one volume (identity): the lower row repeats the upper one.
    doc->singleVMRTransformationMode = true;
    // Interpolation is off, so that an identity transformation can be compared pixel by pixel.
    doc->trilinearDisplay = false;
    view->slotDocumentChanged();
    shot = grabAt(view, QSize(96, 64));
    // One column in each of the three tiles; the lower row starts 32 pixels further down.
    for (int x : {5, 40, 70})
        for (int y : {10, 20})
            EXPECT_EQ(shot.pixel(x, y + 32), shot.pixel(x, y)) << x << "," << y;
    // The mouse on the lower row's sagittal plane selects the same voxel.
    view->mousePos = QPoint(3, 32 + 4 + 4);
    int x = 0, y = 0, z = 0, c = 0, r = 0;
    EXPECT_TRUE(view->getXYZCoordsFromMousePosVMR(x, y, z, c, r));
    // The last value is the tile row: the voxel is that of the upper row, and r = 1 tells that the
    // mouse was below.
    EXPECT_EQ(std::make_tuple(x, y, z, c, r), std::make_tuple(3, 4, 5, 0, 1));
}

TEST_F(SliceViewTest, BevelledFramesBetweenTiles)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writePhantom(QStringLiteral("phantom.vmr")), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    doc->showCross = doc->showLabels = false;
    doc->showBordersBetweenSlices = true;
    view->slotDocumentChanged();
    // Twice the 64 pixel picture, so the borders between the tiles lie at 64 in both directions.
    const QImage shot = grabAt(view, QSize(128, 128));
    // One bevelled horizontal and one vertical border at 64: A, D, B, B, C, E from 62 to 67.
    const QRgb bevel[6] = {qRgb(223, 223, 223), qRgb(255, 255, 255), qRgb(192, 192, 192),
                           qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(0, 0, 0)};
    // One column is read downwards and one row across, far from the crossing, so each shows a
    // single border.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(shot.pixel(10, 62 + k), bevel[k]) << k;
        EXPECT_EQ(shot.pixel(62 + k, 10), bevel[k]) << k;
    }
    // At (62, 63) the horizontal border has its second colour, 255, and the vertical one its
    // first, 223. At (67, 62) they have 223 and 0. Both samples show the horizontal colour.
    EXPECT_EQ(shot.pixel(64 - 2, 64 - 1), qRgb(255, 255, 255));   // the crossing keeps the horizontal bevel
    EXPECT_EQ(shot.pixel(64 + 3, 64 - 2), qRgb(223, 223, 223));
}

TEST_F(SliceViewTest, PlaneLettersFollowTheConventionAndMakeRoomForTheLegend)
{
    // Labels alone on a black 256^3 layout at 2x: compare the letter boxes.
    const SliceLayout l{256, 256, 256};
    // Draws the letters on an otherwise black image, so a white pixel can come from nothing but a
    // letter.
    auto labels = [&](bool radiological, bool legend) {
        QImage img(1024, 1024, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 0));
        drawPlaneLabels(img, l, radiological, legend);
        return img;
    };
    // Counts rather than compares positions, because the same letter sits at different places in
    // the two conventions. QRect's bottom() and right() are the last pixels inside, hence the <=
    // in the loops.
    auto whiteIn = [](const QImage& img, QRect r) {
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                count += img.pixel(x, y) == qRgb(255, 255, 255);
        return count;
    };
    // Coronal plane: letters at the vertical middle, left and right edges.
    const QRect corLeft(512, 200, 100, 100), corRight(924, 200, 100, 100);
    const QImage radiological = labels(true, false), neurological = labels(false, false);
    EXPECT_GT(whiteIn(radiological, corLeft), 0);
    EXPECT_GT(whiteIn(radiological, corRight), 0);
    // "R" on the left in one convention is the same glyph as "R" on the right in the other.
    EXPECT_EQ(whiteIn(radiological, corLeft), whiteIn(neurological, corRight));
    EXPECT_EQ(whiteIn(radiological, corRight), whiteIn(neurological, corLeft));
    // The counts would also agree if both conventions drew the same picture; this excludes it.
    EXPECT_NE(radiological, neurological);
    // With the legend, the coronal right letter goes; the sagittal "P" stays.
    const QImage legend = labels(true, true);
    EXPECT_EQ(whiteIn(legend, corRight), 0);
    // This box is the right edge of the sagittal tile, which ends at x = 511.
    EXPECT_GT(whiteIn(legend, QRect(412, 200, 100, 100)), 0);
}

// Covers the two ways a file arrives from outside the dialog: a name left for a later slot call,
// and a message with a volume and a mesh.
TEST_F(SliceViewTest, PendingFileOpensAndMissingMeshesAreIgnored)
{
    RecordingFeedback rec;
    const QString phantom = writePhantom(QStringLiteral("phantom.vmr"));
    window->pendingFileName = phantom;
    window->slotOpenFileName();
    EXPECT_EQ(windowCount(), 1);
    // A mesh name that does not exist schedules nothing.
    window->openFileFromMessage(phantom, dir.filePath(QStringLiteral("none.srf")));
    EXPECT_EQ(windowCount(), 2);
    EXPECT_EQ(window->pendingFileName, phantom);
}

// The colour tables are globals shared by all views, and constructing a view overwrites them from
// its document. The entries changed here serve as markers that show which document was copied
// last.
TEST_F(SliceViewTest, NewestViewSetsTheColourTablesOfAllViews)
{
    // The documents are declared before their views and so outlive them, since locals are
    // destroyed in reverse order.
    CerebrixZnDoc doc;
    doc.GreyTableR[0] = 7;
    doc.GreyTableB[215] = 9;
    doc.overlayColorG[19] = 11;
    CerebrixZnView view(nullptr, &doc, {});
    EXPECT_EQ(g_intensity_lut_r[0], 7);
    EXPECT_EQ(g_intensity_lut_b[215], 9);
    EXPECT_EQ(g_lut_g[19], 11);
    int r = 0, g = 0, b = 0;
    // Intensity 10 is expected to show the red value 7 planted in entry 0, so the colour is looked
    // up in the copied table.
    view.getVMRColor(10, r, g, b, false);
    EXPECT_EQ(r, 7);
    CerebrixZnDoc other;   // the next view's document decides again
    // The first view still exists, but from here on it draws with the tables of the second
    // document.
    CerebrixZnView second(nullptr, &other, {});
    EXPECT_EQ(g_intensity_lut_r[0], other.GreyTableR[0]);
}
