// The 3D view's input: mouse and key events handed to the scene's input
// state machine, the mode slots, picking (GL selection and depth read-back),
// what a picked vertex does, and the context menu.
#include "surface/view/cxzn_opengl_view.h"

#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/feedback.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/scene/scene_animation.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/scene_renderer.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QSettings>

#include <GL/gl.h>
#include <GL/glu.h>

#include <utility>

namespace {

// Takes one snapshot of the global button and modifier state, so a whole event is judged by the
// same flags. Without a main window there is no navigation setting to read and the new style is
// assumed.
InputFlags currentInputFlags()
{
    InputFlags f;
    f.leftDown = g_LeftMouseIsDown;
    f.rightDown = g_RightMouseIsDown;
    f.midDown = g_MidMouseIsDown;
    f.ctrl = g_CtrlKey;
    f.shift = g_ShiftKey;
    f.ctrlRelease = g_CtrlReleaseKey;
    f.shiftRelease = g_ShiftReleaseKey;
    const CerebrixZn* main = cxznMainWnd();
    f.newStyleNavigation = main ? main->newStyleSurfModuleNavigation : true;
    return f;
}

// Largest distance, as reported by getNearestVertex, between the clicked surface point and a
// vertex that still counts as picked. The limit is inclusive: 10 is a pick, 10.1 is not.
constexpr float kPickRadius = 10.0f;

}  // namespace

// Wires the input state machine to this view. It must run before the first mouse, key or menu
// event, since the handlers use m_input without a null check. The callbacks capture this view, so
// they must not be called after it is gone.
void CXZNOpenGLView::setUpInteraction()
{
    m_input = std::make_unique<SceneInput>(m_scene, this);
    SceneInput& in = *m_input;
    in.redraw = [this] { refreshWindow(); };
    in.updateCurrentMesh = [this] { updateCurrentMesh(); };
    in.status = [](const QString& text) { setStatusBarString(text); };
    in.setDragCursor = [this](bool drag) {
        if (drag)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    };
    in.pickMesh = [this](int x, int y) { processSelection(x, y); };
    in.pickVertex = [this] { processSelectedVertex(getSelectedVertexUsingUnprojection()); };
    // The view's own hooks are tested at the time of the call, so they may be assigned after this
    // setup or stay empty; an empty one reads as "no time course".
    in.timeCourseAvailable = [this] { return timeCourseAvailable && timeCourseAvailable(); };
    in.showTimeCourse = [this] {
        if (showTimeCourseAtMouse)
            showTimeCourseAtMouse();
    };
    in.openContextMenu = [this] { showContextMenu(); };
    in.trackingArmed = [this] { return fibers().interactiveTrackingActive; };
    in.seedFibers = [this] { seedFibersAtMouse(); };
    in.toggleAnimation = [this] { toggleAnimationState(); };
    in.stopAnimation = [this] {
        if (m_animation->running())
            m_animation->stop();
    };
    // Invoked by name through the meta-object, so the compiler does not notice if the slot is
    // renamed; the string has to be changed with it.
    in.openViewpointDialog = [this] { QMetaObject::invokeMethod(this, "slotStandardViewpointsDlg"); };
    in.viewpointChanged = [this] { updateViewpointDlg(); };
    openSceneOverview = [this] { slotSceneOverviewDlg(); };
    createContextMenu();
}

// ---- Events ----

void CXZNOpenGLView::mousePressEvent(QMouseEvent* event)
{
    // The position goes into the render state before the input sees the press, because vertex
    // picking takes the mouse position from there and not from its arguments.
    const QPoint p = event->position().toPoint();
    m_scene.render.lastMouseX = p.x();
    m_scene.render.lastMouseY = p.y();
    m_input->mousePress(p.x(), p.y(), event->button(), event->buttons(), event->modifiers(), currentInputFlags());
    event->accept();
}

void CXZNOpenGLView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_input->mouseMove(p.x(), p.y(), event->buttons(), event->modifiers(), currentInputFlags());
    event->accept();
}

void CXZNOpenGLView::mouseReleaseEvent(QMouseEvent* event)
{
    InputFlags f = currentInputFlags();
    // The event's own buttons count as well as the main window's flags.
    f.leftDown = f.leftDown && (event->buttons() & Qt::LeftButton);
    // A button stays down only if both sources say so. On release, Qt has already taken the
    // released button out of buttons(), so its flag drops even while the global one is still set.
    f.rightDown = f.rightDown && (event->buttons() & Qt::RightButton);
    f.midDown = f.midDown && (event->buttons() & Qt::MiddleButton);
    m_input->mouseRelease(f);
    event->accept();
}

// The input gets the key first. If there are dipoles, the slice is then set at the active one
// after every key, taken or not. Keys that were not taken are ignored, so that Qt offers them to
// the parent widget.
void CXZNOpenGLView::keyPressEvent(QKeyEvent* event)
{
    const bool taken = m_input->keyPress(event->key(), currentInputFlags());
    if (!dipoleTables().dipoles.empty())
        setSliceAtActiveDipole();
    if (taken)
        event->accept();
    else
        event->ignore();
}

// The empty override keeps key releases here: the event stays accepted, whereas QWidget's own
// handler would ignore it and pass it on to the parent.
void CXZNOpenGLView::keyReleaseEvent(QKeyEvent* /*event*/) {}

void CXZNOpenGLView::contextMenuEvent(QContextMenuEvent* event)
{
    const CommandHold hold(parentWidget());   // the menu's commands hold this view's window
    event->accept();
    // The menu's place becomes the last mouse position, because commands such as pointing a light
    // work from that stored position and not from the menu event.
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int oldX = m_scene.render.lastMouseX, oldY = m_scene.render.lastMouseY;
    m_scene.render.lastMouseX = p.x();
    m_scene.render.lastMouseY = p.y();
    const bool leftHeld = QApplication::mouseButtons() & Qt::LeftButton;
    // If the input turns the request down, the old position is put back, so that a refused menu
    // leaves no trace in the mouse state.
    if (!m_input->contextMenuRequested(leftHeld, currentInputFlags())) {
        m_scene.render.lastMouseX = oldX;
        m_scene.render.lastMouseY = oldY;
    }
}

void CXZNOpenGLView::checkContextMenuOrRMBMove()
{
    m_input->checkContextMenuOrRMBMove();
}

// ---- Modes ----

void CXZNOpenGLView::slotSetNavigationMode()
{
    m_input->setNavigationMode();
}

void CXZNOpenGLView::slotSelectPolygonMode()
{
    m_input->selectPolygonMode();
}

void CXZNOpenGLView::slotSelectMeshMode()
{
    m_input->selectMeshMode();
}

void CXZNOpenGLView::slotCutMeshMode()
{
    m_input->cutMeshMode();
}

void CXZNOpenGLView::slotFillColorMode()
{
    m_input->fillColorMode();
}

void CXZNOpenGLView::slotSwitchCuttedHalf()
{
    m_input->switchCuttedHalf();
}

// ---- Picking ----

int CXZNOpenGLView::processSelection(int x, int y)
{
    // The result depends on the mode: the mesh index in mesh selection mode, otherwise a vertex
    // index of the current mesh, and -1 if nothing usable was hit. Without a canvas context the
    // hit stays -1 and is reported as a miss.
    SceneRenderState& s = m_scene.render;
    int hit = -1;
    if (m_canvas && m_canvas->context()) {
        m_canvas->makeCurrent();
        GLuint buffer[64] = {};
        // OpenGL needs the buffer before it enters selection mode. A hit record holds a name
        // count, two depths and the names, so with one name each the 64 entries take 16 records;
        // on overflow glRenderMode returns a negative count.
        glSelectBuffer(64, buffer);
        GLint viewport[4] = {0, 0, s.viewportWidth, s.viewportHeight};
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glRenderMode(GL_SELECT);
        glLoadIdentity();
        // The pick matrix has to be multiplied in before the projection. It narrows the view
        // volume to one pixel, so that only primitives touching that pixel produce hits.
        gluPickMatrix(x, y, 1, 1, viewport);
        const Mat4d projection = projectionMatrix(m_scene.view, s.aspectRatio);
        glMultMatrixd(projection.data());
        glMatrixMode(GL_MODELVIEW);
        const Mat4d modelView = modelViewMatrix(m_scene.view);
        glLoadMatrixd(modelView.data());
        glPushMatrix();
        m_renderer->renderScene();
        glPopMatrix();
        if (g_DoubleBuffer)
            glFinish();
        else
            glFlush();
        // Leaving selection mode is what delivers the hit count, so the buffer can be evaluated
        // only after this call.
        const GLint hits = glRenderMode(GL_RENDER);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        m_canvas->doneCurrent();
        hit = nearestHitName(buffer, 64, hits);
    }
    if (hit < 0) {
        setStatusBarString(QStringLiteral(" No surface hit by mouse selection!"));
        return -1;
    }
    // In this mode the hit name is taken as a mesh index. The status text counts from one: hit 0
    // is shown as mesh 1.
    if (s.meshSelectionMode) {
        if (hit >= m_scene.meshCount)
            return -1;
        setStatusBarString(QString::asprintf(" Selected mesh: %i.", hit + 1));
        m_scene.setCurrentMesh(hit);
        m_scene.currentFileName = m_scene.meshes[size_t(hit)].fileName;
        setTitle();
        CerebrixZn* main = cxznMainWnd();
        if (main)
            main->slotUpdateWorkspaceItems();
        // Mesh selection works for a single click: a successful pick ends it along with the other
        // pick modes. The tool box is updated afterwards, so that it shows the cleared flags.
        s.meshSelectionMode = s.cutMeshMode = s.polygonSelectionMode = s.fillColorMode = false;
        m_input->moveMeshMode = false;
        if (main)
            main->slotUpdateMeshToolBoxState();
        return hit;
    }
    const SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return -1;
    // Outside mesh selection the name is taken as a triangle index of the current mesh, so it is
    // checked against that mesh's triangle count before it is used.
    if (hit >= mesh->nrOfTriangles) {
        showInfoMessageBox(QStringLiteral("ERROR - Triangle index not available!"));
        return -1;
    }
    // Three consecutive entries form a triangle, so triangle 5 starts at entry 15. The first
    // corner is returned, which need not be the one nearest to the click.
    return mesh->triangles[size_t(3 * hit)];
}

// Finds the surface point under the last mouse position by drawing a frame, reading back the depth
// of one pixel and reversing the projection. The point is in the mesh's coordinates if a mesh is
// given, else in the scene's. There is no value without a context, outside the viewport or on the
// background.
std::optional<std::array<float, 3>> CXZNOpenGLView::getUnprojectedCoordinates(const SurfaceMesh* mesh)
{
    if (!m_canvas || !m_canvas->context())
        return std::nullopt;
    SceneRenderState& s = m_scene.render;
    const int w = s.viewportWidth, h = s.viewportHeight;
    // Qt counts rows from the top, OpenGL from the bottom. In a viewport 600 high, mouse row 0
    // becomes 599 and row 599 becomes 0.
    const int wx = s.lastMouseX, wy = h - 1 - s.lastMouseY;
    if (w <= 0 || h <= 0 || wx < 0 || wx >= w || wy < 0 || wy >= h)
        return std::nullopt;
    m_canvas->makeCurrent();
    // Draw the frame now, plain, so the depth buffer holds what the pick
    // switches leave (no axes, no cut planes) and no antialiasing pass.
    const bool antialiasing = s.antialiasing;
    s.antialiasing = false;
    // Dipoles and vectors are not picked: the surface behind them is.
    DipoleTables& dipoles = dipoleTables();
    const bool showDipoles = std::exchange(dipoles.showDipoles, false);
    const bool showVectors = std::exchange(s.showUnfoldingVectors, false);
    m_renderer->paint(m_canvas->defaultFramebufferObject());
    // The switches go back right after the paint, ahead of the early returns below, so that a miss
    // cannot leave dipoles, vectors or antialiasing turned off.
    dipoles.showDipoles = showDipoles;
    s.showUnfoldingVectors = showVectors;
    s.antialiasing = antialiasing;
    float depth = 1.0f;
    glReadPixels(wx, wy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    m_canvas->doneCurrent();
    // The test is told which depth comparison is in use, since that decides which end of the depth
    // range means background.
    if (!depthHitsSurface(depth, s.depthFunction == glenum::kLess))
        return std::nullopt;
    // These must be the matrices the frame was drawn with; a view change between the paint and
    // this point would put the result in the wrong place.
    const Mat4d modelView = modelViewMatrix(m_scene.view);
    const Mat4d projection = projectionMatrix(m_scene.view, s.aspectRatio);
    const GLint viewport[4] = {0, 0, w, h};
    GLdouble ox = 0, oy = 0, oz = 0;
    // The added half aims at the pixel's centre: pixel 10 spans 10 to 11 in window coordinates, so
    // 10.5 is unprojected.
    if (gluUnProject(wx + 0.5, wy + 0.5, depth, modelView.data(), projection.data(), viewport, &ox, &oy, &oz) != GL_TRUE)
        return std::nullopt;
    if (mesh)
        return unprojectedToMesh(*mesh, {ox, oy, oz}, s.mirrorZ);
    return unprojectedToScene({m_scene.sceneCenterX, m_scene.sceneCenterY, m_scene.sceneCenterZ}, {ox, oy, oz},
                              s.mirrorZ);
}

// Returns the vertex of the current mesh nearest to the clicked surface point, or -1 if the mesh
// is absent or hidden, the click missed, or no vertex is close enough.
int CXZNOpenGLView::getSelectedVertexUsingUnprojection()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh || !mesh->visible)
        return -1;
    // Wireframes, points and transparent meshes leave no usable depth: draw
    // the mesh shaded and opaque for the read-back.
    const int oldMode = mesh->renderMode;
    // The last two digits are the drawing style, and values above 100 are the transparent
    // variants. Modes 1 and 3 stay as they are, 103 is drawn as 3, and 2, 101 and 102 are drawn as
    // 1.
    const int style = oldMode % 100;
    if ((style != 1 && style != 3) || oldMode > 100)
        mesh->renderMode = style == 3 ? 3 : 1;
    const auto p = getUnprojectedCoordinates(mesh);
    // The mode is restored before the miss is handled. The refresh is needed because the read-back
    // has painted the canvas in the temporary mode.
    if (mesh->renderMode != oldMode) {
        mesh->renderMode = oldMode;
        refreshWindow();
    }
    if (!p) {
        setStatusBarString(QStringLiteral(" No surface hit by mouse selection!"));
        return -1;
    }
    float distance = 0;
    const int v = getNearestVertex(*mesh, (*p)[0], (*p)[1], (*p)[2], distance, false);
    // On a coarse mesh a click can hit the surface and still give -1, if every vertex lies beyond
    // the radius; no status text is set in that case.
    return v >= 0 && distance <= kPickRadius ? v : -1;
}

// Acts on a picked vertex in one of two ways: with an edit mode on it changes the mesh there,
// otherwise it moves the document's cross to the vertex and emits vertexPicked. Both end with the
// status report. An index of -1 from a failed pick is dropped here.
void CXZNOpenGLView::processSelectedVertex(int v)
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh || v < 0 || v >= mesh->nrOfVertices)
        return;
    m_edit.remember(v);
    SceneRenderState& s = m_scene.render;
    EditModes modes;
    modes.fillColorMode = s.fillColorMode;
    modes.cutMeshMode = s.cutMeshMode;
    modes.deletionModeOn = s.deletionModeOn;
    modes.showDeletedInDeletionMode = s.showDeletedInDeletionMode;
    modes.showDeletedInPaintingMode = s.showDeletedInPaintingMode;
    modes.ctrl = g_CtrlKey;
    modes.shift = g_ShiftKey;
    if (modes.editing()) {
        m_scene.releaseVertexTriangles();   // rebuilt for every edit
        const EditOutcome out = editAtVertex(*mesh, m_scene.vertexTriangles(*mesh), v, m_edit, modes);
        if (out.capped)
            setStatusBarString(QStringLiteral(" Cut line stopped after %1 vertices.").arg(kCutTraceCapacity));
        // The edit changed the mesh, so its cached display list must not be drawn again.
        mesh->displayListValid = false;
    } else {
        // Read before the slice update and the signal, so that the signal names the mesh the
        // vertex was picked on.
        const int meshIndex = m_scene.currentMesh;
        if (CerebrixZnDoc* doc = m_associatedDoc) {
            const std::array<int, 3> c =
                crossForVertex(*mesh, v, {doc->VoxelSizeX, doc->VoxelSizeY, doc->VoxelSizeZ},
                               {doc->OffsetX, doc->OffsetY, doc->OffsetZ}, {doc->dimX(), doc->dimY(), doc->DimZ});
            // The cross has to be complete before the slice view is told to update. Without an
            // associated document this is skipped, but the signal below is still sent.
            doc->CrossX = float(c[0]);
            doc->CrossY = float(c[1]);
            doc->CrossZ = float(c[2]);
            if (auto* slice = qobject_cast<CerebrixZnView*>(m_associatedSliceView.data()))
                slice->slotDocumentChangedUpdate();
        }
        emit vertexPicked(meshIndex, v);
    }
    // A map value is reported only if exactly one map is shown; with two there would be no single
    // value to name. The index is checked against both the map set's vertex count and the data's
    // length, as either may differ from the mesh.
    std::optional<float> mapValue;
    if (const SurfaceMapSet* maps = surfaceMapsOf(*mesh); maps && maps->smpShownMaps.size() == 1) {
        const int m = maps->smpShownMaps.front();
        if (m >= 0 && size_t(m) < maps->maps.size() && v < maps->smpNrOfVertices &&
            size_t(v) < maps->maps[size_t(m)].smpData.size())
            mapValue = maps->maps[size_t(m)].smpData[size_t(v)];
    }
    setStatusBarString(vertexReportText(*mesh, v, mapValue));
    if (modes.editing())
        updateCurrentMesh();
}

// ---- Context menu ----

namespace {

struct ContextMenuEntry
{
    // Menu creation recognizes a separator by this pointer, so a separator row needs both pointers
    // null.
    const char* text;
    const char* slot;  // null: separator
    bool checkable;
};

// Rows appear in the menu in this order. The slot name also becomes the action's object name, by
// which the state update finds its entry, so a renamed slot must be changed in those comparisons
// too.
const ContextMenuEntry kMenu[] = {
    {"Show Time Course", "showTimeCourseRMB", false},
    {nullptr, nullptr, false},
    {"Define Patch-Of-Interest (POI)...", "slotDefinePOI", false},
    {nullptr, nullptr, false},
    {"Define Target Point...", "slotDefineTargetPoint", false},
    {nullptr, nullptr, false},
    {"Set Light 1", "slotSetLight1", false},
    {"Set Light 2", "slotSetLight2", false},
    {"Light 1", "slotEnableLight1", true},
    {"Light 2", "slotEnableLight2", true},
    {nullptr, nullptr, false},
    {"Fiducials Dialog", "setFiducials", true},
    {"Seed Point For Dipole Model...", "slotSendSeedToBESA", false},
    {nullptr, nullptr, false},
    {"Viewpoint Dialog", "slotStandardViewpointsDlg", true},
    {nullptr, nullptr, false},
    {"Save Colors For Undo", "slotSaveMeshColorsForUndo", false},
    {"Undo: Restore Mesh Colors", "slotMeshColorUndo", false},
    {nullptr, nullptr, false},
    {"Load Marked Regions", "slotLoadMarkedRegion", false},
    {"Save Marked Region", "slotSaveMarkedRegion", false},
    {nullptr, nullptr, false},
    {"Save SMP Infos", "slotSaveSMPInfosOfMarkedRegion", false},
    {nullptr, nullptr, false},
    {"Save Snapshot...", "slotSaveSnapshot", false},
};

// Looks for the signature without arguments, for example "slotSetLight1()". A slot that takes
// parameters is not found, and its entry stays disabled.
bool viewHasSlot(const QObject* view, const char* slot)
{
    return view->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0;
}

// A dialog of the main window found by its object name, shown or not.
bool mainDialogVisible(const char* objectName)
{
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return false;
    const auto* dialog = main->findChild<QWidget*>(QLatin1String(objectName));
    return dialog && dialog->isVisible();
}

}  // namespace

void CXZNOpenGLView::createContextMenu()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("OpenGLViewContextMenu"));
    // The setting is read once while the menu is built, so a later change does not alter the text
    // of this view's entry.
    QSettings settings;
    const bool besa = settings.value(QStringLiteral("UserHasBESA"), false).toBool();
    for (const ContextMenuEntry& e : kMenu) {
        if (!e.text) {
            m_contextMenu->addSeparator();
            continue;
        }
        QString text = QString::fromLatin1(e.text);
        if (besa && qstrcmp(e.slot, "slotSendSeedToBESA") == 0)
            text = QStringLiteral("Send Seed Point To BESA...");
        QAction* a = m_contextMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(e.slot));
        a->setCheckable(e.checkable);
        const QByteArray slot(e.slot);
        // The closure keeps its own copy of the name, since the local one ends with each pass of
        // the loop. The time course entry goes to the hook instead of a slot.
        connect(a, &QAction::triggered, this, [this, slot] {
            if (slot == "showTimeCourseRMB") {
                if (showTimeCourseAtMouse)
                    showTimeCourseAtMouse();
                return;
            }
            QMetaObject::invokeMethod(this, slot.constData());
        });
    }
}

void CXZNOpenGLView::updateContextMenuStates()
{
    const SurfaceMesh* mesh = m_scene.current();
    for (QAction* a : m_contextMenu->actions()) {
        if (a->isSeparator())
            continue;
        const QByteArray slot = a->objectName().toLatin1();
        // Entries whose command another module brings stay off until it is there.
        bool enabled = viewHasSlot(this, slot.constData());
        // These cases replace the result of the slot lookup. The time course entry depends on the
        // two hooks and a mesh, and undo needs colors saved earlier.
        if (slot == "showTimeCourseRMB")
            enabled = mesh && showTimeCourseAtMouse && timeCourseAvailable && timeCourseAvailable();
        else if (slot == "slotSaveMeshColorsForUndo")
            enabled = mesh != nullptr;
        else if (slot == "slotMeshColorUndo")
            enabled = mesh && !mesh->colorCodesUndo.empty();
        a->setEnabled(enabled);
        // Triggering a checkable action flips its check mark by itself, so the marks are set from
        // the real state each time. setChecked does not emit triggered, so no command runs here.
        if (slot == "slotEnableLight1")
            a->setChecked(m_scene.view.light1On);
        else if (slot == "slotEnableLight2")
            a->setChecked(m_scene.view.light2On);
        else if (slot == "setFiducials")
            a->setChecked(mainDialogVisible("FiducialsDlg"));
        else if (slot == "slotStandardViewpointsDlg")
            a->setChecked(mainDialogVisible("ViewpointDlg"));
    }
}

void CXZNOpenGLView::showContextMenu()
{
    updateContextMenuStates();
    const CommandHold hold(parentWidget());   // the menu's commands hold this view's window
    // exec returns only when the menu has closed and the chosen command's triggered signal has
    // been delivered, so the hold above covers that command as well.
    m_contextMenu->exec(QCursor::pos());
}
