/*
 * Collapses edges of a triangle mesh, cheapest first, until enough vertices are gone, then packs
 * the survivors into the front of the arrays. Decimator::run rates each candidate edge, queues it
 * and takes the head in turn; keepsSurface vets a collapse and collapse carries it out, re-rating
 * and re-queuing the edges around the surviving vertex. Triangle lists, neighbour rings, edge
 * lists, quadrics and the queue all describe the same state, so a collapse has to update them
 * together and in order. decimateMesh wraps a run around a copy of the mesh and hands the result
 * over only on success. The last functions build file names and propose a target count.
 */
#include "surface/mesh/mesh_decimation.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/mesh/mesh_topology.h"


#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct MeshEdge
{
    int a = 0, b = 0;  // a survives a collapse
    float x = 0, y = 0, z = 0;
    float cost = 0;
    float length = 0;
};

// The candidate queue: smallest key first, among equal keys the one inserted
// last (each queued edge holds its latest insertion number). A four-way heap
// that knows where each edge stands, so that an edge queued again or taken
// out moves in place and no stale entries pile up.
struct QueueEntry
{
    float key;
    int edge;
    std::int64_t order;
};
// True when x has to wait behind y. With equal keys the smaller order number waits: keys 2 and 2
// with orders 5 and 9 let the entry with order 9 go first.
inline bool laterInQueue(const QueueEntry& x, const QueueEntry& y)
{
    if (x.key != y.key)
        return x.key > y.key;
    return x.order < y.order;
}

class EdgeQueue
{
public:
    // An edge number beyond the end of place has not been put yet, so it counts as not queued
    // instead of being read out of range.
    bool contains(int edge) const { return edge < int(place.size()) && place[size_t(edge)] >= 0; }
    void put(int edge, float key, std::int64_t order)
    {
        if (edge >= int(place.size()))
            place.resize(size_t(edge) + 1, -1);
        const QueueEntry entry{key, edge, order};
        int at = place[size_t(edge)];
        if (at < 0) {
            at = int(heap.size());
            heap.push_back(entry);
            up(at, entry);
        } else if (laterInQueue(heap[size_t(at)], entry)) {
            up(at, entry);
        } else {
            down(at, entry);
        }
    }
    void remove(int edge)
    {
        if (!contains(edge))
            return;
        const int at = place[size_t(edge)];
        place[size_t(edge)] = -1;
        // Copied by value because pop_back destroys the heap's own entry, and because up and down
        // overwrite slots while they still read it.
        const QueueEntry last = heap.back();
        heap.pop_back();
        // The removed entry was itself the last one, so there is no hole to fill.
        if (at == int(heap.size()))
            return;
        // The last entry fills the hole. It may come from another branch of the heap and can
        // therefore belong above the hole's parent as well as below its children, so both
        // directions are possible.
        if (at > 0 && laterInQueue(heap[size_t(parent(at))], last))
            up(at, last);
        else
            down(at, last);
    }
    // The head's edge, taken out; -1 when empty.
    int pop()
    {
        if (heap.empty())
            return -1;
        const int edge = heap[0].edge;
        remove(edge);
        return edge;
    }

private:
    // Children of slot i are 4i+1 to 4i+4. Slot 2 has children 9 to 12, and (9-1)/4 and (12-1)/4
    // both give 2. Slot 0 has no parent, so callers test for at > 0 first.
    static int parent(int i) { return (i - 1) / 4; }
    // Every entry that lands in a slot goes through here or through push_back followed by up,
    // which keeps place in step with heap.
    void set(int at, const QueueEntry& e)
    {
        heap[size_t(at)] = e;
        place[size_t(e.edge)] = at;
    }
    // Moves a hole rather than swapping: parents that have to wait behind e slide down, and e is
    // written once at the end. e must not refer to an entry inside heap, as those slots are
    // overwritten on the way.
    void up(int at, const QueueEntry& e)
    {
        while (at > 0 && laterInQueue(heap[size_t(parent(at))], e)) {
            set(at, heap[size_t(parent(at))]);
            at = parent(at);
        }
        set(at, e);
    }
    // The counterpart of up: the foremost of up to four children slides into the hole until none
    // of them goes before e. The last parent can have fewer than four children, hence the bound
    // with n.
    void down(int at, const QueueEntry& e)
    {
        const int n = int(heap.size());
        for (;;) {
            const int first = 4 * at + 1;
            if (first >= n)
                break;
            int best = first;
            for (int c = first + 1; c < std::min(first + 4, n); ++c)
                if (laterInQueue(heap[size_t(best)], heap[size_t(c)]))
                    best = c;
            if (!laterInQueue(e, heap[size_t(best)]))
                break;
            set(at, heap[size_t(best)]);
            at = best;
        }
        set(at, e);
    }

    std::vector<QueueEntry> heap;
    std::vector<int> place;  // per edge: its index in the heap, -1 when not queued
};

// A per-vertex triangle list of at most 99 entries during the run.
constexpr int kMaxTrianglesInRun = 99;

// Holds the state of one run on the mesh it refers to. Vertices, triangles and edges keep their
// numbers throughout; removed vertices and triangles are only flagged, and run renumbers once
// after the last collapse. That is what lets the lists and the queue refer to each other by plain
// index.
class Decimator
{
public:
    Decimator(SurfaceMesh& m, bool byShape) : m(m), byShape(byShape) {}

    bool run(int target, DecimationResult& result);

private:
    float key(const MeshEdge& e) const { return byShape ? e.cost : e.length; }

    // Refreshes target, cost and length from the current quadrics and positions of both ends. It
    // must run again whenever either end moves or absorbs another vertex, and the edge must then
    // be queued again, since the queue keeps its own copy of the key.
    void evaluate(MeshEdge& e)
    {
        Quadric q = quadrics[e.a];
        q += quadrics[e.b];
        float x, y, z;
        if (q.optimize(&x, &y, &z)) {
            e.x = x;
            e.y = y;
            e.z = z;
            e.cost = float(q.evaluate(x, y, z));
        } else {
            // No single best point could be solved for, so the cheaper end is the target. On equal
            // cost b's position wins, although a remains the surviving vertex number.
            const double es = q.evaluate(m.vertexX[e.a], m.vertexY[e.a], m.vertexZ[e.a]);
            const double eo = q.evaluate(m.vertexX[e.b], m.vertexY[e.b], m.vertexZ[e.b]);
            const int at = eo <= es ? e.b : e.a;
            e.x = m.vertexX[at];
            e.y = m.vertexY[at];
            e.z = m.vertexZ[at];
            e.cost = float(std::min(es, eo));
        }
        const float dx = m.vertexX[e.a] - m.vertexX[e.b], dy = m.vertexY[e.a] - m.vertexY[e.b],
                    dz = m.vertexZ[e.a] - m.vertexZ[e.b];
        // The length is needed in both modes: it is the key when byShape is false, and
        // collapsePosition uses it as its limit in either case.
        e.length = std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    void enqueue(int index)
    {
        // A fresh number on each call puts a re-queued edge ahead of all edges with the same key
        // that were queued before it.
        queue.put(index, key(edges[size_t(index)]), ++inserted);
    }
    void dequeue(int index) { queue.remove(index); }
    // The head edge, taken out, or -1 when the queue is empty.
    int popHead() { return queue.pop(); }

    int otherEnd(const MeshEdge& e, int v) const { return e.a == v ? e.b : e.a; }

    // The first two triangles of the edge; the result is how many there are.
    int trianglesOfEdge(int a, int b, int& first, int& second) const
    {
        first = second = -1;
        int found = 0;
        for (int t : tris[size_t(a)]) {
            if (removedTri[size_t(t)])
                continue;
            const int* c = &m.triangles[3 * size_t(t)];
            if ((c[0] == b || c[1] == b || c[2] == b)) {
                if (first < 0)
                    first = t;
                else if (second < 0)
                    second = t;
                ++found;
            }
        }
        return found;
    }

    // Where the survivor goes: the edge's target, or the midpoint when the
    // target lies more than twice the edge's length away in any coordinate.
    Vec3 collapsePosition(const MeshEdge& e) const
    {
        const float ax = m.vertexX[e.a], ay = m.vertexY[e.a], az = m.vertexZ[e.a];
        // With an edge of length 1 the limit is 2: a target 2.5 away from a in x gives the
        // midpoint, one 1.5 away in each coordinate is taken as it is. The distance is measured
        // from a, so this has to be called before a is moved.
        const float far = 2.0f * e.length;
        if (std::abs(e.x - ax) > far || std::abs(e.y - ay) > far || std::abs(e.z - az) > far)
            return Vec3(0.5f * (ax + m.vertexX[e.b]), 0.5f * (ay + m.vertexY[e.b]), 0.5f * (az + m.vertexZ[e.b]));
        return Vec3(e.x, e.y, e.z);
    }

    bool keepsSurface(const MeshEdge& e, int t1, int t2, const Vec3& to);
    void unparkAround(int a);

    bool collapse(int edgeIndex, int t1, int t2);
    void mergeRings(int a, int b);

    SurfaceMesh& m;
    bool byShape;
    // Per vertex: the summed quadrics of its original triangles and of those of every vertex
    // merged into it.
    std::vector<Quadric> quadrics;
    // Per vertex: the area-weighted normals of the original triangles it
    // stands for (summed as vertices merge), the surface it replaces.
    std::vector<Vec3> facingOf;
    // Grows only while run sets up. Afterwards an edge's index is its identity in edgesOf, parked
    // and the queue, even when its ends are renamed.
    std::vector<MeshEdge> edges;
    // Per vertex: indices into edges. A list may still hold edges to vertices merged away, so
    // users check removedVertex for the other end.
    std::vector<std::vector<int>> edgesOf;
    std::vector<std::vector<int>> tris;
    std::vector<unsigned char> removedVertex, removedTri;
    // Edges refused because their collapse would break the surface; they are
    // tried again when the surface around them changes.
    std::vector<unsigned char> parked;
    std::vector<int> stamp;  // per vertex: the collapse test that last marked it
    std::vector<int> oldRingOfB, ringA, ringB, merged;  // a collapse's scratch rings
    int stampNow = 0;
    EdgeQueue queue;
    std::int64_t inserted = 0;
};

bool Decimator::run(int target, DecimationResult& result)
{
    const int n = m.nrOfVertices;
    VertexTrianglesTable table;
    table.buildFor(m);
    result.nonReciprocalLinks = checkNeighborReciprocity(m, true);
    appendLogLine(QStringLiteral("// # of non-reciprocal neighbor links: %1").arg(result.nonReciprocalLinks));
    result.removedNonTriangleEdges = removeVertexNeighborsWithoutTriangleEdge(m, table);
    appendLogLine(QStringLiteral("// # of removed non-triangle edges: %1").arg(result.removedNonTriangleEdges));

    removedVertex.assign(size_t(n), 0);
    removedTri.assign(size_t(m.nrOfTriangles), 0);
    tris.resize(size_t(n));
    for (int v = 0; v < n; ++v) {
        const auto list = table.trianglesOf(v);
        tris[size_t(v)].assign(list.begin(), list.end());
    }
    initializeQuadrics(m, quadrics);
    facingOf.assign(size_t(n), Vec3(0, 0, 0));
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* c = &m.triangles[3 * size_t(t)];
        const Vec3 p0(m.vertexX[c[0]], m.vertexY[c[0]], m.vertexZ[c[0]]);
        // The cross product is twice as long as the triangle's area, so adding it unscaled weights
        // each normal by area.
        const Vec3 raw = cross(Vec3(m.vertexX[c[1]], m.vertexY[c[1]], m.vertexZ[c[1]]) - p0,
                               Vec3(m.vertexX[c[2]], m.vertexY[c[2]], m.vertexZ[c[2]]) - p0);
        for (int k = 0; k < 3; ++k)
            facingOf[size_t(c[k])] = facingOf[size_t(c[k])] + raw;
    }
    edgesOf.resize(size_t(n));
    const VertexNeighbors& start = *m.neighbors;
    size_t links = 0;
    for (int v = 0; v < n; ++v) {
        edgesOf[size_t(v)].reserve(size_t(start.neighborCounts[v]));
        links += size_t(start.neighborCounts[v]);
    }
    edges.reserve(links / 2 + 1);
    for (int v = 0; v < n; ++v) {
        const QVector<int>& ring = start.neighborLists[v];
        for (int k = 0; k < start.neighborCounts[v]; ++k) {
            const int w = ring[k];
            // A link stands in both vertices' rings; taking it only from the lower number gives
            // one edge per pair and starts with a < b. Later collapses do not keep that order.
            if (v >= w)
                continue;
            int first = -1, second = -1;
            getTrianglesOfEdge(m, table, v, w, first, second);
            // Border edges, with fewer than two triangles, never become candidates.
            if (first < 0 || second < 0)
                continue;
            MeshEdge e;
            e.a = v;
            e.b = w;
            evaluate(e);
            edges.push_back(e);
            const int index = int(edges.size()) - 1;
            enqueue(index);
            edgesOf[size_t(v)].push_back(index);
            edgesOf[size_t(w)].push_back(index);
        }
    }

    parked.assign(edges.size(), 0);
    stamp.assign(size_t(n), 0);
    // Each collapse is meant to use up one vertex: 1000 vertices with a target of 300 give a
    // budget of 700.
    const int budget = n - target;
    const VertexNeighbors& nb = *m.neighbors;
    while (result.collapses < budget) {
        // The smallest key; among equal keys the one inserted last.
        const int index = popHead();
        // With no candidate left the run ends early and still succeeds, so the mesh can keep more
        // vertices than the target asked for.
        if (index < 0)
            break;
        // A copy, because collapse rewrites entries of edges.
        const MeshEdge e = edges[size_t(index)];
        const int a = e.a, b = e.b;
        if (removedVertex[size_t(a)] || removedVertex[size_t(b)])
            continue;
        bool thin = false;
        for (int k = 0; k < nb.neighborCounts[b] && !thin; ++k) {
            const int w = nb.neighborLists[b][k];
            // The corners shared by a and b lose b as a neighbour without gaining one, so a corner
            // with 4 would fall to 3. The test covers b's whole ring, not just those two corners.
            thin = w != a && nb.neighborCounts[w] <= 4;
        }
        // The merged vertex loses a and b as neighbours and counts the two shared corners once
        // instead of twice, hence minus 4: rings of 6 and 6 give 8, while 10 and 10 give 16 and
        // are refused. Such an edge is not parked; it returns to the queue when a collapse at one
        // of its ends rates it again.
        if (thin || nb.neighborCounts[a] + nb.neighborCounts[b] - 4 > 15)
            continue;
        int t1 = -1, t2 = -1;
        const int shared = trianglesOfEdge(a, b, t1, t2);
        if (t1 >= 0 && t2 >= 0 && (shared != 2 || !keepsSurface(e, t1, t2, collapsePosition(e)))) {
            // Parked edges are out of the queue, so the loop cannot spin on an edge that is
            // refused again and again. A later collapse nearby brings them back.
            parked[size_t(index)] = 1;
            continue;
        }
        ++result.collapses;
        if (t1 < 0 || t2 < 0)
            continue;
        if (!collapse(index, t1, t2)) {
            result.why = QStringLiteral("Internal Error - Too many triangles for vertex!");
            return false;
        }
        unparkAround(a);
    }

    // Renumbering: every vertex moves down by the removed vertices up to and including it.
    std::vector<int> newIndex(size_t(n), 0);
    int removedSoFar = 0;
    for (int v = 0; v < n; ++v) {
        removedSoFar += removedVertex[size_t(v)];
        newIndex[size_t(v)] = v - removedSoFar;
    }
    const int kept = n - removedSoFar;
    bool reportedRemoved = false;
    VertexNeighbors& rings = *m.neighbors;
    for (int v = 0; v < n; ++v) {
        if (removedVertex[size_t(v)])
            continue;
        const int to = newIndex[size_t(v)];
        m.vertexX[to] = m.vertexX[v];
        m.vertexY[to] = m.vertexY[v];
        m.vertexZ[to] = m.vertexZ[v];
        m.normalX[to] = m.normalX[v];
        m.normalY[to] = m.normalY[v];
        m.normalZ[to] = m.normalZ[v];
        m.colorCodes[to] = m.colorCodes[v];
        // Renumbered where it lies, then moved down (the places below hold rings done with).
        QVector<int>& ring = rings.neighborLists[v];
        // The list may be longer than the count in use; the surplus entries are not neighbours and
        // must not be renumbered.
        ring.resize(rings.neighborCounts[v]);
        for (int& w : ring) {
            if (removedVertex[size_t(w)] && !reportedRemoved) {
                showInfoMessageBox(QStringLiteral("Internal Error - assignment of removed neighbor vertex"));
                reportedRemoved = true;
            }
            // The clamp keeps the index inside the kept range even for a removed neighbour, whose
            // entry in newIndex can be -1 when vertex 0 is gone.
            w = std::clamp(newIndex[size_t(w)], 0, std::max(kept - 1, 0));
        }
        rings.neighborCounts[to] = int(ring.size());
        // A ring that stays in place must not be moved onto itself.
        if (to != v)
            rings.neighborLists[to] = std::move(ring);
    }
    int keptTriangles = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        if (removedTri[size_t(t)])
            continue;
        for (int k = 0; k < 3; ++k)
            m.triangles[3 * size_t(keptTriangles) + k] = newIndex[size_t(m.triangles[3 * size_t(t) + k])];
        ++keptTriangles;
    }
    m.nrOfVertices = kept;
    m.nrOfTriangles = keptTriangles;
    m.vertexX.resize(size_t(kept));
    m.vertexY.resize(size_t(kept));
    m.vertexZ.resize(size_t(kept));
    m.normalX.resize(size_t(kept));
    m.normalY.resize(size_t(kept));
    m.normalZ.resize(size_t(kept));
    m.colorCodes.resize(size_t(kept));
    m.triangles.resize(3 * size_t(keptTriangles));
    rings.neighborCounts.resize(kept);
    rings.neighborLists.resize(kept);
    m.topologyChanged();
    return true;
}

// Merges b into a. The caller must have found both triangles and passed keepsSurface. False means
// a's triangle list is full; the mesh is then left half changed, which is why run gives up at once
// and its working copy is dropped.
bool Decimator::collapse(int edgeIndex, int t1, int t2)
{
    const MeshEdge e = edges[size_t(edgeIndex)];
    const int a = e.a, b = e.b;
    removedTri[size_t(t1)] = removedTri[size_t(t2)] = 1;
    std::vector<int>& ta = tris[size_t(a)];
    ta.erase(std::remove_if(ta.begin(), ta.end(), [&](int t) { return t == t1 || t == t2; }), ta.end());
    for (int t : tris[size_t(b)]) {
        if (removedTri[size_t(t)] || t == t1 || t == t2)
            continue;
        if (int(ta.size()) >= kMaxTrianglesInRun)
            return false;
        ta.push_back(t);
    }
    // a and b are dealt with above and below; the third corner of each vanishing triangle has to
    // forget it too, or its list would keep a removed triangle.
    for (int t : {t1, t2}) {
        const int* c = &m.triangles[3 * size_t(t)];
        for (int k = 0; k < 3; ++k) {
            if (c[k] == a || c[k] == b)
                continue;
            std::vector<int>& list = tris[size_t(c[k])];
            list.erase(std::remove(list.begin(), list.end(), t), list.end());
            break;
        }
    }
    // Must come before the edges of a are rated again below, as evaluate reads the merged quadric
    // and the new position.
    quadrics[size_t(a)] += quadrics[size_t(b)];
    facingOf[size_t(a)] = facingOf[size_t(a)] + facingOf[size_t(b)];
    // Computed before the three assignments, because it reads the old positions of both ends.
    const Vec3 to = collapsePosition(e);
    m.vertexX[a] = float(to[0]);
    m.vertexY[a] = float(to[1]);
    m.vertexZ[a] = float(to[2]);
    std::vector<int>& ea = edgesOf[size_t(a)];
    for (auto it = ea.begin(); it != ea.end(); ++it)
        if (otherEnd(edges[size_t(*it)], a) == b) {
            ea.erase(it);
            break;
        }
    // Edges to vertices merged away earlier could only ever be dropped at the
    // head of the queue: they leave the lists here.
    std::erase_if(ea, [&](int i) {
        MeshEdge& other = edges[size_t(i)];
        // Taken out first for both outcomes: an edge to a removed vertex stays out, the others
        // return with a new key. Naming a as the first end makes it the survivor if this edge
        // collapses later.
        dequeue(i);
        const int o = otherEnd(other, a);
        if (removedVertex[size_t(o)])
            return true;
        other.a = a;
        other.b = o;
        evaluate(other);
        enqueue(i);
        return false;
    });
    for (int i : edgesOf[size_t(b)]) {
        MeshEdge& other = edges[size_t(i)];
        dequeue(i);
        const int o = otherEnd(other, b);
        if (o == a || removedVertex[size_t(o)])
            continue;
        // If a already has an edge to o, b's edge would be a second one between the same vertices.
        // It stays out of the queue and a's own edge, rated above, stands for both.
        bool known = false;
        for (int j : ea) {
            const MeshEdge& x = edges[size_t(j)];
            known = known || x.a == o || x.b == o;
        }
        if (known)
            continue;
        other.a = a;
        other.b = o;
        evaluate(other);
        enqueue(i);
        // Only a's list needs the index; o's list already holds it from the time the edge led to
        // b.
        ea.push_back(i);
    }
    for (int t : tris[size_t(b)])
        for (int k = 0; k < 3; ++k)
            if (m.triangles[3 * size_t(t) + k] == b)
                m.triangles[3 * size_t(t) + k] = a;
    tris[size_t(b)].clear();
    {
        const QVector<int>& rb = m.neighbors->neighborLists[b];
        oldRingOfB.assign(rb.begin(), rb.begin() + m.neighbors->neighborCounts[b]);
    }
    mergeRings(a, b);
    VertexNeighbors& nb = *m.neighbors;
    for (int w : oldRingOfB) {
        if (removedVertex[size_t(w)]) {
            showWarningMessageBox(QStringLiteral("Internal Error - Neighbor referenced which is already removed!"));
            continue;
        }
        if (w == a)
            continue;
        QVector<int>& ring = nb.neighborLists[w];
        ring.resize(nb.neighborCounts[w]);
        for (int x : ring)
            if (removedVertex[size_t(x)])
                showWarningMessageBox(
                    QStringLiteral("Internal Error - Neighbor of neighbor referenced which is already removed!"));
        if (!ring.contains(b))
            showWarningMessageBox(QStringLiteral("Internal Error - Nbr does not have source vertex as nbr!"));
        // A neighbour of b alone gets a in b's slot, which keeps the order of its ring. A corner
        // shared by both already has a, so b is just dropped and its count falls by one.
        if (!ring.contains(a)) {
            const qsizetype at = ring.indexOf(b);
            if (at >= 0)
                ring[at] = a;
        } else {
            ring.removeAll(b);
        }
        nb.neighborCounts[w] = int(ring.size());
    }
    // Marked only now: the rings checked above still hold b, and an earlier mark would raise the
    // warning for each of its neighbours.
    removedVertex[size_t(b)] = 1;
    return true;
}

// A collapse keeps a closed surface a surface when the two end vertices share
// no neighbour but the corners opposite the edge (the link condition), when
// the merged vertex keeps three neighbours, and when no triangle that stays
// turns over, shrinks to nothing or repeats another. It keeps its shape when
// no changed triangle faces against the original surface its corners stand
// for and no two neighbouring triangles, one of them changed, fold back onto
// each other (normals more than 120 degrees apart).
bool Decimator::keepsSurface(const MeshEdge& e, int t1, int t2, const Vec3& to)
{
    const int a = e.a, b = e.b;
    auto opposite = [&](int t) {
        const int* c = &m.triangles[3 * size_t(t)];
        for (int k = 0; k < 3; ++k)
            if (c[k] != a && c[k] != b)
                return c[k];
        return -1;
    };
    const int c1 = opposite(t1), c2 = opposite(t2);
    if (c1 < 0 || c2 < 0 || c1 == c2)
        return false;
    const VertexNeighbors& nb = *m.neighbors;
    // Rings of 3 and 3 would leave 3+3-4 = 2 neighbours and are refused.
    if (nb.neighborCounts[a] + nb.neighborCounts[b] - 4 < 3)
        return false;
    // A new number makes all earlier marks stale at once, so the array needs no clearing between
    // tests.
    ++stampNow;
    for (int t : tris[size_t(a)]) {
        const int* c = &m.triangles[3 * size_t(t)];
        for (int k = 0; k < 3; ++k)
            stamp[size_t(c[k])] = stampNow;
    }
    for (int t : tris[size_t(b)]) {
        const int* c = &m.triangles[3 * size_t(t)];
        // A corner of b's triangles that was marked from a's side is a common neighbour. Only c1
        // and c2 may be one.
        for (int k = 0; k < 3; ++k)
            if (c[k] != a && c[k] != b && c[k] != c1 && c[k] != c2 && stamp[size_t(c[k])] == stampNow)
                return false;
    }
    // Positions as they would be after the collapse; nothing in the mesh is changed while testing.
    auto position = [&](int v) {
        return v == a || v == b ? to : Vec3(m.vertexX[v], m.vertexY[v], m.vertexZ[v]);
    };
    for (int end : {a, b}) {
        for (int t : tris[size_t(end)]) {
            if (t == t1 || t == t2)
                continue;
            const int* c = &m.triangles[3 * size_t(t)];
            const Vec3 p0(m.vertexX[c[0]], m.vertexY[c[0]], m.vertexZ[c[0]]);
            const Vec3 p1(m.vertexX[c[1]], m.vertexY[c[1]], m.vertexZ[c[1]]);
            const Vec3 p2(m.vertexX[c[2]], m.vertexY[c[2]], m.vertexZ[c[2]]);
            const Vec3 q0 = position(c[0]), q1 = position(c[1]), q2 = position(c[2]);
            const Vec3 before = cross(p1 - p0, p2 - p0), after = cross(q1 - q0, q2 - q0);
            const double size = norm2(q1 - q0) + norm2(q2 - q1) + norm2(q0 - q2);
            // The area is compared with the triangle's own side lengths, so the limit does not
            // depend on the mesh's scale. Written as negated comparisons so that a NaN is refused
            // as well.
            if (!(norm(after) > 1e-5 * size) || !(before * after > 0))
                return false;
        }
    }
    // The triangles around the merged vertex after the collapse, b named a.
    struct Changed
    {
        int corner[3];
        Vec3 normal;  // unit
    };
    // Room for two full triangle lists; the test on count in the loop keeps writes inside the
    // array.
    Changed changed[2 * kMaxTrianglesInRun];
    int count = 0;
    for (int end : {a, b}) {
        for (int t : tris[size_t(end)]) {
            if (t == t1 || t == t2 || count >= 2 * kMaxTrianglesInRun)
                continue;
            Changed& c = changed[count++];
            const int* k = &m.triangles[3 * size_t(t)];
            for (int i = 0; i < 3; ++i)
                c.corner[i] = k[i] == b ? a : k[i];
            const Vec3 q0 = position(k[0]), q1 = position(k[1]), q2 = position(k[2]);
            const Vec3 raw = cross(q1 - q0, q2 - q0);
            // Every corner's part of the original surface (a's with b's) faces its way.
            for (int i = 0; i < 3; ++i) {
                const Vec3 replaced =
                    c.corner[i] == a ? facingOf[size_t(a)] + facingOf[size_t(b)] : facingOf[size_t(c.corner[i])];
                if (!(raw * replaced > 0))
                    return false;
            }
            // The length cannot be zero here, because a zero vector would have failed the test
            // against the original normals just above.
            c.normal = raw / norm(raw);
        }
    }
    // The cosine of 120 degrees. Unit normals whose product falls below it count as folded.
    constexpr double kFoldCos = -0.5;
    auto unitNormal = [&](int t) {
        const int* k = &m.triangles[3 * size_t(t)];
        const Vec3 p0(m.vertexX[k[0]], m.vertexY[k[0]], m.vertexZ[k[0]]);
        const Vec3 raw = cross(Vec3(m.vertexX[k[1]], m.vertexY[k[1]], m.vertexZ[k[1]]) - p0,
                               Vec3(m.vertexX[k[2]], m.vertexY[k[2]], m.vertexZ[k[2]]) - p0);
        const double len = norm(raw);
        // A triangle without area yields the zero vector, whose product with any normal is 0 and
        // so never counts as a fold.
        return len > 0 ? raw / len : raw;
    };
    for (int i = 0; i < count; ++i) {
        const Changed& c = changed[i];
        for (int k = 0; k < 3; ++k) {
            const int x = c.corner[k], y = c.corner[(k + 1) % 3];
            if (x == a || y == a) {
                // The neighbour across an edge at the merged vertex is changed too.
                const int o = x == a ? y : x;
                // Starts after i because the fold test is symmetric and earlier pairs have been
                // compared already.
                for (int j = i + 1; j < count; ++j) {
                    const Changed& d = changed[j];
                    const bool hasO = d.corner[0] == o || d.corner[1] == o || d.corner[2] == o;
                    if (hasO && c.normal * d.normal < kFoldCos)
                        return false;
                }
                continue;
            }
            // Across the outer edge: the unchanged triangle on the other side.
            for (int u : tris[size_t(x)]) {
                if (removedTri[size_t(u)] || u == t1 || u == t2)
                    continue;
                const int* d = &m.triangles[3 * size_t(u)];
                const bool hasY = d[0] == y || d[1] == y || d[2] == y;
                const bool atEnd = d[0] == a || d[1] == a || d[2] == a || d[0] == b || d[1] == b || d[2] == b;
                if (hasY && !atEnd && c.normal * unitNormal(u) < kFoldCos)
                    return false;
            }
        }
    }
    // A triangle of b that, renamed, would repeat one of a's.
    for (int t : tris[size_t(b)]) {
        if (t == t1 || t == t2)
            continue;
        const int* c = &m.triangles[3 * size_t(t)];
        int x = -1, y = -1;
        for (int k = 0; k < 3; ++k)
            if (c[k] != b)
                (x < 0 ? x : y) = c[k];
        for (int u : tris[size_t(a)]) {
            if (u == t1 || u == t2)
                continue;
            const int* d = &m.triangles[3 * size_t(u)];
            const bool hasX = d[0] == x || d[1] == x || d[2] == x, hasY = d[0] == y || d[1] == y || d[2] == y;
            if (hasX && hasY)
                return false;
        }
    }
    return true;
}

// The surface around the merged vertex changed: the refused edges of its
// neighbours may now collapse.
void Decimator::unparkAround(int a)
{
    const VertexNeighbors& nb = *m.neighbors;
    for (int k = 0; k < nb.neighborCounts[a]; ++k) {
        const int w = nb.neighborLists[a][k];
        for (int i : edgesOf[size_t(w)]) {
            MeshEdge& e = edges[size_t(i)];
            // collapse may have queued a parked edge again without clearing its flag. Queuing it
            // once more would give it a newer number and move it ahead of equal keys.
            if (!parked[size_t(i)] || queue.contains(i) || removedVertex[size_t(e.a)] || removedVertex[size_t(e.b)])
                continue;
            parked[size_t(i)] = 0;
            enqueue(i);
        }
    }
}

// Puts b's ring into a's ring at the place where b stood, so the merged ring stays in order around
// the vertex. With a = 0, b = 1, rings 2 1 3 4 and 3 0 2 5 6 become 2 5 6 3 4: b's ring is read
// from behind a and wraps round, and the shared 2 and 3 are skipped.
void Decimator::mergeRings(int a, int b)
{
    VertexNeighbors& nb = *m.neighbors;
    const QVector<int>& ra = nb.neighborLists[a];
    const QVector<int>& rb = nb.neighborLists[b];
    ringA.assign(ra.begin(), ra.begin() + nb.neighborCounts[a]);
    ringB.assign(rb.begin(), rb.begin() + nb.neighborCounts[b]);
    const auto p = std::find(ringA.begin(), ringA.end(), b);
    const auto q = std::find(ringB.begin(), ringB.end(), a);
    if (p == ringA.end() || q == ringB.end())
        return;
    merged.assign(ringA.begin(), p);
    auto take = [&](int w) {
        if (w != a && std::find(ringA.begin(), ringA.end(), w) == ringA.end())
            merged.push_back(w);
    };
    for (auto k = q + 1; k != ringB.end(); ++k)
        take(*k);
    for (auto k = ringB.begin(); k != q; ++k)
        take(*k);
    merged.insert(merged.end(), p + 1, ringA.end());
    nb.neighborCounts[a] = int(merged.size());
    QVector<int>& ring = nb.neighborLists[a];
    ring.resize(qsizetype(merged.size()));
    std::copy(merged.begin(), merged.end(), ring.begin());
}

}  // namespace

// Starts from empty quadrics, whatever the vector held before. A vertex that belongs to no
// triangle keeps the empty one.
void initializeQuadrics(const SurfaceMesh& m, std::vector<Quadric>& quadrics)
{
    quadrics.assign(size_t(m.nrOfVertices), Quadric());
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* c = &m.triangles[3 * size_t(t)];
        const Vec3 a(m.vertexX[c[0]], m.vertexY[c[0]], m.vertexZ[c[0]]);
        const Vec3 b(m.vertexX[c[1]], m.vertexY[c[1]], m.vertexZ[c[1]]);
        const Vec3 d(m.vertexX[c[2]], m.vertexY[c[2]], m.vertexZ[c[2]]);
        const Vec4 plane = triangle_plane(a, b, d);
        const double area = triangle_area(a, b, d);
        Quadric q;
        q.init(plane[0], plane[1], plane[2], plane[3], area);
        q *= area;
        for (int k = 0; k < 3; ++k)
            quadrics[size_t(c[k])] += q;
    }
}

DecimationResult decimateMesh(SurfaceMesh& mesh, int target, bool byShapeChange)
{
    DecimationResult result;
    // A target of zero or more but below the count passes, so there is something to remove;
    // kMinDecimatedVertices is not enforced here.
    if (!mesh.holdsMesh() || !mesh.neighbors || target >= mesh.nrOfVertices || target < 0) {
        result.why = QStringLiteral("The target must be below the mesh's vertex count.");
        return result;
    }
    // A copy of the geometry and topology: the mesh changes only on success.
    SurfaceMesh work = copyOfGeometry(mesh);
    work.topologyChanged();
    Decimator decimator(work, byShapeChange);
    // Running out of memory inside the run ends like a refused run: only the copy is affected, and
    // the reason is shown and returned.
    try {
        if (!decimator.run(target, result)) {
            showWarningMessageBox(result.why);
            return result;
        }
    } catch (const std::bad_alloc&) {
        result.why = QStringLiteral("Insufficient memory!");
        showWarningMessageBox(result.why);
        return result;
    }
    // From here on the caller's mesh changes. The checks and counts below have to follow, since
    // they describe the new geometry.
    takeGeometry(mesh, std::move(work));
    releaseVertexAttachments(mesh);   // maps and the like describe the old vertices
    mesh.noDeletedRegions = hasNoDeletedRegions(mesh);
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Decimated mesh properties:"));
    appendLogLine(QStringLiteral("// # vertices:  %1").arg(mesh.nrOfVertices));
    appendLogLine(QStringLiteral("// # triangles: %1").arg(mesh.nrOfTriangles));
    analyzeNrOfNeighbors(mesh, true);
    // Set last, so each earlier return reports an incomplete run.
    result.completed = true;
    return result;
}

QString decimatedMeshName(const QString& meshFileName, int target)
{
    return removeExtension(getFileNameFromFullFileName(meshFileName)) + decimatedNameSuffix(target);
}

QString decimatedNameSuffix(int target)
{
    // 20000 becomes 20k, while 1500 is not a whole number of thousands and is written out. The
    // lower bound keeps a target of 0 from becoming 0k.
    const QString count = target >= 1000 && target % 1000 == 0 ? QStringLiteral("%1k").arg(target / 1000)
                                                                : QString::number(target);
    return QStringLiteral("_D%1.srf").arg(count);
}

QString suggestedDecimatedName(const QString& name, int target)
{
    // Searching from the end keeps an earlier "_D" in the name: "x_D1_D20k.srf" with 30000 becomes
    // "x_D1_D30k.srf".
    const qsizetype at = name.lastIndexOf(QStringLiteral("_D"));
    return (at < 0 ? QString() : name.left(at)) + decimatedNameSuffix(target);
}

int proposedDecimationTarget(int nrOfVertices)
{
    // Whole-number division: 100000 gives 33333, while 100001 already gives 80000.
    return nrOfVertices <= 100000 ? nrOfVertices / 3 : 80000;
}
