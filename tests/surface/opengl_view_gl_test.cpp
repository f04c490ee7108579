// The 3D view drawn by Mesa under xvfb: sphere silhouettes against a numpy
// projection, colours, transparency, antialiasing, snapshots, and the 3D
// window of a volume reached through the main window.
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/settings_globals.h"
#include "app/surface_commands.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/document_interface.h"
#include "scripting/script_calls.h"
#include "scripting/script_runtime.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "surface/view/scene_renderer.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool openGLAvailable()
{
    return CXZNOpenGLView::openGLSupported();
}

// GTEST_SKIP returns from the function it expands in, so the macro belongs directly in a void
// SetUp or test body. After a skip in SetUp, GoogleTest leaves out the test body but still calls
// TearDown.
#define SKIP_WITHOUT_GL()                                    \
    do {                                                     \
        if (!openGLAvailable())                              \
            GTEST_SKIP() << "no OpenGL display (xvfb-run)"; \
    } while (false)

// Builds a visible sphere around (128, 128, 128). A failed build is recorded as a non-fatal
// failure and the mesh is returned all the same, so the test goes on with whatever was built.
SurfaceMesh sphere(float radius, int level = 5)
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(buildSphereMesh(level, radius, 128, 128, 128, m, why)) << why.toStdString();
    m.centerX = m.centerY = m.centerZ = 128;
    m.visible = true;
    return m;
}

// Gives each vertex the same code. The table is sized from nrOfVertices, so the mesh must be built
// before this is called.
void setCodes(SurfaceMesh& m, int code)
{
    m.colorCodes.assign(size_t(m.nrOfVertices), code);
}

// A shown view of 800 x 600 with no lights' colour changes and no mirror.
class ViewFixture : public testing::Test
{
protected:
    // The skip stands first so that no view is made where OpenGL is lacking. The two globals are
    // set for each test because they outlive the view and steer how meshes are coloured and
    // mirrored.
    void SetUp() override
    {
        SKIP_WITHOUT_GL();
        view = std::make_unique<CXZNOpenGLView>();
        view->resize(800, 600);
        view->show();
        QApplication::processEvents();
        g_SurfModuleColorTracking = true;
        g_MeshMirrorPolicy = 0;
    }
    void TearDown() override
    {
        // After a skipped SetUp the pointer is still null, and reset() accepts that.
        view.reset();
        g_MeshMirrorPolicy = 2;
    }

    // Replaces the scene's meshes. The old ones are dropped first, the new ones fill the slots
    // from 0, and meshCount is set to match, so the order of the vector is the order of the mesh
    // table. The first mesh becomes the current one.
    void put(std::vector<SurfaceMesh> meshes)
    {
        SurfaceScene& s = view->scene();
        deleteAllMeshesAsked(s);
        for (size_t i = 0; i < meshes.size(); ++i)
            s.meshes[i] = std::move(meshes[i]);
        s.meshCount = int(meshes.size());
        s.currentMesh = 0;
    }
    void putOne(SurfaceMesh mesh)
    {
        // The vector is filled by push_back because a braced initialiser list would copy the mesh
        // instead of moving it.
        std::vector<SurfaceMesh> v;
        v.push_back(std::move(mesh));
        put(std::move(v));
    }
    QImage frame() { return view->snapshotImage(); }

    // Declared before the view, so it exists when SetUp makes the view and can record what is
    // logged from the first context on.
    RecordingFeedback feedback;
    std::unique_ptr<CXZNOpenGLView> view;
};

// The red, green and blue of every pixel, row by row.
std::vector<double> channels(const QImage& img)
{
    // Pixel (x, y) starts at index 3 * (y * width + x): in a picture 800 wide, pixel (2, 1) starts
    // at 2406. Doubles let the caller add up several frames and divide without rounding.
    std::vector<double> out;
    out.reserve(size_t(img.width()) * size_t(img.height()) * 3);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            out.insert(out.end(), {double(qRed(c)), double(qGreen(c)), double(qBlue(c))});
        }
    return out;
}

// Tells drawn pixels from the dark background by the sum of the three channels, so a pure blue of
// (0, 0, 100) counts as lit. A sum of exactly 60 does not.
bool lit(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return qRed(c) + qGreen(c) + qBlue(c) > 60;
}

}  // namespace

// The width of the drawn sphere is measured in pixels and compared with the width that perspective
// geometry predicts. Level 6 gives a finer outline than the helper's default, which the tolerance
// of one pixel relies on.
TEST_F(ViewFixture, SphereSilhouetteAndColourMatchTheProjection)
{
    SKIP_WITHOUT_PYTHON("numpy");
    SurfaceMesh s = sphere(60, 6);
    setCodes(s, colorcode::packed(0, 0, 255));
    putOne(std::move(s));
    const QImage img = frame();
    // The coordinates below are fixed for 800 x 600, so another size ends the test here.
    ASSERT_EQ(img.size(), QSize(800, 600));
    // Silhouette half width along the middle row.
    int left = -1, right = -1;
    for (int x = 0; x < 800; ++x)
        if (lit(img, x, 300)) {
            if (left < 0)
                left = x;
            right = x;
        }
    // left is still -1 when no pixel of the row was lit, and then there is no width to measure.
    ASSERT_GE(left, 0);
    // Both end pixels belong to the sphere, hence the + 1: lit from 206 to 594 makes 389 pixels
    // and a half width of 194.5.
    const double measured = (right - left + 1) / 2.0;
    // The outline is where the line of sight touches the sphere, at asin(r / D) from the axis, and
    // not at the radius itself. For r = 60 and D = 350 the tangent is 0.1740; divided by tan(15°)
    // = 0.2679 and multiplied by 300 it gives about 194.8 pixels.
    const auto ref = referenceNumbers(R"(
import numpy as np
r, D, fov, H = 60.0, 350.0, 30.0, 600
a = np.arcsin(r / D)
print(np.tan(a) / np.tan(np.radians(fov) / 2) * H / 2)
)");
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_NEAR(measured, ref[0], 1.0);
    // The colour at the projected front vertex (the centre) is the vertex colour, lit.
    const QRgb c = img.pixel(400, 300);
    // Lighting scales the vertex colour, so the channels are checked against bounds and not
    // against 255 and 0.
    EXPECT_GT(qBlue(c), 100);
    EXPECT_LT(qRed(c), 40);
    EXPECT_LT(qGreen(c), 40);
    EXPECT_FALSE(lit(img, 20, 20));
    EXPECT_GT(view->renderer().lastTriangleCount(), 0);
    // The new context told the log what draws, once.
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("// OpenGL Renderer: ")).size(), 1);
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("// OpenGL Vendor: ")).size(), 1);
    // Without colour tracking the colours go out as the diffuse material: the same picture.
    g_SurfModuleColorTracking = false;
    const QRgb material = frame().pixel(400, 300);
    // The flag is global, so it is put back as soon as the frame has been taken.
    g_SurfModuleColorTracking = true;
    EXPECT_NEAR(qBlue(material), qBlue(c), 2);
    EXPECT_NEAR(qRed(material), qRed(c), 2);
}

// Follows one pixel through three states: the mesh's own blue, the red of a shown map, and blue
// again after the undo. Each state is read from a newly drawn frame, so a colour change that
// stayed in the tables without reaching the picture would fail.
TEST_F(ViewFixture, ShownSurfaceMapReachesTheNextFrame)
{
    SurfaceMesh s = sphere(60, 4);
    setCodes(s, colorcode::packed(0, 0, 255));
    putOne(std::move(s));
    const QRgb base = frame().pixel(400, 300);
    ASSERT_GT(qBlue(base), 100);
    // A map above threshold everywhere, in its own red.
    const std::vector<float> t(size_t(view->scene().current()->nrOfVertices), 6.0f);
    // The data go in as a bare pointer, so the vector was sized from the mesh's own vertex count
    // to hold one value for each vertex.
    view->maps().createSMPFromData(t.data(), 1, QStringLiteral("t"), 20, 0, 0, false, 0);
    SurfaceMap& map = surfaceMapsOf(*view->scene().current())->maps[0];
    // With the same red at both ends of the positive range, the expected colour does not depend on
    // where the value 6.0 falls between the thresholds. The colours are set before showSMP, which
    // puts the map on the mesh.
    map.smpColorPosMin = map.smpColorPosMax = MapColor{255, 0, 0};
    view->showSMP(0);
    const QRgb shown = frame().pixel(400, 300);
    EXPECT_GT(qRed(shown), 100);
    EXPECT_LT(qBlue(shown), 40);
    view->slotMeshColorUndo();
    EXPECT_NEAR(qBlue(frame().pixel(400, 300)), qBlue(base), 2);
}

// Checks the legend twice: as white pixels inside its square at the upper right, and as the list
// of texts the view reports for the last frame. The p value comes from scipy, so the view's own
// statistics are not used to check themselves.
TEST_F(ViewFixture, ShownMapLegendDrawsItsThresholdsStatisticAndPInWhite)
{
    SKIP_WITHOUT_PYTHON("scipy");
    CerebrixZnDoc doc;
    view->setAssociatedDoc(&doc, nullptr);
    putOne(sphere(40, 4));
    const std::vector<float> t(size_t(view->scene().current()->nrOfVertices), 6.0f);
    view->maps().createSMPFromData(t.data(), 1, QStringLiteral("t"), 157, 0, 0, false, 0);
    SurfaceMap& map = surfaceMapsOf(*view->scene().current())->maps[0];
    // The value 6.0 lies between the two thresholds. Both are expected again in the legend with
    // two decimals, as 3.50 and 8.00.
    map.smpThreshMin = 3.5f;
    map.smpThreshMax = 8.0f;
    // The reference below is the plain two-sided tail probability, so no Bonferroni value takes
    // part.
    map.smpBonferroniValue = 0;
    view->showSMP(0);
    view->maps().smpShowNegative = false;
    const QImage img = frame();
    int white = 0, whiteElsewhere = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // The conditional yields one of the two counters itself, and ++ raises that one. The
            // legend's square is 384 pixels wide and high, so it covers x from 416 and y up to
            // 383.
            if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200)
                ++(x >= 800 - 384 && y < 384 ? white : whiteElsewhere);
        }
    EXPECT_GT(white, 100);
    // This also needs the lit mesh to stay at or below 200 in at least one channel wherever it
    // lies outside the square.
    EXPECT_EQ(whiteElsewhere, 0);
    const QStringList texts = view->legendTextsOfLastFrame();
    ASSERT_GE(texts.size(), 4) << texts.join(" | ").toStdString();
    // stats.t.sf is the upper tail alone. Doubling it gives the two-sided p for t = 3.5 with 157
    // degrees of freedom.
    const auto ref = referenceNumbers("from scipy import stats\nprint(2 * stats.t.sf(3.5, 157))");
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_TRUE(texts.contains("t(157)"));
    // The text must match to the character. A p below 1 with six decimals is exactly eight
    // characters long, so the field width of 8 adds no blanks.
    EXPECT_TRUE(texts.contains(QString::asprintf("p < %8.6f", ref[0]))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("3.50"));
    EXPECT_TRUE(texts.contains("8.00"));
    // The texts leave the next frame's scene as it was.
    const QImage next = frame();
    EXPECT_EQ(next.pixel(400, 300), img.pixel(400, 300));
    // This pixel, (770, 324), lies inside the legend's square, while the centre pixel above lies
    // left of it. Together they cover the scene and the legend.
    EXPECT_EQ(next.pixel(800 - 30, 384 - 60), img.pixel(800 - 30, 384 - 60));
    // Two shown maps: no legend.
    view->maps().createSMPFromData(t.data(), 1, QStringLiteral("t2"), 157, 0, 0, false, 0);
    // The set is fetched again here, and the earlier reference map is left alone: adding the
    // second map may move the elements it referred to.
    surfaceMapsOf(*view->scene().current())->smpShownMaps = {0, 1};
    (void)frame();
    EXPECT_TRUE(view->legendTextsOfLastFrame().isEmpty());
    // doc is local to this test while the view lives until TearDown, so the link is cut before doc
    // goes out of scope.
    view->setAssociatedDoc(nullptr, nullptr);
}

// The transparent sphere encloses the opaque one and stands before it in the mesh table. Drawn in
// table order, it would be blended with the background before the red sphere was there, so the
// centre can show both colours only if the opaque mesh is drawn first.
TEST_F(ViewFixture, TransparentMeshBlendsOverOpaqueWhateverTheTableOrder)
{
    SurfaceMesh outer = sphere(90);
    setCodes(outer, colorcode::packed(255, 255, 255));
    outer.renderMode = 101;
    SurfaceMesh inner = sphere(40);
    setCodes(inner, colorcode::packed(255, 0, 0));
    std::vector<SurfaceMesh> v;
    v.push_back(std::move(outer));
    v.push_back(std::move(inner));
    put(std::move(v));
    const QImage img = frame();
    const QRgb centre = img.pixel(400, 300);
    // Red under 40 % white: green shows, red dominates.
    EXPECT_GT(qRed(centre), qGreen(centre) + 40);
    EXPECT_GT(qGreen(centre), 30);
    // Outside the inner sphere only the transparent white one.
    const QRgb ring = img.pixel(400 + 200, 300);
    // At 200 pixels from the centre the ray misses the inner sphere, whose outline for radius 40
    // lies at about 129 pixels, but hits the outer one, which reaches about 298. Equal red and
    // green mean that no red shines through here.
    EXPECT_NEAR(qRed(ring), qGreen(ring), 3);
    EXPECT_GT(qRed(ring), 20);

    // Wireframe from the command leaves the background between the lines.
    view->scene().currentMesh = 1;
    // The command works on the current mesh, which is now the inner sphere in slot 1.
    view->slotRenderWireframe();
    EXPECT_EQ(view->scene().meshes[1].renderMode, 2);
}

// Rebuilds the antialiased picture by hand: eight plain frames, each shifted by one jitter offset,
// are averaged channel by channel and compared with the view's own result. Orthographic projection
// is needed for this, because there a shift moves near and far points by the same number of
// pixels.
TEST_F(ViewFixture, OrthographicAntialiasedFrameIsTheMeanOfEightJitteredFrames)
{
    SurfaceMesh s = sphere(60, 4);
    setCodes(s, colorcode::packed(200, 200, 200));
    putOne(std::move(s));
    SurfaceScene& scene = view->scene();
    scene.view.axesMode = 0;  // the corner indicator does not move with the scene
    scene.view.perspectiveProjection = false;
    // The box is 200 units wide and 150 high, so a pixel measures 200 / 800 = 150 / 600 = 0.25
    // units in both directions.
    scene.view.translationZ = -300;  // half width 100
    view->refreshWindow();
    const QImage plain = frame();
    // Jittering the orthographic box by (dx, dy) pixels equals moving the scene by them.
    std::vector<double> sum(size_t(800 * 600 * 3), 0.0);
    // The sum is divided by 8 further down, so this table must hold eight offsets. An offset of
    // half a pixel becomes a shift of 0.5 * 0.25 = 0.125 units.
    for (const auto& j : kJitter8) {
        scene.view.translationX = j[0] * 200.0 / 800.0;
        scene.view.translationY = j[1] * 150.0 / 600.0;
        const std::vector<double> f = channels(frame());
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += f[i];
    }
    // The scene must be back in the middle before the antialiased frame is drawn, or that frame
    // would be shifted by the last offset as well.
    scene.view.translationX = scene.view.translationY = 0;
    // The slot is a switch: this call turns antialiasing on, and the same call at the end turns it
    // off.
    view->slotAntialiasing();
    EXPECT_TRUE(scene.render.antialiasing);
    const std::vector<double> aa = channels(frame()), before = channels(plain);
    double total = 0;
    int off = 0, edges = 0;
    for (size_t i = 0; i < aa.size(); ++i) {
        const double d = std::abs(aa[i] - sum[i] / 8.0);
        total += d;
        // The comparisons add 0 or 1. off counts channels that miss the mean by more than 3
        // levels, and edges counts those that differ from the plain frame.
        off += d > 3.0;
        edges += aa[i] != before[i];
    }
    // Equal up to rounding; a sample exactly on an edge may fall either way.
    EXPECT_LT(total / (800.0 * 600.0 * 3.0), 0.5);
    EXPECT_LT(off, 200);
    // Without this check a view that ignored the switch might still come close to the mean, since
    // most of the picture is flat.
    EXPECT_GT(edges, 100);  // the silhouette is softened
    // The frame's projection is the plain orthographic one again.
    EXPECT_FALSE(scene.view.perspectiveProjection);
    view->slotAntialiasing();
    EXPECT_FALSE(scene.render.antialiasing);
}

// The fog ends at 200, nearer than the sphere's closest point at 350 - 60 = 290, so the whole
// sphere lies in full fog and turns almost black.
TEST_F(ViewFixture, FogDarkensFarGeometry)
{
    SurfaceMesh s = sphere(60, 4);
    setCodes(s, colorcode::packed(255, 255, 255));
    putOne(std::move(s));
    const int before = qRed(frame().pixel(400, 300));
    view->scene().render.fogEnabled = true;
    view->scene().render.fogStart = 100;
    view->scene().render.fogEnd = 200;  // the sphere lies at 290..410
    // Makes the second check meaningful: the centre was clearly lit before the fog came on.
    EXPECT_GT(before, 60);
    EXPECT_LT(qRed(frame().pixel(400, 300)), 5);
}

TEST_F(ViewFixture, SnapshotsHaveTheWidgetSizeAndFailuresAreReported)
{
    SKIP_WITHOUT_PYTHON("PIL");
    QTemporaryDir dir;
    // The name has no extension on purpose. The file is looked for below as view1.png, so
    // saveSnapshot has to add it.
    const QString name = dir.filePath(QStringLiteral("view1"));
    ASSERT_TRUE(view->saveSnapshot(name));
    QString out;
    // PIL reads the file independently of Qt and reports the format from the file's content, so a
    // wrong format under a .png name would show up.
    ASSERT_TRUE(runPython(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                         "print(im.size[0], im.size[1], im.format)"),
                          out, {name + QStringLiteral(".png")}))
        << out.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("800 600 PNG"));
    // A name with the format's extension in capitals keeps it.
    EXPECT_TRUE(view->saveSnapshot(dir.filePath(QStringLiteral("view2.PNG"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("view2.PNG"))));
    // A folder that does not exist: reported, nothing written.
    feedback.clear();
    // The messages were cleared just before, so the one found next must come from this failed
    // save.
    EXPECT_FALSE(view->saveSnapshot(dir.filePath(QStringLiteral("missing/view3.png"))));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Could not save the snapshot")));
}

TEST_F(ViewFixture, WireframeOverShadedCopiesTheRecordInMemory)
{
    SurfaceMesh s = sphere(60, 3);
    // The edit is made in memory alone. A second mesh that was read or built anew would not have
    // it.
    s.vertexX[0] += 5;  // an edit that no file holds
    // The wireframe copy is expected 0.05 units back along the vertex normal, so that its lines do
    // not coincide with the shaded surface: with x = 65 and a normal x of 1 the copy has 64.95.
    // The value is worked out here because s is moved away in the next line.
    const float edited = s.vertexX[0] - 0.05f * s.normalX[0];
    putOne(std::move(s));
    view->drawGouraudAndWireVersionOfMesh();
    const SurfaceScene& scene = view->scene();
    // Slot 1 is read below, so the test ends here if no second mesh was made.
    ASSERT_EQ(scene.meshCount, 2);
    EXPECT_EQ(scene.currentMesh, 1);
    EXPECT_EQ(scene.meshes[0].renderMode, 1);
    EXPECT_EQ(scene.meshes[1].renderMode, 2);
    EXPECT_FLOAT_EQ(scene.meshes[1].vertexX[0], edited);
    EXPECT_EQ(scene.meshes[1].colorCodes[0], 1073741823);
}

namespace {

// Goes through the whole main window instead of a bare view. The tests write their volume and
// meshes into the suite's folder and open them as files.
class SurfaceWindowTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        // When this skips, it returns before the base class's SetUp is reached.
        SKIP_WITHOUT_GL();
        MainWindowSuite::SetUp();
    }
    // Writes a 16 x 16 x 16 volume with the value 100 throughout. The file name matters: the
    // script test below reaches the opened document as head_vmr.
    QString writeVolume()
    {
        VmrFileRecord rec;
        rec.dimX = rec.dimY = rec.dimZ = 16;
        rec.voxels.assign(16 * 16 * 16, 100);
        const QString path = dir.filePath(QStringLiteral("head.vmr"));
        QString why;
        EXPECT_TRUE(writeVmrFile(path, rec, why)) << why.toStdString();
        return path;
    }
    QString writeSphere(const QString& name)
    {
        SurfaceMesh m = sphere(6, 3);
        QString why;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeSrfFile(path, m, why)) << why.toStdString();
        return path;
    }
    int windowCount() const { return int(window->workspaceZN()->subWindowList().size()); }

    RecordingFeedback feedback;
};

}  // namespace

// Walks through the life of one 3D window: opened by a mesh load from the volume, reused by a
// second load, reached by commands and script calls, and destroyed together with the volume's
// window.
TEST_F(SurfaceWindowTest, LoadMeshFromAVolumeOpensOneWindowAndClosingTheVolumeClearsTheLinks)
{
    CerebrixZnDoc* doc = window->openFile(writeVolume(), false);
    ASSERT_NE(doc, nullptr);
    QWidget* volumeWindow = window->workspaceZN()->activeChildWindow();
    // Windows are counted relative to this number, so it does not matter how many are open once
    // the volume is there.
    const int before = windowCount();
    ASSERT_TRUE(window->loadMesh(writeSphere(QStringLiteral("a.srf"))));
    EXPECT_EQ(windowCount(), before + 1);
    auto* scene3D = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(scene3D, nullptr);
    // The parent is the sub-window that frames the 3D window, so the size checked is that of the
    // frame and not of the drawing area.
    EXPECT_EQ(scene3D->parentWidget()->size(), QSize(520, 516));
    CXZNOpenGLView* view = openGLViewOf(scene3D->glView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->scene().meshCount, 1);
    EXPECT_EQ(scene3D->windowTitle(), QStringLiteral(" a.srf"));
    EXPECT_TRUE(doc->Has3DView);

    // Back on the volume: a second load reuses the window.
    window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(volumeWindow->parentWidget()));
    // The volume's window has to be active for the next load, or the load would start from the 3D
    // window and the reuse from the volume would go untested.
    QApplication::processEvents();
    ASSERT_TRUE(window->loadMesh(writeSphere(QStringLiteral("b.srf"))));
    EXPECT_EQ(windowCount(), before + 1);
    EXPECT_EQ(view->scene().currentFileName, dir.filePath(QStringLiteral("b.srf")));

    // The tool box reaches the view from the volume's window (rule L).
    const SurfaceCommand* wire = surfaceCommandForSlot("slotMeshToolBoxRenderWireframe");
    ASSERT_NE(wire, nullptr);
    EXPECT_TRUE(runSurfaceCommand(*wire, volumeWindow));
    EXPECT_EQ(view->scene().meshes[0].renderMode, 2);

    // Antialiased, the script call saves a snapshot that PIL opens at the view's size.
    EXPECT_TRUE(runSurfaceCommand(*surfaceCommandForSlot("slotSceneAntialiasing"), scene3D));
    EXPECT_TRUE(view->scene().render.antialiasing);
    std::unique_ptr<DocumentScriptCalls> calls;
    // The class with the snapshot call is not named here. Each registered factory makes an object,
    // and the first one whose meta-object knows the signature is kept; the unique_ptr deletes the
    // others.
    for (const auto& make : scriptCallsRegistry().document) {
        std::unique_ptr<DocumentScriptCalls> c(make());
        // indexOfMethod returns -1 for an unknown signature and compares text, so the signature
        // must be written in Qt's normalised form, without spaces.
        if (c->metaObject()->indexOfMethod("SaveSnapshotOfSurfaceWindow(QString)") >= 0) {
            calls = std::move(c);
            break;
        }
    }
    ASSERT_TRUE(calls);
    calls->setDocument(doc);
    const auto snapshot = [&](const QString& path) {
        // Stays false if the method cannot be invoked, so a missing call looks like a failed save.
        bool ok = false;
        QMetaObject::invokeMethod(calls.get(), "SaveSnapshotOfSurfaceWindow", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, ok), Q_ARG(QString, path));
        return ok;
    };
    const QString shot = dir.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(snapshot(shot));
    EXPECT_FALSE(snapshot(dir.filePath(QStringLiteral("missing/shot.png"))));
    EXPECT_FALSE(snapshot(QString()));
    // Without PIL just this size check is left out, and the rest of the test still runs.
    if (missingPythonFor({"PIL"}).empty()) {
        QString out;
        ASSERT_TRUE(runPython(QStringLiteral("import sys\nfrom PIL import Image\nprint(*Image.open(sys.argv[1]).size)"),
                              out, {shot}))
            << out.toStdString();
        EXPECT_EQ(out.trimmed(), QStringLiteral("%1 %2").arg(view->width()).arg(view->height()));
    }

    // The script's AddMesh reaches the view through the volume's window.
    bool added = false;
    QMetaObject::invokeMethod(calls.get(), "AddMesh", Qt::DirectConnection, Q_RETURN_ARG(bool, added),
                              Q_ARG(QString, writeSphere(QStringLiteral("c.srf"))));
    EXPECT_TRUE(added);
    // The second loadMesh replaced a.srf by b.srf, while AddMesh puts c.srf beside it, hence two
    // meshes.
    EXPECT_EQ(view->scene().meshCount, 2);

    // A QPointer becomes null when its object is destroyed. The plain pointer view would keep its
    // old value and must not be used after the window is gone.
    const QPointer<CXZNOpenGLView> guard(view);
    window->destroyChildWindow(volumeWindow);
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull());
}

// Sets the camera from a script, reads it back through the script and from the scene, and then
// proves with snapshots that the picture follows.
TEST_F(SurfaceWindowTest, ScriptViewpointPropertiesRoundTripAndMoveTheSnapshotCamera)
{
    CerebrixZnDoc* doc = window->openFile(writeVolume(), false);
    ASSERT_NE(doc, nullptr);
    CerebrixZnInterface app(nullptr);   // no application object: no second window
    DocumentInterface* object = app.addNewDocumentToScriptAndCOMAccess(doc);
    ASSERT_NE(object, nullptr);
    ScriptRuntime runtime;
    app.setScriptRuntime(&runtime);
    QStringList errors;
    QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                     [&errors](const QString& m, const QString&, int) { errors << m; });
    // Set ends with Read(), so one call from C++ both writes the six values and returns what the
    // document then reports. Shot updates the window between setting the viewpoint and saving.
    runtime.project().addScript(QStringLiteral("view.qs"), QStringLiteral(R"(
function Read() {
    var d = head_vmr;
    return [d.ViewpointTranslationX, d.ViewpointTranslationY, d.ViewpointTranslationZ,
            d.ViewpointRotationX, d.ViewpointRotationY, d.ViewpointRotationZ];
}
function Set(tx, ty, tz, rx, ry, rz) {
    var d = head_vmr, v = [tx, ty, tz, rx, ry, rz];
    d.ViewpointTranslationX = v[0]; d.ViewpointTranslationY = v[1]; d.ViewpointTranslationZ = v[2];
    d.ViewpointRotationX = v[3]; d.ViewpointRotationY = v[4]; d.ViewpointRotationZ = v[5];
    return Read();
}
function Shot(tx, ty, tz, rx, ry, rz, file) {
    Set(tx, ty, tz, rx, ry, rz);
    head_vmr.UpdateSurfaceWindow();
    return head_vmr.SaveSnapshotOfSurfaceWindow(file);
}
)"));
    // A missing entry reads as NaN, which equals nothing, so a list that is too short fails the
    // comparison.
    const auto numbers = [](const QJSValue& list) {
        std::vector<double> out;
        for (quint32 i = 0; i < 6; ++i)
            out.push_back(list.property(i).toNumber());
        return out;
    };
    // Plain values: the engine is made anew when the project changes.
    const auto array = [](const std::vector<double>& v, const QString& file = QString()) {
        QJSValueList a;
        for (double x : v)
            a << QJSValue(x);
        // With a file name the list has the seven arguments of Shot, without one the six of Set.
        if (!file.isEmpty())
            a << QJSValue(file);
        return a;
    };
    // Without a surface window every value reads 0 and a write is ignored.
    const std::vector<double> moved{12.5, -7.25, -600.0, 30.0, -45.5, 90.0};
    EXPECT_EQ(numbers(runtime.callFunction(QStringLiteral("Set"), array(moved))), std::vector<double>(6, 0.0));

    ASSERT_TRUE(window->loadMesh(writeSphere(QStringLiteral("a.srf"))));
    auto* scene3D = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(scene3D, nullptr);
    CXZNOpenGLView* view = openGLViewOf(scene3D->glView);
    ASSERT_NE(view, nullptr);
    // A copy, because the script is about to change the view's parameters. The later variable now
    // is a reference and shows the changed values.
    const ViewingParams start = view->scene().view;
    EXPECT_EQ(numbers(runtime.callFunction(QStringLiteral("Read"))),
              (std::vector<double>{start.translationX, start.translationY, start.translationZ, start.rotationX,
                                   start.rotationY, start.rotationZ}));
    // The test values have exact binary representations, such as 12.5 and -7.25, so they can be
    // compared for equality after the round trip.
    EXPECT_EQ(numbers(runtime.callFunction(QStringLiteral("Set"), array(moved))), moved);
    const ViewingParams& now = view->scene().view;
    EXPECT_EQ((std::vector<double>{now.translationX, now.translationY, now.translationZ, now.rotationX, now.rotationY,
                                   now.rotationZ}),
              moved);

    // The snapshot shows what the camera sees: another viewpoint, another
    // picture; the first viewpoint again, the first picture again.
    const std::vector<double> first{start.translationX, start.translationY, start.translationZ,
                                    start.rotationX,    start.rotationY,    start.rotationZ};
    // Differs from first in the x translation alone, so a change in the picture can be put down to
    // that one property.
    const std::vector<double> aside{start.translationX + 40.0, start.translationY, start.translationZ,
                                    start.rotationX,           start.rotationY,    start.rotationZ};
    const QString a = dir.filePath(QStringLiteral("a.png"));
    const QString b = dir.filePath(QStringLiteral("b.png"));
    const QString c = dir.filePath(QStringLiteral("c.png"));
    // The view still has the values of moved here, so even the first shot depends on all six being
    // set again. The third shot repeats the first viewpoint after the sideways one.
    ASSERT_TRUE(runtime.callFunction(QStringLiteral("Shot"), array(first, a)).toBool());
    ASSERT_TRUE(runtime.callFunction(QStringLiteral("Shot"), array(aside, b)).toBool());
    ASSERT_TRUE(runtime.callFunction(QStringLiteral("Shot"), array(first, c)).toBool());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QImage imageA(a), imageB(b), imageC(c);
    ASSERT_FALSE(imageA.isNull());
    ASSERT_EQ(imageA.size(), imageB.size());
    EXPECT_EQ(imageA, imageC);
    EXPECT_NE(imageA, imageB);
    // The sphere moved sideways: the centre of its drawn pixels moved along x.
    const auto centreX = [](const QImage& image) {
        // The corner pixel serves as the background colour, so the mesh must not cover the corner.
        const QRgb background = image.pixel(0, 0);
        double sum = 0;
        long long n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) {
                    sum += x;
                    ++n;
                }
        // -1 stands for a picture with nothing drawn, which the checks for a centre above 0 catch.
        return n > 0 ? sum / double(n) : -1.0;
    };
    const double before = centreX(imageA);
    const double after = centreX(imageB);
    ASSERT_GT(before, 0.0);
    ASSERT_GT(after, 0.0);
    // The direction is left open; the centre just has to move by more than 5 pixels.
    EXPECT_GT(std::fabs(after - before), 5.0) << before << " " << after;
}
