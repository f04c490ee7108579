// What the averaging set-up windows compute: colours, durations and the
// largest TR from runs' protocols (VTC and PRT files from an independent
// Python writer), the AVG definition they write (bytes equal to the Python
// AVG writer's), the expected response against scipy, and its plot.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/avg_file.h"
#include "protocols/avg_setup.h"
#include "protocols/run_protocols.h"
#include "tests/protocols/avg_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {


// Gives each test a new folder with the run files of the Python writer and a document to load them
// with.
class AvgSetupRuns : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on with run
    // files that weren't written.
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON();
        QString out;
        ASSERT_TRUE(runAvgScript("avg_runs.py", {dir.path()}, out))
            << out.toStdString();
        doc.TypeExtension = QStringLiteral(".vmr");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The middle run lies in a sub-folder, so a written definition has to keep "b/" in its name,
    // relative to the common folder.
    QStringList threeRuns() const { return {path("run0.vtc"), path("b/run1.vtc"), path("run2.vtc")}; }
    // Uses EXPECT because it returns a value. After a failed load the list can be short, so a
    // caller should check its size before using an index.
    std::vector<RunProtocol> load(const QStringList& files)
    {
        std::vector<RunProtocol> runs;
        QString why;
        EXPECT_TRUE(loadRunProtocols(doc, nullptr, files, {}, AvgDataKind::VTC, runs, why)) << why.toStdString();
        return runs;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

// Covers how values from several runs are joined: colours are averaged over the runs holding the
// condition, the duration comes from one run, and the TR is the largest found.
TEST_F(AvgSetupRuns, ColoursDurationsAndLargestTR)
{
    const std::vector<RunProtocol> runs = load(threeRuns());
    // The later lines use runs[1] and runs[2], so a short list has to end the test here.
    ASSERT_EQ(runs.size(), 3u);
    const ConditionLook look = conditionColorsAndDurations({"Faces", "Houses", "Absent"}, runs);
    EXPECT_EQ(look.red, (std::vector<int>{128, 0, 0}));
    EXPECT_EQ(look.green, (std::vector<int>{0, 228, 0}));   // (255 + 200) / 2 rounded half up
    EXPECT_EQ(look.blue, (std::vector<int>{128, 0, 0}));
    // "Absent" is in none of the runs and gets 0 for colour and duration; here that isn't an
    // error, unlike in buildAvgDefinition().
    EXPECT_EQ(look.duration, (std::vector<int>{4, 2, 0}));
    EXPECT_FLOAT_EQ(look.maxTR, 2500.0f);
    // A condition missing from the first run takes its duration from the first run holding it.
    const ConditionLook later = conditionColorsAndDurations({"Houses"}, {runs[1], runs[2]});
    EXPECT_EQ(later.duration, std::vector<int>{2});
    // Milliseconds: 0 to 1999 lasts 2000.
    EXPECT_EQ(conditionColorsAndDurations({"Faces"}, load({path("run_ms.vtc")})).duration, std::vector<int>{2000});
}

// Builds a definition from the runs' protocols and compares it, byte for byte, with what the
// Python writer makes of a spec typed in by hand.
TEST_F(AvgSetupRuns, DefinitionWrittenAsThePythonWriterWritesIt)
{
    const std::vector<RunProtocol> runs = load(threeRuns());
    // Second colour, thickness, text and background colours, baseline range and error bars aren't
    // set here, so the byte comparison also fixes what buildAvgDefinition() gives for them.
    AvgSetupOptions o;
    o.preInterval = 2;
    o.postInterval = 10;
    o.resolutionOfDataPoints = -2;
    o.baselineMode = 2;
    AVGDefinition def;
    QString why;
    ASSERT_TRUE(buildAvgDefinition({"Faces"}, runs, o, def, why)) << why.toStdString();
    ASSERT_EQ(def.curves.size(), 1u);
    // 2 before the event + 1 + 10 after it.
    EXPECT_EQ(def.nrOfTimePoints, 13);
    // Run 1 has no "Faces" interval, so it gets no group, yet it stays in the list of runs; index
    // 2 would otherwise point to the wrong file.
    EXPECT_EQ(def.curves[0].eventGroupFileIndex, (std::vector<int>{0, 2}));
    EXPECT_EQ(def.curves[0].eventPoints, (std::vector<int>{10, 30, 8}));
    EXPECT_EQ(def.curves[0].timeCourseColor1, (AvgColor{128, 0, 128}));
    // The duration comes from the first run holding the condition. In run 2 it is 2, as the mesh
    // test shows.
    EXPECT_EQ(def.curves[0].intervalLength[1], 4);

    const QJsonObject spec{
        {"kind", "VTC"},
        {"protocolUnit", "Volumes"},
        {"pointUnit", "Seconds"},
        {"pre", 2},
        {"post", 10},
        {"base", dir.path() + "/"},
        {"runs", QJsonArray{"run0.vtc", "b/run1.vtc", "run2.vtc"}},
        {"curves", QJsonArray{QJsonObject{{"name", "Faces"},
                                          {"groups", QJsonArray{QJsonArray{0, QJsonArray{10, 30}},
                                                                QJsonArray{2, QJsonArray{8}}}},
                                          {"duration", 4},
                                          {"color", QJsonArray{128, 0, 128}},
                                          {"color2", QJsonArray{7, 8, 9}},
                                          {"thick", 2}}}},
        {"background", QJsonArray{1, 2, 3}},
        {"text", QJsonArray{4, 5, 6}},
        {"baseline", 2},
        {"from", -2},
        {"to", 0},
        {"stderr", true}};
    QFile json(path("spec.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(spec).toJson());
    // Close before the script starts, or the text could still be in the buffer and the script
    // would read an incomplete file.
    json.close();
    QString out;
    ASSERT_TRUE(runAvgScript("avg_reference.py", {"write", json.fileName(), path("theirs.avg")}, out))
        << out.toStdString();
    QFile theirs(path("theirs.avg"));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    // avgFileBytes() gives the content without a file, so this compares the format apart from the
    // saving, which the lines below cover.
    EXPECT_EQ(avgFileBytes(def), theirs.readAll());

    AVGDefinition back;
    ASSERT_TRUE(writeAvgFile(path("ours.avg"), def, why));
    ASSERT_EQ(readAvgFileV4(path("ours.avg"), {}, back, why), AvgReadStatus::Ok);
    EXPECT_EQ(back.curves[0].eventPoints, def.curves[0].eventPoints);
    EXPECT_EQ(back.funcFiles, def.funcFiles);
}

// The SSM names are set by hand on the loaded runs and must come out relative to the same folder
// as the run names.
TEST_F(AvgSetupRuns, MeshRunsWriteTheirSsmNamesBesideThem)
{
    std::vector<RunProtocol> runs = load({path("run0.vtc"), path("run2.vtc")});
    runs[0].ssmFile = path("maps/s0.ssm");
    runs[1].ssmFile = path("maps/s2.ssm");
    AvgSetupOptions o;
    o.dataKind = AvgDataKind::MTC;
    o.includeSSM = true;
    // Takes the duration from the last run holding the condition instead of the first, which gives
    // 2 here where the first run would give 4.
    o.durationFromLastRun = true;
    AVGDefinition def;
    QString why;
    ASSERT_TRUE(buildAvgDefinition({"Faces"}, runs, o, def, why)) << why.toStdString();
    const QByteArray bytes = avgFileBytes(def);
    // The blanks are part of the check: labels are padded so that the values line up, and the SSM
    // line stands directly below the kind, followed by an empty line.
    EXPECT_TRUE(bytes.contains("FuncDataType:           MTC\nIncludeSSM:             Yes\n\n"));
    EXPECT_TRUE(bytes.contains("\n\"run0.vtc\"  \"maps/s0.ssm\"\n\"run2.vtc\"  \"maps/s2.ssm\"\n"));
    EXPECT_EQ(def.curves[0].intervalLength[1], 2);   // the last run holding it: 8 to 9
}

// One bad entry refuses the whole call, even when the others are good, and the reason names it.
TEST_F(AvgSetupRuns, RefusalsNameTheConditionOrTheRun)
{
    const std::vector<RunProtocol> runs = load(threeRuns());
    AVGDefinition def;
    // A mark to show that a refused build leaves the caller's definition alone.
    def.nrOfCurves = 7;
    QString why;
    EXPECT_FALSE(buildAvgDefinition({"Faces", "Absent"}, runs, {}, def, why));
    EXPECT_TRUE(why.contains("\"Absent\" has no interval")) << why.toStdString();
    EXPECT_EQ(def.nrOfCurves, 7);
    std::vector<RunProtocol> out;
    EXPECT_FALSE(loadRunProtocols(doc, nullptr, {path("run0.vtc"), path("moved.vtc")}, {}, AvgDataKind::VTC, out, why));
    EXPECT_TRUE(why.contains("moved.vtc")) << why.toStdString();
    // run0.vtc could be loaded, but the caller still gets no partial list.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(loadRunProtocols(doc, nullptr, {path("unlinked.vtc")}, {}, AvgDataKind::VTC, out, why));
}

// The suffix is recognised in upper case too and kept as typed. Another extension isn't replaced:
// ".avg" goes behind it, so "a.txt" becomes "a.txt.avg".
TEST(AvgSetup, FileNameSuffix)
{
    EXPECT_EQ(avgFileNameWithSuffix("/d/a.AVG"), QStringLiteral("/d/a.AVG"));
    EXPECT_EQ(avgFileNameWithSuffix("/d/a.txt"), QStringLiteral("/d/a.txt.avg"));
    EXPECT_EQ(avgFileNameWithSuffix("/d/a"), QStringLiteral("/d/a.avg"));
}

// The duration is given in protocol units, 1 for volumes and 2 for milliseconds, and maxTR in
// milliseconds. The last two fields are the expected results: the number of data points and the
// milliseconds per point.
struct DurationCase {
    const char* name;
    int d, protocolUnit;
    bool inSeconds;
    float maxTR;
    int points;
    float T;
};

class ExpectedResponseDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(ExpectedResponseDuration, InDataPoints)
{
    const DurationCase& c = GetParam();
    // Starts at a value that no case expects, so a result that was never set can't pass.
    int points = -1;
    float T = 0.0f;
    ASSERT_TRUE(expectedResponseDuration(c.d, c.protocolUnit, c.inSeconds, c.maxTR, points, T));
    EXPECT_EQ(points, c.points);
    EXPECT_FLOAT_EQ(T, c.T);
}

// Three volumes of 2000 ms last 6000 ms: 6 points of 1000 ms, or 3 points of one volume. 5000 ms
// are 2.5 volumes, and the part of a volume is cut off, giving 2; in seconds they are 5 points.
INSTANTIATE_TEST_SUITE_P(AvgSetup, ExpectedResponseDuration,
                         ::testing::Values(DurationCase{"ThreeVolumesInSeconds", 3, 1, true, 2000.0f, 6, 1000.0f},
                                           DurationCase{"ThreeVolumesInVolumes", 3, 1, false, 2000.0f, 3, 2000.0f},
                                           DurationCase{"Ms5000InVolumes", 5000, 2, false, 2000.0f, 2, 2000.0f},
                                           DurationCase{"Ms5000InSeconds", 5000, 2, true, 2000.0f, 5, 1000.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a TR of 0 there is no length for a volume, so the function must return false instead of a
// duration.
TEST(AvgSetup, NoTRMeansNoDuration)
{
    int points = 0;
    float T = 0.0f;
    EXPECT_FALSE(expectedResponseDuration(3, 1, false, 0.0f, points, T));
}

// pre is the number of points before the event and n the number of all points, pre + 1 + post: 2 +
// 1 + 16 = 19 in the first case.
struct TickCase {
    const char* name;
    int pre, n, first, spacing;
};

class ExpectedResponseTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(ExpectedResponseTicks, FirstAndSpacing)
{
    const TickSpacing t = expectedResponseTicks(GetParam().pre, GetParam().n);
    EXPECT_EQ(t.first, GetParam().first);
    EXPECT_EQ(t.spacing, GetParam().spacing);
}

// The ticks are placed so that one falls on the event at index pre. With pre 2 and spacing 4 they
// start at 2; with pre 5 and spacing 5 they start at 0 and the second is at 5. In these cases the
// spacing is n / 4 rounded down: 19 gives 4, 22 gives 5 and 4 gives 1.
INSTANTIATE_TEST_SUITE_P(AvgSetup, ExpectedResponseTicks,
                         ::testing::Values(TickCase{"Pre2Post16", 2, 19, 2, 4}, TickCase{"Pre0Post16", 0, 17, 0, 4},
                                           TickCase{"Pre5", 5, 22, 0, 5}, TickCase{"Pre0Post3", 0, 4, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// scipy's two-gamma kernel normalised to sum 1, convolved with numpy (volumes)
// or on the millisecond grid at lags 1 .. K - 3 (ms protocols); scaled to beta.
const char* kScipyHRF = R"PY(
import sys
import numpy as np
from scipy.stats import gamma
mode, T, beta = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
x = np.array([float(v) for v in sys.argv[4].split(",")])
p = [6, 16, 1, 1, 6, 0, 32]
dt = 0.001 if mode == 2 else T / 1000.0
K = int(np.float32(p[6]) / np.float32(dt)) + 1
t = np.arange(K) * dt - p[5]
h = np.where(t > 0, gamma.pdf(t, p[0] / p[2], scale=p[2]) - gamma.pdf(t, p[1] / p[3], scale=p[3]) / p[4], 0.0)
h = h / np.abs(h).max()
h = h / abs(h.sum())
n = len(x)
if mode == 1:
    out = np.convolve(x, h)[:n]
else:
    m = int(np.floor(T + 0.5))
    u = x[np.minimum((np.arange(n * m) / T).astype(int), n - 1)]
    s = int(T)
    out = np.zeros(n)
    for k in range(n):
        g = k * s
        lags = np.arange(1, min(K - 3, g) + 1)
        out[k] = np.sum(h[lags] * u[g - lags])
print(" ".join("%.9g" % v for v in out / out.max() * beta))
)PY";

// pre, duration and n count data points, and T is the length of a point in milliseconds for both
// protocol units.
struct HRFCase {
    const char* name;
    int protocolUnit;
    float T;
    int pre, duration, n;
};

class ApplyHRF : public ::testing::TestWithParam<HRFCase> {};

// Runs the same boxcar through applyHRF() and the Python script above and compares them point by
// point.
TEST_P(ApplyHRF, MatchesScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const HRFCase& c = GetParam();
    std::vector<float> x(std::size_t(c.n), 0.0f);
    QStringList text;
    for (int i = 0; i < c.n; ++i) {
        // The boxcar is 1 from pre up to, but not including, pre + duration: points 2, 3 and 4 for
        // the first case.
        x[std::size_t(i)] = i >= c.pre && i < c.pre + c.duration ? 1.0f : 0.0f;
        text << QString::number(x[std::size_t(i)]);
    }
    // The boxcar goes to the script as one argument joined by commas, in the order the script
    // reads them: unit, point length, beta, values.
    const std::vector<double> expected = referenceNumbers(
        QString::fromLatin1(kScipyHRF), {QString::number(c.protocolUnit), QString::number(c.T), "0.75", text.join(",")});
    // The loop below uses one index for both lists, so their lengths must agree first.
    ASSERT_EQ(expected.size(), x.size());
    // Works in place. The seven kernel parameters must stay equal to the list p in the script, or
    // the two curves would differ for that reason alone.
    applyHRF(x, c.protocolUnit, c.T, {6, 16, 1, 1, 6, 0, 32}, 0.75f);
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(x[i], expected[i], 1e-5 * 0.75) << "point " << i;   // relative to the peak
    // The result is scaled so that its highest point is the given beta, whatever the length of the
    // boxcar.
    EXPECT_NEAR(*std::max_element(x.begin(), x.end()), 0.75f, 1e-6);
}

// The first two cases are the same response on two grids: 3 points of 2000 ms and 6 points of 1000
// ms both last 6 s. "Ms500" covers 25 x 500 ms = 12.5 s, less than the 32 s of the kernel, so the
// sums are cut off at the start of the data throughout.
INSTANTIATE_TEST_SUITE_P(AvgSetup, ApplyHRF,
                         ::testing::Values(HRFCase{"VolumesTR2000", 1, 2000.0f, 2, 3, 19},
                                           HRFCase{"VolumesSeconds", 1, 1000.0f, 2, 6, 19},
                                           HRFCase{"MsTR2000", 2, 2000.0f, 2, 2, 19},
                                           HRFCase{"Ms500", 2, 500.0f, 4, 5, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an event the peak is 0, and scaling by it would divide by zero. The exact comparison
// also catches NaN, which is equal to nothing.
TEST(AvgSetup, FlatBoxcarStaysFlat)
{
    std::vector<float> x(10, 0.0f);
    applyHRF(x, 1, 2000.0f, {6, 16, 1, 1, 6, 0, 32}, 0.5f);
    EXPECT_EQ(x, std::vector<float>(10, 0.0f));
}

// Replaces the random source with one that returns the lowest and then the highest number of the
// range 0 to 79, to reach both ends of the betas.
TEST(AvgSetup, BetasFromTheRandomSource)
{
    int calls = 0;
    const std::vector<float> b = createConditionBetas(3, [&calls](int n) {
        // Checks the range asked for in each call; the counter is held by reference so that it
        // lasts from call to call.
        EXPECT_EQ(n, 80);
        return calls++ == 0 ? 0 : 79;
    });
    ASSERT_EQ(b.size(), 3u);
    // A draw of 0 gives 0.2 and a draw of 79 gives 0.2 + 79 / 100 = 0.99, so a beta is never 0 and
    // stays below 1.
    EXPECT_FLOAT_EQ(b[0], 0.2f);
    EXPECT_FLOAT_EQ(b[1], 0.99f);
}

}  // namespace
