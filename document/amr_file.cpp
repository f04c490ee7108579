/*
 * Reads and writes slice images as a two-byte count followed by whole BMP files with nothing
 * between them. Since no index says where a slice starts, decoding measures each BMP from its own
 * headers and steps on by that length. decodeAmrBytes does this in memory and readAmrFile feeds it
 * a file, while readAmrDimensions looks only at the first headers. encodeAmrFile writes the same
 * layout, with the colour table that amrColourTable builds from the intensity and marker tables.
 * Decoder and encoder hand over their result only after the last slice succeeded.
 */
#include "document/amr_file.h"

#include "foundation/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <cstring>

namespace {

// Assembles the value byte by byte, so neither the alignment of p nor the byte order of the
// machine matters. The unsigned view keeps bytes above 127 from being sign-extended.
std::uint32_t le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 | std::uint32_t(u[3]) << 24;
}
std::uint16_t le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint16_t(u[0] | u[1] << 8);
}

constexpr qint64 kBmpHeadersMin = 14 + 40;

// Length of the BMP file that starts at `data` (at most `available` bytes):
// the pixel offset plus the rows of an uncompressed image, or the size the
// file header gives for a compressed one. -1 when it is no BMP or runs past
// the end.
qint64 bmpLength(const char* data, qint64 available)
{
    // The length test has to come first: the fields read below reach up to byte 33, well within
    // these 54 bytes.
    if (available < kBmpHeadersMin || data[0] != 'B' || data[1] != 'M')
        return -1;
    const qint64 fileSize = le32(data + 2);
    const qint64 pixelOffset = le32(data + 10);
    const qint64 infoSize = le32(data + 14);
    if (infoSize < 40 || pixelOffset < 14 + infoSize || pixelOffset > available)
        return -1;
    // Width and height are signed in the header, hence the step through qint32. They are then held
    // in 64 bits, so the products below cannot overflow at the largest permitted side.
    const qint64 width = qint32(le32(data + 18));
    const qint64 height = qint32(le32(data + 22));
    const qint64 bits = le16(data + 28);
    const std::uint32_t compression = le32(data + 30);
    if (width <= 0 || height == 0 || width > kMaxAmrSliceSide || height < -kMaxAmrSliceSide || height > kMaxAmrSliceSide || bits == 0 || bits > 32)
        return -1;
    qint64 length = fileSize;
    // 0 and 3 store rows as they are; 1 and 2 are run-length coded.
    if (compression == 0 || compression == 3) {
        // Rows are padded to a multiple of four bytes: 5 pixels of 8 bits give (40 + 31) / 32 = 2
        // words, so 8 bytes.
        const qint64 stride = ((width * bits + 31) / 32) * 4;
        length = pixelOffset + stride * std::abs(height);
    } else if (compression != 1 && compression != 2) {
        return -1;
    }
    if (length < pixelOffset || length > available)
        return -1;
    // A run-length coded slice may unpack to at most 64 pixels per stored
    // byte: far more than any real slice needs, and a few bytes can no
    // longer claim a huge image.
    if ((compression == 1 || compression == 2) && width * std::abs(height) > 64 * (length - pixelOffset))
        return -1;
    return length;
}

}   // namespace

QList<QRgb> amrColourTable(const AmrColourTables& t)
{
    QList<QRgb> table(256);
    for (int k = 0; k < 10; ++k)
        table[k] = qRgb(k + 1, k + 2, k + 3);
    // The tables count from 0, so entry 10 takes intensity 0 and entry 225 takes intensity 215.
    for (int k = 10; k < 226; ++k)
        table[k] = qRgb(t.intensityR[size_t(k - 10)], t.intensityG[size_t(k - 10)], t.intensityB[size_t(k - 10)]);
    for (int k = 226; k < 246; ++k)
        table[k] = qRgb(t.markerR[size_t(k - 226)], t.markerG[size_t(k - 226)], t.markerB[size_t(k - 226)]);
    for (int k = 246; k < 256; ++k)
        table[k] = qRgb(255, 255, 255);
    return table;
}

// A slice with 100 colours fills intensities 0 to 89, turns 90 to 215 white and leaves the markers
// as they were. An image without a colour table counts 0 colours, so its intensities all become
// white.
void updateAmrColourTables(const QImage& slice, AmrColourTables& t)
{
    const int c = slice.colorCount();
    for (int k = 10; k < 226; ++k) {
        const size_t i = size_t(k - 10);
        if (k < std::min(c, 226)) {
            const QRgb rgb = slice.color(k);
            t.intensityR[i] = std::uint8_t(qRed(rgb));
            t.intensityG[i] = std::uint8_t(qGreen(rgb));
            t.intensityB[i] = std::uint8_t(qBlue(rgb));
        } else {
            t.intensityR[i] = t.intensityG[i] = t.intensityB[i] = 255;
        }
    }
    for (int k = 0; k < 20; ++k) {
        // Checked per marker, so a shorter table updates only its part: 230 colours replace
        // markers 0 to 3 and the others keep their values.
        if (c > 226 + k) {
            const QRgb rgb = slice.color(226 + k);
            t.markerR[size_t(k)] = std::uint8_t(qRed(rgb));
            t.markerG[size_t(k)] = std::uint8_t(qGreen(rgb));
            t.markerB[size_t(k)] = std::uint8_t(qBlue(rgb));
        }
    }
}

bool decodeAmrBytes(const QByteArray& bytes, AmrFileContents& out, QString& why)
{
    if (bytes.size() < 2) {
        why = QStringLiteral("the file holds no slice count");
        return false;
    }
    // The count is signed: the bytes FF FF read as -1 and are refused below.
    const int n = qint16(le16(bytes.constData()));
    if (n < 1) {
        why = QStringLiteral("the slice count %1 is not positive").arg(n);
        return false;
    }
    qint64 pos = 2;
    // Every slice takes at least its two headers.
    if (qint64(n) * kBmpHeadersMin > bytes.size() - pos) {
        why = QStringLiteral("the file is too short for %1 slices").arg(n);
        return false;
    }
    std::vector<QImage> slices;
    // The size check above bounds this reservation, so a tiny file cannot ask for room for
    // thousands of images.
    slices.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // A length of -1 leaves the image null, so a bad header and a failed decode end in the
        // same message.
        const qint64 length = bmpLength(bytes.constData() + pos, bytes.size() - pos);
        QImage image;
        if (length > 0)
            image = QImage::fromData(QByteArrayView(bytes.constData() + pos, length), "BMP");
        if (image.isNull()) {
            why = QStringLiteral("slice %1 of %2 is damaged or missing").arg(i + 1).arg(n);
            return false;
        }
        slices.push_back(std::move(image));
        // The next slice starts right behind this one, so a wrong length would misplace all that
        // follow.
        pos += length;
    }
    // Slices are collected aside and swapped in here, so a failure part-way leaves out untouched.
    out.slices.swap(slices);
    return true;
}

bool readAmrFile(const QString& path, AmrFileContents& out, QString& why)
{
    // Far above a hundred colour slices of 2048 x 2048 pixels.
    constexpr qint64 kMaxAmrFileSize = qint64(2) << 30;
    QByteArray bytes;
    if (!readRegularFile(path, bytes, why, kMaxAmrFileSize))
        return false;
    return decodeAmrBytes(bytes, out, why);
}

// Reads 56 bytes at most and checks nothing behind the first headers, so success here does not
// mean that decodeAmrBytes will accept the file.
bool readAmrDimensions(const QString& path, int& width, int& height, int& slices, QString& why)
{
    QFile f(path);
    if (!openRegularFile(f, why))
        return false;
    const QByteArray head = f.read(2);
    if (head.size() < 2) {
        why = QStringLiteral("the file holds no slice count");
        return false;
    }
    const int n = qint16(le16(head.constData()));
    // The first slice's headers are enough for its size.
    const QByteArray first = f.read(kBmpHeadersMin);
    if (n < 1 || first.size() < kBmpHeadersMin || first[0] != 'B' || first[1] != 'M') {
        why = QStringLiteral("the first slice is damaged or missing");
        return false;
    }
    // Sizes as the slice reader accepts them; a negative height is a top-down slice.
    const qint64 w = qint32(le32(first.constData() + 18));
    const qint64 h = qint32(le32(first.constData() + 22));
    if (w <= 0 || w > kMaxAmrSliceSide || h == 0 || h < -kMaxAmrSliceSide || h > kMaxAmrSliceSide) {
        why = QStringLiteral("the first slice's size %1 x %2 is out of range").arg(w).arg(h);
        return false;
    }
    // The outputs are set only after every check has passed; a height of -256 is reported as 256.
    slices = n;
    width = int(w);
    height = int(h < 0 ? -h : h);
    return true;
}

bool encodeAmrFile(const std::vector<QImage>& slices, const QList<QRgb>& colourTable, QByteArray& out, QString& why)
{
    // Holds the place of the count, which is known only at the end because null slices are
    // skipped.
    QByteArray bytes(2, '\0');
    int written = 0;
    for (const QImage& slice : slices) {
        if (slice.isNull())
            continue;   // a missing slice is left out
        // Tested before a further slice is added, so exactly 32767 pass. One more would read back
        // as a negative count.
        if (written == kMaxAmrSlices) {
            why = QStringLiteral("more than %1 slices").arg(kMaxAmrSlices);
            return false;
        }
        // A slice that already has this table keeps its pixel indices exactly. Others go through
        // RGB32, so that an indexed slice with another table has its colours matched anew instead
        // of keeping indices meant for the old table.
        QImage indexed = slice.format() == QImage::Format_Indexed8 && slice.colorTable() == colourTable
                             ? slice
                             : slice.convertToFormat(QImage::Format_RGB32)
                                   .convertToFormat(QImage::Format_Indexed8, colourTable);
        indexed.setColorTable(colourTable);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "BMP");
        if (!writer.write(indexed)) {
            why = QStringLiteral("slice %1 could not be encoded: %2").arg(written + 1).arg(writer.errorString());
            return false;
        }
        bytes += buffer.data();
        ++written;
    }
    const auto count = std::uint16_t(written);
    // Low byte first, as le16 reads it: 300 is stored as 2C 01.
    bytes[0] = char(count & 0xff);
    bytes[1] = char(count >> 8);
    out.swap(bytes);
    return true;
}
