/*
 * Holds the tensor records of a voxel grid and derives the fractional anisotropy map from them on
 * first request. Later requests find the map filled and return at once, so records changed after
 * that do not reach it.
 */
#include "diffusion/tensor_volume.h"

#include <cmath>
#include <new>

TensorVolume::TensorVolume(int dimX, int dimY, int dimZ, double voxelSizeX, double voxelSizeY, double voxelSizeZ,
                           double gapX, double gapY, double gapZ, double originX, double originY, double originZ,
                           std::vector<DiagonalizedTensor> records)
    : data(std::move(records)), dimX(dimX), dimY(dimY), dimZ(dimZ), voxelSizeX(voxelSizeX), voxelSizeY(voxelSizeY),
      voxelSizeZ(voxelSizeZ), gapX(gapX), gapY(gapY), gapZ(gapZ), originX(originX), originY(originY), originZ(originZ)
{
    // An empty block, the default, or one of the wrong size is replaced by zero records.
    if (data.size() != size_t(voxelCount()))
        data.assign(size_t(voxelCount()), DiagonalizedTensor{});
}

bool TensorVolume::computeFAMap()
{
    if (hasFAMap())
        return true;
    std::vector<float> map;
    try {
        map.resize(size_t(voxelCount()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t i = 0;
    for (int z = 0; z < dimZ; ++z)
        for (int y = 0; y < dimY; ++y)
            for (int x = 0; x < dimX; ++x, ++i) {
                const DiagonalizedTensor& t = record(x, y, z);
                // The valid() test also keeps three zero eigenvalues away from getFA, where they
                // would give 0 / 0.
                map[i] = t.valid() ? getFA(t.eigenvalue[0], t.eigenvalue[1], t.eigenvalue[2]) : 0.0f;
            }
    faMap.swap(map);
    return true;
}

float TensorVolume::getFA(float l1, float l2, float l3)
{
    const float a = l1 > 0.0f ? l1 : -l1;
    const float b = l2 > 0.0f ? l2 : -l2;
    const float c = l3 > 0.0f ? l3 : -l3;
    const float m = (a + b + c) / 3.0f;
    const float da = a - m, db = b - m, dc = c - m;
    const double deviation = double(da * da) + double(db * db) + double(dc * dc);
    const double length = double(a * a) + double(b * b) + double(c * c);
    // Eigenvalues 1, 0, 0 give a mean of 1/3, a deviation of 2/3 and a result of 1; three equal
    // ones give 0.
    return float(std::sqrt(3.0 * deviation) / std::sqrt(2.0 * length));
}
