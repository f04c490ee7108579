// The 3D view's fibres and tensor glyphs: the commands that forward to the
// scene's fibre store, the FBR slots, the tensor dialog, and the three
// drawing sections (selection spheres, glyphs, fibres as lines or tubes).
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "emeg/dipole_batches.h"
#include "emeg/dipole_tables.h"
#include "emeg/fibres/fbr_file.h"
#include "emeg/fibres/fiber_selection.h"
#include "emeg/fibres/fiber_store.h"
#include "emeg/fibres/tensor_visualization_dlg.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/scene/scene_animation.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/scene_renderer.h"
#include "ui_tensor_visualization_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/slice_view_globals.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

#include <GL/gl.h>

namespace {

// One display list, deleted with the context current (the renderer's life).
class GlList
{
public:
    GlList() = default;
    explicit GlList(GLuint id) : m_id(id) {}
    // Leaving 0 behind means that just one of the two objects deletes the list; a vector of lists
    // depends on this when it grows.
    GlList(GlList&& o) noexcept : m_id(std::exchange(o.m_id, 0)) {}
    GlList& operator=(GlList&& o) noexcept
    {
        // Without this test a self-assignment would delete the very list it is meant to keep.
        if (this != &o) {
            reset();
            m_id = std::exchange(o.m_id, 0);
        }
        return *this;
    }
    GlList(const GlList&) = delete;
    GlList& operator=(const GlList&) = delete;
    ~GlList() { reset(); }
    GLuint id() const { return m_id; }
    void reset()
    {
        // 0 means no list: a moved-from object holds it, and so does one made after glGenLists
        // failed.
        if (m_id)
            glDeleteLists(m_id, 1);
        m_id = 0;
    }

private:
    GLuint m_id = 0;
};

// Adapts two callables to the renderer's section interface, so that a section can be written as a
// pair of lambdas. The selecting pass is ruled out here, before the section's own condition is
// asked.
class FiberSection : public SceneRenderSection
{
public:
    FiberSection(SceneSectionSlot slot, std::function<bool(const SectionContext&)> wanted,
                 std::function<void(const SectionContext&)> draw)
        : m_slot(slot), m_wanted(std::move(wanted)), m_draw(std::move(draw))
    {
    }
    SceneSectionSlot slot() const override { return m_slot; }
    bool wanted(const SectionContext& c) const override { return !c.selecting && m_wanted(c); }
    void draw(const SectionContext& c) override { m_draw(c); }

private:
    SceneSectionSlot m_slot;
    std::function<bool(const SectionContext&)> m_wanted;
    std::function<void(const SectionContext&)> m_draw;
};

// Leaves lighting and face culling off. The sections that draw with it switch lighting on again
// when they are done.
void plainLineState(const ViewingParams& v)
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(v.polygonMode));
    glShadeModel(GLenum(v.shadeModel));
    glDisable(GL_CULL_FACE);
    glLineWidth(1.0f);
}

// Issues the batch vertex by vertex between the caller's glNewList and glEndList. The values are
// copied into the list, so drawing it later does not read the batch.
void compileTube(const FiberTubeBatch& b)
{
    for (const FiberTubeBatch::Primitive& p : b.primitives) {
        glBegin(p.kind == FiberTubeBatch::Kind::TriangleStrip ? GL_TRIANGLE_STRIP : GL_POLYGON);
        for (int k = p.first; k < p.first + p.count; ++k) {
            // The arrays hold three values per vertex, so vertex 5 starts at index 15.
            const size_t i = size_t(k) * 3;
            glColor3fv(&b.colors[i]);
            // Lighting takes the diffuse colour from the material unless colour tracking is on, so
            // the colour is given both ways.
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, std::array<float, 4>{b.colors[i], b.colors[i + 1],
                                                                             b.colors[i + 2], 1.0f}.data());
            glNormal3dv(&b.normals[i]);
            glVertex3dv(&b.positions[i]);
        }
        glEnd();
    }
}

// The glyph settings of the view: slices of the current mesh, else its own.
TensorGlyphParams glyphParams(const SurfaceScene& scene, const FiberStore& store, bool mirrorZ)
{
    TensorGlyphParams p;
    p.faThreshold = store.tensorFAThreshold;
    p.nearSlicesOnly = store.tensorNearSlicesOnly;
    p.sliceDistance = store.tensorSliceDistance;
    p.origin = store.fibersOrigin;
    p.mirrorZ = mirrorZ;
    if (scene.currentMesh >= 0) {
        const SurfaceMesh& m = scene.meshes[size_t(scene.currentMesh)];
        p.sagShown = m.sagSliceShown, p.corShown = m.corSliceShown, p.traShown = m.traSliceShown;
        p.sagPos = m.sagSlicePos, p.corPos = m.corSlicePos, p.traPos = m.traSlicePos;
    } else {
        const ViewSlicePlanes& s = scene.render.slices;
        p.sagShown = s.sagSliceShown, p.corShown = s.corSliceShown, p.traShown = s.traSliceShown;
        p.sagPos = s.sagSlicePos, p.corPos = s.corSlicePos, p.traPos = s.traSlicePos;
    }
    return p;
}

}  // namespace

FiberStore& CXZNOpenGLView::fibers()
{
    return FiberStore::of(m_scene);
}

void CXZNOpenGLView::initFiberVariables()
{
    ::initFiberVariables(fibers());
}

// Asks about unsaved tracked fibres first, unlike the free function of the same name. False means
// the user kept them and nothing was emptied.
bool CXZNOpenGLView::freeFibers()
{
    return replaceFibers(m_scene, {});
}

void CXZNOpenGLView::addTrackedFiber(QVector<Point3D> forwardPoints, QVector<Point3D> backwardPoints,
                                     QVector<ColorRGB> forwardColors, QVector<ColorRGB> backwardColors)
{
    ::addTrackedFiber(fibers(), forwardPoints, backwardPoints, forwardColors, backwardColors);
}

// The file is read into a local record before the store is touched, so a failed read or a refused
// replacement leaves the present fibres, origin and coordinate type as they were.
bool CXZNOpenGLView::loadFibers(QString fileName)
{
    FbrFileRecord rec;
    QString why;
    if (!readFbrFile(fileName, rec, why)) {
        // An empty reason is reported as a file that could not be opened, any other as content
        // that could not be read.
        if (why.isEmpty())
            showWarningMessageBox(QStringLiteral("WARNING: Can not open fiber (.FBR) file: %1").arg(fileName));
        else
            showWarningMessageBox(QStringLiteral("ERROR: The fiber (.FBR) file %1 can not be read: %2")
                                      .arg(fileName, why));
        return false;
    }
    if (!replaceFibers(m_scene, std::move(rec.groups)))
        return false;
    FiberStore& store = fibers();
    store.fiberCoordsType = rec.coordsType;
    // A file without an origin leaves the store's present one in force.
    if (rec.origin)
        store.fibersOrigin = *rec.origin;
    DipoleTables::of(m_scene).headCoordinateSystemDefined = false;
    // The origin goes into the drawn positions, so the caches must be dropped after it has been
    // set.
    store.invalidate();
    store.fibersVisible = true;
    return true;
}

bool CXZNOpenGLView::saveFibers(QString fileName)
{
    const FiberStore& store = fibers();
    QString why;
    if (!writeFbrFile(fileName, store.fiberGroups, store.fiberCoordsType, store.fibersOrigin, why)) {
        showWarningMessageBox(QStringLiteral("WARNING: Can not open fiber (.FBR) file: %1\n%2").arg(fileName, why));
        return false;
    }
    // Cleared only after a successful write; after a failure the fibres still bring up the
    // question before they are replaced.
    fibers().trackedUnsaved = false;
    return true;
}

void CXZNOpenGLView::slotLoadFibers()
{
    const QString name =
        chooseOpenFileName(this, QStringLiteral("Open FBR File"), getCurrentDir(), QStringLiteral("Fiber files (*.fbr)"));
    if (name.isEmpty())
        return;
    loadFibers(name);
    refreshWindow();
}

void CXZNOpenGLView::slotSaveFibers()
{
    if (fibers().nrOfFiberGroups() == 0) {
        showInfoMessageBox(QStringLiteral("INFO: No fibers available!"));
        return;
    }
    enteringModalDlg();
    QString name =
        chooseSaveFileName(this, QStringLiteral("Save FBR File"), getCurrentDir(), QStringLiteral("Fiber files (*.fbr)"));
    // Comes before the test for a cancelled dialog, so that the entering call is matched on both
    // paths.
    leavingModalDlg();
    if (name.isEmpty())
        return;
    // The comparison ignores case and looks at the last suffix only: "a.FBR" stays as it is,
    // "a.v2" becomes "a.v2.fbr".
    if (QFileInfo(name).suffix().toLower() != QLatin1String("fbr"))
        name += QStringLiteral(".fbr");
    saveFibers(name);
}

void CXZNOpenGLView::applyROIFiberSelection()
{
    ::applyROIFiberSelection(fibers());
}

void CXZNOpenGLView::selectFibersFromVoxel(int x, int y, int z)
{
    ::selectFibersFromVoxel(fibers(), x, y, z);
    refreshWindow();
}

// Takes translation, rotation in degrees and scale, and applies them in the scene's rotation
// order. It neither drops the caches nor redraws, so the caller has to invalidate the store before
// the moved points can show.
void CXZNOpenGLView::applySpatialTransformationToFibers(float tx, float ty, float tz, float rx, float ry, float rz,
                                                        float sx, float sy, float sz, bool backward)
{
    const FiberTransformation t{{tx, ty, tz}, {rx, ry, rz}, {sx, sy, sz}};
    (void)::applySpatialTransformationToFibers(fibers(), t, m_scene.rotationOrder, backward);
}

// Burns the visible groups into the document's VOI overlay and registers each as a VOI. The target
// points straight into the overlay and the VOI list's colour tables, so the projection changes
// them in place; nothing happens without a document and a main window.
void CXZNOpenGLView::projectFibersIntoVMR()
{
    CerebrixZnDoc* doc = m_associatedDoc;
    CerebrixZn* main = cxznMainWnd();
    if (!doc || !main)
        return;
    VoiList& vois = main->voiList;
    FiberProjectionTarget target;
    target.overlay = &doc->overlayForVOIs();
    target.dimX = doc->dimX();
    target.dimY = doc->dimY();
    target.dimZ = doc->DimZ;
    target.nrOfVOIs = vois.nrOfVOIs;
    target.red = &vois.overlayColorsR;
    target.green = &vois.overlayColorsG;
    target.blue = &vois.overlayColorsB;
    target.defineVOI = [main, doc, &vois](const QString& name, int marker) {
        // Success is read from the growth of the list: from 4 to 5 VOIs gives index 4, an
        // unchanged count gives -1.
        const int before = vois.nrOfVOIs;
        main->defineVOI(doc, name, true, marker, false, nullptr, false, -1);
        return vois.nrOfVOIs > before ? vois.nrOfVOIs - 1 : -1;
    };
    const std::vector<int> made = projectFibersIntoVolume(fibers().fiberGroups, target);
    auto* slice = qobject_cast<CerebrixZnView*>(doc->View.data());
    for (int voi : made) {
        int r = 0, g = 0, b = 0;
        if (slice && voi < vois.voiNames.size())
            slice->addVOIToVMROverlay(vois.voiNames[voi], r, g, b);
    }
    // The overlay is switched on even when no VOI was made; only the redraw needs a slice view.
    doc->showVOIOverlay = true;
    if (slice)
        slice->slotDocumentChangedUpdate();
}

// One dialog is kept at the main window. If it exists it is just shown again, and the centring and
// set-up below are left out.
void CXZNOpenGLView::callVisualizeTensorsDlg()
{
    CerebrixZn* main = cxznMainWnd();
    if (main && main->tensorVisualizationDlg) {
        main->tensorVisualizationDlg->show();
        return;
    }
    centreSceneOnTensors();
    auto* dlg = new TensorVisualizationDlg(this);
    if (main)
        main->tensorVisualizationDlg = dlg;
    dlg->setView(this);
    Ui::TensorVisualizationDlg& u = dlg->form();
    dlg->showCurrentMesh();
    m_scene.view.perspectiveProjection = true;
    u.PerspectiveViewingOp->setChecked(true);
    dlg->switchPerspectiveViewing();
    FiberStore& store = fibers();
    store.tensorsVisible = true;
    u.ShowTensorsOp->setChecked(true);
    // The fields are filled from the store, so the dialog opens with the values the glyphs are
    // drawn with.
    u.FAThresholdSpBx->setValue(double(store.tensorFAThreshold));
    u.ShowOnlyCloseToSliceOp->setChecked(store.tensorNearSlicesOnly);
    u.DistanceToSliceSpBx->setValue(double(store.tensorSliceDistance));
    // Must come before the placement, which depends on the dialog's final width.
    dlg->adjustSize();
    // Right edge on the 3D window's right edge, 26 pixels below its top.
    QWidget* frame = window() && parentWidget() ? parentWidget() : this;
    QPoint topRight = frame->mapToGlobal(QPoint(frame->width(), 0));
    // With the top right corner at (1600, 100) and a dialog 300 pixels wide this gives x = 1300
    // and y = 126.
    int x = topRight.x() - dlg->frameGeometry().width(), y = std::max(0, topRight.y() + 26);
    // Keeps the right edge on the primary screen: if that ends at 1535, the x of 1300 becomes
    // 1235.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        x = std::min(x, screen->availableGeometry().right() - dlg->frameGeometry().width());
    dlg->move(std::max(0, x), y);
    dlg->show();
    refreshWindow();
}

void CXZNOpenGLView::centreSceneOnTensors()
{
    // A diffusion project's 3D window holds no mesh: its tensors lie in the
    // project's own grid, so the scene turns about their centre, not about
    // the middle of an anatomical volume.
    const CerebrixZnDoc* doc = associatedDoc();
    // Once a mesh or a fibre group is present the origin is left alone, because fibres are drawn
    // relative to it and would shift.
    if (!doc || !doc->tensorVolume || !isDocumentKind(doc->TypeExtension, DocumentKind::DMR) || m_scene.meshCount > 0 ||
        fibers().nrOfFiberGroups() > 0)
        return;
    fibers().fibersOrigin = tensorVolumeCentre(*doc->tensorVolume);
    // The glyphs were built with the old origin. The fibre caches need no such step, as there are
    // no groups at this point.
    fibers().tensorLinesValid = false;
    m_scene.sceneCenterX = fibers().fibersOrigin[0];
    m_scene.sceneCenterY = fibers().fibersOrigin[1];
    m_scene.sceneCenterZ = fibers().fibersOrigin[2];
    setTitle();
}

// Resets the fibre settings, then registers the sections for the selection sphere, the tensor
// glyphs and the fibres. Each section decides from the store whether it is wanted and builds its
// geometry when drawn, so commands only have to change the store and drop a flag. The lambdas hold
// references and plain pointers to store, view, scene and renderer, which must therefore outlive
// the sections.
void CXZNOpenGLView::installFiberSections()
{
    FiberStore& store = fibers();
    // Assigns into the same store object, so the reference above stays valid; groups already
    // loaded are kept.
    initFiberVariables();
    CXZNOpenGLView* view = this;
    const SurfaceScene* scene = &m_scene;
    SceneRenderer* renderer = m_renderer.get();

    // The selection spheres, translucent in their colour.
    auto sphere = std::make_shared<DipoleSphere>(2);
    // The unit ball is shared between draws and scaled to the radius each time. One sphere is
    // drawn, however large the positive count is.
    m_renderer->addSection(std::make_unique<FiberSection>(
        SceneSectionSlot::FiberSelection, [&store](const SectionContext&) { return store.nrOfFiberROIs > 0; },
        [&store, sphere](const SectionContext& c) {
            const FiberROI& roi = store.fiberROI;
            // The centre is in the fibres' coordinates and has to be converted with the current
            // origin and mirroring before it can serve as a translation.
            const auto p = fiberDrawingPosition(roi.center[0], roi.center[1], roi.center[2], store.fibersOrigin,
                                                c.mirrorZ);
            const TriangleBatch ball = sphere->scaled(roi.radius);
            // Bytes become fractions of 1, with alpha fixed at one half: (255, 51, 0) gives (1,
            // 0.2, 0, 0.5).
            const float rgba[4] = {float(roi.color[0]) / 255.f, float(roi.color[1]) / 255.f,
                                   float(roi.color[2]) / 255.f, 0.5f};
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glColor4fv(rgba);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
            glPushMatrix();
            glTranslatef(p[0], p[1], p[2]);
            glBegin(GL_TRIANGLES);
            for (int k = 0; k < ball.vertexCount(); ++k) {
                glNormal3fv(&ball.normals[size_t(k) * 3]);
                glVertex3fv(&ball.positions[size_t(k) * 3]);
            }
            glEnd();
            glPopMatrix();
            // Blending is switched off again so that it does not carry over into what is drawn
            // next.
            glDisable(GL_BLEND);
        }));

    // Tensor glyphs, rebuilt while invalid (or while the last build was empty).
    m_renderer->addSection(std::make_unique<FiberSection>(
        SceneSectionSlot::Tensors,
        [&store, view](const SectionContext&) {
            const CerebrixZnDoc* doc = view->associatedDoc();
            return store.tensorsVisible && doc && doc->tensorVolume;
        },
        [&store, view, scene](const SectionContext& c) {
            // Relies on the section's condition having found the document and its tensor volume;
            // both are used below without a test.
            const CerebrixZnDoc* doc = view->associatedDoc();
            plainLineState(scene->view);
            if (!store.tensorLinesValid || store.tensorLineCount() == 0) {
                store.tensorGlyphs = buildTensorGlyphs(*doc->tensorVolume, doc->gradientToAnatomyMatrix,
                                                       glyphParams(*scene, store, c.mirrorZ));
                store.tensorLinesValid = true;
            }
            if (store.tensorLineCount() > 0) {
                glEnableClientState(GL_VERTEX_ARRAY);
                glEnableClientState(GL_COLOR_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, store.tensorGlyphs.vertices.data());
                glColorPointer(3, GL_UNSIGNED_BYTE, 0, store.tensorGlyphs.colors.data());
                // Each line has two end points, so 10 lines draw 20 vertices.
                glDrawArrays(GL_LINES, 0, GLsizei(2 * store.tensorLineCount()));
                glDisableClientState(GL_COLOR_ARRAY);
                glDisableClientState(GL_VERTEX_ARRAY);
            }
            glEnable(GL_LIGHTING);
        }));

    // Fibres as line strips or lit tubes (one display list per group).
    struct TubeLists
    {
        std::vector<GlList> lists;
        // The largest unsigned value differs from the store's low starting numbers, so the first
        // draw compiles the lists.
        unsigned generation = ~0u;
    };
    // std::function needs a copyable callable, and the lists can only be moved, hence the shared
    // pointer. Once this method returns, the section's lambda alone holds it, so the lists are
    // deleted together with the section.
    auto tubeLists = std::make_shared<TubeLists>();
    m_renderer->addSection(std::make_unique<FiberSection>(
        SceneSectionSlot::Fibers,
        [&store](const SectionContext&) { return store.fibersVisible && store.nrOfFiberGroups() > 0; },
        [&store, view, scene, renderer, tubeLists](const SectionContext& c) {
            const ViewingParams& v = scene->view;
            // Mode 1 draws lines and returns; any other value goes on to the tubes.
            if (store.fiberDisplayMode == 1) {
                if (!store.fiberLinesValid) {
                    store.lines = buildFiberLines(store.fiberGroups, store.fibersOrigin, store.fiberColorMode, c.mirrorZ);
                    store.fiberLinesValid = true;
                }
                plainLineState(v);
                glEnableClientState(GL_VERTEX_ARRAY);
                glEnableClientState(GL_COLOR_ARRAY);
                glVertexPointer(3, GL_FLOAT, 0, store.lines.vertices.data());
                glColorPointer(3, GL_UNSIGNED_BYTE, 0, store.lines.colors.data());
                // Visibility is tested at drawing time, so hiding or showing a group needs no
                // rebuild. The index test skips strips whose group is no longer there.
                for (const FiberLineBatch::Strip& s : store.lines.strips)
                    if (size_t(s.group) < store.fiberGroups.size() && store.fiberGroups[size_t(s.group)].visible)
                        glDrawArrays(GL_LINE_STRIP, s.first, s.count);
                glDisableClientState(GL_COLOR_ARRAY);
                glDisableClientState(GL_VERTEX_ARRAY);
                glEnable(GL_LIGHTING);
                return;
            }
            // The flag covers changed fibres or display settings. The number covers a store that
            // was freed or reset, which raises it: the lists live outside the store, and
            // freeFibers does not touch the flag.
            if (!store.fiberTubesValid || tubeLists->generation != store.tubeGeneration) {
                store.tubes = buildFiberTubes(store.fiberGroups, store.fibersOrigin, store.fiberColorMode, c.mirrorZ,
                                              view->animation().running());
                // Deletes the old lists before new ones are generated.
                tubeLists->lists.clear();
                for (const FiberTubeBatch& b : store.tubes) {
                    GlList list(glGenLists(1));
                    if (list.id()) {
                        glNewList(list.id(), GL_COMPILE);
                        compileTube(b);
                        glEndList();
                    }
                    // Added even when no list could be generated, so that lists[g] goes on
                    // belonging to group g; the drawing loop skips an id of 0.
                    tubeLists->lists.push_back(std::move(list));
                }
                store.fiberTubesValid = true;
                // Remembers which state of the store the lists stand for; the next draw compares
                // against it.
                tubeLists->generation = store.tubeGeneration;
            }
            renderer->setLights(2);
            glPolygonMode(GL_FRONT_AND_BACK, GLenum(v.polygonMode));
            glShadeModel(GLenum(v.shadeModel));
            glDisable(GL_CULL_FACE);
            for (size_t g = 0; g < tubeLists->lists.size() && g < store.fiberGroups.size(); ++g)
                if (store.fiberGroups[g].visible && tubeLists->lists[g].id())
                    glCallList(tubeLists->lists[g].id());
            // The tubes are drawn with both faces; afterwards culling is set as the view's
            // parameters ask, for whatever is drawn next.
            if (v.cullBackFaces) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            } else {
                glDisable(GL_CULL_FACE);
            }
            renderer->setLights(1);
        }));

    // The hook is global and captures no view. It finds the one linked to the document it is
    // given, so installing it again from another view changes nothing, and a document without a 3D
    // view is ignored.
    g_SliceViewHooks.selectFibersFromVoxel = [](QObject* document, int x, int y, int z) {
        auto* doc = qobject_cast<CerebrixZnDoc*>(document);
        if (CXZNOpenGLView* linked = doc && doc->Has3DView ? openGLViewOf(doc->Linked3DView.data()) : nullptr)
            linked->selectFibersFromVoxel(x, y, z);
    };
}
