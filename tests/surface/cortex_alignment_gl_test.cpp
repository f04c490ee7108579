// One pass of cortex-based alignment in a real 3D window under xvfb, in low
// resolution: a rippled hemisphere is morphed to a sphere, corrected, sampled
// by the standard sphere, set onto the folded mesh, given its four curvature
// maps, aligned to a target PMP and saved with its mapping; Python reads
// every file written and measures the correction: the saved sphere's length
// distortion against the folded mesh is below the uncorrected sphere's, with
// no more triangles folded over.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"
#include "surface/mesh/srf_file.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/surface/sphere_window_fixture.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CortexAlignmentGlTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
        MainWindowSuite::SetUp();
    }
    RecordingFeedback feedback;
};

// Writes a PMP target of four maps: a smooth pattern over the sphere.
const char* kTargetWriter = R"py(
import sys, numpy as np
theta = np.radians(np.arange(180))[:, None]
phi = np.radians(np.arange(360))[None, :]
maps = np.stack([np.cos(2 * theta) * np.sin(phi) / (1 + k) for k in range(4)]).astype('<f4')
with open(sys.argv[1], 'wb') as f:
    np.array([1, 4], dtype='<i2').tofile(f)
    maps.tofile(f)
)py";

// Prints vertex counts of SRF files, entry counts of SSM files and the map
// count of SMP files, one line each, in argument order.
const char* kFileReader = R"py(
import sys, struct, numpy as np
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    if path.endswith('.srf'):
        version, stype, nv, nt = struct.unpack_from('<fiii', data, 0)
        print(nv, nt)
    elif path.endswith('.ssm'):
        version, n1 = struct.unpack_from('<hi', data, 0)
        n2 = struct.unpack_from('<i', data, 6)[0]
        entries = np.frombuffer(data, dtype='<i4', offset=10)
        assert len(entries) == n1 and entries.min() >= 0 and entries.max() < n2, (len(entries), n1)
        print(n1, n2)
    else:
        version, nv, nmaps = struct.unpack_from('<hih', data, 0)
        print(nv, nmaps)
)py";

// For each sphere after the folded mesh: the mean of |r - L| / L over its
// ring edges (r on the folded mesh) in percent, and the triangles whose normal
// faces the other way than most, seen from the sphere's centroid.
const char* kDistortion = R"py(
import sys, struct, numpy as np
def read(path):
    b = open(path, 'rb').read()
    version, _, nv, nt = struct.unpack_from('<fiii', b, 0)
    xyz = np.frombuffer(b, '<f4', 3 * nv, 28).reshape(3, nv).T.astype(float)
    pos = 28 + 24 * nv + (32 if version >= 1.0 else 0) + 4 * nv
    src, dst = [], []
    for v in range(nv):
        c = struct.unpack_from('<i', b, pos)[0]
        dst += list(np.frombuffer(b, '<i4', c, pos + 4)); src += [v] * c
        pos += 4 + 4 * c
    return xyz, np.array(src), np.array(dst), np.frombuffer(b, '<i4', 3 * nt, pos).reshape(nt, 3)
f, src, dst, _ = read(sys.argv[1])
once = src < dst
r = np.linalg.norm(f[src] - f[dst], axis=1)[once]
for path in sys.argv[2:]:
    p, s2, d2, tris = read(path)
    assert np.array_equal(s2, src) and np.array_equal(d2, dst) and np.all(np.isfinite(p))
    L = np.linalg.norm(p[src] - p[dst], axis=1)[once]
    a, b, c = p[tris[:, 0]], p[tris[:, 1]], p[tris[:, 2]]
    radial = np.einsum('ij,ij->i', np.cross(b - a, c - a), (a + b + c) / 3 - p.mean(axis=0))
    print(100 * np.mean(np.abs(r - L) / L), np.count_nonzero(np.sign(radial) != np.sign(radial.sum())))
)py";

}  // namespace

TEST_F(CortexAlignmentGlTest, LowResolutionPassFromMorphToSavedResult)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QDir::setCurrent(dir.path());
    const QString hemisphere = dir.filePath("s1_LH_RECOSM.srf");
    ASSERT_TRUE(openSphereOverVolume(*window, dir.path(), hemisphere, 3, 10, [](SurfaceMesh& m) {
        for (int v = 0; v < m.nrOfVertices; ++v)
            m.vertexZ[size_t(v)] += 1.5f * std::sin(0.9f * m.vertexX[size_t(v)]);
    }));
    auto* window3D = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(window3D, nullptr);
    CXZNOpenGLView* view = openGLViewOf(window3D->glView);
    ASSERT_NE(view, nullptr);
    QString out;
    ASSERT_TRUE(runPython(QString::fromLatin1(kTargetWriter), out, {dir.filePath("target.pmp")})) << out.toStdString();

    const QString sphere = dir.filePath("s1_LH_SPHERE.srf"), ssm = dir.filePath("s1_LH_SPHERE_LORES.ssm");
    const QString smp = dir.filePath("s1_LH_RECOSM_LORES_SPH_CURVATURE.smp");
    const QString aligned = dir.filePath("S1_LH_RECOSM_LORES_SPH_ALIGNED.srf");
    const QString alignedSsm = dir.filePath("S1_LH_RECOSM_LORES_SPH_ALIGNED_LORES.ssm");
    const QString uncorrected = dir.filePath("uncorrected.srf");
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<CortexBasedAlignmentDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("CortexBasedAlignmentDlg"));
        d->LowResolutionOp->click();
        d->m_NrOfToSphereMorphingSteps->setValue(60);
        d->MorphToSphereBtn->click();
        QString why;
        EXPECT_TRUE(writeSrfFile(uncorrected, *view->scene().current(), why)) << why.toStdString();
        // Past the 60 iterations of the first pause, so that the length term acts.
        d->m_NrOfSphereDistortionCorrectionSteps->setValue(200);
        feedback.fileAnswers = {sphere};
        d->CorrectDistortionBtn->click();
        d->tabCbAlignment->setCurrentIndex(2);
        EXPECT_EQ(d->cortexSphereFileName, sphere);
        feedback.fileAnswers = {ssm};
        d->MapSphereToSphereBtn->click();
        feedback.fileAnswers = {hemisphere};
        d->BrowseMeshForVertexSettingBtn->click();
        d->SetSphereToMeshBtn->click();
        feedback.fileAnswers = {smp};
        d->SphereCurvatureBtn->click();
        // The target, then a low-resolution standard sphere carrying the source maps.
        d->tabCbAlignment->setCurrentIndex(3);
        feedback.fileAnswers = {dir.filePath("target.pmp")};
        d->LoadTargetCurvaturePMPBtn->click();
        EXPECT_EQ(d->m_TargetPMPCbBx->count(), 4);
        feedback.fileAnswers = {};
        d->CreateStandardSphereBtn->click();
        d->tabCbAlignment->setCurrentIndex(4);
        feedback.fileAnswers = {smp};
        d->LoadSourceCurvatureSMPBtn->click();
        d->m_NrOfAlignmentSteps->setValue(20);
        d->AlignCurvatureBtn->click();
        feedback.fileAnswers = {aligned, alignedSsm};
        d->SaveMeshAfterPairAlignBtn->click();
        d->QuitBtn->click();
    });
    view->slotCortexBasedAlignmentDlg();
    ASSERT_TRUE(dialog.ran());
    for (const auto& m : feedback.messages)
        if (m.kind != MessageKind::Info || m.text.startsWith("ERROR"))
            ADD_FAILURE() << m.text.toStdString();

    const QStringList files{sphere, ssm, dir.filePath("s1_LH_RECOSM_LORES_SPH.srf"), smp, aligned, alignedSsm};
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    const std::vector<std::vector<double>> lines = referenceLines(QString::fromLatin1(kFileReader), files);
    const std::vector<std::vector<double>> expected = {
        {642, 1280}, {10242, 642}, {10242, 20480}, {10242, 4}, {10242, 20480}, {10242, 10242}};
    EXPECT_EQ(lines, expected);

    // Distortion (percent) and folded triangles of the sphere before and after
    // the correction, against the edge lengths of the folded hemisphere.
    const std::vector<double> measured = referenceNumbers(QString::fromLatin1(kDistortion), {hemisphere, uncorrected, sphere});
    ASSERT_EQ(measured.size(), 4u);
    EXPECT_LT(measured[2], measured[0]) << "distortion before " << measured[0] << ", after " << measured[2];
    EXPECT_LE(measured[3], measured[1]) << "folded triangles before " << measured[1] << ", after " << measured[3];
    // The last figure the log gives is that of the sphere kept and saved (the
    // smoothing after the correction logs its own).
    double logged = -1;
    for (const QString& line : feedback.logLines)
        if (line.startsWith(QStringLiteral("// Linear distortion: ")))
            logged = line.mid(22).toDouble();
    EXPECT_NEAR(logged, measured[2], 0.006);
}

// "&Morph" on a torus in the window: refused, saying why, and the mesh is
// kept as it was (not centred either).
TEST_F(CortexAlignmentGlTest, MorphRefusesATorusAndKeepsIt)
{
    QDir::setCurrent(dir.path());
    const QString file = dir.filePath("torus.srf");
    ASSERT_TRUE(openSphereOverVolume(*window, dir.path(), file, 3, 10, [](SurfaceMesh& m) {
        std::vector<std::array<float, 3>> v;
        std::vector<std::array<int, 3>> t;
        appendTorus(v, t, {12, 15, 17}, 8, 3);
        m = meshFrom(v, t);
    }));
    auto* window3D = qobject_cast<MDIWindowOpenGL*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(window3D, nullptr);
    CXZNOpenGLView* view = openGLViewOf(window3D->glView);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->scene().current(), nullptr);
    const SurfaceMesh before = copyOfGeometry(*view->scene().current());
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<CortexBasedAlignmentDlg*>(w);
        ASSERT_NE(d, nullptr);
        d->m_NrOfToSphereMorphingSteps->setValue(20);
        d->MorphToSphereBtn->click();
        d->QuitBtn->click();
    });
    view->slotCortexBasedAlignmentDlg();
    ASSERT_TRUE(dialog.ran());
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Euler characteristic is 0")))
        << feedback.lastMessageText().toStdString();
    const SurfaceMesh& after = *view->scene().current();
    EXPECT_EQ(after.vertexX, before.vertexX);
    EXPECT_EQ(after.vertexY, before.vertexY);
    EXPECT_EQ(after.vertexZ, before.vertexZ);
}
