/*
 * Rewrites a mesh's vertex colour codes in place, telling three kinds apart by value: negative
 * codes, which the plain resets and the copy from the linked mesh leave alone, table codes 1000 to
 * 1019, and packed RGB codes from kPackedBase upwards. The neighbourhood operations collect nearby
 * vertices ring by ring, read the old codes and write to a separate array that replaces the codes
 * at the end, so the result does not depend on vertex order. They do nothing when the mesh has no
 * neighbour lists. Undo is a single saved array that the caller must fill beforehand.
 */
#include "surface/maps/mesh_coloring.h"

#include "surface/mesh/color_codes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Channels are later cut straight out of the code with shifts and masks, which works only while
// the low 24 bits of kPackedBase are zero.
bool isPacked(int code)
{
    return code >= colorcode::kPackedBase;
}

// The range matches the 20-entry colour tables and counters below, which are indexed with code -
// 1000; widening it means enlarging those too.
bool isTableCode(int code)
{
    return code >= 1000 && code <= 1019;
}

// Neighbourhood of vertex i: its ring-1 neighbours that pass `first`, then
// `rings` further rings of neighbours that pass `further` and are not yet
// in it; at most kMaxColorNeighborhood vertices.
class RingGatherer
{
public:
    // One stamp per vertex; 0 means not gathered yet, since the generation is raised before its
    // first use.
    explicit RingGatherer(int n) : m_stamp(size_t(n), 0) {}
    // The returned reference is the gatherer's own buffer, so the next call overwrites it. Without
    // `withSelf`, vertex i is not stamped and may enter the result through a neighbour's list.
    const std::vector<int>& gather(const SurfaceMesh& mesh, int i, const std::function<bool(int)>& first,
                                   const std::function<bool(int)>& further, bool withSelf = false)
    {
        // A new generation number invalidates all old stamps at once, which saves clearing an
        // array of mesh size for each vertex.
        ++m_generation;
        m_out.clear();
        if (withSelf) {
            m_stamp[size_t(i)] = m_generation;
            m_out.push_back(i);
        }
        const VertexNeighbors& nb = *mesh.neighbors;
        auto add = [&](int u) {
            if (int(m_out.size()) >= kMaxColorNeighborhood || m_stamp[size_t(u)] == m_generation)
                return;
            m_stamp[size_t(u)] = m_generation;
            m_out.push_back(u);
        };
        auto ringOf = [&](int v, const std::function<bool(int)>& pass) {
            const QVector<int>& r = nb.neighborLists[v];
            // The stored count may exceed the list's length, so the smaller of the two bounds the
            // loop.
            const int c = std::min<int>(nb.neighborCounts[v], r.size());
            for (int k = 0; k < c; ++k)
                if (r[k] >= 0 && r[k] < mesh.nrOfVertices && pass(r[k]))
                    add(r[k]);
        };
        ringOf(i, first);
        size_t from = 0;
        for (int ring = 0; ring < kColorNeighborhoodRings; ++ring) {
            // The end is fixed before the ring grows: vertices appended now are expanded in the
            // next round, not in this one. Indices are used because appending can reallocate the
            // buffer.
            const size_t to = m_out.size();
            for (size_t a = from; a < to; ++a)
                ringOf(m_out[a], further);
            from = to;
        }
        return m_out;
    }

private:
    std::vector<unsigned> m_stamp;
    std::vector<int> m_out;
    unsigned m_generation = 0;
};

}  // namespace

void resetSurfaceColors(SurfaceMesh& mesh)
{
    if (!mesh.holdsMesh())
        return;
    for (int v = 0; v < mesh.nrOfVertices; ++v)
        if (mesh.colorCodes[size_t(v)] >= 0)
            mesh.colorCodes[size_t(v)] = 0;
}

// Without shift, negative codes stay, an odd paint code drops to the even one below it (1235 would
// become 1234), and other codes become 0.
void resetSurfaceColors2(SurfaceMesh& mesh, bool shiftHeld)
{
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        int& c = mesh.colorCodes[size_t(v)];
        if (shiftHeld)
            c = 0;
        else if (c >= 0)
            c = isPaintCode(c) ? c - (c % 2) : 0;
    }
}

void readColorsFromVolume(SurfaceMesh& mesh, const std::uint8_t* voxels, int dimX, int dimY, int dimZ,
                          const std::array<std::uint32_t, 256>& rgbOfValue)
{
    if (!voxels)
        return;
    const size_t n = size_t(mesh.nrOfVertices);
    // Linked positions are used only if they cover all vertices; otherwise the mesh's own
    // positions serve.
    const bool linked = mesh.linkedMeshOn && mesh.linkedX.size() >= n;
    const std::vector<float>& px = linked ? mesh.linkedX : mesh.vertexX;
    const std::vector<float>& py = linked ? mesh.linkedY : mesh.vertexY;
    const std::vector<float>& pz = linked ? mesh.linkedZ : mesh.vertexZ;
    for (size_t v = 0; v < n; ++v) {
        const float fx = px[v], fy = py[v], fz = pz[v];
        // Written as a negated "inside" test so that a NaN coordinate, for which each comparison
        // is false, is skipped as well. Skipped vertices keep their code.
        if (!(fx >= 0 && fy >= 0 && fz >= 0 && fx < float(dimX) && fy < float(dimY) && fz < float(dimZ)))
            continue;
        const int x = int(fx), y = int(fy), z = int(fz);
        if (x >= dimX || y >= dimY || z >= dimZ)
            continue;
        // x runs fastest, then y, then z: with 256 x 256 slices, voxel (10, 2, 1) is at 10 + 512 +
        // 65536 = 66058.
        const std::uint32_t rgb = rgbOfValue[voxels[size_t(x) + size_t(y) * size_t(dimX) +
                                                    size_t(z) * size_t(dimX) * size_t(dimY)]];
        // The mask drops anything above 24 bits, which would otherwise change the packed base.
        mesh.colorCodes[v] = colorcode::kPackedBase + int(rgb & 0xFFFFFF);
    }
}

bool computeFieldSignMapColors(SurfaceMesh& mesh, QString& error)
{
    if (!mesh.linkedMeshOn || mesh.linkedColorCodes.empty()) {
        error = QStringLiteral("ERROR: You must reference a second mesh file with the polar mapping result (red "
                               "gradient)!");
        return false;
    }
    if (mesh.linkedNrOfVertices != mesh.nrOfVertices ||
        mesh.linkedColorCodes.size() < size_t(mesh.nrOfVertices)) {
        error = QStringLiteral("ERROR: Referenced mesh file does not have the same number of vertices!");
        return false;
    }
    if (!mesh.neighbors)
        return true;
    const int nV = mesh.nrOfVertices;
    const std::vector<int>& a = mesh.colorCodes;
    const std::vector<int>& b = mesh.linkedColorCodes;
    auto red = [](int code) { return float((code >> 16) & 0xFF); };
    std::vector<int> out(a);
    RingGatherer gatherer(nV);
    // The first ring needs a packed colour in this mesh only; further rings need one in both
    // meshes.
    const std::function<bool(int)> ownPacked = [&](int u) { return isPacked(a[size_t(u)]); };
    const std::function<bool(int)> bothPacked = [&](int u) { return isPacked(a[size_t(u)]) && isPacked(b[size_t(u)]); };
    for (int i = 0; i < nV; ++i) {
        if (!bothPacked(i))
            continue;
        const std::vector<int>& N = gatherer.gather(mesh, i, ownPacked, bothPacked);
        // A coloured vertex with no coloured direct neighbour has no gradient and gets the table
        // code 1009.
        if (N.empty()) {
            out[size_t(i)] = 1009;
            continue;
        }
        const float p[3] = {mesh.vertexX[size_t(i)], mesh.vertexY[size_t(i)], mesh.vertexZ[size_t(i)]};
        const float n[3] = {mesh.normalX[size_t(i)], mesh.normalY[size_t(i)], mesh.normalZ[size_t(i)]};
        // The first neighbour fixes an arbitrary direction in the tangent plane. Only the angle
        // between the two gradients counts, and both are measured in this same frame.
        const int k0 = N.front();
        const float d0[3] = {mesh.vertexX[size_t(k0)] - p[0], mesh.vertexY[size_t(k0)] - p[1],
                             mesh.vertexZ[size_t(k0)] - p[2]};
        auto cross = [](const float u[3], const float v[3], float w[3]) {
            w[0] = u[1] * v[2] - u[2] * v[1];
            w[1] = u[2] * v[0] - u[0] * v[2];
            w[2] = u[0] * v[1] - u[1] * v[0];
            const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            if (len > 0)
                for (int k = 0; k < 3; ++k)
                    w[k] /= len;
        };
        // c is perpendicular to the normal and to d0; bb completes the frame and points against
        // d0's tangential part.
        float c[3], bb[3];
        cross(n, d0, c);
        cross(n, c, bb);
        const float Ai = red(a[size_t(i)]), Bi = red(b[size_t(i)]);
        float aU = 0, bU = 0, aW = 0, bW = 0;
        for (int k : N) {
            const float d[3] = {mesh.vertexX[size_t(k)] - p[0], mesh.vertexY[size_t(k)] - p[1],
                                mesh.vertexZ[size_t(k)] - p[2]};
            const float u = d[0] * bb[0] + d[1] * bb[1] + d[2] * bb[2];
            const float w = d[0] * c[0] + d[1] * c[1] + d[2] * c[2];
            const float dA = red(a[size_t(k)]) - Ai, dB = red(b[size_t(k)]) - Bi;
            // Only neighbours within about 17 degrees of an axis add a slope to it, and the 0.1
            // minimum avoids dividing by tiny distances. With u = 1, w = 0.2 counts for u, while w
            // = 0.5 counts for neither axis. Vertex i itself, at distance 0, drops out here.
            if (0.3f * std::fabs(u) > std::fabs(w) && std::fabs(u) > 0.1f) {
                aU += dA / u;
                bU += dB / u;
            }
            if (0.3f * std::fabs(w) > std::fabs(u) && std::fabs(w) > 0.1f) {
                aW += dA / w;
                bW += dB / w;
            }
        }
        // Both gradients need a length above 0, as a zero vector has no direction; otherwise the
        // vertex becomes 0.
        if (std::hypot(aU, aW) > 0 && std::hypot(bU, bW) > 0) {
            float alphaA = std::atan2(aW, aU), alphaB = std::atan2(bW, bU);
            if (alphaA < 0)
                alphaA += 6.28318530718f;
            if (alphaB < 0)
                alphaB += 6.28318530718f;
            // The turn from this mesh's gradient to the linked one's, brought into 0 to 2 pi.
            // Angles of 350 and 10 degrees give -340, then 20, which is below 180 and yields
            // 10016; beyond 180, or NaN, yields 10018.
            float delta = alphaB - alphaA;
            if (delta < 0)
                delta += 6.28318530718f;
            out[size_t(i)] = (delta > 3.14159265359f || std::isnan(delta)) ? 10018 : 10016;
        } else {
            out[size_t(i)] = 0;
        }
    }
    mesh.colorCodes.swap(out);
    return true;
}

void smoothFunctionalColors(SurfaceMesh& mesh, const std::array<unsigned char, 20>& r,
                            const std::array<unsigned char, 20>& g, const std::array<unsigned char, 20>& b)
{
    if (!mesh.neighbors)
        return;
    const int nV = mesh.nrOfVertices;
    // Copied before the table codes are converted; vertices that are neither table-coded nor
    // packed come back unchanged from here.
    std::vector<int> out(mesh.colorCodes.begin(), mesh.colorCodes.begin() + nV);
    std::vector<int>& codes = mesh.colorCodes;
    // The whole mesh is converted before any averaging, because each average reads the neighbours'
    // packed channels.
    for (int v = 0; v < nV; ++v)
        if (isTableCode(codes[size_t(v)])) {
            const size_t k = size_t(codes[size_t(v)] - 1000);
            codes[size_t(v)] = colorcode::packed(r[k], g[k], b[k]);
        }
    RingGatherer gatherer(nV);
    const std::function<bool(int)> packed = [&](int u) { return isPacked(codes[size_t(u)]); };
    for (int i = 0; i < nV; ++i) {
        if (!isPacked(codes[size_t(i)]))
            continue;
        // The vertex is part of its own average, so the count is at least 1 and the division below
        // is defined.
        const std::vector<int>& N = gatherer.gather(mesh, i, packed, packed, true);
        float sum[3] = {0, 0, 0};
        for (int k : N) {
            sum[0] += float((codes[size_t(k)] >> 16) & 0xFF);
            sum[1] += float((codes[size_t(k)] >> 8) & 0xFF);
            sum[2] += float(codes[size_t(k)] & 0xFF);
        }
        const float count = float(N.size());
        // Averages are cut, not rounded: 127.8 becomes 127.
        int rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = int(std::clamp(sum[k] / count, 0.0f, 255.0f));
        out[size_t(i)] = colorcode::packed(rgb[0], rgb[1], rgb[2]);
    }
    std::copy(out.begin(), out.end(), codes.begin());
}

void smoothFunctionalColors2(SurfaceMesh& mesh)
{
    if (!mesh.neighbors)
        return;
    const int nV = mesh.nrOfVertices;
    const std::vector<int>& codes = mesh.colorCodes;
    std::vector<int> out(codes);
    RingGatherer gatherer(nV);
    const std::function<bool(int)> table = [&](int u) { return isTableCode(codes[size_t(u)]); };
    for (int i = 0; i < nV; ++i) {
        if (!table(i))
            continue;
        const std::vector<int>& N = gatherer.gather(mesh, i, table, table);
        if (N.empty())
            continue;
        // One vote per entry for the vertex's own code, then one for each gathered vertex.
        int counts[20] = {};
        counts[codes[size_t(i)] - 1000] = 1;
        for (int k : N)
            ++counts[codes[size_t(k)] - 1000];
        int best = 0;
        // `>=` lets the later entry win: with four votes each for 1003 and 1007, the result is
        // 1007.
        for (int e = 1; e < 20; ++e)
            if (counts[e] >= counts[best])
                best = e;
        out[size_t(i)] = 1000 + best;
    }
    mesh.colorCodes.swap(out);
}

bool copyColorsFromReferencedMesh(SurfaceMesh& mesh, QString& error)
{
    if (!mesh.linkedMeshOn || mesh.linkedColorCodes.empty()) {
        error = QStringLiteral("No mesh file referenced!");
        return false;
    }
    if (mesh.linkedNrOfVertices != mesh.nrOfVertices ||
        mesh.linkedColorCodes.size() < size_t(mesh.nrOfVertices)) {
        error = QStringLiteral("ERROR: Referenced mesh file does not have the same number of vertices!");
        return false;
    }
    // A negative code on either side leaves this mesh's code as it is, so the copy neither removes
    // nor brings in negative codes.
    for (int v = 0; v < mesh.nrOfVertices; ++v)
        if (mesh.colorCodes[size_t(v)] >= 0 && mesh.linkedColorCodes[size_t(v)] >= 0)
            mesh.colorCodes[size_t(v)] = mesh.linkedColorCodes[size_t(v)];
    return true;
}

// Replaces the previous copy, so only the latest saved state can be restored.
void saveMeshColorsForUndo(SurfaceMesh& mesh)
{
    mesh.colorCodesUndo.assign(mesh.colorCodes.begin(), mesh.colorCodes.begin() + mesh.nrOfVertices);
}

void undoMeshColors(SurfaceMesh& mesh)
{
    // A copy shorter than the vertex count, such as an empty one, is ignored and the colours stay.
    if (mesh.colorCodesUndo.size() >= size_t(mesh.nrOfVertices))
        std::copy(mesh.colorCodesUndo.begin(), mesh.colorCodesUndo.begin() + mesh.nrOfVertices,
                  mesh.colorCodes.begin());
    mesh.noDeletedRegions = hasNoDeletedRegions(mesh);
}
