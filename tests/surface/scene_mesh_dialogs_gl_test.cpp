// The slice planes dialog on a drawn mesh (Mesa under xvfb): a sagittal cut
// switched on and flipped to side B in the dialog keeps the other half of
// the mesh than side A, and the global mesh transformation moves the picture.
// Mesh simplification of a never-saved sphere whose type word is 0 adds the
// reduced mesh to the scene and keeps the original.
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/when_modal_shows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

#define SKIP_WITHOUT_GL()                                    \
    do {                                                     \
        if (!CXZNOpenGLView::openGLSupported())              \
            GTEST_SKIP() << "no OpenGL display (xvfb-run)"; \
    } while (false)

// The mean column and the count of the picture's drawn (non-background) pixels.
struct Drawn
{
    double meanX = 0;
    int count = 0;
};

Drawn drawnPixels(const QImage& img)
{
    Drawn d;
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) > 20) {
                sum += x;
                ++d.count;
            }
    d.meanX = d.count ? sum / d.count : 0;
    return d;
}

void click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

class SceneDialogsGl : public testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_GL();
        g_MeshMirrorPolicy = 0;
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
        SurfaceMesh m;
        QString why;
        ASSERT_TRUE(buildSphereMesh(4, 60, 128, 128, 128, m, why)) << why.toStdString();
        m.centerX = m.centerY = m.centerZ = 128;
        m.visible = true;
        SurfaceScene& s = view->scene();
        deleteAllMeshesAsked(s);
        s.meshes[0] = std::move(m);
        s.meshCount = 1;
        s.currentMesh = 0;
        ViewingParams& v = s.view;
        v.axesMode = 0;
        // The sagittal axis (mesh z) runs across the picture.
        v.rotationX = 0;
        v.rotationY = 90;
        v.rotationZ = 0;
    }
    void TearDown() override
    {
        view.reset();
        g_MeshMirrorPolicy = 2;
        resetInputFlags();
    }
    // Runs the slice planes dialog with `act` and returns the picture after OK.
    Drawn afterDialog(const std::function<void(QWidget*)>& act)
    {
        {
            const ModalCheck dialog = whenModalShows([&](QWidget* w) {
                act(w);
                click(w, "OkBtn");
            });
            view->slotTextureSlicingDlg();
            EXPECT_TRUE(dialog.ran());
        }
        return drawnPixels(view->snapshotImage());
    }
    RecordingFeedback feedback;
    std::unique_ptr<CXZNOpenGLView> view;
};

}  // namespace

TEST_F(SceneDialogsGl, SagittalCutFlippedToSideBKeepsTheOtherHalf)
{
    const Drawn whole = drawnPixels(view->snapshotImage());
    ASSERT_GT(whole.count, 1000);
    const Drawn sideB = afterDialog([](QWidget* w) {
        click(w, "EnableSagSlicingOp");
        click(w, "SagSideAOp");  // one click: side B
    });
    const SurfaceMesh& m = *view->scene().current();
    EXPECT_TRUE(m.sagSliceShown && m.slicingOn);
    EXPECT_EQ(m.sagCutSide, 0);
    const Drawn sideA = afterDialog([](QWidget* w) { click(w, "SagSideBOp"); });
    EXPECT_EQ(m.sagCutSide, 1);
    // Each side keeps about half of the picture, on opposite sides of the centre.
    EXPECT_LT(sideA.count, whole.count * 0.8);
    EXPECT_LT(sideB.count, whole.count * 0.8);
    EXPECT_GT(std::abs(sideA.meanX - sideB.meanX), 30.0)
        << "A " << sideA.meanX << " B " << sideB.meanX << " whole " << whole.meanX;
    EXPECT_LT((sideA.meanX - whole.meanX) * (sideB.meanX - whole.meanX), 0.0);
}

TEST_F(SceneDialogsGl, GlobalTransformationMovesThePicture)
{
    const Drawn before = drawnPixels(view->snapshotImage());
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            w->findChild<QSpinBox*>(QStringLiteral("TranslationZSpBx"))->setValue(168);
            click(w, "CloseBtn");
        });
        view->slotSurfWndMeshTransformDlg();
        EXPECT_TRUE(dialog.ran());
    }
    const Drawn after = drawnPixels(view->snapshotImage());
    EXPECT_GT(std::abs(after.meanX - before.meanX), 20.0) << before.meanX << " -> " << after.meanX;
}

TEST_F(SceneDialogsGl, SimplificationAddsTheReducedSphereAndKeepsTheOriginal)
{
    QTemporaryDir dir;
    SurfaceScene& s = view->scene();
    SurfaceMesh& original = s.meshes[0];
    original.surfaceType = 0;  // a sphere of 5120 triangles with the old type word
    original.fileName = dir.filePath(QStringLiteral("sphere.srf"));  // never saved
    s.currentFileName = original.fileName;
    const std::vector<float> x = original.vertexX;
    const int n = original.nrOfVertices;
    {
        const ModalCheck dialog = whenModalShows([](QWidget* w) {
            ASSERT_EQ(w->objectName(), QStringLiteral("MeshSimplificationDlg"));
            qobject_cast<QDialog*>(w)->accept();
        });
        view->slotMeshSimplificationDlg();
        EXPECT_TRUE(dialog.ran());
    }
    for (const auto& m : feedback.messages)
        ADD_FAILURE() << m.text.toStdString();
    ASSERT_EQ(s.meshCount, 2);
    EXPECT_EQ(s.currentMesh, 1);
    EXPECT_EQ(s.meshes[0].nrOfVertices, n);
    EXPECT_EQ(s.meshes[0].vertexX, x) << "the original is kept as it was";
    EXPECT_FALSE(s.meshes[0].visible);
    EXPECT_EQ(s.meshes[1].nrOfVertices, n / 3);
    EXPECT_TRUE(s.meshes[1].visible);
    const QString saved = dir.filePath(QStringLiteral("sphere_D%1.srf").arg(n / 3));
    EXPECT_EQ(s.meshes[1].fileName, saved);
    EXPECT_TRUE(QFileInfo::exists(saved));
}
