// The averaging passes: against a numpy version of the same passes on
// synthetic runs (boxcar responses with seeded noise, two TRs), the worked
// examples of the sampling rule, and the refusals that keep bad definitions
// from being averaged.

#include "protocols/event_averaging.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace {

// Runs of n volumes: baseline `level` + a boxcar of height 5 for 3 volumes at each onset, noise of SD `sd`.
std::vector<AveragingRun> syntheticRuns(const std::vector<float>& trs, int n,
                                        const std::vector<std::vector<int>>& onsets, float level = 100.0f,
                                        float sd = 1.0f)
{
    // The seed is fixed and one generator serves all runs of a call, so the same arguments give
    // the same values again while the runs of one call still differ in their noise.
    std::mt19937 gen(1234);
    std::normal_distribution<float> noise(0.0f, sd);
    std::vector<AveragingRun> runs;
    // The loop indexes onsets with the run number, so onsets needs at least one entry, possibly
    // empty, for each TR.
    for (std::size_t r = 0; r < trs.size(); ++r) {
        AveragingRun run;
        run.TR = trs[r];
        run.values.assign(std::size_t(n), 0.0f);
        // Each run lies 7 above the one before it, so a baseline taken from the wrong run changes
        // the percent values.
        for (int i = 0; i < n; ++i)
            run.values[std::size_t(i)] = level + float(r) * 7.0f + noise(gen);
        // Onsets are 1-based volumes and the vector is 0-based: onset 10 raises indexes 11 to 13.
        // Under the index rule o + t - 1 these are t = 2 to 4, so the points up to t = 1 still
        // show the baseline. The bound on o + k cuts off a response that would run past the last
        // volume.
        for (int o : onsets[r])
            for (int k = 1; k <= 3 && o + k < n; ++k)
                run.values[std::size_t(o + k)] += 5.0f;
        runs.push_back(run);
    }
    return runs;
}

// Flattens (run, onsets) groups into the parallel arrays of a curve: one file index, file name and
// first-event position per group, and a single list with the events of all groups. Groups of 5 and
// 2 events give first events {0, 5} and 7 events in total.
AVGCurve curve(const QString& name, const std::vector<std::pair<int, std::vector<int>>>& groups, int points, int pre,
               int duration)
{
    AVGCurve c;
    c.curveName = name;
    c.nrOfTimePoints = points;
    for (const auto& [run, onsets] : groups) {
        c.eventGroupFileIndex.push_back(run);
        c.eventGroupFileName << QStringLiteral("/runs/r%1.vtc").arg(run);
        // The size is taken before this group's onsets are inserted, which makes it the position
        // of the group's first event. After the insert it would point at the next group.
        c.eventGroupFirstEvent.push_back(int(c.eventPoints.size()));
        c.eventPoints.insert(c.eventPoints.end(), onsets.begin(), onsets.end());
    }
    // Both counts are derived from the arrays once these are complete, so they agree with them;
    // the last group has no other end mark than nrOfConditionEvents.
    c.nrOfConditionEvents = int(c.eventPoints.size());
    c.nrOfEventGroups = int(c.eventGroupFirstEvent.size());
    // The points before the event, the event itself and the points after it add up to the curve
    // length: 12 points with pre 2 leave 12 - 2 - 1 = 9 after it, so t runs from -2 to 9.
    setAvgDisplayIntervals(c, pre, duration, points - pre - 1, {192, 192, 192}, {192, 192, 192});
    return c;
}

// One combination of file version, units, baseline and error type. The level and SD have defaults,
// so only the cases about large raw values need to name them.
struct NumpyCase {
    const char* name;
    int version;
    int protocolUnit;      // 1 volumes, 2 ms
    int pointResolution;   // -1, -2, ms
    int baselineMode;
    bool stdErr;
    float level = 100.0f;   // raw values near 10,000 with a small spread lose their SD to float sums of squares
    float sd = 1.0f;
};

class AveragingAgainstNumpy : public ::testing::TestWithParam<NumpyCase> {};

// numpy version of the passes, from the rules: volume index o + t - 1, time
// sampling by linear interpolation with a left neighbour below n - 1,
// baselines per run / run and curve / event, SD with ddof 0, SE = SD / sqrt(n).
const char* kNumpyAveraging = R"PY(
import json, sys
import numpy as np
spec = json.load(open(sys.argv[1]))
runs = [(np.array(r["values"], dtype=np.float64), np.float32(r["TR"])) for r in spec["runs"]]
pu, pr, mode, ver = spec["protocolUnit"], spec["pointResolution"], spec["baseline"], spec["version"]
def samples(run, onset, ts):
    tc, tr = runs[run]
    n = len(tc)
    ts = np.asarray(ts, dtype=np.int64)
    if ver <= 2:
        idx = onset + ts - 1
        ok = (idx >= 0) & (idx < n)
        return np.where(ok, tc[np.clip(idx, 0, n - 1)], 0.0), ok
    if pr == -1 and pu == 1:
        idx = onset + ts - 1
        ok = (idx >= 0) & (idx < n)
        return np.where(ok, tc[np.clip(idx, 0, n - 1)], 0.0), ok
    tri = int(tr)
    step = tri if pr == -1 else (1000 if pr == -2 else pr)
    t0 = (onset - 1) * tri if pu == 1 else onset
    T = t0 + ts * step
    x = (T.astype(np.float32) / tr).astype(np.float64)
    i = np.floor(x).astype(np.int64)
    ok = (T >= 0) & (T < tri * n) & (i + 1 < n)
    return np.where(ok, np.interp(x, np.arange(n), tc), 0.0), ok
out = []
curves = spec["curves"]
base_file, base_cond, base_epoch = {}, {}, {}
if mode >= 1:
    for ci, c in enumerate(curves):
        e = 0
        for run, onsets in c["groups"]:
            for o in onsets:
                ks = np.arange(c["points"])
                ts = ks if ver <= 2 else c["start"] + ks
                inwin = (ts >= spec["from"]) & (ts <= spec["to"])
                v, ok = samples(run, o, ts)
                v = v[inwin & ok]
                base_file.setdefault(run, []).extend(v)
                base_cond.setdefault((run, ci), []).extend(v)
                base_epoch[(ci, e)] = list(v)
                e += 1
for ci, c in enumerate(curves):
    cols = []
    e = 0
    for run, onsets in c["groups"]:
        for o in onsets:
            ks = np.arange(c["points"])
            ts = ks if ver <= 2 else c["start"] + ks
            v, ok = samples(run, o, ts)
            if mode >= 1:
                b = base_file[run] if (mode == 1 or ver <= 2) else (base_cond[(run, ci)] if mode == 2 else base_epoch[(ci, e)])
                b = np.mean(b)
                v = 100.0 * (v - b) / b
            cols.append(np.where(ok, v, np.nan))
            e += 1
    m = np.array(cols)
    mean = np.nanmean(m, axis=0)
    sd = np.nanstd(m, axis=0, ddof=0)
    cnt = np.sum(~np.isnan(m), axis=0)
    err = sd / np.sqrt(cnt) if spec["stderr"] else sd
    print(" ".join("%.6f" % x for x in mean))
    print(" ".join("%.6f" % x for x in err))
)PY";

// Builds one definition, writes the same runs, curves and settings as JSON for the numpy script,
// and compares its means and errors with those of averageEventCurves point by point. The expected
// values therefore come from a separate implementation and not from stored numbers.
TEST_P(AveragingAgainstNumpy, CurvesMatch)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const NumpyCase& p = GetParam();
    const bool ms = p.protocolUnit == 2;
    // 1-based volumes for each run. With 160 volumes the 12-point windows stay inside the runs:
    // the earliest volume window starts at index 10 - 2 - 1 = 7 and the latest ends at 140 + 9 - 1
    // = 148. Every point thus has events to average.
    const std::vector<std::vector<int>> onsetVolumes{{10, 40, 70, 100, 130}, {20, 60, 100, 140}, {15, 55, 95}};
    std::vector<AveragingRun> runs = syntheticRuns({2000.0f, 2500.0f, 2000.0f}, 160, onsetVolumes, p.level, p.sd);
    // With volume onsets and volume points the reference picks samples by index and does not use
    // the TR. The other cases keep 2500 ms for this run, so runs with different TRs meet in one
    // average.
    if (p.protocolUnit == 1 && p.pointResolution == -1)
        runs[1].TR = 2000.0f;
    AVGDefinition d;
    d.fileVersion = p.version;
    d.protocolTimeResolution = p.protocolUnit;
    d.resolutionOfDataPoints = p.pointResolution;
    d.baselineMode = p.baselineMode;
    // The window bounds count differently by version. Up to version 2 the points start at the
    // event, so 0 to 1 covers the onset volume and the next one; later the bounds are relative to
    // the event and -2 to 0 covers the two points before it and the event point. Both windows end
    // before the boxcar rises.
    d.averageBaselineFrom = p.version <= 2 ? 0 : -2;
    d.averageBaselineTo = p.version <= 2 ? 1 : 0;
    d.variationBarsStdErr = p.stdErr;
    // Picks onsets of a run by position and turns them into ms when the protocol needs it. Volume
    // v starts at (v - 1) * TR, so volume 10 at TR 2000 gives 18000 and volume 20 at TR 2500 gives
    // 47500. It reads the TR from runs at the time of the call, so it has to be called after the
    // TR change above.
    const auto onsetsOf = [&](int run, std::initializer_list<int> which) {
        std::vector<int> o;
        for (int i : which) {
            const int v = onsetVolumes[std::size_t(run)][std::size_t(i)];
            o.push_back(ms ? (v - 1) * int(runs[std::size_t(run)].TR) : v);
        }
        return o;
    };
    // Run 2 feeds both curves. That separates baseline mode 1, where the reference pools all
    // baseline samples of a run across curves, from mode 2, where each curve has its own mean for
    // the run.
    d.curves = {curve("A", {{0, onsetsOf(0, {0, 1, 2, 3, 4})}, {2, onsetsOf(2, {0, 1})}}, 12, 2, 3),
                curve("B", {{1, onsetsOf(1, {0, 1, 2, 3})}, {2, onsetsOf(2, {2})}}, 12, 2, 3)};
    d.nrOfCurves = 2;

    QJsonArray jsRuns;
    for (const AveragingRun& r : runs) {
        QJsonArray v;
        for (float x : r.values)
            v.append(double(x));
        jsRuns.append(QJsonObject{{"values", v}, {"TR", double(r.TR)}});
    }
    QJsonArray jsCurves;
    for (const AVGCurve& c : d.curves) {
        QJsonArray groups;
        for (int g = 0; g < c.nrOfEventGroups; ++g) {
            const int first = c.eventGroupFirstEvent[std::size_t(g)];
            // A group ends where the next one begins, and the last ends at the event total. First
            // events {0, 5} with 7 events give the ranges 0 to 4 and 5 to 6.
            const int last = g + 1 < c.nrOfEventGroups ? c.eventGroupFirstEvent[std::size_t(g + 1)] : c.nrOfConditionEvents;
            QJsonArray onsets;
            for (int e = first; e < last; ++e)
                onsets.append(c.eventPoints[std::size_t(e)]);
            groups.append(QJsonArray{c.eventGroupFileIndex[std::size_t(g)], onsets});
        }
        // The script computes t as start + k, so the first display interval must start at the t of
        // the first data point.
        jsCurves.append(QJsonObject{{"groups", groups}, {"points", c.nrOfTimePoints}, {"start", c.intervalStart[0]}});
    }
    // The keys are the ones the script looks up by name; renaming one here without the script ends
    // in a KeyError there.
    const QJsonObject spec{{"runs", jsRuns},          {"curves", jsCurves},         {"protocolUnit", p.protocolUnit},
                           {"pointResolution", p.pointResolution}, {"baseline", p.baselineMode}, {"version", p.version},
                           {"from", d.averageBaselineFrom},        {"to", d.averageBaselineTo},  {"stderr", p.stdErr}};
    QTemporaryDir dir;
    QFile f(dir.filePath("spec.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(spec).toJson());
    // Closing flushes the buffered JSON to disk, which has to happen before the Python process
    // opens the file.
    f.close();
    const auto lines = referenceLines(QString::fromLatin1(kNumpyAveraging), {f.fileName()});
    ASSERT_EQ(lines.size(), 4u);

    AveragingResult r;
    QString why;
    ASSERT_TRUE(averageEventCurves(d, runs, r, why)) << why.toStdString();
    for (std::size_t c = 0; c < 2; ++c) {
        ASSERT_EQ(r.values[c].size(), 12u);
        for (std::size_t k = 0; k < 12; ++k) {
            // Single-precision samples against double: a few units in the 6th digit of the mean; the SD
            // and SE to the 4th digit also where the values lie near 10,000.
            EXPECT_NEAR(r.values[c][k], lines[2 * c][k], 2e-3 * std::max(1.0, std::fabs(lines[2 * c][k])))
                << "curve " << c << " point " << k;
            // The script yields NaN at a point that no event covers. An infinite reference value
            // would also make the tolerance infinite, and the comparison would then pass for any
            // finite result.
            ASSERT_TRUE(std::isfinite(lines[2 * c][k]) && std::isfinite(lines[2 * c + 1][k]));
            EXPECT_NEAR(r.errors[c][k], lines[2 * c + 1][k], 1e-4 * std::max(1.0, std::fabs(lines[2 * c + 1][k])))
                << "curve " << c << " point " << k;
        }
    }
    // Labels number the curves from 1 and add the curve name. The total sums the points of both
    // curves, 12 + 12, while maxPoints is the length of the longest.
    EXPECT_EQ(r.labels, QStringList({"Curve 1: A", "Curve 2: B"}));
    EXPECT_EQ(r.totalPoints, 24);
    EXPECT_EQ(r.maxPoints, 12);
}

// Each baseline mode from 0 to 3 appears in at least one case, and points are spaced by volume, by
// second and by 500 ms. The version 2 case takes the older branch of the script, where t starts at
// 0 and the baseline is per run. The case names become part of the test names, for which
// GoogleTest accepts letters and digits.
INSTANTIATE_TEST_SUITE_P(
    EventAveraging, AveragingAgainstNumpy,
    ::testing::Values(NumpyCase{"VolumesNoBaselineSD", 4, 1, -1, 0, false},
                      NumpyCase{"VolumesFileBaselineSE", 4, 1, -1, 1, true},
                      NumpyCase{"SecondsConditionBaselineTwoTRs", 4, 1, -2, 2, true},
                      NumpyCase{"MsProtocol500msEpochBaseline", 4, 2, 500, 3, true},
                      NumpyCase{"MsProtocolVolumePointsFileBaseline", 4, 2, -1, 1, false},
                      NumpyCase{"Version2FileBaseline", 2, 1, -1, 1, true},
                      NumpyCase{"RawValuesNear10000SD", 4, 1, -1, 0, false, 10000.0f, 3.0f},
                      NumpyCase{"RawValuesNear10000SE", 4, 1, -2, 0, true, 10000.0f, 3.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// One run of n volumes holding 0, 1, 2, ...
AVGDefinition rampDefinition(int protocolUnit, int pointResolution, int pre, int points, std::vector<int> onsets)
{
    AVGDefinition d;
    d.fileVersion = 4;
    d.protocolTimeResolution = protocolUnit;
    d.resolutionOfDataPoints = pointResolution;
    // The only group refers to run 0, which matches the one-element vector that ramp returns.
    // Results are then found in values[0].
    d.curves = {curve("Ramp", {{0, std::move(onsets)}}, points, pre, 1)};
    d.nrOfCurves = 1;
    return d;
}

// Index i holds 10 * i, so interpolation at a fractional index x returns exactly 10 * x. An
// expected value of 45 can be read directly as x = 4.5.
std::vector<AveragingRun> ramp(int n, float TR)
{
    AveragingRun r;
    r.TR = TR;
    for (int i = 0; i < n; ++i)
        r.values.push_back(float(i) * 10.0f);
    return {r};
}

TEST(EventAveraging, WorkedExamplesOfTheSamplingRule)
{
    AveragingResult r;
    QString why;
    // Volumes, pre 5, event at volume 3 and at volume 10: points t = -5..-3 of the first are invalid.
    AVGDefinition d = rampDefinition(1, -1, 5, 8, {3, 10});
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    EXPECT_FLOAT_EQ(r.values[0][0], 40.0f);      // only the second event: index 10 - 5 - 1
    // Point 5 is t = 0, where both events are valid: volume 3 is index 2 with value 20, volume 10
    // is index 9 with value 90.
    EXPECT_FLOAT_EQ(r.values[0][5], (20.0f + 90.0f) / 2.0f);
    // Every event invalid at a point: count stays 1, mean 0, variation 0.
    d = rampDefinition(1, -1, 5, 3, {3});
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    // With 3 points and pre 5, t runs from -5 to -3 and the indexes 3 + t - 1 from -3 to -1, all
    // before the run.
    EXPECT_EQ(r.values[0], (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(r.errors[0], (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // ms protocol, 500 ms points, TR 2000: event 10000 ms, t = -2 -> T 9000, x 4.5.
    d = rampDefinition(2, 500, 2, 1, {10000});
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    EXPECT_FLOAT_EQ(r.values[0][0], 45.0f);
    // Volume protocol, points in seconds, TR 2000: volume 11 starts at 20000; t = 3 -> x 11.5.
    d = rampDefinition(1, -2, 0, 4, {11});
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    // T = 20000 + 3 * 1000 = 23000 and 23000 / 2000 = 11.5, halfway between the values 110 and
    // 120.
    EXPECT_FLOAT_EQ(r.values[0][3], 115.0f);
    // The last volume is never the left neighbour: x = 19 of 20 volumes is invalid.
    d = rampDefinition(1, -2, 0, 3, {19});
    // Volume 19 starts at 36000, so t = 2 gives T = 38000. That is still inside the 40000 ms of
    // the run, so only the neighbour rule can exclude the point.
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    EXPECT_FLOAT_EQ(r.values[0][2], 0.0f);   // x = 19: no right neighbour
    // Here x = 18, whose right neighbour is index 19, the last volume, so the sample counts.
    EXPECT_FLOAT_EQ(r.values[0][0], 180.0f);
}

// The duration is in the unit of the protocol, volumes or ms, while the expected shift is in data
// points.
struct IntervalCase {
    const char* name;
    int protocolUnit, pointResolution, duration;
    float TR;
    int expectedShift;
};

class ThirdIntervalShift : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(ThirdIntervalShift, DurationInDataPoints)
{
    const IntervalCase& c = GetParam();
    AVGDefinition d = rampDefinition(c.protocolUnit, c.pointResolution, 2, 5, {5});
    // Replaces the duration of 1 that rampDefinition passes on, so a shift that ignored this field
    // would not match the expected one.
    d.curves[0].intervalLength[1] = c.duration;
    AveragingResult r;
    QString why;
    ASSERT_TRUE(averageEventCurves(d, ramp(40, c.TR), r, why)) << why.toStdString();
    // The starts are read from d after the call: averageEventCurves takes the definition as a
    // modifiable argument and updates its third interval.
    EXPECT_EQ(d.curves[0].intervalStart[2] - d.curves[0].intervalStart[1], c.expectedShift);
}

// Three volumes of 2000 ms are 6000 ms, or 6 points of 1000 ms. 1250 ms are 2.5 points of 500 ms
// and count as 3. Volumes shown as volumes need no conversion, so 3 stays 3 and a TR of 0 is
// accepted.
INSTANTIATE_TEST_SUITE_P(EventAveraging, ThirdIntervalShift,
                         ::testing::Values(IntervalCase{"ThreeVolumesTR2000In1000ms", 1, 1000, 3, 2000.0f, 6},
                                           IntervalCase{"Ms1250In500ms", 2, 500, 1250, 2000.0f, 3},
                                           IntervalCase{"VolumesWithoutTR", 1, -1, 3, 0.0f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventAveraging, EmptyBaselinesAreLeftOutNotDividedBy)
{
    // Mode 1: the baseline window lies before the run for the only event: no baseline at all.
    AVGDefinition d = rampDefinition(1, -1, 2, 4, {1});
    d.baselineMode = 1;
    d.averageBaselineFrom = -2;
    d.averageBaselineTo = -1;
    AveragingResult r;
    QString why;
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    // The event is at volume 1, so t = -2 and -1 fall on indexes -2 and -1 and the run collects no
    // baseline sample. The call still succeeds and reports this through the flag, and the values
    // must stay finite.
    EXPECT_TRUE(r.emptyBaselines);
    for (float v : r.values[0])
        EXPECT_TRUE(std::isfinite(v));
    // Mode 3: an event without an epoch baseline no longer pulls the mean toward 0.
    d = rampDefinition(1, -1, 2, 4, {1, 10});
    d.baselineMode = 3;
    d.averageBaselineFrom = -2;
    d.averageBaselineTo = -1;
    ASSERT_TRUE(averageEventCurves(d, ramp(20, 2000.0f), r, why));
    const float base = (70.0f + 80.0f) / 2.0f;   // volumes 8 and 9 of the second event
    // Point 3 is t = 1, which for the event at volume 10 is index 10 with value 100. Against the
    // base of 75 this is 33.33 percent. Counting the first event as 0 would halve it to 16.67.
    EXPECT_NEAR(r.values[0][3], 100.0f * (100.0f - base) / base, 1e-3f);
}

// No curves and no runs is a valid input: the call returns true with an empty result.
TEST(EventAveraging, EmptyDefinitionAveragesToNothing)
{
    AVGDefinition d;
    d.fileVersion = 4;
    d.protocolTimeResolution = 1;
    AveragingResult r;
    QString why;
    ASSERT_TRUE(averageEventCurves(d, {}, r, why));
    EXPECT_TRUE(r.values.empty());
    EXPECT_EQ(r.totalPoints, 0);
}

// A case changes one aspect of a valid definition or its runs through damage and names a part of
// the message expected for it.
struct RefusalCase {
    const char* name;
    std::function<void(AVGDefinition&, std::vector<AveragingRun>&)> damage;
    const char* message;
};

class AveragingRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(AveragingRefusals, RefusedWithAMessageAndNoResult)
{
    // Points in seconds make the sampling depend on the TR, which the case without a TR relies on.
    AVGDefinition d = rampDefinition(1, -2, 2, 5, {5});
    std::vector<AveragingRun> runs = ramp(20, 2000.0f);
    GetParam().damage(d, runs);
    AveragingResult r;
    // The 42 is a marker: it has to survive the call, which shows that a refusal leaves the
    // caller's result as it was.
    r.totalPoints = 42;
    QString why;
    EXPECT_FALSE(averageEventCurves(d, runs, r, why));
    EXPECT_TRUE(why.contains(QLatin1String(GetParam().message))) << why.toStdString();
    EXPECT_EQ(r.totalPoints, 42);
}

// Each case aims at one check. Run index 3 is out of range because the list holds a single run,
// and a count of 2 disagrees with the one curve in the vector.
INSTANTIATE_TEST_SUITE_P(
    EventAveraging, AveragingRefusals,
    ::testing::Values(
        RefusalCase{"NoTRForTimeSampling", [](AVGDefinition&, std::vector<AveragingRun>& r) { r[0].TR = 0.0f; },
                    "has no repetition time"},
        RefusalCase{"BaselineModeFour", [](AVGDefinition& d, std::vector<AveragingRun>&) { d.baselineMode = 4; },
                    "Unknown baseline mode 4"},
        RefusalCase{"RunOutsideList",
                    [](AVGDefinition& d, std::vector<AveragingRun>&) { d.curves[0].eventGroupFileIndex[0] = 3; },
                    "names run 3"},
        RefusalCase{"EventsBeforeFirstRun",
                    [](AVGDefinition& d, std::vector<AveragingRun>&) {
                        // Puts an event in front and moves the start of the first group to 1, so
                        // event 0 belongs to no run. The event count is raised as well, which
                        // leaves the group start as the only inconsistency.
                        d.curves[0].eventPoints.insert(d.curves[0].eventPoints.begin(), 2);
                        d.curves[0].nrOfConditionEvents = 2;
                        d.curves[0].eventGroupFirstEvent[0] = 1;
                    },
                    "start before the first run"},
        RefusalCase{"FiftyOneCurvesWithEpochBaseline",
                    [](AVGDefinition& d, std::vector<AveragingRun>&) {
                        d.baselineMode = 3;
                        d.curves.assign(51, d.curves[0]);
                        // The count has to follow the vector, or the refusal could come from the
                        // count check that the next case covers.
                        d.nrOfCurves = 51;
                    },
                    "at most 50 curves"},
        RefusalCase{"CurveCountMismatch", [](AVGDefinition& d, std::vector<AveragingRun>&) { d.nrOfCurves = 2; },
                    "holds 2 curves"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
