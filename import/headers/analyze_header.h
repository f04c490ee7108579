#pragma once
// ANALYZE 7.5 header (348 bytes, read in either byte order, written
// little-endian), the names of its data type codes, the check of its
// dimensions against the image file, and two padding helpers for numbered
// names and aligned columns.
//
//   dsr hdr; QString order;
//   if (readAnalyzeHeader(name, order, &hdr)) use(hdr.dime.dim[1]);

#include <QByteArray>
#include <QString>

#include <array>

struct header_key {
    qint32 sizeof_hdr = 0;
    std::array<char, 10> data_type{};
    std::array<char, 18> db_name{};
    qint32 extents = 0;
    qint16 session_error = 0;
    char regular = 0;
    char hkey_un0 = 0;
};

struct image_dimension {
    std::array<qint16, 8> dim{};
    std::array<char, 4> vox_units{};
    std::array<char, 8> cal_units{};
    qint16 unused1 = 0;
    qint16 datatype = 0;
    qint16 bitpix = 0;
    qint16 dim_un0 = 0;
    std::array<float, 8> pixdim{};
    float vox_offset = 0.0f;
    float funused1 = 0.0f;
    float funused2 = 0.0f;
    float funused3 = 0.0f;
    float cal_max = 0.0f;
    float cal_min = 0.0f;
    float compressed = 0.0f;
    float verified = 0.0f;
    qint32 glmax = 0;
    qint32 glmin = 0;
};

struct data_history {
    std::array<char, 80> descrip{};
    std::array<char, 24> aux_file{};
    char orient = 0;
    std::array<char, 10> originator{};
    std::array<char, 10> generated{};
    std::array<char, 10> scannum{};
    std::array<char, 10> patient_id{};
    std::array<char, 10> exp_date{};
    std::array<char, 10> exp_time{};
    std::array<char, 3> hist_un0{};
    qint32 views = 0;
    qint32 vols_added = 0;
    qint32 start_field = 0;
    qint32 field_skip = 0;
    qint32 omax = 0;
    qint32 omin = 0;
    qint32 smax = 0;
    qint32 smin = 0;
};

struct dsr {
    header_key hk;
    image_dimension dime;
    data_history hist;
};

inline constexpr qint64 kAnalyzeHeaderSize = 348;

// Voxel data type codes of the header (image_dimension::datatype).
namespace AnalyzeDataType {
inline constexpr int Binary = 1;
inline constexpr int UnsignedChar = 2;
inline constexpr int SignedShort = 4;
inline constexpr int SignedInt = 8;
inline constexpr int Float = 16;
inline constexpr int Complex = 32;
inline constexpr int Double = 64;
inline constexpr int Rgb = 128;
inline constexpr int All = 256;
} // namespace AnalyzeDataType

// Pure reader: big-endian when the first int32 read big-endian is 348 or 384.
// False only for fewer than 348 bytes.
[[nodiscard]] bool readAnalyzeHeaderBytes(const QByteArray& bytes, QString& byteOrderName, dsr& hdr);
QByteArray analyzeHeaderBytes(const dsr& hdr);   // 348 bytes, little-endian

// Reads the header; when the image file beside it exists, its size must hold
// what the dimensions promise. False after a message box otherwise; the
// record and byteOrderName are changed only on success.
[[nodiscard]] bool readAnalyzeHeader(const QString& fileName, QString& byteOrderName, dsr* hdr);
// Writes the 348 bytes little-endian, replacing the file only when complete.
[[nodiscard]] bool saveAnalyzeHeader(const QString& fileName, const dsr* hdr);

// Bytes the dimensions dim[1] x dim[2] x dim[3] x dim[4] at bitpix promise;
// false with the reason for negative, absurd or overflowing values.
[[nodiscard]] bool analyzeImageByteCount(const dsr& hdr, qint64& bytes, QString& why);
// Checks the image file of the header file fileName; true when it is missing.
[[nodiscard]] bool checkAnalyzeImageFile(const QString& fileName, const dsr& hdr, QString& why);
// The ".img" beside a ".hdr" (found in any letter case), or empty.
QString analyzeImageFileFor(const QString& headerFileName);

QString getAnalyzeDataTypeString(int code);
QString getZeroPaddedNumber(int number, int width);
QString getBlankPaddedNumberString(const QString& text, int width);

// Fixed-width character field as text, stopping at a zero byte or the width.
template <size_t N>
QString analyzeFieldText(const std::array<char, N>& field)
{
    size_t n = 0;
    while (n < N && field[n] != 0)
        ++n;
    return QString::fromLatin1(field.data(), qsizetype(n));
}
