#pragma once
// In-place edits of the 16-bit anatomical volume that the 16-bit tools offer:
// shifting along one axis (zero fill or cyclic), mirroring one axis, and the
// 16-bit volume made from the 8-bit one. Each builds the new volume in a
// fresh buffer, so a failed allocation leaves the old one as it was.
//
//   GrowingVolume<std::uint16_t> shifted;
//   if (!shiftVolume16(doc.V16Data.data(), {dx, dy, dz}, VolumeAxis::Z, 1, true, shifted)) report();
//   doc.V16Data.swap(shifted);

#include "foundation/large_buffers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class VolumeAxis { X, Y, Z };   // X fastest in memory, Z the slices

struct VolumeDims16 {
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    std::size_t count() const;   // 0 when a dimension is below 1
};

// Position i along the axis takes the old value at i - step; positions whose
// source lies outside get 0, or with `cyclic` the source taken modulo the axis
// length (so any step, also one beyond the length, wraps). False (out
// untouched) when the dimensions are not valid or memory runs out.
[[nodiscard]] bool shiftVolume16(const std::uint16_t* volume, VolumeDims16 dims, VolumeAxis axis, int step,
                                 bool cyclic, GrowingVolume<std::uint16_t>& out);

// new(.., i, ..) = old(.., n - 1 - i, ..) along the axis.
[[nodiscard]] bool flipVolume16(const std::uint16_t* volume, VolumeDims16 dims, VolumeAxis axis,
                                GrowingVolume<std::uint16_t>& out);

// The 16-bit value of an 8-bit voxel: (v - 10) * 32 above 10, else 0.
inline std::uint16_t v16FromVmrValue(unsigned char v)
{
    return v > 10 ? std::uint16_t((v - 10) * 32) : std::uint16_t(0);
}
// The whole volume; false (out untouched) when memory runs out.
[[nodiscard]] bool v16FromVmr(const unsigned char* vmr, std::size_t count, GrowingVolume<std::uint16_t>& out);
