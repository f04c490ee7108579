// A screenshot of an anatomical window with a t map put in its store: only
// clusters at or above the minimum size show, in the map's colours, with the
// legend, the Talairach grid and the volume rendering in the quadrant that
// holds no plane. Runs under Xvfb (and offscreen without a display).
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
#include "views/slice/slice_view_globals.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kX = 128, kY = 120, kZ = 112;   // N = 128, rows centred by 4
constexpr int kZoom = 2;

class MapOverlaysTest : public MainWindowSuite
{
protected:
    MapOverlaysTest() : MainWindowSuite(QSize(1200, 900)) {}
    // A ball of 180 (radius 25 around (64, 60, 56)) in a background of 60.
    QString writeBall()
    {
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        rec.voxels.resize(size_t(kX * kY * kZ));
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y)
                for (int x = 0; x < kX; ++x) {
                    const float d = std::hypot(float(x - 64), float(y - 60), float(z - 56));
                    rec.voxels[size_t((z * kY + y) * kX + x)] = d <= 25.0f ? 180 : 60;
                }
        const QString path = dir.filePath(QStringLiteral("ball.vmr"));
        QString why;
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    MDIWindow* activeWindow() const { return qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow()); }

};

// A t map over the whole volume: a 6 x 6 x 6 cluster and a cluster of two voxels.
void putTMap(CerebrixZnDoc& doc)
{
    doc.vmpNrOfMaps = 1;
    doc.vmpXStart = 0, doc.vmpXEnd = kX - 1;
    doc.vmpYStart = 0, doc.vmpYEnd = kY - 1;
    doc.vmpZStart = 0, doc.vmpZEnd = kZ - 1;
    doc.vmpResolution = 1;
    VolumeMapAR m = newVolumeMapAR(0);
    m.vmpMapType = 1;
    m.vmpDF1 = 28;
    m.vmpClusterCheck = true;
    m.vmpClusterSize = 50;
    m.vmpData.assign(size_t(kX * kY * kZ), 0.0f);
    auto at = [&](int x, int y, int z) -> float& { return m.vmpData[size_t((z * kY + y) * kX + x)]; };
    for (int z = 54; z <= 59; ++z)
        for (int y = 44; y <= 49; ++y)
            for (int x = 44; x <= 49; ++x)
                at(x, y, z) = 6.0f;
    at(110, 110, 56) = 6.0f;
    at(111, 110, 56) = 6.0f;
    doc.VMPs = {m};
    doc.vmpShownMaps = {0};
    doc.vmpNrOfShownMaps = 1;
    doc.mapOverlayShown = true;
}

}  // namespace

TEST_F(MapOverlaysTest, ClustersLegendGridAndRenderingOnTheScreenshot)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writeBall(), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    putTMap(*doc);
    doc->CrossX = 20, doc->CrossY = 40, doc->CrossZ = 56;
    doc->showLabels = false;
    doc->showBordersBetweenSlices = false;
    doc->showStatisticsThreshold = true;
    doc->showFullTALGrid = true;
    doc->talAC = {64, 60, 64};
    doc->talPC = {80, 60, 64};
    doc->talAP = {20, 60, 64};
    doc->talPP = {110, 60, 64};
    doc->talSP = {64, 20, 64};
    doc->talIP = {64, 100, 64};
    doc->talRP = {64, 60, 20};
    doc->talLP = {64, 60, 100};
    doc->renderToPointX = 100, doc->renderToPointY = 40, doc->renderToPointZ = 56;   // rays along +x
    doc->renderVolume(128, 1, 1, 1, 100, 225, false, 0, 0, 1.0f, 0.0f, 0.0f, 1, 40, 1.0f, false, 10);
    ASSERT_TRUE(doc->volumeRendered);
    view->slotDocumentChangedUpdate();
    view->resize(2 * kX * kZoom, 2 * kX * kZoom);
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(QDir::temp().filePath(QStringLiteral("cxzn_map_overlays.png")));
    ASSERT_EQ(shot.size(), QSize(512, 512));
    auto sagittal = [](int x, int y) { return QPoint(x * kZoom + 1, (y + 4) * kZoom + 1); };

    // The large cluster in the map's colour: 6 between 4 and 8 takes entry 4.
    EXPECT_EQ(shot.pixel(sagittal(47, 47)), qRgb(255, 155, 0));
    EXPECT_EQ(shot.pixel(sagittal(45, 48)), qRgb(255, 155, 0));
    // The cluster of two stays anatomy, like its neighbour outside the map.
    EXPECT_EQ(shot.pixel(sagittal(110, 110)), shot.pixel(sagittal(114, 110)));
    EXPECT_NE(shot.pixel(sagittal(110, 110)), qRgb(255, 155, 0));
    // Without the filter both show.
    doc->VMPs[0].vmpClusterCheck = false;
    view->slotDocumentChangedUpdate();
    const QImage unfiltered = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(unfiltered.pixel(sagittal(110, 110)), qRgb(255, 155, 0));
    doc->VMPs[0].vmpClusterCheck = true;

    // Legend: 20 boxes at the right edge of the coronal quadrant (s = 2),
    // strongest negative colour at the top, strongest positive in the middle.
    const int boxX = 2 * 2 * kX - 48 + 16;
    EXPECT_EQ(shot.pixel(boxX, 48 + 6), qRgb(0, 255, 75));
    EXPECT_EQ(shot.pixel(boxX, 48 + 20 * 10 + 6), qRgb(255, 255, 0));
    EXPECT_EQ(shot.pixel(boxX, 48 + 20 * 19 + 6), qRgb(255, 75, 0));

    // Talairach box: the AC-PC line of the sagittal plane at y = 2 (60 + 4 + 0.5).
    const QRgb box = qRgb(180, 255, 180);
    EXPECT_TRUE(shot.pixel(140, 128) == box || shot.pixel(140, 129) == box || shot.pixel(140, 130) == box);
    EXPECT_TRUE(shot.pixel(220, 100) == box || shot.pixel(221, 100) == box ||
                shot.pixel(222, 100) == box);   // the box's posterior edge at 2 (110 + 0.5)

    // The cross is drawn over the grid: its vertical arm at x = 40 crosses the AC-PC line.
    for (int y = 127; y <= 131; ++y)
        EXPECT_NE(shot.pixel(40, y), box) << y;

    // The rendering in the lower-right quadrant: the lit ball facing the light,
    // black where rays miss; the transversal plane stays lower left.
    const QRgb lit = shot.pixel(2 * (kX + 64) + 1, 2 * (kX + 84) + 1);
    EXPECT_EQ(qRed(lit), qGreen(lit));
    EXPECT_GT(qRed(lit), 150);
    EXPECT_EQ(shot.pixel(2 * (kX + 2) + 1, 2 * (kX + 2) + 1), qRgb(0, 0, 0));
    EXPECT_NE(shot.pixel(2 * 64 + 1, 2 * kX + 100), qRgb(0, 0, 0));
    int x = 0, y = 0, z = 0;
    ASSERT_TRUE(doc->renderTables.voxelAt(64, 84, x, y, z));
    EXPECT_EQ(y, 60);
    EXPECT_EQ(z, 56);
    EXPECT_NEAR(x, 39, 1);
    // A click on the rendering selects the voxel it shows.
    view->mousePos = QPoint(2 * (kX + 64), 2 * (kX + 84));
    int c = 0, r = 0, vx = 0, vy = 0, vz = 0;
    EXPECT_TRUE(view->getXYZCoordsFromMousePosVMR(vx, vy, vz, c, r));
    EXPECT_EQ(std::make_tuple(vx, vy, vz), std::make_tuple(x, y, z));
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(MapOverlaysTest, SliceLinesOfTheProjectChosenForAlignment)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writeBall(), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    doc->CrossX = 64, doc->CrossY = 40, doc->CrossZ = 56;   // inside the project's x range 32 .. 95
    doc->showLabels = false;
    doc->showCross = false;
    doc->showBordersBetweenSlices = false;
    doc->fmrVmrAlignmentMode = true;
    doc->showSliceLines = true;
    FmrDmrProbe& p = doc->headerProbe;
    p.probeNrOfSlices = 4;
    p.probeResolutionX = p.probeResolutionY = 64;
    p.probeInplaneResolutionX = p.probeInplaneResolutionY = 1.0f;
    p.probeSliceThickness = 1.0f;
    p.probeSliceGap = 0.0f;
    view->resize(2 * kX * kZoom, 2 * kX * kZoom);
    auto lineAt = [&](const QImage& shot, int x, QRgb pen) {
        return shot.pixel(x - 1, 100) == pen || shot.pixel(x, 100) == pen || shot.pixel(x + 1, 100) == pen;
    };
    // Slices at z = 54 .. 57 cut the coronal plane in vertical lines at 2 (128 + 8 + z).
    view->slotDocumentChangedUpdate();
    QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(lineAt(shot, 380, qRgb(255, 255, 200)));   // no project chosen: no lines
    g_SliceViewHooks.fmrFileForAlignment = [] { return QStringLiteral("run.fmr"); };
    view->slotDocumentChangedUpdate();
    shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    resetSliceViewHooks();
    EXPECT_TRUE(lineAt(shot, 380, qRgb(255, 255, 200)));
    EXPECT_TRUE(lineAt(shot, 382, qRgb(255, 255, 150)));
    EXPECT_TRUE(lineAt(shot, 386, qRgb(255, 255, 150)));
    // The transversal plane (lower left, z upward) gets its lines through the
    // geometry: rows 2 (128 + 8 + 111 - z), slice 0 lowest.
    const int row = 2 * (128 + 8 + 111 - 54);
    EXPECT_TRUE(shot.pixel(100, row) == qRgb(255, 255, 200) || shot.pixel(100, row + 1) == qRgb(255, 255, 200));
    EXPECT_NE(shot.pixel(100, row + 4), qRgb(255, 255, 200));
    // The sagittal plane (z = 56) lies in the plane of slice 2: parallel, no line.
    EXPECT_NE(shot.pixel(100, 2 * (4 + 60)), qRgb(255, 255, 200));
    EXPECT_NE(shot.pixel(100, 2 * (4 + 60)), qRgb(255, 255, 150));
    doc->coregSourceFileName = QStringLiteral("run.fmr");
    doc->showSliceLines = false;
    view->slotDocumentChangedUpdate();
    shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(lineAt(shot, 380, qRgb(255, 255, 200)));
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(MapOverlaysTest, ViewFormsOfTheColourAndClusterOperations)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writeBall(), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    putTMap(*doc);
    const std::vector<unsigned char> before = doc->VMRData;
    float value = 0.0f;
    int map = -2;
    EXPECT_TRUE(view->isVoxelSignificant(47, 47, 56, &value, &map));
    EXPECT_EQ(map, 0);
    EXPECT_TRUE(view->isVoxelSignificant(110, 110, 56));   // the test ignores clusters
    int r = 0, g = 0, b = 0;
    view->getVMPColorForVoxel(47, 47, 56, r, g, b, 10, 10, 10);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(255, 155, 0));
    view->getVMPColorForVoxel(110, 110, 56, r, g, b, 10, 10, 10);
    EXPECT_EQ(r, -1);
    EXPECT_TRUE(view->check3DMapClusterSize(0, 47, 47, 56, false, false));
    EXPECT_FALSE(view->check3DMapClusterSize(0, 110, 110, 56, false, false));
    EXPECT_TRUE(view->check3DMapClusterSizeExcludeMarked(0, 47, 47, 56, true, false));
    EXPECT_EQ(doc->clusterSizes.at(size_t(doc->clusterIndex)), 216);
    EXPECT_EQ(doc->currentClusterSize, 50);
    EXPECT_EQ(doc->VMRData, before);
    EXPECT_TRUE(rec.messages.empty());
}
