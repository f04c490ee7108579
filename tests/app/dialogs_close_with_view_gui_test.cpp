// The modal dialogs of a 3D window end with it: a window that closes while
// one is open (a script, a plug-in or a logout can close it) takes the
// dialog along, and nothing the window held is read afterwards.
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "surface/view/create_mesh_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DialogsCloseWithViewTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        VmrFileRecord vmr;
        vmr.dimX = vmr.dimY = vmr.dimZ = 32;
        vmr.voxels.assign(size_t(32 * 32 * 32), 100);
        QString why;
        const QString file = dir.filePath(QStringLiteral("anat.vmr"));
        ASSERT_TRUE(writeVmrFile(file, vmr, why)) << why.toStdString();
        ASSERT_TRUE(window->openFile(file, false));
        volume = window->workspaceZN()->activeChildWindow();
        ASSERT_NE(volume, nullptr);
    }

    // A 3D window of the volume with a sphere, made through Create Mesh.
    MDIWindowOpenGL* sphereWindow()
    {
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(volume->parentWidget()));
        QApplication::processEvents();
        const ModalCheck dialog =
            whenModalShows([](QWidget* w) { qobject_cast<CreateMeshDlg*>(w)->m_CreateMeshBtn->click(); });
        window->slotCreateMeshDelayed();
        EXPECT_TRUE(dialog.ran());
        for (QWidget* w : window->workspaceZN()->childWindows())
            if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w))
                return scene;
        return nullptr;
    }

    RecordingFeedback feedback;
    QWidget* volume = nullptr;
};

TEST_F(DialogsCloseWithViewTest, ADialogOpenWhenItsWindowClosesGoesWithIt)
{
    struct Case {
        const char* dialog;   // object name
        std::function<void(CXZNOpenGLView&)> open;
    };
    const Case cases[] = {
        {"SurfaceMapsDlg", [](CXZNOpenGLView& v) { v.slotSurfaceMapsDlg(); }},
        {"MeshTimeCoursesDlg", [](CXZNOpenGLView& v) { v.slotMeshTimeCoursesDlg(); }},
        {"MeshColoringDlg", [](CXZNOpenGLView& v) { v.slotMeshSurfaceFunctionsDlg(); }},
        {"CreateMeshDlg", [](CXZNOpenGLView& v) { v.slotCreateSurface(); }},
        {"RenderQualityDlg", [](CXZNOpenGLView& v) { v.slotRenderQuality(); }},
        {"MaterialColorsDlg", [](CXZNOpenGLView& v) { v.slotMeshMaterialColorsDlg(); }},
        {"LightingOptionsDlg", [](CXZNOpenGLView& v) { v.slotLightingOptionsDlg(); }},
        {"ProjectionOptionsDlg", [](CXZNOpenGLView& v) { v.slotProjectionDlg(); }},
        {"SurfWindowAxesDlg", [](CXZNOpenGLView& v) { v.slotAxesOptionsDlg(); }},
        {"MeshSimplificationDlg", [](CXZNOpenGLView& v) { v.slotMeshSimplificationDlg(); }},
        {"MeshTransformationsDlg", [](CXZNOpenGLView& v) { v.spatialTransformationOfMeshes(); }},
        {"MeshDrawingDlg", [](CXZNOpenGLView& v) { v.slotFloodfillOptionsDlg(); }},
        {"TriangleStripDlg", [](CXZNOpenGLView& v) { v.slotTriangleStripDlg(); }},
        {"FibersTableDlg", [](CXZNOpenGLView& v) { v.slotFibersList(); }},
        {"MeshMorphingDlg", [](CXZNOpenGLView& v) { v.slotMeshMorphingDlg(); }},
        {"CortexBasedAlignmentDlg", [](CXZNOpenGLView& v) { v.slotCortexBasedAlignmentDlg(); }},
        {"MeshToMeshMorphingDlg", [](CXZNOpenGLView& v) { v.callMeshToMeshMorphingDlg(); }},
        {"SurfWindMeshTransformationsDlg", [](CXZNOpenGLView& v) { v.slotSurfWndMeshTransformDlg(); }},
        {"CortexBasedVTCMaskDlg", [](CXZNOpenGLView& v) { v.slotCreateCortexBasedVTCMask(); }},
        {"SlicePlanesDlg", [](CXZNOpenGLView& v) { v.slotTextureSlicingDlg(); }},
        {"CorticalThicknessAnalysisDlg", [](CXZNOpenGLView& v) { v.analyzeCortexThickness(); }},
        {"ExportVMRDlg",
         [this](CXZNOpenGLView& v) {
             feedback.fileAnswers.push_back(dir.filePath(QStringLiteral("sphere.wrl")));
             v.slotExportMeshAsVRML();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const QPointer<MDIWindowOpenGL> scene = sphereWindow();
        ASSERT_TRUE(scene);
        auto* view = qobject_cast<CXZNOpenGLView*>(scene->glView.data());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->scene().current(), nullptr);

        QString shown;
        bool openAfterClose = true;
        QPointer<QWidget> dialog;
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            shown = w->objectName();
            dialog = w;
            window->destroyChildWindow(scene);   // as a script closes it
            openAfterClose = dialog && dialog->isVisible();
        });
        c.open(*view);
        ASSERT_TRUE(check.ran());
        EXPECT_EQ(shown, QLatin1String(c.dialog));
        EXPECT_FALSE(openAfterClose) << "the dialog stayed open without its window";
        EXPECT_TRUE(dialog.isNull()) << "the dialog outlived its opener";
        EXPECT_TRUE(scene.isNull());
        QApplication::processEvents();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("sphere.wrl")))) << "the export went on without its mesh";
    // The program goes on: a new window, its dialog opens and closes as usual.
    MDIWindowOpenGL* again = sphereWindow();
    ASSERT_NE(again, nullptr);
    const ModalCheck check = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    qobject_cast<CXZNOpenGLView*>(again->glView.data())->slotSurfaceMapsDlg();
    EXPECT_TRUE(check.ran());
}

}  // namespace
