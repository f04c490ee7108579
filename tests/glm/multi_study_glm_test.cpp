// The multi-study GLMs on a small study list written by an independent
// Python writer (five VTCs of four subjects, boxes one voxel apart, 100 and
// 120 volumes, a negative sample, a voxel under the threshold in one study):
// the stacked design against a numpy block build, the fixed-effects fit
// against numpy.linalg.lstsq on the stacked, per-study normalised courses,
// the random-effects estimates and their t maps against numpy and
// scipy.stats, the refusals, maps for all contrasts and the mesh projection.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/design_files.h"
#include "glm/glm_fit.h"
#include "maps/map_type.h"
#include "glm/glm_rfx_maps.h"
#include "glm/glm_surface.h"
#include "glm/multi_study_design.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/ssm_file.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The name is joined on without a separator, so the directory returned by testDataPath has to end
// in one.
QString dataFile(const char* name) { return testDataPath(QString()) + QLatin1String(name); }

// A file that can not be opened gives an empty string and no failure here, so a missing script has
// to show up in the checks made on what Python returns.
QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The box runs from 60 to 231 in steps of 3, hence (231 - 60) / 3 = 57 columns and 57 * 2 * 2 =
// 228 values per map. Map k of a fitted GLM starts at k * kCommonN in glmBetaMaps.
constexpr int kCommonN = 57 * 2 * 2;   // the common box: x 60-231, 2 x 2 in y and z

// Each test gets its own directory of freshly written studies and its own document. A test names
// the studies with list(), sets the options on the document, runs a fit and hands the same studies
// and options to a Python script through reference(); expectMaps() then compares whole maps.
// Settings changed by one test therefore do not reach the next, except for the process-wide ones
// that TearDown puts back.
class MultiStudyGlm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When Python or a package is absent the set-up ends here, before the directory or the
        // document has been touched; TearDown still runs after that.
        SKIP_WITHOUT_PYTHON("numpy", "scipy");
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(fileText(dataFile("multi_study_writer.py")), out, {dir.path()})) << out.toStdString();
        // The working directory belongs to the whole process. It is kept before the switch because
        // the temporary directory is deleted with the fixture and later tests must not be left
        // standing in it.
        oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;   // the anatomical grid the VTCs lie in
        doc.glmIntensityThreshold = 100;
        doc.mdmZTransformation = 0;
        // This is a global and not a setting of the document, so it outlives the test. Three
        // workers make the fits run in parallel; TearDown sets the value back to 1.
        NrOfWorkerThreads = 3;
    }
    void TearDown() override
    {
        // The string is still empty if SetUp stopped before saving the directory; there is nothing
        // to restore then.
        if (!oldCurrent.isEmpty())
            QDir::setCurrent(oldCurrent);
        NrOfWorkerThreads = 1;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // "S1_a.vtc:S1_a.sdm" pairs.
    void list(const QStringList& pairs)
    {
        // Clearing first makes each call replace the former list, which lets the tests call list()
        // once per case of a loop.
        doc.clearStudiesGLM();
        // The pair is split before the directory is put in front, so a colon in the temporary path
        // does no harm. The file names themselves must not contain one.
        for (const QString& p : pairs)
            doc.addStudyAndDesignMatrix(path(p.section(':', 0, 0)), path(p.section(':', 1, 1)));
        // The bare pairs are kept for reference(), which passes the directory as an argument of
        // its own.
        studies = pairs;
    }
    // Runs the reference script on the studies last given to list() and returns its output as rows
    // of numbers. The z mode and the intensity threshold are read from the document at the time of
    // the call, so they must still be those of the fit; percent signal change is not read from it
    // and has to be passed as psc.
    std::vector<std::vector<double>> reference(const QString& mode, const QString& option, int psc = 0)
    {
        QStringList args{mode, dir.path(), QString::number(doc.mdmZTransformation), QString::number(psc),
                         QString::number(doc.glmIntensityThreshold), option};
        args += studies;
        return referenceLines(fileText(dataFile("multi_study_reference.py")), args);
    }
    // Every map within 1e-5 of its largest magnitude (at least 1).
    static void expectMaps(const MapValues& maps, const std::vector<std::vector<double>>& ref, size_t firstRef,
                           size_t M, double relative = 1e-5)
    {
        // A failed ASSERT leaves this helper but not the test that called it. The size check comes
        // first because the loops below index the maps without any further test.
        ASSERT_EQ(maps.size(), M * kCommonN);
        for (size_t k = 0; k < M; ++k) {
            const std::vector<double>& r = ref[firstRef + k];
            ASSERT_EQ(r.size(), size_t(kCommonN));
            // Starting at 1 keeps the tolerance from shrinking to nothing for a map of tiny
            // values. With a largest magnitude of 250 and the default 1e-5, differences up to
            // 0.0025 pass; a map that stays within 1 is held to 1e-5.
            double largest = 1.0;
            for (double v : r)
                largest = std::max(largest, std::fabs(v));
            for (int e = 0; e < kCommonN; ++e)
                ASSERT_NEAR(maps[k * kCommonN + size_t(e)], r[size_t(e)], relative * largest)
                    << "map " << k << " element " << e;
        }
    }
    // Members are destroyed in reverse order, so the document goes first, then the feedback
    // recorder and last the directory with the files. Keep the document behind the other two.
    QTemporaryDir dir;
    QString oldCurrent;
    QStringList studies;
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
};

TEST_F(MultiStudyGlm, StackedDesignMatchesANumpyBlockBuild)
{
    // A copy without "_" in its name for the per-subject fallback.
    ASSERT_TRUE(QFile::copy(path("S1_a.vtc"), path("S1a.vtc")));
    // separate is the mode asked for and separateAfter the one the document holds after the build.
    // They differ in the case whose file S1a.vtc yields no subject: mode 2 is requested, and mode
    // 1 with study names results.
    struct Case {
        const char* what;
        QStringList pairs;
        int separate;
        int separateAfter;
        QStringList names;
        bool mismatch;
    } cases[] = {
        {"shared, 100 + 120 volumes", {"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm"}, 0, 0,
         {"A", "B", "Study 1: Constant", "Study 2: Constant"}, false},
        {"per study", {"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm"}, 1, 1,
         {"Study 1: A", "Study 1: B", "Study 2: A", "Study 2: B", "Study 1: Constant", "Study 2: Constant"}, false},
        {"per subject", {"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm", "S1_b.vtc:S1_b.sdm"}, 2, 2,
         {"Subject S1: A", "Subject S1: B", "Subject S2: A", "Subject S2: B", "Study 1: Constant",
          "Study 2: Constant", "Study 3: Constant"},
         false},
        {"no underscore", {"S1a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm"}, 2, 1,
         {"Study 1: A", "Study 1: B", "Study 2: A", "Study 2: B", "Study 1: Constant", "Study 2: Constant"}, false},
        {"no constant and an RTC", {"S1_a.vtc:S1_a_noconst.sdm", "S1_b.vtc:S1_b.rtc"}, 0, 0,
         {"A", "B", "Study 1: Constant", "Study 2: Constant"}, false},
        {"names in another order", {"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a_swapped.sdm"}, 0, 0,
         {"A", "B", "Study 1: Constant", "Study 2: Constant"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The warning is checked for absence as well as presence, so messages of the previous case
        // must be gone.
        feedback.clear();
        list(c.pairs);
        doc.mdmSeparatePredictors = c.separate;
        // The 2 stands for volume time courses; the tests further down pass 1 for functional
        // projects and 3 for mesh time courses. The last argument asks for sizes without a matrix
        // when true.
        ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
        EXPECT_EQ(doc.mdmSeparatePredictors, c.separateAfter);
        EXPECT_EQ(doc.msDesignPredictorNames, c.names);
        EXPECT_EQ(feedback.hasMessageContaining(QStringLiteral("WARNING: Predictor names do not match!")), c.mismatch);
        // The script gets the mode the document ended up with, not the one requested, because it
        // has no fallback to follow otherwise. The 0 after the comma leaves serial correlations
        // out.
        const std::vector<std::vector<double>> ref =
            reference(QStringLiteral("fe"), QStringLiteral("%1,0").arg(c.separateAfter));
        ASSERT_FALSE(ref.empty());
        const int T = doc.glmNrOfTimePoints, P = doc.NrOfPredictors;
        // The constants stand at the end, one per study. In the per-subject case that is 2
        // subjects * 2 predictors + 3 constants = 7 columns, with the first confound at 7 - 3 = 4.
        EXPECT_EQ(doc.glmFirstConfoundPredictor, P - c.pairs.size());
        ASSERT_EQ(ref[0].size(), size_t(T) * P);
        // Both sides hold the matrix row by row, time point after time point, with P values in
        // each row. The build copies or places values without arithmetic that could round, so
        // equality is exact.
        for (size_t i = 0; i < ref[0].size(); ++i)
            ASSERT_EQ(double(doc.GLMDesignMatrix[i]), ref[0][i]) << i;
    }
    // Shared predictors, 220 rows: the constants of the two studies split the rows.
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm"});
    doc.mdmSeparatePredictors = 0;
    ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
    ASSERT_EQ(doc.glmNrOfTimePoints, 220);
    // Four columns per row: row 99 is the last volume of the first study and row 100 the first of
    // the second. Column 2 is the constant of study 1, so index 99 * 4 + 2 = 398 holds 1, and
    // index 100 * 4 + 3 = 403 is where the constant of study 2 begins.
    EXPECT_EQ(doc.GLMDesignMatrix[99 * 4 + 2], 1.0f);
    EXPECT_EQ(doc.GLMDesignMatrix[99 * 4 + 3], 0.0f);
    EXPECT_EQ(doc.GLMDesignMatrix[100 * 4 + 2], 0.0f);
    EXPECT_EQ(doc.GLMDesignMatrix[100 * 4 + 3], 1.0f);
    EXPECT_EQ(doc.glmPredictorColorsR, (std::vector<int>{255, 0, 0, 0}));   // the SDM's colours
    // The RTC study's columns are white.
    list({"S1_b.vtc:S1_b.rtc"});
    ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
    EXPECT_EQ(doc.glmPredictorColorsG, (std::vector<int>{255, 255, 255}));
    // Sizes only: the columns of separate study predictors, no matrix.
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm"});
    // The separation mode is still 0, for which a built matrix has 4 columns. The sizes-only call
    // nevertheless counts the predictors per study, 2 * 2 + 2 = 6, and leaves no matrix behind,
    // not even the one built before.
    ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, true));
    EXPECT_EQ(doc.NrOfPredictors, 6);
    EXPECT_EQ(doc.glmNrOfTimePoints, 220);
    EXPECT_TRUE(doc.GLMDesignMatrix.empty());
}

TEST_F(MultiStudyGlm, RefusedDesignsLeaveThePreviousDesign)
{
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm"});
    ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
    // The copy is taken once, ahead of all cases. Since the cases share one document, each refusal
    // must keep the design intact for the next comparison to hold.
    const std::vector<float> before = doc.GLMDesignMatrix;
    struct Case {
        const char* what;
        QStringList pairs;
        QString message;
    } cases[] = {
        {"empty list", {}, "ERROR: The multi-study list holds no studies"},
        {"other predictor count", {"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a_zero.sdm"},
         "ERROR: Different number of predictors in design matrix files!"},
        {"other length", {"S1_a.vtc:S1_b.sdm"},
         "ERROR: Different number of time points between design matrix and data files!"},
        {"missing design", {"S1_a.vtc:S1_a.sdm", "S2_a.vtc:none.sdm"},
         QStringLiteral("ERROR: Unable to open referenced design matrix file > %1 <").arg(path("none.sdm"))},
        {"missing data", {"S9_a.vtc:S1_a.sdm"},
         QStringLiteral("ERROR: Unable to open referenced VTC file > %1 <").arg(path("S9_a.vtc"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.clear();
        list(c.pairs);
        EXPECT_FALSE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
        EXPECT_TRUE(feedback.hasMessageContaining(c.message)) << feedback.lastMessageText().toStdString();
        EXPECT_EQ(doc.GLMDesignMatrix, before);
        // The fit stops too and keeps the list.
        EXPECT_FALSE(doc.computeMultiStudyGLM(false, 2, nullptr));
        // The refused list keeps its length even where a listed file does not exist, so the user
        // can correct the entry; for the empty list the count is 0.
        EXPECT_EQ(doc.nrOfListedStudies, c.pairs.size());
    }
}

// A confound that is A + B in every study: fitted by the column count, the
// ESS F of A and B came from a rank-deficient fit; both fits refuse it by
// name (numpy's rank of the stacked design is one short) and keep the list.
TEST_F(MultiStudyGlm, DependentPredictorsAreRefusedByNameByBothFits)
{
    QStringList pairs;
    for (const char* study : {"S1_a", "S2_a"}) {
        SdmRecord sdm;
        QString why;
        ASSERT_TRUE(readSdmFile(path(QString::fromLatin1(study) + ".sdm"), sdm, why)) << why.toStdString();
        ASSERT_EQ(sdm.nrOfPredictors, 3);   // A, B, the constant
        const int T = sdm.nrOfDataPoints;
        // The values of an SDM record lie column after column: A fills the first T entries and B
        // the next T, so entry T + t is B at time point t.
        std::vector<float> sum(static_cast<size_t>(T));
        for (int t = 0; t < T; ++t)
            sum[size_t(t)] = sdm.values[size_t(t)] + sdm.values[size_t(T + t)];
        // Inserting at 2 * T puts the new column between B and the constant. Values, names,
        // colours and the predictor count describe the same columns, so all of them have to change
        // together before the record is written.
        sdm.values.insert(sdm.values.begin() + 2 * T, sum.begin(), sum.end());
        sdm.names.insert(2, QStringLiteral("AplusB"));
        sdm.colors.insert(sdm.colors.begin() + 2, {128, 128, 128});
        sdm.nrOfPredictors = 4;
        sdm.firstConfoundPredictor = 3;
        const QString name = QString::fromLatin1(study) + "_dependent.sdm";
        ASSERT_TRUE(writeSdmFile(path(name), sdm, why)) << why.toStdString();
        pairs << QString::fromLatin1(study) + ".vtc:" + name;
    }
    list(pairs);
    ASSERT_TRUE(doc.fillMultiStudyDesignMatrix(2, nullptr, false));
    const int P = doc.NrOfPredictors, T = doc.glmNrOfTimePoints;
    QFile x(path("X.raw"));
    ASSERT_TRUE(x.open(QIODevice::WriteOnly));
    // The matrix goes out as raw 4-byte floats, which the script reads back as little-endian and
    // reshapes by the number of rows. The file must be closed before Python starts, or buffered
    // data could be missing.
    x.write(reinterpret_cast<const char*>(doc.GLMDesignMatrix.data()), qint64(doc.GLMDesignMatrix.size()) * 4);
    x.close();
    const auto rank = referenceLines(
        QStringLiteral("import sys, numpy as np\n"
                       "X = np.fromfile(sys.argv[1], '<f4').reshape(int(sys.argv[2]), -1)\n"
                       "print(np.linalg.matrix_rank(X.astype(np.float64)), X.shape[1])"),
        {path("X.raw"), QString::number(T)});
    ASSERT_EQ(rank.size(), 1u);
    ASSERT_EQ(rank[0].size(), 2u);
    // The columns are A, B, two AplusB columns (one per study) and two constants, so P is 6. The
    // two AplusB columns add up to A + B, which takes one from the rank and leaves 5.
    EXPECT_EQ(rank[0][1], P);
    EXPECT_EQ(rank[0][0], P - 1);
    // The stacked design keeps each study's confound apart: together they are A + B. Each study alone
    // is refused as its single-study fit would be.
    for (const bool rfx : {false, true}) {
        SCOPED_TRACE(rfx ? "random effects" : "fixed effects");
        // The random-effects fit looks at each study alone, so its message carries the plain
        // predictor names. In the stacked design the dependence closes only with the second
        // study's column, and that is the one named, followed by the earlier columns it is made
        // of.
        const QString want =
            rfx ? QStringLiteral("ERROR: Predictor \"AplusB\" is a linear combination of \"A\", \"B\".")
                : QStringLiteral("ERROR: Predictor \"Study 2: AplusB\" is a linear combination of \"A\", \"B\", "
                                 "\"Study 1: AplusB\".");
        feedback.clear();
        list(pairs);
        EXPECT_FALSE(rfx ? doc.computeMultiStudyRFXGLM(false, 2, nullptr, 10)
                         : doc.computeMultiStudyGLM(false, 2, nullptr));
        EXPECT_TRUE(feedback.hasMessageContaining(want)) << feedback.lastMessageText().toStdString();
        // The refusal has to name the predictors; a general message about a singular matrix would
        // mean that the dependence was noticed only later, in the fit.
        EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("singular")));
        EXPECT_TRUE(doc.glmBetaMaps.empty());
        EXPECT_EQ(doc.nrOfListedStudies, 2);
    }
}

// A listed text time course is refused by both fits before any design is
// built, naming the file; the list stays.
TEST_F(MultiStudyGlm, TextTimeCoursesAreRefusedByBothFits)
{
    struct Case {
        const char* what;
        bool randomEffects;
    } cases[] = {{"fixed effects", false}, {"random effects", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.clear();
        list({"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm"});
        // The entry is changed in the document after list(), so the pairs kept by the fixture
        // still name the VTC; no reference is computed here. The upper-case extension checks that
        // the file type is recognised in that spelling too.
        doc.StudyNames[1] = path("S2_a.DAT");
        EXPECT_FALSE(c.randomEffects ? doc.computeMultiStudyRFXGLM(false, 2, nullptr)
                                     : doc.computeMultiStudyGLM(false, 2, nullptr));
        EXPECT_TRUE(feedback.hasMessageContaining(
            QStringLiteral("ERROR: The text time course \"%1\" can not be fitted in a multi-study GLM; please list "
                           "VTC or MTC files.")
                .arg(path("S2_a.DAT"))))
            << feedback.lastMessageText().toStdString();
        EXPECT_EQ(doc.nrOfListedStudies, 2);
        EXPECT_TRUE(doc.glmBetaMaps.empty());
    }
}

TEST_F(MultiStudyGlm, FixedEffectsMatchLeastSquaresOnTheStackedCourses)
{
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm", "S2_a.vtc:S2_a.sdm"});
    struct Case {
        const char* what;
        int z;
        bool psc;
        int separate;
        bool ar1;
    } cases[] = {
        {"raw, shared", 0, false, 0, false},
        {"z, per study", 1, false, 1, false},
        {"baseline z, per subject", 2, false, 2, false},
        {"percent signal change", 0, true, 0, false},
        {"AR(1)", 0, false, 0, true},
    };
    MapValues oneThread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All settings are written for every case, so none is carried over from the case before.
        // Add a new option here as well as in the struct.
        doc.mdmZTransformation = c.z;
        doc.glmPSCTransformation = c.psc;
        doc.mdmSeparatePredictors = c.separate;
        doc.CorrectForSerialCorrelations = c.ar1;
        doc.glmAR1MapBefore = doc.glmAR1MapAfter = c.ar1;
        ASSERT_TRUE(doc.computeMultiStudyGLM(false, 2, nullptr));
        EXPECT_EQ(doc.glmZTransformation, c.z);
        EXPECT_EQ(doc.NrOfStudies, 3);
        EXPECT_EQ(doc.glmType, 1);
        EXPECT_EQ(doc.GLMBox.XStart, 60);
        // Of the 228 elements of the common box 226 remain. An element has to qualify in all
        // listed studies to be counted.
        EXPECT_EQ(doc.GLMBox.XEnd, 231);
        // Two voxels are out: the 150 / 90 one and the negative sample.
        EXPECT_EQ(doc.glmNrOfMaskVoxels, kCommonN - 2);
        // reference() takes the z mode from the document, so it is set once more after the fit to
        // make sure that the script normalises in the mode of this case.
        doc.mdmZTransformation = c.z;
        const std::vector<std::vector<double>> ref =
            reference(QStringLiteral("fe"), QStringLiteral("%1,%2").arg(c.separate).arg(c.ar1 ? 1 : 0), c.psc ? 1 : 0);
        ASSERT_FALSE(ref.empty());
        if (!c.ar1) {
            // Row 0 of the reference is the design and its last row is not compared, which leaves
            // ref.size() - 2 maps from row 1 on. Normalised courses get ten times the tolerance of
            // raw ones.
            expectMaps(doc.glmBetaMaps, ref, 1, ref.size() - 2, c.z || c.psc ? 1e-4 : 1e-5);
        } else {
            // The AR(1) maps are correlation maps whose thresholds some of their values reach.
            ASSERT_EQ(doc.vmpNrOfMaps, 2);
            for (int m = 0; m < 2; ++m) {
                const VolumeMapAR& v = doc.VMPs[size_t(m)];
                EXPECT_EQ(v.vmpMapName, m == 0 ? QStringLiteral("<Pre-AR(1)>") : QStringLiteral("<Post-AR(1)>"));
                EXPECT_EQ(v.vmpMapType, kMapTypeR);
                EXPECT_EQ(v.vmpThreshMin, 0.4f);
                EXPECT_EQ(v.vmpThreshMax, 0.8f);
                const auto [lo, hi] = std::minmax_element(v.vmpData.begin(), v.vmpData.end());
                EXPECT_GE(*lo, -1.0f);
                EXPECT_LE(*hi, 1.0f);
                // Only the map from before the correction has to reach the lower threshold. Once
                // the serial correlation has been taken out, no remaining value needs to be that
                // large.
                if (m == 0) {
                    EXPECT_GT(std::count_if(v.vmpData.begin(), v.vmpData.end(),
                                            [&](float x) { return std::fabs(x) >= v.vmpThreshMin; }),
                              0);
                }
            }
            EXPECT_EQ(doc.currentMapType, kMapTypeR);
            // Elements whose AR(1) estimate lies near a level edge may take the other level.
            const int P = doc.NrOfPredictors, M = 2 * P + 4;
            ASSERT_EQ(doc.glmBetaMaps.size(), size_t(M) * kCommonN);
            for (int e = 0; e < kCommonN; ++e) {
                // Levels are 0.05 apart with edges halfway between them, so the expression is a
                // whole number exactly at an edge. An estimate of 0.1255 gives 3.01, which is 0.01
                // from an edge, and is skipped; 0.14 gives 3.3 and is compared. The limit of 0.02
                // means 0.001 in the estimate itself.
                const double r = ref[size_t(M)][size_t(e)] * 20 + 0.5;
                if (std::fabs(r - std::round(r)) < 0.02)
                    continue;
                for (int k = 0; k < M; ++k)
                    EXPECT_NEAR(doc.glmBetaMaps[size_t(k) * kCommonN + size_t(e)], ref[size_t(k) + 1][size_t(e)],
                                1e-4 * std::max(1.0, std::fabs(ref[size_t(k) + 1][size_t(e)])))
                        << k << " " << e;
            }
        }
        // Of the cases above only the raw one with shared predictors passes this test, so the
        // expected contrast can be written out: 1 for A and B, 0 for the three constants.
        if (c.separate == 0 && !c.ar1 && !c.psc) {
            // The default contrast: the predictors of interest; the same maps on one worker.
            EXPECT_EQ(std::vector<int>(doc.contrastValues.begin(), doc.contrastValues.end()),
                      (std::vector<int>{1, 1, 0, 0, 0}));
            // The next fit overwrites the maps, so this is a copy. The comparison is exact:
            // splitting the elements among workers must not change a single value.
            const MapValues many = doc.glmBetaMaps;
            NrOfWorkerThreads = 1;
            ASSERT_TRUE(doc.computeMultiStudyGLM(false, 2, nullptr));
            NrOfWorkerThreads = 3;
            EXPECT_TRUE(std::equal(many.begin(), many.end(), doc.glmBetaMaps.begin()));
        }
    }
    EXPECT_EQ(doc.nrOfListedStudies, 3);
    // The first study's VTC is linked afterwards.
    EXPECT_EQ(doc.LinkedVTCFile, path("S1_a.vtc"));
}

TEST_F(MultiStudyGlm, ZeroColumnsAbortAndMaskRefusalKeepTheList)
{
    // A column that is zero in every study is dropped: the names shrink, the
    // labels keep the former count, the confound start follows.
    list({"S1_a.vtc:S1_a_zero.sdm", "S2_a.vtc:S2_a_zero.sdm"});
    ASSERT_TRUE(doc.computeMultiStudyGLM(false, 2, nullptr));
    EXPECT_EQ(doc.PredictorNames, (QStringList{"A", "B", "Study 1: Constant", "Study 2: Constant"}));
    EXPECT_EQ(doc.glmPredictorLabels.size(), 5);
    EXPECT_EQ(doc.glmFirstConfoundPredictor, 2);
    EXPECT_EQ(std::vector<int>(doc.contrastValues.begin(), doc.contrastValues.end()), (std::vector<int>{1, 1, 0, 0}));
    // Abort after the first plane: no GLM, the list stays.
    list({"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm"});
    // The recorder cancels through its progress answers once this count is reached; -1 turns that
    // off again, without which the later fit would be cancelled instead of refused for its mask.
    feedback.cancelProgressAfter = 2;
    EXPECT_FALSE(doc.computeMultiStudyGLM(true, 2, nullptr));
    feedback.cancelProgressAfter = -1;
    // The fit just before succeeded in the same document, so the aborted one must also have
    // removed the earlier maps.
    EXPECT_TRUE(doc.glmBetaMaps.empty());
    EXPECT_EQ(doc.nrOfListedStudies, 2);
    EXPECT_EQ(doc.StudyNames.size(), 2);
    // A mask of another box is refused with its message.
    QFile msk(path("m.msk"));
    ASSERT_TRUE(msk.open(QIODevice::WriteOnly));
    // The header is seven 16-bit numbers, 14 bytes. Its x range 57 to 231 at 3 per voxel gives 58
    // columns where the studies share 57; y and z give 2 each. The 58 * 4 mask bytes match the
    // header, so the file is complete and the box is the one thing to refuse.
    QByteArray header(14, '\0');
    const std::int16_t h[7] = {3, 57, 231, 100, 106, 100, 106};
    std::memcpy(header.data(), h, 14);
    msk.write(header + QByteArray(58 * 4, '\1'));
    msk.close();
    // The mask stays switched on in this document, so further fits in this test would be refused
    // as well; keep this part last.
    doc.glmMaskUsed = true;
    doc.glmMaskFile = path("m.msk");
    feedback.clear();
    EXPECT_FALSE(doc.computeMultiStudyGLM(false, 2, nullptr));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("ERROR: Mask dimensions do not fit VTC file")))
        << feedback.lastMessageText().toStdString();
    EXPECT_EQ(doc.nrOfListedStudies, 2);
}

TEST_F(MultiStudyGlm, RandomEffectsMatchPerStudyFitsAndScipy)
{
    // Five studies but four subjects: S1 has two runs, which go into one set of estimates. Results
    // are therefore counted per subject, 4 * 3 = 12 predictors.
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm", "S2_a.vtc:S2_a.sdm", "S3_a.vtc:S3_a.sdm", "S4_a.vtc:S4_a.sdm"});
    for (int z : {0, 1}) {
        SCOPED_TRACE(z);
        doc.mdmZTransformation = z;
        ASSERT_TRUE(doc.computeMultiStudyRFXGLM(false, 2, nullptr)) << feedback.lastMessageText().toStdString();
        EXPECT_TRUE(doc.glmRFX);
        EXPECT_EQ(doc.glmNrOfSubjects, 4);
        EXPECT_EQ(doc.glmNrOfSubjectPredictors, 3);
        EXPECT_EQ(doc.NrOfPredictors, 12);
        // The predictors of interest come first, subject by subject, and the constants of all
        // subjects follow at the end. Contrast weights are given in this order, while the maps are
        // addressed through rfxMapIndex.
        EXPECT_EQ(doc.PredictorNames.mid(0, 3), (QStringList{"Subject S1: A", "Subject S1: B", "Subject S2: A"}));
        EXPECT_EQ(doc.PredictorNames.mid(8), (QStringList{"Subject S1: Constant", "Subject S2: Constant",
                                                          "Subject S3: Constant", "Subject S4: Constant"}));
        EXPECT_EQ(std::vector<int>(doc.contrastValues.begin(), doc.contrastValues.end()),
                  (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}));
        EXPECT_EQ(doc.nrOfListedStudies, 5);
        EXPECT_EQ(doc.StudyNames.size(), 5);
        EXPECT_FALSE(doc.fdrEnabled);   // four subjects
        const std::vector<std::vector<double>> ref = reference(QStringLiteral("rfx"), QStringLiteral("1122"));
        // In this mode the script prints no design: rows 0 to 12 are the 1 + 4 * 3 maps, and the t
        // maps of the three contrasts below start at row 13.
        ASSERT_EQ(ref.size(), size_t(1 + 4 * 3 + 4));
        expectMaps(doc.glmBetaMaps, ref, 0, 13, 1e-4);
        // The t maps of A, A - B and A of two groups.
        doc.rfxSubjectGroup = {1, 1, 2, 2};
        struct Map {
            std::vector<int> weights;
            bool twoGroups;
        } tmaps[] = {{{1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0}, false},
                     {{1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0}, false},
                     {{1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0}, true}};
        for (size_t m = 0; m < 3; ++m) {
            doc.contrastValues = tmaps[m].weights;
            doc.currentContrastIndex = 0;
            doc.rfxTwoGroups = tmaps[m].twoGroups;
            doc.rfxMaps = 1;
            doc.overlayRFXGLM(2, nullptr, false, false, false, QString(), false);
            // The newest map is the last one, whether the overlay replaced the former map or added
            // to it, so the index is taken from the count.
            ASSERT_GE(doc.cmpNrOfMaps, 1);
            const std::vector<float>& t = doc.CMPs[size_t(doc.cmpNrOfMaps - 1)].cmpData;
            ASSERT_EQ(t.size(), size_t(kCommonN));
            // A test of four subjects against zero has 4 - 1 = 3 degrees of freedom; comparing two
            // groups estimates two means and leaves 4 - 2 = 2.
            EXPECT_EQ(doc.CMPs[size_t(doc.cmpNrOfMaps - 1)].cmpDF1, tmaps[m].twoGroups ? 2 : 3);
            for (int e = 0; e < kCommonN; ++e)
                EXPECT_NEAR(t[size_t(e)], ref[13 + m][size_t(e)], 1e-4 * std::max(1.0, std::fabs(ref[13 + m][size_t(e)])))
                    << m << " " << e;
        }
        // The next z mode starts with a new fit in the same document, which should not find the
        // two-group setting of the last map.
        doc.rfxTwoGroups = false;
    }
}

TEST_F(MultiStudyGlm, RandomEffectsRefusalsAndNameMapping)
{
    // Predictors in another order land in the maps of their names; a name
    // the first study lacks is left out.
    list({"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a_swapped.sdm", "S3_a.vtc:S3_a.sdm"});
    ASSERT_TRUE(doc.computeMultiStudyRFXGLM(false, 2, nullptr));
    const MapValues swapped = doc.glmBetaMaps;
    list({"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm", "S3_a.vtc:S3_a.sdm"});
    ASSERT_TRUE(doc.computeMultiStudyRFXGLM(false, 2, nullptr));
    ASSERT_EQ(swapped.size(), doc.glmBetaMaps.size());
    // The same least-squares problem is solved with its columns in another order, so rounding
    // differs and the maps agree closely rather than exactly.
    for (size_t i = 0; i < swapped.size(); ++i)
        ASSERT_NEAR(swapped[i], doc.glmBetaMaps[i], 1e-3 * std::max(1.0f, std::fabs(swapped[i]))) << i;
    list({"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a_other.sdm", "S3_a.vtc:S3_a.sdm"});
    ASSERT_TRUE(doc.computeMultiStudyRFXGLM(false, 2, nullptr));
    const std::int64_t N = kCommonN;
    // Elements outside the group's mask can hold a marker in place of an estimate, so only those
    // with a positive value in map 0 are checked. The arguments 1, 1, 3 mean the second subject,
    // the second predictor and three maps per subject.
    for (std::int64_t e = 0; e < N; ++e)
        if (doc.glmBetaMaps[size_t(e)] > 0)
            ASSERT_EQ(doc.glmBetaMaps[size_t(rfxMapIndex(1, 1, 3) * N + e)], 0.0f) << e;   // S2's B

    // A voxel out in one study of a subject: that subject's marker, map 0 is 0.
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm", "S2_a.vtc:S2_a.sdm"});
    ASSERT_TRUE(doc.computeMultiStudyRFXGLM(false, 2, nullptr));
    EXPECT_EQ(doc.glmBetaMaps[2], 0.0f);
    // Element 2 is the voxel that fails in one run of S1. The marker sits in the map of that
    // subject's constant (predictor 2), whereas S2 keeps its estimate there although the element
    // is out of the group's mask.
    EXPECT_EQ(doc.glmBetaMaps[size_t(rfxMapIndex(0, 2, 3) * N + 2)], -999.999f);
    EXPECT_NE(doc.glmBetaMaps[size_t(rfxMapIndex(1, 2, 3) * N + 2)], -999.999f);

    // An empty message selects the case in which the design file is damaged inside the loop. It
    // has to stay last, because S2_a.sdm is not repaired afterwards.
    struct Case {
        const char* what;
        QStringList pairs;
        int dataType;
        QString message;
    } cases[] = {
        {"no underscore", {"S1a.vtc:S1_a.sdm"}, 2, "INFO - Can not determine subject IDs from functional files."},
        {"functional projects", {"S1_a.vtc:S1_a.sdm"}, 1, "ERROR: Random-effects GLMs are computed from volume"},
        {"unreadable design", {"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm"}, 2, ""},
    };
    ASSERT_TRUE(QFile::copy(path("S1_a.vtc"), path("S1a.vtc")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.clear();
        list(c.pairs);
        if (c.message.isEmpty()) {
            // The design file is spoilt after the list was probed: the per-study read fails.
            QFile f(path("S2_a.sdm"));
            // Opening for writing empties the file, so the one line written is all that remains.
            // The file object goes out of scope with this block, which puts the text on disk
            // before the fit reads it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("FileVersion: 1\n");
        }
        EXPECT_FALSE(doc.computeMultiStudyRFXGLM(false, c.dataType, nullptr));
        if (!c.message.isEmpty())
            EXPECT_TRUE(feedback.hasMessageContaining(c.message)) << feedback.lastMessageText().toStdString();
        EXPECT_EQ(doc.StudyNames.size(), c.pairs.size());
    }
}

TEST_F(MultiStudyGlm, MapsForAllContrastsNamedRestoredAndAborted)
{
    // Per-subject copies: 2 contrasts x 4 subjects give 8 maps.
    list({"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm", "S2_a.vtc:S2_a.sdm", "S3_a.vtc:S3_a.sdm", "S4_a.vtc:S4_a.sdm"});
    doc.mdmSeparatePredictors = 2;
    ASSERT_TRUE(doc.computeMultiStudyGLM(false, 2, nullptr));
    // Four subjects with A and B each, plus one constant for each of the five studies: 4 * 2 + 5 =
    // 13.
    ASSERT_EQ(doc.NrOfPredictors, 13);
    doc.clearContrasts();
    doc.addContrast(QStringLiteral("A"));
    doc.addContrast(QStringLiteral("A - B"));
    // The weights of all contrasts lie in one vector, 13 per contrast, so the second contrast
    // starts at index 13. Both are entered for S1 only; making separate subject maps applies them
    // to each subject in turn.
    std::vector<int> weights(26, 0);
    weights[0] = 1;
    weights[13] = 1, weights[14] = -1;
    doc.contrastValues = weights;
    doc.currentContrastIndex = 1;
    doc.createMapsForAllContrasts(2, nullptr, true, false, false);
    // Maps run through the contrasts within a subject before the next subject starts: map index =
    // subject * 2 + contrast, so the last one, 3 * 2 + 1 = 7, is A > B of S4.
    ASSERT_EQ(doc.cmpNrOfMaps, 8);
    EXPECT_EQ(doc.CMPs[0].cmpMapName, QStringLiteral("Subject S1: A "));
    EXPECT_EQ(doc.CMPs[1].cmpMapName, QStringLiteral("Subject S1: A > B "));
    EXPECT_EQ(doc.CMPs[7].cmpMapName, QStringLiteral("Subject S4: A > B "));
    // The per-subject contrasts are needed only while the maps are made. Names, weights, the
    // selected contrast and the add mode must afterwards be what the user had entered.
    EXPECT_EQ(doc.nrOfContrasts, 2);
    EXPECT_EQ(doc.contrastValues, weights);
    EXPECT_EQ(doc.contrastNames, (QStringList{"A", "A - B"}));
    EXPECT_EQ(doc.currentContrastIndex, 1);
    EXPECT_FALSE(doc.cmpAddMode);

    // Separate subject maps of a GLM without subject predictors: refused before the maps go.
    list({"S1_a.vtc:S1_a.sdm", "S2_a.vtc:S2_a.sdm"});
    doc.mdmSeparatePredictors = 1;
    ASSERT_TRUE(doc.computeMultiStudyGLM(false, 2, nullptr));
    doc.clearContrasts();
    doc.addContrast(QStringLiteral("c"));
    doc.contrastValues = {1, -1, 0, 0, 0, 0};
    feedback.clear();
    doc.createMapsForAllContrasts(2, nullptr, true, false, false);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("works only for GLMs with separate subject predictor")));
    // Neither the new fit nor the refused request may remove the eight maps computed from the
    // previous GLM.
    EXPECT_EQ(doc.cmpNrOfMaps, 8);
    // "Study 1: A > B " from the study predictors' names. The eight maps made
    // before are in no file: the question comes first, Cancel keeps them.
    feedback.clear();
    doc.createMapsForAllContrasts(2, nullptr, false, false, false);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("have not been saved")));
    EXPECT_EQ(doc.cmpNrOfMaps, 8);
    // The answer stays in force for the rest of the test, so the unsaved map made here does not
    // hold up the call that is aborted further down.
    feedback.defaultSaveChoice = SaveChoice::Discard;
    doc.createMapsForAllContrasts(2, nullptr, false, false, false);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    EXPECT_EQ(doc.CMPs[0].cmpMapName, QStringLiteral("Study 1: A > B "));

    // Abort after the third of ten contrasts keeps three maps and the ten contrasts.
    doc.clearContrasts();
    for (int c = 0; c < 10; ++c)
        doc.addContrast(QStringLiteral("c%1").arg(c));
    // Ten contrasts of 6 weights each. Contrast c marks predictor c % 4, so the two constants in
    // columns 4 and 5 stay at 0; contrast 5, for example, sets index 5 * 6 + 1 = 31.
    doc.contrastValues.assign(60, 0);
    for (int c = 0; c < 10; ++c)
        doc.contrastValues[size_t(c) * 6 + size_t(c % 4)] = 1;
    feedback.cancelProgressAfter = 4;
    doc.createMapsForAllContrasts(2, nullptr, false, true, false);
    feedback.cancelProgressAfter = -1;
    EXPECT_EQ(doc.cmpNrOfMaps, 3);
    EXPECT_EQ(doc.nrOfContrasts, 10);
    EXPECT_EQ(doc.CMPs[0].cmpMapType, 15);   // contrast values
}

// The GLM is put together by hand, without files or Python, which makes the number of subjects
// free to choose. Nine and ten lie on either side of the limit from which the false discovery rate
// sets the threshold.
TEST(RfxMaps, FdrThresholdFromTenSubjectsOn)
{
    RecordingFeedback feedback;
    for (int n : {9, 10}) {
        SCOPED_TRACE(n);
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.GLMBox = VolumeBox{0, 12, 0, 6, 0, 6, 3};   // 4 x 2 x 2
        const std::int64_t N = 16;
        doc.glmRFX = true;
        doc.rfxMaps = 1;
        doc.glmNrOfSubjects = n;
        doc.glmNrOfSubjectPredictors = 2;
        doc.NrOfPredictors = 2 * n;
        doc.NrOfStudies = n;
        // One general map and two per subject: with nine subjects 19 maps of 16 elements, 304
        // values.
        doc.glmBetaMaps.resize(size_t(1 + 2 * n) * N);
        std::uint32_t seed = 5u;
        for (std::int64_t e = 0; e < N; ++e) {
            doc.glmBetaMaps[size_t(e)] = 1.0f;
            for (int s = 0; s < n; ++s) {
                // A fixed seed gives the same numbers on every run. The top 8 bits divided by 64
                // add between 0 and just under 4, so the subjects differ and the t test has a
                // variance to work with.
                seed = seed * 1664525u + 1013904223u;
                doc.glmBetaMaps[size_t(rfxMapIndex(s, 0, 2) * N + e)] = float(e % 4) + float(seed >> 24) / 64.0f;
                doc.glmBetaMaps[size_t(rfxMapIndex(s, 1, 2) * N + e)] = 100.0f;
            }
        }
        // The names follow the order of a fitted random-effects GLM, all predictors of interest
        // before all constants, so the first n contrast weights belong to predictor A.
        for (int s = 0; s < n; ++s)
            doc.PredictorNames.append(QStringLiteral("Subject S%1: A").arg(s + 1));
        for (int s = 0; s < n; ++s)
            doc.PredictorNames.append(QStringLiteral("Subject S%1: Constant").arg(s + 1));
        // The contrast has to be added after the predictor count is set and before the weights are
        // written, since addContrast makes the room that the loop below indexes.
        doc.addContrast(QStringLiteral("A"));
        for (int s = 0; s < n; ++s)
            doc.contrastValues[size_t(s)] = 1;
        doc.currentContrastIndex = 0;
        doc.overlayRFXGLM(2, nullptr, false, false, false, QString(), false);
        ASSERT_EQ(doc.cmpNrOfMaps, 1);
        EXPECT_EQ(doc.CMPs[0].cmpUseFDR, n >= 10);
        EXPECT_EQ(doc.CMPs[0].cmpDF1, n - 1);
        if (n < 10)
            EXPECT_EQ(doc.CMPs[0].cmpThreshMin, 4.0f);
        // A beta map keeps the thresholds 1 and 3.
        doc.overlayRFXGLM(2, nullptr, false, false, false, QString(), true);
        // The beta map is found at index 0, so it has taken the place of the t map made before.
        EXPECT_EQ(doc.CMPs[0].cmpMapType, 15);
        EXPECT_EQ(doc.currentThreshMin, 1.0f);
        EXPECT_EQ(doc.currentThreshMax, 3.0f);
    }
}

// The FMR twins of two VTC studies (pixel x, y of slice z holds voxel x, y,
// z of the common box; slice files and one data file) fit like the VTCs.
TEST_F(MultiStudyGlm, FunctionalProjectsFitLikeTheirVtcs)
{
    list({"S1_b.vtc:S1_b.sdm", "S2_a.vtc:S2_a.sdm"});
    doc.mdmZTransformation = 1;
    ASSERT_TRUE(doc.computeMultiStudyGLM(false, 2, nullptr));
    const MapValues vtcMaps = doc.glmBetaMaps;
    QStringList fmrs;
    for (int s = 0; s < 2; ++s) {
        const QString vtc = path(studies[s].section(':', 0, 0));
        int header = 0, T = 0, res = 0, a, b, c, d, e, f;
        ASSERT_TRUE(doc.getHeaderSizeOfVTC(vtc, header, T, res, a, b, c, d, e, f));
        QFile file(vtc);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The samples start right behind the header, whose length differs with the names stored in
        // it and is therefore asked for and not assumed.
        file.seek(header);
        const QByteArray bytes = file.readAll();
        // The pointer looks into the byte array, which must stay alive and unchanged until the
        // project has been written.
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
        fmrs.append(writeFunctionalProject(path(QStringLiteral("fmr%1").arg(s)), {2, 57, 2, T}, s + 1,
                                           [&](int v, int sl, int r, int col) {
                                               // A VTC stores the whole course of a voxel together,
                                               // then goes on in x, y and z. At 120 volumes, slice
                                               // 1, row 0, column 3 starts at sample ((1 * 2 + 0) *
                                               // 57 + 3) * 120 = 14040. The formula holds for files
                                               // whose own box is 57 x 2 x 2.
                                               return samples[((sl * 2 + r) * 57 + col) * T + v];
                                           }));
    }
    // This second document shares nothing with the fixture's, so the threshold and z mode must be
    // repeated to make the two fits comparable. Its grid has the 57 x 2 x 2 elements of the common
    // box, in the same order, which allows the maps to be compared index by index.
    CerebrixZnDoc fmr;
    fmr.TypeExtension = QStringLiteral(".fmr");
    fmr.ResolutionX = 57, fmr.ResolutionY = 2, fmr.NrOfSlices = 2;
    fmr.glmIntensityThreshold = 100;
    fmr.mdmZTransformation = 1;
    fmr.addStudyAndDesignMatrix(fmrs[0], path("S1_b.sdm"));
    fmr.addStudyAndDesignMatrix(fmrs[1], path("S2_a.sdm"));
    ASSERT_TRUE(fmr.computeMultiStudyGLM(false, 1, nullptr)) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(fmr.glmType, 0);
    ASSERT_EQ(fmr.glmBetaMaps.size(), vtcMaps.size());
    for (size_t i = 0; i < vtcMaps.size(); ++i)
        ASSERT_NEAR(fmr.glmBetaMaps[i], vtcMaps[i], 1e-5 * std::max(1.0f, std::fabs(vtcMaps[i]))) << i;
    // A project of other slices is refused.
    fmr.NrOfSlices = 3;
    feedback.clear();
    EXPECT_FALSE(fmr.computeMultiStudyGLM(false, 1, nullptr));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("ERROR: Different number of slices of functional data files!")));
}

// Mesh time courses: z per study, then the whole course once more (numpy),
// the second study read through its reversed SSM; then the GLM moved onto
// the mesh through the same mapping.
const char* kMeshScript = R"(
import sys, struct, numpy as np
d = sys.argv[1]
def mtc(name):
    b = open(d + '/' + name, 'rb').read()
    V, T = struct.unpack_from('<ii', b, 4)
    p = 12
    for _ in range(2): p = b.index(b'\0', p) + 1
    p += struct.calcsize('<ifffiib')
    return np.frombuffer(b, '<f4', V * T, p).astype(np.float64).reshape(V, T)
def design(name):
    l = open(d + '/' + name).read().split('\n')
    i = next(k for k, x in enumerate(l) if '"' in x)
    return np.array([[float(x) for x in l[i + 1 + t].split()] for t in range(100)])
m = struct.unpack_from('<30i', open(d + '/M2_a.ssm', 'rb').read(), 10)
y1, y2 = mtc('M1_a.mtc'), mtc('M2_a.mtc')[list(m)]
X1, X2 = design('M1_a.sdm'), design('M2_a.sdm')
X = np.zeros((200, 4)); X[:100, :2] = X1[:, :2]; X[100:, :2] = X2[:, :2]; X[:100, 2] = 1; X[100:, 3] = 1
z = lambda v: (v - v.mean()) / v.std()
out = np.zeros((11, 30))
for v in range(30):
    y = z(np.concatenate([z(y1[v]), z(y2[v])]))
    b = np.linalg.lstsq(X, y, rcond=None)[0]; f = X @ b
    sst = np.sum((y - y.mean()) ** 2)
    out[0, v] = np.sqrt(np.sum((f - y.mean()) ** 2) / sst); out[1, v] = sst
    out[2:6, v] = b; out[6:10, v] = X.T @ y; out[10, v] = y.mean()
for row in out: print(' '.join(repr(float(x)) for x in row))
)";

TEST_F(MultiStudyGlm, MeshStudiesAndProjectionOnTheMesh)
{
    // The two SSM functions below work together through this vector: one fills it from a file, the
    // other returns it. They refer to it directly, so it has to outlive their registration.
    std::vector<int> meshMapping;
    GLMSurfaceAccess surface;
    surface.vertexCount = [](SurfaceMesh*) { return 30; };
    surface.hasSurfaceView = [](CerebrixZnDoc&) { return true; };
    // The address of the document serves only as a non-null handle for a mesh. The functions
    // installed here do not look behind it, and it must not be used as a real mesh.
    surface.currentMesh = [this](CerebrixZnDoc&) { return reinterpret_cast<SurfaceMesh*>(&doc); };
    // The table has a row per vertex and a column per study; a single study fills column 0, which
    // is then copied into the flat mapping. If the file can not be read the former mapping stays
    // as it was.
    surface.readSSMForSingleStudy = [&](CerebrixZnDoc&, const QString& file, SurfaceMesh*) {
        std::vector<std::vector<int>> table(30, std::vector<int>(1, 0));
        if (!readSphereToSphereMappingForMultiStudy(file, 0, table))
            return false;
        meshMapping.clear();
        for (const auto& row : table)
            meshMapping.push_back(row[0]);
        return true;
    };
    surface.ssmMapping = [&](SurfaceMesh*) { return meshMapping; };
    setGLMSurfaceAccess(surface);
    // A failed ASSERT returns from the middle of the test. The destructor runs on that path too
    // and removes functions that would otherwise refer to local variables that no longer exist.
    struct Reset {
        ~Reset() { resetGLMSurfaceAccess(); }
    } reset;
    SurfaceMesh* mesh = reinterpret_cast<SurfaceMesh*>(&doc);
    list({"M1_a.mtc:M1_a.sdm", "M2_a.mtc:M2_a.sdm"});
    // One entry per study, set after list() has built the study list. The first study has no
    // mapping and its vertices are taken as they are.
    doc.StudySSMNames = QStringList{QString(), path("M2_a.ssm")};
    doc.mdmZTransformation = 1;
    doc.glmIntensityThreshold = 100;
    ASSERT_TRUE(doc.computeMultiStudyGLM(false, 3, mesh)) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(doc.glmType, 2);
    const std::vector<std::vector<double>> ref = referenceLines(QString::fromLatin1(kMeshScript), {dir.path()});
    ASSERT_EQ(ref.size(), 11u);
    // For P = 4 there are 2 * 4 + 3 = 11 maps: the multiple correlation, the total sum of squares,
    // four betas, four products of the design with the course, and the mean, each with 30
    // vertices.
    ASSERT_EQ(doc.glmBetaMaps.size(), 11u * 30);
    for (size_t k = 0; k < 11; ++k)
        for (size_t v = 0; v < 30; ++v)
            EXPECT_NEAR(doc.glmBetaMaps[k * 30 + v], ref[k][v], 1e-4 * std::max(1.0, std::fabs(ref[k][v]))) << k << " " << v;

    // The GLM follows the current mesh's vertices through the SSM.
    const MapValues before = doc.glmBetaMaps;
    ASSERT_TRUE(doc.projectGroupGLMOnIndividualMesh(path("M2_a.ssm")));
    ASSERT_EQ(meshMapping.size(), 30u);
    // Vertex v takes its value from vertex meshMapping[v] of the old maps, not the other way
    // round; with the reversed mapping vertex 0 receives what vertex 29 had. Values are moved and
    // not interpolated, so they must be equal.
    for (size_t k = 0; k < 11; ++k)
        for (size_t v = 0; v < 30; ++v)
            ASSERT_EQ(doc.glmBetaMaps[k * 30 + v], before[k * 30 + size_t(meshMapping[v])]);
    // A volume GLM is not projected.
    doc.glmType = 1;
    EXPECT_FALSE(doc.projectGroupGLMOnIndividualMesh(path("M2_a.ssm")));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Only a GLM of mesh time courses")));
}

TEST(RfxKernels, ConjunctionsPercentSignalChangeAndBetaMatchNumpy)
{
    // 3 subjects x (2 predictors + constant) over 4 elements.
    const int n = 3, K = 3;
    const std::int64_t N = 4;
    MapValues maps(size_t(1 + n * K) * N);
    // Indexed by element, subject and predictor, with the constant last. Element 1 has a change of
    // sign between the predictors of its second subject, element 2 has the same values in all
    // subjects, and element 3 has a constant of 0, by which percent signal change can not divide.
    const float values[][3][3] = {
        {{2, 1, 100}, {3, 2, 200}, {4, 1, 50}},
        {{2, 1, 100}, {-3, 2, 200}, {4, 1, 50}},
        {{1, 1, 100}, {1, 1, 200}, {1, 1, 50}},
        {{5, 4, 0}, {6, 1, 200}, {2, 3, 50}},
    };
    for (std::int64_t e = 0; e < N; ++e) {
        maps[size_t(e)] = 1.0f;
        for (int s = 0; s < n; ++s)
            for (int j = 0; j < K; ++j)
                maps[size_t(rfxMapIndex(s, j, K) * N + e)] = values[e][s][j];
    }
    RfxContrastInput in;
    in.maps = maps.data();
    in.N = N;
    in.n = n;
    in.K = K;
    // Position and number of each subject's weights within a contrast. The weights 6 to 8 belong
    // to the constants and are covered by no subject.
    in.subjectFirst = {0, 2, 4};
    in.subjectLength = {2, 2, 2};
    in.contrasts = {{1, 0, 1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 0, 0}};
    WorkerPool pool(2);
    // Each run changes its own copy of the input, so an option set for one map does not carry over
    // into the next.
    const auto run = [&](auto set) {
        RfxContrastInput c = in;
        set(c);
        return computeRfxContrastMap(c, &pool);
    };
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import numpy as np
v = np.array([[[2, 1, 100], [3, 2, 200], [4, 1, 50]], [[2, 1, 100], [-3, 2, 200], [4, 1, 50]],
              [[1, 1, 100], [1, 1, 200], [1, 1, 50]], [[5, 4, 0], [6, 1, 200], [2, 3, 50]]], float)
def t(x):
    se2 = x.var(ddof=1) / len(x)
    return x.mean() / np.sqrt(se2) if se2 >= 1e-6 else 0.0
def conj(x):
    run = x[0]
    for y in x[1:]:
        if np.sign(y) != np.sign(run): return 0.0
        if abs(y) < abs(run): run = y
    return run
for e in range(4):
    a, b, c = v[e, :, 0], v[e, :, 1], v[e, :, 2]
    psc = 100 * sum((a[s] / c[s]) if c[s] != 0 else 0 for s in range(3)) / 3
    print(conj([t(a), t(b)]), t(np.array([conj([a[s], b[s]]) for s in range(3)])), psc, a.sum())
)"));
    // Four numbers per element, in the order printed by the script: number k of element e is at 4
    // * e + k.
    ASSERT_EQ(ref.size(), 16u);
    // Here the t maps of both contrasts are made first and the one nearer to 0 is kept, provided
    // the signs agree. For element 1 the t values are about 0.48 and 4, so the result is 0.48.
    const std::vector<float> cor = run([](RfxContrastInput& c) { c.conjunction = true; });
    // Here the conjunction is formed within each subject before the t test. In element 1 the
    // subjects give 1, 0 (signs differ) and 1; the mean 2/3 over the standard error 1/3 makes t =
    // 2, unlike the other order.
    const std::vector<float> roc = run([](RfxContrastInput& c) { c.conjunction = c.rfxOfConjunction = true; });
    // Each subject's beta is divided by that subject's constant before averaging. Element 0 gives
    // 100 * (0.02 + 0.015 + 0.08) / 3 = 3.83. In element 3 the first subject adds 0 but still
    // counts in the divisor: 100 * (0.03 + 0.04) / 3 = 2.33.
    const std::vector<float> psc = run([&](RfxContrastInput& c) { c.psc = true, c.contrast = in.contrasts[0]; });
    // The beta map is the weighted sum over the subjects and not their mean: 2 + 3 + 4 = 9 for
    // element 0.
    const std::vector<float> beta = run([&](RfxContrastInput& c) { c.betaMap = true, c.contrast = in.contrasts[0]; });
    const std::vector<float> same = run([&](RfxContrastInput& c) { c.contrast = {1, 0, 0, 0, 0, 0, 0, 0, 0}; });
    for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(cor[size_t(e)], ref[size_t(4 * e)], 1e-5) << e;
        EXPECT_NEAR(roc[size_t(e)], ref[size_t(4 * e + 1)], 1e-5) << e;
        EXPECT_NEAR(psc[size_t(e)], ref[size_t(4 * e + 2)], 1e-4) << e;
        EXPECT_NEAR(beta[size_t(e)], ref[size_t(4 * e + 3)], 1e-5) << e;
    }
    // Equal subject values: no variance, the t map is 0.
    EXPECT_EQ(run([&](RfxContrastInput& c) { c.contrast = in.contrasts[0]; })[2], 0.0f);
    (void)same;
}

TEST(RfxKernels, MeshProjectionMatchesFancyIndexing)
{
    // The mapping is no permutation: vertex 3 is used twice and vertex 2 not at all, which an
    // implementation that writes to the mapped vertex instead of reading from it would get wrong.
    const std::vector<int> mapping = {4, 0, 3, 3, 1};
    MapValues maps(3 * 5);
    // The first map is 0, 1, 4, 9, 16, so it must come out as 16, 0, 9, 9, 1. Small whole numbers
    // are exact in single precision, which permits the test for equality below.
    for (size_t i = 0; i < maps.size(); ++i)
        maps[i] = float(i * i % 17);
    const MapValues out = projectMapsOnVertices(maps, 3, mapping);
    const std::vector<double> ref = referenceNumbers(QStringLiteral(
        "import numpy as np\nm = (np.arange(15) ** 2 % 17).reshape(3, 5)\nprint(*m[:, [4, 0, 3, 3, 1]].ravel())"));
    ASSERT_EQ(ref.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(double(out[i]), ref[i]) << i;
}

}  // namespace
