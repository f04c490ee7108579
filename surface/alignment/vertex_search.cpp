#include "surface/alignment/vertex_search.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

constexpr std::uint16_t kDeletedMark = 0xffff;

// Piece c of `pieces` over [0, n).
int pieceStart(int n, int pieces, int c)
{
    return int(std::int64_t(n) * c / pieces);
}

}  // namespace

void PointSpread::merge(const PointSpread& p)
{
    edgeSum += p.edgeSum, edgeCount += p.edgeCount;
    if (!p.seen)
        return;
    for (int a = 0; a < 3; ++a) {
        lo[a] = seen ? std::min(lo[a], p.lo[a]) : p.lo[a];
        hi[a] = seen ? std::max(hi[a], p.hi[a]) : p.hi[a];
    }
    seen = true;
}

void flattenRings(std::initializer_list<RingsToFlatten> meshes, WorkerPool* pool)
{
    // Pieces of every mesh's vertices in one list, each piece counted, then
    // written where the pieces of its mesh before it end. Piece c of every
    // mesh side by side: a thread's run of pieces covers the same stretch of
    // each mesh.
    struct Piece
    {
        const RingsToFlatten* mesh;
        int first, end;
        int begin = 0;  // where its entries go
        int room = 0;   // and how many they may be
        bool outside = false;
        bool anyDeleted = false;
        PointSpread spread{};
    };
    int most = 0;
    for (const RingsToFlatten& m : meshes) {
        const int n = std::max(m.n, 0);
        most = std::max(most, n);
        m.table->offsets.resize(size_t(n) + 1);
        m.table->offsets[0] = 0;
        if (m.x)
            m.table->points.resize(size_t(n));
        if (m.x && m.codes)
            m.table->deleted.resize(size_t(n));
    }
    const int count = pool && most > 4096 ? 8 * pool->threads() : 1;
    const size_t meshCount = meshes.size();
    std::vector<Piece> pieces;
    for (int c = 0; c < count; ++c)
        for (const RingsToFlatten& m : meshes) {
            const int n = std::max(m.n, 0);
            pieces.push_back({&m, pieceStart(n, count, c), pieceStart(n, count, c + 1)});
        }
    auto length = [](const VertexNeighbors& r, int v) { return std::min<int>(r.count(v), int(r.ring(v).size())); };
    // Each piece gets room for its rings' counts (side by side, read here at
    // once): the places follow from them when every ring holds its count and
    // every entry names a vertex of the mesh, as is the rule. The room a
    // shorter ring leaves is closed up below, as entries naming no vertex are.
    for (Piece& piece : pieces) {
        const int* counts = piece.mesh->rings->neighborCounts.constData();
        int sum = 0;
        for (int v = piece.first; v < piece.end; ++v)
            sum += std::max(counts[v], 0);
        piece.begin = piece.room = sum;
    }
    for (size_t m = 0; m < meshCount; ++m) {
        size_t sum = 0;
        for (size_t p = m; p < pieces.size(); p += meshCount) {
            const int entries = pieces[p].begin;
            pieces[p].begin = int(sum);
            sum += size_t(entries);
        }
        pieces[m].mesh->table->neighbours.resize(sum);
    }
    runInRunsOnPool(pool, int(pieces.size()), [&](int, int p) {
        Piece& piece = pieces[size_t(p)];
        const VertexNeighbors& rings = *piece.mesh->rings;
        const int n = piece.mesh->n;
        int* offsets = piece.mesh->table->offsets.data();
        int* neighbours = piece.mesh->table->neighbours.data();
        if (const RingsToFlatten& m = *piece.mesh; m.x)
            for (int v = piece.first; v < piece.end; ++v)
                m.table->points[size_t(v)] = {m.x[v], m.y[v], m.z[v], 0.0f};
        int at = piece.begin;
        bool out = false;
        // Each ring lies on its own in memory: the rings a few vertices on are fetched ahead.
        constexpr int kRingsAhead = 8;
        for (int v = piece.first; v < piece.end; ++v) {
            if (v + kRingsAhead < piece.end)
                __builtin_prefetch(rings.ring(v + kRingsAhead).constData());
            const int* r = rings.ring(v).constData();
            for (int k = 0, count = length(rings, v); k < count; ++k) {
                out |= r[k] < 0 || r[k] >= n;
                neighbours[at++] = r[k];
            }
            offsets[v + 1] = at;
        }
        for (const int end = piece.begin + piece.room; at < end; out = true)
            neighbours[at++] = -1;
        piece.outside = out;
        if (const RingsToFlatten& m = *piece.mesh; m.x && m.codes) {
            // What the cells are laid out by, while the piece is at hand: the
            // finite kept points, and the edges of every 16th vertex to
            // vertices of the mesh.
            unsigned char* deleted = m.table->deleted.data();
            PointSpread spread;
            bool any = false;
            for (int v = piece.first; v < piece.end; ++v) {
                const bool gone = m.codes[v] < 0;
                deleted[v] = gone ? 1 : 0;
                any |= gone;
                const float x = m.x[v], y = m.y[v], z = m.z[v];
                if (gone || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                    continue;
                spread.lo[0] = std::min(spread.lo[0], x), spread.hi[0] = std::max(spread.hi[0], x);
                spread.lo[1] = std::min(spread.lo[1], y), spread.hi[1] = std::max(spread.hi[1], y);
                spread.lo[2] = std::min(spread.lo[2], z), spread.hi[2] = std::max(spread.hi[2], z);
                spread.seen = true;
            }
            // (Where the piece's first vertex begins is the piece's own: the one before may not be written yet.)
            for (int v = (piece.first + 15) / 16 * 16; v < piece.end; v += 16)
                for (int k = v == piece.first ? piece.begin : offsets[v]; k < offsets[v + 1]; ++k) {
                    const int u = neighbours[k];
                    if (u < 0 || u >= n)
                        continue;
                    const double d = vertexDistance(m.x[u], m.y[u], m.z[u], m.x[v], m.y[v], m.z[v]);
                    if (std::isfinite(d))
                        spread.edgeSum += d, ++spread.edgeCount;
                }
            piece.spread = spread;
            piece.anyDeleted = any;
        }
    });
    for (const Piece& piece : pieces)
        if (piece.mesh->x && piece.mesh->codes) {
            piece.mesh->table->keptSpread.merge(piece.spread);
            piece.mesh->table->anyDeleted |= piece.anyDeleted;
        }
    for (const RingsToFlatten& m : meshes) {
        if (std::none_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.mesh == &m && p.outside; }))
            continue;
        // Entries outside the mesh are left out (moved down in order).
        TableVector<int>& offsets = m.table->offsets;
        TableVector<int>& neighbours = m.table->neighbours;
        int at = 0, read = 0;
        for (int v = 0; v < m.n; ++v) {
            for (; read < offsets[size_t(v) + 1]; ++read)
                if (const int w = neighbours[size_t(read)]; w >= 0 && w < m.n)
                    neighbours[size_t(at++)] = w;
            offsets[size_t(v) + 1] = at;
        }
        neighbours.resize(size_t(at));
    }
}

VertexSearch::VertexSearch(const SurfaceMesh& m, Deleted deleted, WorkerPool* pool)
{
    setUp(m, deleted, pool);
    if (m_n == 0)
        return;
    const VertexNeighbors* rings = m.neighbors.get();
    const bool hasRings = rings && rings->neighborLists.size() >= qsizetype(m_n) &&
                          rings->neighborCounts.size() >= qsizetype(m_n);
    if (hasRings) {
        FlatRingTable table;
        flattenRings({{rings, m_n, &table, m_x, m_y, m_z}}, pool);
        m_offsets = std::move(table.offsets);
        m_neighbours = std::move(table.neighbours);
        m_points = std::move(table.points);
    } else {
        m_offsets.resize(size_t(m_n) + 1);
        std::fill(m_offsets.begin(), m_offsets.end(), 0);
        makePoints(pool);
    }
}

void VertexSearch::makePoints(WorkerPool* pool)
{
    m_points.resize(size_t(m_n));
    runOnPool(pool, m_n, [&](int first, int end) {
        for (int v = first; v < end; ++v)
            m_points[size_t(v)] = {m_x[v], m_y[v], m_z[v], 0.0f};
    });
}

VertexSearch::VertexSearch(const SurfaceMesh& m, Deleted deleted, WorkerPool* pool, FlatRingTable&& rings, Room* room)
    : m_room(room)
{
    setUp(m, deleted, pool, &rings);
    if (m_n == 0)
        return;
    m_offsets = std::move(rings.offsets);
    m_neighbours = std::move(rings.neighbours);
    m_points = std::move(rings.points);
    if (m_points.size() != size_t(m_n))
        makePoints(pool);
}

VertexSearch::~VertexSearch()
{
    // The tables were taken over when the mesh had vertices, the cells' from
    // the room when they were made.
    if (!m_room || m_n == 0)
        return;
    FlatRingTable& rings = m_room->rings;
    rings.offsets = std::move(m_offsets);
    rings.neighbours = std::move(m_neighbours);
    rings.points = std::move(m_points);
    rings.deleted = std::move(m_deleted);
    if (m_gridMade.load(std::memory_order_acquire)) {
        m_room->first = std::move(m_grid.first);
        m_room->points = std::move(m_grid.points);
    }
}

size_t VertexSearch::Room::size() const
{
    auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return bytes(rings.offsets) + bytes(rings.neighbours) + bytes(rings.points) + bytes(rings.deleted) + bytes(first) +
           bytes(cellOf) + bytes(cellBySlab) + bytes(slabOf) + bytes(points) + bytes(pointBySlab);
}

void VertexSearch::setUp(const SurfaceMesh& m, Deleted deleted, WorkerPool* pool, FlatRingTable* table)
{
    const size_t n = size_t(std::max(m.nrOfVertices, 0));
    if (!m.holdsMesh() || m.vertexX.size() < n || m.vertexY.size() < n || m.vertexZ.size() < n ||
        m.colorCodes.size() < n)
        return;
    m_n = int(n);
    m_x = m.vertexX.data();
    m_y = m.vertexY.data();
    m_z = m.vertexZ.data();
    bool anyDeleted = false;
    if (table && table->deleted.size() == n) {
        m_deleted = std::move(table->deleted);
        anyDeleted = table->anyDeleted;
        // The cells then take the kept points, as made.
        m_hasSpread = deleted == Deleted::Skipped;
        m_spread = table->keptSpread;
    } else {
        m_deleted.resize(n);
        runOnPool(pool, m_n, [&](int first, int end) {
            for (int v = first; v < end; ++v)
                m_deleted[size_t(v)] = m.colorCodes[size_t(v)] < 0 ? 1 : 0;
        });
        anyDeleted = std::find(m_deleted.begin(), m_deleted.end(), 1) != m_deleted.end();
    }
    m_skipDeleted = deleted == Deleted::Skipped && anyDeleted;
    if (m_skipDeleted) {
        // Lowest index first among the kept, as among all: ties go the same way.
        for (int v = 0; v < m_n; ++v)
            if (!m_deleted[size_t(v)]) {
                m_kept.push_back(v);
                m_keptX.push_back(m_x[v]);
                m_keptY.push_back(m_y[v]);
                m_keptZ.push_back(m_z[v]);
            }
        m_whole = std::make_unique<NearestVertexFinder>(m_keptX.data(), m_keptY.data(), m_keptZ.data(),
                                                        int(m_kept.size()));
    } else {
        m_whole = std::make_unique<NearestVertexFinder>(m_x, m_y, m_z, m_n);
    }
}

float VertexSearch::distance(int v, float x, float y, float z) const
{
    const VertexPoint& p = m_points[size_t(v)];
    const float dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int VertexSearch::nearest(float x, float y, float z) const
{
    float d = kNoVertexDistance;
    return m_whole ? meshVertex(m_whole->nearest(x, y, z, d)) : -1;
}

int VertexSearch::nearest(float x, float y, float z, float& distance) const
{
    distance = kNoVertexDistance;
    return m_whole ? meshVertex(m_whole->nearest(x, y, z, distance)) : -1;
}

float VertexSearch::nearestDistance(float x, float y, float z, int& hint) const
{
    // The hint and its neighbours bound the search: only a vertex strictly
    // nearer than the best of them can still be the nearest.
    float bound = kNoVertexDistance;
    int at = -1;
    if (hint >= 0 && hint < m_n && !skipped(hint)) {
        at = hint;
        bound = std::min(bound, distance(hint, x, y, z));
        if (!(bound < kNoVertexDistance))
            at = -1, bound = kNoVertexDistance;
        for (int k = m_offsets[size_t(hint)]; k < m_offsets[size_t(hint) + 1]; ++k) {
            const int u = m_neighbours[size_t(k)];
            if (skipped(u))
                continue;
            const float d = distance(u, x, y, z);
            if (d < bound) {
                bound = d;
                at = u;
            }
        }
    }
    // Any vertex nearer than the bound lies in the box of that reach about the point.
    const Grid& g = grid();
    float best = bound;
    int found = at;
    if (at >= 0 && nearestInBox(g, x, y, z, bound, best, found)) {
        hint = found;
        return best;
    }
    if (!g.first.empty()) {
        // No hint, or one too far: boxes growing from a cell's size until one
        // holds a vertex within its reach.
        for (double reach = 1 / g.inverse; reach < kNoVertexDistance; reach *= 2) {
            best = kNoVertexDistance;
            found = -1;
            if (!nearestInBox(g, x, y, z, float(reach), best, found))
                break;
            if (best <= reach) {
                hint = found;
                return best;
            }
        }
    }
    float d = bound;
    const int nearer = m_whole ? meshVertex(m_whole->nearestBelow(x, y, z, bound, d)) : -1;
    hint = nearer >= 0 ? nearer : at;
    return nearer >= 0 ? d : bound;
}

const VertexSearch::Grid& VertexSearch::grid(WorkerPool* pool) const
{
    if (!m_gridMade.load(std::memory_order_acquire))
        std::call_once(m_gridOnce, [this, pool] {
            buildGrid(pool);
            m_gridMade.store(true, std::memory_order_release);
        });
    return m_grid;
}

void VertexSearch::buildGrid(WorkerPool* pool) const
{
    Grid& g = m_grid;
    if (m_room) {
        g.first.swap(m_room->first);
        g.points.swap(m_room->points);
        g.first.clear();
        g.points.clear();
    }
    auto kept = [&](int v) {
        return !skipped(v) && std::isfinite(m_x[v]) && std::isfinite(m_y[v]) && std::isfinite(m_z[v]);
    };
    // In pieces of a fixed number: the bounds of the finite kept vertices
    // (minima and maxima merge in any order) and the mean length of the ring
    // edges of every 16th vertex.
    // (Unless made with the rings.)
    PointSpread spread = m_spread;
    if (!m_hasSpread) {
        constexpr int kPieces = 64;
        std::vector<PointSpread> pieces(kPieces);
        const int sampled = (m_n + 15) / 16;
        runInRunsOnPool(m_n > 4096 ? pool : nullptr, kPieces, [&](int, int c) {
            // Worked on here and stored once: the pieces lie side by side.
            PointSpread p;
            for (int v = pieceStart(m_n, kPieces, c); v < pieceStart(m_n, kPieces, c + 1); ++v) {
                if (!kept(v))
                    continue;
                p.lo[0] = std::min(p.lo[0], m_x[v]), p.hi[0] = std::max(p.hi[0], m_x[v]);
                p.lo[1] = std::min(p.lo[1], m_y[v]), p.hi[1] = std::max(p.hi[1], m_y[v]);
                p.lo[2] = std::min(p.lo[2], m_z[v]), p.hi[2] = std::max(p.hi[2], m_z[v]);
                p.seen = true;
            }
            for (int i = pieceStart(sampled, kPieces, c); i < pieceStart(sampled, kPieces, c + 1); ++i) {
                const int v = 16 * i;
                for (int k = m_offsets[size_t(v)]; k < m_offsets[size_t(v) + 1]; ++k) {
                    const int u = m_neighbours[size_t(k)];
                    const double d = distance(u, m_x[v], m_y[v], m_z[v]);
                    if (std::isfinite(d))
                        p.edgeSum += d, ++p.edgeCount;
                }
            }
            pieces[size_t(c)] = p;
        });
        for (const PointSpread& p : pieces)
            spread.merge(p);
    }
    const float* lo = spread.lo;
    const float* hi = spread.hi;
    const double sum = spread.edgeSum;
    const int count = spread.edgeCount;
    if (!spread.seen || count == 0 || !(sum > 0))
        return;
    double size = 2 * sum / count;
    const double extent[3] = {double(hi[0]) - lo[0], double(hi[1]) - lo[1], double(hi[2]) - lo[2]};
    auto cellsAt = [&](double s) {
        double c = 1;
        for (double e : extent)
            c *= std::floor(e / s) + 1;
        return c;
    };
    while (cellsAt(size) > 4.0 * m_n + 64)
        size *= 1.26;
    g.inverse = 1 / size;
    for (int a = 0; a < 3; ++a) {
        g.origin[a] = lo[a];
        g.cells[a] = int(std::floor(extent[a] / size)) + 1;
    }
    const size_t cells = size_t(g.cells[0]) * size_t(g.cells[1]) * size_t(g.cells[2]);
    // A counting sort by slabs of cells, so that the order within a cell is
    // the index order. Pieces of the vertices find their cells and list
    // their vertices by slab; then each slab's thread counts its cells' vertices
    // (first[c]), turns the counts into where each cell ends, and places its
    // vertices from the last back, which leaves first[c] where cell c begins.
    // Each slab writes only its own cells' entries.
    // Slabs of whole cell planes along z (a sphere's surface spreads evenly over them).
    constexpr int kMaxSlabs = 64;
    const int slabs = pool && m_n > 4096 ? std::min({pool->threads(), g.cells[2], kMaxSlabs}) : 1;
    const int vertexPieces = pool && m_n > 4096 ? 8 * pool->threads() : 1;
    const size_t plane = size_t(g.cells[0]) * size_t(g.cells[1]);
    auto slabStart = [&](int s) { return plane * size_t(std::int64_t(g.cells[2]) * s / slabs); };
    std::vector<std::uint8_t> slabOfPlane(size_t(g.cells[2]));
    for (int s = 0; s < slabs; ++s)
        std::fill(slabOfPlane.begin() + std::ptrdiff_t(slabStart(s) / plane),
                  slabOfPlane.begin() + std::ptrdiff_t(slabStart(s + 1) / plane), std::uint8_t(s));
    // (In the room's memory when there is one, and left there after.)
    TableVector<int> cellOf, cellBySlab;
    TableVector<std::uint8_t> slabOf;
    // Piece p's vertices of slab s, with their cells, are pointBySlab and
    // cellBySlab [segment[p * (slabs + 1) + s] .. segment[p * (slabs + 1) + s + 1]):
    // each slab reads its own straight through.
    TableVector<Grid::Point> pointBySlab;
    if (m_room) {
        cellOf.swap(m_room->cellOf);
        cellBySlab.swap(m_room->cellBySlab);
        slabOf.swap(m_room->slabOf);
        pointBySlab.swap(m_room->pointBySlab);
    }
    cellOf.resize(size_t(m_n));
    cellBySlab.resize(size_t(m_n));
    slabOf.resize(size_t(m_n));
    pointBySlab.resize(size_t(m_n));
    std::vector<int> segment(size_t(vertexPieces) * size_t(slabs + 1));
    runInRunsOnPool(pool, vertexPieces, [&](int, int piece) {
        // Everything in locals: the byte stores below could otherwise stand for any of it.
        const int begin = pieceStart(m_n, vertexPieces, piece), end = pieceStart(m_n, vertexPieces, piece + 1);
        const float *xs = m_x, *ys = m_y, *zs = m_z;
        const unsigned char* deleted = m_skipDeleted ? m_deleted.data() : nullptr;
        const double ox = g.origin[0], oy = g.origin[1], oz = g.origin[2], inverse = g.inverse;
        const int cx = g.cells[0], cy = g.cells[1], cz = g.cells[2];
        const std::uint8_t* planeSlab = slabOfPlane.data();
        int* cellOfV = cellOf.data();
        std::uint8_t* slabOfV = slabOf.data();
        int* cellBySlabV = cellBySlab.data();
        Grid::Point* pointBySlabV = pointBySlab.data();
        int counts[kMaxSlabs + 1] = {};
        for (int v = begin; v < end; ++v) {
            const float x = xs[v], y = ys[v], z = zs[v];
            if ((deleted && deleted[v]) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
                cellOfV[v] = -1;
                continue;
            }
            const int ix = std::clamp(int((double(x) - ox) * inverse), 0, cx - 1);
            const int iy = std::clamp(int((double(y) - oy) * inverse), 0, cy - 1);
            const int iz = std::clamp(int((double(z) - oz) * inverse), 0, cz - 1);
            cellOfV[v] = int((size_t(iz) * size_t(cy) + size_t(iy)) * size_t(cx) + size_t(ix));
            const std::uint8_t slab = planeSlab[iz];
            slabOfV[v] = slab;
            ++counts[slab + 1];
        }
        int* seg = segment.data() + size_t(piece) * size_t(slabs + 1);
        seg[0] = begin;
        for (int k = 0; k < slabs; ++k)
            seg[k + 1] = seg[k] + counts[k + 1];
        int at[kMaxSlabs];
        std::copy(seg, seg + slabs, at);
        for (int v = begin; v < end; ++v)
            if (cellOfV[v] >= 0) {
                const int i = at[slabOfV[v]]++;
                cellBySlabV[i] = cellOfV[v];
                pointBySlabV[i] = {xs[v], ys[v], zs[v], v};
            }
    });
    // Where each slab's vertices begin among all placed.
    std::vector<int> slabBegin(size_t(slabs) + 1, 0);
    for (int k = 0; k < slabs; ++k) {
        int count = 0;
        for (int piece = 0; piece < vertexPieces; ++piece) {
            const int* seg = segment.data() + size_t(piece) * size_t(slabs + 1);
            count += seg[k + 1] - seg[k];
        }
        slabBegin[size_t(k) + 1] = slabBegin[size_t(k)] + count;
    }
    const int placed = slabBegin[size_t(slabs)];
    g.first.resize(cells + 1);
    g.points.resize(size_t(placed));
    int* first = g.first.data();
    runInRunsOnPool(pool, slabs, [&](int, int k) {
        const size_t from = slabStart(k), to = slabStart(k + 1);
        std::fill(first + from, first + to, 0);
        for (int piece = 0; piece < vertexPieces; ++piece) {
            const int* seg = segment.data() + size_t(piece) * size_t(slabs + 1);
            for (int i = seg[k]; i < seg[k + 1]; ++i)
                ++first[cellBySlab[size_t(i)]];
        }
        int running = slabBegin[size_t(k)];
        for (size_t c = from; c < to; ++c)
            first[c] = running += first[c];
        for (int piece = vertexPieces - 1; piece >= 0; --piece) {
            const int* seg = segment.data() + size_t(piece) * size_t(slabs + 1);
            for (int i = seg[k + 1] - 1; i >= seg[k]; --i)
                g.points[size_t(--first[cellBySlab[size_t(i)]])] = pointBySlab[size_t(i)];
        }
    });
    first[cells] = placed;
    if (m_room) {
        cellOf.swap(m_room->cellOf);
        cellBySlab.swap(m_room->cellBySlab);
        slabOf.swap(m_room->slabOf);
        pointBySlab.swap(m_room->pointBySlab);
    }
}

bool VertexSearch::nearestInBox(const Grid& g, float x, float y, float z, float reach, float& best, int& at) const
{
    if (g.first.empty())
        return false;
    // A vertex outside the box is farther than `reach` in exact arithmetic,
    // and so, with the margin for the rounding of its distance, farther than best.
    const double r = double(reach) * (1 + 1e-5) + 1e-30;
    const double q[3] = {x, y, z};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double from = (q[a] - r - g.origin[a]) * g.inverse, to = (q[a] + r - g.origin[a]) * g.inverse;
        if (!(from <= to))
            return false;
        lo[a] = int(std::clamp(std::floor(from), 0.0, double(g.cells[a] - 1)));
        hi[a] = int(std::clamp(std::floor(to), 0.0, double(g.cells[a] - 1)));
    }
    if ((hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1) > 64)
        return false;
    for (int k = lo[2]; k <= hi[2]; ++k)
        for (int j = lo[1]; j <= hi[1]; ++j) {
            const size_t row = (size_t(k) * size_t(g.cells[1]) + size_t(j)) * size_t(g.cells[0]);
            for (int i = g.first[row + size_t(lo[0])]; i < g.first[row + size_t(hi[0]) + 1]; ++i) {
                const Grid::Point& p = g.points[size_t(i)];
                const float d = vertexDistance(p.x, p.y, p.z, x, y, z);
                if (d < best) {
                    best = d;
                    at = p.id;
                }
            }
        }
    return true;
}

NearestThree VertexSearch::nearestThree(float x, float y, float z) const
{
    NearestThree n = m_whole ? m_whole->nearestThree(x, y, z) : NearestThree{};
    for (int& v : n.vertex)
        v = meshVertex(v);
    return n;
}

void VertexSearch::begin(int start, int maxVertices, Marks& marks) const
{
    // Searches from the same start (a vertex's neighbours one after another) share one gathering.
    if (start == marks.lastStart && maxVertices == marks.lastMaxVertices && marks.madeFor == this)
        return;
    std::vector<int>& members = marks.members;
    members.clear();
    marks.lastStart = -1;
    marks.expanding = 0;
    marks.nextNeighbour = 0;
    marks.cutOff = false;
    if (start < 0 || start >= m_n || maxVertices < 1)
        return;
    marks.lastStart = start;
    marks.lastMaxVertices = maxVertices;
    // Two bytes a vertex: the deleted ones marked for good, the others with
    // the number of the gathering that met them last.
    if (marks.madeFor != this || marks.stamp.size() < size_t(m_n) || ++marks.generation == kDeletedMark) {
        marks.stamp.resize(size_t(m_n));
        for (int v = 0; v < m_n; ++v)
            marks.stamp[size_t(v)] = m_deleted[size_t(v)] ? kDeletedMark : 0;
        marks.madeFor = this;
        marks.generation = 1;
    }
    members.push_back(start);
    if (marks.stamp[size_t(start)] != kDeletedMark)
        marks.stamp[size_t(start)] = marks.generation;
    marks.nextNeighbour = m_offsets[size_t(start)];
}

bool VertexSearch::grow(Marks& marks) const
{
    std::vector<int>& members = marks.members;
    if (marks.lastStart < 0 || int(members.size()) >= marks.lastMaxVertices)
        return false;
    const std::uint16_t gen = marks.generation;
    while (marks.expanding < members.size()) {
        const int u = members[marks.expanding];
        const int end = m_offsets[size_t(u) + 1];
        while (marks.nextNeighbour < end) {
            const int w = m_neighbours[size_t(marks.nextNeighbour++)];
            if (const std::uint16_t s = marks.stamp[size_t(w)]; s == gen || s == kDeletedMark) {
                marks.cutOff |= s == kDeletedMark;
                continue;
            }
            marks.stamp[size_t(w)] = gen;
            members.push_back(w);
            return true;
        }
        if (++marks.expanding < members.size())
            marks.nextNeighbour = m_offsets[size_t(members[marks.expanding])];
    }
    return false;
}

const std::vector<int>& VertexSearch::gather(int start, int maxVertices, Marks& marks) const
{
    begin(start, maxVertices, marks);
    while (grow(marks)) {
    }
    return marks.members;
}

int VertexSearch::nearestAroundKnowing(int start, int maxVertices, float x, float y, float z, float nearestDistance,
                                       Marks& marks) const
{
    if (!(nearestDistance < kNoVertexDistance))
        return -1;  // no vertex at all nearer than 1000
    begin(start, maxVertices, marks);
    int best = -1;
    float bestD = kNoVertexDistance;
    // Every vertex is at least nearestDistance away: the first one gathered
    // at that distance is the nearest, and no later one can take its place.
    for (size_t i = 0;; ++i) {
        if (i == marks.members.size() && !grow(marks))
            return best;
        const int v = marks.members[i];
        const float d = distance(v, x, y, z);
        if (d == nearestDistance)
            return v;
        if (d < bestD) {
            bestD = d;
            best = v;
        }
    }
}

int VertexSearch::nearestAroundPastDeleted(int start, int maxVertices, float x, float y, float z,
                                           float nearestDistance, Marks& marks) const
{
    const int v = nearestAroundKnowing(start, maxVertices, x, y, z, nearestDistance, marks);
    if (v >= 0 && distance(v, x, y, z) == nearestDistance)
        return v;
    // (Short of that the gathering was made in full: its marks say whether anything cut it off.)
    return marks.cutOff && nearestDistance < kNoVertexDistance ? nearest(x, y, z) : v;
}

int VertexSearch::nearestAround(int start, int maxVertices, float x, float y, float z, Marks& marks) const
{
    int best = -1;
    float bestD = kNoVertexDistance;
    for (int v : gather(start, maxVertices, marks)) {
        const float d = distance(v, x, y, z);
        if (d < bestD) {
            bestD = d;
            best = v;
        }
    }
    return best;
}

NearestThree VertexSearch::nearestThreeAround(int start, int maxVertices, float x, float y, float z,
                                              Marks& marks) const
{
    NearestThree best;
    for (int v : gather(start, maxVertices, marks))
        offerNearest(best, v, distance(v, x, y, z));
    return best;
}
