#include "surface/mesh/vertex_index.h"

#include <algorithm>

namespace {

constexpr int kLeafSize = 16;
// Queries a finder answers by scanning before it builds its index: a build
// costs about as much as this many scans.
constexpr int kScansBeforeIndex = 12;
constexpr int kScanOnlyBelow = 256;  // vertices; smaller meshes always scan

// A box is skipped only when every vertex in it is certainly farther than
// `limit` in the scan's own rounding: the margins cover the float errors of
// the distances (a few units in the last place, and underflow near zero).
double skipBound(float limit)
{
    return double(limit) * double(limit) * (1.0 + 1e-5) + 1e-36;
}
constexpr double kBoxShrink = 1.0 - 1e-5;

bool finite(float x, float y, float z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Whether (d, v) comes before a place (bd, bv) of the scan's order:
// nearer, or as near with a lower index. An empty place (-1) takes only a
// vertex strictly nearer than its 1000.
bool before(float d, int v, float bd, int bv)
{
    return d < bd || (d == bd && bv >= 0 && v < bv);
}

void offerInOrder(NearestThree& b, int v, float d)
{
    if (before(d, v, b.distance[0], b.vertex[0])) {
        b.vertex = {v, b.vertex[0], b.vertex[1]};
        b.distance = {d, b.distance[0], b.distance[1]};
    } else if (before(d, v, b.distance[1], b.vertex[1])) {
        b.vertex = {b.vertex[0], v, b.vertex[1]};
        b.distance = {b.distance[0], d, b.distance[1]};
    } else if (before(d, v, b.distance[2], b.vertex[2])) {
        b.vertex[2] = v;
        b.distance[2] = d;
    }
}

// Vertices whose squared distance lies clearly above the current best need
// no square root; the loose margin keeps every vertex the exact test could take.
constexpr float kLooseMargin = 1.0001f;

}  // namespace

int scanNearestVertex(const float* x, const float* y, const float* z, int n, float px, float py, float pz,
                      float& distance, float below)
{
    int best = -1;
    float bestD = std::min(below, kNoVertexDistance), limit = bestD * bestD * kLooseMargin;
    for (int v = 0; v < n; ++v) {
        const float dx = x[v] - px, dy = y[v] - py, dz = z[v] - pz;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > limit)
            continue;
        const float d = std::sqrt(d2);
        if (d < bestD) {
            bestD = d;
            best = v;
            limit = bestD * bestD * kLooseMargin;
        }
    }
    distance = bestD;
    return best;
}

NearestThree scanNearestThreeVertices(const float* x, const float* y, const float* z, int n, float px, float py,
                                      float pz)
{
    NearestThree best;
    float limit = best.distance[2] * best.distance[2] * kLooseMargin;
    for (int v = 0; v < n; ++v) {
        const float dx = x[v] - px, dy = y[v] - py, dz = z[v] - pz;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 > limit)
            continue;
        offerNearest(best, v, std::sqrt(d2));
        limit = best.distance[2] * best.distance[2] * kLooseMargin;
    }
    return best;
}

NearestVertexIndex::NearestVertexIndex(const float* x, const float* y, const float* z, int n)
{
    m_points.reserve(size_t(std::max(n, 0)));
    for (int v = 0; v < n; ++v)
        if (finite(x[v], y[v], z[v]))
            m_points.push_back({x[v], y[v], z[v], v});
    if (m_points.empty())
        return;
    m_nodes.reserve(4 * m_points.size() / kLeafSize + 1);
    build(0, int(m_points.size()));
}

// Makes the node of points [begin, end) and its subtree; returns its slot.
int NearestVertexIndex::build(int begin, int end)
{
    const int slot = int(m_nodes.size());
    m_nodes.emplace_back();
    Node node{};
    node.lo[0] = node.hi[0] = m_points[size_t(begin)].x;
    node.lo[1] = node.hi[1] = m_points[size_t(begin)].y;
    node.lo[2] = node.hi[2] = m_points[size_t(begin)].z;
    for (int i = begin + 1; i < end; ++i) {
        const Point& p = m_points[size_t(i)];
        node.lo[0] = std::min(node.lo[0], p.x), node.hi[0] = std::max(node.hi[0], p.x);
        node.lo[1] = std::min(node.lo[1], p.y), node.hi[1] = std::max(node.hi[1], p.y);
        node.lo[2] = std::min(node.lo[2], p.z), node.hi[2] = std::max(node.hi[2], p.z);
    }
    node.begin = begin;
    node.end = end;
    node.left = node.right = -1;
    if (end - begin > kLeafSize) {
        const float span[3] = {node.hi[0] - node.lo[0], node.hi[1] - node.lo[1], node.hi[2] - node.lo[2]};
        const int axis = span[0] >= span[1] && span[0] >= span[2] ? 0 : (span[1] >= span[2] ? 1 : 2);
        const int mid = begin + (end - begin) / 2;
        const auto first = m_points.begin();
        if (axis == 0)
            std::nth_element(first + begin, first + mid, first + end, [](const Point& a, const Point& b) { return a.x < b.x; });
        else if (axis == 1)
            std::nth_element(first + begin, first + mid, first + end, [](const Point& a, const Point& b) { return a.y < b.y; });
        else
            std::nth_element(first + begin, first + mid, first + end, [](const Point& a, const Point& b) { return a.z < b.z; });
        node.left = build(begin, mid);
        node.right = build(mid, end);
    }
    m_nodes[size_t(slot)] = node;
    return slot;
}

double NearestVertexIndex::boxDistance2(const Node& n, float x, float y, float z) const
{
    const double q[3] = {x, y, z};
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        double d = 0;
        if (q[a] < n.lo[a])
            d = double(n.lo[a]) - q[a];
        else if (q[a] > n.hi[a])
            d = q[a] - double(n.hi[a]);
        sum += d * d;
    }
    return sum;
}

// Visits the leaves that may hold a vertex within `limit` (which `take`
// lowers as it finds vertices), nearer boxes first.
template <typename Take>
void NearestVertexIndex::search(float x, float y, float z, float& limit, Take take) const
{
    struct Pending
    {
        int node;
        double distance2;
    };
    Pending stack[128];
    int top = 0;
    double bound = skipBound(limit);
    stack[top++] = {0, boxDistance2(m_nodes[0], x, y, z)};
    while (top > 0) {
        const Pending at = stack[--top];
        if (at.distance2 * kBoxShrink > bound)
            continue;
        const Node& n = m_nodes[size_t(at.node)];
        if (n.left < 0) {
            for (int i = n.begin; i < n.end; ++i) {
                const Point& p = m_points[size_t(i)];
                take(p.id, vertexDistance(p.x, p.y, p.z, x, y, z));
            }
            bound = skipBound(limit);
            continue;
        }
        const double dl = boxDistance2(m_nodes[size_t(n.left)], x, y, z);
        const double dr = boxDistance2(m_nodes[size_t(n.right)], x, y, z);
        // The nearer child goes on top; a skipped child is not pushed.
        const bool leftFirst = dl <= dr;
        const Pending nearer{leftFirst ? n.left : n.right, leftFirst ? dl : dr};
        const Pending farther{leftFirst ? n.right : n.left, leftFirst ? dr : dl};
        if (farther.distance2 * kBoxShrink <= bound)
            stack[top++] = farther;
        if (nearer.distance2 * kBoxShrink <= bound)
            stack[top++] = nearer;
    }
}

int NearestVertexIndex::nearest(float x, float y, float z, float& distance) const
{
    return nearestBelow(x, y, z, kNoVertexDistance, distance);
}

int NearestVertexIndex::nearestBelow(float x, float y, float z, float limit, float& distance) const
{
    int best = -1;
    float bestD = std::min(limit, kNoVertexDistance);
    if (!m_nodes.empty() && finite(x, y, z))
        search(x, y, z, bestD, [&](int v, float d) {
            if (before(d, v, bestD, best)) {
                bestD = d;
                best = v;
            }
        });
    distance = bestD;
    return best;
}

NearestThree NearestVertexIndex::nearestThree(float x, float y, float z) const
{
    NearestThree best;
    float limit = best.distance[2];
    if (!m_nodes.empty() && finite(x, y, z))
        search(x, y, z, limit, [&](int v, float d) {
            offerInOrder(best, v, d);
            limit = best.distance[2];
        });
    return best;
}

NearestVertexFinder::NearestVertexFinder(const float* x, const float* y, const float* z, int n)
    : m_x(x), m_y(y), m_z(z), m_n(std::max(n, 0))
{
}

const NearestVertexIndex* NearestVertexFinder::index() const
{
    if (m_n < kScanOnlyBelow || m_queries.fetch_add(1, std::memory_order_relaxed) < kScansBeforeIndex)
        return nullptr;
    std::call_once(m_once, [this] { m_index = NearestVertexIndex(m_x, m_y, m_z, m_n); });
    return &m_index;
}

int NearestVertexFinder::nearest(float x, float y, float z, float& distance) const
{
    if (const NearestVertexIndex* i = index())
        return i->nearest(x, y, z, distance);
    return scanNearestVertex(m_x, m_y, m_z, m_n, x, y, z, distance);
}

int NearestVertexFinder::nearestBelow(float x, float y, float z, float limit, float& distance) const
{
    if (const NearestVertexIndex* i = index())
        return i->nearestBelow(x, y, z, limit, distance);
    return scanNearestVertex(m_x, m_y, m_z, m_n, x, y, z, distance, limit);
}

NearestThree NearestVertexFinder::nearestThree(float x, float y, float z) const
{
    if (const NearestVertexIndex* i = index())
        return i->nearestThree(x, y, z);
    return scanNearestThreeVertices(m_x, m_y, m_z, m_n, x, y, z);
}
