/*
 * Paints the shown maps of a mesh into its vertex colour codes. Each shown map first gets a list
 * of its own, with a packed colour or -1 per vertex, made by thresholding the value and looking up
 * a table or a colour ramp. Small clusters are then removed from the lists of maps that ask for
 * it, and only after that are the lists merged into the mesh, by average or by the last map.
 * Values arrive through a callback, and overlaySMP supplies one that reads the stored maps.
 */
#include "surface/maps/surface_map_overlay.h"

#include "maps/overlay_lut.h"
#include "surface/maps/surface_clusters.h"
#include "surface/mesh/color_codes.h"
#include "views/slice/display_tables.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

SurfaceOverlayTable defaultSurfaceOverlayTable()
{
    DisplayTables t;
    fillDefaultDisplayTables(t);
    return {t.overlayColorR, t.overlayColorG, t.overlayColorB};
}

bool loadLUT(const QString& fileName, SurfaceOverlayTable& table)
{
    // The 20 colours are read aside as red, green, blue triples, so entry 4 comes from rgb[12] to
    // rgb[14] and a failed read leaves the table as it was.
    std::array<int, 60> rgb{};
    QString why;
    if (!readOverlayLutFile(fileName, rgb, why))
        return false;
    for (size_t k = 0; k < 20; ++k) {
        table.r[k] = static_cast<unsigned char>(rgb[3 * k] & 0xFF);
        table.g[k] = static_cast<unsigned char>(rgb[3 * k + 1] & 0xFF);
        table.b[k] = static_cast<unsigned char>(rgb[3 * k + 2] & 0xFF);
    }
    return true;
}

void getRGBfromColorVal(int code, int& red, int& green, int& blue, const SurfaceMesh& mesh)
{
    // Packed codes carry the colour in their low 24 bits: low bits 0xFF8000 give 255, 128, 0.
    // Below the base, 0 means the mesh's convex colour and any other code the concave one.
    if (code >= colorcode::kPackedBase) {
        red = (code >> 16) & 0xFF;
        green = (code >> 8) & 0xFF;
        blue = code & 0xFF;
        return;
    }
    const Rgba& c = code == 0 ? mesh.convexColor : mesh.concaveColor;
    red = int(255.0f * c[0]);
    green = int(255.0f * c[1]);
    blue = int(255.0f * c[2]);
}

void checkStatValueThreshMinMax(SurfaceMap& map)
{
    float& lo = map.smpThreshMin;
    float& hi = map.smpThreshMax;
    lo = std::max(lo, 0.0f);
    hi = std::max(hi, 0.0f);
    const bool r = map.smpType == kSmpTypeR || map.smpType == kSmpTypeLags;
    // Capping the lower threshold below 1 leaves room for a range: r 1.2 / 0.5 becomes 0.999 /
    // 1.0.
    if (r)
        lo = std::min(lo, 0.999f);
    if (lo < hi)
        return;
    // Other types pass through with the wrong order, which is why rangeWeight and tableIndex must
    // cope with a range that is not positive.
    if (map.smpType == kSmpTypeT)
        hi = lo + 2.0f;
    else if (r)
        hi = std::min(lo + 0.2f, 1.0f);
    else if (map.smpType == kSmpTypeF)
        hi = lo + 4.0f;
}

namespace {

float clamp01(float w)
{
    return std::min(std::max(w, 0.0f), 1.0f);
}

int tableCode(const SurfaceOverlayTable& lut, int index)
{
    const size_t k = size_t(std::clamp(index, 0, 19));
    return colorcode::packed(lut.r[k], lut.g[k], lut.b[k]);
}

// Place of x in the threshold range; a range that is not positive puts
// every passing value at the top.
float rangeWeight(float x, float min, float max)
{
    const float range = max - min;
    return range > 0.0f ? clamp01((x - min) / range) : 1.0f;
}

int tableIndex(float x, float min, float max)
{
    // The range is cut into nine steps and entry 9 is kept for values at or above the maximum:
    // with 4 / 8, x = 6 gives 4.5 and so entry 4, while x = 8 gives 9. The test for 9 comes before
    // the cast, so a huge quotient is never converted to int.
    const double range = double(max) - double(min);
    if (!(range > 0.0))
        return 9;
    const double k = 9.0 * (double(x) - double(min)) / range;
    return k >= 9.0 ? 9 : std::max(0, int(k));
}

int rampCode(const SurfaceMesh& mesh, const SurfaceMap& map, int vertex, const MapColor& low, const MapColor& high,
             float w, float x)
{
    // A weight of 0 gives the low colour and 1 the high one; from 100 to 200, a weight of 0.25
    // gives 125.
    int rgb[3] = {int(low.r * (1.0f - w) + high.r * w), int(low.g * (1.0f - w) + high.g * w),
                  int(low.b * (1.0f - w) + high.b * w)};
    // Blending uses the saved codes in colorCodesUndo rather than the current ones. If none is
    // saved for this vertex, the colour stays opaque.
    if (map.smpTransparency < 1.0f && mesh.colorCodesUndo.size() > size_t(vertex)) {
        int saved[3];
        getRGBfromColorVal(mesh.colorCodesUndo[size_t(vertex)], saved[0], saved[1], saved[2], mesh);
        float alpha = clamp01(map.smpTransparency);
        // Zero or negative transparency clamps to 0, which stands for opacity by value: at the
        // lower threshold the saved colour shows fully, at the upper one the map's colour.
        if (alpha == 0.0f)
            alpha = rangeWeight(x, map.smpThreshMin, map.smpThreshMax);
        for (int k = 0; k < 3; ++k)
            rgb[k] = std::clamp(int(float(rgb[k]) * alpha + float(saved[k]) * (1.0f - alpha)), 0, 255);
    }
    return colorcode::packed(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

int overlayCodeOfValue(const SurfaceMesh& mesh, const SurfaceMap& map, int vertex, float value,
                       const SurfaceOverlayOptions& options, const SurfaceOverlayTable& lut)
{
    // A result of -1 means that the map does not colour this vertex. Positive values use table
    // entries 0 to 9 and negative ones 10 to 19, except that colouring by lag spreads over all 20.
    const ThresholdTest t = testThresholds(map, value, options.showPositive, options.showNegative);
    if (t.skipped)
        return -1;
    const float min = map.smpThreshMin, max = map.smpThreshMax;
    const bool own = map.smpUseOwnColors != 0;
    const bool byLag = map.smpType == kSmpTypeLags && map.smpCCShowValues == 0;
    int code = -1;
    if (t.positive) {
        if (byLag) {
            const int n = map.smpNrOfLags - 1;
            if (own) {
                const float w = n > 0 && t.lag > 0 ? clamp01(float(t.lag) / float(n)) : 0.0f;
                code = rampCode(mesh, map, vertex, map.smpColorPosMin, map.smpColorPosMax, w, t.x);
            } else {
                // The first lag takes entry 0 and the last entry 19: with 5 lags n is 4, so lag 2
                // gives 38 / 4, cut to 9. A single lag would divide by zero and takes entry 0
                // instead.
                code = tableCode(lut, n > 0 ? std::min(19, 19 * t.lag / n) : 0);
            }
        } else if (own) {
            code = rampCode(mesh, map, vertex, map.smpColorPosMin, map.smpColorPosMax, rangeWeight(t.x, min, max),
                            t.x);
        } else {
            code = tableCode(lut, tableIndex(t.x, min, max));
        }
    }
    if (t.negative && !byLag) {
        // The sign is turned so that the same positive thresholds serve both sides: -6 with 4 / 8
        // gives entry 10 + 4 = 14.
        const float y = -t.x;
        if (own)
            code = rampCode(mesh, map, vertex, map.smpColorNegMin, map.smpColorNegMax, rangeWeight(y, min, max), y);
        else
            code = tableCode(lut, 10 + tableIndex(y, min, max));
    }
    return code;
}

bool overlaySMP(SurfaceMesh& mesh, const SurfaceOverlayOptions& options, SurfaceOverlayTable& lut,
                const SurfaceOverlayTable& documentTable)
{
    // This may be null, but overlayMapValues returns before it calls the lambda when the mesh has
    // no set.
    const SurfaceMapSet* maps = surfaceMapsOf(mesh);
    return overlayMapValues(mesh, options, lut, documentTable, [maps](int m, int v, float& value) {
        const std::vector<float>& data = maps->maps[size_t(m)].smpData;
        // A map with fewer values than the mesh has vertices leaves the remaining vertices
        // uncoloured.
        if (size_t(v) >= data.size())
            return false;
        value = data[size_t(v)];
        return true;
    });
}

bool overlayMapValues(SurfaceMesh& mesh, const SurfaceOverlayOptions& options, SurfaceOverlayTable& lut,
                      const SurfaceOverlayTable& documentTable, const OverlayValueSource& valueOf)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || set->maps.empty() || set->smpShownMaps.empty() || !mesh.holdsMesh())
        return false;
    const int nV = mesh.nrOfVertices;
    std::vector<int> shown;
    // Indices outside the set are skipped, and the order is kept because it decides which map wins
    // in overdraw mode.
    for (int m : set->smpShownMaps)
        if (m >= 0 && m < set->smpNrOfMaps())
            shown.push_back(m);
    std::vector<std::vector<int>> work(shown.size());
    for (size_t s = 0; s < shown.size(); ++s) {
        const SurfaceMap& map = set->maps[size_t(shown[s])];
        // The caller's table is overwritten here and carries over from map to map. Maps with their
        // own colours leave it alone, and the default name or a missing file brings back the
        // document's table.
        if (!map.smpUseOwnColors) {
            // A named table that can not be read leaves the previous one in use.
            if (map.smpLUTName != kSmpDefaultLut && QFileInfo::exists(map.smpLUTName))
                loadLUT(map.smpLUTName, lut);
            else
                lut = documentTable;
        }
        std::vector<int>& codes = work[s];
        codes.assign(size_t(nV), -1);
        float value = 0;
        for (int v = 0; v < nV; ++v)
            if (mesh.colorCodes[size_t(v)] >= 0 && valueOf(shown[s], v, value))
                codes[size_t(v)] = overlayCodeOfValue(mesh, map, v, value, options, lut);
    }
    // Clusters are judged on each map's own list before merging, so a small cluster is not kept
    // because it touches one of another map.
    for (size_t s = 0; s < shown.size(); ++s) {
        const SurfaceMap& map = set->maps[size_t(shown[s])];
        if (map.smpClusterCheck)
            removeSmallClusters(mesh, work[s], map.smpClusterSize);
    }
    for (int v = 0; v < nV; ++v) {
        if (mesh.colorCodes[size_t(v)] < 0)
            continue;
        int sum[3] = {0, 0, 0}, count = 0, last = -1;
        for (const std::vector<int>& codes : work) {
            const int c = codes[size_t(v)];
            if (c < 0)
                continue;
            last = c;
            int rgb[3];
            getRGBfromColorVal(c, rgb[0], rgb[1], rgb[2], mesh);
            for (int k = 0; k < 3; ++k)
                sum[k] += rgb[k];
            ++count;
        }
        // No map colours this vertex, so it keeps the colour it had before the overlay.
        if (count == 0)
            continue;
        if (options.overdrawMode) {
            int rgb[3];
            getRGBfromColorVal(last, rgb[0], rgb[1], rgb[2], mesh);
            mesh.colorCodes[size_t(v)] = colorcode::packed(rgb[0], rgb[1], rgb[2]);
        } else {
            int rgb[3];
            // Adding 0.5 rounds to the nearest integer: 255 and 100 average to 177.5 and give 178.
            for (int k = 0; k < 3; ++k)
                rgb[k] = int(float(sum[k]) / float(count) + 0.5f);
            mesh.colorCodes[size_t(v)] = colorcode::packed(rgb[0], rgb[1], rgb[2]);
        }
    }
    // The result says that the overlay ran, not that a vertex changed colour; it is also true when
    // no value passed its threshold.
    return true;
}
