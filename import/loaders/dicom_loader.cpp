#include "import/loaders/scanner_loaders.h"

#include "foundation/string_helpers.h"
#include "import/headers/dicom_header.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/text_numbers.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

void applyDicomGeometry(const dcmhdr& hdr, int stage, ScanGeometry& geo)
{
    using namespace scanpos;
    double v[6];
    splitDicomField(hdr.ImagePositionPatient, v, 3);
    const int centre = stage == 1 ? Slice1CenterX : SliceNCenterX;
    for (int i = 0; i < 3; ++i)
        geo[centre + i] = v[i];
    if (stage == 2)
        geo.scanPosInfoRead = true;
    if (stage == 1) {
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
    geo.FoVRows = float(roundHalfUp(double(hdr.Columns) * geo.InplaneResolutionY));
    geo.FoVCols = float(roundHalfUp(double(hdr.Rows) * geo.InplaneResolutionX));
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
    // The header position is the first pixel's; move both centres to the slice centre.
    const double c = geo.ResolutionX, r = geo.ResolutionY;
    const double px = geo.InplaneResolutionX, py = geo.InplaneResolutionY;
    for (int i = 0; i < 3; ++i) {
        const double shift = c * px * 0.5 * geo[RowDirX + i] + r * py * 0.5 * geo[ColDirX + i];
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
bool refuseCompressedSyntax(const QByteArray& bytes, const QString& fileName, ImportReport& report,
                            QByteArray* read = nullptr)
{
    const QByteArray syntax = dicomTransferSyntax(bytes);
    if (read)
        *read = syntax;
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
bool findPixels(const QByteArray& bytes, const QString& fileName, const dcmhdr& hdr, const multi_dcm_info* multi,
                int dataSet, qint64& start, int& order, ImportReport& report, const DicomTagList* tags = nullptr)
{
    const qint64 imageBytes = qint64(hdr.Columns) * hdr.Rows * 2;
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 size = bytes.size();
    start = 0;
    order = 1;
    if (dataSet >= 0) {
        start = multi->PixelDataOffsets[size_t(dataSet)];
    } else {
        const DicomPixelLocation loc = tags ? searchPixelDataTags(*tags, d, size, imageBytes)
                                            : searchPixelData(d, size, imageBytes);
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

// The values into `out` with their statistics (signed) and negatives then
// set to 0, each value written once: into `room` (taken over) when it is
// large enough (the previous image's, in a series), else taken as 16-bit values
// where they lie at an even address (pixel data start at an even offset) and
// finished in place.
ImageStatistics takePixels(const QByteArray& bytes, qint64 start, qint64 count, bool swap, const dcmhdr& hdr,
                           int skipRows, quint16 threshold, std::vector<std::uint16_t>& room,
                           std::vector<std::uint16_t>& out, bool& negative)
{
    const char* src = bytes.constData() + start;
    if (room.capacity() >= size_t(count)) {
        out.swap(room);
        out.resize(size_t(count));   // within its room: nothing new is taken
    } else if ((reinterpret_cast<std::uintptr_t>(src) & 1) == 0) {
        const auto* values = reinterpret_cast<const std::uint16_t*>(src);
        out.assign(values, values + count);
        src = reinterpret_cast<const char*>(out.data());
    } else {
        out.assign(size_t(count), 0);
    }
    return copyDicomPixelsWithStatistics(src, swap, out.data(), hdr.Rows, hdr.Columns, skipRows, threshold, negative);
}

}  // namespace

bool loadDicomImage(const QByteArray& bytes, const QString& fileName, const LoaderSettings& set, dcmhdr& hdr,
                    const multi_dcm_info* multi, int frameIndex, ScanGeometry& geo, LoadedImage& image,
                    ImportReport& report, int* rawDataEndian)
{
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
    if (!refuseCompressedSyntax(bytes, fileName, report, &syntax))
        return false;
    // Files the reader does not take are named with their format, before the pixel search misreads them.
    if ((hdr.Columns == -1 || stage != 0) && !refuseUnreadDicomImage(bytes, fileName, multiFrame, report, &syntax))
        return false;
    DicomWalkInfo info;
    // With the header read, one scan for pixel-data tags serves its byte
    // order and the pixel search.
    DicomTagList tags;
    const bool readHeader = hdr.Columns == -1 || stage != 0;
    if (readHeader) {
        tags = listPixelDataTags(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(),
                                 std::min<qint64>(bytes.size(), 2 * kDicomHeaderScanPairs));
        if (!readDicomHeaderBytes(bytes, fileName, hdr, multiFrame ? multi : nullptr, dataSet, report, &info, &tags))
            return false;
        if (rawDataEndian && info.byteOrderFound)
            *rawDataEndian = hdr.DataByteOrder;
    }
    qint64 start = 0;
    int order = 1;
    if (!checkImageSize(hdr, fileName, report) ||
        !findPixels(bytes, fileName, hdr, multi, dataSet, start, order, report, readHeader ? &tags : nullptr))
        return false;

    ScanGeometry g = geo;
    if (stage == 1 || stage == 2)
        applyDicomGeometry(hdr, stage, g);

    const qint64 pixelCount = qint64(hdr.Columns) * hdr.Rows;
    LoadedImage out;
    out.rows = hdr.Rows;
    out.columns = hdr.Columns;
    // The statistics see the signed values; negatives become 0 in the same
    // pass. The room of image's pixels is used again.
    const int s = set.autoThreshold ? hdr.Columns / 8 : 0;
    bool negative = false;
    out.stats = takePixels(bytes, start, pixelCount, order != set.machineEndian, hdr, s, set.blackThreshold, image.pixels,
                           out.pixels, negative);
    if (negative)
        out.stats.intensityMin = 0;

    g.ResolutionY = hdr.Rows;
    g.ResolutionX = hdr.Columns;
    geo = g;
    image = std::move(out);
    return true;
}

bool loadDicomSeriesPixels(const QByteArray& bytes, const QString& fileName, const LoaderSettings& set,
                           const dcmhdr& hdr, std::uint16_t* pixels, ImportReport& report)
{
    qint64 start = 0;
    int order = 1;
    if (!refuseCompressedSyntax(bytes, fileName, report) || !checkImageSize(hdr, fileName, report) ||
        !findPixels(bytes, fileName, hdr, nullptr, -1, start, order, report))
        return false;
    const qint64 count = qint64(hdr.Columns) * hdr.Rows;
    copyPixelsClearingNegatives(bytes.constData() + start, count, order != set.machineEndian, pixels);
    return true;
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
