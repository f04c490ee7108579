/*
 * Turns time-course samples into pixel positions, axis ranges and statistics, without keeping
 * state between calls. timeCourseGeometry derives margins and step width from canvas size and
 * shown range; ticks, grid lines, protocol bands and the lookup of the condition under the pointer
 * work from that result, so drawing and hit testing share one scale. The range functions round the
 * value limits, which percentAxis can replace by whole percent steps around a baseline. Averages
 * and correlation work on the samples alone and need no geometry.
 */
#include "plots/time_course_plot_math.h"

#include "foundation/numerics/statistics.h"
#include "plots/time_course_plot_data.h"

#include <algorithm>
#include <cmath>

namespace {

// Meant for values from 0 up: 2.5 gives 3. The cast cuts towards zero, so -1.7 gives -1.
int roundHalfUp(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

// Pixel rows grow downwards, so the offset is taken from the bottom line. With H 300, B 30, T 15
// and a range of 0 to 100, the value 50 has offset 127 and lands on row 143. Equal limits put
// everything on the bottom line; values outside the range are held at the edge.
int TimeCourseGeometry::valueToY(float v, float yMin, float yMax) const
{
    int off = 0;
    if (yMax != yMin)
        off = static_cast<int>((v - yMin) / (yMax - yMin) * static_cast<float>(H - B - T));
    return std::clamp((H - B) - off, T, H - B);
}

// t counts from the first shown point, which is 0, and not from the start of the run.
int TimeCourseGeometry::xOf(float t) const
{
    return x0 + roundHalfUp(t * xStep);
}

TimeCourseGeometry timeCourseGeometry(int width, int height, int first, int last)
{
    TimeCourseGeometry g;
    g.W = width;
    g.H = height;
    // All four margins scale with the width, even the top and bottom ones: a width of 968 gives B
    // 60, L 71, T 30 and K 10.
    const double sx = width / 484.0;
    g.fontPointSize = std::max(1, roundHalfUp(std::max(width, height) / 565.0 * 8.0));
    g.B = roundHalfUp(30.0 * sx);
    g.L = roundHalfUp(35.5 * sx);
    g.T = roundHalfUp(15.0 * sx);
    g.K = roundHalfUp(5.0 * sx);
    g.nY = roundHalfUp(height / 195.0 * 5.0);
    g.first = first;
    g.last = last;
    // At least one step, so an empty or reversed range cannot divide by zero.
    g.N = std::max(1, last - first + 1);
    g.P = width - (g.L + g.K);
    g.xStep = static_cast<float>(g.P) / static_cast<float>(g.N);
    const int spare = g.P - roundHalfUp(g.N * double(g.xStep));
    // For width 968 and points 1 to 100, P is 887 and nothing is spare, so pad is 10, x0 is 76 and
    // xEnd is 963. That lies beyond the limit of 958, which is why callers also check the limit.
    g.pad = spare < 11 ? 10 : spare;
    g.x0 = g.L + g.pad / 2;
    g.xEnd = g.x0 + roundHalfUp(g.N * double(g.xStep));
    g.limit = width - 10;
    return g;
}

// Variant without a selectable range. At width 565 with 100 points, l is 36, pw 524, x0 41 and
// xEnd 565.
SimpleTimeCourseGeometry simpleTimeCourseGeometry(int width, int height, int nrOfTimePoints)
{
    SimpleTimeCourseGeometry g;
    g.W = width;
    g.H = height;
    const double s = width / 565.0;
    g.fontPointSize = std::max(1, static_cast<int>(std::min(width, height) / 565.0 * 8.0 + 0.5));
    g.b = roundHalfUp(30.0 * s);
    g.l = roundHalfUp(35.5 * s);
    g.t = roundHalfUp(15.0 * s);
    g.k = roundHalfUp(5.0 * s);
    g.nY = roundHalfUp(height / 145.0 * 5.0);
    g.R = width - 10;
    const int n = std::max(1, nrOfTimePoints);
    const int avail = width - (g.l + g.k);
    g.xStep = static_cast<float>(avail) / static_cast<float>(n);
    g.pw = roundHalfUp(n * double(g.xStep));
    const int spare = std::max(avail - g.pw, 10);
    g.x0 = spare / 2 + g.l;
    g.xEnd = g.x0 + g.pw;
    return g;
}

void roundTimeCourseRange(float& lo, float& hi)
{
    // Ranges that end below 10 are kept. Otherwise the limits move out to tens: 437 to 582 becomes
    // 430 to 590.
    if (!(hi > lo && hi < 10.0f)) {
        lo -= static_cast<float>(static_cast<int>(lo + 0.5f) % 10);   // remainder keeps the dividend's sign
        const int r = static_cast<int>(hi + 0.5f) % 10;
        if (r != 0)
            hi += static_cast<float>(10 - r);
    }
    // Keeps the range from being empty, as callers divide by its width: 500 to 500 becomes 500 to
    // 501.
    if (lo >= hi)
        hi += 1.0f;
}

void followRange(const std::vector<float>& values, int from, int to, float& lo, float& hi)
{
    // These start values also limit the result: hi never falls below 0, and without any points the
    // caller gets 30000 and 0.
    lo = 30000.0f;
    hi = 0.0f;
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(values.size()) - 1);
    for (int t = from; t <= to; ++t) {
        lo = std::min(lo, values[t]);
        hi = std::max(hi, values[t]);
    }
}

void roundReferenceRange(float& rMin, float& rMax)
{
    if (rMin > -0.6f && rMax < 0.6f) {
        rMin = -0.5f;
        rMax = 0.5f;
        return;
    }
    if (rMin <= 0.0f)
        rMin = -0.1f;
    if (rMax <= 0.0f || rMax == 1.0f)
        rMax = 2.0f;
    if (rMin >= rMax)
        rMax += 1.0f;
}

std::vector<TimeTick> timeTicks(const TimeCourseGeometry& g, int segmentSize, int segmentOffset, int labelSkip)
{
    std::vector<TimeTick> ticks;
    const int size = std::max(1, segmentSize);
    int k = 0;
    // k also counts ticks that are left out. With size 10, labelSkip 1 and first 1, offsets 0, 20
    // and 40 get labels 1, 21 and 41. labelSkip must not be negative.
    for (int i = std::max(0, segmentOffset); i <= g.N; i += size, ++k) {
        const int x = g.xOf(static_cast<float>(i));
        if (k % (labelSkip + 1) == 0 && x < g.limit)
            ticks.push_back({i, x, g.first + i});
    }
    return ticks;
}

std::vector<int> gridLines(const TimeCourseGeometry& g, int segmentSize, int segmentOffset)
{
    std::vector<int> lines;
    const int size = std::max(1, segmentSize);
    // Without an offset the first line comes one segment in, so none falls on the axis.
    const int start = segmentOffset > 0 ? segmentOffset : size;
    for (int i = start; i < g.N; i += size) {
        const int x = g.xOf(static_cast<float>(i));
        if (x < g.limit)
            lines.push_back(x);
    }
    return lines;
}

BandEdges protocolBandEdges(const TimeCourseGeometry& g, int from, int to, int timeUnit, int tr)
{
    double a = 0.0;
    double b = 0.0;
    if (timeUnit == 1) {
        // Volumes are 1-based and include the last one: 11 to 20 with first 1 gives 10 to 20, ten
        // steps wide.
        a = from - g.first;
        b = to - g.first + 1;
    } else {
        // Milliseconds become 0-based volume positions before the first shown
        // point (first - 1) is taken off.
        const double step = tr > 0 ? tr : 1;
        a = from / step - (g.first - 1);
        b = to / step - (g.first - 1);
    }
    const int right = std::min(g.xEnd, g.limit);
    BandEdges e;
    // Both edges are held inside the plot, so an interval outside the shown range shrinks to zero
    // width.
    e.xa = std::max(std::min(g.x0 + roundHalfUp(a * g.xStep), right), g.x0 + 1);
    e.xb = std::max(std::min(g.x0 + roundHalfUp(b * g.xStep), right), g.x0 + 1);
    return e;
}

// Returns the first condition with an interval that covers the pointer, or -1 if there is none.
int conditionRowAt(const TimeCourseGeometry& g, int canvasX, const std::vector<ProtocolCondition>& conditions,
                   int timeUnit, int tr)
{
    if (g.xStep <= 0.0f)
        return -1;
    // The pointer's index counts from the first shown point; the intervals
    // count from the run's start.
    const int t = static_cast<int>((canvasX - g.x0) / g.xStep + 0.5f) + (g.first - 1);
    for (size_t c = 0; c < conditions.size(); ++c) {
        const ProtocolCondition& cond = conditions[c];
        const size_t n = std::min(cond.from.size(), cond.to.size());
        for (size_t i = 0; i < n; ++i) {
            int a = cond.from[i] - 1;
            int b = cond.to[i] - 1;
            // Both units end up as 0-based inclusive volumes. With tr 2000, 20000 to 40000 gives
            // 10 to 19, the same as volumes 11 to 20.
            if (timeUnit == 2 && tr > 0) {
                a = static_cast<int>(cond.from[i] / tr + 0.5);
                b = static_cast<int>(cond.to[i] / tr + 0.5) - 1;
            }
            if (a <= t && t <= b)
                return static_cast<int>(c);
        }
    }
    return -1;
}

PercentAxis percentAxis(const std::vector<float>& shown, const std::vector<float>& reference, float yMin, float yMax,
                        int nY)
{
    PercentAxis a;
    a.yMin = yMin;
    a.yMax = yMax;
    a.nY = nY;
    double baseSum = 0.0;
    double activeSum = 0.0;
    int nB = 0;
    int nA = 0;
    const size_t n = std::min(shown.size(), reference.size());
    for (size_t t = 0; t < n; ++t) {
        // Points with reference exactly 0 form the baseline and positive ones the active mean;
        // negative ones count for neither.
        if (reference[t] == 0.0f) {
            baseSum += shown[t];
            ++nB;
        } else if (reference[t] > 0.0f) {
            activeSum += shown[t];
            ++nA;
        }
    }
    // Fewer than two baseline points leave the axis disabled and the range as given.
    if (nB < 2)
        return a;
    a.enabled = true;
    a.baseline = static_cast<float>(baseSum / nB);
    const float b = a.baseline;
    if (b != 0.0f) {
        // With baseline 100 and a range of 95.4 to 110.2, up is 10 and down is -5. The range
        // becomes 95 to 110 with 16 lines, one per percent.
        const int up = static_cast<int>((yMax - b) / b * 100.0f + 0.5f);
        const int down = -static_cast<int>(std::fabs(yMin - b) / b * 100.0f + 0.5f);
        if (up > down) {
            a.rangeChanged = true;
            a.up = up;
            a.down = down;
            a.yMax = b + b * up / 100.0f;
            a.yMin = b + b * down / 100.0f;
            a.nY = up - down + 1;
        }
    }
    if (a.nY < 4)
        a.nY = 3;
    if (nA > 0 && b > 0.0f) {
        a.hasMean = true;
        a.meanPercent = static_cast<float>((activeSum / nA - b) / b * 100.0);
    }
    return a;
}

QString percentLabel(float value, float baseline)
{
    const double percent = std::round((value - baseline) / baseline * 100.0);   // halves away from zero
    return QString::asprintf("%3.1f", percent);
}

// Weights each curve by its voxel count: 10 voxels at 100 and 30 at 104 give 103. Zeros come back
// if there are no voxels or the store is too short.
std::vector<float> weightedAverage(const TimeCoursePlotData& d)
{
    const int n = d.nrOfTimePoints;
    std::vector<float> avg(static_cast<size_t>(std::max(0, n)), 0.0f);
    const int curves = std::min(d.nrOfCurves, kMaxTimeCourseCurves);
    double total = 0.0;
    for (int c = 0; c < curves; ++c)
        total += d.voxelCounts[c];
    if (total <= 0.0 || static_cast<int>(d.timeCourses.size()) < curves * n)
        return avg;
    for (int t = 0; t < n; ++t) {
        double sum = 0.0;
        for (int c = 0; c < curves; ++c)
            sum += double(d.voxelCounts[c]) * d.timeCourses[static_cast<size_t>(c) * n + t];
        avg[t] = static_cast<float>(sum / total);
    }
    return avg;
}

std::vector<float> versionOneAverage(const std::vector<float>& curve, const std::vector<int>& events, int P)
{
    std::vector<float> out(static_cast<size_t>(std::max(0, P)), 0.0f);
    const long long n = static_cast<long long>(curve.size());
    for (int t = 0; t < P; ++t) {
        double sum = 0.0;
        int count = 0;
        for (int e : events) {
            // Events are 1-based, so event 5 starts at index 4. Points beyond the run are left out
            // for this t only, and the count may differ between points.
            const long long i = static_cast<long long>(e) + t - 1;
            if (i < 0 || i >= n)
                continue;
            sum += curve[static_cast<size_t>(i)];
            ++count;
        }
        out[t] = count > 0 ? static_cast<float>(sum / count) : 0.0f;
    }
    return out;
}

bool correlationWithReference(const std::vector<float>& curve, const std::vector<float>& reference, float& r,
                              float& p)
{
    if (reference.size() != curve.size() || curve.empty())
        return false;
    std::vector<float> x(1, 0.0f);   // 1-based arrays
    std::vector<float> y(1, 0.0f);
    x.reserve(curve.size() + 1);
    y.reserve(curve.size() + 1);
    for (size_t t = 0; t < curve.size(); ++t) {
        // Points with a negative reference are excluded from the correlation.
        if (reference[t] >= 0.0f) {
            x.push_back(curve[t]);
            y.push_back(reference[t]);
        }
    }
    float z = 0.0f;
    // Element 0 is a filler, so the number of pairs is one less than the size.
    nr::pearsn_prob(x.data(), y.data(), x.size() - 1, &r, &p, &z);
    return true;
}
