/*
 * Converts filter widths and cut-offs between units, builds the name of a preprocessed VTC and
 * turns the dialog's choice into filter settings. TR is in milliseconds, hence the factors of
 * 1000, and r is the voxel size in mm. A conversion whose TR, resolution or point count is not
 * above 0 gives no value, and vtcFilterSettings() turns such a case into an error text.
 */
#include "preprocessing/dialogs/filter_units.h"

#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole part of a double, kept inside the int range.
int clampedInt(double value)
{
    // Casting NaN or a value outside the int range is undefined, so NaN and infinities become 0
    // and large values stop at the limit: 1e12 gives 2147483647.
    if (!std::isfinite(value))
        return 0;
    const double lo = std::numeric_limits<int>::min();
    const double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lo, hi));
}

QString withoutBlanks(const char* format, double value)
{
    // The field widths in the formats pad short numbers: 8 printed with "TS%4.1fs" is "TS 8.0s",
    // which becomes "TS8.0s".
    return removeBlanks(QString::asprintf(format, value));
}

QString spatialSuffix(const VTCPreprocessingChoice& c)
{
    // 4 mm in the space domain gives "_SD3DVSS4.00mm".
    QString suffix = c.spaceDomain ? QStringLiteral("_SD") : QStringLiteral("_FD");
    suffix += QStringLiteral("3DV");
    suffix += withoutBlanks(c.spatialInMM ? "SS%4.2fmm" : "SS%4.2fvx", c.spatialFWHM);
    return suffix;
}

// A high-pass of 3 cycles with 8 s smoothing gives "_LTR_THP3c_TDTS8.0s".
QString temporalSuffix(const VTCPreprocessingChoice& c)
{
    QString suffix;
    if (c.linearTrend || c.highPass)
        suffix += QStringLiteral("_LTR");  // the high-pass filter removes the trend too
    if (c.highPass) {
        switch (c.highPassUnit) {
        case HighPassUnit::Cycles:
            suffix += removeBlanks(QString::asprintf("_THP%ic", clampedInt(double(c.highPassValue) + 0.5)));
            break;
        case HighPassUnit::Hz:
            suffix += withoutBlanks("_THP%6.4fHz", c.highPassValue);
            break;
        case HighPassUnit::CyclesPerPoint:
            suffix += withoutBlanks("_THP%6.4fcp", c.highPassValue);
            break;
        }
    }
    if (c.temporalGauss) {
        suffix += QStringLiteral("_TD");
        suffix += withoutBlanks(c.temporalInSeconds ? "TS%4.1fs" : "TS%4.1fdp", c.temporalFWHM);
    }
    return suffix;
}

}  // namespace

float fieldFloat(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

QString fieldText(float value)
{
    return QString::asprintf("%g", double(value));
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(float value)
{
    return clampedInt(std::floor(double(value) + 0.5));
}

// With 200 points and a TR of 2000 ms, 3 cycles are 3 / 200 = 0.015 cycles per point, or 0.015 /
// 2000 * 1000 = 0.0075 Hz.
std::optional<float> convertHighPassCutOff(float v, HighPassUnit from, HighPassUnit to, int n, float tr)
{
    // Comes before the checks, so an unchanged unit keeps its value even when TR or the point
    // count is unknown.
    if (from == to)
        return v;
    const float nf = static_cast<float>(n);
    const bool needsTR = from == HighPassUnit::Hz || to == HighPassUnit::Hz;
    const bool needsN = from == HighPassUnit::Cycles || to == HighPassUnit::Cycles;
    if ((needsTR && !(tr > 0.0f)) || (needsN && n <= 0))
        return std::nullopt;
    switch (to) {
    case HighPassUnit::Hz:
        return from == HighPassUnit::Cycles ? (v / nf) / tr * 1000.0f : v / tr * 1000.0f;
    case HighPassUnit::CyclesPerPoint:
        return from == HighPassUnit::Cycles ? v / nf : v * tr / 1000.0f;
    case HighPassUnit::Cycles: {
        const float cycles = from == HighPassUnit::Hz ? nf * v * tr / 1000.0f : nf * v;
        // Limited to half the number of points, since a cycle needs at least two, and then made
        // whole. Converting there and back can thus change a value: 0.004 Hz in the example above
        // is 1.6 cycles and becomes 2.
        return static_cast<float>(roundHalfUp(std::min(cycles, nf * 0.5f)));
    }
    }
    return std::nullopt;
}

QString highPassFieldText(float value, HighPassUnit unit)
{
    return unit == HighPassUnit::Cycles ? QString::number(roundHalfUp(value)) : fieldText(value);
}

std::optional<float> spatialFWHMToVoxels(float mm, int r)
{
    if (r <= 0)
        return std::nullopt;
    return mm / static_cast<float>(r);
}

// Rounds to whole mm, so it does not exactly undo spatialFWHMToVoxels(): 1.5 voxels at resolution
// 3 are 4.5 mm and give 5.
std::optional<float> spatialFWHMToMM(float voxels, int r)
{
    if (r <= 0)
        return std::nullopt;
    return static_cast<float>(roundHalfUp(static_cast<float>(r) * voxels));
}

// 8 s at a TR of 2000 ms are 4 data points.
std::optional<float> temporalFWHMToDataPoints(float seconds, float tr)
{
    if (!(tr > 0.0f))
        return std::nullopt;
    return seconds / tr * 1000.0f;
}

std::optional<float> temporalFWHMToSeconds(float dataPoints, float tr)
{
    if (!(tr > 0.0f))
        return std::nullopt;
    return dataPoints * tr / 1000.0f;
}

// The suffixes stack in the order spatial, temporal, each replacing the extension: "a.vtc" may
// become "a_SD3DVSS4.00mm_LTR.vtc". With overwrite the name gets no suffix.
QString vtcPreprocessedFileName(const QString& vtcFileName, const VTCPreprocessingChoice& choice)
{
    QString name = getFileNameFromFullFileName(vtcFileName);
    if (choice.overwrite)
        return name;
    if (choice.spatial)
        name = removeExtension(name) + spatialSuffix(choice) + QStringLiteral(".vtc");
    if (choice.temporal)
        name = removeExtension(name) + temporalSuffix(choice) + QStringLiteral(".vtc");
    return name;
}

bool vtcFilterSettings(const VTCPreprocessingChoice& choice, int n, int r, float tr, VTCFilterSettings& out,
                       QString& why)
{
    // Filled locally and copied to out only at the end, so a failure leaves out untouched and sets
    // why.
    VTCFilterSettings s;
    if (choice.spatial) {
        s.spatial = true;
        s.spatialFWHMVoxels = choice.spatialFWHM;
        if (choice.spatialInMM) {
            const auto voxels = spatialFWHMToVoxels(choice.spatialFWHM, r);
            if (!voxels) {
                why = QStringLiteral("ERROR: The VTC resolution must be above 0 to convert the spatial FWHM from mm.");
                return false;
            }
            s.spatialFWHMVoxels = *voxels;
        }
    }
    if (choice.temporal) {
        s.linearTrend = choice.linearTrend && !choice.highPass;
        if (choice.highPass) {
            const float nf = static_cast<float>(n);
            float cycles = choice.highPassValue;
            if (choice.highPassUnit == HighPassUnit::Hz) {
                if (!(tr > 0.0f)) {
                    why = QStringLiteral("ERROR: The TR must be above 0 to convert the high-pass cut-off from Hz.");
                    return false;
                }
                // Not rounded, unlike convertHighPassCutOff(), so the filter can get a fractional
                // number of cycles.
                cycles = nf * choice.highPassValue * tr / 1000.0f;
            } else if (choice.highPassUnit == HighPassUnit::CyclesPerPoint) {
                cycles = nf * choice.highPassValue;
            }
            // The limit itself is refused: with 200 points, 100 cycles fail and 99 pass. The
            // negated form refuses NaN as well.
            if (!(nf * 0.5f > cycles)) {
                why = QStringLiteral("ERROR: The high-pass cut-off of %1 cycles is not below half the number of "
                                     "data points (%2).\nPlease choose a smaller cut-off.")
                          .arg(fieldText(cycles), fieldText(nf * 0.5f));
                return false;
            }
            s.highPass = true;
            s.highPassCycles = cycles;
            s.highPassNrOfPoints = n;
        }
        if (choice.temporalGauss) {
            s.temporalSmoothing = true;
            s.temporalFWHMPoints = choice.temporalFWHM;
            if (choice.temporalInSeconds) {
                const auto points = temporalFWHMToDataPoints(choice.temporalFWHM, tr);
                if (!points) {
                    why = QStringLiteral("ERROR: The TR must be above 0 to convert the temporal FWHM from seconds.");
                    return false;
                }
                s.temporalFWHMPoints = *points;
            }
        }
    }
    out = s;
    return true;
}
