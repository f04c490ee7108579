// The document's ANCOVA from start to end: native maps of 8 subjects x 3
// conditions, the one-within design on 4 threads, its AVA file read back bit
// for bit, and the overlay "<ANCOVA>" with df (2, 14) and statsmodels' F at
// every voxel; a cancel, a refused design or a failed write leave the block
// as it was.

#include "ancova/ancova_design.h"
#include "ancova/ancova_surface.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "surface/mesh/surface_mesh.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/python_reference.h"


#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr int kSubjects = 8, kConditions = 3;

// SetUp builds a document that is ready to compute: one map per subject and condition, a
// one-within design in its ANCOVA block and four worker threads. The tests change this state and
// then call the document's own entry points. The regression test at the end replaces both the maps
// and the design.
class DocumentAncova : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.TypeExtension = ".vmr";
        doc.cmpXStart = 0, doc.cmpXEnd = 21, doc.cmpYStart = 0, doc.cmpYEnd = 15, doc.cmpZStart = 0,
        doc.cmpZEnd = 9, doc.cmpResolution = 3;   // 7 x 5 x 3
        EXPECT_TRUE(doc.allocateCMPsMemory1(kSubjects * kConditions, 0, 0));
        doc.allocateCMPsMemory2();
        nVox = 7 * 5 * 3;
        for (int m = 0; m < kSubjects * kConditions; ++m) {
            const std::vector<float> t = noisyTable(nVox, 1, 300 + unsigned(m), 0.0);
            ASSERT_GE(doc.CMPs[size_t(m)].cmpData.size(), size_t(nVox));
            // Maps run subject by subject, with the condition as m % 3: map 7 belongs to subject
            // 2, condition 1, and gets 0.4 added. The statsmodels test repeats this seed and this
            // sum to rebuild the input, so both places must change together.
            for (int v = 0; v < nVox; ++v)
                doc.CMPs[size_t(m)].cmpData[size_t(v)] = t[size_t(v)] + 0.4f * float(m % kConditions);
        }
        doc.cmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreNR&>(doc));   // the subjects' maps as read from their file
        AncovaDesign d;
        d.nrOfWithinFactors = 1;
        d.nrOfLevels = {3, 2, 2};
        d.withinFactorNames[0] = "Stimulus";
        d.levelNames[0] = QStringList{"Faces", "Houses", "Tools"};
        d.nrOfSubjects = kSubjects;
        d.nrOfConditions = kConditions;
        d.assignedConditions1W = {0, 1, 2};
        // The cast assigns only the ANCOVA part of the document and leaves maps and box alone. The
        // whole block is replaced, so the input source has to be set after this line.
        static_cast<ANCOVAState&>(doc) = handOverDesign(doc, d, dir.filePath("group.ava"), "", {});
        doc.ancovaInputSource = 2;
        oldThreads = NrOfWorkerThreads;
        NrOfWorkerThreads = 4;
    }
    // The thread count is a global shared with other tests. TearDown also runs when an ASSERT ends
    // SetUp early; if that happens before the old count is saved, the member's starting value of 1
    // is written.
    void TearDown() override { NrOfWorkerThreads = oldThreads; }
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    RecordingFeedback feedback;
    int nVox = 0;
    int oldThreads = 1;
};

TEST_F(DocumentAncova, OneWithinDesignRunsReloadsBitForBitAndOverlaysStatsmodelsF)
{
    SKIP_WITHOUT_PYTHON("numpy", "pandas", "statsmodels");
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(doc.ancovaDesignType, 1);
    EXPECT_EQ(doc.ancovaTestType, 1);
    // The result holds five values per voxel for this design, stored map after map: 5 x 105 = 525
    // floats.
    ASSERT_EQ(doc.ancovaMaps.size(), size_t(5 * nVox));

    CerebrixZnDoc other;
    other.readANCOVAFile(dir.filePath("group.ava"), 2, nullptr);
    ASSERT_EQ(other.ancovaMaps.size(), doc.ancovaMaps.size()) << feedback.lastMessageText().toStdString();
    // Comparing bytes is stricter than comparing floats: 0 and -0 would count as different, and
    // equal NaNs as the same.
    EXPECT_EQ(std::memcmp(other.ancovaMaps.data(), doc.ancovaMaps.data(), doc.ancovaMaps.size() * 4), 0);
    EXPECT_EQ(other.ancovaLevelNames[0], doc.ancovaLevelNames[0]);

    doc.overlayANCOVA(2, nullptr);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);   // add mode off: the one new map
    const VolumeMapNR& m = doc.CMPs[0];
    EXPECT_EQ(m.cmpMapName, "<ANCOVA>");
    EXPECT_EQ(m.cmpMapType, 4);
    // Three conditions give 3 - 1 = 2 degrees of freedom, and eight subjects give (8 - 1) x (3 -
    // 1) = 14 for the error.
    EXPECT_EQ(m.cmpDF1, 2);
    EXPECT_EQ(m.cmpDF2, 14);

    // statsmodels' AnovaRM on every voxel's table (the input maps as the test made them).
    QString values;
    // The overlay has replaced the 24 input maps, so their values are generated again from the
    // seeds. The order is voxel, subject, condition, which is how the Python side reshapes the
    // numbers into tables of 8 x 3.
    for (int v = 0; v < nVox; ++v)
        for (int mIdx = 0; mIdx < kSubjects * kConditions; ++mIdx)
            values += QString::number(double(noisyTable(nVox, 1, 300 + unsigned(mIdx), 0.0)[size_t(v)] +
                                             0.4f * float(mIdx % kConditions)),
                                      'g', 9) +
                      ' ';
    QFile f(dir.filePath("tables.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(values.toLatin1());
    f.close();
    const auto ref = anovaRMFPerTable(dir.filePath("tables.txt"), kSubjects, kConditions);
    ASSERT_EQ(ref.size(), size_t(nVox));
    // The tolerance is relative for F values above 1 and stays at 1e-5 below that, so a tiny F
    // does not demand more digits than a float result can give.
    for (int v = 0; v < nVox; ++v)
        EXPECT_NEAR(m.cmpData[size_t(v)], ref[size_t(v)], 1e-5 * std::max(1.0, ref[size_t(v)])) << "voxel " << v;
}

// A subject's map that is not a number at two voxels: they are left out (0 in every map, where the
// fit gave NaN) and a message says how many; the other voxels keep their values.
TEST_F(DocumentAncova, SubjectValuesThatAreNoNumberLeaveTheirVoxelsOut)
{
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
    const std::vector<float> whole(doc.ancovaMaps.begin(), doc.ancovaMaps.end());
    // Map 4 is subject 1, condition 1, and map 20 is subject 6, condition 2. One NaN and one
    // infinity in different subjects show that a single bad value of either kind is enough to
    // leave a voxel out.
    doc.CMPs[4].cmpData[7] = std::numeric_limits<float>::quiet_NaN();
    doc.CMPs[20].cmpData[33] = std::numeric_limits<float>::infinity();
    // Cleared so that the message found below must come from the second run.
    feedback.clear();
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
    EXPECT_TRUE(feedback.hasMessageContaining(
        QStringLiteral("INFO: 2 voxels were left out of the ANCOVA: a subject's value there is 0 (not fitted) or not "
                       "a number.")));
    ASSERT_EQ(doc.ancovaMaps.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        // The maps follow each other, so the remainder gives the voxel: value 112 is voxel 7 of
        // the second map. The other values must equal the first run exactly, which also requires
        // the threaded computation to give the same result twice.
        const int v = int(i % size_t(nVox));
        EXPECT_EQ(doc.ancovaMaps[i], v == 7 || v == 33 ? 0.0f : whole[i]) << "value " << i;
    }
}

// The kept ANCOVA's overlay replaces its own earlier overlay unasked, and the
// map stays unsaved; over a map the user edited it asks, and Cancel keeps it.
TEST_F(DocumentAncova, OverlaysOfTheKeptAncovaReplaceEachOtherUnasked)
{
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
    // Counts the save questions since the test began. The feedback is not cleared in between, so
    // the expected counts of 0 and then 1 are running totals.
    const auto asked = [this] {
        return std::count_if(feedback.messages.begin(), feedback.messages.end(),
                             [](const auto& m) { return m.kind == MessageKind::SaveDiscardCancel; });
    };
    doc.overlayANCOVA(2, nullptr);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    doc.overlayANCOVA(2, nullptr);
    EXPECT_EQ(asked(), 0);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);
    EXPECT_TRUE(hasUnsavedDocumentMaps(doc, DocumentMaps::NativeResolution));
    // Changing one value is enough to make the map differ from what the overlay wrote, so the next
    // overlay may no longer replace it without asking.
    doc.CMPs[0].cmpData[0] += 100.0f;
    const std::vector<float> edited = doc.CMPs[0].cmpData;
    doc.overlayANCOVA(2, nullptr);   // Cancel
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(doc.CMPs[0].cmpData, edited);
}

TEST_F(DocumentAncova, RefusalsCancelAndFailedWritesLeaveTheBlock)
{
    // A made-up earlier result: two values and code 8, neither of which the design in the block
    // would produce. Any partial overwrite by a refused run therefore shows.
    doc.ancovaMaps = {1.0f, 2.0f};
    doc.ancovaDesignType = 8;
    const ANCOVAState before = doc;
    struct Case {
        const char* name;
        // The changes capture the fixture by reference, which a plain function pointer could not
        // hold.
        std::function<void()> change;
        const char* message;   // empty: none
    };
    const Case cases[] = {
        {"two between factors", [&] { doc.ancovaNrOfBetweenFactors = 2; },
         "ERROR - No ANCOVA design serves 1 within factors, 2 between factors and 0 covariates!"},
        {"unknown input source", [&] { doc.ancovaInputSource = 7; },
         "ERROR - Unknown input data type for ANCOVA calculation!"},
        {"file in a missing folder", [&] { doc.ancovaFileName = dir.filePath("none/group.ava"); },
         "ERROR: Unable to open ANCOVA file for writing!"},
        {"cancelled", [&] { feedback.cancelProgressAfter = 0; }, ""},
        {"surface without the surface window", [] {}, "ERROR - Surface ANCOVAs need the surface window, which is not available!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts from the same block. The cancel setting is put back by hand before
        // change() runs, so that the cancelled case does not also stop the one after it.
        static_cast<ANCOVAState&>(doc) = before;
        feedback.clear();
        feedback.cancelProgressAfter = -1;
        k.change();
        const ANCOVAState changed = doc;
        // The case's name decides the data type: one starting with "surface" runs as type 3 with
        // no mesh, the others as type 2. Renaming that case would change what it tests.
        EXPECT_FALSE(doc.computeANCOVA(true, std::string(k.name).starts_with("surface") ? 3 : 2, nullptr));
        EXPECT_TRUE(doc.ancovaMaps == before.ancovaMaps && doc.ancovaDesignType == before.ancovaDesignType);
        // The comparison uses the state after change(), because the request that the case altered
        // has to stay as it was set; only the earlier result is compared with `before`.
        EXPECT_EQ(doc.ancovaFileName, changed.ancovaFileName);
        if (*k.message)
            EXPECT_EQ(feedback.lastMessageText().toStdString(), k.message);
        else
            EXPECT_TRUE(feedback.messages.empty());
    }
    // None of the cases may leave a file at the original path, including the cancelled one, which
    // had a usable file name.
    EXPECT_FALSE(QFile::exists(dir.filePath("group.ava")));
}

TEST_F(DocumentAncova, AReadThatIsRefusedKeepsTheBlockAndTheStudyList)
{
    doc.ancovaMaps = {1.0f, 2.0f};
    doc.StudyNames = QStringList{"s1_run1.vtc"};
    doc.nrOfListedStudies = 1;
    const ANCOVAState before = doc;
    QFile f(dir.filePath("short.ava"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes; without it QByteArray would stop
    // at the first one and write a single byte.
    f.write(QByteArray("\2\0\2\0\0\0\1\0\0\0\3\0\0", 14));   // header and half a count
    f.close();
    for (const QString& path : {dir.filePath("short.ava"), dir.filePath("missing.ava")}) {
        feedback.clear();
        doc.readANCOVAFile(path, 2, nullptr);
        EXPECT_EQ(doc.ancovaMaps, before.ancovaMaps);
        EXPECT_EQ(doc.ancovaNrOfLevels, before.ancovaNrOfLevels);
        EXPECT_EQ(doc.StudyNames, QStringList{"s1_run1.vtc"});
        EXPECT_EQ(doc.nrOfListedStudies, 1);
        // A refused read reports exactly once, whether the file is cut short or absent. The
        // messages are cleared for each path, so the two do not add up.
        EXPECT_EQ(feedback.messages.size(), 1u);
    }
}

} // namespace

// The regression ANCOVA (one between factor with covariates) from the
// document on volume maps and on the surface maps of a mesh, with covariates
// in the units a lab keeps them in: numpy's least squares at every voxel and
// vertex (the cut of the cross products' pseudo-inverse lost the group
// direction: every F below 1e-6). A covariate that is not a number is
// refused by name, and the block keeps its earlier result.
TEST_F(DocumentAncova, RegressionOnVolumeAndSurfaceMapsMatchesNumpyInAnyUnits)
{
    SKIP_WITHOUT_PYTHON("numpy");
    constexpr int kVertices = 40;
    struct Row {
        const char* name;
        int dataType;                  // 2 volume, 3 surface
        QStringList covariates;        // "days", "mm3"
        // Counted from 0, with -1 for no NaN; the expected message counts subjects from 1.
        int nanSubject = -1;           // a NaN in the last covariate of this subject
    };
    const Row rows[] = {
        {"volume, age in days", 2, {"days"}},
        {"volume, brain volume in mm^3", 2, {"mm3"}},
        {"volume, days and mm^3", 2, {"days", "mm3"}},
        {"surface, age in days", 3, {"days"}},
        {"surface, days and mm^3", 3, {"days", "mm3"}},
        {"volume, a NaN covariate", 2, {"days", "mm3"}, 5},
        {"surface, a NaN covariate", 3, {"days"}, 0},
    };
    const std::vector<int> groups{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    const int n = int(groups.size());
    // One map per subject: 1000 + N(0, 1) with a group effect, over the volume box and the vertices.
    std::vector<std::vector<float>> surface(static_cast<size_t>(n));
    // The fixture's 24 maps are released first, because this design needs one map for each of its
    // 12 subjects.
    doc.freeCMPsMemory();
    ASSERT_TRUE(doc.allocateCMPsMemory1(n, 0, 0));
    doc.allocateCMPsMemory2();
    for (int s = 0; s < n; ++s) {
        // Volume and surface share the same noise but get different group effects, 0.7 and 0.5 per
        // group number, so results taken from the wrong source would not match the reference.
        const std::vector<float> t = noisyTable(std::max(nVox, kVertices), 1, 500 + unsigned(s), 0.0);
        for (int v = 0; v < nVox; ++v)
            doc.CMPs[size_t(s)].cmpData[size_t(v)] = t[size_t(v)] + 0.7f * float(groups[size_t(s)]);
        surface[size_t(s)].assign(t.begin(), t.begin() + kVertices);
        for (float& x : surface[size_t(s)])
            x += 0.5f * float(groups[size_t(s)]);
    }
    // These functions stand in for the surface window and serve the vectors above. They refer to
    // the local `surface`, so the access is emptied again at the end of the test, before that
    // vector is gone.
    AncovaSurfaceAccess access;
    access.vertexCount = [](SurfaceMesh*) { return kVertices; };
    access.mapCount = [&](SurfaceMesh*) { return int(surface.size()); };
    access.mapValues = [&](SurfaceMesh*, int i) { return i < int(surface.size()) ? surface[size_t(i)].data() : nullptr; };
    setAncovaSurfaceAccess(access);
    // The installed functions ignore the mesh they receive, so an unfilled one is enough; it only
    // has to give a pointer that is not null.
    SurfaceMesh mesh;
    std::mt19937 rng(9);
    std::normal_distribution<double> z(0.0, 1.0);
    for (const Row& k : rows) {
        SCOPED_TRACE(k.name);
        AncovaDesign d;
        d.nrOfBetweenFactors = 1;
        d.nrOfGroups = {3, 0};
        d.betweenFactorNames[0] = "Group";
        d.groupNames[0] = QStringList{"A", "B", "C"};
        d.nrOfSubjects = n;
        d.nrOfConditions = 1;
        d.groupingMatrix = QVector<int>(groups.begin(), groups.end());
        d.nrOfCovariates = int(k.covariates.size());
        // Values are stored subject by subject. Days spread by about 365.25 x 12 = 4383 and mm^3
        // by 1e5, so over 12 subjects their centred sums of squares are near 2.3e8 and 1.2e11,
        // against 8 for a group column. That gap is what makes these units a hard test for the
        // inverse.
        for (int s = 0; s < n; ++s)
            for (const QString& units : k.covariates)
                d.covariatesMatrix.push_back(units == "days" ? float(std::round(365.25 * (45.0 + 12.0 * z(rng))))
                                                             : float(std::round(1.2e6 + 1e5 * z(rng))));
        d.covariateNames = k.covariates.size() == 1 ? QStringList{k.covariates[0] == "days" ? "Age" : "Volume"}
                                                    : QStringList{"Age", "Volume"};
        // For subject 5 with two covariates the index is 5 x 2 + 2 - 1 = 11, the volume of the
        // sixth subject, so the message must name "Volume" and subject 6.
        if (k.nanSubject >= 0)
            d.covariatesMatrix[k.nanSubject * d.nrOfCovariates + d.nrOfCovariates - 1] = std::nanf("");
        doc.ancovaMaps = {1.0f, 2.0f};
        doc.ancovaDesignType = 8;
        static_cast<ANCOVAState&>(doc) = handOverDesign(doc, d, dir.filePath("group.ava"), "", {});
        // Set again because the assignment above replaced the whole block. The refused rows must
        // still find these two values afterwards, and the others must overwrite them.
        doc.ancovaMaps = {1.0f, 2.0f};
        doc.ancovaDesignType = 8;
        doc.ancovaInputSource = k.dataType == 2 ? 2 : 3;
        feedback.clear();
        const bool done = doc.computeANCOVA(true, k.dataType, k.dataType == 3 ? &mesh : nullptr);
        if (k.nanSubject >= 0) {
            EXPECT_FALSE(done);
            EXPECT_EQ(feedback.lastMessageText(), QStringLiteral("ERROR: The covariate \"%1\" of subject %2 is not a "
                                                                 "finite number.")
                                                      .arg(d.covariateNames.back())
                                                      .arg(k.nanSubject + 1));
            EXPECT_TRUE(doc.ancovaMaps.size() == 2 && doc.ancovaDesignType == 8);
            continue;
        }
        ASSERT_TRUE(done) << feedback.lastMessageText().toStdString();
        ASSERT_EQ(doc.ancovaDesignType, 11);
        const int elements = k.dataType == 2 ? nVox : kVertices, C = d.nrOfCovariates, p = 3 + C;
        // With one covariate there are 3 + 1 + 4 = 8 maps. The reference covers the first 2 + p =
        // 6 of them: two mean squares and the p coefficients.
        ASSERT_EQ(doc.ancovaMaps.size(), size_t(3 + C + 4) * size_t(elements));
        // numpy: the full and the reduced model by lstsq on the raw covariates (centred), every element at once.
        QString y, cov, g;
        for (int s = 0; s < n; ++s) {
            for (int e = 0; e < elements; ++e)
                y += QString::number(double(k.dataType == 2 ? doc.CMPs[size_t(s)].cmpData[size_t(e)]
                                                            : surface[size_t(s)][size_t(e)]),
                                     'g', 9) + ' ';
            g += QString::number(groups[size_t(s)]) + ' ';
        }
        for (float v : d.covariatesMatrix)
            cov += QString::number(double(v), 'g', 9) + ' ';
        // Group 3 is coded -1 in both group columns. The first printed line is the gain of the
        // full over the reduced model divided by its 2 degrees of freedom, the second the residual
        // over n - p, which is 12 - 4 = 8 with one covariate; then come the coefficients. The
        // constant agrees only because the covariates are centred.
        const auto ref = referenceLines(QStringLiteral(R"py(
import sys
import numpy as np
n, C = int(sys.argv[4]), int(sys.argv[5])
# The values as the floats they are (nine digits give the float, not its value).
y = np.array(sys.argv[1].split(), dtype=np.float32).astype(np.float64).reshape(n, -1)
g = np.array(sys.argv[2].split(), dtype=int)
z = np.array(sys.argv[3].split(), dtype=np.float32).astype(np.float64).reshape(n, C)
z -= z.mean(axis=0)
e = np.array([[1.0 if gi == k + 1 else (-1.0 if gi == 3 else 0.0) for k in range(2)] for gi in g])
X = np.hstack([np.ones((n, 1)), e, z])
R = np.hstack([np.ones((n, 1)), z])
ss = []
for M in (X, R):
    b = np.linalg.lstsq(M, y, rcond=None)[0]
    f = M @ b
    ss.append(((f - f.mean(axis=0)) ** 2).sum(axis=0))
    if M is X:
        betas = b
sst = ((y - y.mean(axis=0)) ** 2).sum(axis=0)
print(" ".join("%.17g" % v for v in (ss[0] - ss[1]) / 2))
print(" ".join("%.17g" % v for v in (sst - ss[0]) / (n - X.shape[1])))
for row in betas:
    print(" ".join("%.17g" % v for v in row))
)py"),
                                        {y, g, cov, QString::number(n), QString::number(C)});
        ASSERT_EQ(ref.size(), size_t(2 + p));
        for (int m = 0; m < 2 + p; ++m) {
            ASSERT_EQ(ref[size_t(m)].size(), size_t(elements));
            for (int e = 0; e < elements; ++e) {
                const double want = ref[size_t(m)][size_t(e)];
                const float ours = doc.ancovaMaps[size_t(m) * size_t(elements) + size_t(e)];
                ASSERT_TRUE(std::isfinite(ours));
                // The error allowed is one part in a million of the expected value; the small
                // constant only matters where that value is almost zero.
                EXPECT_NEAR(ours, want, 1e-6 * std::fabs(want) + 1e-12) << "map " << m << ", element " << e;
            }
        }
    }
    setAncovaSurfaceAccess(AncovaSurfaceAccess{});
}
