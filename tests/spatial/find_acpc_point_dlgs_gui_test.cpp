// The AC point and AC-PC plane tool windows offscreen: live edits of the
// document (clamped cross, unclamped angles), Quit and OK with and without a
// volume tools window, and the openers.

#include "app/followed_dialogs.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/dialogs/find_acpc_point_dlgs.h"
#include "spatial/spatial_hooks.h"
#include "tests/support/main_window_suite.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Destruction after a close is a posted DeferredDelete event, and no event loop runs in these
// tests to deliver it. A guard can be expected to be null once this has been called, not directly
// after the click.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Three different sizes, so a clamp that used the wrong axis would show: the last valid indexes
// are 255, 199 and 169.
void makeVolume(CerebrixZnDoc& doc)
{
    doc.ResolutionX = 256;
    doc.ResolutionY = 200;
    doc.DimZ = 170;
}

class PointDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are global state. Resetting them before and after keeps callbacks of one test
        // from running in another.
        resetSpatialHooks();
        makeVolume(doc);
    }
    void TearDown() override { resetSpatialHooks(); }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

TEST_F(PointDialogs, FormsCarryTheirNamesTextsAndRanges)
{
    // Both windows live on the stack and are not closed here, so delete-on-close never tries to
    // delete them.
    FindACPointDlg ac;
    FindPCPointDlg pc;
    EXPECT_EQ(ac.windowTitle(), " Find AC Point");
    EXPECT_EQ(pc.windowTitle(), " Find AC-PC Plane");
    EXPECT_TRUE(ac.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(ac.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(ac.TranslationGrpBx->title(), "Translation");
    EXPECT_EQ(pc.RotationGrpBx->title(), "Rotation");
    // Row labels name system axes: "X:" edits volume Z, "Y:" volume X, "Z:" volume Y.
    EXPECT_EQ(ac.ZTranslLbl->text(), "X:");
    EXPECT_EQ(ac.XTranslLbl->text(), "Y:");
    EXPECT_EQ(pc.YTranslLbl->text(), "Z:");
    // The range is the same for positions and angles and is wider than the volume, so the boxes
    // themselves don't keep the cross inside. That happens when a value is stored in the document.
    for (QDoubleSpinBox* s : {ac.TranslXDSpBx, ac.TranslYDSpBx, ac.TranslZDSpBx, pc.RotXDSpBx, pc.RotYDSpBx,
                              pc.RotZDSpBx}) {
        EXPECT_EQ(s->decimals(), 1);
        EXPECT_EQ(s->minimum(), -256.0);
        EXPECT_EQ(s->maximum(), 256.0);
        EXPECT_DOUBLE_EQ(s->singleStep(), 0.1);
        EXPECT_EQ(s->value(), 0.0);
    }
    EXPECT_EQ(ac.QuitBtn->text(), "&Quit");
    EXPECT_EQ(pc.OkBtn->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
}

TEST_F(PointDialogs, AcDialogClampsTheCrossToTheVolume)
{
    // Starting from 100 makes the zeros expected below in Y and Z prove a write, since a field
    // left alone would still hold 100.
    doc.CrossX = doc.CrossY = doc.CrossZ = 100.0f;
    auto* dlg = new FindACPointDlg;
    dlg->setDocument(&doc);
    // The first change also stores the two untouched boxes' 0.
    dlg->TranslXDSpBx->setValue(256.0);   // the row labelled "Y:"
    EXPECT_EQ(doc.CrossX, 255.0f);
    EXPECT_EQ(doc.CrossY, 0.0f);
    EXPECT_EQ(doc.CrossZ, 0.0f);
    dlg->TranslXDSpBx->setValue(-5.0);
    EXPECT_EQ(doc.CrossX, 0.0f);
    // The rows run in order on one dialog, so state carries over: 12.3 is the last value given to
    // Z and is checked again after Quit. The upper limit is size - 1, so 250 in Y becomes 199 and
    // 170 in Z becomes 169.
    const struct {
        QDoubleSpinBox* box;
        double value;
        float CerebrixZnDoc::*field;
        float expected;
    } cases[] = {
        {dlg->TranslYDSpBx, 250.0, &CerebrixZnDoc::CrossY, 199.0f},
        {dlg->TranslZDSpBx, 170.0, &CerebrixZnDoc::CrossZ, 169.0f},
        {dlg->TranslZDSpBx, 12.3, &CerebrixZnDoc::CrossZ, 12.3f},
        {dlg->TranslYDSpBx, -0.1, &CerebrixZnDoc::CrossY, 0.0f},
    };
    for (const auto& c : cases) {
        c.box->setValue(c.value);
        EXPECT_FLOAT_EQ(doc.*c.field, c.expected) << c.value;
    }

    // Quit keeps the edits, leaves the procedure where it was and deletes the window.
    doc.acpcStep = 0;
    // The window deletes itself after Quit, so the raw pointer must not be used past flushDeletes;
    // the guard turns null by itself.
    QPointer<FindACPointDlg> guard(dlg);
    dlg->show();
    dlg->QuitBtn->click();
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FLOAT_EQ(doc.CrossZ, 12.3f);
    EXPECT_EQ(doc.acpcStep, 0);
}

TEST_F(PointDialogs, PcDialogStoresAnglesAsEnteredAndOkWithoutToolsOnlyCloses)
{
    auto* dlg = new FindPCPointDlg;
    dlg->setDocument(&doc);
    dlg->RotZDSpBx->setValue(-12.3);
    // 200 is past half a turn and is stored unchanged, neither clamped nor wrapped.
    dlg->RotXDSpBx->setValue(200.0);
    // The spin box rounds to its single decimal first, so -0.56 reaches the document as -0.6.
    dlg->RotYDSpBx->setValue(-0.56);   // one decimal
    EXPECT_FLOAT_EQ(doc.rotationZ, -12.3f);
    EXPECT_FLOAT_EQ(doc.rotationX, 200.0f);
    EXPECT_FLOAT_EQ(doc.rotationY, -0.6f);
    QPointer<FindPCPointDlg> guard(dlg);
    dlg->show();
    dlg->OkBtn->click();
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(doc.acpcStep, 0);

    // Without a document the window edits nothing.
    FindPCPointDlg unbound;
    unbound.RotXDSpBx->setValue(5.0);
    EXPECT_FLOAT_EQ(doc.rotationX, 200.0f);
}

// With a main window and its volume tools window.
class PointDialogsWithTools : public MainWindowSuite {
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        resetSpatialHooks();
        // The callbacks capture the fixture, so they must be gone before it is destroyed; TearDown
        // resets them.
        g_SpatialHooks.updateVolumeTools = [this](CerebrixZnDoc*) { ++refreshes; };
        g_SpatialHooks.volumeToolsTakeACPCStep = [this](CerebrixZnDoc* d, int step) {
            taken.push_back(step);
            EXPECT_EQ(d->acpcStep, step);   // set before the volume tools take over
        };
        // A plain widget takes the place of the volume tools. Registering it with the window is
        // what lets the point dialogs find, hide and show it. The window owns it as parent, hence
        // the QPointer member.
        tools = new QWidget(window);
        tools->setWindowFlags(Qt::Tool);
        window->setFollowedDialog(FollowedDialog::VolumeTools, tools);
        tools->show();
        makeVolume(doc);
    }
    void TearDown() override
    {
        // Reset first, so that nothing happening while the main window goes down can still count
        // or record through the hooks.
        resetSpatialHooks();
        MainWindowSuite::TearDown();
    }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    QPointer<QWidget> tools;
    int refreshes = 0;
    std::vector<int> taken;
};

TEST_F(PointDialogsWithTools, AcOpenerAndOkHandOverToTheVolumeTools)
{
    // Both callbacks are left empty, so the AC opener has to work without them.
    QPointer<FindACPointDlg> dlg = openFindACPointDlg(&doc, PointDlgVolumeTools{tools, {}, {}});
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(dlg->objectName(), "FindACPointDlg");
    EXPECT_EQ(dlg->parentWidget(), window.data());
    EXPECT_EQ(window->followedDialog(FollowedDialog::FindACPoint), dlg.data());
    EXPECT_EQ(dlg->document(), &doc);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_FALSE(tools->isVisible());
    EXPECT_EQ(refreshes, 1);

    dlg->OkBtn->click();
    flushDeletes();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_EQ(doc.acpcStep, 1);
    EXPECT_EQ(taken, std::vector<int>{1});
    // One refresh came from opening and a second from OK.
    EXPECT_EQ(refreshes, 2);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(window->followedDialog(FollowedDialog::FindACPoint), nullptr);
    EXPECT_EQ(openFindACPointDlg(nullptr, PointDlgVolumeTools{tools, {}, {}}), nullptr);
}

TEST_F(PointDialogsWithTools, PcOpenerStartsFromZeroAnglesAndOkSetsTheSecondStep)
{
    // Non-zero angles make the reset by the opener visible.
    doc.rotationX = 4.0f;
    doc.rotationZ = -3.0f;
    std::vector<std::string> calls;
    // The list records the order of the callbacks, and the check inside the second one proves that
    // the angles are already zero when they are applied.
    const PointDlgVolumeTools hooks{tools, [&] { calls.push_back("centre"); },
                                    [&] {
                                        calls.push_back("apply");
                                        EXPECT_EQ(doc.rotationX, 0.0f);
                                    }};
    QPointer<FindPCPointDlg> dlg = openFindPCPointDlg(&doc, hooks);
    ASSERT_FALSE(dlg.isNull());
    EXPECT_EQ(calls, (std::vector<std::string>{"centre", "apply"}));
    EXPECT_EQ(doc.rotationZ, 0.0f);
    EXPECT_EQ(dlg->objectName(), "FindPCPointDlg");
    EXPECT_EQ(window->followedDialog(FollowedDialog::FindPCPoint), dlg.data());
    EXPECT_FALSE(tools->isVisible());

    // Closing by the window's own button also brings the volume tools back, without a step.
    dlg->close();
    flushDeletes();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_TRUE(tools->isVisible());
    EXPECT_EQ(doc.acpcStep, 0);
    EXPECT_TRUE(taken.empty());

    // The step is still 0 here, so the 2 expected after OK is set outright and not counted up from
    // an earlier step.
    dlg = openFindPCPointDlg(&doc, hooks);
    ASSERT_FALSE(dlg.isNull());
    dlg->OkBtn->click();
    flushDeletes();
    EXPECT_EQ(doc.acpcStep, 2);
    EXPECT_EQ(taken, std::vector<int>{2});
}

TEST(PointDialogPosition, BesideTheWindowAndOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    // The dialog goes to the right of the window at the same top: 10 + 500 = 510. Next, 700 + 250
    // = 950 leaves too little room, so x is held at 1000 - 190 = 810 and y at 800 - 173 = 627. In
    // the last case negative positions are raised to 0.
    EXPECT_EQ(pointDialogPosition(QRect(10, 20, 500, 400), QSize(190, 173), screen), QPoint(510, 20));
    EXPECT_EQ(pointDialogPosition(QRect(700, 700, 250, 90), QSize(190, 173), screen), QPoint(810, 627));
    EXPECT_EQ(pointDialogPosition(QRect(-50, -30, 20, 20), QSize(190, 173), screen), QPoint(0, 0));
}

}   // namespace
