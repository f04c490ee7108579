// The slice planes, global mesh transformation, transformation matrix and VRML
// dialogs offscreen, driven by object name: on a fake target counting redraws,
// and through the 3D view's openers on its mesh or its own planes. The matrix
// window's numbers are judged against scipy's Rotation.

#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/dialogs/export_vrml_dlg.h"
#include "surface/mesh/dialogs/mesh_transform_forms.h"
#include "surface/mesh/dialogs/slice_planes_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/mesh_transformations_dlg.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

// EXPECT is used because gtest's ASSERT macros only work in functions that return void. A wrong
// name is therefore recorded as a failure and null still comes back, so a call that dereferences
// the result directly depends on the name being present.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Goes through QAbstractButton so that one helper serves check boxes, radio buttons and push
// buttons. click() also emits clicked(), which setChecked() does not, so handlers bound to a
// user's click run as well.
void click(QWidget* w, const char* name)
{
    if (auto* b = child<QAbstractButton>(w, name))
        b->click();
}

// A mesh's planes behind the dialog, with its redraws and the selected plane.
struct FakePlanes
{
    SurfaceMesh mesh;
    bool lighting = false, bothSides = false;
    // The two counters keep the callbacks apart: redraws counts calls of apply, cancelRedraws
    // counts calls of the plain redraw.
    int redraws = 0, cancelRedraws = 0;
    // The callbacks capture this, so the FakePlanes object must stay in place and outlive every
    // dialog that holds the target.
    SlicePlaneTarget target()
    {
        SlicePlaneTarget t;
        t.selectPlane = [this](int plane) { mesh.activeSlicePlane = plane; };
        t.apply = [this](const SlicePlaneValues& v) {
            // Plane positions, sides and switches land in the mesh. Lighting and both-sides
            // drawing are display options, kept beside it in the fake.
            applySlicePlaneValues(v, mesh);
            lighting = v.lighting;
            bothSides = v.bothSides;
            ++redraws;
        };
        t.redraw = [this] { ++cancelRedraws; };
        return t;
    }
};

}  // namespace

TEST(SlicePlanesDlg, AppliesAtOnceOrOnOkAndOneClickFlipsTheSide)
{
    FakePlanes fake;
    // Cut side 1 is what the dialog shows as side A, and 0 is side B.
    fake.mesh.sagCutSide = 1;
    fake.mesh.traSlicePos = 77;
    SlicePlanesDlg dlg;
    dlg.target = fake.target();
    // The target is attached before the dialog is filled, so the zero redraw count below really
    // proves that filling does not call apply.
    dlg.initDlg(slicePlaneValuesOf(fake.mesh, true, false));
    EXPECT_EQ(dlg.windowTitle(), " Slice Planes");
    EXPECT_EQ(child<QSpinBox>(&dlg, "TraSliceSpBx")->value(), 77);
    EXPECT_EQ(child<QSpinBox>(&dlg, "SagSliceSpBx")->maximum(), 2048);
    EXPECT_TRUE(child<QRadioButton>(&dlg, "SagSideAOp")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&dlg, "UseLightingOp")->isChecked());
    EXPECT_EQ(fake.redraws, 0) << "filling applies nothing";

    // Without "Apply immediately" only the selected plane follows a click.
    click(&dlg, "EnableCorSlicingOp");
    // Planes are numbered 1 for the Sag controls, 2 for Cor and 3 for Tra. The selection goes
    // through selectPlane, which is why it changes here while the mesh's switches do not.
    EXPECT_EQ(fake.mesh.activeSlicePlane, 2);
    EXPECT_FALSE(fake.mesh.corSliceShown);
    click(&dlg, "EnableTraSlicingOp");
    EXPECT_EQ(fake.mesh.activeSlicePlane, 3);
    click(&dlg, "SagSideAOp");  // a click on the checked A turns the plane to B
    EXPECT_FALSE(child<QRadioButton>(&dlg, "SagSideAOp")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&dlg, "SagSideBOp")->isChecked());
    EXPECT_EQ(fake.redraws, 0);
    // The dialog already shows side B, but the mesh keeps 1 until something applies the pending
    // values.
    EXPECT_EQ(fake.mesh.sagCutSide, 1);

    // With it every change reaches the target.
    child<QCheckBox>(&dlg, "ApplyImmediatelyOp")->setChecked(true);
    // Ticking the option and changing the position together give one redraw. That single apply
    // carries the whole dialog state, so the side and the two planes clicked earlier reach the
    // mesh along with the position.
    child<QSpinBox>(&dlg, "SagSliceSpBx")->setValue(2048);
    EXPECT_EQ(fake.redraws, 1);
    EXPECT_EQ(fake.mesh.sagSlicePos, 2048) << "positions are not held to the volume";
    EXPECT_EQ(fake.mesh.sagCutSide, 0);
    EXPECT_TRUE(fake.mesh.corSliceShown && fake.mesh.traSliceShown && fake.mesh.slicingOn);
    click(&dlg, "SagSideBOp");  // and back to A
    EXPECT_EQ(fake.mesh.sagCutSide, 1);
    click(&dlg, "DrawBothSidesOp");
    EXPECT_TRUE(fake.bothSides);
    EXPECT_TRUE(fake.lighting);
    click(&dlg, "EnableCorSlicingOp");
    click(&dlg, "EnableTraSlicingOp");
    // The Sag plane was never enabled in this test, so switching off Cor and Tra leaves no plane
    // shown, and slicingOn drops with the last one.
    EXPECT_FALSE(fake.mesh.slicingOn) << "all planes off";
    // Switching a plane off selects it too, so the last one clicked, 3, stays active.
    EXPECT_EQ(fake.mesh.activeSlicePlane, 3);
}

// Follows the counters through two modal runs. The first gives one apply from the check box and
// one plain redraw from Cancel; the second adds one apply from OK, ending at 2 and 1.
TEST(SlicePlanesDlg, OkAppliesOnceMoreAndCancelKeepsWhatWasApplied)
{
    FakePlanes fake;
    {
        // The callback has to be registered before the dialog opens, because the modal call blocks
        // until the callback has closed it.
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "SlicePlanesDlg");
            EXPECT_TRUE(child<QCheckBox>(w, "ApplyImmediatelyOp")->isChecked());
            click(w, "EnableSagSlicingOp");
            click(w, "CancelBtn");
        });
        // The return value tells the two ways out apart: false after Cancel, true after OK.
        EXPECT_FALSE(runSlicePlanesDlg(nullptr, slicePlaneValuesOf(fake.mesh, true, true), fake.target()));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(fake.mesh.sagSliceShown) << "Cancel undoes nothing";
    EXPECT_EQ(fake.redraws, 1);
    EXPECT_EQ(fake.cancelRedraws, 1);
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) { click(w, "OkBtn"); });
        EXPECT_TRUE(runSlicePlanesDlg(nullptr, slicePlaneValuesOf(fake.mesh, true, true), fake.target()));
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(fake.redraws, 2);
    EXPECT_EQ(fake.cancelRedraws, 1);
}

class ViewOpeners : public testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(320, 240);
    }
    void TearDown() override
    {
        view.reset();
        // The Shift flag set by a test is a global, so input flags are reset here to keep one test
        // from steering the next.
        resetInputFlags();
    }
    // Declared before the view, so it is destroyed after it and outlives anything the view does
    // while closing.
    RecordingFeedback feedback;
    std::unique_ptr<CXZNOpenGLView> view;
};

TEST_F(ViewOpeners, SlicePlanesEditTheMeshOrTheViewAndShiftOpensThem)
{
    SceneRenderState& render = view->scene().render;
    // The lighting click is a toggle, so a known start is needed: the first dialog turns it on,
    // the second turns it off again.
    render.sliceLighting = false;
    // Without a mesh: the view's texture slices, opened by Shift on a slice slot.
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            click(w, "EnableSagSlicingOp");
            click(w, "SagSideAOp");
            click(w, "UseLightingOp");
            click(w, "OkBtn");
        });
        // The slot normally belongs to a slice display; with this flag set it opens the dialog
        // instead.
        g_ShiftReleaseKey = true;
        view->slotSetTextureSlicingSAG();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(render.slices.sagSliceShown && render.slices.slicingOn);
    EXPECT_EQ(render.slices.sagCutSide, 0);
    EXPECT_EQ(render.slices.activeSlicePlane, 1);
    EXPECT_TRUE(render.sliceLighting);

    // With a mesh: its cut planes; the view's planes stay, the display options are the view's.
    ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 30, 128, 128, 128, false));
    const SurfaceMesh& mesh = *view->scene().current();
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            // The view's own Sag plane was switched on above, so an unchecked box shows that the
            // dialog was filled from the mesh.
            EXPECT_FALSE(child<QCheckBox>(w, "EnableSagSlicingOp")->isChecked());
            click(w, "EnableTraSlicingOp");
            child<QSpinBox>(w, "TraSliceSpBx")->setValue(140);
            click(w, "UseLightingOp");
            // Closing with Cancel still leaves the plane and position in the mesh, since this
            // dialog applies each change as it is made.
            click(w, "CancelBtn");
        });
        view->slotTextureSlicingDlg();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_TRUE(mesh.traSliceShown && mesh.slicingOn);
    EXPECT_EQ(mesh.traSlicePos, 140);
    EXPECT_EQ(mesh.activeSlicePlane, 3);
    EXPECT_FALSE(render.sliceLighting);
    EXPECT_FALSE(render.slices.traSliceShown);
    EXPECT_EQ(render.slices.activeSlicePlane, 1);
}

TEST_F(ViewOpeners, GlobalTransformationShowsRoundedValuesAndAppliesAllSixAtOnce)
{
    ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 30, 128, 128, 128, false));
    SurfaceMesh& mesh = *view->scene().current();
    const float x0 = mesh.vertexX[0];
    // Values picked for the rounding rule: 2.5 is shown as 3 and -2.5 as -2, so halves go towards
    // plus infinity, not away from zero. 5000 lies beyond the spin box limit of 2048.
    mesh.centerX = 2.5f;
    mesh.centerY = -2.5f;
    mesh.centerZ = 5000;
    mesh.meshRotationX = 10.4f;
    {
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* d = qobject_cast<SurfWindMeshTransformationsDlg*>(w);
            // A failed ASSERT inside a lambda leaves only the lambda, not the test.
            ASSERT_TRUE(d);
            EXPECT_EQ(d->objectName(), "SurfWindMeshTransformationsDlg");
            EXPECT_EQ(d->windowTitle(), "Global Mesh Transformation");
            EXPECT_EQ(d->TranslationXSpBx->value(), 3) << "halves go up";
            EXPECT_EQ(d->TranslationYSpBx->value(), -2);
            EXPECT_EQ(d->TranslationZSpBx->value(), 2048) << "shown clipped";
            EXPECT_EQ(d->RotationXSpBx->value(), 10);
            EXPECT_EQ(mesh.centerX, 2.5f) << "filling applies nothing";
            d->RotationYSpBx->setValue(-400);
            EXPECT_EQ(d->RotationYSpBx->value(), -360);
            // One change wrote all six, the clipped origin included.
            EXPECT_EQ(mesh.centerX, 3.0f);
            EXPECT_EQ(mesh.centerY, -2.0f);
            EXPECT_EQ(mesh.centerZ, 2048.0f);
            // The rounded number on display is written back, so changing one field also turns the
            // untouched 10.4 into 10.
            EXPECT_EQ(mesh.meshRotationX, 10.0f);
            EXPECT_EQ(mesh.meshRotationY, -360.0f);
            d->TranslationXSpBx->setValue(3000);
            EXPECT_EQ(mesh.centerX, 2048.0f);
            click(w, "CloseBtn");
        });
        view->slotSurfWndMeshTransformDlg();
        EXPECT_TRUE(dialog.ran());
    }
    EXPECT_EQ(mesh.centerX, 2048.0f) << "Close keeps what was set";
    // The transformation lives in the centre and rotation fields of the mesh; its vertex
    // coordinates are not rewritten.
    EXPECT_EQ(mesh.vertexX[0], x0) << "the vertices stay";
}

TEST_F(ViewOpeners, TransformationMatrixShowsTheRotationScipyGives)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    SurfaceScene& scene = view->scene();
    ASSERT_TRUE(scene.createSurface(QStringLiteral("1280"), 30, 128, 128, 128, false));
    struct Case
    {
        const char* order;
        const char* rx;
        const char* ry;
        const char* rz;
        bool backward;
    };
    // The cases cover the identity, a mixed rotation, the same rotation inverted, a right angle
    // with a fractional one, and an unknown order name.
    const Case cases[] = {{"XYZ", "0", "0", "0", false},
                          {"ZXY", "10", "20", "30", false},
                          {"ZXY", "10", "20", "30", true},
                          {"YZX", "-45", "90", "12.5", false},
                          {"bogus", "5", "-60", "135", false}};
    for (const Case& c : cases) {
        // An order the scene does not know is expected to act as z first, then y, then x.
        const QString scipyOrder = QString::fromLatin1(c.order).toLower() == "bogus" ? "zyx"
                                                                                    : QString::fromLatin1(c.order).toLower();
        // Extrinsic lower-case axes: the first axis turns first.
        const QString script = QStringLiteral(
            "import sys\nfrom scipy.spatial.transform import Rotation as R\n"
            "o=sys.argv[1]; a={'x':float(sys.argv[2]),'y':float(sys.argv[3]),'z':float(sys.argv[4])}\n"
            "r=R.from_euler(o,[a[k] for k in o],degrees=True)\n"
            "r=r.inv() if sys.argv[5]=='1' else r\n"
            "m=r.as_matrix()\n"
            "print(' '.join('%.6f'%m[i][j] for i in range(3) for j in range(3)))\n");
        const std::vector<double> expected =
            referenceNumbers(script, {scipyOrder, c.rx, c.ry, c.rz, c.backward ? "1" : "0"});
        ASSERT_EQ(expected.size(), 9u);
        // The rotation order is taken from the scene, while the angles come from the dialog's text
        // fields.
        scene.rotationOrder = QString::fromLatin1(c.order);
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* d = qobject_cast<MeshTransformationsDlg*>(w);
            ASSERT_TRUE(d);
            d->m_RealRotSurfX->setText(c.rx);
            d->m_RealRotSurfY->setText(c.ry);
            d->m_RealRotSurfZ->setText(c.rz);
            d->m_RealShiftSurfX->setText("7");  // translation and scale stay out
            d->m_RealScaleSurfX->setText("3");
            d->m_ApplyMatrixBackward->setChecked(c.backward);
            // The matrix window is modal on top of the first dialog, so its callback is registered
            // inside the outer one, before the button click that blocks.
            const ModalCheck matrix = whenModalShows([&](QWidget* m) {
                auto* t = qobject_cast<TransformationMatrixDlg*>(m);
                ASSERT_TRUE(t);
                EXPECT_EQ(t->objectName(), "TransformationMatrixDlg");
                EXPECT_EQ(t->windowTitle(), " Transformation Matrix");
                for (int r = 0; r < 4; ++r)
                    for (int col = 0; col < 4; ++col) {
                        const QString name = QStringLiteral("m%1%2").arg(r + 1).arg(col + 1);
                        const QString text = m->findChild<QLineEdit*>(name)->text();
                        // The reference is a row-major 3 by 3 block: r = 1, col = 2 reads index 5
                        // and is compared with m23. The fourth row and column must be those of the
                        // identity, which proves that the shift of 7 and the scale of 3 were left
                        // out.
                        const double want = r < 3 && col < 3 ? expected[size_t(3 * r + col)] : (r == col ? 1 : 0);
                        // The tolerance is just above 5e-5, the largest error from rounding to
                        // four decimals.
                        EXPECT_NEAR(text.toDouble(), want, 6e-5) << c.order << " " << name.toStdString();
                        // Trailing zeros must be trimmed after a decimal point: "0.50" would fail,
                        // while "0.5" and "10" pass.
                        EXPECT_FALSE(text.endsWith('0') && text.contains('.')) << text.toStdString();
                    }
                if (!c.backward && QLatin1String(c.order) == QLatin1String("XYZ")) {
                    EXPECT_EQ(t->m11->text(), "1");
                    EXPECT_EQ(t->m12->text(), "0");
                }
                click(m, "CloseBtn");
            });
            d->MatrixBtn->click();
            EXPECT_TRUE(matrix.ran());
            click(w, "CancelBtn");
        });
        spatialTransformationOfMeshes(scene, nullptr, nullptr);
        EXPECT_TRUE(dialog.ran());
    }
}

TEST(TransformationMatrixDlg, DecomposeFillsTranslationRotationAndScale)
{
    C3dMatrix m;
    // The translation reads back unchanged below, so the later Rotate and Scale calls do not act
    // on it. It sits in the last column, m14 to m34, and the bottom row stays 0 0 0 1.
    m.Translate(10, -20, 5.5f);
    m.Rotate(0, 0, 30);
    m.Scale(2, 1, 0.5f);
    TransformationMatrixDlg dlg;
    dlg.setMatrix(m);
    EXPECT_EQ(dlg.m14->text(), "10");
    EXPECT_EQ(dlg.m41->text(), "0");
    EXPECT_EQ(dlg.m44->text(), "1");
    // Setting the matrix fills only its cells; the component fields stay empty until the decompose
    // button is pressed.
    EXPECT_TRUE(dlg.m_RealShiftSurfX->text().isEmpty());
    dlg.DecomposeMatrixBtn->click();
    EXPECT_EQ(dlg.m_RealShiftSurfY->text(), "-20");
    EXPECT_EQ(dlg.m_RealShiftSurfZ->text(), "5.5");
    EXPECT_EQ(dlg.m_RealRotSurfZ->text(), "30");
    EXPECT_EQ(dlg.m_RealRotSurfX->text(), "0");
    EXPECT_EQ(dlg.m_RealScaleSurfX->text(), "2");
    EXPECT_EQ(dlg.m_RealScaleSurfZ->text(), "0.5");
    // Decomposing leaves the midpoint field empty.
    EXPECT_TRUE(dlg.m_MidPointSurfX->text().isEmpty());
}

TEST(ExportVRMLDlg, ExactlyOneColourModeAndVersionOneStays)
{
    ExportVRMLDlg dlg(nullptr, "ExportVMRDlg", true);
    EXPECT_EQ(dlg.windowTitle(), " Export VRML");
    EXPECT_TRUE(dlg.m_VRML_V1->isChecked());
    EXPECT_FALSE(dlg.m_VRML_V2->isEnabled());
    EXPECT_FALSE(dlg.m_VRML_V2->isChecked());
    EXPECT_EQ(dlg.colors(), VrmlColors::PerVertex);
    dlg.m_VRML_V1->click();
    EXPECT_TRUE(dlg.m_VRML_V1->isChecked());
    // The first click moves the choice from per vertex to per face. The second would clear an
    // ordinary check box, but here one mode must stay selected.
    dlg.m_ExportColorPerFace->click();
    dlg.m_ExportColorPerFace->click();  // the checked box stays checked
    EXPECT_TRUE(dlg.m_ExportColorPerFace->isChecked());
    EXPECT_FALSE(dlg.m_ExportColorPerVertex->isChecked());
    EXPECT_EQ(dlg.colors(), VrmlColors::PerFace);
    dlg.m_ExportOneColor->click();
    EXPECT_FALSE(dlg.m_ExportColorPerFace->isChecked());
    EXPECT_FALSE(dlg.m_ExportColorPerVertex->isChecked());
    EXPECT_EQ(dlg.colors(), VrmlColors::OneColor);
    // Save at once exports colours per vertex.
    const ModalCheck save = whenModalShows([](QWidget* w) { click(w, "SaveBtn"); });
    // This call opens its own dialog, so the one-colour choice made above does not carry over and
    // the default is returned.
    EXPECT_EQ(askVrmlColors(nullptr), VrmlColors::PerVertex);
    EXPECT_TRUE(save.ran());
}
