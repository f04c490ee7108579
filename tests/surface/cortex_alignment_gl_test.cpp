// One pass of cortex-based alignment in a real 3D window under xvfb, in low
// resolution: a rippled hemisphere is morphed to a sphere, corrected, sampled
// by the standard sphere, set onto the folded mesh, given its four curvature
// maps, aligned to a target PMP and saved with its mapping; Python reads
// every file written.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/dialogs/cortex_based_alignment_dlg.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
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
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<CortexBasedAlignmentDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("CortexBasedAlignmentDlg"));
        d->LowResolutionOp->click();
        d->m_NrOfToSphereMorphingSteps->setValue(60);
        d->MorphToSphereBtn->click();
        d->m_NrOfSphereDistortionCorrectionSteps->setValue(30);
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
}
