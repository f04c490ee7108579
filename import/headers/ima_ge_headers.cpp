/*
 * Decodes scanner values from fixed byte positions into plain records, using ByteView to apply the
 * byte order named by the caller. IMA positions count from the start of the file, while GE fields
 * count from an image header whose own offset is stored near the start. The file versions open the
 * file, warn if that fails and pass the bytes on to the same decoders, so a failed open leaves the
 * record as it was.
 */
#include "import/headers/ima_ge_headers.h"

#include "foundation/regular_file.h"

#include "foundation/feedback.h"
#include "import/headers/byte_view.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr qint64 kGeImageHeaderOffsetPos = 148;
// The last field, BottomRightHandCornerS, starts at 186 and takes four bytes. Raise this count
// when adding a field further on, or it would read as 0.
constexpr qint64 kGeImageHeaderBytes = 190;   // the last field ends at IH + 190

}  // namespace

void readSiemensIMAHeaderBytes(const QByteArray& bytes, bool bigEndian, imahdr& hdr)
{
    using namespace imaoffset;
    const ByteView v(bytes, bigEndian);
    hdr.ByteOrder = bigEndian ? 2 : 1;
    hdr.SliceThickness = float(v.f64(SliceThickness));
    // Needs SliceThickness from the line before, since the file stores the gap as a factor: 0.5
    // with thickness 4 gives 2.
    hdr.GapThickness = float(v.f64(GapFactor) * hdr.SliceThickness);
    hdr.FoVX = float(v.f64(FoVX));
    hdr.FoVY = float(v.f64(FoVY));
    hdr.Columns = v.u16(Columns);
    hdr.Rows = v.u16(Rows);
    hdr.PixelSizeX = float(v.f64(PixelSizeX));
    hdr.PixelSizeY = float(v.f64(PixelSizeY));
    // Each vector is three doubles in a row, hence the steps of 8: 3768, 3776 and 3784 for the
    // centre.
    hdr.CenterX = float(v.f64(Center));
    hdr.CenterY = float(v.f64(Center + 8));
    hdr.CenterZ = float(v.f64(Center + 16));
    hdr.NormalX = float(v.f64(Normal));
    hdr.NormalY = float(v.f64(Normal + 8));
    hdr.NormalZ = float(v.f64(Normal + 16));
    hdr.RowVectorX = v.f64(RowVector);
    hdr.RowVectorY = v.f64(RowVector + 8);
    hdr.RowVectorZ = v.f64(RowVector + 16);
    hdr.ColumnVectorX = v.f64(ColumnVector);
    hdr.ColumnVectorY = v.f64(ColumnVector + 8);
    hdr.ColumnVectorZ = v.f64(ColumnVector + 16);
    hdr.FieldStrength = float(v.f64(FieldStrength));
}

namespace {

// The image header's fields, at their offsets from ih in the view.
void readGEImageHeader(const ByteView& v, qint64 ih, gehdr& hdr)
{
    // ih is 0 when the view starts at the image header, and the stored offset when the view starts
    // at the beginning of the file.
    hdr.Columns = v.u16(ih + 30);
    hdr.Rows = v.u16(ih + 32);
    hdr.FoVX = v.f32(ih + 34);
    hdr.FoVY = v.f32(ih + 38);
    hdr.PixelSizeX = v.f32(ih + 50);
    hdr.PixelSizeY = v.f32(ih + 54);
    hdr.SliceThickness = v.f32(ih + 26);
    hdr.GapThickness = v.f32(ih + 116);
    hdr.RAS = {char(v.u8(ih + 124)), 0};
    hdr.ImageLocation = v.f32(ih + 126);
    hdr.ImageCenterR = v.f32(ih + 130);
    hdr.ImageCenterA = v.f32(ih + 134);
    hdr.ImageCenterS = v.f32(ih + 138);
    hdr.ImageNormalR = v.f32(ih + 142);
    hdr.ImageNormalA = v.f32(ih + 146);
    hdr.ImageNormalS = v.f32(ih + 150);
    hdr.TopLeftHandCornerR = v.f32(ih + 154);
    hdr.TopLeftHandCornerA = v.f32(ih + 158);
    hdr.TopLeftHandCornerS = v.f32(ih + 162);
    hdr.TopRightHandCornerR = v.f32(ih + 166);
    hdr.TopRightHandCornerA = v.f32(ih + 170);
    hdr.TopRightHandCornerS = v.f32(ih + 174);
    hdr.BottomRightHandCornerR = v.f32(ih + 178);
    hdr.BottomRightHandCornerA = v.f32(ih + 182);
    hdr.BottomRightHandCornerS = v.f32(ih + 186);
}

}  // namespace

void readGEHeaderBytes(const QByteArray& bytes, bool bigEndian, gehdr& hdr)
{
    const ByteView v(bytes, bigEndian);
    const qint64 ih = v.i32(kGeImageHeaderOffsetPos);
    hdr.ImageHeaderOffset = qint32(ih);
    hdr.ByteOrder = bigEndian ? 2 : 1;
    readGEImageHeader(v, ih, hdr);
}

// There is no return value: after a failed open, the warning is the only sign and *hdr keeps its
// former contents.
void readSiemensIMAHeader(const QString& fileName, const QString& byteOrder, imahdr* hdr)
{
    QFile file(fileName);
    if (!openRegularFile(file)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open .IMA file \"%1\" !").arg(fileName));
        return;
    }
    readSiemensIMAHeaderBytes(file.read(imaoffset::HeaderSize), byteOrder == QLatin1String("BigEndian"), *hdr);
}

// True means only that the file could be opened; the values themselves are not checked.
bool readGEHeader(const QString& fileName, const QString& byteOrder, gehdr* hdr)
{
    QFile file(fileName);
    if (!openRegularFile(file)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open GE file \"%1\" !").arg(fileName));
        return false;
    }
    const bool big = byteOrder == QLatin1String("BigEndian");
    // The offset and, for an offset of 0 or below, all the fields it puts
    // in the first bytes (the last ends at 190).
    const QByteArray head = file.read(std::max(kGeImageHeaderOffsetPos + 4, kGeImageHeaderBytes));
    const qint64 ih = ByteView(head, big).i32(kGeImageHeaderOffsetPos);
    // Only the image header itself is read, wherever the offset puts it.
    if (ih > 0 && ih < file.size() && file.seek(ih)) {
        // Close to the end of the file fewer bytes remain: size 1000 with offset 900 reads 100,
        // and fields beyond them read 0.
        const QByteArray image = file.read(std::min<qint64>(kGeImageHeaderBytes, file.size() - ih));
        hdr->ImageHeaderOffset = qint32(ih);
        hdr->ByteOrder = big ? 2 : 1;
        // The view starts at the image header, so the fields are read from 0, while
        // ImageHeaderOffset keeps the true file offset.
        readGEImageHeader(ByteView(image, big), 0, *hdr);
        return true;
    }
    // Reached when the offset is 0 or below, lies at or past the end of the file, or can not be
    // sought.
    readGEHeaderBytes(head, big, *hdr);
    return true;
}
