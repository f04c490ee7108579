// The main window's surface commands: the 3D window of the active document
// (surface module, create and load mesh), adding meshes, and the table of
// commands that hand one operation to the active 3D view.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "protocols/protocol_mesh_access.h"
#include "views/slice/besa_seed.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/maps/surface_threshold_step.h"
#include "surface/mesh/dialogs/mtc_properties_dlg.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QByteArray>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QTimer>

namespace {

using R = SurfaceCommand::Rule;

// Shared by several rows of the table below, so a change of wording here shows up for the surface
// point, dipole, fitting and vector commands alike.
const char* const kBesaText = " Loading surface points for interaction with BESA (dipole seeding and visualization)...";

// clang-format off
const std::vector<SurfaceCommand> kCommands = {
    // Menu commands.
    {"slotSaveMesh", nullptr, "Save mesh...", "Ready.", R::W, "slotSaveMesh", false},
    {"slotMergeMeshes", nullptr, "Merge meshes in surface window (i.e. two hemispheres) into one mesh...", "Ready.", R::W, "slotMergeMeshes", false},
    {"slotCallSceneOverviewDlg", nullptr, " Invoke Scene Overview dialog...", nullptr, R::L, "slotSceneOverviewDlg", false, true},
    {"slotMeshMorphing", nullptr, " Mesh morphing dialog...", "Ready.", R::W, "slotMeshMorphingDlg", false},
    {"slotMeshSurfaceFunctions", nullptr, " Mesh surface functions (coloring) dialog...", "Ready.", R::W, "slotMeshSurfaceFunctionsDlg", false},
    {"slotMeshDecimation", nullptr, " Creation of a mesh with less vertices while trying to keep mesh geometry...", "Ready.", R::W, "slotMeshSimplificationDlg", false},
    {"slotSurfaceMaps", nullptr, " Create and visualize surface maps...", "Ready.", R::W, "slotSurfaceMapsDlg", false},
    {"slotMeshTimeCourses", nullptr, " Create, load, save mesh time courses and link them to a mesh...", "Ready.", R::W, "slotMeshTimeCoursesDlg", false},
    {"slotCallTimeCourseSelectionDlg", nullptr, " Change options controlling the selection of mesh-ROIs and associated time courses...", "Ready.", R::W, "slotROIAndTimeCourseSelectionDlg", false},
    {"slotCortexBasedAlignment", nullptr, " Morph reconstructed cortices to spheres and align them with each other...", "Ready.", R::W, "slotCortexBasedAlignmentDlg", false},
    {"slotCreateCortexBasedVTCMask", nullptr, " Create cortex-based VTC mask...", "Ready.", R::W, "slotCreateCortexBasedVTCMask", false},
    {"slotExportMeshDXF", nullptr, " Export mesh as DXF file...", "Ready.", R::W, "slotExportMeshAsDXF", false},
    {"slotExportMeshSTL", nullptr, nullptr, "Ready.", R::W, "slotExportMeshAsSTL", false},
    {"slotExportMeshVRML", nullptr, nullptr, "Ready.", R::W, "slotExportMeshAsVRML", false},
    {"slotRenderQuality", nullptr, " Specify rendering options...", "Ready.", R::W, "slotRenderQuality", false},
    {"slotDrawWireframeOverShadedMeshAction", nullptr, " Draw mesh twice, once shaded and once on top in wireframe mode...", "Ready.", R::W, "drawGouraudAndWireVersionOfMesh", false},
    {"slotLightingOptions", nullptr, " Specify lighting conditions...", "Ready.", R::W, "slotLightingOptionsDlg", false},
    {"slotProjectionOptions", nullptr, " Specify options for perspective or orthographic viewing...", "Ready.", R::W, "slotProjectionDlg", false},
    {"slotSceneAntialiasing", nullptr, " Antialiasing of the surface window...", "Ready.", R::W, "slotAntialiasing", false},
    {"slotSurfModuleAnimationState", nullptr, " Modify animation state in the surface window...", "Ready.", R::W, "toggleAnimationState", false},
    {"slotSurfWindAxesOptions", nullptr, " Show Talairach and/or OpenGL axes...", "Ready.", R::W, "slotAxesOptionsDlg", false},
    {"slotMeshMaterial", nullptr, " Specify default mesh and curvature colors...", "Ready.", R::W, "slotMeshMaterialColorsDlg", false},
    {"slotFloodFillOptions", nullptr, " Specify deletion mode or color for mesh floodfill...", "Ready.", R::W, "slotFloodfillOptionsDlg", false},
    {"slotPatchOfInterestAnalysis", nullptr, " Visualize POIs, analyze time courses from selected POIs ...", nullptr, R::W, "slotPatchOfInterestAnalysisDlg", false},
    {"slotSpatialTransformationOfMeshes", nullptr, " Apply spatial transformations and other manipulations...", "Ready.", R::W, "spatialTransformationOfMeshes", false},
    {"slotSurfWndMeshTransformations", nullptr, " Apply mesh transformations in the surface window (vertex coordinates are not changed)...", "Ready.", R::W, "slotSurfWndMeshTransformDlg", false},
    {"slotTextureSlicing", nullptr, " Specify texture slice planes...", "Ready.", R::W, "slotTextureSlicingDlg", false},
    {"slotTriangleStripSettings", nullptr, " Create/use triangle strips to increase surface navigation speed...", "Ready.", R::W, "slotTriangleStripDlg", false},
    {"slotCortexThicknessAnalysis", nullptr, " Analyze the thickness of the cortex...", "Ready.", R::W, "analyzeCortexThickness", false},
    {"slotLoadFibers", nullptr, " Load fibers (.FBR) file...", " Fibers file loaded.", R::W, "slotLoadFibers", false},
    {"slotSaveFibers", nullptr, " Save fibers (.FBR) file...", " Fibers file saved.", R::W, "slotSaveFibers", false},
    {"slotFibersTable", nullptr, " Invoke fibers dialog...", "Ready.", R::W, "slotFibersList", false},
    {"slotSpatialTransformationOfFibers", nullptr, " Apply spatial transformations to fibers...", "Ready.", R::W, "spatialTransformationOfFibers", false},
    {"slotFiberSelectionFromROIs", nullptr, " Specify one or two ROIs (X,Y,Z coordinates) to select fibers...", "Ready.", R::W, "slotFiberSelectionFromROIs", false},
    {"slotViewpointSettings", nullptr, " Select standard or arbitrary viewpoints...", nullptr, R::W, "slotStandardViewpointsDlg", false},
    {"on_callMovieStudioMainWindow", nullptr, " Create and play surface movies...", nullptr, R::W, "on_callMovieStudio", false},
    {"slotVertexMovieDlg", nullptr, " Create and play vertex movies...", nullptr, R::W, "slotCallVertexMovieDlg", false},
    {"on_Mesh2SamplesMesh1", nullptr, " Map mesh-to-mesh and create SSM file...", nullptr, R::W, "mapMesh2ToMesh1", false},
    {"slotLoadVWPs", nullptr, " Loading viewpoint parameter file...", "Ready.", R::W, "slotLoadViewingParams", false},
    {"slotSaveVWPs", nullptr, " Saving viewpoint parameter file...", "Ready.", R::W, "slotSaveViewingParams", false},
    // EEG/MEG: the active 3D window's view or the linked one; the text only with a view.
    {"slotLoadSurfacePoints", nullptr, kBesaText, nullptr, R::L, "loadSurfacePoints", true, true, true},
    {"slotLoadDipoleModel", nullptr, kBesaText, nullptr, R::L, "loadDipoleModel", true, true, true},
    {"slotRemoveDipoles", nullptr, kBesaText, nullptr, R::L, "removeDipoles", true, true, true},
    {"slotSetFiducials", nullptr, " Specify fiducial points on mesh...", nullptr, R::L, "setFiducials", false, true},
    {"slotFitFiducials", nullptr, kBesaText, nullptr, R::L, "fitFiducials", false, true},
    {"slotFitSurfacePoints", nullptr, kBesaText, nullptr, R::L, "fitSurfacePoints", false, true},
    {"slotDipoleProperties", nullptr, kBesaText, nullptr, R::L, "callDipolePropertiesDlg", false, true},
    {"slotUnfoldingVectorProperties", nullptr, kBesaText, nullptr, R::L, "callUnfoldingVectorPropertiesDlg", false, true},
    {"slotDigitizerNeuronavigation", nullptr, " Invoke Neuronavigation dialog...", nullptr, R::L, "callDigitizerNeuronavigationDlg", false, true},
    // Mesh tool box.
    {"slotMeshToolBoxStartMorphing", "meshToolBoxStartMorphingAction", " Morphing mesh...", "Ready.", R::L, "slotStartMorphing", false},
    {"slotMeshToolBoxSetNavigationMode", "meshToolBoxNavigationModeAction", nullptr, "Ready.", R::L, "slotSetNavigationMode", true},
    {"slotMeshToolBoxSwitchCuttedHalf", "meshToolBoxSwitchCuttedHalfAction", " Switch sliced half...", "Ready.", R::L, "slotSwitchCuttedHalf", false},
    {"slotMeshToolBoxShowSliceTRA", "meshToolBoxShowSliceTRAAction", " Transversal slicing of current mesh...", "Ready.", R::L, "slotShowTextureSliceTRA", true},
    {"slotMeshToolBoxSetSliceTRA", "meshToolBoxSetSliceTRAAction", " Transversal slicing of current mesh...", "Ready.", R::L, "slotSetTextureSlicingTRA", true},
    {"slotMeshToolBoxShowSliceSAG", "meshToolBoxShowSliceSAGAction", nullptr, "Ready.", R::L, "slotShowTextureSliceSAG", true},
    {"slotMeshToolBoxSetSliceSAG", "meshToolBoxSetSliceSAGAction", nullptr, "Ready.", R::L, "slotSetTextureSlicingSAG", true},
    {"slotMeshToolBoxShowSliceCOR", "meshToolBoxShowSliceCORAction", nullptr, "Ready.", R::L, "slotShowTextureSliceCOR", true},
    {"slotMeshToolBoxSetSliceCOR", "meshToolBoxSetSliceCORAction", nullptr, "Ready.", R::L, "slotSetTextureSlicingCOR", true},
    {"slotMeshToolBoxRenderGouraud", "meshToolBoxRenderGouraudAction", " Shaded rendering of current mesh...", "Ready.", R::L, "slotRenderGouraud", true},
    {"slotMeshToolBoxRenderWireframe", "meshToolBoxRenderWireframeAction", " Wireframe rendering of current mesh...", "Ready.", R::L, "slotRenderWireframe", true},
    {"slotMeshToolBoxSelectPolygonMode", "meshToolBoxSelectPolygonModeAction", " Select vertex mode. Click on vertices, i.e. to show associated time courses...", "Ready.", R::L, "slotSelectPolygonMode", true},
    {"slotMeshToolBoxCutMeshMode", "meshToolBoxCutMeshModeAction", " Drawing lines or creating cuts in the current mesh...", "Ready.", R::L, "slotCutMeshMode", true},
    {"slotMeshToolBoxFillColorMode", "meshToolBoxFillColorModeAction", " Fill colors mode. Draw regions in a certain fill color or delete regions.", "Ready.", R::L, "slotFillColorMode", true},
    {"slotMeshToolBoxSelectMeshMode", "meshToolBoxSelectMeshModeAction", " Select mesh mode. In slect mesh mode, click on one mesh to make it the current mesh.", "Ready.", R::L, "slotSelectMeshMode", true},
};
// clang-format on

void status(const char* text)
{
    // Null means that the status bar keeps what it shows. Table rows use this to leave out the
    // text before or after a command: the STL export shows nothing first and "Ready." at the end.
    if (text)
        setStatusBarString(QString::fromLatin1(text));
}

// The 3D view of a 2D window's document, or null.
QObject* linkedViewOf(QWidget* active)
{
    // qobject_cast turns a null pointer or another window type into null, so callers may pass
    // whatever window is active. The document is tested before its fields are read, and a document
    // without a 3D view ends here too.
    auto* window = qobject_cast<MDIWindow*>(active);
    if (!window || !window->doc || !window->doc->Has3DView)
        return nullptr;
    return window->doc->Linked3DView.data();
}

// What other subsystems ask of a 3D window: its current mesh, and whether a
// document's 3D window holds a mesh (their own modules add the rest).
const bool kHooksInstalled = [] {
    // The initializer runs once, when the statics of this file are set up. It fills a hook only if
    // that hook is still empty, so a function installed earlier stays in place.
    if (!g_ProtocolMeshAccess.currentMesh)
        g_ProtocolMeshAccess.currentMesh = [](QWidget* window3D) -> const void* {
            // Each step may yield null: the window may not be a 3D window, its view may be
            // missing, or the scene may have no current mesh. The caller gets null in these cases
            // and otherwise an untyped pointer to the mesh.
            auto* window = qobject_cast<MDIWindowOpenGL*>(window3D);
            CXZNOpenGLView* view = window ? openGLViewOf(window->glView) : nullptr;
            return view ? view->scene().current() : nullptr;
        };
    if (!g_besaSurfaceLink)
        g_besaSurfaceLink = [](QObject* document) {
            BesaSurfaceLink link;
            auto* doc = qobject_cast<CerebrixZnDoc*>(document);
            // The way leads from the document to its linked view, so the answer does not depend on
            // which window is active. An object that is not a CerebrixZnDoc counts as having no 3D
            // window.
            CXZNOpenGLView* view = doc && doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr;
            // The two answers are separate: an open 3D window whose currentMesh is -1 gives
            // windowAvailable true and hasMesh false. hasMesh can't be true without a window,
            // because the view is tested first.
            link.windowAvailable = view != nullptr;
            link.hasMesh = view && view->scene().currentMesh >= 0;
            return link;
        };
    return true;
}();

}  // namespace

// The table is constant and lives as long as the program, so callers may keep references to it and
// pointers to its rows.
const std::vector<SurfaceCommand>& surfaceCommands()
{
    return kCommands;
}

// Walks the table from the top and returns the first row whose slot name matches exactly,
// including case. A null or unknown name gives null. The result points into the table and must not
// be deleted.
const SurfaceCommand* surfaceCommandForSlot(const char* slot)
{
    for (const SurfaceCommand& c : kCommands)
        if (slot && qstrcmp(c.slot, slot) == 0)
            return &c;
    return nullptr;
}

// Finds the row behind a tool-bar button by the button's object name. Menu commands have no action
// name and are passed over, so a null or empty name can't match one of them by accident.
const SurfaceCommand* surfaceCommandForAction(const char* actionName)
{
    for (const SurfaceCommand& c : kCommands)
        if (actionName && c.actionName && qstrcmp(c.actionName, actionName) == 0)
            return &c;
    return nullptr;
}

bool surfaceCommandBuilt(const SurfaceCommand& command)
{
    (void)kHooksInstalled;
    // The meta-object is searched by full signature, so the operation "slotSaveMesh" is looked up
    // as "slotSaveMesh()". This finds methods known to Qt's meta-object system that can be called
    // without arguments. A misspelt operation in the table compiles and is noticed only here, or
    // when the call fails at run time.
    const QByteArray signature = QByteArray(command.operation) + "()";
    return CXZNOpenGLView::staticMetaObject.indexOfMethod(signature.constData()) >= 0;
}

// An active 3D window supplies its own view whatever the rule is, even if that view is null. The
// rule matters for other windows: with a 2D window active, a W command such as slotSaveMesh gets
// no target, while an L command such as slotSetFiducials gets the 3D view linked to the window's
// document.
QObject* surfaceCommandTarget(QWidget* active, SurfaceCommand::Rule rule)
{
    if (auto* window = qobject_cast<MDIWindowOpenGL*>(active))
        return window->glView.data();
    return rule == SurfaceCommand::L ? linkedViewOf(active) : nullptr;
}

// Carries out one table row: find the target, show the first text, call the operation by name,
// show the last text. The result tells whether the operation could be called, not whether it
// achieved anything or was cancelled by the user.
bool runSurfaceCommand(const SurfaceCommand& command, QWidget* active)
{
    QObject* target = surfaceCommandTarget(active, command.rule);
    // The first text is held back only if the row asks for a target and there is none. Other rows
    // announce themselves even when no 3D view can take the command.
    if (!command.beforeOnlyWithTarget || target)
        status(command.before);
    bool ran = false;
    if (target) {
        // The same flag also moves the keyboard focus to the 3D view before the operation starts,
        // which matters when the command was given from a 2D window. The target is held as a
        // QObject, so it has to be cast to a widget first.
        if (command.beforeOnlyWithTarget)
            if (auto* widget = qobject_cast<QWidget*>(target))
                widget->setFocus(Qt::OtherFocusReason);
        // The direct connection runs the operation inside this call, so the text after it appears
        // once the operation has returned. invokeMethod() returns false if the view has no such
        // method without parameters.
        ran = QMetaObject::invokeMethod(target, command.operation, Qt::DirectConnection);
    }
    // Shown whether or not the operation ran, so that a command without a target does not leave
    // its opening text, such as "Save mesh...", in the status bar.
    status(command.after);
    return ran;
}

// True means that the active window is a 3D window, even if it has no view and no threshold was
// changed. False means that the step was not meant for a surface map and nothing was done.
bool stepActiveSurfaceMapThreshold(QWidget* active, bool increase)
{
    auto* window = qobject_cast<MDIWindowOpenGL*>(active);
    if (!window)
        return false;
    if (CXZNOpenGLView* view = openGLViewOf(window->glView))
        stepSurfaceMapThreshold(view->maps(), increase);
    return true;
}

void CerebrixZn::slotMTCProperties()
{
    auto* window = qobject_cast<MDIWindowOpenGL*>(workspaceZN()->activeChildWindow());
    CXZNOpenGLView* view = window ? openGLViewOf(window->glView) : nullptr;
    // The dialog works on time courses of a mesh, so the command ends silently without a 3D
    // window, a view or a current mesh.
    if (!view || !view->scene().current())
        return;
    MeshTimeCourseService& service = view->timeCourses();
    // The callback has to be in place before the dialog runs, because an MTC can be saved while it
    // is open. It is set anew at each call and remains on the service after the dialog has closed.
    service.afterMTCSaved = [this] { updateDlgsAfterLoad(); };
    runMTCPropertiesDlg(service, this);
}

void CerebrixZn::slotSurfaceMaps()
{
    // Goes through the command table, so the status texts, the choice of target and the tool box
    // updates are those of the row with this name.
    runSurfaceCommand(QStringLiteral("slotSurfaceMaps"));
}

// Runs a command by its slot name on the active window. False means that the table has no such
// name. True says only that a row was found: the result of the call itself is dropped, so a
// command without a target also gives true.
bool CerebrixZn::runSurfaceCommand(const QString& slotName)
{
    const QByteArray name = slotName.toLatin1();
    const SurfaceCommand* command = surfaceCommandForSlot(name.constData());
    if (!command)
        return false;
    ::runSurfaceCommand(*command, workspaceZN()->activeChildWindow());
    // The tool boxes are brought up to date after the operation, so they show the state it left
    // behind. Each row chooses for itself which of the two needs this, and it happens even if the
    // operation found no target.
    if (command->refreshMainToolBox)
        slotUpdateToolBoxState();
    if (command->refreshToolBox)
        slotUpdateMeshToolBoxState();
    return true;
}

// ---- The 3D window of the active document ----

namespace {

// The target view of the create and load commands: the active 3D window's,
// else the 3D window of the active 2D window's document (made when missing).
CXZNOpenGLView* targetViewMakingWindow(CerebrixZn& main, QWidget* active, bool& made)
{
    // Cleared first, so that each early return reports that no window was made. It becomes true
    // only when a new 3D window exists and has a view.
    made = false;
    // An active 3D window is final: if its view is missing the result is null, and no second
    // window is opened for it.
    if (auto* window = qobject_cast<MDIWindowOpenGL*>(active))
        return openGLViewOf(window->glView);
    auto* window2D = qobject_cast<MDIWindow*>(active);
    if (!window2D)
        return nullptr;
    // The linked view is looked for before a window is made, so a document that already has a 3D
    // view gets no second one. The focus moves to that view, since the command came from the 2D
    // window.
    if (CXZNOpenGLView* linked = openGLViewOf(linkedViewOf(active))) {
        linked->setFocus(Qt::OtherFocusReason);
        return linked;
    }
    // Reached only for a 2D window without a linked 3D view. Both the new window and its view may
    // turn out null, so callers must test the result.
    MDIWindowOpenGL* window = main.newMDIWindowOpenGL(active);
    CXZNOpenGLView* view = window ? openGLViewOf(window->glView) : nullptr;
    if (view) {
        made = true;
        view->setFocus(Qt::OtherFocusReason);
    }
    return view;
}

}  // namespace

// Works from a 2D window only; with a 3D window or none active, nothing happens. It either goes to
// the document's existing 3D view or opens a new one, and the tool boxes are updated only on the
// second path.
void CerebrixZn::slotSwitchToSurfaceModule()
{
    QWidget* active = workspaceZN()->activeChildWindow();
    auto* window2D = qobject_cast<MDIWindow*>(active);
    if (!window2D)
        return;
    if (CXZNOpenGLView* linked = openGLViewOf(linkedViewOf(active))) {
        // The 2D window is activated first and the 3D view takes the focus afterwards. In the
        // opposite order, activating the subwindow could take the focus away from the 3D view
        // again.
        workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window2D->parentWidget()));
        linked->setFocusSelf();
        return;
    }
    MDIWindowOpenGL* window = newMDIWindowOpenGL(active);
    if (CXZNOpenGLView* view = window ? openGLViewOf(window->glView) : nullptr) {
        // A new view takes its starting values from the document before it gets the focus. An
        // existing linked view skips this step, so its current settings are kept.
        view->initVarsFromAssociatedDoc();
        view->setFocus(Qt::OtherFocusReason);
    }
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
}

// Loads a mesh into the 3D view of the active window, opening a 3D window for a 2D document that
// has none. An empty name is passed on to the view as it is. The result is true only if the view
// reports a successful load.
bool CerebrixZn::loadMesh(QString fileName)
{
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!active)
        return false;
    const bool is3D = qobject_cast<MDIWindowOpenGL*>(active) != nullptr;
    // Windows that are neither 2D nor 3D document windows are turned away before the search for a
    // view, so that no 3D window is opened for them.
    if (!is3D && !qobject_cast<MDIWindow*>(active)) {
        setStatusBarString(QStringLiteral(" Load mesh..."));
        return false;
    }
    bool made = false;
    CXZNOpenGLView* view = targetViewMakingWindow(*this, active, made);
    setStatusBarString(QStringLiteral(" Load mesh..."));
    if (!view)
        return false;
    const bool ok = view->slotLoadMesh(fileName);   // asks about the meshes it replaces
    // Refreshed on success only; after a failed or cancelled load the tool boxes are left as they
    // were.
    if (ok) {
        slotUpdateToolBoxState();
        slotUpdateMeshToolBoxState();
    }
    return ok;
}

void CerebrixZn::slotLoadMesh()
{
    loadMesh(QString());
}

void CerebrixZn::slotLoadMeshDelayed()
{
    loadMesh(QString());
}

// Adds a mesh to a scene that already has a 3D view. Unlike loadMesh() it never opens a 3D window,
// so a 2D window whose document has no 3D view gives false.
bool CerebrixZn::addMesh(QString fileName)
{
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!active)
        return false;
    QObject* target = nullptr;
    if (qobject_cast<MDIWindow*>(active)) {
        target = linkedViewOf(active);
        // Returns before the status text is set, so the status bar does not announce a load that
        // can't take place.
        if (!target)
            return false;
        setStatusBarString(QStringLiteral(" Loading an additional mesh..."));
    } else {
        setStatusBarString(QStringLiteral(" Loading an additional mesh..."));
        // The active window is not a 2D window here, so there is no linked view to look for and
        // rule W is enough. A window of another type gives null and ends at the test below.
        target = surfaceCommandTarget(active, SurfaceCommand::W);
    }
    CXZNOpenGLView* view = openGLViewOf(target);
    if (!view)
        return false;
    // Without a name the view runs its own command, and true means only that it was called. With a
    // name the caller gets the view's actual result, so scripts or other callers that need to know
    // the outcome should pass one.
    if (fileName.isEmpty()) {
        view->slotAddMesh();
        return true;
    }
    return view->addMesh(fileName);
}

void CerebrixZn::slotAddMesh()
{
    addMesh(QString());
}

// The tool box button creates a mesh through slotCreateMesh() of the view, at once and without the
// delay of the menu command. Like loadMesh(), it opens a 3D window for a 2D document if needed.
void CerebrixZn::slotMeshToolBoxCreateMesh()
{
    setStatusBarString(QStringLiteral(" Create new mesh..."));
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!qobject_cast<MDIWindow*>(active) && !qobject_cast<MDIWindowOpenGL*>(active)) {
        setStatusBarString(QStringLiteral("Ready."));
        return;
    }
    bool made = false;
    CXZNOpenGLView* view = targetViewMakingWindow(*this, active, made);
    // The text is set again only if a 3D window was just opened, so that it is on display while
    // the mesh is created, whatever opening the window left in the status bar.
    if (made)
        setStatusBarString(QStringLiteral(" Create new mesh..."));
    if (view)
        view->slotCreateMesh();
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
    // This pointer still refers to the window that was active at the start. If a 3D window was
    // opened from a 2D one, the test therefore fails and the creation text stays.
    if (qobject_cast<MDIWindowOpenGL*>(active))
        setStatusBarString(QStringLiteral("Ready."));
}

// Returns at once, so the active window is looked up when the timer fires 100 ms later, not when
// the command is chosen. The timer is tied to this object and does not call the slot after the
// main window is gone.
void CerebrixZn::slotCreateMesh()
{
    // The menu command reconstructs the surface once the menu has closed.
    QTimer::singleShot(100, this, &CerebrixZn::slotCreateMeshDelayed);
}

// Does the work of the menu command. It finds or opens the 3D view like the tool box button but
// calls slotCreateSurface() on it, so the two commands are not interchangeable.
void CerebrixZn::slotCreateMeshDelayed()
{
    setStatusBarString(QStringLiteral(" Create new mesh..."));
    QWidget* active = workspaceZN()->activeChildWindow();
    if (!qobject_cast<MDIWindow*>(active) && !qobject_cast<MDIWindowOpenGL*>(active))
        return;
    bool made = false;
    if (CXZNOpenGLView* view = targetViewMakingWindow(*this, active, made))
        view->slotCreateSurface();
    // Both tool boxes are updated even if no view was found, because the search may have opened a
    // window all the same.
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
}
