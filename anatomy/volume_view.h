#pragma once
// Views of the document's byte and 16-bit volumes for the anatomical
// operations: a pointer and three dimensions, x fastest, then y, then z.
// A view owns nothing.

#include <cstddef>
#include <cstdint>

template <typename T>
struct VoxelGrid {
    T* data = nullptr;
    int dimX = 0, dimY = 0, dimZ = 0;

    size_t voxels() const { return size_t(dimX) * size_t(dimY) * size_t(dimZ); }
    size_t index(int x, int y, int z) const { return (size_t(z) * size_t(dimY) + size_t(y)) * size_t(dimX) + size_t(x); }
    bool contains(int x, int y, int z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < dimX && y < dimY && z < dimZ;
    }
    T& at(int x, int y, int z) const { return data[index(x, y, z)]; }
    bool valid() const { return data && dimX > 0 && dimY > 0 && dimZ > 0; }
};

using VolumeU8 = VoxelGrid<unsigned char>;
using VolumeU16 = VoxelGrid<std::uint16_t>;

// An inclusive sub-volume box.
struct VoxelBox {
    int xFrom = 0, xTo = -1, yFrom = 0, yTo = -1, zFrom = 0, zTo = -1;

    bool empty() const { return xFrom > xTo || yFrom > yTo || zFrom > zTo; }
    // Keeps every bound at least margin away from the faces of the volume.
    template <typename T>
    VoxelBox clamped(const VoxelGrid<T>& v, int margin) const
    {
        VoxelBox b = *this;
        auto clampAxis = [margin](int& from, int& to, int dim) {
            if (from < margin)
                from = margin;
            if (to > dim - 1 - margin)
                to = dim - 1 - margin;
        };
        clampAxis(b.xFrom, b.xTo, v.dimX);
        clampAxis(b.yFrom, b.yTo, v.dimY);
        clampAxis(b.zFrom, b.zTo, v.dimZ);
        return b;
    }
    template <typename T>
    static VoxelBox whole(const VoxelGrid<T>& v)
    {
        return {0, v.dimX - 1, 0, v.dimY - 1, 0, v.dimZ - 1};
    }
};
