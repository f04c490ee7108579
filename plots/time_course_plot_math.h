#pragma once
// The pure rules of the time-course plots: canvas geometry, value-range
// rounding, the reference and percent-signal-change axes, the time ticks,
// protocol band edges, the condition under the mouse, the voxel-weighted
// average, the version-1 event average and the correlation with the
// reference. The windows and their tests call these; none reads a widget.
//
//   TimeCourseGeometry g = timeCourseGeometry(484, 195, 1, 100);   // x0 41, xStep 4.43
//   float lo = 101, hi = 149; roundTimeCourseRange(lo, hi);          // 100 .. 150

#include "protocols/protocol_state.h"

#include <QString>

#include <vector>

struct TimeCoursePlotData;

// Geometry of one drawing of the time-course plot window.
struct TimeCourseGeometry {
    int W = 0, H = 0;
    int fontPointSize = 8;
    int B = 0;          // bottom margin
    int L = 0;          // left margin
    int T = 0;          // top line
    int K = 0;          // tick length
    int nY = 0;         // value-axis ticks before adjustment
    int first = 1, last = 1, N = 1;
    int P = 0;          // plot width
    float xStep = 0.0f; // pixels per time point
    int pad = 10;
    int x0 = 0;
    int xEnd = 0;
    int limit = 0;      // nothing of the time axis at or beyond it (W - 10)

    // y of a value in the range yMin .. yMax, clamped to T .. H - B.
    int valueToY(float v, float yMin, float yMax) const;
    // x of time index t counted from the first shown point.
    int xOf(float t) const;
};
TimeCourseGeometry timeCourseGeometry(int width, int height, int first, int last);

// Geometry of the simple time-course plot (scale by 565 pixels; whole curve).
struct SimpleTimeCourseGeometry {
    int W = 0, H = 0;
    int fontPointSize = 8;
    int b = 0, l = 0, t = 0, k = 0, nY = 0;
    int R = 0;           // right limit
    float xStep = 0.0f;
    int pw = 0;
    int x0 = 0;
    int xEnd = 0;
};
SimpleTimeCourseGeometry simpleTimeCourseGeometry(int width, int height, int nrOfTimePoints);

// Rounds a value range outward to multiples of 10 unless it lies below 10
// (and is not flat); a flat range gets 1 added on top.
void roundTimeCourseRange(float& lo, float& hi);
// Smallest and largest of values[from .. to] starting from 30000 and 0.
void followRange(const std::vector<float>& values, int from, int to, float& lo, float& hi);
// Range of the reference curve from its extremes.
void roundReferenceRange(float& rMin, float& rMax);

// A time tick: index counted from the first shown point, its x and label.
struct TimeTick {
    int index = 0;
    int x = 0;
    int label = 0;
};
// Labelled ticks at offset, offset + size, ... up to N (every (skip + 1)-th
// step, left of the limit).
std::vector<TimeTick> timeTicks(const TimeCourseGeometry& g, int segmentSize, int segmentOffset, int labelSkip);
// x positions of the grid lines.
std::vector<int> gridLines(const TimeCourseGeometry& g, int segmentSize, int segmentOffset);

// Horizontal extent of a protocol interval (from, to) in volumes (timeUnit 1)
// or ms (else, with TR): both ends limited to x0 + 1 .. min(xEnd, limit).
struct BandEdges {
    int xa = 0;
    int xb = 0;
};
BandEdges protocolBandEdges(const TimeCourseGeometry& g, int from, int to, int timeUnit, int tr);

// Row of the condition whose interval covers the canvas x (-1 none); the
// pointer's index is counted from the first shown point.
int conditionRowAt(const TimeCourseGeometry& g, int canvasX, const std::vector<ProtocolCondition>& conditions,
                   int timeUnit, int tr);

// Percent-signal-change axis from the shown values and the reference.
struct PercentAxis {
    bool enabled = false;      // at least two baseline points
    float baseline = 0.0f;
    bool rangeChanged = false; // the range became baseline +/- whole percents
    int up = 0;
    int down = 0;
    float yMin = 0.0f;
    float yMax = 0.0f;
    int nY = 0;
    bool hasMean = false;
    float meanPercent = 0.0f;
};
PercentAxis percentAxis(const std::vector<float>& shown, const std::vector<float>& reference, float yMin, float yMax,
                        int nY);
// Label of the value axis in percent mode ("%3.1f" of the whole percent).
QString percentLabel(float value, float baseline);

// Voxel-weighted mean of all curves, kept as float (0 without voxels).
std::vector<float> weightedAverage(const TimeCoursePlotData& d);
// Average of P points of one curve around 1-based event positions; an event
// whose window leaves the curve drops out of that point; a point no event
// reaches is 0.
std::vector<float> versionOneAverage(const std::vector<float>& curve, const std::vector<int>& events, int P);
// Pearson r and two-sided p of the curve against the reference at the points
// where the reference is 0 or more. False when the reference is not as long.
bool correlationWithReference(const std::vector<float>& curve, const std::vector<float>& reference, float& r,
                              float& p);
