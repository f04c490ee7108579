#include "views/slice/mosaic_render.h"

#include "maps/lag_codec.h"
#include "maps/map_type.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

int combinationEntry(unsigned mapBits)
{
    static constexpr int kEntry[16] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12, 13, 14};
    return kEntry[mapBits & 15u];
}

std::vector<int> sliceMapRoles(int overlaid, const std::array<bool, 4>& shown)
{
    if (overlaid >= 4)
        return {1, 2, 3, 4};
    std::vector<int> maps;
    for (int k = 0; k < 4; ++k)
        if (shown[size_t(k)])
            maps.push_back(k + 1);
    if (overlaid <= 0 || maps.empty())
        return {};
    if (overlaid == 1)
        return {maps.back()};
    if (int(maps.size()) > overlaid)
        maps.resize(size_t(overlaid));
    return maps;
}

namespace {

// Graded step 0..9 of a value at or beyond the lower threshold.
int gradedStep(const SliceMapColouring& c, float magnitude)
{
    const float range = c.threshMax - c.threshMin;
    if (range <= 0.0f)
        return 9;   // no range: every value above threshold is the top step
    return std::clamp(int((magnitude - c.threshMin) / range * 9.0f), 0, 9);
}

}  // namespace

int sliceMapEntry(const SliceMapColouring& c, int n, const float* roleValues, const int* roleMaps,
                  int clusterSizeAtVoxel)
{
    if (n <= 0)
        return -1;
    float v = roleValues[0];
    int lag = 0;
    if (c.mapType == kMapTypeCrossCorrelation) {
        const LagValue split = decodeLagValue(v);
        lag = split.signedLag;
        if (lag < c.lagMin || lag > c.lagMax)
            return -1;
        v = split.r;
    }
    if (c.clusterSize != 1 && clusterSizeAtVoxel < c.clusterSize)
        return -1;
    const bool correlation = c.mapType == kMapTypeR || c.mapType == kMapTypeCrossCorrelation;
    if (c.showPositive) {
        auto positive = [&](float value) { return correlation && value > 0.0f ? 1.0f - value : value; };
        if (n == 1) {
            const float pv = positive(v);
            if (pv >= c.threshMin) {
                if (c.mapType == kMapTypeCrossCorrelation && !c.colourByCorrelation) {
                    // Lag colour; one lag (or none) has no spread to divide.
                    if (c.nrOfLags <= 1)
                        return 0;
                    return std::clamp(int(float(lag) / float(c.nrOfLags - 1) * 19.0f), 0, 19);
                }
                return gradedStep(c, pv);
            }
        } else {
            unsigned bits = 0;
            for (int i = 0; i < n; ++i) {
                const float rv = i == 0 ? positive(v) : positive(roleValues[i]);
                if (rv >= c.threshMin)
                    bits |= 1u << unsigned(roleMaps[i] - 1);
            }
            if (bits != 0)
                return combinationEntry(bits);
        }
    }
    if (c.showNegative) {
        const float nv = correlation && v < 0.0f ? -1.0f - v : v;
        if (nv <= -c.threshMin && c.mapType != kMapTypeCrossCorrelation)
            return 10 + gradedStep(c, std::fabs(nv));
    }
    return -1;
}

void renderMosaic(const MosaicInput& in, QImage& buffer)
{
    const int count = in.sliceCount;
    if (count <= 0 || !in.slices || in.slices->empty() || in.rows <= 0 || in.columns <= 0)
        return;
    const QImage& first = in.slices->front();
    const int w = first.width(), h = first.height();
    if (w <= 0 || h <= 0)
        return;
    const QSize size(in.columns * w, in.rows * h);
    if (buffer.size() != size) {
        buffer = QImage(size, QImage::Format_RGB32);
        buffer.fill(qRgb(0, 0, 0));
    } else if (buffer.format() != QImage::Format_RGB32) {
        buffer = buffer.convertToFormat(QImage::Format_RGB32);
    }
    QPainter painter(&buffer);
    for (int r = 0; r < in.rows; ++r)
        for (int c = 0; c < in.columns; ++c) {
            const int k = r * in.columns + c;
            if (k >= count)
                continue;
            const int s = (k + in.firstDisplaySlice) % count;
            if (s >= 0 && size_t(s) < in.slices->size() && !(*in.slices)[size_t(s)].isNull())
                painter.drawImage(c * w, r * h, (*in.slices)[size_t(s)]);
        }
    const SliceMapColouring& col = in.colouring;
    const std::vector<int> roles = sliceMapRoles(in.overlaid, in.shown);
    if (!in.paintMaps || roles.empty() || (!col.showPositive && !col.showNegative) || in.mapSliceCount <= 0 ||
        !in.maps[0] || in.resolutionX <= 0 || in.resolutionY <= 0)
        return;
    const int p = int(float(w) / float(in.resolutionX) + 0.5f);
    const size_t plane = size_t(in.resolutionX) * size_t(in.resolutionY);
    auto mapSlice = [&](int map, int s) -> const float* {
        const auto* set = in.maps[size_t(map - 1)];
        if (!set || size_t(s) >= set->size() || (*set)[size_t(s)].size() < plane)
            return nullptr;
        return (*set)[size_t(s)].data();
    };
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < std::min(count, in.rows * in.columns); ++k) {
        const int s = (k + in.firstDisplaySlice) % in.mapSliceCount;
        if (!mapSlice(1, s))
            continue;
        std::array<const float*, 4> data{};
        for (size_t i = 0; i < roles.size(); ++i)
            data[i] = mapSlice(roles[i], s);
        const std::int32_t* clusters = nullptr;
        if (in.clusterSizes && size_t(s) < in.clusterSizes->size() && (*in.clusterSizes)[size_t(s)].size() >= plane)
            clusters = (*in.clusterSizes)[size_t(s)].data();
        const int r = k / in.columns, c = k % in.columns;
        for (int y = 0; y < in.resolutionY; ++y)
            for (int x = 0; x < in.resolutionX; ++x) {
                const size_t i = size_t(y) * size_t(in.resolutionX) + size_t(x);
                float values[4] = {0, 0, 0, 0};
                for (size_t j = 0; j < roles.size(); ++j)
                    values[j] = data[j] ? data[j][i] : 0.0f;
                const int entry = sliceMapEntry(col, int(roles.size()), values, roles.data(),
                                                clusters ? clusters[i] : col.clusterSize);
                if (entry < 0)
                    continue;
                const auto e = size_t(entry);
                painter.fillRect(c * p * in.resolutionX + x * p, r * p * in.resolutionY + y * p, p, p,
                                 QColor(in.overlayR[e], in.overlayG[e], in.overlayB[e]));
            }
    }
}
