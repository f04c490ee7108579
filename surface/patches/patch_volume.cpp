/*
 * Turns triangles of a mesh into marked voxels by sampling short lines along the normals at
 * several points of each chosen triangle. The two public functions differ in how they choose
 * triangles, by patch membership or by colour code, and share the rest: prepare makes a volume
 * filled with 255, placesOf picks the coordinate set, and a Sampler writes the value. Marks are
 * collected in a local volume and swapped into the caller's at the end, so an early false leaves
 * the caller's marks alone.
 */
#include "surface/patches/patch_volume.h"

#include "surface/mesh/surface_mesh.h"
#include "surface/patches/mesh_patches.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator/(V3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

// A vector of length zero comes back unchanged, which avoids a division by zero; the sampler then
// hits the point's own voxel at every depth.
V3 normalised(V3 v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0 ? v / n : v;
}

// Adds a half and truncates, so for coordinates inside the volume 10.4 becomes 10 and 10.6 becomes
// 11.
V3 rounded(V3 v)
{
    return {float(int(v.x + 0.5f)), float(int(v.y + 0.5f)), float(int(v.z + 0.5f))};
}

// The folded places when the mesh is linked to its folded mesh.
struct Places {
    const SurfaceMesh& m;
    bool linked;
    V3 point(int v) const
    {
        const std::size_t i = std::size_t(v);
        return linked ? V3{m.linkedX[i], m.linkedY[i], m.linkedZ[i]} : V3{m.vertexX[i], m.vertexY[i], m.vertexZ[i]};
    }
    V3 normal(int v) const
    {
        const std::size_t i = std::size_t(v);
        return linked ? V3{m.linkedNormalX[i], m.linkedNormalY[i], m.linkedNormalZ[i]}
                      : V3{m.normalX[i], m.normalY[i], m.normalZ[i]};
    }
};

// The linked set is used when all six of its arrays cover every vertex; if one is too short,
// places and normals both come from the mesh's own arrays, so the two sets are not mixed.
Places placesOf(const SurfaceMesh& m)
{
    const std::size_t n = std::size_t(m.nrOfVertices);
    const bool linked = m.linkedMeshOn && m.linkedX.size() >= n && m.linkedY.size() >= n && m.linkedZ.size() >= n &&
                        m.linkedNormalX.size() >= n && m.linkedNormalY.size() >= n && m.linkedNormalZ.size() >= n;
    return {m, linked};
}

// Refers to the volume being filled instead of owning it, so that vector must outlive the sampler
// and keep its size while samples are written.
struct Sampler {
    SamplingDepths depths;
    std::array<int, 3> dims;
    std::vector<std::uint8_t>& marks;
    std::uint8_t value;
    void operator()(V3 p, V3 n) const
    {
        // The default depths -1 to 3 give five samples. With p.x = 10.4 and n.x = 1, depth -1
        // lands at int(11.9) = 11 and depth 3 at int(7.9) = 7. Samples outside the volume are
        // skipped one by one, so a line that leaves it still marks its inner part.
        for (float d = depths.from; d <= depths.to; d += 1.0f) {
            const int x = int(p.x - n.x * d + 0.5f), y = int(p.y - n.y * d + 0.5f), z = int(p.z - n.z * d + 0.5f);
            if (x < 0 || y < 0 || z < 0 || x >= dims[0] || y >= dims[1] || z >= dims[2])
                continue;
            // x runs fastest, then y, then z: in a 256 cube the voxel (1, 2, 3) has index 1 + 256
            // * (2 + 256 * 3) = 197121.
            marks[std::size_t(x) + std::size_t(dims[0]) * (std::size_t(y) + std::size_t(dims[1]) * std::size_t(z))] =
                value;
        }
    }
};

// Triangle t's corners, when all three are vertices of the mesh.
bool cornersOf(const SurfaceMesh& mesh, int t, int (&v)[3])
{
    for (int k = 0; k < 3; ++k) {
        v[k] = mesh.triangles[std::size_t(3 * t + k)];
        if (v[k] < 0 || v[k] >= mesh.nrOfVertices)
            return false;
    }
    return true;
}

// Samples a triangle along the normals of its corners; their places and
// normals are handed back for the samples inside it.
void sampleCorners(const Places& places, const Sampler& sample, const int (&v)[3], V3 (&p)[3], V3 (&n)[3])
{
    for (int k = 0; k < 3; ++k) {
        p[k] = places.point(v[k]);
        n[k] = places.normal(v[k]);
    }
    for (int k = 0; k < 3; ++k)
        sample(p[k], n[k]);
}

// The product is formed in size_t, since three int dimensions could overflow int. On false the
// contents of fresh are not to be used.
bool prepare(std::array<int, 3> dims, std::vector<std::uint8_t>& fresh)
{
    if (dims[0] < 1 || dims[1] < 1 || dims[2] < 1)
        return false;
    try {
        fresh.assign(std::size_t(dims[0]) * std::size_t(dims[1]) * std::size_t(dims[2]), 255);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

bool markPatchInVolume(const SurfaceMesh& mesh, int k, SamplingDepths depths, std::array<int, 3> dims,
                       std::vector<std::uint8_t>& marks)
{
    const MeshPatchesOfInterest* store = patchesOf(mesh);
    if (!store || k < 0 || k > 254 || k >= store->m_NrOfPOIs)
        return false;
    std::vector<std::uint8_t> out, in;
    if (!prepare(dims, out))
        return false;
    try {
        // One byte per vertex makes each corner test below a plain lookup instead of a search
        // through the patch's list. A vertex listed twice does no harm.
        in.assign(std::size_t(std::max(mesh.nrOfVertices, 0)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (const std::int32_t v : store->verticesOf(k))
        if (v >= 0 && v < mesh.nrOfVertices)
            in[std::size_t(v)] = 1;
    const Places places = placesOf(mesh);
    const Sampler sample{depths, dims, out, std::uint8_t(k)};
    for (int t = 0; t < mesh.nrOfTriangles; ++t) {
        int v[3];
        if (!cornersOf(mesh, t, v) || !in[std::size_t(v[0])] || !in[std::size_t(v[1])] || !in[std::size_t(v[2])])
            continue;
        V3 p[3], n[3];
        sampleCorners(places, sample, v, p, n);
        const V3 centre = (p[0] + p[1] + p[2]) / 3.0f;
        const V3 nc = normalised((n[0] + n[1] + n[2]) / 3.0f);
        sample(centre, nc);
        // The centre splits the triangle into three smaller ones, and their centres are sampled
        // here with the averaged normals. With the three corners and the centre this makes the
        // seven points, which leaves fewer gaps in large triangles.
        sample(rounded((p[0] + centre + p[1]) / 3.0f), normalised((nc + n[0] + n[1]) / 3.0f));
        sample(rounded((p[1] + centre + p[2]) / 3.0f), normalised((nc + n[1] + n[2]) / 3.0f));
        sample(rounded((p[2] + p[0] + centre) / 3.0f), normalised((nc + n[0] + n[2]) / 3.0f));
    }
    marks.swap(out);
    return true;
}

bool markRegionInVolume(const SurfaceMesh& mesh, int entry, SamplingDepths depths, std::array<int, 3> dims,
                        std::vector<std::uint8_t>& marks)
{
    if (entry < 0 || entry > 254)
        return false;
    std::vector<std::uint8_t> out;
    if (!prepare(dims, out))
        return false;
    const Places places = placesOf(mesh);
    const Sampler sample{depths, dims, out, std::uint8_t(entry)};
    // Each entry owns two neighbouring codes: entry 3 matches 10006 and 10007.
    const int even = 10000 + 2 * entry;
    for (int t = 0; t < mesh.nrOfTriangles; ++t) {
        int v[3];
        if (!cornersOf(mesh, t, v))
            continue;
        const int code = mesh.colorCodes[std::size_t(v[0])];
        if (code != even && code != even + 1)
            continue;
        V3 p[3], n[3];
        sampleCorners(places, sample, v, p, n);
        sample((p[0] + p[1] + p[2]) / 3.0f, normalised((n[0] + n[1] + n[2]) / 3.0f));
    }
    marks.swap(out);
    return true;
}
