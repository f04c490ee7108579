#pragma once
// Whole-mesh nearest-vertex searches through a k-d tree, with exactly the
// answers of the linear scans of nearest_vertex.h: the same single-precision
// distance, the same start value 1000, and among equal distances the lowest
// vertex index. Vertices with a non-finite coordinate are never found (the
// scan never takes them either). The coordinates must stay unchanged while
// an index or finder built over them is in use.
//
//   const NearestVertexIndex index(x, y, z, n);     // build once
//   float d; const int v = index.nearest(px, py, pz, d);
//
//   NearestVertexFinder finder(x, y, z, n);         // unknown number of queries
//   const int w = finder.nearest(px, py, pz, d);    // scans a few, then indexes

#include "surface/mesh/nearest_vertex.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

class NearestVertexIndex
{
public:
    NearestVertexIndex() = default;
    NearestVertexIndex(const float* x, const float* y, const float* z, int n);

    // The vertex nearest to the point, -1 when none is nearer than 1000;
    // `distance` receives its distance (1000 when none).
    int nearest(float x, float y, float z, float& distance) const;
    // Among the vertices strictly nearer than `limit` (at most 1000): the
    // nearest, lowest index first; -1 with `distance` = limit when none is.
    int nearestBelow(float x, float y, float z, float limit, float& distance) const;
    // The three nearest in increasing distance; missing places -1 at 1000.
    NearestThree nearestThree(float x, float y, float z) const;

private:
    struct Point
    {
        float x, y, z;
        int id;
    };
    struct Node
    {
        float lo[3], hi[3];
        int begin, end;   // points of the node
        int left, right;  // children, -1 for a leaf
    };
    int build(int begin, int end);
    template <typename Take>
    void search(float x, float y, float z, float& limit, Take take) const;
    double boxDistance2(const Node& node, float x, float y, float z) const;

    std::vector<Point> m_points;
    std::vector<Node> m_nodes;
};

// One of the scan's single-precision distances.
inline float vertexDistance(float vx, float vy, float vz, float x, float y, float z)
{
    const float dx = vx - x, dy = vy - y, dz = vz - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The linear scans themselves, over n vertices of the given coordinates.
int scanNearestVertex(const float* x, const float* y, const float* z, int n, float px, float py, float pz,
                      float& distance, float limit = kNoVertexDistance);
NearestThree scanNearestThreeVertices(const float* x, const float* y, const float* z, int n, float px, float py,
                                      float pz);

// Whole-mesh searches when the number of queries is not known beforehand:
// the first queries scan, and once scanning would have cost about as much as
// building, an index is built (once, also when several threads search at
// the same time) and answers the rest. Results are the scan's in every case.
class NearestVertexFinder
{
public:
    NearestVertexFinder(const float* x, const float* y, const float* z, int n);
    NearestVertexFinder(const NearestVertexFinder&) = delete;
    NearestVertexFinder& operator=(const NearestVertexFinder&) = delete;

    int nearest(float x, float y, float z, float& distance) const;
    int nearestBelow(float x, float y, float z, float limit, float& distance) const;
    NearestThree nearestThree(float x, float y, float z) const;

private:
    const NearestVertexIndex* index() const;

    const float* m_x;
    const float* m_y;
    const float* m_z;
    int m_n;
    mutable std::atomic<int> m_queries{0};
    mutable std::once_flag m_once;
    mutable NearestVertexIndex m_index;
};
