// DTI > Track Fibers From VOIs... on a VMR window: the 3D window is made,
// without tensors the information box shows and no dialog opens; with
// tensors the dialog (by object name) lists the VOIs and "Track" in the pair
// mode tracks every pair of the list into the 3D view (recording tracker).
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "diffusion/dialogs/voi_fiber_tracking_dlg.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "ui_voi_fiber_tracking_dlg.h"

#include <gtest/gtest.h>

namespace {

class VoiTrackingCommandTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        MainWindowSuite::SetUp();
    }
    void TearDown() override
    {
        fiberTracker() = nullptr;
        MainWindowSuite::TearDown();
    }
    QString writeVolume()
    {
        VmrFileRecord rec;
        rec.dimX = rec.dimY = rec.dimZ = 16;
        rec.voxels.assign(16 * 16 * 16, 100);
        const QString path = dir.filePath(QStringLiteral("head.vmr"));
        QString why;
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    void addVoi(const QString& name, int x)
    {
        VoiList& l = window->voiList;
        l.voiNames << name;
        l.voiFirstVoxel.push_back(std::int32_t(l.voiVoxels.size() / 3));
        l.voiNrOfVoxels.push_back(1);
        l.voiVoxels.insert(l.voiVoxels.end(), {x, 8, 8});
        ++l.nrOfVOIs;
    }
    RecordingFeedback feedback;
};

}  // namespace

TEST_F(VoiTrackingCommandTest, NoTensorsSaysSoThenThePairModeTracksEveryPair)
{
    CerebrixZnDoc* doc = window->openFile(writeVolume(), false);
    ASSERT_NE(doc, nullptr);
    QWidget* volumeWindow = window->workspaceZN()->activeChildWindow();
    ASSERT_NE(qobject_cast<MDIWindow*>(volumeWindow), nullptr);
    window->slotTrackFibersFromVOIsDlg();
    EXPECT_EQ(feedback.lastMessageText(),
              QStringLiteral("INFO - You need to load a diffusion tensor \".DDT\" file before using this dialog."));
    ASSERT_TRUE(doc->Has3DView) << "the 3D window is made first";
    CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data());
    ASSERT_NE(view, nullptr);

    // With tensors and three VOIs, from the 3D window.
    doc->tensorVolume = std::make_shared<TensorVolume>(2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    addVoi(QStringLiteral("A"), 2);
    addVoi(QStringLiteral("B"), 8);
    addVoi(QStringLiteral("C"), 14);
    std::vector<std::pair<int, QString>> calls;
    fiberTracker() = [&](CerebrixZnDoc&, const FiberTrackingSettings&, int voi, const unsigned char* mask, int, int,
                         int) {
        EXPECT_NE(mask, nullptr);
        calls.emplace_back(voi, view->fibers().newFiberGroupName);
    };
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<VOIFiberTrackingDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("VOIFiberTrackingDlg"));
        Ui::VOIFiberTrackingDlg& u = dlg->form();
        EXPECT_EQ(u.FromVOIsLsWdg->count(), 3);
        u.TrackFromVOIsToVOIsOp->click();
        u.UseAllVOIsOp->setChecked(true);   // all six pairs
        u.TrackFromSelectedVOIsBtn->click();
    });
    window->slotTrackFibersFromVOIsDlg();
    ASSERT_TRUE(dialog.ran());
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2].first, 1);
    EXPECT_EQ(calls[2].second, QStringLiteral("Seed VOI: B, Intersection VOI: A"));
    EXPECT_TRUE(view->fibers().fibersVisible);
    EXPECT_EQ(view->fibers().fiberColorMode, 1);
}
