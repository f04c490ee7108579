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

#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/vertex_index.h"

#include <memory>
#include <vector>

class VertexSearch
{
public:
    explicit VertexSearch(const SurfaceMesh& mesh);

    struct Marks
    {
        std::vector<unsigned> stamp;
        unsigned generation = 0;
        std::vector<int> members;
        int lastStart = -1, lastMaxVertices = 0;  // what `members` were gathered for
    };

    int vertexCount() const { return m_n; }
    // Over all vertices (through a k-d tree once there are many such queries).
    int nearest(float x, float y, float z) const;
    NearestThree nearestThree(float x, float y, float z) const;
    // Among at most `maxVertices` vertices gathered breadth first from `start`
    // (the start first, deleted vertices not gathered); -1 for a start outside the mesh.
    int nearestAround(int start, int maxVertices, float x, float y, float z, Marks& marks) const;
    NearestThree nearestThreeAround(int start, int maxVertices, float x, float y, float z, Marks& marks) const;

private:
    const std::vector<int>& gather(int start, int maxVertices, Marks& marks) const;
    float distance(int v, float x, float y, float z) const;

    int m_n = 0;
    const float* m_x = nullptr;
    const float* m_y = nullptr;
    const float* m_z = nullptr;
    std::vector<int> m_offsets, m_neighbours;
    std::vector<unsigned char> m_deleted;
    std::unique_ptr<NearestVertexFinder> m_whole;
};
