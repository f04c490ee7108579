#include "surface/alignment/sphere_mapping.h"

#include "preprocessing/worker_pool.h"
#include "surface/alignment/vertex_search.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <type_traits>
#include <utility>

namespace {

// The breadth-first order from vertex 0 over the source's flat rings, each
// vertex once; for every vertex the one that reached it (-1 for vertex 0,
// kNotReached for vertices the walk never meets) and for every reached one
// its place in the order.
constexpr int kNotReached = -2;
struct WalkOrder
{
    TableVector<int> order, parentOf, placeOf;
};

void walkOrder(const TableVector<int>& offsets, const TableVector<int>& flat, int n, WalkOrder& w)
{
    w.order.resize(size_t(n));
    w.parentOf.resize(size_t(n));
    w.placeOf.resize(size_t(n));
    int* order = w.order.data();
    int* parentOf = w.parentOf.data();
    int* placeOf = w.placeOf.data();
    std::fill(parentOf, parentOf + n, kNotReached);
    int reached = 1;
    order[0] = 0;
    parentOf[0] = -1;
    placeOf[0] = 0;
    // The walk jumps about the mesh: the rings of the vertices a few places
    // on, and then where their neighbours' marks lie, are fetched ahead.
    constexpr int kOffsetsAhead = 12, kRingAhead = 6;
    for (int head = 0; head < reached; ++head) {
        if (head + kOffsetsAhead < reached)
            __builtin_prefetch(&offsets[size_t(order[head + kOffsetsAhead])]);
        if (head + kRingAhead < reached)
            __builtin_prefetch(flat.data() + offsets[size_t(order[head + kRingAhead])]);
        if (head + 2 < reached) {
            const int a = order[head + 2];
            for (int k = offsets[size_t(a)]; k < offsets[size_t(a) + 1]; ++k)
                __builtin_prefetch(&parentOf[flat[size_t(k)]]);
        }
        const int u = order[head];
        for (int k = offsets[size_t(u)]; k < offsets[size_t(u) + 1]; ++k) {
            const int v = flat[size_t(k)];
            if (parentOf[v] != kNotReached)
                continue;
            parentOf[v] = u;
            placeOf[v] = reached;
            order[reached++] = v;
        }
    }
}

// With `complete`, a vertex the bounded search finds nothing for is searched
// in full; false when that finds nothing either (its index in `failed`).
bool walkFrom(const SurfaceMesh& source, const VertexSearch& target, int seed, std::vector<int>& entries,
              std::vector<unsigned char>& queued, VertexSearch::Marks& marks, int& failed)
{
    const int n = source.nrOfVertices;
    std::vector<int> queue{seed};
    queued[size_t(seed)] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int u = queue[head];
        const int start = entries[size_t(u)];
        const QVector<int>& ring = source.neighbors->ring(u);
        const int count = std::min<int>(source.neighbors->count(u), int(ring.size()));
        for (int k = 0; k < count; ++k) {
            const int w = ring[k];
            if (w < 0 || w >= n || queued[size_t(w)])
                continue;
            queued[size_t(w)] = 1;
            queue.push_back(w);
            const float x = source.vertexX[size_t(w)], y = source.vertexY[size_t(w)], z = source.vertexZ[size_t(w)];
            float d = kNoVertexDistance;
            target.nearest(x, y, z, d);
            int e = target.nearestAroundPastDeleted(start, kMappingSearchVertices, x, y, z, d, marks);
            if (e < 0)
                e = target.nearest(x, y, z);
            if (e < 0) {
                failed = w;
                return false;
            }
            entries[size_t(w)] = e;
        }
    }
    return true;
}

// A thread's marks of the searches, on cache lines of their own (the
// gathering writes them all the time), and the vertices it noted.
struct alignas(64) OwnMarks
{
    VertexSearch::Marks m;
    std::vector<int> missed;
};

// What a mapping's tables leave behind for the next: meshes mapped one after
// another (a group's spheres, both ways between two) then write into memory
// at hand instead of fresh pages the system gives and takes back each time.
struct MappingRoom
{
    VertexSearch::Room search;  // the target's tables
    FlatRingTable sourceRings;
    WalkOrder walk;
    TableVector<int> guess;
    TableVector<unsigned char> done;
    std::vector<OwnMarks> marks;

    size_t size() const
    {
        auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
        size_t sum = search.size() + bytes(sourceRings.offsets) + bytes(sourceRings.neighbours) +
                     bytes(sourceRings.points) + bytes(sourceRings.deleted) + bytes(walk.order) +
                     bytes(walk.parentOf) + bytes(walk.placeOf) + bytes(guess) + bytes(done) + bytes(marks);
        for (const OwnMarks& own : marks)
            sum += bytes(own.m.stamp) + bytes(own.m.members) + bytes(own.missed);
        return sum;
    }
};

// One room is kept, and only up to this size (the tables of some 300,000
// vertices a mesh); a call that finds it taken makes its own.
constexpr size_t kKeptRoomBytes = size_t(64) << 20;
std::mutex g_roomLock;
std::unique_ptr<MappingRoom> g_keptRoom;

std::unique_ptr<MappingRoom> takeRoom()
{
    {
        const std::lock_guard<std::mutex> lock(g_roomLock);
        if (g_keptRoom)
            return std::move(g_keptRoom);
    }
    return std::make_unique<MappingRoom>();
}

void keepRoom(std::unique_ptr<MappingRoom> room)
{
    if (room->size() > kKeptRoomBytes)
        return;
    const std::lock_guard<std::mutex> lock(g_roomLock);
    g_keptRoom.swap(room);
}  // (another call's room, kept meanwhile, freed here)

// A table as a fresh one, its memory kept.
void empty(FlatRingTable& t)
{
    t.offsets.clear();
    t.neighbours.clear();
    t.points.clear();
    t.deleted.clear();
    t.anyDeleted = false;
    t.keptSpread = {};
}

bool usable(const SurfaceMesh& m)
{
    const size_t n = size_t(std::max(m.nrOfVertices, 0));
    return m.holdsMesh() && m.nrOfVertices > 0 && m.vertexX.size() >= n && m.vertexY.size() >= n &&
           m.vertexZ.size() >= n && m.colorCodes.size() >= n && m.neighbors &&
           m.neighbors->neighborLists.size() >= qsizetype(n) && m.neighbors->neighborCounts.size() >= qsizetype(n);
}

}  // namespace

void mapSphereToSphere(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                       WorkerPool* pool)
{
    if (!usable(source) || !usable(target)) {
        entries.assign(size_t(std::max(source.nrOfVertices, 0)), -1);
        return;
    }
    const int n = source.nrOfVertices;
    // Below some 4,000 vertices the whole mapping takes a millisecond or less:
    // waking threads would cost more than they give.
    if (std::max(n, target.nrOfVertices) < 4096)
        pool = nullptr;
    const int threads = pool ? pool->threads() : 1;
    // The room is handed on when the call ends (after the search has left its tables there).
    struct Keeper
    {
        std::unique_ptr<MappingRoom> room;
        ~Keeper() { keepRoom(std::move(room)); }
    } keeper{takeRoom()};
    MappingRoom& room = *keeper.room;
    // Both meshes' rings made flat (with the target's deleted marks and what
    // its cells are laid out by) and the target's cells, in pieces on all threads.
    FlatRingTable& targetRings = room.search.rings;
    FlatRingTable& sourceRings = room.sourceRings;
    empty(targetRings);
    empty(sourceRings);
    flattenRings({{target.neighbors.get(), target.nrOfVertices, &targetRings, target.vertexX.data(), target.vertexY.data(),
                   target.vertexZ.data(), target.colorCodes.data()},
                  {source.neighbors.get(), n, &sourceRings, source.vertexX.data(), source.vertexY.data(),
                   source.vertexZ.data()}},
                 pool);
    // No entry names a deleted vertex.
    const VertexSearch search(target, VertexSearch::Deleted::Skipped, pool, std::move(targetRings), &room.search);
    const TableVector<int>& offsets = sourceRings.offsets;
    const TableVector<int>& flat = sourceRings.neighbours;
    search.prepareNearestDistances(pool);
    // Each source vertex's position, and its nearest distance once found, in one cache line.
    VertexPoint* points = sourceRings.points.data();
    auto x = [&](int v) { return points[v][0]; };
    auto y = [&](int v) { return points[v][1]; };
    auto z = [&](int v) { return points[v][2]; };
    // 1. For every source vertex the distance of the nearest of all target
    //    vertices and one target vertex that near (found from the answer for
    //    a vertex close by), by stretches of vertices, each thread taking
    //    the stretches of its own run in order, then those left of others'
    //    (a thread that waits for a processor holds up one stretch); the
    //    first thread walks the source breadth first from vertex 0 and
    //    searches vertex 0 in full before it takes any.
    TableVector<int>& guess = room.guess;
    guess.resize(size_t(n));
    // On threads, whose guess is written, by any thread: a start for the
    // vertices about it also across stretches (the distances found do not
    // depend on the start).
    TableVector<unsigned char>& done = room.done;
    done.assign(pool ? size_t(n) : 0, 0);
    // Before v in its stretch, or (threaded) written by any thread.
    auto isDone = [&](auto threaded, int first, int v, int u) {
        if (u >= first && u < v)
            return true;
        if constexpr (threaded)
            return std::atomic_ref<unsigned char>(done[size_t(u)]).load(std::memory_order_acquire) != 0;
        return false;
    };
    WalkOrder& w = room.walk;
    int found0 = -1;
    auto walk = [&] {
        walkOrder(offsets, flat, n, w);
        found0 = search.nearest(x(0), y(0), z(0));
    };
    // The answer for a vertex one or two edges from v, else -1.
    auto doneNear = [&](auto threaded, int first, int v) {
        for (int k = offsets[size_t(v)]; k < offsets[size_t(v) + 1]; ++k)
            if (const int u = flat[size_t(k)]; isDone(threaded, first, v, u))
                return guess[size_t(u)];
        for (int k = offsets[size_t(v)]; k < offsets[size_t(v) + 1]; ++k) {
            const int u = flat[size_t(k)];
            for (int j = offsets[size_t(u)]; j < offsets[size_t(u) + 1]; ++j)
                if (const int t = flat[size_t(j)]; isDone(threaded, first, v, t))
                    return guess[size_t(t)];
        }
        return -1;
    };
    auto distances = [&](auto threaded, int first, int end) {
        int hint = -1;
        for (int v = first; v < end; ++v) {
            // From the answer for a vertex near, else for the vertex before.
            if (const int near = doneNear(threaded, first, v); near >= 0)
                hint = near;
            points[v][3] = search.nearestDistance(x(v), y(v), z(v), hint);
            guess[size_t(v)] = hint;
            if constexpr (threaded)
                std::atomic_ref<unsigned char>(done[size_t(v)]).store(1, std::memory_order_release);
        }
    };
    // Stretches small enough that the threads end together.
    const int stretch = std::clamp(n / (16 * threads), 256, 2048);
    const int stretches = (n + stretch - 1) / stretch;
    if (!pool) {
        walk();
        distances(std::false_type{}, 0, n);
    } else {
        std::atomic<bool> walking{false};
        pool->runInRuns(stretches, [&](int, int b) {
            if (!walking.load(std::memory_order_relaxed) && !walking.exchange(true))
                walk();
            distances(std::true_type{}, b * stretch, std::min(n, (b + 1) * stretch));
        });
    }
    const int* parentOf = w.parentOf.data();
    if (entries.size() != size_t(n))
        entries.resize(size_t(n));
    int* found = entries.data();
    auto searchFrom = [&](int start, int v, VertexSearch::Marks& m) {
        const VertexPoint& p = points[v];
        return start < 0 ? -1
                         : search.nearestAroundPastDeleted(start, kMappingSearchVertices, p[0], p[1], p[2], p[3], m);
    };
    // The counterpart the walk's parent of v was guessed to have.
    auto guessedStart = [&](int v) {
        const int u = parentOf[v];
        return u == 0 ? found0 : guess[size_t(u)];
    };
    // 2. Every vertex searched, as the walk would, from its parent's
    //    counterpart, taking its parent's guess for it, each search stopping
    //    at the first gathered vertex as near as the nearest. By vertex, in
    //    the stretches of step 1, so that a thread mostly finds the points
    //    and guesses it has just written. A vertex whose entry is not its
    //    guess is noted: its children were searched from another start.
    auto searches = [&](OwnMarks& own, int first, int end) {
        for (int v = first; v < end; ++v) {
            if (parentOf[v] == kNotReached) {
                found[v] = -1;
                continue;
            }
            found[v] = v == 0 ? found0 : searchFrom(guessedStart(v), v, own.m);
            if (v != 0 && found[v] != guess[size_t(v)])
                own.missed.push_back(v);
        }
    };
    // The room's marks made for no search: each is set up anew by its first gathering.
    std::vector<OwnMarks>& marks = room.marks;
    marks.resize(size_t(threads));
    for (OwnMarks& own : marks) {
        own.m.madeFor = nullptr;
        own.missed.clear();
    }
    if (!pool) {
        searches(marks[0], 0, n);
    } else {
        pool->runInRuns(stretches, [&](int t, int b) {
            searches(marks[size_t(t)], b * stretch, std::min(n, (b + 1) * stretch));
        });
    }
    // 3. The children of a noted vertex searched again from its entry, and
    //    theirs where entries change (few do), in walk order, so that a
    //    vertex is taken up once its parent's entry is final: every entry is
    //    then the search from its parent's entry, as in the walk.
    const int* placeOf = w.placeOf.data();
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> pending;
    for (const OwnMarks& own : marks)
        for (const int u : own.missed)
            pending.push({placeOf[u], u});
    while (!pending.empty()) {
        const int u = pending.top().second;
        pending.pop();
        for (int k = offsets[size_t(u)]; k < offsets[size_t(u) + 1]; ++k) {
            const int v = flat[size_t(k)];
            if (parentOf[v] != u)
                continue;
            if (const int e = searchFrom(found[u], v, marks[0].m); e != found[v]) {
                found[v] = e;
                pending.push({placeOf[v], v});
            }
        }
    }
}

bool completeSphereMapping(const SurfaceMesh& source, const SurfaceMesh& target, std::vector<int>& entries,
                           QString& why)
{
    if (!usable(source) || !usable(target) || entries.size() != size_t(source.nrOfVertices)) {
        why = QStringLiteral("ERROR: The two spheres can not be mapped onto each other.");
        return false;
    }
    const VertexSearch search(target, VertexSearch::Deleted::Skipped);
    std::vector<unsigned char> queued(entries.size(), 0);
    for (size_t v = 0; v < entries.size(); ++v)
        queued[v] = entries[v] >= 0 ? 1 : 0;
    VertexSearch::Marks marks;
    for (int v = 0; v < source.nrOfVertices; ++v) {
        if (queued[size_t(v)])
            continue;
        int failed = v;
        entries[size_t(v)] = search.nearest(source.vertexX[size_t(v)], source.vertexY[size_t(v)], source.vertexZ[size_t(v)]);
        if (entries[size_t(v)] < 0 || !walkFrom(source, search, v, entries, queued, marks, failed)) {
            why = QStringLiteral("ERROR: The spheres do not overlap: vertex %1 has no vertex of the other sphere "
                                 "nearer than 1000.")
                      .arg(failed);
            return false;
        }
    }
    return true;
}

QString checkMappingForResampling(const SceneSphereMapping& m, const SurfaceMesh& mesh0, const SurfaceMesh& mesh1)
{
    if (m.isEmpty())
        return QStringLiteral("INFO: No mapping established. Load a mapping (.SMM) file and then apply this function.");
    if (m.firstMesh != 0 || m.firstCount != mesh0.nrOfVertices || m.secondCount != mesh1.nrOfVertices ||
        m.entries.size() != size_t(mesh0.nrOfVertices))
        return QStringLiteral("ERROR: The sphere-to-sphere mapping does not lead from mesh 1 to mesh 2.");
    for (int t : m.entries)
        if (t < 0 || t >= mesh1.nrOfVertices)
            return QStringLiteral("ERROR: Referenced vertex \"%1\" does not exist in mesh 2 !").arg(t);
    return {};
}

void resampleMeshOntoMapping(SurfaceMesh& mesh0, const SurfaceMesh& mesh1, const std::vector<int>& entries,
                             bool longEdgeRule, float maxEdge)
{
    for (int i = 0; i < mesh0.nrOfVertices; ++i) {
        const size_t t = size_t(entries[size_t(i)]), k = size_t(i);
        mesh0.vertexX[k] = mesh1.vertexX[t];
        mesh0.vertexY[k] = mesh1.vertexY[t];
        mesh0.vertexZ[k] = mesh1.vertexZ[t];
        mesh0.colorCodes[k] = mesh1.colorCodes[t];
    }
    if (!longEdgeRule)
        return;
    const float limit = maxEdge * maxEdge;
    auto tooLong = [&](int a, int b) {
        const float dx = mesh0.vertexX[size_t(a)] - mesh0.vertexX[size_t(b)];
        const float dy = mesh0.vertexY[size_t(a)] - mesh0.vertexY[size_t(b)];
        const float dz = mesh0.vertexZ[size_t(a)] - mesh0.vertexZ[size_t(b)];
        return dx * dx + dy * dy + dz * dz > limit;
    };
    std::vector<int>& code = mesh0.colorCodes;
    for (int t = 0; t < mesh0.nrOfTriangles; ++t) {
        const int a = mesh0.triangles[size_t(3 * t)], b = mesh0.triangles[size_t(3 * t + 1)],
                  c = mesh0.triangles[size_t(3 * t + 2)];
        if (code[size_t(a)] >= 0 && code[size_t(b)] >= 0 && tooLong(a, b))
            code[size_t(a)] = -1;
        if (code[size_t(a)] >= 0 && code[size_t(c)] >= 0 && tooLong(c, a))
            code[size_t(c)] = -1;
        if (code[size_t(b)] >= 0 && code[size_t(c)] >= 0 && tooLong(b, c))
            code[size_t(b)] = -1000;
    }
}
