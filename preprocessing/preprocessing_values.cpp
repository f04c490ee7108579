/*
 * Converts the numbers of the dialog and of scripts into the units the preprocessing steps work
 * in, and derives slice order flags and header field values. The functions keep no state. Where an
 * input cannot be used, the result is an empty optional, an empty text or 0, depending on the
 * return type.
 */
#include "preprocessing/preprocessing_values.h"

#include "foundation/string_helpers.h"
#include "preprocessing/slice_timing.h"

#include <cmath>
#include <limits>

std::optional<float> spatialFWHMToPixels(float mm, float inplaneX)
{
    // The negated test also refuses NaN, for which the comparison is false.
    if (!(inplaneX > 0.0f))
        return std::nullopt;
    return mm / inplaneX;
}

std::optional<float> spatialFWHMToMm(float pixels, float inplaneX)
{
    if (!(inplaneX > 0.0f))
        return std::nullopt;
    return pixels * inplaneX;
}

float highPassCutoffInCycles(float value, int unit, int n, float tr)
{
    switch (unit) {
    case 2:
        // tr is in ms, hence the 1000: 0.01 Hz over 200 volumes of 2000 ms (400 s) is 4 cycles.
        return value * float(n) * tr / 1000.0f;
    case 3:
        return value * float(n);
    default:
        return value;
    }
}

int sliceScanPosition(int s, int nrOfSlices, bool ascending, bool descending, bool interleaved, bool interleaved2)
{
    if (!ascending && !descending)
        return 0;
    // With both directions set, descending wins, as ascending is not passed on.
    return sliceAcquisitionPosition(s, nrOfSlices, SliceScanOrder{descending, interleaved, interleaved2});
}

SliceOrderFlags sliceOrderFlagsOfCode(int sliceOrder)
{
    SliceOrderFlags f;
    switch (sliceOrder) {
    case 1:
        f.interleaved = true;
        break;
    case 2:
        f.interleaved2 = true;
        break;
    case 10:
    case 11:
    case 12:
        f.ascending = false;
        f.descending = true;
        f.interleaved = sliceOrder == 11;
        f.interleaved2 = sliceOrder == 12;
        break;
    default:
        break;
    }
    return f;
}

float scriptHighPassCutoffInCycles(float value, const QString& unit, int nrOfVolumes, float tr)
{
    if (unit == QLatin1String("cycles") || unit == QLatin1String("CYCLES"))
        return value;
    if (unit == QLatin1String("Hz") || unit == QLatin1String("HZ"))
        return value * float(nrOfVolumes) * tr / 1000.0f;
    return value * float(nrOfVolumes);
}

std::optional<float> scriptTemporalFWHMInDataPoints(float fwhm, const QString& unit, float tr)
{
    if (unit == QLatin1String("s") || unit == QLatin1String("secs")) {
        // TR matters for seconds alone; 6 s at 2000 ms gives 3 data points.
        if (!(tr > 0.0f))
            return std::nullopt;
        return fwhm * 1000.0f / tr;
    }
    return fwhm;
}

bool isScriptUnitMm(const QString& unit)
{
    return unit == QLatin1String("mm") || unit == QLatin1String("MM");
}

QString pixelSizeText(double fov, int matrix)
{
    if (matrix < 1)
        return {};
    return strfromfloat(fov / matrix, 6);
}

int truncatedInt(double value)
{
    // The tests precede the cast because converting an out-of-range double to int is undefined.
    // Infinity gives 0 like NaN, not an int limit.
    if (!std::isfinite(value))
        return 0;
    if (value > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value < double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

int roundedHalfUpInt(double value)
{
    // floor is needed for negative values: -2.6 becomes -3, where the cast alone would cut -2.1 to
    // -2.
    return truncatedInt(std::floor(value + 0.5));
}

int fieldOfViewOf(int resolution, float voxelSize)
{
    return roundedHalfUpInt(double(resolution) * double(voxelSize));
}

QString headerValueText(float value)
{
    return QString::number(double(value), 'g', 6);
}

int interSliceTimeOfTR(float tr, int nrOfSlices)
{
    if (nrOfSlices < 1)
        return 0;
    const float t = tr / float(nrOfSlices);   // single precision, as the field is read
    // The bound lies below the int maximum, which keeps the cast defined; 2000 ms over 30 slices
    // gives 66.
    if (!std::isfinite(t) || std::fabs(t) > 2.0e9f)
        return 0;
    return int(t);
}

std::optional<float> positiveFieldValue(const QString& text)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    // Infinity is above 0, so it needs its own test.
    if (!ok || !std::isfinite(v) || !(v > 0.0f))
        return std::nullopt;
    return v;
}
