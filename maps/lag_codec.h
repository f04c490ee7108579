#pragma once

// Cross-correlation values pack a lag and a correlation r into one float:
// volume maps of both stores lag + r (scale 1), surface maps lag x 1000 + r,
// slice maps lag + the folded r (1 - r for r >= 0, -1 - r below). A negative
// correlation makes the whole value negative: -(lag + |r|).
//
//   const LagValue c = decodeLagValue(2000.62f, kSurfaceLagScale);   // lag 2, r 0.62
//   const LagValue s = decodeLagValue(2.38f, 1, true);               // lag 2, r 0.62

inline constexpr int kVolumeLagScale = 1;
inline constexpr int kSurfaceLagScale = 1000;

struct LagValue {
    int lag = 0;         // |integer part| / scale
    int signedLag = 0;   // integer part / scale, with the value's sign
    float r = 0.0f;      // the value minus its integer part, unfolded for slice maps
};

LagValue decodeLagValue(float value, int scale = kVolumeLagScale, bool sliceFold = false);
// Surface maps, whose smoothed lag codes need not be multiples of the scale:
// the lag is |integer part| / scale rounded to nearest (halves up).
LagValue decodeRoundedLagValue(float value, int scale = kSurfaceLagScale);
float encodeLagValue(int lag, float r, int scale = kVolumeLagScale, bool sliceFold = false);

// Correlations of slice maps are kept folded: r >= 0 as 1 - r, r < 0 as -1 - r.
float foldSliceR(float r);
float unfoldSliceR(float stored);
