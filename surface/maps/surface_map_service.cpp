/*
 * Runs the surface-map commands of a 3D view on the scene's current mesh. A typical command
 * fetches the mesh, gives up when there is none, hands the work to a free function (called with a
 * leading :: where the member has the same name) and turns lack of memory into a message or a
 * false result. Maps read from a file or computed here join the mesh through appendMaps. For
 * display, the saved colours come back first, the overlay colours them, and the mesh is then
 * rebuilt. The show flags, the table lut and the document are shared state that callers set
 * beforehand.
 */
#include "surface/maps/surface_map_service.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/mesh_coloring.h"
#include "surface/maps/smp_file.h"
#include "surface/maps/surface_geometry_maps.h"
#include "views/slice/document_overlays.h"
#include "views/slice/intensity_tables.h"
#include "views/slice/three_plane_render.h"

#include <algorithm>

#include <new>

namespace {

const QString kNoMemory = QStringLiteral("Insufficient memory!");

bool holdsGeometry(const SurfaceMesh* mesh)
{
    return mesh && mesh->holdsMesh();
}

}  // namespace

// Keeps a reference to the scene, not a copy, so the scene has to outlive the service.
SurfaceMapService::SurfaceMapService(SurfaceScene& scene) : lut(defaultSurfaceOverlayTable()), m_scene(scene) {}

// Defined here, where WorkerPool is a complete type, because destroying m_pool has to delete one.
SurfaceMapService::~SurfaceMapService() = default;

SurfaceMapService& SurfaceMapService::of(SurfaceScene& scene)
{
    if (SurfaceMapService* existing = scene.component<SurfaceMapService>())
        return *existing;
    auto fresh = std::make_unique<SurfaceMapService>(scene);
    // Taken before the move: afterwards fresh is null, while the object itself stays at the same
    // address, now owned by the scene.
    SurfaceMapService& ref = *fresh;
    scene.addComponent(std::move(fresh));
    return ref;
}

void SurfaceMapService::setDocument(CerebrixZnDoc* doc)
{
    m_doc = doc;
}

CerebrixZnDoc* SurfaceMapService::document() const
{
    // m_doc is a QPointer, so it turns null by itself when the document is destroyed; methods here
    // test it on use instead of relying on an earlier check.
    return m_doc.data();
}

// Creates the pool on first use and again when the scene's thread setting has changed; a setting
// of 0 or less gives 1 thread. A change destroys the previous pool, so fetch the pointer anew for
// each operation and do not store it.
WorkerPool* SurfaceMapService::pool()
{
    const int threads = std::max(1, m_scene.workerThreads);
    if (!m_pool || m_pool->threads() != threads)
        m_pool = std::make_unique<WorkerPool>(threads);
    return m_pool.get();
}

void SurfaceMapService::redraw()
{
    // An installed callback takes the place of the scene's redraw event; the two do not both run.
    if (refreshWindow)
        refreshWindow();
    else
        m_scene.events().redraw();
}

void SurfaceMapService::updateCurrentMesh()
{
    if (rebuildCurrentMesh)
        rebuildCurrentMesh();
    else
        m_scene.updateCurrentMesh();
}

SurfaceOverlayTable SurfaceMapService::documentTable() const
{
    if (!m_doc)
        return defaultSurfaceOverlayTable();
    // Returns a copy, so writing to the result does not change the document's colours.
    return {m_doc->overlayColorR, m_doc->overlayColorG, m_doc->overlayColorB};
}

// ---- Files ----

bool SurfaceMapService::readMaps(const QString& fileName, bool add)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    // Index of the first map to be read: with 3 maps on the mesh, adding starts at 3, while
    // loading starts at 0. It is taken before any map is freed and decides below whether the set
    // matches one file.
    const int first = add ? nrOfSurfaceMaps(*mesh) : 0;
    // The file is read into r in full before the mesh's maps are touched, so a missing,
    // unsupported, unfitting or damaged file leaves them as they were.
    SmpReadResult r = readSmpFile(fileName, mesh->nrOfVertices, first);
    const QString dash = add ? QStringLiteral("ERROR: ") : QStringLiteral("ERROR - ");
    switch (r.status) {
    case SmpReadStatus::CannotOpen:
        showWarningMessageBox(add ? QStringLiteral("Can not open specified SMP file !")
                                  : QStringLiteral("ERROR - Can not open specified SMP file !"));
        redraw();
        return false;
    case SmpReadStatus::VersionTooNew:
        showWarningMessageBox(dash + QStringLiteral("This version of surface statistical maps is not supported!\n"
                                                    "Please upgrade to the latest Cerebrix release."));
        return false;
    case SmpReadStatus::VertexCountMismatch:
        showWarningMessageBox(dash + QStringLiteral("Surface map does not fit to mesh - different number of "
                                                    "vertices expected."));
        return false;
    case SmpReadStatus::Damaged:
        showWarningMessageBox(r.why);
        return false;
    case SmpReadStatus::Ok:
        break;
    }
    // Reached only after a good read. Adding skips it by short circuit, so existing maps are freed
    // on a load alone.
    if (!add && !freeSMPMemory(*mesh))
        return false;   // the user kept the maps
    if (!appendMaps(*mesh, std::move(r.maps)))
        return false;
    SurfaceMapSet& set = ensureSurfaceMaps(*mesh);
    // Adding takes over these names too, so the set carries the names belonging to the file read
    // last.
    set.smpSRFName = r.srfName;
    set.smpFileName = fileName.left(kSmpPathLength);
    if (first == 0)
        set.savedStamp = mapsContentStamp(set);   // maps added to others are in no one file
    setStatusBarString(QStringLiteral("Original SRF file: ") + r.srfName);
    return true;
}

bool SurfaceMapService::appendMaps(SurfaceMesh& mesh, std::vector<SurfaceMap>&& maps)
{
    // Only a failed allocation is handled here; any other exception passes on to the caller.
    try {
        appendSurfaceMaps(mesh, std::move(maps));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
        return false;
    }
    return true;
}

// compute runs inside the try block, so running out of memory while calculating is reported in the
// same way as while appending. It also runs before the scene's name is touched, so a failed
// calculation leaves that name alone.
bool SurfaceMapService::appendComputedMap(SurfaceMesh& mesh, const std::function<SurfaceMap()>& compute)
{
    try {
        std::vector<SurfaceMap> one;
        one.push_back(compute());
        // sceneFileName() returns a reference to the scene's own field, so the placeholder stays
        // in the scene after this call. saveSurfaceMaps recognises it as unnamed.
        if (sceneFileName().isEmpty())
            sceneFileName() = QStringLiteral("<noname>");
        // appendMaps has shown its own message by now, so no second one follows.
        if (!appendMaps(mesh, std::move(one)))
            return false;
        // The set is looked up after the append, because a mesh that had no maps may have had no
        // set until then.
        surfaceMapsOf(mesh)->smpSRFName = sceneFileName().left(kSmpPathLength);
        return true;
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
        return false;
    }
}

bool SurfaceMapService::loadSMPs(const QString& fileName)
{
    return readMaps(fileName, false);
}

bool SurfaceMapService::addSMPs(const QString& fileName)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    // On a mesh without maps, adding turns into a plain load, including its message wording and
    // the saved stamp.
    return readMaps(fileName, nrOfSurfaceMaps(*mesh) > 0);
}

bool SurfaceMapService::saveSMPs(const QString& fileName)
{
    SurfaceMesh* mesh = currentMesh();
    return mesh && saveSurfaceMaps(*mesh, fileName);
}

bool saveSurfaceMaps(SurfaceMesh& mesh, const QString& fileName)
{
    // Has to come before the dereference below, since a mesh without maps may have no set.
    if (nrOfSurfaceMaps(mesh) == 0)
        return false;
    SurfaceMapSet& set = *surfaceMapsOf(mesh);
    // Maps made while their mesh had no file name the file it was saved to since.
    const auto unnamed = [](const QString& srf) {
        // Counts as unnamed when empty, the "<noname>" placeholder, or a file name starting with
        // "untitled"; the comparison is case sensitive.
        return srf.isEmpty() || srf == QLatin1String("<noname>") ||
               getFileNameFromFullFileName(srf).startsWith(QLatin1String("untitled"));
    };
    // Replaces the name only if the old one is a placeholder and the mesh has a real one:
    // "<noname>" with a mesh saved as "lh.srf" becomes "lh.srf". A real name already in the set is
    // kept, even when the mesh's differs. This runs before the write so that the file gets the new
    // name.
    if (unnamed(set.smpSRFName) && !unnamed(mesh.fileName))
        set.smpSRFName = mesh.fileName.left(kSmpPathLength);
    QString why;
    // An empty reason stands for a file that could not be opened, which gets the general text.
    if (!writeSmpFile(fileName, set, mesh.nrOfVertices, why)) {
        showWarningMessageBox(why.isEmpty() ? QStringLiteral("Can not open specified SMP file for writing !") : why);
        return false;
    }
    set.smpFileName = fileName.left(kSmpPathLength);
    // Stamped only after a successful write and after the name change above, so a failed save
    // keeps the earlier stamp.
    set.savedStamp = mapsContentStamp(set);
    return true;
}

// ---- Block ----

void SurfaceMapService::createSMPFromData(const float* values, int type, const QString& name, float df1, float df2,
                                          int nrOfLags, bool colourByLag, int bonferroniValue)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || !values)
        return;
    try {
        ::createSMPFromData(values, *mesh, type, name, df1, df2, nrOfLags, colourByLag, bonferroniValue,
                            sceneFileName());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
    }
}

void SurfaceMapService::deleteSMP(int index)
{
    if (SurfaceMesh* mesh = currentMesh())
        ::deleteSMP(*mesh, index);
}

// ---- Overlay ----

bool SurfaceMapService::overlaySMP()
{
    SurfaceMesh* mesh = currentMesh();
    if (!holdsGeometry(mesh))
        return false;
    try {
        // The options are filled by position, so their order must follow the fields of
        // SurfaceOverlayOptions. lut goes in by reference and may be overwritten by a map's own
        // table, whereas the document's table goes in as a copy.
        return ::overlaySMP(*mesh, {smpShowPositive, smpShowNegative, smpOverdrawMode}, lut, documentTable());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(kNoMemory);
        return false;
    }
}

void SurfaceMapService::updateDisplayOfSMPsAndSHMs()
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return;
    // The first call saves the present colours; later calls go back to them, so that repeated
    // overlays start from the same base instead of piling up. Colours changed in between are lost
    // here unless they were saved again with slotSaveMeshColorsForUndo.
    if (hasUndoColors())
        ::undoMeshColors(*mesh);
    else
        ::saveMeshColorsForUndo(*mesh);
    // Blending is tested first and does not look at showSphereMaps: with the blend flag on, one
    // sphere map and the callback installed are enough to mix both kinds.
    if (blendSphereMapsWithSMPs && nrOfSphereMaps >= 1 && overlaySphereMapsAsSMP) {
        overlaySMP();
        // A copy, not a reference, because the next call resets colorCodes so that the sphere maps
        // are coloured on the same base as the surface maps.
        const std::vector<int> mapCodes = mesh->colorCodes;
        ::undoMeshColors(*mesh);
        overlaySphereMapsAsSMP(*mesh);
        for (int v = 0; v < mesh->nrOfVertices; ++v) {
            int& c = mesh->colorCodes[size_t(v)];
            // Negative codes are not colours to be averaged and stay as they are.
            if (c < 0)
                continue;
            int a[3], b[3];
            getRGBfromColorVal(c, a[0], a[1], a[2], *mesh);
            getRGBfromColorVal(mapCodes[size_t(v)], b[0], b[1], b[2], *mesh);
            // Averages each channel, with halves rounded up: 200 and 101 give (301 + 1) / 2 = 151.
            c = colorcode::packed((a[0] + b[0] + 1) / 2, (a[1] + b[1] + 1) / 2, (a[2] + b[2] + 1) / 2);
        }
    } else if (showSphereMaps && nrOfSphereMaps > 0 && overlaySphereMapsAsSMP) {
        overlaySphereMapsAsSMP(*mesh);
    } else {
        // The result is ignored on purpose of the flow: with no shown map the overlay changes
        // nothing, and the rebuild below then displays the restored base colours.
        overlaySMP();
    }
    updateCurrentMesh();
}

void SurfaceMapService::showSMP(int index)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || index < 0 || index >= nrOfSurfaceMaps(*mesh))
        return;
    // The arguments are count and value, so the list of shown maps becomes this one index and
    // whatever was shown before is dropped.
    surfaceMapsOf(*mesh)->smpShownMaps.assign(1, index);
    updateDisplayOfSMPsAndSHMs();
}

void SurfaceMapService::checkStatValueThreshMinMax(int index)
{
    SurfaceMesh* mesh = currentMesh();
    if (mesh && index >= 0 && index < nrOfSurfaceMaps(*mesh))
        ::checkStatValueThreshMinMax(surfaceMapsOf(*mesh)->maps[size_t(index)]);
}

bool SurfaceMapService::loadLUT(const QString& fileName)
{
    return ::loadLUT(fileName, lut);
}

// ---- Thresholds and clusters ----

bool SurfaceMapService::recomputeSortedPValuesForFDR(int map)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || map < 0 || map >= nrOfSurfaceMaps(*mesh))
        return false;
    try {
        // Only the thread count is passed on, not the pool itself.
        return ::recomputeSortedPValuesForFDR(surfaceMapsOf(*mesh)->maps[size_t(map)], pool()->threads());
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for FDR computation!"));
        return false;
    }
}

float SurfaceMapService::getThresholdFromFDR(int map, float q)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || map < 0 || map >= nrOfSurfaceMaps(*mesh))
        return kNoFdrThreshold;
    // Set by the call when no vertex passes. The threshold is returned in that case as well, and
    // the status bar is the only place that tells the user.
    bool none = false;
    const float t = ::getThresholdFromFDR(surfaceMapsOf(*mesh)->maps[size_t(map)], q, none);
    if (none)
        setStatusBarString(QStringLiteral("No vertex survives the FDR threshold q = %1.").arg(double(q)));
    return t;
}

bool SurfaceMapService::getMaskFromThresholdedSMPs(bool removeSmallClusters)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    try {
        return ::getMaskFromThresholdedSMPs(*mesh, smpShowPositive, smpShowNegative, removeSmallClusters);
    } catch (const std::bad_alloc&) {
        // Lack of memory gives false without a message, so the caller cannot tell it from other
        // failures.
        return false;
    }
}

int SurfaceMapService::detectAllClusters()
{
    SurfaceMesh* mesh = currentMesh();
    // Emptied before any check, so that neither a missing mesh nor a failed search leaves the
    // report of an earlier one behind.
    clusters = {};
    if (!mesh)
        return 0;
    try {
        clusters = ::detectAllClusters(*mesh, smpShowPositive, smpShowNegative);
    } catch (const std::bad_alloc&) {
        showQtMessageBox(kNoMemory);
        clusters = {};
    }
    return int(clusters.clusterAreas.size());
}

// ---- Smoothing ----

bool SurfaceMapService::smoothSMP(int map, bool smoothValues, bool averageLags, bool circularLags)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    try {
        // Circular smoothing divides by the number of lags. The smoothing function would refuse
        // such a map with a bare false, so the case is caught here to give the user the reason. A
        // missing set or a bad index falls through and is refused there.
        const SurfaceMapSet* set = surfaceMapsOf(*mesh);
        if (set && circularLags && map >= 0 && map < set->smpNrOfMaps() &&
            set->maps[size_t(map)].smpType == kSmpTypeLags && set->maps[size_t(map)].smpNrOfLags <= 0) {
            showInfoMessageBox(QStringLiteral("The lags of this map can not be smoothed circularly: it has no lags."));
            return false;
        }
        return ::smoothSMP(*mesh, map, smoothValues, averageLags, circularLags, pool());
    } catch (const std::bad_alloc&) {
        showQtMessageBox(kNoMemory);
        return false;
    }
}

int SurfaceMapService::smoothSMPUntilFWHM(int map, float targetFWHM, float vertexSpacing)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return 0;
    try {
        const SmoothingToFwhm s = ::smoothSMPUntilFWHM(*mesh, map, targetFWHM, vertexSpacing, pool());
        if (!s.reached)
            appendLogLine(QStringLiteral("  The map did not reach a FWHM of %1 within %2 smoothing passes.")
                              .arg(double(targetFWHM))
                              .arg(kMaxFwhmSmoothingPasses));
        // This count is one below the passes really made (5 made, 4 returned), so 0 can also mean
        // that a single pass was enough.
        return s.passes;
    } catch (const std::bad_alloc&) {
        showQtMessageBox(kNoMemory);
        return 0;
    }
}

// ---- New maps ----

bool SurfaceMapService::createSMPfromVMP(bool onlySignificantClusters)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    if (!m_doc || m_doc->vmpNrOfMaps <= 0 || m_doc->VMPs.empty()) {
        showInfoMessageBox(QStringLiteral("INFO: Surface map can not be created since no VMP map is available."));
        return false;
    }
    if (!mesh->holdsMesh())
        return false;
    // The lambda below captures this raw pointer; it is used only during this call.
    CerebrixZnDoc* doc = m_doc.data();
    SignificantVoxels significant;
    // The marks get the size of the anatomical volume, and the document fills them for one map at
    // a time when asked. Without the option, a null pointer is passed instead.
    if (onlySignificantClusters) {
        const VolumeRef anatomy = anatomyOf(*doc);
        significant.dimX = anatomy.dimX;
        significant.dimY = anatomy.dimY;
        significant.dimZ = anatomy.dimZ;
        significant.fill = [doc](int map, std::uint16_t* marks) {
            return doc->createMapOfAllSignificant3DClusters(map, marks);
        };
    }
    try {
        bool failed = false;
        std::vector<SurfaceMap> maps = surfaceMapsFromVolumeMaps(
            *mesh, *doc, nrOfSurfaceMaps(*mesh), {samplingDepthStart, samplingDepthEnd, smpSampleMaximumValue},
            onlySignificantClusters ? &significant : nullptr, failed, pool());
        // Leaves before anything is appended, so the maps already on the mesh stay as they are; no
        // message is shown from here.
        if (failed)
            return false;
        if (sceneFileName().isEmpty())
            sceneFileName() = QStringLiteral("<noname>");
        // The document can yield several maps, so they are appended together here;
        // appendComputedMap handles a single one. Naming follows the same steps as there.
        if (!appendMaps(*mesh, std::move(maps)))
            return false;
        surfaceMapsOf(*mesh)->smpSRFName = sceneFileName().left(kSmpPathLength);
        return true;
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral(
            "ERROR: Insufficient memory for creating cluster map for SMP creation of significant VMP voxels!"));
        return false;
    }
}

bool SurfaceMapService::createCurvatureSMP(bool useFolded, bool greyColors)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    // The lambda delays the calculation until it is inside appendComputedMap's try block, and the
    // map count it reads is still the one before the append.
    return appendComputedMap(*mesh, [&] { return curvatureMap(*mesh, useFolded, greyColors, nrOfSurfaceMaps(*mesh), pool()); });
}

bool SurfaceMapService::createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || !m_doc)
        return false;
    const CerebrixZnDoc& doc = *m_doc;
    // Maps 0 to 2 are used as the gradient components and map 3 as the intensity; further maps are
    // ignored. Both the count and the vector are tested because the vector is what gets indexed.
    if (doc.cmpNrOfMaps < 4 || doc.CMPs.size() < 4) {
        showInfoMessageBox(QStringLiteral("ERROR - This function requires that there are three gradient float maps "
                                          "and an intensity float map available!"));
        return false;
    }
    GradientGrid grid;
    grid.start = {doc.cmpXStart, doc.cmpYStart, doc.cmpZStart};
    // The end is exclusive: a box from 10 to 60 has 50 cells along that axis, 10 to 59.
    grid.extent = {doc.cmpXEnd - doc.cmpXStart, doc.cmpYEnd - doc.cmpYStart, doc.cmpZEnd - doc.cmpZStart};
    // Starting with a qint64 keeps the product from overflowing an int. Raising negative extents
    // to 0 matters too: extents of -2, -3 and 4 would otherwise multiply to 24 and pass as a real
    // box.
    const qint64 cells = qint64(std::max(0, grid.extent[0])) * std::max(0, grid.extent[1]) * std::max(0, grid.extent[2]);
    // Checks all four maps against the box before raw pointers to them are handed out; an empty
    // box fails on the first one.
    for (int k = 0; k < 4; ++k)
        if (qint64(doc.CMPs[size_t(k)].cmpData.size()) < cells || cells <= 0) {
            showInfoMessageBox(QStringLiteral("ERROR - The gradient and intensity maps do not cover their box."));
            return false;
        }
    // Borrowed pointers into the document's data, valid as long as those maps are neither freed
    // nor resized.
    for (int a = 0; a < 3; ++a)
        grid.g[a] = doc.CMPs[size_t(a)].cmpData.data();
    grid.intensity = doc.CMPs[3].cmpData.data();
    ThicknessSetup setup;
    setup.voxelSize = {doc.VoxelSizeX, doc.VoxelSizeY, doc.VoxelSizeZ};
    setup.offset = {doc.OffsetX, doc.OffsetY, doc.OffsetZ};
    setup.trilinear = trilinear;
    if (!appendComputedMap(*mesh, [&] {
            return corticalThicknessMap(*mesh, grid, setup, useFolded, nrOfSurfaceMaps(*mesh), pool());
        }))
        return false;
    // Changes the view's flags for all maps, not just the new one, and only after the map was
    // added.
    smpShowPositive = true;
    smpShowNegative = false;
    return true;
}

bool SurfaceMapService::createCortexThicknessSMP(bool useFolded, int minIntensity, bool markVolume)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || !m_doc)
        return false;
    const VolumeRef anatomy = anatomyOf(*m_doc);
    if (!anatomy.isValid())
        return false;
    std::vector<std::uint8_t> marks;
    if (markVolume) {
        try {
            // One mark per voxel. The allocation has its own handler because it takes place
            // outside appendComputedMap.
            marks.assign(anatomy.size(), 0);
        } catch (const std::bad_alloc&) {
            showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
            return false;
        }
    }
    if (!appendComputedMap(*mesh, [&] {
            return corticalThicknessAlongNormals(*mesh, anatomy.voxels, anatomy.dimX, anatomy.dimY, anatomy.dimZ,
                                                 minIntensity, useFolded, nrOfSurfaceMaps(*mesh),
                                                 markVolume ? &marks : nullptr);
        }))
        return false;
    // Marks are copied only after the map was added, so a failed calculation leaves the volume
    // untouched. The size test keeps the loop inside VMRData, as both arrays share the index k.
    if (markVolume && m_doc->VMRData.size() >= marks.size())
        for (size_t k = 0; k < marks.size(); ++k)
            if (marks[k])
                m_doc->VMRData[k] = 225;
    return true;
}

// ---- Colouring and undo ----

void SurfaceMapService::resetSurfaceColors(bool redrawAfter)
{
    if (SurfaceMesh* mesh = currentMesh()) {
        ::resetSurfaceColors(*mesh);
        if (redrawAfter)
            redraw();
    }
}

void SurfaceMapService::resetSurfaceColors2(bool redrawAfter, bool shiftHeld)
{
    if (SurfaceMesh* mesh = currentMesh()) {
        ::resetSurfaceColors2(*mesh, shiftHeld);
        if (redrawAfter)
            redraw();
    }
}

void SurfaceMapService::readColorsFromVMR()
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || !m_doc)
        return;
    const VolumeRef anatomy = anatomyOf(*m_doc);
    if (!anatomy.isValid())
        return;
    // The slice view's display colours of the voxel values.
    AnatomicalColours colours;
    // copy_n trusts its count, so source and target must both hold at least 216 entries.
    std::copy_n(g_intensity_lut_r.begin(), 216, colours.greyR.begin());
    std::copy_n(g_intensity_lut_g.begin(), 216, colours.greyG.begin());
    std::copy_n(g_intensity_lut_b.begin(), 216, colours.greyB.begin());
    colours.overlayR = m_doc->overlayColorR;
    colours.overlayG = m_doc->overlayColorG;
    colours.overlayB = m_doc->overlayColorB;
    const std::array<QRgb, 256> table = vmrColorTable(colours, false);
    std::array<std::uint32_t, 256> rgb{};
    // A QRgb holds alpha in its top byte; the mask removes it, so 0xFF102030 becomes 0x102030.
    for (size_t v = 0; v < 256; ++v)
        rgb[v] = std::uint32_t(table[v]) & 0xFFFFFFu;
    ::readColorsFromVolume(*mesh, anatomy.voxels, anatomy.dimX, anatomy.dimY, anatomy.dimZ, rgb);
}

void SurfaceMapService::computeFieldSignMapColors()
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return;
    QString error;
    showBusyCursor();
    const bool ok = ::computeFieldSignMapColors(*mesh, error);
    // Restored before the message, so the user does not answer the box with a busy cursor.
    hideBusyCursor();
    if (!ok)
        showInfoMessageBox(error);
}

void SurfaceMapService::smoothFunctionalColors()
{
    if (SurfaceMesh* mesh = currentMesh()) {
        // Uses the document's table, not the view's lut, which an overlay may have replaced.
        const SurfaceOverlayTable t = documentTable();
        ::smoothFunctionalColors(*mesh, t.r, t.g, t.b);
    }
}

void SurfaceMapService::smoothFunctionalColors2()
{
    if (SurfaceMesh* mesh = currentMesh())
        ::smoothFunctionalColors2(*mesh);
}

void SurfaceMapService::copyColorsFromReferencedMesh()
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return;
    QString error;
    if (!::copyColorsFromReferencedMesh(*mesh, error))
        showInfoMessageBox(error);
}

void SurfaceMapService::slotSaveMeshColorsForUndo()
{
    if (SurfaceMesh* mesh = currentMesh())
        ::saveMeshColorsForUndo(*mesh);
}

void SurfaceMapService::undoMeshColors(bool redrawAfter)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return;
    ::undoMeshColors(*mesh);
    // Back to its starting value, -1 for no vertex, whether or not a redraw follows.
    lastPaintedVertex = -1;
    if (redrawAfter) {
        showBusyCursor();
        redraw();
        hideBusyCursor();
    }
}

bool SurfaceMapService::hasUndoColors()
{
    SurfaceMesh* mesh = currentMesh();
    // Saved colours count only if they cover every vertex. A shorter set gives false, which makes
    // updateDisplayOfSMPsAndSHMs save afresh instead of restoring.
    return mesh && mesh->nrOfVertices > 0 && mesh->colorCodesUndo.size() >= size_t(mesh->nrOfVertices);
}
