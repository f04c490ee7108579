// The "Sample Sphere" page: the standard sphere mapped onto the subject's
// sphere, set onto the folded mesh, and its four curvature maps.
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_dialog_state.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/cortex_alignment_view.h"

#include <algorithm>

namespace {

// Maps a standard sphere onto a subject's sphere, uses that mapping to set the standard sphere's
// vertices onto the folded mesh, and computes four curvature maps of the result. Each stage leaves
// a file name in the dialog for the next: the cortex sphere, the folded mesh, then the standard
// sphere with set vertices. The mapping itself is in the alignment state, and mappingSphere
// records which sphere it belongs to. In the scene the standard sphere is mesh 0 and the subject's
// mesh is mesh 1, an order the checks here depend on.
const QString kSrfFilter = QStringLiteral("Surface meshes (*.srf)");
const QString kSsmFilter = QStringLiteral("Sphere-to-sphere vertex mapping files (*.ssm)");

// One curvature map to make: its name, the number of smoothing passes given to a fresh map, and
// its colours. The colours count only if colored is true; otherwise setMapLook receives a null
// pointer.
struct CurvatureLevel
{
    const char* name;
    int passes;
    bool colored;
    MapColors colors;
};

// The four maps of a folded standard sphere; the first keeps its colours.
const CurvatureLevel kCurvatureLevels[] = {
    {"Curvature, sm0", 0, false, {}},
    {"Curvature, sm5", 5, true, {{{0, 0, 100}, {0, 0, 255}, {100, 100, 0}, {255, 255, 0}}}},
    {"Curvature, sm20", 20, true, {{{0, 0, 100}, {0, 0, 255}, {100, 100, 0}, {100, 100, 0}}}},
    {"Curvature, sm60", 60, true, {{{0, 0, 100}, {0, 0, 255}, {100, 100, 0}, {255, 255, 0}}}},
};

// Ties the busy cursor to a scope, so the destructor restores it on early returns as well.
struct BusyCursor
{
    BusyCursor() { showBusyCursor(); }
    ~BusyCursor() { hideBusyCursor(); }
};

}  // namespace

void CortexBasedAlignmentDlg::connectSampleSpherePage()
{
    using D = CortexBasedAlignmentDlg;
    connect(browseCreatedSphereFileBtn, &QPushButton::clicked, this, &D::browseCreatedSphereFile);
    connect(MapSphereToSphereBtn, &QPushButton::clicked, this, &D::mapStandardSphereToCortexSphere);
    connect(SaveMappingBtn, &QPushButton::clicked, this, &D::saveSphereToSphereMapping);
    connect(LoadMappingBtn, &QPushButton::clicked, this, &D::loadSphereToSphereMapping);
    connect(BrowseMeshForVertexSettingBtn, &QPushButton::clicked, this, &D::browseMeshForVertexSetting);
    connect(LoadFoldedSphereMeshBtn, &QPushButton::clicked, this, &D::loadFoldedSphereForCurvature);
    connect(SetSphereToMeshBtn, &QPushButton::clicked, this, &D::setSphereToMesh);
    connect(SphereCurvatureBtn, &QPushButton::clicked, this, &D::computeStandardSphereCurvature);
}

bool CortexBasedAlignmentDlg::createSphere(int triangles, float radius)
{
    m_ShowSphericalCoordinateSystem->setChecked(false);
    // Callers get the result unchanged and must stop on false; the circles box has been unchecked
    // by then either way.
    return openGLView->createSphere(triangles, radius);
}

void CortexBasedAlignmentDlg::browseCreatedSphereFile()
{
    const QString file = askOpenName(QStringLiteral("Open SRF File"), kSrfFilter);
    if (file.isEmpty())
        return;
    // Only the name is kept here; the file is opened when the mapping starts.
    cortexSphereFileName = file;
    showFileName(m_CortexSphereFile, file);
}

// Expects the current mesh to be on disk, since it is read back by file name after the standard
// sphere has been made. Returns nothing, so the caller recognises success by a mesh count of 2.
void CortexBasedAlignmentDlg::createStandardSphereAndAddCurrentMesh()
{
    m_ShowSphericalCoordinateSystem->setChecked(false);
    // Has to be taken before createSphere, after which the scene's current name need no longer be
    // that of the cortex sphere.
    const QString cortex = openGLView->scene().currentFileName;
    {
        BusyCursor busy;
        if (!createSphere(standardSphereTriangleCount(state().lowResolution), 100))
            return;
    }
    openGLView->renderWireframe();
    openGLView->updateMeshToolBox();
    // Added second, so the cortex sphere becomes mesh 1 behind the standard sphere at 0.
    openGLView->addMesh(cortex);
    openGLView->redraw();
}

void CortexBasedAlignmentDlg::mapStandardSphereToCortexSphere()
{
    if (cortexSphereFileName.isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: No cortex sphere mesh selected. First select the created sphere "
                                          "mesh file and then run this function."),
                           this);
        return;
    }
    // The question appears only if the file can't be opened. Answering no does not end the method
    // but goes on to loadMesh, whose failure does.
    if (!tryOpen(cortexSphereFileName) &&
        showYesNoMessageBox(QStringLiteral("ERROR: Can not open file. Either browse to another file or save current "
                                           "mesh to disk.\nIf you save now, the \"map standard sphere\" process will "
                                           "be continued.\n\nDo you want to save now?"),
                            this)) {
        if (!tryOpenWrite(cortexSphereFileName) || !openGLView->saveMesh(cortexSphereFileName, true)) {
            showInfoMessageBox(QStringLiteral("ERROR: Can not write file!"), this);
            return;
        }
    }
    // Loads from disk even right after a save, so the mapping works from the file named on the
    // page.
    if (!openGLView->loadMesh(cortexSphereFileName))
        return;
    createStandardSphereAndAddCurrentMesh();
    SurfaceScene& scene = openGLView->scene();
    bool mapped = false;
    {
        BusyCursor busy;
        // The count is tested first because the preceding call reports no failure: if either mesh
        // is absent, no mapping is tried.
        mapped = scene.meshCount == 2 && openGLView->mapSphereToSphere();
    }
    openGLView->redraw();
    if (!mapped)
        return;
    // Recorded only after a successful mapping; setSphereToMesh compares it with the selected
    // sphere to refuse a mapping made for another one.
    AlignmentDialogState::of(scene).mappingSphere = cortexSphereFileName;
    saveSphereToSphereMapping();
}

void CortexBasedAlignmentDlg::saveSphereToSphereMapping()
{
    if (!openGLView->hasSphereMapping()) {
        showWarningMessageBox(QStringLiteral("ERROR: No sphere-to-sphere mapping data available."), this);
        return;
    }
    // The proposed name depends on the cortex sphere and the current resolution, not on data read
    // from the mapping.
    const QString name = askSaveName(QStringLiteral("Save SSM File"), kSsmFilter,
                                     sphereMappingName(cortexSphereFileName, state().lowResolution),
                                     QStringLiteral("ssm"), true);
    if (!name.isEmpty())
        openGLView->saveSphereToSphereMapping(name);
}

void CortexBasedAlignmentDlg::loadSphereToSphereMapping()
{
    SurfaceScene& scene = openGLView->scene();
    if (scene.meshCount != 2) {
        showInfoMessageBox(QStringLiteral("INFO: You must have loaded exactly two meshes, a standard sphere and a "
                                          "reconstructed or morphed mesh !"),
                           this);
        return;
    }
    const QString file = chooseOpenFileName(this, QStringLiteral("Select SSM File"), getCurrentDir(), kSsmFilter);
    if (file.isEmpty() || !openGLView->readSphereToSphereMapping(file))
        return;
    // Index 1 exists because of the count test above. The name comes from the loaded mesh, as
    // cortexSphereFileName may be empty or point to a different file.
    AlignmentDialogState::of(scene).mappingSphere = scene.meshes[1].fileName;
}

void CortexBasedAlignmentDlg::browseMeshForVertexSetting()
{
    const QString file = askOpenName(QStringLiteral("Open SRF File"), kSrfFilter);
    if (file.isEmpty())
        return;
    foldedMeshFileName = file;
    showFileName(m_MeshForVertexSetting, file);
}

void CortexBasedAlignmentDlg::loadFoldedSphereForCurvature()
{
    const QString file = askOpenName(QStringLiteral("Open SRF File"), kSrfFilter);
    if (file.isEmpty() || !openGLView->loadMesh(file))
        return;
    // Set only once the mesh has loaded, so a cancelled or failed load keeps the earlier name for
    // the curvature step.
    stdSphereWithSetVerticesFileName = file;
    showFileName(m_SphereWithSetVertices, file);
}

void CortexBasedAlignmentDlg::setSphereToMesh()
{
    if (foldedMeshFileName.isEmpty())
        return;
    AlignmentState& s = state();
    const int triangles = standardSphereTriangleCount(s.lowResolution);
    // The mapping must go from a standard sphere of this size to the cortex sphere of this page.
    const SceneSphereMapping& mapping = s.mapping;
    const QString& mappedSphere = AlignmentDialogState::of(openGLView->scene()).mappingSphere;
    // A mapping made at low resolution is refused after switching to standard, because its first
    // count no longer fits the sphere to be created. The sphere name is compared only if one is
    // selected, so a mapping loaded from a file can be used without a selection.
    if (!openGLView->hasSphereMapping() || mapping.firstMesh != 0 ||
        mapping.firstCount != sphereVertexCount(triangles) ||
        (!cortexSphereFileName.isEmpty() && mappedSphere != cortexSphereFileName)) {
        showInfoMessageBox(QStringLiteral("INFO: No sphere-to-sphere mapping for the current standard sphere and "
                                          "cortex sphere. Run \"Map Std Sphere\" or \"Load Mapping...\" first."),
                           this);
        return;
    }
    SurfaceScene& scene = openGLView->scene();
    bool set = false;
    {
        BusyCursor busy;
        // The && order keeps the standard sphere at index 0 and the folded mesh at 1, and a failed
        // step skips those after it.
        if (openGLView->createSphere(triangles, 100) && openGLView->addMesh(foldedMeshFileName) &&
            scene.meshCount == 2) {
            const SurfaceMesh& folded = scene.meshes[1];
            // The mapping refers to vertices of the cortex sphere, so the folded mesh needs the
            // same number of them for its positions to be used in their place.
            if (folded.nrOfVertices != mapping.secondCount) {
                showInfoMessageBox(QStringLiteral("INFO: The folded mesh has %1 vertices, the cortex sphere of the "
                                                  "mapping %2; choose the folded mesh of that sphere.")
                                       .arg(folded.nrOfVertices)
                                       .arg(mapping.secondCount),
                                   this);
                return;
            }
            // A single negative colour code in the folded mesh is enough to make this true; with
            // none, or with no codes at all, it is false.
            const bool longEdges = std::any_of(folded.colorCodes.begin(), folded.colorCodes.end(),
                                               [](int code) { return code < 0; });
            // Makes the standard sphere current, as its vertices are the ones to be set.
            scene.setCurrentMesh(0);
            set = openGLView->setSphereVerticesToHemiVertices(longEdges, 15.0f);
        }
    }
    if (!set)
        return;
    openGLView->renderGouraud();
    openGLView->setParallelProjection();
    openGLView->redraw();
    // The name is derived from the folded mesh and the resolution, and the file is saved under it
    // without asking.
    stdSphereWithSetVerticesFileName = foldedStandardSphereName(foldedMeshFileName, s.lowResolution);
    if (!openGLView->saveMesh(stdSphereWithSetVerticesFileName, true))
        return;
    showFileName(m_SphereWithSetVertices, stdSphereWithSetVerticesFileName);
    // Must come before runMorphing to give the run its own parameters. The save above has already
    // taken place, so it holds the vertices as set, before this run.
    writeRunParameters(AlignmentRun::SetStdSphereVertices, runValues(AlignmentRun::SetStdSphereVertices),
                       scene.morphing);
    runMorphing();
    openGLView->redraw();
}

void CortexBasedAlignmentDlg::computeStandardSphereCurvature()
{
    if (stdSphereWithSetVerticesFileName.isEmpty()) {
        showInfoMessageBox(QStringLiteral("ERROR: Can not create curvature for folded standard sphere mesh - no mesh "
                                          "available. First create or load folded standard sphere mesh."),
                           this);
        return;
    }
    BusyCursor busy;
    // A file that can not be read must not give another mesh's curvature under its name.
    if (!openGLView->loadMesh(stdSphereWithSetVerticesFileName))
        return;
    for (const CurvatureLevel& level : kCurvatureLevels) {
        // Each level starts from a new map instead of smoothing the previous one further, so the
        // third has 20 passes, not 25. A failure ends the method before the save dialog, with no
        // attempt to remove the maps already made.
        if (!openGLView->createCurvatureSMP(false, false))
            return;
        // Creation appends, so the last index is the map just made; naming, smoothing and display
        // all use it.
        const int map = openGLView->mapCount() - 1;
        openGLView->setMapLook(map, QString::fromLatin1(level.name), level.colored ? &level.colors : nullptr);
        for (int pass = 0; pass < level.passes; ++pass)
            openGLView->smoothSMP(map);
        showSMP(map);
    }
    const QString name = askSaveName(QStringLiteral("Save SMP"), QStringLiteral("Curvature surface maps (*.smp)"),
                                     sphereCurvatureMapsName(stdSphereWithSetVerticesFileName),
                                     QStringLiteral("smp"), false);
    // An empty name skips only the file; the four maps have already been made and shown.
    if (!name.isEmpty())
        openGLView->saveSMPs(name);
}
