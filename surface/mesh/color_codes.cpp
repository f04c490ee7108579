/*
 * Turns a vertex colour code into an RGB triple and builds the paint tables that the paint codes
 * index. colorOfCode tests the special values first and then the range bases from high to low, so
 * each test relies on the earlier ones having returned. Curvature codes read the mesh, paint codes
 * the tables passed in, and overlay codes the global look-up arrays.
 */
#include "surface/mesh/color_codes.h"

#include "views/slice/marker_tables.h"

// Both tables get a uniform default before the listed entries overwrite it, so indices 6 and 7,
// for example, keep the default.
PaintColorTables::PaintColorTables()
{
    basic.fill(Rgb{0.2f, 0.2f, 0.6f});
    concave.fill(Rgb{0.1f, 0.1f, 0.2f});
    const struct
    {
        int index;
        Rgb basic, concave;
    } set[] = {
        {0, {0.54f, 0.66f, 1.0f}, {0.27f, 0.33f, 0.5f}}, {1, {0.66f, 1.0f, 0.45f}, {0.33f, 0.5f, 0.23f}},
        {2, {0.96f, 0.86f, 0.62f}, {0.48f, 0.42f, 0.31f}}, {3, {0.93f, 0.47f, 0.55f}, {0.46f, 0.23f, 0.27f}},
        {4, {0.2f, 0.6f, 0.2f}, {0.1f, 0.2f, 0.1f}},       {5, {0.6f, 0.2f, 0.2f}, {0.2f, 0.1f, 0.1f}},
        {8, {0.2f, 0.3f, 1.0f}, {0.2f, 0.24f, 0.8f}},      {9, {0.2f, 1.0f, 0.3f}, {0.2f, 0.8f, 0.24f}},
    };
    for (const auto& s : set) {
        basic[s.index] = s.basic;
        concave[s.index] = s.concave;
    }
}

namespace {
Rgb fromBytes(int r, int g, int b)
{
    return Rgb{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
}
Rgb rgbOf(const Rgba& c)
{
    return Rgb{c[0], c[1], c[2]};
}
}  // namespace

void PaintColorTables::setBasic(int index, int r, int g, int b)
{
    if (index >= 0 && index < kNrOfPaintColors)
        basic[index] = fromBytes(r, g, b);
}

void PaintColorTables::setConcave(int index, int r, int g, int b)
{
    if (index >= 0 && index < kNrOfPaintColors)
        concave[index] = fromBytes(r, g, b);
}

Rgb colorOfCode(int c, const SurfaceMesh& mesh, const PaintColorTables& paint, const Rgb& deletedColor)
{
    using namespace colorcode;
    if (c == kConvex)
        return rgbOf(mesh.convexColor);
    if (c == kConcave)
        return rgbOf(mesh.concaveColor);
    if (c < 0)
        return deletedColor;
    // The masks drop the marker byte: 0x3F0A141E gives 10, 20, 30.
    if (c >= kPackedBase)
        return fromBytes((c >> 16) & 255, (c >> 8) & 255, c & 255);
    if (c >= kPaintBase) {
        if (!isPaintCode(c))
            return rgbOf(mesh.concaveColor);
        // Code 10006 is even and reads basic[3]; 10007 reads concave[3].
        return (c % 2 == 0) ? paint.basic[(c - kPaintBase) / 2] : paint.concave[(c - kPaintBase - 1) / 2];
    }
    if (c >= kLookUpTableBase) {
        // The bound comes from g_lut_r alone, so the green and blue arrays must be at least as
        // long.
        const size_t i = size_t(c - kLookUpTableBase);
        if (i >= g_lut_r.size())
            return rgbOf(mesh.concaveColor);
        return fromBytes(g_lut_r[i], g_lut_g[i], g_lut_b[i]);
    }
    return rgbOf(mesh.concaveColor);
}
