// Resampling a slice image through a rigid motion (checked against
// scipy.ndimage.affine_transform, order 1) and the histological slice alignment.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr int kEdge = 256;

// The values stay between 28 and 228, so none wraps in a byte and a 0 in a result can only come
// from outside the image. The Python script below repeats this formula and must change with it.
unsigned char smoothPattern(int x, int y)
{
    return static_cast<unsigned char>(128.0 + 100.0 * std::sin(x / 13.0) * std::cos(y / 17.0));
}

// The grey table maps each index to itself, so pixel indices can be compared as grey values.
QImage sliceImage()
{
    QImage image(kEdge, kEdge, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(i, i, i);
    image.setColorTable(colours);
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x)
            image.scanLine(y)[x] = smoothPattern(x, y);
    return image;
}

// The document starts each test with 256 x 256 slices; a test that needs a volume adds DimZ and
// the voxels itself.
class ResliceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDocumentGlobals();
        doc.ResolutionX = kEdge;
        doc.ResolutionY = kEdge;
    }
    CerebrixZnDoc doc;
    RecordingFeedback rec;
};

TEST_F(ResliceTest, InteriorMatchesScipyAffineTransform)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const QImage source = sliceImage();
    struct Case {
        float tx, ty, rot;
    };
    // A shift alone, a turn alone and both together, so that a wrong sign or a wrong order of turn
    // and shift can be told apart.
    const Case cases[] = {{3.5f, -2.25f, 0.0f}, {0.0f, 0.0f, 10.0f}, {1.7f, 4.2f, -23.0f}};
    // The script takes tx, ty and rot in this order but works in (row, column), hence the offset
    // [ty, tx]. For the first case m is the identity, and target pixel (x, y) reads source (x -
    // 3.5, y + 2.25).
    const char* script = R"(
import sys
import numpy as np
from scipy import ndimage
tx, ty, rot = map(float, sys.argv[1:4])
y, x = np.mgrid[0:256, 0:256]
img = (128.0 + 100.0 * np.sin(x / 13.0) * np.cos(y / 17.0)).astype(np.uint8).astype(np.float64)
# source = R(-rot) (p - c) + c - t, in (row, column) = (y, x) order
a = np.deg2rad(-rot)
c, s = np.cos(a), np.sin(a)
m = np.array([[c, s], [-s, c]])
centre = np.array([128.0, 128.0])
offset = centre - m @ centre - np.array([ty, tx])
out = ndimage.affine_transform(img, m, offset=offset, order=1, mode="constant", cval=0.0)
print(" ".join("%.4f" % v for v in out[40:216, 40:216].ravel()))
)";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << " " << c.ty << " " << c.rot);
        QImage target(kEdge, kEdge, QImage::Format_Indexed8);
        // A nonzero start value keeps pixels that were never written from looking like pixels
        // sampled outside the source.
        target.fill(77);
        doc.resliceImage(source, target, c.tx, c.ty, c.rot);
        const std::vector<double> expected = referenceNumbers(
            QString::fromLatin1(script), {QString::number(c.tx), QString::number(c.ty), QString::number(c.rot)});
        // The script prints rows and columns 40 to 215, 176 each way. The worst corner lies 88
        // from the centre on both axes; turned by 23 degrees it reaches about 115.4, and 4.2 of
        // shift makes 119.6, still under 128.
        ASSERT_EQ(expected.size(), size_t(176 * 176));
        double worst = 0.0;
        // Pixels whose source lies well inside the image for every case.
        for (int y = 40; y < 216; ++y)
            for (int x = 40; x < 216; ++x) {
                // The reference is printed with four decimals, so a true 100 may arrive as
                // 99.9999. Adding 0.001 before the floor keeps it at 100. The one grey level
                // allowed at the end covers the same kind of rounding in the float arithmetic.
                const double ref = expected[size_t((y - 40) * 176 + (x - 40))];
                // Ours is truncated to an integer index.
                worst = std::max(worst, std::fabs(target.constScanLine(y)[x] - std::floor(ref + 1e-3)));
            }
        EXPECT_LE(worst, 1.0);
    }
}

// With no motion the result must equal the source byte for byte, including the last row and
// column, which have no further neighbour to interpolate with.
TEST_F(ResliceTest, BorderIsSampledNotZeroed)
{
    const QImage source = sliceImage();
    QImage target(kEdge, kEdge, QImage::Format_Indexed8);
    doc.resliceImage(source, target, 0.0f, 0.0f, 0.0f);
    for (int y = 0; y < kEdge; ++y)
        ASSERT_EQ(std::memcmp(target.constScanLine(y), source.constScanLine(y), kEdge), 0) << "row " << y;

    // Half a pixel to the right: the last column reads the border pixel.
    doc.resliceImage(source, target, -0.5f, 0.0f, 0.0f);
    // Target column 255 samples source column 255.5 here, half a pixel past the last centre, and
    // must not be blended with 0.
    EXPECT_EQ(target.constScanLine(100)[255], source.constScanLine(100)[255]);
    // A source position beyond the last column is outside: 0.
    doc.resliceImage(source, target, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(target.constScanLine(100)[255], 0);
    // Target column 254 samples source column 255 exactly, so the last valid column is still
    // copied.
    EXPECT_EQ(target.constScanLine(100)[254], source.constScanLine(100)[255]);
}

TEST_F(ResliceTest, AlignmentOfIdenticalSlicesChangesNothingButMarksTheDocument)
{
    // Slices 47 to 85 all hold the same pattern, so the best motion between neighbours is none.
    // The other slices hold values that change with z, so using or altering one of them by mistake
    // would show.
    doc.DimZ = kEdge;
    doc.VMRData.resize(size_t(kEdge) * kEdge * kEdge);
    for (int z = 0; z < kEdge; ++z)
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x)
                doc.VMRData[(size_t(z) * kEdge + y) * kEdge + x] =
                    z >= 47 && z <= 85 ? smoothPattern(x, y) : static_cast<unsigned char>(x + y + z);
    const auto before = doc.VMRData;
    QSignalSpy changed(&doc, &CerebrixZnDoc::documentChanged);
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    // The logs are looked for in this folder, so the test makes it the current one for the call.
    // The old folder is restored before any check that could leave the test early.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    doc.alignHistologicalSlices();
    QDir::setCurrent(oldCurrent);

    EXPECT_TRUE(doc.VMRData == before);
    EXPECT_TRUE(doc.isModified());
    EXPECT_EQ(changed.count(), 1);
    QFile summary(dir.filePath(QStringLiteral("slice_alignment.log")));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(summary.readAll()).split('\n', Qt::SkipEmptyParts);
    // Slices 84 down to 47 make 38 lines; slice 85, the top of the range, has no line of its own.
    ASSERT_EQ(lines.size(), 38);
    EXPECT_EQ(lines.first(), "slice: 84  n_its: 101   TranslX: 0.000000   TranslY: 0.000000   Rot: 0.000000");
    EXPECT_TRUE(lines.last().startsWith("slice: 47  n_its: 101"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("slice_alignment_long.log"))));
}

TEST_F(ResliceTest, AlignmentRefusesOtherVolumeSizes)
{
    // This overrides the 256 from SetUp. The voxel buffer is sized to match the 128 columns, so
    // the volume is consistent in itself and only its size can be the reason for the refusal.
    doc.ResolutionX = 128;
    doc.DimZ = kEdge;
    doc.VMRData.assign(size_t(128) * kEdge * kEdge, 5);
    doc.alignHistologicalSlices();
    EXPECT_TRUE(rec.lastMessageText().contains("256 x 256 x 256"));
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.VMRData, std::vector<unsigned char>(size_t(128) * kEdge * kEdge, 5));
}

}  // namespace
