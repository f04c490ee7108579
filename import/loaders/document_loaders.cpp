// The document's scanner image loaders: adapters that hand the document's
// fields to the pure loaders and take the results back only on success.

#include "document/cerebrix_zn_doc.h"

#include "foundation/regular_file.h"

#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "import/headers/dicom_header.h"
#include "import/headers/scanner_file.h"
#include "import/headers/siemens_protocol.h"
#include "import/import_globals.h"
#include "import/loaders/scanner_loaders.h"

#include <QFile>

#include <new>

namespace {

// Takes a snapshot for a loader to change freely; the document stays as it is until storeGeometry
// writes the copy back. ResolutionX and ResolutionY go out with the copy but do not come back
// through storeGeometry, so a size changed in the copy alone is lost.
ScanGeometry geometryOf(const CerebrixZnDoc& d)
{
    ScanGeometry g;
    g.params = d.ScanPositionParams;
    g.FoVRows = d.FoVRows;
    g.FoVCols = d.FoVCols;
    g.InplaneResolutionX = d.InplaneResolutionX;
    g.InplaneResolutionY = d.InplaneResolutionY;
    g.SliceThickness = d.SliceThickness;
    g.SliceGap = d.SliceGap;
    g.scanPosInfoRead = d.scanPosInfoRead;
    g.geFirstSliceRASLetter = d.geFirstSliceRASLetter;
    g.ResolutionX = d.ResolutionX;
    g.ResolutionY = d.ResolutionY;
    g.TR = d.TR;
    g.InterSliceTime = d.InterSliceTime;
    g.TE = d.TE;
    g.SliceAcquisitionOrder = d.SliceAcquisitionOrder;
    g.SliceAcquisitionOrderVerified = d.SliceAcquisitionOrderVerified;
    return g;
}

// The way back for geometryOf, without ResolutionX and ResolutionY. Loads that take their size
// from the file set those two from the image's columns and rows; the foreign and mosaic loads
// leave the document's size alone. A field added to geometryOf needs its line here too, or a
// loader's change to it is dropped.
void storeGeometry(CerebrixZnDoc& d, const ScanGeometry& g)
{
    d.ScanPositionParams = g.params;
    d.FoVRows = g.FoVRows;
    d.FoVCols = g.FoVCols;
    d.InplaneResolutionX = g.InplaneResolutionX;
    d.InplaneResolutionY = g.InplaneResolutionY;
    d.SliceThickness = g.SliceThickness;
    d.SliceGap = g.SliceGap;
    d.scanPosInfoRead = g.scanPosInfoRead;
    d.geFirstSliceRASLetter = g.geFirstSliceRASLetter;
    d.TR = g.TR;
    d.InterSliceTime = g.InterSliceTime;
    d.TE = g.TE;
    d.SliceAcquisitionOrder = g.SliceAcquisitionOrder;
    d.SliceAcquisitionOrderVerified = g.SliceAcquisitionOrderVerified;
}

}  // namespace

// Joins the document's own options with the application-wide byte orders and thresholds, as they
// stand at the call. RawDataEndianType can have been changed by an earlier DICOM load, so settings
// taken before a load may differ from settings taken after it; the loads here build them afresh
// each time.
LoaderSettings documentLoaderSettings(const CerebrixZnDoc& d)
{
    LoaderSettings s;
    s.scanPosReadMode = d.scanPosReadMode;
    s.createDicomLayout = d.createDicomLayout;
    s.createSourceFormat = d.createSourceFormat;
    s.createInvertAnalyze = d.createInvertAnalyze;
    s.createNrOfSlices = d.createNrOfSlices;
    s.setHighBitToZero = d.setHighBitToZero;
    s.machineEndian = MachineEndianType;
    s.rawDataEndian = RawDataEndianType;
    s.autoThreshold = bAutoThreshold;
    s.blackThreshold = g_BlackIntensityThreshold;
    return s;
}

namespace {

// The image and its statistics go into the document.
void storeImage(CerebrixZnDoc& d, LoadedImage& image)
{
    // A swap rather than a copy: afterwards image.pixels holds the document's former buffer.
    // placeDicomImage relies on this to pass that buffer on for reuse.
    d.ImportBuffer.swap(image.pixels);
    d.intensityMin = image.stats.intensityMin;
    d.intensityMax = image.stats.intensityMax;
    d.intensityMean = image.stats.intensityMean;
    d.intensityStdDev = image.stats.intensityStdDev;
    d.intensitySumSq = image.stats.intensitySumSq;
}

// A mosaic file's own rescale values, kept in the header as a DICOM load keeps a file's.
void storeRescale(dcmhdr& hdr, const PixelScale& scale)
{
    hdr.RescaleIntercept = float(scale.intercept);
    hdr.RescaleSlope = float(scale.slope);
}

// `openMessage` holds %1 for the file name; it is filled only on failure.
bool readFile(const QString& fileName, QByteArray& bytes, const char* openMessage,
              const char* memoryMessage = "ERROR: Not enough memory to read file \"%1\" !")
{
    // Receives the reason for a failed read, which scannerFileFailure combines with the caller's
    // two texts into the message shown.
    QString why;
    if (readScannerFile(fileName, bytes, why))
        return true;
    showWarningMessageBox(scannerFileFailure(fileName, why, QString::fromLatin1(openMessage),
                                             QString::fromLatin1(memoryMessage)));
    return false;
}

// Runs a load; an image that finds no memory fails it with the message.
template <typename Load>
bool withMemory(Load load)
{
    // Only a failed allocation is turned into a message and false; other exceptions pass through.
    // The loads keep their results in locals until they succeed, so unwinding from a loader drops
    // half-made results instead of leaving them in the document.
    try {
        return load();
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR - Not enough memory!"));
        return false;
    }
}

// Fails with the report shown; for the one-line returns below.
bool failed(const ImportReport& report)
{
    showImportReport(report);
    return false;
}

}  // namespace

namespace {

// The pixels of the next image are read into this room rather than into the
// document's buffer, which must stay as it is when a load fails; a
// successful load trades the two. Rooms larger than a mosaic (two
// megabytes) are not kept: each thread that loads keeps one.
thread_local std::vector<std::uint16_t> t_dicomRoom;
// Counted in values, not bytes: 2^20 = 1,048,576 values of two bytes are the two megabytes named
// above. A 512 x 512 image (262,144 values) leaves a room that is kept, while one with room for
// 2048 x 2048 (4,194,304 values) is let go.
constexpr size_t kKeptRoomValues = size_t(1) << 20;

}  // namespace

// Gives code outside this file the same snapshot the loads here start from, so a load can be run
// on a copy and its result handed to storeDicomLoad afterwards.
ScanGeometry documentScanGeometry(const CerebrixZnDoc& doc)
{
    return geometryOf(doc);
}

// Writes a finished DICOM load into the document. It checks nothing, so call it only after the
// loader has reported success. On return image.pixels holds the document's former pixels.
void storeDicomLoad(CerebrixZnDoc& d, const dcmhdr& hdr, const ScanGeometry& geo, LoadedImage& image, int detected)
{
    // Zero means the loader settled no byte order; the global setting and the status bar then stay
    // as they were.
    if (detected != 0) {
        RawDataEndianType = detected;
        setStatusBarString(dicomByteOrderStatusText(hdr.DataByteOrder, hdr.ExplicitVR != 0));
    }
    d.dicomHeader = hdr;
    storeGeometry(d, geo);
    // storeGeometry leaves the size out, so it is set here: columns are X, rows are Y. It has to
    // match the pixels swapped in on the next step.
    d.ResolutionX = image.columns;
    d.ResolutionY = image.rows;
    storeImage(d, image);
}

// Tries the load that reads pixels directly into the lent room. A false return shows no message
// and leaves the document, the global byte order and former untouched, so the caller can go on to
// another way of reading. On success former receives the document's previous buffer.
bool placeDicomImage(CerebrixZnDoc& d, const QString& fileName, std::vector<std::uint16_t>& room,
                     std::vector<std::uint16_t>& former)
{
    // The loader works on copies of header and geometry, so an attempt given up halfway leaves
    // nothing behind in the document.
    dcmhdr hdr = d.dicomHeader;
    ScanGeometry geo = geometryOf(d);
    LoadedImage image;
    int detected = 0;
    if (!loadDicomImageInPlace(fileName, documentLoaderSettings(d), hdr, geo, image, &detected, room))
        return false;
    storeDicomLoad(d, hdr, geo, image, detected);
    // storeImage has already swapped, so image.pixels is now the old document buffer. Taking it
    // before that call would hand out the new image instead.
    former.swap(image.pixels);
    return true;
}

// Two ways in turn: the in-place read, which needs no copy of the whole file, then the full read
// through loadDicomBytes. The first stays silent when it fails, so any message about the file
// comes from the second. frameIndex is passed to the second way alone.
bool CerebrixZnDoc::loadDicomFormat(const QString& fileName, int frameIndex)
{
    return withMemory([&] {
        {
            // The pixels read straight into their place where the file allows it.
            std::vector<std::uint16_t>& room = t_dicomRoom;
            // Collects the old document buffer. If it is too large to become the next room, it is
            // freed when this block ends.
            std::vector<std::uint16_t> former;
            if (placeDicomImage(*this, fileName, room, former)) {
                // The document's former buffer is the next room.
                if (former.capacity() <= kKeptRoomValues)
                    room.swap(former);
                return true;
            }
            // A failed attempt may have grown the room. Swapping with an empty temporary gives the
            // memory back, which clear() would not do, since it keeps the capacity. It happens
            // before the whole file is read, so both need not be held at once.
            if (room.capacity() > kKeptRoomValues)
                std::vector<std::uint16_t>().swap(room);
        }
        QByteArray bytes;
        if (!readFile(fileName, bytes, "Can not open DICOM file: \"%1\" !",
                      "ERROR: Could not allocate memory to read DICOM file:%1 !"))
            return false;
        // loadDicomBytes has its own withMemory, so a shortage inside it is reported there and
        // comes back as false; the outer one does not show the message a second time.
        return loadDicomBytes(*this, bytes, fileName, frameIndex);
    });
}

// Loads from bytes already read, so a caller holding the file in memory needs no second read.
// Header, geometry, size and pixels reach the document after success; d.multiDicomInfo is the
// exception, as the loader gets its address directly.
bool loadDicomBytes(CerebrixZnDoc& d, const QByteArray& bytes, const QString& fileName, int frameIndex)
{
    return withMemory([&] {
        // One read of the file serves the header and the pixels.
        dcmhdr hdr = d.dicomHeader;
        ScanGeometry geo = geometryOf(d);
        LoadedImage image;
        ImportReport report;
        int detected = 0;
        // The image buffer's room serves the new image (no fresh pages for
        // every image of a series); a failed load, or one that finds no
        // memory, gives it back unchanged.
        struct Room {
            std::vector<std::uint16_t>& buffer;
            std::vector<std::uint16_t>& lent;
            bool kept = false;
            // Does its work when loadDicomImage leaves by an exception, before kept is set. The
            // document then gets its own buffer back while the stack unwinds, ahead of the handler
            // in withMemory.
            ~Room()
            {
                if (!kept)
                    buffer.swap(lent);
            }
        } room{d.ImportBuffer, image.pixels};
        // From here until the load is settled the document holds the new image's unfilled vector,
        // and the loader finds the old pixels in image.pixels. Code called in between must not
        // read d.ImportBuffer.
        d.ImportBuffer.swap(image.pixels);
        const bool ok = loadDicomImage(bytes, fileName, documentLoaderSettings(d), hdr, &d.multiDicomInfo, frameIndex, geo, image,
                                       report, &detected);
        // Without this the destructor would swap once more at the end, undoing the hand-back of a
        // failed load or taking the new image out of the document again.
        room.kept = true;   // settled here: a failed load left the room as it was
        if (!ok)
            d.ImportBuffer.swap(image.pixels);
        // Done before the result is tested, so a byte order that was detected is kept even when
        // the rest of the load fails. placeDicomImage differs: it drops the detected order on
        // failure.
        if (detected != 0) {
            RawDataEndianType = detected;
            setStatusBarString(dicomByteOrderStatusText(hdr.DataByteOrder, hdr.ExplicitVR != 0));
        }
        if (!ok)
            return failed(report);
        d.dicomHeader = hdr;
        storeGeometry(d, geo);
        d.ResolutionX = image.columns;
        d.ResolutionY = image.rows;
        storeImage(d, image);
        return true;
    });
}

// The size comes from the file, as in a DICOM load, but d.dicomHeader is neither read nor changed
// here.
bool CerebrixZnDoc::loadIMA(const QString& fileName)
{
    return withMemory([&] {
        QByteArray bytes;
        if (!readFile(fileName, bytes, "ERROR: Can not open .IMA file \"%1\" !"))
            return false;
        ScanGeometry geo = geometryOf(*this);
        LoadedImage image;
        ImportReport report;
        if (!loadImaImage(bytes, fileName, documentLoaderSettings(*this), geo, image, report))
            return failed(report);
        storeGeometry(*this, geo);
        ResolutionX = image.columns;
        ResolutionY = image.rows;
        storeImage(*this, image);
        return true;
    });
}

// The caller describes the layout, and the loader opens the file itself. The GE header, the value
// range and the geometry travel as copies and are written back together after success.
bool CerebrixZnDoc::loadForeignFormat(const QString& fileName, int rows, int columns, int fileHeaderBytes,
                                      int imageHeaderBytes, int dataType, bool bigEndian, int imageIndex,
                                      int interleave, const ForeignVolumeTurn* volumeTurn)
{
    return withMemory([&] {
        const ForeignImageRequest rq{rows, columns, fileHeaderBytes, imageHeaderBytes, dataType, bigEndian,
                                     imageIndex, interleave, volumeTurn};
        // With foreignRangeFromData set, the loader fills in the minimum and maximum it finds for
        // 32-bit data; otherwise the values given here are used as they are and come back
        // unchanged. The flag itself is not written back.
        ForeignRange range{foreignRangeFromData, foreignIntMin, foreignIntMax, foreignFloatMin, foreignFloatMax};
        gehdr ge = geHeader;
        ScanGeometry geo = geometryOf(*this);
        LoadedImage image;
        ImportReport report;
        if (!loadForeignImage(fileName, rq, documentLoaderSettings(*this), ge, range, geo, image, report))
            return failed(report);
        geHeader = ge;
        foreignIntMin = range.intMin;
        foreignIntMax = range.intMax;
        foreignFloatMin = range.floatMin;
        foreignFloatMax = range.floatMax;
        storeGeometry(*this, geo);
        storeImage(*this, image);   // the size stays the caller's
        return true;
    });
}

// Loads one tile of the mosaic. Geometry and pixels are stored, but ResolutionX and ResolutionY
// are not, so the caller must already have them agree with the tile size.
bool CerebrixZnDoc::loadMosaicIMA(const QString& fileName, int tileRows, int tileColumns, int mosaicColumns,
                                  int tileIndex)
{
    return withMemory([&] {
        ScanGeometry geo = geometryOf(*this);
        LoadedImage image;
        ImportReport report;
        if (!loadMosaicImaTile(fileName, tileRows, tileColumns, mosaicColumns, tileIndex, documentLoaderSettings(*this), geo, image,
                               report))
            return failed(report);
        storeGeometry(*this, geo);
        storeImage(*this, image);
        return true;
    });
}

// Cuts one tile out of a file read whole for this call. Geometry, pixels and rescale values are
// stored on success, and the document's size is left to the caller.
bool CerebrixZnDoc::loadMosaicDicomFormat(const QString& fileName, bool /*bigEndian*/, int tileRows,
                                          int tileColumns, int volumesPerSide, int volumeInImage, int tileIndex)
{
    return withMemory([&] {
        QByteArray bytes;
        if (!readFile(fileName, bytes, "ERROR: File \"%1\" not found !"))
            return false;
        ScanGeometry geo = geometryOf(*this);
        LoadedImage image;
        ImportReport report;
        const MosaicTileRequest rq{tileRows, tileColumns, volumesPerSide, volumeInImage, tileIndex};
        PixelScale scale;
        if (!loadMosaicDicomTile(bytes, fileName, rq, documentLoaderSettings(*this), geo, image, report, &scale))
            return failed(report);
        storeGeometry(*this, geo);
        storeImage(*this, image);
        storeRescale(dicomHeader, scale);
        return true;
    });
}

// Cuts a tile from files the caller has already read, which spares a read per tile. Geometry is
// neither passed to the loader nor stored; applyMosaicDicomHeader is the function here that
// derives it from a mosaic header.
bool CerebrixZnDoc::loadMosaicDicomFormatFromMem(const std::vector<QByteArray>& fileBuffers, int fileIndex,
                                                 int byteCount, bool bigEndian, int tileRows, int tileColumns,
                                                 int volumesPerSide, int volumeInImage, int tileIndex)
{
    return withMemory([&] {
        // The index is tested before it is used to look up the buffer's size, so the order of
        // these conditions matters. With three buffers, indexes 0 to 2 pass; a byteCount equal to
        // the buffer's size is accepted.
        if (fileIndex < 0 || fileIndex >= int(fileBuffers.size()) || byteCount < 0 ||
            byteCount > fileBuffers[size_t(fileIndex)].size()) {
            showWarningMessageBox(QStringLiteral("ERROR: Can not set file pointer to first byte of file!"));
            return false;
        }
        // The whole buffer is shared, not copied.
        const QByteArray bytes = fileBuffers[size_t(fileIndex)].left(byteCount);
        LoadedImage image;
        ImportReport report;
        int order = 0;
        // Starts as the caller's setting, so the log line below appears only if the loader reports
        // a different order.
        bool usedBig = bigEndian;
        const MosaicTileRequest rq{tileRows, tileColumns, volumesPerSide, volumeInImage, tileIndex};
        PixelScale scale;
        const bool ok = loadMosaicDicomTileFromMemory(bytes, fileIndex, dicomHeader, bigEndian, rq, documentLoaderSettings(*this),
                                                      image, report, &order, &usedBig, &scale);
        // Taken over whether or not the tile could be loaded, as in loadDicomBytes.
        if (order != 0)
            RawDataEndianType = order;
        // Restricted to the first tile of the first volume in the first file; otherwise every tile
        // of a long series would add the same line to the log.
        if (ok && usedBig != bigEndian && fileIndex == 0 && tileIndex == 0 && volumeInImage == 0)
            appendLogLine(QStringLiteral("// INFO: The mosaic files are stored %1 as their transfer syntax says; the "
                                         "%2 byte order setting is not used.")
                              .arg(usedBig ? QStringLiteral("big-endian") : QStringLiteral("little-endian"),
                                   bigEndian ? QStringLiteral("big-endian") : QStringLiteral("little-endian")));
        if (!ok)
            return failed(report);
        storeImage(*this, image);
        storeRescale(dicomHeader, scale);
        return true;
    });
}

// Needs the bytes that readDicomHeaderStart delivers and no pixels, so the image in the document
// is not replaced.
bool CerebrixZnDoc::setScanPositionParamsFromMosaicDicomHeader(const QString& fileName, int tileRows,
                                                               int tileColumns)
{
    return withMemory([&] {
        ImportReport report;
        QByteArray bytes;
        if (!readDicomHeaderStart(fileName, bytes, report)) {
            showImportReport(report);
            return false;
        }
        return applyMosaicDicomHeader(*this, bytes, fileName, tileRows, tileColumns);
    });
}

// Parses into a copy of the header, stores it, then derives the geometry from it. A header that
// can not be read leaves both the document's header and its geometry as they were.
bool applyMosaicDicomHeader(CerebrixZnDoc& d, const QByteArray& bytes, const QString& fileName, int tileRows,
                            int tileColumns)
{
    dcmhdr hdr = d.dicomHeader;
    ImportReport report;
    DicomWalkInfo info;
    const bool ok = readDicomHeaderBytes(bytes, fileName, hdr, nullptr, 0, report, &info);
    // The byte order can be known before a later part of the header fails, so it is published
    // before ok is tested.
    if (info.byteOrderFound) {
        RawDataEndianType = hdr.DataByteOrder;
        setStatusBarString(dicomByteOrderStatusText(hdr.DataByteOrder, hdr.ExplicitVR != 0));
    }
    if (!ok)
        return failed(report);
    d.dicomHeader = hdr;
    ScanGeometry geo = geometryOf(d);
    // Starts from the document's present geometry, so whatever this call does not set for the
    // current scanPosReadMode keeps its earlier value.
    mosaicGeometryFromHeader(hdr, tileRows, tileColumns, d.scanPosReadMode, geo);
    storeGeometry(d, geo);
    return true;
}

// True means the file could be read. applyMosaicProtocolPositions returns nothing, so the result
// does not tell whether positions were found in it.
bool CerebrixZnDoc::readMosaicSiemensDicomPosInfo(const QString& fileName)
{
    return withMemory([&] {
        QByteArray bytes;
        if (!readFile(fileName, bytes, "ERROR: File \"%1\" not found !"))
            return false;
        applyMosaicProtocolPositions(*this, bytes);
        return true;
    });
}

// Uses the document's createNrOfSlices, which must be set before the call. The rest of the
// geometry passes through the copy.
void applyMosaicProtocolPositions(CerebrixZnDoc& d, const QByteArray& bytes)
{
    ScanGeometry geo = geometryOf(d);
    readMosaicProtocolPositions(bytes, d.createNrOfSlices, geo);
    storeGeometry(d, geo);
}
