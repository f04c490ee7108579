// The document's resampling through a transformation: the version-3 VMR it
// writes, the kept dimensions, the matrix a registration engine receives, the
// 16-bit twin and the version-5 map file, each read by an independent reader.

#include "spatial/spatial_script_calls.h"
#include "spatial/transformation_model.h"
#include "spatial_test_support.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

// Adds nothing to the shared fixture; it just gives these tests their own suite name.
class DocumentResampling : public SpatialDocumentTest {};

TEST_F(DocumentResampling, IsoVoxelFileHasTheVersionThreeLayoutAndItsRecord)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 40, 36, 30);
    doc.VoxelSizeX = 1.0f;
    doc.VoxelSizeY = 1.0f;
    doc.VoxelSizeZ = 1.2f;
    doc.VoxelResolutionVerified = true;
    doc.OffsetX = 5;
    doc.cubicSplineInterpolation = false;
    doc.trilinearInterpolation = true;
    // A scale of 256 means unchanged. Here 256 / 1.2 is about 213.33, which makes a factor of
    // 213.33 / 256 = 0.8333 on Z.
    doc.scaleZ = 256.0f * 1.0f / 1.2f;
    // With false the matrix is built from the document's scales; the combined export further down
    // passes true and uses trfMatrix. The last argument is the edge of the target cube.
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("iso.vmr"), false, QStringLiteral("IsoVoxelation"), 48));
    const QJsonObject h = parse("vmr", path("iso.vmr"), path("iso.raw"));
    EXPECT_EQ(h["version"].toInt(), 3);
    EXPECT_EQ(ints(h["dims"]), (std::vector<int>{48, 48, 48}));
    EXPECT_EQ(ints(h["offsets"]), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(h["framing"].toInt(), 48);
    const QJsonObject r = h["records"].toArray().last().toObject();
    EXPECT_EQ(r["name"].toString(), "IsoVoxelation, trilinear interpolation");
    EXPECT_EQ(r["type"].toInt(), 2);
    const std::vector<double> values = doubles(r["values"]);
    ASSERT_EQ(values.size(), 16u);
    // The 16 values are stored row by row, so index 10 is row 2, column 2, the Z scale.
    EXPECT_NEAR(values[10], 1.0 / 1.2, 1e-6);   // S(s/256) on Z
    // Verified sizes are multiplied by the scale factors that are not exactly 1.
    const std::vector<double> sizes = doubles(h["voxelSizes"]);
    EXPECT_EQ(sizes[0], 1.0);
    // The stored size times the factor: 1.2 * 0.8333 = 1.0, so the voxels have become cubic.
    EXPECT_NEAR(sizes[2], 1.2 / 1.2, 1e-6);
    EXPECT_EQ(h["rest"].toInt(), 0);
    // The record goes into the written file; the open document's own history does not grow.
    EXPECT_EQ(doc.NrOfPastSpatialTransformations, 0);
    EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// Spatial transformation matrix (IsoVoxelation):")));

    // A combined matrix is a type-3 record; unverified sizes become the factors.
    doc.VoxelResolutionVerified = false;
    // With spline and trilinear both off, the name in the record carries no interpolation suffix.
    doc.trilinearInterpolation = false;
    doc.trfMatrix.makeIdentity();
    doc.trfMatrix.Scale(2.0f, 1.0f, 1.0f);
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("combined.vmr"), true, QStringLiteral("CombinedTransformationMatrix"), 32));
    const QJsonObject c = parse("vmr", path("combined.vmr"));
    EXPECT_EQ(c["records"].toArray().last().toObject()["type"].toInt(), 3);
    EXPECT_EQ(c["records"].toArray().last().toObject()["name"].toString(), "CombinedTransformationMatrix");
    EXPECT_EQ(doubles(c["voxelSizes"])[0], 2.0);
    EXPECT_EQ(doubles(c["voxelSizes"])[1], 1.0);
}

TEST_F(DocumentResampling, NearestNeighbourIdentityCopiesAndKeptDimensionsFollowTheRotation)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 64, 64, 64);
    doc.cubicSplineInterpolation = false;
    // Same size, identity matrix and nearest neighbour mean no voxel moves, so the output must
    // equal the input byte for byte.
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("same.vmr"), true, QStringLiteral("Copy"), 64));
    parse("vmr", path("same.vmr"), path("same.raw"));
    EXPECT_TRUE(readRaw<unsigned char>(path("same.raw")) == doc.VMRData);

    CerebrixZnDoc big;
    makeVolume(big, 256, 240, 176);
    big.cubicSplineInterpolation = false;
    big.trfMatrix.Rotate(0.0f, 0.0f, 90.0f);
    // A size of -1 keeps the source dimensions, turned with the matrix: a quarter turn about Z
    // swaps 256 and 240 and leaves 176.
    ASSERT_TRUE(big.applyTRFAndExportVMR(path("sag.vmr"), true, QStringLiteral("Turn"), -1));
    const QJsonObject h = parse("vmr", path("sag.vmr"), path("sag.raw"));
    EXPECT_EQ(ints(h["dims"]), (std::vector<int>{240, 256, 176}));
    // The framing cube takes the longest edge.
    EXPECT_EQ(h["framing"].toInt(), 256);
    // Target (i, j) comes from source (-(j - c) + c', (i - c) + c'): a quarter turn about Z.
    const std::vector<unsigned char> out = readRaw<unsigned char>(path("sag.raw"));
    ASSERT_EQ(out.size(), size_t(240 * 256 * 176));
    int checked = 0;
    // First, middle and last positions on each axis, since an error of one voxel shows at the
    // borders.
    for (int k : {0, 88, 175})
        for (int j : {0, 77, 255})
            for (int i : {0, 100, 239}) {
                // This comes to sx = 255 - j, and the next line to sy = i: target (0, 0) reads
                // source (255, 0). The centres differ, 127.5 for the 256 edge and 119.5 for the
                // 240 edge, because the edges trade places.
                const int sx = int(std::floor(-(j - 127.5f) + 127.5f + 0.5f));
                const int sy = int(std::floor((i - 119.5f) + 119.5f + 0.5f));
                // The output is indexed with a row length of 240 and the source with 256.
                EXPECT_EQ(out[size_t((k * 256 + j) * 240 + i)], big.VMRData[size_t((k * 240 + sy) * 256 + sx)]);
                ++checked;
            }
    EXPECT_EQ(checked, 27);

    // The 16-bit twin takes the same dimensions.
    big.V16Data.assign(big.VMRData.begin(), big.VMRData.end());
    ASSERT_TRUE(big.applyTRFAndExportV16(path("sag.v16"), false, 0, 3, false, true, -1));
    const QJsonObject v = parse("v16", path("sag.v16"), path("sag16.raw"));
    EXPECT_EQ(ints(v["dims"]), (std::vector<int>{240, 256, 176}));
    const std::vector<std::uint16_t> out16 = readRaw<std::uint16_t>(path("sag16.raw"));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), out16.begin(), out16.end()));
}

TEST_F(DocumentResampling, SplineGoesThroughTheEngineWithItsMatrixConvention)
{
    CerebrixZnDoc doc;
    // The depth of 15 is odd on purpose; it matters for the matrix offset and for the sagittal
    // case below.
    makeVolume(doc, 20, 16, 15);
    doc.trfMatrix.Translate(1.0f, 2.0f, 3.0f);
    doc.trfMatrix.Rotate(0.0f, 0.0f, 30.0f);
    // Without an engine the spline path says so and writes nothing.
    EXPECT_FALSE(doc.applyTRFAndExportVMR(path("none.vmr"), true, QStringLiteral("X"), 24));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("registration engine")));
    EXPECT_FALSE(QFile::exists(path("none.vmr")));

    C3dMatrix got;
    int dims[3] = {0, 0, 0};
    // Stands in for the engine, keeping the matrix and sizes it receives. It holds got and dims by
    // reference, so it must not be called after this test has ended.
    g_SpatialHooks.applyTransformationUsingSplineInterpolation =
        [&](CerebrixZnDoc*, const unsigned char*, unsigned char* target, const C3dMatrix& m, int dx, int dy, int dz) {
            got = m;
            dims[0] = dx;
            dims[1] = dy;
            dims[2] = dz;
            // The engine has to fill the whole target, here 24 * 24 * 24 voxels.
            std::fill(target, target + dx * dy * dz, 7);
            return true;
        };
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("spline.vmr"), true, QStringLiteral("X"), 24));
    EXPECT_EQ(dims[0], 24);
    EXPECT_EQ(dims[2], 24);
    const C3dMatrix& m = doc.trfMatrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(got(r, c), m(c, r));
    // The translation is negated as it stands, not turned through the transposed rotation, so this
    // is not the full inverse matrix.
    EXPECT_EQ(got(0, 3), -m(0, 3));
    EXPECT_EQ(got(1, 3), -m(1, 3));
    // Only Z gets the half voxel: 15 is odd, while 20 and 16 on the other axes are even.
    EXPECT_EQ(got(2, 3), -m(2, 3) + 0.5f);   // odd source Z
    const QJsonObject h = parse("vmr", path("spline.vmr"));
    EXPECT_EQ(h["records"].toArray().last().toObject()["name"].toString(), "X, cubic spline interpolation");

    // To sagittal with an odd dimension switches the spline on and says so.
    doc.cubicSplineInterpolation = false;
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("sag.vmr"), true, QStringLiteral("ToStandardSagittalOrientation"), 24));
    EXPECT_TRUE(doc.cubicSplineInterpolation);
    EXPECT_TRUE(rec.logLines.contains(
        QStringLiteral("// Cubic spline interpolation turned on for \"To SAG\" transformation - odd source dims.")));
    // This transformation's record keeps its plain name, even though the spline was used.
    EXPECT_EQ(parse("vmr", path("sag.vmr"))["records"].toArray().last().toObject()["name"].toString(),
              "ToStandardSagittalOrientation");
}

TEST_F(DocumentResampling, SincProgressCancelWritesNothing)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 32, 32, 32);
    doc.cubicSplineInterpolation = false;
    doc.sincInterpolation = 1;
    doc.sincKernelSize = 12;   // used as 8; the record keeps 12
    // The same settings without a cancel succeed, so the failure below comes from the cancel
    // alone.
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("sinc.vmr"), true, QStringLiteral("S"), 32));
    EXPECT_EQ(parse("vmr", path("sinc.vmr"))["records"].toArray().last().toObject()["name"].toString(),
              "S, sinc interpolation (R=12)");
    rec.cancelProgressAfter = 2;
    EXPECT_FALSE(doc.applyTRFAndExportVMR(path("cancel.vmr"), true, QStringLiteral("S"), 32));
    // A cancelled run must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(path("cancel.vmr")));
}

TEST_F(DocumentResampling, MapsGoToAVersionFiveFileWithTheBoxRule)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 48, 48, 48);
    doc.vmpResolution = 1;
    doc.vmpXStart = 10;
    doc.vmpXEnd = 29;
    doc.vmpYStart = 0;
    doc.vmpYEnd = 47;
    doc.vmpZStart = 5;
    doc.vmpZEnd = 40;
    // Box ends are inclusive: 29 - 10 + 1 = 20, 47 - 0 + 1 = 48 and 40 - 5 + 1 = 36. The data
    // length has to match these.
    const int nx = 20, ny = 48, nz = 36;
    VolumeMapAR t;
    t.vmpMapType = 1;
    t.vmpMapName = QStringLiteral("t map");
    t.vmpThreshMin = 4.0f;
    t.vmpData.resize(size_t(nx * ny * nz));
    // Values run from -40 to 56 and repeat every 97 voxels, which does not line up with rows of
    // 20, so a wrong index is likely to hit another value.
    for (size_t i = 0; i < t.vmpData.size(); ++i)
        t.vmpData[i] = float(i % 97) - 40.0f;
    VolumeMapAR cc = t;
    cc.vmpMapType = 3;
    cc.vmpNrOfLags = 5;
    cc.vmpLagMin = -2;
    cc.vmpMapName = QStringLiteral("lags");
    // With one constant throughout, blending neighbours inside the box must return the same
    // number.
    std::fill(cc.vmpData.begin(), cc.vmpData.end(), -2.4f);
    doc.VMPs = {t, cc};
    // The count is kept apart from the list and has to be set with it.
    doc.vmpNrOfMaps = 2;
    doc.trilinearInterpolation = true;
    doc.trfMatrix.makeIdentity();
    ASSERT_TRUE(doc.applyTRFAndExportVMP(path("maps.vmp"), true, QStringLiteral("Copy"), 48));
    const QJsonObject h = parse("vmp", path("maps.vmp"), path("maps.raw"));
    EXPECT_EQ(h["version"].toInt(), 5);
    const QJsonArray maps = h["maps"].toArray();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0].toObject()["name"].toString(), "t map");
    EXPECT_EQ(maps[0].toObject()["lut"].toString(), "<default>");
    EXPECT_EQ(ints(maps[1].toObject()["lags"]), (std::vector<int>{5, -2, 0, 0}));
    EXPECT_TRUE(doc.ccShowCorrelationValues);
    EXPECT_EQ(ints(h["dims"]), (std::vector<int>{48, 48, 48}));
    // Non-zero voxels span x 10..28, y 1..46 (box start at least 1), z 5..39 (the last box plane is never
    // sampled); the end gains one voxel and stops at N - 3.
    EXPECT_EQ(ints(h["box"]), (std::vector<int>{10, 29, 1, 45, 5, 40}));
    EXPECT_EQ(h["rest"].toInt(), 0);
    const std::vector<float> data = readRaw<float>(path("maps.raw"));
    // Edges of the written box: 29 - 10 + 1, 45 - 1 + 1 and 40 - 5 + 1.
    const int bx = 20, by = 45, bz = 36;
    // Both maps lie one behind the other, 32400 values each.
    ASSERT_EQ(data.size(), size_t(2 * bx * by * bz));
    // Identity: a voxel inside the map box keeps its value; the cross-correlation blend keeps -2.4.
    const int x = 15, y = 20, z = 30;
    // The written box starts at y 1 and the source box at y 0, so the indices differ: 22885 in the
    // file and 24405 in the map. Both hold 24405 % 97 - 40 = 18.
    EXPECT_FLOAT_EQ(data[size_t(((z - 5) * by + (y - 1)) * bx + (x - 10))],
                    t.vmpData[size_t(((z - 5) * ny + y) * nx + (x - 10))]);
    // Adding the size of one box skips the first map.
    EXPECT_NEAR(data[size_t(bx * by * bz + ((z - 5) * by + (y - 1)) * bx + (x - 10))], -2.4f, 1e-5f);

    // Into Talairach space and back with default landmarks, and a document without maps.
    ASSERT_TRUE(doc.applyTALAndExportVMP(path("tal.vmp"), false));
    ASSERT_TRUE(doc.applyUnTALAndExportVMP(path("untal.vmp")));
    // The way back always gives the full cube, whatever size the source volume had.
    EXPECT_EQ(ints(parse("vmp", path("untal.vmp"))["dims"]), (std::vector<int>{256, 256, 256}));
    CerebrixZnDoc none;
    rec.clear();
    EXPECT_FALSE(none.applyTRFAndExportVMP(path("none.vmp"), true, QStringLiteral("X"), 64));
    // Having no maps is not treated as an error worth a message; the call just returns false.
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_FALSE(QFile::exists(path("none.vmp")));
}

TEST_F(DocumentResampling, AllZeroMapsWriteTheWholeCube)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 16, 16, 16);
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 15;
    VolumeMapAR m;
    // With no voxel other than zero there is nothing to shrink the box around, so the whole target
    // cube is written, 0 to 11 on each axis.
    m.vmpData.assign(16 * 16 * 16, 0.0f);
    doc.VMPs = {m};
    doc.vmpNrOfMaps = 1;
    ASSERT_TRUE(doc.applyTRFAndExportVMP(path("zero.vmp"), true, QStringLiteral("Z"), 12));
    const QJsonObject h = parse("vmp", path("zero.vmp"));
    EXPECT_EQ(ints(h["box"]), (std::vector<int>{0, 11, 0, 11, 0, 11}));
    EXPECT_EQ(h["nValues"].toInt(), 12 * 12 * 12);
}

TEST_F(DocumentResampling, IsoVoxelCallMakesCubicVoxels)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 64, 64, 40);
    // Voxel sizes that are not verified can not be trusted for scaling, so the call refuses.
    EXPECT_FALSE(doc.transformToIsoVoxel(1, path("iso.vmr")));   // sizes not verified
    doc.VoxelResolutionVerified = true;
    doc.VoxelSizeX = doc.VoxelSizeY = 1.0f;
    doc.VoxelSizeZ = 2.0f;
    ASSERT_TRUE(doc.transformToIsoVoxel(1, path("iso.vmr")));
    const QJsonObject h = parse("vmr", path("iso.vmr"));
    EXPECT_EQ(ints(h["dims"]), (std::vector<int>{256, 256, 256}));
    // The Z size of 2.0 is halved to 1.0 to match X and Y.
    EXPECT_NEAR(doubles(h["voxelSizes"])[2], 1.0, 1e-6);
    // The scale stands at its neutral 256 after the call, so it does not leak into a later export.
    EXPECT_EQ(doc.scaleZ, 256.0f);
}

TEST_F(DocumentResampling, QuarterTurnInPlaceAndTheScriptCall)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 6, 4, 3);
    // The turn works in place, so it is run on a copy and the document's data stays as the
    // reference.
    std::vector<unsigned char> v = doc.VMRData;
    C3dMatrix turn;
    turn.Rotate(0.0f, 0.0f, 180.0f);
    doc.apply90DegreesTRFMatrix(turn, v.data(), 6, 4, 3);
    // A half turn about Z: voxel (x, y) takes (5 - x, 3 - y).
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(v[size_t((z * 4 + y) * 6 + x)], doc.VMRData[size_t((z * 4 + (3 - y)) * 6 + (5 - x))]);

    SpatialScriptCalls calls(&doc);
    EXPECT_FALSE(calls.AutoTransformToIsoVoxel(1, path("iso.vmr")));   // voxel size not verified
    doc.VoxelResolutionVerified = true;
    doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = 1.0f;
    // Sizes that are equal already still give a file and a record; 0 selects trilinear, as the
    // record's name shows.
    EXPECT_TRUE(calls.AutoTransformToIsoVoxel(0, path("iso.vmr")));
    EXPECT_EQ(parse("vmr", path("iso.vmr"))["records"].toArray().last().toObject()["name"].toString(),
              "IsoVoxelation, trilinear interpolation");
}

TEST_F(DocumentResampling, SixteenBitTransformationCopiesCentresAndCaps)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 40, 30, 20);
    doc.V16Data.resize(doc.VMRData.size());
    // 280 times a whole number is even, so adding 3 makes every value odd, even if it wraps at 16
    // bits. No source voxel can then be mistaken for the 0 outside the volume.
    for (size_t i = 0; i < doc.V16Data.size(); ++i)
        doc.V16Data[i] = std::uint16_t(doc.VMRData[i] * 280 + 3);
    // Nearest neighbour through the identity centres the volume in the cube.
    ASSERT_TRUE(doc.applyTRFAndExportV16(path("nn.v16"), false, 0, 3, false, true, 64));
    parse("v16", path("nn.v16"), path("nn.raw"));
    const std::vector<std::uint16_t> nn = readRaw<std::uint16_t>(path("nn.raw"));
    ASSERT_EQ(nn.size(), size_t(64 * 64 * 64));
    // The margins are (64 - 40) / 2 = 12, (64 - 30) / 2 = 17 and (64 - 20) / 2 = 22, so target
    // (12, 17, 32) is source (0, 0, 10).
    EXPECT_EQ(nn[size_t((32 * 64 + 17) * 64 + 12)], doc.V16Data[size_t((10 * 30 + 0) * 40 + 0)]);
    // The corner lies outside the centred volume and is filled with 0.
    EXPECT_EQ(nn[0], 0);
    // Sinc with R 0 takes the voxel at the rounded position when the position is on a voxel (a cube
    // inside the source, so no position lies at -1, where trunc(v + 0.5) rounds into the volume).
    ASSERT_TRUE(doc.applyTRFAndExportV16(path("s0.v16"), false, 1, 0, false, true, 20));
    ASSERT_TRUE(doc.applyTRFAndExportV16(path("nn20.v16"), false, 0, 3, false, true, 20));
    // Whole files are compared, header included.
    EXPECT_EQ(readRaw<char>(path("s0.v16")), readRaw<char>(path("nn20.v16")));
    // Modes 1 and 2 must give the same file for the same kernel.
    ASSERT_TRUE(doc.applyTRFAndExportV16(path("s1.v16"), false, 1, 2, false, true, 64));
    ASSERT_TRUE(doc.applyTRFAndExportV16(path("s2.v16"), false, 2, 2, false, true, 64));
    EXPECT_EQ(readRaw<char>(path("s1.v16")), readRaw<char>(path("s2.v16")));
    // The file that can not be written is reported.
    rec.clear();
    EXPECT_FALSE(doc.applyTRFAndExportV16(path("no/folder/x.v16"), false, 0, 3, false, true, 64));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("for saving !")));
}

TEST_F(DocumentResampling, VolumeWithMapsAndSixteenBitGoesToIsoVoxelsIntoTalairachAndBack)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 128, 120, 100);
    doc.V16Data.assign(doc.VMRData.begin(), doc.VMRData.end());
    // From 20 to 79 inclusive is 60 voxels on each axis, which is the size given to the map data.
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 20;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 79;
    doc.vmpResolution = 1;
    VolumeMapAR m = newVolumeMapAR(0);
    m.vmpData.assign(60 * 60 * 60, 3.5f);
    doc.VMPs = {m};
    doc.vmpNrOfMaps = 1;
    doc.VoxelResolutionVerified = true;
    doc.VoxelSizeX = doc.VoxelSizeY = 1.0f;
    doc.VoxelSizeZ = 1.25f;
    doc.cubicSplineInterpolation = false;
    doc.trilinearInterpolation = true;
    // The factor is 204.8 / 256 = 0.8, and 1.25 * 0.8 = 1.0.
    doc.scaleZ = 256.0f / 1.25f;
    // Volume, 16-bit data and maps are exported with the same scales and cube, so the three
    // results stay aligned.
    ASSERT_TRUE(doc.applyTRFAndExportVMR(path("iso.vmr"), false, QStringLiteral("IsoVoxelation"), 256));
    ASSERT_TRUE(doc.applyTRFAndExportV16(path("iso.v16"), true, 0, 3, false, false, 256));
    ASSERT_TRUE(doc.applyTRFAndExportVMP(path("iso.vmp"), false, QStringLiteral("IsoVoxelation"), 256));

    CerebrixZnDoc iso;
    ASSERT_TRUE(iso.readVMR(path("iso.vmr")));
    EXPECT_EQ(std::make_tuple(iso.ResolutionX, iso.ResolutionY, iso.DimZ), std::make_tuple(256, 256, 256));
    // Read back from the file, the volume now carries the one record that the export wrote.
    EXPECT_EQ(iso.NrOfPastSpatialTransformations, 1);
    EXPECT_NEAR(iso.VoxelSizeZ, 1.0f, 1e-6f);
    EXPECT_EQ(ints(parse("v16", path("iso.v16"))["dims"]), (std::vector<int>{256, 256, 256}));
    EXPECT_EQ(ints(parse("vmp", path("iso.vmp"))["dims"]), (std::vector<int>{256, 256, 256}));

    iso.trilinearInterpolation = true;
    // Filled by hand, as only the 8-bit file was read into this document.
    iso.V16Data.assign(iso.VMRData.begin(), iso.VMRData.end());
    iso.talAC = {128, 126, 128};
    iso.talIP = {128, 168, 128};
    ASSERT_TRUE(iso.applyTALAndExportVMR(path("tal.vmr"), false));
    ASSERT_TRUE(iso.applyTALAndExportV16(path("tal.v16"), true, 0, 3));
    CerebrixZnDoc tal;
    ASSERT_TRUE(tal.readVMR(path("tal.vmr")));
    // Each step appends to the history it was read with: one for the iso-voxels, two after
    // Talairach, three on the way back.
    EXPECT_EQ(tal.NrOfPastSpatialTransformations, 2);
    EXPECT_EQ(tal.NameOfSpatialTransformation.last(), "Talairach, trilinear interpolation");
    EXPECT_TRUE(tal.VoxelResolutionInTALmm);

    // The way back has to use the same landmarks as the way in, so they are copied across and not
    // left to what the file holds.
    tal.landmarks() = iso.landmarks();
    ASSERT_TRUE(tal.applyUnTALAndExportVMR(path("back.vmr")));
    CerebrixZnDoc back;
    ASSERT_TRUE(back.readVMR(path("back.vmr")));
    EXPECT_EQ(back.NrOfPastSpatialTransformations, 3);
    EXPECT_EQ(back.TypeOfSpatialTransformation.back(), 5);
    EXPECT_EQ(std::make_tuple(back.ResolutionX, back.ResolutionY, back.DimZ), std::make_tuple(256, 256, 256));
    // After the return the voxel sizes no longer count as verified, so a call that needs verified
    // sizes, such as the iso-voxel one, would refuse this volume.
    EXPECT_FALSE(back.VoxelResolutionVerified);
}
