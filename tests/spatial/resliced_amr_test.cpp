// Slices cut out of the anatomical volume as an AMR: where the slices lie,
// which voxel each pixel shows in the three orientations, how marks and map
// colours blend (stub colour functions), and the written file opened with PIL.
#include "spatial/resliced_amr.h"

#include "document/amr_document.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Volume 6 x 5 x 7 whose voxel (x, y, z) holds 10 + x + 6 y + 30 z (all distinct, 10..225).
constexpr int kX = 6, kY = 5, kZ = 7;
int value(int x, int y, int z) { return 10 + x + 6 * y + 30 * z; }
std::vector<unsigned char> volume()
{
    std::vector<unsigned char> v(size_t(kX * kY * kZ));
    for (int z = 0; z < kZ; ++z)
        for (int y = 0; y < kY; ++y)
            for (int x = 0; x < kX; ++x)
                v[size_t((z * kY + y) * kX + x)] = static_cast<unsigned char>(value(x, y, z));
    return v;
}

// Base colour that encodes the value in red.
ResliceColours valueColours()
{
    ResliceColours c;
    for (int v = 0; v < 256; ++v)
        c.base[size_t(v)] = qRgb(v, 100, 50);
    return c;
}

}   // namespace

TEST(ReslicedAmr, SlicePositions)
{
    const struct {
        int length, count;
        float distance;
        std::vector<int> expected;
    } cases[] = {
        {256, 3, 5.0f, {123, 128, 133}},
        {256, 4, 2.9f, {124, 126, 128, 130}},   // 2.9 is used as 2
        {10, 5, 4.0f, {0, 1, 5, 9, 9}},         // beyond either end the border plane repeats
        {256, 0, 5.0f, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reslicedSlicePositions(c.length, c.count, c.distance), c.expected) << c.length << " " << c.count;

    // 25 axial slices 5 apart in 256: 68, 73, ..., 188.
    const std::vector<int> axial = reslicedSlicePositions(256, 25, 5.0f);
    ASSERT_EQ(axial.size(), 25u);
    EXPECT_EQ(axial.front(), 68);
    EXPECT_EQ(axial[12], 128);
    EXPECT_EQ(axial.back(), 188);
    // 31 slices 10 apart start at -22 and end at 278: three repeats at each border.
    const std::vector<int> wide = reslicedSlicePositions(256, 31, 10.0f);
    EXPECT_EQ((std::vector<int>(wide.begin(), wide.begin() + 4)), (std::vector<int>{0, 0, 0, 8}));
    EXPECT_EQ((std::vector<int>(wide.end() - 4, wide.end())), (std::vector<int>{248, 255, 255, 255}));
    // A distance that is no number does not wrap.
    EXPECT_EQ(reslicedSlicePositions(8, 3, std::numeric_limits<float>::quiet_NaN()), (std::vector<int>{4, 4, 4}));
}

TEST(ReslicedAmr, EachOrientationShowsItsPlane)
{
    const auto vmr = volume();
    const ResliceVolume vol{vmr.data(), kX, kY, kZ};
    const struct {
        int orientation, position, width, height;
        std::function<int(int i, int j, int p)> voxel;
    } cases[] = {
        {kResliceAxial, 2, kZ, kX, [](int i, int j, int p) { return value(j, p, i); }},
        {kResliceCoronal, 4, kZ, kY, [](int i, int j, int p) { return value(p, j, i); }},
        {kResliceSagittal, 6, kX, kY, [](int i, int j, int p) { return value(i, j, p); }},
    };
    for (const auto& c : cases) {
        const QImage img = reslicedSliceImage(vol, c.orientation, c.position, valueColours());
        ASSERT_EQ(img.size(), QSize(c.width, c.height)) << c.orientation;
        for (int j = 0; j < c.height; ++j)
            for (int i = 0; i < c.width; ++i)
                ASSERT_EQ(qRed(img.pixel(i, j)), c.voxel(i, j, c.position)) << c.orientation << " " << i << "," << j;
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
    }
    EXPECT_TRUE(reslicedSliceImage(vol, 4, 0, valueColours()).isNull());
    EXPECT_TRUE(reslicedSliceImage(vol, kResliceAxial, kY, valueColours()).isNull());
    // An unknown orientation gives the requested number of empty slices.
    const auto none = reslicedSliceImages(vol, 3, 1.0f, 0, valueColours());
    ASSERT_EQ(none.size(), 3u);
    EXPECT_TRUE(none[0].isNull());
}

TEST(ReslicedAmr, MarksAndMapsBlendOverTheAnatomy)
{
    // One sagittal row: voxel values 0 at x = 0 (outside the head) and above.
    std::vector<unsigned char> vmr{0, 50, 60, 70};
    const ResliceVolume vol{vmr.data(), 4, 1, 1};
    ResliceColours c;
    for (int v = 0; v < 256; ++v)
        c.base[size_t(v)] = qRgb(100, 100, 100);
    // Mark (200, 0, 50) on x = 2; map (255, 255, 0) on x >= 0 except x = 3.
    c.mark = [](int x, int, int) { return x == 2 ? MapColour{200, 0, 50} : MapColour{}; };
    c.markOpacity = 0.25f;
    std::vector<std::array<int, 3>> below;
    c.map = [&below](int x, int, int, int r, int g, int b) {
        below.push_back({r, g, b});
        return x == 3 ? MapColour{} : MapColour{255, 255, 0};
    };
    const struct {
        float mapOpacity;
        bool nonZeroOnly;
        std::array<QRgb, 4> expected;
    } cases[] = {
        // Opacity exactly 1: the map colour replaces what is below.
        {1.0f, false, {qRgb(255, 255, 0), qRgb(255, 255, 0), qRgb(255, 255, 0), qRgb(100, 100, 100)}},
        // 0.5: half and half, + 0.5 truncated; x = 2 mixes over the marked colour (125, 75, 88).
        {0.5f, false, {qRgb(178, 178, 50), qRgb(178, 178, 50), qRgb(190, 165, 44), qRgb(100, 100, 100)}},
        // Maps only where the anatomy is not 0.
        {1.0f, true, {qRgb(100, 100, 100), qRgb(255, 255, 0), qRgb(255, 255, 0), qRgb(100, 100, 100)}},
    };
    for (const auto& k : cases) {
        c.mapOpacity = k.mapOpacity;
        c.mapsOnlyOnNonZeroVoxels = k.nonZeroOnly;
        below.clear();
        const QImage img = reslicedSliceImage(vol, kResliceSagittal, 0, c);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(img.pixel(x, 0), k.expected[size_t(x)]) << k.mapOpacity << " " << k.nonZeroOnly << " x " << x;
    }
    // The map is asked over the colour after the mark blend: 200*.25 + 100*.75 + .5 = 125.
    ASSERT_EQ(below.size(), 3u);
    EXPECT_EQ(below[1], (std::array<int, 3>{125, 75, 88}));
    EXPECT_EQ(blendColourChannel(300, 300, 0.5f), 255);
    EXPECT_EQ(blendColourChannel(-40, 0, 1.0f), 0);
}

namespace {

class ReslicedAmrDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = currentAmrColourTables();
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = kX;
        doc.ResolutionY = kY;
        doc.DimZ = kZ;
        doc.VMRData = volume();
    }
    void TearDown() override { storeAmrColourTables(saved); }

    AmrColourTables saved;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    QTemporaryDir tmp;
};

}   // namespace

TEST_F(ReslicedAmrDocument, WrittenSlicesOpenWithPilShowingTheVolume)
{
    const QString path = tmp.filePath(QStringLiteral("Axial.amr"));
    // 3 axial slices 1 apart around DimY / 2 = 2: Y = 1, 2, 3.
    ASSERT_TRUE(doc.createAMRFromReslicedVMR(path, 3, 1.0f, kResliceAxial, kX, kY));
    EXPECT_TRUE(doc.SlicePixmaps.empty());
    const auto lines = referenceLines(QStringLiteral(R"(
import io, struct, sys
from PIL import Image
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<h", data, 0)[0]
print(count)
pos = 2
for s in range(count):
    size = struct.unpack_from("<I", data, pos + 2)[0]
    image = Image.open(io.BytesIO(data[pos:pos + size])).convert("RGB")
    pos += size
    print(image.width, image.height)
    print(*[v for p in image.getdata() for v in p])
)"),
                                      {path});
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], std::vector<double>{3});
    // The document's grey table gives the colour of value v at entry v - 10.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(lines[size_t(1 + 2 * s)], (std::vector<double>{kZ, kX}));
        const std::vector<double>& rgb = lines[size_t(2 + 2 * s)];
        ASSERT_EQ(rgb.size(), size_t(3 * kZ * kX));
        for (int j = 0; j < kX; ++j)
            for (int i = 0; i < kZ; ++i) {
                const size_t v = size_t(value(j, 1 + s, i) - 10);
                const size_t p = size_t(3 * (j * kZ + i));
                ASSERT_EQ(rgb[p], doc.GreyTableR[v]) << s << " " << i << "," << j;
                ASSERT_EQ(rgb[p + 2], doc.GreyTableB[v]);
            }
    }
}

TEST_F(ReslicedAmrDocument, RefusalsAndFailedSavesReportFalseAndKeepTheSlices)
{
    doc.SlicePixmaps = {QImage(2, 2, QImage::Format_RGB32)};
    // The save fails: the result says so.
    EXPECT_FALSE(doc.createAMRFromReslicedVMR(tmp.filePath(QStringLiteral("no/such/folder/a.amr")), 3, 1.0f,
                                              kResliceSagittal));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("AMR")));
    ASSERT_EQ(doc.SlicePixmaps.size(), 1u);
    EXPECT_EQ(doc.SlicePixmaps[0].size(), QSize(2, 2));

    rec.messages.clear();
    EXPECT_FALSE(doc.createAMRFromReslicedVMR(tmp.filePath(QStringLiteral("b.amr")), 40000, 1.0f, kResliceAxial));
    EXPECT_FALSE(rec.messages.empty());
    doc.VMRData.resize(10);   // shorter than its dimensions
    EXPECT_FALSE(doc.createAMRFromReslicedVMR(tmp.filePath(QStringLiteral("c.amr")), 3, 1.0f, kResliceAxial));
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("b.amr"))));
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("c.amr"))));
}
