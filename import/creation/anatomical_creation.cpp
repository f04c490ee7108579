// The anatomical branch of project creation: one image per slice stacked
// into a 16-bit volume, positions, voxel size and the 8-bit volume.

#include "import/creation/project_creation.h"

#include "anatomy/central_value_counts.h"
#include "anatomy/v16_conversion.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/large_buffers.h"
#include "foundation/path_helpers.h"
#include "foundation/regular_file.h"
#include "import/creation/analyze_pair_import.h"
#include "import/creation/series_files.h"
#include "import/creation/slice_positions.h"
#include "import/creation/staged_files.h"
#include "import/headers/analyze_export.h"
#include "import/headers/analyze_header.h"
#include "import/headers/dicom_header.h"
#include "import/headers/philips_par.h"
#include "import/headers/scanner_file.h"
#include "import/loaders/scanner_image.h"
#include "import/loaders/scanner_loaders.h"
#include "preprocessing/worker_pool.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>

namespace {

// Whether the header beside an ANALYZE image declares unsigned 16-bit values
// (code 512 of a NIfTI-1 pair header); ANALYZE 7.5's 16-bit type is signed.
bool analyzeUnsigned16(const QString& imageFile)
{
    constexpr qint16 kUnsigned16 = 512;
    QFile file(removeExtension(imageFile) + QStringLiteral(".hdr"));
    if (!openRegularFile(file))
        return false;
    dsr hdr;
    QString order;
    return readAnalyzeHeaderBytes(file.read(348), order, hdr) && hdr.dime.datatype == kUnsigned16;
}

struct SavedStatistics {
    qint16 min = 0, max = 0;
    float mean = 0, sumSq = 0, stdDev = 0;
};

SavedStatistics statisticsOf(const CerebrixZnDoc& d)
{
    return {d.intensityMin, d.intensityMax, d.intensityMean, d.intensitySumSq, d.intensityStdDev};
}

void restoreStatistics(CerebrixZnDoc& d, const SavedStatistics& s)
{
    d.intensityMin = s.min;
    d.intensityMax = s.max;
    d.intensityMean = s.mean;
    d.intensitySumSq = s.sumSq;
    d.intensityStdDev = s.stdDev;
}

// A BMP (256 x 256 only) or PNG slice into ImportBuffer.
bool loadPixmapSlice(CerebrixZnDoc& d, const QString& file, bool bmp, QString& why)
{
    QImage image;
    QFile source(file);
    if (!openRegularFile(source) || !image.load(&source, nullptr)) {
        why = QStringLiteral("ERROR: Can not load image \"%1\" !").arg(file);
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    if (bmp && (image.width() != 256 || image.height() != 256)) {
        why = QStringLiteral("ERROR: At present, only 256 x 256 sized BMPs are supported!");
        return false;
    }
    const int w = image.width(), h = image.height();
    d.ImportBuffer.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            int value = 0;
            if (bmp) {
                value = r + g == 0 ? 0 : int(float(r - g) * 107.0f / float(r + g) + 118.0f);
            } else {
                value = (r + g + b) / 3 - 20;
                value = value >= 226 ? 225 : value <= 0 ? 0 : value;
            }
            d.ImportBuffer[size_t(y) * w + x] = std::uint16_t(value);
        }
    }
    d.ResolutionX = w;
    d.ResolutionY = h;
    if (bmp)
        restoreStatistics(d, {0, 255, 120.0f, 10000.0f, 40.0f});
    else
        restoreStatistics(d, {0, 225, 112.0f, 10000.0f, 40.0f});
    return true;
}

bool loadSlice(CerebrixZnDoc& d, CreationRun& run, const SeriesImage& im, QString& why)
{
    if (isSourceFormat(d, "BMP") || isSourceFormat(d, "PNG"))
        return loadPixmapSlice(d, im.load.file, isSourceFormat(d, "BMP"), why);
    return run.loader->load(d, im.load);
}

// Makes the 16-bit volume at least `values` long within the room reserved
// (it stays where it is): each slice's zeros go just ahead of its pixels,
// into the cache they then overwrite, not to memory for the whole volume
// first. Workers that write below the new end are not disturbed.
void growVolume(GrowingVolume<std::uint16_t>& v16, size_t values)
{
    growZeroed(v16, values);
}

// Slices 1 .. n - 2 of a series of single-frame DICOM files read with the
// document's loader: the header of slice 0 holds for them and their
// statistics are not kept, so they are read on the worker threads straight
// into the 16-bit volume, which grows as they land, and the central box's
// rows among them are counted into `central` there and then. Each chunk of
// slices is checked in order: the first slice that fails is reported as the
// slice-by-slice load reports it.
bool loadInnerDicomSlices(CerebrixZnDoc& d, CreationRun& run, int n, CentralValueCounts& central)
{
    const dcmhdr hdr = d.dicomHeader;
    const LoaderSettings set = documentLoaderSettings(d);
    // The series' scale, which the run's loader holds since the first load.
    const PixelScale* series = static_cast<const DocumentImageLoader*>(run.loader)->seriesScale();
    const size_t sliceValues = size_t(hdr.Columns) * size_t(hdr.Rows);
    struct Slice {
        SeriesImage image;
        bool opened = false;
        bool ok = false;
        ImportReport report;
    };
    const int chunk = std::max(256, 16 * run.threads);
    std::uint16_t* const volume = d.V16Data.data();   // the room reserved for all n slices
    std::mutex growth;
    std::vector<Slice> slices;
    for (int first = 1; first < n - 1; first += chunk) {
        const int count = std::min(chunk, n - 1 - first);
        slices.assign(size_t(count), Slice{});
        for (int k = 0; k < count; ++k)
            slices[size_t(k)].image = anatomicalSeriesImage(d, run, first + k);
        forEachIndexOnWorkers(run.threads, count, [&](int k) {
            Slice& sl = slices[size_t(k)];
            if (!sl.image.ok)
                return;
            // One descriptor, checked as a regular file of at most the scanner
            // files' size and read from directly: a second open of each file
            // costs about as much as its read.
            ScannerFileParts file(sl.image.load.file);
            if (!file.isOpen())
                return;
            // One buffer kept per thread: a fresh one for each file would cost
            // its page faults every time.
            thread_local QByteArray bytes;
            const qint64 size = file.size();
            try {
                bytes.resize(size);
            } catch (const std::bad_alloc&) {
                bytes = QByteArray();
                return;
            }
            if (!file.read(0, size, bytes.data()))
                return;
            sl.opened = true;
            const size_t z = size_t(first + k);
            {
                const std::lock_guard<std::mutex> lock(growth);
                growVolume(d.V16Data, (z + 1) * sliceValues);
            }
            sl.ok = loadDicomSeriesPixels(bytes, sl.image.load.file, set, hdr, volume + z * sliceValues, sl.report,
                                          series);
            if (sl.ok)
                central.countSlice(volume + z * sliceValues, int(z));
            if (bytes.capacity() > (qsizetype(16) << 20))
                bytes = QByteArray();   // no large file's room is kept
        });
        for (int k = 0; k < count; ++k) {
            const Slice& sl = slices[size_t(k)];
            if (!run.progressStep(creationProgressValue(first + k, n)))
                return failCreationRun(run, QString());
            if (!sl.image.ok)
                return failCreationRun(run, sl.image.why);
            if (!sl.opened) {
                showWarningMessageBox(QStringLiteral("Can not open DICOM file: \"%1\" !").arg(sl.image.load.file));
                return failCreationRun(run, QString());
            }
            if (!sl.ok) {
                showImportReport(sl.report);
                return failCreationRun(run, QString());
            }
            run.noteSource(sl.image.load.file);
        }
    }
    return true;
}

// Columns become slices, slices rows (centred), rows columns: a 256^3 volume.
void adjustAnalyzeAxes(CerebrixZnDoc& d, int n)
{
    const int rx = d.ResolutionX, ry = d.ResolutionY;
    const int dd = (256 - n) / 2;
    GrowingVolume<std::uint16_t> w(size_t(256) * 256 * 256, 0);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            const int z = j - dd;
            if (z < 0 || z >= n)
                continue;
            for (int k = 0; k < 256; ++k)
                w[(size_t(i) * 256 + j) * 256 + k] = d.V16Data[(size_t(z) * ry + k) * rx + i];
        }
    d.V16Data.swap(w);
    d.DimZ = d.ResolutionX = d.ResolutionY = 256;
    d.VMRData.assign(size_t(256) * 256 * 256, 0);
    d.CrossX = d.CrossY = d.CrossZ = 128.0f;
}

// The stacked 16-bit volume turned from the pair's stored axes by `order`.
void orientAnalyzeVolume(CerebrixZnDoc& d, const AnalyzeAxisOrder& order)
{
    const std::array<int, 3> dims{d.ResolutionX, d.ResolutionY, d.DimZ};
    const std::array<int, 3> n = reorderedDims(dims, order);
    GrowingVolume<std::uint16_t> turned(d.V16Data.size());
    reorderVoxels(d.V16Data.data(), turned.data(), dims, 2, order);
    d.V16Data.swap(turned);
    d.ResolutionX = n[0];
    d.ResolutionY = n[1];
    d.DimZ = n[2];
}

// The project's file name and kind, and the size of the images to read.
void nameAnatomicalProject(CerebrixZnDoc& d)
{
    d.posCoordinateSystem = isSourceFormat(d, "SIEMENS") ? 2 : 1;
    if (d.createProjectFile.isEmpty())
        d.FileName = combinePathAndFileName(d.createTargetFolder, QStringLiteral("untitled.vmr"));
    else if (getFileNameFromFullFileName(d.createProjectFile).isEmpty())
        d.FileName = combinePathAndFileName(d.createTargetFolder, d.createProjectFile);
    else
        d.FileName = d.createProjectFile;
    d.TypeExtension = DocumentKind::VMR;
    d.DocumentName = getFileNameFromFullFileName(d.FileName);
    d.ResolutionX = d.createImageColumns;
    d.ResolutionY = d.createImageRows;
}

// Settings the run changes while it reads the slices, as they were once it ends.
struct AnatomicalRunSettings {
    CerebrixZnDoc& doc;
    bool highBitToZero = doc.setHighBitToZero;
    bool invertAnalyze = doc.createInvertAnalyze;
    ~AnatomicalRunSettings()
    {
        doc.setHighBitToZero = highBitToZero;
        doc.createInvertAnalyze = invertAnalyze;
    }
};

// What the representative image tells the run before the slices are read.
struct AnatomicalSeries {
    SeriesImage rep;
    bool directCopy = false;   // BMP and PNG: the values lie in 0..255 already
    bool user32 = false;       // 32-bit user data, on a common range
    std::optional<AnalyzePairPlace> analyzePlace;
    SavedStatistics repStats;
};

// The common range of 32-bit user data.
void userFormatRange(CerebrixZnDoc& d, CreationRun& run, const SeriesImage& rep, int n)
{
    const bool isFloat = run.uff.uffDataType == UffPixelType::Float32;
    d.foreignIntMin = 0;
    d.foreignFloatMin = 0.0f;
    const int rows = d.createImageRows, cols = d.createImageColumns;
    if (run.uff.uffMultiImage == 0) {
        d.foreignFloatMax = 0.0f;
        d.foreignIntMax = 0;
        qint32 intMax = 0;
        for (int s = 0; s < n; ++s) {
            const QString file = anatomicalSeriesImage(d, run, s).load.file;
            if (isFloat)
                d.foreignFloatMax = std::max(d.foreignFloatMax, d.getMaxFloatValue(file, 1, rows, cols,
                                                                                   run.uff.uffFileHeaderBytes, 0,
                                                                                   run.uff.uffBigEndian));
            else
                intMax = std::max(intMax, d.getMaxIntValue(file, 1, rows, cols, run.uff.uffFileHeaderBytes, 0,
                                                           run.uff.uffBigEndian));
        }
        if (!isFloat)
            d.foreignIntMax = quint32(intMax);
    } else if (run.uff.uffImageOrder == 1 || run.uff.uffImageOrder == 2) {
        if (isFloat)
            d.foreignFloatMax = d.getMaxFloatValue(rep.load.file, n, rows, cols, run.uff.uffFileHeaderBytes,
                                                   run.uff.uffImageHeaderBytes, run.uff.uffBigEndian);
        else
            d.foreignIntMax = quint32(d.getMaxIntValue(rep.load.file, n, rows, cols, run.uff.uffFileHeaderBytes,
                                                       run.uff.uffImageHeaderBytes, run.uff.uffBigEndian));
    }
    d.foreignRangeFromData = false;
}

// The representative image (slice N / 3, no positions taken) read, the
// series' one scale planned, and the format's own settings for the slices
// made; false, with the reason in `why`, when the series cannot be read.
bool prepareAnatomicalSeries(CerebrixZnDoc& d, CreationRun& run, int n, AnatomicalSeries& series, QString& why)
{
    series.directCopy = isSourceFormat(d, "BMP") || isSourceFormat(d, "PNG");
    if (isSourceFormat(d, "TIFF")) {
        why = QStringLiteral("Unknown file extension");
        return false;
    }
    series.rep = anatomicalSeriesImage(d, run, -1);
    const SeriesImage& rep = series.rep;
    if (!rep.ok) {
        why = rep.why;
        return false;
    }
    // Every slice on the series' one scale, the representative one too.
    if (!series.directCopy) {
        std::vector<ImageLoad> images;
        for (int s = 0; s < n; ++s)
            if (const SeriesImage im = anatomicalSeriesImage(d, run, s); im.ok)
                images.push_back(im.load);
        if (!run.loader->planSeriesScale(images, run.dicomHeadRescales, why))
            return false;
    }
    d.scanPosReadMode = 0;
    if (isSourceFormat(d, "DICOM") && d.createDicomLayout == 2) {
        d.multiDicomInfo.IsYokogawa = 1;
        if (!parseMultiSliceDicomFile(rep.load.file, &d.dicomHeader, &d.multiDicomInfo)) {
            why.clear();
            return false;
        }
    }
    if (isSourceFormat(d, "ANALYZE") && !d.createAnalyzeSliceFiles && d.createBytesPerPixel == 4) {
        d.foreignFloatMax = d.getMaxFloatValue(rep.load.file, n, d.createImageRows, d.createImageColumns, 0, 0,
                                               d.createBigEndian);
        d.foreignFloatMin = 0.0f;
        d.foreignRangeFromData = false;
        logInfoLine(QStringLiteral("Conversion of 4 byte float to VMR - only positive values are used!"));
    }
    // Signed 16-bit ANALYZE data (the short of other packages): negatives
    // become 0 as they are read, as the DICOM loader clears them, instead of
    // 65536 + v in the unsigned volume. Unsigned 16-bit data keep every value.
    if (isSourceFormat(d, "ANALYZE") && d.createBytesPerPixel == 2 && !analyzeUnsigned16(rep.load.file))
        d.setHighBitToZero = true;
    // A one-file pair is placed by its orientation file, its NIfTI form or
    // its header's axes: the images are stacked as stored and turned into
    // the program's axes (or the grid the program's export took them from).
    if (isSourceFormat(d, "ANALYZE") && !d.createAnalyzeSliceFiles) {
        AnalyzePairPlace place;
        if (!placeAnalyzeSource(rep.load.file, d.createInvertAnalyze, place, why))
            return false;
        if (analyzePlacementApplies(place))
            series.analyzePlace = place;
    }
    if (series.analyzePlace)
        d.createInvertAnalyze = false;
    if (!loadSlice(d, run, rep, why))
        return false;
    series.repStats = statisticsOf(d);
    series.user32 = run.isUserFormat && !run.uff.uffIsDicom &&
                    (run.uff.uffDataType == UffPixelType::Int32 || run.uff.uffDataType == UffPixelType::Float32);
    if (series.user32)
        userFormatRange(d, run, rep, n);
    return true;
}

// The slices read into the 16-bit volume; the central box counted where the
// inner DICOM slices are loaded on the run's workers. False when the run
// ends (its message shown).
bool stackAnatomicalSlices(CerebrixZnDoc& d, CreationRun& run, int n, const SavedStatistics& repStats,
                           std::optional<CentralValueCounts>& central, int& columns, int& rows, size_t& voxels,
                           QString& lastFile)
{
    QString why;
    const bool innerOnWorkers = isSourceFormat(d, "DICOM") && d.createDicomLayout != 2 && n > 2
                                && dynamic_cast<DocumentImageLoader*>(run.loader) != nullptr;
    // The volume grows slice by slice; whatever ends the run, it has its whole size.
    struct WholeVolume {
        GrowingVolume<std::uint16_t>& v16;
        const size_t& voxels;
        ~WholeVolume()
        {
            if (v16.capacity() >= voxels)
                growZeroed(v16, voxels);
        }
    } wholeVolume{d.V16Data, voxels};
    for (int s = 0; s < n; ++s) {
        if (s == 1 && central) {
            if (!loadInnerDicomSlices(d, run, n, *central))
                return false;
            s = n - 1;
        }
        if (!run.progressStep(creationProgressValue(s, n)))
            return failCreationRun(run, QString());
        const SeriesImage im = anatomicalSeriesImage(d, run, s);
        if (!im.ok)
            return failCreationRun(run, im.why);
        d.scanPosReadMode = im.load.headerStage;
        if (im.load.headerStage == 1)
            d.scanPosInfoRead = false;
        if (!loadSlice(d, run, im, why))
            return failCreationRun(run, why);
        restoreStatistics(d, repStats);
        if (s == 0) {
            columns = d.ResolutionX;
            rows = d.ResolutionY;
            voxels = size_t(columns) * size_t(rows) * size_t(n);
            reserveLargeBuffer(d.V16Data, voxels);
            d.V16Data.clear();
            // The 8-bit volume is made from the 16-bit one at the end.
            d.VMRData.clear();
            reserveLargeBuffer(d.VMRData, voxels);
            if (innerOnWorkers && d.dicomHeader.Columns == columns && d.dicomHeader.Rows == rows)
                central.emplace(columns, rows, n);
        }
        const QString mismatch = imageSizeMismatch(d, im.load.file, columns, rows, "the first slice");
        if (!mismatch.isEmpty())
            return failCreationRun(run, mismatch);
        const bool reversed = (isSourceFormat(d, "ANALYZE") && d.createInvertAnalyze)
                              || ((isSourceFormat(d, "GE_I") || isSourceFormat(d, "GE_MR")) && d.geFirstSliceRASLetter == 'L');
        const int z = reversed ? n - 1 - s : s;
        const size_t sliceValues = size_t(columns) * size_t(rows);
        growVolume(d.V16Data, size_t(z + 1) * sliceValues);
        std::copy(d.ImportBuffer.begin(), d.ImportBuffer.end(), d.V16Data.begin() + std::ptrdiff_t(z * sliceValues));
        if (central)
            central->countSlice(d.V16Data.data() + size_t(z) * sliceValues, z);
        lastFile = im.load.file;
        run.noteSource(im.load.file);
    }
    return true;
}

// The scanner position of the stack (its slice position file and the
// position record) and the voxel size from the headers.
void placeAnatomicalVolume(CerebrixZnDoc& d, CreationRun& run, int n, StagedFiles& out,
                           const std::optional<AnalyzePairPlace>& analyzePlace, const AnalyzeAxisOrder& analyzeOrder,
                           const QString& lastFile)
{
    QString why;
    d.AnatomicalPosition.PosInfosVerified = 0;
    d.AnatomicalPosition.CoordinateSystem = 0;
    if (isSourceFormat(d, "PHILIPS_REC")) {
        philipshdr par;
        initPhilipsHeader(&par);
        if (readPhilipsHeader(philipsParFile(run.sourcePath(d.createFirstSourceFile)), &par))
            applyPhilipsGeometry(d, par);
    }

    if (d.scanPosInfoRead) {
        completeDocumentSlicePositions(d, n, false);
        SlicePositionValues v = documentPositionValues(d, d.ScanPositionParams[scanpos::headerSliceThickness],
                                                       d.ScanPositionParams[scanpos::headerGapThickness]);
        v.nrOfSlices = d.DimZ;   // a pair's slices after its turn
        const QString pos = d.createProjectFile.isEmpty()
                                ? combinePathAndFileName(d.createTargetFolder, QStringLiteral("untitled_VMR.pos"))
                                : removeExtension(d.createProjectFile) + QStringLiteral("_VMR.pos");
        const QString posPath = QFileInfo(pos).isAbsolute() ? pos : QDir(d.createTargetFolder).filePath(pos);
        if (!out.add(posPath, slicePositionFileText(v, true), why))
            showInfoMessageBox(QStringLiteral("Unable to write .POS file for saving slice position parameters!"));
        d.scanPosInfoRead = false;
        d.AnatomicalPosition = positionBlockFrom(v);
    }
    d.PositionHeaderSource = d.posCoordinateSystem;

    // Sizes of a pair placed by a matrix are that matrix's (set with its place).
    const bool sizesPlaced = analyzePlace && analyzePlace->by != AnalyzePlacedBy::HeaderAxes;
    if (isSourceFormat(d, "ANALYZE") && !lastFile.isEmpty() && !sizesPlaced) {
        applyAnalyzeVoxelSize(d, lastFile);
        if (analyzePlace) {
            const float sizes[3] = {d.InplaneResolutionX, d.InplaneResolutionY, d.SliceThickness};
            d.InplaneResolutionX = sizes[analyzeOrder.from[0]];
            d.InplaneResolutionY = sizes[analyzeOrder.from[1]];
            d.SliceThickness = sizes[analyzeOrder.from[2]];
        }
    }
    if (d.SliceGap == kSliceGapFromPositions)
        d.SliceGap = 0.0f;
    // A voxel size of 0 is never stored: such a series keeps the default size, unverified.
    d.VoxelResolutionVerified = d.InplaneResolutionX > 0 && d.InplaneResolutionY > 0 && d.SliceThickness > 0
                                && d.SliceThickness + d.SliceGap > 0;
    d.VoxelResolutionInTALmm = false;
    if (d.VoxelResolutionVerified) {
        d.VoxelSizeX = d.InplaneResolutionX;
        d.VoxelSizeY = d.InplaneResolutionY;
        d.VoxelSizeZ = d.SliceThickness + d.SliceGap;
    }
}

}  // namespace

bool createAnatomicalProject(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out)
{
    const int n = d.createNrOfSlices;
    nameAnatomicalProject(d);
    QString why;
    if (!checkAnatomicalSeriesFiles(d, run, why))
        return failCreationRun(run, why);
    const AnatomicalRunSettings restored{d};
    AnatomicalSeries series;
    if (!prepareAnatomicalSeries(d, run, n, series, why))
        return failCreationRun(run, why);

    int columns = -1, rows = -1;
    size_t voxels = 0;
    QString lastFile;
    // The inner slices' path: the central box counted as the slices land.
    std::optional<CentralValueCounts> central;
    if (!stackAnatomicalSlices(d, run, n, series.repStats, central, columns, rows, voxels, lastFile))
        return false;

    if (series.user32 && run.uff.uffDataType == UffPixelType::Int32)
        d.foreignRangeFromData = true;
    d.DimZ = n;
    AnalyzeAxisOrder analyzeOrder;
    if (series.analyzePlace) {
        const std::array<int, 3> stored{d.ResolutionX, d.ResolutionY, d.DimZ};
        analyzeOrder = anatomicalAnalyzeOrder(*series.analyzePlace);
        orientAnalyzeVolume(d, analyzeOrder);
        applyAnalyzePlacement(d, *series.analyzePlace,
                              reorderedAffine(series.analyzePlace->affine, stored, analyzeOrder),
                              {d.ResolutionX, d.ResolutionY, d.DimZ});
    }
    d.LayoutNRows = d.LayoutNColumns = 2;
    d.CrossX = float(d.ResolutionX / 2);
    d.CrossY = float(d.ResolutionY / 2);
    d.CrossZ = float(d.DimZ / 2);
    d.translationX = d.translationY = d.translationZ = 0.0f;
    d.rotationX = d.rotationY = d.rotationZ = 0.0f;
    d.scaleX = d.scaleY = d.scaleZ = 256.0f;
    if (isSourceFormat(d, "ANALYZE") && d.createInvertAnalyze) {
        if (d.ResolutionX != 256 || d.ResolutionY != 256 || n > 256)
            return failCreationRun(run, QStringLiteral("ERROR: ANALYZE axes can only be adjusted for at most 256 slices of "
                                            "256 x 256 pixels (these are %1 x %2, %3 slices).")
                                 .arg(d.ResolutionX)
                                 .arg(d.ResolutionY)
                                 .arg(n));
        adjustAnalyzeAxes(d, n);
    }
    QDir::setCurrent(d.createTargetFolder);
    d.ProjectFolder = addPathSlash(d.createTargetFolder);
    d.VMRVersion = 2;
    placeAnatomicalVolume(d, run, n, out, series.analyzePlace, analyzeOrder, lastFile);

    d.OffsetX = d.OffsetY = d.OffsetZ = 0;
    d.FramingCubeDim = std::max({d.ResolutionX, d.ResolutionY, d.DimZ});
    // The central box as the slices' load counted it, where the volume is the one stacked.
    if (central && d.ResolutionX == columns && d.ResolutionY == rows && d.DimZ == n && d.V16Data.size() == voxels) {
        const V16Statistics st = centralV16StatisticsOfCounts(central->totals(), columns, rows, n);
        d.v16Min = st.min;
        d.v16Max = st.max;
        d.v16Median = st.centre;
    } else {
        d.computeV16MinMaxMedian();
    }
    d.V16MinIntensity = d.v16Min;
    d.V16MedianIntensity = d.v16Median;
    d.V16MaxIntensity = d.v16Max;
    d.convert16To8Bit(g_DefaultContrast, g_DefaultBrightness, true, true, series.directCopy);

    if (!out.commitAll(why))
        return failCreationRun(run, why);
    d.createSourceFormat.clear();
    markCreatedProject(d, run, d.DocumentName);
    // The 16-bit volume exists only in memory: Save writes it beside the VMR.
    d.V16Modified = !d.V16Data.empty();
    emit d.documentChanged();
    return true;
}
