// The fibre tracking window of a 3D view, offscreen by object name: first
// call opens and arms, later calls track with the widgets' values, closing
// disarms, the display toggles, the new-group box and the colour, and the
// self-closing box without tensors. Tracking goes to a recorder.
#include "diffusion/dialogs/fiber_tracking_dlg.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/color_chooser.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "ui_fiber_tracking_dlg.h"
#include "views/slice/slice_view_globals.h"

#include <QCloseEvent>

#include <gtest/gtest.h>

namespace {

struct TrackCall
{
    FiberTrackingSettings settings;
    int voiIndex;
    std::array<float, 3> cross;
};

// A view with a document that has a (tiny) tensor volume, and a recorder.
struct TrackingFixture
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    CXZNOpenGLView view;
    std::vector<TrackCall> calls;

    explicit TrackingFixture(bool tensors = true)
    {
        if (tensors)
            doc.tensorVolume = std::make_shared<TensorVolume>(2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0);
        view.setAssociatedDoc(&doc, nullptr);
        fiberTracker() = [this](CerebrixZnDoc& d, const FiberTrackingSettings& s, int voi, const unsigned char* mask,
                                int, int, int) {
            EXPECT_EQ(mask, nullptr);
            calls.push_back({s, voi, {d.CrossX, d.CrossY, d.CrossZ}});
        };
    }
    ~TrackingFixture()
    {
        fiberTracker() = nullptr;
        colorChooser() = nullptr;
        delete dialog();
        view.setAssociatedDoc(nullptr, nullptr);
        doc.Linked3DView = nullptr;
        doc.Has3DView = false;
    }
    FiberTrackingDlg* dialog() { return view.findChild<FiberTrackingDlg*>(QStringLiteral("FiberTrackingDlg")); }
};

}  // namespace

TEST(FiberTrackingDialog, OpensArmedThenTracksWithTheWidgetsValues)
{
    TrackingFixture f;
    FiberStore& store = f.view.fibers();
    store.tracking.trackingSeedDensity = 4;
    store.newFiberGroupName = QStringLiteral("from view");
    store.fibersVisible = false;

    // The first call opens the window with the view's values and tracks nothing.
    f.view.callTrackFibersDlg();
    FiberTrackingDlg* dlg = f.dialog();
    ASSERT_NE(dlg, nullptr);
    Ui::FiberTrackingDlg& u = dlg->form();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(store.interactiveTrackingActive);
    EXPECT_TRUE(store.fibersVisible);
    EXPECT_TRUE(u.ShowFibersOp->isChecked());
    EXPECT_EQ(u.TrackingSeedDensitySpBx->value(), 4);
    EXPECT_EQ(u.FiberGroupNameEd->text(), QStringLiteral("from view"));
    EXPECT_EQ(u.TrackingAngleThresholdSpBx->maximum(), 180);
    EXPECT_EQ(u.TrackingSeedDensitySpBx->suffix(), QStringLiteral(" ^3"));

    // The next call copies the widgets into the view and tracks at the cross point.
    u.TrackingStepSizeSpBx->setValue(0.7);
    u.TrackingAngleThresholdSpBx->setValue(33);
    u.TrackWithTrilinInterpolOp->setChecked(true);   // no click: step 3 copies it anyway
    u.FiberGroupNameEd->setText(QStringLiteral("bundle"));
    f.doc.CrossX = 10, f.doc.CrossY = 20, f.doc.CrossZ = 30;
    f.view.callTrackFibersDlg();
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_FLOAT_EQ(f.calls[0].settings.trackingStepSize, 0.7f);
    EXPECT_EQ(f.calls[0].settings.trackingAngleThreshold, 33);
    EXPECT_EQ(f.calls[0].settings.trackingTrilinear, 1);
    EXPECT_EQ(f.calls[0].voiIndex, -1);
    EXPECT_EQ(f.calls[0].cross, (std::array<float, 3>{10, 20, 30}));
    EXPECT_EQ(store.newFiberGroupName, QStringLiteral("bundle"));
    EXPECT_EQ(store.tracking.trackingTrilinear, 1);
    // Nothing stored: the status line says why; a stored fibre leaves it be.
    EXPECT_EQ(f.rec.statusTexts.value(f.rec.statusTexts.size() - 1),
              QStringLiteral(" No fibers tracked: the seeds around the cross point lie outside the tensor data or "
                             "below the FA threshold."));
    fiberTracker() = [&store](CerebrixZnDoc&, const FiberTrackingSettings&, int, const unsigned char*, int, int, int) {
        store.fiberGroups.emplace_back().fibers.emplace_back();
    };
    const auto statusLines = f.rec.statusTexts.size();
    f.view.callTrackFibersDlg();
    EXPECT_EQ(f.rec.statusTexts.size(), statusLines);
    store.fiberGroups.clear();
    fiberTracker() = [&f](CerebrixZnDoc& d, const FiberTrackingSettings& s, int voi, const unsigned char*, int, int,
                          int) { f.calls.push_back({s, voi, {d.CrossX, d.CrossY, d.CrossZ}}); };

    // Closing by the window button disarms and keeps the dialog; the menu then only re-opens.
    QCloseEvent close;
    QCoreApplication::sendEvent(dlg, &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(store.interactiveTrackingActive);
    f.view.callTrackFibersDlg();
    EXPECT_EQ(f.calls.size(), 1u);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(f.dialog(), dlg) << "one dialog, shown again";

    // The slice view's path (armed before the call) tracks at once.
    store.interactiveTrackingActive = false;
    dlg->hide();
    store.interactiveTrackingActive = true;
    f.view.callTrackFibersDlg();
    EXPECT_EQ(f.calls.size(), 2u);
    EXPECT_TRUE(store.interactiveTrackingActive);
}

TEST(FiberTrackingDialog, WithoutTensorsTheSelfClosingBoxShowsAndNothingTracks)
{
    TrackingFixture f(false);
    f.view.callTrackFibersDlg();
    ASSERT_NE(f.dialog(), nullptr);
    EXPECT_EQ(f.rec.lastMessageText(),
              QStringLiteral("INFO - You need to load a diffusion tensor \".DDT\" file before tracking fibers."));
    EXPECT_FALSE(f.view.fibers().interactiveTrackingActive);
    // Once it exists, no further box; the tracking call itself ends at its own check.
    const auto shown = f.rec.messages.size();
    f.view.callTrackFibersDlg();
    f.view.callTrackFibersDlg();
    EXPECT_EQ(f.rec.messages.size(), shown);
    EXPECT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.rec.statusTexts.value(f.rec.statusTexts.size() - 1),
              QStringLiteral(" No fibers tracked: load a diffusion tensor \".DDT\" file first."));
}

TEST(FiberTrackingDialog, DisplayTogglesAndTheNextGroup)
{
    TrackingFixture f;
    FiberStore& store = f.view.fibers();
    f.view.callTrackFibersDlg();
    Ui::FiberTrackingDlg& u = f.dialog()->form();

    // Each pair of radio buttons behaves as one switch; both caches go stale.
    struct Case
    {
        QAbstractButton* button;
        bool checkedAfter;
        int FiberStore::*field;
        int value;
        QAbstractButton* partner;
        bool partnerChecked;
    };
    const Case cases[] = {
        {u.FibersAsTubesOp, true, &FiberStore::fiberDisplayMode, 2, u.FibersAsLinesOp, false},
        {u.FibersAsTubesOp, false, &FiberStore::fiberDisplayMode, 1, u.FibersAsLinesOp, true},
        {u.FibersAsLinesOp, false, &FiberStore::fiberDisplayMode, 2, u.FibersAsTubesOp, true},
        {u.UseFiberGroupsColorOp, true, &FiberStore::fiberColorMode, 1, u.UseElementsColorOp, false},
        {u.UseFiberGroupsColorOp, false, &FiberStore::fiberColorMode, 2, u.UseElementsColorOp, true},
        {u.UseElementsColorOp, false, &FiberStore::fiberColorMode, 1, u.UseFiberGroupsColorOp, true},
    };
    for (const Case& c : cases) {
        store.fiberLinesValid = store.fiberTubesValid = true;
        c.button->setChecked(!c.checkedAfter);
        c.button->click();
        ASSERT_EQ(c.button->isChecked(), c.checkedAfter) << c.button->objectName().toStdString();
        EXPECT_EQ(store.*c.field, c.value) << c.button->objectName().toStdString();
        EXPECT_EQ(c.partner->isChecked(), c.partnerChecked) << c.button->objectName().toStdString();
        EXPECT_FALSE(store.fiberLinesValid || store.fiberTubesValid);
    }
    u.ShowFibersOp->click();
    EXPECT_EQ(store.fibersVisible, u.ShowFibersOp->isChecked());
    u.TubeThicknessSpBx->setValue(1.25);
    EXPECT_FLOAT_EQ(store.newFiberGroupThickness, 1.25f);
    u.TrackingFAThresholdSpBx->setValue(0.4);
    EXPECT_FLOAT_EQ(store.tracking.trackingFAThreshold, 0.4f);

    // The colour: a cancelled choice changes nothing, a chosen one reaches the next group.
    const ColorRGB before = store.newFiberGroupColor;
    colorChooser() = [](QWidget*, const QColor&) { return QColor(); };
    u.FiberGroupColorBtn->click();
    EXPECT_EQ(store.newFiberGroupColor, before);
    colorChooser() = [](QWidget*, const QColor&) { return QColor(10, 200, 30); };
    u.FiberGroupColorBtn->click();
    EXPECT_EQ(store.newFiberGroupColor, (ColorRGB{10, 200, 30}));

    // "Start new group" opens a group for the next fibre and unticks itself.
    u.StartNewFiberGroupOp->click();
    EXPECT_TRUE(store.newFiberGroupRequested);
    f.view.callTrackFibersDlg();   // copies the name
    const QVector<Point3D> forward{{1, 2, 3}, {2, 2, 3}}, backward{{1, 2, 3}, {0, 2, 3}};
    const QVector<ColorRGB> colours{{1, 1, 1}, {1, 1, 1}};
    f.view.addTrackedFiber(forward, backward, colours, colours);
    ASSERT_EQ(store.nrOfFiberGroups(), 1);
    EXPECT_EQ(store.fiberGroups[0].name, u.FiberGroupNameEd->text());
    EXPECT_EQ(store.fiberGroups[0].color, (ColorRGB{10, 200, 30}));
    EXPECT_FALSE(u.StartNewFiberGroupOp->isChecked());
    EXPECT_FALSE(store.newFiberGroupRequested);

    // Delete All frees every group without asking.
    u.DeleteAllFibersBtn->click();
    EXPECT_EQ(store.nrOfFiberGroups(), 0);
}

// The window is a child of its view: a view that goes with the window open
// takes the window along without reaching into its own destroyed scene.
TEST(FiberTrackingDialog, GoesWithItsViewWhileOpen)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.tensorVolume = std::make_shared<TensorVolume>(2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    auto* view = new CXZNOpenGLView;
    view->setAssociatedDoc(&doc, nullptr);
    view->callTrackFibersDlg();
    QPointer<FiberTrackingDlg> dlg = view->findChild<FiberTrackingDlg*>(QStringLiteral("FiberTrackingDlg"));
    ASSERT_FALSE(dlg.isNull());
    delete view;
    EXPECT_TRUE(dlg.isNull());
    EXPECT_FALSE(doc.Has3DView);
}
