/*
 * Turns diagonalized tensors into map values, voxel by voxel, and supplies the display thresholds
 * that go with them. The per-voxel functions test valid() themselves, so callers can pass every
 * record of a volume unfiltered. Nothing is kept between calls.
 */
#include "diffusion/diffusion_maps.h"

#include <cmath>

float meanDiffusivityValue(const DiagonalizedTensor& t)
{
    return t.valid() ? (t.eigenvalue[0] + t.eigenvalue[1] + t.eigenvalue[2]) * 100.0f : 0.0f;
}

float fractionalAnisotropyValue(const DiagonalizedTensor& t)
{
    return t.valid() ? TensorVolume::getFA(t.eigenvalue[0], t.eigenvalue[1], t.eigenvalue[2]) : 0.0f;
}

std::array<float, 3> directionColorValues(const DiagonalizedTensor& t, int mode, bool weightWithFA)
{
    if (!t.valid())
        return {0.0f, 0.0f, 0.0f};
    // An eigenvector and its negative describe the same axis, so only the size of each component
    // counts.
    float a = std::fabs(t.eigenvector[0][0]), b = std::fabs(t.eigenvector[0][1]), c = std::fabs(t.eigenvector[0][2]);
    if (mode <= 1) {
        if (a >= b && a >= c)
            b = c = 0.0f;
        else if (b >= c)
            a = c = 0.0f;
        else
            a = b = 0.0f;
    } else if (mode == 2) {
        if (a <= b && a <= c)
            a = 0.0f;
        else if (b <= c)
            b = 0.0f;
        else
            c = 0.0f;
    }
    // Reorders the components for maps X, Y and Z. With components 0.8, 0.5 and 0.33, mode 2 drops
    // the third and gives 0, 0.8, 0.5; mode 1 gives 0, 0.8, 0.
    std::array<float, 3> v{c, a, b};
    if (weightWithFA) {
        const float fa = fractionalAnisotropyValue(t);
        for (float& x : v)
            x *= fa;
    }
    return v;
}

std::vector<float> diffusionMapValues(const TensorVolume& volume, DiffusionMap map)
{
    std::vector<float> values(size_t(volume.voxelCount()));
    size_t i = 0;
    for (int z = 0; z < volume.dimZ; ++z)
        for (int y = 0; y < volume.dimY; ++y)
            for (int x = 0; x < volume.dimX; ++x, ++i) {
                const DiagonalizedTensor& t = volume.record(x, y, z);
                values[i] = map == DiffusionMap::MeanDiffusivity ? meanDiffusivityValue(t) : fractionalAnisotropyValue(t);
            }
    return values;
}

MapThresholds diffusionMapThresholds(DiffusionMap map)
{
    return map == DiffusionMap::MeanDiffusivity ? MapThresholds{0.1f, 1.0f} : MapThresholds{0.01f, 0.8f};
}

MapThresholds directionMapThresholds(int mode, bool weightWithFA)
{
    if (weightWithFA)
        return mode <= 1 ? MapThresholds{0.05f, 0.33f} : MapThresholds{0.13f, 0.33f};
    return mode <= 1 ? MapThresholds{0.4f, 0.8f} : MapThresholds{0.5f, 0.8f};
}
