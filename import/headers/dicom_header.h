#pragma once
// DICOM header records and their reader. Not a general DICOM parser: the byte
// order and value representation come from a scan of the raw bytes for the
// pixel-data tag, then one element walk copies a fixed list of tags into
// `dcmhdr` and stops at the first group above 0028. Yokogawa ".mri" files hold
// many complete data sets; `multi_dcm_info` records where each one begins.
//
//   dcmhdr hdr; initDicomHeader(&hdr);
//   ImportReport report;
//   if (!readDicomHeaderBytes(bytes, name, hdr, nullptr, 0, report)) showImportReport(report);

#include "import/import_report.h"

#include "import/headers/dicom_walk.h"
#include "import/headers/text_numbers.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct dcmhdr {
    qint32 ByteOrder = 1;        // 1 little-endian, 2 big-endian: meta group's, else the data set's
    qint32 DataByteOrder = 1;    // byte order of the data set and its pixels
    quint8 ExplicitVR = 0;
    qint32 Columns = -1;
    qint32 Rows = -1;
    float ColumnSpacing = 0.0f;  // second value of Pixel Spacing
    float RowSpacing = 0.0f;     // first value of Pixel Spacing
    float SliceThickness = 0.0f;
    float SpacingBetweenSlices = 0.0f;
    bool HasSpacingBetweenSlices = false;   // (0018,0088) was present
    bool InstanceNumberOutOfRange = false;  // (0020,0013) names a number past 32 bits (InstanceNumber then 0)
    float CheckedSliceSpacing = -1.0f;
    qint32 BitsAllocated = 0;
    std::array<char, 11> RepetitionTime{};
    std::array<char, 101> ImageType{};
    std::array<char, 11> Modality{};
    std::array<char, 51> Manufacturer{};
    std::array<char, 51> ManufacturersModelName{};
    std::array<char, 51> InstitutionName{};
    std::array<char, 51> StudyDescription{};
    std::array<char, 51> SeriesDescription{};
    std::array<char, 51> PatientsName{};
    std::array<char, 11> PatientPosition{};
    std::array<char, 151> ImagePositionPatient{};
    std::array<char, 151> ImageOrientationPatient{};
    std::array<char, 11> NrOfTemporalPositions{};
    std::array<char, 11> MagneticFieldStrength{};
    qint32 SeriesNumber = -1;
    qint32 AcquisitionNumber = -1;
    qint32 InstanceNumber = -1;
    qint32 SliceAcquisitionOrder = 0;   // from the Siemens protocol, filled by the caller
    qint32 TR = 0;                      // ms, idem
    qint32 TE = 0;                      // ms, idem
    // Stored values x slope + intercept are the image's real values.
    float RescaleIntercept = 0.0f;      // (0028,1052)
    float RescaleSlope = 1.0f;          // (0028,1053)
    // How the 16-bit words hold the values; 0 / -1 where the file leaves them out.
    qint32 BitsStored = 0;              // (0028,0101)
    qint32 HighBit = -1;                // (0028,0102)
    qint32 PixelRepresentation = -1;    // (0028,0103): 0 unsigned, 1 two's complement
    std::array<char, 65> SeriesInstanceUID{};   // (0020,000E)
};

// The bits of a word that hold a pixel's value, and their sign.
struct DicomStoredBits {
    bool unsignedValues = false;
    int bits = 16;    // Bits Stored
    int shift = 0;    // High Bit + 1 - Bits Stored
    // Words taken as they are: signed 16-bit values (files without the
    // elements are read so too).
    bool plain() const { return !unsignedValues && bits == 16 && shift == 0; }
};
// From the header's elements: unsigned only where Pixel Representation says
// 0; Bits Stored and High Bit where they are consistent with 16-bit words.
DicomStoredBits dicomStoredBits(const dcmhdr& hdr);

// Data-set tables of one multi-slice file.
struct multi_dcm_info {
    qint32 NrOfDataSets = 0;
    qint32 TableCapacity = 0;
    quint8 IsYokogawa = 0;
    std::vector<qint32> DataSetOffsets;
    std::vector<qint32> PixelDataOffsets;
    // Entry i: the data set of instance number i + 1; -1 where no data set
    // carries that number (so a missing instance is never read as data set 0).
    std::vector<qint32> DataSetByInstance;
};

// A fixed-width text field as text: up to its first zero byte or its width.
template <size_t N>
QString dicomFieldText(const std::array<char, N>& field)
{
    size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return QString::fromLatin1(field.data(), qsizetype(n));
}

// splitDicomNumbers over the field's text, read in place.
template <size_t N>
void splitDicomField(const std::array<char, N>& field, double* out, int count)
{
    size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    splitDicomNumbers(field.data(), qsizetype(n), out, count);
}

// The numbers of Image Position (Patient) and Image Orientation (Patient) as
// splitDicomField reads them, once the check of finite numbers has read them.
struct DicomGeometryNumbers {
    bool read = false;
    double position[3] = {};
    double orientation[6] = {};
};

// What the walk learned besides the record.
struct DicomWalkInfo {
    bool byteOrderFound = false;   // the scan met a pixel-data tag
    QByteArray transferSyntax;     // value of (0002,0010) without padding; empty when absent
    bool ranOutOfData = false;     // the walk failed at the end of the bytes it was given
    bool beyondHead = false;       // it stopped where it needed a byte past the head of a file in two parts
    DicomGeometryNumbers numbers;  // read when the walk succeeded
};

void initDicomHeader(dcmhdr* hdr);

// Reads one header from the bytes of a whole file. With a Yokogawa record
// the data set dataSetIndex is read. The record keeps what was filled before
// a failure; the report holds the message (empty for the silent cases).
// The byte order comes from the last pixel-data tag in the first
// kDicomHeaderScanPairs pairs of bytes. `tags`, when given, lists the pixel-data tags of the same data (from
// listPixelDataTags), so that they are not searched for again.
inline constexpr qint64 kDicomHeaderScanPairs = 100001;
[[nodiscard]] bool readDicomHeaderBytes(const QByteArray& data, const QString& fileName, dcmhdr& hdr,
                                        const multi_dcm_info* multi, int dataSetIndex, ImportReport& report,
                                        DicomWalkInfo* info = nullptr, const DicomTagList* tags = nullptr);
// The same over a file in two parts (DicomFileBytes): the walk looks at the
// head alone and stops, with info->beyondHead, where it would need more.
[[nodiscard]] bool readDicomHeaderBytes(const DicomFileBytes& bytes, const QString& fileName, dcmhdr& hdr,
                                        const multi_dcm_info* multi, int dataSetIndex, ImportReport& report,
                                        DicomWalkInfo* info = nullptr, const DicomTagList* tags = nullptr);

// Fills the data-set tables of a multi-slice file.
[[nodiscard]] bool parseMultiSliceDicomBytes(const QByteArray& data, const QString& fileName, dcmhdr& hdr,
                                             multi_dcm_info& multi, ImportReport& report);

// File versions: read the file, store the detected byte order in
// RawDataEndianType, show the byte order in the status bar and report a
// failure once.
[[nodiscard]] bool readDicomHeader(const QString& fileName, dcmhdr* hdr, multi_dcm_info* multi, int dataSetIndex);
// Only the rescale intercept and slope of a single-frame file of a series
// whose header hdr (byte order, value representation) came from an earlier
// file: 0 and 1 when it has none. False when its elements can not be walked
// in the head of the bytes.
[[nodiscard]] bool readDicomRescale(const DicomFileBytes& bytes, const dcmhdr& hdr, float& intercept, float& slope);
[[nodiscard]] bool parseMultiSliceDicomFile(const QString& fileName, dcmhdr* hdr, multi_dcm_info* multi);
// True when the bytes at 1024 to 1027 are 02 00 00 00.
[[nodiscard]] bool checkYokogawaMRIFile(const QString& fileName);

// False, with a message naming the file and the tag, when a number the
// geometry uses (thickness, spacing, position, orientation) is not finite.
// With `numbers`, what it read of the position and orientation goes there.
[[nodiscard]] bool checkFiniteDicomNumbers(const dcmhdr& hdr, const QString& fileName, ImportReport& report,
                                           DicomGeometryNumbers* numbers = nullptr);
// False, with a message naming the file and the element, when Pixel
// Representation is neither 0 nor 1 or High Bit lies outside the word or
// below the bits stored.
[[nodiscard]] bool checkDicomStoredBits(const dcmhdr& hdr, const QString& fileName, ImportReport& report);
// The same message for one tag's value.
QString nonFiniteDicomValueMessage(const QString& fileName, const char* tagName, const char* tag);

// Transfer Syntax UID of the file meta group, without padding; empty
// without "DICM" or without the element.
QByteArray dicomTransferSyntax(const QByteArray& bytes);
// The same from the head of a file in two parts; beyondHead is set (and the
// answer is not the file's) when it would need more.
QByteArray dicomTransferSyntax(const DicomFileBytes& bytes, bool& beyondHead);
bool isUncompressedTransferSyntax(const QByteArray& uid);

// Image description of a file with a meta group, from an element walk in
// the byte order and value representation its transfer syntax names;
// known is false without a transfer syntax.
struct DicomImageFormat {
    bool known = false;
    int frames = 1;           // Number of Frames (0028,0008)
    int samplesPerPixel = 1;  // (0028,0002)
    int bits = 0;             // Bits Allocated (0028,0100), 0 when absent
    QString photometric;      // (0028,0004)
};
DicomImageFormat describeDicomImage(const QByteArray& bytes);
// The same with the file's dicomTransferSyntax(bytes) already read.
DicomImageFormat describeDicomImage(const QByteArray& bytes, const QByteArray& syntax);
DicomImageFormat describeDicomImage(const DicomFileBytes& bytes, const QByteArray& syntax, bool& beyondHead);
// False, with a message naming the file and the format, for a multi-frame
// file (unless allowed), for pixels of several samples (colour) and for one
// sample of a depth other than 16 bits (the loader's bit-depth message).
// `syntax`, when given, is the file's dicomTransferSyntax(bytes).
[[nodiscard]] bool refuseUnreadDicomImage(const QByteArray& bytes, const QString& fileName, bool multiFrameAllowed,
                                          ImportReport& report, const QByteArray* syntax = nullptr);
[[nodiscard]] bool refuseUnreadDicomImage(const DicomFileBytes& bytes, const QString& fileName, bool multiFrameAllowed,
                                          ImportReport& report, const QByteArray& syntax, bool& beyondHead);

// The refusal of pixels whose depth is not 16 bits, naming the depth and the file.
QString dicomBitDepthMessage(int bits, const QString& fileName);

// Status text of a detected byte order and value representation.
QString dicomByteOrderStatusText(int byteOrder, bool explicitVR);

// Whole file into memory (at most kMaxScannerFileSize bytes); false with the
// open message, or the memory message, when it can not be read.
[[nodiscard]] bool readWholeDicomFile(const QString& fileName, QByteArray& data, ImportReport& report);
// As much of the start of the file as the header walk needs (a first part,
// larger parts while the walk runs past its end): the header read of these
// bytes gives what a read of the whole file gives.
[[nodiscard]] bool readDicomHeaderStart(const QString& fileName, QByteArray& data, ImportReport& report);
// The refusal of a scanner file that could not be read: `message` (with %1
// for the file name) and the reason, or `memoryMessage` when no memory was had.
QString scannerFileFailure(const QString& fileName, const QString& why, const QString& message,
                           const QString& memoryMessage);
