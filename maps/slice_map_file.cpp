/*
 * Moves slice maps between memory and a binary file whose fields are known by position alone. The
 * count code comes first and settles the map type, which in turn decides whether a lag count
 * follows the thresholds, so reading and writing have to walk the fields in the same order. The
 * reader fills local values, checks them against the grid limits and the file size, and hands them
 * over at the very end; a failed read leaves the caller's header and maps as they were.
 */
#include "maps/slice_map_file.h"
#include "foundation/regular_file.h"
#include "maps/map_type.h"

#include "foundation/binary_stream.h"
#include "foundation/safe_write.h"

#include <QFile>

#include <cstdint>

namespace {

constexpr qint16 kExtensionMark = 9999;
constexpr int kMaxSide = 4096;

}  // namespace

// The offset packs the type into the slice count: 25 slices give 10025 for r and 30025 for F. The
// sum is stored as an int16, so with 30000 added there is room for 2767 slices.
int sliceMapCountCode(int mapType, int nrOfSlices)
{
    switch (mapType) {
    case kMapTypeR:
        return nrOfSlices + 10000;
    case kMapTypeCrossCorrelation:
        return nrOfSlices + 20000;
    case kMapTypeF:
        return nrOfSlices + 30000;
    default:
        return nrOfSlices;
    }
}

void decodeSliceMapCountCode(int code, int& mapType, int& nrOfSlices)
{
    // The highest offset is tested first; in the opposite order 30025 would pass the test for
    // 10000 and come out as an r map of 20025 slices.
    if (code > 30000)
        mapType = kMapTypeF, nrOfSlices = code - 30000;
    else if (code > 20000)
        mapType = kMapTypeCrossCorrelation, nrOfSlices = code - 20000;
    else if (code > 10000)
        mapType = kMapTypeR, nrOfSlices = code - 10000;
    else
        mapType = kMapTypeT, nrOfSlices = code;
}

bool readSliceMapFile(const QString& path, SliceMapHeader& header, std::vector<std::vector<float>>& maps,
                      QString& why)
{
    QFile file(path);
    if (!openRegularFile(file)) {
        why = file.errorString();
        return false;
    }
    const qint64 size = file.size();
    BinaryReader in(&file);
    SliceMapHeader h;
    qint16 code = 0, count = 0, rows = 0, columns = 0, cluster = 0, lags = 0;
    // Single reads are not tested here; in.ok() further down answers for the whole run of fields.
    in.read(code);
    in.read(count);
    in.read(rows);
    in.read(columns);
    in.read(cluster);
    in.read(h.threshMin);
    in.read(h.threshMax);
    decodeSliceMapCountCode(code, h.mapType, h.nrOfSlices);
    if (h.mapType == kMapTypeCrossCorrelation) {
        in.read(lags);
        h.nrOfLags = lags;
    }
    h.nrOfSliceMaps = count;
    h.rows = rows;
    h.columns = columns;
    h.clusterThreshold = cluster;
    if (!in.ok()) {
        why = QStringLiteral("the file is too short for a slice map header");
        return false;
    }
    if (h.nrOfSlices < 1 || h.nrOfSlices > kMaxSide || h.rows < 1 || h.rows > kMaxSide || h.columns < 1 ||
        h.columns > kMaxSide) {
        why = QStringLiteral("the header's %1 slices of %2 x %3 pixels are no slice grid")
                  .arg(h.nrOfSlices).arg(h.rows).arg(h.columns);
        return false;
    }
    // Slice indices end at 4095 under the limit of 4096 slices, so 9999 can not be taken for one.
    // A file that stops before this word is refused, while one with the block and no records
    // yields empty maps.
    qint16 mark = 0;
    in.read(mark);
    // Without the extension block this word is the first record's index.
    bool firstIndexRead = mark != kExtensionMark;
    if (!firstIndexRead) {
        qint16 version = 0;
        in.read(version);
        h.extensionVersion = version;
        if (version == 3) {
            qint32 df1 = 0, df2 = 0;
            in.read(df1);
            in.read(df2);
            h.hasDF = true;
            h.df1 = df1;
            h.df2 = df2;
        }
        if (version >= 2) {
            in.readZString(h.designFileName, 255);
            h.hasDesignFileName = true;
        }
    }
    if (!in.ok()) {
        why = QStringLiteral("the file ends inside its header");
        return false;
    }
    const std::int64_t pixels = std::int64_t(h.rows) * h.columns;
    std::vector<std::vector<float>> read(size_t(h.nrOfSlices));
    qint16 index = mark;
    // Without the block the first pass uses the word already read, and later passes read their own
    // index. A stray last byte makes that read fail, which the test after the loop reports.
    while (firstIndexRead || !in.atEnd()) {
        if (!firstIndexRead && !in.read(index))
            break;
        firstIndexRead = false;
        // A grid has at least one pixel, so a map already placed is not empty and marks a repeated
        // index.
        if (index < 0 || index >= h.nrOfSlices || !read[size_t(index)].empty()) {
            why = QStringLiteral("a record names slice %1 of %2 slices, or names it twice").arg(index).arg(h.nrOfSlices);
            return false;
        }
        // Tested before the resize, so a cut file costs no memory: 64 x 64 pixels need 16384 more
        // bytes.
        if (size - in.pos() < pixels * 4) {
            why = QStringLiteral("the file ends inside the map of slice %1").arg(index);
            return false;
        }
        read[size_t(index)].resize(size_t(pixels));
        in.readArray(read[size_t(index)].data(), pixels);
    }
    if (!in.ok()) {
        why = QStringLiteral("the file ends inside a slice record");
        return false;
    }
    header = std::move(h);
    maps = std::move(read);
    return true;
}

bool writeSliceMapFile(const QString& path, const SliceMapHeader& h, const std::vector<std::vector<float>>& maps,
                       QString& why)
{
    const std::int64_t pixels = std::int64_t(h.rows) * h.columns;
    return saveFileSafely(
        path,
        [&](QIODevice& device, QString& w) {
            BinaryWriter out(&device);
            out.write(qint16(sliceMapCountCode(h.mapType, h.nrOfSlices)));
            for (int v : {h.nrOfSliceMaps, h.rows, h.columns, h.clusterThreshold})
                out.write(qint16(v));
            out.write(h.threshMin);
            out.write(h.threshMax);
            if (h.mapType == kMapTypeCrossCorrelation)
                out.write(qint16(h.nrOfLags));
            out.write(kExtensionMark);
            out.write(qint16(3));
            out.write(qint32(h.df1));
            out.write(qint32(h.df2));
            out.writeZString(h.designFileName);
            for (int s = 0; s < h.nrOfSlices && size_t(s) < maps.size(); ++s) {
                const std::vector<float>& map = maps[size_t(s)];
                // Slices without a full map get no record; the stored index lets the reader leave
                // them empty.
                if (std::int64_t(map.size()) != pixels)
                    continue;
                out.write(qint16(s));
                out.writeArray(map.data(), pixels);
            }
            if (!out.ok())
                w = device.errorString();
            return out.ok();
        },
        why);
}
