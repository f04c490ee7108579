/*
 * Builds the text report on a plotted region from the window's data and two lookup callbacks.
 * roiDetailsReport() first gathers the locations, then reads the map values of each one, sums up
 * the accepted readings and finally prints the rows. Locations and readings are parallel vectors,
 * so row i uses entry i of both. Functional and anatomical documents differ in where the locations
 * come from, which lookup is called and how the rows are laid out.
 */
#include "plots/roi_details_report.h"

#include "maps/map_type.h"
#include "plots/time_course_plot_data.h"

#include <cmath>

// Six decimals would leave almost no digits of very small values: 0.0000005 prints as 5.0000e-07,
// while 0.05 prints as 0.050000.
QString pValueText(float p)
{
    return p <= 0.000001f ? QString::asprintf("%6.4e", double(p)) : QString::asprintf("%8.6f", double(p));
}

QString statisticTypeLine(const RoiReportMapInfo& m)
{
    const QString head = QStringLiteral("TypeOfStatistic:       ");
    const int d1 = m.df1;
    const int d2 = m.df2;
    switch (m.mapType) {
    case kMapTypeT:
        // The order of the tests matters. Two positive degrees of freedom print as F even for a t
        // map; the t forms need df2 to be 0, and what remains gives an empty line.
        if (d1 >= 1 && d2 >= 1)
            return head + QString::asprintf("F(%i,%i)\n\n", d1, d2);
        if (d2 == 0 && d1 < 1)
            return head + "t\n\n";
        // A random-effects map takes its degrees of freedom from the subjects: 12 subjects print
        // t(11), whatever df1 holds.
        if (d2 == 0)
            return head + QString::asprintf("t(%i)\n\n", m.isRFX ? m.rfxNrOfSubjects - 1 : d1);
        return QString();
    case kMapTypeR:
        return d1 < 1 ? head + "r\n\n" : head + QString::asprintf("r(%i)\n\n", d1);
    case kMapTypeCrossCorrelation:
        return d2 < 1 ? head + "LAG\n\n" : head + "RC\n\n";
    case kMapTypeF:
        if (d1 >= 1 && d2 >= 1)
            return head + QString::asprintf("F(%i,%i)\n\n", d1, d2);
        return head + "F\n\n";
    default:
        return QString();
    }
}

namespace {

// For functional data c is the 1-based slice. curve is the 1-based number printed in the subROI
// column.
struct Location {
    int a = 0;   // functional: x, y, slice; anatomical: x, y, z of the record
    int b = 0;
    int c = 0;
    int curve = 1;
};

// One statistic per map of a location; rejected lookups read 0 and stay out of the sums.
struct Reading {
    std::vector<float> stat;
    std::vector<float> p;
    // Follows the first map only, because the summary covers that map alone.
    bool accepted = false;
};

// Running totals over the accepted locations. statMin and statMax are ordered by magnitude but
// keep their sign: -5, 2, 3 gives a minimum of 2 and a maximum of -5.
struct Summary {
    bool any = false;
    float statMin = 0.0f;
    float statMax = 0.0f;
    double S = 0.0;
    double P = 0.0;
    int count = 0;
};

void addToSummary(Summary& s, float stat, float p)
{
    // The first value must seed both extremes; starting from 0 would leave the minimum at 0, as no
    // magnitude is smaller.
    if (!s.any) {
        s.any = true;
        s.statMin = stat;
        s.statMax = stat;
    } else {
        if (std::fabs(stat) < std::fabs(s.statMin))
            s.statMin = stat;
        if (std::fabs(stat) > std::fabs(s.statMax))
            s.statMax = stat;
    }
    s.S += stat;
    s.P += p;
    ++s.count;
}

// Returns the locations and sets n to the voxel count for the report. For functional data n is the
// stored count and caps the list, which may still be shorter; for anatomical data n is the sum of
// the region sizes and equals the list's length.
std::vector<Location> locationsOf(const RoiDetailsInput& in, int& n)
{
    const TimeCoursePlotData& d = *in.plot;
    std::vector<Location> out;
    n = 0;
    if (!in.anatomical) {
        n = std::max(0, d.voxelCounts[0]);
        const int slice = d.regionIndices[0];
        // Takes the shorter list, so an x without its y is never read.
        const size_t listed = std::min(d.roiPixelsX.size(), d.roiPixelsY.size());
        if (listed > 0) {
            for (size_t i = 0; i < listed && static_cast<int>(i) < n; ++i)
                out.push_back({d.roiPixelsX[i], d.roiPixelsY[i], slice, 1});
        } else {
            // A rectangle region: its pixels (the rectangle is 1-based).
            for (int y = d.regionY1[0]; y <= d.regionY2[0]; ++y)
                for (int x = d.regionX1[0]; x <= d.regionX2[0] && static_cast<int>(out.size()) < n; ++x)
                    out.push_back({x - 1, y - 1, slice, 1});
        }
        return out;
    }
    if (in.regions == nullptr)
        return out;
    const int regionCount = static_cast<int>(in.regions->size());
    for (int c = 0; c < std::min(d.nrOfCurves, kMaxTimeCourseCurves); ++c) {
        const int r = d.regionIndices[c];
        // A curve without a valid region is skipped but keeps its number: if only curves 0 and 2
        // have regions, the rows show subROI 1 and 3.
        if (r < 0 || r >= regionCount)
            continue;
        for (const ClusterVoxel& v : (*in.regions)[r])
            out.push_back({v.x, v.y, v.z, c + 1});
        n += static_cast<int>((*in.regions)[r].size());
    }
    return out;
}

// Both vectors get one entry per map up front, so the row printing can index them even when there
// is no map or a lookup fails.
Reading readLocation(const RoiDetailsInput& in, const Location& l, int maps)
{
    Reading r;
    r.stat.assign(maps, 0.0f);
    r.p.assign(maps, 0.0f);
    if (!in.map.hasMap)
        return r;
    r.accepted = true;
    for (int m = 0; m < maps; ++m) {
        float stat = 0.0f;
        float p = 0.0f;
        int ok = 0;
        if (!in.anatomical && in.fmr)
            ok = in.fmr(l.a, l.b, l.c - 1, stat, p);   // the window keeps slices 1-based
        else if (in.anatomical && in.vmp)
            ok = in.vmp(l.a, l.b, l.c, m, stat, p);
        // A failed lookup keeps the zeros and drops whatever the callback wrote. Failing on map 0
        // excludes the location from the summary, yet the later maps are still read for its row.
        if (ok == 0) {
            if (m == 0)
                r.accepted = false;
            continue;
        }
        r.stat[m] = stat;
        r.p[m] = p;
    }
    return r;
}

void appendSummary(QString& out, const Summary& s, const RoiDetailsInput& in)
{
    if (in.anatomical && in.map.nrOfVolumeMaps > 1)
        out += "Summary statistics for VMP 1:\n\n";
    // Avoids dividing by zero when no location was accepted; the averages then print as 0. For the
    // values 2 and 4 the average is 3 and the weighted mass 6.
    const double k = s.count > 0 ? s.count : 1;
    out += QString::asprintf("StatMinValue:          %f\n", double(s.statMin));
    out += QString::asprintf("StatMaxValue:          %f\n\n", double(s.statMax));
    out += QString::asprintf("AvgStatValue:          %f\n", s.S / k);
    out += "AvgPValue:             " + pValueText(static_cast<float>(s.P / k)) + "\n\n";
    out += QString::asprintf("StatWeightedMass:      %f\n", s.S);
    out += "PWeightedMass:         " + pValueText(static_cast<float>(s.P)) + "\n\n";
}

}  // namespace

QString roiDetailsReport(const RoiDetailsInput& in)
{
    if (in.plot == nullptr || in.plot->sourceKind == kTimeCourseSourceMTC)
        return QString();
    QString out = QStringLiteral("\n                ROI DETAILS\n\n");
    if (!in.map.hasMap) {
        out += "NoStatisticAvailable\n\n";
    } else {
        out += in.map.isRFX ? "RandomEffectsAnalysis: Yes\n\n" : "RandomEffectsAnalysis: No\n\n";
        out += statisticTypeLine(in.map);
    }
    int n = 0;
    const std::vector<Location> locations = locationsOf(in, n);
    out += QString::asprintf("NrOfVoxels:            %i\n\n", n);
    // An empty region ends the report after its count, without summary or table.
    if (n == 0)
        return out;
    // At least one map, because stat[0] and p[0] are read for every location, even without a map.
    const int maps = in.anatomical ? std::max(1, in.map.nrOfVolumeMaps) : 1;
    std::vector<Reading> readings;
    readings.reserve(locations.size());
    Summary summary;
    for (const Location& l : locations) {
        readings.push_back(readLocation(in, l, maps));
        if (readings.back().accepted)
            addToSummary(summary, readings.back().stat[0], readings.back().p[0]);
    }
    if (in.map.hasMap)
        appendSummary(out, summary, in);
    if (!in.anatomical) {
        out += "ListOfROIPixels:\n\n";
        out += "  x   y  slice subROI   StatValue     p\n";
        out += "----------------------------------------------\n";
        for (size_t i = 0; i < locations.size(); ++i) {
            const Location& l = locations[i];
            out += QString::asprintf("%3i %3i   %2i     %2i    %9.6f  ", l.a, l.b, l.c, 1, double(readings[i].stat[0]));
            out += pValueText(readings[i].p[0]) + "\n";
        }
        return out;
    }
    out += "ListOfVOIVoxels:\n\n";
    if (maps == 1) {
        out += " x   y   z   subROI   StatValue     p\n";
        out += "----------------------------------------------\n";
    } else {
        out += " x   y   z   subROI   StatValue 1   p";
        for (int k = 2; k <= maps; ++k)
            out += QStringLiteral("         StatValue %1   p").arg(k);
        out += "\n----------------------------------------------";
        for (int k = 2; k <= maps; ++k)
            out += "---------------------";
        out += "\n";
    }
    for (size_t i = 0; i < locations.size(); ++i) {
        const Location& l = locations[i];
        // The record's z is printed first: a voxel with x 1, y 2, z 3 gives the row 3 1 2.
        out += QString::asprintf("%3i %3i %3i    %2i    %9.6f  ", l.c, l.a, l.b, l.curve, double(readings[i].stat[0]));
        out += pValueText(readings[i].p[0]);
        for (int m = 1; m < maps; ++m)
            out += QString::asprintf("   %9.6f  ", double(readings[i].stat[m])) + pValueText(readings[i].p[m]);
        out += "\n";
    }
    return out;
}
