// Dipoles, their sticks and the head fiducial markers drawn by Mesa under
// xvfb, read back at the pixels the view's own camera projects them to; and
// three Ctrl+clicks on a sphere mesh with the fiducials dialog shown set the
// nasion and the two preauricular points on its surface, saved as FDP.
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "emeg/send_cluster_to_besa_dlg.h"
#include "emeg/dipole_tables.h"
#include "emeg/fiducials_dlg.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/scene/scene_planner.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/scene_view_gl_suite.h"
#include "tests/support/when_modal_shows.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class DipoleViewGl : public SceneViewGlSuite
{
protected:
    // A sphere of radius 60 about (128, 128, 128) as the current mesh.
    void addHeadSphere(const QString& path)
    {
        SurfaceMesh sphere;
        QString why;
        ASSERT_TRUE(buildSphereMesh(4, 60, 128, 128, 128, sphere, why)) << why.toStdString();
        ASSERT_TRUE(writeSrfFile(path, sphere, why)) << why.toStdString();
        ASSERT_TRUE(view->addMesh(path));
    }
    static bool red(QRgb c) { return qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60; }
    static bool pale(QRgb c) { return qBlue(c) > 120 && qBlue(c) >= qRed(c) && qGreen(c) > 60; }
};

DipoleRecord redDipole(C3dVector p, C3dVector o)
{
    DipoleRecord d;
    d.position = p;
    d.orientation = o;
    d.size = 6.f;
    d.red = 255;
    return d;
}

}  // namespace

TEST_F(DipoleViewGl, DipolesAndSticksAtTheirProjectedPixels)
{
    DipoleTables& t = view->dipoleTables();
    t.dipoles = {redDipole({30.f, 20.f, 0.f}, {0.f, 0.f, 0.f}), redDipole({-40.f, -25.f, 0.f}, {1.f, 0.f, 0.f})};
    QImage img = frame();
    EXPECT_TRUE(near(img, projected(30, 20, 0), 1, red));
    EXPECT_TRUE(near(img, projected(-40, -25, 0), 1, red));
    // The second one's stick reaches 18 along +x; the first has none.
    EXPECT_TRUE(near(img, projected(-40 + 14, -25, 0), 1, red));
    EXPECT_FALSE(near(img, projected(30 + 14, 20, 0), 1, red));
    EXPECT_FALSE(near(img, projected(0, 0, 0), 3, red));

    t.showDipoles = false;
    EXPECT_FALSE(near(frame(), projected(30, 20, 0), 2, red));
    t.showDipoles = true;
    // Unfolding vectors draw only while shown.
    t.dipoles.clear();
    t.unfoldingVectors = {redDipole({0.f, 0.f, 0.f}, {0.f, 0.f, 0.f})};
    EXPECT_FALSE(near(frame(), projected(0, 0, 0), 1, red));
    view->scene().render.showUnfoldingVectors = true;
    EXPECT_TRUE(near(frame(), projected(0, 0, 0), 1, red));
}

TEST_F(DipoleViewGl, FiducialMarkersOnlyOnceDefined)
{
    HeadFiducials& f = view->dipoleTables().fiducials;
    // Plain mesh coordinates; without a mesh the centre is (128, 128, 128).
    f.set(Fiducial::LeftPreauricular, C3dVector(128.f + 35.f, 128.f - 15.f, 128.f));
    f.clear(Fiducial::LeftPreauricular);
    EXPECT_FALSE(near(frame(), projected(35, -15, 0), 1, pale));
    f.set(Fiducial::LeftPreauricular, C3dVector(128.f + 35.f, 128.f - 15.f, 128.f));
    EXPECT_TRUE(near(frame(), projected(35, -15, 0), 0, pale));
    f.showMarkers = 0;
    EXPECT_FALSE(near(frame(), projected(35, -15, 0), 1, pale));
}

TEST_F(DipoleViewGl, ThreeCtrlClicksSetTheFiducialsOnTheSurface)
{
    const QString mesh = dir.filePath(QStringLiteral("head.srf"));
    ASSERT_NO_FATAL_FAILURE(addHeadSphere(mesh));
    frame();
    view->setFiducials();
    FiducialsDlg* dlg = window->fiducialsDlg;
    ASSERT_NE(dlg, nullptr);
    HeadFiducials& f = view->dipoleTables().fiducials;
    // A dipole in front of the picked point is not picked itself.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
    ASSERT_TRUE(f.isDefined(Fiducial::Nasion));
    const C3dVector first = f.point(Fiducial::Nasion);
    f.reset();
    DipoleRecord blocker = redDipole({1.4f * (first.x - 128.f), 1.4f * (first.y - 128.f), 1.4f * (first.z - 128.f)},
                                     {0.f, 0.f, 0.f});
    blocker.size = 8.f;
    view->dipoleTables().dipoles = {blocker};
    ASSERT_TRUE(near(frame(), QPoint(400, 300), 0, red));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(400, 300));
    const C3dVector again = f.point(Fiducial::Nasion);
    EXPECT_NEAR(std::hypot(again.x - first.x, again.y - first.y, again.z - first.z), 0.0, 0.5);
    view->dipoleTables().dipoles.clear();
    f.reset();
    const QPoint clicks[] = {{400, 300}, {370, 280}, {430, 320}, {400, 250}};
    for (const QPoint& p : clicks) {
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ControlModifier, p);
        QApplication::processEvents();
    }
    ASSERT_TRUE(f.allDefined());
    for (Fiducial which : {Fiducial::Nasion, Fiducial::LeftPreauricular, Fiducial::RightPreauricular}) {
        const C3dVector& q = f.point(which);
        const double r = std::hypot(q.x - 128.0, q.y - 128.0, q.z - 128.0);
        EXPECT_NEAR(r, 60.0, 1.5) << int(which);
    }
    // The fourth click changes no point, only the selected-vertex fields.
    EXPECT_NE(dlg->VertexYEd->text(), dlg->NasionYEd->text());
    EXPECT_EQ(dlg->NasionXEd->text(), QString::number(double(f.point(Fiducial::Nasion).x), 'g', 6));
    // The nasion is drawn where it was picked, over the mesh.
    const QRgb marked = frame().pixel(400, 300);
    f.clear(Fiducial::Nasion);
    const QRgb plain = frame().pixel(400, 300);
    EXPECT_NE(marked, plain);
    EXPECT_GT(qBlue(marked), qRed(marked));
    f.set(Fiducial::Nasion, f.point(Fiducial::Nasion));

    feedback.fileAnswers = {dir.filePath(QStringLiteral("head.FDP"))};
    dlg->SaveMeshFiducialsBtn->click();
    QFile saved(dir.filePath(QStringLiteral("head.FDP")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("UsedMeshFile:      \"" + mesh.toLatin1() + "\""));
}

// Without "UserHasBESA" the picked vertex is saved as "seed_point.dpl" in the
// current folder, relative to the volume centre; "Add to cluster" writes nothing.
TEST_F(DipoleViewGl, SeedPointOfThePickedVertexWithoutBESA)
{
    const QString mesh = dir.filePath(QStringLiteral("head.srf"));
    ASSERT_NO_FATAL_FAILURE(addHeadSphere(mesh));
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    view->setAssociatedDoc(&doc, nullptr);
    frame();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    view->scene().render.lastMouseX = 400;
    view->scene().render.lastMouseY = 300;

    const ModalCheck join = whenModalShows([](QWidget* w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("SendClusterToBESADlg"));
        qobject_cast<SendClusterToBESADlg*>(w)->addToClusterBtn->click();
    });
    view->slotSendSeedToBESA();
    EXPECT_TRUE(join.ran());
    EXPECT_TRUE(doc.seedAddToCluster);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("seed_point.dpl"))));

    const ModalCheck send = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<SendClusterToBESADlg*>(w);
        EXPECT_EQ(dlg->sendToBESABtn->text(), QStringLiteral("Save seed point"));
        dlg->sendToBESABtn->click();
    });
    view->slotSendSeedToBESA();
    EXPECT_TRUE(send.ran());
    EXPECT_FALSE(doc.seedAddToCluster);
    QDir::setCurrent(before);
    QFile f(dir.filePath(QStringLiteral("seed_point.dpl")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[2], QByteArray("Origin:       128.0000  128.0000  128.0000"));
    const QList<QByteArray> t = lines[5].simplified().split(' ');
    ASSERT_GE(t.size(), 5);
    // A vertex of the sphere of radius 60 about the volume centre.
    EXPECT_NEAR(std::hypot(t[2].toDouble(), t[3].toDouble(), t[4].toDouble()), 60.0, 0.01);
    view->setAssociatedDoc(nullptr, nullptr);
    doc.Linked3DView = nullptr;
    doc.Has3DView = false;
}
