// From a real head to a border ready for surface reconstruction: nibabel's
// anatomical.nii written as a VMR, resampled to 1 mm iso-voxels, its bright
// matter grown from a seed, holes filled, the largest component kept and the
// border prepared; the saved file reads back with the same voxels and opens
// in the slice view with its border in label colour.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "views/slice/cerebrix_zn_view.h"
#include "views/slice/document_overlays.h"
#include "views/slice/three_plane_render.h"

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

class AnatomicalPipeline : public MainWindowSuite
{
protected:
    // Pixels of the active slice view, with the cross on (x, y, z), in the colour of value.
    int pixelsInColourOf(int value, int x, int y, int z)
    {
        auto* w = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
        if (!w)
            return -1;
        CerebrixZnDoc* doc = w->document();
        doc->CrossX = float(x), doc->CrossY = float(y), doc->CrossZ = float(z);
        w->view->resize(QSize(800, 800));
        w->view->slotDocumentChangedUpdate();
        int r = 0, g = 0, b = 0;
        vmrColor(installDocumentColourTables(*doc), value, false, r, g, b);
        const QImage shot = w->view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int j = 0; j < shot.height(); ++j)
            for (int i = 0; i < shot.width(); ++i)
                n += shot.pixel(i, j) == qRgb(r, g, b) ? 1 : 0;
        return n;
    }
};

TEST_F(AnatomicalPipeline, HeadToPreparedBorder)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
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

    // In the slice view: the border shows in the label colour of 235, which
    // the unsegmented iso-voxel head does not hold.
    size_t first = 0;
    while (doc.VMRData[first] != 235)
        ++first;
    const int bx = int(first % size_t(nx)), by = int(first / size_t(nx) % size_t(ny)), bz = int(first / (size_t(nx) * ny));
    ASSERT_NE(window->openFile(iso, false), nullptr);
    EXPECT_GT(pixelsInColourOf(235, bx, by, bz), 0);
    ASSERT_TRUE(head.transformToIsoVoxel(1, dir.filePath("plain_ISO.vmr")));
    ASSERT_NE(window->openFile(dir.filePath("plain_ISO.vmr"), false), nullptr);
    EXPECT_EQ(pixelsInColourOf(235, bx, by, bz), 0);
}

} // namespace
