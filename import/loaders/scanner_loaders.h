#pragma once
// The scanner image loaders as pure functions: each reads one image (or one
// mosaic tile) into a LoadedImage with its statistics and, on the first and
// the last slice of a series, updates the ScanGeometry. Nothing is read past
// a file or buffer; a file that holds less than its header promises, or
// compressed pixels, is refused with a message naming the file.
//
//   LoadedImage img; ImportReport report;
//   if (!loadImaImage(bytes, name, settings, geometry, img, report)) showImportReport(report);

#include "import/headers/dicom_walk.h"
#include "import/headers/text_numbers.h"
#include "import/import_report.h"
#include "import/loaders/foreign_pixel_type.h"
#include "import/loaders/pixel_scale.h"
#include "import/loaders/scanner_image.h"

#include <QByteArray>
#include <QString>

class CerebrixZnDoc;

struct dcmhdr;
struct multi_dcm_info;
struct gehdr;

// One DICOM image of 16-bit pixels, or one frame of a multi-frame file
// (settings.createDicomLayout 2, frameIndex an instance index). hdr is the
// held header: read again from the same bytes unless one is present and the
// stage is 0. On return rawDataEndian holds the byte order the header read found.
// The room image.pixels holds is used for the new pixels; a failed load
// leaves image as it was.
[[nodiscard]] bool loadDicomImage(const QByteArray& bytes, const QString& fileName, const LoaderSettings& settings,
                                  dcmhdr& hdr, const multi_dcm_info* multi, int frameIndex, ScanGeometry& geometry,
                                  LoadedImage& image, ImportReport& report, int* rawDataEndian = nullptr);

// loadDicomImage of a single-frame file read by itself, its pixels straight
// into `room`'s buffer, which the image then takes (no copy of the whole
// file). True only when it could give what loadDicomImage gives; on false
// nothing is reported or changed but room's values, and the caller reads
// the file whole. rawDataEndian as for loadDicomImage.
[[nodiscard]] bool loadDicomImageInPlace(const QString& fileName, const LoaderSettings& settings, dcmhdr& hdr,
                                         ScanGeometry& geometry, LoadedImage& image, int* rawDataEndian,
                                         std::vector<std::uint16_t>& room);

// loadDicomImageInPlace in two steps: the file's bytes read as it reads
// them (its head into this thread's head room, the rest into `room`), then,
// on the same thread and before its next read, parsed as it parses them.
// The read needs no header or settings: a series' next file can be read
// while the header it is parsed with is still being read from another.
struct DicomFileInPlace {
    qint64 size = 0;        // of the file
    qint64 start = -1;      // of its pixels
    const char* head = nullptr;   // the bytes before `start` (this thread's head room)
    char* rest = nullptr;         // those from `start` on, in the room
    DicomTagList met;       // the pixel-data tags the search for the pixels met
};
[[nodiscard]] bool readDicomFileInPlace(const QString& fileName, std::vector<std::uint16_t>& room,
                                        DicomFileInPlace& read);
[[nodiscard]] bool parseDicomFileInPlace(const DicomFileInPlace& read, const QString& fileName,
                                         const LoaderSettings& settings, dcmhdr& hdr, ScanGeometry& geometry,
                                         LoadedImage& image, int* rawDataEndian, std::vector<std::uint16_t>& room);

// The pixels of a single-frame file of a series whose header hdr (Rows,
// Columns) came from an earlier file, as loadDicomImage leaves them at stage
// 0 (machine byte order, negative values 0) but without statistics: into
// `pixels` (Rows x Columns values), put on the series' scale when given
// (the file's own rescale values read). Safe on worker threads.
[[nodiscard]] bool loadDicomSeriesPixels(const QByteArray& bytes, const QString& fileName,
                                         const LoaderSettings& settings, const dcmhdr& hdr, std::uint16_t* pixels,
                                         ImportReport& report, const PixelScale* series = nullptr);

// The scan geometry the document's loaders start from.
ScanGeometry documentScanGeometry(const CerebrixZnDoc& doc);
// A successful loadDicomImageInPlace from the document's header, geometry
// and settings into the document, as its loadDicomFormat stores one
// (`detected`: the byte order the header read found, 0 none); the document's
// former pixels go into image.pixels.
// The document's loadDicomFormat over the bytes of the whole file, read
// already (as it parses its own read of them).
[[nodiscard]] bool loadDicomBytes(CerebrixZnDoc& doc, const QByteArray& bytes, const QString& fileName,
                                  int frameIndex);
void storeDicomLoad(CerebrixZnDoc& doc, const dcmhdr& header, const ScanGeometry& geometry, LoadedImage& image,
                    int detected);
// The document's own DICOM load where the file lets loadDicomImageInPlace
// read its pixels straight into `room`, stored with storeDicomLoad; the
// document's former pixels then go into `former`. False, the document
// unchanged, where it does not (loadDicomFormat then reads the file whole).
[[nodiscard]] bool placeDicomImage(CerebrixZnDoc& doc, const QString& fileName, std::vector<std::uint16_t>& room,
                                   std::vector<std::uint16_t>& former);

// The settings the document's loaders read the next image with.
LoaderSettings documentLoaderSettings(const CerebrixZnDoc& doc);

// The header and geometry of a mosaic series from the bytes of its first
// file (fileName names it in messages), into the document as its
// setScanPositionParamsFromMosaicDicomHeader does; false when reported.
bool applyMosaicDicomHeader(CerebrixZnDoc& doc, const QByteArray& bytes, const QString& fileName, int tileRows,
                            int tileColumns);
// The slice positions, timing and order from a mosaic file's protocol, as
// the document's readMosaicSiemensDicomPosInfo takes them.
void applyMosaicProtocolPositions(CerebrixZnDoc& doc, const QByteArray& bytes);

// A Siemens IMA image: 6144-byte header, then a square 16-bit image.
[[nodiscard]] bool loadImaImage(const QByteArray& bytes, const QString& fileName, const LoaderSettings& settings,
                                ScanGeometry& geometry, LoadedImage& image, ImportReport& report);

struct ForeignImageRequest {
    int rows = 0;
    int columns = 0;
    qint64 fileHeaderBytes = 0;
    qint64 imageHeaderBytes = 0;
    int dataType = ForeignPixelType::Int16;
    bool bigEndian = false;
    int imageIndex = 0;
    int interleave = 0;      // >0: that many images stored pixel by pixel
    const ForeignVolumeTurn* volumeTurn = nullptr;   // the image cut from a turned volume after the file header
};

// A raw image at a computed offset of a file (GE, ANALYZE, PAR/REC, user
// formats). GE series read their header into ge on the stages that need it.
[[nodiscard]] bool loadForeignImage(const QString& fileName, const ForeignImageRequest& request,
                                    const LoaderSettings& settings, gehdr& ge, ForeignRange& range,
                                    ScanGeometry& geometry, LoadedImage& image, ImportReport& report);

struct MosaicTileRequest {
    int tileRows = 0;
    int tileColumns = 0;
    int volumesPerSide = 1;  // N: N x N volumes in square blocks
    int volumeInImage = 0;   // v
    int tileIndex = 0;       // k, within its block
};

// Pixel index (row x W + column) of the tile's first pixel in a mosaic W wide.
qint64 mosaicTileOrigin(const MosaicTileRequest& request, int mosaicColumns);

// A tile of a Siemens IMA mosaic; tileIndex counts over the whole mosaic.
[[nodiscard]] bool loadMosaicImaTile(const QString& fileName, int tileRows, int tileColumns, int mosaicColumns,
                                     int tileIndex, const LoaderSettings& settings, ScanGeometry& geometry,
                                     LoadedImage& image, ImportReport& report);

// A tile of a mosaic DICOM file, walking its elements and taking the
// geometry it meets; on stage 2 the Siemens protocol of the same bytes sets
// the slice centres and timing afterwards. scale, when given, receives the
// file's own rescale slope and intercept (1 and 0 where it has none).
[[nodiscard]] bool loadMosaicDicomTile(const QByteArray& bytes, const QString& fileName,
                                       const MosaicTileRequest& request, const LoaderSettings& settings,
                                       ScanGeometry& geometry, LoadedImage& image, ImportReport& report,
                                       PixelScale* scale = nullptr);

// A tile of a mosaic DICOM file held in memory; width and bit depth come
// from the series header. The samples' byte order is the one the file's
// transfer syntax names, bigEndian only for a file without one. No geometry.
// dataByteOrder receives the data set's byte order (1 or 2), sampleBigEndian
// the byte order the samples were read in, scale the file's own rescale values.
[[nodiscard]] bool loadMosaicDicomTileFromMemory(const QByteArray& bytes, int fileIndex, const dcmhdr& hdr,
                                                 bool bigEndian, const MosaicTileRequest& request,
                                                 const LoaderSettings& settings, LoadedImage& image,
                                                 ImportReport& report, int* dataByteOrder = nullptr,
                                                 bool* sampleBigEndian = nullptr, PixelScale* scale = nullptr);

// The statistics the mosaic DICOM loaders give a tile of these values.
ImageStatistics mosaicDicomTileStatistics(const std::uint16_t* pixels, int rows, int columns,
                                          const LoaderSettings& settings);

// Pixel data of one mosaic file of a series, found once by the element walk.
struct MosaicPixels {
    qint64 start = 0;         // first pixel byte
    qint64 available = 0;     // pixel bytes the file holds
    bool bigEndian = false;   // byte order of the samples
    bool fromSyntax = false;  // the transfer syntax named it (else the caller's bigEndian)
    PixelScale scale;         // the file's own rescale slope and intercept
};
// False, with a message naming the file, for a file without (uncompressed) pixel data.
[[nodiscard]] bool locateMosaicPixels(const QByteArray& bytes, const QString& fileName, bool bigEndian,
                                      MosaicPixels& pixels, ImportReport& report);
// Cuts a tile of a located mosaic mosaicColumns wide into dst (tileRows x
// tileColumns values); false when the tile does not lie in the pixel data.
[[nodiscard]] bool cutMosaicTile(const QByteArray& bytes, const MosaicPixels& pixels, int mosaicColumns, int bits,
                                 const MosaicTileRequest& request, std::uint16_t* dst);
// True when that tile lies whole in the pixel data (nothing is copied).
[[nodiscard]] bool mosaicTileInData(const QByteArray& bytes, const MosaicPixels& pixels, int mosaicColumns, int bits,
                                    const MosaicTileRequest& request);
QString mosaicTileMissingMessage(const QString& fileName, const MosaicTileRequest& request);

// Geometry of a mosaic series from the header of one of its files.
void mosaicGeometryFromHeader(const dcmhdr& hdr, int tileRows, int tileColumns, int stage, ScanGeometry& geometry);

