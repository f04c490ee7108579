/*
 * Turns map values, degrees of freedom and VOI entries into the report strings of the slice view.
 * anatomicalMapText first lets stepOneText write a line from the map's own type, then replaces it
 * if the document's map type or an F statistic calls for another. sliceMapText does the same job
 * for slice maps from a single type. voiReportText yields the VOI part, and voxelReportPage joins
 * the finished strings into HTML. The functions share no state; their results depend on the
 * arguments alone.
 */
#include "views/slice/voxel_report_text.h"

#include "maps/lag_codec.h"
#include "maps/map_legend_text.h"
#include "maps/map_statistics.h"
#include "maps/map_type.h"

#include <algorithm>
#include <cmath>

namespace {

// Correlations are stored as 1 - r (positive) or -1 - r (negative).
float storedToR(float v)
{
    return unfoldSliceR(v);
}

// Gives a provisional text that anatomicalMapText may still discard. An empty result means that
// vmpType has no rule here or that a t map carries a second degree of freedom.
QString stepOneText(const MapReportInput& in, int dfRfx)
{
    const int n = in.mapNumber;
    const float v = in.value;
    const double dv = v;
    switch (in.vmpType) {
    case kMapTypeT:
        // A t map with a second degree of freedom is left to the F branch of anatomicalMapText.
        if (in.df2 != 0)
            return {};
        if (in.df1 > 0) {
            // For random effects the subject count replaces df1: 20 subjects give 19 in one group
            // and 18 in two. df1 must still be positive for a p value to appear.
            const int df = in.rfxGLM ? dfRfx : in.df1;
            // Format 'g' with 4 keeps four significant digits and drops trailing zeros, so 4.5
            // prints as "4.5"; the branch without degrees of freedom prints "4.5000".
            return QStringLiteral("   VMP %1:  t(%2) = %3  ").arg(n).arg(df).arg(dv, 0, 'g', 4) +
                   reportPValueText(pOfStatistic(v, kMapTypeT, df, 0));
        }
        return QString::asprintf("   VMP %i:  t = %6.4f", n, dv);
    case kMapTypeR:
        if (in.df1 > 0)
            return QString::asprintf("   VMP %i:  r = %6.4f  ", n, dv) + reportPValueText(pOfStatistic(dv, kMapTypeR, in.df1, 0));
        return QString::asprintf("   VMP %i:  r = %6.4f", n, dv);
    case kMapTypeCrossCorrelation: {
        const LagValue split = decodeLagValue(v);
        const int lag = split.signedLag;
        const double f = double(split.r);
        // With a second degree of freedom the lag is shown relative to 9.5: lag 0 becomes -1 and
        // lag 19 becomes 1.
        if (in.df2 > 0)
            return QString::asprintf("   VMP %i:  RC = %6.4f  R = %6.4f", n, (lag - 9.5) / 9.5, f);
        return QString::asprintf("   VMP %i:  lag = %i  r = %6.4f", n, lag, f);
    }
    case kMapTypeZ:
        return QStringLiteral("   VMP %1:  z = %2  ").arg(n).arg(dv, 0, 'g', 4) +
               reportPValueText(pOfStatistic(dv, kMapTypeZ, 0, 0));
    default:
        return {};
    }
}

}  // namespace

// Uses the map legend's formatter, so a change there also changes every report line.
QString reportPValueText(double p)
{
    return legendPLine(p);
}

// The default of 0 subjects gives -1; the callers here use the number only when rfxGLM is set.
int rfxDegreesOfFreedom(int nrOfSubjects, bool twoGroups) { return nrOfSubjects - (twoGroups ? 2 : 1); }

QString anatomicalMapText(const MapReportInput& in)
{
    const int dfRfx = rfxDegreesOfFreedom(in.nrOfSubjects, in.rfxTwoGroups);
    const int n = in.mapNumber;
    const double v = in.value;
    QString text = stepOneText(in, dfRfx);
    const bool fMap = in.currentMapType == kMapTypeF || (in.currentMapType == kMapTypeT && in.df1 > 0 && in.df2 > 0);
    if (fMap && in.df1 > 0 && in.df2 > 0) {
        // A random-effects F always has 1 numerator degree of freedom, so 20 subjects in one group
        // give F(1,19) whatever df1 and df2 hold.
        if (in.rfxGLM)
            text = QString::asprintf("   MAP %i:  F(%i,%i) = %6.4f  ", n, 1, dfRfx, v) +
                   reportPValueText(pOfStatistic(in.value, kMapTypeF, 1, dfRfx));
        else
            text = QString::asprintf("   VMP %i:  F(%i,%i) = %6.4f  ", n, in.df1, in.df2, v) +
                   reportPValueText(pOfStatistic(in.value, kMapTypeF, in.df1, in.df2));
        return text;
    }
    // The document's type wins over the map's own: a t map shown while the document is set to
    // percent prints "% =". Types without a case, such as t, r and z, keep the text of
    // stepOneText.
    switch (in.currentMapType) {
    case kMapTypeF:
        return QString::asprintf("   VMP %i:  F = %6.4f", n, v);
    case kMapTypePercent:
    case kMapTypeProbability:
        return QString::asprintf("   VMP %i:  %% = %6.4f", n, v);
    case kMapTypeIcaZ:
        return QString::asprintf("   VMP %i:  z_ica = %6.4f", n, v);
    case kMapTypeThickness:
        return QString::asprintf("   VMP %i:  TH = %6.4f", n, v);
    case kMapTypeBeta:
        return QString::asprintf("   VMP %i:  b = %6.4f", n, v);
    case kMapTypeMeanDiffusivity:
        return QString::asprintf("   VMP %i:  MD = %6.4f", n, v);
    case kMapTypeFractionalAnisotropy:
        return QString::asprintf("   VMP %i:  FA = %6.4f", n, v);
    default:
        return text;
    }
}

QString voiReportText(bool showOverlay, const std::vector<std::uint8_t>& overlay, size_t voxelIndex,
                      const QStringList& voiNames)
{
    // An index past the overlay also gives the empty text, which voxelReportPage takes as the sign
    // for its layout without a VOI block.
    if (!showOverlay || overlay.empty() || voxelIndex >= overlay.size())
        return {};
    const int e = overlay[voxelIndex];
    if (e == 255 || e >= voiNames.size())
        return QStringLiteral("  VOI: -");
    return QStringLiteral("  VOI: ") + voiNames[e];
}

QString voxelReportPage(const QString& voxelText, const QString& mapList, const QString& voiText)
{
    QString maps = mapList;
    // A bare "<" could be read as the start of a tag. Only the form with a space on both sides is
    // replaced, and the spaces go with it: "p < 0.01" becomes "p&lt;0.01".
    maps.replace(QStringLiteral(" < "), QStringLiteral("&lt;"));
    const QString page = voiText.isEmpty()
                             ? QStringLiteral("<html><head></head><body><br><hr><p>%1</p><p>%2</p><h3>%3</h3><hr>")
                             : QStringLiteral("<html><head></head><body><br><hr><p>%1</p><p>%2</p><br><hr><h3>%3</h3><hr>");
    // The three texts go in with one call because it substitutes in a single pass; chained calls
    // would also replace a "%1" contained in an inserted text.
    return page.arg(voxelText, maps, voiText);
}

QString sliceMapText(const SliceMapReportInput& in)
{
    const int dfRfx = rfxDegreesOfFreedom(in.nrOfSubjects, in.rfxTwoGroups);
    const float v = in.value;
    const double dv = v;
    // Unlike in anatomicalMapText, a t map with a positive df2 counts as F even when df1 is 0; it
    // then prints F without a p value.
    const bool fMap = in.mapType == kMapTypeF || (in.mapType == kMapTypeT && in.df2 > 0);
    if (fMap) {
        if (in.df1 > 0 && in.df2 > 0) {
            const int a = in.rfxGLM ? 1 : in.df1, b = in.rfxGLM ? dfRfx : in.df2;
            return QString::asprintf("   MAP:  F(%i,%i) = %6.4f  ", a, b, dv) +
                   reportPValueText(pOfStatistic(v, kMapTypeF, a, b));
        }
        return QString::asprintf("   MAP:  F = %6.4f", dv);
    }
    switch (in.mapType) {
    case kMapTypeT:
        if (in.df2 != 0)
            return {};
        if (in.df1 > 0) {
            const int df = in.rfxGLM ? dfRfx : in.df1;
            return QString::asprintf("   MAP:  t(%i) = %6.4f  ", df, dv) + reportPValueText(pOfStatistic(v, kMapTypeT, df, 0));
        }
        return QString::asprintf("   MAP:  t = %6.4f", dv);
    case kMapTypeR: {
        // Slice correlations are unfolded before both the printing and the p value, whereas
        // stepOneText uses an r value as it stands.
        const float r = storedToR(v);
        if (in.df1 > 0)
            return QString::asprintf("   MAP:  r = %6.4f  ", double(r)) + reportPValueText(pOfStatistic(r, kMapTypeR, in.df1, 0));
        return QString::asprintf("   MAP:  r = %6.4f", double(r));
    }
    case kMapTypeCrossCorrelation: {
        const LagValue split = decodeLagValue(v, kVolumeLagScale, true);
        const int lag = split.signedLag;
        const double f = split.r;
        if (in.df2 > 0)
            return QString::asprintf("   MAP:  RC = %6.4f  R = %6.4f", (lag - 9.5) / 9.5, f);
        return QString::asprintf("   MAP:  lag = %i  r = %6.4f", lag, f);
    }
    case kMapTypePercent:
        return QString::asprintf("   MAP:  %% = %6.4f", dv);
    default:
        return {};
    }
}
