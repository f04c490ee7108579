/*
 * Turns one functional volume into display bytes on the anatomical grid. An intensity window is
 * computed first, and its two limits are then passed to the spreading, which fetches a functional
 * value for each anatomical voxel in the box and maps it through the window. Nothing is kept
 * between calls, and target bytes outside the box stay as they were.
 */
#include "spatial/vtc_display.h"

#include <algorithm>
#include <cmath>

VtcWindow vtcVolumeWindow(const std::vector<std::int16_t>& values, int black, float stdDevScale)
{
    double sum = 0.0, squares = 0.0;
    // Starting at 1 avoids a division by zero when no value reaches black and acts like an extra
    // sample of 0: for 100 and 200 the mean is 300 / 3 = 100, and scale 1 gives the window 19 to
    // 181.
    std::int64_t count = 1;
    for (std::int16_t v : values)
        if (v >= black) {
            sum += v;
            squares += double(v) * v;
            ++count;
        }
    const double mean = sum / double(count);
    const double spread = std::sqrt(std::max(0.0, squares / double(count) - mean * mean)) * stdDevScale;
    return {int(std::trunc(mean)) - int(std::trunc(spread)), int(std::trunc(mean)) + int(std::trunc(spread))};
}

unsigned char vtcDisplayByte(float v, int low, int high)
{
    if (high <= low)
        return v > float(low) ? 225 : 10;
    const double b = std::clamp((double(v) - low) / double(high - low) * 215.0, 0.0, 215.0);
    return static_cast<unsigned char>(int(b) + 10);
}

void upmixVtcVolume(const std::int16_t* values, const VtcBox& box, int low, int high, bool interpolate,
                    const std::array<int, 3>& grid, unsigned char* target)
{
    const int r = box.resolution;
    const int ny = box.dimY(), nz = box.dimZ(), nx = box.dimX();   // the data's own layout
    if (r < 1 || ny < 1 || nz < 1 || nx < 1)
        return;
    const int yEnd = std::min(box.yEnd, grid[0] - 2), zEnd = std::min(box.zEnd, grid[1] - 2),
              xEnd = std::min(box.xEnd, grid[2] - 2);
    const int y0 = std::max(box.yStart, 0), z0 = std::max(box.zStart, 0), x0 = std::max(box.xStart, 0);
    const std::int64_t plane = std::int64_t(grid[0]) * grid[1];
    auto value = [&](int y, int z, int x) -> float {
        if (y < 0 || z < 0 || x < 0 || y >= ny || z >= nz || x >= nx)
            return 0.0f;
        return float(values[(std::int64_t(x) * nz + z) * ny + y]);
    };
    auto put = [&](int g1, int g2, int g3, float v) {
        target[g3 * plane + std::int64_t(g2) * grid[0] + g1] = vtcDisplayByte(v, low, high);
    };
    if (r == 1) {
        for (int g3 = x0; g3 < xEnd; ++g3)
            for (int g2 = z0; g2 < zEnd; ++g2)
                for (int g1 = y0; g1 < yEnd; ++g1)
                    put(g1, g2, g3, value(g1 - box.yStart, g2 - box.zStart, g3 - box.xStart));
        return;
    }
    for (int g3 = x0; g3 < xEnd; ++g3)
        for (int g2 = z0; g2 < zEnd; ++g2)
            for (int g1 = y0; g1 < yEnd; ++g1) {
                // Never negative, as the loops start no earlier than the box, so the int casts
                // round down. At resolution 3, offset 4 gives 1.33: nearest takes voxel 1,
                // interpolation weights voxels 1 and 2 by 0.67 and 0.33.
                const float f[3] = {float(g1 - box.yStart) / float(r), float(g2 - box.zStart) / float(r),
                                    float(g3 - box.xStart) / float(r)};
                if (!interpolate) {
                    put(g1, g2, g3, value(int(f[0] + 0.5f), int(f[1] + 0.5f), int(f[2] + 0.5f)));
                    continue;
                }
                const int b[3] = {int(f[0]), int(f[1]), int(f[2])};
                const float d[3] = {f[0] - float(b[0]), f[1] - float(b[1]), f[2] - float(b[2])};
                float sum = 0.0f, zeroWeight = 0.0f;
                for (int c = 0; c < 8; ++c) {
                    const int o[3] = {c & 1, (c >> 1) & 1, (c >> 2) & 1};
                    float w = 1.0f;
                    for (int a = 0; a < 3; ++a)
                        w *= o[a] ? d[a] : 1.0f - d[a];
                    const float v = value(b[0] + o[0], b[1] + o[1], b[2] + o[2]);
                    if (v == 0.0f)
                        zeroWeight += w;
                    else
                        sum += w * v;
                }
                // Dividing by the remaining weight keeps edges from darkening: with 0.25 of the
                // weight on zeros and 400 elsewhere, 300 / 0.75 is 400 again. The 0.5 limit also
                // keeps the divisor away from zero.
                put(g1, g2, g3, zeroWeight < 0.5f ? sum / (1.0f - zeroWeight) : 0.0f);
            }
}
