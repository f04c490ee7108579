// The document's project-creation entries and the slice re-framing.

#include "document/cerebrix_zn_doc.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "import/creation/project_creation.h"
#include "import/import_globals.h"
#include "preprocessing/stc_files.h"

#include <QDataStream>
#include <QtEndian>
#include <QFile>

#include <cmath>
#include <limits>

// Runs project creation from the create... settings held in the document, and supplies two helpers
// that creation calls on image data. createProjectSkipVolsFMR fills those settings from its
// arguments and then enters createProject, which hands the document and a loader living for that
// one call to createProjectWith. During functional creation the float maximum is scanned before
// the images are loaded, because it sets their scale; reframing comes after the slice data are in
// place, because it reads them back and rewrites them as squares. Failures are shown in a message
// box where they occur, so callers only need the return value.
bool CerebrixZnDoc::createProject(bool showProgress)
{
    DocumentImageLoader loader;
    return createProjectWith(*this, showProgress, loader);
}

// sourceFormat is taken by value because it may be rewritten below. The settings are stored as the
// method goes, so a false return leaves the document with the new values up to that point.
bool CerebrixZnDoc::createProjectSkipVolsFMR(bool isDMR, QString sourceFormat, const QString& firstSourceFile,
                                             int nrOfVolumes, int nrOfSkippedVolumes, bool amrFromFirstVolume,
                                             int nrOfSlices, const QString& dataPrefix, int bigEndian,
                                             int imageColumns, int imageRows, int bytesPerPixel,
                                             const QString& targetFolder, bool mosaic, int volumesPerImageSide,
                                             int sliceColumns, int sliceRows)
{
    g_CreateNamingScheme = 4;
    createNrOfSkippedVolumes = nrOfSkippedVolumes;
    createAMRFromFirstVolume = amrFromFirstVolume;
    const bool hasFolder = firstSourceFile.contains(QLatin1Char('/'));
    if (!hasFolder) {
        createFirstSourceFile = firstSourceFile;
        createSourceFolder.clear();
    } else {
        createSourceFolder = selectPath(firstSourceFile);
        // GE_I keeps the full path as its first file, although the folder is stored as well; other
        // formats keep the bare name.
        createFirstSourceFile = sourceFormat == QLatin1String("GE_I") ? firstSourceFile
                                                                      : getFileNameFromFullFileName(firstSourceFile);
    }
    createTargetFolder = targetFolder;
    createNrOfSlices = nrOfSlices;
    createImageColumns = imageColumns;
    createImageRows = imageRows;
    createBytesPerPixel = bytesPerPixel;
    createSliceColumns = sliceColumns;
    createSliceRows = sliceRows;
    createFirstFileNumber = createFirstVolumeNumber = 1;
    createFileNumberDigits = createVolumeNumberDigits = 0;
    // Only the volumes that remain are counted: 200 with 5 skipped gives 195. Skipping as many as
    // there are, or more, is refused.
    createNrOfVolumes = nrOfVolumes - nrOfSkippedVolumes;
    if (createNrOfVolumes <= 0) {
        showWarningMessageBox(QStringLiteral("ERROR: No volumes to process specified!"));
        return false;
    }
    createFileNamePrefix = hasFolder ? getFileNameFromFullFileName(firstSourceFile) : QString();
    // Dots in the name become underscores, so "run.001.dcm" gives "run_001_dcm".
    createFileNamePrefix.replace(QLatin1Char('.'), QLatin1Char('_'));
    createGradientFile.clear();
    createDelimiter = QStringLiteral("-");
    createDataPrefix = dataPrefix;
    createDataExtension = isDMR ? QStringLiteral("dwi") : QStringLiteral("stc");
    // IMA, in any letter case, is stored as SIEMENS, the name that functional creation tests for
    // when it picks the coordinate system.
    if (sourceFormat.toUpper() == QLatin1String("IMA"))
        sourceFormat = QStringLiteral("SIEMENS");
    createSourceFormat = sourceFormat;
    // All four kinds are cleared first, so that a flag left from an earlier request can not stand
    // beside the one set next.
    createFMR = createDMR = createVMR = createAMR = false;
    (isDMR ? createDMR : createFMR) = true;
    createDeleteSourceFiles = false;
    createBigEndian = bigEndian != 0;
    createSliceMosaics = false;
    createMosaic = mosaic;
    createVolumesPerImageSide = volumesPerImageSide;
    createInvertAnalyze = g_AdjustAnalyzeAxesFromSPM2CX;
    return createProject(true);
}

bool CerebrixZnDoc::reframeFMRSlices(int rows, int columns, int nrOfSlices, int nrOfVolumes, const QString& dataPrefix,
                                     const QString& dataExtension)
{
    // The one-file layout written at creation is that of format 2, also for 3.
    const int format = DataStorageFormat == 3 ? 2 : DataStorageFormat;
    if (format != 1 && format != 2) {
        showWarningMessageBox(QStringLiteral("ERROR - data storage format not supported for reframing images"));
        return false;
    }
    // The longer side becomes the side of the square: 64 rows by 48 columns give 64 x 64, with 8
    // empty columns on either side.
    const int m = std::max(rows, columns);
    const StcLocation at{ProjectFolder, dataPrefix, dataExtension, format};
    const StcGeometry in{rows, columns, nrOfSlices, nrOfVolumes};
    const StcGeometry square{m, m, nrOfSlices, nrOfVolumes};
    QString why;
    if (!checkStcGeometry(in, why) || !checkStcGeometry(square, why)) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Can not save file!\n") + why);
        return false;
    }
    QByteArray whole;   // format 2: every slice, written at once
    std::vector<std::int16_t> images;
    for (int s = 0; s < nrOfSlices; ++s) {
        // The slice is read completely, in its old geometry, before anything is written, as in
        // format 1 the result goes back under the same slice file name.
        if (!readStcSliceTimeCourse(at, in, s, images, why)) {
            showCriticalErrorMessageBox(QStringLiteral("ERROR: Can not save file!\n") + why);
            return false;
        }
        const std::vector<std::int16_t> framed = reframedImages(images.data(), nrOfVolumes, rows, columns);
        bool ok = true;
        if (format == 1) {
            ok = writeStcSliceFile(stcSliceFileName(at, s), square, framed.data(), why);
        } else {
            QByteArray block(qsizetype(framed.size()) * 2, Qt::Uninitialized);
            // Values are stored as little-endian 16-bit integers whatever the machine's own order.
            for (size_t k = 0; k < framed.size(); ++k)
                qToLittleEndian(framed[k], block.data() + 2 * k);
            whole += block;
        }
        if (!ok) {
            showCriticalErrorMessageBox(QStringLiteral("ERROR: Can not save file!"));
            return false;
        }
    }
    // The single file may be replaced only now: each pass of the loop still reads its slice from
    // it at the unframed size.
    if (format == 2 && !saveBytesSafely(stcDataFileName(at), whole, why)) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Can not save file!"));
        return false;
    }
    // The document takes the new size only after every write succeeded. A caller that needs the
    // original rows and columns must save them before the call, as functional creation does for
    // centring the slice positions.
    Prefix = dataPrefix;
    DataFileExtension = dataExtension;
    NrOfVolumes = nrOfVolumes;
    ResolutionX = ResolutionY = m;
    return true;
}

namespace {

// Largest value of all images in a file of 4-byte values, or -1 after a reported failure. The
// maximum starts at 0, so data without positive values give 0 and a negative result can only mean
// failure.
template <typename T>
double maxRawValue(const QString& file, int nrOfImages, int rows, int columns, int fileHeaderBytes,
                   int imageHeaderBytes, bool bigEndian, const char* procedure)
{
    QFile f(file);
    if (!openRegularFile(f)) {
        showWarningMessageBox(QStringLiteral("ERROR: File > %1  < not found !").arg(file));
        return -1;
    }
    QDataStream in(&f);
    in.setByteOrder(bigEndian ? QDataStream::BigEndian : QDataStream::LittleEndian);
    // QDataStream otherwise reads a float as 8 bytes; single precision keeps it to the 4 bytes
    // that the offsets count on.
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    const qint64 imageValues = qint64(rows) * columns;
    double maximum = 0.0;
    for (int k = 0; k < nrOfImages; ++k) {
        // Every image has its own header in front, hence k + 1 headers before the values of image
        // k. With a file header of 100, image headers of 10 and 64 x 64 images, image 1 starts at
        // 20 + 16384 + 100 = 16504.
        const qint64 offset = qint64(imageHeaderBytes) * (k + 1) + qint64(k) * imageValues * 4 + fileHeaderBytes;
        // The image must lie wholly inside the file, so the reads below do not run past its end.
        if (imageValues < 0 || offset < 0 || offset + imageValues * 4 > f.size() || !f.seek(offset)) {
            showWarningMessageBox(
                QStringLiteral("ERROR: Unable to position file pointer in procedure \"%1\" ").arg(QLatin1String(procedure)));
            return -1;
        }
        for (qint64 i = 0; i < imageValues; ++i) {
            T value{};
            in >> value;
            // NaN values are passed over.
            if (!std::isnan(double(value)) && double(value) > maximum)
                maximum = double(value);
        }
    }
    return maximum;
}

}  // namespace

float CerebrixZnDoc::getMaxFloatValue(const QString& file, int nrOfImages, int rows, int columns, int fileHeaderBytes,
                                      int imageHeaderBytes, bool bigEndian)
{
    return float(maxRawValue<float>(file, nrOfImages, rows, columns, fileHeaderBytes, imageHeaderBytes, bigEndian,
                                    "GetMaxFloatValue"));
}

qint32 CerebrixZnDoc::getMaxIntValue(const QString& file, int nrOfImages, int rows, int columns, int fileHeaderBytes,
                                     int imageHeaderBytes, bool bigEndian)
{
    // A double holds every 32-bit integer exactly, so the way through it loses nothing.
    return qint32(maxRawValue<qint32>(file, nrOfImages, rows, columns, fileHeaderBytes, imageHeaderBytes, bigEndian,
                                      "GetMaxIntValue"));
}
