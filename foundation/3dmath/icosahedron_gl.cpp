/*
 * Draws the mesh triangle by triangle with immediate-mode OpenGL calls.
 */
#include "foundation/3dmath/icosahedron.h"

#include <GL/gl.h>

void icosahedron::drawtriangle(const float* a, const float* b, const float* c)
{
    glBegin(GL_TRIANGLES);
    // The normal goes first because glVertex takes the current one; on a unit sphere the position
    // is the normal.
    glNormal3fv(a);
    glVertex3fv(a);
    glNormal3fv(b);
    glVertex3fv(b);
    glNormal3fv(c);
    glVertex3fv(c);
    glEnd();
}

void icosahedron::show_icosahedron() const
{
    const float* v = m_vertexCoords.data();
    for (int t = 0; t < m_triangleCount; ++t) {
        const int* tri = &m_triangles[size_t(3) * size_t(t)];
        drawtriangle(v + 3 * tri[0], v + 3 * tri[1], v + 3 * tri[2]);
    }
}
