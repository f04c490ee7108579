/*
 * Builds the texts that a plot window saves and completes the file names for them. The RTC text
 * takes its values from the curve store, for all curves within the given time range, while the
 * plain text takes the values the last drawing left in plottedValues. The latter is therefore
 * empty until a curve has been drawn.
 */
#include "plots/time_course_export.h"

#include "foundation/path_helpers.h"
#include "plots/time_course_plot_data.h"

#include <algorithm>

QString timeCourseNumber(float value)
{
    // Six significant digits: 1012.5 stays 1012.5, while 1234567 becomes 1.23457e+06.
    return QString::number(double(value), 'g', 6);
}

QString withExtension(const QString& name, const QString& extension)
{
    if (getExtension(name) == extension.toLower())
        return name;
    // Another extension is kept and not replaced: run.avg with RTC becomes run.avg.rtc.
    return name + QLatin1Char('.') + extension.toLower();
}

namespace {

QString pad3(int v) { return QString::asprintf("%3i", v); }

// The four box values change meaning with the source kind; for clusters the second X value holds
// Talairach Z. Other kinds get no region lines.
void appendRegionLines(QString& out, const TimeCoursePlotData& d, int c)
{
    const QString x1 = pad3(d.regionX1[c]);
    const QString y1 = pad3(d.regionY1[c]);
    const QString x2 = pad3(d.regionX2[c]);
    const QString y2 = pad3(d.regionY2[c]);
    const QString region = QString::number(d.regionIndices[c]);
    const QString count = QString::number(d.voxelCounts[c]);
    switch (d.sourceKind) {
    case 1:
        out += "FromSlice:    " + region + "\nNrOfPixels:   " + count + "\n";
        out += "X1: " + x1 + "   Y1: " + y1 + "\nX2: " + x2 + "   Y2: " + y2 + "\n";
        break;
    case 2:
        out += "FromCluster:  " + region + "\nNrOfVoxels:   " + count + "\n";
        out += "TalX: " + x1 + "   TalY: " + y1 + "\nTalZ: " + x2 + "   NotUsed: " + y2 + "\n";
        break;
    case 3:
        out += "FromPatch:    " + region + "\nNrOfVertices: " + count + "\n";
        out += "NotUsed: " + x1 + "   NotUsed: " + y1 + "\nNotUsed: " + x2 + "   NotUsed: " + y2 + "\n";
        break;
    default:
        break;
    }
}

}  // namespace

QByteArray timeCourseRTCText(const TimeCoursePlotData& d, int firstTime, int lastTime)
{
    const int n = d.nrOfTimePoints;
    const int F = std::max(firstTime - 1, 0);
    const int La = std::min(lastTime - 1, n - 1);
    // The range is cut to the run: for 120 time points, 101 to 150 gives F = 100, La = 119 and M =
    // 20. M must equal the number of lines the loop below writes for each curve, and an empty
    // range gives 0 for both.
    const int M = std::max(0, La - F + 1);
    const int curves = std::min(d.nrOfCurves, kMaxTimeCourseCurves);
    QString out;
    out += "\nNrOfRTCs:   " + QString::number(curves) + "\n";
    out += "NrOfValues: " + QString::number(M) + "\n\n";
    for (int c = 0; c < curves; ++c) {
        const QString source = c < d.sourceFileNames.size() ? d.sourceFileNames[c] : QString();
        out += "FromFile:   " + getFileNameFromFullFileName(source) + "\n";
        appendRegionLines(out, d, c);
        for (int t = F; t <= La; ++t)
            out += timeCourseNumber(d.getTCValue(c, t)) + "\n";
        out += "\n";
    }
    return out.toLatin1();
}

QByteArray timeCourseTXTText(const TimeCoursePlotData& d, bool percentMode, int minValue, int maxValue)
{
    QString out;
    const int n = std::min(d.nrOfPlottedValues, static_cast<int>(d.plottedValues.size()));
    const float range = static_cast<float>(maxValue - minValue);
    for (int i = 0; i < n; ++i) {
        float v = d.plottedValues[i];
        // Maps the value range linearly onto the percent range: with 1000 to 1100 and -2 to 3
        // percent, 1040 becomes 0.4 * 5 - 2 = 0. An empty value range would divide by zero, so the
        // values are then written unchanged.
        if (percentMode && range != 0.0f)
            v = (v - minValue) / range * (d.pscUpperPercent - d.pscLowerPercent) + d.pscLowerPercent;
        out += timeCourseNumber(v) + "\n";
    }
    return out.toLatin1();
}
