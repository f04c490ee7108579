// A VMR from a nibabel-written ANALYZE volume of 256 x 256 x 200 that says
// it is an older export of the program, with the axis adjustment: columns
// become slices, slices rows (centred: rows 0..27 and 228..255 stay 0), rows
// columns; nibabel's pixdim gives the voxel size. Requests the adjustment can
// not serve (not 256 x 256, over 256 slices) are refused with their sizes
// named. Other pairs come in by their own axes, the adjustment asked or not.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "import/import_globals.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

const char* kScript = R"(
import os, sys, warnings
import numpy as np
import nibabel as nib
warnings.simplefilter("ignore")
a = lambda n: np.arange(n, dtype=np.int32)
data = ((a(256)[:, None, None] + 3 * a(256)[None, :, None] + 7 * a(200)[None, None, :]) % 30000).astype(np.int16)
hdr = nib.AnalyzeHeader()
hdr.set_data_dtype(np.int16)
hdr.set_data_shape(data.shape)
hdr.set_zooms((1.0, 1.25, 1.5))
# What an older export of the program wrote: its name and the repetition time in funused3.
hdr["descrip"] = b"Created by Cerebrix ZN"
hdr["funused3"] = 2000.0
nib.save(nib.AnalyzeImage(data, None, hdr), os.path.join(sys.argv[1], "anat.img"))
tall = np.zeros((256, 256, 257), dtype=np.int16)
hdr.set_data_shape(tall.shape)
nib.save(nib.AnalyzeImage(tall, None, hdr), os.path.join(sys.argv[1], "tall.img"))
# Signed 16-bit values with negatives (ANALYZE's short), and unsigned ones
# past 32767 in a NIfTI-1 pair (code 512); the volumes a VMR must hold, z, y, x.
rng = np.random.default_rng(5)
# Each expected as nibabel places it, turned into the program's axes
# (posterior, inferior, left), x fastest.
def expected(img, values, name):
    turn = nib.orientations.ornt_transform(nib.io_orientation(img.affine), nib.orientations.axcodes2ornt("PIL"))
    turned = nib.orientations.apply_orientation(values, turn)
    turned.ravel(order="F").astype("<u2").tofile(os.path.join(sys.argv[1], name + ".expected"))
signed = rng.integers(-3000, 3000, size=(16, 12, 5)).astype(np.int16)
hdr = nib.AnalyzeHeader()
hdr.set_data_dtype(np.int16)
hdr.set_data_shape(signed.shape)
nib.save(nib.AnalyzeImage(signed, None, hdr), os.path.join(sys.argv[1], "signed.img"))
expected(nib.load(os.path.join(sys.argv[1], "signed.hdr")), np.maximum(signed, 0), "signed")
unsigned = rng.integers(0, 65536, size=(16, 12, 5)).astype(np.uint16)
nib.save(nib.Nifti1Pair(unsigned, np.eye(4)), os.path.join(sys.argv[1], "unsigned.img"))
assert nib.load(os.path.join(sys.argv[1], "unsigned.hdr")).header["datatype"] == 512
expected(nib.load(os.path.join(sys.argv[1], "unsigned.hdr")), unsigned, "unsigned")
print((signed < 0).sum(), (unsigned > 32767).sum())
)";

int sourceValue(int x, int y, int z)
{
    return (x + 3 * y + 7 * z) % 30000;
}

// A VMR from folder/name.hdr with the axes adjusted, as `slices` images of columns x rows.
void requestAdjustedVmr(CerebrixZnDoc& doc, const QString& folder, const char* name, int slices, int columns, int rows)
{
    doc.createVMR = true;
    doc.createSourceFormat = QStringLiteral("ANALYZE");
    doc.createSourceFolder = folder;
    doc.createFirstSourceFile = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".hdr");
    doc.createTargetFolder = folder;
    doc.createNrOfSlices = slices;
    doc.createImageColumns = columns;
    doc.createImageRows = rows;
    doc.createBytesPerPixel = 2;
    doc.createInvertAnalyze = true;
}

// Requests the adjustment refuses: slices not 256 x 256, or more than 256 of them.
struct RefusedAdjustment
{
    const char* file;
    int slices, columns, rows;
};
constexpr RefusedAdjustment kRefusedAdjustments[] = {
    {"anat", 10, 128, 128},
    {"anat", 200, 256, 128},
    {"anat", 200, 128, 256},
    {"tall", 257, 256, 256},
};

TEST(AnalyzeCreation, AdjustedAxesCentreTheSlicesInA256Cube)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(kScript), out, {dir.path()})) << out.toStdString();
    const QString cwd = QDir::currentPath();
    resetImportGlobals();
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    requestAdjustedVmr(doc, dir.path(), "anat", 200, 256, 256);
    const bool ok = doc.createProject(false);
    QDir::setCurrent(cwd);
    ASSERT_TRUE(ok) << rec.lastMessageText().toStdString();
    ASSERT_EQ(doc.DimZ, 256);
    ASSERT_EQ(doc.V16Data.size(), size_t(256) * 256 * 256);
    EXPECT_EQ(doc.VMRData.size(), size_t(256) * 256 * 256);
    EXPECT_TRUE(doc.V16Modified) << "the 16-bit volume is asked about and saved with the VMR";
    EXPECT_FALSE(doc.modifiedDataText().isEmpty());
    const int d = (256 - 200) / 2;
    // New voxel (column k, row j, slice i) holds source (255 - i, 255 - k, 199 - (j - d)):
    // the loader turns each image by 180 degrees and the slices run backwards.
    for (int i : {0, 17, 255})
        for (int j : {0, 27, 28, 100, 227, 228, 255})
            for (int k : {0, 5, 255}) {
                const int got = doc.V16Data[(size_t(i) * 256 + j) * 256 + k];
                const int want = j < d || j >= d + 200 ? 0 : sourceValue(255 - i, 255 - k, 199 - (j - d));
                EXPECT_EQ(got, want) << i << " " << j << " " << k;
            }
    EXPECT_TRUE(doc.VoxelResolutionVerified);
    EXPECT_FLOAT_EQ(doc.VoxelSizeY, 1.25f);
    EXPECT_FLOAT_EQ(doc.VoxelSizeZ, 1.5f);
    EXPECT_FLOAT_EQ(doc.CrossX, 128.0f);

    // Slices of another size, or too many, can not be adjusted: the message names them.
    for (const RefusedAdjustment& c : kRefusedAdjustments) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << ", " << c.slices << " slices");
        CerebrixZnDoc refused;
        requestAdjustedVmr(refused, dir.path(), c.file, c.slices, c.columns, c.rows);
        rec.clear();
        EXPECT_FALSE(refused.createProject(false));
        QDir::setCurrent(cwd);
        EXPECT_EQ(rec.lastMessageText(),
                  QStringLiteral("ERROR: ANALYZE axes can only be adjusted for at most 256 slices of 256 x 256 pixels "
                                 "(these are %1 x %2, %3 slices).")
                      .arg(c.columns)
                      .arg(c.rows)
                      .arg(c.slices));
    }
}

TEST(AnalyzeCreation, SignedNegativesBecomeZeroAndUnsignedValuesStay)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(kScript), out, {dir.path()})) << out.toStdString();
    const std::vector<double> counts = parseNumbers(out);
    ASSERT_EQ(counts.size(), 2u);
    ASSERT_GT(counts[0], 100.0);   // the signed volume has its negatives
    ASSERT_GT(counts[1], 100.0);   // the unsigned one values past 32767
    const QString cwd = QDir::currentPath();
    resetImportGlobals();
    RecordingFeedback rec;
    for (const auto& [name, adjusted] : {std::pair{"signed", false}, std::pair{"unsigned", false},
                                          std::pair{"signed", true}}) {
        SCOPED_TRACE(testing::Message() << name << (adjusted ? ", adjustment asked" : ""));
        CerebrixZnDoc doc;
        requestAdjustedVmr(doc, dir.path(), name, 5, 16, 12);
        doc.createInvertAnalyze = adjusted;
        const bool ok = doc.createProject(false);
        QDir::setCurrent(cwd);
        ASSERT_TRUE(ok) << rec.lastMessageText().toStdString();
        QFile expected(dir.filePath(QLatin1String(name) + QStringLiteral(".expected")));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        const QByteArray b = expected.readAll();
        std::vector<std::uint16_t> want(size_t(b.size()) / 2);
        std::memcpy(want.data(), b.constData(), size_t(b.size()));   // little-endian machine
        EXPECT_EQ(doc.V16Data, want);
        EXPECT_FALSE(doc.setHighBitToZero);   // the run's own choice is not left behind
    }
}

}  // namespace
