// The 3D view's dipoles, unfolding vectors and head fiducials: the commands
// that forward to the scene's dipole tables, the exchange with the
// source-analysis program, and the three drawing sections (dipoles, vectors,
// fiducial markers).
#include "surface/view/cxzn_opengl_view.h"

#include "app/cerebrix_zn.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/besa_files.h"
#include "emeg/dipole_batches.h"
#include "emeg/dipole_geometry.h"
#include "emeg/dipole_tables.h"
#include "emeg/fiducials_dlg.h"
#include "emeg/send_cluster_to_besa_dlg.h"
#include "emeg/vector_dipole_properties_dlg.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/scene/scene_planner.h"
#include "foundation/dialog_watch.h"
#include "surface/view/scene_renderer.h"
#include "views/slice/besa_seed.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <GL/gl.h>

#include <new>

namespace {

bool userHasBESA()
{
    return QSettings().value(QStringLiteral("UserHasBESA"), false).toBool();
}

// Whether positions of the source-analysis program can be carried into mesh
// coordinates: that needs a fitted head transformation, which nothing computes yet.
bool headTransformationFitted(const DipoleTables&)
{
    return false;
}

// Unknown versions are reported as information, failures as warnings. A failure with an empty
// reason shows nothing, and so does a successful read, so callers may pass their result on
// unchecked.
void reportRead(DipoleFileRead result, const QString& why)
{
    if (result == DipoleFileRead::UnknownVersion)
        showInfoMessageBox(why);
    else if (result == DipoleFileRead::Failed && !why.isEmpty())
        showWarningMessageBox(why);
}

// The arrays hold three floats per vertex, so vertex 2 takes elements 6 to 8. The normal has to be
// set first, because glVertex3fv uses the normal that is current when it is called.
void drawTriangles(const TriangleBatch& b)
{
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < b.vertexCount(); ++k) {
        glNormal3fv(&b.normals[size_t(k) * 3]);
        glVertex3fv(&b.positions[size_t(k) * 3]);
    }
    glEnd();
}

// Each quad strip gets its own glBegin/glEnd pair, since a shared pair would join the end of one
// strip to the start of the next. The cap comes after the last glEnd because drawTriangles opens a
// pair of its own and pairs must not nest.
void drawCylinder(const CylinderBatch& c)
{
    for (const TriangleBatch& strip : c.quadStrips) {
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k < strip.vertexCount(); ++k) {
            glNormal3fv(&strip.normals[size_t(k) * 3]);
            glVertex3fv(&strip.positions[size_t(k) * 3]);
        }
        glEnd();
    }
    drawTriangles(c.cap);
}

// The record's colour as the current colour (colour tracking) or as material.
void useRecordColor(const DipoleRecord& d, GLenum material)
{
    // Colour parts from 0 to 255 become 0 to 1, so 51 gives 0.2; alpha is fixed at 1, opaque.
    const float rgba[4] = {float(d.red) / 255.f, float(d.green) / 255.f, float(d.blue) / 255.f, 1.f};
    if (g_SurfModuleColorTracking)
        glColor4fv(rgba);
    else
        glMaterialfv(GL_FRONT_AND_BACK, material, rgba);
}

// Takes the polygon and shading modes from the view and turns culling off, so that triangles show
// whichever way they are wound. DipoleSection::draw pairs this with restoreCullingOf.
void pointState(const ViewingParams& v)
{
    glPolygonMode(GL_FRONT_AND_BACK, GLenum(v.polygonMode));
    glShadeModel(GLenum(v.shadeModel));
    glDisable(GL_CULL_FACE);
    glLineWidth(1.0f);
}

void restoreCullingOf(const ViewingParams& v)
{
    glLineWidth(1.0f);
    if (v.cullBackFaces) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

// Spheres (and sticks along their orientation) of a table; dipoles follow
// their attached vertex of the current mesh.
void drawRecords(const std::vector<DipoleRecord>& records, const SurfaceMesh* attachTo, bool mirrorZ,
                 const DipoleSphere& sphere)
{
    for (const DipoleRecord& d : records) {
        C3dVector p = d.position, o = d.orientation;
        // The stored index is checked against the current mesh, which may have fewer vertices than
        // the index expects. If it does not fit, or no mesh is passed, the record's own position
        // is used. Vertex coordinates are taken relative to the mesh centre: x 140 with centre 128
        // draws at 12.
        if (attachTo && d.nearestVertex >= 0 && d.nearestVertex < attachTo->nrOfVertices) {
            const size_t v = size_t(d.nearestVertex);
            p = C3dVector(attachTo->vertexX[v] - attachTo->centerX, attachTo->vertexY[v] - attachTo->centerY,
                          attachTo->vertexZ[v] - attachTo->centerZ);
        }
        useRecordColor(d, GL_AMBIENT_AND_DIFFUSE);
        glPushMatrix();
        // An attached dipole is already relative to the mesh centre here, so the mirror plane runs
        // through that centre. The orientation is flipped along with the position, or the stick
        // would not match the mirrored scene.
        if (mirrorZ) {
            p.z = -p.z;
            o.z = -o.z;
        }
        glTranslatef(p.x, p.y, p.z);
        drawTriangles(sphere.scaled(d.size));
        // A zero orientation has no direction to turn to, so such a record is drawn as a sphere
        // alone.
        if (o.x != 0.f || o.y != 0.f || o.z != 0.f) {
            // The inner matrix keeps the turn from the z axis onto the orientation inside this
            // record's translation. No rotation is issued when orientZOnto reports that none is
            // needed.
            const AxisRotation r = orientZOnto({o.x, o.y, o.z});
            glPushMatrix();
            if (r.rotate)
                glRotatef(r.angle, r.axis[0], r.axis[1], r.axis[2]);
            // The stick scales with the sphere: size 3 passes 1, 1 and 9.
            drawCylinder(dipoleCylinder(d.size / 3.0, d.size / 3.0, d.size * 3.0, 20, 10, true));
            glPopMatrix();
        }
        glPopMatrix();
    }
}

// Draws one of three marker groups, chosen by its slot. It keeps a reference to the tables, not a
// copy: edits show at the next draw, and the tables must outlive the section. The sphere is shared
// between the sections.
class DipoleSection : public SceneRenderSection
{
public:
    DipoleSection(SceneSectionSlot slot, DipoleTables& tables, std::shared_ptr<const DipoleSphere> sphere)
        : m_slot(slot), m_tables(tables), m_sphere(std::move(sphere))
    {
    }
    SceneSectionSlot slot() const override { return m_slot; }
    bool wanted(const SectionContext& c) const override
    {
        // Nothing is drawn in a selection pass, so that markers do not cover the surface point
        // being picked.
        if (c.selecting)
            return false;
        switch (m_slot) {
        case SceneSectionSlot::Dipoles:
            return m_tables.showDipoles && !m_tables.dipoles.empty();
        case SceneSectionSlot::UnfoldingVectors:
            return c.state->showUnfoldingVectors && !m_tables.unfoldingVectors.empty();
        default:
            // Besides the display switch, at least one of the three fiducials must be defined;
            // drawFiducials then skips the undefined ones.
            return m_tables.fiducials.showMarkers > 0 &&
                   (m_tables.fiducials.isDefined(Fiducial::Nasion) ||
                    m_tables.fiducials.isDefined(Fiducial::LeftPreauricular) ||
                    m_tables.fiducials.isDefined(Fiducial::RightPreauricular));
        }
    }
    void draw(const SectionContext& c) override
    {
        const ViewingParams& v = c.scene->view;
        const SurfaceMesh* mesh = c.scene->currentMesh >= 0 ? &c.scene->meshes[size_t(c.scene->currentMesh)] : nullptr;
        pointState(v);
        // Dipoles get the mesh so that they can follow their attached vertex; unfolding vectors
        // get null and stay at their recorded positions.
        if (m_slot == SceneSectionSlot::Dipoles)
            drawRecords(m_tables.dipoles, mesh, c.mirrorZ, *m_sphere);
        else if (m_slot == SceneSectionSlot::UnfoldingVectors)
            drawRecords(m_tables.unfoldingVectors, nullptr, c.mirrorZ, *m_sphere);
        else
            drawFiducials(mesh, c.mirrorZ);
        restoreCullingOf(v);
    }

private:
    void drawFiducials(const SurfaceMesh* mesh, bool mirrorZ)
    {
        const HeadFiducials& f = m_tables.fiducials;
        // Marker positions are not centred and are shifted here to the mesh's centre. Without a
        // mesh 128 is subtracted on each axis, so x 140 is drawn at 12.
        const C3dVector centre = mesh ? C3dVector(mesh->centerX, mesh->centerY, mesh->centerZ)
                                      : C3dVector(128.f, 128.f, 128.f);
        for (Fiducial which : {Fiducial::Nasion, Fiducial::LeftPreauricular, Fiducial::RightPreauricular}) {
            if (!f.isDefined(which))
                continue;
            const DipoleRecord& m = f.markers()[size_t(which)];
            C3dVector q(m.position.x - centre.x, m.position.y - centre.y, m.position.z - centre.z);
            if (mirrorZ)
                q.z = -q.z;
            useRecordColor(m, GL_DIFFUSE);
            glPushMatrix();
            glTranslatef(q.x, q.y, q.z);
            drawTriangles(m_sphere->scaled(m.size));
            glPopMatrix();
        }
    }

    SceneSectionSlot m_slot;
    DipoleTables& m_tables;
    std::shared_ptr<const DipoleSphere> m_sphere;
};

}  // namespace

DipoleTables& CXZNOpenGLView::dipoleTables()
{
    return DipoleTables::of(m_scene);
}

// Adds one section per slot, with one sphere between them, and hooks up the mouse and step
// callbacks. Calling it again on the same renderer would add the sections a second time. The
// callbacks capture this and must not be called once the view is gone.
void CXZNOpenGLView::installDipoleSections()
{
    DipoleTables& tables = dipoleTables();
    auto sphere = std::make_shared<const DipoleSphere>(2);
    for (SceneSectionSlot slot :
         {SceneSectionSlot::Dipoles, SceneSectionSlot::UnfoldingVectors, SceneSectionSlot::Fiducials})
        m_renderer->addSection(std::make_unique<DipoleSection>(slot, tables, sphere));
    m_input->pickFiducial = [this] { return pickFiducialAtMouse(); };
    m_input->stepDipole = [this](int step) { stepActiveDipole(step); };
}

void CXZNOpenGLView::deleteFiducialsDialog()
{
    if (CerebrixZn* main = cxznMainWnd())
        delete main->fiducialsDlg.data();
}

// ---- Tables and their files ----

bool CXZNOpenGLView::readDipoleFile(const QString& fileName, const QByteArray* buffer)
{
    QString why;
    const DipoleFileRead r = dipoleTables().read(DipoleFileKind::Dipoles, fileName, buffer, why);
    if (r != DipoleFileRead::Read) {
        reportRead(r, why);
        return false;
    }
    // Reached after a successful read: the slices move to the active dipole, then the balls are
    // painted. A failed read has returned before either is touched.
    setSliceAtActiveDipole();
    prepareDipolesForVMR();
    return true;
}

bool CXZNOpenGLView::writeDipoleFile(const QString& fileName, QByteArray* buffer)
{
    QString why;
    if (dipoleTables().write(DipoleFileKind::Dipoles, fileName, buffer, why))
        return true;
    showWarningMessageBox(why);
    return false;
}

bool CXZNOpenGLView::readUnfoldingVectorFile(const QString& fileName, const QByteArray* buffer)
{
    QString why;
    const DipoleFileRead r = dipoleTables().read(DipoleFileKind::UnfoldingVectors, fileName, buffer, why);
    reportRead(r, why);
    return r == DipoleFileRead::Read;
}

bool CXZNOpenGLView::writeUnfoldingVectorFile(const QString& fileName, QByteArray* buffer)
{
    QString why;
    if (dipoleTables().write(DipoleFileKind::UnfoldingVectors, fileName, buffer, why))
        return true;
    showWarningMessageBox(why);
    return false;
}

void CXZNOpenGLView::removeDipoles()
{
    dipoleTables().removeDipoles();
    refreshWindow();
}

void CXZNOpenGLView::removeUnfoldingDipoles()
{
    dipoleTables().removeUnfoldingVectors();
}

void CXZNOpenGLView::findClosestVerticesForDipoles()
{
    dipoleTables().attachDipoles();
}

// Paints the dipoles as coloured balls into the document's VOI overlay for the slice view. It
// needs a current mesh, whose centre is passed to the painting, and a document, which gives the
// volume's size; lacking either it returns without a message.
void CXZNOpenGLView::prepareDipolesForVMR()
{
    CerebrixZnDoc* doc = m_associatedDoc;
    if (!m_scene.current() || !doc)
        return;
    const SurfaceMesh& mesh = *m_scene.current();
    // Negative dimensions are raised to 0 before the cast, since a negative int would turn into a
    // huge size_t. A volume of 256 x 256 x 256 needs 16777216 entries.
    const size_t voxels = size_t(std::max(doc->dimX(), 0)) * size_t(std::max(doc->dimY(), 0)) *
                          size_t(std::max(doc->DimZ, 0));
    // An overlay that already has the right size keeps its contents and the balls are painted over
    // them; otherwise it is filled afresh with 255.
    if (doc->voiOverlay.size() != voxels) {
        try {
            doc->voiOverlay.assign(voxels, 255);
        } catch (const std::bad_alloc&) {
            doc->voiOverlay.clear();
            showCriticalErrorMessageBox(QStringLiteral("Insufficient memory for displaying marked regions in slice view!"));
            return;
        }
    }
    const std::vector<DipoleRecord>& dipoles = dipoleTables().dipoles;
    const int painted = paintDipoleBalls(dipoles, C3dVector(mesh.centerX, mesh.centerY, mesh.centerZ), doc->dimX(),
                                         doc->dimY(), doc->DimZ, doc->voiOverlay.data());
    // The balls' labels take the dipoles' colours; the VOIs keep theirs.
    doc->overlayLabelColors.clear();
    // Entry i takes the colour of dipole i, for as many balls as were painted: with two painted
    // out of five dipoles, two colours are added.
    for (int i = 0; i < painted; ++i)
        doc->overlayLabelColors.push_back({std::uint8_t(dipoles[size_t(i)].red), std::uint8_t(dipoles[size_t(i)].green),
                                           std::uint8_t(dipoles[size_t(i)].blue)});
    doc->showVOIOverlay = true;
    if (auto* slice = qobject_cast<CerebrixZnView*>(doc->View.data()))
        slice->slotDocumentChangedUpdate();
}

// Replaces the whole vector table and sets the flag that DipoleSection::wanted tests for vectors.
// The paint and regionVectors used here are what runVectorDipolePropertiesDlg writes back on OK,
// so edited directions and colours are passed into the next computation.
void CXZNOpenGLView::computeUnfoldingVectors()
{
    const SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    dipoleTables().unfoldingVectors = unfoldingVectorsFromPaint(*mesh, m_scene.paint, m_scene.morphing.regionVectors);
    m_scene.render.showUnfoldingVectors = true;
}

void CXZNOpenGLView::setSliceAtActiveDipole()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    const CerebrixZn* main = cxznMainWnd();
    const bool switchView = main && main->switchToDefaultOrthoViewAfterBESACall;
    const DipoleSlicePlacement placed = placeSlicesAtActiveDipole(*mesh, dipoleTables().dipoles, switchView, m_scene.view);
    if (!placed.placed)
        return;
    m_scene.updateCurrentMesh();
    if (CerebrixZnDoc* doc = m_associatedDoc) {
        doc->CrossX = float(placed.cross[0]);
        doc->CrossY = float(placed.cross[1]);
        doc->CrossZ = float(placed.cross[2]);
        if (auto* slice = qobject_cast<CerebrixZnView*>(doc->View.data()))
            slice->slotDocumentChangedUpdate();
    }
}

void CXZNOpenGLView::stepActiveDipole(int step)
{
    std::vector<DipoleRecord>& dipoles = dipoleTables().dipoles;
    const int active = dipoleTables().activeDipole();
    if (active < 0)
        return;
    const int n = int(dipoles.size());
    // The old mark is cleared before the new one is set: with a single dipole both are the same
    // record, and the reverse order would leave none active.
    dipoles[size_t(active)].flags = 0;
    // The double modulo keeps the index in range for negative steps: with 3 dipoles, stepping from
    // 0 by -1 gives -1 % 3 = -1, plus 3 is 2, and 2 % 3 stays 2, the last dipole.
    dipoles[size_t(((active + step) % n + n) % n)].flags = kDipoleActiveFlag;
    setSliceAtActiveDipole();
    updateCurrentMesh();
}

void CXZNOpenGLView::callDipolePropertiesDlg()
{
    runVectorDipolePropertiesDlg(*this, false);
}

void CXZNOpenGLView::callUnfoldingVectorPropertiesDlg()
{
    runVectorDipolePropertiesDlg(*this, true);
}

// ---- Exchange with the source-analysis program ----

bool CXZNOpenGLView::readBESADipoleFile(const QString& fileName)
{
    std::vector<DipoleRecord> read;
    QString why;
    if (!readBesaDipoleFile(fileName, read, why)) {
        showWarningMessageBox(why);
        return false;
    }
    DipoleTables& t = dipoleTables();
    // The table is replaced after a successful read, so a bad file leaves the earlier dipoles in
    // place. Without a mesh the function then returns false although the new records are already
    // stored.
    t.dipoles = std::move(read);
    if (!m_scene.current())
        return false;
    // Without a fitted head transformation the positions stay as read.
    t.attachDipoles();
    setSliceAtActiveDipole();
    prepareDipolesForVMR();
    return true;
}

void CXZNOpenGLView::loadDipoleModel()
{
    QString filter = QStringLiteral("Dipole models (*.dpl);;BESA dipole models (*.bsa);;BESA dipole models (*.fsa)");
    if (userHasBESA()) {
        if (!headTransformationFitted(dipoleTables())) {
            showInfoMessageBox(QStringLiteral("INFO - Please load an .sfh file with fitted surface points prior to "
                                              "loading BESA multiple dipole models."));
            return;
        }
        filter = QStringLiteral("BESA dipole models (*.bsa);;BESA dipole models (*.fsa);;Dipole models (*.dpl)");
    }
    const QString name = chooseOpenFileName(this, QStringLiteral("Open File"), getCurrentDir(), filter);
    if (name.isEmpty())
        return;
    // The file's extension decides on the reader, not the filter picked in the dialog. Case does
    // not matter: "A.DPL" goes to readDipoleFile, and names without that extension to
    // readBESADipoleFile.
    if (getExtension(name).toLower() == QLatin1String("dpl"))
        readDipoleFile(name);
    else
        readBESADipoleFile(name);
    refreshWindow();
}

void CXZNOpenGLView::callFromBESA()
{
    if (m_scene.meshCount != 1) {
        showInfoMessageBox(QStringLiteral("Cerebrix ZN was called from BESA!\n\nPlease load exactly one surface mesh "
                                          "prior to sending multiple dipole models from BESA."));
        return;
    }
    if (!headTransformationFitted(dipoleTables())) {
        showInfoMessageBox(QStringLiteral("Cerebrix ZN was called from BESA!\n\nPlease load an .sfh file with fitted "
                                          "surface points prior to sending multiple dipole models from BESA."));
        return;
    }
    const QFileInfo a(combinePathAndFileName(PathToBESA, QStringLiteral("CURR_SA.FSA")));
    const QFileInfo b(combinePathAndFileName(PathToCerebrix, QStringLiteral("CURR_SA.FSA")));
    if (a.exists() && b.exists())
        readBESADipoleFile(a.lastModified() < b.lastModified() ? b.filePath() : a.filePath());
    else if (a.exists() || b.exists())
        readBESADipoleFile(a.exists() ? a.filePath() : b.filePath());
    refreshWindow();
}

void CXZNOpenGLView::slotSendSeedToBESA()
{
    SurfaceMesh* mesh = m_scene.current();
    if (!mesh)
        return;
    DipoleTables& t = dipoleTables();
    const int vertex = getSelectedVertexUsingUnprojection();   // dipoles off while it picks
    if (vertex < 0 || vertex >= mesh->nrOfVertices)
        return;
    const size_t v = size_t(vertex);
    // With the linked mesh on, the seed takes the linked coordinates of the same vertex index. A
    // vertex beyond the end of linkedX falls back to its own position.
    const bool folded = mesh->linkedMeshOn && v < mesh->linkedX.size();
    SeedPoint seed{folded ? mesh->linkedX[v] : mesh->vertexX[v], folded ? mesh->linkedY[v] : mesh->vertexY[v],
                   folded ? mesh->linkedZ[v] : mesh->vertexZ[v], 0};
    const bool besa = userHasBESA();
    if (besa && !headTransformationFitted(t)) {
        showInfoMessageBox(QStringLiteral("INFO - Can not send seeded dipole position to BESA since EEG/MEG - fMRI "
                                          "transformation not defined!\n\nLoad SFH file and fit fiducials/surface "
                                          "points if necessary, then try again."));
        return;
    }
    CerebrixZnDoc* doc = m_associatedDoc;
    if (!doc)
        return;
    SendClusterToBESADlg dlg(cxznMainWnd(), "SendClusterToBESADlg", true);
    const DialogWatch watch(this, &dlg);   // the document and mesh may go with this view
    dlg.setSeedText(seedDialogText(besa, seed, seed.x, seed.y, seed.z));
    if (!besa)
        dlg.setSendButtonText(QStringLiteral("Save seed point"));
    const int result = runDialogOver(dlg, watch).result;
    // The watch has to be asked before doc is used again, because the document may have gone while
    // the dialog was open.
    if (result == 0 || watch.viewLetGo())
        return;
    // Result 2 sets the flag and ends without writing files; result 1 clears it and goes on to
    // write them. Cancel has returned already and leaves the flag as it was.
    doc->seedAddToCluster = result == 2;
    if (result != 1)
        return;
    SeedFileFolders folders;
    folders.besaFolder = PathToBESA;
    folders.copyFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    folders.dipoleFolder = getCurrentDir();
    QString why;
    if (!writeSeedFiles(folders, besa, seed, seed.x, seed.y, seed.z, doc->dimX(), doc->dimY(), doc->DimZ, why))
        showWarningMessageBox(QStringLiteral("ERROR - Can not write the seed point files.\n\n%1").arg(why));
    refreshWindow();
}

void CXZNOpenGLView::loadSurfacePoints()
{
    if (m_scene.meshCount != 1) {
        showInfoMessageBox(QStringLiteral("INFO - You must have loaded exactly one mesh to use this function!"));
        return;
    }
    const QString name = chooseOpenFileName(this, QStringLiteral("Open SFH File"), getCurrentDir(),
                                            QStringLiteral("Surface points (*.sfh)"));
    if (name.isEmpty())
        return;
    // setFiducials looks at this name when it creates its dialog, and hides the fit button while
    // the name is empty.
    dipoleTables().sfhFileName = name;
    readSurfacePointsFile(name, true);
    refreshWindow();
}

// ---- Head fiducials ----

void CXZNOpenGLView::setFiducials()
{
    if (!m_scene.current())
        return;
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    auto place = [main](QWidget* dlg) {
        const QWidget* area = main->centralWidget();
        const int top = area ? area->mapToGlobal(QPoint(0, 0)).y() : main->geometry().top();
        dlg->move(main->geometry().left(), top);
    };
    // The command works as a toggle: the first call creates and shows the dialog, a call while it
    // is visible hides it, and a call while it is hidden shows it again.
    FiducialsDlg* dlg = main->fiducialsDlg;
    if (!dlg) {
        dlg = new FiducialsDlg(main, "FiducialsDlg", false,
                               Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
        dlg->view = this;
        main->fiducialsDlg = dlg;
        dlg->updateDlgVars();
        if (dipoleTables().sfhFileName.isEmpty()) {
            dlg->FitFiducialsBtn->hide();
            dlg->adjustSize();
        }
        place(dlg);
        dlg->show();
    } else if (dlg->isVisible()) {
        dlg->hide();
    } else {
        place(dlg);
        dlg->show();
        // One dialog serves the whole main window, so it is bound to the view that asked for it
        // before its values are refreshed.
        dlg->view = this;
        dlg->updateDlgVars();
    }
}

// Returns true when the fiducials dialog is open, even if the click missed the surface, and false
// when no such dialog is visible. A miss leaves the fiducials as they are, but the dialog and the
// window are still refreshed.
bool CXZNOpenGLView::pickFiducialAtMouse()
{
    CerebrixZn* main = cxznMainWnd();
    FiducialsDlg* dlg = main ? main->fiducialsDlg.data() : nullptr;
    if (!dlg || !dlg->isVisible())
        return false;
    if (const auto p = getUnprojectedCoordinates(m_scene.current())) {
        const C3dVector point((*p)[0], (*p)[1], (*p)[2]);
        dlg->showSelectedVertex(point);
        dipoleTables().fiducials.pick(point);
    }
    dlg->updateDlgVars();
    refreshWindow();
    return true;
}

bool CXZNOpenGLView::saveMeshFiducialPoints(const QString& fileName)
{
    QString why;
    if (writeFdpFile(fileName, dipoleTables().fiducials, m_scene.currentFileName, why))
        return true;
    showWarningMessageBox(why);
    return false;
}

bool CXZNOpenGLView::loadMeshFiducialPoints(const QString& fileName)
{
    QString why, meshFile;
    if (readFdpFile(fileName, dipoleTables().fiducials, meshFile, why))
        return true;
    showWarningMessageBox(why);
    return false;
}
