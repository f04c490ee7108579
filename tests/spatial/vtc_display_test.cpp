// One VTC volume shown as the secondary volume: the window and bytes against
// numpy, the renormalised trilinear spreading, clamped volume numbers, data
// read on demand and a linked file that will not open.

#include "spatial/vtc_display.h"
#include "spatial/vtc_file.h"
#include "spatial_test_support.h"

#include <QFileInfo>

class VtcDisplay : public SpatialDocumentTest {
protected:
    // A VTC of resolution r in memory on a 40 x 36 x 30 grid, value of (t, y, z, x) from a pattern.
    void link(CerebrixZnDoc& doc, int r, bool writeFile)
    {
        makeVolume(doc, 40, 36, 30);
        doc.VTCResolution = r;
        doc.VTCXStart = 3;   // the document's X is the VTC's Y
        doc.VTCXEnd = 3 + 8 * r;
        doc.VTCYStart = 2;
        doc.VTCYEnd = 2 + 6 * r;
        doc.VTCZStart = 4;
        doc.VTCZEnd = 4 + 5 * r;
        doc.VTCNrOfVolumes = 3;
        doc.VTCData.resize(size_t(3) * 8 * 6 * 5);
        for (size_t i = 0; i < doc.VTCData.size(); ++i)
            doc.VTCData[i] = std::uint16_t(std::int16_t(((i * 37) % 900) + (i % 3 == 1 ? 0 : 80) - 40));
        if (writeFile) {
            VtcFileRecord f;
            f.SourceFile = QStringLiteral("run.fmr");
            f.NrOfVolumes = 3;
            f.Resolution = r;
            f.YStart = doc.VTCXStart;
            f.YEnd = doc.VTCXEnd;
            f.ZStart = doc.VTCYStart;
            f.ZEnd = doc.VTCYEnd;
            f.XStart = doc.VTCZStart;
            f.XEnd = doc.VTCZEnd;
            f.Data = doc.VTCData;
            QString why;
            ASSERT_TRUE(writeVtcFile(path("run.vtc"), f, why));
            doc.LinkedVTCFile = path("run.vtc");
            doc.VTCHeaderSize = int(vtcHeaderSize(f));
            doc.VTCLinked = true;
            doc.VTCData.clear();
        }
    }
};

TEST_F(VtcDisplay, VolumeBytesMatchTheNumpyWindowAtResolutionOne)
{
    CerebrixZnDoc doc;
    link(doc, 1, false);
    ASSERT_TRUE(writeRawFile(path("vtc.raw"), doc.VTCData));
    doc.showVolumeOfVTC(7, false);   // beyond the last: the last volume
    EXPECT_EQ(doc.SecondaryVMRName, "EPI.vmr");
    EXPECT_TRUE(doc.ShowSecondaryVMR);
    EXPECT_EQ(doc.SecondaryBlendMode, 0);
    const char* script = R"(
import sys, numpy as np
d = np.fromfile(sys.argv[1], dtype='<i2').reshape(5, 6, 8, 3)[..., 2]   # [x, z, y] of volume 2
v = d.ravel().astype(np.float64)
x = v[v >= 100]
n = len(x) + 1
mean = x.sum() / n; spread = np.sqrt((x * x).sum() / n - mean * mean) * 2
lo, hi = int(np.trunc(mean)) - int(np.trunc(spread)), int(np.trunc(mean)) + int(np.trunc(spread))
grid = np.zeros((30, 36, 40), int)
b = np.trunc(np.clip((d - lo) / (hi - lo) * 215, 0, 215)) + 10
grid[4:9, 2:8, 3:11] = b
print(lo, hi); print(*grid.ravel())
)";
    const auto ref = referenceLines(QString::fromLatin1(script), {path("vtc.raw")});
    ASSERT_EQ(ref.size(), 2u);
    ASSERT_EQ(ref[1].size(), doc.SecondaryVMRData.size());
    for (size_t i = 0; i < ref[1].size(); ++i)
        ASSERT_EQ(doc.SecondaryVMRData[i], ref[1][i]) << i;
}

TEST_F(VtcDisplay, InterpolationRenormalisesOverTheNonZeroCorners)
{
    // One axis: functional voxel 0 holds 0, voxel 1 holds 300; window 0..300.
    for (int r : {2, 3}) {
        const VtcBox box{0, 3 * r, 0, r, 0, r, r};
        const std::int16_t values[3] = {0, 300, 300};
        std::vector<unsigned char> grid(size_t(40) * 40 * 40, 0);
        upmixVtcVolume(values, box, 0, 300, true, {40, 40, 40}, grid.data());
        if (r == 2)
            EXPECT_EQ(grid[1], 10) << "midway (w0 0.5) takes 0";
        else
            EXPECT_EQ(grid[2], 225) << "a third from the 300 voxel (w0 1/3) takes 300";
        upmixVtcVolume(values, box, 0, 300, false, {40, 40, 40}, grid.data());
        EXPECT_EQ(grid[size_t(r) / 2 + 1 - (r == 3 ? 1 : 0)], r == 2 ? 225 : 10);
    }
    // A window without width: 225 above it, 10 elsewhere.
    EXPECT_EQ(vtcDisplayByte(1.0f, 0, 0), 225);
    EXPECT_EQ(vtcDisplayByte(0.0f, 0, 0), 10);
    EXPECT_EQ(vtcDisplayByte(-5.0f, 0, 0), 10);
    EXPECT_EQ(vtcVolumeWindow({5, 20, 99}, 100, 2.0f).high, 0);
}

TEST_F(VtcDisplay, OnDemandReadingAndAMissingLinkedFile)
{
    CerebrixZnDoc inMemory, onDemand;
    link(inMemory, 3, false);
    link(onDemand, 3, true);
    inMemory.showVolumeOfVTC(-4, true);   // before the first: the first volume
    onDemand.showVolumeOfVTC(0, true);
    EXPECT_TRUE(onDemand.SecondaryVMRData == inMemory.SecondaryVMRData);
    EXPECT_GT(std::count(onDemand.SecondaryVMRData.begin(), onDemand.SecondaryVMRData.end(), 0),
              0);   // outside the box
    ASSERT_TRUE(QFile::remove(path("run.vtc")));
    rec.clear();
    EXPECT_FALSE(onDemand.createByteVolumeVTC(1, false));
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path("run.vtc")));
    EXPECT_TRUE(onDemand.VTCLinked);   // the link stays for a later try

    CerebrixZnDoc none;
    rec.clear();
    none.showVolumeOfVTC(0, false);
    EXPECT_EQ(rec.lastMessageText(), "INFO: Operation can not be performed, no VTC/VDW data available.");
    EXPECT_TRUE(none.SecondaryVMRData.empty());
}
