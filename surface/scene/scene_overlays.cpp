/*
 * Works out the geometry, texts, colours and texels of what is laid over or cut through the 3D
 * view: axes, Talairach grid, map legend, text labels and slice images. Results are returned as
 * plain lists and records or written into a buffer of the caller, and no drawing call is made
 * here. The legend code and the plain statistic lines share one helper for the test's label and p
 * value, so that both agree. For slices, an index function first holds the position to the volume,
 * and the texel filler then takes the resulting voxel index.
 */
#include "surface/scene/scene_overlays.h"

#include "foundation/numerics/special_functions.h"
#include "maps/map_legend_text.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

// ---- Axes ----

std::vector<ColoredSegment> axisLineSegments(float from, int axis, int ticks, bool mirrorZ)
{
    // One colour pair per axis: bright for the part that starts at `from`, dark for the part
    // beyond the origin. Mirroring swaps the pair on the third axis alone.
    static const std::array<std::array<float, 3>, 3> bright{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    static const std::array<std::array<float, 3>, 3> dark{{{0, 0.5f, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}}};
    const size_t a = size_t(std::clamp(axis, 0, 2));
    std::array<float, 3> colorA = bright[a], colorB = dark[a];
    if (a == 2 && mirrorZ)
        std::swap(colorA, colorB);
    const auto along = [a](float t) {
        std::array<float, 3> p{0, 0, 0};
        p[a] = t;
        return p;
    };
    // With `from` at -100 and 21 ticks the line runs from -100 through 0 to 110, one tick spacing
    // past the last mark at 100.
    std::vector<ColoredSegment> out;
    out.push_back({along(from), {0, 0, 0}, colorA});
    out.push_back({{0, 0, 0}, along(from + 10.0f * float(ticks)), colorB});
    // Ticks reach 2 units to both sides, along x on the second axis and along y on the others, so
    // they stand at right angles to their axis. Of 21 ticks the first ten (-100 to -10) take the
    // first colour; the one at 0 takes the second.
    const std::array<float, 3> d = a == 1 ? std::array<float, 3>{2, 0, 0} : std::array<float, 3>{0, 2, 0};
    for (int i = 0; i < ticks; ++i) {
        const std::array<float, 3> p = along(from + 10.0f * float(i));
        out.push_back({{p[0] - d[0], p[1] - d[1], p[2] - d[2]},
                       {p[0] + d[0], p[1] + d[1], p[2] + d[2]},
                       i < ticks / 2 ? colorA : colorB});
    }
    return out;
}

int axesTickCount(float axesLength)
{
    // One mark per 10 units on both sides of the origin plus the one at the origin: 100 gives 100
    // / 5 + 1 = 21. The fraction is dropped first, so 103.9 gives 21 too.
    return int(std::trunc(axesLength)) / 5 + 1;
}

std::vector<ColoredSegment> axesIndicatorSegments()
{
    // The three shafts come first and end at 60. The strokes between 66 and 78 draw the letters X,
    // Y and Z, and the short pairs from 60 back to 54 are the arrowheads.
    const std::array<float, 3> cx{1, 0.5f, 0.5f}, cy{0.5f, 1, 0.5f}, cz{0.5f, 0.5f, 1};
    return {
        {{0, 0, 0}, {60, 0, 0}, cx},      {{0, 0, 0}, {0, 60, 0}, cy},      {{0, 0, 0}, {0, 0, 60}, cz},
        {{66, 6, 0}, {78, -6, 0}, cx},    {{78, 6, 0}, {66, -6, 0}, cx},    {{60, 0, 0}, {54, 6, 0}, cx},
        {{60, 0, 0}, {54, -6, 0}, cx},    {{-6, 78, 0}, {0, 72, 0}, cy},    {{6, 78, 0}, {0, 72, 0}, cy},
        {{0, 72, 0}, {0, 66, 0}, cy},     {{0, 60, 0}, {6, 54, 0}, cy},     {{0, 60, 0}, {-6, 54, 0}, cy},
        {{0, -6, 78}, {0, 6, 78}, cz},    {{0, 6, 78}, {0, -6, 66}, cz},    {{0, -6, 66}, {0, 6, 66}, cz},
        {{0, 0, 60}, {0, 6, 54}, cz},     {{0, 0, 60}, {0, -6, 54}, cz},
    };
}

// ---- Talairach grid ----

std::array<float, 3> systemCoordinates(const TalairachPoint& p)
{
    // Shifts the origin to 128, reverses the directions and reorders the axes to z, x, y: the
    // point x 100, y 120, z 90 becomes (38, 28, 8).
    return {float(128 - p.z), float(128 - p.x), float(128 - p.y)};
}

std::vector<GridLineRecord> makeTalairachGridLines(const TalairachLandmarks& marks)
{
    const auto AC = systemCoordinates(marks.talAC), PC = systemCoordinates(marks.talPC);
    const auto AP = systemCoordinates(marks.talAP), PP = systemCoordinates(marks.talPP);
    const auto SP = systemCoordinates(marks.talSP), IP = systemCoordinates(marks.talIP);
    const auto RP = systemCoordinates(marks.talRP), LP = systemCoordinates(marks.talLP);
    std::vector<GridLineRecord> out;
    // Three levels of 1 + 4 + 2 lines and 4 x 3 uprights make 33; adjust the number when lines are
    // added.
    out.reserve(33);
    const auto line = [&out](std::array<float, 3> a, std::array<float, 3> b) {
        GridLineRecord r;
        r.pointX = {a[0], b[0]};
        r.pointY = {a[1], b[1]};
        r.pointZ = {a[2], b[2]};
        out.push_back(r);
    };
    const std::array<std::array<float, 3>, 4> qs{AC, PC, AP, PP};
    const std::array<std::array<float, 3>, 2> sides{LP, RP};
    // The AC-PC level, the top (SP) and the bottom (IP).
    for (int level = 0; level < 3; ++level) {
        // Level 0 takes the height of each landmark itself, so its lines may slope when the
        // landmarks differ in height; the levels at SP and IP are flat.
        const auto z = [&](const std::array<float, 3>& q) { return level == 0 ? q[2] : level == 1 ? SP[2] : IP[2]; };
        line({AP[0], AP[1], z(AP)}, {AC[0], PP[1], z(PP)});
        for (const auto& q : qs)
            line({LP[0], q[1], z(q)}, {RP[0], q[1], z(q)});
        for (const auto& s : sides)
            line({s[0], AP[1], z(AP)}, {s[0], PP[1], z(PP)});
    }
    // Uprights from top to bottom, at the four front-to-back positions crossed with the left side,
    // the AC column and the right side.
    for (const auto& q : {AP, AC, PC, PP})
        for (const auto& v : {LP, AC, RP})
            line({v[0], q[1], SP[2]}, {v[0], q[1], IP[2]});
    return out;
}

// ---- Map legend ----

namespace {

// An unset p means that the degrees of freedom needed for it are absent. The label is still shown,
// but the p and Bonferroni lines are left out.
struct StatHeader
{
    QString header;
    std::optional<double> p;
};

std::optional<StatHeader> statHeader(const LegendMap& m)
{
    const float t = m.threshMin;
    // The lower threshold is the statistic whose p is computed. A t map that carries two degrees
    // of freedom is labelled and evaluated as F, so this test must come before the plain t cases.
    switch (m.type) {
    case kMapTypeT:
        if (m.df1 > 0 && m.df2 > 0)
            return StatHeader{legendStatisticLabel(kMapTypeF, m.df1, m.df2),
                              pOfStatistic(t, kMapTypeF, m.df1, m.df2)};
        if (m.df1 < 1)
            return StatHeader{legendStatisticLabel(kMapTypeT, m.df1, 0), std::nullopt};
        return StatHeader{legendStatisticLabel(kMapTypeT, m.df1, 0), pOfStatistic(t, kMapTypeT, m.df1, 0)};
    case kMapTypeR:
        if (m.df1 < 1)
            return StatHeader{legendStatisticLabel(kMapTypeR, m.df1, 0), std::nullopt};
        return StatHeader{legendStatisticLabel(kMapTypeR, m.df1, 0), pOfStatistic(t, kMapTypeR, m.df1, 0)};
    case kMapTypeF:
        if (m.df1 > 0 && m.df2 > 0)
            return StatHeader{legendStatisticLabel(kMapTypeF, m.df1, m.df2),
                              pOfStatistic(t, kMapTypeF, m.df1, m.df2)};
        return StatHeader{legendStatisticLabel(kMapTypeF, m.df1, m.df2), std::nullopt};
    case kMapTypeZ:
        return StatHeader{QStringLiteral("z"), pOfStatistic(t, kMapTypeZ, 0, 0)};
    case kMapTypeChiSquare:
        if (m.df1 < 1)
            return StatHeader{QStringLiteral("X2"), std::nullopt};
        return StatHeader{QString::asprintf("X2(%i)", m.df1), double(nr::X2_to_p(t, std::uint32_t(m.df1)))};
    default:
        // No header at all for the other map types: legendStatLines then returns an empty list.
        return std::nullopt;
    }
}

QString bonferroniLine(double p, int n)
{
    // Capped because p times the number of tests can pass 1: 0.0001 x 50 gives 0.005, but 0.03 x
    // 50 = 1.5 becomes 1.
    return legendBonferroniLine(std::min(double(n) * p, 1.0));
}

}  // namespace

QStringList legendStatLines(const LegendMap& m)
{
    QStringList out;
    if (const auto h = statHeader(m)) {
        out << h->header;
        if (h->p) {
            out << legendPLine(*h->p);
            if (m.bonferroni > 0)
                out << bonferroniLine(*h->p, m.bonferroni);
        }
    }
    return out;
}

// Plans in three stages: the texts for the map type, the threshold numbers, then the colour bar.
// `H` only takes part in the size check, while `h` shifts the text rows by half its value.
std::optional<MapLegend> planMapLegend(const LegendMap& m, int shownMaps, bool showPositive, bool showNegative,
                                       int W, int H, int h, const std::function<int(const QString&)>& textWidth,
                                       const std::array<std::array<unsigned char, 3>, 20>& table)
{
    // Past this point exactly one map is shown and at least one sign is visible; the one-sided
    // branches below rely on that.
    if (shownMaps != 1 || (!showPositive && !showNegative) || W < 384 || H < 384)
        return std::nullopt;
    MapLegend legend;
    // Adding 0.5 before truncating rounds to the nearest pixel for positive rows: h = 15 and k =
    // 342 give 350.
    const auto row = [h](double k) { return int(std::trunc(h / 2.0 + k + 0.5)); };
    // Right-aligned: in a view 800 wide, a text of 60 pixels with margin 7 starts at 733. The
    // width function must measure the font that later draws the text.
    const auto put = [&](double k, const QString& text, int rightMargin = 7) {
        legend.texts.push_back({W - textWidth(text) - rightMargin, row(k), text});
    };
    const auto fdr = [&] {
        if (m.fdrInUse)
            put(9, legendFdrLine(double(m.fdrQ)));
    };
    switch (m.type) {
    case kMapTypeT: case kMapTypeR: case kMapTypeF: case kMapTypeZ: case kMapTypeChiSquare: {
        // Dereferenced below without a test, so every type listed in this case group needs its own
        // case in statHeader.
        const auto head = statHeader(m);
        put(342, head->header);
        if (head->p) {
            put(366, legendPLine(*head->p));
            if (m.bonferroni > 0)
                put(390, bonferroniLine(*head->p, m.bonferroni));
            fdr();
        }
        break;
    }
    case kMapTypeCrossCorrelation:
        // Without a second degree of freedom this is a lagged correlation r, tested with df1;
        // otherwise it is a multiple correlation R, tested with df2.
        if (m.df2 < 1) {
            if (m.ccShowValues == 0) {
                put(318, QString::asprintf("lag = %2i", m.minLag), 42);
                put(39, QString::asprintf("%2i", m.maxLag), 42);
            }
            put(366, QString::asprintf("r > %4.2f", double(m.threshMin)));
            // Without degrees of freedom there is no p, and the Bonferroni and FDR lines drop out
            // with it.
            if (m.df1 > 0) {
                const double p = pOfStatistic(m.threshMin, kMapTypeR, m.df1, 0);
                if (m.bonferroni > 0)
                    put(390, bonferroniLine(p, m.bonferroni));
                fdr();
            }
        } else {
            if (m.ccShowValues == 0) {
                // Unlike the right-aligned texts, these marks are centred on the column 25 pixels
                // from the right edge.
                for (const auto& [k, text] : {std::pair{24, QStringLiteral("<+>")}, std::pair{333, QStringLiteral("<->")}})
                    legend.texts.push_back({int(std::trunc(W - 25 - textWidth(text) / 2.0)), row(k), text});
            }
            const QString r = QString::asprintf("R > %4.2f", double(m.threshMin));
            legend.texts.push_back({W - textWidth(r) - 7, 366, r});
            const double p = pOfStatistic(m.threshMin, kMapTypeR, m.df2, 0);
            if (m.bonferroni > 0)
                put(390, bonferroniLine(p, m.bonferroni));
            fdr();
        }
        break;
    case kMapTypePercent: case kMapTypeIcaZ: case kMapTypeThickness:
    case kMapTypeBeta: case kMapTypeProbability: {
        // The order must match the index chain below. These maps get a caption but no p value.
        static const std::array<std::pair<int, const char*>, 5> kind{
            {{18, "%"}, {9, "z_ica"}, {15, "TH"}, {15, "b"}, {12, "PM [%]"}}};
        const auto& [margin, text] = kind[m.type == kMapTypePercent     ? 0
                                          : m.type == kMapTypeIcaZ      ? 1
                                          : m.type == kMapTypeThickness ? 2
                                          : m.type == kMapTypeBeta      ? 3
                                                                        : 4];
        const QString t = QString::fromLatin1(text);
        legend.texts.push_back({W - textWidth(t) - margin, int(std::floor(h / 2.0 + 339 + 0.5)), t});
        break;
    }
    default:
        break;
    }
    // Cross-correlation maps print threshold numbers only when ccShowValues is set. The lag
    // numbers use the same rows, 318 and 39, and the same margin when it is 0, so the two sets
    // cannot overprint each other. Beta maps get no numbers.
    const bool values = (m.type == kMapTypeCrossCorrelation && m.ccShowValues != 0) ||
                        (m.type != kMapTypeCrossCorrelation && m.type != kMapTypeBeta &&
                         (m.type == kMapTypeT || m.type == kMapTypeR || m.type == kMapTypeF || m.type == kMapTypeZ ||
                          m.type == kMapTypePercent || m.type == kMapTypeIcaZ || m.type == kMapTypeThickness ||
                          m.type == kMapTypeChiSquare || m.type == kMapTypeProbability));
    const bool both = showPositive && showNegative;
    if (values) {
        const auto value = [&](double k, double v) { put(k, QString::asprintf("%4.2f", v), 42); };
        // With thresholds 3 and 8 and both signs shown, the four texts are 3.00, 8.00, -3.00 and
        // -8.00. With one sign there are two, and they carry a minus when only negative values are
        // shown.
        if (!both) {
            const double sign = showPositive ? 1 : -1;
            value(318, sign * m.threshMin);
            value(39, sign * m.threshMax);
        } else {
            value(318, m.threshMin);
            value(190.5, m.threshMax);
            value(171, -double(m.threshMin));
            value(39, -double(m.threshMax));
        }
    }
    const bool longBar = (m.type == kMapTypeCrossCorrelation && m.ccShowValues != 0) || both;
    // The long bar uses all 20 table entries, the short one ten: 0 to 9 for positive values or 10
    // to 19 for negative ones. The start and the count together stay within the table.
    const int n = longBar ? 20 : 10;
    const float step = longBar ? 10 : 20, height = longBar ? 6 : 15, base = longBar ? 20 : 10,
                offset = longBar ? 4 : 5;
    const int start = longBar || showPositive ? 0 : 10;
    for (int i = 0; i < n; ++i) {
        LegendStep s;
        // The long bar starts at 6 + 348 - 300 = 54 and advances by 15, the short one at 55.5 and
        // advances by 30. With heights of 9 and 22.5 both end at 348, so the two forms fill nearly
        // the same stretch.
        s.y0 = 1.5f * offset + 348 - 1.5f * base * step + 1.5f * float(i) * step;
        s.height = 1.5f * height;
        s.tableEntry = start + i;
        if (!m.ownColors) {
            for (size_t k = 0; k < 3; ++k)
                s.color[k] = float(table[size_t(start + i)][k]) / 255.0f;
        } else {
            // Own colours run from colors[0] to colors[1] over entries 0 to 9 and from colors[2]
            // to colors[3] over entries 10 to 19.
            const bool positive = start + i < 10;
            // On the long bar the count restarts at entry 10, so that each half covers its full
            // range: entry 13 gives j = 3 and t = 1/3.
            const int j = positive || !longBar ? i : i - 10;
            const float t = longBar ? float(j) / 9.0f : float(j) / float(n - 1);
            const auto& lo = m.colors[positive ? 0 : 2];
            const auto& hi = m.colors[positive ? 1 : 3];
            for (size_t k = 0; k < 3; ++k)
                s.color[k] = ((1 - t) * float(lo[k]) + t * float(hi[k])) / 255.0f;
        }
        legend.steps.push_back(s);
    }
    return legend;
}

// ---- Text labels ----

std::array<float, 2> labelFrameSize(float textWidth, float lineHeight, float marginWidth, float marginHeight)
{
    return {textWidth + 2 * marginWidth, lineHeight + 2 * marginHeight};
}

std::array<int, 3> labelBoxColor(const std::array<int, 3>& c)
{
    // A box at 30 percent of the text colour, rounded, so the text stands out from it: 200 becomes
    // 60.
    return {int(std::floor(c[0] * 0.3 + 0.5)), int(std::floor(c[1] * 0.3 + 0.5)), int(std::floor(c[2] * 0.3 + 0.5))};
}

LabelQuad labelQuadAt(float x, float y, float z, float W, float H, bool mirrored)
{
    LabelQuad q;
    // Texture coordinates are in pixels, not 0 to 1, and the quad is half that size in scene
    // units: a 200 x 40 texture covers 100 x 20, with (x, y) as its lower left corner.
    q.tex = {{{0, 0}, {0, H}, {W, H}, {W, 0}}};
    if (!mirrored)
        q.points = {{{x, y + H / 2, z}, {x, y, z}, {x + W / 2, y, z}, {x + W / 2, y + H / 2, z}}};
    else
        q.points = {{{x + W / 2, y + H / 2, z}, {x + W / 2, y, z}, {x, y, z}, {x, y + H / 2, z}}};
    return q;
}

std::array<float, 3> labelAnchor(const std::array<float, 3>& p, const std::array<float, 3>& n, bool mirrorZ)
{
    std::array<float, 3> pp = p, nn = n;
    // Point and normal must be flipped together, or the offset would go the wrong way in z. With p
    // = (10, 0, 20) and n = (0, 0, -1) the anchor is (10, 0, 70), and mirrored it is (10, 0, -70).
    if (mirrorZ) {
        pp[2] = -pp[2];
        nn[2] = -nn[2];
    }
    return {pp[0] - 50 * nn[0], pp[1] - 50 * nn[1], pp[2] - 50 * nn[2]};
}

// ---- Slice textures ----

int viewSliceIndex(int& position, int dim)
{
    // The held value is written back to the caller's position too. An empty dimension gives 0,
    // because the upper bound is kept from falling below the lower one, as std::clamp requires.
    position = std::clamp(position, 0, std::max(0, dim - 1));
    return position;
}

int meshSliceIndex(int& position, int dim, int offset, float voxelSize)
{
    // The position is in scaled units that include the offset, and the result is a voxel index
    // without it. The voxel size is a divisor and must not be 0.
    const float v = voxelSize;
    const int hi = int(std::floor(double(float(dim - 1 + offset) * v) + 0.5));
    const int lo = int(std::floor(double(float(offset) * v) + 0.5));
    // With 100 slices, offset 10 and voxel size 0.5 the position is held to 5..55. Position 30
    // gives 60 - 10 = slice 50, while 55 gives 100, which the last clamp brings to 99.
    position = std::max(std::min(position, hi), lo);
    const int k = int(float(position) / v - float(offset));
    // Rounding the upper bound up can land one past the last slice.
    return std::clamp(k, 0, std::max(0, dim - 1));
}

void fillSliceTexels(const SliceTexelInput& in, std::uint8_t* image)
{
    // The image must hold cube x cube x 4 bytes, and the colour table pointer must be set.
    const int N = in.cube;
    const int dx = in.dims[0], dy = in.dims[1], dz = in.dims[2];
    const int k = in.slice;
    const auto& lut = *in.anatomyColors;
    const float f = in.mapOpacity;
    const std::size_t rowStride = std::size_t(dx);
    const std::size_t sliceStride = std::size_t(dx) * std::size_t(dy);
    const int constDim = in.plane == 1 ? dz : in.plane == 2 ? dx : dy;
    // A slice outside the volume yields a fully transparent image instead of a read past the data.
    const bool sliceInside = k >= 0 && k < constDim;
    for (int j = 0; j < N; ++j) {
        std::uint8_t* out = image + std::size_t(j) * std::size_t(N) * 4;
        for (int i = 0; i < N; ++i, out += 4) {
            int x, y, z;
            // The row index j runs along x, y or x and the column index i along y, z or z, for
            // plane 1, plane 2 and the remaining plane. Offsets are subtracted from these two
            // only, since the slice is already a voxel index.
            if (in.plane == 1) {
                x = j - in.offset[0]; y = i - in.offset[1]; z = k;
            } else if (in.plane == 2) {
                x = k; y = j - in.offset[1]; z = i - in.offset[2];
            } else {
                x = j - in.offset[0]; y = k; z = i - in.offset[2];
            }
            if (!sliceInside || x < 0 || x >= dx || y < 0 || y >= dy || z < 0 || z >= dz) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            // x runs fastest, then y, then z: in a 256 x 256 slice layout, voxel (3, 2, 1) is byte
            // 65536 + 512 + 3 = 66051.
            const std::uint8_t b = in.volume[std::size_t(z) * sliceStride + std::size_t(y) * rowStride + std::size_t(x)];
            const std::array<std::uint8_t, 3>& a = lut[b];
            if (in.mapColor) {
                // An empty result or a negative first component means that the map has no colour
                // here, and the texel falls through to the anatomy.
                if (const auto m = in.mapColor(x, y, z, a); m && (*m)[0] >= 0) {
                    for (size_t c = 0; c < 3; ++c) {
                        int v = (*m)[c];
                        // Blends map and anatomy by the map opacity, rounding to the nearest: 200
                        // over 100 at 0.25 gives 125. Full opacity skips the arithmetic.
                        if (f != 1.0f)
                            v = int(float(v) * f + float(a[c]) * (1 - f) + 0.5f);
                        out[c] = std::uint8_t(std::clamp(v, 0, 255));
                    }
                    // Map texels are opaque whatever the anatomy's alpha, even over dark voxels
                    // that would otherwise be transparent.
                    out[3] = 255;
                    continue;
                }
            }
            out[0] = a[0];
            out[1] = a[1];
            out[2] = a[2];
            // Dark voxels are cut out of the slice: a value of 10 is transparent, 11 takes the
            // anatomy's alpha.
            out[3] = b > 10 ? in.anatomyAlpha : 0;
        }
    }
}
