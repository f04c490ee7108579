#include "import/loaders/scanner_loaders.h"

#include "foundation/large_buffers.h"
#include "foundation/regular_file.h"
#include "foundation/string_helpers.h"
#include "import/headers/dicom_header.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/scanner_file.h"
#include "import/headers/text_numbers.h"
#include "import/loaders/pixel_scale.h"

#include <QtEndian>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// `numbers`, when read, are those of hdr's position and orientation.
void applyDicomGeometry(const dcmhdr& hdr, int stage, ScanGeometry& geo, const DicomGeometryNumbers& numbers)
{
    using namespace scanpos;
    double v[6];
    if (numbers.read)
        std::copy(numbers.position, numbers.position + 3, v);
    else
        splitDicomField(hdr.ImagePositionPatient, v, 3);
    const int centre = stage == 1 ? Slice1CenterX : SliceNCenterX;
    for (int i = 0; i < 3; ++i)
        geo[centre + i] = v[i];
    if (stage == 2)
        geo.scanPosInfoRead = true;
    if (stage == 1) {
        if (numbers.read)
            std::copy(numbers.orientation, numbers.orientation + 6, v);
        else
            splitDicomField(hdr.ImageOrientationPatient, v, 6);
        for (int i = 0; i < 3; ++i) {
            geo[RowDirX + i] = v[i];
            geo[ColDirX + i] = v[3 + i];
        }
    }
    if (stage != 2)
        return;
    geo.InplaneResolutionY = hdr.RowSpacing;
    geo.InplaneResolutionX = hdr.ColumnSpacing;
    // Each side's field is its count of pixels times their spacing along it.
    geo.FoVRows = float(roundHalfUp(double(hdr.Rows) * geo.InplaneResolutionY));
    geo.FoVCols = float(roundHalfUp(double(hdr.Columns) * geo.InplaneResolutionX));
    const float t = hdr.SliceThickness;
    const float s = hdr.SpacingBetweenSlices;
    geo[headerSliceThickness] = t;
    geo.SliceThickness = t;
    if (!hdr.HasSpacingBetweenSlices) {
        geo.SliceGap = kSliceGapFromPositions;
    } else if (s >= t) {
        geo.SliceGap = s - t;
    } else {
        const QString maker = dicomFieldText(hdr.Manufacturer);
        const bool keepsThickness = maker.contains(QLatin1String("siemens"), Qt::CaseInsensitive) ||
                                    maker.contains(QLatin1String("bruker"), Qt::CaseInsensitive) ||
                                    dicomFieldText(hdr.ManufacturersModelName).contains(QLatin1String("Eclipse"));
        if (keepsThickness) {
            geo.SliceGap = s;
            geo.SliceThickness = t;
        } else {
            geo.SliceGap = 0.0f;
            geo.SliceThickness = s;
        }
    }
    // The header position is the centre of the first pixel: the slice centre
    // lies (columns - 1) / 2 pixels along the row and (rows - 1) / 2 along
    // the column from it. Both centres move there.
    const double c = hdr.Columns, r = hdr.Rows;
    const double px = geo.InplaneResolutionX, py = geo.InplaneResolutionY;
    for (int i = 0; i < 3; ++i) {
        const double shift = (c - 1.0) * px * 0.5 * geo[RowDirX + i] + (r - 1.0) * py * 0.5 * geo[ColDirX + i];
        geo[Slice1CenterX + i] += shift;
        geo[SliceNCenterX + i] += shift;
    }
}

}  // namespace

int roundHalfUp(double x)
{
    // Values past the int range (never a size) and NaN give no undefined conversion.
    const double r = std::floor(x + 0.5);
    if (!(r > -2147483648.0))
        return r < 0.0 ? std::numeric_limits<int>::min() : 0;
    return r < 2147483647.0 ? int(r) : std::numeric_limits<int>::max();
}

namespace {

// A file of a series whose header was read from an earlier file: compressed
// pixels are refused before anything is read as raw values. `read`, when
// given, receives the transfer syntax.
bool refuseCompressedSyntax(const DicomFileBytes& bytes, const QString& fileName, ImportReport& report,
                            bool& beyondHead, QByteArray* read = nullptr)
{
    const QByteArray syntax = dicomTransferSyntax(bytes, beyondHead);
    if (read)
        *read = syntax;
    if (beyondHead)
        return false;
    if (isUncompressedTransferSyntax(syntax))
        return true;
    return report.warn(QStringLiteral("ERROR: The pixel data of DICOM file \"%1\" are compressed "
                                      "(transfer syntax %2); only uncompressed 16-bit images can be read!")
                           .arg(fileName, QString::fromLatin1(syntax)));
}

bool checkImageSize(const dcmhdr& hdr, const QString& fileName, ImportReport& report)
{
    if (hdr.Rows <= 0 || hdr.Columns <= 0)
        return report.warn(QStringLiteral("ERROR: The DICOM file \"%1\" gives no image size (Rows, Columns)!")
                               .arg(fileName));
    const int bits = hdr.BitsAllocated == 0 ? 16 : hdr.BitsAllocated;
    if (bits != 16)
        return report.fail(MessageKind::Critical, dicomBitDepthMessage(bits, fileName));
    return true;
}

// Start and byte order of the Rows x Columns 16-bit values: the data set's
// offset in a multi-frame file (dataSet >= 0), else the pixel data element.
bool findPixels(const DicomFileBytes& bytes, const QString& fileName, const dcmhdr& hdr, const multi_dcm_info* multi,
                int dataSet, qint64& start, int& order, ImportReport& report, const DicomTagList* tags = nullptr)
{
    const qint64 imageBytes = qint64(hdr.Columns) * hdr.Rows * 2;
    const qint64 size = bytes.size;
    start = 0;
    order = 1;
    if (dataSet >= 0) {
        start = multi->PixelDataOffsets[size_t(dataSet)];
    } else {
        const DicomPixelLocation loc = tags ? searchPixelDataTags(*tags, bytes, imageBytes)
                                            : searchPixelData(bytes, imageBytes);
        if (!loc.found)
            return report.warn(QStringLiteral("ERROR: This file is not a DICOM or ACR-NEMA file: Header does not "
                                              "contain \"begin-of-data\" key (7FE0,0010) !"));
        if (loc.undefinedLength)
            return report.warn(QStringLiteral("ERROR: The pixel data of DICOM file \"%1\" are compressed; only "
                                              "uncompressed 16-bit images can be read!")
                                   .arg(fileName));
        start = loc.start;
        order = loc.byteOrder;
    }
    if (start < 0 || start + imageBytes > size)
        return report.warn(QStringLiteral("ERROR: DICOM file \"%1\" holds fewer pixel data than %2 x %3 16-bit "
                                          "values!")
                               .arg(fileName)
                               .arg(hdr.Columns)
                               .arg(hdr.Rows));
    return true;
}

// Words to values where `stored` says other than plain signed words: each
// shifted down to its bits, the bits above them cleared (old overlay
// planes), a signed one extended from its top bit and then, negative, set
// to 0. True when a signed value was negative. src may be dst.
bool copyDicomStoredValues(const void* src, qint64 count, bool swap, const DicomStoredBits& stored,
                           std::uint16_t* dst)
{
    const auto* bytes = static_cast<const unsigned char*>(src);
    const quint32 mask = stored.bits >= 16 ? 0xFFFFu : (1u << stored.bits) - 1u;
    const quint32 sign = 1u << (stored.bits - 1);
    bool negative = false;
    for (qint64 k = 0; k < count; ++k) {
        const quint32 lo = bytes[2 * k], hi = bytes[2 * k + 1];
        quint32 w = swap ? (lo << 8) | hi : (hi << 8) | lo;
        w = (w >> stored.shift) & mask;
        if (!stored.unsignedValues && (w & sign)) {
            negative = true;
            w = 0;
        }
        dst[k] = std::uint16_t(w);
    }
    return negative;
}

#if defined(__x86_64__) || defined(__i386__)
bool hasWideBits()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}

// The bits set in `blocks` blocks of 32 bytes, folded onto eight bytes
// (byte j holding those of the bytes at offsets j mod 8).
__attribute__((target("avx2"))) std::uint64_t wideBits(const unsigned char* bytes, qint64 blocks)
{
    __m256i a = _mm256_setzero_si256(), b = a;
    qint64 k = 0;
    for (; k + 2 <= blocks; k += 2) {
        a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k)));
        b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k + 32)));
    }
    if (k < blocks)
        a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k)));
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_or_si256(a, b));
    return lanes[0] | lanes[1] | lanes[2] | lanes[3];
}
#endif

// True when words of no other bits than `all` (bytes in machine order) are
// their values as `stored` reads them (no shift), and not negative.
bool bitsAreTheirValues(quint32 all, const DicomStoredBits& stored)
{
    const quint32 mask = stored.bits >= 16 ? 0xFFFFu : (1u << stored.bits) - 1u;
    const quint32 keep = stored.unsignedValues ? (mask & 0x7FFFu) : (mask >> 1);
    return (all & ~keep) == 0;
}

// True when every word already is its value as `stored` reads it, and not
// negative: the plain signed copy then gives the same values.
bool wordsAreTheirValues(const void* src, qint64 count, bool swap, const DicomStoredBits& stored)
{
    if (stored.plain())
        return true;
    if (stored.shift != 0)
        return false;
    // The bits set anywhere, 32 or eight bytes at a time: byte j of the sum
    // holds the bytes at offsets j mod 8, so its even bytes are the words' first.
    const auto* bytes = static_cast<const unsigned char*>(src);
    qint64 chunks = 0;
    std::uint64_t any = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (hasWideBits()) {
        chunks = (count / 16) * 4;
        any = wideBits(bytes, chunks / 4);
    }
#endif
    for (qint64 c = chunks; c < count / 4; ++c) {
        std::uint64_t v;
        std::memcpy(&v, bytes + 8 * c, 8);
        any |= v;
    }
    chunks = count / 4;
    unsigned char lanes[8];
    std::memcpy(lanes, &any, 8);
    unsigned char low = lanes[0] | lanes[2] | lanes[4] | lanes[6];
    unsigned char high = lanes[1] | lanes[3] | lanes[5] | lanes[7];
    for (qint64 k = chunks * 4; k < count; ++k) {
        low |= bytes[2 * k];
        high |= bytes[2 * k + 1];
    }
    return bitsAreTheirValues(swap ? (quint32(low) << 8) | high : (quint32(high) << 8) | low, stored);
}

// Words read in place whose values were lost to the copy (a negative one
// became 0) before it was seen that they needed another reading: this
// thread's next words in place are looked at before they are copied.
thread_local bool t_lostWordsInPlace = false;

// copyDicomPixelsWithStatistics for words as `stored` says: the statistics
// compare the values unsigned where they are. Without a shift the plain copy
// goes first and tells whether the words were their values; where they were
// not, they are read again from `words` (where they lie as they were when
// src is dst), from src or, when nothing became 0 in place, from dst. False
// in `kept` (then set) where none of those holds them any more: the result
// is then not to be used.
ImageStatistics copyDicomWordsWithStatistics(const void* src, bool swap, std::uint16_t* dst, int rows, int columns,
                                             int skipRows, quint16 threshold, const DicomStoredBits& stored,
                                             bool& negative, bool* tagWords = nullptr, const void* words = nullptr,
                                             bool* kept = nullptr)
{
    const qint64 count = qint64(rows) * columns;
    if (stored.plain())
        return copyDicomPixelsWithStatistics(src, swap, dst, rows, columns, skipRows, threshold, negative, tagWords);
    if (stored.shift == 0 && src == dst && !words && t_lostWordsInPlace) {
        // Looked at first, as the words before them had to be.
        if (wordsAreTheirValues(src, count, swap, stored)) {
            t_lostWordsInPlace = false;
            return copyDicomPixelsWithStatistics(src, swap, dst, rows, columns, skipRows, threshold, negative,
                                                 tagWords);
        }
    } else if (stored.shift == 0) {
        std::uint16_t bits = 0;
        const ImageStatistics s = copyDicomPixelsWithStatistics(src, swap, dst, rows, columns, skipRows, threshold,
                                                                negative, tagWords, &bits);
        if (!negative && bitsAreTheirValues(bits, stored))
            return s;
        if (src != dst) {
            words = src;
        } else if (!words && !negative) {
            words = dst;   // at most their bytes swapped
            swap = false;
        } else if (!words) {
            t_lostWordsInPlace = true;
            if (kept)
                *kept = false;
            return s;
        }
        src = words;
    }
    if (tagWords) {
        // As the words were: the first half of a pixel-data tag in either byte order.
        const auto* bytes = static_cast<const unsigned char*>(src);
        *tagWords = false;
        for (qint64 k = 0; k < count && !*tagWords; ++k)
            *tagWords = (bytes[2 * k] == 0xE0 && bytes[2 * k + 1] == 0x7F) ||
                        (bytes[2 * k] == 0x7F && bytes[2 * k + 1] == 0xE0);
    }
    StatisticsRule rule = statisticsRule(StatisticsLoader::Dicom);
    rule.signedValues = !stored.unsignedValues;
    if (stored.unsignedValues) {
        negative = copyDicomStoredValues(src, count, swap, stored, dst);
        return computeImageStatistics(dst, rows, columns, rule, skipRows, threshold);
    }
    // Signed: the statistics see the negatives before they become 0.
    DicomStoredBits extended = stored;
    extended.unsignedValues = true;
    copyDicomStoredValues(src, count, swap, extended, dst);
    const quint32 sign = 1u << (stored.bits - 1);
    for (qint64 k = 0; k < count; ++k)
        if (dst[k] & sign)
            dst[k] = std::uint16_t(dst[k] | ~((sign << 1) - 1u));
    const ImageStatistics s = computeImageStatistics(dst, rows, columns, rule, skipRows, threshold);
    negative = clearNegativePixels(dst, count);
    return s;
}

// The values into `out` with their statistics (signed, unless the file
// stores them unsigned) and negatives then set to 0, each value written once: into `room` (taken over) when it is
// large enough (the previous image's, in a series), else taken as 16-bit values
// where they lie at an even address (pixel data start at an even offset) and
// finished in place.
ImageStatistics takePixels(const char* src, qint64 count, bool swap, const dcmhdr& hdr, int skipRows,
                           quint16 threshold, std::vector<std::uint16_t>& room, std::vector<std::uint16_t>& out,
                           bool& negative)
{
    if (room.capacity() >= size_t(count)) {
        out.swap(room);
        out.resize(size_t(count));   // within its room: nothing new is taken
    } else if ((reinterpret_cast<std::uintptr_t>(src) & 1) == 0) {
        const auto* values = reinterpret_cast<const std::uint16_t*>(src);
        out.assign(values, values + count);
        const char* words = src;   // the file's, still as they were
        return copyDicomWordsWithStatistics(out.data(), swap, out.data(), hdr.Rows, hdr.Columns, skipRows, threshold,
                                            dicomStoredBits(hdr), negative, nullptr, words);
    } else {
        out.assign(size_t(count), 0);
    }
    return copyDicomWordsWithStatistics(src, swap, out.data(), hdr.Rows, hdr.Columns, skipRows, threshold,
                                        dicomStoredBits(hdr), negative);
}

// loadDicomImage over the bytes of a file. With `placed`, they are in two
// parts whose second is placed's buffer, and the load takes that buffer
// when its pixels begin there; it stops (beyondHead set) wherever it would
// need the file in one piece.
bool loadDicomImageOf(const DicomFileBytes& file, const QString& fileName, const LoaderSettings& set, dcmhdr& hdr,
                      const multi_dcm_info* multi, int frameIndex, ScanGeometry& geo, LoadedImage& image,
                      ImportReport& report, int* rawDataEndian, std::vector<std::uint16_t>* placed, bool& beyondHead,
                      const DicomTagList* headTags = nullptr)
{
    // Placed pixels are searched for tags by the statistics pass, which reads
    // them anyway (and the bytes after them on their own): until then the
    // scans take them to hold none, and a load that finds one is not taken.
    DicomFileBytes bytes = file;
    bytes.tailWithoutTags = placed && file.headSize < file.size;
    const bool multiFrame = set.createDicomLayout == 2;
    const int stage = set.scanPosReadMode;
    int dataSet = -1;
    if (multiFrame) {
        if (!multi || frameIndex < 0 || frameIndex >= qint64(multi->DataSetByInstance.size()) ||
            multi->DataSetByInstance[size_t(frameIndex)] < 0 ||
            multi->DataSetByInstance[size_t(frameIndex)] >= multi->NrOfDataSets)
            return report.warn(QStringLiteral("ERROR: Image %1 is not in the multi-slice DICOM file \"%2\"!")
                                   .arg(frameIndex + 1)
                                   .arg(fileName));
        dataSet = multi->DataSetByInstance[size_t(frameIndex)];
    }
    QByteArray syntax;
    if (!refuseCompressedSyntax(bytes, fileName, report, beyondHead, &syntax))
        return false;
    // Files the reader does not take are named with their format, before the pixel search misreads them.
    if ((hdr.Columns == -1 || stage != 0) &&
        !refuseUnreadDicomImage(bytes, fileName, multiFrame, report, syntax, beyondHead))
        return false;
    DicomWalkInfo info;
    // With the header read, one scan for pixel-data tags serves its byte
    // order and the pixel search.
    DicomTagList tags;
    const bool readHeader = hdr.Columns == -1 || stage != 0;
    // Each file's own rescale values, also where the rest of its header is
    // taken from an earlier file: a file without them has slope 1, intercept 0.
    if (readHeader) {
        hdr.RescaleIntercept = 0.0f;
        hdr.RescaleSlope = 1.0f;
        hdr.BitsStored = 0;
        hdr.HighBit = -1;
        hdr.PixelRepresentation = -1;
    } else if (!multiFrame) {
        float intercept = 0.0f, slope = 1.0f;
        if (readDicomRescale(bytes, hdr, intercept, slope)) {
            hdr.RescaleIntercept = intercept;
            hdr.RescaleSlope = slope;
        }
    }
    if (readHeader) {
        const qint64 limit = std::min<qint64>(bytes.size, 2 * kDicomHeaderScanPairs);
        tags = headTags ? listPixelDataTagsAfter(*headTags, bytes, limit) : listPixelDataTags(bytes, limit);
        const bool read = readDicomHeaderBytes(bytes, fileName, hdr, multiFrame ? multi : nullptr, dataSet, report,
                                               &info, &tags);
        beyondHead = beyondHead || info.beyondHead;
        if (!read)
            return false;
        if (rawDataEndian && info.byteOrderFound)
            *rawDataEndian = hdr.DataByteOrder;
    }
    qint64 start = 0;
    int order = 1;
    if (!checkImageSize(hdr, fileName, report) ||
        !findPixels(bytes, fileName, hdr, multi, dataSet, start, order, report, readHeader ? &tags : nullptr))
        return false;
    if (placed && start != bytes.headSize) {
        beyondHead = true;   // the pixels are not where they were read to
        return false;
    }

    ScanGeometry g = geo;
    if (stage == 1 || stage == 2)
        applyDicomGeometry(hdr, stage, g, info.numbers);

    const qint64 pixelCount = qint64(hdr.Columns) * hdr.Rows;
    LoadedImage out;
    out.rows = hdr.Rows;
    out.columns = hdr.Columns;
    // The statistics see the signed values; negatives become 0 in the same
    // pass. The room of image's pixels is used again.
    const int s = set.autoThreshold ? hdr.Columns / 8 : 0;
    bool negative = false;
    const bool swap = order != set.machineEndian;
    if (placed) {
        // Counted and finished where they were read; the bytes after them
        // searched for tags here.
        const qint64 afterPixels = bytes.size - bytes.headSize - 2 * pixelCount;
        int tagOrder = 0;
        if (afterPixels > 0 &&
            nextPixelDataTag(bytes.tail, bytes.size - bytes.headSize, 2 * pixelCount, bytes.size - bytes.headSize,
                             tagOrder) >= 0) {
            beyondHead = true;
            return false;
        }
        bool tagWords = false;
        out.pixels.swap(*placed);
        out.pixels.resize(size_t(pixelCount));
        bool kept = true;
        out.stats = copyDicomWordsWithStatistics(out.pixels.data(), swap, out.pixels.data(), hdr.Rows, hdr.Columns, s,
                                                 set.blackThreshold, dicomStoredBits(hdr), negative, &tagWords, nullptr,
                                                 &kept);
        if (!kept) {
            beyondHead = true;   // the words' values are read from the file again
            return false;
        }
        if (tagWords) {
            beyondHead = true;   // the scans were wrong to take the pixels for free of tags
            return false;
        }
    } else {
        out.stats = takePixels(reinterpret_cast<const char*>(bytes.head) + start, pixelCount, swap, hdr, s,
                               set.blackThreshold, image.pixels, out.pixels, negative);
    }
    if (negative)
        out.stats.intensityMin = 0;

    g.ResolutionY = hdr.Rows;
    g.ResolutionX = hdr.Columns;
    geo = g;
    image = std::move(out);
    return true;
}

// The first byte of a plain file's pixel data as its head shows it: the value
// of the first pixel-data tag that fits into the file, at an even offset;
// -1 when the head shows none. `met` receives the tags up to that one (not
// complete when there were more than it holds).
qint64 likelyPixelStart(const unsigned char* d, qint64 n, qint64 fileSize, DicomTagList& met)
{
    met = DicomTagList{};
    met.complete = true;
    int order = 0;
    for (qint64 p = nextPixelDataTag(d, n, 0, n, order); p >= 0; p = nextPixelDataTag(d, n, p + 2, n, order)) {
        if (met.count == DicomTagList::kMaxTags) {
            met.complete = false;
        } else {
            met.position[met.count] = p;
            met.byteOrder[met.count] = order;
            ++met.count;
        }
        const bool typed = p + 5 < n && d[p + 4] == 'O' && (d[p + 5] == 'W' || d[p + 5] == 'B');
        const qint64 at = typed ? p + 8 : p + 4;
        if (at + 4 > n)
            break;
        const quint32 length = order == 1 ? qFromLittleEndian<quint32>(d + at) : qFromBigEndian<quint32>(d + at);
        const qint64 start = at + 4;
        if (start >= 8 && start % 2 == 0 && length >= 2 && start + qint64(length) <= fileSize)
            return start;
    }
    return -1;
}

}  // namespace

bool loadDicomImage(const QByteArray& bytes, const QString& fileName, const LoaderSettings& set, dcmhdr& hdr,
                    const multi_dcm_info* multi, int frameIndex, ScanGeometry& geo, LoadedImage& image,
                    ImportReport& report, int* rawDataEndian)
{
    bool beyondHead = false;
    return loadDicomImageOf(DicomFileBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                            fileName, set, hdr, multi, frameIndex, geo, image, report, rawDataEndian, nullptr,
                            beyondHead);
}

namespace {

// The head of the file read last on this thread: its room, and how many
// bytes followed the start of its pixels (a series' files mostly end in the
// same pixels and elements, whatever the length of their headers, so the
// next file is first read as if laid out alike).
// The head lies half a page off, as whole-file reads place their bytes.
struct HeadRoom {
    std::unique_ptr<char[]> storage;
    char* bytes = nullptr;   // half a page past a page boundary
    qint64 capacity = 0;
    qint64 lastPixelBytes = 0;

    // Room for n bytes, the first `keep` kept.
    char* reserve(qint64 n, qint64 keep)
    {
        if (n > capacity) {
            std::unique_ptr<char[]> larger(new char[size_t(n + kFilePage)]);
            char* at = larger.get() + bytesToHalfPage(larger.get());
            if (keep > 0)
                std::memcpy(at, bytes, size_t(keep));
            storage = std::move(larger);
            bytes = at;
            capacity = n;
        }
        return bytes;
    }
    void release()
    {
        storage.reset();
        bytes = nullptr;
        capacity = 0;
    }
};

// True when the pixels read from file offset `start` into `room` would lie
// in that slow band.
bool slowCopy(const void* room, qint64 start)
{
    const qint64 apart = (qint64(reinterpret_cast<std::uintptr_t>(room) % kFilePage) - start % kFilePage + kFilePage) % kFilePage;
    return apart > 0 && apart < 64;
}
thread_local HeadRoom t_head;
constexpr qint64 kFirstHead = 4096;
constexpr qint64 kLargestHead = qint64(1) << 20;

}  // namespace

bool readDicomFileInPlace(const QString& fileName, std::vector<std::uint16_t>& room, DicomFileInPlace& read)
{
    read = DicomFileInPlace{};
    ScannerFileParts file(fileName);
    const qint64 size = file.size();
    if (!file.isOpen() || size < 512)
        return false;
    HeadRoom& head = t_head;
    try {
        qint64 start = -1;
        qint64 have = 0;
        char* rest = nullptr;
        DicomTagList met;   // the tags the search for the pixels met
        // A file laid out as the one before it: its head and its pixels in one read.
        const qint64 hint = size - head.lastPixelBytes;
        if (head.lastPixelBytes > 0 && hint > 0 && hint < size) {
            char* d = head.reserve(hint, 0);
            reserveLargeBuffer(room, size_t((size - hint + 1) / 2));   // its values are read over
            room.resize(size_t((size - hint + 1) / 2));
            rest = reinterpret_cast<char*>(room.data());
            if (slowCopy(rest, hint))
                return false;
            if (!file.readParts(hint, d, rest))
                return false;
            have = hint;
            if (likelyPixelStart(reinterpret_cast<const unsigned char*>(d), hint, size, met) == hint)
                start = hint;
            else
                rest = nullptr;   // the pixels are read again below
        }
        // Else the head grows until it shows where the pixels begin.
        for (qint64 want = std::min(size, have > 0 ? std::max(have * 4, kFirstHead) : kFirstHead); start < 0;
             want = std::min(size, std::max(have * 4, kFirstHead))) {
            char* d = head.reserve(want, have);
            if (!file.read(have, want, d + have))
                return false;
            have = want;
            start = likelyPixelStart(reinterpret_cast<const unsigned char*>(d), have, size, met);
            if (start >= 0 || have == size || have >= kLargestHead)
                break;
        }
        if (start < 0)
            return false;
        if (have < start) {
            char* d = head.reserve(start, have);
            if (!file.read(have, start, d + have))
                return false;
            have = start;
        }
        if (!rest) {
            // The rest straight into the room: the part of it the head holds, then the file's.
            reserveLargeBuffer(room, size_t((size - start + 1) / 2));
            room.resize(size_t((size - start + 1) / 2));
            rest = reinterpret_cast<char*>(room.data());
            if (slowCopy(rest, start))
                return false;
            const qint64 inHead = have - start;
            if (inHead > 0)
                std::memcpy(rest, head.bytes + start, size_t(inHead));
            if (!file.read(start + inHead, size, rest + inHead))
                return false;
        }
        head.lastPixelBytes = size - start;
        read.size = size;
        read.start = start;
        read.rest = rest;
        read.met = met;
        read.head = head.bytes;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool parseDicomFileInPlace(const DicomFileInPlace& read, const QString& fileName, const LoaderSettings& set,
                           dcmhdr& hdr, ScanGeometry& geo, LoadedImage& image, int* rawDataEndian,
                           std::vector<std::uint16_t>& room)
{
    if (set.createDicomLayout == 2 || !read.rest || read.head != t_head.bytes)
        return false;   // a multi-frame file (its data sets lie anywhere), or not this thread's last read
    HeadRoom& head = t_head;
    try {
        const DicomTagList met = read.met;
        const DicomFileBytes bytes(reinterpret_cast<const unsigned char*>(head.bytes), read.start,
                                   reinterpret_cast<const unsigned char*>(read.rest), read.size);
        dcmhdr h = hdr;
        ScanGeometry g = geo;
        LoadedImage loaded;
        ImportReport report;
        int detected = rawDataEndian ? *rawDataEndian : 0;
        bool beyondHead = false;
        const bool ok = loadDicomImageOf(bytes, fileName, set, h, nullptr, -1, g, loaded, report, &detected, &room,
                                         beyondHead, &met);
        if (head.capacity > kLargestHead)
            head.release();
        if (!ok)
            return false;
        hdr = h;
        geo = g;
        image = std::move(loaded);
        if (rawDataEndian)
            *rawDataEndian = detected;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool loadDicomImageInPlace(const QString& fileName, const LoaderSettings& set, dcmhdr& hdr, ScanGeometry& geo,
                           LoadedImage& image, int* rawDataEndian, std::vector<std::uint16_t>& room)
{
    if (set.createDicomLayout == 2)
        return false;   // a multi-frame file: its data sets lie anywhere
    DicomFileInPlace read;
    return readDicomFileInPlace(fileName, room, read) &&
           parseDicomFileInPlace(read, fileName, set, hdr, geo, image, rawDataEndian, room);
}

bool loadDicomSeriesPixels(const QByteArray& bytes, const QString& fileName, const LoaderSettings& set,
                           const dcmhdr& hdr, std::uint16_t* pixels, ImportReport& report, const PixelScale* series)
{
    qint64 start = 0;
    int order = 1;
    const DicomFileBytes all(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    bool beyondHead = false;
    if (!refuseCompressedSyntax(all, fileName, report, beyondHead) || !checkImageSize(hdr, fileName, report) ||
        !findPixels(all, fileName, hdr, nullptr, -1, start, order, report))
        return false;
    const qint64 count = qint64(hdr.Columns) * hdr.Rows;
    const DicomStoredBits stored = dicomStoredBits(hdr);
    const bool swap = order != set.machineEndian;
    if (wordsAreTheirValues(bytes.constData() + start, count, swap, stored))
        copyPixelsClearingNegatives(bytes.constData() + start, count, swap, pixels);
    else
        copyDicomStoredValues(bytes.constData() + start, count, swap, stored, pixels);
    if (!series)
        return true;
    float intercept = hdr.RescaleIntercept, slope = hdr.RescaleSlope;
    if (!readDicomRescale(all, hdr, intercept, slope)) {
        intercept = hdr.RescaleIntercept;
        slope = hdr.RescaleSlope;
    }
    const PixelScale own = pixelScale(slope, intercept);
    QString why;
    if (own == *series ||
        putOnScale(pixels, size_t(count), own, *series,
                   stored.unsignedValues ? StoredValues::Unsigned : StoredValues::SignedNegativesToZero, fileName, why))
        return true;
    return report.warn(why);
}

void mosaicGeometryFromHeader(const dcmhdr& hdr, int tileRows, int tileColumns, int stage, ScanGeometry& geo)
{
    using namespace scanpos;
    if (stage == 1 || stage == 2) {
        double v[6];
        splitDicomField(hdr.ImageOrientationPatient, v, 6);
        for (int i = 0; i < 3; ++i) {
            geo[RowDirX + i] = v[i];
            geo[ColDirX + i] = v[3 + i];
        }
    }
    geo.InplaneResolutionY = hdr.RowSpacing;
    geo.InplaneResolutionX = hdr.ColumnSpacing;
    geo.FoVRows = float(roundHalfUp(double(tileRows) * geo.InplaneResolutionY));
    geo.FoVCols = float(roundHalfUp(double(tileColumns) * geo.InplaneResolutionX));
    const float t = hdr.SliceThickness;
    const float s = hdr.SpacingBetweenSlices;
    geo[headerSliceThickness] = t;
    geo.SliceThickness = t;
    if (!hdr.HasSpacingBetweenSlices) {
        geo.SliceGap = kSliceGapFromPositions;
    } else if (s >= t - 0.001f) {
        geo.SliceGap = s - t;
    } else if (dicomFieldText(hdr.Manufacturer).contains(QLatin1String("siemens"), Qt::CaseInsensitive)) {
        geo.SliceGap = s;
        geo.SliceThickness = t;
    } else {
        geo.SliceGap = 0.0f;
        geo.SliceThickness = s;
    }
}
