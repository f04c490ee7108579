#include "surface/mesh/surface_reconstruction.h"

#include "surface/mesh/mesh_normals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Orders a corner's entries into its ring: the first entry, then each time
// the first entry that starts with the ring's last vertex; a ring that comes
// back to its start drops the repeat. Writes into `ring`, returns its length.
int orderedRing(const int* raw, int n, bool extended, int* ring)
{
    const int step = extended ? 3 : 2;
    if (n < step) {
        std::copy(raw, raw + n, ring);
        return n;
    }
    int size = 0;
    for (int k = 0; k < step; ++k)
        ring[size++] = raw[k];
    for (int iteration = 0; iteration < n / step - 1; ++iteration) {
        const int last = ring[size - 1];
        for (int p = step; p + step - 1 < n; p += step) {
            if (raw[p] != last)
                continue;
            for (int k = 1; k < step; ++k)
                ring[size++] = raw[p + k];
            break;
        }
    }
    if (size > 1 && ring[size - 1] == ring[0])
        --size;
    return size;
}

// Calls `visit(c)` for each border voxel of a row, in column order, that has
// one of its six neighbours outside; returns whether the row holds a border
// voxel at all. `before`/`after` are the neighbouring rows, `below`/`above`
// the neighbouring slices.
template <typename Visit>
bool forExposedVoxels(const std::uint8_t* row, const std::uint8_t* before, const std::uint8_t* after,
                      const std::uint8_t* below, const std::uint8_t* above, int first, int end, Visit&& visit)
{
    bool any = false;
    int c = first;
#if defined(__SSE2__)
    const __m128i border = _mm_set1_epi8(char(kBorderValue)), lastOutside = _mm_set1_epi8(99);
    auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto outside = [&](const std::uint8_t* p) {
        const __m128i x = load(p);
        return _mm_cmpeq_epi8(_mm_min_epu8(x, lastOutside), x);
    };
    for (; c + 16 <= end; c += 16) {
        const __m128i isBorder = _mm_cmpeq_epi8(load(row + c), border);
        if (_mm_movemask_epi8(isBorder) == 0)
            continue;
        any = true;
        const __m128i open = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(outside(row + c - 1), outside(row + c + 1)),
                         _mm_or_si128(outside(before + c), outside(after + c))),
            _mm_or_si128(outside(below + c), outside(above + c)));
        for (unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(isBorder, open))); bits != 0;
             bits &= bits - 1)
            visit(c + std::countr_zero(bits));
    }
#endif
    for (; c < end; ++c) {
        if (row[c] != kBorderValue)
            continue;
        any = true;
        if (row[c - 1] < 100 || row[c + 1] < 100 || before[c] < 100 || after[c] < 100 || below[c] < 100 ||
            above[c] < 100)
            visit(c);
    }
    return any;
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
        // A corner is shared by the faces of every voxel around it. The voxels
        // of slice s touch only the corner planes below and above it, so two
        // planes of corners find every corner again. When the scan moves on,
        // the lower plane's corners are complete: their rings are ordered, their
        // entry slots reused and the plane cleared (where it was set).
        struct Corner
        {
            int vertex = -1, slot = -1;
        };
        const size_t planeColumns = size_t(nx) + 1;
        std::vector<Corner> lowerPlane, upperPlane;
        std::vector<size_t> lowerSet, upperSet;
        if (nx > 2 && ny > 2 && nz > 2) {
            lowerPlane.resize(planeColumns * (size_t(ny) + 1));
            upperPlane.resize(lowerPlane.size());
        }
        const int perVertex = extended ? 36 : 24;  // at most 12 faces meet at a corner
        std::vector<int> raw, rawCount, freeSlots;
        QVector<int> ringCounts;
        QVector<QVector<int>> rings;
        auto retire = [&](std::vector<Corner>& plane, std::vector<size_t>& set) {
            int ring[36];
            for (size_t place : set) {
                Corner& k = plane[place];
                const size_t slot = size_t(k.slot);
                const int size = orderedRing(raw.data() + slot * size_t(perVertex), rawCount[slot], extended, ring);
                ringCounts[k.vertex] = size;
                rings[k.vertex] = QVector<int>(ring, ring + size);
                freeSlots.push_back(k.slot);
                k = Corner{};
            }
            set.clear();
        };
        auto findOrMake = [&](int c, int r, int s, int k) -> const Corner& {
            const size_t place = size_t(c + (kCornerSign[k][0] + 1) / 2) +
                                 planeColumns * size_t(r + (kCornerSign[k][1] + 1) / 2);
            const bool lower = kCornerSign[k][2] < 0;
            Corner& corner = lower ? lowerPlane[place] : upperPlane[place];
            if (corner.vertex < 0) {
                corner.vertex = int(m.vertexX.size());
                if (freeSlots.empty()) {
                    corner.slot = int(rawCount.size());
                    rawCount.push_back(0);
                    raw.resize(raw.size() + size_t(perVertex));
                } else {
                    corner.slot = freeSlots.back();
                    freeSlots.pop_back();
                    rawCount[size_t(corner.slot)] = 0;
                }
                (lower ? lowerSet : upperSet).push_back(place);
                m.vertexX.push_back((float(c) + 0.5f * float(kCornerSign[k][0]) + float(vol.offsetX)) * sx);
                m.vertexY.push_back((float(r) + 0.5f * float(kCornerSign[k][1]) + float(vol.offsetY)) * sy);
                m.vertexZ.push_back((float(s) + 0.5f * float(kCornerSign[k][2]) + float(vol.offsetZ)) * sz);
                ringCounts.push_back(0);
                rings.emplace_back();
            }
            return corner;
        };
        auto append = [&](int slot, int value) {
            int& count = rawCount[size_t(slot)];
            if (count < perVertex)
                raw[size_t(slot) * size_t(perVertex) + size_t(count++)] = value;
        };
        // Border voxels of the interior, in scan order.
        bool borderVoxels = false;
        const size_t rowStep = size_t(nx), sliceStep = size_t(nx) * size_t(ny);
        for (int s = 1; s < nz - 1; ++s) {
            if (s > 1) {
                retire(lowerPlane, lowerSet);
                std::swap(lowerPlane, upperPlane);
                std::swap(lowerSet, upperSet);
            }
            for (int r = 1; r < ny - 1; ++r) {
                const std::uint8_t* row = v + at(0, r, s);
                auto surfaceOf = [&](int c) {
                    for (const Face& f : kFaces) {
                        if (v[at(c + f.dc, r + f.dr, s + f.ds)] >= 100)
                            continue;
                        int q[4], slot[4];
                        for (int i = 0; i < 4; ++i) {
                            const Corner& corner = findOrMake(c, r, s, f.corner[i]);
                            q[i] = corner.vertex;
                            slot[i] = corner.slot;
                        }
                        const int pattern = f.firstPattern ? 0 : 1;
                        for (int i = 0; i < 4; ++i) {
                            if (extended)
                                for (int e : kExtended[pattern][i])
                                    append(slot[i], q[e]);
                            else
                                for (int e : kPlain[pattern][i])
                                    append(slot[i], q[e]);
                        }
                        for (const auto& t : f.tri)
                            for (int e : t)
                                m.triangles.push_back(q[e]);
                    }
                };
                if (forExposedVoxels(row, row - rowStep, row + rowStep, row - sliceStep, row + sliceStep, 1, nx - 1,
                                     surfaceOf))
                    borderVoxels = true;
            }
        }
        retire(lowerPlane, lowerSet);
        retire(upperPlane, upperSet);
        if (!borderVoxels) {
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
        m.neighbors->neighborCounts = std::move(ringCounts);
        m.neighbors->neighborLists = std::move(rings);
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
