/*
 * Turns the protocols of several runs into an averaging definition and previews the response
 * expected for each condition. Run snapshots feed both the averaged colours and durations for the
 * plot and buildAvgDefinition, which looks conditions up by name in each run and merges their
 * events into one curve per condition. The plot converts each duration to data points, fills a
 * boxcar, convolves it with a haemodynamic kernel and draws it. The convolution kernel is cached
 * per thread between calls; the other functions work from their arguments alone.
 */
#include "protocols/avg_setup.h"

#include "foundation/file_list.h"
#include "foundation/numerics/hrf.h"
#include "foundation/path_helpers.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
int roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

}  // namespace

// Copies the Temp fields by value, so later edits of the protocol state don't reach the snapshot.
// ssmFile is not set here; buildAvgDefinition reads it when SSM files are included.
RunProtocol runProtocolFromTemp(const QString& runFile, float TR, const ProtocolState& p)
{
    RunProtocol r;
    r.runFile = runFile;
    r.TR = TR;
    r.resolutionOfTime = p.resolutionOfTimeTemp;
    r.conditions = p.conditionsTemp;
    r.timeCourseColor = p.timeCourseColorTemp;
    r.timeCourseThick = p.timeCourseThickTemp;
    r.backgroundColor = p.backgroundColorTemp;
    r.textColor = p.textColorTemp;
    return r;
}

// Gives the first match by exact name that has an interval, or -1. A namesake without intervals is
// passed over, and the checks on both vectors let callers read from[0] and to[0] without testing
// again.
int findConditionWithInterval(const std::vector<ProtocolCondition>& conditions, const QString& name)
{
    for (std::size_t i = 0; i < conditions.size(); ++i)
        if (conditions[i].name == name && conditions[i].nrOfIntervals > 0 && !conditions[i].from.empty() &&
            !conditions[i].to.empty())
            return int(i);
    return -1;
}

// The result vectors run parallel to names. A condition that no run holds keeps colour 0, 0, 0 and
// duration 0, so indexes still line up with the names.
ConditionLook conditionColorsAndDurations(const QStringList& names, const std::vector<RunProtocol>& runs)
{
    ConditionLook look;
    const auto n = std::size_t(names.size());
    look.red.assign(n, 0);
    look.green.assign(n, 0);
    look.blue.assign(n, 0);
    look.duration.assign(n, 0);
    for (const RunProtocol& r : runs)
        look.maxTR = std::max(look.maxTR, r.TR);
    for (std::size_t c = 0; c < n; ++c) {
        int found = 0;
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        for (const RunProtocol& r : runs) {
            const int i = findConditionWithInterval(r.conditions, names[qsizetype(c)]);
            if (i < 0)
                continue;
            const ProtocolCondition& pc = r.conditions[std::size_t(i)];
            // The first run that holds the condition gives its duration.
            if (found == 0)
                look.duration[c] = pc.to[0] - pc.from[0] + 1;
            ++found;
            red += float(pc.red);
            green += float(pc.green);
            blue += float(pc.blue);
        }
        if (found > 0) {
            // Mean over the runs that hold the condition, not over all runs: red 255 in one and 0
            // in another gives 127.5, stored as 128.
            look.red[c] = roundHalfUp(red / float(found));
            look.green[c] = roundHalfUp(green / float(found));
            look.blue[c] = roundHalfUp(blue / float(found));
        }
    }
    return look;
}

// Works on a local definition and moves it to out at the very end, so each failure leaves out
// untouched and puts the message in why.
bool buildAvgDefinition(const QStringList& selected, const std::vector<RunProtocol>& runs,
                        const AvgSetupOptions& o, AVGDefinition& out, QString& why)
{
    if (selected.isEmpty() || runs.empty()) {
        why = QStringLiteral("ERROR: No condition selected ! To produce an event-related averaging file, at least "
                             "one condition must be chosen.");
        return false;
    }
    AVGDefinition d;
    d.fileVersion = 4;
    d.dataKind = o.dataKind;
    d.includeSSM = o.dataKind == AvgDataKind::MTC && o.includeSSM;
    // Any value other than 1 is stored as 2.
    d.protocolTimeResolution = o.protocolResolution == 1 ? 1 : 2;
    d.resolutionOfDataPoints = o.resolutionOfDataPoints;
    d.preInterval = o.preInterval;
    d.postInterval = o.postInterval;
    // The extra point is the event onset itself: 2 points before and 10 after give 13.
    d.nrOfTimePoints = o.preInterval + o.postInterval + 1;
    d.baselineMode = o.baselineMode;
    d.averageBaselineFrom = o.averageBaselineFrom;
    d.averageBaselineTo = o.averageBaselineTo;
    d.variationBarsStdErr = o.standardErrors;

    QStringList paths;
    for (const RunProtocol& r : runs)
        paths << r.runFile;
    // Run files and SSM files go through getBaseDirectory in one list, so they share one base
    // directory. With 3 runs, entries 0 to 2 are the run files and 3 to 5 their SSM files, which
    // is why the loop below adds runs.size() to the index.
    if (d.includeSSM)
        for (const RunProtocol& r : runs)
            paths << r.ssmFile;
    QStringList relative;
    d.baseDirectory = getBaseDirectory(paths, relative);
    for (qsizetype i = 0; i < qsizetype(runs.size()); ++i) {
        d.funcFiles << combinePathAndFileName(d.baseDirectory, relative.value(i));
        if (d.includeSSM)
            d.ssmFiles << combinePathAndFileName(d.baseDirectory, relative.value(i + qsizetype(runs.size())));
    }

    // Follows the run matched most recently. Each curve takes its second colour and thickness from
    // the last run holding that condition; after the loop, the last selected condition decides the
    // background and text colours of the whole definition.
    const RunProtocol* lastRead = &runs.back();
    for (const QString& name : selected) {
        AVGCurve c;
        c.curveName = name;
        c.nrOfTimePoints = d.nrOfTimePoints;
        int found = 0;
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        int duration = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const int i = findConditionWithInterval(runs[r].conditions, name);
            if (i < 0)
                continue;
            const ProtocolCondition& pc = runs[r].conditions[std::size_t(i)];
            // The duration comes from the first interval of the first run holding the condition,
            // or of the last such run when durationFromLastRun is set. Both ends count: 10 to 14
            // is 5.
            if (found == 0 || o.durationFromLastRun)
                duration = pc.to[0] - pc.from[0] + 1;
            ++found;
            red += float(pc.red);
            green += float(pc.green);
            blue += float(pc.blue);
            c.eventGroupFileIndex.push_back(int(r));
            c.eventGroupFileName << d.funcFiles[qsizetype(r)];
            // Must be stored before this run's events are appended, as it is the index of the
            // group's first event in the joint list. Runs with 4 and 3 events give 0 and 4.
            c.eventGroupFirstEvent.push_back(int(c.eventPoints.size()));
            // Bounded by the vector as well as by the count, so a count larger than the stored
            // onsets doesn't read past the end.
            for (int k = 0; k < pc.nrOfIntervals && k < int(pc.from.size()); ++k)
                c.eventPoints.push_back(pc.from[std::size_t(k)]);
            lastRead = &runs[r];
        }
        if (found == 0) {
            why = QStringLiteral("ERROR: The condition \"%1\" has no interval in the protocol of any run; it cannot be "
                                 "averaged. Please deselect it.")
                      .arg(name);
            return false;
        }
        if (c.eventPoints.size() > std::size_t(kMaxAvgDefinitionEvents)) {
            why = QStringLiteral("ERROR: The condition \"%1\" has more than %2 events in all runs; an AVG file holds at "
                                 "most %2.")
                      .arg(name)
                      .arg(kMaxAvgDefinitionEvents);
            return false;
        }
        c.nrOfConditionEvents = int(c.eventPoints.size());
        c.nrOfEventGroups = int(c.eventGroupFirstEvent.size());
        c.timeCourseColor1 = {roundHalfUp(red / float(found)), roundHalfUp(green / float(found)),
                              roundHalfUp(blue / float(found))};
        c.timeCourseColor2 = lastRead->timeCourseColor;
        c.timeCourseThick = lastRead->timeCourseThick;
        c.stdErrColor = c.timeCourseColor1;
        c.stdErrThick = 2;
        setAvgDisplayIntervals(c, d.preInterval, duration, d.postInterval, {192, 192, 192}, {192, 192, 192});
        d.curves.push_back(std::move(c));
    }
    if (d.curves.size() > std::size_t(kMaxAvgDefinitionCurves)) {
        why = QStringLiteral("ERROR: At most %1 conditions can be averaged in one AVG file.").arg(kMaxAvgDefinitionCurves);
        return false;
    }
    d.nrOfCurves = int(d.curves.size());
    d.backgroundColor = lastRead->backgroundColor;
    d.textColor = lastRead->textColor;
    out = std::move(d);
    return true;
}

// Another extension is kept and the suffix added behind it: "x.txt" becomes "x.txt.avg".
QString avgFileNameWithSuffix(const QString& name)
{
    return getExtension(name) == QLatin1String("avg") ? name : name + QStringLiteral(".avg");
}

namespace {

// The kernel normalised to sum 1 (to -1 when its sum is negative). Every
// condition of a plot uses the same one: the last is kept.
const std::vector<float>& hrfKernel(bool msMode, float T, const std::array<float, 7>& hrf)
{
    // Holds one kernel per thread. The returned reference points into this cache, so a later call
    // on the same thread with other parameters changes what it refers to.
    thread_local struct {
        bool msMode = false;
        float T = 0.0f;
        std::array<float, 7> hrf{};
        std::vector<float> kernel;
    } last;
    if (!last.kernel.empty() && last.msMode == msMode && last.T == T && last.hrf == hrf)
        return last.kernel;
    // Emptied first, so a failure below returns an empty kernel. The lookup above ignores an empty
    // one, so the next call tries again.
    last.kernel.clear();
    const float dt = msMode ? 1.0f : T;
    const int subSteps = msMode ? 1 : 16;
    const float dts = dt / 1000.0f;
    // hrf[6] is the kernel length in seconds. With 32 and a T of 2000 ms, dts is 2 and K is 32 / 2
    // + 1 = 17 samples; in millisecond mode the samples lie 1 ms apart whatever T is.
    const int K = int(hrf[6] / dts) + 1;
    if (K < 1 || K > 10000000)
        return last.kernel;
    std::vector<double> raw(std::size_t(K) + 1, 0.0);
    if (nr::twogammaHRF(dts, hrf.data(), subSteps, raw.data()) == 0)
        return last.kernel;
    std::vector<float> kernel(static_cast<std::size_t>(K));
    float S = 0.0f;
    for (int i = 0; i < K; ++i) {
        kernel[std::size_t(i)] = float(raw[std::size_t(i)]);
        S += kernel[std::size_t(i)];
    }
    // Dividing by the absolute sum keeps the kernel's sign; a sum of exactly 0 leaves it unscaled.
    if (S != 0.0f)
        for (float& k : kernel)
            k /= std::fabs(S);
    last.msMode = msMode;
    last.T = T;
    last.hrf = hrf;
    last.kernel = std::move(kernel);
    return last.kernel;
}

}  // namespace

// Replaces x by its convolved and scaled response. x stays as it was when it is empty, when T is
// not above 0, when there is no kernel or when the response is flat.
void applyHRF(std::vector<float>& x, int protocolResolution, float T, const std::array<float, 7>& hrf, float beta)
{
    const int n = int(x.size());
    if (n == 0 || !(T > 0.0f))
        return;
    const bool msMode = protocolResolution == 2;
    const std::vector<float>& kernel = hrfKernel(msMode, T, hrf);
    const int K = int(kernel.size());
    if (K == 0)
        return;

    // A separate buffer is needed because later points still read the original x.
    std::vector<float> out(std::size_t(n), 0.0f);
    if (!msMode) {
        for (int j = 0; j < n; ++j) {
            float s = 0.0f;
            // The lower bound keeps j - i below K: with K = 3 and j = 5, points 3 to 5 meet kernel
            // samples 2 to 0.
            for (int i = std::max(0, j - K + 1); i <= j; ++i)
                s += x[std::size_t(i)] * kernel[std::size_t(j - i)];
            out[std::size_t(j)] = s;
        }
    } else {
        const int m = roundHalfUp(T);
        const long long M = static_cast<long long>(n) * m;
        const auto step = static_cast<long long>(T);
        // The boxcar held at 1 ms: millisecond t belongs to data point
        // min(trunc(t / T), n - 1). Each data point covers [start[i], start[i + 1]).
        std::vector<long long> start(std::size_t(n) + 1, M);
        start[0] = 0;
        for (int i = 1; i < n; ++i) {
            // The search starts 2 ms below the estimate and walks up using the same float division
            // as the mapping, so rounding can't shift a boundary. For T = 2000 and i = 3 it starts
            // at 5998 and stops at 6000.
            long long t = std::max(start[std::size_t(i - 1)], static_cast<long long>(double(i) * double(T)) - 2);
            while (t < M && int(float(t) / T) < i)
                ++t;
            start[std::size_t(i)] = t;
        }
        // Sums of kernel samples: prefix[j] = kernel[0] + ... + kernel[j - 1].
        std::vector<double> prefix(std::size_t(K) + 1, 0.0);
        // With running sums, a whole stretch of equal input costs one subtraction instead of a
        // step per millisecond.
        for (int j = 0; j < K; ++j)
            prefix[std::size_t(j + 1)] = prefix[std::size_t(j)] + kernel[std::size_t(j)];
        for (int k = 0; k < n; ++k) {
            const long long g = k * step;
            if (g >= M)
                continue;
            // Lags 1 .. min(K - 3, g): times g - lag.
            const long long lastLag = std::min<long long>(K - 3, g);
            // Lag 0 is left out, so the point at time 0 has no lags to sum and stays 0.
            if (lastLag < 1)
                continue;
            const long long tLow = g - lastLag;
            const long long tHigh = g - 1;
            double s = 0.0;
            for (int i = 0; i < n; ++i) {
                if (x[std::size_t(i)] == 0.0f)
                    continue;
                // Cuts data point i's span to the lag window. For T = 2000, g = 4000, i = 1 and a
                // long kernel, a is 2000 and b is 3999, so the difference prefix[2001] - prefix[1]
                // sums samples 1 to 2000.
                const long long a = std::max(tLow, start[std::size_t(i)]);
                const long long b = std::min(tHigh, start[std::size_t(i + 1)] - 1);
                if (a > b)
                    continue;
                // Times a .. b are lags g - b .. g - a.
                s += double(x[std::size_t(i)]) * (prefix[std::size_t(g - a + 1)] - prefix[std::size_t(g - b)]);
            }
            out[std::size_t(k)] = float(s);
        }
    }
    float lo = 100000.0f, hi = -100000.0f;
    for (float v : out) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (hi - lo < 0.001f)
        return;
    // Dividing by the maximum first puts a positive peak exactly at beta, whatever the boxcar's
    // length.
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = out[std::size_t(i)] / hi * beta;
}

// Converts a duration, in volumes for resolution 1 and otherwise in milliseconds, to data points
// of T ms. With maxTR 2000, 5 volumes plotted in seconds give 10 points; 15500 ms give 15 points
// in seconds and 7 in volumes, as milliseconds are truncated. On false, points is not set.
bool expectedResponseDuration(int d, int protocolResolution, bool inSeconds, float maxTR, int& points, float& T)
{
    if (inSeconds) {
        T = 1000.0f;
        if (protocolResolution == 1) {
            if (!(maxTR > 0.0f))
                return false;
            points = roundHalfUp(double(d) * (maxTR / 1000.0f));
        } else {
            points = d / 1000;
        }
        return true;
    }
    if (!(maxTR > 0.0f))
        return false;
    T = maxTR;
    points = protocolResolution == 1 ? d : int(float(d) / maxTR);
    return true;
}

// The plot labels tick i as i - pre. For a pre of 1 or 2, starting at pre makes the first label 0;
// a larger pre becomes the spacing itself.
TickSpacing expectedResponseTicks(int pre, int n)
{
    TickSpacing t;
    if (pre == 0) {
        t.spacing = n / 4;
    } else if (pre > 2) {
        t.spacing = pre;
    } else {
        t.spacing = n / 4;
        t.first = pre;
    }
    // Short plots would get spacing 0 from n / 4 (n = 3, say), and the drawing loop that adds it
    // would never end.
    if (t.spacing < 2)
        t.spacing = 1;
    return t;
}

std::vector<float> createConditionBetas(int nrOfConditions, const std::function<int(int)>& random)
{
    std::vector<float> betas;
    // One draw per condition, in order. Draws of 0 to 79 give betas from 0.2 to 0.99.
    for (int k = 0; k < nrOfConditions; ++k)
        betas.push_back(float(random(80)) / 100.0f + 0.2f);
    return betas;
}

// Reallocates the image only when its size differs. lastResponse receives the curve computed last,
// all zeros if every selected index was skipped, and is left alone on the early returns.
void drawExpectedResponsePlot(QImage& image, const QSize& size, const QFont& appFont, const ExpectedResponsePlot& p,
                              std::vector<float>* lastResponse)
{
    const int W = size.width();
    const int H = size.height();
    if (W <= 0 || H <= 0)
        return;
    if (image.size() != size)
        image = QImage(size, QImage::Format_RGB32);
    QPainter painter;
    if (!painter.begin(&image))
        return;
    const int pre = p.preInterval;
    const int N = pre + p.postInterval + 1;
    const double minSide = std::min(W, H);
    QFont tickFont(appFont.family());
    tickFont.setBold(true);
    tickFont.setPointSize(std::max(1, std::min(16, roundHalfUp(minSide / 500.0 * 20.0))));
    QFont titleFont(appFont.family());
    titleFont.setBold(true);
    titleFont.setPointSize(std::max(1, std::min(18, roundHalfUp(minSide / 500.0 * 22.0))));
    const int h1 = QFontMetrics(tickFont).height();
    const int h2 = QFontMetrics(titleFont).height();
    painter.setFont(tickFont);
    painter.fillRect(0, 0, W, H, Qt::black);
    painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::SolidLine));

    // Margins grow with the image: at 430 by 390 both factors are 2, giving tick length a = 4,
    // bottom margin b = 32, left margin c = 50 and top margin e = 30.
    const double sx = W / 215.0;
    const double sy = H / 195.0;
    const int a = roundHalfUp(2 * sx);
    int b = roundHalfUp(16 * sx);
    const int c = roundHalfUp(25 * sy);
    const int e = roundHalfUp(15 * sy);
    const int plotW = W - (c + a);
    // The points use 95 percent of the width; half of what is left over shifts the frame right
    // through gap.
    const float step = float(plotW) / float(N) * 0.95f;
    const float span = float(N) * step;
    int gap = roundHalfUp(plotW - span);
    if (gap < 2)
        gap = 1;
    const int x0 = c + gap / 2;
    const int xEnd = x0 + int(span + 0.5f);
    const int xR = std::min(xEnd, W - 10);
    const int hs = roundHalfUp(step / 2.0);
    const auto xOf = [&](int i) { return int(float(x0 + hs) + float(i) * step); };

    const QString title = QStringLiteral("Time");
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    if (titleWidth < W) {
        // The title enlarges the bottom margin, so this has to happen before yA, the value ticks
        // and yOf use b.
        b += h2;
        painter.setFont(titleFont);
        const int left = std::max(10, c + gap / 2 + int(span) / 2 - titleWidth / 2);
        painter.drawText(left, H - b + a + h1 + h2 - roundHalfUp(0.2 * h2), title);
        painter.setFont(tickFont);
    }
    const int yA = H - b + 1;
    const QFontMetrics tm(tickFont);
    painter.drawLine(x0, yA, xR, yA);
    painter.drawLine(x0, e, xR, e);
    const TickSpacing ticks = expectedResponseTicks(pre, N);
    for (int i = ticks.first; i < N; i += ticks.spacing) {
        const int x = xOf(i);
        if (x >= W - 10)
            continue;
        painter.drawLine(x, yA, x, yA + a);
        const QString label = QString::number(i - pre);
        painter.drawText(x - tm.horizontalAdvance(label) / 2, H - b + a + h1 - roundHalfUp(0.15 * h1), label);
    }
    painter.drawLine(x0, e + 1, x0, yA);
    painter.drawLine(xR, e + 1, xR, yA);
    // Eight ticks run from 1.2 down to -0.2 in steps of 0.2, the same range that yOf maps to the
    // frame, so the two must change together.
    for (int j = 0; j < 8; ++j) {
        const int y = e + int(double(H - b - e + 1) * j / 7.0 + 0.5);
        painter.drawLine(x0 - a, y, x0, y);
        const QString label = QString::asprintf("%3.1f", 1.2 - 1.4 * j / 7.0);
        painter.drawText(int(x0 - tm.horizontalAdvance(label) - 0.3 * h1), int(y + h1 / 2 - 0.2 * h1), label);
    }
    // "Free:" data points, no selection, or no TR from any run: frame and axes only.
    const bool needsTR = !p.dataPointsInSeconds || p.protocolResolution == 1;
    if (p.dataPointsInMsecs || p.selected.empty() || (needsTR && !(p.maxTR > 0.0f))) {
        painter.end();
        return;
    }
    const QString trText =
        p.dataPointsInSeconds ? QStringLiteral("TR = 1000") : QStringLiteral("TR = %1").arg(int(p.maxTR));
    painter.drawText(x0 + 5, e + h1 + 1, trText);
    std::vector<float> response(std::size_t(N), 0.0f);
    // Values outside -0.2 to 1.2 are clamped to the frame's edge.
    const auto yOf = [&](float v) {
        return std::max(e, std::min(H - b, H - b - roundHalfUp((v + 0.2) / 1.4 * (H - b - e + 1))));
    };
    for (int ci : p.selected) {
        const auto k = std::size_t(ci);
        // Skips an index lacking a duration or colour; a missing beta is tolerated below and
        // counts as 1.
        if (ci < 0 || k >= p.duration.size() || k >= p.red.size() || k >= p.green.size() || k >= p.blue.size())
            continue;
        int d = 0;
        float T = 0.0f;
        if (!expectedResponseDuration(p.duration[k], p.protocolResolution, p.dataPointsInSeconds, p.maxTR, d, T))
            continue;
        // With pre = 2 and d = 3, points 2, 3 and 4 are 1. Every element is rewritten, so nothing
        // carries over from the previous condition.
        for (int i = 0; i < N; ++i)
            response[std::size_t(i)] = i >= pre && i <= pre + d - 1 ? 1.0f : 0.0f;
        if (p.hasDocument)
            applyHRF(response, p.protocolResolution, T, p.hrf, k < p.betas.size() ? p.betas[k] : 1.0f);
        painter.setPen(QPen(QColor(p.red[k], p.green[k], p.blue[k]), 3, Qt::SolidLine));
        QPoint previous(x0 + hs + 1, yOf(response[0]));
        for (int i = 0; i < N; ++i) {
            if (xOf(i) >= W - 10)
                continue;
            const QPoint next(xOf(i), yOf(response[std::size_t(i)]));
            painter.drawLine(previous, next);
            previous = next;
        }
    }
    if (lastResponse)
        *lastResponse = response;
    painter.end();
}
