#pragma once
// Pixel types of a raw image: the loader's code (ForeignImageRequest::dataType,
// the dataType argument of CerebrixZnDoc::loadForeignFormat) and the code a
// user format's ".uff" file stores, which is one less.
//
//   rq.dataType = ForeignPixelType::Int16;
//   const int loaderType = uff.uffDataType + 1;   // UffPixelType to ForeignPixelType

#include <array>

namespace ForeignPixelType {
inline constexpr int UInt8 = 1;
inline constexpr int Int16 = 2;
inline constexpr int Int32 = 3;
inline constexpr int Float32 = 4;
} // namespace ForeignPixelType

namespace UffPixelType {
inline constexpr int UInt8 = ForeignPixelType::UInt8 - 1;
inline constexpr int Int16 = ForeignPixelType::Int16 - 1;
inline constexpr int Int32 = ForeignPixelType::Int32 - 1;
inline constexpr int Float32 = ForeignPixelType::Float32 - 1;
} // namespace UffPixelType

// A raw image cut from a volume stored in another axis order (ANALYZE pairs
// the export turned): image k of the volume whose axis a is axis from[a] of
// the stored one of storedDims voxels, run backwards where reversed[a].
struct ForeignVolumeTurn {
    std::array<int, 3> storedDims{};
    std::array<int, 3> from{0, 1, 2};
    std::array<bool, 3> reversed{false, false, false};
    bool operator==(const ForeignVolumeTurn&) const = default;
};
