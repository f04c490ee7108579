/*
 * Converts between the 348 bytes of an ANALYZE header and a dsr record, and checks a header
 * against the size of its image file. Reading and writing share one walk over the fields,
 * visitFields, so the two directions cannot drift apart. The file functions wrap the byte
 * functions: readAnalyzeHeader decodes, then compares the promised image bytes with the file
 * beside it, and only then hands its results to the caller. The byte-level functions report
 * through return values and why; message boxes appear only in the two functions that open files.
 */
#include "import/headers/analyze_header.h"

#include "foundation/regular_file.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/safe_write.h"
#include "platform/platform.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

template <size_t N>
void readChars(BinaryReader& in, std::array<char, N>& field)
{
    in.readRaw(field.data(), qint64(N));
}

template <size_t N>
void writeChars(BinaryWriter& out, const std::array<char, N>& field)
{
    out.writeRaw(field.data(), qint64(N));
}

// The order of these calls is the file layout: 40 bytes of hk, 108 of dime and 200 of hist make
// 348. The fields go one by one rather than as a whole struct, so padding in memory does not
// matter and each number can be byte-swapped. Moving, adding or resizing a field shifts everything
// after it, for reading and writing alike.
template <typename Stream, typename Hk, typename Dime, typename Hist, typename Num, typename Chars, typename Byte>
void visitFields(Hk& hk, Dime& d, Hist& h, Num num, Chars chars, Byte byte)
{
    num(hk.sizeof_hdr);
    chars(hk.data_type);
    chars(hk.db_name);
    num(hk.extents);
    num(hk.session_error);
    byte(hk.regular);
    byte(hk.hkey_un0);
    for (auto& v : d.dim)
        num(v);
    chars(d.vox_units);
    chars(d.cal_units);
    num(d.unused1);
    num(d.datatype);
    num(d.bitpix);
    num(d.dim_un0);
    for (auto& v : d.pixdim)
        num(v);
    num(d.vox_offset);
    num(d.funused1);
    num(d.funused2);
    num(d.funused3);
    num(d.cal_max);
    num(d.cal_min);
    num(d.compressed);
    num(d.verified);
    num(d.glmax);
    num(d.glmin);
    chars(h.descrip);
    chars(h.aux_file);
    byte(h.orient);
    chars(h.originator);
    chars(h.generated);
    chars(h.scannum);
    chars(h.patient_id);
    chars(h.exp_date);
    chars(h.exp_time);
    chars(h.hist_un0);
    num(h.views);
    num(h.vols_added);
    num(h.start_field);
    num(h.field_skip);
    num(h.omax);
    num(h.omin);
    num(h.smax);
    num(h.smin);
}

}  // namespace

bool readAnalyzeHeaderBytes(const QByteArray& bytes, QString& byteOrderName, dsr& hdr)
{
    if (bytes.size() < kAnalyzeHeaderSize)
        return false;
    QByteArray copy = bytes.left(kAnalyzeHeaderSize);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    qint32 first = 0;
    {
        BinaryReader probe(&buffer, StreamByteOrder::BigEndian);
        probe.read(first);
    }
    // Any other first value means little-endian. A little-endian 348 is stored as 5C 01 00 00,
    // which the big-endian probe reads as 1543569408, so it does not match.
    const bool big = first == 348 || first == 384;
    // The probe has consumed four bytes; the real read must start again at sizeof_hdr.
    buffer.seek(0);
    BinaryReader in(&buffer, big ? StreamByteOrder::BigEndian : StreamByteOrder::LittleEndian);
    dsr out;
    visitFields<BinaryReader>(
        out.hk, out.dime, out.hist, [&](auto& v) { in.read(v); }, [&](auto& a) { readChars(in, a); },
        [&](char& c) { in.readRaw(&c, 1); });
    if (!in.ok())
        return false;
    hdr = out;
    byteOrderName = big ? QStringLiteral("BigEndian") : QStringLiteral("LittleEndian");
    return true;
}

QByteArray analyzeHeaderBytes(const dsr& hdrIn)
{
    // A copy, because visitFields takes its records by non-const reference to serve the reader
    // too.
    dsr hdr = hdrIn;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BinaryWriter out(&buffer);
    visitFields<BinaryWriter>(
        hdr.hk, hdr.dime, hdr.hist, [&](auto& v) { out.write(v); }, [&](auto& a) { writeChars(out, a); },
        [&](char& c) { out.writeRaw(&c, 1); });
    return bytes;
}

bool analyzeImageByteCount(const dsr& hdr, qint64& bytes, QString& why)
{
    const auto& dim = hdr.dime.dim;
    if (dim[0] < 0 || dim[0] > 7) {
        why = QStringLiteral("the dimension count %1 is not between 0 and 7").arg(dim[0]);
        return false;
    }
    if (hdr.dime.bitpix < 0 || hdr.dime.bitpix > 128) {
        why = QStringLiteral("%1 bits per pixel is no ANALYZE pixel size").arg(hdr.dime.bitpix);
        return false;
    }
    // A 64-bit product of four dimensions of at most 32767 cannot overflow.
    qint64 count = 1;
    for (int i = 1; i <= 4; ++i) {
        if (dim[i] < 0) {
            why = QStringLiteral("dimension %1 is negative").arg(i);
            return false;
        }
        // The first three dimensions count whatever dim[0] says, so a zero there means an empty
        // image. The fourth counts only when dim[0] is at least 4, and a zero is then taken as 1.
        // With dim = {4, 64, 64, 30, 0} and 16 bits the count is 122880 voxels, or 245760 bytes.
        if (i <= dim[0] || i <= 3)
            count *= std::max<qint64>(dim[i], i <= 3 ? 0 : 1);
    }
    // The limit keeps the next product in range: 2^55 voxels of at most 128 bits are 2^62 bits.
    if (count > (qint64(1) << 55)) {
        why = QStringLiteral("the dimensions promise more data than any file holds");
        return false;
    }
    // Rounded up to whole bytes: 10 voxels of 1 bit need 2 bytes.
    bytes = (count * hdr.dime.bitpix + 7) / 8;
    return true;
}

QString analyzeImageFileFor(const QString& headerFileName)
{
    // completeBaseName drops only the last suffix, so "run.1.hdr" leads to "run.1.img".
    const QFileInfo info(headerFileName);
    return platform::findFileCaseInsensitive(info.absolutePath(), info.completeBaseName() + QStringLiteral(".img"));
}

bool checkAnalyzeImageFile(const QString& fileName, const dsr& hdr, QString& why)
{
    qint64 needed = 0;
    if (!analyzeImageByteCount(hdr, needed, why))
        return false;
    const QString image = analyzeImageFileFor(fileName);
    if (image.isEmpty())
        return true;
    const qint64 have = QFileInfo(image).size();
    // An offset past the file leaves no room for the image; compared as a
    // double so a huge value is not converted out of range (not a number: 0).
    const double voxOffset = std::isnan(hdr.dime.vox_offset) ? 0.0 : std::max(0.0, double(hdr.dime.vox_offset));
    // An offset beyond the end becomes have + 1, which fails the test below even when the
    // dimensions need no bytes at all. An offset that fits is cut to whole bytes and added: 352 +
    // 245760 needs a file of 246112 bytes.
    const qint64 offset = voxOffset > double(have) ? have + 1 : qint64(voxOffset);
    if (offset + needed > have) {
        why = QStringLiteral("the header promises %1 bytes of image data, but \"%2\" holds %3")
                  .arg(offset + needed)
                  .arg(getFileNameFromFullFileName(image))
                  .arg(have);
        return false;
    }
    return true;
}

bool readAnalyzeHeader(const QString& fileName, QString& byteOrderName, dsr* hdr)
{
    QFile file(fileName);
    if (!openRegularFile(file)) {
        showQtMessageBox(QStringLiteral("Can not open ANALYZE file !"));
        return false;
    }
    dsr read;
    QString order;
    if (!readAnalyzeHeaderBytes(file.read(kAnalyzeHeaderSize), order, read)) {
        showWarningMessageBox(QStringLiteral("ERROR: The ANALYZE header \"%1\" is shorter than 348 bytes!").arg(fileName));
        return false;
    }
    QString why;
    if (!checkAnalyzeImageFile(fileName, read, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: ANALYZE header \"%1\": %2!").arg(fileName, why));
        return false;
    }
    *hdr = read;
    byteOrderName = order;
    return true;
}

bool saveAnalyzeHeader(const QString& fileName, const dsr* hdr)
{
    QString why;
    if (!saveBytesSafely(fileName, analyzeHeaderBytes(*hdr), why)) {
        showQtMessageBox(QStringLiteral("Can not open ANALYZE file !"));
        return false;
    }
    return true;
}

QString getAnalyzeDataTypeString(int code)
{
    switch (code) {
    case AnalyzeDataType::Binary: return QStringLiteral("binary");
    case AnalyzeDataType::UnsignedChar: return QStringLiteral("unsigned char");
    case AnalyzeDataType::SignedShort: return QStringLiteral("signed short");
    case AnalyzeDataType::SignedInt: return QStringLiteral("signed int");
    case AnalyzeDataType::Float: return QStringLiteral("float");
    case AnalyzeDataType::Complex: return QStringLiteral("complex");
    case AnalyzeDataType::Double: return QStringLiteral("double");
    case AnalyzeDataType::Rgb: return QStringLiteral("rgb");
    case AnalyzeDataType::All: return QStringLiteral("all");
    default: return QStringLiteral("unknown");
    }
}

QString getZeroPaddedNumber(int number, int width)
{
    // The width is a minimum, as nothing is cut off: 7 in width 3 gives "007", 1234 stays "1234".
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

QString getBlankPaddedNumberString(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}
