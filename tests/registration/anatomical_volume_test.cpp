// A 256^3 anatomical volume made from nibabel's anatomical.nii goes through the
// cubic prefilter, one cubic pyramid level and the head mask; scipy does the
// same: spline_filter, correlate1d with the reduce filter and a Gaussian with
// a two-class Lloyd split.

#include "registration/bspline.h"
#include "registration/masks.h"
#include "registration/pyramid.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// True only if the file opened and took all the bytes. The file is closed on return, so a script
// started afterwards reads it complete.
bool writeRaw(const QString& name, const void* data, qint64 size)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), size) == size;
}

} // namespace

TEST(RegistrationAnatomicalVolume, PrefilterReduceAndMaskMatchScipy)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    QTemporaryDir dir;
    const QString vmrName = dir.filePath("head.vmr.raw");
    // Scales the head to 256 voxels per axis and to grey values from 0 to 225, and writes it with
    // x running fastest. It prints 0 if the sample data are not installed, which skips the test,
    // and 1 after writing. No number at all means that the script itself failed.
    const auto made = referenceNumbers(R"(
import sys, os, numpy as np, nibabel
from scipy import ndimage
path = os.path.join(os.path.dirname(nibabel.__file__), 'tests', 'data', 'anatomical.nii')
if not os.path.exists(path):
    print(0); sys.exit()
a = np.asanyarray(nibabel.load(path).dataobj).astype(float)
a = ndimage.zoom(a, [256 / s for s in a.shape], order=1)[:256, :256, :256]
a = np.clip(np.floor(a / a.max() * 225 + 0.5), 0, 225).astype(np.uint8)
np.ascontiguousarray(a.transpose(2, 1, 0)).tofile(sys.argv[1])   # x fastest
print(1)
)",
                                       {vmrName});
    ASSERT_EQ(made.size(), 1u);
    if (made[0] == 0)
        GTEST_SKIP() << "nibabel's anatomical.nii is missing";
    QFile f(vmrName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 256 * 256 * 256);
    // QByteArray hands out plain char, which may be signed. Conversion to unsigned char restores
    // the grey value: a byte read as -56 becomes 200 again.
    const std::vector<unsigned char> vmr(bytes.begin(), bytes.end());
    RecordingFeedback rec;
    const int n = 256;

    std::vector<double> coeff(vmr.begin(), vmr.end());
    // Source and target are the same buffer, so the in-place path is what gets compared with scipy
    // here.
    ASSERT_EQ(directBsplineMirror(coeff.data(), coeff.data(), n, n, n, 3), 0);
    // Written as raw doubles, which is what numpy's fromfile reads when it is given no type.
    ASSERT_TRUE(writeRaw(dir.filePath("coeff.raw"), coeff.data(), qint64(coeff.size() * sizeof(double))));
    // The pyramid call fills in these pointers, and they go to freePyramidLevels once level 1 is
    // on disk.
    unsigned char* levels[2] = {};
    long xs[2], ys[2], zs[2];
    ASSERT_EQ(pyramid(vmr.data(), 2, levels, xs, ys, zs, n, n, n, 1, 2), 0);
    ASSERT_TRUE(writeRaw(dir.filePath("level1.raw"), levels[1], xs[1] * ys[1] * zs[1]));
    freePyramidLevels(levels, 2);
    std::vector<unsigned char> mask(vmr.size());
    // The cast only satisfies the parameter type. The vector is const, so this call relies on the
    // function not writing to its input.
    ASSERT_EQ(maskFromData(const_cast<unsigned char*>(vmr.data()), mask.data(), n, n, n, 2.0, 2.0, 2.0, 2, nullptr,
                           nullptr),
              0);
    ASSERT_TRUE(writeRaw(dir.filePath("mask.raw"), mask.data(), qint64(mask.size())));
    EXPECT_TRUE(rec.messages.empty());

    // Three print lines give five numbers: the largest coefficient difference, the largest grey
    // difference at level 1 with the share of voxels that differ, then the share of differing mask
    // voxels with the share inside the mask. The reduce filter is given as one half of 20 values
    // and mirrored to 39 taps. As the level is stored in bytes, the script rounds and clips after
    // each axis.
    const auto ref = referenceNumbers(R"(
import sys, os, numpy as np
from scipy import ndimage
d = sys.argv[1]
v = np.fromfile(os.path.join(d, 'head.vmr.raw'), dtype=np.uint8).reshape(256, 256, 256)
c = np.fromfile(os.path.join(d, 'coeff.raw')).reshape(256, 256, 256)
ref = ndimage.spline_filter(v.astype(float), order=3, mode='mirror')
print(np.abs(c - ref).max())
g = np.array([0.596797, 0.313287, -0.0827691, -0.0921993, 0.0540288, 0.0436996, -0.0302508, -0.0225552,
              0.0162251, 0.0118738, -0.00861788, -0.00627964, 0.00456713, 0.00332464, -0.00241916,
              -0.00176059, 0.00128128, 0.000932349, -0.000678643, -0.000493682], np.float32)
k = np.concatenate([g[:0:-1], g])
a = v.astype(np.float32)
for axis in (2, 1, 0):
    a = ndimage.correlate1d(a, k, axis=axis, mode='mirror')
    a = np.take(a, np.arange(0, a.shape[axis], 2), axis=axis)
    a = np.clip(np.floor(a.astype(float) + 0.5), 0, 225).astype(np.float32)
lv = np.fromfile(os.path.join(d, 'level1.raw'), dtype=np.uint8).reshape(128, 128, 128).astype(float)
diff = np.abs(lv - a)
print(diff.max(), (diff > 0).mean())
s = np.clip(np.floor(ndimage.gaussian_filter(v.astype(float), 2.0, mode='mirror') + 0.5), 0, 225)
grey, counts = np.unique(s, return_counts=True)
centres = np.array([grey.min(), grey.max()], float)
for it in range(200):
    cut = centres.mean()
    lo, hi = grey < cut, grey >= cut
    new = np.array([np.average(grey[lo], weights=counts[lo]), np.average(grey[hi], weights=counts[hi])])
    if np.allclose(new, centres): break
    centres = new
m = (s >= centres.mean()).astype(np.uint8)
ours = np.fromfile(os.path.join(d, 'mask.raw'), dtype=np.uint8).reshape(256, 256, 256)
print((ours != m).mean(), m.mean())
)",
                                      {dir.path()});
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_LT(ref[0], 1e-4);  // start sums cut at 1.2e-7 of a 0..225 line
    EXPECT_LE(ref[1], 1.0);   // single-precision sums may round the other way at a half
    // Of the 128^3 voxels in level 1 this lets about 200 differ by one grey value.
    EXPECT_LT(ref[2], 1e-4);
    EXPECT_LT(ref[3], 0.005); // recursive against sampled Gaussian, near the cut only
    // Two masks that are both empty or both full would agree perfectly, so the share of the head
    // is bounded from both sides.
    EXPECT_GT(ref[4], 0.1);   // the head is a real part of the volume
    EXPECT_LT(ref[4], 0.9);
}
