/*
 * Settles one slope and intercept for a series and rewrites 16-bit pixels from their own scale
 * onto it. Scales from headers are first made usable as divisors, then seriesPixelScale tries
 * candidates through holdsEvery, the first image's scale before any finer one. That search sees
 * only scales, not pixels, so success does not promise that the values fit: at a gain of 3 a
 * stored 30000 becomes 90000. putOnScale therefore checks each converted value itself.
 */
#include "import/loaders/pixel_scale.h"

#include "import/headers/dicom_header.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

PixelScale pixelScale(double slope, double intercept)
{
    PixelScale s;
    // A zero or NaN slope would spoil the later divisions by slope.
    s.slope = std::isfinite(slope) && slope != 0.0 ? slope : 1.0;
    s.intercept = std::isfinite(intercept) ? intercept : 0.0;
    return s;
}

PixelScale dicomPixelScale(const dcmhdr& hdr)
{
    return pixelScale(hdr.RescaleSlope, hdr.RescaleIntercept);
}

namespace {

// x is n steps of `step` for a whole n, up to the precision of the 32-bit
// numbers headers give scales in.
bool wholeSteps(double x, double step)
{
    const double n = x / step;
    // The relative part absorbs 32-bit rounding and stays near 0.016 even at 65535 steps; the
    // absolute part covers n close to 0. A zero step gives infinity or NaN and is refused.
    return std::isfinite(n) && std::fabs(n - std::round(n)) <= 2.5e-7 * std::fabs(n) + 1e-9;
}

// Whether every image's values lie on the steps of `to`, none below its zero
// where values are never negative, and a value of 1 of each still fits.
bool holdsEvery(const std::vector<PixelScale>& scales, const PixelScale& to, StoredValues kind)
{
    const double widest = kind == StoredValues::Unsigned ? 65535.0 : 32767.0;
    for (const PixelScale& s : scales) {
        const double gain = s.slope / to.slope, offset = (s.intercept - to.intercept) / to.slope;
        if (!wholeSteps(s.slope, to.slope) || !wholeSteps(s.intercept - to.intercept, to.slope) ||
            std::fabs(gain) + std::fabs(offset) > widest)
            return false;
        // A negative gain or an offset below zero would send some non-negative values under 0; the
        // half step leaves room for rounding noise.
        if (kind != StoredValues::Signed && (gain < 0.0 || offset < -0.5))
            return false;
    }
    return true;
}

QString listed(const std::vector<PixelScale>& scales, double PixelScale::*field)
{
    QStringList out;
    for (const PixelScale& s : scales)
        out << QString::number(s.*field, 'g', 6);
    return out.join(QStringLiteral(", "));
}

}  // namespace

bool seriesPixelScale(const std::vector<PixelScale>& all, StoredValues kind, PixelScale& series, QString& why)
{
    std::vector<PixelScale> scales;
    // Comparison is exact, and order is kept so that scales[0] stays the first image's.
    for (const PixelScale& s : all)
        if (std::find(scales.begin(), scales.end(), s) == scales.end())
            scales.push_back(s);
    if (scales.empty()) {
        series = PixelScale();
        return true;
    }
    if (holdsEvery(scales, scales[0], kind)) {
        series = scales[0];
        return true;
    }
    // The coarsest common step divides every slope and every intercept's
    // distance from the others: a whole part of the smallest of them.
    double lowest = scales[0].intercept, smallest = std::fabs(scales[0].slope);
    for (const PixelScale& s : scales) {
        lowest = std::min(lowest, s.intercept);
        smallest = std::min(smallest, std::fabs(s.slope));
        // Equal intercepts are skipped, since a distance of 0 would leave no step to try.
        if (const double d = std::fabs(s.intercept - scales[0].intercept); d > 0.0)
            smallest = std::min(smallest, d);
    }
    PixelScale to;
    // Slope 1 with intercepts 0 and -10 takes -10 here for non-negative kinds, giving offsets 10
    // and 0.
    to.intercept = kind == StoredValues::Signed ? scales[0].intercept : lowest;
    double largest = 0.0;
    for (const PixelScale& s : scales)
        largest = std::max(largest, std::fabs(s.slope));
    // Finer steps make the largest slope's values too large for 16 bits.
    for (int parts = 1; smallest > 0.0 && largest * parts / smallest <= 65535.0; ++parts) {
        // Taking the first slope's sign keeps that image's gain positive, which holdsEvery demands
        // of non-negative kinds.
        to.slope = (scales[0].slope < 0.0 ? -smallest : smallest) / parts;
        if (holdsEvery(scales, to, kind)) {
            series = to;
            return true;
        }
    }
    why = QStringLiteral("ERROR: The images of this series are stored at rescale slopes %1 and intercepts %2, whose "
                         "values no one scale of 16-bit values holds exactly!")
              .arg(listed(scales, &PixelScale::slope), listed(scales, &PixelScale::intercept));
    return false;
}

bool putOnScale(std::uint16_t* values, size_t count, const PixelScale& from, const PixelScale& to,
                StoredValues kind, const QString& file, QString& why)
{
    const double gain = from.slope / to.slope;
    const double offset = (from.intercept - to.intercept) / to.slope;
    const bool unsignedValues = kind == StoredValues::Unsigned;
    const double low = unsignedValues ? 0.0 : -32768.0, high = unsignedValues ? 65535.0 : 32767.0;
    for (size_t i = 0; i < count; ++i) {
        const double stored = unsignedValues ? double(values[i]) : double(std::int16_t(values[i]));
        // Halves round up, so -2.5 becomes -2. The conversion is in place: a second call on the
        // same buffer would rescale it again.
        double v = std::floor(stored * gain + offset + 0.5);
        if (kind == StoredValues::SignedNegativesToZero && v < 0.0)
            v = 0.0;
        // Written as a negation so that NaN fails too, before the integer cast, which is undefined
        // for values out of range.
        if (!(v >= low && v <= high)) {
            why = QStringLiteral("ERROR: The images of this series are stored at different rescale slopes and "
                                 "intercepts, and the values of \"%1\" (slope %2, intercept %3) do not fit the "
                                 "16-bit values of the series' scale (slope %4, intercept %5)!")
                      .arg(file)
                      .arg(from.slope, 0, 'g', 6)
                      .arg(from.intercept, 0, 'g', 6)
                      .arg(to.slope, 0, 'g', 6)
                      .arg(to.intercept, 0, 'g', 6);
            return false;
        }
        // Going through int16 keeps the bit pattern of negatives: -1 is stored as 65535 and read
        // back as -1.
        values[i] = unsignedValues ? std::uint16_t(v) : std::uint16_t(std::int16_t(v));
    }
    return true;
}
