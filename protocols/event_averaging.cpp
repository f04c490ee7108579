/*
 * Averages the samples around each condition's events into one curve per condition, with error
 * bars. averageEventCurves validates the definition, gathers baseline means in a first pass when a
 * baseline is wanted, and then averages raw values or percent changes in a second pass. Both
 * passes walk curves and events in the same order, because the current run carries over from one
 * curve to the next. Definitions of version 2 and below take their own, simpler path for sampling
 * and baselines.
 */
#include "protocols/event_averaging.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Data points per curve beyond this are refused (a damaged or hand-made file).
constexpr int kMaxAvgTimePoints = 100000;

// Data points and protocol both in volumes: samples are then read by index, with no interpolation
// and no need for a TR.
bool volumeSampling(const AVGDefinition& d)
{
    return d.resolutionOfDataPoints == -1 && d.protocolTimeResolution == 1;
}

bool legacyIndexing(const AVGDefinition& d)
{
    return d.fileVersion <= 2;
}

long long truncatedTR(const AveragingRun& r)
{
    // Drops the fraction, so 2000.7 counts as 2000 when onsets and run lengths are put in ms;
    // sampleAt still divides by the full TR.
    return static_cast<long long>(r.TR);
}

// Length of one data point in ms (TRi for volumes).
long long dataPointStep(const AVGDefinition& d, const AveragingRun& r)
{
    if (d.resolutionOfDataPoints == -1)
        return truncatedTR(r);
    if (d.resolutionOfDataPoints == -2)
        return 1000;
    return d.resolutionOfDataPoints;
}

// Sample of onset o at relative position t (versions 3 and up).
bool sampleAt(const AVGDefinition& d, const AveragingRun& r, int onset, int t, float& value)
{
    const auto n = static_cast<long long>(r.values.size());
    if (volumeSampling(d)) {
        // Onsets count volumes from 1: onset 5 at t = -2 is values[2].
        const long long i = static_cast<long long>(onset) + t - 1;
        // An event near the start or end of a run loses only the samples outside it, not all of
        // them.
        if (i < 0 || i >= n)
            return false;
        value = r.values[std::size_t(i)];
        return true;
    }
    const long long TRi = truncatedTR(r);
    // Volume 1 starts at 0 ms, while an onset in ms is used as it is. With TR 2000, onset 3, t = 1
    // and 1000 ms per point, T is 4000 + 1000 = 5000 and x is 2.5, so the result is halfway
    // between values[2] and values[3].
    const long long t0 = d.protocolTimeResolution == 1 ? (static_cast<long long>(onset) - 1) * TRi : onset;
    const long long T = t0 + static_cast<long long>(t) * dataPointStep(d, r);
    if (T < 0 || T >= TRi * n)
        return false;
    const float x = static_cast<float>(T) / r.TR;
    const auto i = static_cast<long long>(x);
    const float f = x - static_cast<float>(i);
    // Interpolation needs a right-hand neighbour, so a time from the last volume's onset on gives
    // no sample, even when it falls exactly on that volume.
    if (i + 1 >= n)
        return false;
    value = (1.0f - f) * r.values[std::size_t(i)] + f * r.values[std::size_t(i + 1)];
    return true;
}

// Legacy sampling: data point k of onset o is value o + k - 1.
bool sampleLegacy(const AveragingRun& r, int onset, int k, float& value)
{
    const long long i = static_cast<long long>(onset) + k - 1;
    if (i < 0 || i >= static_cast<long long>(r.values.size()))
        return false;
    value = r.values[std::size_t(i)];
    return true;
}

// Walks the events of every curve in order with the run each one is taken from.
struct RunCursor {
    // -1 until a first group has started; after that the run stays current until another group
    // starts, also across curves.
    int run = -1;
    QString fileName;

    // Makes the groups starting at event e current; true when one did.
    bool advance(const AVGCurve& c, int e)
    {
        bool started = false;
        // No early exit: when several groups start at the same event, as after a group without
        // events, the last one wins.
        for (int g = 0; g < c.nrOfEventGroups; ++g)
            if (c.eventGroupFirstEvent[std::size_t(g)] == e) {
                run = c.eventGroupFileIndex[std::size_t(g)];
                fileName = c.eventGroupFileName[std::size_t(g)];
                started = true;
            }
        return started;
    }
};

int curveGroupsChecked(const AVGCurve& c)
{
    // The number of groups that the declared count and all three lists can serve, so that
    // distinctGroupFiles stays in range even before validateAveraging has compared it with the
    // declared count.
    return std::min({c.nrOfEventGroups, int(c.eventGroupFirstEvent.size()), int(c.eventGroupFileIndex.size()),
                     int(c.eventGroupFileName.size())});
}

// Running sums with their sample counts. After toMeans, sum holds means; entries without samples
// keep a count of 0, by which baselineOf recognises a missing baseline.
struct Sums {
    std::vector<float> sum;
    std::vector<int> count;
    void resize(std::size_t n)
    {
        sum.assign(n, 0.0f);
        count.assign(n, 0);
    }
    void add(std::size_t i, float v)
    {
        sum[i] += v;
        ++count[i];
    }
    void toMeans()
    {
        for (std::size_t i = 0; i < sum.size(); ++i)
            if (count[i] > 0)
                sum[i] /= float(count[i]);
    }
};

// Baseline means at three levels of detail; a pass fills only the table of its mode.
struct Baselines {
    QStringList files;                 // slot = position of a run's file name
    Sums file, condition, epoch;       // mode 1, 2, 3
    std::vector<std::size_t> epochOffset;   // per curve, first epoch entry

    int slotOf(const QString& name, bool append)
    {
        // Slots go by file name, not by run index, so runs listed under the same name share a
        // baseline. The first pass appends names; the second only looks them up and gets -1 for an
        // unknown one.
        qsizetype i = files.indexOf(name);
        if (i < 0 && append) {
            files << name;
            i = files.size() - 1;
        }
        return int(i);
    }
};

int distinctGroupFiles(const AVGDefinition& d)
{
    QStringList names;
    for (const AVGCurve& c : d.curves)
        for (int g = 0; g < curveGroupsChecked(c); ++g)
            if (!names.contains(c.eventGroupFileName[g]))
                names << c.eventGroupFileName[g];
    return int(names.size());
}

void baselinePass(const AVGDefinition& d, const std::vector<AveragingRun>& runs, Baselines& b)
{
    const std::size_t nCurves = d.curves.size();
    b.file.resize(std::size_t(distinctGroupFiles(d)));
    // Laid out as slot * nCurves + curve: with 2 curves, slot 1 and curve 0 use entry 2.
    b.condition.resize(b.file.sum.size() * nCurves);
    std::size_t epochs = 0;
    for (const AVGCurve& c : d.curves) {
        // Curves with 3 and 4 events start at 0 and 3, so the second event of the second curve is
        // entry 4.
        b.epochOffset.push_back(epochs);
        epochs += std::size_t(c.nrOfConditionEvents);
    }
    b.epoch.resize(epochs);
    // Cursor and slot live outside the curve loop, so a curve without groups of its own goes on
    // with the run of the curve before it.
    RunCursor cur;
    int slot = 0;
    for (std::size_t ci = 0; ci < nCurves; ++ci) {
        const AVGCurve& c = d.curves[ci];
        for (int e = 0; e < c.nrOfConditionEvents; ++e) {
            if (cur.advance(c, e))
                slot = b.slotOf(cur.fileName, true);
            const AveragingRun& run = runs[std::size_t(cur.run)];
            const int onset = c.eventPoints[std::size_t(e)];
            for (int k = 0; k < c.nrOfTimePoints; ++k) {
                // Position relative to the onset: legacy curves start at the onset itself, later
                // versions at the start of the first display interval.
                const int t = legacyIndexing(d) ? k : c.intervalStart[0] + k;
                // Both ends belong to the baseline: from -2 to 0 with a curve starting at -2 takes
                // k = 0, 1 and 2. Baseline points outside the curve's own window are not sampled.
                if (t < d.averageBaselineFrom || t > d.averageBaselineTo)
                    continue;
                float v = 0.0f;
                if (!(legacyIndexing(d) ? sampleLegacy(run, onset, k, v) : sampleAt(d, run, onset, t, v)))
                    continue;
                // Has to match the mode used by averageCurve, where legacy definitions are limited
                // to the file baseline.
                if (d.baselineMode == 1 || legacyIndexing(d))
                    b.file.add(std::size_t(slot), v);
                else if (d.baselineMode == 2)
                    b.condition.add(std::size_t(slot) * nCurves + ci, v);
                else
                    b.epoch.add(b.epochOffset[ci] + std::size_t(e), v);
            }
        }
    }
    b.file.toMeans();
    b.condition.toMeans();
    b.epoch.toMeans();
}

// Moves the third display interval by the event duration in data points.
void moveThirdInterval(const AVGDefinition& d, const AveragingRun& run, AVGCurve& c)
{
    // Computed afresh from the second interval, so calling it for each new group does not add up.
    // When runs differ in TR, the group started last decides.
    if (legacyIndexing(d) || c.nrOfIntervals < 3)
        return;
    if (volumeSampling(d)) {
        c.intervalStart[2] = c.intervalStart[1] + c.intervalLength[1];
        return;
    }
    const long long step = dataPointStep(d, run);
    const long long duration =
        d.protocolTimeResolution == 1 ? truncatedTR(run) * c.intervalLength[1] : c.intervalLength[1];
    if (step <= 0)
        return;
    // Rounds to the nearest point: 3 volumes at TR 2000 with 1000 ms per point move the start by
    // 6, and an event of 2500 ms moves it by 3.
    c.intervalStart[2] = c.intervalStart[1] + int(float(duration) / float(step) + 0.5f);
}

}  // namespace

// The passes below index events, groups and runs without checks of their own, so whatever they
// read has to be checked here first.
bool validateAveraging(const AVGDefinition& d, const std::vector<AveragingRun>& runs, QString& why)
{
    const int nCurves = int(d.curves.size());
    if (d.nrOfCurves != nCurves || nCurves > kMaxAvgDefinitionCurves) {
        why = QStringLiteral("ERROR: The averaging definition holds %1 curves; at most %2 can be averaged!")
                  .arg(d.nrOfCurves)
                  .arg(kMaxAvgDefinitionCurves);
        return false;
    }
    if (d.baselineMode < 0 || d.baselineMode > 3) {
        why = QStringLiteral("ERROR: Unknown baseline mode %1 in the averaging definition!").arg(d.baselineMode);
        return false;
    }
    // Allowed are -1 (volumes), -2 (seconds) and positive values in ms; legacy sampling does not
    // use the setting.
    if (!legacyIndexing(d) && (d.resolutionOfDataPoints == 0 || d.resolutionOfDataPoints < -2)) {
        why = QStringLiteral("ERROR: The resolution of data points of the averaging definition is not valid!");
        return false;
    }
    if (d.baselineMode >= 1 && distinctGroupFiles(d) > kMaxAvgBaselineFiles) {
        why = QStringLiteral("ERROR: With a baseline at most %1 different runs can be averaged!")
                  .arg(kMaxAvgBaselineFiles);
        return false;
    }
    if (d.baselineMode >= 2 && nCurves > kMaxAvgBaselineCurves) {
        why = QStringLiteral("ERROR: With condition or epoch baselines at most %1 curves can be averaged!")
                  .arg(kMaxAvgBaselineCurves);
        return false;
    }
    const bool needsTR = !legacyIndexing(d) && !volumeSampling(d);
    bool anyRun = false;
    for (int ci = 0; ci < nCurves; ++ci) {
        const AVGCurve& c = d.curves[std::size_t(ci)];
        if (c.nrOfConditionEvents < 0 || c.nrOfConditionEvents > kMaxAvgDefinitionEvents ||
            c.nrOfConditionEvents > int(c.eventPoints.size()) || c.nrOfTimePoints < 0 ||
            c.nrOfTimePoints > kMaxAvgTimePoints) {
            why = QStringLiteral("ERROR: The events or data points of curve %1 are not valid!").arg(ci + 1);
            return false;
        }
        const int groups = curveGroupsChecked(c);
        if (groups != c.nrOfEventGroups) {
            why = QStringLiteral("ERROR: The runs of curve %1 are not valid!").arg(ci + 1);
            return false;
        }
        for (int g = 0; g < groups; ++g) {
            const int run = c.eventGroupFileIndex[std::size_t(g)];
            if (run < 0 || run >= int(runs.size())) {
                why = QStringLiteral("ERROR: Curve %1 names run %2, but the averaging has %3 runs!")
                          .arg(ci + 1)
                          .arg(run)
                          .arg(runs.size());
                return false;
            }
            // A TR below 1 ms would be truncated to 0 and leave no time axis to place the samples
            // on.
            if (needsTR && runs[std::size_t(run)].TR < 1.0f) {
                why = QStringLiteral("ERROR: The run \"%1\" has no repetition time (TR); its data points cannot be "
                                     "placed in time. Average in volumes instead.")
                          .arg(c.eventGroupFileName[g]);
                return false;
            }
        }
        // Without groups the event count stands in, which is above 0 as soon as the curve has
        // events, so the test below catches that case too.
        const int firstStart = groups > 0 ? *std::min_element(c.eventGroupFirstEvent.begin(),
                                                               c.eventGroupFirstEvent.begin() + groups)
                                          : c.nrOfConditionEvents;
        // Only applies until some curve has named a run, as later curves may carry on with an
        // earlier one.
        if (!anyRun && c.nrOfConditionEvents > 0 && firstStart > 0) {
            why = QStringLiteral("ERROR: The events of curve %1 start before the first run is named!").arg(ci + 1);
            return false;
        }
        anyRun = anyRun || groups > 0;
    }
    return true;
}

namespace {

// What the averaging pass carries from curve to curve.
struct AveragingPass {
    // The same definition whose curves averageCurve changes, so a moved third interval shows here
    // as well. The cursor and slot keep their values between curves.
    const AVGDefinition& d;
    const std::vector<AveragingRun>& runs;
    Baselines& b;
    int mode = 0;
    RunCursor cur;
    int slot = 0;
    bool emptyBaselines = false;
};

// The baseline of event e of curve ci at the current slot; false without one.
bool baselineOf(AveragingPass& p, std::size_t ci, int e, float& base)
{
    // Defaults to the file table for mode 1; the entries for modes 2 and 3 must use the same
    // layout as baselinePass.
    const Sums* table = &p.b.file;
    std::size_t entry = std::size_t(p.slot);
    if (p.mode == 2) {
        table = &p.b.condition;
        entry = std::size_t(p.slot) * p.d.curves.size() + ci;
    } else if (p.mode == 3) {
        table = &p.b.epoch;
        entry = p.b.epochOffset[ci] + std::size_t(e);
    }
    if (table->count[entry] == 0) {
        // No baseline to divide by: the sample is left out (modes 1 and 2 warn).
        p.emptyBaselines = p.emptyBaselines || p.mode != 3;
        return false;
    }
    base = table->sum[entry];
    return true;
}

void averageCurve(AveragingPass& p, std::size_t ci, AVGCurve& c, std::vector<float>& values,
                  std::vector<float>& errors)
{
    const bool legacy = legacyIndexing(p.d);
    const auto n = std::size_t(c.nrOfTimePoints);
    // Sums in double: raw values near 10,000 with a spread of a few units lose
    // their whole variance to a single-precision sum of squares.
    std::vector<double> sum(n, 0.0), sumSq(n, 0.0);
    std::vector<int> count(n, c.nrOfConditionEvents);
    // Counts start at the number of events and fall with each lost sample, but not below 1. With 3
    // events all lost they go 2, 1, 1, and the point becomes 0 / 1 = 0 instead of a division by
    // zero.
    const auto dropSample = [&count](std::size_t k) { count[k] = std::max(1, count[k] - 1); };
    for (int e = 0; e < c.nrOfConditionEvents; ++e) {
        if (p.cur.advance(c, e)) {
            if (p.mode != 0) {
                // Lookup only, since the first pass has already collected the names; an unknown
                // name leaves the slot unchanged.
                const int s = p.b.slotOf(p.cur.fileName, false);
                if (s >= 0)
                    p.slot = s;
            }
            moveThirdInterval(p.d, p.runs[std::size_t(p.cur.run)], c);
        }
        const AveragingRun& run = p.runs[std::size_t(p.cur.run)];
        const int onset = c.eventPoints[std::size_t(e)];
        for (std::size_t k = 0; k < n; ++k) {
            float v = 0.0f;
            const bool valid = legacy ? sampleLegacy(run, onset, int(k), v)
                                      : sampleAt(p.d, run, onset, c.intervalStart[0] + int(k), v);
            float base = 0.0f;
            // baselineOf is reached only for a valid sample, so samples outside the run do not
            // raise the empty-baseline flag.
            if (!valid || (p.mode != 0 && !baselineOf(p, ci, e, base))) {
                dropSample(k);
                continue;
            }
            // Percent change from the baseline: 102 over a baseline of 100 gives 2.
            const float x = p.mode == 0 ? v : (v - base) * 100.0f / base;
            sum[k] += double(x);
            sumSq[k] += double(x) * double(x);
        }
    }
    values.resize(n);
    errors.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double cnt = double(count[k]);
        // Sum of squared deviations, not yet divided by the count. Values 1 and 3 give 10 - 16 / 2
        // = 2, so sd is 1 and the standard error about 0.71.
        const double var = sumSq[k] - sum[k] * sum[k] / cnt;
        // Rounding can leave a tiny or negative remainder for equal samples; it counts as no
        // spread, which keeps sqrt away from negative numbers.
        const double sd = var < 0.0000001 ? 0.0 : std::sqrt(var / cnt);
        errors[k] = float(p.d.variationBarsStdErr ? sd / std::sqrt(cnt) : sd);
        values[k] = float(sum[k] / cnt);
    }
}

}  // namespace

// The result is replaced only on success. The definition is changed as well: the third display
// interval of its curves may move.
bool averageEventCurves(AVGDefinition& d, const std::vector<AveragingRun>& runs, AveragingResult& result,
                        QString& why)
{
    if (!validateAveraging(d, runs, why))
        return false;
    Baselines b;
    // Holds b by reference, so the means that baselinePass adds below are visible to the pass.
    AveragingPass pass{d, runs, b};
    // Files of version 2 and below know no baseline but the file's.
    pass.mode = legacyIndexing(d) ? std::min(d.baselineMode, 1) : d.baselineMode;
    if (pass.mode >= 1)
        baselinePass(d, runs, b);
    AveragingResult r;
    const std::size_t nCurves = d.curves.size();
    r.values.resize(nCurves);
    r.errors.resize(nCurves);
    for (std::size_t ci = 0; ci < nCurves; ++ci) {
        AVGCurve& c = d.curves[ci];
        r.labels << QStringLiteral("Curve %1: ").arg(ci + 1) + c.curveName;
        averageCurve(pass, ci, c, r.values[ci], r.errors[ci]);
        r.totalPoints += c.nrOfTimePoints;
        r.maxPoints = std::max(r.maxPoints, c.nrOfTimePoints);
    }
    // Tells the caller that samples were left out for want of a file or condition baseline.
    r.emptyBaselines = pass.emptyBaselines;
    result = std::move(r);
    return true;
}
