// The multi-study list: MDM files of an independent Python writer (versions 1
// to 3) read field by field and written back byte for byte, studies found
// again after their folders moved (also in another letter case), and the
// VTC, MTC and DAT header probes.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "tests/document/document_test_support.h"   // fileBytes
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Tests the multi-study list of one document against files that a Python script writes into a new
// temporary folder before each test. SetUp keeps the numbers the script prints, which are the
// header sizes the probe test compares with. Within a test the document carries its list and
// options from one call to the next, so the order of loads, additions and checks matters. The
// recorder collects the messages those calls raise, and it is cleared before a step that counts
// them again. TearDown restores the current folder, because one test moves it into the temporary
// one.
class StudyList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testDataPath(QStringLiteral("study_files_writer.py")))), out,
                              {dir.path()}))
            << out.toStdString();
        headerSizes = parseNumbers(out);
        doc.TypeExtension = ".vmr";
        oldCurrent = QDir::currentPath();
    }
    // This runs before the destructor of dir removes the temporary folder, so the process is no
    // longer inside it by then.
    void TearDown() override { QDir::setCurrent(oldCurrent); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void touch(const QString& name)
    {
        // Parent folders are made first so that nested names work. One byte of content is enough,
        // because the study check that uses these files passes without valid file contents.
        QDir().mkpath(QFileInfo(path(name)).path());
        QString why;
        ASSERT_TRUE(saveBytesSafely(path(name), "x", why));
    }

    QTemporaryDir dir;
    CerebrixZnDoc doc;
    RecordingFeedback rec;
    std::vector<double> headerSizes;
    QString oldCurrent;
};

}  // namespace

TEST_F(StudyList, MdmVersionsReadFieldByField)
{
    struct Case {
        const char* file;
        int type;
        bool rfx, psc;
        int z, separate;
        QStringList functional, design, ssm;
    } cases[] = {
        {"v3.mdm", 2, true, true, 0, 2, {"/data/S01_run1.vtc", "C:/data/S02_run1.vtc"},
         {"/data/S01_run1.sdm", "C:/data/S02_run1.rtc"}, {}},
        {"mtc.MDM", 3, false, false, 1, 0, {"/data/S01_run1.mtc", "C:/data/S02_run1.mtc"},
         {"/data/S01_run1.sdm", "C:/data/S02_run1.rtc"}, {"/data/s1.ssm", "/data/s2.ssm"}},
        {"v2.mdm", 1, true, false, 2, 1, {"/d/S03_run1.fmr"}, {"/d/S03_run1.sdm"}, {}},
        {"v1.mdm", 1, true, true, 0, 0, {"/d/S04.fmr"}, {"/d/S04.sdm"}, {}},
        {"odd.mdm", 2, true, true, 0, 0, {}, {}, {}},   // an unlisted type word is read
    };
    // One document goes through all files in turn, so each load has to replace what the previous
    // one left. v2.mdm follows a file with two SSM names and expects none; v1.mdm follows z 2 and
    // separate 1 and expects 0 for both.
    for (const Case& c : cases) {
        // Options a version 1 or 2 file does not hold stay as they were; z-transformation excludes percent change.
        doc.glmRFX = true;
        // Set again before each load: v2.mdm has z 2 and must switch it off, while v1.mdm has z 0
        // and must leave it on.
        doc.glmPSCTransformation = true;
        ASSERT_TRUE(doc.loadMDM(path(c.file), c.type)) << c.file;
        EXPECT_EQ(doc.glmRFX, c.rfx) << c.file;
        EXPECT_EQ(doc.glmPSCTransformation, c.psc) << c.file;
        EXPECT_EQ(doc.mdmZTransformation, c.z) << c.file;
        EXPECT_EQ(doc.mdmSeparatePredictors, c.separate) << c.file;
        EXPECT_EQ(doc.nrOfListedStudies, int(c.functional.size())) << c.file;
        EXPECT_EQ(doc.StudyNames, c.functional) << c.file;
        EXPECT_EQ(doc.studyDesignFiles, c.design) << c.file;
        EXPECT_EQ(doc.StudySSMNames, c.ssm) << c.file;
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(StudyList, MdmWrittenAsPythonAndRefusals)
{
    for (const auto& [file, type] : {std::pair{"v3.mdm", 2}, std::pair{"mtc.MDM", 3}}) {
        ASSERT_TRUE(doc.loadMDM(path(file), type));
        // Loading turns the backslashes of the second study into forward slashes. They are put
        // back by hand here, since otherwise the saved file could not equal the Python one byte
        // for byte.
        if (type == 2) {
            doc.StudyNames[1] = "C:\\data\\S02_run1.vtc";   // written as stored
            doc.studyDesignFiles[1] = "C:\\data\\S02_run1.rtc";
            doc.glmPSCTransformation = true;
        } else {
            doc.StudyNames[1] = "C:\\data\\S02_run1.mtc";
            doc.studyDesignFiles[1] = "C:\\data\\S02_run1.rtc";
        }
        ASSERT_TRUE(doc.saveMDM(path("ours.mdm"), type));
        EXPECT_EQ(fileBytes(path("ours.mdm")), fileBytes(path(file))) << file;
    }
    // Loads the list of two studies with separate 2 that each refused load below must leave
    // untouched. The loop above ended with the MTC list.
    ASSERT_TRUE(doc.loadMDM(path("v3.mdm"), 2));
    struct Case {
        const char* file;
        int type;
        const char* message;   // null: refused silently
    } cases[] = {
        {"v3.mdm", 1, "ERROR: Incompatible functional data type (VTC) found in MDM file."},
        {"v2.mdm", 2, "ERROR: Incompatible functional data type (FMR) found in MDM file."},
        {"mtc.MDM", 2, "ERROR: Incompatible functional data type (MTC) found in MDM file."},
        {"v1.mdm", 3, "ERROR: Incompatible functional data. Old MDM file format (1) does not support MTC-based "
                      "design matrices."},
        {"run.dat", 2, nullptr},
        {"cut.mdm", 2, "ERROR: The MDM file"},
    };
    QString why;
    const QByteArray v3 = fileBytes(path("v3.mdm"));
    // With its last ten bytes gone the file must be refused as a whole, not read as a shorter
    // list.
    ASSERT_TRUE(saveBytesSafely(path("cut.mdm"), v3.left(v3.size() - 10), why));
    for (const Case& c : cases) {
        rec.messages.clear();
        EXPECT_FALSE(doc.loadMDM(path(c.file), c.type)) << c.file;
        // Exactly one message is expected, or none for run.dat, so a refusal that reports twice
        // fails too.
        ASSERT_EQ(rec.messages.size(), c.message ? 1u : 0u) << c.file;
        if (c.message) {
            EXPECT_TRUE(rec.messages[0].text.startsWith(c.message)) << rec.messages[0].text.toStdString();
        }
        EXPECT_EQ(doc.nrOfListedStudies, 2) << c.file;   // the list stays
        EXPECT_EQ(doc.mdmSeparatePredictors, 2) << c.file;
    }
    // A quote in a listed name cannot be written.
    doc.StudyNames[0] = "/data/\"x\".vtc";
    rec.messages.clear();
    EXPECT_FALSE(doc.saveMDM(path("ours.mdm"), 2));
    EXPECT_EQ(rec.messages.size(), 1u);
}

TEST_F(StudyList, MovedStudiesAreFoundAgain)
{
    // Stored below a/b/exp; the current folder is another exp that holds s1.
    touch("exp/s1/run2/S01_run2.vtc");
    touch("exp/s1/run2/S01_run2.sdm");
    touch("exp/S01_run1.SDM");
    // The list asks for S01_run3.vtc, so this file is found only when letter case is ignored.
    touch("exp/s1/run3/s01_RUN3.vtc");
    ASSERT_TRUE(QDir::setCurrent(path("exp")));
    // The part of the stored path below "exp" is looked up under the current folder, which has the
    // same name: /a/b/exp/s1/run2/S01_run2.vtc becomes s1/run2/S01_run2.vtc there. The design path
    // gives the same result with backslashes.
    doc.addStudyAndDesignMatrix("/a/b/exp/s1/run2/S01_run2.vtc", "\\a\\b\\exp\\s1\\run2\\S01_run2.sdm");
    // This design path has no "exp" in it, so it is found by its bare name in the current folder,
    // as S01_run1.SDM.
    doc.addStudyAndDesignMatrix("/a/b/exp/s1/run3/S01_run3.vtc", "/elsewhere/S01_run1.sdm");
    ASSERT_EQ(doc.nrOfListedStudies, 2);
    // The second round starts from paths that are already resolved and must leave them as they
    // are.
    for (bool quiet : {true, false}) {
        QStringList names = doc.StudyNames;
        ASSERT_TRUE(doc.checkMSGLMStudies(2, quiet));
        // Read back from the system instead of using path("exp"), because the two can differ where
        // the temporary folder is reached through a symbolic link.
        const QString here = QDir::currentPath();
        // The list takes the spelling found on disk, s01_RUN3.vtc, not the one that was stored.
        EXPECT_EQ(doc.StudyNames, (QStringList{here + "/s1/run2/S01_run2.vtc", here + "/s1/run3/s01_RUN3.vtc"}));
        EXPECT_EQ(doc.studyDesignFiles, (QStringList{here + "/s1/run2/S01_run2.sdm", here + "/S01_run1.SDM"}));
    }
    EXPECT_TRUE(rec.messages.empty());

    // A missing file: quiet gives false alone, otherwise the file is named; the list stays.
    doc.addStudyAndDesignMatrix("/a/b/exp/s2/S02_run1.vtc", "/a/S02.sdm");
    const QStringList before = doc.StudyNames;
    EXPECT_FALSE(doc.checkMSGLMStudies(2, true));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_FALSE(doc.checkMSGLMStudies(2, false));
    ASSERT_EQ(rec.messages.size(), 1u);
    // The message names the path as it was stored, not a place where the search looked.
    EXPECT_TRUE(rec.messages[0].text.startsWith("ERROR: Unable to open referenced functional data file "
                                                "\"/a/b/exp/s2/S02_run1.vtc\" for reading!"))
        << rec.messages[0].text.toStdString();
    EXPECT_EQ(doc.StudyNames, before);
    EXPECT_EQ(doc.nrOfListedStudies, 3);
    // An FMR list is not taken by other document types.
    CerebrixZnDoc other;
    other.TypeExtension = ".amr";
    other.addStudyAndDesignMatrix("a.fmr", "a.sdm");
    EXPECT_EQ(other.nrOfListedStudies, 0);
}

TEST_F(StudyList, HeaderProbes)
{
    ASSERT_EQ(headerSizes.size(), 3u);
    int header = 0, volumes = 0, res = 0, b[6] = {};
    ASSERT_TRUE(doc.getHeaderSizeOfVTC(path("a.vtc"), header, volumes, res, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(header, 60);
    EXPECT_EQ(header, int(headerSizes[0]));
    // The six values are start and end for X, then Y, then Z.
    EXPECT_EQ(std::vector<int>(b, b + 6), (std::vector<int>{50, 200, 100, 130, 100, 130}));
    EXPECT_EQ(std::make_pair(volumes, res), std::make_pair(2, 3));

    doc.addStudyAndDesignMatrix(path("a.vtc"), "a.sdm");
    doc.addStudyAndDesignMatrix(path("b.vtc"), "b.sdm");
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0, r = 0;
    // The common box is the overlap of both files: the larger start and the smaller end on each
    // axis. X becomes 60 to 190, inside the 50 to 200 of a.vtc, so both limits come from b.vtc. Y
    // starts at 100 although b.vtc starts at 90.
    doc.getSmallestBoxOfVTCsForMSGLM(x0, x1, y0, y1, z0, z1, r);
    EXPECT_EQ((std::vector<int>{x0, x1, y0, y1, z0, z1, r}), (std::vector<int>{60, 190, 100, 130, 100, 130, 3}));
    EXPECT_FALSE(doc.vtcBoxesIdentical);
    EXPECT_TRUE(doc.vtcResolutionsDiffer);
    // The start of each study is kept in list order, besides the common box.
    EXPECT_EQ(doc.studyBoxYStart, (std::vector<int>{100, 90}));

    ASSERT_TRUE(doc.getHeaderSizeOfMTC(path("m.mtc"), header, volumes));
    EXPECT_EQ(header, int(headerSizes[2]));
    EXPECT_EQ(volumes, 7);
    ASSERT_TRUE(doc.getNrOfVolsFromDAT(path("run.dat"), volumes));
    EXPECT_EQ(volumes, 137);
    EXPECT_TRUE(rec.messages.empty());

    struct Refusal {
        const char* file;
        int kind;   // 0 VTC, 1 MTC, 2 DAT
        const char* message;
    } refusals[] = {{"short.mtc", 1, "ERROR: The MTC file"},
                    {"none.mtc", 1, "ERROR: Unable to open referenced MTC file > "},
                    {"none.vtc", 0, "ERROR: Unable to open referenced VTC file > "},
                    {"none.dat", 2, "ERROR: Unable to open referenced DAT file > "}};
    for (const Refusal& f : refusals) {
        rec.messages.clear();
        // Both outputs start at -5 so that the last check can tell whether a refused probe wrote
        // to them. The DAT probe takes only volumes, so header keeps its value there in any case.
        header = volumes = -5;
        const bool ok = f.kind == 0   ? doc.getHeaderSizeOfVTC(path(f.file), header, volumes, res, b[0], b[1], b[2],
                                                               b[3], b[4], b[5])
                        : f.kind == 1 ? doc.getHeaderSizeOfMTC(path(f.file), header, volumes)
                                      : doc.getNrOfVolsFromDAT(path(f.file), volumes);
        EXPECT_FALSE(ok) << f.file;
        ASSERT_EQ(rec.messages.size(), 1u) << f.file;
        EXPECT_TRUE(rec.messages[0].text.startsWith(f.message)) << rec.messages[0].text.toStdString();
        EXPECT_EQ(std::make_pair(header, volumes), std::make_pair(-5, -5)) << f.file;
    }
}
