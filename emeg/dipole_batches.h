#pragma once
// GL-free geometry of the point objects of the 3D view: the sphere every
// dipole, vector and marker is drawn as, and the cylinder or cone along a
// record's orientation. The renderer hands the batches to OpenGL as they are.
//
//   const DipoleSphere sphere(2);                  // 162 vertices, 320 triangles
//   const TriangleBatch ball = sphere.scaled(d.size);
//   const CylinderBatch stick = dipoleCylinder(d.size / 3, d.size / 3, d.size * 3, 20, 10, true);
//   (turned onto the orientation with orientZOnto of surface/scene/scene_planner.h)

#include <vector>

// Separate triangles: three vertices each, a normal (nx, ny, nz) and a position (x, y, z) per vertex.
struct TriangleBatch {
    std::vector<float> normals;
    std::vector<float> positions;
    int vertexCount() const { return int(positions.size() / 3); }
};

// Quad strips (one per stack) and the top cap as triangles.
struct CylinderBatch {
    std::vector<TriangleBatch> quadStrips;   // each a strip of 2 (slices + 1) vertices
    TriangleBatch cap;                       // empty without a top cap
};

class DipoleSphere
{
public:
    // The unit icosahedron sphere of the level (2: 162 vertices, 320 triangles).
    explicit DipoleSphere(int level);
    int vertexCount() const { return int(m_vertices.size() / 3); }
    int triangleCount() const { return int(m_triangles.size() / 3); }
    // Every triangle's three vertices in order: the unit normal, the position times the radius.
    TriangleBatch scaled(float radius) const;

private:
    std::vector<float> m_vertices;   // unit length: each is its own normal
    std::vector<int> m_triangles;
};

// A cylinder (or cone) along +z from height 0 to h, radius r0 at the base and
// r1 at the top, in `stacks` strips of `slices` sides; the base stays open,
// the top is capped when asked. Side normals (s, c, (r0 - r1) / h), normalised.
CylinderBatch dipoleCylinder(double r0, double r1, double h, int slices, int stacks, bool closeTop);
