/*
 * Reads one image from a raw file whose layout the request describes, and turns it into 16-bit
 * pixels with statistics. loadForeignImage opens the file, checks the request and, for the two GE
 * source formats, may read a header for the slice geometry; readForeignBytes then fetches the
 * stored bytes and foreignValues converts them. Bytes stay in the file's byte order until that
 * conversion. Header, geometry and image are handed back at the very end, whereas the value range
 * is changed during conversion. GE geometry takes two loads, stage 1 before stage 2, with the
 * geometry carried from one to the other.
 */
#include "import/loaders/scanner_loaders.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "import/headers/ima_ge_headers.h"

#include <QBuffer>
#include <QFile>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

struct Lps {
    float x, y, z;
};

// Scanner RAS to the system's LPS: (-R, -A, S).
Lps lps(float r, float a, float s)
{
    // For example R = 10, A = -20, S = 5 becomes (-10, 20, 5). Differences between two points may
    // be converted the same way, since there is no offset.
    return {-r, -a, s};
}

// Writes three consecutive entries starting at first, so the X, Y and Z parameters of a direction
// must stay next to each other in that order. A corner difference of (-240, 0, 0) becomes (240, 0,
// 0) in LPS and is stored as (1, 0, 0).
void setUnitDirection(ScanGeometry& geo, int first, float dx, float dy, float dz)
{
    const Lps d = lps(dx, dy, dz);
    const float length = float(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
    // Two equal corners give length 0; dividing by 1 then stores a zero direction instead of
    // dividing zero by zero.
    const float l = length > 0.0f ? length : 1.0f;
    geo[first] = double(d.x / l);
    geo[first + 1] = double(d.y / l);
    geo[first + 2] = double(d.z / l);
}

// Stage 1 takes the RAS letter, the first slice's centre and the in-plane directions; the other
// stage takes the last slice's centre, the thickness, gap, pixel sizes and field of view. The
// second stage reads the letter and centre left by the first, so geo must be carried over between
// the two calls.
void applyGeGeometry(const gehdr& ge, int stage, ScanGeometry& geo)
{
    using namespace scanpos;
    const Lps centre = lps(ge.ImageCenterR, ge.ImageCenterA, ge.ImageCenterS);
    if (stage == 1) {
        geo.geFirstSliceRASLetter = ge.RAS[0];
        geo[Slice1CenterX] = centre.x;
        geo[Slice1CenterY] = centre.y;
        geo[Slice1CenterZ] = centre.z;
        // Rows run from the top left to the top right corner, columns from the top right to the
        // bottom right one. Subtracting the other way round would flip the direction.
        setUnitDirection(geo, RowDirX, ge.TopRightHandCornerR - ge.TopLeftHandCornerR,
                         ge.TopRightHandCornerA - ge.TopLeftHandCornerA, ge.TopRightHandCornerS - ge.TopLeftHandCornerS);
        setUnitDirection(geo, ColDirX, ge.BottomRightHandCornerR - ge.TopRightHandCornerR,
                         ge.BottomRightHandCornerA - ge.TopRightHandCornerA,
                         ge.BottomRightHandCornerS - ge.TopRightHandCornerS);
        return;
    }
    // Set in the second stage, because before that the last slice's centre is missing and the
    // positions are incomplete.
    geo.scanPosInfoRead = true;
    geo[SliceNCenterX] = centre.x;
    geo[SliceNCenterY] = centre.y;
    geo[SliceNCenterZ] = centre.z;
    // For this letter the X coordinates of the first and last centre trade places, while Y and Z
    // stay. With -30 for the first and 40 for the last, the first becomes 40 and the last -30.
    if (geo.geFirstSliceRASLetter == 'L')
        std::swap(geo[SliceNCenterX], geo[Slice1CenterX]);
    // Thickness and gap are kept twice, as header parameters and as the geometry's working values;
    // both are set so that they agree after the load.
    geo[headerSliceThickness] = ge.SliceThickness;
    geo.SliceThickness = ge.SliceThickness;
    geo[headerGapThickness] = ge.GapThickness;
    geo.SliceGap = ge.GapThickness;
    geo.InplaneResolutionX = ge.PixelSizeX;
    geo.InplaneResolutionY = ge.PixelSizeY;
    geo.FoVRows = ge.FoVX;
    geo.FoVCols = ge.FoVY;
}

// Passes on the result of report.fail, so a failing step can record the message and return in one
// statement.
bool positionMessage(ImportReport& report)
{
    return report.fail(MessageKind::Critical,
                       QStringLiteral("ERROR: Unable to position file pointer in proecedure \"LoadForeignFormat\" "));
}

// Whether the request names an image a file can hold: a size, a data type,
// and an image among the interleaved ones (16-bit only).
bool requestIsReadable(const ForeignImageRequest& rq)
{
    // Later code rests on this test: sizes are positive before they are converted to size_t, and
    // data types lie between UInt8 and Float32. An interleave of 0 means the images are not
    // interleaved; with 4, the image indexes 0 to 3 are accepted.
    return !(rq.rows <= 0 || rq.columns <= 0 || rq.dataType < ForeignPixelType::UInt8 ||
             rq.dataType > ForeignPixelType::Float32 || rq.imageIndex < 0 || rq.interleave < 0 ||
             rq.fileHeaderBytes < 0 || rq.imageHeaderBytes < 0 ||
             (rq.interleave > 0 && (rq.dataType != ForeignPixelType::Int16 || rq.imageIndex >= rq.interleave)));
}

// Every type other than UInt8 and Int16 counts as four bytes, which holds because
// requestIsReadable has limited the range.
int bytesPerValue(const ForeignImageRequest& rq)
{
    return rq.dataType == ForeignPixelType::UInt8 ? 1 : rq.dataType == ForeignPixelType::Int16 ? 2 : 4;
}

// The stored bytes of the image: interleaved with the others, cut from a
// turned volume, or one image after its header. False with the message.
bool readForeignBytes(QFile& file, const QString& fileName, const ForeignImageRequest& rq, std::vector<char>& raw,
                      ImportReport& report)
{
    const int bpp = bytesPerValue(rq);
    const qint64 pixels = qint64(rq.rows) * rq.columns;   // both below 2^31: no overflow
    const qint64 fileSize = file.size();
    if (rq.interleave > 0) {
        // The values of all interleaved images for one pixel, then the next pixel.
        const qint64 span = ((pixels - 1) * rq.interleave + 1) * 2;
        // The span ends at the image's last value, not at the end of the last group. Four pixels
        // of three images need (3 * 3 + 1) * 2 = 20 bytes; image 2 starts 4 bytes after the header
        // and so ends exactly at byte 24, the end of the data.
        const qint64 start = rq.fileHeaderBytes + qint64(rq.imageIndex) * 2;
        if (start + span > fileSize)
            return positionMessage(report);
        raw.resize(size_t(span));
        file.seek(start);
        if (file.read(raw.data(), span) != span)
            return positionMessage(report);
        return true;
    }
    // from names the stored axis that serves as the turned column, row and image axis; reversed
    // says which of them run backwards. Headers between images play no part here, as the stored
    // volume is taken as one block after the file header.
    if (const ForeignVolumeTurn* t = rq.volumeTurn) {
        // The image of the turned volume, voxel by voxel from the stored one.
        const std::array<int, 3>& n = t->storedDims;
        // Distances in voxels between neighbours along each stored axis: sizes 256 x 256 x 160
        // give 1, 256 and 65536.
        const qint64 stride[3] = {1, qint64(n[0]), qint64(n[0]) * n[1]};
        // The entries of from index the stored sizes directly, so they must be 0, 1 or 2. With
        // from = {1, 2, 0} and stored sizes 256 x 256 x 160, the turned images have 256 columns
        // and 160 rows, and there are 256 of them.
        const int turned[3] = {n[size_t(t->from[0])], n[size_t(t->from[1])], n[size_t(t->from[2])]};
        if (n[0] < 1 || n[1] < 1 || n[2] < 1 || turned[0] != rq.columns || turned[1] != rq.rows ||
            rq.imageIndex >= turned[2])
            return report.warn(QStringLiteral("ERROR: Can not read \"%1\" as %2 x %3 image %4 of its turned volume!")
                                   .arg(fileName)
                                   .arg(rq.columns)
                                   .arg(rq.rows)
                                   .arg(rq.imageIndex + 1));
        // The whole volume must be present even for one image, since the turned image can reach
        // into every stored slice and the mapping covers the full block.
        const qint64 volumeBytes = stride[2] * n[2] * bpp;
        if (rq.fileHeaderBytes + volumeBytes > fileSize)
            return report.warn(QStringLiteral("ERROR: File \"%1\" ends before its volume of %2 x %3 x %4 voxels is "
                                              "complete!")
                                   .arg(fileName)
                                   .arg(n[0])
                                   .arg(n[1])
                                   .arg(n[2]));
        // base is the stored voxel of the image's first pixel; a reversed axis starts at its far
        // end and steps backwards. Sizes 4 x 3 x 2 with unswapped axes, the first reversed, and
        // image 1 give base 3 + 12 = 15, so the first row reads voxels 15, 14, 13, 12.
        qint64 base = 0, step[3];
        const int at[3] = {0, 0, rq.imageIndex};
        for (int a = 0; a < 3; ++a) {
            const int from = t->from[size_t(a)];
            step[a] = t->reversed[size_t(a)] ? -stride[from] : stride[from];
            base += stride[from] * (t->reversed[size_t(a)] ? n[size_t(from)] - 1 - at[a] : at[a]);
        }
        // Mapped, so an image across the stored slices touches only its own
        // pages; read whole where the file can not be mapped.
        const uchar* mapped = file.map(rq.fileHeaderBytes, volumeBytes);
        std::vector<char> whole;
        if (!mapped) {
            whole.resize(size_t(volumeBytes));
            file.seek(rq.fileHeaderBytes);
            if (file.read(whole.data(), volumeBytes) != volumeBytes)
                return positionMessage(report);
        }
        const char* volume = mapped ? reinterpret_cast<const char*>(mapped) : whole.data();
        raw.resize(size_t(pixels * bpp));
        char* o = raw.data();
        // k counts voxels and is turned into bytes at the copy. Each voxel's bytes are copied
        // unchanged, leaving the byte order to foreignValues.
        for (qint64 r = 0; r < rq.rows; ++r)
            for (qint64 c = 0, k = base + r * step[1]; c < rq.columns; ++c, k += step[0], o += bpp)
                std::memcpy(o, volume + k * bpp, size_t(bpp));
        // volume points into the mapping, so it may be released only after the last voxel has been
        // copied.
        if (mapped)
            file.unmap(const_cast<uchar*>(mapped));
        return true;
    }
    const qint64 imageBytes = pixels * bpp;
    // An image header precedes each image, so image i has i images and i + 1 headers before it.
    // For 64 x 64 Int16 pixels (8192 bytes), 16-byte image headers and a 100-byte file header,
    // image 2 starts at 16384 + 48 + 100 = 16532.
    const qint64 start = imageBytes * rq.imageIndex + (qint64(rq.imageIndex) + 1) * rq.imageHeaderBytes +
                         rq.fileHeaderBytes;
    // A start beyond the file gets the positioning message; a start within it but too few bytes
    // gets the more exact one below. Both are settled before memory is reserved for the pixels.
    if (start > fileSize)
        return positionMessage(report);
    if (start + imageBytes > fileSize)
        return report.warn(QStringLiteral("ERROR: File \"%1\" ends before image %2 of %3 x %4 pixels is complete!")
                               .arg(fileName)
                               .arg(rq.imageIndex + 1)
                               .arg(rq.columns)
                               .arg(rq.rows));
    raw.resize(size_t(imageBytes));
    file.seek(start);
    return file.read(raw.data(), imageBytes) == imageBytes || positionMessage(report);
}

// The stored bytes as the image's 16-bit values (8- and 16-bit data as they
// are, 32-bit data scaled to 0..4096 of their range) and its statistics;
// false when the bytes end before the values.
bool foreignValues(const std::vector<char>& raw, const ForeignImageRequest& rq, const LoaderSettings& set,
                   ForeignRange& range, LoadedImage& out)
{
    const qint64 pixels = qint64(rq.rows) * rq.columns;
    // Wraps the bytes without copying them, so raw must outlive the buffer and the reader.
    QByteArray block = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
    QBuffer buffer(&block);
    buffer.open(QIODevice::ReadOnly);
    BinaryReader in(&buffer, rq.bigEndian ? StreamByteOrder::BigEndian : StreamByteOrder::LittleEndian);

    out.rows = rq.rows;
    out.columns = rq.columns;
    out.pixels.assign(size_t(pixels), 0);
    const bool turn = set.createSourceFormat == QLatin1String("ANALYZE") && set.createInvertAnalyze;
    auto target = [&](qint64 r, qint64 c) -> qint64 {
        // Turns the image by 180 degrees: in a 2 x 3 image, pixel (0, 0) goes to index 5 and (1,
        // 2) to index 0. This is tested first, so a turned image is not also transposed. The
        // 32-bit branches do not use target and keep the stored order.
        if (turn)
            return (rq.rows - r) * rq.columns - 1 - c;
        if (rq.interleave > 0)
            return c * rq.rows + r;   // transposed
        return r * rq.columns + c;
    };

    if (rq.dataType == ForeignPixelType::UInt8 || rq.dataType == ForeignPixelType::Int16) {
        // For interleaved data this is the same count that readForeignBytes used for its span,
        // including the other images' values between the wanted ones.
        std::vector<qint16> values(size_t(rq.interleave > 0 ? (pixels - 1) * rq.interleave + 1 : pixels));
        if (rq.dataType == ForeignPixelType::Int16)
            in.readArray(values.data(), qint64(values.size()));
        // raw begins at this image's own first value, so pixel i lies at i * step with no further
        // offset for the image index.
        const int step = rq.interleave > 0 ? rq.interleave : 1;
        for (qint64 r = 0; r < rq.rows; ++r)
            for (qint64 c = 0; c < rq.columns; ++c) {
                const qint64 i = r * rq.columns + c;
                std::uint16_t v;
                if (rq.dataType == ForeignPixelType::UInt8) {
                    v = static_cast<unsigned char>(raw[size_t(i)]);
                } else {
                    qint16 sv = values[size_t(i * step)];
                    // With the setting on, negative values become 0. Without it their bits are
                    // kept, so -1 becomes 65535 in the unsigned pixel.
                    if (set.setHighBitToZero && sv < 0)
                        sv = 0;
                    v = static_cast<std::uint16_t>(sv);
                }
                out.pixels[size_t(target(r, c))] = v;
            }
        const int s = set.autoThreshold ? rq.columns / 8 : 0;
        out.stats = computeImageStatistics(out.pixels.data(), out.rows, out.columns,
                                           statisticsRule(StatisticsLoader::ForeignDirect), s, set.blackThreshold);
    } else if (rq.dataType == ForeignPixelType::Int32) {
        std::vector<quint32> values(static_cast<size_t>(pixels));
        in.readArray(values.data(), pixels);
        quint32 lo = std::numeric_limits<quint32>::max(), hi = 0;
        for (quint32 v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The range found is handed back when it comes from the data; otherwise the given maximum
        // replaces the one found. The minimum does not enter the scaling, which runs from 0: with
        // a maximum of 8192, a value of 2048 becomes 1024.
        if (range.fromData) {
            range.intMin = lo;
            range.intMax = hi;
        } else {
            hi = range.intMax;
        }
        // Data that is zero throughout would otherwise divide by zero.
        if (hi == 0)
            hi = 1;
        for (qint64 i = 0; i < pixels; ++i) {
            // A fixed maximum below the data can scale past 32 bits: clamped
            // there; the 16 low bits are kept.
            const float scaled = std::min(float(values[size_t(i)]) * 4096.0f / float(hi), 4294967040.0f);
            // The bound 4294967040 is the largest float below 2^32, so the conversion to quint32
            // stays in range.
            out.pixels[size_t(i)] = static_cast<std::uint16_t>(static_cast<quint32>(scaled));
        }
    } else {
        std::vector<float> values(static_cast<size_t>(pixels));
        in.readArray(values.data(), pixels);
        float lo = 4294967296.0f, hi = -4294967296.0f;
        // A NaN fails both comparisons as the arguments are ordered here, so it leaves lo and hi
        // alone. Swapping the arguments would let it through.
        for (float v : values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (range.fromData) {
            range.floatMin = lo;
            range.floatMax = hi;
        } else {
            hi = range.floatMax;
        }
        // Written as a negation so that a NaN maximum is caught along with zero and negative ones.
        if (!(hi > 0.0f))
            hi = 1.0f;
        for (qint64 i = 0; i < pixels; ++i) {
            // Negative values and NaN both fail the comparison and become 0.
            const float v = values[size_t(i)] > 0.0f ? values[size_t(i)] : 0.0f;
            // Rounds to the nearest whole number, where the integer branch cuts off the fraction.
            // With a maximum of 2, a value of 0.5 gives 1024. Results above 65535 are held at
            // 65535.
            const double scaled = std::floor(double(v * 4096.0f / hi) + 0.5);
            // An infinite value over an infinite maximum gives no number: 0.
            out.pixels[size_t(i)] = scaled >= 0.0 ? static_cast<std::uint16_t>(std::min(scaled, 65535.0)) : 0;
        }
    }
    // Relies on Int32 and Float32 being numbered above the smaller types. The statistics describe
    // the scaled pixels, not the stored values, and follow their own rule.
    if (rq.dataType >= ForeignPixelType::Int32) {
        const int s = set.autoThreshold ? rq.columns / 8 : 0;
        out.stats = computeImageStatistics(out.pixels.data(), out.rows, out.columns,
                                           statisticsRule(StatisticsLoader::ForeignScaled), s, set.blackThreshold);
    }
    // Checking once at the end is enough, because the value arrays have their full size and start
    // as zeros, so the loops stay in bounds after a short read. range may have been changed by
    // then; loadForeignFormat passes a copy and drops it on failure.
    if (!in.ok())
        return false;
    // A uniform image has no spread; 1 is stored in its place so that the deviation can serve as a
    // divisor.
    if (out.stats.intensityStdDev == 0.0f)
        out.stats.intensityStdDev = 1.0f;
    return true;
}


}  // namespace

// On false, ge, geo and image are as the caller left them, but range may hold new values if the
// failure came during conversion.
bool loadForeignImage(const QString& fileName, const ForeignImageRequest& rq, const LoaderSettings& set, gehdr& ge,
                      ForeignRange& range, ScanGeometry& geo, LoadedImage& image, ImportReport& report)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return report.warn(QStringLiteral("ERROR: File > ") + fileName + QStringLiteral("  < not found !"));
    if (!requestIsReadable(rq))
        return report.warn(QStringLiteral("ERROR: Can not read \"%1\" as %2 x %3 image %4 of data type %5!")
                               .arg(fileName)
                               .arg(rq.columns)
                               .arg(rq.rows)
                               .arg(rq.imageIndex + 1)
                               .arg(rq.dataType));

    ScanGeometry g = geo;
    const int stage = set.scanPosReadMode;
    const bool ge_series = set.createSourceFormat == QLatin1String("GE_I") ||
                           set.createSourceFormat == QLatin1String("GE_MR");
    gehdr geRead = ge;
    // The GE header is read for the two position stages, or when ge.Columns is -1. Other images of
    // the series go on with the header passed in, which saves reading it again for each one.
    if (ge_series && (ge.Columns == -1 || stage == 1 || stage == 2)) {
        if (!readGEHeader(fileName, rq.bigEndian ? QStringLiteral("BigEndian") : QStringLiteral("LittleEndian"),
                          &geRead))
            return false;
        // A header read merely because Columns was -1 does not touch the geometry; that belongs to
        // stages 1 and 2.
        if (stage == 1 || stage == 2)
            applyGeGeometry(geRead, stage, g);
    }

    std::vector<char> raw;
    if (!readForeignBytes(file, fileName, rq, raw, report))
        return false;
    LoadedImage out;
    if (!foreignValues(raw, rq, set, range, out))
        return positionMessage(report);

    // The results are handed over after the last step that can report a failure. Moving these
    // lines up would leave a new header or geometry beside an old image.
    ge = geRead;
    geo = g;
    image = std::move(out);
    return true;
}
