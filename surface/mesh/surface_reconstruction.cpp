#include "surface/mesh/surface_reconstruction.h"

#include "surface/mesh/mesh_normals.h"

#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Corner k of a voxel: (column, row, slice) signs.
constexpr int kCornerSign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1}, {1, 1, 1}};

struct Face
{
    int dc, dr, ds;       // the neighbour that exposes it
    int corner[4];        // a, b, c, d as corner numbers
    bool firstPattern;    // which neighbour-entry pattern its corners get
    int tri[2][3];        // over a, b, c, d = 0..3
};

constexpr Face kFaces[6] = {
    {-1, 0, 0, {0, 3, 4, 6}, true, {{0, 1, 3}, {3, 2, 0}}},
    {1, 0, 0, {1, 2, 5, 7}, false, {{0, 3, 1}, {3, 0, 2}}},
    {0, -1, 0, {0, 1, 4, 5}, false, {{0, 3, 1}, {3, 0, 2}}},
    {0, 1, 0, {3, 2, 6, 7}, true, {{0, 1, 2}, {1, 3, 2}}},
    {0, 0, -1, {0, 1, 3, 2}, true, {{0, 3, 2}, {3, 0, 1}}},
    {0, 0, 1, {4, 5, 6, 7}, false, {{1, 2, 3}, {2, 1, 0}}},
};

// Entries appended to corner a, b, c, d (as 0..3): plain pairs and extended triples.
constexpr int kPlain[2][4][2] = {
    {{1, 2}, {3, 0}, {0, 3}, {2, 1}},  // a: b c; b: d a; c: a d; d: c b
    {{2, 1}, {0, 3}, {3, 0}, {1, 2}},  // a: c b; b: a d; c: d a; d: b c
};
constexpr int kExtended[2][4][3] = {
    {{1, 3, 2}, {3, 2, 0}, {0, 1, 3}, {2, 0, 1}},  // a: b d c; b: d c a; c: a b d; d: c a b
    {{2, 3, 1}, {0, 2, 3}, {3, 1, 0}, {1, 0, 2}},  // a: c d b; b: a c d; c: d b a; d: b a c
};

QVector<int> orderedRing(const QVector<int>& raw, bool extended)
{
    const int step = extended ? 3 : 2;
    const int n = int(raw.size());
    QVector<int> ring;
    if (n < step)
        return raw;
    for (int k = 0; k < step; ++k)
        ring.push_back(raw[k]);
    for (int iteration = 0; iteration < n / step - 1; ++iteration) {
        const int last = ring.back();
        for (int p = step; p + step - 1 < n; p += step) {
            if (raw[p] != last)
                continue;
            for (int k = 1; k < step; ++k)
                ring.push_back(raw[p + k]);
            break;
        }
    }
    if (ring.size() > 1 && ring.back() == ring.front())
        ring.pop_back();
    return ring;
}

}  // namespace

bool reconstructSurfaceMesh(const ReconstructionVolume& vol, bool extended, SurfaceMesh& m, QString& why)
{
    const int nx = vol.columns, ny = vol.rows, nz = vol.slices;
    if (!vol.voxels || nx < 0 || ny < 0 || nz < 0) {
        why = QStringLiteral("There is no volume to reconstruct a surface from.");
        return false;
    }
    const bool knownSize = vol.voxelX >= 0;
    const float sx = knownSize ? vol.voxelX : 1.0f, sy = knownSize ? vol.voxelY : 1.0f,
                sz = knownSize ? vol.voxelZ : 1.0f;
    const bool framed = vol.talairachMillimetres || vol.offsetX != 0 || vol.offsetY != 0 || vol.offsetZ != 0;
    m.centerX = (framed ? float(vol.framingCube) : float(nx)) * sx * 0.5f;
    m.centerY = (framed ? float(vol.framingCube) : float(ny)) * sy * 0.5f;
    m.centerZ = (framed ? float(vol.framingCube) : float(nz)) * sz * 0.5f;
    m.surfaceType = extended ? 1 : 0;
    const std::uint8_t* v = vol.voxels;
    auto at = [&](int c, int r, int s) { return size_t(c) + size_t(nx) * (size_t(r) + size_t(ny) * size_t(s)); };
    try {
        // A corner is shared by the faces of every voxel around it: it is found
        // again by its place on the grid of voxel corners.
        std::unordered_map<std::uint64_t, int> cornerVertex;
        cornerVertex.reserve(1 << 16);
        const int perVertex = extended ? 36 : 24;  // at most 12 faces meet at a corner
        std::vector<int> raw;
        std::vector<int> rawCount;
        auto findOrMake = [&](int c, int r, int s, int k) {
            const std::uint64_t key = std::uint64_t(2 * c + kCornerSign[k][0] + 1) |
                                      (std::uint64_t(2 * r + kCornerSign[k][1] + 1) << 21) |
                                      (std::uint64_t(2 * s + kCornerSign[k][2] + 1) << 42);
            const auto [it, isNew] = cornerVertex.try_emplace(key, int(m.vertexX.size()));
            if (isNew) {
                m.vertexX.push_back((float(c) + 0.5f * float(kCornerSign[k][0]) + float(vol.offsetX)) * sx);
                m.vertexY.push_back((float(r) + 0.5f * float(kCornerSign[k][1]) + float(vol.offsetY)) * sy);
                m.vertexZ.push_back((float(s) + 0.5f * float(kCornerSign[k][2]) + float(vol.offsetZ)) * sz);
                raw.resize(raw.size() + size_t(perVertex));
                rawCount.push_back(0);
            }
            return it->second;
        };
        auto append = [&](int vertex, int value) {
            int& count = rawCount[size_t(vertex)];
            if (count < perVertex)
                raw[size_t(vertex) * size_t(perVertex) + size_t(count++)] = value;
        };
        // Border voxels of the interior, in scan order.
        std::size_t borderVoxels = 0;
        for (int s = 1; s < nz - 1; ++s)
            for (int r = 1; r < ny - 1; ++r)
                for (int c = 1; c < nx - 1; ++c) {
                    if (v[at(c, r, s)] != kBorderValue)
                        continue;
                    ++borderVoxels;
                    for (const Face& f : kFaces) {
                        if (v[at(c + f.dc, r + f.dr, s + f.ds)] >= 100)
                            continue;
                        int q[4];
                        for (int i = 0; i < 4; ++i)
                            q[i] = findOrMake(c, r, s, f.corner[i]);
                        const int pattern = f.firstPattern ? 0 : 1;
                        for (int i = 0; i < 4; ++i) {
                            if (extended)
                                for (int e : kExtended[pattern][i])
                                    append(q[i], q[e]);
                            else
                                for (int e : kPlain[pattern][i])
                                    append(q[i], q[e]);
                        }
                        for (const auto& t : f.tri)
                            for (int e : t)
                                m.triangles.push_back(q[e]);
                    }
                }
        if (borderVoxels == 0) {
            why = QStringLiteral("The volume holds no border voxels (value 235), so there is no surface to reconstruct. "
                                 "Mark the border of the segmented object first: 3D Volume Tools, \"Segmentation\" "
                                 "tab, \"Prepare\" (Reconstruction).");
            return false;
        }
        if (m.triangles.empty()) {
            why = QStringLiteral("No border voxel (value 235) of the volume touches the outside (values below 100), so "
                                 "there is no surface to reconstruct.");
            return false;
        }
        const int nV = int(m.vertexX.size());
        m.nrOfVertices = nV;
        m.nrOfTriangles = int(m.triangles.size() / 3);
        m.normalX.assign(size_t(nV), 0.0f);
        m.normalY.assign(size_t(nV), 0.0f);
        m.normalZ.assign(size_t(nV), 0.0f);
        m.colorCodes.assign(size_t(nV), 0);
        m.neighbors = std::make_unique<VertexNeighbors>();
        m.neighbors->resize(nV);
        for (int i = 0; i < nV; ++i) {
            const int* begin = raw.data() + size_t(i) * size_t(perVertex);
            QVector<int> ring = orderedRing(QVector<int>(begin, begin + rawCount[size_t(i)]), extended);
            m.neighbors->neighborCounts[i] = int(ring.size());
            m.neighbors->neighborLists[i] = std::move(ring);
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("Insufficient memory!");
        return false;
    }
    m.topologyChanged();
    m.visible = true;
    m.stripsValid = false;
    m.nrOfStripElements = 0;
    m.noDeletedRegions = true;
    m.convexColor = {0.322f, 0.733f, 0.98f, 1.0f};
    m.concaveColor = {0.1f, 0.24f, 0.32f, 1.0f};
    computeVertexNormals(m);
    return true;
}

EdgeStatistics computeAverageSegmentLength(const SurfaceMesh& m)
{
    EdgeStatistics st;
    if (!m.holdsMesh() || !m.neighbors)
        return st;
    double sum = 0;
    for (int i = 0; i < m.nrOfVertices; ++i) {
        if (m.colorCodes[i] < 0)
            continue;
        const QVector<int>& ring = m.neighbors->neighborLists[i];
        for (int k = 0; k < m.neighbors->neighborCounts[i]; ++k) {
            const int j = ring[k];
            if (j < i || m.colorCodes[j] < 0)
                continue;
            const double dx = double(m.vertexX[i]) - m.vertexX[j], dy = double(m.vertexY[i]) - m.vertexY[j],
                         dz = double(m.vertexZ[i]) - m.vertexZ[j];
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            sum += d;
            ++st.count;
            if (d > st.maxEdgeLength) {
                st.maxEdgeLength = float(d);
                st.maxFrom = i;
                st.maxTo = j;
            }
            if (d < st.minEdgeLength) {
                st.minEdgeLength = float(d);
                st.minFrom = i;
                st.minTo = j;
            }
        }
    }
    st.mean = st.count > 0 ? sum / st.count : 0.0;
    return st;
}

QString edgeStatisticsLine(const EdgeStatistics& st)
{
    return QStringLiteral("// # edges: %1, mean length: %2, range: %3 - %4")
        .arg(st.count)
        .arg(st.mean, 0, 'g', 6)
        .arg(double(st.minEdgeLength), 0, 'g', 6)
        .arg(double(st.maxEdgeLength), 0, 'g', 6);
}
