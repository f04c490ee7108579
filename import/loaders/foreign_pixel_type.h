#pragma once
// Pixel types of a raw image: the loader's code (ForeignImageRequest::dataType,
// the dataType argument of CerebrixZnDoc::loadForeignFormat) and the code a
// user format's ".uff" file stores, which is one less.
//
//   rq.dataType = ForeignPixelType::Int16;
//   const int loaderType = uff.uffDataType + 1;   // UffPixelType to ForeignPixelType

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
