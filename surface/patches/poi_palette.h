#pragma once
// Patch colour palettes: a few colours and a palette index per patch, kept
// in PPL files and applied to a mesh's patches in one step.
//
//   PoiPalette p;
//   if (parsePplText(bytes, p, why)) ...;
//   applyPoiPalette(store, p.entries, indices, why);   // all or nothing

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class MeshPatchesOfInterest;

struct PoiPalette {
    std::vector<std::array<int, 3>> entries;   // R, G, B 0..255
    std::vector<int> indices;                  // per patch in list order, 1-based
};

inline constexpr int kMaxPaletteEntries = 99;

// The file's text: version 1, the entries, then one "patch index" line per patch.
QByteArray pplText(const PoiPalette& palette);
// Whitespace-separated tokens; refuses (with the reason) a short file, an
// entry count outside 1..99, channels outside 0..255 and non-numbers. The
// mapping may be missing or empty (then indices is empty).
bool parsePplText(const QByteArray& text, PoiPalette& out, QString& why);
// Gives patch i the colour of entry indices[i]; refuses, naming the row, an
// index outside 1..E or a channel outside 0..255 and then changes nothing.
bool applyPoiPalette(MeshPatchesOfInterest& store, const std::vector<std::array<int, 3>>& entries,
                     const std::vector<int>& indices, QString& why);
