#pragma once
// The synthetic head the volume benchmarks and their comparison scripts share:
// n^3 bytes, x fastest, each from voxel(x, y, z, r) with r the distance from
// the ball centre (128, 120, 130).
#include <cmath>
#include <vector>

template <typename Voxel>
std::vector<unsigned char> makeBenchVolume(int n, Voxel voxel)
{
    std::vector<unsigned char> out(size_t(n) * size_t(n) * size_t(n));
    size_t i = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x, ++i) {
                const double r =
                    std::sqrt((x - 128.0) * (x - 128.0) + (y - 120.0) * (y - 120.0) + (z - 130.0) * (z - 130.0));
                out[i] = voxel(x, y, z, r);
            }
    return out;
}
