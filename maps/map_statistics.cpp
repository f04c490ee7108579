/*
 * Turns stored map values into a statistic and a p, turns p values back into thresholds, and keeps
 * threshold pairs in order. The map type picks the distribution; in the two value readers a p of 0
 * also stands for missing degrees of freedom or a type without a p. thresholdOfP checks the
 * degrees of freedom before it calls statisticOfP, which does not. fdrThresholdTable fills its
 * cells from a table of p values, and the two clamps share separateThresholds. Nothing is kept
 * between calls.
 */
#include "maps/map_statistics.h"

#include "foundation/numerics/special_functions.h"
#include "maps/fdr.h"
#include "maps/lag_codec.h"
#include "maps/map_type.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A negative count would wrap to a huge unsigned one: dfRFX gives -1 without subjects, and this
// makes it 0 instead of 4294967295.
std::uint32_t udf(int df)
{
    return std::uint32_t(std::max(0, df));
}

// Step by which the upper threshold must lie above the lower one; 0 keeps it.
float thresholdStep(int type, bool current)
{
    switch (type) {
    case kMapTypeT:
    case kMapTypeZ:
    case kMapTypeChiSquare:
        return 2.0f;
    case kMapTypeR:
    case kMapTypeCrossCorrelation:
        return 0.2f;
    case kMapTypeF:
        return 4.0f;
    case kMapTypePercent:
    case kMapTypeIcaZ:
    case kMapTypeThickness:
        return current ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

void separateThresholds(int type, bool current, float& lo, float& hi)
{
    if (type == kMapTypeR || type == kMapTypeCrossCorrelation)
        lo = std::min(lo, 0.999f);
    const float step = thresholdStep(type, current);
    if (lo < hi || step == 0.0f)
        return;
    hi = lo + step;
    if (type == kMapTypeR || type == kMapTypeCrossCorrelation)
        hi = std::min(hi, 1.0f);
}

}  // namespace

int dfRFX(const OverlayStatState& s)
{
    return s.glmNrOfSubjects - (s.rfxTwoGroups ? 2 : 1);
}

namespace {

// The two-tailed p of a t value of the current map (the random-effects df
// for RFX maps); 0 without a df.
float pOfT(float v, const OverlayStatState& s)
{
    // currentDF1 has to be at least 1 even for a random-effects map, whose p then uses dfRFX
    // alone.
    return s.currentDF1 >= 1 ? nr::t_to_p(v, udf(s.rfxMaps ? dfRFX(s) : s.currentDF1)) : 0.0f;
}

// The upper-tail p of an F value (1 and the random-effects df for RFX maps).
float pOfF(float v, const OverlayStatState& s, int df1, int df2)
{
    return s.rfxMaps ? nr::F_to_p(v, 1, udf(dfRFX(s))) : nr::F_to_p(v, udf(df1), udf(df2));
}

}  // namespace

StatAndP statAndPOfVolumeValue(float v, const OverlayStatState& s, int mapDF1, int mapDF2)
{
    StatAndP out;
    const int type = s.currentMapType;
    if (type == kMapTypeT && s.currentDF2 == 0)
        out = {v, pOfT(v, s)};
    if (type == kMapTypeR) {
        out.stat = v;
        out.p = s.currentDF1 > 0 ? nr::r_to_p(v, udf(s.currentDF1)) : 0.0f;
    }
    if (type == kMapTypeCrossCorrelation) {
        const LagValue c = decodeLagValue(v);
        // The statistic of a cross-correlation map is its lag, while p comes from r. With a second
        // df the lag is rescaled: 0 becomes -1 and 19 becomes 1.
        out.stat = mapDF2 > 0 ? (float(c.signedLag) - 9.5f) / 9.5f : float(c.signedLag);
        out.p = mapDF1 > 0 ? nr::r_to_p(v == 0.0f ? 0.0f : c.r, udf(mapDF1)) : 0.0f;
    }
    // This runs after the t branch and overwrites it: a t map whose own second df is 1 or more is
    // read as F.
    if (type == kMapTypeF || (type == kMapTypeT && mapDF2 >= 1)) {
        out.stat = v;
        out.p = 0.0f;
        if (mapDF1 > 0 && mapDF2 > 0)
            out.p = pOfF(v, s, mapDF1, mapDF2);
    }
    if (type == kMapTypeZ) {
        out.stat = v;
        out.p = float(nr::z_to_p(v));
    }
    if (type == kMapTypePercent || type == kMapTypeIcaZ || type == kMapTypeThickness || type == kMapTypeBeta ||
        type == kMapTypeProbability)
        out = {v, 0.0f};
    if (type == kMapTypeChiSquare || type > kMapTypeProbability || type < kMapTypeT ||
        (type > kMapTypeZ && type < kMapTypePercent))
        out = {};
    return out;
}

StatAndP statAndPOfSliceValue(float v, const OverlayStatState& s)
{
    StatAndP out;
    const int type = s.currentMapType;
    if (type == kMapTypeT && s.currentDF2 == 0)
        out = {v, pOfT(v, s)};
    if (type == kMapTypeR) {
        out.stat = unfoldSliceR(v);
        out.p = s.currentDF1 > 0 ? nr::r_to_p(out.stat, udf(s.currentDF1)) : 0.0f;
    }
    if (type == kMapTypeCrossCorrelation) {
        const LagValue c = decodeLagValue(v, 1, true);
        out.stat = s.currentDF2 > 0 ? (float(c.signedLag) - 9.5f) / 9.5f : float(c.signedLag);
        out.p = s.currentDF1 > 0 ? nr::r_to_p(c.r, udf(s.currentDF1)) : 0.0f;
    }
    if (type == kMapTypeF || (type == kMapTypeT && s.currentDF2 >= 1)) {
        out.stat = v;
        out.p = 0.0f;
        if (s.currentDF1 >= 1 && s.currentDF2 >= 1)
            out.p = pOfF(v, s, s.currentDF1, s.currentDF2);
    }
    if (type == kMapTypePercent)
        out = {v, 0.0f};
    // Here z, z_ica, thickness, beta and probability values give 0 for both members, whereas the
    // volume reader returns the value as the statistic.
    if (type != kMapTypeT && type != kMapTypeR && type != kMapTypeCrossCorrelation && type != kMapTypeF &&
        type != kMapTypePercent)
        out = {};
    return out;
}

// The types whose values have a name but no p.
constexpr std::pair<int, const char*> kLabelOnlyTypes[] = {{kMapTypePercent, "PSC"},
                                                           {kMapTypeIcaZ, "z_ica"},
                                                           {kMapTypeThickness, "TH"},
                                                           {kMapTypeBeta, "beta"},
                                                           {kMapTypeProbability, "PM"}};

void pForStatValue(float stat, int type, int df1, int df2, float& p, QString& label)
{
    p = 0.0f;
    // Missing degrees of freedom give p = 0 but still set the label; a t map with a second df
    // other than 0 stays "unknown".
    label = QStringLiteral("unknown");
    switch (type) {
    case kMapTypeT:
        if (df2 == 0) {
            if (df1 > 0)
                p = nr::t_to_p(stat, udf(df1));
            label = QStringLiteral("t");
        }
        break;
    case kMapTypeCrossCorrelation:
        if (stat != 0.0f)
            stat = decodeLagValue(stat).r;
        [[fallthrough]];
    case kMapTypeR:
        if (df1 > 0)
            p = nr::r_to_p(stat, udf(df1));
        label = QStringLiteral("r");
        break;
    case kMapTypeF:
        if (df1 > 0 && df2 > 0)
            p = nr::F_to_p(stat, udf(df1), udf(df2));
        label = QStringLiteral("F");
        break;
    case kMapTypeZ:
        p = float(nr::z_to_p(stat));
        label = QStringLiteral("z");
        break;
    default:
        for (const auto& [t, name] : kLabelOnlyTypes)
            if (t == type)
                label = QLatin1String(name);
        break;
    }
}

float statisticOfP(double p, int type, int df1, int df2)
{
    switch (type) {
    case kMapTypeT:
        return float(nr::p_to_t(p, df1));
    case kMapTypeR:
    case kMapTypeCrossCorrelation:
        return nr::p_to_r(float(p), udf(df1));
    case kMapTypeF:
        return float(nr::p_to_F(p, df1, df2));
    case kMapTypeZ:
        return float(nr::p_to_z(p));
    default:
        return std::numeric_limits<float>::quiet_NaN();
    }
}

std::optional<float> thresholdOfP(double p, double bonferroniCount, int type, int df1, int df2)
{
    if (!(p > 0.0 && p < 1.0))
        return std::nullopt;
    // The typed p is tested before the division: 0.05 over 1000 tests goes on as 0.00005.
    if (bonferroniCount > 0.0)
        p /= bonferroniCount;
    switch (type) {
    case kMapTypeT:
    case kMapTypeR:
    case kMapTypeCrossCorrelation:
        if (df1 <= 0)
            return std::nullopt;
        break;
    case kMapTypeF:
        if (df1 <= 0 || df2 <= 0)
            return std::nullopt;
        break;
    case kMapTypeZ:
        break;
    default:
        return std::nullopt;
    }
    return statisticOfP(p, type, df1, df2);
}

double pOfStatistic(double stat, int type, int df1, int df2)
{
    switch (type) {
    case kMapTypeT:
        // t with one degree of freedom also takes the single-precision route; r and F take it
        // below 1.
        if (df1 < 2)
            return nr::t_to_p(float(stat), udf(df1));
        break;
    case kMapTypeR:
    case kMapTypeCrossCorrelation:
        if (df1 < 1)
            return nr::r_to_p(stat, udf(df1));
        break;
    case kMapTypeF:
        if (df1 < 1 || df2 < 1)
            return nr::F_to_p(float(stat), udf(df1), udf(df2));
        break;
    case kMapTypeZ:
        break;
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
    return fdrPOfStatistic(stat, type, df1, df2);
}

float aboveEveryStatistic(float stat)
{
    // The sign is dropped, and the margin is a thousandth of the value with a floor of 0.0001 that
    // takes over below 0.1: 8 gives 8.008 and 0.05 gives 0.0501.
    const float a = std::fabs(stat);
    return a + std::max(1e-3f * a, 1e-4f);
}

std::vector<float> fdrThresholdTable(const FdrTable& t, int type, int df1, int df2, int& noneSurvive)
{
    std::vector<float> table(24, 0.0f);
    noneSurvive = 0;
    const size_t V = t.size();
    if (V == 0)
        return {};
    const float strongest = aboveEveryStatistic(fdrThresholdAt(t, 0, type, df1, df2));
    for (int pass = 0; pass < 2; ++pass) {
        const double c = fdrConstant(V, pass == 0);
        long j = 0;
        // j passes the index found for one row to the next as its starting point, so the order
        // from row 7 down to 0 matters. A row without a result leaves j alone, and the second
        // constant starts again at 0.
        for (int row = 7; row >= 0; --row) {
            const float q = kFdrTableLevels[row];
            const long found = fdrStepUpIndex(t, fdrLevel(q), c, std::max(0L, j));
            float threshold = strongest;
            if (found >= 0) {
                j = found;
                threshold = fdrThresholdAt(t, found, type, df1, df2);
            } else {
                ++noneSurvive;
            }
            table[size_t(3 * row)] = q;
            table[size_t(3 * row + 1 + pass)] = threshold;
        }
    }
    return table;
}

void clampMapThresholds(int type, float& lo, float& hi)
{
    // Raising to 0 comes before the separation: -1 and -2 of a t map become 0 and 0, then 0 and 2.
    lo = std::max(lo, 0.0f);
    hi = std::max(hi, 0.0f);
    separateThresholds(type, false, lo, hi);
}

void clampCurrentThresholds(int type, float& lo, float& hi)
{
    // hi is not raised to 0 by itself: t thresholds 1 and -3 become 1 and 3 through the step, but
    // a type with step 0 keeps a negative hi.
    lo = std::max(lo, 0.0f);
    separateThresholds(type, true, lo, hi);
}
