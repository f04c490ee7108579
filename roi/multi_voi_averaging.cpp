/*
 * Averages the events of one AVG file for each selected VOI and puts all curves into a single
 * plot, grouped by VOI. The run function reads and averages per VOI, keeps the results alive and
 * lends them to the build function, which only arranges finished averagings. The first averaging
 * sets the number of curves, the number of points and the axis labels for the whole plot. The plot
 * is assembled in a local and moved out at the end, so a failure leaves the caller's plot as it
 * was.
 */
#include "roi/multi_voi_averaging.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <algorithm>
#include <memory>

namespace {

// The product is formed in 64 bits, since this text is needed just when the count is too large.
QString curveCountRefusal(int vois, int curves)
{
    return QStringLiteral("ERROR: %1 VOIs with %2 curves each would make %3 curves; a plot holds at most %4.")
        .arg(vois)
        .arg(curves)
        .arg(qint64(vois) * curves)
        .arg(kMaxPlotCurves);
}

// Files up to version 2 count in scans whatever their resolution says. In later ones -1 stands for
// scans, -2 for seconds, and any other number is given in milliseconds: 500 makes "Time (500
// msec)".
QString xAxisLabel(const AVGDefinition& def)
{
    if (def.fileVersion <= 2 || def.resolutionOfDataPoints == -1)
        return QStringLiteral("Time (scans)");
    if (def.resolutionOfDataPoints == -2)
        return QStringLiteral("Time (sec)");
    return QStringLiteral("Time (%1 msec)").arg(def.resolutionOfDataPoints);
}

// Spaces the ticks by the length of the first interval, so that a tick falls on its end. Without
// such an interval a quarter of the points is used, and for lengths up to 3 a fifth: 40 points
// give 10 for length 0, 8 for length 2 and 6 for length 6.
int xAxisTicks(const Plot2DData& plot)
{
    const int preLength = plot.segmentIntervals[0].segIntervalEnd[0];
    const int points = plot.NrOfCurveDataPoints[0];
    if (preLength == 0)
        return plot.NrOfCurves >= 1 ? points / 4 : 4;
    if (preLength <= 3)
        return points / 5;
    return preLength;
}

}  // namespace

// averagings[k] must belong to vois[k]. On false `why` holds the message for the user and `plot`
// is unchanged.
bool buildMultiVoiAveragingPlot(const std::vector<const EventRelatedAveraging*>& averagings,
                                const std::vector<int>& vois, const VoiList& list, Plot2DData& plot, QString& why)
{
    // Later entries are dereferenced in the loop, so the caller must pass no null among them.
    if (averagings.empty() || averagings.size() != vois.size() || !averagings.front()) {
        why = QStringLiteral("ERROR: No VOI was averaged.");
        return false;
    }
    const EventRelatedAveraging& first = *averagings.front();
    const int curves = int(first.definition.curves.size());
    const int n = int(averagings.size());
    if (curves < 1 || first.curveValues.empty()) {
        why = QStringLiteral("ERROR: The averaging holds no curves.");
        return false;
    }
    // Checked before anything is stored, because the plot's per-curve arrays are indexed up to n *
    // curves - 1.
    if (qint64(n) * curves > kMaxPlotCurves) {
        why = curveCountRefusal(n, curves);
        return false;
    }
    const int points = first.definition.curves.front().nrOfTimePoints;
    const int total = n * curves;

    Plot2DData out;
    out.plotWindowTitle = QStringLiteral("Multi-VOI Event-Related Averaging Plot");
    out.NrOfCurves = total;
    out.totalNrOfDataPoints = total * points;
    out.curveValues.assign(size_t(total), {});
    out.curveErrors.assign(size_t(total), {});
    for (int g = 0; g < total; ++g)
        out.NrOfCurveDataPoints[g] = points;
    out.overPlotMode = true;
    out.horizontalPlotMode = false;
    out.showSegmentationInfos = true;
    out.segmentationInfosAvailable = true;
    // Comes before the loop, so that the names, colours and flags set there are the ones that
    // stay.
    out.initCurves();

    // Counts on across VOIs, so g = k * curves + c: with 3 curves each, the second curve of the
    // third VOI is number 7.
    int g = 0;
    for (int k = 0; k < n; ++k) {
        const EventRelatedAveraging& avg = *averagings[size_t(k)];
        const int voi = vois[size_t(k)];
        const int colour = VoiList::colourEntry(voi);
        // All curves of a VOI take their intervals from its first curve.
        const AVGCurve* firstCurve = avg.definition.curves.empty() ? nullptr : &avg.definition.curves.front();
        for (int c = 0; c < curves; ++c, ++g) {
            // A VOI with fewer curves than the first one still fills its group: the missing curves
            // get zeros and a name that ends after the colon.
            const AVGCurve* curve =
                c < int(avg.definition.curves.size()) ? &avg.definition.curves[size_t(c)] : nullptr;
            out.curveNames[g] = list.voiNames.value(voi) + QStringLiteral(": ") + (curve ? curve->curveName : QString());
            // Each curve's values as the averaging gives them; the count stays the first curve's.
            std::vector<float> values = c < int(avg.curveValues.size()) ? avg.curveValues[size_t(c)] : std::vector<float>();
            std::vector<float> errors = c < int(avg.curveErrors.size()) ? avg.curveErrors[size_t(c)] : std::vector<float>();
            // Values and errors get one common length, at least the plot's point count, so both
            // can be read at the same index. With 20 points, 15 values are padded with zeros to
            // 20, while 24 stay 24 and the errors are brought to 24.
            const size_t room = std::max<size_t>(size_t(std::max(points, 0)), values.size());
            values.resize(room, 0.0f);
            errors.resize(room, 0.0f);
            out.curveValues[size_t(g)] = std::move(values);
            out.curveErrors[size_t(g)] = std::move(errors);
            // The line colour tells the VOIs apart and is shared by a VOI's curves; the curve's
            // own colour from the AVG file goes to its symbol, which starts hidden.
            out.TimeCourseColorR[g] = list.overlayColorsR[size_t(colour)];
            out.TimeCourseColorG[g] = list.overlayColorsG[size_t(colour)];
            out.TimeCourseColorB[g] = list.overlayColorsB[size_t(colour)];
            if (curve) {
                out.StdDevErrColorR[g] = curve->stdErrColor[0];
                out.StdDevErrColorG[g] = curve->stdErrColor[1];
                out.StdDevErrColorB[g] = curve->stdErrColor[2];
                out.m_SymbolColorR[g] = curve->timeCourseColor1[0];
                out.m_SymbolColorG[g] = curve->timeCourseColor1[1];
                out.m_SymbolColorB[g] = curve->timeCourseColor1[2];
            }
            out.ShowCurveSymbol[size_t(g)] = 0;
            out.ShowErrorBars[size_t(g)] = 0;
            SegmentIntervals& seg = out.segmentIntervals[size_t(g)];
            seg.NrOfSegIntervals = 3;
            for (size_t i = 0; i < 3; ++i) {
                seg.segIntervalStart[i] = firstCurve ? firstCurve->intervalStart[i] : 0;
                seg.segIntervalEnd[i] = firstCurve ? firstCurve->intervalLength[i] : 0;   // a length
                seg.segIntervalColorR[i] = firstCurve ? firstCurve->intervalColor[i][0] : 0;
                seg.segIntervalColorG[i] = firstCurve ? firstCurve->intervalColor[i][1] : 0;
                seg.segIntervalColorB[i] = firstCurve ? firstCurve->intervalColor[i][2] : 0;
            }
        }
    }
    out.xAxisLabel = xAxisLabel(first.definition);
    out.yAxisLabel = first.definition.baselineMode > 0 ? QStringLiteral("fMRI response (% BOLD signal)")
                                                       : QStringLiteral("fMRI response (arbitrary units)");
    out.showXAxisLabel = true;
    out.showYAxisLabel = true;
    // Must follow the loop, since it reads the interval and point count of curve 0 from the
    // finished plot.
    out.xAxisSepSteps = xAxisTicks(out);
    plot = std::move(out);
    return true;
}

// An empty selection is reported by its status alone, without a message. One VOI that cannot be
// read or averaged ends the whole run, and no partial plot is made.
MultiVoiAveragingStatus runMultiVoiAveraging(CerebrixZnDoc& doc, const QString& avgFile, const std::vector<int>& vois,
                                             const VoiList& list, Plot2DData& plot)
{
    if (vois.empty())
        return MultiVoiAveragingStatus::NothingSelected;
    if (!tryOpen(avgFile)) {
        showWarningMessageBox(QStringLiteral("ERROR: Can not open AVG file \"%1\".").arg(avgFile));
        return MultiVoiAveragingStatus::Failed;
    }
    std::vector<std::unique_ptr<EventRelatedAveraging>> averagings;
    for (const int voi : vois) {
        auto avg = std::make_unique<EventRelatedAveraging>();
        // Document, file name and VOI index are all set before the file is read and the events are
        // averaged.
        avg->document = &doc;
        avg->avgFileName = avgFile;
        avg->voiIndex = voi;
        if (!avg->readAVGFile())
            return MultiVoiAveragingStatus::Failed;
        // Every VOI reads the same file: the count is known before any averaging.
        const int curves = int(avg->definition.curves.size());
        if (averagings.empty() && qint64(vois.size()) * curves > kMaxPlotCurves) {
            showWarningMessageBox(curveCountRefusal(int(vois.size()), curves));
            return MultiVoiAveragingStatus::Failed;
        }
        if (!avg->averageEvents())
            return MultiVoiAveragingStatus::Failed;
        averagings.push_back(std::move(avg));
    }
    // Borrowed pointers: `averagings` keeps ownership and outlives the build call.
    std::vector<const EventRelatedAveraging*> views;
    for (const auto& a : averagings)
        views.push_back(a.get());
    QString why;
    if (!buildMultiVoiAveragingPlot(views, vois, list, plot, why)) {
        showWarningMessageBox(why);
        return MultiVoiAveragingStatus::Failed;
    }
    return MultiVoiAveragingStatus::Plotted;
}
