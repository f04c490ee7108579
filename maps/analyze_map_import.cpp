/*
 * Reads a 32-bit float ANALYZE image into a map box centred in a cube of 256 voxels a side. The
 * header is checked first, then the file size; the values are read in the byte order the caller
 * names, and an orientation file beside the image may then reorder the axes. All of it goes into a
 * local map that is handed over only at the end, so a refused image leaves `out` as it was and
 * puts the reason in `why`.
 */
#include "maps/analyze_map_import.h"
#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "import/headers/analyze_export.h"

#include <QFile>

namespace {

constexpr int kVolumeSide = 256;

}  // namespace

bool readAnalyzeMap(const dsr& header, const QString& byteOrderName, const QString& imagePath,
                    AnalyzeMapImport& out, QString& why)
{
    const auto& dim = header.dime.dim;
    if (header.dime.datatype != AnalyzeDataType::Float || header.dime.bitpix != 32) {
        why = QStringLiteral("the image holds %1 values of %2 bits; only 32-bit float images can be imported")
                  .arg(getAnalyzeDataTypeString(header.dime.datatype))
                  .arg(header.dime.bitpix);
        return false;
    }
    // Starts at 1 because dim[0] of an ANALYZE header is the number of dimensions, not a length.
    for (int axis = 1; axis <= 3; ++axis)
        if (dim[size_t(axis)] < 1 || dim[size_t(axis)] > kVolumeSide) {
            why = QStringLiteral("the image of %1 x %2 x %3 voxels does not fit into the volume of 256 voxels a side")
                      .arg(dim[1]).arg(dim[2]).arg(dim[3]);
            return false;
        }
    AnalyzeMapImport m;
    m.nx = dim[1], m.ny = dim[2], m.nz = dim[3];
    // Integer division puts the spare voxel of an odd rest behind the box: 91 voxels start at 82
    // and end at 172, with 82 free before and 83 after.
    m.xStart = (kVolumeSide - m.nx) / 2;
    m.yStart = (kVolumeSide - m.ny) / 2;
    m.zStart = (kVolumeSide - m.nz) / 2;
    QFile file(imagePath);
    if (!openRegularFile(file)) {
        why = file.errorString();
        return false;
    }
    const qint64 count = qint64(m.nx) * m.ny * m.nz;
    // Only a shorter file is refused; bytes after the last value are not read.
    if (file.size() < count * 4) {
        why = QStringLiteral("the image file holds %1 of the %2 bytes its header promises").arg(file.size()).arg(count * 4);
        return false;
    }
    // Every name other than "BigEndian" is read as little-endian.
    BinaryReader in(&file, byteOrderName == QLatin1String("BigEndian") ? StreamByteOrder::BigEndian
                                                                       : StreamByteOrder::LittleEndian);
    m.values.resize(size_t(count));
    if (!in.readArray(m.values.data(), count)) {
        why = QStringLiteral("the image file could not be read");
        return false;
    }
    // An orientation file beside the pair places its axes: the map is turned
    // into the program's (posterior, inferior, left).
    QString orientationWhy;
    const std::optional<AnalyzeOrientation> beside = analyzeOrientationBeside(imagePath, orientationWhy);
    // The text tells a failure from a plain absence: no orientation and no text means the map
    // keeps its stored axes.
    if (!orientationWhy.isEmpty()) {
        why = orientationWhy;
        return false;
    }
    if (beside) {
        const AnalyzeAxisOrder order = analyzeAxisOrderToward(beside->stored, kProgramAxes);
        const std::array<int, 3> dims{m.nx, m.ny, m.nz};
        const std::array<int, 3> n = reorderedDims(dims, order);
        std::vector<float> turned(m.values.size());
        reorderVoxels(m.values.data(), turned.data(), dims, int(sizeof(float)), order);
        m.values.swap(turned);
        // The turn can swap axis lengths, so the starts are worked out again: 91 x 109 x 91 turned
        // into 109 x 91 x 91 moves them from 82, 73, 82 to 73, 82, 82.
        m.nx = n[0], m.ny = n[1], m.nz = n[2];
        m.xStart = (kVolumeSide - m.nx) / 2;
        m.yStart = (kVolumeSide - m.ny) / 2;
        m.zStart = (kVolumeSide - m.nz) / 2;
    }
    out = std::move(m);
    return true;
}
