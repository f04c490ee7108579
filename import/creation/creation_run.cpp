#include "import/creation/creation_run.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/creation/image_load_ahead.h"
#include "import/headers/dicom_header.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/scanner_file.h"
#include "import/loaders/image_statistics.h"
#include "import/loaders/scanner_loaders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <new>
#include <utility>

bool CreationRun::progressStep(int value) const
{
    if (showProgress) {
        if (progress)
            progress->setValue(value);
        processPendingEvents();
        if (progress && progress->wasCanceled())
            return false;
    }
    return !g_StopComputations;
}

QString CreationRun::sourcePath(const QString& name) const
{
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    const QString folder = listFolder.isEmpty() ? QDir::currentPath() : listFolder;
    return combinePathAndFileName(addPathSlash(folder), name);
}

int creationProgressValue(int index, int count)
{
    return count > 0 ? int(float(index + 1) / float(count) * 99.0f) : 0;
}

namespace {

// Smaller images are loaded one by one: the hand-over to the helper costs
// about as much as their load.
constexpr size_t kSmallestImageLoadedAhead = size_t(256) * 256;   // pixels

// The rescale values of a single-frame DICOM file (mosaics too) as its load
// reads them, with the byte order of the series' first file; false when they
// cannot be read (the load then says why).
bool dicomFileScale(const QString& file, const dcmhdr& order, PixelScale& scale)
{
    // The header's elements lie before the pixels: most files need only their start.
    for (const qint64 wanted : {qint64(64) << 10, kMaxScannerFileSize}) {
        QByteArray bytes;
        qint64 size = 0;
        QString why;
        if (!readScannerFileStart(file, wanted, bytes, size, why))
            return false;
        float intercept = 0.0f, slope = 1.0f;
        if (readDicomRescale(DicomFileBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()),
                             order, intercept, slope)) {
            scale = pixelScale(slope, intercept);
            return true;
        }
        if (bytes.size() >= size)
            return false;
    }
    return false;
}

}  // namespace

bool DocumentImageLoader::planSeriesScale(const std::vector<ImageLoad>& images, const DicomHeadRescales& known,
                                          QString& why)
{
    expectSeries(images);
    m_known = known;
    std::vector<PixelScale> scales;
    StoredValues kind = StoredValues::Signed;
    dcmhdr order;
    bool orderRead = false;
    QHash<QString, PixelScale> ofFile;
    for (const ImageLoad& im : images) {
        if (im.kind == ImageLoad::Kind::Foreign) {
            if (im.hasOwnScale)
                scales.push_back(pixelScale(im.rescaleSlope, im.rescaleIntercept));
            continue;
        }
        const bool mosaic = im.kind == ImageLoad::Kind::MosaicDicom || im.kind == ImageLoad::Kind::MosaicDicomMemory;
        // Frames of one file share its header's scale.
        if (!(mosaic || (im.kind == ImageLoad::Kind::Dicom && im.frameIndex < 0)) || im.file.isEmpty())
            continue;
        kind = mosaic ? StoredValues::Unsigned : StoredValues::SignedNegativesToZero;
        if (const auto known = ofFile.constFind(im.file); known != ofFile.cend()) {
            scales.push_back(*known);
            continue;
        }
        if (!orderRead) {
            initDicomHeader(&order);
            // The byte order the run read of the first file's start, else its header.
            if (const auto head = known.constFind(im.file); head != known.cend() && head->read) {
                order.DataByteOrder = head->dataByteOrder;
                order.ExplicitVR = head->explicitVR ? 1 : 0;
            } else {
                QByteArray bytes;
                ImportReport report;
                // A first file that does not read is said by its load.
                if (!readWholeDicomFile(im.file, bytes, report) ||
                    !readDicomHeaderBytes(bytes, im.file, order, nullptr, -1, report))
                    return true;
            }
            orderRead = true;
        }
        PixelScale own;
        // The start the run read already, where it was read in this order.
        const auto head = known.constFind(im.file);
        if (head != known.cend() && head->read && head->dataByteOrder == order.DataByteOrder &&
            head->explicitVR == (order.ExplicitVR != 0))
            own = pixelScale(head->slope, head->intercept);
        else if (!dicomFileScale(im.file, order, own))
            return true;   // its load says why
        ofFile.insert(im.file, own);
        scales.push_back(own);
    }
    if (scales.empty())
        return true;
    if (!seriesPixelScale(scales, kind, m_scale, why))
        return false;
    m_hasScale = true;
    return true;
}

DocumentImageLoader::DocumentImageLoader() = default;

DocumentImageLoader::~DocumentImageLoader() = default;   // the load ahead waited for

void DocumentImageLoader::expectNext(const ImageLoad& next)
{
    m_next = next;
    m_hasNext = true;
}

void DocumentImageLoader::expectSeries(const std::vector<ImageLoad>& images)
{
    m_series.clear();
    m_seriesStage.clear();
    for (const ImageLoad& im : images) {
        const bool dicom = im.kind == ImageLoad::Kind::Dicom && im.frameIndex < 0;
        m_series << (dicom ? im.file : QString());
        m_seriesStage.push_back(dicom ? im.headerStage : 0);
    }
    m_seriesLarge = false;
    m_seriesAt = 0;
    dropLoadsAhead();   // those of a series told before
    m_aheadLookedAt = -1;
    m_aheadParity = -1;
}

int DocumentImageLoader::seriesPosition(const ImageLoad& im)
{
    if (m_series.isEmpty())
        return -1;
    const bool dicom = im.kind == ImageLoad::Kind::Dicom && im.frameIndex < 0;
    if (m_seriesAt < m_series.size() && (dicom ? m_series[m_seriesAt] == im.file : m_series[m_seriesAt].isEmpty()))
        return m_seriesAt++;
    // A load before the series begins (the anatomical run's representative
    // slice) is off it; one out of the order expected ends the hint.
    if (m_seriesAt == 0)
        return -1;
    dropLoadsAhead();
    m_series.clear();
    m_seriesStage.clear();
    return -1;
}

void DocumentImageLoader::dropLoadsAhead()
{
    for (; !m_aheadAt.empty(); m_aheadAt.pop_front())
        m_ahead->dropOldest();
}

bool DocumentImageLoader::takeLoadedAhead(CerebrixZnDoc& doc, const ImageLoad& im, int at)
{
    if (!m_ahead)
        return false;
    for (; !m_aheadAt.empty() && m_aheadAt.front() < at; m_aheadAt.pop_front())
        m_ahead->dropOldest();
    // Loads not yet parsed start from what the document holds now.
    m_ahead->refresh(doc);
    if (m_aheadAt.empty() || m_aheadAt.front() != at)
        return false;
    m_aheadAt.pop_front();
    return m_ahead->takeInto(doc, im.file, m_room);
}

void DocumentImageLoader::loadAheadOf(CerebrixZnDoc& doc, int at, bool taken)
{
    // The image before this one (at the first, its file) tells whether the
    // series' images are large enough for it. From the first asked for on,
    // every other image is the helper's.
    if (at == 0 ? !m_seriesLarge : doc.ImportBuffer.size() < kSmallestImageLoadedAhead)
        return;
    // An image whose header is read changes what the loads after it start
    // from. While this thread loads one, the next is only read ahead (and
    // parsed once it is loaded); none is asked for past one still to come.
    const bool headerLoadsHere = !taken && doc.scanPosReadMode != 0;
    if (headerLoadsHere && !m_aheadAt.empty())
        return;
    if (m_aheadLookedAt > at && m_seriesStage[size_t(m_aheadLookedAt)] != 0)
        return;
    if (!m_ahead)
        m_ahead = std::make_unique<ImageLoadAhead>();
    if (m_aheadParity < 0)
        m_aheadParity = (at + 1) % 2;
    for (int q = std::max(at, m_aheadLookedAt) + 1; q < m_series.size(); ++q) {
        const int stage = m_seriesStage[size_t(q)];
        if (q % 2 == m_aheadParity && !m_series[q].isEmpty()) {
            if (!m_ahead->queue(doc, m_series[q], stage == 0 ? -1 : stage,
                                headerLoadsHere ? AheadInputs::AtRefresh : AheadInputs::Now))
                return;   // as many pending as it takes, or no helper
            m_aheadAt.push_back(q);
            m_aheadLookedAt = q;
            if (headerLoadsHere)
                return;
        }
        m_aheadLookedAt = q;
        if (stage != 0)
            return;
    }
}

void DocumentImageLoader::endRun()
{
    m_aheadAt.clear();   // finish() drops them
    m_series.clear();
    m_seriesStage.clear();
    m_hasNext = false;
    m_hasScale = false;
    m_known.clear();
    if (m_ahead)
        m_ahead->finish();
}

bool DocumentImageLoader::load(CerebrixZnDoc& doc, const ImageLoad& im)
{
    return loadAsStored(doc, im) && putOnSeriesScale(doc, im);
}

bool DocumentImageLoader::putOnSeriesScale(CerebrixZnDoc& doc, const ImageLoad& im)
{
    // DICOM files and DICOM mosaics leave their own rescale values in the header.
    const bool mosaic = im.kind == ImageLoad::Kind::MosaicDicom || im.kind == ImageLoad::Kind::MosaicDicomMemory;
    PixelScale own;
    if (im.kind == ImageLoad::Kind::Dicom || mosaic)
        own = dicomPixelScale(doc.dicomHeader);
    else if (im.kind == ImageLoad::Kind::Foreign && im.hasOwnScale)
        own = pixelScale(im.rescaleSlope, im.rescaleIntercept);
    else
        return true;
    if (!m_hasScale) {
        m_scale = own;   // the first image keeps its stored values, and the series their scale
        m_hasScale = true;
        return true;
    }
    if (own == m_scale)
        return true;
    QString why;
    // DICOM negatives are 0 after the load, and stay so on the new scale;
    // mosaic samples and pixels stored unsigned are unsigned.
    const bool dicomUnsigned = im.kind == ImageLoad::Kind::Dicom && dicomStoredBits(doc.dicomHeader).unsignedValues;
    const StoredValues kind = mosaic || dicomUnsigned ? StoredValues::Unsigned
                              : im.kind == ImageLoad::Kind::Dicom ? StoredValues::SignedNegativesToZero
                                                                  : StoredValues::Signed;
    if (!putOnScale(doc.ImportBuffer.data(), doc.ImportBuffer.size(), own, m_scale, kind, im.file, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (mosaic) {
        const ImageStatistics st = mosaicDicomTileStatistics(doc.ImportBuffer.data(), im.tileRows, im.tileColumns,
                                                             documentLoaderSettings(doc));
        doc.intensityMin = st.intensityMin;
        doc.intensityMax = st.intensityMax;
        doc.intensityMean = st.intensityMean;
        doc.intensityStdDev = st.intensityStdDev;
        doc.intensitySumSq = st.intensitySumSq;
        return true;
    }
    // The image's statistics are those of its values on the series' scale,
    // by its loader's rule (the slice-image branch takes its display range
    // from them); the DICOM loader tracks no minimum and maximum.
    const LoaderSettings set = documentLoaderSettings(doc);
    const bool dicom = im.kind == ImageLoad::Kind::Dicom;
    const int columns = dicom ? doc.dicomHeader.Columns : im.columns;
    const int rows = int(doc.ImportBuffer.size() / size_t(std::max(1, columns)));
    const ImageStatistics st =
        computeImageStatistics(doc.ImportBuffer.data(), rows, columns,
                               statisticsRule(dicom ? StatisticsLoader::Dicom : StatisticsLoader::ForeignDirect),
                               set.autoThreshold ? columns / 8 : 0, set.blackThreshold);
    doc.intensityMean = st.intensityMean;
    doc.intensityStdDev = st.intensityStdDev;
    doc.intensitySumSq = st.intensitySumSq;
    if (!dicom) {
        doc.intensityMin = st.intensityMin;
        doc.intensityMax = st.intensityMax;
    }
    return true;
}

bool DocumentImageLoader::loadAsStored(CerebrixZnDoc& doc, const ImageLoad& im)
{
    const bool hasNext = std::exchange(m_hasNext, false);
    const bool dicom = im.kind == ImageLoad::Kind::Dicom;
    // A load that finds no memory fails as the document's loaders fail it.
    const auto noMemory = [] {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Not enough memory!"));
        return false;
    };
    const int at = seriesPosition(im);
    // Loads ahead are a gain only: without memory for them the images are
    // loaded when they are asked for.
    const auto askAhead = [&](auto ask) {
        try {
            ask();
        } catch (const std::bad_alloc&) {
        }
    };
    // The helper starts while the first image of the series loads, where
    // its file is large enough for the images after it to be loaded ahead.
    if (at == 0)
        m_seriesLarge =
            !m_series[0].isEmpty() && QFileInfo(im.file).size() >= qint64(2 * kSmallestImageLoadedAhead);
    if (at == 0 && m_seriesLarge)
        askAhead([&] {
            if (!m_ahead)
                m_ahead = std::make_unique<ImageLoadAhead>();
            m_ahead->prepare();
        });
    // The image loaded ahead, when it still holds; a load of another image is dropped.
    bool taken = false;
    try {
        taken = at >= 0 ? takeLoadedAhead(doc, im, at)
                        : m_ahead && m_ahead->takeInto(doc, dicom ? im.file : QString(), m_room);
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    if (at >= 0)
        askAhead([&] { loadAheadOf(doc, at, taken); });
    if (taken)
        return true;   // without the series told, the next one is loaded here with the one after it ahead
    // The next image ahead while this one is loaded here. The image before
    // this one (none at first) tells whether the series' images are large
    // enough for it.
    if (at < 0 && dicom && hasNext && m_next.kind == ImageLoad::Kind::Dicom && m_next.file != im.file &&
        !m_next.file.isEmpty() && doc.ImportBuffer.size() >= kSmallestImageLoadedAhead)
        askAhead([&] {
            if (!m_ahead)
                m_ahead = std::make_unique<ImageLoadAhead>();
            m_ahead->start(doc, m_next.file);
        });
    // Without a helper thread this thread loads every image as the document
    // alone does, into the room that load keeps for the next.
    if (dicom && m_ahead && m_ahead->loadsAhead()) {
        // As loadDicomFormat loads it, into rooms each thread keeps filling
        // itself: an image's bytes are not written by one processor just
        // after the other read them. What this does not load, loadDicomFormat does.
        try {
            std::vector<std::uint16_t> former;
            const std::uint16_t* roomBefore = m_room.data();
            if (placeDicomImage(doc, im.file, m_room, former)) {
                // The helper's, when it loaded the image before; its spare
                // comes back as the room of this thread's next load when
                // larger than the room left (no fresh pages for it).
                m_ahead->tradeRoom(former, doc.ImportBuffer.data() != roomBefore);
                if (former.capacity() > m_room.capacity())
                    m_room.swap(former);
                return true;
            }
        } catch (const std::bad_alloc&) {
            return noMemory();
        }
    }
    switch (im.kind) {
    case ImageLoad::Kind::Dicom:
        // A small file the run read whole for its order: parsed, not read again.
        if (const auto known = m_known.constFind(im.file);
            im.frameIndex < 0 && known != m_known.cend() && !known->file.isEmpty())
            return loadDicomBytes(doc, known->file, im.file, im.frameIndex);
        return doc.loadDicomFormat(im.file, im.frameIndex);
    case ImageLoad::Kind::Ima:
        return doc.loadIMA(im.file);
    case ImageLoad::Kind::Foreign:
        return doc.loadForeignFormat(im.file, im.rows, im.columns, im.fileHeaderBytes, im.imageHeaderBytes,
                                     im.dataType, im.bigEndian, im.imageIndex, im.interleave,
                                     im.volumeTurn ? &*im.volumeTurn : nullptr);
    case ImageLoad::Kind::MosaicDicom:
        return doc.loadMosaicDicomFormat(im.file, im.bigEndian, im.tileRows, im.tileColumns, im.volumesPerSide,
                                         im.volumeInImage, im.tileIndex);
    case ImageLoad::Kind::MosaicIma:
        return doc.loadMosaicIMA(im.file, im.tileRows, im.tileColumns, im.mosaicColumns, im.tileIndex);
    case ImageLoad::Kind::MosaicDicomMemory:
        if (!im.preloaded || im.memoryIndex < 0 || im.memoryIndex >= int(im.preloaded->size()))
            return false;
        return doc.loadMosaicDicomFormatFromMem(*im.preloaded, im.memoryIndex,
                                                int((*im.preloaded)[size_t(im.memoryIndex)].size()), im.bigEndian,
                                                im.tileRows, im.tileColumns, im.volumesPerSide, im.volumeInImage,
                                                im.tileIndex);
    }
    return false;
}

bool failCreationRun(const CreationRun& run, const QString& message)
{
    if (!message.isEmpty())
        showWarningMessageBox(message);
    if (run.showProgress && run.progress)
        run.progress->setValue(100);
    return false;
}
