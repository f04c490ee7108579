#pragma once
// Which triangles meet at a vertex and at an edge, and the checks that
// repair or describe the neighbour rings. The vertex-to-triangles table knows
// the mesh it was built for (by its topology stamp), so it is never read for
// another mesh of the same size.
//
//   VertexTrianglesTable table;
//   table.buildFor(mesh);                       // no-op when it already describes mesh
//   int other = getSecondEdgeTriangle(mesh, table, t, a, b);

#include "surface/mesh/surface_mesh.h"

#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

class VertexTrianglesTable
{
public:
    static constexpr int kMaxTrianglesPerVertex = 100;

    // Makes the table describe the mesh, in triangle order. A vertex with more
    // than 100 triangles stops the build with "Internal Error - Too many
    // triangles for vertex!": the table keeps the triangles before that one
    // and is not taken as describing the mesh. False then.
    bool buildFor(const SurfaceMesh& mesh);
    bool describes(const SurfaceMesh& mesh) const;
    std::span<const int> trianglesOf(int vertex) const;
    void clear();
    bool empty() const { return m_offsets.empty(); }

private:
    std::vector<std::uint32_t> m_offsets;  // n + 1
    std::vector<int> m_triangles;
    std::uint64_t m_stamp = 0;
    int m_nrOfVertices = -1;
};

bool isEdgeFromTriangle(const SurfaceMesh& mesh, const VertexTrianglesTable& table, int a, int b);
int getSecondEdgeTriangle(const SurfaceMesh& mesh, const VertexTrianglesTable& table, int firstTriangle, int a, int b);
// Sets first and second to the triangles with both corners (-1 when missing).
void getTrianglesOfEdge(const SurfaceMesh& mesh, const VertexTrianglesTable& table, int a, int b, int& first,
                        int& second);

// Removes every ring link that is no triangle edge; returns removed links / 2.
int removeVertexNeighborsWithoutTriangleEdge(SurfaceMesh& mesh, VertexTrianglesTable& table);
// Counts one-way links; with `repair` removes them from the ring that holds them.
int checkNeighborReciprocity(SurfaceMesh& mesh, bool repair);
// The log lines of the neighbour statistics ("// average # of neighbors: ...",
// with `histogram` the counts per number of neighbours).
QStringList neighborStatisticsLines(const SurfaceMesh& mesh, bool histogram);
void analyzeNrOfNeighbors(const SurfaceMesh& mesh, bool histogram);
