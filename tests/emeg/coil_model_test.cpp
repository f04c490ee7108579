// Coil models: the fiducials and scales of the model table, the wings'
// geometry per render mode, the picture's place in the texture, CIP files
// (scale, centre, more than 20 points refused), and the coil fit of exact
// points giving the identity.

#include "emeg/neuronavigation/coil_model.h"
#include "emeg/neuronavigation/neuronavigation_state.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

namespace {

// Fiducials are in millimetres around the coil centre, with y pointing up in the picture. For
// model 0 the scale is 188 / 510 = 0.36862746 mm per pixel, so the second fiducial, 248 pixels to
// the right of the centre, lies at x = 91.42.
TEST(CoilModel, ModelFiducialsAndScales)
{
    CoilModel c;
    c.applyModel(0);
    const float expected[5][2] = {{0, -12.90f}, {91.42f, 0}, {45.34f, 47.18f}, {-46.08f, 47.18f}, {-92.89f, 0}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c.modelFiducials[i].x, expected[i][0], 0.005f);   // two decimals
        EXPECT_NEAR(c.modelFiducials[i].y, expected[i][1], 0.005f);
        EXPECT_EQ(c.modelFiducials[i].z, 0.f);
    }
    const float mmPerPixel[kCoilModelCount] = {0.36862746f, 0.32549021f, 0.44973546f, 0.33984375f,
                                               0.33984375f, 0.33984375f, 0.30133930f, 0.38701299f};
    // The same object takes every model in turn, so values left over from the model before would
    // show up in the next one.
    for (int m = 0; m < kCoilModelCount; ++m) {
        SCOPED_TRACE(m);
        c.applyModel(m);
        EXPECT_FLOAT_EQ(c.coilMMPerPixel, mmPerPixel[m]);
        EXPECT_EQ(c.nrOfCoilFiducials, 5);
        // Each fiducial maps back onto its pixel.
        for (size_t i = 0; i < 5; ++i) {
            // modelToPixel is the way back from millimetres to the picture. One pixel of
            // difference is allowed for rounding.
            const auto px = c.modelToPixel(c.modelFiducials[i]);
            const auto& want = coilModels()[size_t(m)].fiducials[i];
            EXPECT_NEAR(px[0], want[0], 1);
            EXPECT_NEAR(px[1], want[1], 1);
        }
    }
    c.applyModel(1);
    // A worked value for model 1: 248 pixels at 166 / 510 mm each give about 80.72 mm.
    EXPECT_NEAR(c.modelFiducials[1].x, (506 - 258) * 166.f / 510.f, 1e-4);
}

// Mode 1 gives the wings their full depth, from -22 to 0 mm; modes 2 and 3 leave a slab of 1 mm
// under the same top. The top stays at z = 0 in all three.
TEST(CoilModel, WingsSitAtWholeMillimetresAndThinInOutlineModes)
{
    CoilModel c;
    c.applyModel(0);
    struct Case {
        int mode;
        float bottom, top;
    } cases[] = {{1, -22.f, 0.f}, {2, -1.f, 0.f}, {3, -1.f, 0.f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        const auto wings = coilWings(c, k.mode);
        for (int w = 0; w < 2; ++w) {
            const CoilWing& wing = wings[size_t(w)];
            // The wall is a strip of 21 ring points with a lower and an upper vertex each, which
            // makes 42. Top and bottom are 20 separate triangles each, which makes 60 vertices.
            ASSERT_EQ(wing.wall.vertexCount(), 42);
            ASSERT_EQ(wing.top.vertexCount(), 60);
            ASSERT_EQ(wing.bottom.vertexCount(), 60);
            // The fan's third vertex is the wing centre.
            EXPECT_EQ(wing.top.positions[6], w == 0 ? 47.f : -47.f);
            EXPECT_EQ(wing.top.positions[8], k.top);
            EXPECT_EQ(wing.bottom.positions[8], k.bottom);
            // Wall vertices alternate between bottom and top: index 2 is the z of the first, index
            // 5 that of the second.
            EXPECT_EQ(wing.wall.positions[2], k.bottom);
            EXPECT_EQ(wing.wall.positions[5], k.top);
            // k = 20 closes the ring exactly at sin 0, cos 1.
            EXPECT_EQ(wing.wall.positions[40 * 3], wing.top.positions[6]);
            // Vertex 40 is the lower one of ring point 20. With cosine 1 its y is the full radius,
            // 128 pixels or about 47.18 mm, so the ring closes without a gap.
            EXPECT_EQ(wing.wall.positions[40 * 3 + 1], 128 * c.coilMMPerPixel);
        }
    }
    c.applyModel(6);   // circular: one disc of radius about 66.9 mm
    const auto wings = coilWings(c, 1);
    // A circular coil still returns two wings; both are centred at 0, so callers need no special
    // case for the count.
    EXPECT_EQ(wings[0].top.positions[6], 0.f);
    EXPECT_EQ(wings[1].top.positions[6], 0.f);
    EXPECT_NEAR(wings[0].wall.positions[1], 66.9f, 0.01f);
}

// The texture is 512 by 512 with four bytes per texel, rows from the top. A picture of 510 by 400
// leaves (512 - 510) / 2 = 1 column on each side and (512 - 400) / 2 = 56 rows above and below.
// Picture pixel (5, 7) therefore lands in row 63, column 6.
TEST(CoilModel, PictureLandsCentredInTheTextureWithBlackTransparent)
{
    QImage picture(510, 400, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(0, 0, qRgb(200, 100, 50));
    picture.setPixel(5, 7, qRgb(0, 0, 0));
    const std::vector<unsigned char> t = coilTexture(picture);
    ASSERT_EQ(t.size(), size_t(512 * 512 * 4));
    auto texel = [&](int row, int col) { return &t[(size_t(row) * 512 + size_t(col)) * 4]; };
    struct Case {
        int row, col;
        std::array<int, 4> rgba;
    } cases[] = {
        {56, 1, {200, 100, 50, 255}},     // the picture's top-left pixel
        {56, 0, {0, 0, 0, 0}},            // one empty column on the left
        {56, 511, {0, 0, 0, 0}},          // and on the right
        {55, 100, {0, 0, 0, 0}},          // 56 empty rows on top
        {456, 100, {0, 0, 0, 0}},         // and at the bottom
        {455, 510, {10, 20, 30, 255}},    // the last pixel
        {63, 6, {0, 0, 0, 0}},            // a black pixel is transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        const unsigned char* p = texel(c.row, c.col);
        EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), c.rgba);
    }
    CoilModel c;
    c.applyModel(0);
    // The picture's height decides the empty rows on top, so it must be set before the quad is
    // computed.
    c.coilImageHeight = 400;
    const CoilPictureQuad q = coilPictureQuad(c);
    // The quad carries the whole texture, not just the picture, so its side is 512 pixels: half of
    // it is about 94.37 mm.
    EXPECT_NEAR(q.halfSide, 512.f / 510.f * 188.f * 0.5f, 1e-4);
    // The coil centre is in picture row 135, hence in texture row 56 + 135 = 191. That is 65 rows
    // above the texture's middle, so the quad moves by -65 pixels, about -23.96 mm, to bring the
    // coil centre to the origin.
    EXPECT_NEAR(q.offset.y, (56.f + 135.f - 256.f) * c.coilMMPerPixel, 1e-4);
    EXPECT_EQ(q.offset.z, 0.2f);
}

// Builds a CIP text with n points. The first is the centre itself and each further one lies 10
// pixels higher in the picture, so the fifth is "257 94".
QByteArray cip(int n)
{
    QByteArray t = "NrOfPoints: " + QByteArray::number(n) +
                   "\nCenterX: 257\nCenterY: 134\nWidthMM: 174\nWidthPixels: 512\nThickness: 53\nWingOffset: 122\n"
                   "WingRadius: 134\n";
    for (int i = 0; i < n; ++i)
        t += i == 0 ? "257 134\n" : "257 " + QByteArray::number(134 - 10 * i) + '\n';
    return t;
}

TEST(CoilModel, CipFilesSetTheScaleAndRefuseMoreThanTwentyPoints)
{
    CipRecord r;
    QString why;
    ASSERT_TRUE(parseCip(cip(5), QStringLiteral("c.cip"), r, why)) << why.toStdString();
    CoilModel c;
    c.applyCip(r);
    EXPECT_EQ(c.nrOfCoilFiducials, 5);
    EXPECT_FLOAT_EQ(c.coilMMPerPixel, 174.f / 512.f);
    EXPECT_EQ(c.coilThickness, 53.f);
    // The first point equals CenterX and CenterY, so it must become exactly the origin.
    EXPECT_EQ(c.modelFiducials[0].x, 0.f);
    EXPECT_EQ(c.modelFiducials[0].y, 0.f);
    EXPECT_GT(c.modelFiducials[1].y, 0.f);   // above the centre in the picture: positive y

    struct Case {
        const char* what;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"21 points", cip(21), "21 points"},
        {"short", cip(5).left(cip(5).size() - 6), "ends early"},
        {"header only", "NrOfPoints: 5\nCenterX: 1\n", "ends early"},
        {"no pixel width", cip(5).replace("WidthPixels: 512", "WidthPixels: 0"), "no width in pixels"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A copy of the good record goes in, and its five points must still be there after the
        // refusal.
        CipRecord kept = r;
        EXPECT_FALSE(parseCip(k.text, QStringLiteral("c.cip"), kept, why));
        EXPECT_TRUE(why.contains(QLatin1String(k.reason))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String("c.cip")));
        EXPECT_EQ(kept.points.size(), 5u);
    }
    EXPECT_FALSE(readCipFile(QStringLiteral("/nonexistent/c.cip"), r, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: Can not open coil image fiducial points file: \"/nonexistent/c.cip\" !"));
}

// The model points themselves serve as the digitized ones, so the best fit moves nothing. The fit
// is also tried before any point is digitized, which must give a message and leave coilFitted
// false.
TEST(CoilModel, FitOfTheExactModelPointsIsTheIdentity)
{
    Neuronavigation n;
    n.coil.applyModel(3);
    PointRegistration missing = n.fitCoilToDigitizedPoints();
    EXPECT_EQ(missing.message, QStringLiteral("ERROR - You have not digitized all five fiducials for the coil!"));
    EXPECT_FALSE(n.coilFitted);
    for (size_t i = 0; i < 5; ++i) {
        n.digitizedCoil[i] = n.coil.modelFiducials[i];
        // The flag, not the coordinates, tells that a point was taken; all five must be set before
        // the fit is accepted.
        n.coilFiducialDigitized[i] = true;
    }
    const PointRegistration r = n.fitCoilToDigitizedPoints();
    ASSERT_EQ(r.status, PointRegistration::Status::Fitted) << r.message.toStdString();
    EXPECT_TRUE(n.coilFitted);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(n.coilFitMatrix(row, col), row == col ? 1.f : 0.f, 1e-4) << row << "," << col;
}

}  // namespace
