// The surface command table: for each kind of active window, which view a
// command reaches, the status texts it leaves and whether the tool box follows.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/mesh/dialogs/export_vrml_dlg.h"
#include "emeg/fibres/tensor_visualization_dlg.h"
#include "emeg/fibres/fiber_batches.h"
#include "diffusion/tensor_volume.h"
#include "emeg/fibres/fiber_store.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for a 3D view: records the operations it is asked for.
class RecordingView : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void slotAntialiasing() { calls << QStringLiteral("slotAntialiasing"); }
    void slotRenderWireframe() { calls << QStringLiteral("slotRenderWireframe"); }
    void slotSceneOverviewDlg() { calls << QStringLiteral("slotSceneOverviewDlg"); }
    void slotSaveMesh() { calls << QStringLiteral("slotSaveMesh"); }
};

class SurfaceCommandsTest : public MainWindowSuite
{
protected:
    void activate(QWidget* w)
    {
        window->workspaceZN()->setActiveSubWindow(w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr);
        QApplication::processEvents();
    }
    RecordingFeedback feedback;
};

}  // namespace

TEST_F(SurfaceCommandsTest, RulesStatusTextsAndTargets)
{
    MDIWindow* linked = window->newMDIWindow(true);
    linked->doc->TypeExtension = QStringLiteral(".vmr");
    MDIWindow* unlinked = window->newMDIWindow(true);
    unlinked->doc->TypeExtension = QStringLiteral(".vmr");
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(nullptr);
    auto* linkedView = new RecordingView;
    linkedView->setParent(linked);
    linked->doc->Linked3DView = linkedView;
    linked->doc->Has3DView = true;
    auto* sceneView = new RecordingView;
    sceneView->setParent(scene);
    scene->glView = sceneView;

    struct Case
    {
        const char* slot;
        const char* window;  // "none", "linked", "unlinked", "3D"
        RecordingView* reached;
        QStringList status;
    };
    const QString ready = QStringLiteral("Ready.");
    const QString aa = QStringLiteral(" Antialiasing of the surface window...");
    const QString wire = QStringLiteral(" Wireframe rendering of current mesh...");
    const QString overview = QStringLiteral(" Invoke Scene Overview dialog...");
    const std::vector<Case> cases = {
        {"slotSceneAntialiasing", "none", nullptr, {aa, ready}},
        {"slotSceneAntialiasing", "linked", nullptr, {aa, ready}},  // rule W: a 3D window only
        {"slotSceneAntialiasing", "unlinked", nullptr, {aa, ready}},
        {"slotSceneAntialiasing", "3D", sceneView, {aa, ready}},
        {"slotMeshToolBoxRenderWireframe", "none", nullptr, {wire, ready}},
        {"slotMeshToolBoxRenderWireframe", "linked", linkedView, {wire, ready}},  // rule L
        {"slotMeshToolBoxRenderWireframe", "unlinked", nullptr, {wire, ready}},
        {"slotMeshToolBoxRenderWireframe", "3D", sceneView, {wire, ready}},
        {"slotCallSceneOverviewDlg", "none", nullptr, {}},  // its text only with a target
        {"slotCallSceneOverviewDlg", "linked", linkedView, {overview}},
        {"slotCallSceneOverviewDlg", "3D", sceneView, {overview}},
        {"slotExportMeshSTL", "3D", nullptr, {ready}},  // the recording view has no export
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " / " + c.window);
        QWidget* active = qstrcmp(c.window, "linked") == 0     ? static_cast<QWidget*>(linked)
                          : qstrcmp(c.window, "unlinked") == 0 ? static_cast<QWidget*>(unlinked)
                          : qstrcmp(c.window, "3D") == 0       ? static_cast<QWidget*>(scene)
                                                               : nullptr;
        linkedView->calls.clear();
        sceneView->calls.clear();
        feedback.statusTexts.clear();
        const SurfaceCommand* command = surfaceCommandForSlot(c.slot);
        ASSERT_NE(command, nullptr);
        const bool ran = runSurfaceCommand(*command, active);
        EXPECT_EQ(ran, c.reached != nullptr);
        const QStringList expectedCall{QLatin1String(command->operation)};
        EXPECT_EQ(linkedView->calls, c.reached == linkedView ? expectedCall : QStringList());
        EXPECT_EQ(sceneView->calls, c.reached == sceneView ? expectedCall : QStringList());
        EXPECT_EQ(feedback.statusTexts, c.status);
    }
}

TEST_F(SurfaceCommandsTest, RowsOfOperationsNotBuiltStayDisabled)
{
    int built = 0;
    for (const SurfaceCommand& c : surfaceCommands()) {
        const bool has = surfaceCommandBuilt(c);
        built += has;
        if (!c.actionName)
            continue;
        auto* action = window->findChild<QAction*>(QLatin1String(c.actionName));
        ASSERT_NE(action, nullptr) << c.actionName;
        EXPECT_EQ(action->isEnabled(), has) << c.actionName;
    }
    EXPECT_TRUE(surfaceCommandBuilt(*surfaceCommandForSlot("slotSceneAntialiasing")));
    EXPECT_TRUE(surfaceCommandBuilt(*surfaceCommandForSlot("slotDrawWireframeOverShadedMeshAction")));
    EXPECT_TRUE(surfaceCommandBuilt(*surfaceCommandForSlot("slotMeshMorphing")));
    EXPECT_TRUE(surfaceCommandBuilt(*surfaceCommandForSlot("slotCortexBasedAlignment")));
    auto* aa = window->findChild<QAction*>(QStringLiteral("sceneAntialiasingAction"));
    ASSERT_NE(aa, nullptr);
    EXPECT_TRUE(aa->isEnabled());
    EXPECT_GT(built, 10);
}

TEST_F(SurfaceCommandsTest, AddMeshAnswers)
{
    // No window: false, no text.
    EXPECT_FALSE(window->addMesh(QStringLiteral("x.srf")));
    EXPECT_TRUE(feedback.statusTexts.isEmpty());
    // A 2D window without a 3D view: false and no text.
    MDIWindow* fmr = window->newMDIWindow(true);
    fmr->doc->TypeExtension = QStringLiteral(".fmr");
    activate(fmr);
    EXPECT_FALSE(window->addMesh(QStringLiteral("x.srf")));
    EXPECT_TRUE(feedback.statusTexts.isEmpty());
    // A 3D window: a file that can not be read gives false; an empty name asks and answers true.
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(nullptr);
    activate(scene);
    EXPECT_FALSE(window->addMesh(QStringLiteral("/nonexistent/x.srf")));
    EXPECT_EQ(feedback.statusTexts.value(0), QStringLiteral(" Loading an additional mesh..."));
    EXPECT_TRUE(window->addMesh(QString()));  // the dialog is cancelled
    CXZNOpenGLView* view = openGLViewOf(scene->glView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->scene().meshCount, 0);
}

TEST_F(SurfaceCommandsTest, FileOpenInA3DWindowLoadsAMesh)
{
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 10, 128, 128, 128, sphere, why)) << why.toStdString();
    const QString path = dir.filePath(QStringLiteral("lh.srf"));
    ASSERT_TRUE(writeSrfFile(path, sphere, why)) << why.toStdString();

    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(nullptr);
    activate(scene);
    CXZNOpenGLView* view = openGLViewOf(scene->glView);
    ASSERT_NE(view, nullptr);
    // File > Open hands over to the mesh loader 100 ms later; the file dialog answers.
    feedback.fileAnswers.push_back(path);
    window->slotFileOpen();
    // (QTRY_ would return quietly from a gtest body on a timeout.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->scene().meshCount == 1; }, 3000));
    EXPECT_EQ(scene->windowTitle(), QStringLiteral(" lh.srf"));
    EXPECT_EQ(view->currentMeshIndex(), 0);
    // The tool box follows the view: shaded, navigation.
    window->slotUpdateMeshToolBoxState();
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("meshToolBoxRenderGouraudAction"))->isChecked());
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("meshToolBoxRenderWireframeAction"))->isChecked());
    ASSERT_TRUE(window->runSurfaceCommand(QStringLiteral("slotMeshToolBoxRenderWireframe")));
    EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("meshToolBoxRenderWireframeAction"))->isChecked());
    EXPECT_EQ(view->scene().meshes[0].renderMode, 2);

    // A volume picked in that dialog is refused with the reader's message:
    // the mesh and the window's name stay.
    const std::vector<unsigned char> voxels(size_t(32) * 32 * 32, 0);
    const QString volume = dir.filePath(QStringLiteral("head.vmr"));
    ASSERT_TRUE(writeVmrFileVersion1(volume, 32, 32, 32, voxels.data(), why)) << why.toStdString();
    feedback.fileAnswers.push_back(volume);
    window->slotFileOpen();
    // The loader runs 100 ms after the command.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return feedback.hasMessageContaining(QStringLiteral("is not a readable SRF mesh file")); }, 3000))
        << feedback.lastMessageText().toStdString();
    EXPECT_TRUE(feedback.hasMessageContaining(volume));
    EXPECT_EQ(view->scene().meshCount, 1);
    EXPECT_EQ(view->scene().meshes[0].nrOfVertices, sphere.nrOfVertices);
    EXPECT_EQ(view->scene().meshes[0].fileName, path);
    EXPECT_EQ(scene->windowTitle(), QStringLiteral(" lh.srf"));
}

TEST(ExportVrmlDialog, OneColourModeAndCancel)
{
    ExportVRMLDlg dlg(nullptr, "ExportVMRDlg", true);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Export VRML"));
    EXPECT_EQ(dlg.colors(), VrmlColors::PerVertex);
    dlg.m_ExportOneColor->click();
    EXPECT_FALSE(dlg.m_ExportColorPerVertex->isChecked());
    EXPECT_EQ(dlg.colors(), VrmlColors::OneColor);

    const ModalCheck save = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<ExportVRMLDlg*>(w);
        d->m_ExportColorPerFace->click();
        d->SaveBtn->click();
    });
    EXPECT_EQ(askVrmlColors(nullptr), VrmlColors::PerFace);
    EXPECT_TRUE(save.ran());
    const ModalCheck cancel = whenModalShows([](QWidget* w) { qobject_cast<ExportVRMLDlg*>(w)->CancelBtn->click(); });
    EXPECT_FALSE(askVrmlColors(nullptr).has_value());
    EXPECT_TRUE(cancel.ran());
}

#include "surface_commands_gui_test.moc"

// The morphing engine reads the anatomical volume of the document whose 3D
// window holds the scene; a scene no window holds has none.
TEST_F(SurfaceCommandsTest, MorphingReadsTheVolumeOfTheSceneWindow)
{
    MDIWindow* vmr = window->newMDIWindow(true);
    vmr->doc->TypeExtension = QStringLiteral(".vmr");
    vmr->doc->ResolutionX = vmr->doc->ResolutionY = 4;
    vmr->doc->DimZ = 3;
    vmr->doc->VMRData.assign(48, 100);
    MDIWindowOpenGL* scene = window->newMDIWindowOpenGL(vmr);
    CXZNOpenGLView* view = openGLViewOf(scene->glView);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(scene->document(), vmr->doc);
    const MorphingInputs inputs = morphingInputsOfScene(view->scene());
    EXPECT_EQ(inputs.volume.data, vmr->doc->VMRData.data());
    EXPECT_EQ(inputs.volume.dimZ, 3);
    SurfaceScene alone;
    EXPECT_EQ(morphingInputsOfScene(alone).volume.data, nullptr);
}

// DTI > Tensor Visualization... on a VMR window without a 3D window makes the
// document's 3D window first, then opens the tensor window on its view; a
// second call shows the same window.
TEST_F(SurfaceCommandsTest, TensorVisualizationFromA2DWindowMakesItsSceneFirst)
{
    MDIWindow* vmr = window->newMDIWindow(true);
    vmr->doc->TypeExtension = QStringLiteral(".vmr");
    vmr->doc->ResolutionX = vmr->doc->ResolutionY = 4;
    vmr->doc->DimZ = 3;
    vmr->doc->VMRData.assign(48, 100);
    activate(vmr);
    ASSERT_FALSE(vmr->doc->Has3DView);
    auto* action = window->findChild<QAction*>(QStringLiteral("visualizeTensorsAction"));
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(vmr->doc->Has3DView);
    CXZNOpenGLView* view = openGLViewOf(vmr->doc->Linked3DView.data());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(window->tensorVisualizationDlg.isNull());
    EXPECT_TRUE(window->tensorVisualizationDlg->isVisible());
    EXPECT_EQ(window->tensorVisualizationDlg->parent(), view);
    QPointer<TensorVisualizationDlg> first = window->tensorVisualizationDlg;
    window->tensorVisualizationDlg->hide();
    activate(vmr);
    action->trigger();
    EXPECT_EQ(window->tensorVisualizationDlg, first);
    EXPECT_TRUE(first->isVisible());
}

// A diffusion project's tensors are shown about their own centre, in a window
// named after the project (its grid is not the middle of an anatomical volume).
TEST_F(SurfaceCommandsTest, TensorVisualizationOfADMRTurnsAboutItsDataAndIsNamedAfterIt)
{
    MDIWindow* dmr = window->newMDIWindow(true);
    dmr->doc->TypeExtension = QStringLiteral(".dmr");
    dmr->doc->DocumentName = QStringLiteral("dwi.dmr");
    dmr->doc->FileName = QStringLiteral("/data/dwi.dmr");
    // 10 x 8 x 6 tensors of 2 mm from (20, 30, 40), every one along x.
    auto tensors = std::make_shared<TensorVolume>(10, 8, 6, 2.0, 2.0, 2.0, 0.0, 0.0, 0.0, 20.0, 30.0, 40.0);
    for (DiagonalizedTensor& t : tensors->data) {
        t.eigenvalue[0] = 1.0f, t.eigenvalue[1] = 0.2f, t.eigenvalue[2] = 0.1f;
        t.eigenvector[0][0] = 1.0f;
    }
    dmr->doc->tensorVolume = tensors;
    activate(dmr);
    window->slotVisualizeTensors();
    QApplication::processEvents();
    CXZNOpenGLView* view = openGLViewOf(dmr->doc->Linked3DView.data());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget()->windowTitle(), QStringLiteral(" dwi.dmr"));
    // Halfway between the first and the last glyph, which lie half a unit past their voxels.
    const std::array<float, 3> centre{20 + 9.5f, 30 + 7.5f, 40 + 5.5f};
    EXPECT_EQ(view->fibers().fibersOrigin, centre);

    // The glyphs as drawn lie symmetric about the turning point.
    TensorGlyphParams params;
    params.origin = view->fibers().fibersOrigin;
    const TensorGlyphBatch glyphs = buildTensorGlyphs(*tensors, C3dMatrix(), params);
    ASSERT_EQ(glyphs.count(), 10 * 8 * 6);
    for (int axis = 0; axis < 3; ++axis) {
        float low = 1e9f, high = -1e9f;
        for (size_t i = size_t(axis); i < glyphs.vertices.size(); i += 3)
            low = std::min(low, glyphs.vertices[i]), high = std::max(high, glyphs.vertices[i]);
        EXPECT_NEAR(low, -high, 1e-4f) << "axis " << axis;
    }
}
