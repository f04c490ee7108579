// The functional and diffusion branch of project creation: slice after slice,
// every volume's image of that slice into the slice data files, then the
// positions, the gradient table and the document's header values.

#include "import/creation/project_creation.h"

#include "foundation/regular_file.h"

#include "diffusion/grb_file.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/large_buffers.h"
#include "foundation/path_helpers.h"
#include "import/creation/analyze_pair_import.h"
#include "import/creation/background_writer.h"
#include "import/creation/series_files.h"
#include "import/creation/slice_positions.h"
#include "import/creation/staged_files.h"
#include "import/headers/analyze_export.h"
#include "import/headers/dicom_header.h"
#include "import/headers/philips_par.h"
#include "import/headers/scanner_file.h"
#include "import/loaders/scanner_image.h"
#include "import/loaders/scanner_loaders.h"
#include "preprocessing/worker_pool.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QIODevice>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <new>
#include <atomic>
#include <memory>
#include <mutex>
#include <cmath>
#include <thread>

std::size_t g_MosaicCutAheadBytes = std::size_t(64) << 20;

namespace {

void writeInt16(QIODevice& out, int value)
{
    char b[2];
    qToLittleEndian(qint16(value), b);
    out.write(b, 2);
}

// The loaded image as little-endian int16 values.
bool writeImage(QIODevice& out, const std::vector<std::uint16_t>& image)
{
    return writeLittleEndianValues(out, image.data(), image.size());
}

// The first volume's slice images from stcVolume (volume 0 of every slice),
// as the document makes them from the slice data files.
void makeFirstVolumeImages(CerebrixZnDoc& d, int slices)
{
    d.NrOfSlices = slices;
    d.SlicePixmaps.clear();
    d.SlicePixmaps.resize(size_t(slices));
    int low = 0;
    int high = 0;
    d.getMinMaxOfSTCVolume(low, high, slices, d.ResolutionY, d.ResolutionX, nullptr);
    d.convertPreparedSTCVolumeToAMR(low, high, false, 0);
}

QString sliceFileName(const CerebrixZnDoc& d, int sliceNumber)
{
    return combinePathAndFileName(d.createTargetFolder, d.createDataPrefix + QStringLiteral("%1.%2")
                                                                                .arg(sliceNumber)
                                                                                .arg(d.createDataExtension));
}

QString singleFileName(const CerebrixZnDoc& d)
{
    return combinePathAndFileName(d.createTargetFolder,
                                  QStringLiteral("%1.%2").arg(d.createDataPrefix, d.createDataExtension));
}

// Puts the run's loader on the one scale of the series' N x V images (volume
// after volume of each slice); false with the message when none holds them all.
template <typename ImageOf>
bool planSeriesScale(const CerebrixZnDoc& d, CreationRun& run, int N, int V, const ImageOf& imageOf, QString& why)
{
    std::vector<ImageLoad> images;
    images.reserve(size_t(std::max(N, 0)) * size_t(std::max(V, 0)));
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < V; ++j)
            if (const SeriesImage im = imageOf(d, run, i, j); im.ok)
                images.push_back(im.load);
    return run.loader->planSeriesScale(images, run.dicomHeadRescales, why);
}

// The plain series: slices outside, volumes inside.
bool readSliceSeries(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out, QIODevice* single)
{
    const int N = d.createNrOfSlices;
    const int V = d.createNrOfVolumes;
    const bool format1 = d.DataStorageFormat <= 1;
    int columns = -1, rows = -1;   // of the first image: every image must match
    if (QString why; !planSeriesScale(d, run, N, V, functionalSeriesImage, why))
        return failCreationRun(run, why);
    for (int i = 0; i < N; ++i) {
        if (!run.progressStep(creationProgressValue(i, N)))
            return failCreationRun(run, QString());
        QIODevice* file = single;
        QString why;
        if (format1) {
            const bool reversed = isSourceFormat(d, "ANALYZE") && d.createInvertAnalyze;
            file = out.begin(sliceFileName(d, reversed ? N - i : i + 1), why);
            if (!file)
                return failCreationRun(run, QStringLiteral("ERROR: Can not write in target folder !"));
        }
        for (int j = 0; j < V; ++j) {
            if (run.showProgress)
                processPendingEvents();
            const SeriesImage im = functionalSeriesImage(d, run, i, j);
            if (!im.ok)
                return failCreationRun(run, im.why);
            // The image after this one may be loaded while this one is.
            if (j + 1 < V || i + 1 < N) {
                const SeriesImage next = functionalSeriesImage(d, run, j + 1 < V ? i : i + 1, j + 1 < V ? j + 1 : 0);
                if (next.ok)
                    run.loader->expectNext(next.load);
            }
            d.scanPosReadMode = im.load.headerStage;
            if (im.load.headerStage == 1)
                d.scanPosInfoRead = false;
            if (!run.loader->load(d, im.load))
                return failCreationRun(run, QString());
            const QString mismatch = imageSizeMismatch(d, im.load.file, columns, rows, "the series");
            if (!mismatch.isEmpty())
                return failCreationRun(run, mismatch);
            if (j == 0 && format1) {
                writeInt16(*file, d.ResolutionY);
                writeInt16(*file, d.ResolutionX);
            }
            if (!writeImage(*file, d.ImportBuffer))
                return failCreationRun(run, QStringLiteral("ERROR: Can not write in target folder !"));
            run.noteSource(im.load.file);
        }
        if (format1 && !out.finish(why))
            return failCreationRun(run, why);
    }
    return true;
}

// A DICOM mosaic series of one volume per file with the document's own
// loaders: every file is mapped and its pixel data found once, on the worker
// threads; the tiles are cut (a copy per tile row) on the worker threads too.
// A single data file is written on a thread of its own while the next tiles
// are cut and, after the last, while the last tile, the positions and the
// first volume's slice images are taken from the files in memory. The
// document ends as the tile-by-tile run leaves it: the last tile in
// ImportBuffer with its statistics.
bool readPreloadedMosaicSeries(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out, QIODevice* single,
                               const MosaicLayout& m)
{
    const int N = d.createNrOfSlices;
    const int V = d.createNrOfVolumes;
    const int rows = d.mosaicSliceRows, columns = d.mosaicSliceColumns;
    const size_t tileValues = size_t(rows) * size_t(columns);
    std::vector<QString> files(static_cast<size_t>(V));
    for (int j = 0; j < V; ++j) {
        const SeriesImage im = mosaicSeriesImage(d, run, m, 0, j);
        if (!im.ok)
            return failCreationRun(run, im.why);
        files[size_t(j)] = im.load.file;
    }
    // Files are mapped, not copied: the header, the protocol and the tiles are
    // read straight from the file cache.
    struct Source {
        std::unique_ptr<QFile> file;
        QByteArray bytes;   // over the mapped file, or holding the file when it can not be mapped
        MosaicPixels pixels;
        QString why;
    };
    std::vector<Source> sources(static_cast<size_t>(V));
    forEachIndexOnWorkers(run.threads, V, [&](int j) {
        Source& src = sources[size_t(j)];
        const QString& name = files[size_t(j)];
        src.file = std::make_unique<QFile>(name);
        QFile& f = *src.file;
        QString why;
        if (!openRegularFile(f, why, kMaxScannerFileSize)) {
            src.why = withOpenReason(QStringLiteral("Can not open DICOM file: \"%1\" !").arg(name), name, why);
            return;
        }
        const qint64 size = f.size();
        if (uchar* mapped = size > 0 ? f.map(0, size) : nullptr) {
            src.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
        } else {
            try {
                src.bytes.resize(size);
            } catch (const std::bad_alloc&) {
                src.why = QStringLiteral("ERROR: Could not allocate memory to read DICOM file:%1 !").arg(name);
                return;
            }
            if (f.read(src.bytes.data(), size) != size) {
                src.why = QStringLiteral("Can not open DICOM file: \"%1\" !").arg(name);
                return;
            }
        }
        ImportReport report;
        if (!locateMosaicPixels(src.bytes, name, d.createBigEndian, src.pixels, report))
            src.why = report.text;
    });

    // The series' header and geometry, from its first file.
    d.scanPosInfoRead = false;
    d.scanPosReadMode = 2;
    if (d.dicomHeader.Columns == -1) {
        const bool read = sources[0].bytes.isEmpty()
                              ? d.setScanPositionParamsFromMosaicDicomHeader(files[0], rows, columns)
                              : applyMosaicDicomHeader(d, sources[0].bytes, files[0], rows, columns);
        if (!read)
            return failCreationRun(run, QString());
        d.scanPosInfoRead = true;
    }
    d.scanPosReadMode = 0;
    const int W = d.dicomHeader.Columns;
    const int bits = d.dicomHeader.BitsAllocated;
    if (bits != 8 && bits != 12 && bits != 16)
        return failCreationRun(run, QStringLiteral("ERROR: Unable to decode the used packing scheme:\n bit depth "
                                                   "%1\n byte swapping: %2\n(\"%3\")")
                                        .arg(bits)
                                        .arg(d.createBigEndian ? 1 : 0)
                                        .arg(files[0]));

    // The tile farthest into the pixel data must be in every file.
    const MosaicTileRequest lastTile{rows, columns, m.volumesPerSide, 0, (N - 1) % std::max(1, m.tilesPerMosaic)};
    for (size_t j = 0; j < sources.size(); ++j) {
        const Source& src = sources[j];
        if (!src.why.isEmpty())
            return failCreationRun(run, src.why);
        if (!mosaicTileInData(src.bytes, src.pixels, W, bits, lastTile))
            return failCreationRun(run, mosaicTileMissingMessage(files[j], lastTile));
    }
    if (sources[0].pixels.fromSyntax && sources[0].pixels.bigEndian != d.createBigEndian)
        appendLogLine(QStringLiteral("// INFO: The mosaic files are stored %1 as their transfer syntax says; the %2 "
                                     "byte order setting is not used.")
                          .arg(sources[0].pixels.bigEndian ? QStringLiteral("big-endian") : QStringLiteral("little-endian"),
                               d.createBigEndian ? QStringLiteral("big-endian") : QStringLiteral("little-endian")));

    // Every file is put on the series' one scale (a series of one scale
    // keeps its stored values); the first value that does not fit ends the run.
    std::vector<PixelScale> scales;
    for (const Source& src : sources)
        scales.push_back(src.pixels.scale);
    PixelScale series;
    if (QString why; !seriesPixelScale(scales, StoredValues::Unsigned, series, why))
        return failCreationRun(run, why);
    static_cast<DocumentImageLoader*>(run.loader)->setSeriesScale(series);
    std::mutex scaleLock;
    QString scaleWhy;
    // Tile k of the data is volume k % V of slice k / V; each is cut with a
    // copy per tile row.
    const int K = d.createNrOfSkippedVolumes;
    const auto cutTile = [&](int k, std::uint16_t* values) {
        const int i = k / V, j = k % V;
        const Source& src = sources[size_t(j)];
        const MosaicTileRequest rq{rows, columns, m.volumesPerSide, (K + j) % m.volumesPerFile, i % m.tilesPerMosaic};
        if (!cutMosaicTile(src.bytes, src.pixels, W, bits, rq, values))
            return false;
        QString why;
        if (src.pixels.scale == series ||
            putOnScale(values, tileValues, src.pixels.scale, series, StoredValues::Unsigned, files[size_t(j)], why))
            return true;
        const std::lock_guard<std::mutex> hold(scaleLock);
        if (scaleWhy.isEmpty())
            scaleWhy = why;
        return false;
    };
    // The message of a tile that was not cut.
    const auto cutFailure = [&] {
        const std::lock_guard<std::mutex> hold(scaleLock);
        return scaleWhy.isEmpty() ? mosaicTileMissingMessage(files[0], lastTile) : scaleWhy;
    };
    const int tiles = N * V;
    const size_t sliceValues = tileValues * size_t(V);
    const size_t sliceBytes = sliceValues * sizeof(std::uint16_t);
    const QString writeFailed = QStringLiteral("ERROR: Can not write in target folder !");
    std::unique_ptr<BackgroundWriter> writer;
    if (single) {
        // One data file: chunks of about 1 MB are cut into a ring (of 64 MB)
        // and written in order on a thread of their own meanwhile; one worker
        // is left for that thread.
        out.reserve(qint64(sliceBytes) * N);
        const int chunkTiles = int(std::clamp<size_t>((size_t(1) << 20) / (tileValues * 2), 1, size_t(tiles)));
        const int chunks = (tiles + chunkTiles - 1) / chunkTiles;
        const size_t chunkValues = size_t(chunkTiles) * tileValues;
        const int rooms = std::min(chunks, std::max(2, int(g_MosaicCutAheadBytes / (chunkValues * 2))));
        writer = std::make_unique<BackgroundWriter>(*single, chunkValues, rooms);
        // Tiles are taken in order by every worker, so the chunks fill in
        // order; the worker that cuts a chunk's last tile hands it over.
        // Progress and cancelling stay on this thread, which cuts tiles too.
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> cut{true}, cancelled{false};
        const std::unique_ptr<std::atomic<int>[]> left(new std::atomic<int>[size_t(chunks)]);
        for (int c = 0; c < chunks; ++c)
            left[size_t(c)] = std::min(chunkTiles, tiles - c * chunkTiles);
        forEachIndexOnWorkers(std::max(1, run.threads - 1), tiles, [&](int k) {
            const int c = k / chunkTiles;
            std::uint16_t* room = writer->room(c);
            if (cut && !cancelled && !cutTile(k, room + size_t(k - c * chunkTiles) * tileValues))
                cut = false;
            // Every chunk is handed over, cut or not, so no worker waits for ever.
            if (--left[size_t(c)] == 0) {
                const size_t count = size_t(std::min(chunkTiles, tiles - c * chunkTiles));
                writer->ready(c, cut && !cancelled ? count * tileValues : 0);
            }
            if (g_StopComputations
                || (std::this_thread::get_id() == caller && (k + 1) % V == 0
                    && !run.progressStep(creationProgressValue(k / V, N))))
                cancelled = true;
        });
        if (cancelled)
            return failCreationRun(run, QString());
        if (!cut)
            return failCreationRun(run, cutFailure());
    } else {
        // A file per slice: runs of slices of at most 32 MB, cut then written.
        const int runLength = int(std::clamp<size_t>((size_t(32) << 20) / std::max<size_t>(sliceBytes, 1), 1,
                                                     size_t(std::max(N, 1))));
        const std::unique_ptr<std::uint16_t[]> runValues(new std::uint16_t[size_t(runLength) * sliceValues]);
        adviseLargePages(runValues.get(), size_t(runLength) * sliceBytes);
        for (int first = 0; first < N; first += runLength) {
            const int count = std::min(runLength, N - first);
            std::atomic<bool> cut{true};
            forEachIndexOnWorkers(run.threads, count * V, [&](int t) {
                if (!cutTile(first * V + t, runValues.get() + size_t(t) * tileValues))
                    cut = false;
            });
            if (!cut)
                return failCreationRun(run, cutFailure());
            for (int i = first; i < first + count; ++i) {
                if (!run.progressStep(creationProgressValue(i, N)))
                    return failCreationRun(run, QString());
                QString why;
                QIODevice* file = out.begin(sliceFileName(d, i + 1), why);
                if (!file)
                    return failCreationRun(run, writeFailed);
                out.reserve(4 + qint64(sliceBytes));
                writeInt16(*file, rows);
                writeInt16(*file, columns);
                if (!writeLittleEndianValues(*file, runValues.get() + size_t(i - first) * sliceValues, sliceValues))
                    return failCreationRun(run, writeFailed);
                if (!out.finish(why))
                    return failCreationRun(run, why);
            }
        }
    }

    // While the data are written: the last tile through the document's
    // loader, as the tile-by-tile run ends.
    std::vector<QByteArray> preloaded(static_cast<size_t>(V));
    for (int j = 0; j < V; ++j)
        preloaded[size_t(j)] = sources[size_t(j)].bytes;
    SeriesImage last = mosaicSeriesImage(d, run, m, N - 1, V - 1);
    last.load.preloaded = &preloaded;
    if (!last.ok || !run.loader->load(d, last.load))
        return failCreationRun(run, last.why);
    preloaded.clear();   // before the files it points into are unmapped
    // The slice positions from the protocol of the list's first file (the
    // series' first file unless volumes are skipped).
    const QString protocolFile = run.sourcePath(run.sourceFileList.value(run.firstFileIndex));
    if (protocolFile == files[0])
        applyMosaicProtocolPositions(d, sources[0].bytes);
    else
        d.readMosaicSiemensDicomPosInfo(protocolFile);
    // The first volume's slice images, from the files in memory: square tiles
    // are written as they are, so these are the images of the slice data.
    if (rows == columns) {
        d.stcVolume.clear();
        d.stcVolume.resize(size_t(N) * tileValues);
        for (int i = 0; i < N; ++i) {
            const MosaicTileRequest rq{rows, columns, m.volumesPerSide, K % m.volumesPerFile, i % m.tilesPerMosaic};
            if (!cutMosaicTile(sources[0].bytes, sources[0].pixels, W, bits, rq,
                               reinterpret_cast<std::uint16_t*>(d.stcVolume.data()) + size_t(i) * tileValues))
                return failCreationRun(run, mosaicTileMissingMessage(files[0], lastTile));
        }
        makeFirstVolumeImages(d, N);
        run.firstVolumeImagesMade = true;
    }
    // Every tile is cut: the files are unmapped while the rest is written.
    sources.clear();
    if (writer && !writer->finish())
        return failCreationRun(run, writeFailed);
    return true;
}

// Mosaic series: every slice image is a tile of a mosaic file; DICOM files
// of one volume each are read into memory once.
bool readMosaicSeries(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out, QIODevice* single)
{
    const int N = d.createNrOfSlices;
    const int V = d.createNrOfVolumes;
    const bool format1 = d.DataStorageFormat <= 1;
    const MosaicLayout m = mosaicLayout(d, run);
    QString why;
    if (!checkMosaicSeries(d, run, m, why))
        return failCreationRun(run, why);
    d.mosaicSliceColumns = d.ResolutionX = d.createSliceColumns;
    d.mosaicSliceRows = d.ResolutionY = d.createSliceRows;
    if (m.preload && dynamic_cast<DocumentImageLoader*>(run.loader))
        return readPreloadedMosaicSeries(d, run, out, single, m);
    const auto tile = [&m](const ProjectCreationSettings& s, const CreationRun& r, int i, int j) {
        return mosaicSeriesImage(s, r, m, i, j);
    };
    if (!planSeriesScale(d, run, N, V, tile, why))
        return failCreationRun(run, why);
    std::vector<QByteArray> preloaded;
    if (m.preload) {
        preloaded.resize(size_t(V));
        for (int j = 0; j < V; ++j) {
            const QString file = mosaicSeriesImage(d, run, m, 0, j).load.file;
            ImportReport report;
            if (!readWholeDicomFile(file, preloaded[size_t(j)], report))
                return failCreationRun(run, report.text);
        }
    }
    for (int i = 0; i < N; ++i) {
        if (!run.progressStep(creationProgressValue(i, N)))
            return failCreationRun(run, QString());
        QIODevice* file = single;
        if (format1) {
            file = out.begin(sliceFileName(d, i + 1), why);
            if (!file)
                return failCreationRun(run, QStringLiteral("ERROR: Can not write in target folder !"));
        }
        for (int j = 0; j < V; ++j) {
            if (run.showProgress)
                processPendingEvents();
            SeriesImage im = mosaicSeriesImage(d, run, m, i, j);
            if (!im.ok)
                return failCreationRun(run, im.why);
            if (j == 0 && i == 0) {
                d.scanPosInfoRead = false;
                d.scanPosReadMode = 2;   // the whole geometry comes with the first tile
            } else {
                d.scanPosReadMode = 0;
            }
            if (m.preload) {
                im.load.preloaded = &preloaded;
                if (d.dicomHeader.Columns == -1) {
                    if (!d.setScanPositionParamsFromMosaicDicomHeader(im.load.file, d.mosaicSliceRows,
                                                                      d.mosaicSliceColumns))
                        return failCreationRun(run, QString());
                    d.scanPosInfoRead = true;
                }
            }
            if (!run.loader->load(d, im.load))
                return failCreationRun(run, QString());
            if (d.ResolutionX != d.createSliceColumns || d.ResolutionY != d.createSliceRows
                || qint64(d.ImportBuffer.size()) != qint64(d.ResolutionX) * d.ResolutionY)
                return failCreationRun(run, QStringLiteral("ERROR: Tile of \"%1\" has %2 x %3 pixels, the series %4 x %5.")
                                     .arg(im.load.file)
                                     .arg(d.ResolutionX)
                                     .arg(d.ResolutionY)
                                     .arg(d.createSliceColumns)
                                     .arg(d.createSliceRows));
            if (j == 0 && format1) {
                writeInt16(*file, d.ResolutionY);
                writeInt16(*file, d.ResolutionX);
            }
            if (!writeImage(*file, d.ImportBuffer))
                return failCreationRun(run, QStringLiteral("ERROR: Can not write in target folder !"));
        }
        if (format1 && !out.finish(why))
            return failCreationRun(run, why);
    }
    if (m.preload) {
        preloaded.clear();
        d.readMosaicSiemensDicomPosInfo(run.sourcePath(run.sourceFileList.value(run.firstFileIndex)));
    }
    return true;
}

void infoMessage(const QString& text)
{
    setStatusBarString(QStringLiteral("INFO: ") + text);
    logInfoLine(text);
}

float roundHalfUp(float value)
{
    return std::floor(value + 0.5f);
}

// Diffusion description and ".grb" from the PAR gradient table; volume j
// takes row K + j, the skipped volumes' rows are left out.
bool applyGradientTable(CerebrixZnDoc& d, philipshdr& par, StagedFiles& out, const QString& firstSource,
                        QString& why)
{
    d.gradientXDirInterpretation = 3;
    d.gradientYDirInterpretation = 5;
    d.gradientZDirInterpretation = 1;
    const int tableRows = int(par.GradientTable.size() / 4);
    if (tableRows == 0)
        return true;
    const int K = d.createNrOfSkippedVolumes;
    d.NrOfVolumes = d.createNrOfVolumes;
    if (d.allocDWIDescriptionData(false)) {
        for (int j = 0; j < d.NrOfVolumes && K + j < tableRows; ++j) {
            const float* row = par.GradientTable.data() + size_t(K + j) * 4;
            d.gradientDirections[size_t(j)] = GradientDirection{row[0], row[1], row[2]};
            d.bValues[size_t(j)] = row[3];
        }
    }
    bool ok = true;
    if (par.Diffusion != 0 && par.NrOfGradientOrients > 1) {
        const QString name = getFileNameFromFullFileName(removeExtension(firstSource)) + QStringLiteral(".grb");
        ok = out.add(combinePathAndFileName(d.createTargetFolder, name), gradientTableText(par, K, d.createNrOfVolumes),
                     why);
    }
    par.GradientTable.clear();
    return ok;
}

// Float images: one scale for the whole series, the largest value of the
// files it reads to 4096, as anatomical projects do (negative values give 0).
bool scaleFloatAnalyzeSeries(CerebrixZnDoc& d, const CreationRun& run, QString& why)
{
    QSet<QString> seen;
    float maximum = 0.0f;
    for (int j = 0; j < d.createNrOfVolumes; ++j)
        for (int i = 0; i < d.createNrOfSlices; ++i) {
            const SeriesImage im = functionalSeriesImage(d, run, i, j);
            if (!im.ok) {
                why = im.why;
                return false;
            }
            if (seen.contains(im.load.file))
                continue;
            seen.insert(im.load.file);
            const int images = d.createAnalyzeSliceFiles ? 1 : d.createNrOfSlices;
            const float m = d.getMaxFloatValue(im.load.file, images, d.createImageRows, d.createImageColumns, 0, 0,
                                               d.createBigEndian);
            if (m < 0.0f)
                return false;   // reported
            maximum = std::max(maximum, m);
        }
    d.foreignRangeFromData = false;
    d.foreignFloatMin = 0.0f;
    d.foreignFloatMax = maximum > 0.0f ? maximum : 1.0f;
    infoMessage(QStringLiteral("Conversion of 4 byte float to FMR - only positive values are used; values are scaled "
                               "by 4096 / %1.")
                    .arg(double(d.foreignFloatMax), 0, 'g', 7));
    return true;
}

}  // namespace

QByteArray gradientTableText(const philipshdr& par, int firstRow, int count)
{
    const int tableRows = int(par.GradientTable.size() / 4);
    const int last = std::min(tableRows, firstRow + std::max(count, 0));
    const int n = std::max(0, last - firstRow);
    std::vector<GradientDirection> directions(static_cast<size_t>(n));
    std::vector<float> bValues(static_cast<size_t>(n));
    for (int r = firstRow; r < last; ++r) {
        const float* row = par.GradientTable.data() + size_t(r) * 4;
        directions[size_t(r - firstRow)] = {row[0], row[1], row[2]};
        bValues[size_t(r - firstRow)] = row[3];
    }
    return grbText(directions, bValues, n);
}

namespace {

// The first pixel of a side of `side` pixels framed in a square of `m`.
int frameOffset(int side, int m)
{
    return (m - side) / 2;
}

}  // namespace

void centreSlicesInFrame(ScanParams& p, int rows, int columns, double columnSpacing, double rowSpacing)
{
    using namespace scanpos;
    const int m = std::max(rows, columns);
    // The square's centre, in pixels from the image's own one.
    const auto shift = [m](int side) { return (m - 1) / 2.0 - (frameOffset(side, m) + (side - 1) / 2.0); };
    const double alongRow = shift(columns) * columnSpacing, alongColumn = shift(rows) * rowSpacing;
    for (int a = 0; a < 3; ++a) {
        const double by = alongRow * p[size_t(RowDirX + a)] + alongColumn * p[size_t(ColDirX + a)];
        p[size_t(Slice1CenterX + a)] += by;
        p[size_t(SliceNCenterX + a)] += by;
    }
}

std::vector<std::int16_t> reframedImages(const std::int16_t* images, int count, int rows, int columns)
{
    const int m = std::max(rows, columns);
    const int offX = frameOffset(columns, m);
    const int offY = frameOffset(rows, m);
    std::vector<std::int16_t> out(size_t(count) * size_t(m) * size_t(m), 0);
    for (int t = 0; t < count; ++t) {
        const std::int16_t* in = images + size_t(t) * size_t(rows) * size_t(columns);
        std::int16_t* o = out.data() + size_t(t) * size_t(m) * size_t(m);
        for (int y = 0; y < rows; ++y)
            std::copy(in + size_t(y) * columns, in + size_t(y + 1) * columns, o + size_t(y + offY) * m + offX);
    }
    return out;
}

bool createFunctionalProject(CerebrixZnDoc& d, CreationRun& run, StagedFiles& out)
{
    initDicomHeader(&d.dicomHeader);
    d.geHeader.Columns = -1;
    d.foreignRangeFromData = false;
    d.foreignFloatMin = 0.0f;
    d.foreignFloatMax = 1.0f;

    const bool dmr = d.createDMR;
    const QString shortName = dmr ? QStringLiteral("untitled.dmr") : QStringLiteral("untitled.fmr");
    d.FileName = combinePathAndFileName(d.createTargetFolder, shortName);
    d.TypeExtension = dmr ? DocumentKind::DMR : DocumentKind::FMR;
    d.DocumentName = shortName;
    // Volumes the export turned into ANALYZE's own axes come back in the
    // grid they were given in, as their orientation file records it: the
    // images the settings give (the stored ones) are cut from each volume
    // turned back.
    struct RequestGuard {
        CerebrixZnDoc& doc;
        int columns, rows, slices;
        bool invert;
        ~RequestGuard()
        {
            doc.createImageColumns = columns;
            doc.createImageRows = rows;
            doc.createNrOfSlices = slices;
            doc.createInvertAnalyze = invert;
        }
    } request{d, d.createImageColumns, d.createImageRows, d.createNrOfSlices, d.createInvertAnalyze};
    run.analyzeTurn.reset();
    // A one-file pair placed by its orientation file, its NIfTI form or its
    // header's axes is read as stored (or turned back into the grid the
    // program's export took it from); the place goes into the position record.
    std::optional<AnalyzePairPlace> analyzePlace;
    AnalyzeAffine analyzeAffine{};
    if (isSourceFormat(d, "ANALYZE") && !d.createAnalyzeSliceFiles && !d.createMosaic) {
        AnalyzePairPlace place;
        QString placeWhy;
        if (!placeAnalyzeSource(run.sourcePath(d.createFirstSourceFile), d.createInvertAnalyze, place,
                                placeWhy))
            return failCreationRun(run, placeWhy);
        if (analyzePlacementApplies(place)) {
            analyzePlace = place;
            d.createInvertAnalyze = false;
            const std::array<int, 3> stored{d.createImageColumns, d.createImageRows, d.createNrOfSlices};
            const AnalyzeAxisOrder order = functionalAnalyzeOrder(place).value_or(AnalyzeAxisOrder{});
            analyzeAffine = reorderedAffine(place.affine, stored, order);
            if (order != AnalyzeAxisOrder{}) {
                ForeignVolumeTurn turn;
                turn.storedDims = stored;
                turn.from = order.from;
                turn.reversed = order.reversed;
                const std::array<int, 3> n = reorderedDims(turn.storedDims, order);
                d.createImageColumns = n[0];
                d.createImageRows = n[1];
                d.createNrOfSlices = n[2];
                run.analyzeTurn = turn;
            }
        }
    }
    d.ResolutionX = d.createImageColumns;
    d.ResolutionY = d.createImageRows;
    d.posCoordinateSystem = isSourceFormat(d, "SIEMENS") ? 2 : 1;

    QString why;
    if (!d.createMosaic && !checkFunctionalSeriesFiles(d, run, why))
        return failCreationRun(run, why);

    const QString firstSource = run.sourcePath(d.createFirstSourceFile);
    philipshdr par;
    bool parRead = false;
    if (isSourceFormat(d, "PHILIPS_REC")) {
        initPhilipsHeader(&par);
        parRead = readPhilipsHeader(philipsParFile(firstSource), &par);
        if (parRead && par.TR > -1)
            d.TR = float(par.TR);
    }

    if (isSourceFormat(d, "ANALYZE") && d.createBytesPerPixel == 4 && !scaleFloatAnalyzeSeries(d, run, why))
        return failCreationRun(run, why);

    QIODevice* single = nullptr;
    if (d.DataStorageFormat > 1) {
        single = out.begin(singleFileName(d), why);
        if (!single)
            return failCreationRun(run, why);
    }
    if (!(d.createMosaic ? readMosaicSeries(d, run, out, single) : readSliceSeries(d, run, out, single)))
        return false;
    if (!out.finish(why))
        return failCreationRun(run, why);

    // The slice data are complete: put them in place (a later failure removes them).
    if (!out.commitAll(why))
        return failCreationRun(run, why);

    d.NrOfVolumes = d.createNrOfVolumes;
    d.NrOfSlices = d.createNrOfSlices;
    d.Prefix = d.createDataPrefix;
    d.DataFileExtension = d.createDataExtension;
    d.ProjectFolder = addPathSlash(d.createTargetFolder);

    const int imageRows = d.ResolutionY, imageColumns = d.ResolutionX;
    if (d.ResolutionY != d.ResolutionX) {
        const int m = std::max(d.ResolutionX, d.ResolutionY);
        if (!d.createFirstVolumeOnly)
            infoMessage(QStringLiteral("Image dimensions - %1 x %2 - are not square. Created images will be centered "
                                       "in a %3 x %4 matrix.")
                            .arg(d.ResolutionY)
                            .arg(d.ResolutionX)
                            .arg(m)
                            .arg(m));
        if (!d.reframeFMRSlices(d.ResolutionY, d.ResolutionX, d.createNrOfSlices, d.createNrOfVolumes,
                                d.createDataPrefix, d.createDataExtension))
            return failCreationRun(run, QString());
        d.FoVRows = roundHalfUp(float(d.ResolutionY) * d.InplaneResolutionY);
        d.FoVCols = roundHalfUp(float(d.ResolutionX) * d.InplaneResolutionX);
    }

    if (parRead) {
        applyPhilipsGeometry(d, par);
        if (d.createDMR && !d.createFirstVolumeOnly && !applyGradientTable(d, par, out, firstSource, why))
            return failCreationRun(run, why);
    }

    if (analyzePlace)
        applyAnalyzePlacement(d, *analyzePlace, analyzeAffine,
                              {d.createImageColumns, d.createImageRows, d.createNrOfSlices});
    if (d.scanPosInfoRead) {
        completeDocumentSlicePositions(d, d.createNrOfSlices, d.createMosaic && !isSourceFormat(d, "DICOM"));
        if (imageRows != imageColumns)
            centreSlicesInFrame(d.ScanPositionParams, imageRows, imageColumns, d.InplaneResolutionX,
                                d.InplaneResolutionY);
        const SlicePositionValues v = documentPositionValues(d, d.SliceThickness, d.SliceGap);
        if (!d.createFirstVolumeOnly) {
            const QString pos = combinePathAndFileName(
                d.createTargetFolder, dmr ? QStringLiteral("untitled_DMR.pos") : QStringLiteral("untitled_FMR.pos"));
            if (!out.add(pos, slicePositionFileText(v, false), why))
                showWarningMessageBox(QStringLiteral("ERROR: Unable to write file for saving slice position parameters!"));
        }
        d.scanPosInfoRead = false;
        d.FunctionalPosition = positionBlockFrom(v);
    }

    // Sizes of a pair placed by a matrix are that matrix's (set with its place).
    const bool sizesPlaced = analyzePlace && analyzePlace->by != AnalyzePlacedBy::HeaderAxes;
    if (isSourceFormat(d, "ANALYZE") && !run.readSources.isEmpty() && !sizesPlaced) {
        applyAnalyzeVoxelSize(d, run.readSources.last());
        if (const std::optional<ForeignVolumeTurn>& turn = run.analyzeTurn) {
            const float sizes[3] = {d.InplaneResolutionX, d.InplaneResolutionY, d.SliceThickness};
            d.InplaneResolutionX = sizes[turn->from[0]];
            d.InplaneResolutionY = sizes[turn->from[1]];
            d.SliceThickness = sizes[turn->from[2]];
        }
    }

    if (d.SliceGap == kSliceGapFromPositions)
        d.SliceGap = 0.0f;
    // A slice distance of 0 is no size: the defaults stand, unverified.
    d.VoxelResolutionVerified = d.InplaneResolutionX >= 0 && d.InplaneResolutionY >= 0 && d.SliceThickness > 0
                                && d.SliceThickness + d.SliceGap > 0;
    // The default slab where the series gives none (an overlap of 1 mm, a gap of -1, is one).
    if (!(d.SliceThickness > 0.0f) || !(d.SliceThickness + d.SliceGap > 0.0f)) {
        d.SliceThickness = 5.0f;
        d.SliceGap = 0.0f;
    }
    if (d.InplaneResolutionX == -1.0f)
        d.InplaneResolutionX = 3.0f;
    if (d.InplaneResolutionY == -1.0f)
        d.InplaneResolutionY = 3.0f;
    d.SliceDistance = d.SliceThickness + d.SliceGap;

    d.NrOfSkippedVolumes = d.createNrOfSkippedVolumes;
    d.sourceFirstVolumeNumber = d.createFirstVolumeNumber + d.createNrOfSkippedVolumes;
    d.sourceFirstFileNumber = d.createFirstFileNumber;
    d.InterSliceTime = std::trunc(d.TR / float(d.NrOfSlices));
    QDir::setCurrent(d.createTargetFolder);
    d.FileName = combinePathAndFileName(d.createTargetFolder, shortName);
    d.NrOfImages = d.NrOfVolumes * d.NrOfSlices;

    if (!out.commitAll(why))
        return failCreationRun(run, why);
    if (!run.firstVolumeImagesMade) {
        d.SlicePixmaps.clear();
        d.SlicePixmaps.resize(size_t(d.createNrOfSlices));
        if (!d.convertFuncImagesToAMR())
            return failCreationRun(run, QString());
    }
    d.ShowAMRFile = true;
    d.computeDefaultLayout(d.createNrOfSlices);
    markCreatedProject(d, run, shortName);
    emit d.documentChanged();
    return true;
}
