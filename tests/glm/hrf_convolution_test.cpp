// Protocol-based predictors and their haemodynamic convolution: kernels
// against scipy.stats.gamma.pdf and the closed-form Boynton response,
// volumes against numpy.convolve, milliseconds against a 1-ms boxcar
// convolved by scipy.signal.fftconvolve and sampled at the volume times.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/hrf_convolution.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Joins the values with blanks so that a Python script can split one argument back into an array.
// Nine significant digits are enough to bring back each float exactly.
QString numbers(const std::vector<float>& v)
{
    QStringList s;
    for (float x : v)
        s << QString::number(double(x), 'g', 9);
    return s.join(' ');
}

// Both lists must have the same length, since the interval count is taken from the starts alone.
// It is read before the move, which leaves no reliable size behind.
ProtocolCondition condition(const char* name, std::vector<int> from, std::vector<int> to)
{
    ProtocolCondition c;
    c.name = name;
    c.nrOfIntervals = int(from.size());
    c.from = std::move(from);
    c.to = std::move(to);
    return c;
}

// An FMR document of n volumes with a two-condition protocol.
void makeDocument(CerebrixZnDoc& doc, int volumes, float tr, int resolutionOfTime,
                  std::vector<ProtocolCondition> conditions)
{
    doc.TypeExtension = ".fmr";
    doc.NrOfVolumes = volumes;
    doc.TR = tr;
    // The tests pass 1 for a protocol in volumes and 2 for one in milliseconds.
    doc.resolutionOfTime = resolutionOfTime;
    doc.conditions = std::move(conditions);
    // Counts the document's own list, as the parameter has just been moved from.
    doc.nrOfConditions = int(doc.conditions.size());
    // Comes after the number of volumes is set, because the empty design takes its length from it.
    doc.clearDesignMatrix();
}

// Copies the current values of one predictor. The volume test needs this copy, as applying a
// response replaces the values in the design.
std::vector<float> predictor(const CerebrixZnDoc& doc, int p)
{
    std::vector<float> v(size_t(doc.designNrOfTimePoints));
    for (int t = 0; t < doc.designNrOfTimePoints; ++t)
        v[size_t(t)] = doc.getPredTCValue(p, t);
    return v;
}

}  // namespace

// Checks the sampled kernels on their own, so that an error in them can be told from one in the
// convolution tests below.
TEST(HRFConvolution, KernelsAgainstScipy)
{
    const std::array<float, 7> params{6, 16, 1, 1, 6, 0, 32};
    std::vector<float> twoGamma, boynton;
    QString why;
    ASSERT_TRUE(hrfKernel(HRFModel::TwoGamma, 2000, false, params, 2.5f, 1.25f, twoGamma, why));
    ASSERT_TRUE(hrfKernel(HRFModel::Boynton, 2000, false, params, 2.5f, 1.25f, boynton, why));
    // Samples at 0, 2, ... 32 s: 32 / 2 + 1 = 17 values.
    ASSERT_EQ(twoGamma.size(), 17u);
    ASSERT_EQ(boynton.size(), 23u);
    // The delay of 2.5 s is 1.25 volumes at a repetition time of 2 s, so samples 0 and 1 lie
    // before the onset and must be exactly zero; sample 2 is the first with a response.
    EXPECT_EQ(boynton[0], 0.0f);
    EXPECT_EQ(boynton[1], 0.0f);
    // The reference counts the Boynton kernel in volumes, so delay and tau are halved: 2.5 s
    // becomes 1.25 and 1.25 s becomes 0.625. Both kernels are divided by the absolute value of
    // their sum.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import numpy as np, scipy.stats as st\n"
        "t = np.arange(17) * 2.0\n"
        "k = st.gamma.pdf(t, 6, scale=1) - st.gamma.pdf(t, 16, scale=1) / 6\n"
        "print(*(k / abs(k.sum())))\n"
        "i = np.arange(23.0); d, tau = 1.25, 0.625\n"
        "b = np.where(i >= d, ((i - d) / tau) ** 2 * np.exp(-(i - d) / tau), 0)\n"
        "print(*(b / abs(b.sum())))\n");
    ASSERT_EQ(ref.size(), 2u);
    double sum = 0;
    for (size_t i = 0; i < 17; ++i) {
        EXPECT_NEAR(twoGamma[i], ref[0][i], 1e-6) << i;
        sum += twoGamma[i];
    }
    // With a sum of 1, a long block of constant height keeps that height after convolution.
    EXPECT_NEAR(sum, 1.0, 1e-6);
    for (size_t i = 0; i < 23; ++i)
        EXPECT_NEAR(boynton[i], ref[1][i], 1e-6) << i;

    // A repetition time of 0 (old VTCs) gives no kernel.
    std::vector<float> none;
    EXPECT_FALSE(hrfKernel(HRFModel::TwoGamma, 0, false, params, 2.5f, 1.25f, none, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(none.empty());
}

TEST(HRFConvolution, VolumeProtocolAgainstNumpyConvolve)
{
    CerebrixZnDoc doc;
    // Intervals count volumes from 1 and include both ends: Faces 5 to 12 fills indices 4 to 11.
    // The Houses intervals go past both ends of the 60 volumes to test the clipping.
    makeDocument(doc, 60, 2000.0f, 1,
                 {condition("Faces", {5, 31}, {12, 38}), condition("Houses", {0, 20, 50}, {3, 25, 70})});
    doc.addPredictor("Faces");
    doc.addPredictor("Houses");
    doc.setPredictorValuesFromCondition("Faces", "Faces", 1.0f);
    doc.setPredictorValuesFromCondition("Houses", "Houses", 2.0f);
    doc.setPredictorValuesFromCondition("Houses", "Unknown", 5.0f);   // no such condition: nothing
    // Taken before the responses are applied, since Python needs the unconvolved boxcars as its
    // input.
    const std::vector<float> faces = predictor(doc, 0), houses = predictor(doc, 1);
    EXPECT_EQ(houses[0], 2.0f);    // interval 0..3 is 1..3
    EXPECT_EQ(houses[59], 2.0f);   // 50..70 clipped to the data
    EXPECT_EQ(houses[3], 0.0f);
    doc.applyTwoGammaHRFToPredictor("Faces");
    doc.applyBoyntonHRFToPredictor("Houses");
    // The full numpy result is longer than the data, 60 + 17 - 1 = 76 values for Faces; its first
    // 60 are the volumes, and the tail past the last volume is dropped.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import sys, numpy as np, scipy.stats as st\n"
        "f = np.array(sys.argv[1].split(), float); h = np.array(sys.argv[2].split(), float)\n"
        "t = np.arange(17) * 2.0\n"
        "k = st.gamma.pdf(t, 6, scale=1) - st.gamma.pdf(t, 16, scale=1) / 6; k /= abs(k.sum())\n"
        "print(*np.convolve(f, k)[:60])\n"
        "i = np.arange(23.0); d, tau = 1.25, 0.625\n"
        "b = np.where(i >= d, ((i - d) / tau) ** 2 * np.exp(-(i - d) / tau), 0); b /= abs(b.sum())\n"
        "print(*np.convolve(h, b)[:60])\n",
        {numbers(faces), numbers(houses)});
    ASSERT_EQ(ref.size(), 2u);
    for (int t = 0; t < 60; ++t) {
        EXPECT_NEAR(doc.getPredTCValue(0, t), ref[0][size_t(t)], 1e-5) << t;
        EXPECT_NEAR(doc.getPredTCValue(1, t), ref[1][size_t(t)], 1e-5) << t;
    }
}

// Here the intervals are kept as events in milliseconds, and the predictor gets its values only
// when a response is applied. The onsets need not fall on volume times.
TEST(HRFConvolution, MillisecondProtocolAgainstSampledBoxcarConvolution)
{
    CerebrixZnDoc doc;
    makeDocument(doc, 40, 2000.0f, 2,
                 {condition("Tone", {1500, 20000, 51000}, {3500, 21000, 63000}), condition("Flash", {0}, {900})});
    doc.addPredictor("Tone");
    doc.addPredictor("Flash");
    // Filling twice from the same intervals keeps one event each with the last weight.
    doc.setPredictorValuesFromCondition("Tone", "Tone", 1.0f);
    doc.setPredictorValuesFromCondition("Tone", "Tone", 1.5f);
    doc.setPredictorValuesFromCondition("Flash", "Flash", 1.0f);
    // Three Tone intervals and one Flash interval: the second fill replaced the weights of the
    // first instead of adding three more events.
    ASSERT_EQ(doc.msEventCount, 4);
    // Weights are stored as whole thousandths, so 1.5 becomes 1500.
    EXPECT_EQ(doc.msEventWeights, (std::vector<int>{1500, 1500, 1500, 1000}));
    EXPECT_EQ(doc.msEventPredictors, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(doc.msEventConditionNames[3], QStringLiteral("Flash"));
    // Volume 1 lies at 2000 ms, inside the first Tone interval of 1500 to 3500 ms, and still reads
    // 0.
    EXPECT_EQ(doc.getPredTCValue(0, 1), 0.0f);   // events only, no values yet

    doc.applyTwoGammaHRFToPredictor("Tone");
    doc.applyBoyntonHRFToPredictor("Flash");
    // The boxcar has one sample per millisecond, 2000 x 40 = 80000 in all, and excludes the end of
    // each interval, so 1500 to 3500 covers 2000 samples. The helper sets the first and the last
    // two kernel samples to zero, then reads the result at every 2000th sample.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import numpy as np, scipy.stats as st, scipy.signal as sg\n"
        "TR, nV = 2000, 40; N = TR * nV\n"
        "def sample(box, k):\n"
        "    R = len(k) - 1; kk = k.copy(); kk[0] = 0; kk[R - 1:] = 0\n"
        "    full = sg.fftconvolve(box, kk)\n"
        "    out = full[np.arange(nV) * TR]; out[0] = 0; return out\n"
        "t = np.arange(32001) * 0.001\n"
        "k = st.gamma.pdf(t, 6, scale=1) - st.gamma.pdf(t, 16, scale=1) / 6; k /= abs(k.sum())\n"
        "box = np.zeros(N)\n"
        "for a, e in ((1500, 3500), (20000, 21000), (51000, 63000)): box[a:e] = 1.5\n"
        "print(*sample(box, k))\n"
        "i = np.arange(18001.0); d, tau = 2500.0, 1250.0\n"
        "b = np.where(i >= d, ((i - d) / tau) ** 2 * np.exp(-(i - d) / tau), 0); b /= abs(b.sum())\n"
        "box = np.zeros(N); box[0:900] = 1.0\n"
        "print(*sample(box, b))\n");
    ASSERT_EQ(ref.size(), 2u);
    // The first volume is exactly 0 for both predictors, even for Flash, whose event starts at 0
    // ms.
    EXPECT_EQ(doc.getPredTCValue(0, 0), 0.0f);
    EXPECT_EQ(doc.getPredTCValue(1, 0), 0.0f);
    for (int v = 0; v < 40; ++v) {
        EXPECT_NEAR(doc.getPredTCValue(0, v), ref[0][size_t(v)], 1e-4) << v;
        EXPECT_NEAR(doc.getPredTCValue(1, v), ref[1][size_t(v)], 1e-4) << v;
    }
}

TEST(HRFConvolution, RefusesWhatCannotBeConvolved)
{
    RecordingFeedback rec;
    struct Case {
        const char* what;
        float tr;
        // The design is built with the first length, then the document's volume count is set to
        // the second. In the first case they agree, so only the repetition time can be the cause
        // of the refusal.
        int designVolumes, dataVolumes;
    } cases[] = {{"TR 0 (old VTC)", 0.0f, 20, 20}, {"design of another length", 2000.0f, 20, 30}};
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        makeDocument(doc, c.designVolumes, c.tr, 1, {condition("A", {2}, {4})});
        doc.addPredictor("A");
        doc.setPredictorValuesFromCondition("A", "A", 1.0f);
        doc.NrOfVolumes = c.dataVolumes;
        // The recorder outlives the cases, so it is emptied to count one message for each refusal.
        rec.messages.clear();
        EXPECT_FALSE(doc.applyHRFToPredictorIndex(0, true, false)) << c.what;
        EXPECT_EQ(rec.messages.size(), 1u) << c.what;
        // The interval 2 to 4 fills indices 1 to 3. Index 1 still at 1 and index 4 still at 0 show
        // the plain boxcar; a convolution would have spread the response into index 4.
        EXPECT_EQ(doc.getPredTCValue(0, 1), 1.0f) << c.what;   // unchanged
        EXPECT_EQ(doc.getPredTCValue(0, 4), 0.0f) << c.what;
    }
}
