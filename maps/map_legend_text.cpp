/*
 * Formats the single lines of a map legend from the numbers passed in, without any state.
 */
#include "maps/map_legend_text.h"

#include "maps/map_type.h"

// Degrees of freedom appear only when positive, and F needs both: 3 and 0 give "F". Other map
// types give an empty string.
QString legendStatisticLabel(int type, int df1, int df2)
{
    switch (type) {
    case kMapTypeT:
        return df1 > 0 ? QString::asprintf("t(%i)", df1) : QStringLiteral("t");
    case kMapTypeR:
        return df1 > 0 ? QString::asprintf("r(%i)", df1) : QStringLiteral("r");
    case kMapTypeF:
        return df1 > 0 && df2 > 0 ? QString::asprintf("F(%i,%i)", df1, df2) : QStringLiteral("F");
    default:
        return QString();
    }
}

QString legendPLine(double p)
{
    // Six decimals would hide small values, so 0.05 gives "p < 0.050000" but 2.5e-8 gives "p <
    // 2.5000e-08".
    return p > 1e-6 ? QString::asprintf("p < %8.6f", p) : QString::asprintf("p < %6.4e", p);
}

QString legendBonferroniLine(double boundedP)
{
    return QString::asprintf("p(Bonf) < %4.3f", boundedP);
}

QString legendFdrLine(double q)
{
    return QString::asprintf("q(FDR) < %4.3f", q);
}
