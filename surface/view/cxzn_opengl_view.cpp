// The 3D view: construction, the link to the anatomical document, the title,
// the redraw entry and the mesh commands that only switch how a mesh is drawn.
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/neuronavigation/digitizer_source.h"
#include "foundation/feedback.h"
#include "surface/maps/surface_map_service.h"
#include "surface/morphing/dialogs/opengl_view_morphing.h"
#include "surface/morphing/morphing_form_values.h"
#include "surface/patches/dialogs/opengl_view_patches.h"
#include "surface/movies/opengl_view_movies.h"
#include "surface/scene/scene_animation.h"
#include "surface/scene/surface_globals.h"
#include "surface/view/create_mesh_dlg.h"
#include "foundation/dialog_watch.h"
#include "surface/mesh/dialogs/export_vrml_dlg.h"
#include "surface/view/mesh_file_commands.h"
#include "surface/view/mesh_transformations_dlg.h"
#include "surface/view/scene_renderer.h"
#include "surface/view/surface_view_dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <QMouseEvent>

// The child widget that owns the GL context. It keeps no drawing state and forwards Qt's three GL
// callbacks to the view, which must therefore outlive any painting.
class CXZNOpenGLView::Canvas : public QOpenGLWidget
{
public:
    explicit Canvas(CXZNOpenGLView& view) : QOpenGLWidget(&view), m_view(view)
    {
        // The format has to be set before the widget creates its context; later changes would have
        // no effect on it.
        setFormat(surfaceFormat());
        setObjectName(QStringLiteral("OpenGLCanvas"));
        setAttribute(Qt::WA_TransparentForMouseEvents);   // the view takes the input
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void initializeGL() override { m_view.initializeGL(); }
    void resizeGL(int w, int h) override { m_view.resizeGL(w, h); }
    void paintGL() override { m_view.paintGL(); }

private:
    CXZNOpenGLView& m_view;
};

// Carries the scene's notifications to the view, so the scene needs no knowledge of widgets. The
// view owns this object and hands the scene a plain pointer, which the destructor takes back
// before the object dies.
class CXZNOpenGLView::Events : public SceneEvents
{
public:
    explicit Events(CXZNOpenGLView& view) : m_view(view) {}
    void redraw() override { m_view.refreshWindow(); }
    void titleChanged(const QString&) override { m_view.setTitle(); }
    void sceneOverviewChanged() override { checkSceneOverviewTable(&m_view); }
    void meshGoingAway(int index) override { emit m_view.meshGoingAway(index); }
    // A mesh read with its folded file: its edge lengths, or the average length.
    bool linkedMeshLoaded(SurfaceMesh& mesh, const QString& fileName) override
    {
        return linkReferenceLengths(m_view.scene().morphing, mesh, fileName, false);
    }
    void recentFileAdded(const QString& fileName) override
    {
        // Without a main window the name is dropped.
        if (CerebrixZn* main = cxznMainWnd())
            main->addToRecentlyOpenedFiles(fileName);
    }

private:
    CXZNOpenGLView& m_view;
};

namespace {

// Lets the document side reach a view's scene by its QObject.
const bool kLookupInstalled = [] {
    // Runs during static initialisation, before any view exists. An object that is no 3D view
    // gives null.
    setSceneOfViewLookup([](QObject* view) -> SurfaceScene* {
        auto* gl = qobject_cast<CXZNOpenGLView*>(view);
        return gl ? &gl->scene() : nullptr;
    });
    return true;
}();

}  // namespace

CXZNOpenGLView* openGLViewOf(QObject* widget)
{
    return qobject_cast<CXZNOpenGLView*>(widget);
}

QSurfaceFormat CXZNOpenGLView::surfaceFormat()
{
    // Starting from the default format keeps whatever the application set for all its contexts.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    return format;
}

bool CXZNOpenGLView::openGLSupported()
{
    // Probed once and remembered for the rest of the process, so the first call must come after
    // the QGuiApplication is constructed.
    static const bool supported = [] {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        context.setFormat(surfaceFormat());
        return context.create();
    }();
    return supported;
}

CXZNOpenGLView::CXZNOpenGLView(QWidget* parent)
    : QWidget(parent), m_events(std::make_unique<Events>(*this)), m_renderer(std::make_unique<SceneRenderer>(m_scene))
{
    (void)kLookupInstalled;
    setObjectName(QStringLiteral("OpenGLView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without OpenGL m_canvas stays null, and for that reason its later users test it first.
    if (openGLSupported()) {
        m_canvas = new Canvas(*this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_canvas);
    }
    m_scene.setEvents(m_events.get());
    // The dialog watches over this view that end with its meshes end here.
    connect(this, &CXZNOpenGLView::meshGoingAway, this, [this](int meshIndex) {
        // The loss of a single mesh, index 0 or above, leaves the watches running.
        if (meshIndex < 0)
            endMeshWatchesOf(this);
    });
    // A setting of 0 or less still leaves one worker.
    m_scene.workerThreads = std::max(1, NrOfWorkerThreads);   // normals of large meshes
    m_animation = new SceneAnimation(m_scene, this);
    SurfaceMapService& maps = SurfaceMapService::of(m_scene);
    // Every redraw the maps ask for follows a change of the current mesh's
    // colours, which its drawing caches: rebuild it each time.
    maps.refreshWindow = [this] { updateCurrentMesh(); };
    maps.rebuildCurrentMesh = [this] { updateCurrentMesh(); };
    m_scene.view.axesMode = surfaceGlobals().showAxesAsDefault;
    setUpInteraction();
    installOverlaySections();
    installFiberSections();
    installDipoleSections();
    installNeuronavigationSections();
    installSceneMovies(*this);
    installPatchWindow(*this);
    connectTimeCourses();
    installViewMorphingEngine();
    // Moves both lights to x and y -0.5 in place of the defaults -0.8 and -0.2; their z values
    // stay 0.5 and -0.5.
    if (const CerebrixZn* main = cxznMainWnd(); main && main->defaultSettingsForBESA) {
        m_scene.view.light1Position = {-0.5f, -0.5f, 0.5f};
        m_scene.view.light2Position = {-0.5f, -0.5f, -0.5f};
    }
}

CXZNOpenGLView::~CXZNOpenGLView()
{
    emit meshGoingAway(-1);   // first: the holders still read the whole view
    deleteMovieWindows();   // made again at the next use
    deleteFiducialsDialog();   // made again by the next view that asks
    if (!closingCX)
        deleteSceneOverviewOf(this);   // it lists this view's meshes
    m_scene.setEvents(nullptr);   // nothing redraws while the view goes
    // Both callbacks capture this view, so they are cleared before the meshes go: a redraw request
    // from the maps must not reach a view that is half destroyed.
    maps().refreshWindow = nullptr;
    maps().rebuildCurrentMesh = nullptr;
    // GL objects can be freed only while their context is current, so it stays current until both
    // the meshes and the renderer are gone.
    if (m_canvas)
        m_canvas->makeCurrent();
    m_scene.deleteAllMeshes(MeshesMayGo(m_scene));   // its window's close asked
    // Released by hand, since the automatic destruction of members would come after doneCurrent.
    m_renderer.reset();
    if (m_canvas)
        m_canvas->doneCurrent();
    // Another view may have linked itself to the same document since; its link must survive this
    // one's end.
    if (m_associatedDoc && m_associatedDoc->Linked3DView.data() == this) {
        m_associatedDoc->Has3DView = false;
        m_associatedDoc->Linked3DView = nullptr;
    }
}

void CXZNOpenGLView::setAssociatedDoc(CerebrixZnDoc* doc, QObject* sliceView)
{
    m_associatedDoc = doc;
    m_associatedSliceView = sliceView;
    maps().setDocument(doc);
    if (doc) {
        m_scene.render.volumeConvention = doc->RadiologicalConvention;
        // The document holds one linked view, so the last view to call this takes the link over.
        doc->Linked3DView = this;
        doc->Has3DView = true;
    }
}

CerebrixZnDoc* CXZNOpenGLView::associatedDoc() const
{
    return m_associatedDoc;
}

void CXZNOpenGLView::refreshWindow()
{
    if (!m_canvas)
        return;
    // At once, as the system expects after every change.
    if (m_canvas->isVisible() && m_canvas->context())
        m_canvas->repaint();
    else
        m_canvas->update();
}

void CXZNOpenGLView::setTitle()
{
    // Without a mesh the window is named after its project.
    QString name = QFileInfo(m_scene.currentFileName).fileName();
    if (name.isEmpty() && m_associatedDoc)
        name = m_associatedDoc->DocumentName;
    // A current file "/data/lh.srf" gives the title " lh.srf", with the leading blank.
    if (QWidget* window = parentWidget())
        window->setWindowTitle(QLatin1Char(' ') + name);
}

void CXZNOpenGLView::initVarsFromAssociatedDoc()
{
    if (!m_associatedDoc)
        return;
    // The halving comes before the conversion to float, so an odd integer dimension loses its
    // half: 255 gives 127. slotCreateMesh uses this centre for its sphere.
    m_scene.sceneCenterX = float(m_associatedDoc->dimX() / 2);
    m_scene.sceneCenterY = float(m_associatedDoc->dimY() / 2);
    m_scene.sceneCenterZ = float(m_associatedDoc->DimZ / 2);
}

void CXZNOpenGLView::setFocusSelf()
{
    if (QWidget* window = parentWidget()) {
        // The window is restored and focused first, so that the view ends up with the keyboard
        // focus.
        window->showNormal();
        window->setFocus(Qt::OtherFocusReason);
    }
    setFocus(Qt::OtherFocusReason);
}

void CXZNOpenGLView::toggleAnimationState()
{
    m_animation->toggle();
}

// ---- Mesh files ----

bool CXZNOpenGLView::slotLoadMesh(QString fileName)
{
    // An empty name is how the overload without arguments reaches the load command.
    if (fileName.isEmpty())
        return loadMeshCommand(m_scene);
    return m_scene.loadMesh(fileName);
}

bool CXZNOpenGLView::slotLoadMesh()
{
    return slotLoadMesh(QString());
}

bool CXZNOpenGLView::slotAddMesh()
{
    return addMeshCommand(m_scene);
}

void CXZNOpenGLView::slotSaveMesh()
{
    saveMeshCommand(m_scene, m_associatedDoc);
}

void CXZNOpenGLView::slotLoadViewingParams()
{
    loadViewingParamsCommand(m_scene);
}

void CXZNOpenGLView::slotSaveViewingParams()
{
    saveViewingParamsCommand(m_scene);
}

void CXZNOpenGLView::slotExportMeshAsDXF()
{
    exportMeshAsDXFCommand(m_scene);
}

void CXZNOpenGLView::slotExportMeshAsSTL()
{
    exportMeshAsSTLCommand(m_scene, m_scene.render.mirrorZ);
}

void CXZNOpenGLView::slotExportMeshAsVRML()
{
    const DialogWatch watch(this);   // the dialog ends when this view goes
    exportMeshAsVRMLCommand(m_scene, m_scene.render.mirrorZ, [&watch]() -> std::optional<VrmlColors> {
        const std::optional<VrmlColors> colors = askVrmlColors(cxznMainWnd());
        // Tested after the question, because the view can go while the dialog is open; the colours
        // chosen are then discarded. The lambda captures the watch alone and does not touch the
        // view.
        return watch.viewLetGo() ? std::nullopt : colors;
    });
}

// The leading :: picks the free function of the same name; without it the lookup would stop at
// this member, which takes no arguments.
void CXZNOpenGLView::spatialTransformationOfMeshes()
{
    ::spatialTransformationOfMeshes(m_scene, m_associatedDoc, this);
}

void CXZNOpenGLView::slotCreateMesh()
{
    // The flag works once: it is cleared before the dialog opens, so the next call builds the
    // sphere directly again.
    if (g_ShiftReleaseKey) {
        g_ShiftReleaseKey = false;
        slotCreateSurface();
        return;
    }
    // A sphere with the triangle choice "20480" and radius 140 about the scene centre, with no
    // dialog for these values.
    m_scene.createSurface(QStringLiteral("20480"), 140, m_scene.sceneCenterX, m_scene.sceneCenterY,
                          m_scene.sceneCenterZ, false);   // asks about the meshes it replaces
}

void CXZNOpenGLView::slotCreateSurface()
{
    // The document is dereferenced below, so a missing one has to end the command here.
    if (!m_associatedDoc) {
        showWarningMessageBox(QStringLiteral("There is no anatomical volume to reconstruct a surface from."));
        return;
    }
    const CerebrixZn* main = cxznMainWnd();
    // Without a main window the extended-neighbour box starts checked. This view may be gone when
    // the call returns, so nothing of it is used afterwards.
    runCreateMeshDialog(m_scene, *m_associatedDoc, main ? main->createMeshesWithExtendedNeighbors : true, this);
}

CXZNOpenGLView* viewOfScene(const SurfaceScene& scene)
{
    // Compares addresses: each view holds its own scene by value, so at most one can match. The
    // cost grows with the number of widgets in the application.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<CXZNOpenGLView*>(w); view && &view->scene() == &scene)
            return view;
    return nullptr;
}

CXZNOpenGLView* viewOfMesh(const SurfaceMesh* mesh)
{
    if (!mesh)
        return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* view = qobject_cast<CXZNOpenGLView*>(w)) {
            const auto& meshes = view->scene().meshes;
            // The mesh is placed by its address within the table and is not read. With three
            // meshes the addresses data() to data() + 2 match; an empty table matches nothing. A
            // pointer kept from before the table moved its storage is not found by this test.
            if (mesh >= meshes.data() && mesh < meshes.data() + meshes.size())
                return view;
        }
    return nullptr;
}
