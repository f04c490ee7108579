// The 3D view's small dialogs offscreen, driven by object name: render
// quality, material colours, the scene overview, and the context menu's
// entries and states; the slice-plane slots with Shift, Ctrl and none; the
// frame and picture of a text label.
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/string_texture.h"
#include "surface/view/surface_view_dialogs.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Every test gets a fresh view and scene. The modifier flags and the scene overview dialog live
// outside the fixture, so TearDown has to put them back or they would leak into the next test.
class ViewDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(640, 480);
    }
    void TearDown() override
    {
        // The overview dialog is reached through a free function and not owned here. It is deleted
        // before the view so that it cannot outlive the scene it lists.
        if (sceneOverviewDialog())
            delete sceneOverviewDialog().data();
        view.reset();
        resetInputFlags();
    }
    // The counter restarts at 0 on each call, so a later addSpheres(1) repeats the first sphere's
    // position. A failed ASSERT_TRUE leaves only this helper, not the calling test.
    void addSpheres(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 30, 100 + 20 * i, 128, 128, true));
    }
    // Finds a descendant by type and object name. ASSERT_NE cannot be used in a function that
    // returns a value, so a wrong name is recorded as a failure and null is still returned.
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Members are destroyed in reverse order, so the feedback object is there before the view is
    // built and still there while it is torn down.
    RecordingFeedback feedback;
    std::unique_ptr<CXZNOpenGLView> view;
};

// The mesh's renderMode combines style and transparency: the transparent cases here are 101
// (Gouraud) and 102 (wireframe), the opaque ones 3 (flat) and 4 (points).
TEST_F(ViewDialogs, RenderQualityRoundTripsAndMapsQualityToGlModes)
{
    addSpheres(1);
    SurfaceScene& s = view->scene();
    // Set before the dialog opens, because the preselected wireframe button and the ticked alpha
    // box are expected to come from this number.
    s.current()->renderMode = 102;
    {
        // The callback has to be armed before the slot is called, since the slot returns only
        // after the dialog is closed. The ran() check catches a dialog that never opened, whose
        // expectations would otherwise be skipped silently.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("RenderQualityDlg"));
            EXPECT_EQ(w->windowTitle(), QStringLiteral(" Render Quality"));
            EXPECT_TRUE(child<QRadioButton>(w, "m_Wireframe")->isChecked());
            EXPECT_TRUE(child<QCheckBox>(w, "m_UseAlphaValues")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(w, "m_RedGreenStereo")->isEnabled());
            EXPECT_TRUE(child<QRadioButton>(w, "m_DestOneMinusSAlpha")->isChecked());
            // QSpinBox clamps setValue to its range, so the fog values -1024 and 4096 entered
            // further down reach the scene unchanged only with limits at least this wide.
            EXPECT_EQ(child<QSpinBox>(w, "m_FogStart")->minimum(), -1024);
            EXPECT_EQ(child<QSpinBox>(w, "m_FogEnd")->maximum(), 4096);
            child<QPushButton>(w, "buttonOk")->click();
        });
        view->slotRenderQuality();
        EXPECT_TRUE(dialog.ran());
    }
    // OK without any edit must give back the same mode, and it also writes the matching line
    // polygon mode into the scene.
    EXPECT_EQ(s.current()->renderMode, 102);
    EXPECT_EQ(unsigned(s.view.polygonMode), glenum::kLine);
    EXPECT_TRUE(s.render.transparencyEffect);
    EXPECT_FALSE(s.render.redGreenStereo);

    struct Step { const char* quality; bool transparent; int mode; unsigned polygon, shade; };
    // The order of the rows matters: points expects flat shading because the flat row ran just
    // before it. The last row leaves mode 101, which the Cancel check below relies on.
    const Step steps[] = {{"m_Flat", false, 3, glenum::kFill, glenum::kFlat},
                          {"m_Points", false, 4, glenum::kPoint, glenum::kFlat},   // keeps the shading
                          {"m_Gouraud", true, 101, glenum::kFill, glenum::kSmooth}};
    for (const Step& step : steps) {
        const ModalCheck dialog = whenModalShows([&step](QWidget* w) {
            child<QRadioButton>(w, step.quality)->setChecked(true);
            child<QCheckBox>(w, "m_UseAlphaValues")->setChecked(step.transparent);
            child<QRadioButton>(w, "m_DestOne")->setChecked(true);
            child<QCheckBox>(w, "m_UseFog")->setChecked(true);
            child<QSpinBox>(w, "m_FogStart")->setValue(-1024);
            child<QSpinBox>(w, "m_FogEnd")->setValue(4096);
            child<QDoubleSpinBox>(w, "AlphaValueDSpBx")->setValue(0.7);
            child<QPushButton>(w, "buttonOk")->click();
        });
        view->slotRenderQuality();
        EXPECT_TRUE(dialog.ran());
        EXPECT_EQ(s.current()->renderMode, step.mode) << step.quality;
        EXPECT_EQ(unsigned(s.view.polygonMode), step.polygon) << step.quality;
        EXPECT_EQ(unsigned(s.view.shadeModel), step.shade) << step.quality;
        EXPECT_EQ(s.render.transparencyDestFactor, glenum::kOne);
        EXPECT_FLOAT_EQ(s.render.fogStart, -1024);
        EXPECT_FLOAT_EQ(s.render.fogEnd, 4096);
        // The value passes through a double spin box on its way to the scene, so it is compared
        // with a tolerance.
        EXPECT_NEAR(s.transparencyAlpha, 0.7f, 1e-6);
    }
    // Cancel changes nothing.
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            child<QRadioButton>(w, "m_Flat")->setChecked(true);
            child<QPushButton>(w, "buttonCancel")->click();
        });
        view->slotRenderQuality();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(s.current()->renderMode, 101);
}

// The spin boxes show each fraction times 255, rounded: 0.5 gives 127.5 and shows 128, 0.2 gives
// 51, 1.0 gives 255.
TEST_F(ViewDialogs, MaterialColoursShowBytesAndStoreFractions)
{
    addSpheres(1);
    SurfaceMesh& m = *view->scene().current();
    m.convexColor = {0.5f, 0.5f, 0.5f, 0.8f};
    m.concaveColor = {0.1f, 0.2f, 1.0f, 1.0f};
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("MaterialColorsDlg"));
            EXPECT_EQ(child<QSpinBox>(w, "m_M1R")->value(), 128);
            EXPECT_EQ(child<QSpinBox>(w, "m_M2G")->value(), 51);
            EXPECT_EQ(child<QSpinBox>(w, "m_M2B")->value(), 255);
            EXPECT_FALSE(child<QAbstractButton>(w, "Color1Btn")->icon().isNull());
            child<QPushButton>(w, "OkBtn")->click();
        });
        view->slotMeshMaterialColorsDlg();
        EXPECT_TRUE(dialog.ran());
    }
    // OK stores the byte shown, not the old fraction, so even an unedited 0.5 comes back as
    // 128/255, about 0.502.
    EXPECT_FLOAT_EQ(m.convexColor[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(m.convexColor[3], 0.8f);   // alpha untouched
    EXPECT_FLOAT_EQ(m.concaveColor[1], 51.0f / 255.0f);
    // "Read VMR" stores the edited colours first.
    {
        // OK is not clicked here, so the 10 can only have been stored by the read button itself.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            child<QSpinBox>(w, "m_M1G")->setValue(10);
            child<QPushButton>(w, "ReadColorFromVMRBtn")->click();
        });
        view->slotMeshMaterialColorsDlg();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_FLOAT_EQ(m.convexColor[1], 10.0f / 255.0f);
    // Cancel keeps them.
    {
        // The rejected 200 must leave the 10/255 stored by the previous block in place.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            child<QSpinBox>(w, "m_M1G")->setValue(200);
            child<QPushButton>(w, "CancelBtn")->click();
        });
        view->slotMeshMaterialColorsDlg();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_FLOAT_EQ(m.convexColor[1], 10.0f / 255.0f);
}

// Each row stands for the mesh of the same index; column 1 holds the "Visible" tick and column 2
// the "Current" tick.
TEST_F(ViewDialogs, SceneOverviewListsTogglesAndFollowsTheScene)
{
    addSpheres(3);
    view->slotSceneOverviewDlg();
    SceneOverviewDlg* dialog = sceneOverviewDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SceneOverviewDlg"));
    EXPECT_TRUE(dialog->windowFlags() & Qt::Tool);
    QTableWidget* table = child<QTableWidget>(dialog, "MeshesTable");
    // Fatal on a wrong count, because item() returns null for a missing row and the checks below
    // dereference it.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Visible"));
    // The mesh added last becomes the current one: index 2 of three, and index 3 once the fourth
    // is added.
    EXPECT_EQ(table->item(2, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(table->item(0, 2)->checkState(), Qt::Unchecked);
    // A fourth mesh while shown rebuilds the table.
    addSpheres(1);
    // The same table widget is refilled while the dialog is open. Its items are fetched again for
    // each check, because a rebuild can replace them.
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(3, 2)->checkState(), Qt::Checked);
    // Unchecking "Visible" hides that mesh at once.
    table->item(1, 1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(view->scene().meshes[1].visible);
    // Checking "Current" in another row moves the current mesh there.
    table->item(0, 2)->setCheckState(Qt::Checked);
    EXPECT_EQ(view->scene().currentMesh, 0);
    // "Current" is exclusive: ticking row 0 has to clear the tick in row 3.
    EXPECT_EQ(table->item(3, 2)->checkState(), Qt::Unchecked);
    // The command hides, then shows it again.
    view->slotSceneOverviewDlg();
    // The pointer obtained at the start is still used here, so hiding must keep the dialog object
    // alive.
    EXPECT_FALSE(dialog->isVisible());
    view->slotSceneOverviewDlg();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ViewDialogs, ContextMenuEntriesAndStates)
{
    QMenu* menu = view->contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("----") : a->text());
    // Compares wording, order and separators in one go. The lookups below go by the same texts, so
    // a renamed entry has to be changed in both places.
    EXPECT_EQ(texts, (QStringList{"Show Time Course", "----", "Define Patch-Of-Interest (POI)...", "----",
                                  "Define Target Point...", "----", "Set Light 1", "Set Light 2", "Light 1", "Light 2",
                                  "----", "Fiducials Dialog", "Seed Point For Dipole Model...", "----",
                                  "Viewpoint Dialog", "----", "Save Colors For Undo", "Undo: Restore Mesh Colors",
                                  "----", "Load Marked Regions", "Save Marked Region", "----", "Save SMP Infos",
                                  "----", "Save Snapshot..."}));
    // Returns the first entry with exactly this text, or null. The cast gives both return
    // statements the type QAction*, which the lambda's return type deduction requires.
    const auto action = [menu](const char* text) {
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String(text))
                return a;
        return static_cast<QAction*>(nullptr);
    };
    // The menu is never popped up in this test, so its states are refreshed by hand after each
    // change to the scene.
    view->updateContextMenuStates();
    // An empty scene: the mesh entries are off, the rest of this build's entries on.
    EXPECT_FALSE(action("Show Time Course")->isEnabled());
    EXPECT_FALSE(action("Save Colors For Undo")->isEnabled());
    EXPECT_FALSE(action("Undo: Restore Mesh Colors")->isEnabled());
    for (const char* on : {"Set Light 1", "Set Light 2", "Light 1", "Light 2", "Save Snapshot..."})
        EXPECT_TRUE(action(on)->isEnabled()) << on;
    EXPECT_TRUE(action("Light 2")->isChecked());
    // Light 2 off shows no tick; choosing it switches the light on.
    view->scene().view.light2On = false;
    view->updateContextMenuStates();
    EXPECT_FALSE(action("Light 2")->isChecked());
    action("Light 2")->trigger();
    EXPECT_TRUE(view->scene().view.light2On);
    // A mesh with saved colours enables both colour entries.
    addSpheres(1);
    view->updateContextMenuStates();
    EXPECT_TRUE(action("Save Colors For Undo")->isEnabled());
    // A mesh alone is not enough for undo: the entry stays off until colours have been saved once.
    EXPECT_FALSE(action("Undo: Restore Mesh Colors")->isEnabled());
    action("Save Colors For Undo")->trigger();
    view->updateContextMenuStates();
    EXPECT_TRUE(action("Undo: Restore Mesh Colors")->isEnabled());
    // A time course enables its entry.
    view->timeCourseAvailable = [] { return true; };
    // An empty callback is enough, since the test checks only the entry's state and does not
    // trigger it.
    view->showTimeCourseAtMouse = [] {};
    view->updateContextMenuStates();
    EXPECT_TRUE(action("Show Time Course")->isEnabled());
}

// activeSlicePlane is 1 for sagittal, 3 for transversal and 0 for none. The slotSet slots show a
// plane, alone unless Ctrl is set; the slotShow slots toggle it.
TEST_F(ViewDialogs, SlicePlaneSlotsWithShiftCtrlAndNone)
{
    // As long as the scene has no mesh, the slots work on this set, which belongs to the scene.
    ViewSlicePlanes& own = view->scene().render.slices;
    view->slotSetTextureSlicingTRA();
    EXPECT_TRUE(own.traSliceShown && own.slicingOn);
    EXPECT_EQ(own.activeSlicePlane, 3);
    // Ctrl keeps the others and is cleared.
    g_CtrlReleaseKey = true;
    view->slotSetTextureSlicingSAG();
    EXPECT_FALSE(g_CtrlReleaseKey);
    EXPECT_TRUE(own.traSliceShown && own.sagSliceShown);
    EXPECT_EQ(own.activeSlicePlane, 1);
    // No modifier: the clicked plane alone.
    view->slotSetTextureSlicingCOR();
    EXPECT_TRUE(own.corSliceShown);
    EXPECT_FALSE(own.traSliceShown || own.sagSliceShown);
    // Shift asks for the dialog instead: the planes stay.
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), QStringLiteral("SlicePlanesDlg"));
            child<QPushButton>(w, "CancelBtn")->click();
        });
        g_ShiftReleaseKey = true;
        view->slotShowTextureSliceCOR();
        EXPECT_TRUE(dialog.ran());
    }
    // The flag is used up even though the dialog was cancelled, so the next call toggles normally.
    EXPECT_FALSE(g_ShiftReleaseKey);
    EXPECT_TRUE(own.corSliceShown);
    // Toggling the only plane off ends slicing.
    view->slotShowTextureSliceCOR();
    EXPECT_FALSE(own.slicingOn);
    EXPECT_EQ(own.activeSlicePlane, 0);
    // With Ctrl: toggling the transversal off while the sagittal stays makes it active.
    view->slotShowTextureSliceSAG();
    g_CtrlReleaseKey = true;
    view->slotShowTextureSliceTRA();
    EXPECT_EQ(own.activeSlicePlane, 3);
    // The Ctrl flag serves a single slot call, as checked above for the sagittal slot, so it is
    // set again.
    g_CtrlReleaseKey = true;
    view->slotShowTextureSliceTRA();
    EXPECT_EQ(own.activeSlicePlane, 1);
    // With a mesh the slots act on the mesh's own set.
    addSpheres(1);
    view->slotSetTextureSlicingTRA();
    EXPECT_TRUE(view->scene().current()->traSliceShown);
    EXPECT_EQ(view->scene().current()->activeSlicePlane, 3);
}

}  // namespace

// ---- Text labels ----

namespace {

TEST(StringTextureTest, FrameFollowsTheTextUnlessStatic)
{
    StringTexture label;
    // OpenGL does not hand out 0 as a texture name, so 0 means that no texture has been made yet.
    EXPECT_EQ(label.getTexName(), 0u);
    EXPECT_FALSE(label.getStaticFrame());
    // The colours are, in order, text, box and border, as the pixel checks below confirm.
    label.initWithAttributedString(QStringLiteral("Motor"), Qt::white, QColor(60, 30, 15), QColor(200, 100, 50));
    EXPECT_EQ(label.getMarginSizeWidth(), 4);
    EXPECT_EQ(label.getMarginSizeHeight(), 2);
    label.updateFrameSize();
    // The expected size is measured with the application font at 10 points, which has to match the
    // label's own font.
    QFont f = QApplication::font();
    f.setPointSize(10);
    const QFontMetrics fm(f);
    // The margin counts on both sides: 2 * 4 = 8 in width and 2 * 2 = 4 in height.
    EXPECT_EQ(label.getFrameSizeWidth(), fm.horizontalAdvance(QStringLiteral("Motor")) + 8);
    EXPECT_EQ(label.getFrameSizeHeight(), fm.height() + 4);
    // A new text resets a dynamic frame; a static one stays.
    label.setString(QStringLiteral("M"));
    // Zero marks a size that is not computed yet; updateFrameSize() fills it in.
    EXPECT_EQ(label.getFrameSizeWidth(), 0);
    label.useStaticFrame(48, 18);
    label.setString(QStringLiteral("Visual"));
    EXPECT_EQ(label.getFrameSizeWidth(), 48);
    // The picture: box colour inside, the border's colour at the edge, white text pixels.
    const QImage img = label.renderImage().mirrored();
    ASSERT_EQ(img.size(), QSize(48, 18));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(200, 100, 50));
    EXPECT_EQ(QColor(img.pixel(47, 17)), QColor(200, 100, 50));
    // One pixel below the top border and inside the 4-pixel left margin, so neither border nor
    // text should cover it.
    EXPECT_EQ(QColor(img.pixel(2, 1)), QColor(60, 30, 15));
    // The threshold of 200 singles out the text: qGray gives about 37 for the box colour and 126
    // for the border.
    bool white = false;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 48; ++x)
            white = white || qGray(img.pixel(x, y)) > 200;
    EXPECT_TRUE(white);
    label.useDynamicFrame();
    EXPECT_FALSE(label.getStaticFrame());
    // Leaving static mode also drops the fixed height of 18, so the size has to be computed again.
    EXPECT_EQ(label.getFrameSizeHeight(), 0);
}

}  // namespace
