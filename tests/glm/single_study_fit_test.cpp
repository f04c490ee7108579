// The single-study fit over plain records, without a document, as the
// random-effects GLM fits each of its studies: the study's design read from
// its SDM or RTC, the VTC read block by block from its file, the maps
// against numpy.linalg.lstsq on the studies of an independent Python writer;
// the design readers' refusals.

#include "foundation/recording_feedback.h"
#include "glm/document_glm_run.h"
#include "glm/single_study_fit.h"
#include "preprocessing/worker_pool.h"
#include "spatial/vtc_file.h"
#include "spatial/vtc_samples.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

QString dataFile(const char* name)
{
    return testDataPath(QString()) + QLatin1String(name);
}

QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The reference reads the files with the multi-study reference's readers and
// prints P, the first confound and then, per map (R, total sum of squares,
// the P estimates, the P values of X'y, the mean), its value per element (0
// under the intensity threshold).
const char* kReference = R"PY(
import sys
import numpy as np
src = open(sys.argv[1]).read()
exec(src[:src.index("mode, folder = sys.argv")])
data, lo, hi, res = read_vtc(sys.argv[2])
names, X, k = read_design(sys.argv[3])
zmode, thr = int(sys.argv[4]), float(sys.argv[5])
keep = [p for p in range(X.shape[1]) if p == X.shape[1] - 1 or np.any(X[:, p] != 0)]
k -= sum(1 for p in range(k) if p not in keep)
X = X[:, keep]
T, P = X.shape
Y = data.reshape(-1, T)
maps = np.zeros((2 * P + 3, len(Y)))
for e, y in enumerate(Y):
    if not (y[T // 2] + y[T - 1]) * 0.5 > thr:
        continue
    if zmode:
        y = zpart(y)
    b, xy, sst, r, mean, _ = fit(X, y)
    maps[:, e] = np.concatenate([[r, sst], b, xy, [mean]])
print(P, k)
for row in maps:
    print(" ".join(repr(float(x)) for x in row))
)PY";

class SingleStudyFit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(fileText(dataFile("multi_study_writer.py")), out, {dir.path()})) << out.toStdString();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
    RecordingFeedback feedback;
};

TEST_F(SingleStudyFit, StudiesFitWithoutADocumentLikeNumpy)
{
    struct Case
    {
        const char* vtc;
        const char* design;
        bool zTransform;
        int underThreshold; // voxels the writer put under the intensity threshold
    } cases[] = {
        {"S1_a.vtc", "S1_a.sdm", false, 0},
        {"S1_b.vtc", "S1_b.rtc", true, 1},          // an RTC: the constant appended
        {"S2_a.vtc", "S2_a_zero.sdm", false, 1},    // the zero column dropped; a negative sample
        {"S3_a.vtc", "S3_a_noconst.sdm", false, 0}, // no constant in the file
    };
    WorkerPool pool(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        VtcFileRecord vtc;
        QString why;
        ASSERT_TRUE(readVtcFile(path(c.vtc), false, false, vtc, why)) << why.toStdString();
        const int T = vtc.NrOfVolumes;
        const std::int64_t N = std::int64_t(vtc.dimY()) * vtc.dimZ() * vtc.dimX();

        SingleStudyDesign design;
        QString rtcFile;
        ASSERT_TRUE(glmrun::readStudyDesign(path(c.design), T, design, rtcFile));
        EXPECT_TRUE(rtcFile.isEmpty()); // version 2 RTCs are not reference time courses
        SingleStudyFitDesign fit;
        ASSERT_TRUE(prepareSingleStudyFit(design, false, false, fit));
        EXPECT_EQ(fit.names, (QStringList{"A", "B", "Constant"}));
        EXPECT_EQ(fit.T, T);
        EXPECT_EQ(fit.firstConfound, 2);

        GlmFitOptions options;
        options.intensityThreshold = 100.0f;
        options.zTransform = c.zTransform;
        GlmRunMaps run;
        ASSERT_TRUE(allocateGlmRunMaps(run, glmMapCount(fit.P, false), N, false, false));
        VtcSamples samples;
        ASSERT_TRUE(samples.openFile(path(c.vtc), vtc.HeaderSize, why)) << why.toStdString();
        // Blocks of 7 elements, the last one shorter.
        const SingleStudyReader reader = [&](const SingleStudyBlockFit& fitBlock) {
            for (std::int64_t first = 0; first < N; first += 7) {
                const int count = int(std::min<std::int64_t>(7, N - first));
                const char* rows = samples.rows(first, count, T, why);
                if (!rows)
                    return false;
                fitBlock(
                    first, count,
                    [&](int i, float* y) {
                        for (int t = 0; t < T; ++t) {
                            std::int16_t v;
                            std::memcpy(&v, rows + (std::int64_t(i) * T + t) * 2, 2);
                            y[t] = float(qFromLittleEndian(v));
                        }
                        return true;
                    },
                    nullptr);
            }
            return true;
        };
        ASSERT_TRUE(fitSingleStudyBlocks(fit, options, reader, run, pool)) << why.toStdString();

        const std::vector<std::vector<double>> ref = referenceLines(
            QString::fromLatin1(kReference), {dataFile("multi_study_reference.py"), path(c.vtc), path(c.design),
                                              QString::number(c.zTransform ? 1 : 0), QStringLiteral("100")});
        ASSERT_EQ(ref.size(), size_t(1 + 2 * fit.P + 3));
        ASSERT_EQ(ref[0], (std::vector<double>{double(fit.P), double(fit.firstConfound)}));
        ASSERT_EQ(run.maps.size(), size_t(2 * fit.P + 3) * size_t(N));
        int passed = 0;
        for (std::int64_t e = 0; e < N; ++e)
            passed += run.passed[size_t(e)];
        EXPECT_EQ(passed, std::count_if(ref[1].begin(), ref[1].end(), [](double r) { return r != 0.0; }));
        EXPECT_EQ(passed, N - c.underThreshold);
        for (int k = 0; k < 2 * fit.P + 3; ++k) {
            const std::vector<double>& r = ref[size_t(1 + k)];
            ASSERT_EQ(r.size(), size_t(N));
            double largest = 1.0;
            for (double v : r) {
                ASSERT_TRUE(std::isfinite(v));
                largest = std::max(largest, std::fabs(v));
            }
            for (std::int64_t e = 0; e < N; ++e)
                ASSERT_NEAR(run.maps[size_t(k * N + e)], r[size_t(e)], 1e-4 * largest)
                    << "map " << k << " element " << e;
        }
    }
}

TEST_F(SingleStudyFit, DesignReadersRefuseWithTheirMessages)
{
    struct Case
    {
        const char* design;
        int timePoints;
        const char* message;
    } cases[] = {
        {"S1_a.sdm", 99,
         "ERROR - Number of time points in design matrix file (100) does not match with expected "
         "number (99)!"},
        {"S1_b.rtc", 100, "ERROR: Different number of time course values expected!"},
        {"missing.rtc", 100, "ERROR: Can not open file !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.design);
        feedback.clear();
        SingleStudyDesign design;
        design.nrOfPredictors = 7;
        QString rtcFile;
        EXPECT_FALSE(glmrun::readStudyDesign(path(c.design), c.timePoints, design, rtcFile));
        EXPECT_TRUE(feedback.hasMessageContaining(QLatin1String(c.message)))
            << feedback.lastMessageText().toStdString();
        EXPECT_EQ(design.nrOfPredictors, 7); // left as it was
        EXPECT_TRUE(rtcFile.isEmpty());
    }
}

} // namespace
