/*
 * Writes each slice of a volume, as red display values times 16, over the pixel block of a copy of
 * a source DICOM file. The export first checks the volume against the first file's header and
 * settles which file belongs to which slice. Then, slice by slice, fillSlice paints one reused
 * image and saveDicomWithOriginalHeader puts it into a source read whole into memory. The output
 * is written only after the pixels and the derived identity are both in place. All slices of one
 * export share a series UID, and the first failure ends the loop.
 */
#include "import/export/dicom_export.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/file_list.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "import/creation/dicom_stack_order.h"
#include "import/creation/source_discovery.h"
#include "import/export/dicom_derived_identity.h"
#include "import/headers/dicom_header.h"
#include "import/headers/dicom_walk.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

int roundedChannel(float value)
{
    // Adding 0.5 before the cast rounds non-negative values to the nearest integer (127.5 gives
    // 128); the clamp catches blends made with opacities outside 0 to 1.
    return std::clamp(static_cast<int>(value + 0.5f), 0, 255);
}

QString outputNameFor(const QString& source, const QString& suffix)
{
    // A name's last field of digits is no extension but the end of a UID
    // (stores name files by them): every copy keeps its own name.
    const QString name = getFileNameFromFullFileName(source);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView last = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
    // The emptiness test is needed because all_of is true for an empty range, so a name ending in
    // a dot would pass as a UID. Without the UID case "1.2.3" and "1.2.4" would both shrink to
    // "1.2" and share one output name.
    const bool uidEnd = !last.isEmpty() && std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
    return (uidEnd ? source : removeExtension(source)) + suffix;
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // Canonical paths resolve links but are empty for a missing file, so two missing files would
    // compare equal; absolute paths serve when either one does not exist.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

void fillSlice(const DicomExportVolume& v, const DicomExportColours& c, int z, QImage& image)
{
    // Calling an empty std::function throws, so both are tested here, once per slice, before the
    // pixel loop uses them.
    const bool marks = static_cast<bool>(c.markRed);
    const bool maps = static_cast<bool>(c.mapShows);
    const unsigned char* slice = v.data + qint64(z) * v.dimX * v.dimY;
    for (int y = 0; y < v.dimY; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const unsigned char* row = slice + qint64(y) * v.dimX;
        for (int x = 0; x < v.dimX; ++x) {
            const int value = row[x];
            const int markRed = marks ? c.markRed(x, y, z) : -1;
            // The order of the tests matters: mapShows is called last, only when maps are drawn
            // and the voxel is not excluded for being zero.
            const bool mapHit = maps && (!c.mapsOnlyOnNonZeroVoxels || value != 0) && c.mapShows(x, y, z);
            const int red = exportedRed(c.greyRed[size_t(value)], markRed, c.markOpacity, mapHit, c.mapOpacity);
            line[x] = qRgb(red, 0, 0);
        }
    }
}

}  // namespace

// The map is blended over the result of the label, not over the plain grey. Red 100 with a label
// of 200 at opacity 0.5 gives 150, and a map at 0.5 then gives 75 + 127.5, rounded to 203.
int exportedRed(int red, int markRed, float markOpacity, bool mapShows, float mapOpacity)
{
    if (markRed >= 0)
        red = roundedChannel(float(markRed) * markOpacity + float(red) * (1.0f - markOpacity));
    if (mapShows)
        red = mapOpacity == 1.0f ? 255 : roundedChannel(float(red) * (1.0f - mapOpacity) + 255.0f * mapOpacity);
    // With neither label nor map the table value is returned unclamped, and qRgb keeps just its
    // low 8 bits, so greyRed entries have to lie within 0 to 255.
    return red;
}

bool saveDicomWithOriginalHeader(const QString& sourceFile, const QString& outputFile, const QImage& image,
                                 const QByteArray& seriesUid)
{
    if (sameFile(sourceFile, outputFile)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: The output file \"%1\" would replace its source file! Please choose another suffix.")
                .arg(outputFile));
        return false;
    }
    QByteArray bytes;
    ImportReport report;
    if (!readWholeDicomFile(sourceFile, bytes, report)) {
        showImportReport(report);
        return false;
    }
    if (!isUncompressedTransferSyntax(dicomTransferSyntax(bytes))) {
        showWarningMessageBox(QStringLiteral("ERROR: The pixel data of DICOM file \"%1\" are compressed; only "
                                             "uncompressed 16-bit images can be replaced!")
                                  .arg(sourceFile));
        return false;
    }
    const int width = image.width();
    const int height = image.height();
    const qint64 imageBytes = qint64(width) * height * 2;
    // Points into the buffer of bytes itself, so the pixel loop below edits the copy in place;
    // bytes must not be resized while d or out is in use.
    auto* d = reinterpret_cast<unsigned char*>(bytes.data());
    const DicomPixelLocation block = searchPixelData(d, bytes.size(), imageBytes);   // as the loader finds them
    if (!block.found) {
        showWarningMessageBox(QStringLiteral("ERROR: This file is not a DICOM or ACR-NEMA file: Header does not "
                                             "contain \"begin-of-data\" key (7FE0,0010) !"));
        return false;
    }
    if (block.undefinedLength) {
        showWarningMessageBox(QStringLiteral("ERROR: The pixel data of DICOM file \"%1\" are compressed; only "
                                             "uncompressed 16-bit images can be replaced!")
                                  .arg(sourceFile));
        return false;
    }
    // The pixel loop writes exactly imageBytes bytes with no further check, so this test is what
    // keeps it inside the buffer.
    if (block.start < 0 || block.start + imageBytes > bytes.size()) {
        showWarningMessageBox(QStringLiteral("ERROR: DICOM file \"%1\" holds fewer pixel data than %2 x %3 16-bit "
                                             "values!")
                                  .arg(sourceFile)
                                  .arg(width)
                                  .arg(height));
        return false;
    }
    unsigned char* out = d + block.start;
    const bool bigEndian = block.byteOrder == 2;
    for (int y = 0; y < height; ++y) {
        // Reads the line as 32-bit QRgb pixels, so callers need to pass an image in such a format.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x, out += 2) {
            // Red 255 becomes 4080 (0x0FF0), stored as F0 0F in little-endian order and 0F F0 in
            // big-endian order.
            const auto value = static_cast<quint16>(qRed(line[x]) * 16);
            out[bigEndian ? 1 : 0] = static_cast<unsigned char>(value & 0xFF);
            out[bigEndian ? 0 : 1] = static_cast<unsigned char>(value >> 8);
        }
    }
    // Its pixels are no longer the source's: an instance and a series of its own.
    QByteArray derived;
    QString why;
    // The display values red x 16 of every slice: one window for the series.
    const DerivedPixelRange range{0, 255 * 16};
    // Each call makes a new instance UID, while the series UID is new only when none was given.
    // The range 0 to 4080 leads to a window centre of 2040.5 and a width of 4082.
    if (!giveDerivedIdentity(bytes, seriesUid.isEmpty() ? newDicomUid() : seriesUid, newDicomUid(), derived, why,
                             &range)) {
        showWarningMessageBox(QStringLiteral("ERROR: DICOM file \"%1\" can not be given the identity of an "
                                             "exported image: %2!")
                                  .arg(sourceFile, why));
        return false;
    }
    if (!saveBytesByRename(outputFile, derived, why)) {   // no disk sync per slice file
        showWarningMessageBox(QStringLiteral("Can not open DICOM file: \"%1\" !").arg(outputFile));
        return false;
    }
    return true;
}

bool exportVolumeIntoDicomCopies(const DicomExportVolume& volume, const DicomExportColours& colours,
                                 const QString& firstDicomFile, const QString& outputSuffix)
{
    if (!volume.data || volume.dimX <= 0 || volume.dimY <= 0 || volume.dimZ <= 0)
        return false;
    dcmhdr hdr;
    initDicomHeader(&hdr);
    if (!readDicomHeader(firstDicomFile, &hdr, nullptr, 0))
        return false;
    // Pixels are copied one to one without resampling, so columns and rows must match exactly.
    if (hdr.Columns != volume.dimX || hdr.Rows != volume.dimY) {
        showWarningMessageBox(QStringLiteral("ERROR - VMR image dimensions do not fit with dimensions of Dicom files!"));
        return false;
    }
    if (hdr.BitsAllocated != 16) {
        showWarningMessageBox(
            QStringLiteral("ERROR - Dicom file format not supported yet (bit depth = %1).").arg(hdr.BitsAllocated));
        return false;
    }
    // A suffix such as ".dcm" would name every output like its source.
    if (outputNameFor(firstDicomFile, outputSuffix) == firstDicomFile) {
        showWarningMessageBox(QStringLiteral("ERROR: With the suffix \"%1\" the output files would replace their "
                                             "source files! Please choose another suffix.")
                                  .arg(outputSuffix));
        return false;
    }
    const QString folder = getPathFromFullFileName(firstDicomFile);
    // The folder's files as a creation takes them (stores name files by UID, without an extension).
    QStringList list = seriesFolderFiles(folder, QStringLiteral("*"), QLatin1Char('-'));
    // Outputs of an earlier export with this suffix are no sources.
    if (!outputSuffix.isEmpty())
        list.removeIf([&](const QString& name) { return name.endsWith(outputSuffix); });
    const QString firstName = getFileNameFromFullFileName(firstDicomFile);
    qsizetype k = -1;
    for (qsizetype i = 0; i < list.size() && k < 0; ++i) {
        if (getFileNameFromFullFileName(list[i]) == firstName)
            k = i;
    }
    // Also reached when the first file's own name ends with the suffix, because the filter above
    // has then dropped it from the list.
    if (k < 0) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not find specified first Dicom file!"));
        return false;
    }
    // Only files from the first one on count: with 180 files, the first at index 10 and 176
    // slices, 170 remain and the export is refused.
    if (list.size() - k < volume.dimZ) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough Dicom header files available!"));
        return false;
    }
    // Slice z goes into the file of the z-th slice as the volume was made:
    // files named in another order (by UID, numbered across series) are
    // taken in their slices' order.
    QStringList sources;
    for (qsizetype i = k; i < list.size(); ++i)
        sources << combinePathAndFileName(folder, list[i]);
    std::vector<DicomStackImage> images;
    std::vector<qsizetype> imageSource;   // index into sources of each image
    // Kept outside the lambda so that a second call continues after the last file examined instead
    // of reading the headers again.
    qsizetype looked = 0;
    const auto readUpTo = [&](qsizetype count) {
        for (; looked < std::min(count, sources.size()); ++looked) {
            DicomStackImage im;
            if (!readDicomStackImage(sources[looked], im)) {
                if (looked < volume.dimZ)
                    return false;
                continue;   // past the first slices, files that are no DICOM images are no slices
            }
            // Both vectors grow together. Once a file has been skipped, image and source indices
            // differ, which is why imageSource is needed to get back to the file.
            images.push_back(im);
            imageSource.push_back(looked);
        }
        return true;
    };
    QString why;
    std::vector<int> order;
    // The remaining files are read only if the first dimZ were all readable, their given order
    // does not hold and no reason was left in why. In every other case order stays empty.
    if (readUpTo(volume.dimZ) && !givenDicomStackOrderHolds(images, volume.dimZ, 1, why) && why.isEmpty() &&
        readUpTo(sources.size()))
        order = dicomStackOrder(images, volume.dimZ, 1, why);
    // Without a complete order the sources keep their name order. Either way at least dimZ entries
    // remain, so sources[z] below stays in range.
    if (int(order.size()) == volume.dimZ) {
        QStringList ordered;
        for (int index : order)
            ordered << sources[imageSource[size_t(index)]];
        sources = ordered;
    }
    // RGB32 matches the QRgb lines that fillSlice writes and the saver reads; one image is enough
    // because fillSlice overwrites every pixel.
    QImage image(volume.dimX, volume.dimY, QImage::Format_RGB32);
    const QByteArray series = newDicomUid();   // the export's slices form one new series
    for (int z = 0; z < volume.dimZ; ++z) {
        fillSlice(volume, colours, z, image);
        const QString& source = sources[z];
        if (!saveDicomWithOriginalHeader(source, outputNameFor(source, outputSuffix), image, series))
            return false;
    }
    return true;
}
