// Fibres and tensor glyphs drawn by Mesa under xvfb: a red tube and red line
// strip through the scene origin cover the centre pixel, a hidden group
// leaves it dark, and a row of glyphs along the first axis shows red there.
#include "app/settings_globals.h"
#include "diffusion/tensor_volume.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

bool reddish(QRgb c)
{
    return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Whether a red pixel lies within `r` pixels of (x, y).
bool redNear(const QImage& img, int x, int y, int r)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (reddish(img.pixel(x + dx, y + dy)))
                return true;
    return false;
}

class FiberViewGl : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        g_SurfModuleColorTracking = true;
        g_MeshMirrorPolicy = 0;
        view->scene().view.axesMode = 0;   // the red x axis would run through the centre
    }
    void TearDown() override
    {
        view.reset();
        g_MeshMirrorPolicy = 2;
    }

    // A frame after a change of the store (which does not redraw by itself).
    QImage frame()
    {
        view->refreshWindow();
        return view->snapshotImage();
    }

    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    std::unique_ptr<CXZNOpenGLView> view;
};

}  // namespace

TEST_F(FiberViewGl, TubesLinesAndGlyphsAtTheProjectedCentre)
{
    FiberStore& store = view->fibers();
    FiberGroup g;
    g.thickness = 3.0f;
    Fiber f;
    for (int k = 0; k <= 40; ++k)
        f.append({108.f + float(k), 128.f, 128.f}, {255, 0, 0});
    g.fibers.push_back(f);
    store.fiberGroups.push_back(g);
    store.fibersVisible = true;
    store.fiberDisplayMode = 2;
    store.invalidate();
    QImage img = frame();
    EXPECT_TRUE(reddish(img.pixel(400, 300))) << std::hex << img.pixel(400, 300);
    EXPECT_FALSE(redNear(img, 40, 40, 3));

    store.fiberDisplayMode = 1;
    EXPECT_TRUE(redNear(frame(), 400, 300, 2));

    store.fiberGroups[0].visible = 0;
    store.fiberDisplayMode = 2;
    EXPECT_FALSE(redNear(frame(), 400, 300, 2)) << "hidden groups keep their list, not drawn";
    store.fiberGroups[0].visible = 1;
    store.fibersVisible = false;
    EXPECT_FALSE(redNear(frame(), 400, 300, 2));

    // Glyphs: a row of voxels along the first axis through the origin.
    auto tv = std::make_shared<TensorVolume>(21, 1, 1, 1, 1, 1, 0, 0, 0, 118, 127.5, 127.5);
    for (int x = 0; x < 21; ++x) {
        DiagonalizedTensor& t = tv->record(x, 0, 0);
        t.eigenvector[0][0] = 1;
        t.eigenvalue[0] = 1.0f;
        t.eigenvalue[1] = t.eigenvalue[2] = 0.1f;
    }
    doc.tensorVolume = tv;
    view->setAssociatedDoc(&doc, nullptr);
    store.tensorsVisible = true;
    store.tensorLinesValid = false;
    EXPECT_TRUE(redNear(frame(), 400, 300, 3));
    EXPECT_EQ(store.tensorLineCount(), 21);
    store.tensorFAThreshold = 0.99f;
    store.tensorLinesValid = false;
    EXPECT_FALSE(redNear(frame(), 400, 300, 3));
    view->setAssociatedDoc(nullptr, nullptr);
    doc.Linked3DView = nullptr;
    doc.Has3DView = false;
}
