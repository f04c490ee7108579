/*
 * Packs a lag and a correlation into one float and takes them apart again; encoder and decoder
 * must be given the same scale and fold.
 */
#include "maps/lag_codec.h"

#include <cmath>
#include <cstdlib>

float foldSliceR(float r)
{
    return r >= 0.0f ? 1.0f - r : -1.0f - r;
}

float unfoldSliceR(float stored)
{
    float r = stored;
    if (r > 0.0f)
        r = 1.0f - r;
    if (r < 0.0f)
        r = -1.0f - r;
    return r;
}

LagValue decodeLagValue(float value, int scale, bool sliceFold)
{
    const int s = scale > 0 ? scale : 1;
    const float whole = std::trunc(value);
    LagValue out;
    out.signedLag = int(whole) / s;
    out.lag = std::abs(out.signedLag);
    const float fraction = value - whole;
    out.r = sliceFold ? unfoldSliceR(fraction) : fraction;
    return out;
}

LagValue decodeRoundedLagValue(float value, int scale)
{
    const float whole = std::trunc(value);
    LagValue out;
    // A smoothed 2600.3 at scale 1000 gives 2.6, rounded to lag 3, with r 0.3.
    out.lag = int(std::fabs(whole) / float(scale > 0 ? scale : 1) + 0.5f);
    out.signedLag = whole < 0.0f ? -out.lag : out.lag;
    out.r = value - whole;
    return out;
}

float encodeLagValue(int lag, float r, int scale, bool sliceFold)
{
    const float code = float(std::abs(lag) * (scale > 0 ? scale : 1));
    const float part = sliceFold ? foldSliceR(r) : r;
    // Lag 2 with r -0.62 gives -(2 + 0.62) = -2.62; truncation towards zero then returns -2 and
    // -0.62.
    return part >= 0.0f ? code + part : -(code - part);
}
