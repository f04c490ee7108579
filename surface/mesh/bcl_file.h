#pragma once
// BCL paint colour sets: the mesh's own convex and concave colours and the
// pairs of the paint colour table, as 0..255 integers in a small text file.
//
//   BCLversion: 1.0
//   NrOfConvexConcaveColors: 257      (pairs including the mesh colours)
//
//    r   g   b     r   g   b          (mesh convex, concave)
//
//    r   g   b     r   g   b          (one row per paint entry 0, 1, ..)
//
//   BclColorSet set;
//   QString why;
//   if (!readBclFile(path, kNrOfPaintColors, set, why)) showQtMessageBox(why);

#include "surface/mesh/color_codes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

// Six components: colour 1 red, green, blue, then colour 2 red, green, blue.
using BclColorPair = std::array<int, 6>;

struct BclColorSet
{
    BclColorPair meshColors{};            // convex, then concave
    std::vector<BclColorPair> entries;    // paint entries 0, 1, .. in order
};

// A colour component 0..1 as the dialogs show it: truncated c x 255 + 0.5.
int colorByteOf(float component);

// The file's text: the header, the mesh colours and one row per entry.
QByteArray bclFileText(const BclColorSet& set);
// Writes the file through a temporary file; false with the reason on failure.
bool writeBclFile(const QString& path, const BclColorSet& set, QString& why);

// Parses a whole file before anything is used. Refuses (false, `why` naming
// the file) another version, a count below 1 or of more entries than
// `tableSize`, and a file that ends early or holds a non-number. Integers
// are read as C's "%i" reads them (a leading 0 is octal, 0x hexadecimal);
// components are held within 0..255.
bool readBclFile(const QString& path, int tableSize, BclColorSet& out, QString& why);
bool parseBclText(const QByteArray& text, int tableSize, BclColorSet& out, QString& problem);

// The largest file taken: far more than a 257-pair file can need.
inline constexpr qint64 kMaxBclFileSize = 1 << 20;
