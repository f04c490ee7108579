// DDT tensor files and the TVL export: bytes against an independent struct
// reader, the document's save and load with their refusals.

#include "diffusion/ddt_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Prints the header fields and every record float of a DDT or TVL file.
constexpr const char* kReader = R"(
import struct, sys
b = open(sys.argv[1], "rb").read()
if sys.argv[2] == "tvl":
    h = struct.unpack("<h" + "iddd" * 3, b[:86]); off = 86
    n = h[1] * h[5] * h[9]
else:
    kind = struct.unpack("<h", b[2:4])[0]
    if kind == 1:
        h = struct.unpack("<5h", b[:10]); off = 10; n = h[2] * h[3] * h[4]
    else:
        h = struct.unpack("<9h9f", b[:54]); off = 54
        n = ((h[4] - h[3]) // h[2]) * ((h[6] - h[5]) // h[2]) * ((h[8] - h[7]) // h[2])
assert len(b) == off + 48 * n, (len(b), off, n)
print(*h)
print(*struct.unpack("<%df" % (12 * n), b[off:]))
)";

// Builds 2 x 3 x 2 = 12 records whose floats all differ: float k of record i is i + 0.01 * k, so
// record 3, float 5 holds 3.05. A swapped record, a shifted offset or a wrong stride therefore
// shows up as a wrong value. The voxel size is the same on all three axes, and only Z has a gap.
TensorVolume sampleVolume(double voxelSize, double originX)
{
    TensorVolume tv(2, 3, 2, voxelSize, voxelSize, voxelSize, 0, 0, 0.5, originX, 52, 57);
    for (size_t i = 0; i < tv.data.size(); ++i) {
        // Treats a record as 12 consecutive floats, 48 bytes, which is also the record size the
        // Python reader asserts.
        float* f = reinterpret_cast<float*>(&tv.data[i]);
        for (int k = 0; k < 12; ++k)
            f[k] = float(i) + 0.01f * float(k);
    }
    return tv;
}

// Flattens the records to plain floats so that two volumes can be compared with ==. The two
// pointers in the braces select the iterator range constructor, giving 12 floats per record.
std::vector<float> floatsOf(const TensorVolume& tv)
{
    const float* f = reinterpret_cast<const float*>(tv.data.data());
    return {f, f + tv.data.size() * 12};
}

// The default dimensions match sampleVolume. The three voxel sizes differ from each other, so a
// test can tell which axis a loaded value came from.
void dmrDocument(CerebrixZnDoc& doc, int x = 2, int y = 3, int z = 2)
{
    doc.TypeExtension = QStringLiteral(".dmr");
    doc.ResolutionX = x;
    doc.ResolutionY = y;
    doc.NrOfSlices = z;
    doc.InplaneResolutionX = 1.75f;
    doc.InplaneResolutionY = 2.0f;
    doc.SliceThickness = 3.0f;
    doc.SliceGap = 0.5f;
}

}  // namespace

TEST(DDTFile, BytesReadByAnIndependentStructReader)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const TensorVolume tv = sampleVolume(2.5, 59.7);
    C3dMatrix m;
    // Two off-diagonal entries without a mirrored partner reveal the storage order. Row by row
    // they land in second and seventh place of the nine; a transposed write would put them in
    // fourth and third.
    m(0, 1) = 0.25f;
    m(2, 0) = -0.5f;
    QString why;
    const QString dmr = dir.filePath(QStringLiteral("a.ddt")), vdw = dir.filePath(QStringLiteral("b.ddt")),
                  tvl = dir.filePath(QStringLiteral("c.tvl"));
    ASSERT_TRUE(writeDDTFile(dmr, tv, kDDTKindDMR, m, why)) << why.toStdString();
    ASSERT_TRUE(writeDDTFile(vdw, tv, kDDTKindVDW, m, why)) << why.toStdString();
    ASSERT_TRUE(writeTVLFile(tvl, tv, why)) << why.toStdString();
    // The header column lists the fields in the order the reader unpacks them. The DMR header
    // stops after kind and dimensions, so neither the matrix nor the voxel sizes reach that file,
    // while TVL keeps the fractional 2.5 and 59.7 that the VDW header reduces to integers.
    const struct {
        QString file;
        const char* kind;
        std::vector<double> header;
    } cases[] = {
        {dmr, "ddt", {1, 1, 2, 3, 2}},
        // r 2.5 -> 3, XStart 59.7 -> 59, ends = start + dim * r; rotation row by row
        {vdw, "ddt", {1, 2, 3, 59, 65, 52, 61, 57, 63, 1, 0.25, 0, 0, 1, 0, -0.5, 0, 1}},
        {tvl, "tvl", {1, 2, 2.5, 0, 59.7, 3, 2.5, 0, 52, 2, 2.5, 0.5, 57}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const std::vector<std::vector<double>> lines = referenceLines(QString::fromUtf8(kReader), {c.file, c.kind});
        // The reader prints one line of header fields and one of record floats. If its own length
        // assertion fails, it prints neither.
        ASSERT_EQ(lines.size(), 2u);
        ASSERT_EQ(lines[0].size(), c.header.size());
        for (size_t i = 0; i < c.header.size(); ++i)
            EXPECT_NEAR(lines[0][i], c.header[i], 1e-6) << "field " << i;
        const std::vector<float> f = floatsOf(tv);
        ASSERT_EQ(lines[1].size(), f.size());
        for (size_t i = 0; i < f.size(); ++i)
            ASSERT_EQ(float(lines[1][i]), f[i]) << "value " << i;
    }
    // A grid int16 cannot hold is refused, the old file kept.
    TensorVolume wide(40000, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    // 40000 exceeds the int16 maximum of 32767. The target is the good file written above, so the
    // size check below can show that the refusal came before any overwrite: 10 header bytes plus
    // 12 records of 48.
    EXPECT_FALSE(writeDDTFile(dmr, wide, kDDTKindDMR, m, why));
    EXPECT_TRUE(why.contains(QLatin1String("does not fit"))) << why.toStdString();
    EXPECT_EQ(QFile(dmr).size(), 10 + 12 * 48);
    EXPECT_TRUE(writeTVLFile(tvl, wide, why));   // int32 dimensions
}

TEST(DDTFile, DocumentRoundTripsAndRefusesWhatDoesNotFit)
{
    QTemporaryDir dir;
    // Not passed to the documents, yet the messages they report are read from it below, so it has
    // to live as long as they do.
    RecordingFeedback rec;
    const QString dmrFile = dir.filePath(QStringLiteral("t.ddt")), vdwFile = dir.filePath(QStringLiteral("v.ddt"));

    CerebrixZnDoc dmr;
    dmrDocument(dmr);
    dmr.tensorVolume = std::make_shared<TensorVolume>(sampleVolume(1.75, 0));
    ASSERT_TRUE(dmr.saveDiffusionTensors(dmrFile, false));
    EXPECT_EQ(dmr.ddtFileName, dmrFile);
    ASSERT_TRUE(dmr.saveDiffusionTensors(dir.filePath(QStringLiteral("t.tvl")), true));
    EXPECT_EQ(dmr.ddtFileName, dmrFile);   // an export does not rename

    CerebrixZnDoc back;
    dmrDocument(back);
    ASSERT_TRUE(back.loadDiffusionTensors(dmrFile));
    EXPECT_EQ(floatsOf(*back.tensorVolume), floatsOf(*dmr.tensorVolume));
    EXPECT_DOUBLE_EQ(back.tensorVolume->voxelSizeX, 1.75);
    // The saved volume had 1.75 on every axis. The 3.0 here comes from the document's
    // SliceThickness, since a DMR file carries no voxel size.
    EXPECT_DOUBLE_EQ(back.tensorVolume->voxelSizeZ, 3.0);
    EXPECT_DOUBLE_EQ(back.tensorVolume->gapZ, 0.5);
    EXPECT_FALSE(back.tensorVolume->hasFAMap());

    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    // A whole voxel size of 3.0 survives the integer resolution field, but the origin 59.7 comes
    // back as 59.
    vmr.tensorVolume = std::make_shared<TensorVolume>(sampleVolume(3.0, 59.7));
    vmr.gradientToAnatomyMatrix(1, 2) = 0.5f;
    ASSERT_TRUE(vmr.saveDiffusionTensors(vdwFile, false));
    CerebrixZnDoc vmrBack;
    vmrBack.TypeExtension = QStringLiteral(".vmr");
    ASSERT_TRUE(vmrBack.loadDiffusionTensors(vdwFile));
    EXPECT_DOUBLE_EQ(vmrBack.tensorVolume->originX, 59.0);
    EXPECT_DOUBLE_EQ(vmrBack.tensorVolume->voxelSizeY, 3.0);
    // Recomputed from the box in the header: (63 - 57) / 3 = 2.
    EXPECT_EQ(vmrBack.tensorVolume->dimZ, 2);
    EXPECT_FLOAT_EQ(vmrBack.gradientToAnatomyMatrix(1, 2), 0.5f);
    EXPECT_EQ(floatsOf(*vmrBack.tensorVolume), floatsOf(*vmr.tensorVolume));

    // Damaged files written from the good ones.
    QFile good(vdwFile);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Edits a copy of the good bytes, so each damaged file differs from a valid one in a single
    // respect. The local QFile closes on return, which flushes the data before the path is used.
    auto variant = [&](const char* name, const std::function<void(QByteArray&)>& edit) {
        QByteArray b = bytes;
        edit(b);
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return path;
    };
    const QString truncated = variant("short.ddt", [](QByteArray& b) { b.chop(5); });
    const QString longer = variant("long.ddt", [](QByteArray& b) { b.append('x'); });
    // Bytes 4 and 5 hold the resolution, the divisor for all three dimensions.
    const QString zeroR = variant("r0.ddt", [](QByteArray& b) { b[4] = 0; b[5] = 0; });
    const QString negative = variant("neg.ddt", [](QByteArray& b) { b[8] = 0; b[9] = 0; });   // XEnd 0 < XStart
    // The low byte of the little-endian kind field; the high byte is already 0.
    const QString kind3 = variant("kind3.ddt", [](QByteArray& b) { b[2] = 3; });
    const QString header = variant("head.ddt", [](QByteArray& b) { b.truncate(3); });

    // The flag picks the document type that meets the file. Kind 3 appears twice because the
    // answer depends on it: a VMR names the unknown kind, while a DMR reports it as VMR-DDT.
    const struct {
        const char* what;
        bool vmrDocument;
        QString file;
        const char* message;
    } refusals[] = {
        {"DMR tensors in a VMR", true, dmrFile, "(DMR-DDT) does not fit current project type"},
        {"VDW tensors in a DMR", false, vdwFile, "(VMR-DDT) does not fit current project type"},
        {"other dimensions", false, dmrFile, "Dimensions of diffusion tensor file do not match"},
        {"missing file", false, dir.filePath(QStringLiteral("none.ddt")), "Can not open .DDT file for reading!"},
        {"truncated records", true, truncated, "its header promises"},
        {"longer than promised", true, longer, "its header promises"},
        {"resolution 0", true, zeroR, "resolution is 0"},
        {"negative box", true, negative, "is empty"},
        {"unknown kind", true, kind3, "Unknown data kind 3"},
        {"unknown kind in a DMR", false, kind3, "(VMR-DDT) does not fit current project type"},
        {"header cut", true, header, "ends inside its header"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // Without this, a message from an earlier case could satisfy the check.
        rec.clear();
        CerebrixZnDoc doc;
        // The DMR document gets 3 slices against the 2 in the file, which triggers the dimension
        // refusal.
        if (r.vmrDocument)
            doc.TypeExtension = QStringLiteral(".vmr");
        else
            dmrDocument(doc, 2, 3, 3);
        // Tensors, name and matrix start with recognisable values, because a refused load must
        // leave all three untouched.
        const auto kept = std::make_shared<TensorVolume>(sampleVolume(1, 0));
        doc.tensorVolume = kept;
        doc.ddtFileName = QStringLiteral("old.ddt");
        doc.gradientToAnatomyMatrix(0, 1) = 0.75f;
        EXPECT_FALSE(doc.loadDiffusionTensors(r.file));
        EXPECT_TRUE(rec.hasMessageContaining(QLatin1String(r.message))) << rec.lastMessageText().toStdString();
        // Compares pointers: the very same volume must still be attached, not an equal copy.
        EXPECT_EQ(doc.tensorVolume, kept);
        EXPECT_EQ(doc.ddtFileName, QStringLiteral("old.ddt"));
        EXPECT_FLOAT_EQ(doc.gradientToAnatomyMatrix(0, 1), 0.75f);
    }

    // A failed write is reported, keeps the name and returns false.
    rec.clear();
    // The folder does not exist, so opening the file for writing fails.
    EXPECT_FALSE(dmr.saveDiffusionTensors(dir.filePath(QStringLiteral("no/folder/x.ddt")), false));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("ERROR - Can not open .DDT file for saving !")));
    EXPECT_EQ(dmr.ddtFileName, dmrFile);
}
