/*
 * Moves data between a mesh's per-vertex surface maps and regular theta/phi grids on a sphere, one
 * grid per map. Grids enter the scene's AlignmentState by resampling or from a PMP file, and leave
 * it as a file, as colours on a mesh or as pointers for a morphing run. The scene's sphere centre
 * and alignment radius tie vertices to grid cells, so both must fit the mesh whenever positions
 * are turned into angles. Functions that fill the set build it locally first and call
 * sphereMapsChanged after storing it, so a failure keeps the previous set.
 */
#include "surface/alignment/sphere_maps.h"

#include "emeg/fibres/fiber_store.h"
#include "app/settings_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/pmp_file.h"
#include "surface/alignment/vertex_search.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/morphing/morphing_step.h"
#include "surface/patches/mesh_patches.h"
#include "surface/scene/surface_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

const QString kPmpFilter = QStringLiteral("Surface maps in spherical coordinates (*.pmp)");
constexpr int kResampleSearchVertices = 100;

// One row of the resampling: the nearest two vertices of every grid point.
void resampleRow(const VertexSearch& search, const SurfaceMapSet& set, const std::array<float, 3>& centre,
                 float radius, int row, std::vector<SphereGrid>& grids, VertexSearch::Marks& marks)
{
    int start = -1;
    for (int column = 0; column < kSphereGridColumns; ++column) {
        const std::array<float, 3> q = sphereGridPoint(row, column, centre, radius);
        // The first column has no previous hit, so all vertices are searched; later columns search
        // around the last hit, as neighbouring grid points lie close together. If a search finds
        // nothing, start is below 0 and the next column searches everything again.
        const NearestThree n = column == 0 || start < 0
                                   ? search.nearestThree(q[0], q[1], q[2])
                                   : search.nearestThreeAround(start, kResampleSearchVertices, q[0], q[1], q[2], marks);
        start = n.vertex[1] >= 0 ? n.vertex[1] : n.vertex[0];
        const int a = n.vertex[0], b = n.vertex[1];
        const float da = n.distance[0], db = n.distance[1];
        const size_t cell = size_t(row * kSphereGridColumns + column);
        for (size_t k = 0; k < set.maps.size(); ++k) {
            const std::vector<float>& v = set.maps[k].smpData;
            float value = 0;
            // Each vertex is weighted with the other one's distance, so the nearer counts more:
            // distances 1 and 3 with values 10 and 20 give (3*10 + 1*20) / 4 = 12.5. The sum must
            // be above 0 to divide; when both distances are 0, or only one vertex was found, the
            // nearest value is taken as it is, and without any vertex the cell becomes 0.
            if (a >= 0 && b >= 0 && da + db > 0)
                value = (db * v[size_t(a)] + da * v[size_t(b)]) / (da + db);
            else if (a >= 0)
                value = v[size_t(a)];
            grids[k][cell] = value;
        }
    }
}

}  // namespace

std::vector<SphereGrid> resampleMapsOntoSphereGrids(const SurfaceMesh& mesh, const std::array<float, 3>& centre,
                                                    float radius, WorkerPool* pool)
{
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || set->maps.empty())
        return {};
    // resampleRow indexes the values by vertex number without a bounds check, so one map with too
    // few values rejects the whole set.
    for (const SurfaceMap& m : set->maps)
        if (m.smpData.size() < size_t(mesh.nrOfVertices))
            return {};
    // All grids get their full size before the rows start; workers then write only the cells of
    // their own rows and need no lock.
    std::vector<SphereGrid> grids(set->maps.size(), SphereGrid(size_t(kSphereGridCells), 0.0f));
    const VertexSearch search(mesh);
    runOnPool(
        pool, kSphereGridRows,
        [&](int first, int end) {
            // The search takes the marks by non-const reference, so each range of rows has its own
            // instead of sharing them between threads.
            VertexSearch::Marks marks;
            for (int row = first; row < end; ++row)
                resampleRow(search, *set, centre, radius, row, grids, marks);
        },
        8);
    return grids;
}

bool fillSphereMapFromSMPs(SurfaceScene& scene)
{
    SurfaceMesh* mesh = scene.current();
    if (!mesh || nrOfSurfaceMaps(*mesh) <= 0)
        return false;
    centerMorphedHemisphere(mesh, scene.morphing);
    try {
        WorkerPool pool(std::max(NrOfWorkerThreads, 1));
        // The old set is replaced only after all grids exist: an empty result or a failed
        // allocation here leaves it as it was.
        std::vector<SphereGrid> grids =
            resampleMapsOntoSphereGrids(*mesh, scene.morphing.sphereCenter, scene.morphing.alignmentSphereRadius, &pool);
        if (grids.empty())
            return false;
        alignmentStateOf(scene).sphereMaps = std::move(grids);
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory!"));
        return false;
    }
    sphereMapsChanged(scene);
    return true;
}

bool loadSphericalCoordinateMaps(SurfaceScene& scene, QString fileName)
{
    if (fileName.isEmpty()) {
        enteringModalDlg();
        fileName = chooseOpenFileName(nullptr, QStringLiteral("Open PMP File"), getCurrentDir(), kPmpFilter);
        leavingModalDlg();
        if (fileName.isEmpty())
            return false;
    }
    // The file is parsed into a local record, so neither a file that can not be opened (no message
    // here) nor a refused one touches the stored maps.
    PmpFileRecord pmp;
    QString why;
    const PmpReadResult r = readPmpFile(fileName, pmp, why);
    if (r == PmpReadResult::NotOpened)
        return false;
    if (r == PmpReadResult::Refused) {
        showWarningMessageBox(why);
        return false;
    }
    AlignmentState& a = alignmentStateOf(scene);
    a.sphereMaps = std::move(pmp.maps);
    centerMorphedHemisphere(scene.current(), scene.morphing);
    a.sphereMapsFileName = fileName;
    sphereMapsChanged(scene);
    return true;
}

bool saveSphericalCoordinateMaps(SurfaceScene& scene, QString fileName)
{
    AlignmentState& a = alignmentStateOf(scene);
    if (a.sphereMaps.empty())
        return false;
    if (fileName.isEmpty()) {
        enteringModalDlg();
        fileName = chooseSaveFileName(nullptr, QStringLiteral("Save PMP File"), getCurrentDir(), kPmpFilter);
        leavingModalDlg();
        if (fileName.isEmpty())
            return false;
        if (getExtension(fileName) != QLatin1String("pmp"))
            fileName += QStringLiteral(".pmp");
    }
    QString why;
    if (!writePmpFile(fileName, a.sphereMaps, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not save the PMP file: %1").arg(why));
        return false;
    }
    return true;
}

bool overlaySphereMapsAsSMP(SurfaceMesh& mesh, const std::vector<SphereGrid>& grids,
                            const SphereOverlaySettings& s, SurfaceOverlayTable& lut,
                            const SurfaceOverlayTable& documentTable)
{
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!mesh.holdsMesh() || !set || set->maps.empty() || set->smpShownMaps.empty())
        return false;
    // Map index m picks grid m in the callback below without a range check, so the counts must
    // match before any value is sampled.
    if (set->smpNrOfMaps() != int(grids.size())) {
        showInfoMessageBox(QStringLiteral("ERROR: Number of sphere maps must be equal to number of SMPs of current mesh"));
        return false;
    }
    const GridSampling sampling = s.bilinear ? GridSampling::Bilinear : GridSampling::Nearest;
    return overlayMapValues(mesh, s.options, lut, documentTable, [&](int m, int v, float& value) {
        const SphericalAngles a =
            sphericalAnglesOf(mesh.vertexX[size_t(v)], mesh.vertexY[size_t(v)], mesh.vertexZ[size_t(v)], s.centre,
                              s.radius);
        value = sampleSphereGrid(grids[size_t(m)].data(), a.theta, a.phi, sampling);
        return true;
    });
}

bool overlaySphereMapsAsSMP(SurfaceScene& scene, SurfaceMesh& mesh)
{
    AlignmentState& a = alignmentStateOf(scene);
    SurfaceMapService& maps = SurfaceMapService::of(scene);
    SphereOverlaySettings s;
    s.centre = scene.morphing.sphereCenter;
    s.radius = scene.morphing.alignmentSphereRadius;
    s.bilinear = a.bilinearSphereMaps;
    s.options = {maps.smpShowPositive, maps.smpShowNegative, maps.smpOverdrawMode};
    try {
        return overlaySphereMapsAsSMP(mesh, a.sphereMaps, s, maps.lut, maps.documentTable());
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("Insufficient memory!"));
        return false;
    }
}

double linkedMeshArea(const SurfaceMesh& m)
{
    const size_t n = size_t(m.nrOfVertices);
    if (m.linkedX.size() < n || m.linkedY.size() < n || m.linkedZ.size() < n)
        return 0;
    double area = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int c[3] = {m.triangles[size_t(3 * t)], m.triangles[size_t(3 * t + 1)], m.triangles[size_t(3 * t + 2)]};
        // A triangle with even one vertex of negative colour code is left out of the area.
        if (m.colorCodes[size_t(c[0])] < 0 || m.colorCodes[size_t(c[1])] < 0 || m.colorCodes[size_t(c[2])] < 0)
            continue;
        double e[2][3];
        for (int k = 0; k < 2; ++k) {
            e[k][0] = double(m.linkedX[size_t(c[k + 1])]) - m.linkedX[size_t(c[0])];
            e[k][1] = double(m.linkedY[size_t(c[k + 1])]) - m.linkedY[size_t(c[0])];
            e[k][2] = double(m.linkedZ[size_t(c[k + 1])]) - m.linkedZ[size_t(c[0])];
        }
        // Cross product of the two edges from corner 0; half its length is the triangle's area.
        // Edges (3,0,0) and (0,4,0) give (0,0,12), hence area 6.
        const double x = e[0][1] * e[1][2] - e[0][2] * e[1][1], y = e[0][2] * e[1][0] - e[0][0] * e[1][2],
                     z = e[0][0] * e[1][1] - e[0][1] * e[1][0];
        area += 0.5 * std::sqrt(x * x + y * y + z * z);
    }
    return area;
}

float computePotentialSphereRadius(SurfaceScene& scene)
{
    SurfaceMesh* mesh = scene.current();
    if (!mesh)
        return -1;
    if (!mesh->linkedMeshOn || mesh->linkedX.size() < size_t(mesh->nrOfVertices)) {
        showInfoMessageBox(QStringLiteral("ERROR: No link to reference mesh established\n Please first establish a "
                                          "link in the \"Curvature\" tab."));
        return -1;
    }
    if (!mesh->holdsMesh())
        return -1;
    // Solves A = 4 pi R^2 for R: an area of about 125664 gives 31416 after the division by 4,
    // 10000 after the division by pi and a radius of 100. The value is only returned; the scene's
    // alignment radius is not set here.
    return float(std::sqrt((linkedMeshArea(*mesh) / 4.0) / 3.14159265359));
}

void createCoordCirclesAsFibers(SurfaceScene& scene)
{
    // Comes before everything else, so that a refusal skips the centring and the display settings
    // below.
    if (!replaceFibers(scene, {}))
        return;   // the user kept the tracked fibres
    FiberStore& store = FiberStore::of(scene);
    centerMorphedHemisphere(scene.current(), scene.morphing);
    const std::array<float, 3> c = scene.morphing.sphereCenter;
    const float R = scene.morphing.alignmentSphereRadius;
    constexpr float kDeg = 0.0174532924f;
    // Theta runs down from the +z pole and phi around the z axis from +x: theta 0 gives (c0, c1,
    // c2 + R), theta 90 with phi 0 gives (c0 + R, c1, c2).
    auto point = [&](float theta, float phi) {
        return Point3D{c[0] + R * std::sin(theta * kDeg) * std::cos(phi * kDeg),
                       c[1] + R * std::sin(theta * kDeg) * std::sin(phi * kDeg), c[2] + R * std::cos(theta * kDeg)};
    };
    FiberGroup theta, phi;
    theta.name = fiberGroupName(QStringLiteral("Theta"));
    theta.color = {200, 230, 200};
    phi.name = fiberGroupName(QStringLiteral("Phi"));
    phi.color = {200, 200, 230};
    for (FiberGroup* g : {&theta, &phi}) {
        g->thickness = 0.5f;
        g->visible = 1;
        g->animate = -1;
    }
    for (int t = 30; t <= 150; t += 30) {
        Fiber& f = theta.fibers.emplace_back();
        // Both 0 and 360 degrees are included so that the line closes on itself: 73 points per
        // circle.
        for (int p = 0; p <= 360; p += 5)
            f.append(point(float(t), float(p)), theta.color);
    }
    // 360 is left out because it would repeat the half circle at 0; this gives 12 lines of 37
    // points, each from pole to pole.
    for (int p = 0; p < 360; p += 30) {
        Fiber& f = phi.fibers.emplace_back();
        for (int t = 0; t <= 180; t += 5)
            f.append(point(float(t), float(p)), phi.color);
    }
    store.fiberGroups.push_back(std::move(theta));
    store.fiberGroups.push_back(std::move(phi));
    // The fitted head-points flag of the dipole functions stays as it is.
    store.fiberCoordsType = 1;
    store.fibersVisible = true;
    store.fiberDisplayMode = 2;
    store.fiberLinesValid = store.fiberTubesValid = false;
}

void prepareSphereMapMaskFromPOI(SurfaceScene& scene)
{
    SurfaceMesh* mesh = scene.current();
    if (!mesh)
        return;
    MeshPatchesOfInterest* store = patchesOf(*mesh);
    if (!store) {
        scene.morphing.maskSelector = -1;
        return;
    }
    AlignmentState& a = alignmentStateOf(scene);
    // Starts from a full grid of zeros, so cells marked for an earlier patch do not remain. Even
    // when no vertex qualifies the mask has its full size, and addAlignmentInputs passes it on
    // rather than null.
    a.gridMask.assign(size_t(kSphereGridCells), 0);
    scene.morphing.sphereCenter = {128, 128, 128};
    for (int v : store->verticesOf(scene.morphing.maskSelector)) {
        if (v < 0 || v >= mesh->nrOfVertices)
            continue;
        const SphericalAngles g = sphericalAnglesOf(mesh->vertexX[size_t(v)], mesh->vertexY[size_t(v)],
                                                    mesh->vertexZ[size_t(v)], scene.morphing.sphereCenter,
                                                    scene.morphing.alignmentSphereRadius);
        a.gridMask[size_t(nearestSphereGridCell(g.theta, g.phi))] = 1;
    }
}

void addAlignmentInputs(SurfaceScene& scene, MorphingInputs& in)
{
    AlignmentState* a = scene.component<AlignmentState>();
    if (!a)
        return;
    in.targetMaps.clear();
    // The inputs get bare pointers into the alignment state, which hold only while the grids are
    // neither replaced nor resized. A grid of the wrong size is passed as null instead of being
    // skipped, so that index k still means map k.
    for (const SphereGrid& g : a->sphereMaps)
        in.targetMaps.push_back(g.size() == size_t(kSphereGridCells) ? g.data() : nullptr);
    in.alignmentMask = a->gridMask.size() == size_t(kSphereGridCells) ? a->gridMask.data() : nullptr;
    // Maps already supplied by the caller take precedence. Otherwise the current mesh's maps are
    // lent in order, with null for one that has fewer values than the mesh has vertices.
    if (in.meshMaps.empty())
        if (const SurfaceMesh* m = scene.current())
            if (const SurfaceMapSet* maps = surfaceMapsOf(*m))
                for (const SurfaceMap& map : maps->maps)
                    in.meshMaps.push_back(map.smpData.size() >= size_t(m->nrOfVertices) ? map.smpData.data()
                                                                                          : nullptr);
}
