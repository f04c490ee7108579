/*
 * Reads and writes volume time course files and checks their boxes. Reading goes through the
 * header field by field, tests that the box and the promised data size are possible, and only then
 * allocates and loads the samples. Writing first checks that the record is consistent, then sends
 * header and samples through one of two file-saving routines. The header layout is spelled out
 * three times, in the reading, the writing and the size calculation, so a change to one has to be
 * made in all three.
 */
#include "spatial/vtc_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/large_buffers.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <new>

namespace {

constexpr int kMaxNameLength = 4096;

// Reads the 16 bytes that both kinds of file share. The values are taken as unsigned, so up to
// 65535 volumes are possible, and success is tested once after the last read.
bool readBox(BinaryReader& in, VtcFileRecord& r)
{
    quint16 v[8] = {};
    for (quint16& x : v)
        in.read(x);
    r.NrOfVolumes = v[0];
    r.Resolution = v[1];
    r.YStart = v[2];
    r.YEnd = v[3];
    r.ZStart = v[4];
    r.ZEnd = v[5];
    r.XStart = v[6];
    r.XEnd = v[7];
    return in.ok();
}

// Keeps the dimensions derived from the box from being negative and the resolution from being
// zero. A box whose start equals its end passes and simply holds no samples.
bool boxIsPossible(const VtcFileRecord& r, QString& why)
{
    if (r.Resolution < 1 || r.YEnd < r.YStart || r.ZEnd < r.ZStart || r.XEnd < r.XStart) {
        why = QStringLiteral("the box (%1-%2  %3-%4  %5-%6, resolution %7) can not be")
                  .arg(r.YStart)
                  .arg(r.YEnd)
                  .arg(r.ZStart)
                  .arg(r.ZEnd)
                  .arg(r.XStart)
                  .arg(r.XEnd)
                  .arg(r.Resolution);
        return false;
    }
    return true;
}

// Reads the fields that follow the box in a VDW. A false result with why left empty means the file
// ended early; the caller supplies that wording itself.
bool readVdwPart(BinaryReader& in, qint64 fileSize, VtcFileRecord& r, QString& why)
{
    qint32 te = 0;
    quint8 verified = 0, gx = 0, gy = 0, gz = 0, available = 0;
    in.read(r.TR);
    in.read(te);
    in.read(verified);
    in.read(gx);
    in.read(gy);
    in.read(gz);
    in.read(available);
    if (!in.ok())
        return false;
    r.TE = te;
    r.GradientDirectionsVerified = verified != 0;
    r.GradientXDirInterpretation = gx;
    r.GradientYDirInterpretation = gy;
    r.GradientZDirInterpretation = gz;
    r.GradientInformationAvailable = available != 0;
    if (r.GradientInformationAvailable) {
        // Each volume takes 16 bytes, three direction values and one b-value, so 60 volumes need
        // 960. Testing this before the resize gives a precise reason instead of a general read
        // failure.
        if (qint64(r.NrOfVolumes) * 16 > fileSize - in.pos()) {
            why = QStringLiteral("the gradient table of %1 volumes runs past the end of the file").arg(r.NrOfVolumes);
            return false;
        }
        r.GradientDirections.resize(size_t(r.NrOfVolumes));
        r.BValues.resize(size_t(r.NrOfVolumes));
        for (int v = 0; v < r.NrOfVolumes; ++v) {
            GradientDirection& d = r.GradientDirections[size_t(v)];
            in.read(d.x);
            in.read(d.y);
            in.read(d.z);
            in.read(r.BValues[size_t(v)]);
        }
    }
    quint8 count = 0;
    in.read(count);
    for (int t = 0; t < count && in.ok(); ++t) {
        VdwTransformation tr;
        quint8 type = 0, start = 0;
        in.readZString(tr.Name, kMaxNameLength);
        in.read(type);
        in.read(start);
        tr.Type = type;
        tr.FirstValueIndex = start;
        // Only type 1 is followed by nine matrix values; for other types the next record starts
        // right here, so reading a matrix would shift everything after it.
        if (type == 1)
            for (float& m : tr.Matrix)
                in.read(m);
        r.Transformations.push_back(tr);
    }
    return in.ok();
}

}   // namespace

bool readVtcFile(const QString& path, bool vdw, bool readData, VtcFileRecord& out, QString& why, bool acceptVersion0)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(path);
        return false;
    }
    const qint64 fileSize = file.size();
    BinaryReader in(&file);
    // Filled locally and moved to out at the very end, so a failure at any step leaves the
    // caller's record untouched.
    VtcFileRecord r;
    r.IsVDW = vdw;
    quint16 version = 0;
    in.read(version);
    r.Version = version;
    // When even the version could not be read, this test is skipped and the failure is reported
    // below as an unreadable header.
    if (in.ok() && (vdw ? version != 1 : (version < (acceptVersion0 ? 0 : 1) || version > 2))) {
        why = vdw ? QStringLiteral("ERROR: Unsupported VDW file version %1 in \"%2\".").arg(version).arg(path)
                  : QStringLiteral("ERROR: Found an unsupported high file version. Please upgrade to latest version "
                                   "of Cerebrix ZN.");
        return false;
    }
    in.readZString(r.SourceFile, kMaxNameLength);
    // Version 1 has no protocol name here; reading one would swallow bytes of the box.
    if (vdw || version == 2)
        in.readZString(r.ProtocolFile, kMaxNameLength);
    else
        r.ProtocolFile = QStringLiteral("<none>");
    QString inner;
    bool ok = readBox(in, r) && boxIsPossible(r, inner);
    // These 18 bytes exist only in version 2. For older files the record keeps its default timing
    // values.
    if (ok && !vdw && version == 2) {
        quint16 delay = 0, size = 0, offset = 0;
        in.read(delay);
        in.read(r.TR);
        in.read(r.HemoDelta);
        in.read(r.HemoTau);
        in.read(size);
        in.read(offset);
        r.HemoDelay = delay;
        r.SegmentSize = size;
        r.SegmentOffset = offset;
        ok = in.ok();
    }
    if (ok && vdw)
        ok = readVdwPart(in, fileSize, r, inner);
    if (!ok) {
        why = QStringLiteral("ERROR: Can not read the header of \"%1\": %2.")
                  .arg(path, inner.isEmpty() ? QStringLiteral("the file ends inside it") : inner);
        return false;
    }
    r.HeaderSize = in.pos();
    // Counted in doubles: four 16-bit factors can pass the range of qint64.
    const double bytes = double(r.NrOfVolumes) * r.dimY() * r.dimZ() * r.dimX() * 2.0;
    // Bytes beyond the promised data are accepted. Passing this test also means the sample count
    // fits in 64 bits, so the integer product used for the allocation below can not overflow.
    if (double(fileSize - r.HeaderSize) < bytes) {
        why = QStringLiteral("ERROR: \"%1\" holds %2 bytes of data, but its header promises %3.")
                  .arg(path)
                  .arg(fileSize - r.HeaderSize)
                  .arg(QString::number(bytes, 'f', 0));
        return false;
    }
    if (readData) {
        try {
            reserveLargeBuffer(r.Data, size_t(r.nrOfSamples()));
            r.Data.resize(size_t(r.nrOfSamples()));
        } catch (const std::bad_alloc&) {
            why = vdw ? QStringLiteral("ERROR: Insufficient memory for loading diffusion weighted (VDW) data into memory!")
                      : QStringLiteral("ERROR: Insufficient memory for loading .vtc 3D functional time course!");
            return false;
        }
        if (!in.readArray(r.Data.data(), r.nrOfSamples())) {
            why = QStringLiteral("ERROR: Can not read the data of \"%1\".").arg(path);
            return false;
        }
    }
    out = std::move(r);
    return true;
}

bool vtcBoxInsideGrid(const VtcFileRecord& v, int sizeY, int sizeZ, int sizeX)
{
    // The end has to be a valid voxel index although it is exclusive: for a size of 256 an end of
    // 255 passes and 256 does not.
    const auto inside = [](int start, int end, int size) { return start >= 0 && start < size && end >= 0 && end < size; };
    return inside(v.YStart, v.YEnd, sizeY) && inside(v.ZStart, v.ZEnd, sizeZ) && inside(v.XStart, v.XEnd, sizeX);
}

qint64 vtcHeaderSize(const VtcFileRecord& v)
{
    qint64 size = 2 + (v.SourceFile.toLatin1().size() + 1) + 16;
    if (v.IsVDW) {
        size += v.ProtocolFile.toLatin1().size() + 1;
        size += 4 + 4 + 5 + 1;
        if (v.GradientInformationAvailable)
            size += qint64(v.NrOfVolumes) * 16;
        for (const VdwTransformation& t : v.Transformations)
            size += t.Name.toLatin1().size() + 1 + 2 + (t.Type == 1 ? 36 : 0);
    } else {
        size += v.ProtocolFile.toLatin1().size() + 1 + 18;
    }
    return size;
}

namespace {

// The gradient loop in writeHeader indexes both tables up to NrOfVolumes, so shorter ones must be
// refused beforehand. The limit of 255 exists because the number of transformations is stored in
// one byte.
bool headerIsWritable(const VtcFileRecord& v)
{
    return !(v.IsVDW && v.GradientInformationAvailable &&
             (qint64(v.GradientDirections.size()) < v.NrOfVolumes || qint64(v.BValues.size()) < v.NrOfVolumes)) &&
           v.Transformations.size() <= 255;
}

// The version written depends on the kind alone; the record's Version field is ignored. Callers
// must have checked headerIsWritable first.
void writeHeader(BinaryWriter& out, const VtcFileRecord& v)
{
    out.write(qint16(v.IsVDW ? 1 : 2));
    out.writeZString(v.SourceFile);
    out.writeZString(v.ProtocolFile);
    // The cast keeps the low 16 bits, so 40000 is stored with the same bits the reader takes back
    // as unsigned 40000.
    for (int x : {v.NrOfVolumes, v.Resolution, v.YStart, v.YEnd, v.ZStart, v.ZEnd, v.XStart, v.XEnd})
        out.write(qint16(x));
    if (v.IsVDW) {
        out.write(v.TR);
        out.write(qint32(v.TE));
        out.write(quint8(v.GradientDirectionsVerified ? 1 : 0));
        out.write(quint8(v.GradientXDirInterpretation));
        out.write(quint8(v.GradientYDirInterpretation));
        out.write(quint8(v.GradientZDirInterpretation));
        out.write(quint8(v.GradientInformationAvailable ? 1 : 0));
        if (v.GradientInformationAvailable)
            for (int i = 0; i < v.NrOfVolumes; ++i) {
                const GradientDirection& d = v.GradientDirections[size_t(i)];
                out.write(d.x);
                out.write(d.y);
                out.write(d.z);
                out.write(v.BValues[size_t(i)]);
            }
        out.write(quint8(v.Transformations.size()));
        for (const VdwTransformation& t : v.Transformations) {
            out.writeZString(t.Name);
            out.write(quint8(t.Type));
            out.write(quint8(t.FirstValueIndex));
            if (t.Type == 1)
                for (float m : t.Matrix)
                    out.write(m);
        }
    } else {
        out.write(qint16(v.HemoDelay));
        out.write(v.TR);
        out.write(v.HemoDelta);
        out.write(v.HemoTau);
        out.write(qint16(v.SegmentSize));
        out.write(qint16(v.SegmentOffset));
    }
}

}   // namespace

bool writeVtcHeader(QIODevice& device, const VtcFileRecord& v)
{
    if (!headerIsWritable(v))
        return false;
    BinaryWriter out(&device);
    writeHeader(out, v);
    return out.ok();
}

// Compares the box exactly and ignores the resolution. With the default creation box, 57-231,
// 52-172 and 59-197 match, and so does a second axis ending at 196.
bool vtcInTalairachSpace(const VtcFileRecord& r, const VTCCreationBox& b)
{
    return r.YStart == b.talBoxYStart && r.YEnd == b.talBoxYEnd && r.ZStart == b.talBoxZStart &&
           (r.ZEnd == b.talBoxZEnd || r.ZEnd == b.talBoxZEndExtended) && r.XStart == b.talBoxXStart &&
           r.XEnd == b.talBoxXEnd;
}

bool writeVtcFile(const QString& path, const VtcFileRecord& v, QString& why, bool waitForDisk)
{
    // The reader derives the number of samples from the header alone, so a data block of another
    // size would give a file that is rejected or misread.
    if (qint64(v.Data.size()) != v.nrOfSamples() || !headerIsWritable(v)) {
        why = QStringLiteral("ERROR: The %1 data do not match its header.").arg(v.IsVDW ? "VDW" : "VTC");
        return false;
    }
    QString inner;
    // Both ways of saving get this same writer, so the bytes in the file do not depend on
    // waitForDisk.
    const FileContentWriter write = [&v](QIODevice& device, QString& w) {
        BinaryWriter out(&device);
        writeHeader(out, v);
        out.writeArray(v.Data.data(), qint64(v.Data.size()));
        if (!out.ok())
            w = device.errorString();
        return out.ok();
    };
    const bool ok = waitForDisk ? saveFileSafely(path, write, inner) : saveFileByRename(path, write, inner);
    if (!ok)
        why = QStringLiteral("ERROR: Can not open .%1 file for saving !\n%2").arg(v.IsVDW ? "VDW" : "VTC", inner);
    return ok;
}
