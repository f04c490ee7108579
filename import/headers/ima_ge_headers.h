#pragma once
// Siemens IMA and GE image headers: binary values at fixed byte positions,
// in the byte order the caller names ("BigEndian", anything else little-
// endian); nothing is detected. Positions beyond the end of the file read 0.
//
//   imahdr ima; readSiemensIMAHeader(name, "BigEndian", &ima);
//   gehdr ge; if (readGEHeader(name, "BigEndian", &ge)) use(ge.PixelSizeX);

#include <QByteArray>
#include <QString>

#include <array>

struct imahdr {
    qint32 ByteOrder = 1;
    float SliceThickness = 0.0f;
    float GapThickness = 0.0f;
    float FoVX = 0.0f;
    float FoVY = 0.0f;
    qint32 Columns = 0;
    qint32 Rows = 0;
    float PixelSizeX = 0.0f;
    float PixelSizeY = 0.0f;
    float CenterX = 0.0f, CenterY = 0.0f, CenterZ = 0.0f;
    float NormalX = 0.0f, NormalY = 0.0f, NormalZ = 0.0f;
    double RowVectorX = 0.0, RowVectorY = 0.0, RowVectorZ = 0.0;
    double ColumnVectorX = 0.0, ColumnVectorY = 0.0, ColumnVectorZ = 0.0;
    float FieldStrength = 0.0f;
};

struct gehdr {
    qint32 ImageHeaderOffset = 0;
    qint32 ByteOrder = 1;
    qint32 Columns = -1;   // -1: no GE header read yet
    qint32 Rows = 0;
    float FoVX = 0.0f;
    float FoVY = 0.0f;
    float PixelSizeX = 0.0f;
    float PixelSizeY = 0.0f;
    float SliceThickness = 0.0f;
    float GapThickness = 0.0f;
    std::array<char, 2> RAS{};
    float ImageLocation = 0.0f;
    float ImageCenterR = 0.0f, ImageCenterA = 0.0f, ImageCenterS = 0.0f;
    float ImageNormalR = 0.0f, ImageNormalA = 0.0f, ImageNormalS = 0.0f;
    float TopLeftHandCornerR = 0.0f, TopLeftHandCornerA = 0.0f, TopLeftHandCornerS = 0.0f;
    float TopRightHandCornerR = 0.0f, TopRightHandCornerA = 0.0f, TopRightHandCornerS = 0.0f;
    float BottomRightHandCornerR = 0.0f, BottomRightHandCornerA = 0.0f, BottomRightHandCornerS = 0.0f;
};

// Byte positions of the IMA header values the loaders also read.
namespace imaoffset {
inline constexpr qint64 SliceThickness = 1544, GapFactor = 4136, FoVY = 3744, FoVX = 3752, Center = 3768,
                        Normal = 3792, RowVector = 3832, ColumnVector = 3856, Rows = 4994, Columns = 4996,
                        PixelSizeY = 5000, PixelSizeX = 5008, FieldStrength = 2560;
inline constexpr qint64 HeaderSize = 6144;
}  // namespace imaoffset

// Pure readers over the bytes of a file.
void readSiemensIMAHeaderBytes(const QByteArray& bytes, bool bigEndian, imahdr& hdr);
void readGEHeaderBytes(const QByteArray& bytes, bool bigEndian, gehdr& hdr);

// File versions; the header is small, so only its first bytes are read.
void readSiemensIMAHeader(const QString& fileName, const QString& byteOrder, imahdr* hdr);
[[nodiscard]] bool readGEHeader(const QString& fileName, const QString& byteOrder, gehdr* hdr);
