// Display state of the main window's workspace share: the overlay colour
// table, the background, the tool-box check states, the cross link between
// anatomical windows and a few small commands.
#include "app/cerebrix_zn.h"

#include "foundation/regular_file.h"

#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/window_sizing.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/binary_stream.h"
#include "views/slice/cerebrix_zn_view.h"
#include "app/surface_commands.h"
#include "surface/scene/scene_animation.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>

// Brings the main window's actions, background and dialog positions in line with the active
// document or 3D view. The update slots read the state from the document or scene and write it
// into the actions, which they find by object name; slotShowBorder goes the other way and writes
// the action's state into the document. Most of the methods return early when the window, view or
// action they need does not exist.
void CerebrixZn::initOverlayColors()
{
    WorkspaceState& st = *m_ws;
    voiList.resetColours();
    st.overlayColorCount = 255;
    st.selectedOverlayColor = -1;
}

void CerebrixZn::setCXBackgroundImage()
{
    if (!m_workspace)
        return;
    if (!useBackgroundBitmap) {
        // tilePending is left alone here, so a picture that is still due gets placed once the
        // bitmap is switched on.
        m_workspace->setBackground(backgroundColor);
        return;
    }
    if (!m_ws->tilePending)
        return;   // the picture is in place; the shell redraws it when the workspace resizes
    updateWorkspaceBackground();
    m_ws->tilePending = false;
}

void CerebrixZn::slotUpdateToolBoxState()
{
    auto* volumeTools = findChild<QAction*>(QStringLiteral("toolBoxVolumeToolsAction"));
    auto* border = findChild<QAction*>(QStringLiteral("toolBoxShowBorderAction"));
    if (CerebrixZnDoc* doc = checkDocIsVMR()) {
        // The button shows whether the dialog is visible now, so a dialog that exists but is
        // hidden leaves it unchecked.
        const QWidget* tools = followedDialog(FollowedDialog::VolumeTools);
        if (volumeTools) {
            volumeTools->setEnabled(true);
            volumeTools->setChecked(tools && tools->isVisible());
        }
        if (border) {
            border->setEnabled(true);
            border->setChecked(doc->showBordersBetweenSlices);
        }
    } else if (CerebrixZnDoc* project = checkDocIsFMRorDMRorAMR()) {
        // For these projects only the check mark follows the document; whether the action is
        // enabled stays as it was.
        if (border)
            border->setChecked(project->showBordersBetweenSlices);
    }
}

void CerebrixZn::slotUpdateMeshToolBoxState()
{
    // The buttons follow the view the tool box acts on (a 3D window's, or the
    // one of the active 2D window's document).
    CXZNOpenGLView* view = openGLViewOf(surfaceCommandTarget(workspaceZN()->activeChildWindow(), SurfaceCommand::L));
    if (!view)
        return;
    const SurfaceScene& scene = view->scene();
    const SceneRenderState& s = scene.render;
    // A negative currentMesh means that no mesh is current. The pointer is then null, and the code
    // below falls back to fixed or scene-wide values.
    const SurfaceMesh* mesh = scene.currentMesh >= 0 ? &scene.meshes[size_t(scene.currentMesh)] : nullptr;
    // Skips an action that does not exist, and changes the enabled state only when the name
    // belongs to a surface command.
    const auto set = [this](const char* name, bool checked) {
        if (auto* action = findChild<QAction*>(QLatin1String(name))) {
            if (const SurfaceCommand* command = surfaceCommandForAction(name))
                action->setEnabled(surfaceCommandBuilt(*command));
            action->setChecked(checked);
        }
    };
    // Navigation has no flag of its own: it is the state in which none of the four modes is on.
    const bool anyMode = s.polygonSelectionMode || s.meshSelectionMode || s.cutMeshMode || s.fillColorMode;
    set("meshToolBoxNavigationModeAction", !anyMode);
    set("meshToolBoxSelectPolygonModeAction", s.polygonSelectionMode);
    set("meshToolBoxCutMeshModeAction", s.cutMeshMode);
    set("meshToolBoxFillColorModeAction", s.fillColorMode);
    set("meshToolBoxSelectMeshModeAction", s.meshSelectionMode);
    // Only the last two decimal digits of renderMode give the style. 102 % 100 is 2 and checks
    // wireframe, while 101 gives 1 and checks Gouraud, as does having no mesh.
    const int style = mesh ? mesh->renderMode % 100 : 1;
    set("meshToolBoxRenderGouraudAction", style != 2);
    set("meshToolBoxRenderWireframeAction", style == 2);
    // All slice flags come from one source, the current mesh if there is one and the scene
    // otherwise. With slicing off the three buttons are unchecked even if their own flags are
    // still set.
    const bool slicing = mesh ? mesh->slicingOn : s.slices.slicingOn;
    set("meshToolBoxShowSliceTRAAction", slicing && (mesh ? mesh->traSliceShown : s.slices.traSliceShown));
    set("meshToolBoxShowSliceSAGAction", slicing && (mesh ? mesh->sagSliceShown : s.slices.sagSliceShown));
    set("meshToolBoxShowSliceCORAction", slicing && (mesh ? mesh->corSliceShown : s.slices.corSliceShown));
}

void CerebrixZn::slotMeshesRenderingMenuAboutToShow()
{
    if (!m_animationAction)
        return;
    CXZNOpenGLView* view = openGLViewOf(surfaceCommandTarget(workspaceZN()->activeChildWindow(), SurfaceCommand::W));
    // Without a view the entry is unchecked instead of keeping its last state.
    m_animationAction->setChecked(view && view->animation().running());
}

void CerebrixZn::slotShowBorder()
{
    CerebrixZnDoc* doc = checkDoc();
    auto* border = findChild<QAction*>(QStringLiteral("toolBoxShowBorderAction"));
    if (!doc || !border)
        return;
    // The event filter sets this flag when a mouse button or key is released with Shift held. Such
    // a click must not change the borders, so the check mark is put back to the document's value,
    // and the flag is cleared so that the next plain click toggles again.
    if (g_ShiftReleaseKey) {
        border->setChecked(doc->showBordersBetweenSlices);
        g_ShiftReleaseKey = false;
        return;   // the layout options arrive with the slice view
    }
    doc->showBordersBetweenSlices = border->isChecked();
    if (auto* view = qobject_cast<QWidget*>(doc->View.data()))
        view->update();
}

void CerebrixZn::updateCrossInAllVMRs(int dx, int dy, int dz)
{
    for (QWidget* w : workspaceZN()->childWindows()) {
        auto* window = qobject_cast<MDIWindow*>(w);
        CerebrixZnDoc* doc = window ? window->doc.data() : nullptr;
        if (!doc || !isDocumentKind(doc->TypeExtension, DocumentKind::VMR))
            continue;
        // The offsets count from the middle of each volume, so windows of different sizes share
        // one position relative to their centres. With ResolutionX 256, dx 200 gives 328 and is
        // cut to 255, and dx -200 gives -72 and is cut to 0. The inner std::max keeps the upper
        // bound from falling below 0, which std::clamp requires.
        doc->CrossX = float(std::clamp(doc->ResolutionX / 2 + dx, 0, std::max(doc->ResolutionX - 1, 0)));
        doc->CrossY = float(std::clamp(doc->ResolutionY / 2 + dy, 0, std::max(doc->ResolutionY - 1, 0)));
        doc->CrossZ = float(std::clamp(doc->DimZ / 2 + dz, 0, std::max(doc->DimZ - 1, 0)));
        if (window->view)
            window->view->slotDocumentChangedRepaint();
    }
}

// Returns 0 when the file cannot be opened, 1 when it starts with the magic number, and 2
// otherwise, which includes a file whose first value cannot be read.
int CerebrixZn::getVMPType(QString fileName)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return 0;
    BinaryReader in(&file);
    quint32 magic = 0;
    return in.read(magic) && magic == 0xA1B2C3D4u ? 1 : 2;
}

void CerebrixZn::repositionAdvancedSegmentationDlg()
{
    QWidget* dialog = followedDialog(FollowedDialog::AdvancedSegmentation);
    if (!checkDocIsVMR() || !dialog)
        return;
    auto* frame = qobject_cast<QMdiSubWindow*>(workspaceZN()->activeChildWindow()->parentWidget());
    if (!frame)
        return;
    // The frame's position is relative to the workspace viewport, so the viewport does the mapping
    // to the screen. A frame at x 100 with width 500 has its right edge at 600 before mapping.
    const QPoint topRight =
        workspaceZN()->viewport()->mapToGlobal(QPoint(frame->x() + frame->width(), frame->y()));
    const QWidget* tools = followedDialog(FollowedDialog::VolumeTools);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed width is used only if Qt reports no primary screen.
    const int screenWidth = screen ? screen->geometry().width() : 1920;
    // A height of -1 stands for a volume tools dialog that does not exist, since a real height is
    // not negative.
    dialog->move(segmentationDialogPosition(topRight, dialog->frameGeometry().width(), screenWidth,
                                            tools ? tools->height() : -1));
}

void CerebrixZn::activateProjectItem() {}
void CerebrixZn::closeWindow() {}
void CerebrixZn::slotSetCoilFiducials() {}
void CerebrixZn::callFromBESA() {}
void CerebrixZn::slotCallWorkbench() {}
