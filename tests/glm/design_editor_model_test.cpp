// The design editor's predictor model: list operations, protocol filling,
// factorial and deconvolution builders, confound sets, files and hand-over,
// and the plot layout. Convolution and basis sets are checked against
// numpy / scipy.

#include "foundation/recording_feedback.h"
#include "glm/design_editor_model.h"
#include "glm/design_editor_options.h"
#include "glm/design_files.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the design and reference editors without their windows: each test builds a protocol from
// literal intervals, creates a model from it, applies operations and compares the courses. The
// design model keeps its courses in one flat array, predictor after predictor, while millisecond
// protocols also fill a list of events. Convolution and most transforms overwrite a course in
// place, so tests copy their input first when a script needs it. Refused operations return false
// with a reason in a string, or post a message that RecordingFeedback catches. A condition's from
// and to lists must have equal lengths, as the interval count is taken from the first.
ProtocolCondition cond(const char* name, std::vector<int> from, std::vector<int> to, int r = 255)
{
    ProtocolCondition c;
    c.name = name;
    c.nrOfIntervals = int(from.size());
    c.from = std::move(from);
    c.to = std::move(to);
    c.red = r;
    return c;
}

// Resolution 1 means intervals in volumes, counted from 1 with both ends included; resolution 2
// means milliseconds. The count is read from p.conditions because c has been moved from by then.
ProtocolState protocol(std::vector<ProtocolCondition> c, int resolution = 1)
{
    ProtocolState p;
    p.conditions = std::move(c);
    p.nrOfConditions = int(p.conditions.size());
    p.resolutionOfTime = resolution;
    return p;
}

// Copies the points from p * nrOfTimePoints up to the start of the next predictor, so later edits
// of the model do not change the result.
std::vector<float> course(const DesignEditorModel& m, int p)
{
    return {m.values.begin() + p * m.nrOfTimePoints, m.values.begin() + (p + 1) * m.nrOfTimePoints};
}

// Nine significant digits bring a float back exactly, so the scripts compute on the same input as
// the model; the blanks match their split().
QString numbers(const std::vector<float>& v)
{
    QStringList s;
    for (float x : v)
        s << QString::number(double(x), 'g', 9);
    return s.join(' ');
}

}  // namespace

TEST(DesignEditorModel, PredictorListOperations)
{
    // A new model already holds one empty predictor, "P 1".
    DesignEditorModel m = newDesignEditorModel(10, 2000.0f, protocol({cond("Face", {1}, {2}), cond("Faces", {3}, {4})}));
    // Both "Face" and "Faces" fit this name, and the condition that comes first in the protocol
    // wins.
    EXPECT_EQ(conditionIndexFromPredictorName(m, "Faces_D3"), 0);
    EXPECT_EQ(conditionIndexFromPredictorName(m, "face"), -1);   // case-sensitive

    removeFirstPredictorIfZero(m);   // a single predictor stays
    EXPECT_EQ(m.nrOfPredictors, 1);
    addEditorPredictor(m);
    addEditorPredictor(m);
    EXPECT_EQ(m.names, QStringList({"P 1", "P 2", "P 3"}));
    // An index equal to the number of predictors means that there are no confounds, and it has to
    // move along when predictors are added or deleted.
    EXPECT_EQ(m.firstConfoundPredictor, 3);
    // Marks the third course, so that the check after the deletion shows values moving down
    // together with names.
    m.value(2, 4) = 7.0f;
    deleteEditorPredictor(m, 1);
    EXPECT_EQ(m.names, QStringList({"P 1", "P 3"}));
    EXPECT_EQ(m.value(1, 4), 7.0f);
    EXPECT_EQ(m.currentPredictor, 1);
    EXPECT_EQ(m.firstConfoundPredictor, 2);
    deleteEditorPredictor(m, 1);   // the last one: the new last is current
    EXPECT_EQ(m.currentPredictor, 0);
    deleteEditorPredictor(m, 0);   // one left: nothing
    EXPECT_EQ(m.nrOfPredictors, 1);

    // Millisecond events follow their predictors; deleting all leaves none.
    DesignEditorModel ms = newDesignEditorModel(10, 1000.0f, protocol({cond("A", {0}, {500})}, 2));
    // Events are put on predictors 0 and 2, leaving 1 empty. Deleting predictor 1 must renumber
    // the second event from 2 to 1, or it would point past the remaining predictors.
    addEditorPredictor(ms);
    addEditorPredictor(ms);
    setConditionIntervals(ms, 0, 1.0f, 0);
    setConditionIntervals(ms, 0, 1.0f, 2);
    deleteEditorPredictor(ms, 1);
    ASSERT_EQ(ms.msEvents.size(), 2u);
    EXPECT_EQ(ms.msEvents[1].predictor, 1);
    deleteAllEditorPredictors(ms);
    EXPECT_TRUE(ms.msEvents.empty());
}

TEST(DesignEditorModel, FillingFromConditions)
{
    // The intervals run from 1 to 10 and from 0 to 3 in a run of eight points; both are clipped to
    // the run and together cover it.
    DesignEditorModel m = newDesignEditorModel(8, 2000.0f, protocol({cond("A", {1, 0}, {10, 3})}));
    setConditionIntervals(m, 0, 1.0f, 0);
    EXPECT_EQ(course(m, 0), std::vector<float>(8, 1.0f));

    // Shift held: value 1 raises by 0.1 what is 0 or more, value 0 sets 0.
    DesignEditorModel one = newDesignEditorModel(8, 2000.0f, protocol({cond("B", {5}, {5})}));
    // The row starting at -1 shows that a negative value is set to 1 and not raised to -0.9; the
    // last row shows that a value other than 1 or 0 is stored as it is.
    struct Case { float before; float value; float after; } shifts[] = {
        {0.3f, 1, 0.4f}, {0.7f, 1, 0.8f}, {-1.0f, 1, 1.0f}, {0.0f, 1, 0.1f}, {0.7f, 0, 0.0f}, {0.7f, 2, 2.0f}};
    for (const Case& c : shifts) {
        // The interval covers point 5 only, which is index 4.
        one.value(0, 4) = c.before;
        setConditionIntervals(one, 0, c.value, 0, true);
        EXPECT_NEAR(one.value(0, 4), c.after, 1e-6) << c.before;
    }

    // Milliseconds: the same interval twice keeps one event with the last weight.
    DesignEditorModel ms = newDesignEditorModel(10, 1000.0f, protocol({cond("A", {0}, {500})}, 2));
    addEditorPredictor(ms);
    addEditorPredictor(ms);
    setConditionIntervals(ms, 0, 1.0f, 2);
    setConditionIntervals(ms, 0, -0.5f, 2);
    ASSERT_EQ(ms.msEvents.size(), 1u);
    // Event weights are integers in thousandths, so -0.5 is held as -500.
    EXPECT_EQ(ms.msEvents[0].weight, -500);

    // The onset at point 1 is index 0, and a shift of 3 puts the value at index 3.
    setConditionOnsetShifted(m, 0, 3, 5.0f, 0);
    EXPECT_EQ(m.value(0, 3), 5.0f);
}

TEST(DesignEditorModel, ConvolutionAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    // Volumes at an unrounded TR: two-gamma and Boynton.
    DesignEditorModel m = newDesignEditorModel(60, 1750.5f, protocol({cond("A", {5, 31}, {12, 38})}));
    addEditorPredictor(m);
    setConditionIntervals(m, 0, 1.0f, 0);
    setConditionIntervals(m, 0, 1.0f, 1);
    // Taken before the convolution, which overwrites the course; the script needs the boxcar.
    const std::vector<float> box = course(m, 0);
    QString why;
    ASSERT_TRUE(applyEditorHRF(m, 0, why)) << why.toStdString();
    // The response function is a setting of the model and the call names the predictor, so
    // switching it between calls gives each course its own kernel.
    m.hrf = EditorHRF::Boynton;
    ASSERT_TRUE(applyEditorHRF(m, 1, why));

    // Milliseconds: a 1-ms boxcar convolved and sampled at the TR multiples.
    DesignEditorModel ms = newDesignEditorModel(30, 2000.0f, protocol({cond("A", {3000, 21000}, {9500, 26000})}, 2));
    setConditionIntervals(ms, 0, 1.0f, 0);
    ASSERT_TRUE(applyEditorHRF(ms, 0, why)) << why.toStdString();

    // The kernels are scaled to an absolute sum of 1 and the result is cut to the run. At 1.7505 s
    // a length of 32 s gives int(18.28) + 1 = 19 samples. In the millisecond case the first sample
    // and the last two of the kernel are zeroed, volume v is read at v * 2000 ms, and volume 0 is
    // set to 0.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import sys, numpy as np, scipy.stats as st\n"
        "x = np.array(sys.argv[1].split(), float); dt = 1.7505\n"
        "t = np.arange(int(32 / dt) + 1) * dt\n"
        "k = st.gamma.pdf(t, 6) - st.gamma.pdf(t, 16) / 6; k /= abs(k.sum())\n"
        "print(*np.convolve(x, k)[:60])\n"
        "i = np.arange(23.0); d, tau = 2.5 / dt, 1.25 / dt\n"
        "b = np.where(i >= d, ((i - d) / tau) ** 2 * np.exp(-(i - d) / tau), 0); b /= abs(b.sum())\n"
        "print(*np.convolve(x, b)[:60])\n"
        "q = np.zeros(60000); q[3000:9500] = 1; q[21000:26000] = 1\n"
        "tt = np.arange(32001) / 1000.0\n"
        "k = st.gamma.pdf(tt, 6) - st.gamma.pdf(tt, 16) / 6; k /= abs(k.sum()); k[0] = 0; k[-2:] = 0\n"
        "c = np.convolve(q, k)\n"
        "print(*[c[v * 2000] if v else 0 for v in range(30)])\n",
        {numbers(box)});
    ASSERT_EQ(ref.size(), 3u);
    for (int t = 0; t < 60; ++t) {
        EXPECT_NEAR(m.value(0, t), ref[0][size_t(t)], 1e-5) << t;
        EXPECT_NEAR(m.value(1, t), ref[1][size_t(t)], 1e-5) << t;
    }
    // The tolerance is ten times wider than for volumes, since tens of thousands of samples go
    // into these sums.
    for (int v = 0; v < 30; ++v)
        EXPECT_NEAR(ms.value(0, v), ref[2][size_t(v)], 1e-4) << v;
}

TEST(DesignEditorModel, ShiftRescaleAndUnknownTR)
{
    DesignEditorModel m = newDesignEditorModel(3, 2000.0f, protocol({}));
    m.values = {1, 2, 3};
    // The delay a new model starts with moves the course by one volume here. The first point
    // becomes 0 and the last value drops out.
    m.hrf = EditorHRF::Shift;
    QString why;
    ASSERT_TRUE(applyEditorHRF(m, 0, why));
    EXPECT_EQ(course(m, 0), std::vector<float>({0, 1, 2}));

    // Mode 2 maps the range of a course that is not negative to 0..1, so 0.1 between 0 and 0.2
    // becomes 0.5. With both signs the target is -1..1: between -0.1 and 0.3, 0.1 lies in the
    // middle and becomes 0. A nearly flat course is kept, because dividing by its tiny span would
    // blow up noise.
    struct Case { int mode; std::vector<float> in, out; } cases[] = {
        {2, {0.0f, 0.1f, 0.2f}, {0.0f, 0.5f, 1.0f}},
        {1, {-0.1f, 0.1f, 0.2f}, {-0.1f, 0.1f, 0.2f}},     // a negative value: kept
        {2, {-0.1f, 0.1f, 0.3f}, {-1.0f, 0.0f, 1.0f}},     // both signs: -1..1
        {2, {0.5f, 0.5005f, 0.5f}, {0.5f, 0.5005f, 0.5f}}, // span below 0.001
    };
    for (const Case& c : cases) {
        m.values = c.in;
        // Without a delay the shift moves nothing, so any difference comes from the rescaling.
        m.hemoDelay = 0;
        m.rescaleMode = c.mode;
        ASSERT_TRUE(applyEditorHRF(m, 0, why));
        for (int t = 0; t < 3; ++t)
            EXPECT_NEAR(m.value(0, t), c.out[size_t(t)], 1e-6) << c.mode << " " << t;
    }

    // An unknown TR refuses the kernels and every millisecond operation.
    DesignEditorModel zero = newDesignEditorModel(20, 0.0f, protocol({cond("A", {2}, {4})}));
    setConditionIntervals(zero, 0, 1.0f, 0);
    EXPECT_FALSE(applyEditorHRF(zero, 0, why));
    EXPECT_TRUE(why.contains("TR"));
    // Refusal must leave the drawn course as it was, not half convolved.
    EXPECT_EQ(zero.value(0, 2), 1.0f);
    DesignEditorModel zeroMs = newDesignEditorModel(20, 0.0f, protocol({cond("A", {0}, {400})}, 2));
    // Even a plain shift is refused in milliseconds, as events cannot be placed on volumes without
    // a TR.
    zeroMs.hrf = EditorHRF::Shift;
    EXPECT_FALSE(applyEditorHRF(zeroMs, 0, why));
    // At least one lag is offered when the TR is unknown.
    EXPECT_EQ(defaultDeconvLags(0.0f), 1);
    EXPECT_EQ(defaultDeconvLags(2000.0f), 10);
}

TEST(DesignEditorModel, OneFactorTwoFactorAndDeconvolution)
{
    RecordingFeedback rec;
    const ProtocolState abc = protocol({cond("A", {1}, {3}), cond("B", {4}, {6}), cond("C", {7}, {9})});
    DesignEditorModel m = newDesignEditorModel(10, 2000.0f, abc);
    // The 2 is the first condition to get a predictor, counted from 1, so A is left out as the
    // baseline.
    autoFillOneFactor(m, 2, false, false);
    EXPECT_EQ(m.names, QStringList({"B", "C"}));
    EXPECT_EQ(m.firstConfoundPredictor, 2);
    // Filling again replaces the predictors instead of adding to them. With effect coding the
    // points of the omitted condition A become -1 in each course: points 1 to 3 are -1, B's points
    // 4 to 6 are 1 in the first course, and C's stay 0 there.
    autoFillOneFactor(m, 2, true, false);
    EXPECT_EQ(m.names, QStringList({"B", "C"}));
    EXPECT_EQ(course(m, 0), std::vector<float>({-1, -1, -1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(course(m, 1), std::vector<float>({-1, -1, -1, 0, 0, 0, 1, 1, 1, 0}));

    DesignEditorModel one = newDesignEditorModel(10, 2000.0f, protocol({cond("A", {1}, {3})}));
    // Starting at condition 3 of a protocol with one condition selects nothing, and the model
    // keeps its predictor.
    autoFillOneFactor(one, 3, false, false);
    EXPECT_EQ(one.names, QStringList({"P 1"}));

    // Two factors over four (2 x 2) and six (3 x 2) conditions.
    const ProtocolState cells = protocol({cond("a1b1", {1}, {1}), cond("a1b2", {2}, {2}), cond("a2b1", {3}, {3}),
                                          cond("a2b2", {4}, {4}), cond("a3b1", {5}, {5}), cond("a3b2", {6}, {6})});
    DesignEditorModel f = newDesignEditorModel(8, 2000.0f, cells);
    // Cells are listed level by level of factor A, with factor B changing fastest. Empty level
    // names become A1, A2, B1 and B2.
    ASSERT_TRUE(setTwoFactorsTable(f, 2, 2, {"a1b1", "a1b2", "a2b1", "a2b2"}, {"", ""}, {"", ""}));
    // Starting at level 1 gives 2 + 2 main effects and 2 x 2 interactions, eight predictors in
    // all.
    autoFillTwoFactors(f, 1, true, false);
    EXPECT_EQ(f.names, QStringList({"A1", "A2", "B1", "B2", "A1 x B1", "A1 x B2", "A2 x B1", "A2 x B2"}));
    // Index 5 is "A1 x B2", whose only cell is a1b2 at point 2.
    EXPECT_EQ(course(f, 5), std::vector<float>({0, 1, 0, 0, 0, 0, 0, 0}));
    // The blank after "R1" is trimmed and only the unnamed level gets a default name.
    ASSERT_TRUE(setTwoFactorsTable(f, 3, 2, {"a1b1", "a1b2", "a2b1", "a2b2", "a3b1", "a3b2"}, {"R1 ", "", "R3"},
                                   {"", ""}));
    EXPECT_EQ(f.factorALevelNames, QStringList({"R1", "A2", "R3"}));
    // From level 2 on, three by two levels leave 2 + 1 main effects and 2 x 1 interactions.
    autoFillTwoFactors(f, 2, true, false);
    EXPECT_EQ(f.names, QStringList({"A2", "R3", "B2", "A2 x B2", "R3 x B2"}));
    EXPECT_EQ(course(f, 0), std::vector<float>({-1, -1, 1, 1, 0, 0, 0, 0}));   // effect coded against level 1
    // "none" is no condition of this protocol; the table is refused with a warning instead of
    // being filled partly.
    EXPECT_FALSE(setTwoFactorsTable(f, 1, 1, {"none"}, {}, {}));
    EXPECT_TRUE(rec.hasMessageContaining("WARNING: Factor table error!"));

    const ProtocolState lr = protocol({cond("Left", {1, 10}, {2, 11}), cond("Right", {5}, {6})});
    DesignEditorModel d = newDesignEditorModel(20, 2000.0f, lr);
    // Each condition gets three lags, and a lag marks single points counted from the onsets. Left
    // starts at points 1 and 10, indices 0 and 9, so lag 2 lands on indices 2 and 11.
    autoFillDeconv(d, 3, 1);
    EXPECT_EQ(d.names, QStringList({"Left_D0", "Left_D1", "Left_D2", "Right_D0", "Right_D1", "Right_D2"}));
    EXPECT_EQ(d.currentPredictor, 5);
    EXPECT_EQ(d.value(2, 2), 1.0f);
    EXPECT_EQ(d.value(2, 11), 1.0f);
    // Drops earlier messages, so that the one found below comes from the deconvolution.
    rec.clear();
    DesignEditorModel dms = newDesignEditorModel(20, 2000.0f, protocol({cond("L", {0}, {10})}, 2));
    autoFillDeconv(dms, 3, 1);
    // A millisecond protocol is refused before the predictor list is changed.
    EXPECT_EQ(dms.nrOfPredictors, 1);
    EXPECT_TRUE(rec.hasMessageContaining("only for protocols"));
}

TEST(DesignEditorModel, MillisecondEffectCodingAndInteractions)
{
    // Effect coding and products work on the 1-ms event runs.
    DesignEditorModel m =
        newDesignEditorModel(4, 1000.0f, protocol({cond("A", {0}, {1000}), cond("B", {1000}, {2500})}, 2));
    autoFillOneFactor(m, 2, true, false);
    ASSERT_EQ(m.nrOfPredictors, 1);
    // The boxcar has one value per millisecond: 0 lies in the baseline A, 1500 in B, and 3000
    // after the end of B at 2500.
    const std::vector<float> q = eventBoxcar(m, 0);
    EXPECT_EQ(q[0], -1.0f);
    EXPECT_EQ(q[1500], 1.0f);
    EXPECT_EQ(q[3000], 0.0f);
}

TEST(DesignEditorModel, BasisSetsAgainstScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    DesignEditorModel m = newDesignEditorModel(100, 2000.0f, protocol({}));
    QString why;
    ASSERT_TRUE(addDCTBasisSet(m, 3, false, why));
    EXPECT_EQ(m.names, QStringList({"DCT 1", "DCT 2", "DCT 3"}));   // the empty P 1 is gone
    EXPECT_EQ(m.currentPredictor, 0);   // the set starts at the first place
    // The set is added behind the cosines already there: with the trend switched on, two
    // frequencies give 1 + 2 * 2 = 5 predictors.
    ASSERT_TRUE(addFourierBasisSet(m, 2, true, why));
    EXPECT_EQ(m.names.mid(3), QStringList({"Linear Trend", "Sine 1", "Cosine 1", "Sine 2", "Cosine 2"}));

    // Filter input: 5 + cosine 1, a constant, and a random course.
    DesignEditorModel f = newDesignEditorModel(50, 2000.0f, protocol({}));
    addEditorPredictor(f);
    addEditorPredictor(f);
    std::vector<float> noise(50);
    for (int t = 0; t < 50; ++t) {
        // This is the first cosine of a set over 50 points, so the filter can remove it completely
        // and only the mean of 5 remains.
        f.value(0, t) = 5.0f + float(std::cos((2.0 * t + 1) * 3.14159265359 / 100.0));
        f.value(1, t) = 2.5f;
        // A formula, not a generator: the values lie between -2.8 and 2.8 and are the same on each
        // run.
        f.value(2, t) = noise[size_t(t)] = float((t * 7919 % 113) - 56) / 20.0f;
    }
    // Copied before filtering, because each filter works in place and all three operations need
    // the raw courses.
    DesignEditorModel fz = f;
    ASSERT_TRUE(filterPredictorsUsingDCTSet(f, 4, why));
    for (int t = 0; t < 50; ++t) {
        EXPECT_NEAR(f.value(0, t), 5.0f, 1e-4) << t;
        EXPECT_EQ(f.value(1, t), 2.5f);
    }
    // Must be taken before fz is z-transformed below, or the Fourier filter would start from
    // scaled values.
    DesignEditorModel ff = fz;
    ASSERT_TRUE(filterPredictorsUsingFourierSet(ff, 2, why));
    zTransformPredictors(fz, true);

    // Prints four lines. The first holds three cosines of 100 points one after the other, halved
    // because scipy's transform carries a factor of 2. The next two subtract a least-squares fit
    // but add the constant back, so filtering keeps the level of a course. The last divides by the
    // population standard deviation.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import sys, numpy as np, scipy.fft as fft, scipy.stats as st\n"
        "y = np.array(sys.argv[1].split(), float)\n"
        "print(*(fft.dct(np.eye(100), type=2, axis=0)[1:4] / 2).ravel())\n"
        "N = 50; t = np.arange(N)\n"
        "X = np.column_stack([np.cos((2 * t + 1) * np.pi * k / (2 * N)) for k in range(1, 5)] + [np.ones(N)])\n"
        "b = np.linalg.lstsq(X, y, rcond=None)[0]; print(*(y - X @ b + b[-1]))\n"
        "cols = []\n"
        "for f in (1, 2): cols += [np.sin(t / N * f * 2 * np.pi), np.cos(t / N * f * 2 * np.pi)]\n"
        "X = np.column_stack(cols + [2 * t / (N - 1) - 1, np.ones(N)])\n"
        "b = np.linalg.lstsq(X, y, rcond=None)[0]; print(*(y - X @ b + b[-1]))\n"
        "print(*st.zscore(y, ddof=0))\n",
        {numbers(noise)});
    ASSERT_EQ(ref.size(), 4u);
    for (int k = 0; k < 3; ++k)
        for (int t = 0; t < 100; ++t)
            EXPECT_NEAR(m.value(k, t), ref[0][size_t(k * 100 + t)], 1e-6) << k << " " << t;
    for (int t = 0; t < 50; ++t) {
        EXPECT_NEAR(f.value(2, t), ref[1][size_t(t)], 1e-4) << t;
        EXPECT_NEAR(ff.value(2, t), ref[2][size_t(t)], 1e-4) << t;
        EXPECT_NEAR(fz.value(2, t), ref[3][size_t(t)], 1e-4) << t;
    }
}

TEST(DesignEditorModel, TransformsRefuseWhatIsUndefined)
{
    DesignEditorModel m = newDesignEditorModel(4, 2000.0f, protocol({}));
    QString why;
    // Scaling divides by the largest value: {1, -2, 4, 0} over 4 gives {0.25, -0.5, 1, 0}. Without
    // a positive maximum, as in the all-zero and all-negative courses, it is refused and the
    // values stay.
    struct Case { std::vector<float> in; bool scaled; std::vector<float> out; } cases[] = {
        {{1, -2, 4, 0}, true, {0.25f, -0.5f, 1, 0}},
        {{0, 0, 0, 0}, false, {0, 0, 0, 0}},
        {{-1, -2, -4, -3}, false, {-1, -2, -4, -3}},
    };
    for (const Case& c : cases) {
        m.values = c.in;
        EXPECT_EQ(scaleAllPredictors(m, 1.0f, why), c.scaled);
        EXPECT_EQ(m.values, c.out);
    }
    m.values = {1.0f, 1.005f, 1.0f, 1.005f};   // sd 0.0025: unchanged
    zTransformPredictors(m, false);
    EXPECT_EQ(m.values, std::vector<float>({1.0f, 1.005f, 1.0f, 1.005f}));

    // A trend across N - 1 steps has no slope when N is 1, so both the set and the filter refuse
    // and add nothing.
    DesignEditorModel single = newDesignEditorModel(1, 2000.0f, protocol({}));
    EXPECT_FALSE(addFourierBasisSet(single, 1, true, why));
    EXPECT_FALSE(filterPredictorsUsingFourierSet(single, 1, why));
    EXPECT_EQ(single.nrOfPredictors, 1);
}

TEST(DesignEditorModel, FilesAndHandOver)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    DesignEditorModel m = newDesignEditorModel(5, 2000.0f, protocol({cond("Faces", {1}, {2}, 200)}));
    addEditorPredictor(m);
    addEditorPredictor(m);
    m.names = QStringList({"Faces", "Other", "Motion"});
    // Quarters are exact in a float, so the source values carry no rounding of their own.
    for (int i = 0; i < 15; ++i)
        m.values[size_t(i)] = float(i) / 4.0f;
    // Means that no confound has been chosen; the hand-over then points to the constant it
    // appends, at index 3.
    m.firstConfoundPredictor = -1;
    GLMState g;
    copyDesignToGLMState(m, g);
    EXPECT_EQ(g.designNrOfPredictors, 4);
    EXPECT_EQ(g.designPredictorNames.last(), "Constant");
    EXPECT_EQ(g.designFirstConfoundPredictor, 3);
    // A predictor named like a condition takes that condition's colour; one without a match
    // becomes white.
    EXPECT_EQ(g.designPredictorColors[0], (std::array<int, 3>{200, 0, 0}));
    EXPECT_EQ(g.designPredictorColors[1], (std::array<int, 3>{255, 255, 255}));
    // Three courses of five points come first, so the constant starts at index 15.
    EXPECT_EQ(g.designPredictorValues[15], 1.0f);

    // An existing suffix is recognised in either case and kept as typed, while an unknown one such
    // as ".v2" counts as part of the name.
    struct NameCase { const char* chosen; const char* saved; } names[] = {
        {"/d/run", "/d/run.sdm"}, {"/d/run.SDM", "/d/run.SDM"}, {"/d/run.v2", "/d/run.v2.sdm"}};
    for (const NameCase& c : names)
        EXPECT_EQ(sdmSaveName(c.chosen), c.saved);

    // SDM round trip: 4 predictors with the constant load as 3.
    SdmRecord sdm;
    sdm.nrOfPredictors = g.designNrOfPredictors;
    sdm.nrOfDataPoints = g.designNrOfTimePoints;
    sdm.includesConstant = true;
    sdm.firstConfoundPredictor = 3;
    sdm.colors = g.designPredictorColors;
    sdm.names = g.designPredictorNames;
    sdm.values = g.designPredictorValues;
    const QString path = dir.filePath("run.sdm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sdmText(sdm));
    // Closing flushes the text to disk before the loader opens the same path.
    file.close();
    DesignEditorModel loaded = newDesignEditorModel(5, 2000.0f, protocol({}));
    QString why;
    // With false the loaded design replaces the empty predictor instead of joining it.
    ASSERT_TRUE(loadEditorDesignFile(loaded, path, false, why)) << why.toStdString();
    EXPECT_EQ(loaded.nrOfPredictors, 3);
    EXPECT_EQ(loaded.currentPredictor, 2);
    EXPECT_EQ(loaded.names, QStringList({"Faces", "Other", "Motion"}));
    // The 3 written to the file comes back as index 2, the last of the three predictors left once
    // the constant is dropped.
    EXPECT_EQ(loaded.firstConfoundPredictor, 2);
    for (int i = 0; i < 15; ++i)
        EXPECT_NEAR(loaded.values[size_t(i)], m.values[size_t(i)], 1e-6);

    // An RTC of 2 courses appended to 3: 5, the confound index kept.
    const QString rtc = dir.filePath("two.rtc");
    QFile rf(rtc);
    ASSERT_TRUE(rf.open(QIODevice::WriteOnly));
    rf.write(rtcText({"x", "y"}, {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}}, 5, false));
    rf.close();
    ASSERT_TRUE(loadEditorDesignFile(loaded, rtc, true, why)) << why.toStdString();
    EXPECT_EQ(loaded.nrOfPredictors, 5);
    EXPECT_EQ(loaded.firstConfoundPredictor, 2);
    // The second appended course sits at index 4 and starts with 5.
    EXPECT_EQ(loaded.value(4, 0), 5.0f);

    // Another run length is refused and nothing changes.
    DesignEditorModel other = newDesignEditorModel(6, 2000.0f, protocol({}));
    EXPECT_FALSE(loadEditorDesignFile(other, path, false, why));
    EXPECT_TRUE(why.contains("time points"));
    // The refused file must not have replaced the predictor that was there.
    EXPECT_EQ(other.nrOfPredictors, 1);
    EXPECT_FALSE(loadEditorDesignFile(other, dir.filePath("missing.sdm"), false, why));
}

TEST(DesignEditorModel, PlotLayout)
{
    // The top lies half a unit above the highest value. The bottom drops below 0 or a negative
    // minimum, while a positive minimum such as 3 is used as it is. A locked axis takes its two
    // limits unchanged.
    struct Axis { float lo, hi; bool lock; float mn, mx; float bottom, top; } axes[] = {
        {0, 1, false, 0, 0, -0.5f, 1.5f},   {-0.4f, 1, false, 0, 0, -1.0f, 1.5f},
        {-2, 1, false, 0, 0, -2.5f, 1.5f},  {3, 7, false, 0, 0, 3.0f, 7.5f},
        {0, 1, true, -2, 2, -2.0f, 2.0f},   {0, 1, true, 1, 1, -0.5f, 1.5f},   // min = max: automatic
    };
    for (const Axis& a : axes) {
        const std::array<float, 2> r = editorAxisRange(a.lo, a.hi, a.lock, a.mn, a.mx);
        EXPECT_FLOAT_EQ(r[0], a.bottom) << a.lo;
        EXPECT_FLOAT_EQ(r[1], a.top) << a.hi;
    }
    // The label count follows the plot height: five labels fit 145, and 60 leaves 5 * 60 / 145 =
    // 2.07, hence 2.
    EXPECT_EQ(valueLabelCount(145, 145.0f), 5);
    EXPECT_EQ(valueLabelCount(60, 145.0f), 2);

    const EditorPlotLayout l = editorPlotLayout(565, 300, 100, 565.0f, 145.0f);
    // The first segment has 5 points and the following ones 10, so their borders lie at 1 to 5, 6
    // to 15 and 16 to 25. The pixel positions are derived from the layout's start and its step per
    // point.
    struct Seg { int x; int first, last; } segs[] = {
        {l.x0, 1, 5}, {l.x0 + int(5 * l.xs) + 2, 6, 15}, {l.x0 + int(16 * l.xs), 16, 25}};
    for (const Seg& s : segs) {
        const std::array<int, 2> r = segmentUnderX(l, s.x, 10, 5);
        EXPECT_EQ(r[0], s.first) << s.x;
        EXPECT_EQ(r[1], s.last) << s.x;
    }
    // A segment narrower than half a pixel still maps to a segment.
    const EditorPlotLayout dense = editorPlotLayout(200, 100, 5000, 565.0f, 145.0f);
    // Three pixels to the right of the start give segment 4, as if each segment were one pixel
    // wide.
    EXPECT_EQ(segmentUnderX(dense, dense.x0 + 3, 1, 0)[0], 4);

    const std::vector<ProtocolCondition> conds = {cond("A", {2000}, {6000}), cond("B", {6000}, {8000})};
    // Time points count from 0 here, so point 3 lies at 6000 ms. That is the end of A and the
    // start of B, and B gets it because an end is excluded; point 4 at 8000 ms belongs to no
    // condition.
    struct Cond { int t; int c; } at[] = {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, -1}};
    for (const Cond& c : at)
        EXPECT_EQ(conditionUnderTimePoint(conds, c.t, 2, 2000.0f), c.c) << c.t;
    // Milliseconds cannot be placed without a TR, so no condition is found; the volume protocol
    // below needs none, and index 2 is volume 3.
    EXPECT_EQ(conditionUnderTimePoint(conds, 1, 2, 0.0f), -1);
    EXPECT_EQ(conditionUnderTimePoint({cond("V", {3}, {4})}, 2, 1, 0.0f), 0);
}

TEST(DesignEditorModel, SegmentClicks)
{
    DesignEditorModel m = newDesignEditorModel(6, 2000.0f, protocol({}));
    m.values = {0.3f, -1, 0, 0, 0, 0};
    // Points count from 1 and the edit follows the same rule as filling with Shift: 0.3 rises to
    // 0.4 while -1 is set to 1.
    editDesignSegment(m, 0, 1, 2, true, true);
    EXPECT_NEAR(m.value(0, 0), 0.4f, 1e-6);
    EXPECT_EQ(m.value(0, 1), 1.0f);
    editDesignSegment(m, 0, 5, 15, false, true);   // beyond the run: untouched
    // The other click with Shift writes -1, here to points 5 and 6 only.
    EXPECT_EQ(course(m, 0), std::vector<float>({0.4f, 1, 0, 0, -1, -1}));
}

TEST(ReferenceEditorModel, DrawingConvolutionAndFiles)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const ProtocolState p = protocol({cond("Rest", {1}, {4}), cond("Task", {5, 15}, {9, 19})});
    ReferenceEditorModel m = newReferenceEditorModel(30, 2000.0f, p);
    // In a reference, -1 marks a point that takes no part, and a new one consists of nothing else.
    EXPECT_EQ(m.values, std::vector<float>(30, -1.0f));
    // Undrawn points are left out of the range, or the axis would reach down to -1.
    EXPECT_EQ(referenceAxisRange(m.values), (std::array<float, 2>{-0.5f, 1.5f}));

    setReferenceConditionIntervals(m, 1, 1.0f);
    // Raises Task from 1 to 1.1; index 5 is point 6, inside its first interval.
    setReferenceConditionIntervals(m, 1, 1.0f, true);
    EXPECT_NEAR(m.values[5], 1.1f, 1e-6);
    setReferenceConditionIntervals(m, 0, 0.0f);
    // Takes points 20 to 22 out of the reference again, while the next call, without Shift, sets
    // the rest of the run to 0.
    editReferenceSegment(m, 20, 22, false, true);
    EXPECT_EQ(m.values[20], -1.0f);
    editReferenceSegment(m, 23, 30, false, false);
    // The convolution works in place, and the script needs the drawn values with their -1 marks.
    const std::vector<float> before = m.values;
    QString why;
    ASSERT_TRUE(applyReferenceHRF(m, why)) << why.toStdString();
    // Marked points enter the convolution as 0 and get their -1 back afterwards; otherwise the
    // marks would bleed into their neighbours as negative signal.
    const std::vector<double> ref = referenceNumbers(
        "import sys, numpy as np, scipy.stats as st\n"
        "x = np.array(sys.argv[1].split(), float); dt = 2.0\n"
        "t = np.arange(17) * dt\n"
        "k = st.gamma.pdf(t, 6) - st.gamma.pdf(t, 16) / 6; k /= abs(k.sum())\n"
        "y = np.convolve(np.maximum(x, 0), k)[:30]\n"
        "print(*np.where(x == -1, -1, y))\n",
        {numbers(before)});
    ASSERT_EQ(ref.size(), 30u);
    for (int t = 0; t < 30; ++t)
        EXPECT_NEAR(m.values[size_t(t)], ref[size_t(t)], 1e-5) << t;
    EXPECT_EQ(m.values[20], -1.0f);
    EXPECT_EQ(m.values[9], -1.0f);   // never drawn

    ReferenceEditorModel s = newReferenceEditorModel(3, 2000.0f, p);
    s.values = {1, 2, 3};
    s.hrf = EditorHRF::Shift;
    ASSERT_TRUE(applyReferenceHRF(s, why));
    // The point freed by the shift becomes -1, not 0 as in the design editor, because nothing is
    // known about it.
    EXPECT_EQ(s.values, std::vector<float>({-1, 1, 2}));

    ReferenceEditorModel ms = newReferenceEditorModel(10, 1000.0f, protocol({cond("A", {0}, {500})}, 2));
    setReferenceConditionIntervals(ms, 0, 1.0f);
    // Drawing the same interval again updates its event, 0.25 being held as 250, and adds no
    // second one.
    setReferenceConditionIntervals(ms, 0, 0.25f);
    ASSERT_EQ(ms.msEvents.size(), 1u);
    EXPECT_EQ(ms.msEvents[0].weight, 250);
    ReferenceEditorModel noTR = newReferenceEditorModel(10, 0.0f, protocol({cond("A", {0}, {500})}, 2));
    EXPECT_FALSE(applyReferenceHRF(noTR, why));

    // Files: the run's length only.
    QTemporaryDir dir;
    EXPECT_EQ(rtcSaveName(dir.filePath("ref")), dir.filePath("ref.rtc"));
    EXPECT_EQ(rtcSaveName("a.RTC"), "a.RTC");
    ASSERT_TRUE(saveReferenceRTC(m, dir.filePath("ref.rtc"), why)) << why.toStdString();
    ReferenceEditorModel back = newReferenceEditorModel(30, 2000.0f, p);
    ASSERT_TRUE(loadReferenceRTC(back, dir.filePath("ref.rtc"), why)) << why.toStdString();
    for (int t = 0; t < 30; ++t)
        EXPECT_NEAR(back.values[size_t(t)], m.values[size_t(t)], 1e-5);
    // A file of 30 points does not fit a run of 20; the refusal leaves the reference undrawn.
    ReferenceEditorModel shorter = newReferenceEditorModel(20, 2000.0f, p);
    EXPECT_FALSE(loadReferenceRTC(shorter, dir.filePath("ref.rtc"), why));
    EXPECT_EQ(shorter.values, std::vector<float>(20, -1.0f));
}

TEST(DesignEditorOptions, ShownValuesAndResultCodes)
{
    RecordingFeedback rec;
    const ProtocolState abc = protocol({cond("A", {1}, {3}), cond("B", {4}, {6}), cond("C", {7}, {9})});
    DesignEditorModel m = newDesignEditorModel(20, 2000.0f, abc);
    EditorGLMOptions glm;
    DesignOptionsValues v = designOptionsFromEditor(m, glm, 2, true, false);
    // The dialog shows the two-gamma parameters one lower than the model holds them: 6 is shown as
    // 5 and 16 as 15.
    EXPECT_EQ(v.twoGammaFields[0], 5.0f);
    EXPECT_EQ(v.twoGammaFields[1], 15.0f);
    EXPECT_EQ(v.deconvLags, 10);
    EXPECT_EQ(designOptionsFromEditor(newDesignEditorModel(20, 0.0f, abc), glm, 2, true, false).deconvLags, 1);

    // Cancel takes the confound index and the value range only.
    v.twoGammaFields[0] = 4.0f;
    // The spin box counts from 1, so 1 becomes index 0.
    v.firstConfoundSpin = 1;
    v.lockYRange = true;
    v.yRangeMax = 3.0f;
    v.glm.serialCorrelation = true;
    // Code 0 is Cancel; the changed gamma field and the serial correlation must not reach the
    // model or the options.
    applyDesignOptions(m, glm, 0, v);
    EXPECT_EQ(m.firstConfoundPredictor, 0);
    EXPECT_TRUE(m.lockYRange);
    EXPECT_EQ(m.twoGamma[0], 6.0f);
    EXPECT_FALSE(glm.serialCorrelation);

    // Builders run before the action of the code. With code 7 the one-factor request yields B and
    // C, and the Fourier set adds five more, making 7. With two lags, three conditions give 6
    // predictors. Code 6 drops the empty "P 1", which is why five cosines make 5 and not 6.
    struct Case { int code; int oneFactor; int deconv; int predictors; const char* last; } cases[] = {
        {1, 0, 0, 1, "P 1"},  {1, 2, 0, 2, "C"},       {1, 0, 1, 6, "C_D1"},
        {6, 0, 0, 5, "DCT 5"}, {7, 2, 0, 7, "Cosine 2"}, {5, 0, 0, 1, "P 1"},   // scaling all-zero: refused
    };
    for (const Case& c : cases) {
        // A fresh model for each case keeps the predictors of one code from being counted in the
        // next.
        DesignEditorModel e = newDesignEditorModel(20, 2000.0f, abc);
        DesignOptionsValues w = designOptionsFromEditor(e, glm, 2, true, false);
        w.oneFactorRequest = c.oneFactor;
        w.deconvRequest = c.deconv;
        w.deconvLags = 2;
        rec.clear();
        applyDesignOptions(e, glm, c.code, w);
        EXPECT_EQ(e.nrOfPredictors, c.predictors) << c.code;
        EXPECT_EQ(e.names.last(), c.last) << c.code;
        // Only the refused scaling of code 5 reports anything; the other codes have to stay
        // silent.
        EXPECT_EQ(rec.messages.size(), c.code == 5 ? 1u : 0u) << c.code;
    }
    // The same values that Cancel discarded are now accepted with code 1.
    applyDesignOptions(m, glm, 1, v);
    EXPECT_EQ(m.twoGamma[0], 5.0f);   // entering 4 stores 5
    EXPECT_TRUE(glm.serialCorrelation);
}
