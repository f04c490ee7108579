#pragma once
// Map type codes, one table for every map store (anatomical-resolution,
// native-resolution, slice and surface maps) and for the document's current
// map. The numbers are stored in the map files and passed between the
// stores as plain ints; these names only spell them out.
//
//    1 t (read as F where a map's second df is positive)
//    2 correlation r
//    3 cross-correlation: a lag and r packed in one value (maps/lag_codec.h)
//    4 F
//    5 z
//   11 percent signal change
//   12 z of an independent component
//   13 cortical thickness
//   14 chi-square
//   15 beta
//   16 probability in percent
//   21 mean diffusivity
//   22 fractional anisotropy
//
//   if (map.vmpMapType == kMapTypeCrossCorrelation) ...   // values hold lag + r

inline constexpr int kMapTypeT = 1;
inline constexpr int kMapTypeR = 2;
inline constexpr int kMapTypeCrossCorrelation = 3;
inline constexpr int kMapTypeF = 4;
inline constexpr int kMapTypeZ = 5;
inline constexpr int kMapTypePercent = 11;
inline constexpr int kMapTypeIcaZ = 12;
inline constexpr int kMapTypeThickness = 13;
inline constexpr int kMapTypeChiSquare = 14;
inline constexpr int kMapTypeBeta = 15;
inline constexpr int kMapTypeProbability = 16;
inline constexpr int kMapTypeMeanDiffusivity = 21;
inline constexpr int kMapTypeFractionalAnisotropy = 22;
