/*
 * Turns the result of a pick into a changed mesh. The nearest name comes from a selection buffer,
 * a read-back point is taken to mesh or scene coordinates, and editAtVertex chooses between a
 * fill, a single cut point and a cut line. Edits write codes into mesh.colorCodes and keep
 * mesh.noDeletedRegions in step with them, while PickEditState carries the end of the last cut
 * from one call to the next. Codes come in pairs, an even one and the odd one after it, and the
 * fill treats a pair as one colour.
 */
#include "surface/scene/scene_picking.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "surface/mesh/color_codes.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A record is a name count, a minimum and a maximum depth, then the names. For the entries 1, 500,
// 600, 7, 1, 300, 400, 9 and two hits the second record is nearer, so the result is 9.
int nearestHitName(const std::uint32_t* buffer, int bufferSize, int hits)
{
    if (hits < 1 || !buffer)
        return -1;
    int pos = 0, best = -1;
    std::uint32_t bestDepth = 0;
    for (int h = 0; h < hits; ++h) {
        if (pos + 3 > bufferSize)
            break;
        const std::uint32_t names = buffer[pos];
        const std::uint32_t minDepth = buffer[pos + 1];
        // The count is read from the buffer, so it is checked against the entries left before pos
        // moves by it.
        if (names > std::uint32_t(bufferSize - pos - 3))
            break;
        if (names > 0 && (best < 0 || minDepth < bestDepth)) {
            best = int(buffer[pos + 3]);
            bestDepth = minDepth;
        }
        pos += 3 + int(names);
    }
    return best;
}

std::array<float, 3> unprojectedToMesh(const SurfaceMesh& mesh, const std::array<double, 3>& drawn, bool mirrorZ)
{
    // The mirror is undone first because drawing applies it last, after the rotation.
    C3dVector q{float(drawn[0]), float(drawn[1]), float(mirrorZ ? -drawn[2] : drawn[2])};
    if (mesh.meshRotationX != 0 || mesh.meshRotationY != 0 || mesh.meshRotationZ != 0) {
        // The drawing turns (p - centre) by R; a rotation's inverse is its transpose.
        C3dMatrix r;
        r.Rotate(mesh.meshRotationX, mesh.meshRotationY, mesh.meshRotationZ);
        r.Transpose();
        q = r * q;
    }
    return {mesh.centerX + q.x, mesh.centerY + q.y, mesh.centerZ + q.z};
}

std::array<float, 3> unprojectedToScene(const std::array<float, 3>& centre, const std::array<double, 3>& drawn,
                                        bool mirrorZ)
{
    return {centre[0] + float(drawn[0]), centre[1] + float(drawn[1]),
            mirrorZ ? centre[2] - float(drawn[2]) : centre[2] + float(drawn[2])};
}

bool depthHitsSurface(float depth, bool depthLess)
{
    return depthLess ? depth < 1.0f : depth > 0.0f;
}

void PickEditState::remember(int vertex)
{
    // Moving the entries one place forward brings the oldest to the back, where it is overwritten:
    // 1 2 3 4 5 with 9 becomes 2 3 4 5 9.
    std::rotate(pickHistory.begin(), pickHistory.begin() + 1, pickHistory.end());
    pickHistory.back() = vertex;
}

int PickEditState::fillCode(bool deleting) const
{
    if (deleting)
        return colorcode::kDeleted;
    // Paint codes go up in steps of two: index 3 gives kPaintBase + 6, and the odd code after it
    // counts as the same colour in a fill.
    return paintColorIndex == -1 ? 0 : colorcode::kPaintBase + 2 * paintColorIndex;
}

namespace {

bool fillAccepts(int c, int c0, const FillParams& p)
{
    const int packedFrom = colorcode::kPaintBase + 2 * p.nrOfPaintColors;
    if (p.fillType == 1)
        return c == c0 || c == c0 + 1;
    if (c0 == 0)
        return (c >= 0 && c <= 9999) || c >= packedFrom;
    // Started on a code pair other than 0 and 1, the fill crosses codes from 2 up to the paint
    // range, its own pair and codes beyond the paint range. Other paint colours stop it, and so do
    // 0 and 1.
    return (c >= 2 && (c < colorcode::kPaintBase || c == c0 || c == c0 + 1)) || c >= packedFrom;
}

// Queue positions ahead of the fill at which a ring's entry and its
// neighbours are fetched into the cache.
constexpr size_t kRingAhead = 32;
// Smaller than kRingAhead, because the data pointer is read from the ring's entry, which should be
// in the cache by then.
constexpr size_t kRingDataAhead = 16;
// Smaller again, since finding the corners reads the triangle list fetched at kRingDataAhead.
constexpr size_t kCornersAhead = 8;

}  // namespace

int floodFillRegion(SurfaceMesh& mesh, const VertexTrianglesTable& table, int v, int f, const FillParams& params)
{
    if (v < 0 || v >= mesh.nrOfVertices || !mesh.neighbors || int(mesh.colorCodes.size()) < mesh.nrOfVertices)
        return 0;
    std::vector<int>& codes = mesh.colorCodes;
    // Both codes of a pair start the same fill: 7 gives 6, and 6 stays 6.
    const int c0 = codes[size_t(v)] - codes[size_t(v)] % 2;
    if (f == c0)
        return 0;
    const std::vector<int>* marks =
        params.patchMarks && int(params.patchMarks->size()) == mesh.nrOfVertices ? params.patchMarks : nullptr;
    const bool type2 = params.fillType == 2;
    // Every accepted vertex takes f, which is never accepted again, so each
    // vertex enters the stack at most once.
    // The region is the same in any visiting order; first-in first-out keeps
    // the walk near its front, which reads memory more locally.
    std::vector<int> stack;
    stack.reserve(size_t(mesh.nrOfVertices));
    // The start vertex is queued without a new code; it takes f, and is counted, only when the
    // walk accepts it from a neighbour.
    stack.push_back(v);
    int changed = 0;
    const QVector<QVector<int>>& rings = mesh.neighbors->neighborLists;
    // The vector works as a queue: head moves on while vertices are added at the end, and nothing
    // is removed.
    for (size_t head = 0; head < stack.size(); ++head) {
        // The rings lie scattered in memory: fetch those of the vertices next
        // in the queue ahead, their entries first, then what they point to.
        if (head + kRingAhead < stack.size())
            __builtin_prefetch(&rings[stack[head + kRingAhead]]);
        if (head + kRingDataAhead < stack.size()) {
            __builtin_prefetch(rings[stack[head + kRingDataAhead]].constData());
            if (type2)
                __builtin_prefetch(table.trianglesOf(stack[head + kRingDataAhead]).data());
        }
        // and the corners of the triangles the edge test reads
        if (type2 && head + kCornersAhead < stack.size())
            for (const int t : table.trianglesOf(stack[head + kCornersAhead]))
                __builtin_prefetch(mesh.triangles.data() + 3 * std::ptrdiff_t(t));
        const int u = stack[head];
        for (int n : mesh.neighbors->ring(u)) {
            if (n < 0 || n >= mesh.nrOfVertices)
                continue;
            const int c = codes[size_t(n)];
            if (c < 0 && !params.deletedPassable)
                continue;
            if (c == f || !fillAccepts(c, c0, params))
                continue;
            if (type2) {
                if (marks && (*marks)[size_t(n)] != -1)
                    continue;
                if (!isEdgeFromTriangle(mesh, table, u, n))
                    continue;
            }
            stack.push_back(n);
            // Recolouring on entry to the queue, not on leaving it, keeps another neighbour from
            // queueing the same vertex again.
            codes[size_t(n)] = f;
            ++changed;
            if (params.deleting)
                mesh.noDeletedRegions = false;
        }
    }
    return changed;
}

// There is no backtracking, so the line can run into a dead end; the vertices coloured up to then
// keep f and reachedTarget stays false. `from` is not coloured here, and equal ends colour nothing
// but count as reached.
CutTraceResult traceCutLine(SurfaceMesh& mesh, const VertexTrianglesTable& table, int from, int to, int f,
                            bool deleting, int capacity)
{
    CutTraceResult r;
    const int n = mesh.nrOfVertices;
    if (from < 0 || from >= n || to < 0 || to >= n || !mesh.neighbors || int(mesh.colorCodes.size()) < n)
        return r;
    const auto dist = [&mesh](int a, int b) {
        const double dx = double(mesh.vertexX[size_t(a)]) - mesh.vertexX[size_t(b)];
        const double dy = double(mesh.vertexY[size_t(a)]) - mesh.vertexY[size_t(b)];
        const double dz = double(mesh.vertexZ[size_t(a)]) - mesh.vertexZ[size_t(b)];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    std::vector<int> trace;
    std::vector<char> onTrace(size_t(n), 0);
    int c = from;
    while (c != to) {
        if (int(trace.size()) >= capacity) {
            r.capped = true;
            break;
        }
        int best = -1;
        double bestSum = std::numeric_limits<double>::infinity();
        for (int nb : mesh.neighbors->ring(c)) {
            if (nb < 0 || nb >= n || onTrace[size_t(nb)] || !isEdgeFromTriangle(mesh, table, c, nb))
                continue;
            const double sum = dist(to, nb) + dist(nb, c);
            if (sum <= bestSum) {
                bestSum = sum;
                best = nb;
            }
        }
        if (best < 0)
            break;
        mesh.colorCodes[size_t(best)] = f;
        if (deleting)
            mesh.noDeletedRegions = false;
        r.coloured.push_back(best);
        trace.push_back(c);
        // A vertex is marked as the trace leaves it, which keeps the line from running in a loop.
        onTrace[size_t(c)] = 1;
        c = best;
    }
    r.reachedTarget = c == to;
    return r;
}

// A fill, from fill mode or from ctrl in cut mode, goes before any cut. In cut mode a click
// without shift sets a new starting point, and one with shift draws a line from the last point. In
// neither mode the mesh is left alone and kind stays None.
EditOutcome editAtVertex(SurfaceMesh& mesh, const VertexTrianglesTable& table, int v, PickEditState& edit,
                         const EditModes& modes, const std::vector<int>* patchMarks)
{
    EditOutcome out;
    if (v < 0 || v >= mesh.nrOfVertices || int(mesh.colorCodes.size()) < mesh.nrOfVertices)
        return out;
    const bool deleting = modes.editing() && modes.deletionModeOn;
    const bool drawing = modes.editing() && !modes.deletionModeOn;
    const int f = edit.fillCode(modes.deletionModeOn);
    if (modes.fillColorMode || (modes.cutMeshMode && modes.ctrl)) {
        // The fill ends the current cut, so the next shift click has no point to draw from.
        if (modes.cutMeshMode && modes.ctrl)
            edit.cutPathEnd = -1;
        FillParams p;
        p.fillType = edit.fillType;
        p.nrOfPaintColors = edit.nrOfPaintColors;
        p.deleting = modes.deletionModeOn;
        p.deletedPassable =
            (deleting && modes.showDeletedInDeletionMode) || (drawing && modes.showDeletedInPaintingMode);
        p.patchMarks = patchMarks;
        out.kind = EditOutcome::Filled;
        out.changed = floodFillRegion(mesh, table, v, f, p);
        // A background fill can replace negative codes, so the flag is found again by scanning the
        // whole mesh.
        if (!modes.deletionModeOn && edit.paintColorIndex == -1)
            mesh.noDeletedRegions =
                std::none_of(mesh.colorCodes.begin(), mesh.colorCodes.end(), [](int c) { return c < 0; });
        return out;
    }
    if (!modes.cutMeshMode)
        return out;
    if (!modes.shift) {
        edit.cutPathEnd = -1;
        mesh.colorCodes[size_t(v)] = f;
        if (modes.deletionModeOn)
            mesh.noDeletedRegions = false;
        out.kind = EditOutcome::CutPoint;
        out.changed = 1;
        return out;
    }
    out.kind = EditOutcome::CutLine;
    // Without an earlier point, or with one outside this mesh, no line is traced and v only starts
    // the next one.
    if (edit.cutPathEnd >= 0 && edit.cutPathEnd < mesh.nrOfVertices) {
        const CutTraceResult r = traceCutLine(mesh, table, edit.cutPathEnd, v, f, modes.deletionModeOn);
        out.changed = int(r.coloured.size());
        out.capped = r.capped;
    }
    // v becomes the new end even if the trace stopped short of it. `changed` counts the traced
    // vertices alone.
    edit.cutPathEnd = v;
    mesh.colorCodes[size_t(v)] = f;
    if (modes.deletionModeOn)
        mesh.noDeletedRegions = false;
    return out;
}

std::array<int, 3> crossForVertex(const SurfaceMesh& mesh, int v, const std::array<float, 3>& voxelSize,
                                  const std::array<int, 3>& offset, const std::array<int, 3>& extent)
{
    // Linked coordinates are used only if all three arrays reach v. The mesh's own arrays are not
    // checked, so v must be a valid vertex.
    const bool linked = mesh.linkedMeshOn && int(mesh.linkedX.size()) > v && int(mesh.linkedY.size()) > v &&
                        int(mesh.linkedZ.size()) > v;
    const std::array<float, 3> p = linked ? std::array<float, 3>{mesh.linkedX[size_t(v)], mesh.linkedY[size_t(v)],
                                                                 mesh.linkedZ[size_t(v)]}
                                          : std::array<float, 3>{mesh.vertexX[size_t(v)], mesh.vertexY[size_t(v)],
                                                                 mesh.vertexZ[size_t(v)]};
    const bool unitSizes = voxelSize[0] < 0;
    std::array<int, 3> out{};
    for (size_t k = 0; k < 3; ++k) {
        const float size = unitSizes || voxelSize[k] == 0 ? 1.0f : voxelSize[k];
        // A coordinate of 75.2 with voxel size 1.5 and offset 10 gives 50.13 - 10 + 0.5 = 40.63,
        // so index 40.
        const int i = int(p[k] / size - float(offset[k]) + 0.5f);
        // The inner max keeps the upper bound from falling below 0 for an empty extent, which
        // std::clamp does not allow.
        out[k] = std::clamp(i, 0, std::max(0, extent[k] - 1));
    }
    return out;
}

QString vertexReportText(const SurfaceMesh& mesh, int v, std::optional<float> mapValue)
{
    // An array too short for v reports 0, so a mesh without normals still gets its text.
    const auto at = [v](const std::vector<float>& a) { return a.size() > size_t(v) ? double(a[size_t(v)]) : 0.0; };
    QString text = QString::asprintf(
        " Vertex: %i   Coords_CX = [%6.1f %6.1f %6.1f]   Normal_Flipped_CX = [%6.1f %6.1f %6.1f]", v,
        at(mesh.vertexX), at(mesh.vertexY), at(mesh.vertexZ), -at(mesh.normalX), -at(mesh.normalY), -at(mesh.normalZ));
    if (mapValue)
        text += QString::asprintf("  SMP: %6.1f", double(*mapValue));
    return text;
}
