// The document's ANCOVA from start to end: native maps of 8 subjects x 3
// conditions, the one-within design on 4 threads, its AVA file read back bit
// for bit, and the overlay "<ANCOVA>" with df (2, 14) and statsmodels' F at
// every voxel; a cancel, a refused design or a failed write leave the block
// as it was.

#include "ancova/ancova_design.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kSubjects = 8, kConditions = 3;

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
        static_cast<ANCOVAState&>(doc) = handOverDesign(doc, d, dir.filePath("group.ava"), "", {});
        doc.ancovaInputSource = 2;
        oldThreads = NrOfWorkerThreads;
        NrOfWorkerThreads = 4;
    }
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
    ASSERT_EQ(doc.ancovaMaps.size(), size_t(5 * nVox));

    CerebrixZnDoc other;
    other.readANCOVAFile(dir.filePath("group.ava"), 2, nullptr);
    ASSERT_EQ(other.ancovaMaps.size(), doc.ancovaMaps.size()) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(std::memcmp(other.ancovaMaps.data(), doc.ancovaMaps.data(), doc.ancovaMaps.size() * 4), 0);
    EXPECT_EQ(other.ancovaLevelNames[0], doc.ancovaLevelNames[0]);

    doc.overlayANCOVA(2, nullptr);
    ASSERT_EQ(doc.cmpNrOfMaps, 1);   // add mode off: the one new map
    const VolumeMapNR& m = doc.CMPs[0];
    EXPECT_EQ(m.cmpMapName, "<ANCOVA>");
    EXPECT_EQ(m.cmpMapType, 4);
    EXPECT_EQ(m.cmpDF1, 2);
    EXPECT_EQ(m.cmpDF2, 14);

    // statsmodels' AnovaRM on every voxel's table (the input maps as the test made them).
    QString values;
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
    for (int v = 0; v < nVox; ++v)
        EXPECT_NEAR(m.cmpData[size_t(v)], ref[size_t(v)], 1e-5 * std::max(1.0, ref[size_t(v)])) << "voxel " << v;
}

// A subject's map that is not a number at two voxels: they are left out (0 in every map, where the
// fit gave NaN) and a message says how many; the other voxels keep their values.
TEST_F(DocumentAncova, SubjectValuesThatAreNoNumberLeaveTheirVoxelsOut)
{
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
    const std::vector<float> whole(doc.ancovaMaps.begin(), doc.ancovaMaps.end());
    doc.CMPs[4].cmpData[7] = std::numeric_limits<float>::quiet_NaN();
    doc.CMPs[20].cmpData[33] = std::numeric_limits<float>::infinity();
    feedback.clear();
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
    EXPECT_TRUE(feedback.hasMessageContaining(
        QStringLiteral("INFO: 2 voxels were left out of the ANCOVA: a subject's value there is 0 (not fitted) or not "
                       "a number.")));
    ASSERT_EQ(doc.ancovaMaps.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        const int v = int(i % size_t(nVox));
        EXPECT_EQ(doc.ancovaMaps[i], v == 7 || v == 33 ? 0.0f : whole[i]) << "value " << i;
    }
}

// The kept ANCOVA's overlay replaces its own earlier overlay unasked, and the
// map stays unsaved; over a map the user edited it asks, and Cancel keeps it.
TEST_F(DocumentAncova, OverlaysOfTheKeptAncovaReplaceEachOtherUnasked)
{
    ASSERT_TRUE(doc.computeANCOVA(true, 2, nullptr)) << feedback.lastMessageText().toStdString();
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
    doc.CMPs[0].cmpData[0] += 100.0f;
    const std::vector<float> edited = doc.CMPs[0].cmpData;
    doc.overlayANCOVA(2, nullptr);   // Cancel
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(doc.CMPs[0].cmpData, edited);
}

TEST_F(DocumentAncova, RefusalsCancelAndFailedWritesLeaveTheBlock)
{
    doc.ancovaMaps = {1.0f, 2.0f};
    doc.ancovaDesignType = 8;
    const ANCOVAState before = doc;
    struct Case {
        const char* name;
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
        static_cast<ANCOVAState&>(doc) = before;
        feedback.clear();
        feedback.cancelProgressAfter = -1;
        k.change();
        const ANCOVAState changed = doc;
        EXPECT_FALSE(doc.computeANCOVA(true, std::string(k.name).starts_with("surface") ? 3 : 2, nullptr));
        EXPECT_TRUE(doc.ancovaMaps == before.ancovaMaps && doc.ancovaDesignType == before.ancovaDesignType);
        EXPECT_EQ(doc.ancovaFileName, changed.ancovaFileName);
        if (*k.message)
            EXPECT_EQ(feedback.lastMessageText().toStdString(), k.message);
        else
            EXPECT_TRUE(feedback.messages.empty());
    }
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
    f.write(QByteArray("\2\0\2\0\0\0\1\0\0\0\3\0\0", 14));   // header and half a count
    f.close();
    for (const QString& path : {dir.filePath("short.ava"), dir.filePath("missing.ava")}) {
        feedback.clear();
        doc.readANCOVAFile(path, 2, nullptr);
        EXPECT_EQ(doc.ancovaMaps, before.ancovaMaps);
        EXPECT_EQ(doc.ancovaNrOfLevels, before.ancovaNrOfLevels);
        EXPECT_EQ(doc.StudyNames, QStringList{"s1_run1.vtc"});
        EXPECT_EQ(doc.nrOfListedStudies, 1);
        EXPECT_EQ(feedback.messages.size(), 1u);
    }
}

} // namespace
