/*
 * Cuts single tiles out of mosaic images, in which many slices lie side by side, from .IMA files
 * on disk and from DICOM files held in memory. The DICOM paths first run walkMosaic, which steps
 * through the elements up to the pixel data and collects width, bit depth, byte order and scale;
 * tile requests are then turned into pixel indexes and the rows copied after a length check. The
 * load functions add intensity statistics and hand over the image once everything has succeeded.
 * For many tiles of one file, locateMosaicPixels walks once and its result serves mosaicTileInData
 * and cutMosaicTile.
 */
#include "import/loaders/scanner_loaders.h"

#include "foundation/regular_file.h"

#include "foundation/string_helpers.h"
#include "import/headers/dicom_header.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/ima_ge_headers.h"
#include "import/headers/siemens_protocol.h"
#include "import/headers/text_numbers.h"
#include "import/loaders/loader_internals.h"

#include <QFile>
#include <QSysInfo>

#include <cmath>

namespace {

// Largest value length in bytes that walkMosaic steps over when its sizeLimit is set; a length
// equal to it still passes.
constexpr quint32 kMaxSkippedElement = 1050000;

// Both indexes count pixels of the whole mosaic stream, not bytes, and lastPixel is inclusive, so
// a stream must hold lastPixel + 1 pixels.
struct TileGeometry {
    qint64 origin = 0;   // pixel index of the tile's first pixel
    qint64 lastPixel = 0;
};

// Fills t only when the request fits the width W. The height of the mosaic is not known here, so
// true does not yet mean that the tile lies in the data: callers compare lastPixel with the bytes
// they have.
bool tileGeometry(const MosaicTileRequest& rq, int W, TileGeometry& t)
{
    const int r = rq.tileRows, c = rq.tileColumns, n = rq.volumesPerSide;
    // Must come before the divisions below, since c and n are divisors.
    if (r <= 0 || c <= 0 || W <= 0 || c > W || n < 1)
        return false;
    // Tiles along one side of a volume's block: W = 384, c = 64 and n = 2 give 6 / 2 = 3, so
    // tileIndex may be 0 to 8 and volumeInImage 0 to 3.
    const int b = (W / c) / n;
    if (b < 1 || rq.volumeInImage < 0 || rq.volumeInImage >= n * n || rq.tileIndex < 0 || rq.tileIndex >= b * b)
        return false;
    t.origin = mosaicTileOrigin(rq, W);
    // The tile's rows are W pixels apart in the stream. Tile 0 of 64 x 64 in a mosaic 384 wide
    // ends at 63 * 384 + 63 = 24255.
    t.lastPixel = t.origin + qint64(r - 1) * W + (c - 1);
    return true;
}

// The tile does not lie in the file: `what` names the file (or the volume of a buffer).
QString positionMessage(const char* procedure, const QString& what, const MosaicTileRequest& rq)
{
    // Indexes count from 0 in the request and from 1 in the message, hence the + 1 for tile and
    // volume.
    return QStringLiteral("ERROR: Unable to position file pointer in procedure \"%1\": %2 is too short or holds no "
                          "tile %3 of %4 x %5 pixels (volume %6 of the image)!")
        .arg(QLatin1String(procedure), what)
        .arg(rq.tileIndex + 1)
        .arg(rq.tileColumns)
        .arg(rq.tileRows)
        .arg(rq.volumeInImage + 1);
}

QString fileWhat(const QString& fileName)
{
    return QStringLiteral("the mosaic file \"%1\"").arg(fileName);
}

// Hands back the result of report.fail, so a loader can report and return in one statement.
bool packingMessage(int bits, bool big, ImportReport& report)
{
    return report.fail(MessageKind::Critical,
                       QStringLiteral("ERROR: Unable to decode the used packing scheme:\n bit depth %1\n byte swapping: %2\n")
                           .arg(bits)
                           .arg(big ? 1 : 0));
}

// Cuts the tile out of a pixel stream of `available` bytes into dst: 16-bit
// rows as one copy each (and one swap pass for the other byte order), other
// depths sample by sample.
bool cutTileInto(const unsigned char* stream, qint64 available, int W, int bits, bool big, const MosaicTileRequest& rq,
                 const TileGeometry& t, std::uint16_t* dst)
{
    // Measured from the start of the stream to the tile's last pixel. This one test covers the
    // reads below, as no row reaches past lastPixel.
    if (mosaicStreamBytes(t.lastPixel + 1, bits) > available)
        return false;
    const int rows = rq.tileRows, columns = rq.tileColumns;
    if (bits == 16) {
        // True when the data's byte order differs from that of the machine; equal orders need no
        // second pass over the row.
        const bool swap = big != (QSysInfo::ByteOrder == QSysInfo::BigEndian);
        for (int y = 0; y < rows; ++y) {
            std::uint16_t* row = dst + size_t(y) * size_t(columns);
            // memcpy because the stream may start at an odd address, where reading 16-bit values
            // through a pointer is not allowed. The factor 2 turns pixel indexes into bytes.
            std::memcpy(row, stream + 2 * (t.origin + qint64(y) * W), size_t(columns) * 2);
            if (swap)
                for (int x = 0; x < columns; ++x)
                    row[x] = std::uint16_t((row[x] >> 8) | (row[x] << 8));
        }
        return true;
    }
    for (int y = 0; y < rows; ++y) {
        const qint64 rowStart = t.origin + qint64(y) * W;
        std::uint16_t* row = dst + size_t(y) * size_t(columns);
        for (int x = 0; x < columns; ++x)
            row[x] = mosaicSample(stream, rowStart + x, bits, big);
    }
    return true;
}

// Sizes out to the tile and fills it. out.stats is left alone and has to be computed afterwards.
bool cutTile(const unsigned char* stream, qint64 available, int W, int bits, bool big, const MosaicTileRequest& rq,
             const TileGeometry& t, LoadedImage& out)
{
    // The same test as in cutTileInto, made first so that a tile outside the data leaves out
    // unchanged and allocates nothing.
    if (mosaicStreamBytes(t.lastPixel + 1, bits) > available)
        return false;
    out.rows = rq.tileRows;
    out.columns = rq.tileColumns;
    out.pixels.resize(size_t(out.rows) * size_t(out.columns));
    return cutTileInto(stream, available, W, bits, big, rq, t, out.pixels.data());
}

// Skipped rows and threshold are chosen separately: with autoThreshold the rows are skipped in
// either case, but the threshold is taken from the corner only if the caller allows it. Otherwise
// the blackThreshold setting stays in force.
ImageStatistics mosaicStatisticsOf(const std::uint16_t* pixels, int rows, int columns, const LoaderSettings& set,
                                   bool cornerThresholdAllowed)
{
    int s = 0;
    quint16 threshold = set.blackThreshold;
    if (set.autoThreshold) {
        // An eighth of the tile width, rounded down: 64 columns give s = 8, used both as the rows
        // to skip and as the side of the corner square.
        s = columns / 8;
        if (cornerThresholdAllowed)
            threshold = cornerThreshold(pixels, rows, columns, s);
    }
    return computeImageStatistics(pixels, rows, columns, statisticsRule(StatisticsLoader::Mosaic), s, threshold);
}

void mosaicStatistics(LoadedImage& img, const LoaderSettings& set, bool cornerThresholdAllowed)
{
    img.stats = mosaicStatisticsOf(img.pixels.data(), img.rows, img.columns, set, cornerThresholdAllowed);
}

// What walkMosaic collects on its way. The initial values remain where the file lacks an element:
// -1 marks Columns or Bits Allocated as not seen, while slope 1 and intercept 0 stand when no
// scaling is given.
struct MosaicWalk {
    qint64 pixelStart = 0;
    qint64 pixelLength = 0;
    bool undefinedLength = false;
    int columns = -1;
    int bits = -1;
    // Byte order as reported by scanDicomByteOrder; the loaders treat 2 as big-endian.
    int dataOrder = 1;
    float intercept = 0.0f, slope = 1.0f;   // (0028,1052), (0028,1053)
    dcmhdr words;                            // Bits Allocated, Bits Stored, High Bit, Pixel Representation
    bool wordsRefused = false;               // those no reader takes
};

// Elements exempt from the size limit in walkMosaic. Their values must still end inside the file.
bool isAlwaysSkipped(quint16 group, quint16 element)
{
    const quint32 tag = (quint32(group) << 16) | element;
    return tag == 0x00080008 || tag == 0x00020001 || tag == 0x00180080 || tag == 0x00185100 || tag == 0x00200011 ||
           tag == 0x00200012 || tag == 0x00200013;
}

// Copies at most the first 64 bytes of a value, enough for a number as text. The caller must have
// checked that the value lies inside the data, as walkMosaic does before it reads any.
QByteArray shortValue(const unsigned char* data, const DicomElement& e)
{
    return QByteArray(reinterpret_cast<const char*>(data + e.valueStart), qsizetype(std::min<quint32>(e.length, 64)));
}

// Name of a geometry tag whose numbers are not all finite; null otherwise.
const char* nonFiniteGeometryTag(quint32 tag, const unsigned char* data, const DicomElement& e)
{
    const char* name = nullptr;
    int count = 0;
    switch (tag) {
    case 0x00180050: name = "Slice Thickness", count = 1; break;
    case 0x00180088: name = "Spacing Between Slices", count = 1; break;
    case 0x00200032: name = "Image Position (Patient)", count = 3; break;
    case 0x00200037: name = "Image Orientation (Patient)", count = 6; break;
    case 0x00280030: name = "Pixel Spacing", count = 2; break;
    default: return nullptr;
    }
    // Six is the largest count set above; a tag with more numbers needs a larger array here.
    double v[6];
    splitDicomNumbers(reinterpret_cast<const char*>(data + e.valueStart), qsizetype(std::min<quint32>(e.length, 160)), v,
                      count);
    // Tested after conversion to float, the precision most of these values are stored in: 1e39 is
    // finite as a double but not as a float, so it is refused too.
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(float(v[i])))
            return name;
    return nullptr;
}

// Pads both halves to four hex digits: 0x00180050 becomes "(0018,0050)".
QByteArray tagText(quint32 tag)
{
    return QStringLiteral("(%1,%2)")
        .arg(tag >> 16, 4, 16, QLatin1Char('0'))
        .arg(tag & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper()
        .toLatin1();
}

// The mosaic walk: finds the pixel data and, with geo, takes the geometry on the way.
bool walkMosaic(const QByteArray& bytes, const QString& fileName, int stage, ScanGeometry* geo, bool sizeLimit,
                MosaicWalk& walk, ImportReport& report)
{
    using namespace scanpos;
    // A view into bytes, not a copy, so bytes must outlive the walker.
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    const DicomByteOrderScan scan = scanDicomByteOrder(d, size, size, true);
    if (!scan.found)
        return report.warn(QStringLiteral("ERROR: File \"%1\" holds no DICOM pixel data!").arg(fileName));
    walk.dataOrder = scan.byteOrder;
    DicomWalker w(d, size, scan.byteOrder, scan.explicitVR);
    // With the 128-byte preamble and the "DICM" mark the elements start at 132, otherwise at 0.
    // The size test comes first so that memcmp stays inside short files.
    const bool dicm = size >= 132 && std::memcmp(d + 128, "DICM", 4) == 0;
    if (w.startAt(dicm ? 132 : 0, dicm) != DicomWalker::Step::Element)
        return report.warn(QStringLiteral("ERROR: Could not find expected metaheader group in \"%1\"").arg(fileName));
    const QString pastEnd = QStringLiteral("ERROR: Read past the end of file \"%1\": it is shorter than its "
                                           "elements say!")
                                .arg(fileName);
    DicomElement e;
    // Ends at the pixel data or with an error. Elements behind the pixel data are not seen, so
    // width, bit depth and scale have to come before them; DICOM's ascending tag order puts them
    // there.
    while (true) {
        const DicomWalker::Step step = w.next(e, 0);
        if (step != DicomWalker::Step::Element)
            return report.warn(pastEnd);
        // Tested before the check against the file size, because the pixel length may be undefined
        // or larger than the file. Callers look at undefinedLength and clip the length to the
        // bytes present.
        if (e.group == 0x7FE0 && e.element == 0x0010) {
            walk.pixelStart = e.valueStart;
            walk.pixelLength = e.length;
            walk.undefinedLength = e.undefinedLength;
            // Each file of a series says itself how its words hold the values.
            walk.wordsRefused = !checkDicomStoredBits(walk.words, fileName, report);
            return !walk.wordsRefused;
        }
        // The reads below rely on this check. The sum is made in 64 bits because a 32-bit length
        // near its maximum would wrap around and pass.
        if (e.valueStart + qint64(e.length) > size)
            return report.warn(pastEnd);
        const quint32 tag = (quint32(e.group) << 16) | e.element;
        const bool twoByte = tag == 0x00280010 || tag == 0x00280011 || tag == 0x00280100 || tag == 0x00280101 ||
                             tag == 0x00280102;
        // These values are read with u16, so another length would take in bytes of the next
        // element or only part of the number.
        if (twoByte && e.length != 2)
            return report.warn(QStringLiteral("ERROR: Inconsistent information in DICOM file \"%1\" at key "
                                              "(0028,%2)!")
                                   .arg(fileName)
                                   .arg(e.element, 4, 16, QLatin1Char('0')));
        if (tag == 0x00280011)
            walk.columns = w.u16(e.valueStart);
        else if (tag == 0x00280100)
            walk.bits = walk.words.BitsAllocated = w.u16(e.valueStart);
        else if (tag == 0x00280101)
            walk.words.BitsStored = w.u16(e.valueStart);
        else if (tag == 0x00280102)
            walk.words.HighBit = w.u16(e.valueStart);
        else if (tag == 0x00280103 && e.length == 2)
            walk.words.PixelRepresentation = w.u16(e.valueStart);
        else if (tag == 0x00281052)
            walk.intercept = leadingFloat(shortValue(d, e));
        else if (tag == 0x00281053)
            walk.slope = leadingFloat(shortValue(d, e));
        else if (geo) {
            // Written as the elements come, so a later error leaves g half updated;
            // loadMosaicDicomTile therefore passes a copy.
            ScanGeometry& g = *geo;
            const QString text = QString::fromLatin1(shortValue(d, e));
            // Runs before anything of this element is stored, so no infinite or NaN value gets
            // into the geometry.
            if (const char* name = nonFiniteGeometryTag(tag, d, e))
                return report.warn(nonFiniteDicomValueMessage(fileName, name, tagText(tag).constData()));
            if (tag == 0x00180050) {
                g[headerSliceThickness] = leadingFloat(shortValue(d, e));
                g.SliceThickness = leadingFloat(shortValue(d, e));
            } else if (tag == 0x00180088) {
                // The gap is the distance between slice centres less the thickness: spacing 3.5
                // and thickness 3 give 0.5. Thickness has the lower tag and is normally read
                // first; without a positive one the gap keeps its earlier value.
                if (g.SliceThickness > 0.0f)
                    g.SliceGap = leadingFloat(shortValue(d, e)) - g.SliceThickness;
            } else if (tag == 0x00200032 && (stage == 1 || stage == 2)) {
                // Stage 1 fills the centre of the first slice and stage 2 that of the last, so two
                // files loaded in turn complete the pair. Only stage 2 sets scanPosInfoRead.
                double v[3];
                splitDicomNumbers(reinterpret_cast<const char*>(d + e.valueStart), qsizetype(e.length), v, 3);
                const int first = stage == 1 ? Slice1CenterX : SliceNCenterX;
                for (int i = 0; i < 3; ++i)
                    g[first + i] = double(float(v[i]));
                if (stage == 2)
                    g.scanPosInfoRead = true;
            } else if (tag == 0x00200037 && (stage == 1 || stage == 2)) {
                double v[6];
                splitDicomNumbers(reinterpret_cast<const char*>(d + e.valueStart), qsizetype(e.length), v, 6);
                for (int i = 0; i < 3; ++i) {
                    // The first three numbers are the direction along a row, the next three the
                    // direction along a column.
                    g[RowDirX + i] = v[i];
                    g[ColDirX + i] = v[3 + i];
                }
            } else if (tag == 0x00280030) {
                double v[2];
                splitDicomNumbers(text, v, 2);
                // DICOM gives the distance between rows first, which is the Y size, and then the
                // distance between columns.
                g.InplaneResolutionY = float(v[0]);
                g.InplaneResolutionX = float(v[1]);
                // Uses the resolution the caller already had in g, as this walk sets none: 64
                // pixels of 3.4375 give a field of view of 220.
                g.FoVRows = float(roundHalfUp(double(g.ResolutionY) * g.InplaneResolutionY));
                g.FoVCols = float(roundHalfUp(double(g.ResolutionX) * g.InplaneResolutionX));
            }
        }
        // Comes after the value was used and applies to any element outside the exempt list,
        // including those the walk has no use for.
        if (sizeLimit && !isAlwaysSkipped(e.group, e.element) && e.length > kMaxSkippedElement)
            return report.fail(MessageKind::Info,
                               QStringLiteral("ERROR: Element size too large, problems interpreting/reading this "
                                              "DICOM file!"));
        if (!w.skipValue(e))
            return report.warn(pastEnd);
    }
}

}  // namespace

// For pixels cut with cutMosaicTile, which computes no statistics: gives the same result as
// loadMosaicDicomTile, corner threshold included.
ImageStatistics mosaicDicomTileStatistics(const std::uint16_t* pixels, int rows, int columns,
                                          const LoaderSettings& settings)
{
    return mosaicStatisticsOf(pixels, rows, columns, settings, true);
}

// For 12 bits the count is rounded up to whole groups of four, as mosaicSample reads all six bytes
// of a group: 5 pixels take (5 + 3) / 4 * 6 = 12 bytes. Depths other than 8 and 12 count as 16, so
// callers must refuse unknown ones first.
qint64 mosaicStreamBytes(qint64 count, int bits)
{
    if (bits == 8)
        return count;
    if (bits == 12)
        return (count + 3) / 4 * 6;
    return count * 2;
}

// Does no bounds check; the caller must have compared mosaicStreamBytes with the stream's length.
std::uint16_t mosaicSample(const unsigned char* s, qint64 i, int bits, bool big)
{
    if (bits == 8)
        return s[i];
    if (bits == 16) {
        const unsigned char* p = s + 2 * i;
        return big ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
    }
    // 12 bits: six bytes, the bytes of each pair exchanged first for big-endian data.
    const unsigned char* g = s + (i / 4) * 6;
    unsigned char b[6];
    for (int k = 0; k < 6; k += 2) {
        b[k] = big ? g[k + 1] : g[k];
        b[k + 1] = big ? g[k] : g[k + 1];
    }
    // Two values share the middle byte of three. Bytes 34 12 AB (hex) give 0x234, with the low
    // half of 12 on top, and then 0xAB1, with its high half at the bottom. Bytes 3 to 5 repeat the
    // pattern.
    switch (i % 4) {
    case 0: return std::uint16_t((b[1] & 0x0F) * 256 + b[0]);
    case 1: return std::uint16_t(b[2] * 16 + (b[1] / 16));
    case 2: return std::uint16_t((b[4] & 0x0F) * 256 + b[3]);
    default: return std::uint16_t(b[5] * 16 + (b[4] / 16));
    }
}

// Divides by c, n and b without testing them, so the request must have passed the range checks of
// tileGeometry.
qint64 mosaicTileOrigin(const MosaicTileRequest& rq, int W)
{
    const qint64 r = rq.tileRows, c = rq.tileColumns, n = rq.volumesPerSide, v = rq.volumeInImage, k = rq.tileIndex;
    const qint64 b = (W / c) / n;
    // Adds the volume's block row and column, then the tile's row and column in it. With W = 384,
    // 64 x 64 tiles and n = 2 (b = 3), volume 3 and tile 4 give 73728 + 192 + 24576 + 64 = 98560,
    // which is row 256, column 256.
    return (v / n) * b * r * W + ((v % n) * W) / n + (k / b) * r * W + (k % b) * c;
}

// Reads the header and just the stretch of the file that spans the tile. geo and image change only
// on success.
bool loadMosaicImaTile(const QString& fileName, int tileRows, int tileColumns, int mosaicColumns, int tileIndex,
                       const LoaderSettings& set, ScanGeometry& geo, LoadedImage& image, ImportReport& report)
{
    QFile file(fileName);
    if (!openRegularFile(file))
        return report.warn(QStringLiteral("ERROR: Can not open mosaic .IMA file \"%1\" !").arg(fileName));
    MosaicTileRequest rq{tileRows, tileColumns, 1, 0, 0};
    // Keeps the index over the whole mosaic for messages, while rq gets the one within its row of
    // tiles.
    const MosaicTileRequest shown{tileRows, tileColumns, 1, 0, tileIndex};
    TileGeometry t;
    // Tiles count over the whole mosaic row by row: one block of W / c tiles a row.
    const int perRow = tileColumns > 0 && mosaicColumns > 0 ? mosaicColumns / tileColumns : 0;
    if (perRow > 0 && tileIndex >= 0) {
        rq.tileIndex = tileIndex % perRow;
        // With 384 columns and 64 x 64 tiles, tile 8 lies in tile row 1, column 2: 64 * 384 + 128
        // = 24704. Unlike tileGeometry, this sets no limit on the rows of tiles; the file size
        // check does that.
        t.origin = qint64(tileIndex / perRow) * tileRows * mosaicColumns + qint64(tileIndex % perRow) * tileColumns;
        t.lastPixel = t.origin + qint64(tileRows - 1) * mosaicColumns + (tileColumns - 1);
    }
    if (perRow <= 0 || tileIndex < 0 || tileRows <= 0 ||
        imaoffset::HeaderSize + 2 * (t.lastPixel + 1) > file.size())
        return report.warn(positionMessage("loadMosaicIMA", fileWhat(fileName), shown));
    const QByteArray header = file.read(imaoffset::HeaderSize);
    ScanGeometry g = geo;
    const bool big = set.rawDataEndian != 1;
    if (set.scanPosReadMode == 1 || set.scanPosReadMode == 2)
        applyImaHeaderGeometry(header, big, set.scanPosReadMode, g);
    const qint64 first = imaoffset::HeaderSize + 2 * t.origin;
    // Runs from the tile's first to its last pixel and so includes the neighbouring tiles' pixels
    // between its rows.
    const qint64 span = 2 * (t.lastPixel - t.origin + 1);
    file.seek(first);
    const QByteArray stream = file.read(span);
    if (stream.size() != span)
        return report.warn(positionMessage("loadMosaicIMA", fileWhat(fileName), shown));
    // The buffer starts at the tile, so its origin becomes 0 while the row distance stays
    // mosaicColumns. span is then exactly what cutTile asks for, which is why its result is not
    // tested.
    TileGeometry local{0, t.lastPixel - t.origin};
    LoadedImage out;
    cutTile(reinterpret_cast<const unsigned char*>(stream.constData()), span, mosaicColumns, 16, big, rq, local, out);
    // No corner threshold for .IMA tiles: with autoThreshold the rows are still skipped, but the
    // set blackThreshold applies.
    mosaicStatistics(out, set, false);
    geo = g;
    image = std::move(out);
    return true;
}

// Takes width and bit depth from the file itself. scanPosReadMode serves as the stage of the walk,
// and scale may be null.
bool loadMosaicDicomTile(const QByteArray& bytes, const QString& fileName, const MosaicTileRequest& rq,
                         const LoaderSettings& set, ScanGeometry& geo, LoadedImage& image, ImportReport& report,
                         PixelScale* scale)
{
    // Work on a copy, so that a failure at any later step leaves the caller's geometry as it was.
    ScanGeometry g = geo;
    MosaicWalk walk;
    if (!walkMosaic(bytes, fileName, set.scanPosReadMode, &g, true, walk, report))
        return false;
    if (walk.undefinedLength)
        return report.warn(QStringLiteral("ERROR: The pixel data of DICOM file \"%1\" are compressed; only "
                                          "uncompressed mosaics can be read!")
                               .arg(fileName));
    if (walk.columns <= 0 || walk.bits < 0)
        return report.warn(QStringLiteral("ERROR: The DICOM file \"%1\" gives no Columns or Bits Allocated before "
                                          "its pixel data!")
                               .arg(fileName));
    const bool big = walk.dataOrder == 2;
    if (walk.bits != 8 && walk.bits != 12 && walk.bits != 16)
        return packingMessage(walk.bits, big, report);
    TileGeometry t;
    LoadedImage out;
    // The stated length may exceed what is left of the file, so the smaller of the two counts.
    const qint64 available = std::min<qint64>(walk.pixelLength, bytes.size() - walk.pixelStart);
    if (!tileGeometry(rq, walk.columns, t) ||
        !cutTile(reinterpret_cast<const unsigned char*>(bytes.constData()) + walk.pixelStart, available, walk.columns,
                 walk.bits, big, rq, t, out))
        return report.warn(positionMessage("loadMosaicDicomFormat", fileWhat(fileName), rq));
    mosaicStatistics(out, set, true);
    if (set.scanPosReadMode == 2)
        readMosaicProtocolPositions(bytes, set.createNrOfSlices, g);
    geo = g;
    image = std::move(out);
    if (scale)
        *scale = pixelScale(walk.slope, walk.intercept);
    return true;
}

// Reads no geometry and sets no element size limit. Width and bit depth come from hdr, not from
// the walk, so hdr must describe this file's layout.
bool loadMosaicDicomTileFromMemory(const QByteArray& bytes, int fileIndex, const dcmhdr& hdr, bool bigEndian,
                                   const MosaicTileRequest& rq, const LoaderSettings& set, LoadedImage& image,
                                   ImportReport& report, int* dataByteOrder, bool* sampleBigEndian, PixelScale* scale)
{
    MosaicWalk walk;
    // Collects the walk's messages apart from the caller's report. Only a refusal of the stored
    // bits is passed on in its own words; other failures become the one INFO message.
    ImportReport walkReport;
    const QString volumeFile = QStringLiteral("volume %1").arg(fileIndex + 1);
    if (!walkMosaic(bytes, volumeFile, 0, nullptr, false, walk, walkReport))
        return walk.wordsRefused ? report.warn(walkReport.text)
                                 : report.warn(QStringLiteral("INFO: The file (volume %1) appears not to be a Dicom "
                                                              "file!")
                                                   .arg(fileIndex + 1));
    // Set before the remaining checks, so the caller gets both byte orders even if the tile is
    // then refused.
    if (dataByteOrder)
        *dataByteOrder = walk.dataOrder;
    // An explicit transfer syntax names the byte order of the samples; the
    // caller's setting holds only for files without one.
    const QByteArray syntax = dicomTransferSyntax(bytes);
    // This identifier is DICOM's Explicit VR Big Endian; any other syntax that is present means
    // little-endian samples.
    if (!syntax.isEmpty())
        bigEndian = syntax == QByteArrayLiteral("1.2.840.10008.1.2.2");
    if (sampleBigEndian)
        *sampleBigEndian = bigEndian;
    if (walk.undefinedLength)
        return report.warn(QStringLiteral("ERROR: The pixel data of the file (volume %1) are compressed; only "
                                          "uncompressed mosaics can be read!")
                               .arg(fileIndex + 1));
    const int W = hdr.Columns;
    const int bits = hdr.BitsAllocated;
    if (bits != 8 && bits != 12 && bits != 16)
        return packingMessage(bits, bigEndian, report);
    TileGeometry t;
    LoadedImage out;
    const qint64 available = std::min<qint64>(walk.pixelLength, bytes.size() - walk.pixelStart);
    if (W <= 0 || !tileGeometry(rq, W, t) ||
        !cutTile(reinterpret_cast<const unsigned char*>(bytes.constData()) + walk.pixelStart, available, W, bits,
                 bigEndian, rq, t, out))
        return report.warn(
            positionMessage("loadMosaicDicomFormat", QStringLiteral("the file of volume %1").arg(fileIndex + 1), rq));
    mosaicStatistics(out, set, true);
    image = std::move(out);
    if (scale)
        *scale = pixelScale(walk.slope, walk.intercept);
    return true;
}

// px is written only on success and holds offsets into bytes, not pixels, so the same bytes must
// be passed along with it later.
bool locateMosaicPixels(const QByteArray& bytes, const QString& fileName, bool bigEndian, MosaicPixels& px,
                        ImportReport& report)
{
    MosaicWalk walk;
    if (!walkMosaic(bytes, fileName, 0, nullptr, false, walk, report))
        return false;
    if (walk.undefinedLength)
        return report.warn(QStringLiteral("ERROR: The pixel data of DICOM file \"%1\" are compressed; only "
                                          "uncompressed mosaics can be read!")
                               .arg(fileName));
    const QByteArray syntax = dicomTransferSyntax(bytes);
    px.fromSyntax = !syntax.isEmpty();
    px.bigEndian = px.fromSyntax ? syntax == QByteArrayLiteral("1.2.840.10008.1.2.2") : bigEndian;
    px.start = walk.pixelStart;
    px.available = std::min<qint64>(walk.pixelLength, bytes.size() - walk.pixelStart);
    px.scale = pixelScale(walk.slope, walk.intercept);
    return true;
}

namespace {

// The tile's place in the pixel data, when it lies there whole.
bool placeMosaicTile(const QByteArray& bytes, const MosaicPixels& px, int mosaicColumns, int bits,
                     const MosaicTileRequest& rq, TileGeometry& t)
{
    // Checks px.start against these bytes before it is subtracted from their size or added to the
    // data pointer.
    if ((bits != 8 && bits != 12 && bits != 16) || px.start < 0 || px.start > bytes.size() ||
        !tileGeometry(rq, mosaicColumns, t))
        return false;
    return mosaicStreamBytes(t.lastPixel + 1, bits) <= std::min<qint64>(px.available, bytes.size() - px.start);
}

}  // namespace

// Tells beforehand whether cutMosaicTile would succeed with the same arguments, without copying a
// pixel.
bool mosaicTileInData(const QByteArray& bytes, const MosaicPixels& px, int mosaicColumns, int bits,
                      const MosaicTileRequest& rq)
{
    TileGeometry t;
    return placeMosaicTile(bytes, px, mosaicColumns, bits, rq, t);
}

// dst must have room for tileRows * tileColumns values; it stays untouched when the result is
// false.
bool cutMosaicTile(const QByteArray& bytes, const MosaicPixels& px, int mosaicColumns, int bits,
                   const MosaicTileRequest& rq, std::uint16_t* dst)
{
    TileGeometry t;
    if (!placeMosaicTile(bytes, px, mosaicColumns, bits, rq, t))
        return false;
    return cutTileInto(reinterpret_cast<const unsigned char*>(bytes.constData()) + px.start,
                       std::min<qint64>(px.available, bytes.size() - px.start), mosaicColumns, bits, px.bigEndian, rq,
                       t, dst);
}

// mosaicTileInData and cutMosaicTile take no report, so their callers get the text for a false
// result here, worded as in loadMosaicDicomTile.
QString mosaicTileMissingMessage(const QString& fileName, const MosaicTileRequest& rq)
{
    return positionMessage("loadMosaicDicomFormat", fileWhat(fileName), rq);
}
