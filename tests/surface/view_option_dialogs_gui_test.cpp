// The 3D view's viewpoint, lighting, projection, axes and simplification
// dialogs, driven by object name on plain viewing values with a counted redraw.

#include "foundation/recording_feedback.h"
#include "surface/mesh/dialogs/view_option_dlgs.h"
#include "surface/mesh/dialogs/viewpoint_dlg.h"
#include "surface/scene/surface_globals.h"
#include "tests/support/when_modal_shows.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Searches all descendants for a widget that matches in both object name and type. A miss is
// recorded under the name asked for, and null is returned.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A 3D window's viewing values and its redraws; `active` false stands for a 2D window.
struct FakeView
{
    ViewingParams params;
    int redraws = 0;
    bool active = true;
    // An inactive view gives an empty target. Otherwise the target points into this object and its
    // callback captures `this`, so the view has to stay in place and outlive whatever holds the
    // target.
    ViewpointTarget target()
    {
        if (!active)
            return {};
        return {&params, [this] { ++redraws; }};
    }
};

struct ViewpointFixture : testing::Test
{
    void SetUp() override
    {
        // The globals are shared by all tests in the process, so they are reset before and after
        // each one.
        resetSurfaceGlobals();
        // The dialog gets a function, not a fixed target, so a test can switch `view.active` later
        // and the controls follow. It is set before the dialog is filled.
        dlg.activeTarget = [this] { return view.target(); };
        dlg.setSliders(viewpointSlidersFor(view.params));
        dlg.initDlg();
    }
    void TearDown() override { resetSurfaceGlobals(); }
    // Declared before the dialog, so it is destroyed after it and the captured reference stays
    // valid for the dialog's whole life.
    FakeView view;
    ViewpointDlg dlg;
};

}  // namespace

TEST_F(ViewpointFixture, ShowsTheViewAndWritesOnlyUserEdits)
{
    // The dialog's axes are not those of the viewing values. Its X translation is the negated
    // translationZ and its Y translation is translationX; its X rotation is rotationZ and its Y
    // rotation is rotationX.
    EXPECT_EQ(child<QSpinBox>(&dlg, "TranslationXSpBx")->value(), 350);
    EXPECT_EQ(child<QSpinBox>(&dlg, "RotationYSpBx")->value(), 187);
    EXPECT_EQ(child<QSlider>(&dlg, "RotationZSl")->value(), -35);
    EXPECT_EQ(view.redraws, 0) << "opening redraws nothing";

    // Refreshes, with or without the outside flag, show but never write back.
    view.params.translationX = 12.4;
    view.params.rotationX = 400;
    for (bool outside : {false, true}) {
        surfaceGlobals().updateViewpointDlgCalledFromExtern = outside;
        dlg.updateDlgVars(true);
        surfaceGlobals().updateViewpointDlgCalledFromExtern = false;
        EXPECT_EQ(child<QSpinBox>(&dlg, "TranslationYSpBx")->value(), 12);
        EXPECT_EQ(child<QSpinBox>(&dlg, "RotationYSpBx")->value(), 360) << "the field clamps what it shows";
        EXPECT_EQ(view.params.translationX, 12.4);
        EXPECT_EQ(view.params.rotationX, 400);
        EXPECT_EQ(view.redraws, 0);
    }

    // The value the view holds already: no write, no redraw.
    QSpinBox* tx = child<QSpinBox>(&dlg, "TranslationXSpBx");
    tx->setValue(350);
    EXPECT_EQ(view.redraws, 0);
    // The spin box also moves its slider, yet the pair must cause one write and one redraw, not
    // two. The slider edit further down checks the same in the other direction.
    tx->setValue(800);
    EXPECT_EQ(view.params.translationZ, -800);
    EXPECT_EQ(child<QSlider>(&dlg, "TranslationXSl")->value(), 800);
    EXPECT_EQ(view.redraws, 1);

    child<QSlider>(&dlg, "RotationXSl")->setValue(90);
    EXPECT_EQ(view.params.rotationZ, 90);
    EXPECT_EQ(child<QSpinBox>(&dlg, "RotationXSpBx")->value(), 90);
    EXPECT_EQ(view.redraws, 2);
}

TEST_F(ViewpointFixture, StandardViewsPerspectiveAndInertWithoutA3DWindow)
{
    child<QToolButton>(&dlg, "ViewPointFrontBtn")->click();
    EXPECT_EQ(child<QSpinBox>(&dlg, "TranslationXSpBx")->value(), 500);
    EXPECT_EQ(child<QSpinBox>(&dlg, "TranslationYSpBx")->value(), 0);
    EXPECT_EQ(child<QSpinBox>(&dlg, "RotationXSpBx")->value(), 0);
    EXPECT_EQ(child<QSpinBox>(&dlg, "RotationYSpBx")->value(), -180);
    EXPECT_EQ(child<QSpinBox>(&dlg, "RotationZSpBx")->value(), -90);
    EXPECT_EQ(view.params.rotationX, -180);
    EXPECT_EQ(view.params.translationZ, -500);
    // The button sets several fields at once, but the view is redrawn a single time.
    EXPECT_EQ(view.redraws, 1);

    child<QCheckBox>(&dlg, "PerspectiveProjectionOp")->click();
    EXPECT_FALSE(view.params.perspectiveProjection);
    EXPECT_EQ(view.redraws, 2);

    // A 2D window is active: every control does nothing.
    view.active = false;
    // A copy of the values, compared as a whole afterwards, so a write to any compared field by
    // one of the four controls is found.
    const ViewingParams before = view.params;
    child<QToolButton>(&dlg, "ViewPointLeftBtn")->click();
    child<QSlider>(&dlg, "RotationZSl")->setValue(10);
    child<QSpinBox>(&dlg, "TranslationYSpBx")->setValue(50);
    child<QCheckBox>(&dlg, "PerspectiveProjectionOp")->click();
    EXPECT_EQ(view.params, before);
    EXPECT_EQ(view.redraws, 2);
}

TEST_F(ViewpointFixture, KeyVAndCloseHide)
{
    dlg.show();
    QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("v"));
    // Delivery is synchronous, so the dialog's visibility can be checked on the very next line.
    QApplication::sendEvent(&dlg, &v);
    EXPECT_FALSE(dlg.isVisible());
    dlg.show();
    child<QPushButton>(&dlg, "CloseBtn")->click();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(LightingOptionsDlg, OkStoresCancelKeepsBothRedraw)
{
    ViewingParams view;
    bool move = true;
    int redraws = 0;
    {
        // The check is set up before the dialog runs, because the run call blocks until the dialog
        // is closed.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            // The field shows the light's x position with its sign turned: -0.8 is stored. The
            // check after OK shows that the sign is turned back on storing.
            EXPECT_EQ(child<QLineEdit>(w, "m_Light1PosX")->text(), QStringLiteral("0.8"));
            child<QLineEdit>(w, "m_Light2DiffuseG")->setText(QStringLiteral("0.25"));
            child<QCheckBox>(w, "m_MoveLightsWithViewpoint")->setChecked(false);
            child<QPushButton>(w, "CancelBtn")->click();
        });
        EXPECT_FALSE(runLightingOptions(nullptr, view, move, [&] { ++redraws; }));
        // Without this check, a dialog that never appeared would skip the expectations inside the
        // callback unnoticed.
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(view, ViewingParams{});
    EXPECT_TRUE(move);
    // Cancel leaves the values alone but still redraws once, so the OK run below brings the count
    // to 2.
    EXPECT_EQ(redraws, 1);
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            child<QLineEdit>(w, "m_Light2DiffuseG")->setText(QStringLiteral("0.25"));
            child<QCheckBox>(w, "m_MoveLightsWithViewpoint")->setChecked(false);
            child<QPushButton>(w, "OkBtn")->click();
        });
        EXPECT_TRUE(runLightingOptions(nullptr, view, move, [&] { ++redraws; }));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_FLOAT_EQ(view.light2Diffuse[1], 0.25f);
    EXPECT_FLOAT_EQ(view.light1Position[0], -0.8f);
    EXPECT_FALSE(move);
    EXPECT_EQ(redraws, 2);
}

TEST(ProjectionOptionsDlg, RefusedFarPlaneKeepsValuesAndSaysWhy)
{
    RecordingFeedback rec;
    ViewingParams view;
    int rebuilds = 0, redraws = 0;
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* ortho = child<QRadioButton>(w, "m_OrthographicProjection");
            ortho->click();
            EXPECT_FALSE(child<QRadioButton>(w, "m_PerspectiveProjection")->isChecked());
            // Near 600 with far 500 puts the far plane in front of the near one. Both distances
            // are dropped together and stay at 1 and 1100, while the change to orthographic is
            // still stored and the run counts as accepted.
            child<QLineEdit>(w, "m_FrustumNear")->setText(QStringLiteral("600"));
            child<QLineEdit>(w, "m_FrustumFar")->setText(QStringLiteral("500"));
            child<QPushButton>(w, "OkBtn")->click();
        });
        EXPECT_TRUE(runProjectionOptions(nullptr, view, [&] { ++rebuilds; }, [&] { ++redraws; }));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_FALSE(view.perspectiveProjection);
    EXPECT_EQ(view.frustumNear, 1);
    EXPECT_EQ(view.frustumFar, 1100);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("far distance")));
    EXPECT_EQ(rebuilds, 1);
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) { child<QPushButton>(w, "CancelBtn")->click(); });
        EXPECT_FALSE(runProjectionOptions(nullptr, view, [&] { ++rebuilds; }, [&] { ++redraws; }));
        EXPECT_TRUE(dialog.ran());
    }
    // Cancel adds no rebuild, and the two runs together make a single redraw.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(redraws, 1);
}

TEST(AxesDlg, OkGivesValuesCancelNothing)
{
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_TRUE(child<QCheckBox>(w, "m_Show3DAxes")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(w, "m_ShowOpenGLAxes")->isChecked());
            EXPECT_EQ(child<QLineEdit>(w, "m_3DAxesLength")->text(), QStringLiteral("120"));
            child<QLineEdit>(w, "m_3DAxesLength")->setText(QStringLiteral("5000"));
            child<QSpinBox>(w, "TalColRSpBx")->setValue(10);
            child<QPushButton>(w, "CancelBtn")->click();
        });
        // Mode 2 opens with only the first axes box ticked. The edits made before Cancel are
        // dropped, and the empty optional tells the caller to change nothing.
        EXPECT_FALSE(runAxesOptions(nullptr, 2, 120, false).has_value());
        EXPECT_TRUE(dialog.ran());
    }
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        child<QCheckBox>(w, "m_ShowOpenGLAxes")->setChecked(true);
        child<QLineEdit>(w, "m_3DAxesLength")->setText(QStringLiteral("5000"));
        child<QCheckBox>(w, "m_ShowTALGrid")->setChecked(true);
        child<QSpinBox>(w, "TalColRSpBx")->setValue(10);
        child<QPushButton>(w, "OkBtn")->click();
    });
    const std::optional<AxesValues> v = runAxesOptions(nullptr, 2, 120, false);
    ASSERT_TRUE(dialog.ran());
    ASSERT_TRUE(v.has_value());
    // The first axes box is still ticked from mode 2 and the second was added, and both together
    // give mode 1.
    EXPECT_EQ(axesModeOf(v->showTalAxes, v->showOpenGLAxes), 1);
    // The dialog hands back the length as entered; axesLengthFrom is what limits 5000 to 1000.
    EXPECT_EQ(axesLengthFrom(v->length), 1000);
    EXPECT_TRUE(v->showGrid);
    EXPECT_EQ(v->gridRed, 10);
    EXPECT_EQ(v->gridThickness, QStringLiteral("0.2"));
}

TEST(MeshSimplificationDlg, NameFollowsTargetAndSmallMeshesAreRefused)
{
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        EXPECT_EQ(child<QLineEdit>(w, "NrOfVerticesEd")->text(), QStringLiteral("3000"));
        auto* spin = child<QSpinBox>(w, "NrOfVerticesOfDecimatedMeshSpBx");
        EXPECT_EQ(spin->value(), 1000);
        EXPECT_EQ(spin->minimum(), 100);
        // The target has to be smaller than the mesh, so the limit is one below its 3000 vertices.
        EXPECT_EQ(spin->maximum(), 2999);
        auto* name = child<QLineEdit>(w, "DecimatedMeshNameEd");
        EXPECT_EQ(name->text(), QStringLiteral("subj_DTI_lh_D1k.srf"));
        EXPECT_TRUE(child<QRadioButton>(w, "EdgeLengthCostOp")->isChecked());
        // The proposed name follows the target at once. A target of 1000 is written as "1k", while
        // 999 is written out in full.
        spin->setValue(999);
        EXPECT_EQ(name->text(), QStringLiteral("subj_DTI_lh_D999.srf"));
        child<QRadioButton>(w, "GeometryChangeCostOp")->setChecked(true);
        child<QPushButton>(w, "GoBtn")->click();
    });
    const auto c = runMeshSimplification(nullptr, 3000, 5996, QStringLiteral("/data/subj_DTI_lh.srf"));
    ASSERT_TRUE(dialog.ran());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->target, 999);
    EXPECT_TRUE(c->byShapeChange);
    // The result carries the file name alone, without the folder of the source mesh.
    EXPECT_EQ(c->fileName, QStringLiteral("subj_DTI_lh_D999.srf"));

    RecordingFeedback rec;
    // With 100 vertices no target could be both at least 100 and below the vertex count. No modal
    // check is set up for this call, as the refusal comes as a message instead of a dialog.
    EXPECT_FALSE(runMeshSimplification(nullptr, 100, 196, QStringLiteral("small.srf")).has_value());
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("more than 100")));
}

TEST(TriangleStripDlg, BuildAndDeleteActAtOnceUseWaitsForOk)
{
    int created = 0, deleted = 0;
    const auto create = [&] { ++created; };
    const auto remove = [&] { ++deleted; };
    {
        // With no strips the option is off and greyed out. Building calls `create` straight away,
        // then enables and ticks the box.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            auto* use = child<QCheckBox>(w, "m_UseTriangleStrip");
            EXPECT_FALSE(use->isEnabled());
            EXPECT_FALSE(use->isChecked());
            child<QPushButton>(w, "CreateStripBtn")->click();
            EXPECT_TRUE(use->isEnabled());
            EXPECT_TRUE(use->isChecked());
            child<QPushButton>(w, "CancelBtn")->click();
        });
        // Cancel returns no value for the option, but the strips already built are not undone.
        EXPECT_FALSE(runTriangleStripDlg(nullptr, false, false, create, remove).has_value());
        ASSERT_TRUE(dialog.ran());
    }
    EXPECT_EQ(created, 1) << "Cancel keeps the strips built";
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_TRUE(child<QCheckBox>(w, "m_UseTriangleStrip")->isChecked());
            child<QPushButton>(w, "DeleteStripBtn")->click();
            EXPECT_FALSE(child<QCheckBox>(w, "m_UseTriangleStrip")->isEnabled());
            child<QPushButton>(w, "OkBtn")->click();
        });
        const std::optional<bool> use = runTriangleStripDlg(nullptr, true, true, create, remove);
        ASSERT_TRUE(dialog.ran());
        // The optional holds two answers: whether OK was pressed, and whether strips are to be
        // used. Here it has a value and that value is false, which differs from the empty result
        // of Cancel.
        ASSERT_TRUE(use.has_value());
        EXPECT_FALSE(*use);
    }
    EXPECT_EQ(deleted, 1);
}
