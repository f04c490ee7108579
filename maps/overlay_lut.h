#pragma once

// The overlay colour table file (".olt"): 20 lines "Color<k>:" padded to
// nine characters, then red, green and blue as decimal integers. Read by
// position: one label word and three integers a line (C locale); a value
// keeps its low 8 bits.
//
//   std::array<int, 60> rgb{};
//   if (readOverlayLutFile(path, rgb, why)) take(rgb);   // rgb[3k], rgb[3k+1], rgb[3k+2]

#include <QByteArray>
#include <QString>

#include <array>

struct OverlayLutParse {
    std::array<int, 60> values{};   // red, green, blue of entries 0..19; 0 where none was read
    int numbersRead = 0;            // 60 for a whole table
};

OverlayLutParse parseOverlayLutText(const QByteArray& text);

// A table is read only when all 60 numbers are there.
[[nodiscard]] bool readOverlayLutFile(const QString& path, std::array<int, 60>& values, QString& why);

// The 60 values read, each keeping its low 8 bits, as the red, green and blue of 20 entries.
void overlayLutColors(const std::array<int, 60>& values, std::array<unsigned char, 20>& r,
                      std::array<unsigned char, 20>& g, std::array<unsigned char, 20>& b);

QByteArray overlayLutText(const std::array<unsigned char, 20>& r, const std::array<unsigned char, 20>& g,
                          const std::array<unsigned char, 20>& b);

// Reads the 20 rows of red, green and blue of an overlay colour table file
// ("Color1:  255 0 0" per line) into colours[0..59]; a number that cannot be
// read becomes 0. Leaves colours unchanged when the file cannot be opened.
void loadOverlayLUTIntoMat(const QString& fileName, int* colours);
