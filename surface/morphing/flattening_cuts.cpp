/*
 * Prepares a surface mesh for flattening: it cuts paths and fills regions by rewriting vertex
 * colour codes, and it sets unfolding parameters, projects onto a plane and fits a centred sphere.
 * A negative code means deleted, and noDeletedRegions must not be true while one exists. The two
 * automatic commands turn table points into vertices through Cutter, draw lines between them with
 * walkCut and fill with spreadFrom. A fill stops at vertices that already hold its code, so a line
 * must be drawn before the fill it bounds.
 */
#include "surface/morphing/flattening_cuts.h"

#include "foundation/feedback.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/vertex_index.h"
#include "surface/morphing/kept_surface.h"
#include "surface/scene/surface_scene.h"

#include <cmath>
#include <memory>

namespace {

float distance(const SurfaceMesh& m, int a, int b)
{
    const float dx = m.vertexX[size_t(a)] - m.vertexX[size_t(b)], dy = m.vertexY[size_t(a)] - m.vertexY[size_t(b)],
                dz = m.vertexZ[size_t(a)] - m.vertexZ[size_t(b)];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Codes of the seed's colour pair {base, base + 1}.
int pairBase(int code)
{
    return code - code % 2;
}

// Depth-first flood fill on an explicit stack. The written code doubles as the visited mark, so
// vertices that already hold it stop the fill. The seed keeps its own code; any other vertex is
// pushed at most once, so the reserved size is enough.
template <typename Reach>
void fill(SurfaceMesh& m, int seed, int code, Reach reach)
{
    std::vector<int> stack{seed};
    stack.reserve(size_t(m.nrOfVertices));
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        const QVector<int>& ring = m.neighbors->ring(v);
        for (int j = 0; j < m.neighbors->count(v); ++j) {
            const int nb = ring[j];
            const int c = m.colorCodes[size_t(nb)];
            // A vertex holding the fill code is done: each vertex is pushed once.
            if (nb == seed || c == code || !reach(v, nb, c))
                continue;
            m.colorCodes[size_t(nb)] = code;
            if (code == colorcode::kDeleted)
                m.noDeletedRegions = false;
            stack.push_back(nb);
        }
    }
}

bool validVertex(const SurfaceMesh& m, int v) { return m.holdsMesh() && m.neighbors && v >= 0 && v < m.nrOfVertices; }

// The path cut; with `overDeleted` the path passes over deleted vertices
// without marking them, so that a painted border never undoes a cut.
CutResult walkCut(SurfaceMesh& m, const VertexTrianglesTable& table, const CutSettings& s, int from, int to,
                  std::vector<int>* path, bool overDeleted)
{
    if (!m.holdsMesh() || !m.neighbors || from < -1 || to < -1 || from >= m.nrOfVertices || to >= m.nrOfVertices)
        return CutResult::Refused;
    if (from == -1 || to == -1)
        return CutResult::Refused;
    const int code = s.fillCode();
    auto mark = [&](int v) {
        if (overDeleted && m.colorCodes[size_t(v)] < 0)
            return;
        m.colorCodes[size_t(v)] = code;
        if (path)
            path->push_back(v);
    };
    if (path)
        path->clear();
    mark(from);
    if (from == to)
        return CutResult::Reached;
    std::vector<char> visited(size_t(m.nrOfVertices), 0);
    int visitedCount = 0;
    // Greedy walk: the next vertex is the unvisited neighbour with the smallest step plus straight
    // distance to the target. One 2 away with 8.2 left (10.2) beats one 1 away with 9.5 left
    // (10.5). No step is taken back, so the path need not be the shortest and can get stuck.
    int cur = from;
    while (true) {
        const QVector<int>& ring = m.neighbors->ring(cur);
        int best = -1;
        float bestCost = 0;
        for (int j = 0; j < m.neighbors->count(cur); ++j) {
            const int nb = ring[j];
            if (visited[size_t(nb)] || !isEdgeFromTriangle(m, table, cur, nb))
                continue;
            const float cost = distance(m, to, nb) + distance(m, nb, cur);
            if (best < 0 || cost <= bestCost) {
                best = nb;
                bestCost = cost;
            }
        }
        // What has been marked so far stays marked; a caller that wants all or nothing must
        // restore the codes itself.
        if (best < 0)
            return CutResult::Stuck;
        mark(best);
        if (!overDeleted)
            m.noDeletedRegions = false;
        if (best == to)
            return CutResult::Reached;
        if (visitedCount == kMaxCutPathLength) {
            showWarningMessageBox(QStringLiteral("The cut path is longer than %1 vertices: the cut stopped there.")
                                      .arg(kMaxCutPathLength));
            return CutResult::TooLong;
        }
        visited[size_t(cur)] = 1;
        ++visitedCount;
        cur = best;
    }
}

}  // namespace

CutResult cutFromTo(SurfaceMesh& m, const VertexTrianglesTable& table, const CutSettings& s, int from, int to,
                    std::vector<int>* path)
{
    return walkCut(m, table, s, from, to, path, false);
}

void spreadFrom(SurfaceMesh& m, const VertexTrianglesTable& table, const CutSettings& s, int seed)
{
    if (!validVertex(m, seed))
        return;
    const int base = pairBase(m.colorCodes[size_t(seed)]);
    const int code = s.fillCode();
    if (code == base)
        return;
    // With 12 paint colours paintEnd is 10024: outside the seed's pair, codes 10000 to 10023 stop
    // the fill, while those from 10024 up do not.
    const int paintEnd = 10000 + 2 * s.nrOfPaintColors;
    // A table of another size is ignored rather than read out of range. One that fits limits the
    // wider fill to vertices whose entry is 255.
    const bool patches = s.patchIndex && s.patchIndex->size() == size_t(m.nrOfVertices);
    fill(m, seed, code, [&](int v, int nb, int c) {
        if (c < 0 && !s.allowDeleted)
            return false;
        const bool inPair = c == base || c == base + 1;
        // Mode 1 keeps to the seed's pair and ends here, so patches and triangle edges are not
        // looked at.
        if (s.fillMode == 1)
            return inPair;
        // From a seed in the pair 0 and 1, codes up to 9999 are open; from a higher pair, codes 0
        // and 1 are barriers.
        const bool rule = base == 0 ? (inPair || (c >= 0 && c <= 9999) || c >= paintEnd)
                                    : ((c > 1 && (inPair || c <= 9999)) || c >= paintEnd);
        if (!rule)
            return false;
        if (patches && (*s.patchIndex)[size_t(nb)] != 255)
            return false;
        return isEdgeFromTriangle(m, table, v, nb);
    });
}

// Follows ring neighbours without the triangle and patch tests of spreadFrom. The given code is
// used only if it is at least kPackedBase and deleteOnCut is off; otherwise the settings choose.
void spreadToFillMesh(SurfaceMesh& m, const CutSettings& s, int seed, int code)
{
    if (!validVertex(m, seed))
        return;
    const int base = pairBase(m.colorCodes[size_t(seed)]);
    const int fillCode = code >= colorcode::kPackedBase && !s.deleteOnCut ? code : s.fillCode();
    if (fillCode == base)
        return;
    const int paintLimit = 9998 + 2 * s.nrOfPaintColors;
    fill(m, seed, fillCode, [&](int, int, int c) {
        if (c < 0 && !s.allowDeleted)
            return false;
        const bool inPair = c == base || c == base + 1;
        if (s.fillMode == 1)
            return inPair;
        if (base == 0)
            return inPair;
        return (c > 1 && (inPair || c <= 9999)) || (c > 9999 && !inPair && c >= paintLimit);
    });
    if (!s.deleteOnCut && s.paintIndex == -1)
        m.noDeletedRegions = hasNoDeletedRegions(m);
}

// Row k is a cut from a[k] to b[k]. Rows 0 to 13 chain into a closed loop: b[k] equals a[k + 1] up
// to row 12, and b[13] equals a[0]. Rows 14 to 23 form pairs that lead onto the loop, such as 16
// and 17, which end at a[1]. Points 24 and 25 have no partner and are used for the region borders.
// A shared point must be changed in each place it appears.
const AutoCutTable& standardCutTable()
{
    static const AutoCutTable table{
        {{{130, 163, 108}, {129, 150, 105}, {129, 136, 102}, {130, 117, 106}, {129, 104, 114}, {129, 102, 119},
          {129, 107, 126}, {129, 116, 127}, {130, 117, 132}, {145, 122, 137}, {150, 130, 135}, {151, 144, 135},
          {142, 160, 126}, {133, 164, 120}, {142, 229, 133}, {136, 222, 127}, {151, 187, 71}, {133, 178, 73},
          {146, 97, 89}, {133, 102, 87}, {149, 75, 129}, {133, 72, 131}, {179, 134, 157}, {153, 135, 155},
          {161, 146, 109}, {160, 218, 124}}},
        {{{129, 150, 105}, {129, 136, 102}, {130, 117, 106}, {129, 104, 114}, {129, 102, 119}, {129, 107, 126},
          {129, 116, 127}, {130, 117, 132}, {145, 122, 137}, {150, 130, 135}, {151, 144, 135}, {142, 160, 126},
          {133, 164, 120}, {130, 163, 108}, {136, 222, 127}, {133, 164, 120}, {133, 178, 73}, {129, 150, 105},
          {133, 102, 87}, {130, 117, 106}, {133, 72, 131}, {130, 117, 132}, {153, 135, 155}, {151, 144, 135}}}};
    return table;
}

namespace {

}  // namespace

// Compares the mean z with 128: a mean of 131 gives 1, while 128 or less, or a mesh without
// vertices, gives -1.
float hemisphereSide(const SurfaceMesh& m)
{
    double sum = 0;
    for (int v = 0; v < m.nrOfVertices; ++v)
        sum += m.vertexZ[size_t(v)];
    return m.nrOfVertices > 0 && sum / m.nrOfVertices > 128 ? 1.0f : -1.0f;
}

namespace {

// Holds references, so it must not outlive the scene or the settings. The settings are read anew
// at each call, so a change to s between two cuts affects the second.
struct Cutter
{
    SurfaceScene& scene;
    SurfaceMesh& mesh;
    CutSettings& s;
    float side;

    std::unique_ptr<NearestVertexFinder> folded;  // the link's coordinates stay put while cutting
    bool overDeleted = false;  // borders painted over a cut leave its vertices deleted

    // findClosestVertexToVoxel(p, q, r, true), its many queries through one index.
    int vertexAt(float p, float q, float r)
    {
        if (!mesh.linkedMeshOn || mesh.linkedX.empty())
            return scene.findClosestVertexToVoxel(p, q, r, true);
        if (!folded)
            folded = std::make_unique<NearestVertexFinder>(mesh.linkedX.data(), mesh.linkedY.data(),
                                                           mesh.linkedZ.data(), mesh.nrOfVertices);
        float d = kNoVertexDistance;
        // The arguments turn from p, q, r to q, r, p because p runs along the mesh's z axis, q
        // along x and r along y.
        return folded->nearest(q, r, p, d);
    }
    int closest(const std::array<float, 3>& p)
    {
        // Mirrors the table point at 128: 150 stays 150 for side 1 and becomes 106 for side -1.
        return vertexAt((p[0] - 128) * side + 128, p[1], p[2]);
    }
    void cut(int a, int b)
    {
        if (a >= 0 && b >= 0)
            walkCut(mesh, scene.vertexTriangles(mesh), s, a, b, nullptr, overDeleted);
    }
    void spread(int seed)
    {
        if (seed >= 0)
            spreadFrom(mesh, scene.vertexTriangles(mesh), s, seed);
    }
};

}  // namespace

int keepLargestPiece(SurfaceMesh& m)
{
    if (!m.holdsMesh())
        return 0;
    const int n = m.nrOfVertices;
    // A kept vertex in no kept triangle is no part of the surface.
    const KeptSurface s = keptSurfaceOf(m);
    if (s.pieces < 2 && s.loose == 0)
        return 0;
    // The largest piece; the lowest first vertex keeps a tie.
    int largest = -1;
    for (int v = 0; v < n; ++v)
        if (s.piece[size_t(v)] == v && (largest < 0 || s.pieceSize[size_t(v)] > s.pieceSize[size_t(largest)]))
            largest = v;
    int removed = 0;
    // With no piece found, largest stays -1 and all remaining vertices are deleted.
    for (int v = 0; v < n; ++v)
        if (m.colorCodes[size_t(v)] >= 0 && (s.piece[size_t(v)] < 0 || s.piece[size_t(v)] != largest)) {
            m.colorCodes[size_t(v)] = colorcode::kDeleted;
            ++removed;
        }
    m.noDeletedRegions = false;
    appendLogLine(QStringLiteral("Auto cut: %1 vertices that the cut had separated from the surface were deleted "
                                 "(pieces: %2); the surface of %3 vertices is left in one piece.")
                      .arg(removed)
                      .arg(std::max(s.pieces - 1, 0) + s.loose)
                      .arg(largest >= 0 ? s.pieceSize[size_t(largest)] : 0));
    return removed;
}

// The order matters: the closed loop of cuts comes first because it holds the following fill in,
// then the other cuts are made, and separated pieces go last. Once cutting begins, s is changed
// even on failure: deleteOnCut stays true and useCalcarine may be cleared.
bool autoCutInflatedCortexMesh(SurfaceScene& scene, CutSettings& s)
{
    SurfaceMesh* m = scene.current();
    if (!m || !m->neighbors)
        return false;
    // A cut that fails leaves the mesh as it was.
    const std::vector<int> codesBefore = m->colorCodes;
    const bool noDeletedBefore = m->noDeletedRegions;
    const auto keepMesh = [&] {
        m->colorCodes = codesBefore;
        m->noDeletedRegions = noDeletedBefore;
        return false;
    };
    const AutoCutTable& t = standardCutTable();
    Cutter c{scene, *m, s, hemisphereSide(*m), nullptr, false};
    s.deleteOnCut = true;
    for (int k = 0; k <= 13; ++k) {
        const int a = c.closest(t.a[size_t(k)]);
        const int b = a >= 0 ? c.closest(t.b[size_t(k)]) : -1;
        if (a < 0 || b < 0)
            return keepMesh();
        c.cut(a, b);
    }
    c.spread(c.closest({128, 128, 115}));
    int calcarineEnd = -1;
    if (s.useCalcarine) {
        // Cuts along the picked vertices up to the first unusable one: picks 10, 40, 75, -1 give
        // the cuts 10 to 40 and 40 to 75 and end at 75. If the first two are not both usable,
        // useCalcarine is cleared and row 14 of the table is cut instead.
        for (int k = 0; k + 1 < 5; ++k) {
            const int a = s.calcarine[size_t(k)], b = s.calcarine[size_t(k + 1)];
            if (a < 0 || b < 0 || a >= m->nrOfVertices || b >= m->nrOfVertices)
                break;
            c.cut(a, b);
            calcarineEnd = b;
        }
        if (calcarineEnd < 0)
            s.useCalcarine = false;
    }
    if (!s.useCalcarine)
        c.cut(c.closest(t.a[14]), c.closest(t.b[14]));
    // Joins the cut just made to the loop, since b[15] is the same point as a[13].
    c.cut(s.useCalcarine ? calcarineEnd : c.closest(t.a[15]), c.closest(t.b[15]));
    for (int k = 16; k <= 23; ++k)
        c.cut(c.closest(t.a[size_t(k)]), c.closest(t.b[size_t(k)]));
    keepLargestPiece(*m);
    // A surface the cuts take apart whole (one with a handle, say) is no result.
    bool anyLeft = false;
    for (int v = 0; v < m->nrOfVertices && !anyLeft; ++v)
        anyLeft = m->colorCodes[size_t(v)] >= 0;
    if (!anyLeft) {
        showWarningMessageBox(QStringLiteral("ERROR: The automatic cut leaves no vertex of the mesh; the mesh is kept "
                                             "as it was."));
        return keepMesh();
    }
    return true;
}

// Paints five regions in turn, drawing lines before each fill. The lines run end to end from start
// and come back to it, and deleted vertices hold the fills in as well. Apart from start, a point
// without a vertex only drops its lines or fill, and the result is still true. s is left with
// paint index 4.
bool autoDefineUnfoldingRegions(SurfaceScene& scene, CutSettings& s)
{
    SurfaceMesh* m = scene.current();
    if (!m || !m->neighbors)
        return false;
    const AutoCutTable& t = standardCutTable();
    Cutter c{scene, *m, s, hemisphereSide(*m), nullptr, true};
    s.deleteOnCut = false;
    s.paintIndex = 0;
    const bool calcarine = s.useCalcarine && s.calcarine[0] >= 0 && s.calcarine[0] < m->nrOfVertices;
    const int start = calcarine ? s.calcarine[0] : c.closest(t.a[14]);
    if (start < 0)
        return false;
    const float side = c.side;
    auto at = [&](float dx, float y, float z) {
        // Seeds are given as offsets from the midline: the side applies to dx only.
        return c.vertexAt(side * dx + 128, y, z);
    };
    const int a25 = c.closest(t.a[25]), a16 = c.closest(t.a[16]), a18 = c.closest(t.a[18]), a20 = c.closest(t.a[20]),
              a24 = c.closest(t.a[24]), a22 = c.closest(t.a[22]);
    c.cut(start, a25);
    c.cut(a25, a16);
    c.spread(at(6, 188, 107));
    s.paintIndex = 1;
    c.cut(a16, a18);
    c.spread(at(4, 134, 89));
    s.paintIndex = 2;
    c.cut(a18, a20);
    c.spread(at(5, 87, 114));
    s.paintIndex = 3;
    c.cut(a20, a24);
    c.cut(a24, a22);
    c.spread(at(32, 130, 145));
    s.paintIndex = 4;
    c.cut(a22, start);
    c.spread(at(18, 160, 136));
    return true;
}

// Clears the other mode flags too, so that no earlier mode stays on beside unfolding. A null mesh
// is allowed: then only the parameters and settings change.
void prepareUnfoldingMode(MorphingParameters& p, CutSettings& s, SurfaceMesh* mesh)
{
    p.surfaceFindingForce = 0;
    p.sphereForce = 0;
    s.deleteOnCut = false;
    s.paintIndex = 0;
    p.nrOfMorphingIterations = 400;
    p.useMaxVertexMove = false;
    p.smoothingForce = 0.5f;
    p.sphereMode = p.sphereProjection = p.alignmentMode = false;
    p.screenUpdatePeriod = 30;
    p.updateCurvatureColors = false;
    p.inflationMode = p.smoothingMode = p.distortionCorrection = false;
    p.keepSurfaceAreaConstant = true;
    p.unfoldingMode = true;
    p.useRegionVectors = true;
    if (mesh && mesh->holdsMesh()) {
        // The colours are taken from the shape the mesh has now, as updateCurvatureColors is off
        // for the run.
        computeConvexConcaveColors(*mesh);
        smoothCurvatureColors(*mesh);
        smoothCurvatureColors(*mesh);
    }
}

void projectMeshOnXYPlane(SurfaceMesh& mesh)
{
    if (!mesh.holdsMesh())
        return;
    // The end is counted from nrOfVertices, so entries past the mesh's vertices stay untouched; x
    // and y are kept.
    std::fill(mesh.vertexZ.begin(), mesh.vertexZ.begin() + mesh.nrOfVertices, 128.0f);
}

// Shifts the mesh so that its mean vertex lies at 128 on each axis, then takes the mean distance
// from there as the sphere radius. A mean x of 120 gives dx = 8. Without a mesh it returns -1 and
// leaves p alone.
float centerMorphedHemisphere(SurfaceMesh* mesh, MorphingParameters& p)
{
    if (!mesh || !mesh->holdsMesh() || mesh->nrOfVertices <= 0)
        return -1.0f;
    const int n = mesh->nrOfVertices;
    double c[3] = {0, 0, 0};
    for (int v = 0; v < n; ++v) {
        c[0] += mesh->vertexX[size_t(v)];
        c[1] += mesh->vertexY[size_t(v)];
        c[2] += mesh->vertexZ[size_t(v)];
    }
    const float dx = float(128 - c[0] / n), dy = float(128 - c[1] / n), dz = float(128 - c[2] / n);
    double r = 0;
    for (int v = 0; v < n; ++v) {
        mesh->vertexX[size_t(v)] += dx;
        mesh->vertexY[size_t(v)] += dy;
        mesh->vertexZ[size_t(v)] += dz;
        r += std::hypot(mesh->vertexX[size_t(v)] - 128.0, mesh->vertexY[size_t(v)] - 128.0,
                        mesh->vertexZ[size_t(v)] - 128.0);
    }
    p.sphereCenter = {128, 128, 128};
    p.sphereRadius = p.alignmentSphereRadius = float(r / n);
    return p.sphereRadius;
}
