// The neuronavigation drawing by Mesa under xvfb, read back at the pixels
// the view's camera projects to: the pen along its direction, the coil beam
// along the coil's axis, the coil picture with its black cut away, the
// target sphere and the distance read-out in its colour; and a Ctrl+click
// on a head sphere with the panel open making the hit vertex the target.

#include "app/settings_globals.h"
#include "emeg/neuronavigation/neuronavigation_dlg.h"
#include "emeg/neuronavigation/neuronavigation_state.h"
#include "emeg/neuronavigation/target_point.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/scene_view_gl_suite.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class NeuronavigationViewGl : public SceneViewGlSuite
{
protected:
    static bool red(QRgb c) { return qRed(c) > 100 && qGreen(c) < 70 && qBlue(c) < 90; }
    static bool pink(QRgb c) { return qRed(c) > 150 && qGreen(c) < 90; }
    static bool bluish(QRgb c) { return qBlue(c) > 100 && qBlue(c) > qRed(c) + 20; }
    static bool yellow(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 90; }
    static bool grey(QRgb c) { return qRed(c) > 90 && std::abs(qRed(c) - qGreen(c)) < 25 && std::abs(qRed(c) - qBlue(c)) < 40; }
};

TEST_F(NeuronavigationViewGl, PenBeamTargetAndReadOutWhereTheyAre)
{
    Neuronavigation& n = view->neuronavigation();
    const QImage empty = frame();
    n.showDigitizerPen = 2;
    n.pen.digitizerTip = C3dVector(90.f, -40.f, 0.f);
    n.pen.digitizerDirection = C3dVector(1.f, 0.f, 0.f);
    n.pen.digitizerMarkerDistance = 40.f;   // the shaft reaches back 210 mm, to x = -120
    // The coil turned so that its axis (model z) points along +x, centred at (0, 60, 0): the beam runs along -x.
    n.coilPoseMatrix = C3dMatrix(0, 0, 1, 0, 0, 1, 0, 60, -1, 0, 0, 0, 0, 0, 0, 1);
    n.showCoilBeam = true;
    n.targetPoints = {targetPointRecord(C3dVector(128.f + 60.f, 128.f + 20.f, 128.f))};
    n.targetPoints[0].size = 6.f;
    n.coilTargetDistance = 38.f;
    n.beamTargetDistance = 4.f;
    const QImage img = frame();
    EXPECT_TRUE(near(img, projected(-60, -40, 0), 1, bluish));    // the shaft
    EXPECT_TRUE(near(img, projected(86, -40, 0), 1, grey));       // the white point
    EXPECT_FALSE(near(img, projected(-140, -40, 0), 2, bluish));  // nothing behind stick 1
    EXPECT_TRUE(near(img, projected(-50, 60, 0), 1, red));        // the beam along -x
    EXPECT_FALSE(near(img, projected(50, 60, 0), 2, red));
    EXPECT_TRUE(near(img, projected(60, 20, 0), 1, pink));        // the target
    EXPECT_FALSE(near(empty, projected(60, 20, 0), 1, pink));
    // The read-out: labels in grey, the beam distance 4 in yellow.
    const QFontMetrics m(QFont(QApplication::font().family(), 12, QFont::Bold));
    const int h = m.height(), w = m.horizontalAdvance(QStringLiteral("Beam-Target Distance: "));
    bool yellowDigit = false, yellowLabel = false;
    for (int y = h + 7; y < 2 * h + 7; ++y) {
        for (int x = w + 10; x < w + 10 + m.horizontalAdvance(QStringLiteral("4")) + 2; ++x)
            yellowDigit |= yellow(img.pixel(x, y));
        for (int x = 10; x < w; ++x)
            yellowLabel |= yellow(img.pixel(x, y));
    }
    EXPECT_TRUE(yellowDigit);
    EXPECT_FALSE(yellowLabel);
    n.beamTargetDistance = 1.f;   // green now
    const QImage green = frame();
    bool greenDigit = false;
    for (int y = h + 7; y < 2 * h + 7; ++y)
        for (int x = w + 10; x < w + 22; ++x)
            greenDigit |= qGreen(green.pixel(x, y)) > 180 && qRed(green.pixel(x, y)) < 90;
    EXPECT_TRUE(greenDigit);
}

TEST_F(NeuronavigationViewGl, CoilPictureShowsTheCoilAndCutsAwayItsBlack)
{
    Neuronavigation& n = view->neuronavigation();
    const QImage picture(QStringLiteral(":/neuronavigation/Coil_Magstim_Fiducials_BGblack.bmp"));
    ASSERT_FALSE(picture.isNull());
    n.coil.applyModel(0);
    n.coil.coilImageWidth = float(picture.width());
    n.coil.coilImageHeight = float(picture.height());
    n.coilTextureImage = coilTexture(picture);
    ++n.coilTextureGeneration;
    n.showCoilImage = true;
    // Turned about y to face the camera, which looks along +z: model x runs along -x.
    n.coilPoseMatrix = C3dMatrix(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    const QRgb background = frame().pixel(2, 2);
    const QImage img = frame();
    // Inside the right wing the picture shows the coil's grey; between the wings at the top it is cut away.
    EXPECT_TRUE(near(img, projected(-47.f - 25.f, 10.f, -0.2f), 1, grey));
    EXPECT_EQ(img.pixel(projected(0.f, 40.f, -0.2f)), background);
    n.showCoilImage = false;
    EXPECT_EQ(frame().pixel(projected(-47.f - 25.f, 10.f, -0.2f)), background);
}

TEST_F(NeuronavigationViewGl, CtrlClickWithThePanelOpenDefinesTheTarget)
{
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(4, 60, 128, 128, 128, sphere, why)) << why.toStdString();
    const QString path = dir.filePath(QStringLiteral("head.srf"));
    ASSERT_TRUE(writeSrfFile(path, sphere, why)) << why.toStdString();
    ASSERT_TRUE(view->addMesh(path));
    frame();
    Neuronavigation& n = view->neuronavigation();
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
    EXPECT_TRUE(n.targetPoints.empty());   // no panel: no target
    view->callDigitizerNeuronavigationDlg();
    NeuronavigationDlg* dlg = window->neuronavigationDlg;
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
    QApplication::processEvents();
    ASSERT_EQ(n.targetPoints.size(), 1u);
    const C3dVector& p = n.targetPoints[0].position;
    EXPECT_NEAR(std::hypot(p.x - 128.0, p.y - 128.0, p.z - 128.0), 60.0, 1.5);
    EXPECT_EQ(dlg->TargetPointSpBx->value(), 1);
    EXPECT_EQ(dlg->TargetPointXCoordValue->text(), QString::number(double(p.x), 'g', 6));
    // The target sphere is drawn where it was picked.
    EXPECT_TRUE(near(frame(), QPoint(400, 300), 1, pink));
}

}  // namespace
