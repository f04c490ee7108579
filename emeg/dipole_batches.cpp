/*
 * Computes normals and positions for dipole spheres and for cylinders or cones, without any OpenGL
 * call. A sphere's mesh is built once by the constructor and expanded by scaled for each radius,
 * while a cylinder is computed anew in each call.
 */
#include "emeg/dipole_batches.h"

#include "foundation/3dmath/icosahedron.h"

#include <cmath>

namespace {

void push(std::vector<float>& v, float x, float y, float z)
{
    v.push_back(x);
    v.push_back(y);
    v.push_back(z);
}

// A zero vector is stored unchanged, which avoids a division by zero.
void pushNormalised(std::vector<float>& v, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.f)
        push(v, x / length, y / length, z / length);
    else
        push(v, x, y, z);
}

}  // namespace

DipoleSphere::DipoleSphere(int level)
{
    icosahedron builder;
    // If the build fails, both arrays stay empty and scaled returns an empty batch.
    if (builder.create_icosahedron(level)) {
        m_vertices = builder.vertexCoords();
        m_triangles = builder.triangles();
    }
}

TriangleBatch DipoleSphere::scaled(float radius) const
{
    TriangleBatch batch;
    batch.normals.reserve(m_triangles.size() * 3);
    batch.positions.reserve(m_triangles.size() * 3);
    // Shared vertices are repeated for each triangle that uses them: 320 triangles give 960
    // vertices, or 2880 floats in each array.
    for (const int v : m_triangles) {
        const float* p = &m_vertices[size_t(v) * 3];
        push(batch.normals, p[0], p[1], p[2]);
        push(batch.positions, p[0] * radius, p[1] * radius, p[2] * radius);
    }
    return batch;
}

CylinderBatch dipoleCylinder(double r0, double r1, double h, int slices, int stacks, bool closeTop)
{
    CylinderBatch batch;
    // A zero height would divide by zero in the normal's slope, so it gives an empty batch, as do
    // counts below one.
    if (slices <= 0 || stacks <= 0 || !(h != 0.0))
        return batch;
    const double step = 2.0 * M_PI / slices;
    const double radiusStep = (r1 - r0) / stacks;
    const double heightStep = h / stacks;
    // Equal radii give 0, a purely sideways normal. A cone with r0 = 2, r1 = 0 and h = 4 gives 0.5
    // before normalising.
    const float nz = float((r0 - r1) / h);
    auto angle = [&](int j, double& s, double& c) {
        if (j == slices) {
            s = 0.0;   // the strip closes on itself exactly
            c = 1.0;
        } else {
            s = std::sin(j * step);
            c = std::cos(j * step);
        }
    };
    double r = r0, z = 0.0;
    for (int i = 0; i < stacks; ++i) {
        const double rUp = r + radiusStep, zUp = z + heightStep;
        TriangleBatch strip;
        for (int j = 0; j <= slices; ++j) {
            double s, c;
            angle(j, s, c);
            // Lower and upper rim alternate, as a quad strip needs; 20 slices give 42 vertices.
            for (int k = 0; k < 2; ++k) {
                pushNormalised(strip.normals, float(s), float(c), nz);
                const double rr = k == 0 ? r : rUp;
                push(strip.positions, float(rr * s), float(rr * c), float(k == 0 ? z : zUp));
            }
        }
        batch.quadStrips.push_back(std::move(strip));
        // The next stack starts from the very values this one ended with, so neighbouring strips
        // meet without a gap.
        r = rUp;
        z = zUp;
    }
    if (closeTop) {
        for (int j = 0; j < slices; ++j) {
            double s0, c0, s1, c1;
            angle(j, s0, c0);
            angle(j + 1 == slices ? 0 : j + 1, s1, c1);
            for (int k = 0; k < 3; ++k)
                push(batch.cap.normals, 0.f, 0.f, 1.f);
            push(batch.cap.positions, float(r1 * s0), float(r1 * c0), float(h));
            push(batch.cap.positions, float(r1 * s1), float(r1 * c1), float(h));
            push(batch.cap.positions, 0.f, 0.f, float(h));
        }
    }
    return batch;
}
