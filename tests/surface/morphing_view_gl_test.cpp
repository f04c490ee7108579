// Morphing on a real 3D window under xvfb: Morph Mesh of the mesh tool box
// smooths the loaded sphere exactly as the engine does on a copy and as a
// numpy step written from the smoothing rule; with Shift, and from the menu,
// the morphing dialog opens, and GO runs what it shows.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/dialogs/mesh_morphing_dlg.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets its own main window and temporary folder from MainWindowSuite. openSphere builds
// the scene, and smoothing sets the same parameters for the scene and for the reference run.
class MorphingViewTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp before the main window is built, and GoogleTest then
        // leaves out the test body, so no test has to check for a missing display.
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        MainWindowSuite::SetUp();
    }
    // A volume and a rippled sphere of level 3 (642 vertices) in its 3D window.
    CXZNOpenGLView* openSphere()
    {
        // A uniform volume is enough because the surface finding force is zero in these tests. The
        // sphere of radius 10 around 16 spans about 6 to 26 and so lies inside the 32 voxels of
        // each axis.
        VmrFileRecord rec;
        rec.dimX = rec.dimY = rec.dimZ = 32;
        rec.voxels.assign(32 * 32 * 32, 100);
        const QString volume = dir.filePath(QStringLiteral("head.vmr"));
        QString why;
        EXPECT_TRUE(writeVmrFile(volume, rec, why)) << why.toStdString();
        doc = window->openFile(volume, false);
        EXPECT_NE(doc, nullptr);
        SurfaceMesh m;
        EXPECT_TRUE(buildSphereMesh(3, 10, 16, 16, 16, m, why)) << why.toStdString();
        // Z is shifted by up to 0.8 as a function of X, which stays unchanged, so the order of the
        // vertices does not matter. The ripple gives smoothing something clear to remove.
        for (int v = 0; v < m.nrOfVertices; ++v)
            m.vertexZ[size_t(v)] += 0.8f * std::sin(1.7f * m.vertexX[size_t(v)]);
        const QString mesh = dir.filePath(QStringLiteral("ripple.srf"));
        EXPECT_TRUE(writeSrfFile(mesh, m, why)) << why.toStdString();
        EXPECT_TRUE(window->loadMesh(mesh));
        // The cast relies on the loaded mesh having its 3D window active. If another kind of
        // window is active it yields null, and the callers stop at their ASSERT_NE on the returned
        // view.
        window3D = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
        EXPECT_NE(window3D, nullptr);
        return window3D ? openGLViewOf(window3D->glView) : nullptr;
    }
    // The numpy reference contains the smoothing term and nothing else, so the other forces and
    // modes must be off here. A force left on would make the two results differ.
    static void smoothing(MorphingParameters& p, int iterations)
    {
        p.nrOfMorphingIterations = iterations;
        p.smoothingForce = 0.4f;
        p.screenUpdatePeriod = 1;
        p.surfaceFindingForce = 0;
        p.distortionReductionForce = p.endDistortionReductionForce = 0;
        p.keepSurfaceAreaConstant = false;
        p.smoothingMode = true;
        p.inflationMode = p.unfoldingMode = p.distortionCorrection = false;
    }

    RecordingFeedback feedback;
    CerebrixZnDoc* doc = nullptr;
    MDIWindowOpenGL* window3D = nullptr;
};

}  // namespace

TEST_F(MorphingViewTest, MorphMeshSmoothsTheShownSphereAsTheEngineAndNumpyDo)
{
    CXZNOpenGLView* view = openSphere();
    ASSERT_NE(view, nullptr);
    SurfaceScene& scene = view->scene();
    smoothing(scene.morphing, 4);
    // The command changes the scene's mesh in place, so the starting geometry is copied first.
    // Both references, the engine run and numpy, start from this copy.
    const SurfaceMesh before = copyOfGeometry(*scene.current());

    const SurfaceCommand* morph = surfaceCommandForSlot("slotMeshToolBoxStartMorphing");
    ASSERT_NE(morph, nullptr);
    ASSERT_TRUE(surfaceCommandBuilt(*morph));
    EXPECT_TRUE(runSurfaceCommand(*morph, window3D));
    QApplication::processEvents();
    // The trailing blanks belong to the expected text.
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral("Iteration: 4 / 4        "))) << "the final status";
    ASSERT_FALSE(feedback.progressDialogs.empty()) << "Morph Mesh shows its progress";

    // The engine on a copy with the same volume and parameters: bit for bit.
    SurfaceMesh expected = copyOfGeometry(before);
    // These parameters start from defaults and not from scene.morphing, so the comparison also
    // shows that the command ran with the settings made by smoothing.
    MorphingParameters p = MorphingParameters{};
    smoothing(p, 4);
    MorphingInputs in;
    in.volume = morphingVolumeOf(*doc);
    const MorphingOutcome r = runMorphing(expected, p, in, MorphingHooks{}, 1);
    EXPECT_EQ(r.iterations, 4);
    const SurfaceMesh& got = *scene.current();
    // Whole vectors are compared without a tolerance, so one coordinate that differs in its last
    // bit fails the test.
    EXPECT_EQ(got.vertexX, expected.vertexX);
    EXPECT_EQ(got.vertexY, expected.vertexY);
    EXPECT_EQ(got.vertexZ, expected.vertexZ);

    // numpy: four steps p += 0.4 (mean of the ring - p), in float32 between steps.
    SKIP_WITHOUT_PYTHON("numpy");
    const QString input = dir.filePath(QStringLiteral("rings.txt"));
    {
        // The inner block ends the stream and then the file, which flushes the text to disk before
        // Python opens it.
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        for (int v = 0; v < before.nrOfVertices; ++v) {
            // Nine significant digits bring a float32 back exactly, so numpy starts from the same
            // positions as the engine.
            out << QString::number(before.vertexX[size_t(v)], 'g', 9) << ' '
                << QString::number(before.vertexY[size_t(v)], 'g', 9) << ' '
                << QString::number(before.vertexZ[size_t(v)], 'g', 9);
            // A line holds three coordinates and then as many neighbour indices as the ring has,
            // which is why the script reads the ring as r[3:].
            for (int nb : before.neighbors->ring(v))
                out << ' ' << nb;
            out << '\n';
        }
    }
    // All means of a step come from q, the positions before that step, so no vertex sees an
    // already moved neighbour. With a coordinate of 10 and a ring mean of 9.5, one step gives 10 +
    // 0.4 * (9.5 - 10) = 9.8.
    const std::vector<std::vector<double>> lines = referenceLines(QStringLiteral(R"py(
import sys
import numpy as np
rows = [line.split() for line in open(sys.argv[1])]
p = np.array([[float(x) for x in r[:3]] for r in rows], dtype=np.float32)
rings = [[int(x) for x in r[3:]] for r in rows]
for _ in range(4):
    q = p.astype(np.float64)
    mean = np.array([q[ring].mean(axis=0) for ring in rings])
    p = (q + 0.4 * (mean - q)).astype(np.float32)
for x, y, z in p:
    print(x, y, z)
)py"),
                                                                 {input});
    // The loops below index lines by vertex, so a short answer from Python has to stop the test
    // here.
    ASSERT_EQ(int(lines.size()), got.nrOfVertices);
    double worst = 0;
    for (int v = 0; v < got.nrOfVertices; ++v)
        worst = std::max({worst, std::abs(got.vertexX[size_t(v)] - lines[size_t(v)][0]),
                          std::abs(got.vertexY[size_t(v)] - lines[size_t(v)][1]),
                          std::abs(got.vertexZ[size_t(v)] - lines[size_t(v)][2])});
    // Floats between 16 and 32 lie about 1.9e-6 apart, so the bound leaves room for roughly ten
    // such steps over the four iterations.
    EXPECT_LT(worst, 2e-5) << "float32 rounding of positions about 10 from the origin";
    // Agreement alone would say little if the smoothing hardly moved anything, so the largest
    // shift in Z must be clearly visible as well.
    double moved = 0;
    for (int v = 0; v < got.nrOfVertices; ++v)
        moved = std::max(moved, double(std::abs(got.vertexZ[size_t(v)] - before.vertexZ[size_t(v)])));
    EXPECT_GT(moved, 0.05) << "the ripple was smoothed";
}

TEST_F(MorphingViewTest, ShiftAndTheMenuOpenTheMorphingDialog)
{
    CXZNOpenGLView* view = openSphere();
    ASSERT_NE(view, nullptr);
    SurfaceScene& scene = view->scene();
    // 50 differs from the 2 typed later, so the dialog must have read the scene and the run must
    // have used the typed value.
    smoothing(scene.morphing, 50);
    const std::vector<float> start = scene.current()->vertexX;

    // Shift held on Morph Mesh: the dialog, with the scene's values; GO runs what it shows.
    g_ShiftReleaseKey = true;
    {
        // The check is set up before the command because the modal dialog holds up the call until
        // it closes. An ASSERT inside the lambda leaves only the lambda, not the test.
        const ModalCheck shown = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<MeshMorphingDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->objectName(), "MeshMorphingDlg");
            EXPECT_EQ(dlg->m_NrOfFlatteningIterations->text(), "50");
            EXPECT_TRUE(dlg->m_SmoothingMode->isChecked());
            dlg->m_NrOfFlatteningIterations->setText("2");
            dlg->GoBtn->click();
        });
        EXPECT_TRUE(runSurfaceCommand(*surfaceCommandForSlot("slotMeshToolBoxStartMorphing"), window3D));
        // Without this a command that never opened the dialog would pass, since the checks in the
        // lambda would simply not run.
        EXPECT_TRUE(shown.ran());
    }
    // The command must use up the global flag, or the next Morph Mesh would be taken as a Shift
    // click too.
    EXPECT_FALSE(g_ShiftReleaseKey);
    EXPECT_EQ(scene.morphing.nrOfMorphingIterations, 2);
    EXPECT_TRUE(feedback.statusTexts.contains(QStringLiteral("Iteration: 2 / 2        ")));
    EXPECT_NE(scene.current()->vertexX, start);

    // Meshes > Mesh Morphing...: the same dialog; Quit runs nothing.
    auto* action = window->findChild<QAction*>(QStringLiteral("meshMorphingAction"));
    ASSERT_NE(action, nullptr);
    const std::vector<float> after = scene.current()->vertexX;
    // Drops the progress dialog recorded by the GO run, so that the empty list at the end speaks
    // for Quit alone.
    feedback.clear();
    {
        const ModalCheck shown = whenModalShows([](QWidget* w) {
            auto* dlg = qobject_cast<MeshMorphingDlg*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->m_NrOfFlatteningIterations->text(), "2");
            dlg->QuitBtn->click();
        });
        action->trigger();
        EXPECT_TRUE(shown.ran());
    }
    EXPECT_EQ(scene.current()->vertexX, after);
    EXPECT_TRUE(feedback.progressDialogs.empty());
}
