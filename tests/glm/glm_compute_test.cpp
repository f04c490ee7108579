// The single-study GLM, its AR(1) correction, the normalisations, the
// correlation and the contrast maps against numpy/scipy on a 7 x 5 x 4 VTC of
// 120 volumes (two boxcars, drift, seeded noise; a threshold, a constant and
// a >= 32768 voxel), in memory and on disk, and its FMR twin.

#include "ancova/ancova_compute.h"
#include "ancova/ancova_table_stats.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "glm/cross_vtc_fit.h"
#include "glm/design_editor_model.h"
#include "glm/design_files.h"
#include "glm/glm_contrast_maps.h"
#include "glm/glm_fit.h"
#include "glm/glm_rfx_maps.h"
#include "glm/glm_surface.h"
#include "glm/single_study_fit.h"
#include "foundation/numerics/special_functions.h"
#include "maps/lag_codec.h"
#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"
#include "protocols/protocol_state.h"
#include "roi/region_glm.h"
#include "roi/voi_analysis_design.h"
#include "spatial/vtc_file.h"
#include "spatial/vtc_samples.h"
#include "surface/maps/surface_clusters.h"
#include "surface/maps/surface_map_block.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/functional_project.h"
#include "tests/support/other_file_system.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Runs the GLM, correlation, contrast, threshold and residual code on small seeded data and
// compares the results with numpy, scipy and statsmodels, run as scripts on raw files or
// arguments. The fixture makes a temporary folder the current directory and fills a document by
// setDesign and setVtc; a test then fits, writes the data and design out, and compares map by map.
// The value of voxel e in map k lies at k * kN + e, in the order R, total sum of squares, betas,
// X'y, mean. A fit must come before its reference, which reads the fitted design matrix, and
// before a contrast. The surface access functions and the worker count are global and outlive a
// test.
constexpr int kNx = 7, kNy = 5, kNz = 4, kT = 120, kN = kNx * kNy * kNz;
// Three voxels that must end as 0 in the maps, for different reasons. Voxel 5 lies near 50, under
// the intensity threshold of 100. Voxel 9 is 500 throughout, so it passes the threshold but has no
// variance to explain. Voxel 17 lies near 33000, which read as a signed 16-bit value is 33000 -
// 65536 = -32536 and so falls under the threshold. The mask counts voxel 9 but not the other two.
constexpr int kThresholdVoxel = 5, kConstantVoxel = 9, kHighVoxel = 17;

// The return value covers the open and a short write, so a caller can assert on it before relying
// on the file. The file is closed when f goes out of scope, after the comparison.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// An unreadable file gives a marker text instead of an empty array, so a comparison can tell a
// file that can not be opened from one that was emptied.
QByteArray bytesOrUnreadable(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Deterministic noise: sum of four uniform draws, sd about 5.
struct Noise {
    // The fixed start value makes every run draw the same sequence. Since the state advances with
    // each draw, changing the number or order of next() calls in a generator changes all values
    // after that point, and with them the data the tolerances were met on.
    std::uint32_t s = 12345u;
    float next()
    {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) {
            // A linear congruential step modulo 2^32. The low bits of such a generator repeat
            // quickly, so the upper 24 are used, and a float holds 24 bits exactly. Each draw lies
            // in [-0.5, 0.5), the sum of four in [-2, 2), and the returned value between -34 and
            // 34.
            s = s * 1664525u + 1013904223u;
            sum += float(s >> 8) / float(1 << 24) - 0.5f;
        }
        return sum * 17.0f;
    }
};

// Design: two boxcars and a drift (the constant is appended by the GLM).
std::vector<float> designValues()
{
    // Layout is column after column: predictor j at volume t is element j * kT + t. The fitted
    // design matrix is the other way round, row after row, so code that moves values between the
    // two has to transpose them.
    std::vector<float> v(size_t(3) * kT, 0.0f);
    for (int t = 0; t < kT; ++t) {
        // Blocks of ten volumes in a cycle of forty. A is 1 at volumes 10 to 19, 50 to 59 and 90
        // to 99, B at 30 to 39, 70 to 79 and 110 to 119. The two are never 1 together, and rest
        // blocks lie between them, so A, B and the constant stay independent. The drift runs from
        // -0.5 to 0.5.
        v[size_t(t)] = (t / 10) % 4 == 1 ? 1.0f : 0.0f;
        v[size_t(kT + t)] = (t / 10) % 4 == 3 ? 1.0f : 0.0f;
        v[size_t(2 * kT + t)] = float(t) / (kT - 1) - 0.5f;
    }
    return v;
}

std::vector<std::uint16_t> vtcValues()
{
    // Time courses lie one after the other, sample t of voxel e at e * kT + t. One generator
    // serves all voxels in turn, so the data are the same at each call, and the tests call this
    // again instead of keeping a copy.
    const std::vector<float> d = designValues();
    std::vector<std::uint16_t> data(size_t(kN) * kT);
    Noise noise;
    for (int e = 0; e < kN; ++e) {
        // AR(1)-like noise with a voxel-dependent coefficient.
        const float phi = 0.1f + 0.8f * float(e % 9) / 8.0f;
        // The autoregressive state starts again at 0 for each voxel, while the noise generator
        // runs on. The coefficient phi goes from 0.1 at e % 9 == 0 to 0.9 at e % 9 == 8 in steps
        // of 0.1, so the serial correlation test meets a range of levels.
        float prev = 0.0f;
        for (int t = 0; t < kT; ++t) {
            prev = phi * prev + noise.next();
            // The effect of A is 0, 40, 80, 120 or 160 by e % 5 and that of B 0, 25 or 50 by e %
            // 3, so neighbouring voxels need different betas and a mix-up of voxel indices shows.
            // The special voxels replace y below, but their noise is still drawn, which keeps the
            // sequence of the later voxels.
            float y = 1000.0f + 40.0f * float(e % 5) * d[size_t(t)] + 25.0f * float(e % 3) * d[size_t(kT + t)] +
                      60.0f * d[size_t(2 * kT + t)] + prev;
            // Voxel 5 has phi 0.6, so |prev| stays under 34 / (1 - 0.6) = 85 and the tenth of it
            // under 8.5. Its values lie between 41.5 and 58.5, clear of the threshold of 100 at
            // whichever samples the fit tests.
            if (e == kThresholdVoxel)
                y = 50.0f + prev * 0.1f;
            if (e == kConstantVoxel)
                y = 500.0f;
            if (e == kHighVoxel)
                y = 33000.0f + prev;
            // The value is stored as its 16-bit pattern. Readers turn it back with an int16 cast,
            // as the scripts do with '<i2', so 33000 comes back negative on both sides.
            data[size_t(e) * kT + t] = std::uint16_t(int(std::lround(y)) & 0xFFFF);
        }
    }
    return data;
}

void setDesign(CerebrixZnDoc& doc)
{
    // Called again in the middle of tests as a reset: it replaces the count, names and values
    // together, since a case that adds a fourth column changes all three. Leaving one of them from
    // the case before would give a design whose parts disagree.
    doc.designNrOfTimePoints = kT;
    doc.designNrOfPredictors = 3;
    doc.designIncludesConstant = false;
    // Counted from zero here: 2 is the drift, and A and B before it are the predictors of interest
    // that the default contrast takes. The SdmRecord field of nearly the same name counts from
    // one, so the same split is written there as 3.
    doc.designFirstConfoundPredictor = 2;
    doc.designPredictorValues = designValues();
    doc.designPredictorNames = QStringList{"A", "B", "Drift"};
    // With 0 the time courses are fitted as they are. The residual test sets 1 to ask for
    // normalised courses, for which no residuals are written.
    doc.mdmZTransformation = 0;
}

void setVtc(CerebrixZnDoc& doc)
{
    // The end of a box side is its start plus resolution times voxel count, so x runs from 30 to
    // 30 + 3 * 7 = 51. The box, the resolution and the volume count together give the size that
    // VTCData must have, 140 courses of 120 samples; a test that changes the volumes has to
    // replace the data too.
    doc.TypeExtension = ".vmr";
    doc.VTCResolution = 3;
    doc.VTCXStart = 30, doc.VTCXEnd = 30 + 3 * kNx;
    doc.VTCYStart = 40, doc.VTCYEnd = 40 + 3 * kNy;
    doc.VTCZStart = 50, doc.VTCZEnd = 50 + 3 * kNz;
    doc.VTCNrOfVolumes = kT;
    doc.VTCData = vtcValues();
    // With false the fit reads VTCData. The on-disk part of the first test sets it to true and
    // gives a file name and header size instead.
    doc.VTCLinked = false;
}

// The FMR twin of the VTC in folder: pixel x, y of slice z holds voxel x, y, z.
QString writeFmrTwin(const QString& folder)
{
    // The dimensions are given as rows, columns, slices, volumes, and the callback is asked for
    // volume, slice, row and column. Column c, row r and slice s map to voxel c + 7 * (r + 5 * s),
    // the VTC's own order, so maps of both documents can be compared index by index. The int16
    // cast keeps voxel 17 negative as in the VTC.
    const std::vector<std::uint16_t> data = vtcValues();
    return writeFunctionalProject(folder, {kNy, kNx, kNz, kT}, 2, [&](int v, int s, int r, int c) {
        return std::int16_t(data[size_t(c + kNx * (r + kNy * s)) * kT + size_t(v)]);
    });
}

// Reference maps of numpy: per line, one map over all voxels.
const char* kGlmScript = R"(
import sys, numpy as np
d = sys.argv[1]; T = int(sys.argv[2]); P = int(sys.argv[3]); ar = int(sys.argv[4])
y = np.fromfile(d + '/y.raw', '<i2').astype(np.float64).reshape(-1, T)
X = np.fromfile(d + '/X.raw', '<f4').astype(np.float64).reshape(T, P)
N = y.shape[0]; M = 2 * P + 3 + ar
out = np.zeros((M, N))
def fit(X, v):
    b = np.linalg.lstsq(X, v, rcond=None)[0]
    f = X @ b
    sst = np.sum((v - v.mean()) ** 2)
    ssm = np.sum((f - v.mean()) ** 2)
    return b, X.T @ v, sst, np.sqrt(ssm / sst), v.mean(), v - f
for e in range(N):
    v = y[e]
    if not (v[T // 2] + v[T - 1]) * 0.5 > 100 or np.ptp(v) == 0:
        continue
    b, c, sst, R, mean, res = fit(X, v)
    if ar:
        r = np.corrcoef(res[:-1], res[1:])[0, 1]
        k = min(max(int(r * 20 + 0.5) - 1, 0), 18)
        rho = (k + 1) / 20.0
        b, c, sst, R, mean, res = fit(X[1:] - rho * X[:-1], v[1:] - rho * v[:-1])
        out[2 * P + 3, e] = r
    out[0, e] = R; out[1, e] = sst; out[2:P + 2, e] = b; out[P + 2:2 * P + 2, e] = c; out[2 * P + 2, e] = mean
for row in out:
    print(' '.join(repr(float(v)) for v in row))
)";

// numpy's fit of each voxel of y.raw on a.raw and b.raw, all z-normalised,
// and the constant: per line R, the three betas, the mean of z(y).
const char* kCrossVtcScript = R"(
import sys, numpy as np
d = sys.argv[1]; T = int(sys.argv[2])
def z(v):
    sd = v.std()
    return (v - v.mean()) / (sd if sd >= 0.01 else 1.0)
y, a, b = (np.fromfile(d + '/' + n + '.raw', '<i2').astype(np.float64).reshape(-1, T) for n in ('y', 'a', 'b'))
out = np.zeros((5, y.shape[0]))
for e in range(y.shape[0]):
    v = y[e]
    if not (v[T // 2] + v[T - 1]) * 0.5 > 100 or np.ptp(v) == 0 or np.ptp(a[e]) == 0 or np.ptp(b[e]) == 0:
        continue
    X = np.column_stack([z(a[e]), z(b[e]), np.ones(T)])
    w = z(v); beta = np.linalg.lstsq(X, w, rcond=None)[0]; f = X @ beta
    out[0, e] = np.sqrt(np.sum(f ** 2) / np.sum(w ** 2)); out[1:4, e] = beta; out[4, e] = w.mean()
for row in out:
    print(' '.join(repr(float(x)) for x in row))
)";

// Fixture of the tests that need a document. Its members live until after TearDown, so the current
// directory is restored before the temporary folder is removed.
class GlmCompute : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The fit writes DesignMatrix.txt under a fixed name relative to the current directory.
        // Moving into the temporary folder keeps that output out of the directory the tests were
        // started in, and lets the pipe test place its pipe where the fit will look.
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        setDesign(doc);
        setVtc(doc);
    }
    void TearDown() override { QDir::setCurrent(oldCurrent); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void writeRaw(const QString& name, const void* data, qint64 bytes)
    {
        // The assertions end this helper, not the test that called it. The file is closed when f
        // leaves the scope, so the bytes are on disk before a script that reads them is started.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(static_cast<const char*>(data), bytes), bytes);
    }
    // numpy's maps for the document's data and fitted design.
    std::vector<std::vector<double>> reference(bool ar)
    {
        // Needs a fit beforehand: the predictor count and design matrix are those the document
        // kept from it, constant included. numpy therefore judges the estimates for that matrix
        // and not how the matrix was built. The design is stored row after row, as the script's
        // reshape(T, P) expects. The 16-bit samples are written unchanged and read as signed.
        writeRaw("y.raw", doc.VTCData.data(), qint64(doc.VTCData.size()) * 2);
        writeRaw("X.raw", doc.GLMDesignMatrix.data(), qint64(doc.GLMDesignMatrix.size()) * 4);
        return referenceLines(QString::fromLatin1(kGlmScript),
                              {dir.path(), QString::number(kT), QString::number(doc.NrOfPredictors),
                               QString::number(ar ? 1 : 0)});
    }
    // Every map within 1e-5 of its largest value (R within 1e-5); with
    // AR(1), voxels whose estimate lies within 1e-3 of a level edge are skipped.
    void expectMaps(const std::vector<std::vector<double>>& ref, bool ar)
    {
        // With four predictors there are 2 * 4 + 3 = 11 maps, and a twelfth under AR(1) that holds
        // the lag-1 correlation of the first fit's residuals. The size checks come first because
        // the loops index both sides without further tests.
        const int P = doc.NrOfPredictors;
        ASSERT_EQ(int(ref.size()), 2 * P + 3 + (ar ? 1 : 0));
        ASSERT_EQ(doc.glmBetaMaps.size(), ref.size() * kN);
        for (size_t k = 0; k < ref.size(); ++k) {
            ASSERT_EQ(int(ref[k].size()), kN);
            double largest = 0.0;
            for (double v : ref[k])
                largest = std::max(largest, std::fabs(v));
            // The tolerance follows the largest value of the map, as a map of total sums of
            // squares is many orders larger than one of betas. The lower bound of 1 keeps it from
            // vanishing for maps of small values. R lies in 0 to 1 and takes 1e-5 directly.
            const double tol = k == 0 ? 1e-5 : 1e-5 * std::max(largest, 1.0);
            for (int e = 0; e < kN; ++e) {
                if (ar) {
                    // The script takes level int(r * 20 + 0.5) - 1, so a whole number here is an
                    // edge between two levels. An r of 0.525 gives 11.0 and could fall to either
                    // side by rounding, which changes all maps of that voxel; 0.5 gives 10.5 and
                    // is clear. The margin 0.02 is 0.001 in r. Unfitted voxels have r 0, giving
                    // 0.5, and are still compared.
                    const double r = ref.back()[size_t(e)] * 20 + 0.5;
                    if (std::fabs(r - std::round(r)) < 0.02)
                        continue;
                }
                EXPECT_NEAR(doc.glmBetaMaps[k * kN + size_t(e)], ref[k][size_t(e)], ar && k == ref.size() - 1 ? 1e-4 : tol)
                    << "map " << k << " voxel " << e;
            }
        }
    }
    // Removed with its contents when the fixture is destroyed, so a test does not clean up its
    // files unless a later step needs them gone.
    QTemporaryDir dir;
    QString oldCurrent;
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
};

TEST_F(GlmCompute, FitMatchesLeastSquaresInMemoryAndOnDisk)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The first argument picks the target throughout these tests: 1 is the FMR, 2 the VTC and 3 a
    // mesh, whose handle is the second argument. The glmType kept with the result is one less, 0,
    // 1 and 2.
    doc.computeSingleStudyGLM(2, nullptr, false);
    ASSERT_EQ(doc.NrOfPredictors, 4);
    EXPECT_EQ(doc.PredictorNames, (QStringList{"A", "B", "Drift", "Constant"}));
    EXPECT_EQ(doc.designPredictorNames, (QStringList{"A", "B", "Drift"}));   // the document's design is not edited
    EXPECT_EQ(doc.glmType, 1);
    // 140 - 2 = 138. The constant voxel passes the threshold and is counted in the mask, although
    // its maps are 0, so this count is not the number of voxels with a nonzero R.
    EXPECT_EQ(doc.glmNrOfMaskVoxels, kN - 2);   // the threshold and the >= 32768 voxel are out
    // The default contrast: the predictors of interest.
    ASSERT_EQ(doc.nrOfContrasts, 1);
    // The vector may be longer than the predictor count, so the first four values are compared. A
    // and B get 1, the drift and the constant 0.
    EXPECT_EQ(std::vector<int>(doc.contrastValues.begin(), doc.contrastValues.begin() + 4), (std::vector<int>{1, 1, 0, 0}));
    const auto ref = reference(false);
    expectMaps(ref, false);
    for (int k = 0; k < 2 * 4 + 3; ++k)
        for (int e : {kThresholdVoxel, kConstantVoxel, kHighVoxel})
            EXPECT_EQ(doc.glmBetaMaps[size_t(k) * kN + size_t(e)], 0.0f) << k << " " << e;

    // The same VTC read from its file, with one and with many workers.
    const MapValues memory = doc.glmBetaMaps;
    // Saved while the data are still in memory. The header size read back from the file is what
    // the linked read needs to find the first sample, so both calls must come before VTCData is
    // cleared.
    ASSERT_TRUE(doc.saveVTCFile(path("run.vtc")));
    int header = 0, volumes = 0, res = 0, a, b, c, d, e, f;
    ASSERT_TRUE(doc.getHeaderSizeOfVTC(path("run.vtc"), header, volumes, res, a, b, c, d, e, f));
    doc.VTCData.clear();
    doc.VTCLinked = true;
    doc.LinkedVTCFile = path("run.vtc");
    doc.VTCHeaderSize = header;
    // Compared for equality and not within a tolerance: neither the source of the samples nor the
    // way voxels are divided among one or five workers may change a bit of the maps.
    for (int threads : {1, 5}) {
        NrOfWorkerThreads = threads;
        doc.computeSingleStudyGLM(2, nullptr, true);
        ASSERT_EQ(doc.glmBetaMaps.size(), memory.size());
        EXPECT_TRUE(std::equal(memory.begin(), memory.end(), doc.glmBetaMaps.begin())) << threads;
    }
    // The worker count is a global, so it is put back to one for the tests that run after this one
    // in the same process.
    NrOfWorkerThreads = 1;
}

TEST_F(GlmCompute, SerialCorrelationMatchesCochraneOrcutt)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The switch adds a second fit per voxel on data and design differenced with the estimated
    // coefficient, and one more map for the estimate. The reference is asked for the same with
    // true, which makes the script print the twelfth row.
    doc.CorrectForSerialCorrelations = true;
    doc.computeSingleStudyGLM(2, nullptr, false);
    expectMaps(reference(true), true);
    // The noise coefficients are spread between 0.1 and 0.9, so the mean estimate before the
    // correction must be clearly positive. Afterwards the mean must lie nearer to 0, in either
    // direction, hence the absolute values.
    EXPECT_GT(doc.glmMeanAR1Before, 0.1f);
    EXPECT_LT(std::fabs(doc.glmMeanAR1After), std::fabs(doc.glmMeanAR1Before));
}

TEST_F(GlmCompute, RefusalsLeaveThePreviousGlm)
{
    doc.computeSingleStudyGLM(2, nullptr, false);
    // A copy, since the fits below work on the same document. Each refused design must leave these
    // values as they are, bit for bit.
    const MapValues before = doc.glmBetaMaps;
    // A confound that is A + B, or A twice: fitted by the column count, the ESS F of A and B was 0.5x to
    // 81x statsmodels' compare_f_test; refused by name instead (scaled or not, the confound is A + B).
    struct Case {
        // A null message means that the refusal is silent, so the test then expects no message of
        // any kind. With extraName null no column is added. The last row mixes coefficients 2.5
        // and -0.001, to see that the small share of B is still named and not taken for rounding.
        const char* what;
        int timePoints;
        const char* message;
        const char* extraName = nullptr;   // a fourth predictor: a A + b B
        float a = 0.0f, b = 0.0f;
    } cases[] = {
        {"shorter design", kT - 1, "The design has 119 time points, the data 120"},
        {"two time points", 2, nullptr},
        {"A + B as a confound", kT, "ERROR: Predictor \"AplusB\" is a linear combination of \"A\", \"B\".", "AplusB",
         1.0f, 1.0f},
        {"A twice", kT, "ERROR: Predictor \"A2\" is a linear combination of \"A\".", "A2", 1.0f, 0.0f},
        {"2.5 A - 1e-3 B", kT, "ERROR: Predictor \"Mix\" is a linear combination of \"A\", \"B\".", "Mix", 2.5f,
         -1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.clear();
        // Undoes the case before. Without it the fourth columns would pile up, and a later case
        // would be refused for an earlier one's dependent predictor.
        setDesign(doc);
        doc.designNrOfTimePoints = c.timePoints;
        if (c.extraName) {
            doc.designNrOfPredictors = 4;
            doc.designPredictorNames << QString::fromLatin1(c.extraName);
            // Appends a whole column after the three others, which is where the column layout
            // expects predictor 3. The sum is computed from the elements before push_back runs, so
            // a reallocation of the vector does not affect the two reads. The first confound stays
            // at 2, which makes the new column a confound.
            for (int t = 0; t < kT; ++t)
                doc.designPredictorValues.push_back(c.a * doc.designPredictorValues[size_t(t)] +
                                                    c.b * doc.designPredictorValues[size_t(kT + t)]);
        }
        doc.computeSingleStudyGLM(2, nullptr, false);
        // A dependent design has to be refused by naming the predictor. A box about a singular
        // matrix would mean that the design got as far as the solver, so its absence is checked as
        // well.
        if (c.message) {
            EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.message)));
            EXPECT_FALSE(feedback.hasMessageContaining(QLatin1String("singular")));
        } else {
            EXPECT_TRUE(feedback.messages.empty());
        }
        ASSERT_EQ(doc.glmBetaMaps.size(), before.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.glmBetaMaps.begin()));
    }
    // A mesh run without an installed surface reports no data.
    feedback.clear();
    setDesign(doc);
    // The handle is the address of the document itself, used as a pointer that is not null. No
    // surface functions are installed here, so the run has to stop with the message instead of
    // asking for time courses.
    doc.computeSingleStudyGLM(3, reinterpret_cast<SurfaceMesh*>(&doc), false);
    EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("INFO: No mesh time course data available.")));
}

// t, ESS F, contrast value and percent signal change of a contrast, p of
// the t values and the Benjamini-Hochberg threshold (q 0.05) of numpy/scipy.
const char* kContrastScript = R"(
import sys, numpy as np, scipy.stats as st
d = sys.argv[1]; T = int(sys.argv[2]); P = int(sys.argv[3])
c = np.array([float(v) for v in sys.argv[4].split(',')])
y = np.fromfile(d + '/y.raw', '<i2').astype(np.float64).reshape(-1, T)
X = np.fromfile(d + '/X.raw', '<f4').astype(np.float64).reshape(T, P)
N = y.shape[0]; inv = np.linalg.inv(X.T @ X)
t = np.zeros(N); F = np.zeros(N); beta = np.zeros(N); psc = np.zeros(N)
Xr = X[:, c == 0]; df1 = int(np.sum(c != 0))
for e in range(N):
    v = y[e]
    if not (v[T // 2] + v[T - 1]) * 0.5 > 100 or np.ptp(v) == 0:
        continue
    b = np.linalg.lstsq(X, v, rcond=None)[0]
    ssr = np.sum((v - X @ b) ** 2); s2 = ssr / (T - P)
    t[e] = c @ b / np.sqrt(s2 * c @ inv @ c)
    br = np.linalg.lstsq(Xr, v, rcond=None)[0]
    F[e] = ((np.sum((v - Xr @ br) ** 2) - ssr) / df1) / s2
    beta[e] = c @ b; psc[e] = 100 * c @ b / b[-1]
for row in (t, F, beta, psc):
    print(' '.join(repr(float(v)) for v in row))
nz = t[t != 0]
p = np.sort(2 * st.t.sf(np.abs(nz), T - P)); V = len(p)
ok = np.nonzero(p < np.arange(1, V + 1) / V * 0.05)[0]
print(repr(float(st.t.isf(p[ok[-1]] / 2, T - P))) if len(ok) else 'nan', repr(float(2 * st.t.sf(2.5, T - P))))
)";

// Contrast maps of the kept GLM replace one another unasked and stay unsaved;
// over maps the user edited the overlay asks, and Cancel keeps them.
TEST_F(GlmCompute, ContrastsOfTheKeptGlmReplaceEachOtherUnasked)
{
    doc.computeSingleStudyGLM(2, nullptr, false);
    // Counts the save questions recorded so far. The feedback is not cleared in this test, so the
    // expected numbers are running totals: 0 after two overlays, 1 after the edit.
    const auto asked = [this] {
        return std::count_if(feedback.messages.begin(), feedback.messages.end(),
                             [](const auto& m) { return m.kind == MessageKind::SaveDiscardCancel; });
    };
    // One value per fitted predictor, in the order A, B, Drift, Constant. The contrast has to be
    // set after the fit, which makes its own default contrast, and before the overlay, which reads
    // it.
    doc.setContrastString("1 -1 0 0");
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    const std::vector<float> first = doc.CMPs[0].cmpData;
    doc.setContrastString("0 1 0 0");
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    EXPECT_EQ(asked(), 0);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    EXPECT_NE(doc.CMPs[0].cmpData, first);
    EXPECT_TRUE(hasUnsavedDocumentMaps(doc, DocumentMaps::NativeResolution));
    // Changes one value behind the document's back. The document must notice that the map is no
    // longer the one it computed, because replacing it unasked would now lose work.
    doc.CMPs[0].cmpData[0] += 100.0f;   // an edit: work of the user's
    const std::vector<float> edited = doc.CMPs[0].cmpData;
    doc.setContrastString("1 -1 0 0");
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);   // Cancel
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(doc.CMPs[0].cmpData, edited);
    EXPECT_TRUE(hasUnsavedDocumentMaps(doc, DocumentMaps::NativeResolution));
}

// The FMR's slice maps: contrasts of the kept GLM (t or beta alike) replace one
// another unasked and stay unsaved; over edited maps the overlay and a
// correlation ask before anything changes, Cancel keeps the maps and their
// type, and the close still asks; Discard lets the correlation replace them.
TEST_F(GlmCompute, FmrSliceMapsOfTheKeptGlmReplaceEachOtherUnaskedAndEditedOnesAsk)
{
    CerebrixZnDoc fmr;
    // The FMR keeps one map per slice instead of one volume map, so four slice maps stand for one
    // contrast. The project is opened from files, and the design is then set on it as on the VTC's
    // document.
    ASSERT_TRUE(openFunctionalProject(fmr, writeFmrTwin(path("fmr"))));
    setDesign(fmr);
    fmr.computeSingleStudyGLM(1, nullptr, false);
    const auto asked = [this] {
        return std::count_if(feedback.messages.begin(), feedback.messages.end(),
                             [](const auto& m) { return m.kind == MessageKind::SaveDiscardCancel; });
    };
    fmr.setContrastString("1 -1 0 0");
    fmr.overlayGLM(1, nullptr, false, true, false, QString(), false);
    ASSERT_EQ(fmr.nrOfSliceMaps, kNz);
    const auto first = fmr.sliceMaps;
    ASSERT_TRUE(hasUnsavedDocumentMaps(fmr, DocumentMaps::Slice));
    fmr.setContrastString("0 1 0 0");
    fmr.overlayGLM(1, nullptr, false, true, false, QString(), false);
    // The last argument asks for the beta map instead of t. A change of map type within the same
    // GLM must not count as the user's own work.
    fmr.overlayGLM(1, nullptr, false, true, false, QString(), true);   // the beta map of the same model
    EXPECT_EQ(asked(), 0);
    ASSERT_EQ(fmr.nrOfSliceMaps, kNz);
    EXPECT_NE(fmr.sliceMaps, first);
    EXPECT_TRUE(hasUnsavedDocumentMaps(fmr, DocumentMaps::Slice));
    fmr.sliceMaps[0][0] += 100.0f;   // an edit: work of the user's
    const auto edited = fmr.sliceMaps;
    // The type is kept beside the values because a cancelled overlay could leave the data alone
    // and still have switched the type, after which the old values would be read as another
    // statistic.
    const int type = fmr.currentMapType;
    fmr.setContrastString("1 -1 0 0");
    fmr.overlayGLM(1, nullptr, false, true, false, QString(), false);   // Cancel
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(fmr.sliceMaps, edited);
    EXPECT_EQ(fmr.currentMapType, type);
    std::vector<float> ref(kT);
    for (int t = 0; t < kT; ++t)
        ref[size_t(t)] = (t / 10) % 4 == 1 ? 1.0f : 0.0f;
    // The correlation takes its reference from the design's values, so the design is cut down to
    // one column, here the blocks of A. The lag search is switched off, since lagged maps use
    // another type and encoding.
    fmr.designNrOfPredictors = 1;
    fmr.designPredictorValues = ref;
    fmr.CrossCorrelation = false;
    fmr.computeLinearCorrelation(1, nullptr);   // Cancel
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(fmr.sliceMaps, edited);
    EXPECT_EQ(fmr.currentMapType, type);
    std::vector<ModifiedItem> items;
    // The close collects the unsaved results as items. Two cancelled replacements must not have
    // cleared the mark on the edited maps, or they would be lost without a question on quitting.
    addUnsavedDocumentResults(&fmr, QStringLiteral("quitting"), items);
    EXPECT_EQ(items.size(), 1u) << "the close no longer asks about the kept maps";
    // Until here the questions were answered with Cancel. With Discard the same correlation goes
    // through, and the new type shows that the values and the type changed together.
    feedback.defaultSaveChoice = SaveChoice::Discard;
    fmr.computeLinearCorrelation(1, nullptr);
    EXPECT_EQ(asked(), 3);
    ASSERT_EQ(fmr.nrOfSliceMaps, kNz);
    EXPECT_NE(fmr.sliceMaps, edited);
    EXPECT_EQ(fmr.currentMapType, kMapTypeR);
}

TEST_F(GlmCompute, ContrastMapsMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    doc.computeSingleStudyGLM(2, nullptr, false);
    doc.setContrastString("1 -1 0 0");
    writeRaw("y.raw", doc.VTCData.data(), qint64(doc.VTCData.size()) * 2);
    writeRaw("X.raw", doc.GLMDesignMatrix.data(), qint64(doc.GLMDesignMatrix.size()) * 4);
    // Five rows come back: t, the F of the nested fit, the contrast value, percent signal change,
    // and last the false discovery rate threshold with the p of t = 2.5. The row numbers in the
    // cases below point into this list.
    const auto ref = referenceLines(QString::fromLatin1(kContrastScript),
                                    {dir.path(), QString::number(kT), "4", "1,-1,0,0"});
    ASSERT_EQ(ref.size(), 5u);
    // Per map kind: options, expected type, name and reference row.
    struct Case {
        const char* what;
        // Switches of one overlay: onlyPlus gives a t contrast instead of the F, beta gives the
        // contrast value, and psc the percent signal change. The row that is compared must match
        // the switches, so the t case reads row 0, beta row 2 and psc row 3.
        bool onlyPlus, beta, psc;
        const char* contrast;
        int type;
        const char* name;
        size_t row;
    } cases[] = {
        {"t", true, false, false, "1 -1 0 0", 1, "<GLM-t>", 0},
        {"beta", true, true, false, "1 -1 0 0", 15, "<GLM-b>", 2},
        {"psc", true, false, true, "1 -1 0 0", 11, "<GLM-%>", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.setContrastString(c.contrast);
        doc.glmOverlayOnlyPlusAsContrast = c.onlyPlus;
        // The request for percent signal change holds for one overlay. The overlay clears the
        // flag, which is checked below, so that the next contrast is again a t map unless asked
        // otherwise.
        doc.glmOverlayPSC = c.psc;
        doc.overlayGLM(2, nullptr, false, true, false, QString(), c.beta);
        ASSERT_EQ(doc.cmpNrOfMaps, 1);
        const VolumeMapNR& m = doc.CMPs[0];
        EXPECT_EQ(m.cmpMapType, c.type);
        EXPECT_EQ(m.cmpMapName, QLatin1String(c.name));
        EXPECT_FALSE(doc.glmOverlayPSC);
        for (int e = 0; e < kN; ++e)
            EXPECT_NEAR(m.cmpData[size_t(e)], ref[c.row][size_t(e)], 1e-4 * std::max(1.0, std::fabs(ref[c.row][size_t(e)])))
                << e;
    }
    EXPECT_EQ(doc.CMPs[0].cmpDF1, 0);   // percent signal change carries none

    // ESS F of the positive-only contrast against the nested fit.
    writeRaw("X.raw", doc.GLMDesignMatrix.data(), qint64(doc.GLMDesignMatrix.size()) * 4);
    // The script drops the columns whose contrast value is not zero and compares the residual sums
    // of the two fits. With 1,1,0,0 that removes A and B, so the numerator has 2 degrees of
    // freedom and the denominator 120 - 4 = 116.
    const auto refF = referenceLines(QString::fromLatin1(kContrastScript),
                                     {dir.path(), QString::number(kT), "4", "1,1,0,0"});
    doc.setContrastString("1 1 0 0");
    // With the switch off, the positive values mark a set of predictors to test together. The same
    // string with the switch on would give the t of A + B, so the switch is turned on again before
    // the t map below.
    doc.glmOverlayOnlyPlusAsContrast = false;
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    const VolumeMapNR& f = doc.CMPs[0];
    EXPECT_EQ(f.cmpMapType, 4);
    EXPECT_EQ(f.cmpMapName, QLatin1String("<GLM-F>"));
    EXPECT_EQ(f.cmpDF1, 2);
    EXPECT_EQ(f.cmpDF2, kT - 4);
    for (int e = 0; e < kN; ++e)
        EXPECT_NEAR(f.cmpData[size_t(e)], refF[1][size_t(e)], 1e-4 * std::max(1.0, refF[1][size_t(e)])) << e;

    // p of t and the FDR threshold of the t map.
    EXPECT_NEAR(nr::t_to_p(2.5f, kT - 4), ref[4][1], 1e-4 * ref[4][1]);
    // The threshold is checked on the t map, so that map is made again in place of the F. The
    // script computed its threshold from the t of this same contrast, whichever row was asked for.
    doc.setContrastString("1 -1 0 0");
    doc.glmOverlayOnlyPlusAsContrast = true;
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    float threshold = 0.0f;
    int V = 0;
    const bool survives = glmFdrThreshold(doc.CMPs[0].cmpData.data(), kN, 1, kT - 4, 0, 0.05f, true, false, threshold, V);
    // Zeros are not tests and are left out of the count: the low, the constant and the high voxel,
    // so 140 - 3 = 137. Counting them would make the line that p is compared with stricter than
    // the script's.
    EXPECT_EQ(V, kN - 3);
    // The script prints nan when no p lies under the line. Both sides must agree on whether
    // something survives before the thresholds are compared, since a comparison with nan would
    // fail without telling why.
    ASSERT_EQ(survives, !std::isnan(ref[4][0]));
    if (survives) {
        EXPECT_NEAR(threshold, ref[4][0], 1e-3 * ref[4][0]);
    }
}


// A pipe at the fixed output name "DesignMatrix.txt" is never written nor
// replaced: the fit says so and goes on. A reader waits on the pipe all the
// while, so that a writer that opened it would not block but be seen.
TEST_F(GlmCompute, APipeAtTheDesignOutputIsLeftAlone)
{
    const QByteArray fifo = QFile::encodeName(path("DesignMatrix.txt"));
    // The name is encoded for the system call because Qt paths are UTF-16. The pipe stands at the
    // path that the fit will try to write, and it exists before the fit starts.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    std::atomic<bool> readerDone{false};
    qint64 received = 0;
    std::thread reader([&] {
        // Opening a pipe for reading blocks until some writer opens it. Should the fit open the
        // pipe, this call returns and the bytes are counted. Otherwise the thread is still waiting
        // here when the fit is done.
        const int fd = ::open(fifo.constData(), O_RDONLY);   // until a writer comes
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received += n;
        if (fd >= 0)
            ::close(fd);
        readerDone = true;
    });
    // The fit itself must succeed. The design text file is a by-product, and failing to write it
    // costs a message and not the maps.
    doc.computeSingleStudyGLM(2, nullptr, false);
    EXPECT_FALSE(doc.glmBetaMaps.empty());
    EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("Can not write design matrix")))
        << feedback.lastMessageText().toStdString();
    // Let the reader go: open the write end once it waits (or it has seen a writer).
    for (int tries = 0; tries < 5000 && !readerDone; ++tries) {
        // A nonblocking open for writing fails while no reader is there, so it is tried again
        // until the thread has reached its open. Closing the descriptor at once gives the reader
        // an end of file and lets it finish. The loop gives up after 5000 tries of about 2 ms,
        // some ten seconds, or when the reader is done.
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The byte count is a plain integer written by the thread, so it may be read only after the
    // join.
    reader.join();
    EXPECT_EQ(received, 0);
    struct stat st {};
    // lstat looks at the path itself and does not follow a link, so a pipe that was replaced by a
    // regular file or by a link would both be seen.
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A voxel outside the cortex-based mask is 0 in every map; the others keep their fit.
TEST_F(GlmCompute, MaskedVoxelsAreNotFitted)
{
    doc.computeSingleStudyGLM(2, nullptr, false);
    const MapValues all = doc.glmBetaMaps;
    // The full fit comes first and gives both the maps and the voxel count that the masked fit is
    // compared with.
    const int fitted = doc.glmNrOfMaskVoxels;
    MskFileRecord mask;
    // The mask carries the resolution and box of the VTC it belongs to, copied from the document,
    // so that its cells match the voxels one to one. It holds one cell per voxel, 1 where the
    // voxel is to be fitted.
    mask.resolution = doc.VTCResolution;
    mask.xStart = doc.VTCXStart, mask.xEnd = doc.VTCXEnd, mask.yStart = doc.VTCYStart, mask.yEnd = doc.VTCYEnd;
    mask.zStart = doc.VTCZStart, mask.zEnd = doc.VTCZEnd;
    mask.cells.assign(size_t(kN), 1);
    constexpr int masked = 3;
    mask.cells[masked] = 0;
    QString why;
    ASSERT_TRUE(writeMskFile(path("cortex.msk"), mask, why)) << why.toStdString();
    doc.glmMaskFile = path("cortex.msk");
    doc.glmMaskUsed = true;
    doc.computeSingleStudyGLM(2, nullptr, false);
    EXPECT_EQ(doc.glmNrOfMaskVoxels, fitted - 1);
    ASSERT_EQ(doc.glmBetaMaps.size(), all.size());
    // Index i runs over all maps, so i % kN is the voxel. Leaving one voxel out must not shift or
    // alter the others, hence equality and not a tolerance.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(doc.glmBetaMaps[i], int(i % kN) == masked ? 0.0f : all[i]) << i;
}

// The FMR twin of the VTC (pixel x, y of slice z holds voxel x, y, z) and a
// fake mesh holding the same time courses fit to the same maps; so do the
// maps of the t contrast on the three targets.
TEST_F(GlmCompute, FmrAndMeshTwinsFitLikeTheVtc)
{
    doc.computeSingleStudyGLM(2, nullptr, false);
    // The VTC's maps and its t map are copied first, as they are what both other targets are
    // compared with. The numpy test covers their values; this one covers that the targets agree.
    const MapValues vtcMaps = doc.glmBetaMaps;
    doc.setContrastString("1 -1 0 0");
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    const std::vector<float> vtcT = doc.CMPs[0].cmpData;

    CerebrixZnDoc fmr;
    ASSERT_TRUE(openFunctionalProject(fmr, writeFmrTwin(path("fmr"))));
    setDesign(fmr);
    fmr.computeSingleStudyGLM(1, nullptr, false);
    EXPECT_EQ(fmr.glmType, 0);
    ASSERT_EQ(fmr.glmBetaMaps.size(), vtcMaps.size());
    EXPECT_TRUE(std::equal(vtcMaps.begin(), vtcMaps.end(), fmr.glmBetaMaps.begin()));
    fmr.setContrastString("1 -1 0 0");
    fmr.overlayGLM(1, nullptr, false, true, false, QString(), false);
    ASSERT_EQ(fmr.nrOfSliceMaps, kNz);
    // Slice z holds 7 * 5 = 35 pixels, so pixel i of it is voxel z * 35 + i of the volume map.
    for (int z = 0; z < kNz; ++z)
        for (int i = 0; i < kNx * kNy; ++i)
            EXPECT_EQ(fmr.sliceMaps[size_t(z)][size_t(i)], vtcT[size_t(z * kNx * kNy + i)]);

    // The fake surface writes the map it is given into these two variables. The callbacks refer to
    // them, so they must live until the access functions are reset.
    std::vector<float> smp;
    int smpType = 0;
    const std::vector<std::uint16_t> data = vtcValues();
    GLMSurfaceAccess surface;
    surface.vertexCount = [](SurfaceMesh*) { return kN; };
    surface.mtcTimePoints = [](SurfaceMesh*) { return kT; };
    surface.mtcFileName = [](SurfaceMesh*) { return QStringLiteral("mesh.mtc"); };
    // Delivers count courses from vertex first on, one after the other, so vertex e carries the
    // course of voxel e. The int16 cast matters for vertex 17: as unsigned it would read about
    // 33000, pass the threshold and be fitted, unlike its voxel in the VTC.
    surface.mtcTimeCourses = [&](SurfaceMesh*, int first, int count, float* out, QString&) {
        for (size_t i = 0; i < size_t(count) * kT; ++i)
            out[i] = float(std::int16_t(data[size_t(first) * kT + i]));
        return true;
    };
    surface.createSMPFromData = [&](SurfaceMesh*, const std::vector<float>& v, int type, const QString&, float, float,
                                    int, bool, int) {
        smp = v;
        smpType = type;
        return 0;
    };
    setGLMSurfaceAccess(surface);
    CerebrixZnDoc meshDoc;
    setDesign(meshDoc);
    SurfaceMesh* mesh = reinterpret_cast<SurfaceMesh*>(&meshDoc);   // an opaque handle for the fake
    meshDoc.computeSingleStudyGLM(3, mesh, false);
    EXPECT_EQ(meshDoc.glmType, 2);
    EXPECT_EQ(meshDoc.StudyNames, QStringList{"mesh.mtc"});
    ASSERT_EQ(meshDoc.glmBetaMaps.size(), vtcMaps.size());
    EXPECT_TRUE(std::equal(vtcMaps.begin(), vtcMaps.end(), meshDoc.glmBetaMaps.begin()));
    meshDoc.setContrastString("1 -1 0 0");
    meshDoc.overlayGLM(3, mesh, false, true, false, QString(), false);
    // The installed functions refer to variables of this test. They are taken out as soon as the
    // last mesh call is done, because they would otherwise outlast the data they read.
    resetGLMSurfaceAccess();
    EXPECT_EQ(smpType, 1);
    EXPECT_EQ(smp, vtcT);
}

// Raw values near 10,000 with an SD near 3 (int16 courses, as numpy reads them):
// the effects of A are a few units, the drift one.
std::vector<std::uint16_t> valuesNearTenThousand()
{
    const std::vector<float> d = designValues();
    std::vector<std::uint16_t> data(size_t(kN) * kT);
    Noise noise;
    for (int e = 0; e < kN; ++e)
        for (int t = 0; t < kT; ++t) {
            // The effect of A is 0 to 8, that of B 0 to 2, and the noise stays within 10.2 of
            // zero, on a level of 10000. Squares of the raw values are near 1e8, beyond the 24
            // bits a float holds exactly, so sums of raw squares lose what the small effects need.
            // No voxel is special here, so all are fitted.
            const float y = 10000.0f + 2.0f * float(e % 5) * d[size_t(t)] + float(e % 3) * d[size_t(kT + t)] +
                            d[size_t(2 * kT + t)] + 0.3f * noise.next();
            data[size_t(e) * kT + t] = std::uint16_t(std::lround(y));
        }
    return data;
}

// statsmodels' Benjamini-Hochberg set of a map of tied t values (every one
// 2.5, signs alternating, df 100; p .014) at q = 0.05: its size and weakest
// |t|. A walk that stops at the first p above its line keeps none.
const char* kTiedFdrScript = R"(
import sys, numpy as np, scipy.stats as st
from statsmodels.stats.multitest import multipletests
n = int(sys.argv[1])
v = 2.5 * np.where(np.arange(n) % 2, -1, 1)
a = np.abs(v.astype(np.float32).astype(np.float64))
rej = multipletests(2 * st.t.sf(a, 100), alpha=0.05, method='fdr_bh')[0]
print(rej.sum(), a[rej].min())
)";

// The fits and thresholds of the program, each with the three kinds of edge
// data: a dependent column (A, B, the drift and a confound AplusB = A + B,
// numpy's rank one short of the columns), tied p (a map whose every t is
// 2.5) and raw values near 10,000 with an SD near 3. A fit refuses the
// dependent design naming AplusB, with no singular box and no maps, and fits
// the raw values as numpy does; a threshold keeps statsmodels' set of the tied
// map. A route a kind does not reach names why in its cell; a cell with no
// driver and no reason fails. The program keeps no list of its routes: a new
// one gets its row here.
TEST_F(GlmCompute, EveryRouteMeetsTheEdgeData)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "statsmodels", "pandas");
    // A + B is appended as the last column, after the first confound, so the design has four
    // columns of which three are independent. The document, the FMR and the mesh routes all get it
    // from here.
    const auto withSum = [](CerebrixZnDoc& d) {
        setDesign(d);
        d.designNrOfPredictors = 4;
        d.designPredictorNames << QStringLiteral("AplusB");
        for (int t = 0; t < kT; ++t)
            d.designPredictorValues.push_back(d.designPredictorValues[size_t(t)] +
                                              d.designPredictorValues[size_t(kT + t)]);
    };
    withSum(doc);
    const SingleStudyDesign design = singleStudyDesignOf(doc);
    // Filled with ones, so the fifth column is already the constant and the loop writes the other
    // four. The loop also transposes, from column after column to the row layout that the kernels
    // and the script read.
    std::vector<float> X(size_t(kT) * 5, 1.0f);   // the fitted layout: the constant appended
    for (int t = 0; t < kT; ++t)
        for (int j = 0; j < 4; ++j)
            X[size_t(t) * 5 + size_t(j)] = design.values[size_t(j) * kT + size_t(t)];
    writeRaw("X.raw", X.data(), qint64(X.size()) * 4);
    const auto rank = referenceLines(QStringLiteral("import sys, numpy as np\n"
                                                    "X = np.fromfile(sys.argv[1], '<f4').reshape(-1, 5)\n"
                                                    "print(np.linalg.matrix_rank(X.astype(np.float64)))"),
                                     {path("X.raw")});
    ASSERT_EQ(rank.size(), 1u);
    ASSERT_EQ(rank[0].size(), 1u);
    // numpy confirms the premise: five columns, rank four. Without this check a design that turned
    // out to have full rank would make the refusals below look like faults of the routes.
    ASSERT_EQ(rank[0][0], 4);
    const QString want = QStringLiteral("ERROR: Predictor \"AplusB\" is a linear combination of \"A\", \"B\".");
    const QStringList names{"A", "B", "Drift", "AplusB", "Constant"};

    // numpy's maps (R, SST, betas, X'y, mean) of courses under the full-rank design.
    const std::vector<std::uint16_t> raw = valuesNearTenThousand();
    // The same row layout with A, B, the drift and the constant. It is the design whose numpy
    // results on the raw values, eleven rows of maps, serve as reference for several routes.
    std::vector<float> fullX(size_t(kT) * 4, 1.0f);
    {
        const std::vector<float> v = designValues();
        for (int t = 0; t < kT; ++t)
            for (int j = 0; j < 3; ++j)
                fullX[size_t(t) * 4 + size_t(j)] = v[size_t(j) * kT + size_t(t)];
    }
    writeRaw("y.raw", raw.data(), qint64(raw.size()) * 2);
    writeRaw("X.raw", fullX.data(), qint64(fullX.size()) * 4);
    const auto rawRef = referenceLines(QString::fromLatin1(kGlmScript), {dir.path(), QString::number(kT), "4", "0"});
    const auto rawT = referenceLines(QString::fromLatin1(kContrastScript),
                                     {dir.path(), QString::number(kT), "4", "1,-1,0,0"});
    ASSERT_EQ(rawRef.size(), 11u);
    ASSERT_FALSE(rawT.empty());
    // Betas of a few units within 1e-4 of numpy's, the constant near 10,000 within two float steps.
    const auto expectBetas = [&](const MapValues& maps) {
        // Row k of the reference is map k, so 2 to 5 are the four betas and 5 is the constant. A
        // float near 10000 has steps of 2^-10, about 0.001, which is why the constant is allowed
        // 2e-3 while the small betas must meet 1e-4.
        ASSERT_EQ(maps.size(), rawRef.size() * kN);
        for (size_t k = 2; k < 6; ++k)
            for (int e = 0; e < kN; ++e)
                EXPECT_NEAR(maps[k * kN + size_t(e)], rawRef[k][size_t(e)], k == 5 ? 2e-3 : 1e-4)
                    << "beta " << k - 2 << " voxel " << e;
        for (int e = 0; e < kN; ++e)   // R, which squares of deviations decide
            EXPECT_NEAR(maps[size_t(e)], rawRef[0][size_t(e)], 1e-4) << "R voxel " << e;
    };

    // The tied map and statsmodels' set.
    const auto tiedRef = referenceLines(QString::fromLatin1(kTiedFdrScript), {QString::number(kN)});
    ASSERT_EQ(tiedRef.size(), 1u);
    ASSERT_EQ(tiedRef[0].size(), 2u);
    ASSERT_GT(tiedRef[0][0], 0.0);
    // With 140 equal p of 0.014, the first rank has a line of 0.05 / 140 = 0.00036 and fails, but
    // the line passes 0.014 at rank 40 and reaches 0.05 at rank 140. The procedure looks for the
    // largest rank under its line, so the whole map is kept.
    std::vector<float> tiedMap(static_cast<size_t>(kN));
    for (int e = 0; e < kN; ++e)
        tiedMap[size_t(e)] = e % 2 ? -2.5f : 2.5f;
    // Checks the number and also what it does to the map. A threshold slightly above 2.5 would
    // pass the first test and still drop all voxels in the second.
    const auto expectTiedSet = [&](float threshold) {
        EXPECT_NEAR(threshold, tiedRef[0][1], 1e-6);
        EXPECT_EQ(std::count_if(tiedMap.begin(), tiedMap.end(), [&](float v) { return std::fabs(v) >= threshold; }),
                  long(tiedRef[0][0]));
    };

    GLMSurfaceAccess surface;
    const std::vector<std::uint16_t> data = vtcValues();
    // A pointer that the time course callback reads through at each call. A route chooses its data
    // by pointing it at another vector, without installing the functions again.
    const std::vector<std::uint16_t>* courses = &data;
    surface.vertexCount = [](SurfaceMesh*) { return kN; };
    surface.mtcTimePoints = [](SurfaceMesh*) { return kT; };
    surface.mtcFileName = [](SurfaceMesh*) { return QStringLiteral("mesh.mtc"); };
    surface.mtcTimeCourses = [&](SurfaceMesh*, int first, int count, float* out, QString&) {
        for (size_t i = 0; i < size_t(count) * kT; ++i)
            out[i] = float(std::int16_t((*courses)[size_t(first) * kT + i]));
        return true;
    };
    setGLMSurfaceAccess(surface);
    const QString fmrProject = writeFmrTwin(path("fmr"));
    const QString rawFmrProject =
        writeFunctionalProject(path("fmrRaw"), {kNy, kNx, kNz, kT}, 2, [&](int v, int s, int r, int c) {
            return std::int16_t(raw[size_t(c + kNx * (r + kNy * s)) * kT + size_t(v)]);
        });
    const auto withRawCourses = [&](CerebrixZnDoc& d) {   // the full-rank design on the raw courses
        setDesign(d);
        setVtc(d);
        d.VTCData = raw;
    };
    // A refused dependent design: the route's message, no singular box.
    const auto refuses = [&](const std::function<QString()>& run, const QString& message = QString()) {
        return [&, run, message] {
            feedback.clear();
            EXPECT_EQ(run().toStdString(), (message.isEmpty() ? want : message).toStdString());
            EXPECT_FALSE(feedback.hasMessageContaining(QLatin1String("singular")));
        };
    };
    // A cell has either a driver or a reason, and the loop at the end insists on one of the two.
    // An empty pair of braces in the table is a missing driver.
    struct Cell {
        std::function<void()> drive;
        const char* notReached = nullptr;   // why the kind does not reach the route
    };
    struct Route {
        const char* name;
        Cell dependent, tied, nearTenThousand;
    };
    const char* fitNoThreshold = "a fit makes statistics; its maps meet tied p in the threshold rows";
    const char* thresholdNoDesign = "a threshold of a map has no design";
    const char* thresholdNoRaw = "a threshold reads statistics, not raw values";
    const char* simulated = "it simulates smoothed noise for one p; no design, no p table, no raw values";

    // Across referenced VTCs: one VTC referenced twice; the document's and
    // two references' courses near 10,000 against numpy's z-scored fit.
    const std::vector<std::uint16_t> shifted = [&] {   // another voxel's course: a second reference
        // Voxel e takes the course of voxel (e + 7) % 140. A reference therefore has the same
        // level and spread as the document's own data but different noise, so it does not simply
        // repeat the course that is fitted.
        std::vector<std::uint16_t> v(raw.size());
        for (int e = 0; e < kN; ++e)
            std::copy_n(raw.begin() + std::ptrdiff_t((e + 7) % kN) * kT, kT, v.begin() + std::ptrdiff_t(e) * kT);
        return v;
    }();
    // Writes the two referenced VTCs with the document's box and fits the document's own courses
    // on them. The return value says that the files were written and the fit was started; whether
    // it was refused shows in the maps and messages.
    const auto crossVtc = [&](CerebrixZnDoc& d, const std::vector<std::uint16_t>& own,
                              const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b,
                              const QStringList& predictorNames) {
        setDesign(d);
        setVtc(d);
        d.VTCData = own;
        if (!d.saveVTCFile(path("ra.vtc"), a.data()) || !d.saveVTCFile(path("rb.vtc"), b.data()))
            return false;
        d.designNrOfPredictors = 2;
        d.designPredictorNames = predictorNames;
        // The addresses are compared and not the contents. Passing one vector for both lists the
        // file ra.vtc twice, which is how the dependent case is made.
        d.referencedVTCFiles = QStringList{path("ra.vtc"), &a == &b ? path("ra.vtc") : path("rb.vtc")};
        d.computeSingleStudyCrossVTCGLM();
        return true;
    };
    // Must match the arguments of the near 10,000 cell below: the raw values as own data, the
    // shifted ones as a and the standard data as b. The reference is computed here, before the
    // routes run.
    writeRaw("y.raw", raw.data(), qint64(raw.size()) * 2);
    writeRaw("a.raw", shifted.data(), qint64(shifted.size()) * 2);
    writeRaw("b.raw", data.data(), qint64(data.size()) * 2);
    const auto crossRef = referenceLines(QString::fromLatin1(kCrossVtcScript),
                                         {dir.path(), QString::number(kT)});
    ASSERT_EQ(crossRef.size(), 5u);   // R, the three betas, the mean

    // Multi-study fits over two studies of one course set each; with the raw
    // courses twice, the pooled fit is the single study's (numpy's rawRef).
    const auto multiStudy = [&](CerebrixZnDoc& d, const std::vector<std::uint16_t>& courses, bool withSum,
                                bool rfx) {
        // Sets up two studies from files and fits them together. Both studies get the same courses
        // and the same design, so a pooled fit has a known answer, the estimates of one study
        // alone.
        d.TypeExtension = QStringLiteral(".vmr");
        d.ResolutionX = d.ResolutionY = d.DimZ = 256;
        d.glmIntensityThreshold = 100;
        d.mdmZTransformation = 0;
        setVtc(d);
        d.clearStudiesGLM();
        for (const char* study : {"S1_run", "S2_run"}) {   // subject IDs before the underscore
            SdmRecord sdm;
            sdm.nrOfDataPoints = kT;
            sdm.values = designValues();
            sdm.names = QStringList{"A", "B", "Drift"};
            // The sum goes in before the constant, which is appended last in either case. The
            // names follow the same order as the values, since the two are matched by position.
            if (withSum) {
                for (int t = 0; t < kT; ++t)
                    sdm.values.push_back(sdm.values[size_t(t)] + sdm.values[size_t(kT + t)]);
                sdm.names << QStringLiteral("AplusB");
            }
            sdm.values.insert(sdm.values.end(), size_t(kT), 1.0f);
            sdm.names << QStringLiteral("Constant");
            sdm.nrOfPredictors = int(sdm.names.size());
            sdm.includesConstant = true;
            // Counted from one: 3 is the drift, so A and B are of interest. In the fixed effects
            // model those two are shared by the studies, while each study keeps its own confounds.
            sdm.firstConfoundPredictor = 3;
            sdm.colors.assign(size_t(sdm.nrOfPredictors), {128, 128, 128});
            const QString name = QString::fromLatin1(study);
            QString why;
            if (!d.saveVTCFile(path(name + ".vtc"), courses.data()) || !writeSdmFile(path(name + ".sdm"), sdm, why))
                return false;
            d.addStudyAndDesignMatrix(path(name + ".vtc"), path(name + ".sdm"));
        }
        return rfx ? d.computeMultiStudyRFXGLM(false, 2, nullptr, 10) : d.computeMultiStudyGLM(false, 2, nullptr);
    };

    // Correlation maps: r of the raw courses with A, scipy's.
    const std::vector<float> design3 = designValues();
    // The first 120 values of the column layout are predictor A. It serves as the correlation's
    // reference and is written out for scipy in the same single precision.
    const std::vector<float> courseA(design3.begin(), design3.begin() + kT);
    writeRaw("y.raw", raw.data(), qint64(raw.size()) * 2);
    writeRaw("r.raw", courseA.data(), qint64(courseA.size()) * 4);
    const auto rawR = referenceLines(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
d = sys.argv[1]; T = int(sys.argv[2])
y = np.fromfile(d + '/y.raw', '<i2').astype(np.float64).reshape(-1, T)
r = np.fromfile(d + '/r.raw', '<f4').astype(np.float64)
print(' '.join(repr(float(st.pearsonr(v, r)[0])) for v in y))
)"),
                                     {dir.path(), QString::number(kT)});
    ASSERT_EQ(rawR.size(), 1u);

    // The ANCOVA table: three groups, a covariate, values near 10,000 with an SD near 3.
    const std::vector<int> groups{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
    const auto ancovaDesign = [&](bool doseOfTheGroup) {
        AncovaDesign d;
        d.nrOfLevels = {1, 1, 1};
        d.nrOfSubjects = int(groups.size());
        d.nrOfBetweenFactors = 1;
        d.nrOfGroups[0] = 3;
        d.betweenFactorNames[0] = QStringLiteral("Group");
        d.groupNames[0] = QStringList{"G1", "G2", "G3"};
        d.groupingMatrix = QVector<int>(groups.begin(), groups.end());
        d.nrOfCovariates = 1;
        d.covariateNames = QStringList{doseOfTheGroup ? "Dose" : "Age"};
        Noise n;
        for (size_t s = 0; s < groups.size(); ++s) {
            // The age is drawn also when the dose takes its place, so the dependent values are the
            // same in both designs. The dose is 10 g + 5, which is 15, 25 and 35 for the three
            // groups. It is a function of the group, so its slope can not be separated from the
            // group means.
            const float age = 30.0f + 0.5f * n.next();
            d.covariatesMatrix.push_back(doseOfTheGroup ? 10.0f * float(groups[s]) + 5.0f : age);
            d.dependentDataMatrix.push_back(
                std::round((10000.0f + float(groups[s]) + 0.2f * (age - 30.0f) + 0.3f * n.next()) * 100.0f) / 100.0f);
        }
        return d;
    };
    const AncovaDesign nearDesign = ancovaDesign(false);
    QString ancovaColumns;
    // Seventeen digits carry a double through text without loss, so the script works on exactly
    // the values that the table holds.
    for (int s = 0; s < nearDesign.nrOfSubjects; ++s)
        ancovaColumns += QStringLiteral("%1,%2,%3;")
                             .arg(groups[size_t(s)])
                             .arg(double(nearDesign.covariatesMatrix[s]), 0, 'g', 17)
                             .arg(double(nearDesign.dependentDataMatrix[s]), 0, 'g', 17);
    const auto ancovaRef = referenceLines(QStringLiteral(R"(
import sys, numpy as np, pandas as pd, statsmodels.formula.api as smf, statsmodels.api as sm
rows = [[float(v) for v in r.split(',')] for r in sys.argv[1].strip(';').split(';')]
df = pd.DataFrame(rows, columns=['g', 'x', 'y'])
fit = smf.ols('y ~ C(g) + x', df).fit()
a = sm.stats.anova_lm(fit, typ=2)
print(a.loc['C(g)', 'F'], a.loc['C(g)', 'PR(>F)'], a.loc['Residual', 'sum_sq'], fit.params['x'], fit.tvalues['x'],
      fit.pvalues['x'])
)"),
                                          {ancovaColumns});
    ASSERT_EQ(ancovaRef.size(), 1u);
    ASSERT_EQ(ancovaRef[0].size(), 6u);

    // The map-wise ANCOVA (regression, three groups, a covariate) of per-subject
    // maps near 10,000 with an SD near 3: statsmodels' mean squares of the groups
    // and of the error at every voxel.
    constexpr int kAncovaVoxels = 24;
    const AncovaCase regression{"regression ANCOVA", 0, 1, 1, 0, 0, 0, groups, int(groups.size()), 1};
    const ANCOVAState block = blockFor(regression);
    // Indexed by subject, then by voxel. The group effect is groups[i] * (v % 4), so it is absent
    // at every fourth voxel and grows over the three after it, which gives the comparison weak and
    // strong mean squares.
    std::vector<std::vector<float>> subjectMaps(groups.size(), std::vector<float>(size_t(kAncovaVoxels)));
    {
        Noise n;
        for (size_t i = 0; i < groups.size(); ++i)
            for (int v = 0; v < kAncovaVoxels; ++v)
                subjectMaps[i][size_t(v)] = std::round(10000.0f + float(groups[i] * (v % 4)) +
                                                       0.2f * (block.ancovaCovariatesMatrix[i] - 20.0f) +
                                                       0.3f * n.next());
    }
    // Subject after subject, as the script reshapes it to n rows. The covariate and the groups are
    // passed in the same subject order.
    std::vector<float> subjectTable;
    for (const auto& m : subjectMaps)
        subjectTable.insert(subjectTable.end(), m.begin(), m.end());
    writeRaw("subjects.raw", subjectTable.data(), qint64(subjectTable.size()) * 4);
    writeRaw("covariate.raw", block.ancovaCovariatesMatrix.data(), qint64(groups.size()) * 4);
    QStringList groupArgs;
    for (int g : groups)
        groupArgs << QString::number(g);
    const auto ancovaMapRef = referenceLines(QStringLiteral(R"(
import sys, numpy as np, pandas as pd, statsmodels.formula.api as smf, statsmodels.api as sm
d = sys.argv[1]; g = [int(v) for v in sys.argv[2].split(',')]; n = len(g)
y = np.fromfile(d + '/subjects.raw', '<f4').astype(np.float64).reshape(n, -1)
x = np.fromfile(d + '/covariate.raw', '<f4').astype(np.float64)
out = np.zeros((2, y.shape[1]))
for v in range(y.shape[1]):
    a = sm.stats.anova_lm(smf.ols('y ~ C(g) + x', pd.DataFrame({'g': g, 'x': x, 'y': y[:, v]})).fit(), typ=2)
    out[:, v] = [a.loc['C(g)', 'sum_sq'] / a.loc['C(g)', 'df'], a.loc['Residual', 'sum_sq'] / a.loc['Residual', 'df']]
for row in out:
    print(' '.join(repr(float(v)) for v in row))
)"),
                                            {dir.path(), groupArgs.join(',')});
    ASSERT_EQ(ancovaMapRef.size(), 2u);
    // The source holds pointers to the subjects' maps and does not copy them here, so subjectMaps
    // has to stay unchanged while the routes run.
    const auto ancovaMaps = [&](const ANCOVAState& design, AncovaResult& r, QString& why) {
        AncovaMapSource src;
        for (const auto& m : subjectMaps)
            src.maps.push_back(m.data());
        src.V = 1;
        return computeAncovaMaps(design, src, kAncovaVoxels, AncovaRun{}, r, why);
    };
    const Route routes[] = {
        {"single-study VTC",
         {refuses([&] {
             // The message counts only when no maps were made. A route that complains and fits all
             // the same gives an empty text here, which then fails the comparison with the
             // expected refusal.
             doc.computeSingleStudyGLM(2, nullptr, false);
             return doc.glmBetaMaps.empty() ? feedback.lastMessageText() : QString();
         })},
         {{}, fitNoThreshold},
         {[&] {
             CerebrixZnDoc d;
             withRawCourses(d);
             d.computeSingleStudyGLM(2, nullptr, false);
             expectBetas(d.glmBetaMaps);
             // The t of A - B depends on the betas and on the residual variance. It is checked in
             // addition to the betas because the variance is where the large level of the raw
             // values would show.
             d.setContrastString("1 -1 0 0");
             d.overlayGLM(2, nullptr, false, true, false, QString(), false);
             ASSERT_EQ(d.cmpNrOfMaps, 1);
             for (int e = 0; e < kN; ++e)
                 EXPECT_NEAR(d.CMPs[0].cmpData[size_t(e)], rawT[0][size_t(e)],
                             1e-4 * std::max(1.0, std::fabs(rawT[0][size_t(e)])))
                     << "t voxel " << e;
         }}},
        {"single-study FMR",
         {refuses([&] {
             CerebrixZnDoc fmr;
             if (!openFunctionalProject(fmr, fmrProject))
                 return QStringLiteral("no FMR");
             withSum(fmr);
             fmr.computeSingleStudyGLM(1, nullptr, false);
             return fmr.glmBetaMaps.empty() ? feedback.lastMessageText() : QString();
         })},
         {{}, fitNoThreshold},
         {[&] {
             CerebrixZnDoc fmr;
             ASSERT_TRUE(openFunctionalProject(fmr, rawFmrProject));
             setDesign(fmr);
             fmr.computeSingleStudyGLM(1, nullptr, false);
             expectBetas(fmr.glmBetaMaps);
         }}},
        {"surface GLM on an MTC",
         {refuses([&] {
             CerebrixZnDoc meshDoc;
             withSum(meshDoc);
             // Set explicitly, so the cell does not depend on which data the previous route left
             // selected. The cell below switches to the raw values and back again for the same
             // reason.
             courses = &data;
             meshDoc.computeSingleStudyGLM(3, reinterpret_cast<SurfaceMesh*>(&meshDoc), false);
             return meshDoc.glmBetaMaps.empty() ? feedback.lastMessageText() : QString();
         })},
         {{}, fitNoThreshold},
         {[&] {
             CerebrixZnDoc meshDoc;
             setDesign(meshDoc);
             courses = &raw;
             meshDoc.computeSingleStudyGLM(3, reinterpret_cast<SurfaceMesh*>(&meshDoc), false);
             courses = &data;
             expectBetas(meshDoc.glmBetaMaps);
         }}},
        {"region GLM",
         {refuses([&] {
             std::vector<float> y(static_cast<size_t>(kT));
             for (int t = 0; t < kT; ++t)
                 y[size_t(t)] = float(std::int16_t(data[size_t(t)]));
             RegionGlmResult r;
             QString error;
             return fitRegionGlm(y.data(), X.data(), kT, 5, 3, {}, r, error, names) ? QString() : error;
         })},
         {{}, fitNoThreshold},
         {[&] {
             // The region model takes one course per call, so three voxels stand for the map: two
             // with different effects and the last one. The reference column has to be the same
             // voxel, hence the e in both.
             for (const int e : {1, 4, kN - 1}) {
                 SCOPED_TRACE(e);
                 std::vector<float> y(static_cast<size_t>(kT));
                 for (int t = 0; t < kT; ++t)
                     y[size_t(t)] = float(std::int16_t(raw[size_t(e) * kT + size_t(t)]));
                 RegionGlmModel m;
                 QString error;
                 ASSERT_TRUE(fitRegionModel(y.data(), fullX.data(), kT, 4, 2, {}, m, error)) << error.toStdString();
                 ASSERT_EQ(m.predictors.size(), 4u);
                 for (size_t k = 0; k < 4; ++k)
                     EXPECT_NEAR(m.predictors[k].value, rawRef[2 + k][size_t(e)], k == 3 ? 2e-3 : 1e-4) << "beta " << k;
             }
         }}},
        {"fit kernel",
         {refuses([&] {
             // The kernel itself reports which columns depend on others and composes no text. The
             // message is put together from that record and the names, in the same words that the
             // routes with a document use.
             GlmFitDesign d;
             return prepareGlmFitDesign(d, X.data(), kT, 5, true)
                        ? QString()
                        : QStringLiteral("ERROR: ") + linearCombinationMessage(names, d.dependent);
         })},
         {{}, fitNoThreshold},
         {{}, "the VTC, FMR and MTC rows fit their raw values through it"}},
        {"GLM across referenced VTCs",
         {refuses(
             [&] {
                 CerebrixZnDoc d;
                 return crossVtc(d, data, data, data, {"VTC a", "VTC a again"}) && d.glmBetaMaps.empty()
                            ? feedback.lastMessageText()
                            : QString();
             },
             QStringLiteral("ERROR: Predictor \"VTC a again\" is a linear combination of \"VTC a\". No voxel is "
                            "fitted."))},
         {{}, fitNoThreshold},
         {[&] {
             CerebrixZnDoc d;
             ASSERT_TRUE(crossVtc(d, raw, shifted, data, {"VTC a", "VTC b"}));
             // Two references and a constant make three predictors, so there are 2 * 3 + 3 = 9
             // maps. The betas start at map 2, while the reference's begin at row 1, as the script
             // prints no total sum of squares.
             ASSERT_EQ(d.glmBetaMaps.size(), size_t(9) * kN);
             for (int k = 0; k < 3; ++k)
                 for (int e = 0; e < kN; ++e)
                     EXPECT_NEAR(d.glmBetaMaps[size_t(2 + k) * kN + size_t(e)], crossRef[size_t(1 + k)][size_t(e)],
                                 1e-5)
                         << "beta " << k << " voxel " << e;
         }}},
        {"multi-study fixed effects",
         {refuses(
             [&] {
                 CerebrixZnDoc d;
                 const QString refusal = QStringLiteral("ERROR: Predictor \"Study 2: AplusB\" is a linear "
                                                        "combination of \"A\", \"B\", \"Study 1: AplusB\".");
                 // Summed over the studies, A + B equals the sum of both studies' own AplusB
                 // columns. The first of these is still independent of the rest, and the second is
                 // A + B minus the first, so it is the one named. The text is returned only when
                 // the fit reports failure and left no maps.
                 return multiStudy(d, data, true, false) || !d.glmBetaMaps.empty() ? QString()
                        : feedback.hasMessageContaining(refusal)                 ? refusal
                                                                                 : feedback.lastMessageText();
             },
             QStringLiteral("ERROR: Predictor \"Study 2: AplusB\" is a linear combination of \"A\", \"B\", "
                            "\"Study 1: AplusB\"."))},
         {{}, fitNoThreshold},
         {[&] {
             CerebrixZnDoc d;
             ASSERT_TRUE(multiStudy(d, raw, false, false)) << feedback.lastMessageText().toStdString();
             ASSERT_EQ(d.NrOfPredictors, 6);   // A, B, each study's drift and constant
             // A, B and the drift of the first study have the same positions as in the
             // single-study model. As both studies hold identical data, pooling them doubles the
             // evidence and leaves the estimates as they were.
             for (int k = 0; k < 3; ++k)
                 for (int e = 0; e < kN; ++e)
                     EXPECT_NEAR(d.glmBetaMaps[size_t(2 + k) * kN + size_t(e)], rawRef[size_t(2 + k)][size_t(e)], 1e-4)
                         << "beta " << k << " voxel " << e;
         }}},
        {"multi-study random effects",
         {refuses(
             [&] {
                 CerebrixZnDoc d;
                 // Here each study is fitted on its own before the subjects are compared, so the
                 // dependence is found within one study and the message carries no study prefix.
                 return multiStudy(d, data, true, true) || !d.glmBetaMaps.empty() ? QString()
                        : feedback.hasMessageContaining(want)                   ? want
                                                                                : feedback.lastMessageText();
             },
             want)},
         {{}, fitNoThreshold},
         {{}, "each study is fitted by the single-study kernel (the rows above); its statistics over subjects "
              "take betas of a few units, not raw values"}},
        {"map-wise ANCOVA",
         {refuses(
             [&] {
                 ANCOVAState dose = block;
                 dose.ancovaCovariateNames = {"Dose"};
                 // The covariate is replaced in a copy of the block. The original is used again by
                 // the cell with values near 10,000.
                 for (size_t i = 0; i < groups.size(); ++i)
                     dose.ancovaCovariatesMatrix[i] = 10.0f * float(groups[i]) + 5.0f;
                 AncovaResult r;
                 QString why;
                 return ancovaMaps(dose, r, why) == AncovaRunStatus::Refused ? why : QString();
             },
             QStringLiteral("ERROR: The covariate \"Dose\" is determined by the groups."))},
         {{}, "its F maps meet tied p in the FDR rows"},
         {[&] {
             AncovaResult r;
             QString why;
             ASSERT_EQ(ancovaMaps(block, r, why), AncovaRunStatus::Done) << why.toStdString();
             ASSERT_GE(r.maps.size(), size_t(2) * kAncovaVoxels);
             for (int v = 0; v < kAncovaVoxels; ++v)
                 for (int k = 0; k < 2; ++k) {
                     // The first map holds the groups' mean square and the second that of the
                     // error. The mean squares are compared and not their ratio, so an error
                     // shared by both would still be noticed.
                     const double w = ancovaMapRef[size_t(k)][size_t(v)];
                     EXPECT_NEAR(r.maps[size_t(k) * kAncovaVoxels + size_t(v)], w, 1e-4 * std::max(1.0, w))
                         << (k ? "error" : "group") << " mean square, voxel " << v;
                 }
         }}},
        {"correlation maps",
         {{}, "one reference course: no design whose columns could depend"},
         {{}, fitNoThreshold},
         {[&] {
             CerebrixZnDoc d;
             withRawCourses(d);
             d.designNrOfPredictors = 1;
             // The values are cut to the one reference course and the predictor count to one, in
             // keeping with each other. The result is of type 2, an unlagged correlation.
             d.designPredictorValues = courseA;
             d.computeLinearCorrelation(2, nullptr);
             ASSERT_EQ(d.cmpNrOfMaps, 1);
             ASSERT_EQ(d.CMPs[0].cmpMapType, 2);
             for (int e = 0; e < kN; ++e)
                 EXPECT_NEAR(d.CMPs[0].cmpData[size_t(e)], rawR[0][size_t(e)], 2e-5) << "r voxel " << e;
         }}},
        {"ANCOVA table",
         {refuses(
             [&] {
                 AncovaCovarianceResult r;
                 QString note, message;
                 return computeTableAncova(ancovaDesign(true), r, note, message) ? QString() : message;
             },
             QStringLiteral("ERROR: The covariate \"Dose\" is determined by the groups."))},
         {{}, "its p are of one table, not a map's"},
         {[&] {
             AncovaCovarianceResult r;
             QString note, message;
             ASSERT_TRUE(computeTableAncova(nearDesign, r, note, message)) << message.toStdString();
             const std::vector<double>& w = ancovaRef[0];
             EXPECT_NEAR(r.treatments.F, w[0], 1e-5 * w[0]);
             EXPECT_NEAR(r.treatments.p, w[1], 1e-6 * w[1]);
             EXPECT_NEAR(r.error.ss, w[2], 1e-5 * w[2]);
             ASSERT_EQ(r.covariates.size(), 1u);
             EXPECT_NEAR(r.covariates[0].coefficient, w[3], 1e-5 * std::fabs(w[3]));
             EXPECT_NEAR(r.covariates[0].t, w[4], 1e-5 * std::fabs(w[4]));
             EXPECT_NEAR(r.covariates[0].p, w[5], 1e-6 * w[5] + 1e-12);
         }}},
        {"FDR of a volume map",
         {{}, thresholdNoDesign},
         {[&] {
             CerebrixZnDoc d;
             setDesign(d);
             setVtc(d);
             d.computeSingleStudyGLM(2, nullptr, false);
             d.setContrastString("1 -1 0 0");
             d.overlayGLM(2, nullptr, false, true, false, QString(), false);
             ASSERT_EQ(d.cmpNrOfMaps, 1);
             // A real contrast map is made first so that the document holds a complete t map, and
             // then its values are swapped for the tied ones. The degrees of freedom are set on
             // the map and on the document, since p = 0.014 belongs to a t of 2.5 with 100.
             d.CMPs[0].cmpData = tiedMap;
             d.CMPs[0].cmpDF1 = 100;
             d.currentDF1 = 100;
             d.fdrIndependent = true;
             // Builds the table that the next call reads the threshold from. It has to come after
             // the swap of the values, or the threshold would be that of the former map.
             ASSERT_TRUE(d.computeFDRThresholdTableCMP(0));
             expectTiedSet(d.getThresholdFromFDR(0.05f));
         }},
         {{}, thresholdNoRaw}},
        {"FDR of a surface map",
         {{}, thresholdNoDesign},
         {[&] {
             SurfaceMap m;
             m.smpData = tiedMap;
             m.smpType = kSmpTypeT;
             m.smpDF1 = 100;
             m.smpFDRcVIsOne = 1;
             // The surface map keeps its own sorted p values, so they are computed again after the
             // values were set by hand. The flag below tells whether nothing survived, and here
             // all 140 vertices do.
             ASSERT_TRUE(recomputeSortedPValuesForFDR(m));
             bool none = true;
             expectTiedSet(getThresholdFromFDR(m, 0.05f, none));
             EXPECT_FALSE(none);
         }},
         {{}, thresholdNoRaw}},
        {"VOI tables",
         {{}, "not driven on its own: its fits are the region GLM's and its tables the ANCOVA table's (rows above)"},
         {{}, fitNoThreshold},
         {{}, "not driven on its own: its fits are the region GLM's and its tables the ANCOVA table's (rows above)"}},
        {"cluster threshold of a surface map", {{}, simulated}, {{}, simulated}, {{}, simulated}},
    };
    for (const Route& route : routes) {
        const std::pair<const char*, const Cell*> cells[] = {
            {"dependent column", &route.dependent}, {"tied p", &route.tied}, {"near 10,000", &route.nearTenThousand}};
        for (const auto& [kind, cell] : cells) {
            SCOPED_TRACE(testing::Message() << route.name << ", " << kind);
            // True for exactly one of the two. Both missing means that a route was added without
            // thought for this kind of data, and both present means that the reason no longer
            // holds.
            ASSERT_TRUE(bool(cell->drive) != (cell->notReached != nullptr)) << "a driver or a reason";
            if (cell->drive)
                cell->drive();
        }
    }
    resetGLMSurfaceAccess();
}

// The designs a lab writes every week, through every fit route: a predictor
// in other units (x 1,000, x 0.001), a drift given as the volume number over
// 1,000 and 2,000 volumes, monomial confounds on [0, 1], and a NaN in the
// design. Each row is a design (its columns; the constant is appended by the
// fits), each route drives its real entry with it, and numpy is the judge:
// the betas and t of every voxel, or the design refused by name with no maps
// and no singular box. A route has a driver for every row, so a new row runs
// through every route, and a route that skips the solver fails rows nobody
// had to add for it. (The fit across referenced VTCs takes z-normalised
// courses of other VTCs, not a design; its row is in the sweep above.)
struct EdgeDesign
{
    // A row says how to compute a column and not its values, because the routes need them in
    // different layouts and lengths. The constant is left out, since the fits append it or the
    // drivers do.
    const char* name;
    int T;
    QStringList names;                        // the columns before the constant
    std::function<float(int t, int j)> value; // column j at volume t
    // Switches the expectation: no reference is computed, and a route must refuse with a message
    // that says the value is not a finite number.
    bool nonFinite = false;                   // refused: a value that is not a finite number
};

// What a route gave: the refusal, or per design column (the constant last)
// the betas of every voxel (empty: the route does not give that column), the
// t of the first column where the route makes contrast maps, the correlation
// of every voxel with the first column where it correlates, and whether it
// refitted under AR(1). A route gives betas or correlations. A route that
// builds its own design from the row's (deconvolution) gives that design as
// fitted (T x P, row after row, the constant last), and numpy judges the
// betas of that design.
struct RouteFit
{
    // Empty means that the route fitted. A driver that fails for another reason, such as a project
    // that can not be opened, also puts its text here, and then fails under both expectations.
    QString refusal;
    std::vector<std::vector<float>> betas;
    std::vector<float> tOfFirst, rWithFirst;
    bool ar1 = false;
    std::vector<float> ownDesign;
};

// The same blocks as predictor A above, but for a run of whatever length is asked. Volume 5 lies
// in the first rest block, where the row with the NaN puts it.
float edgeBoxcar(int t)
{
    return (t / 10) % 4 == 1 ? 1.0f : 0.0f;
}

// Courses whose effects do not depend on the columns' units: A's boxcar by
// 40 (e % 5), a linear drift of 30 (e % 3) over the run, seeded noise.
std::vector<std::uint16_t> edgeCourses(int T)
{
    // Values stay between 1000 - 15 * 2 - 34 = 936 and 1000 + 160 + 30 + 34 = 1224. All voxels
    // pass the threshold and none wraps in 16 bits, so differences to numpy come from the design
    // alone.
    std::vector<std::uint16_t> data(size_t(kN) * T);
    Noise noise;
    for (int e = 0; e < kN; ++e)
        for (int t = 0; t < T; ++t) {
            const float y = 1000.0f + 40.0f * float(e % 5) * edgeBoxcar(t) +
                            30.0f * float(e % 3) * (float(t) / float(T - 1) - 0.5f) + noise.next();
            data[size_t(e) * T + t] = std::uint16_t(std::lround(y));
        }
    return data;
}

TEST_F(GlmCompute, EveryFitRouteMeetsTheEdgeDesigns)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const EdgeDesign designs[] = {
        {"predictor x 1,000",
         kT,
         {"A", "Drift"},
         [](int t, int j) { return j == 0 ? 1000.0f * edgeBoxcar(t) : float(t) / (kT - 1) - 0.5f; }},
        {"predictor x 0.001",
         kT,
         {"A", "Drift"},
         [](int t, int j) { return j == 0 ? 0.001f * edgeBoxcar(t) : float(t) / (kT - 1) - 0.5f; }},
        {"volume-number drift over 1,000 volumes",
         1000,
         {"A", "Drift"},
         [](int t, int j) { return j == 0 ? edgeBoxcar(t) : float(t + 1); }},
        {"volume-number drift over 2,000 volumes",
         2000,
         {"A", "Drift"},
         [](int t, int j) { return j == 0 ? edgeBoxcar(t) : float(t + 1); }},
        {"monomials on [0, 1]",
         300,
         {"A", "x", "x^2", "x^3", "x^4"},
         [](int t, int j) { return j == 0 ? edgeBoxcar(t) : std::pow(float(t) / 299.0f, float(j)); }},
        {"a NaN in the design",
         kT,
         {"A", "Drift"},
         [nan](int t, int j) { return j == 0 ? (t == 5 ? nan : edgeBoxcar(t)) : float(t) / (kT - 1) - 0.5f; },
         true},
    };

    // The document's design from a row, its columns one after the other.
    const auto designOf = [](CerebrixZnDoc& d, const EdgeDesign& g) {
        // Puts a row into a document, column after column. The first confound is 1 counted from
        // zero, so A is the predictor of interest and the other columns are confounds.
        const int P0 = int(g.names.size());
        d.designNrOfTimePoints = g.T;
        d.designNrOfPredictors = P0;
        d.designIncludesConstant = false;
        d.designFirstConfoundPredictor = 1;
        d.designPredictorNames = g.names;
        d.designPredictorValues.assign(size_t(P0) * g.T, 0.0f);
        for (int j = 0; j < P0; ++j)
            for (int t = 0; t < g.T; ++t)
                d.designPredictorValues[size_t(j) * g.T + t] = g.value(t, j);
        d.mdmZTransformation = 0;
    };
    const auto withCourses = [&](CerebrixZnDoc& d, const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
        // setVtc fills in the standard 120 volumes and their data, so it must run before the
        // volume count and the courses of this row replace them.
        setVtc(d);
        d.VTCNrOfVolumes = g.T;
        d.VTCData = y;
        designOf(d, g);
    };
    // The betas of a GLM's maps (R, SST, the P betas, ...), every column.
    const auto betasOfMaps = [](const MapValues& maps, int P, RouteFit& out) {
        // A refused fit leaves no maps, and the betas then stay empty, which is what the row with
        // the NaN expects. The size test also keeps the copies below within the maps.
        if (maps.size() < size_t(2 + P) * kN)
            return;
        out.betas.assign(size_t(P), std::vector<float>(size_t(kN)));
        for (int j = 0; j < P; ++j)
            std::copy_n(maps.begin() + std::ptrdiff_t(2 + j) * kN, kN, out.betas[size_t(j)].begin());
    };
    // Takes the last message as the refusal. This works because the feedback is cleared before
    // each route, so a message found here belongs to this fit.
    const auto refusalOr = [&](bool fitted, RouteFit& out) {
        if (!fitted)
            out.refusal = feedback.lastMessageText();
    };
    const auto tOfFirst = [](CerebrixZnDoc& d, int P, RouteFit& out) {
        // Builds 1 followed by a 0 for each remaining predictor, constant included. If no single
        // map comes out, the t values stay empty and are not compared.
        QString contrast = QStringLiteral("1");
        for (int j = 1; j < P; ++j)
            contrast += QStringLiteral(" 0");
        d.setContrastString(contrast);
        d.overlayGLM(2, nullptr, false, true, false, QString(), false);
        if (d.cmpNrOfMaps == 1)
            out.tOfFirst = d.CMPs[0].cmpData;
    };
    // Returns the driver with or without AR(1). The switch is captured by copy because the
    // parameter ends with this call, while the driver runs later in the loop.
    const auto singleStudyVtc = [&](bool ar1) {
        return [&, ar1](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
            RouteFit out;
            out.ar1 = ar1;
            CerebrixZnDoc d;
            withCourses(d, g, y);
            d.CorrectForSerialCorrelations = ar1;
            d.computeSingleStudyGLM(2, nullptr, false);
            refusalOr(!d.glmBetaMaps.empty(), out);
            betasOfMaps(d.glmBetaMaps, g.names.size() + 1, out);
            if (!d.glmBetaMaps.empty())
                tOfFirst(d, g.names.size() + 1, out);
            return out;
        };
    };
    GLMSurfaceAccess surface;
    // The mesh functions read the courses and the volume count through these two, which the
    // surface driver sets before its fit. Rows differ in length, so a fixed kT would hand out the
    // wrong samples.
    const std::vector<std::uint16_t>* meshCourses = nullptr;
    int meshT = kT;
    surface.vertexCount = [](SurfaceMesh*) { return kN; };
    surface.mtcTimePoints = [&](SurfaceMesh*) { return meshT; };
    surface.mtcFileName = [](SurfaceMesh*) { return QStringLiteral("mesh.mtc"); };
    surface.mtcTimeCourses = [&](SurfaceMesh*, int first, int count, float* out, QString&) {
        for (size_t i = 0; i < size_t(count) * meshT; ++i)
            out[i] = float(std::int16_t((*meshCourses)[size_t(first) * meshT + i]));
        return true;
    };
    setGLMSurfaceAccess(surface);
    const auto regionCourse = [](const std::vector<std::uint16_t>& y, int T, int e) {
        std::vector<float> v(static_cast<size_t>(T));
        for (int t = 0; t < T; ++t)
            v[size_t(t)] = float(std::int16_t(y[size_t(e) * T + t]));
        return v;
    };
    const auto fittedX = [](const EdgeDesign& g) {
        const int P = int(g.names.size()) + 1;
        // Starts as ones, so the last column is the constant and the inner loop leaves it alone.
        // This is the matrix numpy fits, and also the one given to the region model, which takes a
        // finished design.
        std::vector<float> X(size_t(g.T) * P, 1.0f);
        for (int t = 0; t < g.T; ++t)
            for (int j = 0; j + 1 < P; ++j)
                X[size_t(t) * P + j] = g.value(t, j);
        return X;
    };

    const auto multiStudy = [&](bool rfx) {
        return [&, rfx](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
            // Two studies (subjects) of the same courses: the first column's beta is the single study's.
            RouteFit out;
            CerebrixZnDoc d;
            d.TypeExtension = QStringLiteral(".vmr");
            d.ResolutionX = d.ResolutionY = d.DimZ = 256;
            d.glmIntensityThreshold = 100;
            d.mdmZTransformation = 0;
            setVtc(d);
            d.VTCNrOfVolumes = g.T;
            d.clearStudiesGLM();
            for (const char* study : {"S1_run", "S2_run"}) {
                SdmRecord sdm;
                sdm.nrOfDataPoints = g.T;
                for (int j = 0; j < int(g.names.size()); ++j)
                    for (int t = 0; t < g.T; ++t)
                        sdm.values.push_back(g.value(t, j));
                sdm.values.insert(sdm.values.end(), size_t(g.T), 1.0f);
                sdm.names = g.names;
                sdm.names << QStringLiteral("Constant");
                sdm.nrOfPredictors = int(sdm.names.size());
                sdm.includesConstant = true;
                sdm.firstConfoundPredictor = 2; // 1-based: the columns after A
                sdm.colors.assign(size_t(sdm.nrOfPredictors), {128, 128, 128});
                // The length is part of the name, so rows of 1,000 and 2,000 volumes do not share
                // files. Rows of equal length do overwrite each other, with their own data, before
                // the files are read. The part before the underscore remains the subject.
                const QString name = QStringLiteral("%1_%2").arg(QLatin1String(study)).arg(g.T);
                QString why;
                if (!d.saveVTCFile(path(name + ".vtc"), y.data()) || !writeSdmFile(path(name + ".sdm"), sdm, why)) {
                    out.refusal = why; // the design file refuses what it could not read back
                    return out;
                }
                d.addStudyAndDesignMatrix(path(name + ".vtc"), path(name + ".sdm"));
            }
            const bool fitted =
                rfx ? d.computeMultiStudyRFXGLM(false, 2, nullptr, 10) : d.computeMultiStudyGLM(false, 2, nullptr);
            refusalOr(fitted && !d.glmBetaMaps.empty(), out);
            // Fixed effects: R, SST, then the betas; random effects: subject 1's values first.
            const std::int64_t first = rfx ? rfxMapIndex(0, 0, d.glmNrOfSubjectPredictors) : 2;
            if (out.refusal.isEmpty() && d.glmBetaMaps.size() >= size_t(first + 1) * kN) {
                // The vector has one entry per design column but just the first is filled. The
                // confounds belong to single studies and have no counterpart in the one-study
                // reference, and empty entries are skipped in the comparison.
                out.betas.resize(g.names.size() + 1);
                out.betas[0].assign(d.glmBetaMaps.begin() + first * kN, d.glmBetaMaps.begin() + (first + 1) * kN);
            }
            return out;
        };
    };

    const auto singleStudyFmr = [&](bool ar1) {
        return [&, ar1](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
            RouteFit out;
            out.ar1 = ar1;
            const QString project = writeFunctionalProject(
                path(QStringLiteral("fmr%1").arg(g.T)), {kNy, kNx, kNz, g.T}, 2, [&](int v, int s, int r, int c) {
                    return std::int16_t(y[size_t(c + kNx * (r + kNy * s)) * g.T + size_t(v)]);
                });
            CerebrixZnDoc fmr;
            // The text does not mention a finite number, so a project that fails to open is
            // reported as a failure for the row with the NaN as well.
            if (!openFunctionalProject(fmr, project)) {
                out.refusal = QStringLiteral("no FMR");
                return out;
            }
            designOf(fmr, g);
            fmr.CorrectForSerialCorrelations = ar1;
            fmr.computeSingleStudyGLM(1, nullptr, false);
            refusalOr(!fmr.glmBetaMaps.empty(), out);
            betasOfMaps(fmr.glmBetaMaps, g.names.size() + 1, out);
            return out;
        };
    };
    const auto surfaceMtc = [&](bool ar1) {
        return [&, ar1](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
            RouteFit out;
            out.ar1 = ar1;
            CerebrixZnDoc meshDoc;
            designOf(meshDoc, g);
            meshDoc.CorrectForSerialCorrelations = ar1;
            // Points the shared callbacks at this row's courses and length. The vector belongs to
            // the loop below and outlives the call.
            meshCourses = &y;
            meshT = g.T;
            meshDoc.computeSingleStudyGLM(3, reinterpret_cast<SurfaceMesh*>(&meshDoc), false);
            refusalOr(!meshDoc.glmBetaMaps.empty(), out);
            betasOfMaps(meshDoc.glmBetaMaps, g.names.size() + 1, out);
            return out;
        };
    };

    using Driver = std::function<RouteFit(const EdgeDesign&, const std::vector<std::uint16_t>&)>;
    const std::pair<const char*, Driver> routes[] = {
        {"single-study VTC", singleStudyVtc(false)},
        {"single-study VTC with AR(1)", singleStudyVtc(true)},
        {"single-study FMR", singleStudyFmr(false)},
        {"single-study FMR with AR(1)", singleStudyFmr(true)},
        {"surface GLM on an MTC", surfaceMtc(false)},
        {"surface GLM on an MTC with AR(1)", surfaceMtc(true)},
        {"multi-study fixed effects", multiStudy(false)},
        {"multi-study random effects", multiStudy(true)},
        {"correlation with the first column",
         [&](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
             RouteFit out;
             CerebrixZnDoc d;
             withCourses(d, g, y);
             d.designNrOfPredictors = 1;
             // Keeps the first column, as the values lie column after column. Names and the other
             // columns play no part in the correlation.
             d.designPredictorValues.resize(size_t(g.T));
             d.computeLinearCorrelation(2, nullptr);
             refusalOr(d.cmpNrOfMaps == 1, out);
             if (d.cmpNrOfMaps == 1)
                 out.rWithFirst = d.CMPs[0].cmpData;
             return out;
         }},
        {"deconvolution",
         [&](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
             // 24 lagged sticks at the onsets of the first column's blocks, each
             // in the first column's units (its value in a block), and the
             // row's other columns as confounds.
             RouteFit out;
             ProtocolState protocol;
             ProtocolCondition task;
             task.name = QStringLiteral("Task");
             // Finds the volumes where a block begins and records them counted from one: the first
             // block starts at index 10, so the condition gets volume 11. Beginning and end are
             // equal, which makes one stick per block. The loop starts at 1 because it looks at
             // the volume before.
             for (int t = 1; t < g.T; ++t)
                 if (edgeBoxcar(t) > 0.0f && edgeBoxcar(t - 1) == 0.0f) {
                     task.from.push_back(t + 1);
                     task.to.push_back(t + 1);
                 }
             task.nrOfIntervals = int(task.from.size());
             protocol.conditions = {task};
             protocol.nrOfConditions = 1;
             DesignEditorModel m = newDesignEditorModel(g.T, 2000.0f, protocol);
             // Makes 24 predictors, the stick delayed by 0 to 23 volumes. Blocks begin 40 volumes
             // apart, so the delayed sticks of one block end before the next one begins and the
             // columns stay independent.
             autoFillDeconv(m, 24, 1);
             const int lags = m.nrOfPredictors;
             // The first value that column A takes inside a block, for example 1000 in the first
             // row. Multiplying the sticks by it carries the row's unit over to the design that
             // this route makes for itself.
             float scale = 0.0f;
             for (int t = 0; t < g.T && scale == 0.0f; ++t)
                 if (edgeBoxcar(t) > 0.0f && t != 5)
                     scale = g.value(t, 0);
             // Volume 5 lies before the first onset, so the sticks are 0 there. It is let through
             // the test all the same so that the NaN row can place its value in each lag column;
             // in the other rows 0 times the scale stays 0.
             for (int t = 0; t < g.T; ++t)
                 for (int k = 0; k < lags; ++k)
                     if (m.value(k, t) != 0.0f || t == 5)
                         m.value(k, t) = g.nonFinite && t == 5 ? g.value(5, 0) : m.value(k, t) * scale;
             // The row's other columns follow the lags as further predictors. Each is added first
             // and then filled at the last index, so the index has to be taken after the addition.
             for (int j = 1; j < int(g.names.size()); ++j) {
                 addEditorPredictor(m);
                 m.names[m.nrOfPredictors - 1] = g.names[j];
                 for (int t = 0; t < g.T; ++t)
                     m.value(m.nrOfPredictors - 1, t) = g.value(t, j);
             }
             CerebrixZnDoc d;
             // Sets the courses and also the row's plain design, which the editor's model then
             // overwrites. In the other order the fit would use the plain design and not the
             // deconvolution.
             withCourses(d, g, y);
             copyDesignToGLMState(m, d);
             d.computeSingleStudyGLM(2, nullptr, false);
             refusalOr(!d.glmBetaMaps.empty(), out);
             if (!out.refusal.isEmpty())
                 return out;
             // This design is not the row's, with 24 lags in place of A, so the row's reference
             // does not apply. The matrix as fitted is handed over, and numpy fits that one for
             // the comparison.
             out.ownDesign = d.GLMDesignMatrix;
             betasOfMaps(d.glmBetaMaps, d.NrOfPredictors, out);
             return out;
         }},
        {"region GLM",
         [&](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
             RouteFit out;
             const int P = int(g.names.size()) + 1;
             const std::vector<float> X = fittedX(g);
             QStringList names = g.names;
             names << QStringLiteral("Constant");
             // The space is taken before the loop and given up again when a voxel is refused. A
             // refusal must come back without betas, even those of voxels that were fitted before.
             out.betas.assign(size_t(P), std::vector<float>(size_t(kN)));
             for (int e = 0; e < kN; ++e) {
                 const std::vector<float> v = regionCourse(y, g.T, e);
                 RegionGlmResult r;
                 if (!fitRegionGlm(v.data(), X.data(), g.T, P, 1, {}, r, out.refusal, names)) {
                     out.betas.clear();
                     return out;
                 }
                 for (int j = 0; j < P; ++j)
                     out.betas[size_t(j)][size_t(e)] = r.ols.predictors[size_t(j)].value;
             }
             return out;
         }},
        {"region GLM per subject",
         [&](const EdgeDesign& g, const std::vector<std::uint16_t>& y) {
             // Each voxel a subject of one study; its values are the study's betas.
             RouteFit out;
             const int P0 = int(g.names.size());
             std::vector<std::vector<RegionSubjectStudy>> subjects(static_cast<size_t>(kN));
             for (int e = 0; e < kN; ++e) {
                 // Makes a subject of each voxel, so one call fits all of them and returns one set
                 // of values per subject. The design is given column after column and without a
                 // constant.
                 RegionSubjectStudy st;
                 st.y = regionCourse(y, g.T, e);
                 for (int j = 0; j < P0; ++j)
                     for (int t = 0; t < g.T; ++t)
                         st.designValues.push_back(g.value(t, j));
                 st.predictorNames = g.names;
                 st.nrOfPredictors = P0;
                 st.nrOfPredictorsOfInterest = P0;
                 st.includesConstant = false;
                 subjects[size_t(e)].push_back(std::move(st));
             }
             std::vector<float> values;
             if (!fitRegionSubjects(g.names, subjects, false, values, out.refusal))
                 return out;
             out.betas.assign(size_t(P0 + 1), std::vector<float>(size_t(kN)));
             for (int e = 0; e < kN; ++e)
                 for (int j = 0; j <= P0; ++j)
                     out.betas[size_t(j)][size_t(e)] = values[size_t(e) * (P0 + 1) + j];
             return out;
         }},
    };

    for (const EdgeDesign& g : designs) {
        SCOPED_TRACE(g.name);
        const int P = int(g.names.size()) + 1;
        const std::vector<std::uint16_t> y = edgeCourses(g.T);
        std::vector<std::vector<double>> plain, ar, contrast, correlation;
        // numpy would only hand the NaN on, so that row has no reference, and the size checks
        // apply to the finite rows.
        if (!g.nonFinite) {
            const std::vector<float> X = fittedX(g);
            writeRaw("y.raw", y.data(), qint64(y.size()) * 2);
            writeRaw("X.raw", X.data(), qint64(X.size()) * 4);
            const QStringList args{dir.path(), QString::number(g.T), QString::number(P)};
            plain = referenceLines(QString::fromLatin1(kGlmScript), args + QStringList{"0"});
            ar = referenceLines(QString::fromLatin1(kGlmScript), args + QStringList{"1"});
            QStringList c{"1"};
            for (int j = 1; j < P; ++j)
                c << QStringLiteral("0");
            contrast = referenceLines(QString::fromLatin1(kContrastScript), args + QStringList{c.join(',')});
            std::vector<float> first(static_cast<size_t>(g.T));
            for (int t = 0; t < g.T; ++t)
                first[size_t(t)] = g.value(t, 0);
            writeRaw("r.raw", first.data(), qint64(first.size()) * 4);
            correlation = referenceLines(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
d = sys.argv[1]; T = int(sys.argv[2])
y = np.fromfile(d + '/y.raw', '<i2').astype(np.float64).reshape(-1, T)
r = np.fromfile(d + '/r.raw', '<f4').astype(np.float64)
print(' '.join(repr(float(st.pearsonr(v, r)[0])) for v in y))
)"),
                                         {dir.path(), QString::number(g.T)});
            ASSERT_EQ(correlation.size(), 1u);
            // For two columns and the constant, P is 3 and there are 9 rows, with AR(1) 10. A
            // script that failed or printed too little is caught here and not as a difference in
            // some voxel.
            ASSERT_EQ(plain.size(), size_t(2 * P + 3));
            ASSERT_EQ(ar.size(), size_t(2 * P + 4));
            ASSERT_FALSE(contrast.empty());
        }
        for (const auto& [route, drive] : routes) {
            SCOPED_TRACE(route);
            ASSERT_TRUE(bool(drive)) << "every route has a driver for every design";
            // Both the refusal text and the check for a singular box look at recorded messages, so
            // those of the route before must be gone.
            feedback.clear();
            const RouteFit fit = drive(g, y);
            EXPECT_FALSE(feedback.hasMessageContaining(QLatin1String("singular")));
            if (g.nonFinite) {
                EXPECT_TRUE(fit.refusal.contains(QLatin1String("not a finite number"))) << fit.refusal.toStdString();
                EXPECT_TRUE(fit.betas.empty() && fit.rWithFirst.empty());
                continue;
            }
            ASSERT_TRUE(fit.refusal.isEmpty()) << fit.refusal.toStdString();
            // The two must differ in being empty: a route that gives neither would pass without a
            // comparison, and one that gives both would have only its correlations looked at.
            ASSERT_NE(fit.betas.empty(), fit.rWithFirst.empty()) << "betas or correlations";
            if (!fit.rWithFirst.empty()) {
                ASSERT_EQ(fit.rWithFirst.size(), size_t(kN));
                for (int e = 0; e < kN; ++e)
                    EXPECT_NEAR(fit.rWithFirst[size_t(e)], correlation[0][size_t(e)], 1e-6) << "r voxel " << e;
                continue;
            }
            std::vector<std::vector<double>> own;
            if (!fit.ownDesign.empty()) {
                ASSERT_EQ(fit.ownDesign.size(), fit.betas.size() * g.T);
                // Overwrites the row's own design file. That is possible because the row's
                // references have been computed by now, and the next row writes the file anew.
                writeRaw("X.raw", fit.ownDesign.data(), qint64(fit.ownDesign.size()) * 4);
                own = referenceLines(QString::fromLatin1(kGlmScript),
                                     {dir.path(), QString::number(g.T), QString::number(fit.betas.size()), "0"});
                ASSERT_EQ(own.size(), 2 * fit.betas.size() + 3);
            } else {
                ASSERT_EQ(fit.betas.size(), size_t(P));
            }
            ASSERT_FALSE(fit.betas[0].empty()) << "the first column's betas";
            // A design of the route's own comes first. Otherwise the choice is between the plain
            // and the AR(1) fit, as a refit on differenced data has other betas than ordinary
            // least squares.
            const std::vector<std::vector<double>>& ref = !own.empty() ? own : fit.ar1 ? ar : plain;
            // Voxels whose AR(1) estimate lies at a level's edge may take the next level.
            const auto atEdge = [&](int e) {
                const double r = ar.back()[size_t(e)] * 20 + 0.5;
                return fit.ar1 && std::fabs(r - std::round(r)) < 0.02;
            };
            for (int j = 0; j < int(fit.betas.size()); ++j) {
                if (fit.betas[size_t(j)].empty())
                    continue;
                // The tolerance follows the unit of the column. With A times 0.001 the betas reach
                // about 160,000 and may differ by about 1.6; with A times 1,000 they reach about
                // 0.16 and the lower bound of 1 gives 1e-5.
                double largest = 0.0;
                for (double v : ref[size_t(2 + j)])
                    largest = std::max(largest, std::fabs(v));
                ASSERT_TRUE(std::isfinite(largest));
                for (int e = 0; e < kN; ++e)
                    if (!atEdge(e))
                        EXPECT_NEAR(fit.betas[size_t(j)][size_t(e)], ref[size_t(2 + j)][size_t(e)],
                                    1e-5 * std::max(largest, 1.0))
                            << "beta " << j << " voxel " << e;
            }
            // The script's t comes from ordinary least squares. The AR(1) route makes a t map too,
            // but there is no reference for it in this test, so it is left out.
            if (!fit.tOfFirst.empty() && !fit.ar1) {
                ASSERT_EQ(fit.tOfFirst.size(), size_t(kN));
                for (int e = 0; e < kN; ++e)
                    EXPECT_NEAR(fit.tOfFirst[size_t(e)], contrast[0][size_t(e)],
                                1e-4 * std::max(1.0, std::fabs(contrast[0][size_t(e)])))
                        << "t voxel " << e;
            }
        }
    }
    resetGLMSurfaceAccess();
}

// Residuals of the VTC: y - X b of each fitted voxel truncated toward zero,
// 0 at voxels not fitted; refused for normalised time courses.
TEST_F(GlmCompute, ResidualsAreTruncatedAndRefusedUnderNormalisation)
{
    doc.glmSaveResiduals = true;
    // The courses are read from memory here, as VTCLinked is false. The name is needed for the
    // output, which becomes run_residuals.vtc in the same folder.
    doc.LinkedVTCFile = path("run.vtc");
    doc.computeSingleStudyGLM(2, nullptr, false);
    VtcFileRecord res;
    QString why;
    ASSERT_TRUE(readVtcFile(path("run_residuals.vtc"), false, true, res, why)) << why.toStdString();
    ASSERT_EQ(res.Data.size(), doc.VTCData.size());
    const int P = doc.NrOfPredictors;
    for (int e = 0; e < kN; ++e) {
        // R is 0 where nothing was fitted, so map 0 tells the two cases apart. There the residuals
        // must be 0 and not the raw course.
        const bool fitted = doc.glmBetaMaps[size_t(e)] != 0.0f;
        for (int t = 0; t < kT; ++t) {
            double fit = 0.0;
            // Row t of the design times the voxel's betas, summed in double. The betas themselves
            // are floats, so a residual close to a whole number can be cut to either side of it,
            // and the comparison allows a difference of 1.
            for (int j = 0; j < P; ++j)
                fit += double(doc.GLMDesignMatrix[size_t(t) * P + j]) * doc.glmBetaMaps[size_t(2 + j) * kN + size_t(e)];
            const double want = fitted ? std::trunc(double(std::int16_t(doc.VTCData[size_t(e) * kT + t])) - fit) : 0.0;
            EXPECT_NEAR(double(std::int16_t(res.Data[size_t(e) * kT + t])), want, 1.0) << e << " " << t;
        }
    }
    // The FMR twin writes the same residuals as a project of their own.
    CerebrixZnDoc fmr;
    ASSERT_TRUE(openFunctionalProject(fmr, writeFmrTwin(path("fmr"))));
    setDesign(fmr);
    fmr.glmSaveResiduals = true;
    fmr.computeSingleStudyGLM(1, nullptr, false);
    const std::vector<std::int16_t> fmrResiduals = functionalProjectData(path("fmr/run1_Residuals.fmr"));
    ASSERT_EQ(fmrResiduals.size(), res.Data.size());
    // The two files order their samples differently: the FMR data go volume after volume, at t *
    // kN + e, the VTC course after course, at e * kT + t. The values must be equal.
    for (int e = 0; e < kN; ++e)
        for (int t = 0; t < kT; ++t)
            ASSERT_EQ(fmrResiduals[size_t(t) * kN + size_t(e)], std::int16_t(res.Data[size_t(e) * kT + t])) << e << " " << t;
    EXPECT_EQ(fmr.Prefix, QStringLiteral("run1"));   // the project itself is unchanged
    const QString stc = path("fmr/run1_Residuals.") + fmr.DataFileExtension;
    // Lists leftovers whose names begin with the data file's name and a further dot, which is
    // where a temporary file beside the data would appear. The system filter also finds links that
    // lead nowhere.
    const auto temporaries = [&] {
        return QDir(path("fmr")).entryList({QFileInfo(stc).fileName() + ".*"}, QDir::AllEntries | QDir::System);
    };
    EXPECT_TRUE(QFileInfo(stc).isFile());
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(' ').toStdString();
    // Residuals reached by a link: the rename from beside the data lands
    // through the link on one file system; onto another it can not, and the
    // former residuals stay, the link stays and no temporary file is left.
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "onto another file system" : "on one file system");
        // The target of the link lies in a folder of its own. In the second round another file
        // system is put at that place before the former file is written, so the file ends up
        // there.
        QTemporaryDir far;
        ASSERT_TRUE(far.isValid());
        std::optional<OtherFileSystem> elsewhere;
        if (across)
            elsewhere.emplace(far.path());
        const QString former = far.filePath("former.stc");
        ASSERT_TRUE(writeText(former, "former residuals"));
        // The project file and the data file of the run before are removed, so that finding a
        // project file later says something about this fit. The data path then becomes a link to
        // the former file.
        QFile::remove(path("fmr/run1_Residuals.fmr"));
        ASSERT_TRUE(QFile::remove(stc));
        ASSERT_TRUE(QFile::link(former, stc));
        feedback.clear();
        fmr.computeSingleStudyGLM(1, nullptr, false);
        EXPECT_TRUE(QFileInfo(stc).isSymLink());
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(' ').toStdString();
        // Onto another file system nothing may change: the old bytes stay and no project file is
        // written, since it would describe data that are not there. On one file system the target
        // has grown to two bytes per sample.
        if (across) {
            EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("The residuals are not saved (the former ones stay)")))
                << feedback.lastMessageText().toStdString();
            EXPECT_EQ(bytesOrUnreadable(former), QByteArray("former residuals"));
            EXPECT_FALSE(QFile::exists(path("fmr/run1_Residuals.fmr")));
        } else {
            EXPECT_EQ(QFileInfo(former).size(), qint64(res.Data.size()) * 2);
            EXPECT_TRUE(QFile::exists(path("fmr/run1_Residuals.fmr")));
        }
    }
    // The conversion cuts toward zero, so -3.7 gives -3 and not -4. Values outside the 16-bit
    // range stop at its ends instead of wrapping: 40000 would otherwise become -25536.
    EXPECT_EQ(saturateResidual(-3.7f), -3);
    EXPECT_EQ(saturateResidual(40000.0f), 32767);
    EXPECT_EQ(saturateResidual(-40000.0f), -32768);

    // The file from the first part must go, or its presence would hide whether the refused run
    // wrote one. The fit itself is still made; only the residuals are declined.
    QFile::remove(path("run_residuals.vtc"));
    doc.mdmZTransformation = 1;
    feedback.clear();
    doc.computeSingleStudyGLM(2, nullptr, false);
    EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("Residuals of normalised time courses are not saved")));
    EXPECT_FALSE(QFile::exists(path("run_residuals.vtc")));
    EXPECT_FALSE(doc.glmBetaMaps.empty());
}


// Regression on two referenced VTCs against per-voxel least squares of the
// z-scored time courses, whose correlation differs from voxel to voxel; the
// t maps, the ESS F map and the q .05 FDR set against statsmodels' OLS on
// each voxel's own design; a wrong design and another volume count are refused.
TEST_F(GlmCompute, AcrossReferencedVtcsMatchesZScoredLeastSquares)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "statsmodels");
    feedback.defaultSaveChoice = SaveChoice::Discard;   // each new GLM's map replaces the last one's
    // The document's own courses are kept apart from the two references, which start as copies of
    // them.
    const std::vector<std::uint16_t> own = doc.VTCData;
    std::vector<std::uint16_t> a = own, b = own;
    Noise noise;
    for (size_t i = 0; i < a.size(); ++i) {
        // One draw is shared by both references. At voxels with weight 0 they have independent
        // noise, at weight 1.5 they follow each other closely. Their correlation therefore changes
        // with the voxel, so one design for the whole volume could not pass.
        const int shared = int(noise.next());
        const float weight = 0.25f * float((i / kT) % 7);   // b follows a's noise more at some voxels
        a[i] = std::uint16_t(std::int16_t(a[i]) + shared);
        b[i] = std::uint16_t(700 + int(weight * float(shared) + noise.next() * 2.0f));
    }
    for (int t = 0; t < kT; ++t)
        b[size_t(20) * kT + size_t(t)] = 0;   // a constant referenced time course: voxel 20 is not fitted
    ASSERT_TRUE(doc.saveVTCFile(path("a.vtc"), a.data()));
    ASSERT_TRUE(doc.saveVTCFile(path("b.vtc"), b.data()));
    writeRaw("y.raw", own.data(), qint64(own.size()) * 2);
    writeRaw("a.raw", a.data(), qint64(a.size()) * 2);
    writeRaw("b.raw", b.data(), qint64(b.size()) * 2);
    doc.designNrOfPredictors = 2;
    doc.designPredictorNames = QStringList{"VTC a", "VTC b"};
    doc.referencedVTCFiles = QStringList{path("a.vtc"), path("b.vtc")};
    doc.computeSingleStudyCrossVTCGLM();
    ASSERT_EQ(doc.NrOfPredictors, 3);
    ASSERT_EQ(doc.glmBetaMaps.size(), size_t(9) * kN);
    EXPECT_EQ(doc.glmType, 1);
    const auto ref = referenceLines(QString::fromLatin1(kCrossVtcScript),
                                    {dir.path(), QString::number(kT)});
    ASSERT_EQ(ref.size(), 5u);
    for (int e = 0; e < kN; ++e) {
        EXPECT_NEAR(doc.glmBetaMaps[size_t(e)], ref[0][size_t(e)], 1e-4) << e;
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(doc.glmBetaMaps[size_t(2 + j) * kN + size_t(e)], ref[size_t(1 + j)][size_t(e)], 1e-4) << e;
        // Map 8 is the mean, after R, total sum of squares, three betas and three products. A
        // z-scored course has mean 0, so what is left is rounding.
        EXPECT_NEAR(doc.glmBetaMaps[size_t(8) * kN + size_t(e)], 0.0f, 1e-5);   // mean of a z-scored course
    }
    EXPECT_EQ(doc.glmBetaMaps[20], 0.0f);

    // Contrast maps: the default t map shown after the GLM, a t of two
    // predictors and the ESS F of both, each voxel on its own design.
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    const std::vector<int> defaultContrast(doc.contrastValues.begin(), doc.contrastValues.begin() + 3);
    ASSERT_EQ(doc.CMPs[0].cmpMapType, 1);
    // The order of this list has to match the script's first three rows: the t of the default
    // contrast, the t of the second predictor, and the F of both.
    std::vector<std::vector<float>> maps{doc.CMPs[0].cmpData};
    doc.setContrastString("0 1 0");
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    maps.push_back(doc.CMPs[0].cmpData);
    float threshold = 0.0f;
    int V = 0;
    // Taken from the t map with 120 - 3 = 117 degrees of freedom, before the F replaces the map in
    // the document. The vector keeps its own copy.
    const bool survives = glmFdrThreshold(maps.back().data(), kN, 1, kT - 3, 0, 0.05f, true, false, threshold, V);
    doc.setContrastString("1 1 0");
    doc.glmOverlayOnlyPlusAsContrast = false;
    doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
    doc.glmOverlayOnlyPlusAsContrast = true;
    ASSERT_EQ(doc.CMPs[0].cmpMapType, 4);
    ASSERT_EQ(doc.CMPs[0].cmpDF1, 2);
    maps.push_back(doc.CMPs[0].cmpData);
    const auto ols = referenceLines(QStringLiteral(R"(
import sys, numpy as np, statsmodels.api as sm
from statsmodels.stats.multitest import multipletests
d = sys.argv[1]; T = int(sys.argv[2]); c0 = np.array([float(x) for x in sys.argv[3].split(',')])
def z(v):
    sd = v.std()
    return (v - v.mean()) / (sd if sd >= 0.01 else 1.0)
y, a, b = (np.fromfile(d + '/' + n + '.raw', '<i2').astype(np.float64).reshape(-1, T) for n in ('y', 'a', 'b'))
N = y.shape[0]; out = np.zeros((3, N)); p = np.ones(N); corr = []
for e in range(N):
    v = y[e]
    if not (v[T // 2] + v[T - 1]) * 0.5 > 100 or np.ptp(v) == 0 or np.ptp(a[e]) == 0 or np.ptp(b[e]) == 0:
        continue
    X = np.column_stack([z(a[e]), z(b[e]), np.ones(T)])
    r = sm.OLS(z(v), X).fit()
    out[0, e] = float(np.squeeze(r.t_test(c0).tvalue))
    tt = r.t_test([0.0, 1.0, 0.0]); out[1, e] = float(np.squeeze(tt.tvalue)); p[e] = float(np.squeeze(tt.pvalue))
    out[2, e] = float(np.squeeze(r.f_test(np.array([[1.0, 0, 0], [0, 1.0, 0]])).fvalue))
    corr.append(np.corrcoef(a[e], b[e])[0, 1])
for row in out:
    print(' '.join(repr(float(x)) for x in row))
fitted = out[1] != 0
keep = np.zeros(N, bool); keep[fitted] = multipletests(p[fitted], 0.05, 'fdr_bh')[0]
print(len(np.nonzero(keep)[0]), *np.nonzero(keep)[0])
print(min(corr), max(corr))
)"),
                                    {dir.path(), QString::number(kT),
                                     QStringLiteral("%1,%2,%3").arg(defaultContrast[0]).arg(defaultContrast[1]).arg(defaultContrast[2])});
    ASSERT_EQ(ols.size(), 5u);
    // The script prints the smallest and largest correlation of a and b over the voxels. A narrow
    // range would mean that the test no longer asks for a design per voxel.
    EXPECT_GT(ols[4][1] - ols[4][0], 0.5);   // the designs differ from voxel to voxel
    for (size_t k = 0; k < maps.size(); ++k) {
        double worst = 0.0;
        for (int e = 0; e < kN; ++e) {
            worst = std::max(worst, std::fabs(maps[k][size_t(e)] - ols[k][size_t(e)]) /
                                        std::max(1.0, std::fabs(ols[k][size_t(e)])));
            EXPECT_NEAR(maps[k][size_t(e)], ols[k][size_t(e)], 1e-4 * std::max(1.0, std::fabs(ols[k][size_t(e)])))
                << "map " << k << " voxel " << e;
        }
        std::printf("cross-VTC map %zu: max relative difference to statsmodels %.3g\n", k, worst);
    }
    // The q .05 set (Benjamini-Hochberg) of the t map is statsmodels'.
    std::vector<int> fdrSet;
    // Voxels that were not fitted are 0 and are excluded explicitly. The sets are compared voxel
    // by voxel, so a threshold that keeps the right number of wrong voxels fails.
    for (int e = 0; e < kN; ++e)
        if (survives && maps[1][size_t(e)] != 0.0f && std::fabs(maps[1][size_t(e)]) >= threshold)
            fdrSet.push_back(e);
    ASSERT_FALSE(ols[3].empty());
    // The row begins with the number of voxels and their indices follow, so the first entry is
    // skipped. Printing the count keeps the row from being empty when nothing survives.
    const std::vector<int> wanted(ols[3].begin() + 1, ols[3].end());
    EXPECT_EQ(fdrSet, wanted);
    EXPECT_GT(fdrSet.size(), 0u);
    std::printf("cross-VTC q .05 set: %zu voxels of %d, statsmodels %zu\n", fdrSet.size(), V, wanted.size());

    // Saved and read back, the GLM forms each voxel's design again from the
    // referenced VTCs: the t and the ESS F are statsmodels' as right after the fit.
    ASSERT_TRUE(doc.saveGLMFile(path("cross.glm"), 2, nullptr));
    // Loads the saved GLM into a fresh document and makes one contrast. The VTC data are set
    // first, since the file holds the model and not the courses. An empty vector means that no map
    // was made, which the tests of missing files rely on.
    const auto readBack = [&](CerebrixZnDoc& into, const char* contrast, bool onlyPlus) {
        setVtc(into);
        EXPECT_TRUE(into.readGLMFile(path("cross.glm"), 2, nullptr, 1, 10));
        into.addContrast();
        into.setContrastString(contrast);
        into.glmOverlayOnlyPlusAsContrast = onlyPlus;
        into.glmOverlayShowNegativeContributions = true;   // as the overlay dialog sets it
        into.overlayGLM(2, nullptr, false, true, false, QString(), false);
        return into.cmpNrOfMaps == 1 ? into.CMPs[0].cmpData : std::vector<float>{};
    };
    for (const size_t k : {size_t(1), size_t(2)}) {
        CerebrixZnDoc back;
        const std::vector<float> map = readBack(back, k == 1 ? "0 1 0" : "1 1 0", k == 1);
        ASSERT_EQ(map.size(), size_t(kN)) << k;
        // Nine values per voxel, the 3 x 3 inverse of X'X of its own design. They are formed again
        // from the referenced files, and the t values must equal those before saving bit for bit.
        ASSERT_EQ(back.glmVoxelXtXInverse.size(), size_t(9) * kN);
        double worst = 0.0;
        for (int e = 0; e < kN; ++e) {
            EXPECT_EQ(map[size_t(e)], maps[k][size_t(e)]) << "map " << k << " voxel " << e;
            worst = std::max(worst, std::fabs(map[size_t(e)] - ols[k][size_t(e)]) /
                                        std::max(1.0, std::fabs(ols[k][size_t(e)])));
        }
        EXPECT_LT(worst, 1e-4);
        std::printf("cross-VTC map %zu read back: max relative difference to statsmodels %.3g\n", k, worst);
    }

    const MapValues before = doc.glmBetaMaps;
    struct Case {
        const char* what;
        int predictors;
        const char* message;
    } cases[] = {{"three predictors for two VTCs", 3, "one predictor per referenced VTC"}};
    for (const Case& c : cases) {
        feedback.clear();
        doc.designNrOfPredictors = c.predictors;
        // The values are resized with the count so that the design is consistent in itself, and
        // the refusal is due to the number of referenced files alone.
        doc.designPredictorValues.assign(size_t(c.predictors) * kT, 1.0f);
        doc.computeSingleStudyCrossVTCGLM();
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.message))) << c.what;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.glmBetaMaps.begin()));
    }
    doc.designNrOfPredictors = 2;
    CerebrixZnDoc shortDoc;
    setVtc(shortDoc);
    shortDoc.VTCNrOfVolumes = kT - 20;
    // The volume count and the data are cut together before saving, so that short.vtc is a valid
    // file of 100 volumes. Its partner has 120, and the fit must stop before reading samples.
    shortDoc.VTCData.resize(size_t(kN) * (kT - 20));
    ASSERT_TRUE(shortDoc.saveVTCFile(path("short.vtc")));
    doc.referencedVTCFiles = QStringList{path("a.vtc"), path("short.vtc")};
    feedback.clear();
    doc.computeSingleStudyCrossVTCGLM();
    EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("ERROR: Not all VTC files have the same number of data points")));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.glmBetaMaps.begin()));

    // The VOI analyses keep the design aside and fill the study list's into
    // the document: after the restore the contrast is the one made before.
    {
        SdmRecord sdm;
        sdm.nrOfPredictors = 2, sdm.nrOfDataPoints = kT, sdm.includesConstant = true;
        sdm.firstConfoundPredictor = 2;
        // One colour and one name per predictor, and the values column after column: the task
        // blocks first, then the constant, which keeps the ones of the assign. The first confound
        // is counted from one, so 2 is the constant.
        sdm.colors = {{255, 0, 0}, {255, 255, 255}};
        sdm.names = QStringList{"Task", "Constant"};
        sdm.values.assign(size_t(2) * kT, 1.0f);
        for (int t = 0; t < kT; ++t)
            sdm.values[size_t(t)] = (t / 10) % 2 ? 1.0f : 0.0f;
        QString why;
        ASSERT_TRUE(writeSdmFile(path("S1_task.sdm"), sdm, why)) << qPrintable(why);
        DocDesignSnapshot saved;
        // The order is what is tested: save, let the study list's design overwrite the document's,
        // restore. The voxel inverses have to come back too, because the contrast needs them and a
        // design matrix alone would not give the same map.
        saveDocDesign(doc, saved);
        doc.StudyNames = QStringList{path("a.vtc")};
        doc.studyDesignFiles = QStringList{path("S1_task.sdm")};
        doc.nrOfListedStudies = 1;
        ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
        ASSERT_TRUE(restoreDocDesign(doc, saved));
        ASSERT_EQ(doc.glmVoxelXtXInverse.size(), size_t(9) * kN);
        doc.setContrastString("0 1 0");
        doc.overlayGLM(2, nullptr, false, true, false, QString(), false);
        ASSERT_EQ(doc.cmpNrOfMaps, 1);
        EXPECT_EQ(doc.CMPs[0].cmpData, maps[1]);
    }

    // A referenced VTC changed or gone since the save: the contrast is
    // refused with the reason and no map is made.
    {
        std::vector<std::uint16_t> changed = b;
        // One sample of voxel 3 changes by 1. No size, header or name differs, so it takes a look
        // at the contents to notice that the file is no longer the one fitted.
        changed[size_t(3) * kT + 7] += 1;
        struct Gone {
            const char* what;
            bool remove;
            const char* message;
            bool cut = false;
        } rows[] = {{"one sample of b.vtc changed", false, "no longer holds the time courses"},
                    {"b.vtc cut short", false, "can not be read", true},
                    {"b.vtc deleted", true, "can not be found"}};
        // The rows run in this order on one file: changed, then written whole again and cut by
        // 1000 bytes, then deleted. The good file is put back after the loop, as the later parts
        // need it.
        for (const Gone& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.remove) {
                ASSERT_TRUE(QFile::remove(path("b.vtc")));
            } else if (row.cut) {
                ASSERT_TRUE(doc.saveVTCFile(path("b.vtc"), b.data()));
                ASSERT_TRUE(QFile::resize(path("b.vtc"), QFileInfo(path("b.vtc")).size() - 1000));
            } else {
                ASSERT_TRUE(doc.saveVTCFile(path("b.vtc"), changed.data()));
            }
            feedback.clear();
            CerebrixZnDoc back;
            EXPECT_TRUE(readBack(back, "0 1 0", true).empty());
            EXPECT_EQ(back.cmpNrOfMaps, 0);
            EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("ERROR: No contrast map")));
            EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(row.message)));
            EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("b.vtc")));
            EXPECT_FALSE(feedback.hasMessageContaining(QLatin1String("..")));   // one full stop, the reader's or ours
        }
        ASSERT_TRUE(doc.saveVTCFile(path("b.vtc"), b.data()));
    }

    // Moved below the GLM's folder, into a folder named like the one it was in, as a study list finds
    // moved files: the contrast is made (it was refused as "can not be found"); a changed file found
    // there is still refused by its stamp.
    {
        // The subfolder gets the name of the temporary folder itself, so the file's last folder
        // and name are the same as before the move, one level further down.
        const QString sub = QFileInfo(dir.path()).fileName();
        ASSERT_TRUE(QDir(dir.path()).mkdir(sub));
        const QString moved = dir.filePath(sub + QStringLiteral("/b.vtc"));
        ASSERT_TRUE(QFile::rename(path("b.vtc"), moved));
        feedback.clear();
        CerebrixZnDoc back;
        EXPECT_EQ(readBack(back, "0 1 0", true), maps[1]);
        EXPECT_FALSE(feedback.hasMessageContaining(QLatin1String("ERROR")));
        std::vector<std::uint16_t> changed = b;
        // The file is found at the new place but holds other samples. A search that looks for
        // names must not weaken the check of the contents.
        changed[size_t(5) * kT + 3] += 1;
        ASSERT_TRUE(doc.saveVTCFile(moved, changed.data()));
        feedback.clear();
        CerebrixZnDoc again;
        EXPECT_TRUE(readBack(again, "0 1 0", true).empty());
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String("no longer holds the time courses")));
        ASSERT_TRUE(QFile::remove(moved));
        ASSERT_TRUE(doc.saveVTCFile(path("b.vtc"), b.data()));
    }

    // A referenced VTC named twice: no voxel's design has full rank, refused by name and the GLM stays.
    // A VTC that is a at every fourth voxel and b elsewhere: those voxels are left out and counted, the
    // others fit as on a and b.
    {
        // Confirms that none of the refusals and reloads above touched the document's GLM, since
        // it is the reference for what follows.
        ASSERT_EQ(doc.glmBetaMaps, before);
        doc.referencedVTCFiles = QStringList{path("a.vtc"), path("a.vtc")};
        doc.designPredictorNames = QStringList{"VTC a", "VTC a again"};
        feedback.clear();
        doc.computeSingleStudyCrossVTCGLM();
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(
            "ERROR: Predictor \"VTC a again\" is a linear combination of \"VTC a\". No voxel is fitted.")));
        EXPECT_EQ(doc.glmBetaMaps, before);
        std::vector<std::uint16_t> c = b;
        int dependent = 0;
        for (int e = 0; e < kN; e += 4) {
            std::copy_n(a.begin() + std::ptrdiff_t(e) * kT, kT, c.begin() + std::ptrdiff_t(e) * kT);
            // Counts the voxels that the message must report. Voxel 20 was not fitted before
            // because b is constant there, but c holds a at that voxel, so it is now left out for
            // being dependent and has to be counted.
            dependent += before[size_t(e)] != 0.0f || e == 20 ? 1 : 0;   // fitted on a and b, or b constant there
        }
        ASSERT_GT(dependent, 0);
        ASSERT_TRUE(doc.saveVTCFile(path("c.vtc"), c.data()));
        // The voxels taken from a have two equal columns and are skipped one by one, while the fit
        // as a whole goes on. The message names the first of them counted from one, so voxel 1 is
        // e = 0.
        doc.referencedVTCFiles = QStringList{path("a.vtc"), path("c.vtc")};
        doc.designPredictorNames = QStringList{"VTC a", "VTC c"};
        feedback.clear();
        doc.computeSingleStudyCrossVTCGLM();
        EXPECT_TRUE(feedback.hasMessageContaining(
            QStringLiteral("INFO: %1 voxels are not fitted, as a referenced time course there is a linear combination "
                           "of the others (at voxel 1: Predictor \"VTC c\" is a linear combination of \"VTC a\".)")
                .arg(dependent)))
            << feedback.lastMessageText().toStdString();
        EXPECT_FALSE(feedback.hasMessageContaining(QLatin1String("singular")));
        ASSERT_EQ(doc.glmBetaMaps.size(), before.size());
        for (int e = 0; e < kN; ++e)
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(doc.glmBetaMaps[size_t(k) * kN + size_t(e)],
                          e % 4 == 0 ? 0.0f : before[size_t(k) * kN + size_t(e)])
                    << "voxel " << e << " map " << k;
    }

    // Abort in the progress dialog: the previous GLM stays, the dialog ends at 100.
    doc.referencedVTCFiles = QStringList{path("a.vtc"), path("b.vtc")};
    doc.designPredictorValues.assign(size_t(2) * kT, 0.0f);
    // Cleared so that the check below is plain: an aborted fit must not publish maps, not even
    // partial ones, and the vector stays empty.
    doc.glmBetaMaps.clear();
    feedback.progressDialogs.clear();
    feedback.cancelProgressAfter = 2;
    doc.computeSingleStudyCrossVTCGLM();
    EXPECT_TRUE(doc.glmBetaMaps.empty());
    ASSERT_FALSE(feedback.progressDialogs.empty());
    EXPECT_EQ(feedback.progressDialogs.back()->value, 100);
    // The stop request is global. Left set, it would end the next computation of the program
    // before it began.
    EXPECT_EQ(g_StopComputations, 0);
}

// The fit across referenced VTCs without a document: plane after plane on
// three threads, over a box of unequal sides, against per-voxel least squares
// of the z-scored time courses; masked, constant, at-threshold voxels stay 0,
// and the kept design is numpy's of the last fitted voxel.
TEST(GlmKernels, CrossVtcFitMatchesZScoredLeastSquaresWithoutADocument)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The sides differ, 6 by 5 by 3, so a swap of axes changes the result. The volume is read in
    // planes of 30 voxels, 90 in all.
    constexpr int nx = 6, ny = 5, nz = 3, T = 50, N = nx * ny * nz, plane = nx * ny;
    std::vector<std::int16_t> y(size_t(N) * T), a(y.size()), b(y.size());
    Noise noise;
    for (int e = 0; e < N; ++e)
        for (int t = 0; t < T; ++t) {
            const size_t i = size_t(e) * T + size_t(t);
            // The loop fills a and b before y, which is built from both. With effects of 0.8 and
            // 0.3, the fit has something to find at the ordinary voxels.
            a[i] = std::int16_t(300 + 40 * ((t / 6) % 2) + int(noise.next()));
            b[i] = std::int16_t(500 + t + int(noise.next()));
            y[i] = std::int16_t(200 + (e % 7) * 30 + int(0.8f * float(a[i] - 300) + 0.3f * float(b[i] - 500)) +
                                int(noise.next()));
        }
    constexpr int masked = 4, constantRef = 11, atThreshold = 23, lastPlane = N - 2;
    for (int t = 0; t < T; ++t) {
        b[size_t(constantRef) * T + size_t(t)] = 640;
        // The test is for above the threshold, so a mean of exactly 100 stays out. The course is
        // also constant, and so would not be fitted at a lower threshold either.
        y[size_t(atThreshold) * T + size_t(t)] = 100;   // mean of two samples = the threshold: not above it
    }
    QTemporaryDir dir;
    for (const auto& [name, v] : {std::pair{"y", &y}, std::pair{"a", &a}, std::pair{"b", &b}}) {
        QFile f(dir.filePath(QString::fromLatin1(name) + ".raw"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(v->data()), qint64(v->size()) * 2);
    }
    std::vector<std::uint8_t> mask(size_t(N), 1);
    mask[size_t(masked)] = 0;
    // Start, end and resolution give the voxel counts: (48 - 30) / 3 = 6, 15 / 3 = 5 and (15 - 6)
    // / 3 = 3. The run derives its voxel and plane size from them, which is checked next.
    const VolumeBox box{30, 30 + 3 * nx, 0, 3 * ny, 6, 6 + 3 * nz, 3};
    CrossVtcRun run = crossVtcRunOver(box, T, 3, 100.0f, mask);
    ASSERT_EQ(run.N, N);
    ASSERT_EQ(run.plane, plane);
    ASSERT_TRUE(allocateCrossVtcRun(run));
    WorkerPool pool(3);
    // Gives the address of one voxel's course as bytes, the form in which the design function
    // takes its samples.
    const auto bytes = [](const std::vector<std::int16_t>& v, std::int64_t first) {
        return reinterpret_cast<const char*>(v.data() + first * T);
    };
    // The source from memory, the references from their files, plane by plane.
    VtcSamples source;
    source.useMemory(reinterpret_cast<const std::uint16_t*>(y.data()), y.size());
    CrossVtcReferences refs;
    QString why;
    // The two numbers are the byte positions of the first sample in each file. The raw files have
    // no header, so both are 0.
    ASSERT_TRUE(openCrossVtcReferences({dir.filePath("a.raw"), dir.filePath("b.raw")}, {0, 0}, refs, why))
        << why.toStdString();
    std::vector<int> planes;
    // Called with each plane before it is fitted, and its answer decides whether to go on.
    // Recording the numbers shows that the planes come in order and once each, whatever the three
    // threads do inside them.
    const auto count = [&](int z) {
        planes.push_back(z);
        return true;
    };
    ASSERT_EQ(fitCrossVtcPlanes(run, nz, source, refs, count, pool, why), CrossVtcOutcome::Fitted) << why.toStdString();
    EXPECT_EQ(planes, (std::vector<int>{0, 1, 2}));
    const CrossVtcSummary summary = summariseCrossVtcRun(run);
    const auto ref = referenceLines(QStringLiteral(R"(
import sys, numpy as np
d = sys.argv[1]; T = int(sys.argv[2]); masked = int(sys.argv[3])
def z(v):
    sd = v.std()
    return (v - v.mean()) / (sd if sd >= 0.01 else 1.0)
y, a, b = (np.fromfile(d + '/' + n + '.raw', '<i2').astype(np.float64).reshape(-1, T) for n in ('y', 'a', 'b'))
out = np.zeros((5, y.shape[0])); last = -1
for e in range(y.shape[0]):
    v = y[e]
    if e == masked or not (v[T // 2] + v[T - 1]) * 0.5 > 100 or np.ptp(v) == 0 or np.ptp(a[e]) == 0 or np.ptp(b[e]) == 0:
        continue
    X = np.column_stack([z(a[e]), z(b[e]), np.ones(T)])
    w = z(v); beta = np.linalg.lstsq(X, w, rcond=None)[0]; f = X @ beta
    out[0, e] = np.sqrt(np.sum(f ** 2) / np.sum(w ** 2)); out[1:4, e] = beta; last = e
for row in out:
    print(' '.join(repr(float(x)) for x in row))
print(last, int(np.count_nonzero(out[0])))
X = np.column_stack([z(a[last]), z(b[last]), np.ones(T)])
print(' '.join(repr(float(x)) for x in X.ravel()))
print(' '.join(repr(float(x)) for x in np.linalg.inv(X.T @ X).ravel()))
)"),
                                    {dir.path(), QString::number(T), QString::number(masked)});
    ASSERT_EQ(ref.size(), 8u);
    for (int e = 0; e < N; ++e) {
        SCOPED_TRACE(e);
        ASSERT_TRUE(std::isfinite(run.maps[size_t(e)]));
        EXPECT_NEAR(run.maps[size_t(e)], ref[0][size_t(e)], 1e-4);
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(run.maps[size_t(2 + j) * N + size_t(e)], ref[size_t(1 + j)][size_t(e)], 1e-4);
        // The mask flag and the script's nonzero R must agree at each voxel, so a voxel left out
        // by the script may not be marked here.
        EXPECT_EQ(run.passed[size_t(e)] != 0, ref[0][size_t(e)] != 0.0);
    }
    for (const int e : {masked, constantRef, atThreshold})
        EXPECT_EQ(run.maps[size_t(e)], 0.0f) << e;
    EXPECT_EQ(summary.lastFitted, std::int64_t(ref[5][0]));
    EXPECT_EQ(summary.maskVoxels, std::int64_t(ref[5][1]));
    // Voxels 88 and 89 are ordinary ones, so the last fitted voxel lies well past 88 - 30 = 58.
    // This is a coarse guard beside the exact comparison above.
    EXPECT_GE(summary.lastFitted, lastPlane - plane);
    const std::int64_t last = summary.lastFitted;
    const std::vector<float> X =
        crossVtcVoxelDesign(bytes(y, last), {bytes(a, last), bytes(b, last)}, T, 3);
    ASSERT_EQ(X.size(), ref[6].size());
    // The same design read back through the source and the reference files. It must equal the one
    // built straight from memory, which shows that the file positions of a single voxel are right.
    const std::vector<float> read = crossVtcDesignAt(last, source, refs, T, 3);
    for (size_t i = 0; i < X.size(); ++i) {
        EXPECT_NEAR(X[i], ref[6][i], 1e-4) << i;
        EXPECT_EQ(read[i], X[i]) << i;
    }

    // The run as the GLM: its maps and voxel inverses, the kept design with
    // numpy's (X'X)^-1, the names past the design's, the fixed colours.
    const MapValues maps = run.maps;
    const std::vector<float> inverses = run.inverses;
    SingleStudyFitDesign design;
    design.T = T, design.P = 3, design.names = QStringList{"VTC a", "VTC b"};
    GLMState g;
    // Leftovers of an earlier GLM. Publishing has to replace them: colours that were appended
    // would give four values for three predictors.
    g.glmPredictorColorsR = {9};   // the former GLM's
    g.glmVoxelXtXInverse = {1.0f};
    // Two names are given for three predictors. The third is the constant added by the fit, and
    // publishing supplies its name.
    publishCrossVtcGlm(g, std::move(run), {summary, read, {}}, design, box, QStringLiteral("own.vtc"));
    EXPECT_TRUE(std::equal(maps.begin(), maps.end(), g.glmBetaMaps.begin(), g.glmBetaMaps.end()));
    EXPECT_EQ(g.glmVoxelXtXInverse, inverses);
    EXPECT_EQ(g.GLMDesignMatrix, read);
    ASSERT_EQ(g.glmXtXInverse.size(), ref[7].size());
    for (size_t i = 0; i < ref[7].size(); ++i)
        EXPECT_NEAR(g.glmXtXInverse[i], ref[7][i], 1e-5 * std::max(1.0, std::fabs(ref[7][i]))) << i;
    EXPECT_EQ(g.glmNrOfMaskVoxels, int(ref[5][1]));
    EXPECT_EQ(g.NrOfPredictors, 3);
    EXPECT_EQ(g.glmNrOfTimePoints, T);
    EXPECT_EQ(g.PredictorNames, (QStringList{"VTC a", "VTC b", "Mean (confound)"}));
    EXPECT_EQ(g.glmPredictorColorsR, (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(g.glmPredictorColorsG, (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(g.glmPredictorColorsB, (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(g.StudyNames, QStringList{"own.vtc"});
    EXPECT_EQ(g.studyDesignFiles, QStringList{"Interactive"});
    EXPECT_EQ(g.GLMBox.XStart, 30);
    EXPECT_EQ(g.GLMBox.ZEnd, 6 + 3 * nz);
    EXPECT_EQ(g.glmType, 1);
    EXPECT_FALSE(g.CorrectForSerialCorrelations);

    // A stop before the second plane leaves it and the third unfitted; a
    // missing reference is named.
    ASSERT_TRUE(allocateCrossVtcRun(run));
    // The answer is false from plane 1 on. Plane 0 has been fitted and keeps its marks, and the
    // outcome tells the caller that the maps are incomplete.
    EXPECT_EQ(fitCrossVtcPlanes(run, nz, source, refs, [](int z) { return z < 1; }, pool, why), CrossVtcOutcome::Stopped);
    EXPECT_EQ(std::count(run.passed.begin() + plane, run.passed.end(), 1), 0);
    EXPECT_GT(std::count(run.passed.begin(), run.passed.begin() + plane, 1), 0);
    EXPECT_FALSE(openCrossVtcReferences({dir.filePath("a.raw"), dir.filePath("none.raw")}, {0, 0}, refs, why));
    EXPECT_TRUE(why.contains("none.raw")) << why.toStdString();
}

// Old random-effects t over subjects' contrast values against scipy's
// one-sample, paired and pooled two-sample t tests; the fixed-effects
// conjunction; the two-set RC bins.
TEST(GlmKernels, RandomEffectsConjunctionAndRelativeContribution)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Two predictors for each of six subjects and one constant, so P is 13. Subject s has A at
    // column 2 s and B at 2 s + 1.
    constexpr int subjects = 6, P = 2 * subjects + 1, T = 60, N = 300;
    GlmContrastInput in;
    in.P = P, in.T = T, in.N = N;
    std::vector<float> maps(size_t(2 * P + 3) * N, 0.0f), betas(size_t(N) * P);
    Noise noise;
    for (int e = 0; e < N; ++e) {
        // Gives R and the total sum of squares values other than zero, since 0 is the sign of a
        // voxel that was not fitted. The betas are written twice: by map for the kernel and by
        // voxel for the script.
        maps[size_t(e)] = 0.5f;
        maps[size_t(N + e)] = 100.0f;
        for (int j = 0; j < P; ++j)
            betas[size_t(e) * P + j] = maps[size_t(2 + j) * N + size_t(e)] = noise.next() * 0.2f + (j % 2 ? 0.3f : 0.0f);
    }
    in.maps = maps.data();
    in.X.assign(size_t(T) * P, 0.0f);
    for (int t = 0; t < T; ++t)
        for (int j = 0; j < P; ++j)
            in.X[size_t(t) * P + j] = j == P - 1 ? 1.0f : float((t * (j + 3)) % 7 == 0);
    // A made-up inverse, 0.1 on the diagonal, that does not belong to the design above. The random
    // effects do not compare anything with it, and the conjunction compares maps that were formed
    // with the same values.
    in.xtxInverse.assign(size_t(P) * P, 0.0f);
    for (int j = 0; j < P; ++j)
        in.xtxInverse[size_t(j) * P + j] = 0.1f;
    // Tells the kernel which columns belong to a subject: first column 0, 2, 4 and so on, two
    // each. The constant is in no subject's range.
    for (int s = 0; s < subjects; ++s) {
        in.subjectFirst.push_back(2 * s);
        in.subjectLength.push_back(2);
    }
    in.subjectGroup = {1, 1, 1, 2, 2, 2};
    in.rfx = true;
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("b.raw"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(betas.data()), qint64(betas.size()) * 4);
    }
    const auto ref = referenceLines(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
b = np.fromfile(sys.argv[1] + '/b.raw', '<f4').astype(np.float64).reshape(-1, int(sys.argv[2]))
A, B = b[:, 0:-1:2], b[:, 1:-1:2]
print(' '.join(repr(float(x)) for x in st.ttest_1samp(A, 0, axis=1).statistic))
print(' '.join(repr(float(x)) for x in st.ttest_rel(A, B, axis=1).statistic))
print(' '.join(repr(float(x)) for x in st.ttest_ind(A[:, :3], A[:, 3:], axis=1, equal_var=True).statistic))
)"),
                                    {dir.path(), QString::number(P)});
    ASSERT_EQ(ref.size(), 3u);
    std::vector<float> onlyA(size_t(P), 0.0f), aMinusB(size_t(P), 0.0f);
    // The first contrast takes A of each subject, the second A - B. Per subject that leaves one
    // number, whose mean over subjects is tested against 0.
    for (int s = 0; s < subjects; ++s) {
        onlyA[size_t(2 * s)] = 1.0f;
        aMinusB[size_t(2 * s)] = 1.0f;
        aMinusB[size_t(2 * s + 1)] = -1.0f;
    }
    struct Case {
        const char* what;
        std::vector<float> contrast;
        bool twoGroups;
        size_t row;
        int df1;
    } cases[] = {{"one sample", onlyA, false, 0, subjects - 1},
                 {"paired", aMinusB, false, 1, subjects - 1},
                 {"two groups", onlyA, true, 2, subjects - 2}};
    // The degrees of freedom are 6 - 1 = 5 for one sample and for pairs, and 6 - 2 = 4 for two
    // groups with a pooled variance. The group switch is set in each case, as the input is shared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in.contrast = c.contrast;
        in.rfxTwoGroups = c.twoGroups;
        const GlmContrastMap m = computeGlmContrastMap(in, nullptr);
        EXPECT_EQ(m.type, 1);
        EXPECT_EQ(m.df1, c.df1);
        for (int e = 0; e < N; ++e)
            EXPECT_NEAR(m.values[size_t(e)], ref[c.row][size_t(e)], 1e-4 * std::max(1.0, std::fabs(ref[c.row][size_t(e)])));
    }

    // Conjunction of two fixed-effects contrasts: the smaller t of the same sign, else 0.
    in.rfx = false;
    in.rfxTwoGroups = false;
    std::vector<float> first(size_t(P), 0.0f), second(size_t(P), 0.0f);
    first[0] = 1.0f;
    second[1] = 1.0f;
    // The single maps are made with in.contrast and the conjunction with the list. Each t is
    // computed by the same function before, so the expected value follows from the kernel's own t
    // maps.
    in.contrasts = {first, second};
    in.contrast = first;
    const std::vector<float> t1 = computeGlmContrastMap(in, nullptr).values;
    in.contrast = second;
    const std::vector<float> t2 = computeGlmContrastMap(in, nullptr).values;
    in.conjunction = true;
    const std::vector<float> conj = computeGlmContrastMap(in, nullptr).values;
    for (int e = 0; e < N; ++e) {
        const float i = t1[size_t(e)], j = t2[size_t(e)];
        // For t of 2.1 and 3.4 the result is 2.1, for -2.1 and -3.4 it is -2.1, and for 2.1 and
        // -3.4 it is 0, as the effects do not point the same way.
        const float want = (i > 0) != (j > 0) ? 0.0f : (std::fabs(i) < std::fabs(j) ? i : j);
        EXPECT_FLOAT_EQ(conj[size_t(e)], want) << e;
    }

    // Two-set RC: lag-coded bins 0..19 (mesh: steps of 1000); significance
    // gives bins 0, 9 and 19 only; an extreme fraction of 1 keeps 0 and 19.
    in.conjunction = false;
    in.twoSetRC = true;
    in.contrast = aMinusB;
    for (int target : {2, 3}) {
        in.target = target;
        // A mesh map codes the bin in thousands and a volume map in units. Dividing by the step
        // and rounding down gives the bin on both, for instance 9000 and 9 both give bin 9.
        const float scale = target == 3 ? 1000.0f : 1.0f;
        for (auto [significance, extreme] : {std::pair{false, 0.0f}, {true, 0.0f}, {false, 1.0f}}) {
            in.twoSetShowSignificance = significance;
            in.extremeFraction = extreme;
            const GlmContrastMap m = computeGlmContrastMap(in, nullptr);
            EXPECT_EQ(m.type, 3);
            EXPECT_EQ(m.name, QLatin1String("<GLM-RC>"));
            for (float v : m.values) {
                const int bin = int(std::floor(v / scale));
                EXPECT_TRUE(bin >= 0 && bin <= 19) << v;
                if (significance) {
                    EXPECT_TRUE(bin == 0 || bin == 9 || bin == 19) << v;
                }
                if (extreme == 1.0f) {
                    EXPECT_TRUE(bin == 0 || bin == 19) << v;
                }
            }
        }
    }
}


// Correlation of every voxel with the reference (time points of -1 left out)
// against scipy, with 3 lags by numpy.roll; the FMR twin stores the folded
// values; too short a reference and too many lags are refused.
TEST_F(GlmCompute, CorrelationMapsMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    feedback.defaultSaveChoice = SaveChoice::Discard;   // each correlation map replaces the one before
    std::vector<float> ref(kT);
    for (int t = 0; t < kT; ++t)
        ref[size_t(t)] = (t / 10) % 4 == 1 ? 1.0f : 0.0f;
    // Takes two volumes out of the correlation, which leaves 118. One lies in a rest block and the
    // other at the start of a block, so samples and reference must be dropped in pairs.
    ref[3] = ref[50] = -1.0f;
    doc.designNrOfPredictors = 1;
    doc.designPredictorValues = ref;
    writeRaw("y.raw", doc.VTCData.data(), qint64(doc.VTCData.size()) * 2);
    writeRaw("r.raw", ref.data(), qint64(ref.size()) * 4);
    const auto want = referenceLines(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
d = sys.argv[1]; T = int(sys.argv[2])
y = np.fromfile(d + '/y.raw', '<i2').astype(np.float64).reshape(-1, T)
r = np.fromfile(d + '/r.raw', '<f4').astype(np.float64); use = r != -1; r = r[use]; K = len(r)
out = np.zeros((5, y.shape[0]))
for e in range(y.shape[0]):
    v = y[e][use]
    if not (v[K // 2] + v[K - 1]) * 0.5 > 100:
        continue
    out[4, e] = 1
    if np.ptp(v) == 0:
        continue
    out[0, e] = st.pearsonr(v, r)[0]
    out[1:4, e] = [st.pearsonr(v, np.roll(r, lag))[0] for lag in range(3)]
for row in out:
    print(' '.join(repr(float(x)) for x in row))
)"),
                                     {dir.path(), QString::number(kT)});
    // Best lag and r of the three lags (r 0 at lag 0 when none is positive);
    // near ties may take either lag.
    const auto expectLagged = [&](float value, int e, bool fold, int scale = 1) {
        // Starts at 0, so negative correlations at all three lags give 0 at lag 0. The same
        // happens at the constant voxel, for which the script leaves the correlations at 0 while
        // marking it as above the threshold.
        double best = 0.0;
        for (int lag = 0; lag < 3; ++lag)
            best = std::max(best, want[size_t(1 + lag)][size_t(e)]);
        const LagValue got = decodeLagValue(value, scale, fold);
        if (want[4][size_t(e)] == 0) {
            EXPECT_EQ(value, 0.0f) << e;
            return;
        }
        if (best <= 0) {   // lag 0, r 0; on slice maps 0 + (1 - 0)
            EXPECT_EQ(value, fold ? 1.0f : 0.0f) << e;
            return;
        }
        const double tol = scale > 1 ? 2e-4 : 2e-5;   // lag x 1000 + r keeps r to a float ulp of 1.2e-4
        EXPECT_NEAR(got.r, best, tol) << e;
        // Checks that the lag that was chosen really has the best correlation. Two lags that are
        // equal within the tolerance are both accepted, so the test does not depend on which is
        // met first.
        EXPECT_NEAR(want[size_t(1 + got.lag)][size_t(e)], best, tol) << e;
    };
    ASSERT_EQ(want.size(), 5u);
    doc.computeLinearCorrelation(2, nullptr);
    // 118 volumes in use minus 2 give 116. Counting the two excluded volumes would give 118.
    EXPECT_EQ(doc.currentDF1, kT - 2 - 2);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    EXPECT_EQ(doc.CMPs[0].cmpMapName, QStringLiteral("<CORRELATION>"));
    EXPECT_EQ(doc.CMPs[0].cmpMapType, 2);
    for (int e = 0; e < kN; ++e)
        EXPECT_NEAR(doc.CMPs[0].cmpData[size_t(e)], want[0][size_t(e)], 2e-5) << e;
    doc.CrossCorrelation = true;
    doc.currentNrOfLags = 3;
    doc.computeLinearCorrelation(2, nullptr);
    EXPECT_EQ(doc.CMPs[0].cmpMapName, QStringLiteral("<CROSS-CORRELATION>"));
    EXPECT_EQ(doc.CMPs[0].cmpNrOfLags, 3);
    for (int e = 0; e < kN; ++e)
        expectLagged(doc.CMPs[0].cmpData[size_t(e)], e, false);

    // A mesh holding the same time courses: lag x 1000 + r.
    const std::vector<std::uint16_t> data = vtcValues();
    std::vector<float> smp;
    GLMSurfaceAccess surface;
    surface.vertexCount = [](SurfaceMesh*) { return kN; };
    surface.mtcTimePoints = [](SurfaceMesh*) { return kT; };
    // A mesh run takes the number of lags from the surface side, not from the document, so the
    // fake has to answer the same 3 that the reference was computed for.
    surface.surfaceNrOfLags = [](CerebrixZnDoc&) { return 3; };
    surface.mtcTimeCourses = [&](SurfaceMesh*, int first, int count, float* out, QString&) {
        for (size_t i = 0; i < size_t(count) * kT; ++i)
            out[i] = float(std::int16_t(data[size_t(first) * kT + i]));
        return true;
    };
    surface.createSMPFromData = [&](SurfaceMesh*, const std::vector<float>& v, int type, const QString& name, float df1,
                                    float, int lags, bool, int) {
        smp = v;
        EXPECT_EQ(type, 3);
        EXPECT_EQ(name, QStringLiteral("<CROSS-CORRELATION>"));
        EXPECT_EQ(df1, float(kT - 4));
        EXPECT_EQ(lags, 3);
        return 0;
    };
    setGLMSurfaceAccess(surface);
    doc.computeLinearCorrelation(3, reinterpret_cast<SurfaceMesh*>(&doc));
    resetGLMSurfaceAccess();
    ASSERT_EQ(smp.size(), size_t(kN));
    for (int e = 0; e < kN; ++e)
        expectLagged(smp[size_t(e)], e, false, kSurfaceLagScale);

    // The FMR twin: lag + (1 - r), and without lags 1 - r (r >= 0) or -1 - r.
    CerebrixZnDoc fmr;
    ASSERT_TRUE(openFunctionalProject(fmr, writeFmrTwin(path("fmr"))));
    fmr.designNrOfTimePoints = kT;
    fmr.designNrOfPredictors = 1;
    fmr.designPredictorValues = ref;
    // Keeps the overlay from choosing a threshold by false discovery rate. The test compares the
    // stored values.
    fmr.fdrEnabled = false;
    for (bool lags : {false, true}) {
        fmr.CrossCorrelation = lags;
        fmr.currentNrOfLags = 3;
        fmr.computeLinearCorrelation(1, nullptr);
        ASSERT_EQ(fmr.nrOfSliceMaps, kNz);
        for (int e = 0; e < kN; ++e) {
            // Voxel e lies in slice e / 35 at pixel e % 35.
            const float v = fmr.sliceMaps[size_t(e / (kNx * kNy))][size_t(e % (kNx * kNy))];
            if (lags)
                expectLagged(v, e, true);
            else
                EXPECT_NEAR(v, want[4][size_t(e)] == 0 ? 0.0f : foldSliceR(float(want[0][size_t(e)])), 2e-5) << e;
        }
    }

    struct Case {
        const char* what;
        int lags;
        // A short list is filled up with -1, the mark for volumes left out. The first case
        // therefore keeps two usable points, one short of the minimum, and the second keeps the
        // full reference but asks for 200 lags of 118 points.
        std::vector<float> reference;
        const char* message;
    } cases[] = {
        {"two points", 0, {1, 0, -1, -1}, "at least 3 time points"},
        {"lags past the points", 200, ref, "lags are more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.clear();
        std::vector<float> r = c.reference;
        r.resize(size_t(kT), -1.0f);
        doc.designPredictorValues = r;
        doc.CrossCorrelation = c.lags > 0;
        doc.currentNrOfLags = c.lags;
        doc.computeLinearCorrelation(2, nullptr);
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.message)));
    }
}

// With no p under the FDR line nothing survives: the threshold lies above
// every value (not at the smallest p), and the count of p values is kept.
TEST(GlmKernels, FdrWithoutSurvivorsThresholdsAboveTheLargestValue)
{
    struct Case {
        const char* what;
        std::vector<float> values;
        int type;
        bool fold;
    } cases[] = {
        {"t", {0.1f, -0.3f, 0.0f, 0.2f}, 1, false},
        {"lagged r", {2.05f, 1.02f}, 3, false},
        {"folded slice r", {0.97f, -0.96f}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float threshold = 0.0f;
        int V = 0;
        EXPECT_FALSE(glmFdrThreshold(c.values.data(), std::int64_t(c.values.size()), c.type, 100, 0, 0.05f, true, c.fold,
                                     threshold, V));
        // Zeros are not counted, so the first case has 3 tests from 4 values. The count has to
        // come back although nothing survived, since a caller shows it either way.
        EXPECT_EQ(V, int(std::count_if(c.values.begin(), c.values.end(), [](float v) { return v != 0.0f; })));
        float largest = 0.0f;
        for (float v : c.values) {
            // Recovers the statistic from its coding. A lagged value of 2.05 is lag 2 with r 0.05,
            // and a folded 0.97 is r 0.03, so the largest folded number is not the strongest
            // correlation.
            float stat = c.type == 1 ? v : (c.type == 3 ? v - std::trunc(v) : v);
            if (c.fold)
                stat = unfoldSliceR(stat);
            largest = std::max(largest, std::fabs(stat));
        }
        EXPECT_GT(threshold, largest);
    }
}

// Percent signal change of two studies: a study's predictor is divided by
// its study's constant, a predictor shared by both by their mean; the study
// terms are averaged over the studies.
TEST(GlmKernels, PercentSignalChangeTakesStudiesFromTheDesign)
{
    // The first four volumes are study 1 and the last four study 2. Columns 3 and 4 are the
    // studies' constants, 200 and 300 in the betas, and which study a predictor belongs to must be
    // found from where its column is not zero.
    constexpr int T = 8, P = 5;
    GlmContrastInput in;
    in.P = P, in.T = T, in.N = 1, in.S = 2;
    in.psc = true;
    in.X.assign(size_t(T) * P, 0.0f);
    for (int t = 0; t < T; ++t) {
        const int study = t < T / 2 ? 0 : 1;
        in.X[size_t(t) * P + 0] = study == 0 && t % 2 ? 1.0f : 0.0f;   // study 1's condition
        in.X[size_t(t) * P + 1] = study == 1 && t % 2 ? 1.0f : 0.0f;   // study 2's condition
        in.X[size_t(t) * P + 2] = float(t % 3);                        // shared by both studies
        in.X[size_t(t) * P + 3 + study] = 1.0f;
    }
    // Left at zero because percent signal change needs no variance. The two values set in the maps
    // below make the voxel count as fitted.
    in.xtxInverse.assign(size_t(P) * P, 0.0f);
    const float b[P] = {4.0f, 9.0f, 2.0f, 200.0f, 300.0f};
    std::vector<float> maps(size_t(2 * P + 3), 0.0f);
    maps[0] = 0.5f;
    maps[1] = 10.0f;
    std::copy(b, b + P, maps.begin() + 2);
    in.maps = maps.data();
    in.contrast = {1, 1, 1, 0, 0};
    const GlmContrastMap m = computeGlmContrastMap(in, nullptr);
    EXPECT_EQ(m.type, 11);
    EXPECT_EQ(m.name, QLatin1String("<GLM-%>"));
    // The shared predictor gives 2 / 250 = 0.008. The studies' own give 4 / 200 = 0.02 and 9 / 300
    // = 0.03, whose mean is 0.025. Together that is 0.033, or 3.3 percent.
    EXPECT_NEAR(m.values[0], 100.0 * (2.0 / 250.0 + (4.0 / 200.0 + 9.0 / 300.0) / 2.0), 1e-4);
}

TEST(GlmKernels, Ar1LevelsMatchPseudoInversesOfTheQuasiDifferencedDesign)
{
    SKIP_WITHOUT_PYTHON("numpy");
    std::vector<float> X(size_t(kT) * 4, 1.0f);
    const std::vector<float> d = designValues();
    for (int t = 0; t < kT; ++t)
        for (int j = 0; j < 3; ++j)
            X[size_t(t) * 4 + j] = d[size_t(j) * kT + t];
    const float contrast[4] = {1, -1, 0, 0};
    const Ar1Tables tables = createAR1CorrectedMatrices(X.data(), kT, 4, contrast, true, true, true, true);
    // Column sets by the sign of the contrast 1, -1, 0, 0: those with 0, those with 0 or less, and
    // those with 0 or more. These are the reduced models needed when a positive or a negative set
    // of predictors is tested alone.
    EXPECT_EQ(tables.zeroColumns, (std::vector<int>{2, 3}));
    EXPECT_EQ(tables.nonPositiveColumns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tables.nonNegativeColumns, (std::vector<int>{0, 2, 3}));
    ASSERT_EQ(int(tables.full.size()), kAr1Levels);
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("X.raw"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(X.data()), qint64(X.size()) * 4);
    }
    const auto ref = referenceLines(QStringLiteral(R"(
import sys, numpy as np
X = np.fromfile(sys.argv[1] + '/X.raw', '<f4').reshape(-1, 4)
for k in range(19):
    rho = np.float32((k + 1) / 20.0)
    Xs = (X[1:] - rho * X[:-1]).astype(np.float64)
    for cols in ([0, 1, 2, 3], [2, 3], [1, 2, 3], [0, 2, 3]):
        A = Xs[:, cols]
        print(' '.join(repr(float(v)) for v in np.linalg.pinv(A.T @ A, rcond=1e-6).ravel()))
    print(' '.join(repr(float(v)) for v in Xs.mean(axis=0)))
)"),
                                    {dir.path()});
    ASSERT_EQ(ref.size(), size_t(kAr1Levels) * 5);
    // The script prints five lines per level: the inverses of the full design and of the three
    // sets, then the column means. Level k stands for the coefficient (k + 1) / 20, so the 19
    // levels run from 0.05 to 0.95.
    for (int k = 0; k < kAr1Levels; ++k) {
        const std::vector<double>* ours[4] = {&tables.full[size_t(k)], &tables.zeroSet[size_t(k)],
                                              &tables.nonPositiveSet[size_t(k)], &tables.nonNegativeSet[size_t(k)]};
        for (int s = 0; s < 4; ++s) {
            const std::vector<double>& want = ref[size_t(k) * 5 + size_t(s)];
            ASSERT_EQ(ours[s]->size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR((*ours[s])[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << k << " " << s;
        }
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(tables.columnMeans[size_t(k)][size_t(j)], ref[size_t(k) * 5 + 4][size_t(j)], 1e-6);
    }
    // Levels: below 0.075 (negative too) level 0, 0.5 level 9, 0.975 and above the last.
    for (auto [r, level] : {std::pair{-0.4f, 0}, {0.07f, 0}, {0.5f, 9}, {0.974f, 18}, {0.99f, 18}, {NAN, 0}})
        EXPECT_EQ(ar1Level(r), level) << r;
}

TEST(GlmKernels, NormalisationsMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Values near 800 with an SD of 15, and raw values near 10,000 with an SD of 3, whose float squares
    // (rounded by up to 4 each) took a few percent off the SD; the float mean costs the last digits of z.
    struct Level {
        float level, spread;
        double zTolerance;
    } levels[] = {{800.0f, 3.0f, 1e-4}, {10000.0f, 0.6f, 5e-4}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        std::vector<float> tc(kT);
        Noise noise;
        for (float& v : tc)
            v = l.level + noise.next() * l.spread;
        std::vector<float> z = tc;
        EXPECT_TRUE(zTransformTimeCourse(z.data(), kT));
        QString values;
        // Nine digits carry a float through text without loss, so scipy starts from the same
        // samples.
        for (float v : tc)
            values += QString::number(double(v), 'g', 9) + QLatin1Char(',');
        values.chop(1);
        const auto ref = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
v = np.array([float(x) for x in sys.argv[1].split(',')], dtype=np.float32).astype(np.float64)
print(' '.join(repr(float(x)) for x in st.zscore(v, ddof=0)))
print(' '.join(repr(float(x)) for x in (v / v.mean() - 1) * 100 + 100))
)"),
                                          {values});
        ASSERT_EQ(ref.size(), size_t(2 * kT));
        // The transform works in place, so each normalisation gets its own copy of the raw course.
        std::vector<float> psc = tc;
        pscTransformTimeCourse(psc.data(), kT);
        for (int t = 0; t < kT; ++t) {
            EXPECT_NEAR(z[size_t(t)], ref[size_t(t)], l.zTolerance);
            EXPECT_NEAR(psc[size_t(t)], ref[size_t(kT + t)], 1e-3);
        }
    }
    // The edge cases of the operations.
    struct Case {
        // A course with mean 100 is its own percent course, as 50 / 100 * 100 = 50. One with mean
        // 0 has nothing to be divided by and is returned as it came.
        std::vector<float> in, out;
    } cases[] = {{{50, 100, 150}, {50, 100, 150}}, {{-1, 1}, {-1, 1}}};
    for (Case& c : cases) {
        pscTransformTimeCourse(c.in.data(), int(c.in.size()));
        EXPECT_EQ(c.in, c.out);
    }
    std::vector<float> flat{5, 5, 5};
    // Without spread there is no z value. The function says so with false and sets the course to
    // 0, so that the caller is not left with infinities.
    EXPECT_FALSE(zTransformTimeCourse(flat.data(), 3));
    EXPECT_EQ(flat, (std::vector<float>{0, 0, 0}));
    std::vector<float> three{1, 2, 3};
    zTransformTimeCourse(three.data(), 3);
    // The mean is 2 and the SD sqrt(2 / 3) = 0.8165, dividing by n and not n - 1, so the ends
    // become -1 / 0.8165 = -1.2247 and its opposite.
    EXPECT_NEAR(three[0], -1.2247f, 1e-4);
    EXPECT_NEAR(three[2], 1.2247f, 1e-4);
    // Baseline only: 10 zero rows are enough, 9 are not.
    for (int zeros : {9, 10}) {
        std::vector<float> design(20, 1.0f), v(20);
        // The course is the volume number, so baseline statistics are easy to check: for volumes 0
        // to 9 the mean is 4.5 and the variance (100 - 1) / 12 = 8.25.
        for (int t = 0; t < 20; ++t)
            v[size_t(t)] = float(t);
        for (int t = 0; t < zeros; ++t)
            design[size_t(t)] = 0.0f;
        const std::vector<float> before = v;
        const int r = zTransformTimeCourseBaselineOnly(v.data(), 20, design.data(), 1, 0.0f);
        if (zeros == 9) {
            // With too few baseline volumes the function returns -1 and must leave the course
            // untouched, so a caller can go on with the raw values.
            EXPECT_EQ(r, -1);
            EXPECT_EQ(v, before);
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_NEAR(v[0], -4.5f / std::sqrt(8.25f), 1e-5);   // mean 4.5, sd sqrt(8.25) of 0..9
        }
    }
}

TEST(GlmKernels, CorrelationsMatchScipyWithLagsByRoll)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    constexpr int K = 40;
    std::vector<float> ref(K), d(K), shifted(K);
    Noise noise;
    for (int k = 0; k < K; ++k)
        ref[size_t(k)] = (k / 5) % 2 ? 1.0f : 0.0f;
    // The data repeat the reference two volumes later, wrapping round at the end in the way the
    // lag search and numpy.roll do. The noise is small beside the step of 10, so lag 2 has to win
    // clearly.
    for (int k = 0; k < K; ++k)
        d[size_t(k)] = 100.0f + 10.0f * ref[size_t((k - 2 + K) % K)] + noise.next() * 0.5f;
    QString a, b;
    for (int k = 0; k < K; ++k) {
        a += QString::number(double(ref[size_t(k)])) + ',';
        b += QString::number(double(d[size_t(k)]), 'g', 9) + ',';
    }
    a.chop(1);
    b.chop(1);
    const auto want = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
r = np.array([float(x) for x in sys.argv[1].split(',')]); d = np.array([float(x) for x in sys.argv[2].split(',')])
print(st.pearsonr(d, r)[0], st.spearmanr(d, r)[0])
print(' '.join(repr(float(st.pearsonr(d, np.roll(r, lag))[0])) for lag in range(4)))
)"),
                                       {a, b});
    ASSERT_EQ(want.size(), 6u);
    EXPECT_NEAR(correlateWithReference(d.data(), ref.data(), K, 0, false, shifted.data()).r, want[0], 1e-5);
    EXPECT_NEAR(correlateWithReference(d.data(), ref.data(), K, 0, true, shifted.data()).r, want[1], 1e-5);
    const LagCorrelation best = correlateWithReference(d.data(), ref.data(), K, 4, false, shifted.data());
    // The first two numbers are the plain and the rank correlation, and the four lags follow. The
    // best of these is found on scipy's side as well, so the test does not rest on the expected
    // lag of 2 alone.
    const int bestLag = int(std::max_element(want.begin() + 2, want.end()) - (want.begin() + 2));
    EXPECT_EQ(best.lag, bestLag);
    EXPECT_EQ(best.lag, 2);
    EXPECT_NEAR(best.r, want[size_t(2 + bestLag)], 1e-5);
    // Encodings of r 0.62 at lag 2 on the three targets.
    EXPECT_FLOAT_EQ(encodeLagValue(2, 0.62f, kSurfaceLagScale, false), 2000.62f);
    EXPECT_FLOAT_EQ(encodeLagValue(2, 0.62f, 1, false), 2.62f);
    EXPECT_FLOAT_EQ(encodeLagValue(2, 0.62f, 1, true), 2.38f);
}

}  // namespace
