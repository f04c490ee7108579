// The main window's workspace: its child windows, the current document of
// every command, the modeless dialogs that follow the active window, the
// workspace buttons and the Windows menu.
#include "app/cerebrix_zn.h"

#include "app/command_hold.h"

#include "foundation/close_questions.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/unsaved_results.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "surface/mesh/dialogs/viewpoint_dlg.h"
#include "document/document_busy.h"
#include "document/document_hooks.h"
#include "spatial/spatial_hooks.h"
#include "foundation/feedback.h"
#include "plots/time_course_plot_dlg.h"
#include "plots/time_course_plot_hooks.h"
#include "surface/maps/dialogs/mesh_time_course_windows.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/mesh_file_commands.h"
#include "foundation/path_helpers.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/surface_scene.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/contrast_brightness_v16_vmr_dlg.h"
#include "volumetools/volume_tools_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// A frame for the child window. The frame's system menu brings its own keys
// (Ctrl+W and Ctrl+F4 for its Close), one set per frame, which clash with the
// main window's File > Close and with each other: the frames give them up, so
// each key has one owner.
QMdiSubWindow* addFrame(WorkspaceZN* workspace, QWidget* window)
{
    // addSubWindow makes the window a child of the new frame. The code that activates a window
    // relies on this when it casts parentWidget() to QMdiSubWindow.
    QMdiSubWindow* frame = workspace->addSubWindow(window);
    if (QMenu* system = frame->systemMenu())
        for (QAction* action : system->actions())
            action->setShortcuts({});
    // When a maximized window closes, the window that follows it stays in the
    // maximized mode instead of coming back cascaded.
    auto maximized = std::make_shared<bool>(false);
    // The state is recorded while the frame lives, because by the time destroyed is emitted the
    // QMdiSubWindow part is gone and can't be asked. Both handlers share the one flag, which lives
    // as long as either of them.
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, frame,
                     [maximized](Qt::WindowStates, Qt::WindowStates now) { *maximized = now & Qt::WindowMaximized; });
    QPointer<WorkspaceZN> guarded = workspace;
    QObject::connect(frame, &QObject::destroyed, workspace, [guarded, maximized] {
        // The zero timer lets the destruction finish before the workspace is touched. While the
        // program closes there is no next window to maximize, so nothing is scheduled.
        if (*maximized && guarded && !closingCX)
            QTimer::singleShot(0, guarded, [guarded] { guarded->keepMaximizedMode(); });
    });
    return frame;
}

// The workspace part of the application-wide input handling: the start and
// end of a drag on a document window's edge, and state changes of the active
// window, which stop the square-window polling.
class WorkspaceInputFilter : public QObject
{
public:
    explicit WorkspaceInputFilter(CerebrixZn* main) : QObject(main), m_main(main) {}

    // Installed on the application, it sees the events of every object, so each case first checks
    // what was watched or what state is set. It returns false throughout: events are observed and
    // still reach their receivers.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && takesEditingKey(watched, *static_cast<QKeyEvent*>(event))) {
            event->accept();   // the field gets the key; no menu shortcut runs
            return false;
        }
        WorkspaceZN* ws = m_main->workspaceZN();
        // Events also arrive while there is no workspace, and the cases below need one.
        if (!ws)
            return false;
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (watched == ws->activeSubWindow())
                m_main->workspaceState().stopPolling = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            QMdiSubWindow* frame = ws->activeSubWindow();
            // Only a press on the active frame itself can start a resize. Presses inside the
            // document view have another watched object, and 3D windows are not kept square.
            if (watched != frame || !qobject_cast<MDIWindow*>(frame->widget()))
                break;
            const int shape = frame->cursor().shape();
            // The four resize cursors (vertical, horizontal and both diagonals) are neighbours in
            // Qt's enumeration, so a range test covers them.
            if (shape >= Qt::SizeVerCursor && shape <= Qt::SizeFDiagCursor)
                m_main->prepareCursorResize();
            break;
        }
        case QEvent::MouseButtonRelease: {
            WorkspaceState& st = m_main->workspaceState();
            if (st.dragStart.x() >= 0) {
                // The drag is marked as ended before the window is squared. Qt can offer one
                // release to several widgets in turn, and only the first of them may act.
                st.dragStart = QPoint(-1, -1);
                st.returnCursor = false;
                m_main->makeChildWindowSquare(nullptr, 0);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // A focused text field takes its standard editing keys before the menu
    // shortcuts: copy and select all always, the keys that change the text
    // when it can be edited.
    static bool takesEditingKey(QObject* watched, const QKeyEvent& key)
    {
        auto* field = qobject_cast<QWidget*>(watched);
        if (!field || !field->hasFocus())
            return false;
        // A read-only field still falls through to the copy and select-all test; editable only
        // decides about the keys that change text. Widgets that are none of the three text classes
        // leave the key to the menus.
        bool editable = false;
        if (auto* line = qobject_cast<QLineEdit*>(field))
            editable = !line->isReadOnly();
        else if (auto* text = qobject_cast<QTextEdit*>(field))
            editable = !text->isReadOnly();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            editable = !plain->isReadOnly();
        else
            return false;
        if (key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll))
            return true;
        return editable && (key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Paste) ||
                            key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo));
    }

    CerebrixZn* m_main;
};

MDIWindow* documentWindow(QWidget* w)
{
    return qobject_cast<MDIWindow*>(w);
}

// A null document has no type and gives false, so callers pass what they found without testing it.
bool hasType(const CerebrixZnDoc* doc, QLatin1String type)
{
    return doc && isDocumentKind(doc->TypeExtension, type);
}

}  // namespace

// The cast is unchecked: m_workspace has to be a WorkspaceZN. It can be null early and late in the
// main window's life, which is why the event handlers test the result.
WorkspaceZN* CerebrixZn::workspaceZN() const
{
    return static_cast<WorkspaceZN*>(m_workspace);
}

WorkspaceState& CerebrixZn::workspaceState() const
{
    return *m_ws;
}

// Connects the main window to its workspace and to the global hooks. removeDocumentHooks is the
// counterpart, and what is installed here has to be taken down there.
void CerebrixZn::setUpWorkspace()
{
    connect(workspaceZN(), &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* frame) { slotActiveWindowChanged(frame ? frame->widget() : nullptr); });
    auto* filter = new WorkspaceInputFilter(this);
    // removeDocumentHooks finds the filter by this name, so the two strings have to stay equal.
    filter->setObjectName(QStringLiteral("WorkspaceInputFilter"));
    qApp->installEventFilter(filter);
    initOverlayColors();
    connectWorkspaceCommands();
    installDocumentHooks();
    // Every modified document and mesh is asked about when the program closes.
    addModifiedItemsSource([this] {
        const QString ending = QStringLiteral("quitting Cerebrix ZN");
        std::vector<ModifiedItem> items;
        for (QWidget* w : workspaceZN()->childWindows()) {
            addDocumentItem(documentWindow(w), ending, items);
            // Each 3D window is visited on its own here, so meshes are not looked up through the
            // document; askToCloseChildWindow, which handles one window, has to follow that link.
            if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w))
                addMeshItems(openGLViewOf(scene->glView), ending, items);
        }
        return items;
    });
    // What replaces a 3D window's meshes or fibres, or a store of one of its
    // meshes, first asks what closing the window would ask about them.
    const auto viewsOfScenes = [this] {
        // The list is built anew at each question, because windows come and go after the hooks are
        // installed.
        std::vector<CXZNOpenGLView*> views;
        for (QWidget* w : workspaceZN()->childWindows())
            if (auto* window = qobject_cast<MDIWindowOpenGL*>(w))
                if (CXZNOpenGLView* v = openGLViewOf(window->glView))
                    views.push_back(v);
        return views;
    };
    const QString failed = QStringLiteral(" Saving \"%1\" failed - nothing was replaced.");
    // The hook outlives this function, so it holds copies of the helper and of the text. Its
    // result is the answer that decides whether the replacement may go on.
    g_SceneReplaceHooks.askBeforeReplacing = [this, viewsOfScenes, failed](SurfaceScene& scene,
                                                                           ReplacedContent what) {
        // The scene is recognized by its address. If no open window shows it, view stays null, and
        // addMeshItems then adds no question.
        CXZNOpenGLView* view = nullptr;
        for (CXZNOpenGLView* v : viewsOfScenes())
            if (&v->scene() == &scene)
                view = v;
        std::vector<ModifiedItem> items;
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
        switch (what) {
        case ReplacedContent::Meshes:
            addMeshItems(view, QStringLiteral("replacing it"), items);
            break;
        case ReplacedContent::Fibres:
            addUnsavedFibres(view, QStringLiteral("replacing them"), items);
            break;
        case ReplacedContent::SurfaceMaps:
        case ReplacedContent::Patches:
        case ReplacedContent::TimeCourse:
        case ReplacedContent::SphereMapping:
            // Of these stores only the current mesh's are asked about, and only the kind that is
            // about to be replaced.
            addUnsavedMeshResults(view, scene.currentMesh, QStringLiteral("replacing them"), items, what);
            break;
        }
#pragma GCC diagnostic pop
        return askToSaveModifiedItems(items, failed);
    };
    // Here the caller names the mesh, which need not be the current one. It is searched by address
    // in the scenes of all 3D windows to get the view and index that addUnsavedMeshResults needs.
    g_SceneReplaceHooks.askBeforeReplacingOfMesh = [viewsOfScenes, failed](SurfaceMesh& mesh, ReplacedContent what) {
        std::vector<ModifiedItem> items;
        for (CXZNOpenGLView* v : viewsOfScenes())
            for (int i = 0; i < v->scene().meshCount && i < SurfaceScene::kMeshCapacity; ++i)
                if (&v->scene().meshes[size_t(i)] == &mesh)
                    addUnsavedMeshResults(v, i, QStringLiteral("replacing them"), items, what);
        return askToSaveModifiedItems(items, failed);
    };
}

// Accepts null, so callers can pass the result of documentWindow directly. Unsaved results are
// collected even when the document itself is unmodified.
void CerebrixZn::addDocumentItem(MDIWindow* window, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!window || !window->doc)
        return;
    if (window->doc->isModified())
        addModifiedDocumentItem(window, ending, items);
    // The maps and protocol it holds follow the document's own question.
    addUnsavedDocumentResults(window->doc, ending, items);
}

void CerebrixZn::addModifiedDocumentItem(MDIWindow* window, const QString& ending, std::vector<ModifiedItem>& items)
{
    // The save action runs later, after a question has been shown, and by then the window or
    // document may be gone. The guarded pointers turn that into a failed save instead of a use of
    // deleted objects.
    QPointer<CerebrixZnDoc> doc = window->doc;
    QPointer<MDIWindow> guarded = window;
    const QString question = documentSaveQuestion(doc->DocumentName, doc->modifiedDataText(), ending);
    items.push_back({doc->DocumentName, question, [this, doc, guarded] {
                         if (!doc || !guarded)
                             return false;
                         if (doc->DocumentName.startsWith(QLatin1String("untitled"))) {
                             // saveDocAs is given no document, so the window to be saved is
                             // brought to the front first. Any name that begins with "untitled"
                             // takes this way, as it has no file to write to yet.
                             workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(guarded->parentWidget()));
                             return saveDocAs(QString());
                         }
                         showBusyCursor();
                         const bool saved = doc->save();
                         hideBusyCursor();
                         // The modified flag is cleared only after a successful write, so a failed
                         // save is asked about again next time.
                         if (saved)
                             doc->setModifiedFlag(false);
                         return saved;   // a failed save keeps the window; the writer said why
                     }});
}

// Adds one question for each changed mesh, then those for the results attached to the meshes, then
// the fibres. A null view adds nothing.
void CerebrixZn::addMeshItems(CXZNOpenGLView* view, const QString& ending, std::vector<ModifiedItem>& items)
{
    if (!view)
        return;
    const SurfaceScene& scene = view->scene();
    QPointer<CXZNOpenGLView> guarded = view;
    for (int i = 0; i < scene.meshCount; ++i) {
        const SurfaceMesh& mesh = scene.meshes[size_t(i)];
        if (!meshHasUnsavedChanges(mesh))
            continue;
        QString name = getFileNameFromFullFileName(mesh.fileName);
        if (name.isEmpty())
            name = QStringLiteral("untitled.srf");
        const QString question = meshSaveQuestion(name, ending);
        // The action keeps the mesh's index and goes through the guarded view, not a pointer to
        // the mesh. The index has to stay valid until the questions are answered; a view that has
        // gone makes the save fail.
        items.push_back({name, question, [guarded, i] {
                             return guarded && saveSceneMeshBeforeClosing(guarded->scene(), i, guarded->associatedDoc());
                         }});
    }
    // Its meshes' stores (maps, patches, time courses, mappings) and its tracked fibres.
    for (int i = 0; i < scene.meshCount; ++i)
        addUnsavedMeshResults(view, i, ending, items);
    addUnsavedFibres(view, ending, items);
}

// Fills the global function objects through which documents and views reach the main window. Many
// of them capture this, so a hook added here also needs a line in removeDocumentHooks, or it would
// point to a deleted window.
void CerebrixZn::installDocumentHooks()
{
    g_DocumentHooks.updateViewTitle = [](QObject* view) {
        if (auto* v = qobject_cast<CerebrixZnView*>(view))
            v->updateTitle();
    };
    g_DocumentHooks.updateDlgsAfterLoad = [this] { updateDlgsAfterLoad(); };
    g_DocumentHooks.detachClosingDocument = [this](CerebrixZnDoc* doc) { detachPropertiesDialogs(doc); };
    // Returns true only if the window really went, so that a script can tell a Cancel from a
    // close.
    g_DocumentHooks.closeDocumentWindow = [this](CerebrixZnDoc* doc) {
        for (QWidget* w : workspaceZN()->childWindows()) {
            MDIWindow* window = documentWindow(w);
            if (window && window->doc == doc) {
                workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
                // slotFileClose works on the active window and returns nothing, so the outcome is
                // read from the number of frames. With three frames before, two afterwards mean
                // closed, and still three mean that the user kept the window.
                const int before = int(workspaceZN()->subWindowList().size());
                slotFileClose();
                return int(workspaceZN()->subWindowList().size()) < before;
            }
        }
        return false;
    };
    g_DocumentHooks.openDocumentFile = [this](const QString& name) { return openFile(name, false); };
    g_DocumentHooks.saveDocAs = [this](const QString& name) { return saveDocAs(name); };
    g_DocumentHooks.changeVoxelResolution = [this](CerebrixZnDoc* doc, const QString& name) {
        return changeVoxelResolutionThroughVolumeTools(*this, doc, name);
    };
    g_DocumentHooks.runCreationContrastDialog = [this](CerebrixZnDoc* doc) {
        return doc ? runCreationContrastDlg(this, *doc) : CreationContrastChoice{};
    };
    // A VTC linked by name joins the recent files and the workspace.
    g_DocumentHooks.linkedVTCFile = [this](const QString& fileName) {
        addToRecentlyOpenedFiles(fileName);
        updateRecentlyOpenedFiles();
        updateWorkspaceItemsDelayed();
    };
    // A spatial operation changed what the document's slice view shows.
    g_SpatialHooks.redrawView = [](CerebrixZnDoc* doc) {
        // The document holds its view as a plain QObject. The cast gives null for a missing view
        // or one of another class, and the redraw is then skipped.
        if (auto* view = doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr)
            view->slotDocumentChangedUpdate();
    };
    g_SpatialHooks.updateViewTitle = [](CerebrixZnDoc* doc) {
        if (auto* view = doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr)
            view->updateTitle();
    };
    // The segmented volume's boundary becomes the mesh of its 3D view.
    g_DocumentHooks.reconstructSurface = [this](CerebrixZnDoc* doc, int) {
        // A mesh needs a scene to go into: without a linked 3D view the request ends here with
        // nothing changed.
        SurfaceScene* scene = doc && doc->Has3DView ? sceneOfView(doc->Linked3DView.data()) : nullptr;
        if (!scene)
            return;
        (void)scene->reconstructSurface(*doc, createMeshesWithExtendedNeighbors);
        scene->events().redraw();
    };
    installTimeCourseWindowHooks();
    installCoregistrationHooks();
    installVoiHooks();
    installAncovaHooks();
    installFiberTrackingHooks();
}

void CerebrixZn::removeDocumentHooks()
{
    // The filter goes first: the window's children still send events while
    // the half-destroyed window is torn down.
    delete findChild<QObject*>(QStringLiteral("WorkspaceInputFilter"), Qt::FindDirectChildrenOnly);
    // Child windows that are destroyed later would otherwise still signal a change of the active
    // window into a main window that is partly gone.
    if (workspaceZN())
        disconnect(workspaceZN(), nullptr, this, nullptr);
    if (!m_ws)
        return;
    removeCoregistrationHooks();
    removeVoiHooks();
    removeAncovaHooks();
    removeFiberTrackingHooks();
    // An emptied hook tests as false, which callers such as slotLinkVTCFile use to choose their
    // own way.
    g_DocumentHooks.updateViewTitle = nullptr;
    g_DocumentHooks.updateDlgsAfterLoad = nullptr;
    g_DocumentHooks.detachClosingDocument = nullptr;
    g_DocumentHooks.closeDocumentWindow = nullptr;
    g_DocumentHooks.openDocumentFile = nullptr;
    g_DocumentHooks.saveDocAs = nullptr;
    g_DocumentHooks.changeVoxelResolution = nullptr;
    g_DocumentHooks.clearDocumentOfWindow = nullptr;
    g_DocumentHooks.runCreationContrastDialog = nullptr;
    g_DocumentHooks.linkedVTCFile = nullptr;
    g_DocumentHooks.reconstructSurface = nullptr;
    g_SceneReplaceHooks.askBeforeReplacing = nullptr;
    g_SceneReplaceHooks.askBeforeReplacingOfMesh = nullptr;
    g_SpatialHooks.redrawView = nullptr;
    g_SpatialHooks.updateViewTitle = nullptr;
    g_TimeCoursePlotHooks.forwardKeyToView = nullptr;
    g_TimeCoursePlotHooks.repaintView = nullptr;
    g_TimeCoursePlotHooks.readSSMColumn = nullptr;
    g_TimeCoursePlotHooks.meshHasMapping = nullptr;
    g_TimeCoursePlotHooks.surfaceViewOf = nullptr;
    g_TimeCoursePlotHooks.refreshSurfaceView = nullptr;
    g_TimeCoursePlotHooks.definePOI = nullptr;
}

void CerebrixZn::installTimeCourseWindowHooks()
{
    // A closing document lets its time-course windows go before it deletes them.
    g_DocumentHooks.clearDocumentOfWindow = [](QObject* window) {
        // The hook takes any QObject, since a document's windows are of different classes. A plot
        // loses its document pointer, a 3D view its document and slice view together, and other
        // objects are left alone.
        if (auto* plot = qobject_cast<TimeCoursePlotDlg*>(window))
            plot->document = nullptr;
        else if (CXZNOpenGLView* view = openGLViewOf(window))
            view->setAssociatedDoc(nullptr, nullptr);
    };
    // The flag and the pointer are both consulted, and null means that the document has no 3D view
    // at present.
    g_TimeCoursePlotHooks.surfaceViewOf = [](CerebrixZnDoc* doc) -> QObject* {
        return doc && doc->Has3DView ? doc->Linked3DView.data() : nullptr;
    };
    g_TimeCoursePlotHooks.refreshSurfaceView = [](QObject* view) {
        if (CXZNOpenGLView* v = openGLViewOf(view))
            v->refreshWindow();
    };
    // A mesh window's patches become a patch of interest of its mesh.
    g_TimeCoursePlotHooks.definePOI = [](TimeCoursePlotDlg* plot) {
        // The view is looked up through the hook above, not directly, so it is tested too: the
        // hooks can already be emptied while a plot window is still open.
        CXZNOpenGLView* view =
            plot && g_TimeCoursePlotHooks.surfaceViewOf ? openGLViewOf(g_TimeCoursePlotHooks.surfaceViewOf(plot->document))
                                                         : nullptr;
        if (view)
            view->definePOI(plot->mesh, QString(), true, plot);
    };
    g_TimeCoursePlotHooks.forwardKeyToView = [](CerebrixZnDoc* doc, QKeyEvent* event) {
        if (QObject* view = doc ? doc->getCerebrixView() : nullptr) {
            // The view gets its own copy of the key event. Whether the view accepts or ignores it
            // is recorded in the copy, and the plot window's event keeps its own state.
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
            QCoreApplication::sendEvent(view, &copy);
        }
    };
    g_TimeCoursePlotHooks.repaintView = [](CerebrixZnDoc* doc, bool) {
        // update() only schedules the painting, so several requests in a row end in one repaint.
        if (auto* view = qobject_cast<QWidget*>(doc ? doc->getCerebrixView() : nullptr))
            view->update();
    };
    // Mesh windows map vertices through SSM files.
    g_TimeCoursePlotHooks.readSSMColumn = readSphereToSphereMappingForMultiStudy;
    // Names are compared as text, so a mapping counts only if it was loaded under exactly this
    // name. A mesh without a mapping gives false.
    g_TimeCoursePlotHooks.meshHasMapping = [](SurfaceMesh* mesh, const QString& ssmFile) {
        const SphereMapping* mapping = mesh ? sphereMappingOf(*mesh) : nullptr;
        return mapping && mapping->fileName == ssmFile;
    };
    installMeshTimeCourseHooks();
}

// Binds the commands to their slots through the object names of the actions. A name that matches
// no action is skipped silently, so renaming an action also means changing it here.
void CerebrixZn::connectWorkspaceCommands()
{
    using Slot = void (CerebrixZn::*)();
    const struct {
        const char* action;
        Slot slot;
    } commands[] = {
        {"fileOpenAction", &CerebrixZn::slotFileOpen},
        {"fileSaveAction", &CerebrixZn::slotFileSave},
        {"fileSaveAsAction", &CerebrixZn::slotFileSaveAs},
        {"fileCloseAction", &CerebrixZn::slotFileClose},
        {"loadSecondaryVMRAction", &CerebrixZn::slotLoadSecondaryVMR},
        {"saveSecondaryVMRAction", &CerebrixZn::slotSaveSecondaryVMR},
        {"loadMSKAsSecondaryVMRAction", &CerebrixZn::slotLoadMSKAsSecondaryVMR},
        {"toolBoxShowBorderAction", &CerebrixZn::slotShowBorder},
        {"toolBoxDecreaseColumnsAction", &CerebrixZn::slotDecreaseColumns},
        {"toolBoxIncreaseColumnsAction", &CerebrixZn::slotIncreaseColumns},
        {"toolBoxDecreaseRowsAction", &CerebrixZn::slotDecreaseRows},
        {"toolBoxIncreaseRowsAction", &CerebrixZn::slotIncreaseRows},
        {"toolBoxAdjustWindowSizeAction", &CerebrixZn::slotAdjustWindowSize},
        {"toolBoxZoomOutAction", &CerebrixZn::slotZoomOut},
        {"toolBoxZoomInAction", &CerebrixZn::slotZoomIn},
    };
    for (const auto& c : commands) {
        auto* action = findChild<QAction*>(QLatin1String(c.action));
        if (!action)
            continue;
        // Enabling belongs together with the connection: an action becomes usable only when it has
        // a slot behind it.
        action->setEnabled(true);
        connectCommand(action, &QAction::triggered, this, c.slot);
    }
    if (auto* rendering = findChild<QMenu*>(QStringLiteral("renderingOptionsMenu")))
        connect(rendering, &QMenu::aboutToShow, this, &CerebrixZn::slotMeshesRenderingMenuAboutToShow);
}

// ---- Child windows ----

MDIWindow* CerebrixZn::newMDIWindow(bool show)
{
    // Read before the new frame joins the workspace, which changes the answer.
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    auto* window = new MDIWindow(workspaceZN());
    window->setObjectName(QStringLiteral("MDIWindow"));
    // Closing deletes the window, so other code should hold it through a guarded pointer if it can
    // outlive a question or a timer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = addFrame(workspaceZN(), window);
    connect(window, &MDIWindow::message, this, [](const QString& text, int) { setStatusBarString(text); });
    window->setWindowTitle(QStringLiteral("<untitled>"));
    // With show false the frame stays hidden, and the caller has to show it; the maximized mode of
    // the other windows is then not taken over either.
    if (show) {
        if (maximized)
            frame->showMaximized();
        else
            frame->show();
    }
    return window;
}

// Without a slice window, or with one that has no document, the 3D window is created unlinked and
// works on its own.
MDIWindowOpenGL* CerebrixZn::newMDIWindowOpenGL(QWidget* window2D)
{
    // As in newMDIWindow, this is read before addFrame, since the new and not yet maximized frame
    // would change the answer.
    const bool maximized = workspaceZN()->checkWSChildsMaximized();
    auto* window = new MDIWindowOpenGL(workspaceZN());
    window->setObjectName(QStringLiteral("MDIWindowOpenGL"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = addFrame(workspaceZN(), window);
    connect(window, &MDIWindowOpenGL::message, this, [](const QString& text, int) { setStatusBarString(text); });
    window->setWindowTitle(QStringLiteral(" OpenGL"));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The link goes both ways: the window and its view learn the document, and the document learns
    // the view. Both sides matter, as checkDoc goes from the window to the document while closing
    // and surface reconstruction go from the document to the view.
    if (MDIWindow* owner = documentWindow(window2D); owner && owner->doc) {
        window->associatedDoc = owner->doc;
        if (CXZNOpenGLView* view = openGLViewOf(window->glView))
            view->setAssociatedDoc(owner->doc, owner->view);
        // Pointer and flag are set together, because readers test Has3DView before they follow
        // Linked3DView.
        owner->doc->Linked3DView = window->glView.data();
        owner->doc->Has3DView = true;
    }
    frame->setGeometry(0, 0, 520, 516);
    if (maximized)
        frame->showMaximized();
    else
        frame->show();
    return window;
}

// Returns true if the window may be closed now; it closes nothing itself. False means that the
// document is busy, that the user or a failed save stopped it, or that the window went away during
// the questions.
bool CerebrixZn::askToCloseChildWindow(QWidget* window)
{
    // Its questions end, and the window waits, when a script closes it meanwhile.
    const CommandHold hold(window);
    MDIWindow* w = documentWindow(window);
    // A running operation may read the meshes of its document's 3D window too.
    auto* window3D = w ? nullptr : qobject_cast<MDIWindowOpenGL*>(window);
    CerebrixZnDoc* inUse = w ? w->doc.data() : window3D ? window3D->document() : nullptr;
    // This comes before the questions, so that nobody is asked to save something that can't be
    // closed anyway.
    if (!closingCX && inUse && isDocumentBusy(inUse)) {
        showInfoMessageBox(QStringLiteral("\"%1\" is in use by a running operation; close it when that has ended.")
                               .arg(inUse->DocumentName));
        return false;
    }
    // When the program quits, the source registered in setUpWorkspace has the questions; asking
    // here again would repeat them for each window.
    if (closingCX)
        return true;
    const QString ending = QStringLiteral("closing it");
    std::vector<ModifiedItem> items;
    addDocumentItem(w, ending, items);
    // A document's 3D window closes with it, and so do its meshes.
    if (w && w->doc && w->doc->Has3DView)
        addMeshItems(openGLViewOf(w->doc->Linked3DView.data()), ending, items);
    else if (auto* scene = qobject_cast<MDIWindowOpenGL*>(window))
        addMeshItems(openGLViewOf(scene->glView), ending, items);
    const bool answered = askToSaveModifiedItems(items, QStringLiteral(" Saving \"%1\" failed - the window stays open."));
    // A window that was closed while a question was open must not be closed a second time, so the
    // answer is then false even if everything was saved.
    return answered && !hold.windowClosed();
}

// Separates the question from the closing: the caller receives the agreement and can finish its
// own work before it calls close(). An empty result means that the window stays or is already
// gone.
std::optional<AgreedWindowClose> CerebrixZn::askToCloseFromCode(QWidget* window)
{
    if (!window)
        return std::nullopt;
    const CommandHold hold(window);   // the question may outlast the window
    if (!askToCloseChildWindow(window) || hold.windowClosed())
        return std::nullopt;
    return AgreedWindowClose(window);
}

// The question and the closing in one step, for callers with nothing to do in between. A null
// window gives false.
bool CerebrixZn::closeChildWindow(QWidget* window)
{
    std::optional<AgreedWindowClose> agreed = askToCloseFromCode(window);
    if (!agreed)
        return false;
    agreed->close();
    return true;
}

void AgreedWindowClose::close()
{
    // Main window and child may both have gone since the agreement was given; then there is
    // nothing left to destroy.
    if (CerebrixZn* main = cxznMainWnd(); main && m_window)
        main->destroyChildWindow(m_window);
    // The agreement is good for one close; a second call finds no window and does nothing.
    m_window = nullptr;
}

// Asks no questions, so unsaved changes are lost unless the caller went through
// askToCloseChildWindow or askToCloseFromCode before.
void CerebrixZn::destroyChildWindow(QWidget* window)
{
    if (!window)
        return;
    // Closed while a hold is live or a nested loop runs, it hides and leaves
    // the lists now; it goes when they have ended.
    if (!closingCX && closeWhenNothingRuns(*this, window))
        return;
    // Reached when nothing is running or the whole program is closing; only then is the window
    // deleted at once.
    deleteChildWindow(window, WindowDeletion::Now);
}

// ---- The current document ----

CerebrixZnDoc* CerebrixZn::checkDoc()
{
    // Both kinds of window lead to a document: a slice window to its own, a 3D window to the one
    // linked with it. The result can be null even with a window in front, so every caller has to
    // test it.
    QWidget* w = workspaceZN()->activeChildWindow();
    if (MDIWindow* window = documentWindow(w))
        return window->doc;
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w))
        return scene->document();
    return nullptr;
}

// Built on checkDoc, so it also finds the VMR behind an active 3D window. The checks for FMR, DMR
// and AMR look at slice windows only.
CerebrixZnDoc* CerebrixZn::checkDocIsVMR()
{
    CerebrixZnDoc* doc = checkDoc();
    return hasType(doc, DocumentKind::VMR) ? doc : nullptr;
}

// Goes to the slice window directly instead of through checkDoc: a 3D window in front gives null
// here, whatever its document is.
CerebrixZnDoc* CerebrixZn::checkDocIsFMR()
{
    MDIWindow* w = documentWindow(workspaceZN()->activeChildWindow());
    return w && hasType(w->doc, DocumentKind::FMR) ? w->doc.data() : nullptr;
}

CerebrixZnDoc* CerebrixZn::checkDocIsDMR()
{
    MDIWindow* w = documentWindow(workspaceZN()->activeChildWindow());
    return w && hasType(w->doc, DocumentKind::DMR) ? w->doc.data() : nullptr;
}

CerebrixZnDoc* CerebrixZn::checkDocIsAMR()
{
    MDIWindow* w = documentWindow(workspaceZN()->activeChildWindow());
    return w && hasType(w->doc, DocumentKind::AMR) ? w->doc.data() : nullptr;
}

// All three checks look at the same active window, so their order does not affect the result.
CerebrixZnDoc* CerebrixZn::checkDocIsFMRorDMRorAMR()
{
    if (CerebrixZnDoc* doc = checkDocIsFMR())
        return doc;
    if (CerebrixZnDoc* doc = checkDocIsDMR())
        return doc;
    return checkDocIsAMR();
}

CerebrixZnDoc* CerebrixZn::checkDocWithMap()
{
    QWidget* active = workspaceZN()->activeChildWindow();
    MDIWindow* w = documentWindow(active);
    CerebrixZnDoc* doc = w ? w->doc.data() : nullptr;
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(active)) {
        // A 3D window's document counts while its current mesh shows a map.
        CXZNOpenGLView* view = openGLViewOf(scene->glView);
        doc = scene->document();
        // The index is tested before current() is dereferenced below, since a scene without meshes
        // has no current one.
        if (!doc || !doc->Has3DView || !view || view->currentMeshIndex() < 0)
            return nullptr;
        const SurfaceMapSet* set = surfaceMapsOf(*view->scene().current());
        return set && set->smpNrOfShownMaps() > 0 ? doc : nullptr;
    }
    const bool mapType =
        hasType(doc, DocumentKind::FMR) || hasType(doc, DocumentKind::DMR) || hasType(doc, DocumentKind::VMR);
    // hasType is false for a null document, so mapType also keeps the overlay flag from being read
    // through a null pointer.
    return mapType && doc->mapOverlayShown ? doc : nullptr;
}

// ---- Dialogs that follow the active window ----

void CerebrixZn::setFollowedDialog(FollowedDialog which, QWidget* dialog, FollowedDialogHooks hooks)
{
    // Each dialog kind has one slot, and registering a new dialog replaces its contents. Both
    // document pointers are cleared, so that nothing bound to the previous dialog counts for the
    // new one. A null dialog empties the slot.
    FollowedDialogSlot& slot = m_ws->dialogs[size_t(which)];
    if (dialog)
        dialog->setObjectName(QLatin1String(followedDialogClassName(which)));
    slot.dialog = dialog;
    slot.hooks = std::move(hooks);
    slot.lastShownDoc = nullptr;
    slot.boundDoc = nullptr;
    // Its buttons, actions and keys work on the document it is bound to (the
    // patch window: its view); one bound to nothing, on the front window's.
    const QPointer<CerebrixZn> main(this);
    holdInputOver(dialog, [main, which]() -> QObject* {
        if (!main)
            return nullptr;
        // The slot is read at the moment of input, not at registration, so the hold follows each
        // later change of the bound document.
        const FollowedDialogSlot& s = main->m_ws->dialogs[size_t(which)];
        if (s.hooks.boundView)
            return s.hooks.boundView();
        return s.boundDoc ? static_cast<QObject*>(s.boundDoc.data()) : frontWindowContent();
    });
}

QWidget* CerebrixZn::followedDialog(FollowedDialog which) const
{
    return m_ws->dialogs[size_t(which)].dialog;
}

namespace {

// Takes a snapshot of plain values, so that the planning functions decide without touching a
// widget. With null for view and document, as checkDialogs passes them, no dialog counts as
// belonging to the active window.
FollowedStates statesOf(const std::array<FollowedDialogSlot, kFollowedDialogCount>& dialogs, const QObject* view,
                        const CerebrixZnDoc* doc)
{
    FollowedStates states;
    for (size_t i = 0; i < kFollowedDialogCount; ++i) {
        const FollowedDialogSlot& slot = dialogs[i];
        FollowedDialogState& s = states[i];
        s.exists = !slot.dialog.isNull();
        // A dialog that doesn't exist keeps the default values, and neither its widget nor its
        // hooks are asked.
        if (!s.exists)
            continue;
        s.visible = slot.dialog->isVisible();
        s.reopen = slot.hooks.reopenFlag && slot.hooks.reopenFlag();
        s.belongsToActiveView = view && slot.hooks.boundView && slot.hooks.boundView() == view;
        s.lastShownForActiveDoc = doc && slot.lastShownDoc == doc;
    }
    return states;
}

// The order of the parts matters: a dialog is bound before it is refreshed, so the refresh reads
// the new document, and it is shown last, so it appears with its final contents.
void applyStep(FollowedDialogSlot& slot, const FollowedDialogStep& step, CerebrixZnDoc* doc)
{
    if (!slot.dialog)
        return;
    if (step.remove) {
        // The slot's pointer is guarded and becomes null by itself, so the next snapshot reports
        // the dialog as missing. Nothing else in the step may follow on a deleted dialog.
        delete slot.dialog.data();
        return;
    }
    if (step.bind) {
        slot.boundDoc = doc;
        // The slot's own pointer is set before the hook runs, so input that arrives during the
        // hook is already checked against the new document.
        if (slot.hooks.bind)
            slot.hooks.bind(doc);
    }
    if (step.refresh && slot.hooks.refresh)
        slot.hooks.refresh(step.fullRefresh);
    if (step.hide)
        slot.dialog->hide();
    // What is remembered is the bound document, not the doc argument: a step without bind keeps
    // the one from an earlier step.
    if (step.rememberDocument)
        slot.lastShownDoc = slot.boundDoc;
    if (step.show)
        slot.dialog->show();
}

}  // namespace

// Runs at each change of the active window and, through updateDlgsAfterLoad, after loading into
// the same window. It finds the kind of window, its document and its view, and then brings
// dialogs, tool boxes and the workspace list into line.
void CerebrixZn::slotActiveWindowChanged(QWidget* w)
{
    ActiveWindowKind kind = ActiveWindowKind::None;
    CerebrixZnDoc* doc = nullptr;
    QObject* view = nullptr;
    if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w)) {
        kind = ActiveWindowKind::Scene3D;
        doc = scene->document();
        view = scene->glView;
        if (scene->glView)
            scene->glView->setFocus(Qt::OtherFocusReason);
    } else if (MDIWindow* window = documentWindow(w)) {
        kind = ActiveWindowKind::Document2D;
        doc = window->doc;
        if (window->view)
            window->view->setFocus(Qt::OtherFocusReason);
    }
    // With no window of a known kind in front the followed dialogs stay as they are. Tool boxes
    // and workspace list are still updated below.
    if (kind != ActiveWindowKind::None) {
        // All steps are planned from one snapshot before the first is applied, so hiding or
        // showing one dialog can't change the decision about another.
        const FollowedSteps steps = planActiveWindowChange(kind, doc ? doc->TypeExtension : QString(),
                                                           statesOf(m_ws->dialogs, view, doc));
        for (size_t i = 0; i < kFollowedDialogCount; ++i)
            applyStep(m_ws->dialogs[i], steps[i], doc);
    }
    if (viewpointDlg && viewpointDlg->isVisible())
        viewpointDlg->updateDlgVars(true);
    slotUpdateToolBoxState();
    slotUpdateMeshToolBoxState();
    updateWorkspaceItemsDelayed();
}

// Repeats the work of a window change although the front window is the same, because its document
// may now hold other data.
void CerebrixZn::updateDlgsAfterLoad()
{
    slotActiveWindowChanged(workspaceZN()->activeChildWindow());
}

void CerebrixZn::checkDialogsDelayed()
{
    QTimer::singleShot(1000, this, &CerebrixZn::checkDialogs);
}

// Cleans up the followed dialogs by how many windows are left, not by which is active. It is
// started by timer after a close, so that the closed window has left the list.
void CerebrixZn::checkDialogs()
{
    if (closingCX)
        return;
    // A followed dialog may have a modal dialog of its own open, or its
    // handler may still run (on the stack): the clean-up waits until the
    // program is back in its own loop and no command holds anything.
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1 || commandHoldsLive()) {
        // It tries again after another second for as long as something is open or running, so the
        // clean-up is late but not lost.
        checkDialogsDelayed();
        return;
    }
    const QList<QWidget*> windows = workspaceZN()->childWindows();
    int scenes = 0;
    // The comparison counts as 1 for a 3D window and 0 for others. Two slice windows and one 3D
    // window give planDialogCleanup a total of 3 with 1 scene.
    for (QWidget* w : windows)
        scenes += qobject_cast<MDIWindowOpenGL*>(w) != nullptr;
    const FollowedSteps steps =
        planDialogCleanup(int(windows.size()), scenes, statesOf(m_ws->dialogs, nullptr, nullptr));
    for (size_t i = 0; i < kFollowedDialogCount; ++i)
        applyStep(m_ws->dialogs[i], steps[i], nullptr);
}

// ---- Workspace list, buttons and Windows menu ----

void CerebrixZn::updateWorkspaceItemsDelayed()
{
    // The short delay lets the present handler return first, so that the list is read after
    // windows have been opened or closed completely.
    QTimer::singleShot(100, this, &CerebrixZn::slotUpdateWorkspaceItems);
}

void CerebrixZn::slotUpdateWorkspaceItems()
{
    // A rebuild still due when the program closes (its windows going one by
    // one, a late timer) would build buttons on a bar that is going too.
    if (closingCX)
        return;
    emit workspaceItemsChanged();
    if (m_workspaceToolBar)
        m_workspaceToolBar->update();
}

// The index counts from 0 in the order of childWindows(). An entry made before a window closed can
// point past the end, and it is then ignored.
void CerebrixZn::windowsMenuActivated(int index)
{
    const QList<QWidget*> windows = workspaceZN()->childWindows();
    if (index < 0 || index >= windows.size())
        return;
    QWidget* w = windows[index];
    // Focus on the view activates its window.
    if (MDIWindow* window = documentWindow(w); window && window->view) {
        // The frame is activated before the focus is set, so the keys go to the view of the window
        // just brought to the front.
        workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        window->view->setFocus(Qt::OtherFocusReason);
    } else if (auto* scene = qobject_cast<MDIWindowOpenGL*>(w); scene && scene->glView) {
        workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        scene->glView->setFocus(Qt::OtherFocusReason);
    }
}

// The button carries its window's position only in its shortcut. For Ctrl+F3 the text after the
// last F is 3, so the third window is meant, which is index 2. A sender without a function key in
// its shortcut is ignored.
void CerebrixZn::clickedOnWorkspaceButton()
{
    QKeySequence shortcut;
    if (auto* button = qobject_cast<QToolButton*>(sender()))
        shortcut = button->shortcut();
    else if (auto* action = qobject_cast<QAction*>(sender()))
        shortcut = action->shortcut();
    // toString gives the portable form of the shortcut, so the search for F does not depend on the
    // user's language.
    const QString text = shortcut.toString();
    const qsizetype f = text.lastIndexOf(QLatin1Char('F'));
    if (f < 0)
        return;
    bool ok = false;
    const int n = text.mid(f + 1).toInt(&ok);
    const QList<QWidget*> windows = workspaceZN()->childWindows();
    if (!ok || n < 1 || n > windows.size())
        return;
    // The active window needs no switch; only the list is rebuilt.
    if (windows[n - 1] == workspaceZN()->activeChildWindow())
        updateWorkspaceItemsDelayed();
    else
        windowsMenuActivated(n - 1);
}

// Unlike the shortcut numbers above, the action's data holds the index from 0, so it is used
// without subtracting one. An action whose data is not a number is ignored.
void CerebrixZn::clickedOnWorkspaceButtonClose()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    bool ok = false;
    const int index = action->data().toInt(&ok);
    const QList<QWidget*> windows = workspaceZN()->childWindows();
    if (!ok || index < 0 || index >= windows.size())
        return;
    if (!closeChildWindow(windows[index]))
        return;   // Cancel keeps the window
    // The clean-up of dialogs and the new list are needed only after a real close, and both wait
    // until the window has gone.
    checkDialogsDelayed();
    updateWorkspaceItemsDelayed();
}

void CerebrixZn::resizeEvent(QResizeEvent* event)
{
    // Resize events can arrive before the workspace exists or after it has gone, so it is tested
    // before the active window is asked for.
    if (MDIWindow* window = documentWindow(workspaceZN() ? workspaceZN()->activeChildWindow() : nullptr))
        window->updateDirtyRegionInMaximizedMode();
    QMainWindow::resizeEvent(event);
}
