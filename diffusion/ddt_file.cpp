/*
 * Stores tensor volumes as binary files and reads the DDT form back. Both writers pass a header
 * callback to one shared routine, which puts the header and then the raw records through the safe
 * save. The reader goes the other way: version and kind first, then the header of that kind, then
 * the grid checked against the file length, and only then the records. Writer and reader must
 * agree on field order and widths, since the files carry no field names.
 */
#include "diffusion/ddt_file.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/binary_stream.h"
#include "foundation/regular_file.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QIODevice>

#include <cmath>
#include <functional>
#include <limits>
#include <new>

namespace {

// Twelve floats of 4 bytes each.
constexpr qint64 kRecordBytes = 48;

// Takes the wide type so that a value is tested before it is narrowed; a qint16 parameter would
// already have wrapped.
bool fitsInt16(qint64 v)
{
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
}

// Writes the header that `header` puts out, then the records, safely.
bool writeTensorFile(const QString& fileName, const TensorVolume& volume,
                     const std::function<void(BinaryWriter&)>& header, QString& why)
{
    // Collects the bare reason, which is wrapped with the file name below. The caller's text is
    // touched only on failure.
    QString inner;
    const bool ok = saveFileSafely(
        fileName,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            header(out);
            // Treats the records as one run of floats, 12 per voxel. The added ok() also catches a
            // header write that failed earlier.
            if (!out.writeArray(reinterpret_cast<const float*>(volume.data.data()), volume.voxelCount() * 12)
                || !out.ok()) {
                w = QStringLiteral("the data could not be written.");
                return false;
            }
            return true;
        },
        inner);
    if (!ok)
        why = QStringLiteral("ERROR - Can not write \"%1\": %2").arg(fileName, inner);
    return ok;
}

}  // namespace

bool writeDDTFile(const QString& fileName, const TensorVolume& volume, int kind, const C3dMatrix& gradientToAnatomy,
                  QString& why)
{
    qint64 header[7] = {};
    int count = 0;
    if (kind == kDDTKindDMR) {
        header[0] = volume.dimX;
        header[1] = volume.dimY;
        header[2] = volume.dimZ;
        count = 3;
    } else {
        // Rounds to the nearest whole number, halves upward: 2.4 gives 2 and 2.5 gives 3. The
        // format has one resolution field, filled from the x size.
        const qint64 r = qint64(std::floor(volume.voxelSizeX + 0.5));
        const qint64 start[3] = {qint64(volume.originX), qint64(volume.originY), qint64(volume.originZ)};
        const int dim[3] = {volume.dimX, volume.dimY, volume.dimZ};
        header[0] = r;
        // Start and end alternate per axis. A start of 60 with 40 voxels at resolution 3 gives the
        // pair 60 and 180, from which the reader gets 40 back.
        for (int a = 0; a < 3; ++a) {
            header[1 + 2 * a] = start[a];
            header[2 + 2 * a] = start[a] + dim[a] * r;
        }
        count = 7;
    }
    // Runs before the file is touched. A start of 32000 with 300 voxels at resolution 3 ends at
    // 32900, above 32767, and is refused.
    for (int i = 0; i < count; ++i)
        if (!fitsInt16(header[i])) {
            why = QStringLiteral("ERROR - The tensor grid of %1 x %2 x %3 voxels does not fit the fields of a DDT file.")
                      .arg(volume.dimX)
                      .arg(volume.dimY)
                      .arg(volume.dimZ);
            return false;
        }
    return writeTensorFile(fileName, volume, [&](BinaryWriter& out) {
        out.write(qint16(1));
        // Any kind other than DMR is stored as VDW, matching the branch that filled the header.
        out.write(qint16(kind == kDDTKindDMR ? kDDTKindDMR : kDDTKindVDW));
        for (int i = 0; i < count; ++i)
            out.write(qint16(header[i]));
        if (kind != kDDTKindDMR)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    out.write(gradientToAnatomy(r, c));
    }, why);
}

// The fields are grouped by axis, not by quantity. Dimensions are 32 bits wide here, so the int16
// range check of the DDT writer is not needed.
bool writeTVLFile(const QString& fileName, const TensorVolume& volume, QString& why)
{
    return writeTensorFile(fileName, volume, [&](BinaryWriter& out) {
        out.write(qint16(1));
        const qint32 dim[3] = {volume.dimX, volume.dimY, volume.dimZ};
        const double size[3] = {volume.voxelSizeX, volume.voxelSizeY, volume.voxelSizeZ};
        const double gap[3] = {volume.gapX, volume.gapY, volume.gapZ};
        const double origin[3] = {volume.originX, volume.originY, volume.originZ};
        for (int a = 0; a < 3; ++a) {
            out.write(dim[a]);
            out.write(size[a]);
            out.write(gap[a]);
            out.write(origin[a]);
        }
    }, why);
}

int ddtFileKind(const QString& fileName)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return 0;
    BinaryReader in(&file);
    qint16 version = 0, kind = 0;
    in.read(version);
    in.read(kind);
    // Returns the stored number unchecked, so an unknown kind such as 7 comes back as 7; 0 also
    // covers a file shorter than four bytes.
    return in.ok() ? kind : 0;
}

bool readDDTFile(const QString& fileName, DDTFile& out, QString& why)
{
    QFile file(fileName);
    if (!openRegularFile(file)) {
        why = QStringLiteral("ERROR - Can not open .DDT file for reading!");
        return false;
    }
    const QString damaged = QStringLiteral("ERROR - The diffusion tensor file \"%1\" is damaged: %2").arg(fileName);
    BinaryReader in(&file);
    qint16 version = 0, kind = 0;
    in.read(version);
    in.read(kind);
    if (!in.ok()) {
        why = damaged.arg(QStringLiteral("it ends inside its header."));
        return false;
    }
    // Filled in place of the caller's object, so that a failure at any later step leaves that one
    // unchanged.
    DDTFile f;
    f.kind = kind;
    qint64 header = 4;
    if (kind == kDDTKindDMR) {
        qint16 d[3] = {};
        for (qint16& v : d)
            in.read(v);
        header += 6;
        for (int a = 0; a < 3; ++a)
            f.dim[a] = d[a];
    } else if (kind == kDDTKindVDW) {
        qint16 r = 0, box[6] = {};
        in.read(r);
        for (qint16& v : box)
            in.read(v);
        for (float& v : f.rotation)
            in.read(v);
        // Seven int16 fields and nine floats; with the first 4 bytes the header is 54 bytes long.
        header += 14 + 36;
        f.resolution = r;
        for (int i = 0; i < 6; ++i)
            f.box[i] = box[i];
        // Tested only while the stream is good, so a truncated file is reported as truncated and
        // not as having resolution 0.
        if (in.ok() && r <= 0) {
            why = damaged.arg(QStringLiteral("its resolution is %1.").arg(r));
            return false;
        }
        // The r > 0 condition prevents a division by zero when the header was cut short and r kept
        // its 0. The division drops a remainder: a box from 60 to 181 at resolution 3 still gives
        // 40 voxels.
        for (int a = 0; a < 3 && r > 0; ++a)
            f.dim[a] = (box[2 * a + 1] - box[2 * a]) / r;
        for (float v : f.rotation)
            if (!std::isfinite(v)) {
                why = damaged.arg(QStringLiteral("its gradient rotation is not finite."));
                return false;
            }
    } else {
        why = QStringLiteral("ERROR - Unknown data kind %1 in diffusion tensor file!").arg(kind);
        return false;
    }
    if (!in.ok()) {
        why = damaged.arg(QStringLiteral("it ends inside its header."));
        return false;
    }
    // Also catches a box whose end lies before its start or less than one voxel behind it.
    if (f.dim[0] <= 0 || f.dim[1] <= 0 || f.dim[2] <= 0) {
        why = damaged.arg(QStringLiteral("its grid of %1 x %2 x %3 voxels is empty.").arg(f.dim[0]).arg(f.dim[1]).arg(f.dim[2]));
        return false;
    }
    // Widened before multiplying, because three int16 dimensions can exceed 32 bits.
    const qint64 voxels = qint64(f.dim[0]) * f.dim[1] * f.dim[2];
    // Checked before memory is reserved, so wrong dimensions can not cause a huge allocation. A
    // kind 1 file of 2 x 2 x 2 voxels must have 10 + 8 * 48 = 394 bytes.
    if (file.size() != header + voxels * kRecordBytes) {
        why = damaged.arg(QStringLiteral("it holds %1 bytes, its header promises %2.")
                              .arg(file.size())
                              .arg(header + voxels * kRecordBytes));
        return false;
    }
    try {
        f.records.resize(size_t(voxels));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Not enough memory to read the diffusion tensor file.");
        return false;
    }
    if (!in.readArray(reinterpret_cast<float*>(f.records.data()), voxels * 12)) {
        why = damaged.arg(QStringLiteral("its records could not be read."));
        return false;
    }
    out = std::move(f);
    return true;
}
