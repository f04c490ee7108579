// DTI > Track Fibers From VOIs... on a VMR window: the 3D window is made,
// without tensors the information box shows and no dialog opens; with
// tensors the dialog (by object name) lists the VOIs and "Track" in the pair
// mode tracks every pair of the list into the 3D view (recording tracker).
// DTI > Fiber Tracking And Rendering... again and again on a DMR window with
// tensors read from a DDT file: the first opens the dialog, the next track
// from the cross point (the real tracker): from the DMR's own one nothing,
// and the status line says why; from one inside, fibres the 3D view draws.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "diffusion/ddt_file.h"
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "diffusion/dialogs/voi_fiber_tracking_dlg.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/functional_project.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "ui_voi_fiber_tracking_dlg.h"

#include <QOpenGLWidget>
#include <QWindow>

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

TEST_F(VoiTrackingCommandTest, ChoosingFiberTrackingAgainOnADMRTracksFromTheCrossPoint)
{
    // 8 x 8 pixels, 4 slices at the default 3 x 3 x 5 mm; tensors all along the first axis, FA 0.87.
    const StcGeometry g{8, 8, 4, 7};
    const QString dmr = writeDiffusionProject(dir.path(), QStringLiteral("dwi"), g,
                                              sampledDataSet(g, [](int, int, int, int) { return std::int16_t(100); }));
    CerebrixZnDoc* doc = window->openFile(dmr, false);
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow()), nullptr);
    TensorVolume field(8, 8, 4, doc->InplaneResolutionX, doc->InplaneResolutionY, doc->SliceThickness, 0, 0, 0, 0, 0,
                       0);
    for (DiagonalizedTensor& t : field.data) {
        t.eigenvector[0][0] = 1.0f;
        t.eigenvector[1][1] = 1.0f;
        t.eigenvector[2][2] = 1.0f;
        t.eigenvalue[0] = 0.0017f;
        t.eigenvalue[1] = t.eigenvalue[2] = 0.0002f;
    }
    const QString ddt = dir.filePath(QStringLiteral("dwi.ddt"));
    const C3dMatrix identity;
    QString why;
    ASSERT_TRUE(writeDDTFile(ddt, field, kDDTKindDMR, identity, why)) << why.toStdString();
    ASSERT_TRUE(doc->loadDiffusionTensors(ddt)) << feedback.lastMessageText().toStdString();

    window->slotTrackFibers();
    ASSERT_TRUE(doc->Has3DView);
    CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(window->fiberTrackingDlg.data(), nullptr);
    EXPECT_TRUE(window->fiberTrackingDlg->isVisible());
    EXPECT_EQ(view->fibers().nrOfFiberGroups(), 0) << "the first choice only opens the dialog";
    // The 3D window is on screen with its GL context.
    const auto onScreen = [view] {
        const QWindow* handle = view->canvas()->window()->windowHandle();
        return view->canvas()->context() && handle && handle->isExposed();
    };
    for (int i = 0; i < 200 && !onScreen(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(onScreen());
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();   // and has drawn what it had to

    // A DMR's own cross point stays at 128, 128, 128: outside the box of 24 x 24 x 12 the grid spans.
    ASSERT_EQ(doc->CrossZ, 128.0f);
    window->slotTrackFibers();
    EXPECT_EQ(view->fibers().nrOfFiberGroups(), 0);
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral(
        " No fibers tracked: the seeds around the cross point lie outside the tensor data or below the FA threshold.")));

    // Voxel (3, 3, 1), inside.
    doc->CrossX = 10.0f, doc->CrossY = 10.0f, doc->CrossZ = 6.0f;
    window->slotTrackFibers();
    ASSERT_EQ(view->fibers().nrOfFiberGroups(), 1);
    // Default seeds: 27 around the cross point, each a straight fibre along the first axis.
    EXPECT_EQ(view->fibers().fiberGroups[0].nrOfFibers(), 27);
    EXPECT_EQ(view->fibers().fiberDisplayMode, 1);
    for (int i = 0; i < 50 && !view->fibers().fiberLinesValid; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(view->fibers().fiberLinesValid) << "the new fibres are drawn, as lines";
}
