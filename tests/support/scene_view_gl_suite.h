#pragma once
// GL tests over one 3D view of 800 x 600 beside a main window, drawn by Mesa
// under xvfb: colour tracking on, no mirroring, no axes. frame() redraws and
// reads the picture back; projected() and near() find a scene point's pixels.
//
//   class MyGl : public SceneViewGlSuite {};
//   TEST_F(MyGl, X) { EXPECT_TRUE(near(frame(), projected(0, 0, 0), 1, isRed)); }

#include "app/settings_globals.h"
#include "foundation/recording_feedback.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/scene_pixels.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SceneViewGlSuite : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        g_SurfModuleColorTracking = true;
        g_MeshMirrorPolicy = 0;
        view->scene().view.axesMode = 0;
    }
    void TearDown() override
    {
        view.reset();
        g_MeshMirrorPolicy = 2;
        MainWindowSuite::TearDown();
    }
    QImage frame()
    {
        view->refreshWindow();
        return view->snapshotImage();
    }
    QPoint projected(float x, float y, float z) { return projectedPixel(view->scene(), x, y, z); }
    static bool near(const QImage& img, QPoint p, int r, const std::function<bool(QRgb)>& is)
    {
        return pixelNear(img, p, r, is);
    }

    RecordingFeedback feedback;
    std::unique_ptr<CXZNOpenGLView> view;
};
