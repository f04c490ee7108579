#include "views/slice/map_colour.h"

#include "maps/lag_codec.h"
#include "maps/map_type.h"
#include "views/slice/cluster_filter.h"

#include <algorithm>
#include <cmath>

namespace {

int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

// Position of w between the thresholds, 0..1; equal thresholds at w = min count as 0.
float thresholdPosition(float w, float lo, float hi)
{
    const float t = (w - lo) / (hi - lo);
    if (std::isnan(t))
        return 0.0f;
    return std::clamp(t, 0.0f, 1.0f);
}

int colourStep(float t)
{
    return std::min(9, int(9.0f * t));
}

int mix(int colour, int anatomical, float a)
{
    return int(float(colour) * a + float(anatomical) * (1.0f - a));
}

// Correlation part of a cross-correlation value; lag = |trunc(v)|.
float splitLag(float v, int& lag)
{
    const LagValue c = decodeLagValue(v);
    lag = c.lag;
    return c.r;
}

}  // namespace

bool mapStoreHasData(const MapStoreAR& store)
{
    if (store.vmpNrOfMaps <= 0 || store.VMPs.empty())
        return false;
    if (store.vmpXEnd < store.vmpXStart || store.vmpYEnd < store.vmpYStart || store.vmpZEnd < store.vmpZStart)
        return false;
    return !store.VMPs.front().vmpData.empty();
}

bool insideMapBox(const MapStoreAR& store, int x, int y, int z)
{
    return x >= store.vmpXStart && x <= store.vmpXEnd && y >= store.vmpYStart && y <= store.vmpYEnd &&
           z >= store.vmpZStart && z <= store.vmpZEnd;
}

bool mapValueAt(const MapStoreAR& store, int m, int x, int y, int z, float& v)
{
    v = 0.0f;
    if (m < 0 || size_t(m) >= store.VMPs.size() || !insideMapBox(store, x, y, z))
        return false;
    const std::vector<float>& data = store.VMPs[size_t(m)].vmpData;
    const std::size_t nx = std::size_t(store.vmpXEnd - store.vmpXStart + 1);
    const std::size_t ny = std::size_t(store.vmpYEnd - store.vmpYStart + 1);
    const std::size_t i = (std::size_t(z - store.vmpZStart) * ny + std::size_t(y - store.vmpYStart)) * nx +
                          std::size_t(x - store.vmpXStart);
    if (i >= data.size())
        return false;
    v = data[i];
    return true;
}

bool passesMinThreshold(float& v, float lo, const MapDisplay& display)
{
    if (display.currentMapType == kMapTypeCrossCorrelation) {
        int lag = 0;
        v = splitLag(v, lag);
        if (lag < display.currentLagMin || lag > display.currentLagMax)
            return false;
    }
    return (display.showPositive && v >= lo) || (display.showNegative && -v > lo);
}

bool isVoxelSignificant(const MapStoreAR& store, const MapDisplay& display, int x, int y, int z, float* value,
                        int* map)
{
    if (store.vmpNrOfMaps <= 0 || store.vmpNrOfShownMaps <= 0 || !mapStoreHasData(store) ||
        !insideMapBox(store, x, y, z) || (!display.showPositive && !display.showNegative))
        return false;
    const int shown = std::min<int>(store.vmpNrOfShownMaps, int(store.vmpShownMaps.size()));
    for (int j = 0; j < shown; ++j) {
        const int m = store.vmpShownMaps[size_t(j)];
        if (m < 0 || size_t(m) >= store.VMPs.size())
            continue;
        float v = 0.0f;
        mapValueAt(store, m, x, y, z, v);
        if (passesMinThreshold(v, store.VMPs[size_t(m)].vmpThreshMin, display)) {
            if (value)
                *value = v;
            if (map)
                *map = m;
            return true;
        }
    }
    if (value)
        *value = 0.0f;
    if (map)
        *map = -1;
    return false;
}

int getVMPColorFromStatValAsByte(const MapStoreAR& store, const MapDisplay& display, float v)
{
    if (!mapStoreHasData(store) || !display.showPositive)
        return -1;
    const float lo = display.currentThreshMin, hi = display.currentThreshMax;
    auto step = [&](float w) {
        const float q = 9.0f * (w - lo) / (hi - lo);   // equal thresholds: 0 at the threshold, 9 above
        if (std::isnan(q))
            return 0;
        return int(std::clamp(q, 0.0f, 9.0f));
    };
    if (v >= lo)
        return step(v);
    if (display.showNegative && std::fabs(v) >= lo && display.currentMapType != kMapTypeCrossCorrelation)
        return 10 + step(std::fabs(v));
    return -1;
}

void ensureMapColourTables(const MapStoreAR& store, MapDisplayFields& fields, const std::array<unsigned char, 20>& r,
                           const std::array<unsigned char, 20>& g, const std::array<unsigned char, 20>& b)
{
    int k = -1;
    const int shown = std::min<int>(store.vmpNrOfShownMaps, int(store.vmpShownMaps.size()));
    for (int j = 0; j < shown; ++j)
        k = std::max(k, store.vmpShownMaps[size_t(j)]);
    if (k < 0)
        return;
    const size_t need = size_t(k) + 1;
    if (fields.mapLutR.size() >= need && fields.mapLutG.size() >= need && fields.mapLutB.size() >= need)
        return;
    std::array<int, 20> tr{}, tg{}, tb{};
    for (size_t i = 0; i < 20; ++i) {
        tr[i] = r[i];
        tg[i] = g[i];
        tb[i] = b[i];
    }
    fields.mapLutR.assign(need, tr);
    fields.mapLutG.assign(need, tg);
    fields.mapLutB.assign(need, tb);
}

MapColourRule::MapColourRule(const MapStoreAR& store, const MapDisplayFields& fields, const MapDisplay& display,
                             const MapClusterMasks* clusters)
    : m_store(store), m_fields(fields), m_display(display), m_clusters(clusters)
{
    m_active = store.vmpNrOfMaps > 0 && store.vmpNrOfShownMaps > 0 && mapStoreHasData(store) &&
               (display.showPositive || display.showNegative);
}

MapColour MapColourRule::colourOf(int x, int y, int z, int ar, int ag, int ab) const
{
    MapColour out;
    if (!m_active || !insideMapBox(m_store, x, y, z))
        return out;
    const bool perMapBlend = m_display.useMaxSignificanceForBlending == 0;
    const int shown = std::min<int>(m_store.vmpNrOfShownMaps, int(m_store.vmpShownMaps.size()));
    float maxT = 0.0f;
    int n = 0, sumR = 0, sumG = 0, sumB = 0;
    for (int j = 0; j < shown; ++j) {
        const int m = m_store.vmpShownMaps[size_t(j)];
        if (m < 0 || size_t(m) >= m_store.VMPs.size())
            continue;
        const VolumeMapAR& map = m_store.VMPs[size_t(m)];
        const bool hasLut = size_t(m) < m_fields.mapLutR.size() && size_t(m) < m_fields.mapLutG.size() &&
                            size_t(m) < m_fields.mapLutB.size();
        float v = 0.0f;
        mapValueAt(m_store, m, x, y, z, v);
        int lag = 0;
        const bool crossCorrelation = map.vmpMapType == kMapTypeCrossCorrelation;
        if (crossCorrelation) {
            v = splitLag(v, lag);
            if (lag < map.vmpLagMin || lag > map.vmpLagMax)
                continue;
        }
        const bool byLag = crossCorrelation && map.vmpCCOverlay == 0;
        const int divisor = map.vmpNrOfLags - 1 >= 2 ? map.vmpNrOfLags - 1 : 1;
        const float lo = map.vmpThreshMin, hi = map.vmpThreshMax;
        const bool includeAbove = map.vmpIncludeValuesGreaterMax != 0;
        auto blend = [&](int& cr, int& cg, int& cb, float t) {
            if (!(map.vmpOpacity < 1.0f))
                return;
            const float a = map.vmpOpacity == -1.0f ? t : std::clamp(map.vmpOpacity, 0.0f, 1.0f);
            cr = mix(cr, ar, a);
            cg = mix(cg, ag, a);
            cb = mix(cb, ab, a);
        };
        auto tableEntry = [&](int e, int& cr, int& cg, int& cb) {
            if (!hasLut) {
                cr = cg = cb = 0;
                return;
            }
            cr = m_fields.mapLutR[size_t(m)][size_t(e)];
            cg = m_fields.mapLutG[size_t(m)][size_t(e)];
            cb = m_fields.mapLutB[size_t(m)][size_t(e)];
        };
        auto ramp = [&](const MapColor& c0, const MapColor& c1, float t, int& cr, int& cg, int& cb) {
            cr = int(float(c0.r) * (1.0f - t) + float(c1.r) * t);
            cg = int(float(c0.g) * (1.0f - t) + float(c1.g) * t);
            cb = int(float(c0.b) * (1.0f - t) + float(c1.b) * t);
        };
        auto clusterOk = [&] { return !map.vmpClusterCheck || !m_clusters || m_clusters->passes(m, x, y, z); };

        bool coloured = false;
        int cr = 0, cg = 0, cb = 0;
        if (m_display.showPositive && v >= lo && (includeAbove || v <= hi)) {
            if (!clusterOk())
                continue;   // the map gives no colour, its negative side is not tried
            if (byLag) {
                const float lagPosition = float(lag) / float(divisor);
                if (!map.vmpUseMapColors) {
                    tableEntry(std::min(19, int(19.0f * lagPosition)), cr, cg, cb);
                } else {
                    ramp(map.vmpColorPosMin, map.vmpColorPosMax, std::clamp(lagPosition, 0.0f, 1.0f), cr, cg, cb);
                    if (map.vmpOpacity < 1.0f) {
                        float a = std::clamp(map.vmpOpacity, 0.0f, 1.0f);
                        if (a == 0.0f)
                            a = thresholdPosition(v, lo, hi);
                        cr = mix(cr, ar, a);
                        cg = mix(cg, ag, a);
                        cb = mix(cb, ab, a);
                    }
                }
            } else {
                const float t = thresholdPosition(v, lo, hi);
                maxT = std::max(maxT, t);
                if (!map.vmpUseMapColors)
                    tableEntry(colourStep(t), cr, cg, cb);
                else
                    ramp(map.vmpColorPosMin, map.vmpColorPosMax, t, cr, cg, cb);
                if (perMapBlend)
                    blend(cr, cg, cb, t);
            }
            coloured = true;
        }
        const float w = -v;
        if (m_display.showNegative && w > lo && (includeAbove || w <= hi)) {
            if (!clusterOk())
                continue;
            if (!byLag) {
                const float t = thresholdPosition(w, lo, hi);
                maxT = std::max(maxT, t);
                if (!map.vmpUseMapColors)
                    tableEntry(10 + colourStep(t), cr, cg, cb);
                else
                    ramp(map.vmpColorNegMin, map.vmpColorNegMax, t, cr, cg, cb);
                if (perMapBlend)
                    blend(cr, cg, cb, t);
                coloured = true;
            }
        }
        if (coloured) {
            ++n;
            sumR += cr;
            sumG += cg;
            sumB += cb;
        }
    }
    if (n == 0)
        return out;
    int r = 0, g = 0, b = 0;
    if (m_display.colorIntegrationMode == 1) {
        r = int(float(sumR) / float(n) + 0.5f);
        g = int(float(sumG) / float(n) + 0.5f);
        b = int(float(sumB) / float(n) + 0.5f);
    } else {
        r = sumR, g = sumG, b = sumB;
        const int largest = std::max({r, g, b});
        if (largest > 255) {
            const float f = float(largest) / 255.0f;
            r = int(float(r) / f + 0.5f);
            g = int(float(g) / f + 0.5f);
            b = int(float(b) / f + 0.5f);
        }
    }
    r = clampChannel(r), g = clampChannel(g), b = clampChannel(b);
    if (m_display.useMaxSignificanceForBlending > 0) {
        r = clampChannel(mix(r, ar, maxT));
        g = clampChannel(mix(g, ag, maxT));
        b = clampChannel(mix(b, ab, maxT));
    }
    out.r = r, out.g = g, out.b = b;
    return out;
}

MapColour getMarkColorForVoxel(const VolumeRef& marks, int x, int y, int z, const std::array<std::uint8_t, 256>& r,
                               const std::array<std::uint8_t, 256>& g, const std::array<std::uint8_t, 256>& b)
{
    MapColour out;
    if (!marks.isValid() || !marks.contains(x, y, z))
        return out;
    const int k = marks.voxels[marks.index(x, y, z)];
    if (k == 255)
        return out;
    out.r = r[size_t(k)], out.g = g[size_t(k)], out.b = b[size_t(k)];
    return out;
}
