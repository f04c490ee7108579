/*
 * Keeps the curves of a plot window and the data that describe them. All values lie in one vector,
 * curve after curve, so the curve count, the number of time points and the vector's size must
 * change together; sizeCurves() and addRegionCurve() build the new store first and swap it in only
 * on success. The remaining functions look up curves, set colours, copy a protocol or keep region
 * and patch indices in step with removals.
 */
#include "plots/time_course_plot_data.h"

#include <algorithm>
#include <new>

TimeCoursePlotData::TimeCoursePlotData()
{
    // Index 0 can be a real patch or region, so -1 marks none.
    funcPatchIndices.fill(-1);
    regionIndices.fill(-1);
    curveRed.fill(255);
    curveGreen.fill(255);
    curveBlue.fill(255);
}

// On failure the old store and both counts stay as they were. Zero time points are allowed and
// give an empty store.
bool TimeCoursePlotData::sizeCurves(int curves, int timePoints)
{
    if (curves < 1 || curves > kMaxTimeCourseCurves || timePoints < 0)
        return false;
    try {
        std::vector<float> store(static_cast<size_t>(curves) * static_cast<size_t>(timePoints), 0.0f);
        timeCourses.swap(store);
    } catch (const std::bad_alloc&) {
        return false;
    }
    nrOfCurves = curves;
    nrOfTimePoints = timePoints;
    return true;
}

void TimeCoursePlotData::setTCValue(int curve, int timePoint, float value)
{
    // The time point needs its own test: with 120 points, point 120 of curve 0 would otherwise
    // land on point 0 of curve 1. Curves that are too high are caught by the size test below.
    if (curve < 0 || timePoint < 0 || timePoint >= nrOfTimePoints)
        return;
    const size_t i = static_cast<size_t>(curve) * nrOfTimePoints + timePoint;
    if (i < timeCourses.size())
        timeCourses[i] = value;
}

float TimeCoursePlotData::getTCValue(int curve, int timePoint) const
{
    if (curve < 0 || timePoint < 0 || timePoint >= nrOfTimePoints)
        return 0.0f;
    const size_t i = static_cast<size_t>(curve) * nrOfTimePoints + timePoint;
    return i < timeCourses.size() ? timeCourses[i] : 0.0f;
}

void TimeCoursePlotData::setPlotROIColor(int scheme)
{
    for (int k = 0; k < 10; ++k) {
        // Each curve is 20 steps darker than the one before, from 255 down to 75. Curves after the
        // tenth keep the colour they had.
        const auto v = static_cast<std::uint8_t>(255 - 20 * k);
        std::uint8_t r = 0, g = 0, b = 0;
        switch (scheme) {
        case 0: g = v; break;
        case 1: b = v; break;
        case 2: r = v; break;
        case 3: g = v; b = v; break;
        case 4: r = v; b = v; break;
        case 5: r = v; g = v; break;
        default: r = v; g = v; b = v; break;
        }
        curveRed[k] = r;
        curveGreen[k] = g;
        curveBlue[k] = b;
    }
}

int TimeCoursePlotData::curveForNumber(int number) const
{
    return std::clamp(number - 1, 0, std::max(0, nrOfCurves - 1));
}

// The new curve gets index c: 0 when refilling, otherwise the next free one. Refilling leaves the
// window with this one curve, whatever it held before, and is the only way to change the length of
// a window that already has time points.
bool TimeCoursePlotData::addRegionCurve(const TimeCourseRegionCurve& curve, bool refillSingle, QString& why)
{
    const int n = static_cast<int>(curve.values.size());
    int c = nrOfCurves;
    if (refillSingle) {
        c = 0;
    } else if (n != nrOfTimePoints) {
        why = QStringLiteral("ERROR: RTCs have different number of time points!");
        return false;
    } else if (nrOfCurves >= kMaxTimeCourseCurves) {
        why = QStringLiteral("ERROR: A time-course window holds at most %1 time courses.").arg(kMaxTimeCourseCurves);
        return false;
    }
    std::vector<float> store;
    try {
        if (c == 0)
            store = curve.values;
        else {
            store = timeCourses;
            // Makes the existing part exactly c curves long, so that the new values start at c * n
            // as the index formula expects.
            store.resize(static_cast<size_t>(c) * n);
            store.insert(store.end(), curve.values.begin(), curve.values.end());
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory!");
        return false;
    }
    timeCourses.swap(store);
    nrOfTimePoints = n;
    nrOfCurves = c + 1;
    voxelCounts[c] = curve.voxelCount;
    regionIndices[c] = curve.regionIndex;
    funcPatchIndices[c] = curve.funcPatchIndex;
    regionX1[c] = curve.x1;
    regionX2[c] = curve.x2;
    regionY1[c] = curve.y1;
    regionY2[c] = curve.y2;
    if (c == 0)
        sourceFileNames.clear();
    // Keeps the names aligned with the curves: surplus ones are cut and missing ones filled with
    // empty strings. With c = 2 and one name held, one blank is added and the new name gets index
    // 2.
    while (sourceFileNames.size() > c)
        sourceFileNames.removeLast();
    while (sourceFileNames.size() < c)
        sourceFileNames.append(QString());
    sourceFileNames.append(curve.sourceFile);
    voxelCountText = QString::number(curve.voxelCount);
    regionNumberText = QString::number(curve.regionIndex + 1);
    rescaleRequested = true;
    return true;
}

TimeCourseRegionRecord TimeCoursePlotData::regionRecord(int currentTC, bool averageRegions) const
{
    TimeCourseRegionRecord r;
    for (int c = 0; c < std::min(nrOfCurves, kMaxTimeCourseCurves); ++c)
        r.regions.push_back({regionIndices[c], regionX1[c], regionX2[c], regionY1[c], regionY2[c]});
    r.currentRegion = currentTC;
    r.averageRegions = averageRegions;
    r.pixelColumns = roiPixelsX;
    r.pixelRows = roiPixelsY;
    return r;
}

void TimeCoursePlotData::copyProtocol(const ProtocolState& protocol, float tr, const QString& fileName)
{
    conditions = protocol.conditions;
    nrOfConditions = static_cast<int>(conditions.size());
    TimeCourseThick = protocol.timeCourseThick;
    TimeCourseColor = protocol.timeCourseColor;
    ReferenceFuncThick = protocol.referenceFuncThick;
    ReferenceFuncColor = protocol.referenceFuncColor;
    BackgroundColor = protocol.backgroundColor;
    TextColor = protocol.textColor;
    protocolFileName = fileName;
    // Fractions of a millisecond are cut off.
    protocolTR = static_cast<int>(tr);
    ResolutionOfTime = protocol.resolutionOfTime;
}

// Removing 2 turns 4 into 3, while 2 itself and -1 stay unchanged; a curve of the removed region
// must be handled by the caller.
void shiftRegionIndicesAbove(TimeCoursePlotData& data, int removed)
{
    for (int c = 0; c < std::min(data.nrOfCurves, kMaxTimeCourseCurves); ++c)
        if (data.regionIndices[c] > removed)
            --data.regionIndices[c];
}

void shiftPatchIndicesAbove(TimeCoursePlotData& data, int removed)
{
    for (int c = 0; c < std::min(data.nrOfCurves, kMaxTimeCourseCurves); ++c)
        if (data.funcPatchIndices[c] > removed)
            --data.funcPatchIndices[c];
}
