// DTI > Track Fibers From VOIs... on a VMR window: the 3D window is made,
// without tensors the information box shows and no dialog opens; with
// tensors the dialog (by object name) lists the VOIs and "Track" in the pair
// mode tracks every pair of the list into the 3D view (recording tracker).
// DTI > Fiber Tracking And Rendering... again and again on a DMR window with
// tensors read from a DDT file: the first opens the dialog, the next track
// from the cross point (the real tracker): from the DMR's own one nothing,
// and the status line says why; from one inside, fibres the 3D view draws.
// Estimate Tensors... from the DMR window's workspace button with the fibre
// dialog live: the button's menu outlives its click, the same DDT each time.
#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "diffusion/ddt_file.h"
#include "diffusion/grb_file.h"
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
#include "tests/support/test_paths.h"
#include "tests/support/when_modal_shows.h"
#include "ui_fiber_tracking_dlg.h"
#include "ui_voi_fiber_tracking_dlg.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QOpenGLWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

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

// A file chooser that, like the one on screen, keeps the event loop running
// (timers, the workspace bar's rebuild) a moment before it answers.
class ChooserTakingItsTime : public RecordingFeedback
{
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        return RecordingFeedback::saveFileName(parent, caption, dir, filter);
    }
};

// Clicks `entry` in the menu of the workspace button whose text starts with
// `title`, as a user does: the button's menu opens and the click lands on the
// entry. Empty, or what went wrong: no such button or entry, or the menu went
// (with its button) before the click that ran its command had returned.
std::string clickWorkspaceMenuEntry(CerebrixZn& window, const QString& title, const QString& entry)
{
    QToolButton* button = nullptr;
    for (QToolButton* b : window.workspaceToolBar()->findChildren<QToolButton*>())
        if (b->text().trimmed().startsWith(title))
            button = b;
    if (!button || !button->menu())
        return "no workspace button " + title.toStdString();
    const QPointer<QMenu> menu = button->menu();
    bool clicked = false, clicking = false, goneWhileClicking = false;
    const QObject scope;   // the watch and the click end with this call
    QObject::connect(menu, &QObject::destroyed, &scope, [&] { goneWhileClicking = goneWhileClicking || clicking; });
    QTimer::singleShot(50, &scope, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* action = nullptr;
        for (QAction* a : popup && popup == menu ? popup->actions() : QList<QAction*>())
            if (a->text() == entry)
                action = a;
        if (!action) {
            if (popup)
                popup->close();
            return;
        }
        const QPoint at = popup->actionGeometry(action).center();
        QTest::mouseMove(popup, at);
        clicking = true;
        QTest::mouseClick(popup, Qt::LeftButton, {}, at);
        clicking = false;
        clicked = true;
    });
    button->showMenu();
    if (!clicked)
        return "no entry " + entry.toStdString();
    return goneWhileClicking ? "the menu went while its entry's command ran" : "";
}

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

// Estimate Tensors... from the DMR window's workspace button while the fibre
// dialog and its 3D view are live (the 3D window in front, so the entry
// brings the DMR window forward and the bar is rebuilt while the file
// chooser is up), on four worker threads, twice: the button's menu outlives
// the click that ran the estimate, both runs write their DDT, the second the
// same bytes as the first, and the tensors point along the direction planted
// in the signal. Then the dialog tracks from the new tensors, the view draws
// the fibres as tubes, and two more estimates over them give the same bytes.
TEST_F(VoiTrackingCommandTest, EstimatingTensorsWithTheFiberDialogOpenWritesTheSameDDTTwice)
{
    // S = 1000 exp(-b g^T D g) with D = diag(1.7, 0.3, 0.3) e-3 along x; b 1000, twelve directions and one b = 0.
    const std::vector<GradientDirection> directions = {
        {0, 0, 0},          {1, 0, 0},          {0, 1, 0},          {0, 0, 1},          {0.7071f, 0.7071f, 0},
        {0.7071f, 0, 0.7071f}, {0, 0.7071f, 0.7071f}, {0.7071f, -0.7071f, 0}, {0.7071f, 0, -0.7071f},
        {0, 0.7071f, -0.7071f}, {0.5774f, 0.5774f, 0.5774f}, {-0.5774f, 0.5774f, 0.5774f}, {0.5774f, -0.5774f, 0.5774f}};
    const int n = int(directions.size());
    std::vector<float> bValues(size_t(n), 1000.0f);
    bValues[0] = 0.0f;
    const StcGeometry g{40, 40, 24, n};
    const QString dmr = writeDiffusionProject(
        dir.path(), QStringLiteral("dwi"), g, sampledDataSet(g, [&](int v, int, int r, int c) {
            const GradientDirection& d = directions[size_t(v)];
            const double length2 = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
            const double along = length2 > 0 ? double(d.x) * d.x / length2 : 0.0;
            const double adc = 0.3e-3 + 1.4e-3 * along;
            return std::int16_t(std::lround(1000.0 * std::exp(-double(bValues[size_t(v)]) * adc) + (r + c) % 3));
        }));
    const QString grb = dir.filePath(QStringLiteral("dwi.grb"));
    QString why;
    ASSERT_TRUE(writeGRBFile(grb, directions, bValues, n, why)) << why.toStdString();
    CerebrixZnDoc* doc = window->openFile(dmr, false);
    ASSERT_NE(doc, nullptr);
    auto* dmrWindow = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(dmrWindow, nullptr);
    ASSERT_TRUE(doc->readGRBIntoDMR(grb));
    doc->DisplayVolume = 0;
    const int threads = NrOfWorkerThreads;
    NrOfWorkerThreads = 4;
    const auto restore = qScopeGuard([threads] { NrOfWorkerThreads = threads; });
    ChooserTakingItsTime chooser;

    window->slotTrackFibers();   // no tensors yet: the dialog opens over the new 3D window
    ASSERT_TRUE(doc->Has3DView);
    const QPointer<CXZNOpenGLView> view = openGLViewOf(doc->Linked3DView.data());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(window->fiberTrackingDlg.data(), nullptr);
    EXPECT_TRUE(window->fiberTrackingDlg->isVisible());
    for (int i = 0; i < 200 && !(view->canvas()->context() && view->canvas()->window()->windowHandle()
                                  && view->canvas()->window()->windowHandle()->isExposed());
         ++i)
        QCoreApplication::processEvents();
    view->fibers().tensorsVisible = true;   // the glyphs are drawn from each new estimate

    // With the 3D window in front and the bar showing both windows, as the
    // user has it when reaching for the DMR window's button.
    auto* sceneWindow = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(sceneWindow, nullptr);
    const auto estimate = [&](const QString& ddt) {
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(sceneWindow->parentWidget()));
        QTest::qWait(200);   // the bar's rebuild after the change
        chooser.fileAnswers.push_back(ddt);
        return clickWorkspaceMenuEntry(*window, QStringLiteral("dwi.dmr"), QStringLiteral("Estimate Tensors..."));
    };
    QStringList written;
    for (const char* name : {"first.ddt", "second.ddt"}) {
        const QString ddt = dir.filePath(QString::fromLatin1(name));
        ASSERT_EQ(estimate(ddt), "");
        ASSERT_TRUE(QFileInfo::exists(ddt)) << chooser.lastMessageText().toStdString();
        written << ddt;
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();   // the view draws the new tensors
        ASSERT_TRUE(view);
    }
    const QByteArray first = fileBytes(written[0]);
    ASSERT_GT(first.size(), qint64(40) * 40 * 24 * 48);
    EXPECT_TRUE(first == fileBytes(written[1])) << "the second estimate's DDT differs";
    ASSERT_TRUE(doc->tensorVolume);
    const DiagonalizedTensor& t = doc->tensorVolume->record(20, 20, 12);
    EXPECT_NEAR(std::fabs(t.eigenvector[0][0]), 1.0f, 1e-2f);
    EXPECT_NEAR(t.eigenvalue[0], 1.7e-3f, 1e-4f);
    EXPECT_NEAR(t.eigenvalue[1], 0.3e-3f, 1e-4f);

    // Tracking from the cross point in the middle of the grid now finds fibres, which the view draws
    // (the dialog's first showing found no tensors, so it is armed by the next choice).
    const float r = std::floor(doc->InplaneResolutionX + 0.5f);   // the tracking grid's isotropic step
    doc->CrossX = 20.0f * r, doc->CrossY = 20.0f * r, doc->CrossZ = 12.0f * r;
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(dmrWindow->parentWidget()));
    window->slotTrackFibers();   // armed now that there are tensors
    window->slotTrackFibers();
    ASSERT_TRUE(view);
    EXPECT_GE(view->fibers().nrOfFiberGroups(), 1) << chooser.statusTexts.join(u'\n').toStdString();

    // Estimated again with the fibres drawn as tubes, and tracked again: the same tensors each time.
    window->fiberTrackingDlg->form().FibersAsTubesOp->click();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QString again = dir.filePath(QStringLiteral("again%1.ddt").arg(round));
        EXPECT_EQ(estimate(again), "") << "estimate " << round + 3;
        EXPECT_TRUE(fileBytes(again) == first) << "estimate " << round + 3;
        window->slotTrackFibers();
        ASSERT_TRUE(view);
    }
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}
