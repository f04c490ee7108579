// VMR record reader and writer against files written by an independent numpy
// writer (data/vmr_golden.py, run at test time) and read back by numpy.

#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/document/document_test_support.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

unsigned char pattern(int x, int y, int z)
{
    // The weights differ per axis, so swapped axes show up: one step along x, y or z from the
    // origin gives 7, 13 or 29. Large coordinates wrap: (299, 1, 1) gives 2135 % 256 = 87. The
    // numpy script in WrittenFileReadsBackWithNumpy repeats this formula and has to change with
    // it.
    return static_cast<unsigned char>((7 * x + 13 * y + 29 * z) % 256);
}

// The pointer carries no length, so callers make sure beforehand that dx * dy * dz voxels are
// there. For 7 x 5 x 3 the last voxel (6, 4, 2) is at (2 * 5 + 4) * 7 + 6 = 104. The assertion
// stops at the first wrong voxel but leaves just this function; the calling test goes on.
void expectPattern(const unsigned char* v, int dx, int dy, int dz)
{
    for (int z = 0; z < dz; ++z)
        for (int y = 0; y < dy; ++y)
            for (int x = 0; x < dx; ++x)
                ASSERT_EQ(v[(z * dy + y) * dx + x], pattern(x, y, z)) << x << "," << y << "," << z;
}

class VmrFileTest : public GoldenVmrTest {};

// Shared by the files of versions 2 and 3, whose position blocks hold the same values. It samples
// the block; the numpy comparison further down covers all of its 20 numbers.
void expectPosition(const PositionBlock& p)
{
    EXPECT_EQ(p.PosInfosVerified, 1);
    EXPECT_EQ(p.CoordinateSystem, 2);
    EXPECT_FLOAT_EQ(p.Slice1CenterX, -10.5f);
    EXPECT_FLOAT_EQ(p.Slice1CenterY, 20.25f);
    EXPECT_FLOAT_EQ(p.SliceNCenterZ, 31.0f);
    EXPECT_FLOAT_EQ(p.RowDirY, 1.0f);
    EXPECT_FLOAT_EQ(p.ColDirZ, -1.0f);
    EXPECT_EQ(p.NRows, 256);
    EXPECT_EQ(p.NCols, 192);
    EXPECT_FLOAT_EQ(p.FoVRows, 256.0f);
    EXPECT_FLOAT_EQ(p.FoVCols, 192.0f);
    EXPECT_FLOAT_EQ(p.SliceThickness, 1.5f);
    EXPECT_FLOAT_EQ(p.GapThickness, 0.25f);
}

void expectGoldenTransformations(const VmrFileRecord& r)
{
    ASSERT_TRUE(r.hasTransformationTrailer);
    // The entries 0 and 1 are read right after this, so a wrong count has to end the function
    // here.
    ASSERT_EQ(r.transformationNames.size(), 2);
    EXPECT_EQ(r.transformationNames[0], "IsoVoxel");
    EXPECT_EQ(r.transformationNames[1], QString(255, QLatin1Char('x')));  // kept to 255 characters
    EXPECT_EQ(r.transformationTypes, (std::vector<int>{2, 5}));
    EXPECT_EQ(r.appliedToFileNames, (QStringList{"C:/data/run1.vmr", ""}));
    // The counts divide the one flat list of values: the first transformation owns the three
    // numbers and the second none. Their sum has to equal the length of that list.
    EXPECT_EQ(r.transformationValueCounts, (std::vector<int>{3, 0}));
    EXPECT_EQ(r.transformationValues, (std::vector<float>{1.0f, -2.5f, 3.25f}));
    EXPECT_TRUE(r.radiologicalConvention);
}

TEST_F(VmrFileTest, ReadsEveryFormOfTheHead)
{
    struct Case {
        const char* file;
        int version, dx, dy, dz, cube;
        bool crossCorrelation;
        int mapResolution;
    };
    // The rows cover the head's variants: the 300 voxel wide file needs the 512 cube while the
    // others get 256, and the map carries its own resolution where ordinary volumes report 1.
    const Case cases[] = {
        {"v3_full.vmr", 3, 7, 5, 3, 256, false, 1},  {"v2_full.vmr", 2, 6, 4, 3, 256, false, 1},
        {"v1_wide.vmr", 1, 300, 2, 2, 512, false, 1}, {"v1_small.vmr", 1, 12, 3, 2, 256, false, 1},
        {"xcorr.vmr", 1, 11, 4, 2, 256, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VmrFileRecord r;
        QString why;
        ASSERT_TRUE(readVmrFile(golden(c.file), r, why)) << why.toStdString();
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.dimX, c.dx);
        EXPECT_EQ(r.dimY, c.dy);
        EXPECT_EQ(r.dimZ, c.dz);
        EXPECT_EQ(r.framingCubeDim, c.cube);
        EXPECT_EQ(r.crossCorrelationMap, c.crossCorrelation);
        EXPECT_EQ(r.mapResolution, c.mapResolution);
        // The size is settled first because expectPattern() walks a bare pointer and would read
        // past a shorter vector.
        ASSERT_EQ(r.voxels.size(), size_t(c.dx * c.dy * c.dz));
        expectPattern(r.voxels.data(), c.dx, c.dy, c.dz);
        // Offsets exist from version 3 on; for older files the record has to report zeros.
        if (c.version < 3) {
            EXPECT_EQ(r.offsetX + r.offsetY + r.offsetZ, 0);
        }
    }
}

TEST_F(VmrFileTest, ReadsTrailersOfVersions2And3)
{
    VmrFileRecord v3;
    QString why;
    ASSERT_TRUE(readVmrFile(golden("v3_full.vmr"), v3, why)) << why.toStdString();
    EXPECT_EQ(v3.offsetX, 4);
    EXPECT_EQ(v3.offsetY, -2);
    EXPECT_EQ(v3.offsetZ, 6);
    expectPosition(v3.position);
    expectGoldenTransformations(v3);
    // The three sizes differ from each other, so an exchange of two axes can not go unnoticed.
    EXPECT_FLOAT_EQ(v3.voxelSizeX, 1.0f);
    EXPECT_FLOAT_EQ(v3.voxelSizeY, 0.5f);
    EXPECT_FLOAT_EQ(v3.voxelSizeZ, 2.0f);
    EXPECT_TRUE(v3.voxelResolutionVerified);
    EXPECT_FALSE(v3.voxelResolutionInTALmm);
    EXPECT_EQ(v3.v16MinIntensity, 12);
    EXPECT_EQ(v3.v16MedianIntensity, 345);
    EXPECT_EQ(v3.v16MaxIntensity, 6789);

    VmrFileRecord v2;
    ASSERT_TRUE(readVmrFile(golden("v2_full.vmr"), v2, why)) << why.toStdString();
    expectPosition(v2.position);
    expectGoldenTransformations(v2);
    EXPECT_EQ(v2.v16MaxIntensity, 6789);

    // Written before the voxel size existed: ends after the convention byte.
    VmrFileRecord old;
    ASSERT_TRUE(readVmrFile(golden("v3_no_sizes.vmr"), old, why)) << why.toStdString();
    expectGoldenTransformations(old);
    // -1 marks a value the file does not hold. The file is still a valid one: ending right after
    // the convention byte is accepted, unlike the trailer cut short in RefusesBadFilesWithAReason.
    EXPECT_FLOAT_EQ(old.voxelSizeX, -1.0f);
    EXPECT_FLOAT_EQ(old.voxelSizeZ, -1.0f);
    EXPECT_FALSE(old.voxelResolutionVerified);
    EXPECT_EQ(old.v16MinIntensity, -1);
    EXPECT_EQ(old.v16MaxIntensity, -1);

    // Ends 4 bytes after the position block: no transformation trailer.
    VmrFileRecord shortV2;
    ASSERT_TRUE(readVmrFile(golden("v2_short.vmr"), shortV2, why)) << why.toStdString();
    expectPosition(shortV2.position);
    // A version 2 file without the trailer is read with success, and the flag is what tells
    // callers that the empty lists mean absent and not zero transformations.
    EXPECT_FALSE(shortV2.hasTransformationTrailer);
    EXPECT_TRUE(shortV2.transformationNames.isEmpty());
}

TEST_F(VmrFileTest, RefusesBadFilesWithAReason)
{
    struct Case {
        const char* file;
        VmrReadError error;
        const char* inMessage;
    };
    // In bad_huge_dims.vmr each dimension fits the 16-bit field, but the product is about 35
    // million million voxels, so the dimensions have to be judged together. Bad transformation and
    // value counts share the BadDimensions code, and just the message tells them apart.
    const Case cases[] = {
        {"bad_truncated_voxels.vmr", VmrReadError::Truncated, "shorter than its header promises"},
        {"bad_truncated_trailer.vmr", VmrReadError::Truncated, "shorter than its header promises"},
        {"bad_version5.vmr", VmrReadError::NewerVersion, "more recent program version"},
        {"bad_negative_dim.vmr", VmrReadError::BadDimensions, "invalid dimensions -5 x 7 x 3"},
        {"bad_zero_dim.vmr", VmrReadError::BadDimensions, "invalid dimensions 7 x 0 x 3"},
        {"bad_huge_dims.vmr", VmrReadError::BadDimensions, "invalid dimensions 32767 x 32767 x 32767"},
        {"bad_transform_count.vmr", VmrReadError::BadDimensions, "number of transformations"},
        {"bad_value_count.vmr", VmrReadError::BadDimensions, "number of transformation values"},
        {"missing.vmr", VmrReadError::CannotOpen, "Can not open specified VMR file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VmrFileRecord r;
        QString why;
        // Starting from None in each round makes sure that the code compared below was set by this
        // call.
        VmrReadError error = VmrReadError::None;
        EXPECT_FALSE(readVmrFile(golden(c.file), r, why, VmrReadOptions{}, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(why.contains(QLatin1String(c.inMessage))) << why.toStdString();
    }
}

TEST_F(VmrFileTest, ScopesAndOptionsOfTheBufferReaders)
{
    QString why;
    VmrReadError error = VmrReadError::None;
    VmrReadOptions offsets;
    offsets.scope = VmrReadScope::Offsets;
    // By default a newer version is refused, as bad_version5.vmr shows, and a cross-correlation
    // map is accepted. These two options turn both rules around for readers that just want voxels
    // and offsets.
    offsets.acceptNewerVersions = true;
    offsets.refuseCrossCorrelation = true;
    VmrFileRecord v4;
    ASSERT_TRUE(readVmrFile(golden("v4.vmr"), v4, why, offsets)) << why.toStdString();
    EXPECT_EQ(v4.offsetX, 4);
    EXPECT_EQ(v4.offsetY, -2);
    EXPECT_EQ(v4.offsetZ, 6);

    VmrFileRecord x;
    EXPECT_FALSE(readVmrFile(golden("xcorr.vmr"), x, why, offsets, &error));
    EXPECT_EQ(error, VmrReadError::CrossCorrelation);

    VmrReadOptions expect;
    // The file has 5 rows, so expecting 4 must refuse it. The other axes keep their defaults,
    // which demand nothing.
    expect.expectDimY = 4;
    EXPECT_FALSE(readVmrFile(golden("v3_full.vmr"), x, why, expect, &error));
    EXPECT_EQ(error, VmrReadError::DimensionMismatch);

    // Into a caller's buffer: a too small one is refused before anything is written.
    std::vector<unsigned char> small(50, 9);
    VmrReadOptions into;
    into.scope = VmrReadScope::Voxels;
    into.voxelTarget = small.data();
    // The reader can not tell a buffer's length from its pointer, so both fields have to be
    // changed together. Here 50 bytes are offered for 105 voxels, and the fill value 9 would
    // betray a partial write.
    into.voxelTargetSize = qint64(small.size());
    EXPECT_FALSE(readVmrFile(golden("v3_full.vmr"), x, why, into, &error));
    EXPECT_EQ(small, std::vector<unsigned char>(50, 9));
    std::vector<unsigned char> fits(105);
    into.voxelTarget = fits.data();
    into.voxelTargetSize = qint64(fits.size());
    VmrFileRecord y;
    ASSERT_TRUE(readVmrFile(golden("v3_full.vmr"), y, why, into));
    // With a target given, the voxels go straight to the caller's buffer and the record's own
    // vector stays empty, so code that uses this option must not look for them there.
    EXPECT_TRUE(y.voxels.empty());
    expectPattern(fits.data(), 7, 5, 3);
}

TEST_F(VmrFileTest, RoundTripIsByteIdentical)
{
    // v3_full.vmr would not come back byte for byte: its back slashes are turned round and its
    // long name is cut to 255 characters on the way.
    for (const char* name : {"v3_plain.vmr", "v1_wide.vmr"}) {
        SCOPED_TRACE(name);
        VmrFileRecord r;
        QString why;
        ASSERT_TRUE(readVmrFile(golden(name), r, why)) << why.toStdString();
        const QString copy = dir->filePath(QStringLiteral("copy_") + QLatin1String(name));
        // The version 1 writer takes just dimensions and voxels, since that format has no trailer;
        // the other one needs the whole record.
        if (r.version == 3)
            ASSERT_TRUE(writeVmrFile(copy, r, why)) << why.toStdString();
        else
            ASSERT_TRUE(writeVmrFileVersion1(copy, r.dimX, r.dimY, r.dimZ, r.voxels.data(), why));
        EXPECT_EQ(fileBytes(copy), fileBytes(golden(name)));
    }
}

TEST_F(VmrFileTest, WrittenFileReadsBackWithNumpy)
{
    VmrFileRecord r;
    QString why;
    ASSERT_TRUE(readVmrFile(golden("v3_full.vmr"), r, why)) << why.toStdString();
    // The second name was empty in the golden file. These accented letters must be stored as one
    // byte each, so numpy has to find 10 characters with code 0xe9 at index 3.
    r.appliedToFileNames[1] = QStringLiteral("/x/\xe9t\xe9.fmr");  // Latin-1 characters
    const QString path = dir->filePath(QStringLiteral("written.vmr"));
    ASSERT_TRUE(writeVmrFile(path, r, why)) << why.toStdString();

    // The script walks the bytes with a position of its own and shares no code with the writer.
    // The head takes 8 bytes, so with 105 voxels the offsets begin at byte 113; they take 8 more,
    // and the position block 80. The last number printed is the count of bytes left over, which
    // catches anything written after the end.
    const char* reader = R"(
import sys
import numpy as np
b = open(sys.argv[1], "rb").read()
h = np.frombuffer(b, "<i2", 4, 0)
n = int(h[1]) * int(h[2]) * int(h[3])
vox = np.frombuffer(b, np.uint8, n, 8).reshape(h[3], h[2], h[1])
z, y, x = np.indices(vox.shape)
p = 8 + n
off = np.frombuffer(b, "<i2", 4, p); p += 8
pos = np.frombuffer(b, "<i4", 2, p).tolist() + np.frombuffer(b, "<f4", 12, p + 8).tolist()
pos += np.frombuffer(b, "<i4", 2, p + 56).tolist() + np.frombuffer(b, "<f4", 4, p + 64).tolist(); p += 80
cnt = int(np.frombuffer(b, "<i4", 1, p)[0]); p += 4
out = [*h, int((vox == (7 * x + 13 * y + 29 * z) % 256).all()), *off, *pos, cnt]
for i in range(cnt):
    e = b.index(b"\0", p); name = b[p:e]; p = e + 1
    typ = int(np.frombuffer(b, "<i4", 1, p)[0]); p += 4
    e = b.index(b"\0", p); applied = b[p:e].decode("latin-1"); p = e + 1
    nv = int(np.frombuffer(b, "<i4", 1, p)[0]); p += 4
    vals = np.frombuffer(b, "<f4", nv, p).tolist(); p += 4 * nv
    out += [len(name), typ, len(applied), ord(applied[3]) if len(applied) > 3 else 0, nv, *vals]
out.append(b[p]); p += 1
out += np.frombuffer(b, "<f4", 3, p).tolist(); p += 12
out += [b[p], b[p + 1]]; p += 2
out += np.frombuffer(b, "<i4", 3, p).tolist(); p += 12
out.append(len(b) - p)
print(" ".join(str(float(v)) for v in out))
)";
    const std::vector<double> fromNumpy = referenceNumbers(QString::fromLatin1(reader), {path});
    // The order follows the script's list, with letters as their character codes: 'd' is the
    // fourth character of "C:/data/run1.vmr", which is 16 long.
    const std::vector<double> expected = {
        3, 7, 5, 3, 1,                                     // head, voxels equal the pattern
        4, -2, 6, 256,                                     // offsets and cube
        1, 2, -10.5, 20.25, 30, -11.5, 21.25, 31, 0, 1, 0, 0, 0, -1, 256, 192, 256, 192, 1.5, 0.25,
        2,                                                 // transformations
        8, 2, 16, 'd', 3, 1, -2.5, 3.25,                   // "C:\data" became "C:/data"
        255, 5, 10, 0xe9, 0,                               // name kept to 255 characters
        1, 1, 0.5, 2, 1, 0, 12, 345, 6789, 0,              // convention, sizes, flags, V16, nothing after
    };
    // Exact equality works here because the fractions, such as 0.25 and -10.5, have exact binary
    // forms and survive the way through float and text.
    EXPECT_EQ(fromNumpy, expected);
}

TEST_F(VmrFileTest, QuickAccessReadsAndWritesBareVolumes)
{
    int dx = 0, dy = 0, dz = 0;
    ASSERT_TRUE(gGetDimsVMR(golden("xcorr.vmr"), dx, dy, dz));
    EXPECT_EQ(std::vector<int>({dx, dy, dz}), std::vector<int>({11, 4, 2}));
    // gReadVMR() is told no buffer length, so the caller must provide room for the whole volume
    // beforehand, here 7 * 5 * 3 = 105 bytes. The dimensions passed in are still those of
    // xcorr.vmr and do not hinder the read.
    std::vector<unsigned char> v(105);
    ASSERT_TRUE(gReadVMR(golden("v3_full.vmr"), dx, dy, dz, v.data(), false));
    expectPattern(v.data(), 7, 5, 3);

    const QString path = dir->filePath(QStringLiteral("quick.vmr"));
    // A missing voxel pointer has to be refused with false. The clear after it keeps messages from
    // this call out of the checks below.
    ASSERT_TRUE(gSaveVMR(path, 300, 2, 2, nullptr) == false);
    rec.clear();
    std::vector<unsigned char> wide(1200);
    ASSERT_TRUE(gReadVMR(golden("v1_wide.vmr"), dx, dy, dz, wide.data(), false));
    ASSERT_TRUE(gSaveVMR(path, 300, 2, 2, wide.data()));
    // Matching v1_wide.vmr byte for byte shows that gSaveVMR() writes the version 1 form, without
    // offsets or a trailer.
    EXPECT_EQ(fileBytes(path), fileBytes(golden("v1_wide.vmr")));

    EXPECT_FALSE(gReadVMR(golden("bad_version5.vmr"), dx, dy, dz, v.data(), false));
    // These functions report failures through the feedback and not through a reason string, so the
    // checks look at rec. back() needs at least one message, hence the assertion.
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_EQ(rec.messages.back().kind, MessageKind::Info);
    EXPECT_TRUE(rec.lastMessageText().contains("Please upgrade Cerebrix ZN"));
    EXPECT_FALSE(gReadVMR(golden("missing.vmr"), dx, dy, dz, v.data(), false));
    EXPECT_EQ(rec.lastMessageText(), "ERROR: Can not open specified VMR file !");
    EXPECT_FALSE(gReadVMR(golden("bad_truncated_voxels.vmr"), dx, dy, dz, v.data(), false));
    EXPECT_TRUE(rec.lastMessageText().contains("shorter than its header promises"));
}

}  // namespace
