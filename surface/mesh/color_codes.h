#pragma once
// The vertex colour code: one signed 32-bit number per vertex that says where
// its colour comes from. Ranges, tested in this order:
//   0                     convex curvature (the mesh's convex colour)
//   1                     concave curvature (the mesh's concave colour)
//   below 0               deleted vertex
//   0x3F000000 and above  packed colour, the low 24 bits are R, G, B
//   10000 and above       paint colour: even = basic entry (c - 10000) / 2,
//                         odd = concave entry (c - 10001) / 2
//   1000 .. 9999          overlay look-up table entry c - 1000
//   2 .. 999              concave curvature
// Codes that address no table entry decode as the concave colour.

#include "surface/mesh/surface_mesh.h"

#include <array>

namespace colorcode {
inline constexpr int kConvex = 0;
inline constexpr int kConcave = 1;
inline constexpr int kLookUpTableBase = 1000;
inline constexpr int kPaintBase = 10000;
inline constexpr int kPackedBase = 1056964608;  // 0x3F000000
inline constexpr int kDeleted = -1000;
inline constexpr int kNoNormal = -10000;

inline constexpr int packed(int r, int g, int b) { return kPackedBase + (r << 16) + (g << 8) + b; }
inline constexpr int paint(int index) { return kPaintBase + 2 * index; }
}  // namespace colorcode

struct Rgb
{
    float r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr int kNrOfPaintColors = 256;
inline constexpr Rgb kDeletedVertexColor{0.8f, 0.1f, 0.1f};

// The two paint tables of a scene, as a fresh scene holds them.
struct PaintColorTables
{
    std::array<Rgb, kNrOfPaintColors> basic;
    std::array<Rgb, kNrOfPaintColors> concave;

    PaintColorTables();
    // An entry from 0..255 integers (stored divided by 255); out-of-range indices are ignored.
    void setBasic(int index, int r, int g, int b);
    void setConcave(int index, int r, int g, int b);
};

// True for a code from the paint range that addresses one of the tables.
inline bool isPaintCode(int code)
{
    return code >= colorcode::kPaintBase && code < colorcode::kPaintBase + 2 * kNrOfPaintColors;
}

// The colour of a code. The mesh is read only for codes 0..999.
Rgb colorOfCode(int code, const SurfaceMesh& mesh, const PaintColorTables& paint,
                const Rgb& deletedColor = kDeletedVertexColor);
