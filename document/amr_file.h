#pragma once

// The AMR slice-image file: an int16 slice count, then one complete 8-bit
// BMP file per slice, back to back. The slices carry a 256-entry colour table:
// 0-9 near-black (k+1, k+2, k+3), 10-225 the 216 intensity colours, 226-245
// the 20 marker colours, 246-255 white.
//
//   AmrFileContents amr;
//   if (!readAmrFile(path, amr, why)) { report(why); return false; }
//   QByteArray bytes;
//   if (!encodeAmrFile(amr.slices, amrColourTable(tables), bytes, why)) ...

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The process-wide intensity (216 used) and marker (20 used) colour tables
// as the AMR slices carry them.
struct AmrColourTables {
    std::array<std::uint8_t, 256> intensityR{}, intensityG{}, intensityB{};
    std::array<std::uint8_t, 256> markerR{}, markerG{}, markerB{};
};

// The 256-entry colour table written into every slice.
QList<QRgb> amrColourTable(const AmrColourTables& tables);

// Takes a read slice's colours into the tables: intensity entries from the
// slice's colours 10-225 (white past its colour count), marker entries from
// 226-245 where the slice has them.
void updateAmrColourTables(const QImage& slice, AmrColourTables& tables);

struct AmrFileContents {
    std::vector<QImage> slices;   // as decoded: 8-bit indexed for the usual files
};

// Largest slice count the int16 field holds.
inline constexpr int kMaxAmrSlices = 32767;
// Largest width or height of a slice.
inline constexpr int kMaxAmrSliceSide = 1 << 20;

// Reads the slice count and every slice. False (with the reason) when the file
// cannot be opened, its count is not positive, or a slice is damaged or missing.
[[nodiscard]] bool readAmrFile(const QString& path, AmrFileContents& out, QString& why);
// Reads the count and the first slice's size only.
[[nodiscard]] bool readAmrDimensions(const QString& path, int& width, int& height, int& slices, QString& why);
// Decodes AMR bytes held in memory.
[[nodiscard]] bool decodeAmrBytes(const QByteArray& bytes, AmrFileContents& out, QString& why);

// Encodes the slices as 8-bit BMPs against the colour table (each pixel takes
// the nearest table colour), behind the int16 count. Null slices are skipped
// and not counted.
[[nodiscard]] bool encodeAmrFile(const std::vector<QImage>& slices, const QList<QRgb>& colourTable, QByteArray& out,
                                 QString& why);
