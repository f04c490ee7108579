/*
 * Builds the report as one string, from the heading and statistic type through the voxel count and
 * summary to the voxel table. Statistics and p values are gathered into two arrays first, since
 * both the summary and the table read them. The summary covers only the first map, while the table
 * has a column pair for each map.
 */
#include "roi/voi_report.h"

#include "document/cerebrix_zn_doc.h"
#include "maps/map_type.h"
#include "plots/roi_details_report.h"

#include <cmath>

// Small values switch to exponent form because six decimals would lose them: 0.0005 gives
// 0.000500, but 0.0000003 gives 3.0000e-07 instead of 0.000000. An exact 0 stays in fixed form.
QString voiPValueText(float p)
{
    return p == 0.0f || p > 0.000001f ? QString::asprintf("%8.6f", double(p)) : QString::asprintf("%6.4e", double(p));
}

namespace {

// Beta and probability maps are handled first; for the latter, df1 holds the number of subjects.
// Other types use the shared statistic line, and when that is empty, the bare type number and df1.
QString typeLine(const RoiReportMapInfo& m)
{
    const QString head = QStringLiteral("TypeOfStatistic:       ");
    if (m.mapType == kMapTypeBeta)
        return head + QStringLiteral("beta (no p values)\n\n");
    if (m.mapType == kMapTypeProbability)
        return head + QStringLiteral("ProbMap (%1 subjects\n\n").arg(m.df1);
    const QString line = statisticTypeLine(m);
    return line.isEmpty() ? head + QStringLiteral("ID-%1, df-%2\n\n").arg(m.mapType).arg(m.df1) : line;
}

}  // namespace

QString voiDetailsReport(const VoiList& list, int voi, const QString& name, CerebrixZnDoc& doc)
{
    RoiReportMapInfo info;
    info.hasMap = doc.vmpNrOfMaps > 0 && !doc.VMPs.empty();
    info.mapType = doc.currentMapType;
    info.df1 = doc.currentDF1;
    info.df2 = doc.currentDF2;
    info.isRFX = doc.rfxMaps != 0;
    info.rfxNrOfSubjects = doc.glmNrOfSubjects;
    // The smaller of the stated count and the stored maps, so that no index passes the end of
    // VMPs. With 0 the arrays below are empty and only coordinates are listed.
    const int maps = info.hasMap ? std::min<int>(doc.vmpNrOfMaps, int(doc.VMPs.size())) : 0;

    QString out = QStringLiteral("\n        DETAILS FOR VOI \"%1\"\n\n").arg(name);
    if (info.hasMap) {
        out += info.isRFX ? QStringLiteral("RandomEffectsAnalysis: Yes\n\n") : QStringLiteral("RandomEffectsAnalysis: No\n\n");
        out += typeLine(info);
    } else {
        out += QStringLiteral("NoStatisticAvailable\n\n");
    }
    const std::vector<VoiVoxel> voxels = voiInternalVoxels(list, voi, doc.acPoint, doc.RadiologicalConvention);
    const int n = int(voxels.size());
    out += QString::asprintf("NrOfVoxels:            %i\n\n", n);
    if (n == 0)
        return out;
    // Statistic and p value per voxel and map; outside the maps' box both 0.
    std::vector<float> stat(std::size_t(n) * std::size_t(maps), 0.0f), p(stat.size(), 0.0f);
    // Values lie voxel by voxel with the maps side by side: with 3 maps, voxel 2 and map 1 are at
    // 2 * 3 + 1 = 7. A failed lookup keeps the preset zeros.
    for (int i = 0; i < n; ++i)
        for (int m = 0; m < maps; ++m) {
            float s = 0.0f, q = 0.0f;
            if (doc.getStatAndPValueVMP(voxels[std::size_t(i)].x, voxels[std::size_t(i)].y, voxels[std::size_t(i)].z, m,
                                        s, q))
                stat[std::size_t(i) * maps + m] = s, p[std::size_t(i) * maps + m] = q;
        }
    if (maps > 0) {
        // Reading stat[0] relies on the early return for a VOI without voxels.
        float lo = stat[0], hi = stat[0], sumS = 0.0f, sumP = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float s = stat[std::size_t(i) * maps];
            // Extremes are chosen by magnitude but keep their sign: -5.2, 1.1 and 3.0 give a
            // minimum of 1.1 and a maximum of -5.2. A voxel outside the maps' box enters as 0, so
            // it pulls the minimum to 0 and still counts in the averages.
            if (std::fabs(s) < std::fabs(lo))
                lo = s;
            if (std::fabs(s) > std::fabs(hi))
                hi = s;
            sumS += s;
            sumP += p[std::size_t(i) * maps];
        }
        if (maps > 1)
            out += QStringLiteral("Summary statistics for VMP 1:\n\n");
        out += QString::asprintf("AbsStatMinValue:       %f\n", double(lo));
        out += QString::asprintf("AbsStatMaxValue:       %f\n\n", double(hi));
        out += QString::asprintf("AvgStatValue:          %f\n", double(sumS / float(n)));
        out += QStringLiteral("AvgPValue:             ") + voiPValueText(sumP / float(n)) + QStringLiteral("\n\n");
        out += QString::asprintf("StatWeightedMass:      %f\n", double(sumS));
        out += QStringLiteral("PWeightedMass:         ") + voiPValueText(sumP) + QStringLiteral("\n\n");
    }
    out += QStringLiteral("ListOfVOIVoxels:\n\n");
    if (maps == 0) {
        out += QStringLiteral(" x   y   z\n-----------\n");
    } else if (maps == 1) {
        out += QStringLiteral(" x   y   z     StatValue     p\n------------------------------------------\n");
    } else {
        out += QStringLiteral(" x   y   z     StatValue 1   p");
        // Further maps are numbered from 2 here, matching the data loop below, which starts at
        // index 1 because the first map is printed together with the coordinates.
        for (int k = 2; k <= maps; ++k)
            out += QStringLiteral("         StatValue %1   p").arg(k);
        out += QStringLiteral("\n------------------------------------------");
        for (int k = 2; k <= maps; ++k)
            out += QStringLiteral("---------------------");
        out += QStringLiteral("\n");
    }
    for (int i = 0; i < n; ++i) {
        const VoiVoxel& v = voxels[std::size_t(i)];
        if (maps == 0) {
            // The columns headed x, y and z take the internal z, x and y: internal voxel (100,
            // 120, 90) is printed as 90 100 120.
            out += QString::asprintf("%3i %3i %3i\n", v.z, v.x, v.y);
            continue;
        }
        const std::size_t at = std::size_t(i) * maps;
        out += QString::asprintf("%3i %3i %3i    %9.6f  ", v.z, v.x, v.y, double(stat[at])) + voiPValueText(p[at]);
        for (int m = 1; m < maps; ++m)
            out += QString::asprintf("   %9.6f  ", double(stat[at + m])) + voiPValueText(p[at + m]);
        out += QStringLiteral("\n");
    }
    return out;
}
