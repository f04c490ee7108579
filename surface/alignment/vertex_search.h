#pragma once
// Nearest-vertex searches of the sphere mapping and the resampling over one
// target mesh, with the rules of nearest_vertex.h (Euclidean distance in
// single precision, best starting at 1000, strictly nearer wins, the vertex
// met first keeps a tie) on flat neighbour tables built once, so that many
// threads search the same mesh at once. Each thread owns its Marks.
//
//   const VertexSearch search(target);
//   VertexSearch::Marks marks;
//   const int w = search.nearestAround(start, 150, x, y, z, marks);

#include "surface/alignment/table_arena.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/vertex_index.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class WorkerPool;

// The ring entries of vertices 0 .. n - 1 that name one of them, flat:
// vertex v's are neighbours[offsets[v] .. offsets[v + 1]), in ring order.
// With coordinates, also each vertex's position in one cache line.
using VertexPoint = std::array<float, 4>;  // x, y, z and a value of the caller's
// The box of some points and the summed length of some ring edges: what the
// cells of the distance searches are laid out by.
struct PointSpread
{
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool seen = false;
    double edgeSum = 0;
    int edgeCount = 0;
    void merge(const PointSpread& p);
};
struct FlatRingTable
{
    TableVector<int> offsets, neighbours;
    TableVector<VertexPoint> points;
    // Made with colour codes: which vertices are deleted (code < 0), whether
    // any is, and the spread of the finite kept points with the edges from
    // every 16th vertex.
    TableVector<unsigned char> deleted;
    bool anyDeleted = false;
    PointSpread keptSpread;
};
struct RingsToFlatten
{
    const VertexNeighbors* rings;
    int n;
    FlatRingTable* table;
    const float* x = nullptr;  // none: no points
    const float* y = nullptr;
    const float* z = nullptr;
    const int* codes = nullptr;  // with points: the deleted marks and the kept spread made too
};
// Makes the tables of one or more meshes at once, in pieces on the pool's
// threads (the rings lie apart in memory).
void flattenRings(std::initializer_list<RingsToFlatten> meshes, WorkerPool* pool = nullptr);

class VertexSearch
{
public:
    // With Skipped, the whole-mesh searches pass over deleted vertices too
    // (the bounded ones always do): no answer is ever a deleted vertex.
    enum class Deleted { Found, Skipped };
    // With a pool, the tables are made in pieces on its threads.
    explicit VertexSearch(const SurfaceMesh& mesh, Deleted deleted = Deleted::Found, WorkerPool* pool = nullptr);
    // The memory of one search's tables kept for the next (a caller that
    // searches mesh after mesh): a search made with it takes its cells'
    // tables from it and leaves all its tables there when it goes.
    struct Room;
    // With the mesh's rings (and points, and with codes the deleted marks)
    // made flat already (flattenRings), taken over; with a room, given back
    // to room->rings at the end.
    VertexSearch(const SurfaceMesh& mesh, Deleted deleted, WorkerPool* pool, FlatRingTable&& rings,
                 Room* room = nullptr);
    ~VertexSearch();
    VertexSearch(const VertexSearch&) = delete;
    VertexSearch& operator=(const VertexSearch&) = delete;

    // Which vertices a gathering has met (and, for good, which are deleted),
    // for one search object.
    struct Marks
    {
        TableVector<std::uint16_t> stamp;  // every entry written when (re)made
        std::uint16_t generation = 0;
        const VertexSearch* madeFor = nullptr;
        std::vector<int> members;
        int lastStart = -1, lastMaxVertices = 0;  // what `members` were gathered for
        // Where the gathering goes on: the member being expanded and its next neighbour.
        size_t expanding = 0;
        int nextNeighbour = 0;
        bool cutOff = false;  // the gathering so far passed a deleted vertex by
    };

    int vertexCount() const { return m_n; }
    // Over all vertices (through a k-d tree once there are many such queries).
    int nearest(float x, float y, float z) const;
    // The same with its distance (1000 when none is nearer).
    int nearest(float x, float y, float z, float& distance) const;
    // The distance of the nearest of all vertices (1000 when none is nearer),
    // found sooner from a `hint` vertex near the point (-1: none); `hint`
    // becomes a vertex at that distance (-1 when none).
    float nearestDistance(float x, float y, float z, int& hint) const;
    // Makes the cells nearestDistance() uses (else its first call does).
    void prepareNearestDistances(WorkerPool* pool = nullptr) const { grid(pool); }
    // The flat rings: vertex v's neighbours are neighbours()[offsets()[v] .. offsets()[v + 1]).
    const TableVector<int>& offsets() const { return m_offsets; }
    const TableVector<int>& neighbours() const { return m_neighbours; }
    NearestThree nearestThree(float x, float y, float z) const;
    // Among at most `maxVertices` vertices gathered breadth first from `start`
    // (the start first, deleted vertices not gathered); -1 for a start outside the mesh.
    int nearestAround(int start, int maxVertices, float x, float y, float z, Marks& marks) const;
    NearestThree nearestThreeAround(int start, int maxVertices, float x, float y, float z, Marks& marks) const;
    // nearestAround when `nearestDistance` is the distance of the nearest of
    // all vertices (from nearest()): the gathering stops at the first vertex
    // that near, which is then the answer. The same result, mostly sooner.
    int nearestAroundKnowing(int start, int maxVertices, float x, float y, float z, float nearestDistance,
                             Marks& marks) const;
    // The same, but where deleted vertices cut the gathering off before it
    // met a vertex that near, the search goes on past them: the nearest of
    // all vertices (nearest()).
    int nearestAroundPastDeleted(int start, int maxVertices, float x, float y, float z, float nearestDistance,
                                 Marks& marks) const;

private:
    const std::vector<int>& gather(int start, int maxVertices, Marks& marks) const;
    // Starts a gathering from `start` unless the marks hold one from there.
    void begin(int start, int maxVertices, Marks& marks) const;
    // Gathers the next vertex (breadth first); false when no more can be.
    bool grow(Marks& marks) const;
    float distance(int v, float x, float y, float z) const;

    // Finite vertices by cells of about two edge lengths (made by the first
    // nearestDistance()): the vertices within a short distance of a point.
    struct Grid
    {
        double origin[3] = {0, 0, 0};
        double inverse = 0;  // cells per unit
        int cells[3] = {0, 0, 0};
        TableVector<int> first;  // per cell, where its vertices begin; one more at the end
        struct Point
        {
            float x, y, z;
            int id;
        };
        TableVector<Point> points;  // by cell: a vertex in one cache line
    };

public:
    struct Room
    {
        FlatRingTable rings;
        TableVector<int> first, cellOf, cellBySlab;
        TableVector<std::uint8_t> slabOf;
        TableVector<Grid::Point> points, pointBySlab;
        // The bytes held.
        size_t size() const;
    };

private:
    const Grid& grid(WorkerPool* pool = nullptr) const;
    void buildGrid(WorkerPool* pool) const;
    // The smallest distance among the vertices within `reach` of the point on
    // every axis (and one of them); false when that box spans too many cells.
    bool nearestInBox(const Grid& g, float x, float y, float z, float reach, float& best, int& at) const;

    // A vertex of the whole-mesh finder as a mesh vertex (-1 stays -1).
    int meshVertex(int v) const { return v < 0 || m_kept.empty() ? v : m_kept[size_t(v)]; }
    bool skipped(int v) const { return m_skipDeleted && m_deleted[size_t(v)]; }

    mutable std::once_flag m_gridOnce;
    mutable std::atomic<bool> m_gridMade{false};
    mutable Grid m_grid;
    int m_n = 0;
    bool m_skipDeleted = false;
    // With Skipped and some vertex deleted: the kept vertices (in order) and
    // their coordinates, over which the whole-mesh finder searches.
    std::vector<int> m_kept;
    std::vector<float> m_keptX, m_keptY, m_keptZ;
    const float* m_x = nullptr;
    const float* m_y = nullptr;
    const float* m_z = nullptr;
    // With `table`, its deleted marks (when made) are taken over.
    void setUp(const SurfaceMesh& mesh, Deleted deleted, WorkerPool* pool, FlatRingTable* table = nullptr);
    void makePoints(WorkerPool* pool);

    TableVector<int> m_offsets, m_neighbours;
    TableVector<VertexPoint> m_points;  // the coordinates side by side, for the bounded searches
    TableVector<unsigned char> m_deleted;
    // The spread of the cells' vertices when made with the rings (else the cells find it).
    bool m_hasSpread = false;
    PointSpread m_spread;
    std::unique_ptr<NearestVertexFinder> m_whole;
    Room* m_room = nullptr;
};
