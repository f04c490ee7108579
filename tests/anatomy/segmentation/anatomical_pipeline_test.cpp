// From a real head to a border ready for surface reconstruction: nibabel's
// anatomical.nii written as a VMR, resampled to 1 mm iso-voxels, its bright
// matter grown from a seed, holes filled, the largest component kept and the
// border prepared; the saved file reads back with the same voxels.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// A version 3 VMR (little-endian layout) of anatomical.nii's voxels scaled to
// 0..225, with its 2 mm voxel size marked as verified.
const char* const kWriter = R"(
import sys, numpy as np, nibabel as nb, os
path = os.path.join(os.path.dirname(nb.__file__), 'tests', 'data', 'anatomical.nii')
img = nb.load(path)
a = np.asarray(img.dataobj).astype(np.float64)
a = np.clip(a / np.percentile(a, 99.5) * 225.0, 0, 225).astype(np.uint8)
nx, ny, nz = a.shape
sx, sy, sz = [float(v) for v in img.header.get_zooms()[:3]]
def i16(*v): return np.array(v, dtype='<i2').tobytes()
def i32(*v): return np.array(v, dtype='<i4').tobytes()
def f32(*v): return np.array(v, dtype='<f4').tobytes()
position = (i32(1, 2) + f32(-10.5, 20.25, 30.0, -11.5, 21.25, 31.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0)
            + i32(256, 192) + f32(256.0, 192.0, 1.5, 0.25))
data = (i16(3, nx, ny, nz) + np.ascontiguousarray(a.transpose(2, 1, 0)).tobytes() + i16(0, 0, 0, 256)
        + position + i32(0) + bytes([0]) + f32(sx, sy, sz) + bytes([1, 0]) + i32(0, 0, 0))
open(sys.argv[1], 'wb').write(data)
print(nx, ny, nz)
)";

TEST(AnatomicalPipeline, HeadToPreparedBorder)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    const QString source = dir.filePath("anatomical.vmr"), iso = dir.filePath("anatomical_ISO.vmr");
    QString out;
    ASSERT_TRUE(runPython(kWriter, out, {source})) << out.toStdString();
    RecordingFeedback feedback;

    CerebrixZnDoc head;
    ASSERT_TRUE(head.readVMR(source, false, true)) << feedback.lastMessageText().toStdString();
    ASSERT_TRUE(head.VoxelResolutionVerified);
    ASSERT_TRUE(head.transformToIsoVoxel(1, iso)) << feedback.lastMessageText().toStdString();

    CerebrixZnDoc doc;
    ASSERT_TRUE(doc.readVMR(iso)) << feedback.lastMessageText().toStdString();
    const int nx = doc.ResolutionX, ny = doc.ResolutionY, nz = doc.DimZ;
    ASSERT_GT(doc.countMarkedVoxels(1, 225), 2 * 33 * 41 * 25);   // about 8 times the 2 mm voxels

    // The bright matter: the top sixth of the head's intensities; the seed is
    // the first voxel whose whole 3x3x3 block lies in that range.
    std::vector<int> histogram(226, 0);
    for (unsigned char v : doc.VMRData)
        if (v >= 20 && v <= 225)
            ++histogram[v];
    const int head_voxels = std::accumulate(histogram.begin(), histogram.end(), 0);
    int low = 225;
    for (int sum = 0; low > 20 && sum < head_voxels / 6; --low)
        sum += histogram[size_t(low)];
    auto at = [&](int x, int y, int z) { return doc.VMRData[(size_t(z) * ny + y) * nx + x]; };
    bool found = false;
    for (int z = 1; z < nz - 1 && !found; ++z)
        for (int y = 1; y < ny - 1 && !found; ++y)
            for (int x = 1; x < nx - 1 && !found; ++x) {
                bool all = true;
                for (int d = 0; d < 27 && all; ++d)
                    all = at(x + d % 3 - 1, y + (d / 3) % 3 - 1, z + d / 9 - 1) >= low;
                if (all) {
                    doc.CrossX = float(x), doc.CrossY = float(y), doc.CrossZ = float(z);
                    found = true;
                }
            }
    ASSERT_TRUE(found);

    const int grown = doc.growRegion(240, low, 225, 0, nx - 1, 0, ny - 1, 0, nz - 1, nullptr, 0);
    ASSERT_GT(grown, 27);
    doc.fillHolesInSegmentedVMR(240);
    const int filled = doc.countMarkedVoxels(240, 240);
    EXPECT_GE(filled, grown);
    const int kept = doc.labelLargestComponentInVMR(doc.VMRData.data(), 240, nx, ny, nz);
    EXPECT_EQ(kept, filled);   // one component was grown
    doc.prepareBorderReconstruction(240, 100, 255, 0, nx - 1, 0, ny - 1, 0, nz - 1);
    EXPECT_TRUE(feedback.statusTexts.last().startsWith("NrOfIterations: "));
    const int border = doc.countMarkedVoxels(235, 235);
    EXPECT_GT(border, 0);
    EXPECT_EQ(doc.countMarkedVoxels(1, 234) + doc.countMarkedVoxels(236, 239) + doc.countMarkedVoxels(241, 255), 0);

    doc.FileName = iso;
    ASSERT_EQ(doc.saveVMRFile(), 1) << feedback.lastMessageText().toStdString();
    CerebrixZnDoc again;
    ASSERT_TRUE(again.readVMR(iso));
    EXPECT_EQ(again.VMRData, doc.VMRData);
}

} // namespace
