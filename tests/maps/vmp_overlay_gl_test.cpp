// A VMP file loaded with loadVMPs into an open anatomical window shows over
// the slices with the thresholds and colours the file holds. Runs under Xvfb
// (and offscreen without a display).
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "maps/vmp_file.h"
#include "tests/support/main_window_suite.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kX = 128, kY = 120, kZ = 112;
constexpr int kZoom = 2;

class VmpOverlay : public MainWindowSuite
{
protected:
    VmpOverlay() : MainWindowSuite(QSize(1200, 900)) {}
    QString writeVolume()
    {
        VmrFileRecord rec;
        rec.dimX = kX, rec.dimY = kY, rec.dimZ = kZ;
        rec.voxels.assign(size_t(kX * kY * kZ), 90);
        const QString path = dir.filePath(QStringLiteral("grey.vmr"));
        QString why;
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    // One t map on a box around a 6 x 6 x 6 block of 6.0.
    QString writeMaps(float threshMin, float threshMax, bool ownColours)
    {
        VolumeMapAR m = newVolumeMapAR(0);
        m.vmpThreshMin = threshMin;
        m.vmpThreshMax = threshMax;
        m.vmpUseMapColors = ownColours;
        m.vmpColorPosMin = {0, 0, 120};
        m.vmpColorPosMax = {0, 0, 250};
        const VmpFileHeader h{kX, kY, kZ, 40, 59, 40, 59, 50, 63, 1};
        m.vmpData.assign(20 * 20 * 14, 0.0f);
        for (int z = 54; z <= 59; ++z)
            for (int y = 44; y <= 49; ++y)
                for (int x = 44; x <= 49; ++x)
                    m.vmpData[size_t(((z - 50) * 20 + (y - 40)) * 20 + (x - 40))] = 6.0f;
        const QString path = dir.filePath(QStringLiteral("t%1.vmp").arg(ownColours));
        QString why;
        EXPECT_TRUE(writeVmpFileVersion5(path, {m}, h, why)) << why.toStdString();
        return path;
    }
    MDIWindow* activeWindow() const { return qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow()); }
};

}  // namespace

TEST_F(VmpOverlay, LoadedMapsShowInTheirThresholdsAndColours)
{
    RecordingFeedback rec;
    CerebrixZnDoc* doc = window->openFile(writeVolume(), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnView* view = activeWindow()->view;
    doc->CrossX = 20, doc->CrossY = 40, doc->CrossZ = 56;
    doc->showLabels = false;
    doc->showBordersBetweenSlices = false;
    auto shotOf = [&] {
        // What the maps dialog does when the user shows the map.
        doc->vmpShownMaps[0] = 0;
        doc->vmpNrOfShownMaps = 1;
        doc->mapOverlayShown = true;
        view->slotDocumentChangedUpdate();
        view->resize(2 * kX * kZoom, 2 * kX * kZoom);
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto sagittal = [](int x, int y) { return QPoint(x * kZoom + 1, (y + 4) * kZoom + 1); };

    // Thresholds 1 and 7 from the file: 6 lies at 5/6 of the range, entry 7 of the table.
    ASSERT_EQ(doc->loadVMPs(writeMaps(1.0f, 7.0f, false)), 1) << rec.lastMessageText().toStdString();
    QImage shot = shotOf();
    EXPECT_EQ(shot.pixel(sagittal(47, 47)), qRgb(255, 215, 0));
    EXPECT_EQ(shot.pixel(sagittal(30, 30)), shot.pixel(sagittal(20, 100)));   // anatomy around it

    // Thresholds 4 and 8: entry 4.
    ASSERT_EQ(doc->loadVMPs(writeMaps(4.0f, 8.0f, false)), 1);
    shot = shotOf();
    EXPECT_EQ(shot.pixel(sagittal(47, 47)), qRgb(255, 155, 0));

    // The map's own colours: between its two blues.
    ASSERT_EQ(doc->loadVMPs(writeMaps(4.0f, 8.0f, true)), 1);
    shot = shotOf();
    const QColor own(shot.pixel(sagittal(47, 47)));
    EXPECT_EQ(own.red(), 0);
    EXPECT_EQ(own.green(), 0);
    EXPECT_GT(own.blue(), 119);
    EXPECT_LT(own.blue(), 251);
}
