/*
 * Reads and writes VMR volumes: a first word that tells the form, the dimensions, one byte per
 * voxel and, from version 2 on, a position block and a transformation trailer. The public readers
 * open the file and hand it to one parser, which walks it front to back and stops where the
 * requested scope ends. The writers check their input first, then emit the fields in the order the
 * parser expects, through a safe save. Failures travel back as a text and, when reading, an
 * optional error kind; the functions at the end turn them into message boxes.
 */
#include "document/vmr_file.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/large_buffers.h"
#include "foundation/safe_write.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <new>

namespace {

const QString kNewerVersionText = QStringLiteral(
    "ERROR: Can not read this VMR file, it appears to be saved by a more recent program version. "
    "Please upgrade Cerebrix ZN");

// Returns false in every case, so a failing branch can set the text and the kind and leave in one
// statement. `error` may be null.
bool fail(VmrReadError kind, const QString& text, QString& why, VmrReadError* error)
{
    why = text;
    if (error)
        *error = kind;
    return false;
}

QString shortName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Dimensions are stored as int16, so the limit is 32767; the lower bound also rejects negative
// words from a file.
bool validDimension(int d)
{
    return d >= 1 && d <= std::numeric_limits<qint16>::max();
}

// The single reads go unchecked; the one in.ok() at the end answers for all of them. The order is
// that of writePosition(), and the two must change together.
bool readPosition(BinaryReader& in, PositionBlock& p)
{
    qint32 verified = 0, system = 0, rows = 0, cols = 0;
    in.read(verified);
    in.read(system);
    float* centres[] = {&p.Slice1CenterX, &p.Slice1CenterY, &p.Slice1CenterZ, &p.SliceNCenterX,
                        &p.SliceNCenterY, &p.SliceNCenterZ, &p.RowDirX,       &p.RowDirY,
                        &p.RowDirZ,       &p.ColDirX,       &p.ColDirY,       &p.ColDirZ};
    for (float* v : centres)
        in.read(*v);
    in.read(rows);
    in.read(cols);
    in.read(p.FoVRows);
    in.read(p.FoVCols);
    in.read(p.SliceThickness);
    in.read(p.GapThickness);
    p.PosInfosVerified = verified;
    p.CoordinateSystem = system;
    p.NRows = rows;
    p.NCols = cols;
    return in.ok();
}

void writePosition(BinaryWriter& out, const PositionBlock& p)
{
    out.write(qint32(p.PosInfosVerified));
    out.write(qint32(p.CoordinateSystem));
    const float centres[] = {p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ, p.SliceNCenterX,
                             p.SliceNCenterY, p.SliceNCenterZ, p.RowDirX,       p.RowDirY,
                             p.RowDirZ,       p.ColDirX,       p.ColDirY,       p.ColDirZ};
    for (float v : centres)
        out.write(v);
    out.write(qint32(p.NRows));
    out.write(qint32(p.NCols));
    out.write(p.FoVRows);
    out.write(p.FoVCols);
    out.write(p.SliceThickness);
    out.write(p.GapThickness);
}

// `options.scope` sets how far the parse goes. `out` is filled on the way, so after a failure it
// can hold part of the file; the callers here pass a fresh record.
bool readVmr(QFile& file, const QString& path, VmrFileRecord& out, QString& why, const VmrReadOptions& options,
             VmrReadError* error)
{
    const QString name = shortName(path);
    const QString truncated = QStringLiteral("VMR file \"%1\" is shorter than its header promises").arg(name);
    const qint64 fileSize = file.size();
    BinaryReader in(&file);

    // The first word decides the form. 3 means version 3 with the first dimension in the next
    // word; 0 means a cross-correlation map with its resolution next; 256 is itself the first
    // dimension of a version-1 file, as is 1.
    qint16 w = 0;
    in.read(w);
    qint16 dims[3] = {0, 0, 0};
    if (w >= 2 && w <= 10) {
        if (w > 3 && !options.acceptNewerVersions)
            return fail(VmrReadError::NewerVersion, kNewerVersionText, why, error);
        out.version = w > 3 ? 3 : w;
        in.read(dims[0]);
    } else if (w == 0) {
        if (options.refuseCrossCorrelation)
            return fail(VmrReadError::CrossCorrelation,
                        QStringLiteral("ERROR: This is a cross-correlation VMR map, not a structural data set!"),
                        why, error);
        out.version = 1;
        out.crossCorrelationMap = true;
        qint16 resolution = 0;
        in.read(resolution);
        out.mapResolution = resolution;
        in.read(dims[0]);
    } else {
        out.version = 1;
        dims[0] = w;
    }
    in.read(dims[1]);
    in.read(dims[2]);
    if (!in.ok())
        return fail(VmrReadError::Truncated, truncated, why, error);
    out.dimX = dims[0];
    out.dimY = dims[1];
    out.dimZ = dims[2];

    // Formed in 64 bits: 2048 x 2048 x 1024 is already 2^32 and would overflow an int.
    const qint64 voxelCount = qint64(out.dimX) * out.dimY * out.dimZ;
    if (!validDimension(out.dimX) || !validDimension(out.dimY) || !validDimension(out.dimZ) ||
        voxelCount > kMaxVmrVoxels)
        return fail(VmrReadError::BadDimensions,
                    QStringLiteral("VMR file \"%1\" has invalid dimensions %2 x %3 x %4")
                        .arg(name)
                        .arg(out.dimX)
                        .arg(out.dimY)
                        .arg(out.dimZ),
                    why, error);
    if ((options.expectDimX > 0 && options.expectDimX != out.dimX) ||
        (options.expectDimY > 0 && options.expectDimY != out.dimY) ||
        (options.expectDimZ > 0 && options.expectDimZ != out.dimZ))
        return fail(VmrReadError::DimensionMismatch,
                    QStringLiteral("Dimensions of VMR file \"%1\" do not match").arg(name), why, error);

    // Defaults for files without offsets: 256 x 256 x 256 gives a framing cube of 256, 320 x 256 x
    // 256 gives 512. A full read of a version-3 file replaces them.
    const bool small = out.dimX <= 256 && out.dimY <= 256 && out.dimZ <= 256;
    out.offsetX = out.offsetY = out.offsetZ = 0;
    out.framingCubeDim = small ? 256 : 512;
    // Leaves before the size check below, so the dimensions of a file cut short in its voxels can
    // still be read.
    if (options.scope == VmrReadScope::Dimensions)
        return true;

    // The voxel block must be in the file before anything is allocated for it.
    if (voxelCount > fileSize - in.pos())
        return fail(VmrReadError::Truncated, truncated, why, error);
    unsigned char* target = options.voxelTarget;
    if (target) {
        // A negative size means the caller gave none, and the comparison is skipped. In a buffer
        // larger than needed the tail keeps its content.
        if (options.voxelTargetSize >= 0 && options.voxelTargetSize < voxelCount)
            return fail(VmrReadError::DimensionMismatch,
                        QStringLiteral("VMR file \"%1\" is larger than the buffer it is read into").arg(name), why,
                        error);
    } else {
        try {
            reserveLargeBuffer(out.voxels, size_t(voxelCount));
            out.voxels.resize(size_t(voxelCount));
        } catch (const std::bad_alloc&) {
            return fail(VmrReadError::OutOfMemory, QStringLiteral("ERROR: Insufficient memory for VMR data set."),
                        why, error);
        }
        target = out.voxels.data();
    }
    if (!in.readArray(target, voxelCount))
        return fail(VmrReadError::Truncated, truncated, why, error);
    if (options.scope == VmrReadScope::Voxels || out.version == 1)
        return true;

    // Version 2 goes from the voxels straight to the position block. In the Offsets scope the
    // framing cube is not read, so a file that ends after the three offsets still passes.
    if (out.version == 3) {
        qint16 offsets[4] = {0, 0, 0, 0};
        const int n = options.scope == VmrReadScope::Offsets ? 3 : 4;
        for (int i = 0; i < n; ++i)
            in.read(offsets[i]);
        if (!in.ok())
            return fail(VmrReadError::Truncated, truncated, why, error);
        out.offsetX = offsets[0];
        out.offsetY = offsets[1];
        out.offsetZ = offsets[2];
        if (n == 4)
            out.framingCubeDim = offsets[3];
    }
    if (options.scope == VmrReadScope::Offsets)
        return true;

    // Position block (zero when the file ends before it).
    out.position = PositionBlock{};
    out.position.SliceThickness = 0.0f;
    if (!in.atEnd() && !readPosition(in, out.position))
        return fail(VmrReadError::Truncated, truncated, why, error);

    out.hasTransformationTrailer = false;
    out.transformationNames.clear();
    out.transformationTypes.clear();
    out.appliedToFileNames.clear();
    out.transformationValueCounts.clear();
    out.transformationValues.clear();
    if (fileSize - in.pos() <= 6)
        return true;
    // Set once more than six bytes are left; readVMR() copies the voxel size and statistics into
    // the document only with this mark.
    out.hasTransformationTrailer = true;

    // The count is checked against the bytes left before the loop uses it: with 120 bytes left,
    // more than 12 entries are refused.
    qint32 count = 0;
    in.read(count);
    // Each entry takes at least two zero bytes and two int32.
    if (in.ok() && (count < 0 || count > (fileSize - in.pos()) / 10))
        return fail(VmrReadError::BadDimensions,
                    QStringLiteral("VMR file \"%1\" holds an invalid number of transformations (%2)")
                        .arg(name)
                        .arg(count),
                    why, error);
    // A read that fails inside an entry ends the loop; the in.ok() check after the next byte
    // reports it as truncated.
    for (qint32 i = 0; i < count && in.ok(); ++i) {
        QString entryName, appliedTo;
        qint32 type = 0, nValues = 0;
        in.readZString(entryName, 255);
        in.read(type);
        in.readZString(appliedTo, 255);
        in.read(nValues);
        if (!in.ok())
            break;
        // Checked before the resize, so a damaged count can't ask for gigabytes: 16 values need 64
        // bytes in the file. The product is formed in 64 bits.
        if (nValues < 0 || qint64(nValues) * 4 > fileSize - in.pos())
            return fail(VmrReadError::BadDimensions,
                        QStringLiteral("VMR file \"%1\" holds an invalid number of transformation values (%2)")
                            .arg(name)
                            .arg(nValues),
                        why, error);
        // Nothing is appended until the entry's fixed fields are in, which keeps the four lists
        // equally long.
        out.transformationNames.append(entryName);
        out.transformationTypes.push_back(type);
        out.appliedToFileNames.append(appliedTo.replace(QLatin1Char('\\'), QLatin1Char('/')));
        out.transformationValueCounts.push_back(nValues);
        // With counts of 16 and 6 the second entry starts at 16 and the flat list grows to 22.
        // data() is taken after the resize, which may move the storage.
        const size_t start = out.transformationValues.size();
        out.transformationValues.resize(start + size_t(nValues));
        in.readArray(out.transformationValues.data() + start, nValues);
    }
    qint8 radiological = 0;
    in.read(radiological);
    if (!in.ok())
        return fail(VmrReadError::Truncated, truncated, why, error);
    out.radiologicalConvention = radiological != 0;

    // -1 remains when the file ends here, which is not an error.
    out.voxelSizeX = out.voxelSizeY = out.voxelSizeZ = -1.0f;
    out.voxelResolutionVerified = out.voxelResolutionInTALmm = false;
    if (!in.atEnd()) {
        qint8 verified = 0, talMm = 0;
        in.read(out.voxelSizeX);
        in.read(out.voxelSizeY);
        in.read(out.voxelSizeZ);
        in.read(verified);
        in.read(talMm);
        out.voxelResolutionVerified = verified != 0;
        out.voxelResolutionInTALmm = talMm != 0;
    }
    // Files written by writeVmrFileVersion2() end before these three, so they read back as -1.
    // in.ok() comes first so that a failure in the fields above isn't followed by more reads.
    out.v16MinIntensity = out.v16MedianIntensity = out.v16MaxIntensity = -1;
    if (in.ok() && !in.atEnd()) {
        qint32 v[3] = {0, 0, 0};
        for (qint32& x : v)
            in.read(x);
        out.v16MinIntensity = v[0];
        out.v16MedianIntensity = v[1];
        out.v16MaxIntensity = v[2];
    }
    if (!in.ok())
        return fail(VmrReadError::Truncated, truncated, why, error);
    return true;
}

// Run before the dimensions are cut to int16: 40000 would be stored as -25536.
bool checkWritable(int dimX, int dimY, int dimZ, const unsigned char* voxels, QString& why)
{
    if (!validDimension(dimX) || !validDimension(dimY) || !validDimension(dimZ) || !voxels) {
        why = QStringLiteral("no valid volume to write (%1 x %2 x %3)").arg(dimX).arg(dimY).arg(dimZ);
        return false;
    }
    return true;
}

}  // namespace

bool readVmrFile(const QString& path, VmrFileRecord& out, QString& why)
{
    return readVmrFile(path, out, why, VmrReadOptions{});
}

// Opens the file and turns a failed allocation anywhere in the parse, such as a growing value
// list, into OutOfMemory, so that no std::bad_alloc from it reaches the caller.
bool readVmrFile(const QString& path, VmrFileRecord& out, QString& why, const VmrReadOptions& options,
                 VmrReadError* error)
{
    if (error)
        *error = VmrReadError::None;
    QFile file(path);
    if (!openRegularFile(file))
        return fail(VmrReadError::CannotOpen,
                    QStringLiteral("ERROR: Can not open specified VMR file \"%1\" !").arg(path), why, error);
    try {
        return readVmr(file, path, out, why, options, error);
    } catch (const std::bad_alloc&) {
        return fail(VmrReadError::OutOfMemory, QStringLiteral("ERROR: Insufficient memory for VMR data set."), why,
                    error);
    }
}

bool writeVmrFile(const QString& path, const VmrFileRecord& record, QString& why)
{
    if (qint64(record.voxels.size()) < qint64(record.dimX) * record.dimY * record.dimZ) {
        why = QStringLiteral("the volume holds fewer voxels than its dimensions");
        return false;
    }
    return writeVmrFile(path, record, record.voxels.data(), why);
}

namespace {

// Checks the transformation list of a record before it is written.
bool transformationsConsistent(const VmrFileRecord& r, QString& why)
{
    const qsizetype n = r.transformationNames.size();
    qint64 totalValues = 0;
    // A negative count weighs so much that positive ones can't make up for it. Counts of 5 and -1
    // would plainly sum to 4 and match a list of 4 values; here the sum falls far below zero.
    for (int c : r.transformationValueCounts)
        totalValues += c < 0 ? -1'000'000'000'000LL : c;
    // writeTransformations() indexes the lists up to the number of names and walks the values by
    // the counts, without checks of its own.
    if (r.appliedToFileNames.size() != n || qsizetype(r.transformationTypes.size()) != n ||
        qsizetype(r.transformationValueCounts.size()) != n || totalValues != qint64(r.transformationValues.size())) {
        why = QStringLiteral("the list of past transformations is inconsistent");
        return false;
    }
    return true;
}

// An empty list still writes its count of 0 and the fields after it, more than six bytes, so
// readVmr() finds the trailer and with it the voxel size.
void writeTransformations(BinaryWriter& out, const VmrFileRecord& r)
{
    const qsizetype n = r.transformationNames.size();
    out.write(qint32(n));
    qint64 start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out.writeZString(r.transformationNames[i]);
        out.write(qint32(r.transformationTypes[size_t(i)]));
        out.writeZString(r.appliedToFileNames[i]);
        const int count = r.transformationValueCounts[size_t(i)];
        out.write(qint32(count));
        out.writeArray(r.transformationValues.data() + start, count);
        start += count;
    }
    out.write(qint8(r.radiologicalConvention ? 1 : 0));
    out.write(r.voxelSizeX);
    out.write(r.voxelSizeY);
    out.write(r.voxelSizeZ);
    out.write(qint8(r.voxelResolutionVerified ? 1 : 0));
    out.write(qint8(r.voxelResolutionInTALmm ? 1 : 0));
}

// Writes the version word, head, voxels, the offsets (version 3) and the trailer.
bool writeVmrLayout(const QString& path, const VmrFileRecord& r, const unsigned char* voxels, int version,
                    QString& why)
{
    // Both checks come before the save starts, so a refused record leaves an existing file
    // untouched.
    if (!checkWritable(r.dimX, r.dimY, r.dimZ, voxels, why) || !transformationsConsistent(r, why))
        return false;
    const qint64 voxelCount = qint64(r.dimX) * r.dimY * r.dimZ;
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(version));
            out.write(qint16(r.dimX));
            out.write(qint16(r.dimY));
            out.write(qint16(r.dimZ));
            out.writeArray(voxels, voxelCount);
            // Has to match the reader, which takes the bytes behind a version-2 volume as the
            // position block. Offsets, framing cube and 16-bit statistics are therefore lost in a
            // version-2 file.
            if (version >= 3) {
                out.write(qint16(r.offsetX));
                out.write(qint16(r.offsetY));
                out.write(qint16(r.offsetZ));
                out.write(qint16(r.framingCubeDim));
            }
            writePosition(out, r.position);
            writeTransformations(out, r);
            if (version >= 3) {
                out.write(qint32(r.v16MinIntensity));
                out.write(qint32(r.v16MedianIntensity));
                out.write(qint32(r.v16MaxIntensity));
            }
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}

}  // namespace

bool writeVmrFile(const QString& path, const VmrFileRecord& r, const unsigned char* voxels, QString& why)
{
    return writeVmrLayout(path, r, voxels, 3, why);
}

bool writeVmrFileVersion2(const QString& path, const VmrFileRecord& r, const unsigned char* voxels, QString& why)
{
    return writeVmrLayout(path, r, voxels, 2, why);
}

// Writes dimensions and voxels with no version word. A first dimension of 1 passes, since the
// reader takes the word 1 for a dimension.
bool writeVmrFileVersion1(const QString& path, int dimX, int dimY, int dimZ, const unsigned char* voxels,
                          QString& why)
{
    if (!checkWritable(dimX, dimY, dimZ, voxels, why))
        return false;
    // A first dimension of 2 to 10 would be read back as a version word.
    if (dimX >= 2 && dimX <= 10) {
        why = QStringLiteral("a volume with a first dimension of %1 can not be stored in this form").arg(dimX);
        return false;
    }
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(dimX));
            out.write(qint16(dimY));
            out.write(qint16(dimZ));
            out.writeArray(voxels, qint64(dimX) * dimY * dimZ);
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}

QString withReason(const QString& text, const QString& why)
{
    return why.isEmpty() ? text : text + QStringLiteral("\n\n") + why;
}

void reportVmrSaveFailure(const QString& why)
{
    showWarningMessageBox(withReason(QStringLiteral("ERROR: Can not open .VMR file for saving !"), why));
    appendLogLine(QStringLiteral("// ERROR: ") + why);
}

bool gSaveVMR(const QString& name, int dimX, int dimY, int dimZ, const unsigned char* data)
{
    QString why;
    if (!writeVmrFileVersion1(name, dimX, dimY, dimZ, data, why)) {
        reportVmrSaveFailure(why);
        return false;
    }
    return true;
}

// The dimensions change on success alone. With `dimensionsOnly`, `data` may be null; otherwise
// `dataSize` bounds it, and a negative size skips that check. The trailer isn't parsed, so damage
// there doesn't matter.
bool gReadVMR(const QString& name, int& dimX, int& dimY, int& dimZ, unsigned char* data, bool dimensionsOnly,
              std::int64_t dataSize)
{
    VmrReadOptions options;
    options.scope = dimensionsOnly ? VmrReadScope::Dimensions : VmrReadScope::Voxels;
    options.voxelTarget = data;
    options.voxelTargetSize = dataSize;
    // Without a target the reader would allocate a volume in `record`, which is dropped on return,
    // and report success with the caller left without voxels.
    if (!dimensionsOnly && !data) {
        showWarningMessageBox(QStringLiteral("ERROR: No buffer to read VMR file into!"));
        return false;
    }
    VmrFileRecord record;
    QString why;
    VmrReadError error = VmrReadError::None;
    if (!readVmrFile(name, record, why, options, &error)) {
        // Some reader texts already start with ERROR and some don't; the last branch adds the
        // prefix where it is missing.
        if (error == VmrReadError::CannotOpen)
            showWarningMessageBox(QStringLiteral("ERROR: Can not open specified VMR file !"));
        else if (error == VmrReadError::NewerVersion)
            showInfoMessageBox(why);
        else
            showWarningMessageBox(why.startsWith(QStringLiteral("ERROR")) ? why : QStringLiteral("ERROR: ") + why);
        return false;
    }
    dimX = record.dimX;
    dimY = record.dimY;
    dimZ = record.dimZ;
    return true;
}

// A null buffer is allowed here, because the parse ends before the voxels.
bool gGetDimsVMR(const QString& name, int& dimX, int& dimY, int& dimZ)
{
    return gReadVMR(name, dimX, dimY, dimZ, nullptr, true);
}
