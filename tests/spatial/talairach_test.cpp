// Talairach space both ways: the piecewise-linear mapping on each of the 12
// sub-boxes against numpy.interp, whole volumes against numpy references
// computed in the same single precision, and the written VMR and V16 files
// parsed by an independent reader.

#include "spatial/tal_file.h"
#include "spatial/volume_resampling.h"
#include "spatial_test_support.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Asymmetric landmarks: every half-axis has its own scale.
TalairachLandmarks asymmetric()
{
    // The half-axes span 60, 25 and 85 source voxels along X, 60 and 40 along Y, and 55 and 65
    // along Z, against 70, 23, 79, 74, 42, 68 and 68 target voxels. The seven ratios all differ,
    // so a mapping that took the scale of a neighbouring piece would miss the reference.
    TalairachLandmarks m;
    m.talAC = {100, 110, 95};
    m.talPC = {125, 111, 96};
    m.talAP = {40, 110, 95};
    // The references take X from AP, AC, PC and PP, Y from SP, AC and IP, and Z from RP, AC and
    // LP. The slightly shifted other coordinates, such as Y 112 here, must therefore have no
    // effect on the mapping.
    m.talPP = {210, 112, 94};
    m.talSP = {101, 50, 95};
    m.talIP = {100, 150, 95};
    m.talRP = {100, 110, 40};
    m.talLP = {99, 111, 160};
    return m;
}

// Flattens the landmarks to 24 decimal strings, x, y, z for each point. The Python scripts cut the
// list into threes and unpack it by position, so the order AC, PC, AP, PP, SP, IP, RP, LP must
// stay the same on both sides.
QStringList landmarkArgs(const TalairachLandmarks& m)
{
    QStringList a;
    for (const TalairachPoint* p : {&m.talAC, &m.talPC, &m.talAP, &m.talPP, &m.talSP, &m.talIP, &m.talRP, &m.talLP})
        a << QString::number(p->x) << QString::number(p->y) << QString::number(p->z);
    return a;
}

}  // namespace

TEST(Talairach, BothMappingsAgreeWithNumpyOnEverySubBox)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const TalairachLandmarks m = asymmetric();
    // One target point in each of the 3 x 2 x 2 sub-boxes, and the box corners.
    const int xs[] = {60, 128, 140, 151, 152, 229}, ys[] = {55, 128, 129, 169}, zs[] = {61, 128, 150, 195};
    QStringList args = landmarkArgs(m);
    // The script prints three lines for target to source and three for source to target. As an
    // example, target X 60 lies 2 of 70 voxels past the AP edge at 58, so it maps to 40 + 2 * 60 /
    // 70 = 41.714. The sample points are repeated as literals in the script and must match xs, ys
    // and zs.
    const std::vector<std::vector<double>> ref = referenceLines(R"(
import sys, numpy as np
v = [int(a) for a in sys.argv[1:]]
AC, PC, AP, PP, SP, IP, RP, LP = [v[i:i + 3] for i in range(0, 24, 3)]
kx = ([58, 128, 151, 230], [AP[0], AC[0], PC[0], PP[0]])
ky = ([54, 128, 170], [SP[1], AC[1], IP[1]])
kz = ([60, 128, 196], [RP[2], AC[2], LP[2]])
print(*[np.interp(t, *kx) for t in (60, 128, 140, 151, 152, 229)])
print(*[np.interp(t, *ky) for t in (55, 128, 129, 169)])
print(*[np.interp(t, *kz) for t in (61, 128, 150, 195)])
print(*[np.interp(s, kx[1], kx[0]) for s in range(AP[0], PP[0] + 1, 7)])
print(*[np.interp(s, ky[1], ky[0]) for s in range(SP[1], IP[1] + 1, 5)])
print(*[np.interp(s, kz[1], kz[0]) for s in range(RP[2], LP[2] + 1, 6)]))",
                                                             args);
    // Fatal, because the loops below index all six lines.
    ASSERT_EQ(ref.size(), 6u);
    for (size_t i = 0; i < std::size(xs); ++i)
        EXPECT_NEAR(talairachToAcpc(m, 0, xs[i]), ref[0][i], 1e-4) << xs[i];
    for (size_t i = 0; i < std::size(ys); ++i)
        EXPECT_NEAR(talairachToAcpc(m, 1, ys[i]), ref[1][i], 1e-4) << ys[i];
    for (size_t i = 0; i < std::size(zs); ++i)
        EXPECT_NEAR(talairachToAcpc(m, 2, zs[i]), ref[2][i], 1e-4) << zs[i];
    // These starts and steps repeat the range() calls of the script, whose last three lines hold
    // the values for source voxels 40, 47, ... on X, 50, 55, ... on Y and 40, 46, ... on Z. Source
    // X 47, for example, maps to 58 + 7 * 70 / 60 = 66.167.
    const int first[3] = {m.talAP.x, m.talSP.y, m.talRP.z}, step[3] = {7, 5, 6};
    for (int a = 0; a < 3; ++a)
        for (size_t i = 0; i < ref[size_t(3 + a)].size(); ++i)
            EXPECT_NEAR(acpcToTalairach(m, a, first[a] + int(i) * step[a]), ref[size_t(3 + a)][i], 1e-4)
                << "axis " << a << " voxel " << first[a] + int(i) * step[a];
    // Target X 151 is exactly PC, 128 exactly AC.
    EXPECT_EQ(talairachToAcpc(m, 0, 151), float(m.talPC.x));
    // Compared without a tolerance: on a landmark the result has to be the landmark's own
    // coordinate, with no rounding left over from the scale.
    EXPECT_EQ(talairachToAcpc(m, 0, 128), float(m.talAC.x));
}

// A suite name of its own is needed because GoogleTest does not allow TEST and TEST_F to share one
// suite.
class TalairachDocument : public SpatialDocumentTest {};

TEST_F(TalairachDocument, ForwardAndInverseVolumesMatchNumpyAndTheFilesTheirLayout)
{
    CerebrixZnDoc doc;
    // Unequal sides expose swapped axes. The script reshapes the raw bytes as (170, 180, 230),
    // since X runs fastest and Z slowest. With these landmarks the target cube also reaches past
    // the source: target X 0 maps to about -9.7 and X 255 to about 236.9.
    makeVolume(doc, 230, 180, 170);
    doc.landmarks() = asymmetric();
    doc.cubicSplineInterpolation = true;   // not consulted here
    // One earlier record with two values, stored as a start index and a count into the flat
    // TransformationValues array. The export has to write it first and add its own record after
    // it.
    doc.NrOfPastSpatialTransformations = 1;
    doc.NameOfSpatialTransformation = QStringList{QStringLiteral("Earlier")};
    doc.TypeOfSpatialTransformation = {3};
    doc.AppliedToFileName = QStringList{QStringLiteral("old.vmr")};
    doc.NrOfTransformationValues = {2};
    doc.TransformationValuesStart = {0};
    doc.TransformationValues = {1.5f, 2.5f};
    doc.AnatomicalPosition.NCols = 192;
    const QString src = path("src.raw");
    // Dumps the voxels so that numpy resamples exactly the input the document holds.
    ASSERT_TRUE(writeRawFile(src, doc.VMRData));
    ASSERT_TRUE(doc.applyTALAndExportVMR(path("tal.vmr"), false));
    // The reader returns the header as JSON and puts the voxel data into the raw file named last,
    // which is compared byte by byte further down.
    const QJsonObject h = parse("vmr", path("tal.vmr"), path("tal.raw"));
    EXPECT_EQ(h["version"].toInt(), 2);
    EXPECT_EQ(ints(h["dims"]), (std::vector<int>{256, 256, 256}));
    EXPECT_FALSE(h.contains("offsets"));
    EXPECT_EQ(ints(h["nRowsCols"])[1], 192);
    const QJsonArray records = h["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toObject()["name"].toString(), "Earlier");
    const QJsonObject last = records[1].toObject();
    EXPECT_EQ(last["name"].toString(), "Talairach");
    EXPECT_EQ(last["type"].toInt(), 4);
    EXPECT_EQ(last["appliedTo"].toString(), doc.FileName);
    // Eight landmarks of three coordinates each. RP is the seventh, so its X stands at index 6 * 3
    // = 18.
    EXPECT_EQ(doubles(last["values"]).size(), 24u);
    EXPECT_EQ(doubles(last["values"])[18], 100.0);   // RP x
    EXPECT_EQ(doubles(h["voxelSizes"]), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(h["verified"].toInt(), 1);
    EXPECT_EQ(h["talMm"].toInt(), 1);
    EXPECT_EQ(h["rest"].toInt(), 0);
    // The new record belongs to the exported file; the document's own count stays at the one
    // earlier entry.
    EXPECT_EQ(doc.NrOfPastSpatialTransformations, 1);   // the document is unchanged

    // numpy in single precision: the same positions, floor(v + 0.5), zero outside.
    QStringList args{src, path("ref.raw")};
    args << landmarkArgs(doc.landmarks());
    QString out;
    // The result must be equal in every byte, so the script has to keep the order of operations:
    // divide the distance by the span in single precision, multiply by the voxel offset, then add
    // to or subtract from the landmark. Below 128 the offset is counted back from AC. Target X 60
    // gives 100 - 60 / 70 * 68 = 41.714, and floor(42.214) picks source voxel 42.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, numpy as np
f = np.float32
v = [int(a) for a in sys.argv[3:]]
AC, PC, AP, PP, SP, IP, RP, LP = [v[i:i + 3] for i in range(0, 24, 3)]
vol = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(170, 180, 230)
t = np.arange(256)
def seg(a, d, k, t0, tt):
    return f(a) + f(d) / f(k) * (tt - t0).astype(f)
x = np.where(t <= 128, f(AC[0]) - f(AC[0] - AP[0]) / f(70) * (128 - t).astype(f),
     np.where(t <= 151, seg(AC[0], PC[0] - AC[0], 23, 128, t), seg(PC[0], PP[0] - PC[0], 79, 151, t)))
y = np.where(t <= 128, f(AC[1]) - f(AC[1] - SP[1]) / f(74) * (128 - t).astype(f), seg(AC[1], IP[1] - AC[1], 42, 128, t))
z = np.where(t <= 128, f(AC[2]) - f(AC[2] - RP[2]) / f(68) * (128 - t).astype(f), seg(AC[2], LP[2] - AC[2], 68, 128, t))
xi, yi, zi = [np.floor(c.astype(f) + f(0.5)).astype(int) for c in (x, y, z)]
ok = lambda c, n: (c >= 0) & (c < n)
Z, Y, X = np.meshgrid(zi, yi, xi, indexing='ij')
inside = ok(X, 230) & ok(Y, 180) & ok(Z, 170)
out = np.zeros((256, 256, 256), dtype=np.uint8)
out[inside] = vol[Z[inside], Y[inside], X[inside]]
out.tofile(sys.argv[2])
print('ok')
)"),
                          out, args))
        << out.toStdString();
    const std::vector<unsigned char> ours = readRaw<unsigned char>(path("tal.raw"));
    ASSERT_EQ(ours.size(), size_t(256 * 256 * 256));
    EXPECT_TRUE(ours == readRaw<unsigned char>(path("ref.raw")));
    // Both bounds keep the comparison meaningful: some targets must fall outside the source, and
    // fewer than 200 of the 256 slices' worth may be zero, so an all-zero pair of files cannot
    // pass.
    EXPECT_GT(std::count(ours.begin(), ours.end(), 0), 1000);   // outside the volume
    EXPECT_LT(std::count(ours.begin(), ours.end(), 0), 256 * 256 * 200);

    // The inverse of a Talairach-space volume into this subject's AC-PC space.
    CerebrixZnDoc talDoc;
    makeVolume(talDoc, 256, 256, 256, 5);
    talDoc.landmarks() = asymmetric();
    talDoc.sincInterpolation = 1;   // never used by the inverse
    // Overwrites the first input on purpose. The argument list still names this file and ref.raw,
    // and both documents have the same landmarks, so the second script run can reuse it. This must
    // stay after the first comparison, which needs the old ref.raw.
    ASSERT_TRUE(writeRawFile(src, talDoc.VMRData));
    ASSERT_TRUE(talDoc.applyUnTALAndExportVMR(path("untal.vmr")));
    const QJsonObject u = parse("vmr", path("untal.vmr"), path("untal.raw"));
    EXPECT_EQ(ints(u["dims"]), (std::vector<int>{256, 256, 256}));
    // This document had no earlier records, so the inverse's own record is the first.
    EXPECT_EQ(u["records"].toArray()[0].toObject()["name"].toString(), "UnTalairach");
    EXPECT_EQ(u["records"].toArray()[0].toObject()["type"].toInt(), 5);
    EXPECT_EQ(u["verified"].toInt(), 0);
    EXPECT_EQ(u["talMm"].toInt(), 1);
    // Here the scale is rounded to single precision, the product is formed in double and the sum
    // is rounded back to single. Source X 47 gives 128 - 70 / 60 * 53 = 66.167 and reads Talairach
    // voxel 66. The script truncates instead of taking the floor, which matters below zero: a
    // position of -0.9 becomes -0.4 and then voxel 0, where floor would give -1 and leave the
    // voxel empty.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, numpy as np
f = np.float32
v = [int(a) for a in sys.argv[3:]]
AC, PC, AP, PP, SP, IP, RP, LP = [v[i:i + 3] for i in range(0, 24, 3)]
vol = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(256, 256, 256)
s = np.arange(256)
def part(base, dist, span, d):
    return (np.float64(base) + np.float64(f(dist) / f(span)) * d.astype(np.float64)).astype(f)
x = np.where(s <= AC[0], part(128, -70, AC[0] - AP[0], AC[0] - s),
     np.where(s <= PC[0], part(128, 23, PC[0] - AC[0], s - AC[0]), part(151, 79, PP[0] - PC[0], s - PC[0])))
y = np.where(s <= AC[1], part(128, -74, AC[1] - SP[1], AC[1] - s), part(128, 42, IP[1] - AC[1], s - AC[1]))
z = np.where(s <= AC[2], part(128, -68, AC[2] - RP[2], AC[2] - s), part(128, 68, LP[2] - AC[2], s - AC[2]))
xi, yi, zi = [np.trunc(c + f(0.5)).astype(int) for c in (x, y, z)]
Z, Y, X = np.meshgrid(zi, yi, xi, indexing='ij')
inside = (X >= 0) & (X < 256) & (Y >= 0) & (Y < 256) & (Z >= 0) & (Z < 256)
out = np.zeros((256, 256, 256), dtype=np.uint8)
out[inside] = vol[Z[inside], Y[inside], X[inside]]
out.tofile(sys.argv[2])
print('ok')
)"),
                          out, args))
        << out.toStdString();
    const std::vector<unsigned char> back = readRaw<unsigned char>(path("untal.raw"));
    ASSERT_EQ(back.size(), size_t(256 * 256 * 256));
    EXPECT_TRUE(back == readRaw<unsigned char>(path("ref.raw")));
}

TEST_F(TalairachDocument, DefaultLandmarksAreTheIdentityBothWays)
{
    CerebrixZnDoc doc;
    // The source has the size of the output cube, so an identity mapping must reproduce the whole
    // array, with no border set to zero.
    makeVolume(doc, 256, 256, 256, 9);
    ASSERT_TRUE(doc.applyTALAndExportVMR(path("tal.vmr"), false));
    ASSERT_TRUE(doc.applyUnTALAndExportVMR(path("untal.vmr")));
    // The flag true in the next export combines trfMatrix with the Talairach step, so the matrix
    // has to be the identity for the volume to come back unchanged.
    doc.trfMatrix.makeIdentity();
    ASSERT_TRUE(doc.applyTALAndExportVMR(path("talm.vmr"), true));   // the 127.5 shift cancels
    for (const char* name : {"tal.vmr", "untal.vmr", "talm.vmr"}) {
        // Each pass overwrites out.raw, so it has to be read back before the next file is parsed.
        const QJsonObject h = parse("vmr", path(name), path("out.raw"));
        EXPECT_TRUE(readRaw<unsigned char>(path("out.raw")) == doc.VMRData) << name;
    }
    const QJsonObject m = parse("vmr", path("talm.vmr"));
    const QJsonObject r = m["records"].toArray()[0].toObject();
    EXPECT_EQ(r["name"].toString(), "CombinedSpatialTransformationAndTalairach");
    EXPECT_EQ(r["type"].toInt(), 6);
    // The combined record is longer than the plain one by 16 values, the size of a 4 x 4 matrix:
    // 24 + 16 = 40.
    EXPECT_EQ(doubles(r["values"]).size(), 40u);
}

TEST_F(TalairachDocument, RefusalsCancelAndTheFirstFileForm)
{
    CerebrixZnDoc doc;
    makeVolume(doc, 64, 64, 64);
    // Exchanging the two ends of the Z axis breaks the required order of the landmarks. All three
    // exports must refuse it, and the check below confirms that no VMR was written.
    std::swap(doc.talRP, doc.talLP);
    EXPECT_FALSE(doc.applyTALAndExportVMR(path("bad.vmr"), false));
    EXPECT_FALSE(doc.applyUnTALAndExportVMR(path("bad.vmr")));
    EXPECT_FALSE(doc.applyTALAndExportV16(path("bad.v16"), false, 0, 3));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("RP < AC < LP")));
    EXPECT_FALSE(QFile::exists(path("bad.vmr")));

    // Swapping again restores valid landmarks, so the next refusal can come from the cancel alone.
    std::swap(doc.talRP, doc.talLP);
    doc.sincInterpolation = 1;
    rec.cancelProgressAfter = 3;
    EXPECT_FALSE(doc.applyTALAndExportVMR(path("cancel.vmr"), false));
    // A cancelled run must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(path("cancel.vmr")));
    ASSERT_FALSE(rec.progressDialogs.empty());
    EXPECT_EQ(rec.progressDialogs[0]->request.labelText, " Talairach Transformation with sinc interpolation...");

    // Turns the scripted cancel off again for the remaining exports.
    rec.cancelProgressAfter = -1;
    doc.sincInterpolation = 0;
    doc.VMRVersion = 1;
    ASSERT_TRUE(doc.applyTALAndExportVMR(path("v1.vmr"), false));
    // The version 1 file has six bytes besides the voxels, and nothing else: 16777216 + 6 =
    // 16777222.
    EXPECT_EQ(QFileInfo(path("v1.vmr")).size(), 6 + 256 * 256 * 256);

    CerebrixZnDoc empty;
    EXPECT_FALSE(empty.applyUnTALAndExportVMR(path("none.vmr")));
}

TEST_F(TalairachDocument, SixteenBitTalairachRoundsAndCaps)
{
    // A small source of unequal sides whose landmarks shrink the Talairach box
    // about fourfold, so every target voxel falls between source voxels.
    const int nx = 48, ny = 40, nz = 36;
    CerebrixZnDoc doc;
    makeVolume(doc, nx, ny, nz);
    // A reference into the document, so the assignments below change the landmarks the export
    // uses, and the position lookup near the end sees the same ones.
    TalairachLandmarks& m = doc.landmarks();
    m.talAC = {20, 20, 18};
    m.talPC = {26, 20, 18};
    m.talAP = {4, 20, 18};
    m.talPP = {44, 20, 18};
    m.talSP = {20, 3, 18};
    m.talIP = {20, 36, 18};
    m.talRP = {20, 20, 2};
    m.talLP = {20, 20, 33};
    doc.V16Data.assign(doc.VMRData.size(), 0);
    // Each axis has its own slope, and the product term modulo 17 makes the field uneven, so that
    // neighbouring cells interpolate differently. The values run from 1000 to at most 7307, which
    // fits 16 bits and stays clear of the -1 that marks skipped voxels.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                doc.V16Data[size_t((z * ny + y) * nx + x)] = std::uint16_t(1000 + 37 * x + 53 * y + 71 * z + (x * y) % 17);
    const QString src = path("src16.raw");
    ASSERT_TRUE(writeRawFile(src, doc.V16Data));

    // Trilinear: each value is the interpolation rounded to the nearest integer.
    ASSERT_TRUE(doc.applyTALAndExportV16(path("tal.v16"), true, 0, 3));
    const QJsonObject h = parse("v16", path("tal.v16"), path("tal16.raw"));
    EXPECT_EQ(ints(h["dims"]), (std::vector<int>{256, 256, 256}));
    EXPECT_EQ(h["rest"].toInt(), 0);
    QStringList args{src, path("ref16.raw")};
    args << landmarkArgs(m);
    QString out;
    // Targets outside the landmark box become NaN, fail every comparison and keep the -1. The box
    // covers 173 x 117 x 137 targets, or 2773017 voxels, and its source positions lie within
    // 4..44, 3..36 and 2..33, so all eight neighbours exist.
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys, numpy as np
from scipy.ndimage import map_coordinates
f = np.float32
v = [int(a) for a in sys.argv[3:]]
AC, PC, AP, PP, SP, IP, RP, LP = [v[i:i + 3] for i in range(0, 24, 3)]
vol = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(36, 40, 48).astype(np.float64)
t = np.arange(256)
x = np.interp(t, [58, 128, 151, 230], [AP[0], AC[0], PC[0], PP[0]], left=np.nan, right=np.nan)
y = np.interp(t, [54, 128, 170], [SP[1], AC[1], IP[1]], left=np.nan, right=np.nan)
z = np.interp(t, [60, 128, 196], [RP[2], AC[2], LP[2]], left=np.nan, right=np.nan)
Z, Y, X = np.meshgrid(z, y, x, indexing='ij')
# Only positions with all eight neighbours inside the source: edges follow
# their own rule and are left out (-1).
inside = (X >= 0) & (X <= 46) & (Y >= 0) & (Y <= 38) & (Z >= 0) & (Z <= 34)
ref = np.full((256, 256, 256), -1.0)
ref[inside] = map_coordinates(vol, [Z[inside], Y[inside], X[inside]], order=1)
assert np.isfinite(ref).all() and inside.sum() > 100000
ref.astype(f).tofile(sys.argv[2])
print(int(inside.sum()))
)"),
                          out, args))
        << out.toStdString();
    const std::vector<std::uint16_t> ours = readRaw<std::uint16_t>(path("tal16.raw"));
    const std::vector<float> ref = readRaw<float>(path("ref16.raw"));
    ASSERT_EQ(ours.size(), size_t(256 * 256 * 256));
    ASSERT_EQ(ref.size(), ours.size());
    size_t compared = 0, ties = 0, rounded = 0, fractional = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        if (ref[i] < 0.0f)
            continue;
        ++compared;
        const double frac = ref[i] - std::floor(ref[i]);
        // Near a half the single-precision result may round either way, so the voxel is only
        // required to lie within 0.501 of the reference and is left out of the strict count.
        if (std::abs(frac - 0.5) < 1e-3) {
            ++ties;   // too near a tie for single precision to decide
            EXPECT_LE(std::abs(ours[i] - ref[i]), 0.501) << i;
            continue;
        }
        // Counts values clearly between two integers, such as 2000.3. If nearly all were whole
        // numbers, truncation would pass as rounding.
        fractional += frac > 0.05 && frac < 0.95;
        rounded += ours[i] == std::uint16_t(std::lround(ref[i]));
    }
    // The script prints how many voxels it interpolated. Equality shows that no reference value
    // was lost through the sign test above.
    EXPECT_EQ(QString::number(compared), out.trimmed());
    EXPECT_GT(fractional, compared / 2);          // the rounding really is exercised
    EXPECT_EQ(rounded, compared - ties) << rounded << " of " << compared - ties;

    // Sinc on a bright block at the top of the range rings above 65535 and
    // below 0 at its edges: both are capped, never wrapped round.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                doc.V16Data[size_t((z * ny + y) * nx + x)] =
                    (x >= 12 && x < 34 && y >= 10 && y < 30 && z >= 8 && z < 28) ? 65535 : 0;
    ASSERT_TRUE(doc.applyTALAndExportV16(path("s1.v16"), false, 1, 3));
    parse("v16", path("s1.v16"), path("s1.raw"));
    const std::vector<std::uint16_t> sinc = readRaw<std::uint16_t>(path("s1.raw"));
    ASSERT_EQ(sinc.size(), size_t(256 * 256 * 256));
    // Source position of each target voxel, by the mapping checked above.
    auto pos = [&](int axis, int t) { return double(talairachToAcpc(m, axis, t)); };
    size_t atMax = 0, bright = 0, dark = 0;
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const double px = pos(0, x), py = pos(1, y), pz = pos(2, z);
                const std::uint16_t value = sinc[size_t((z * 256 + y) * 256 + x)];
                // The bright block fills source voxels 12..33, 10..29 and 8..27. This region
                // starts half a voxel inside its outermost voxels, where the result has to stay
                // high.
                const bool inBlock = px >= 12.5 && px <= 32.5 && py >= 10.5 && py <= 28.5 && pz >= 8.5 && pz <= 26.5;
                // The ring checked as dark extends about four voxels around the block, but leaves
                // out positions within one voxel of it, because values there pass through the
                // whole range between 0 and 65535.
                const bool nearBlock = px > 8 && px < 38 && py > 6 && py < 34 && pz > 4 && pz < 32;
                if (inBlock) {
                    ++bright;
                    // A ringing value of 70000 wrapped to 16 bits would read 4464 and fail this
                    // bound. In the same way, -1000 would read 64536 and fail the dark bound
                    // below.
                    EXPECT_GE(value, 50000) << x << " " << y << " " << z;   // an overshoot wrapped round would be small
                    atMax += value == 65535;
                } else if (nearBlock && !(px >= 11 && px <= 34 && py >= 9 && py <= 30 && pz >= 7 && pz <= 28)) {
                    ++dark;
                    EXPECT_LT(value, 20000) << x << " " << y << " " << z;   // an undershoot wrapped round would be large
                }
                // Stops the test at the first bad voxel instead of printing millions of failures.
                // It also stops here if an earlier non-fatal check of this test has failed.
                if (::testing::Test::HasFailure())
                    return;
            }
    // The three counts prove that the regions were not empty and that the upper cap was reached.
    EXPECT_GT(bright, 1000u);
    EXPECT_GT(dark, 1000u);
    EXPECT_GT(atMax, 100u);   // the overshoot is there, and capped
    // Sinc 1 and 2 are the same method.
    ASSERT_TRUE(doc.applyTALAndExportV16(path("s2.v16"), false, 2, 3));
    EXPECT_EQ(readRaw<char>(path("s1.v16")), readRaw<char>(path("s2.v16")));
}
