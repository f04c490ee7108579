// The engine bound to an anatomical document: the exchange of start values
// and fits, and the VMR-VMR alignment end to end on nibabel's anatomical.nii
// at 1 mm framed as a 256^3 VMR and a copy moved by a known rigid transform;
// a cancelled run leaves the document as it was.

#include "registration/registration_engine.h"
#include "registration/registration_host.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/spatial_hooks.h"
#include "tests/registration/registration_test_files.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Follows one exchange between host and document: read the start values, save them, show a fit
// over them, restore. The document's angles are degrees and enter the fit as radians with the sign
// turned: 10 degrees become -0.1745.
TEST(RegistrationDocument, StartValuesAndShownFits)
{
    CerebrixZnDoc doc;
    doc.translationX = 1.5f;
    doc.translationY = -2.0f;
    doc.translationZ = 0.25f;
    doc.rotationX = 10.0f;
    DocumentRegistrationHost host(&doc);
    fitRec fit;
    host.takeStartFit(&fit);
    EXPECT_DOUBLE_EQ(fit.phi, -0.17453292519943295);
    EXPECT_EQ(fit.dx[0], 1.5);
    EXPECT_NEAR(fit.a[1][2], std::sin(10.0 * M_PI / 180.0), 1e-7);  // transposed Rx
    // Must come before showFit, which overwrites the very values that restoreTransformation brings
    // back.
    host.saveTransformation();
    int redraws = 0;
    // Counts only calls made for this document. The lambda holds references to locals, so the
    // global hook has to be reset before the test returns.
    g_SpatialHooks.redrawView = [&](CerebrixZnDoc* d) { redraws += d == &doc; };
    fitRec shown;
    shown.dx[0] = 6.0;
    host.showFit(shown);
    EXPECT_EQ(doc.translationX, 6.0f);
    EXPECT_EQ(doc.rotationX, 0.0f);
    // The shift enters the matrix with its own sign here, whereas the finished alignment in the
    // next test is read with the sign turned.
    EXPECT_TRUE(doc.trfMatrix == ([] {
        C3dMatrix m;
        m(0, 3) = 6.0f;
        return m;
    }()));
    host.restoreTransformation();
    EXPECT_EQ(doc.translationX, 1.5f);
    EXPECT_EQ(doc.rotationX, 10.0f);
    // The document's matrix was never built from its start values, so restoring means identity
    // here.
    EXPECT_TRUE(doc.trfMatrix.isIdentity());
    // One redraw for showFit and one for the restore.
    EXPECT_EQ(redraws, 2);
    resetSpatialHooks();
}

TEST(RegistrationDocument, VMRVMRAlignmentRecoversAMovedHead)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "nibabel");
    RecordingFeedback rec;
    QTemporaryDir dir;
    // Writes both volumes and prints the expected matrix row by row, then the shift.
    // affine_transform looks up moved(q) = t(M q + c) in z, y, x order, so P reverses the axes on
    // both sides of M. The rotation centre is (256 - 1) / 2 = 127.5. Cubic interpolation can
    // overshoot, hence the clip to 0..225 before the cast to bytes, which could otherwise wrap.
    const auto truth = referenceNumbers(R"(
import sys, os, numpy as np, nibabel, scipy.ndimage as nd
from scipy.spatial.transform import Rotation
path = os.path.join(os.path.dirname(nibabel.__file__), 'tests', 'data', 'anatomical.nii')
a = np.asanyarray(nibabel.load(path).dataobj).astype(float)
a = nd.zoom(a, 2, order=1)                     # 2 mm to 1 mm
a = 1 + np.floor(a / a.max() * 224 + 0.5)
v = np.zeros((256, 256, 256))
s = [(256 - n) // 2 for n in a.shape]
v[s[0]:s[0] + a.shape[0], s[1]:s[1] + a.shape[1], s[2]:s[2] + a.shape[2]] = a
t = np.ascontiguousarray(v.transpose(2, 1, 0))   # [z, y, x], x fastest
R = Rotation.from_euler('xyz', [3, -2, 4], degrees=True).as_matrix()
o = np.full(3, 127.5)
M = R; c = o - M @ o - M @ np.array([2.5, -1.5, 1.0])
P = np.eye(3)[::-1]
moved = nd.affine_transform(t, P @ M @ P, P @ c, order=3, mode='constant')
np.clip(np.floor(t + 0.5), 0, 225).astype(np.uint8).tofile(sys.argv[1] + '/target')
np.clip(np.floor(moved + 0.5), 0, 225).astype(np.uint8).tofile(sys.argv[1] + '/source')
A = np.linalg.inv(M)
print(*A.ravel(), *(o - A @ o + A @ c))
)",
                                        {dir.path()});
    ASSERT_EQ(truth.size(), 12u);
    auto load = [&](const char* name) { return readRawBytes(dir.filePath(name)); };
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.VMRData = load("source");
    doc.SecondaryVMRData = load("target");
    doc.SecondaryDimZ = 256;
    ASSERT_EQ(doc.VMRData.size(), size_t(1) << 24);
    installRegistrationEngine();

    // A cancelled run keeps the document's values.
    doc.translationX = 0.5f;
    // A matrix other than identity tells a true restore from a mere reset.
    doc.trfMatrix.Translate(0.5f, 0.0f, 0.0f);
    const C3dMatrix before = doc.trfMatrix;
    rec.cancelProgressAfter = 12;
    EXPECT_FALSE(doc.alignVMR2VMR());
    EXPECT_EQ(doc.translationX, 0.5f);
    EXPECT_TRUE(doc.trfMatrix == before);
    // Switches the cancelling off again, or the second run would stop as well.
    rec.cancelProgressAfter = -1;

    // The document's values are the start of the fit, so the leftovers of the cancelled run are
    // cleared first.
    doc.translationX = 0.0f;
    doc.trfMatrix = C3dMatrix();
    ASSERT_TRUE(doc.alignVMR2VMR());
    // The TRF holds the fit's matrix and the negated shift.
    double worst = 0.0;
    for (int k = 0; k < 9; ++k)
        worst = std::max(worst, std::fabs(double(doc.trfMatrix(k / 3, k % 3)) - truth[size_t(k)]));
    // For small angles a matrix entry is off by about the angle error in radians, so 0.1 degrees
    // allows about 0.00175.
    EXPECT_LT(worst, 0.1 * M_PI / 180.0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(-double(doc.trfMatrix(k, 3)), truth[size_t(9 + k)], 0.1) << k;
    resetSpatialHooks();
}
