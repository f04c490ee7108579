#pragma once
// A read-only view of an 8-bit anatomical volume, x fastest: voxel (x, y, z)
// at (z * dimY + y) * dimX + x.

#include <cstddef>
#include <cstdint>

struct VolumeRef {
    const std::uint8_t* voxels = nullptr;
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;

    bool isValid() const { return voxels && dimX > 0 && dimY > 0 && dimZ > 0; }
    bool contains(int x, int y, int z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < dimX && y < dimY && z < dimZ;
    }
    std::size_t index(int x, int y, int z) const
    {
        return (std::size_t(z) * std::size_t(dimY) + std::size_t(y)) * std::size_t(dimX) + std::size_t(x);
    }
    std::size_t size() const { return std::size_t(dimX) * std::size_t(dimY) * std::size_t(dimZ); }
};
