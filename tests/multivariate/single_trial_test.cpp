// Single-trial maps on a time-course file written by python, from memory and
// from disk, against numpy.linalg.lstsq; names, windows and protocol rules.
#include "multivariate/single_trial.h"

#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one protocol condition from its interval starts and ends. The two lists are taken as they
// come, so a caller must give them the same length.
ProtocolCondition condition(const QString& name, std::vector<int> from, std::vector<int> to)
{
    ProtocolCondition c;
    c.name = name;
    // The count has to be read before the next line moves the vector away; afterwards its size
    // could no longer be relied on.
    c.nrOfIntervals = static_cast<int>(from.size());
    c.from = std::move(from);
    c.to = std::move(to);
    return c;
}

TEST(SingleTrialNames, ConditionsAndTrials)
{
    // The first condition, Rest, gets neither map names nor onsets. The remaining five intervals
    // are numbered from 1 within each condition and listed condition by condition, so the onsets
    // 26 and 56 of B come after 71 and are not merged by time.
    const std::vector<ProtocolCondition> conditions = {condition("Rest", {1}, {10}),
                                                       condition("A", {11, 41, 71}, {14, 44, 74}),
                                                       condition("B", {26, 56}, {29, 59})};
    EXPECT_EQ(singleTrialMapNames(conditions),
              QStringList({"A_Trial-1", "A_Trial-2", "A_Trial-3", "B_Trial-1", "B_Trial-2"}));
    EXPECT_EQ(singleTrialOnsets(conditions), std::vector<int>({11, 41, 71, 26, 56}));
    // The full name would take 98 + 8 = 106 characters with "_Trial-1", so a result of 99 shows
    // that long names are cut.
    const std::vector<ProtocolCondition> longName = {condition("Rest", {1}, {2}),
                                                     condition(QString(98, 'x'), {5}, {6})};
    EXPECT_EQ(singleTrialMapNames(longName).front().size(), 99);

    struct Case {
        const char* map;
        const char* condition;
    };
    // Only the part after the last underscore is dropped, so "a_b_c" gives "a_b"; a name without
    // an underscore comes back whole.
    for (const Case c : {Case{"Face_Trial-1", "Face"}, Case{"a_b_c", "a_b"}, Case{"plain", "plain"}})
        EXPECT_EQ(conditionOfMapName(c.map), QString(c.condition));
    // Names appear in the order in which they are first met, and counts runs parallel to them:
    // Face has two maps although House stands between them.
    const MapConditions mc = conditionNamesOfMaps({"Face_Trial-1", "House_Trial-1", "Face_Trial-2"});
    EXPECT_EQ(mc.names, QStringList({"Face", "House"}));
    EXPECT_EQ(mc.counts, std::vector<int>({2, 1}));
}

TEST(SingleTrialProtocol, MillisecondsEqualVolumesAndRefusals)
{
    ProtocolState vols;
    vols.conditions = {condition("Rest", {1}, {10}), condition("A", {11, 31}, {13, 33})};
    ProtocolState ms = vols;
    ms.resolutionOfTime = 2;
    // The same protocol at a TR of 2000 ms. Volumes count from 1 and milliseconds from 0, so a
    // start of 20000 becomes 20000 / 2000 + 1 = 11, while an end of 26000 becomes 26000 / 2000 =
    // 13 with nothing added.
    ms.conditions = {condition("Rest", {0}, {20000}), condition("A", {20000, 60000}, {26000, 66000})};
    std::vector<ProtocolCondition> a, b;
    QString why;
    ASSERT_TRUE(singleTrialConditionsInVolumes(vols, 2000.0f, a, why));
    ASSERT_TRUE(singleTrialConditionsInVolumes(ms, 2000.0f, b, why));
    EXPECT_EQ(singleTrialOnsets(a), singleTrialOnsets(b));
    EXPECT_EQ(b[1].to, a[1].to);
    EXPECT_EQ(ms.resolutionOfTime, 2);   // the document's protocol stays in ms

    // Milliseconds cannot be turned into volumes without a repetition time, and the message has to
    // name the TR as the reason.
    EXPECT_FALSE(singleTrialConditionsInVolumes(ms, 0.0f, b, why));
    EXPECT_TRUE(why.contains("TR"));
    ProtocolState noInterval = vols;
    // A condition with no intervals makes the whole conversion fail rather than being skipped.
    noInterval.conditions[1] = condition("A", {}, {});
    EXPECT_FALSE(singleTrialConditionsInVolumes(noInterval, 2000.0f, b, why));
    ProtocolState one = vols;
    // With only the first condition left there is no trial to map, so this is refused as well.
    one.conditions.resize(1);
    EXPECT_FALSE(singleTrialConditionsInVolumes(one, 2000.0f, b, why));
}

TEST(SingleTrialWindow, PulseAtTheOnsetLandsAtPositionPre)
{
    // No response kernel and duration 0: the trial column is 1 at position pre only.
    const int pre = 5, post = 15, volumes = 60;
    SingleTrialDesign d;
    ASSERT_TRUE(prepareSingleTrialDesign(singleTrialPredictor(volumes, pre, 0, {}), pre, post, d));
    // X holds two values per window row with the trial predictor second, so row k is read at k * 2
    // + 1; for pre = 5 that is element 11.
    EXPECT_EQ(d.X[static_cast<size_t>(pre) * 2 + 1], 1.0f);
    std::vector<std::int16_t> tc(volumes, 1000);
    const int onset = 30;                      // protocol volume, from 1
    // Onset 30 counts from 1 and is element 29. Its window starts at 29 - 5 = 24, which puts the
    // raised value at window position 5, right on the pulse. The beta is then 1400 - 1000 = 400.
    tc[static_cast<size_t>(onset - 1)] = 1400;
    TimeCourseSource src{tc.data(), {}, 0, volumes, 1};
    // Onset 1 asks for elements -5 to 15 and onset 60 for 54 to 74 of a run that ends at 59, so
    // these two windows test both borders.
    SingleTrialRun run{d, SingleTrialKind::Betas, 100.0f, {onset, 1, 60}};
    std::vector<std::vector<float>> maps;
    int estimated = 0;
    QString why;
    ASSERT_TRUE(computeSingleTrialMaps(run, src, 1, maps, estimated, why)) << why.toStdString();
    EXPECT_NEAR(maps[0][0], 400.0f, 1e-3);
    // Windows before the run and past it take the first and last volumes: flat.
    EXPECT_NEAR(maps[1][0], 0.0f, 1e-3);
    EXPECT_NEAR(maps[2][0], 0.0f, 1e-3);
    // A window as long as the run is refused.
    SingleTrialDesign wide;
    // The window has 30 + 1 + 29 = 60 rows, exactly the length of the run. The design itself is
    // accepted; the refusal comes only when maps are computed from it.
    ASSERT_TRUE(prepareSingleTrialDesign(std::vector<float>(70, 0.0f), 30, 29, wide));
    run.design = wide;
    EXPECT_FALSE(computeSingleTrialMaps(run, src, 1, maps, estimated, why));
}

TEST(SingleTrialWindow, ConstantTimeCourseGivesZeroT)
{
    SingleTrialDesign d;
    std::vector<float> hrf = {0.0f, 0.2f, 0.5f, 0.3f};
    ASSERT_TRUE(prepareSingleTrialDesign(singleTrialPredictor(50, 5, 2, hrf), 5, 15, d));
    // The window has 5 + 1 + 15 = 21 values. A constant course leaves neither an effect nor a
    // residual, so a plain t would be 0 / 0; the fit has to return 0 instead of NaN.
    std::vector<float> y(21, 1234.5f);
    EXPECT_EQ(fitSingleTrialWindow(d, SingleTrialKind::TValues, y.data()), 0.0f);
    EXPECT_FALSE(std::isnan(fitSingleTrialWindow(d, SingleTrialKind::TValues, y.data())));
    // A constant of 0 or below gives the plain beta as percent.
    for (int k = 0; k < 21; ++k)
        y[static_cast<size_t>(k)] = -50.0f + 10.0f * d.X[static_cast<size_t>(k) * 2 + 1];
    // Dividing by the constant would give 100 * 10 / -50 = -20, a rise reported as a fall; the
    // expected result is the beta of 10 itself.
    EXPECT_NEAR(fitSingleTrialWindow(d, SingleTrialKind::PercentBetas, y.data()), 10.0f, 1e-3);
}

TEST(SingleTrialMaps, MatchNumpyLstsqFromMemoryAndDisk)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString vtc = dir.filePath("run.vtc");
    // The header length is odd, so the samples do not start on a two-byte boundary and the disk
    // path has to honour the exact offset.
    const int volumes = 120, voxels = 60, header = 47, pre = 5, post = 15;
    // The first four windows lie inside the run. Onset 115 reaches element 129 of 120 and onset 2
    // starts at element -4, so the last two depend on repeating the border volumes, which the
    // script does with np.clip.
    const std::vector<int> onsets = {28, 50, 72, 94, 115, 2};
    std::vector<float> hrf = {0.0f, 0.1f, 0.3f, 0.35f, 0.2f, 0.05f};
    const std::vector<float> predictor = singleTrialPredictor(volumes, pre, 3, hrf);
    SingleTrialDesign d;
    ASSERT_TRUE(prepareSingleTrialDesign(predictor, pre, post, d));
    QStringList args = {vtc};
    QString column;
    // Nine significant digits bring a float back exactly, so numpy fits the same column as the
    // code under test.
    for (int k = 0; k < d.n; ++k)
        column += QString::number(static_cast<double>(d.X[static_cast<size_t>(k) * 2 + 1]), 'g', 9) + ',';
    // A trailing comma would leave an empty last field, which Python's float() and int() reject.
    column.chop(1);
    QString on;
    for (int o : onsets)
        on += QString::number(o) + ',';
    on.chop(1);
    args << column << on;
    // Voxels 0-9 hold trial amplitudes planted at the onsets, voxel 11 starts
    // below the threshold of 100 (at 99), the rest is noise.
    const QString script = QStringLiteral(R"(
import sys, numpy as np
path, col, ons = sys.argv[1], np.array([float(v) for v in sys.argv[2].split(',')]), [int(v) for v in sys.argv[3].split(',')]
V, N, pre, n = %1, %2, %3, len(col)
rng = np.random.default_rng(4)
data = 1000 + rng.normal(0, 5, (N, V))
resp = np.convolve(np.r_[np.zeros(0), np.ones(4)], [0, 0.1, 0.3, 0.35, 0.2, 0.05])
for i, o in enumerate(ons):
    for v in range(10):
        amp = (i + 1) * 20.0 * (1 if v % 2 == 0 else -1)
        for k, r in enumerate(resp):
            if 0 <= o - 1 + k < V: data[v, o - 1 + k] += amp * r
data[11, 0] = 99
data = np.round(data).astype('<u2')
with open(path, 'wb') as f:
    f.write(b'\x07' * %4); f.write(data.tobytes())
X = np.c_[np.ones(n), col]
for kind in range(3):
    out = []
    for o in ons:
        for v in range(N):
            y = data[v].astype(float)
            if y[0] < 100: out.append(0.0); continue
            w = y[np.clip(np.arange(n) + o - 1 - pre, 0, V - 1)]
            b, res, rk, sv = np.linalg.lstsq(X, w, rcond=None)
            if kind == 0: out.append(b[1])
            elif kind == 1: out.append(100 * b[1] / b[0] if b[0] > 0 else b[1])
            else:
                e = w - X @ b
                se = np.sqrt(e @ e / (n - 2) * np.linalg.inv(X.T @ X)[1, 1])
                out.append(b[1] / se if se >= 1e-6 else 0.0)
    print(' '.join(repr(float(v)) for v in out))
)")
                               .arg(volumes)
                               .arg(voxels)
                               .arg(pre)
                               .arg(header);
    const auto ref = referenceLines(script, args);
    ASSERT_EQ(ref.size(), 3u);
    QFile f(vtc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(header);
    const QByteArray raw = f.readAll();
    ASSERT_EQ(raw.size(), volumes * voxels * 2);
    std::vector<std::int16_t> memory(static_cast<size_t>(volumes) * voxels);
    // Samples are stored low byte first. The casts to unsigned char matter where char is signed:
    // 1000 is stored as E8 03, and an E8 widened with its sign would set all the upper bits and
    // spoil the value.
    for (size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<std::int16_t>(static_cast<unsigned char>(raw[static_cast<qsizetype>(2 * i)]) |
                                              (static_cast<unsigned char>(raw[static_cast<qsizetype>(2 * i + 1)]) << 8));
    // The order must match kind 0, 1 and 2 in the script, since the index also picks the reference
    // line.
    const SingleTrialKind kinds[] = {SingleTrialKind::Betas, SingleTrialKind::PercentBetas, SingleTrialKind::TValues};
    for (int kind = 0; kind < 3; ++kind)
        for (const bool fromDisk : {false, true}) {
            TimeCourseSource src;
            src.volumes = volumes;
            src.voxels = voxels;
            if (fromDisk) {
                src.path = vtc;
                src.dataOffset = header;
            } else {
                src.memory = memory.data();
            }
            SingleTrialRun run{d, kinds[kind], 100.0f, onsets};
            std::vector<std::vector<float>> maps;
            int estimated = 0;
            QString why;
            ASSERT_TRUE(computeSingleTrialMaps(run, src, 4, maps, estimated, why)) << why.toStdString();
            // Voxel 11 alone stays below the threshold in its first volume, so it is the one voxel
            // not estimated.
            EXPECT_EQ(estimated, voxels - 1);
            ASSERT_EQ(maps.size(), onsets.size());
            for (size_t t = 0; t < onsets.size(); ++t)
                for (int v = 0; v < voxels; ++v) {
                    const double r = ref[static_cast<size_t>(kind)][t * voxels + static_cast<size_t>(v)];
                    // The tolerance is relative for references above 1 in size and absolute below:
                    // 100 allows 0.2, while 0.01 allows 0.002.
                    EXPECT_NEAR(maps[t][static_cast<size_t>(v)], r, 2e-3 * std::max(1.0, std::abs(r)))
                        << "kind " << kind << " disk " << fromDisk << " trial " << t << " voxel " << v;
                }
            // Planted trials inside the run carry their sign; the voxel under the threshold holds 0.
            for (size_t t = 0; t < 4; ++t) {
                // Voxel 0 carries amplitudes of +20 to +80 over these four trials and voxel 1 the
                // same with a minus sign, so the sign holds for all three kinds of map.
                EXPECT_GT(maps[t][0], 0.0f) << t;
                EXPECT_LT(maps[t][1], 0.0f);
                EXPECT_EQ(maps[t][11], 0.0f);
            }
        }

    // A file shorter than its time courses is refused.
    TimeCourseSource shortFile{nullptr, vtc, header + 2, volumes, voxels};
    SingleTrialRun run{d, SingleTrialKind::Betas, 100.0f, onsets};
    std::vector<std::vector<float>> maps;
    int estimated = 0;
    QString why;
    EXPECT_FALSE(computeSingleTrialMaps(run, shortFile, 2, maps, estimated, why));
    EXPECT_TRUE(maps.empty());
    TimeCourseSource missing{nullptr, dir.filePath("none.vtc"), 0, volumes, voxels};
    EXPECT_FALSE(computeSingleTrialMaps(run, missing, 2, maps, estimated, why));
    EXPECT_TRUE(why.contains("Unable to open file"));
}

} // namespace
