/*
 * Draws the refined icosahedron off screen through a real OpenGL context and judges it by a few
 * pixels read back; without a context the test is skipped.
 */
#include "foundation/3dmath/icosahedron.h"

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <GL/gl.h>
#include <gtest/gtest.h>

// Draws the sphere in white on black into a small frame buffer and checks the
// silhouette: a disc of radius 0.8 in a [-1, 1] view.
TEST(IcosahedronGl, ShowDrawsTheSphereSilhouette)
{
    QSurfaceFormat format;
    // glMatrixMode, glOrtho and glColor3f do not exist in a core profile.
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create())
        GTEST_SKIP() << "no OpenGL context";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // The frame buffer object and the gl calls below need a current context, so this has to come
    // first.
    ASSERT_TRUE(context.makeCurrent(&surface));

    icosahedron sphere;
    ASSERT_TRUE(sphere.create_icosahedron(3));

    const int size = 64;
    QOpenGLFramebufferObject fbo(size, size, QOpenGLFramebufferObject::Depth);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With culling off the winding cannot hide triangles, and with lighting off the pixels take
    // the plain colour set by glColor3f.
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.8f, 0.8f, 0.8f);
    glColor3f(1, 1, 1);
    sphere.show_icosahedron();
    glFinish();
    // The pixels have to be fetched while the context is still current.
    const QImage image = fbo.toImage();
    fbo.release();
    context.doneCurrent();

    // The view is 2 units wide over 64 pixels, so 20 pixels from the centre are 20 / 32 = 0.625.
    const auto lit = [&image](int x, int y) { return qRed(image.pixel(x, y)) > 128; };
    EXPECT_TRUE(lit(size / 2, size / 2));
    EXPECT_TRUE(lit(size / 2 + 20, size / 2));  // r = 0.625 inside the disc
    EXPECT_FALSE(lit(2, 2));                     // corner outside
    EXPECT_FALSE(lit(size / 2 + 30, size / 2));  // r = 0.94 outside
}
