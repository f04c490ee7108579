#pragma once
// Triangulated unit sphere by repeated four-fold subdivision of a regular
// icosahedron: 1 to 7 passes give 80 to 327,680 triangles. Midpoints and
// half-edges are shared with the neighbouring triangle, so the mesh is closed
// with a complete edge table. Seen from outside, triangles run clockwise.
//
//   icosahedron sphere;
//   if (!sphere.create_icosahedron(5)) return false;   // 20,480 triangles
//   const std::vector<float>& xyz = sphere.vertexCoords();
//   int other = sphere.GetEdgeNeighborTriangle2(t, a, b);

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

class icosahedron : public QObject
{
    Q_OBJECT
public:
    icosahedron() : QObject(nullptr) {}

    // Builds the sphere with `passes` subdivisions (clamped into 1..7). On
    // failure (reported already) the previous sphere stays and false is returned.
    [[nodiscard]] bool create_icosahedron(int passes);

    // The other triangle of the finished mesh sharing edge a-b of triangle t; -1 when t has no such edge.
    int GetEdgeNeighborTriangle2(int t, int a, int b) const;

    // Scales a 3-vector to length 1; a zero vector is reported and becomes (1, 0, 0).
    static void normalize(float* v);
    static void crossprod(const float* a, const float* b, float* out);

    // Immediate-mode drawing into the current OpenGL context (GUI library):
    // one triangle primitive each, every vertex sent with itself as its normal.
    static void drawtriangle(const float* a, const float* b, const float* c);
    void show_icosahedron() const;

    // x, y, z per vertex, all of length 1.
    const std::vector<float>& vertexCoords() const { return m_vertexCoords; }
    // Three vertex indices per triangle.
    const std::vector<int>& triangles() const { return m_triangles; }
    // Per edge: first triangle, second triangle, first vertex, second vertex.
    const std::vector<int>& edges() const { return m_edges; }
    // Per triangle: its edges in the order v0-v1, v1-v2, v2-v0.
    const std::vector<int>& triangleEdges() const { return m_triangleEdges; }
    int triangleCount() const { return m_triangleCount; }
    int vertexCount() const { return m_vertexCount; }
    int edgeCount() const { return m_edgeCount; }

private:
    bool allocate(int passes);
    bool runPass(int pass);
    int GetEdgeNeighborTriangle(int t, int a, int b) const;
    bool MySubdivide(int t, int a, int b, int c);
    int GetNewVertexFromNeighbor(int n, int a, int b) const;
    bool GetNewEdgesFromNeighbor(int n, int a, int b, int m, int& e1, int& e2) const;
    void addTriangle(const std::array<int, 3>& v, const std::array<int, 3>& edgeIds, bool middle);
    void swapContents(icosahedron& other);

    std::vector<float> m_vertexCoords;
    std::vector<int> m_triangles;
    std::vector<int> m_edges;
    std::vector<int> m_triangleEdges;
    int m_triangleCount = 0;
    int m_vertexCount = 0;
    int m_edgeCount = 0;

    // Working state of a pass: the triangles being split and what they made.
    std::vector<std::uint8_t> m_subdivided;
    std::vector<int> m_prevTriangles;
    std::vector<int> m_prevEdges;
    std::vector<int> m_prevTriangleEdges;
    std::vector<int> m_midpoints;  // 3 per previous triangle, -1 when made by the neighbour
    std::vector<int> m_halfEdges;  // 6 per previous triangle, -1 when made by the neighbour
    int m_prevTriangleCount = 0;
    int m_prevVertexCount = 0;
    int m_prevEdgeCount = 0;
};
