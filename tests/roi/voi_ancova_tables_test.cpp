// ANCOVA tables of VOIs: the per-subject route (names cut after ": ",
// baseline then baseline + beta, refused stores, two VOIs give two files
// and the last table, a failing fit stops), the map route (layouts of 12,
// 4 and 7 maps, means over repeated cells against numpy.mean, subject VOIs
// with a missing one), file names that cannot leave the folder, and one
// whole ATD file.
#include "roi/voi_ancova_tables.h"

#include "ancova/ancova_dialog_model.h"
#include "ancova/atd_file.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "roi/voi_maps.h"
#include "tests/roi/voi_test_lists.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string blanks(int n) { return std::string(size_t(n), ' '); }

// Two subjects with three values apiece, the condition betas first and the subject's constant
// last: 2.5, -1 and 100 for 01, then 0, 4 and 50.25 for 02. The baseline comes from the constant,
// so the sums expected below depend on this order. One predictor name carries a "S1: " prefix and
// the other has none, which covers both sides of the name cut.
RegionGlmStore subjectStore()
{
    RegionGlmStore s;
    s.kind = RegionGlmStore::Kind::PerSubject;
    s.roiGLMNrOfSubjects = 2;
    s.roiGLMNrOfConstantBetas = 2;
    s.roiGLMPredictorNames = {"S1: Faces", "Houses"};
    s.roiGLMSubjectIDs = {"01", "02"};
    s.roiGLMResults = {2.5f, -1.0f, 100.0f, 0.0f, 4.0f, 50.25f};
    return s;
}

}  // namespace

TEST(VoiAncovaTables, PerSubjectStoreGivesBaselineAndLevelsAndAWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AncovaDesign d;
    QString why;
    ASSERT_TRUE(voiAncovaDesignFromStore(subjectStore(), d, why)) << why.toStdString();
    EXPECT_EQ(d.nrOfWithinFactors, 1);
    EXPECT_EQ(d.nrOfBetweenFactors, 0);
    EXPECT_EQ(d.levelNames[0], (QStringList{"Baseline", "Faces", "Houses"}));
    EXPECT_EQ(d.conditionNames, d.levelNames[0]);
    // Just one within factor is in use here, yet the second slot must still hold its numbered
    // name.
    EXPECT_EQ(d.withinFactorNames[1], "Within Factor 2");
    EXPECT_EQ(d.subjectNames, (QStringList{"Subject 01", "Subject 02"}));
    // Rows are subjects and columns are levels. Subject 01 has constant 100, giving 100, 100 + 2.5
    // = 102.5 and 100 - 1 = 99. Subject 02 has 50.25, giving 50.25, 50.25 + 0 and 50.25 + 4 =
    // 54.25.
    EXPECT_EQ(d.dependentDataMatrix, (QVector<float>{100.0f, 102.5f, 99.0f, 50.25f, 50.25f, 54.25f}));
    EXPECT_EQ(designCodeFor(d.nrOfWithinFactors, d.nrOfBetweenFactors, d.nrOfCovariates), kAncovaOneWithin);

    // The whole file, laid out by hand.
    const std::string want = "FileVersion:          2\n\nNrOfSubjectRows:      2\nNrOfDataColumns:      3\n"
                             "NrOfGroupingColumns:  0\nNrOfCovariateColumns: 0\n\n"
                             "\"Subjects\"   " + blanks(1) + " \"Baseline\"" + blanks(4) + " \"Faces\"" + blanks(3) +
                             " \"Houses\"\n"
                             "\"Subject 01\" " + blanks(9) + "100" + blanks(7) + "102.5" + blanks(10) + "99" +
                             blanks(11) + "\n"
                             "\"Subject 02\" " + blanks(7) + "50.25" + blanks(7) + "50.25" + blanks(7) + "54.25" +
                             blanks(11) + "\n";
    // The comparison is exact to the byte, padding included. The name column takes 13 characters
    // and a data column 12, with headings and numbers right-aligned, so "100" follows 9 blanks and
    // "102.5" follows 7. The 11 blanks that end a data row are part of the format too.
    EXPECT_EQ(atdFileBytes(atdTableFromDesign(d)).toStdString(), want);

    // Refused stores: no subject, values that do not divide.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing; a
        // lambda with captures would not convert.
        void (*spoil)(RegionGlmStore&);
        const char* message;
    };
    // The divisibility check is met from two sides: dropping one value leaves 5, which two
    // subjects cannot share evenly, and 9 constants exceed the 6 values there are. Both must end
    // in the same message.
    const Case cases[] = {
        {"no subject", [](RegionGlmStore& s) { s.roiGLMNrOfSubjects = 0; },
         "ERROR - The region GLM gave no subject for the ANCOVA table."},
        {"uneven", [](RegionGlmStore& s) { s.roiGLMResults.pop_back(); },
         "ERROR - RFX analysis requires same number of betas for each subject"},
        {"more constants than values", [](RegionGlmStore& s) { s.roiGLMNrOfConstantBetas = 9; },
         "ERROR - RFX analysis requires same number of betas for each subject"},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps one spoiled field from leaking into the next case, where
        // it could trigger a different message.
        RegionGlmStore s = subjectStore();
        c.spoil(s);
        AncovaDesign out;
        EXPECT_FALSE(voiAncovaDesignFromStore(s, out, why)) << c.what;
        EXPECT_EQ(why, c.message) << c.what;
    }
    // Subject IDs that do not fit the count leave the names alone.
    RegionGlmStore s = subjectStore();
    // d still holds the two names from the first call, so an empty list afterwards also proves
    // that a reused design does not keep its old subject names.
    s.roiGLMSubjectIDs = {"01"};
    ASSERT_TRUE(voiAncovaDesignFromStore(s, d, why));
    EXPECT_TRUE(d.subjectNames.isEmpty());

    // Two VOIs: two files, the last table; a failing fit stops after the files before it.
    VoiList list;
    addTestVoi(list, "FFA", {});
    addTestVoi(list, "PPA", {});
    std::vector<int> fitted;
    // The callback stands where the GLM would run. It records the order of calls and adds the VOI
    // index to value 2, the constant of subject 01, so the tables can be told apart: VOI 0 has
    // baseline 100 and VOI 1 has 101. Index 5 and above report failure.
    const VoiAncovaFit fit = [&](int voi, RegionGlmStore& out) {
        fitted.push_back(voi);
        out = subjectStore();
        out.roiGLMResults[2] += float(voi);
        return voi < 5;
    };
    VoiAncovaRun run;
    // The selection is given as 1, 0 to show that VOIs are handled in the order selected, not in
    // list order. The folder and the upper-case extension of the design matrix path must both
    // vanish from the file names, while the output goes to the folder passed in.
    ASSERT_TRUE(voiAncovaTablesFromGlm(list, {1, 0}, "/data/six.MDM", fit, dir.path(), run, why));
    EXPECT_EQ(fitted, (std::vector<int>{1, 0}));
    EXPECT_EQ(run.writtenFiles, (QStringList{dir.filePath("VOI-PPA_six.atd"), dir.filePath("VOI-FFA_six.atd")}));
    EXPECT_EQ(run.tableName, "VOI: FFA");
    EXPECT_EQ(run.design.dependentDataMatrix[0], 100.0f);
    EXPECT_TRUE(fileBytes(dir.filePath("VOI-PPA_six.atd")).contains("\"Subject 01\"          101"));
    VoiAncovaRun stopped;
    addTestVoi(list, "V1", {});
    // VOI 0 is written, the fit for 5 fails and 2 is not reached, hence one file. The message
    // stays empty although the call returns false, so a caller cannot rely on the text to detect
    // this failure; the return value has to be checked.
    EXPECT_FALSE(voiAncovaTablesFromGlm(list, {0, 5, 2}, "six.mdm", fit, dir.path(), stopped, why));
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(stopped.writtenFiles.size(), 1);
}

TEST(VoiAncovaTables, RequestsAndFileNames)
{
    struct Case {
        QString file;
        std::vector<int> vois;
        bool separate;
        // An empty text marks the request that must be accepted. The check below derives the
        // expected return value from it, so a refused case needs its message here.
        const char* info;
    };
    const Case glm[] = {
        {"", {0}, true, "INFO: You must specify a design matrix file before running this function!"},
        {"a.mdm", {}, true, "INFO: You must select at least one VOI before running this function!"},
        {"a.mdm", {0}, false,
         "INFO: You must use a multi-subject design matrix (\"separate subject predictors\") in order to run a "
         "GLM/ANCOVA analysis!"},
        {"a.sdm", {0}, true, "INFO: A multi-subject MDM file is required for this function!"},
        {"a.Mdm", {0}, true, ""},
    };
    for (const Case& c : glm) {
        QString info;
        EXPECT_EQ(checkVoiAncovaGlmRequest(c.file, c.vois, c.separate, info), *c.info == 0) << c.info;
        EXPECT_EQ(info, c.info);
    }
    QString info;
    EXPECT_FALSE(checkVoiAncovaMapRequest("", {0}, info));
    EXPECT_EQ(info, "INFO: You must specify a VMP file before running this function!");
    EXPECT_FALSE(checkVoiAncovaMapRequest("m.vmp", {}, info));
    EXPECT_EQ(info, "INFO: You must select a VOI before running this function!");
    EXPECT_TRUE(checkVoiAncovaMapRequest("m.vmp", {1}, info));

    // In each row the first pair is the VOI name and the data file, and the second pair starts
    // with the expected result. Slashes, backslashes, colons and asterisks in the VOI name turn
    // into underscores, while dots and blanks stay. From the data file just the folder and the
    // last extension go, so "g.v.vmp" leaves "g.v".
    const std::pair<const char*, const char*> names[][2] = {
        {{"FFA", "/data/six.mdm"}, {"VOI-FFA_six.atd", ""}},
        {{"a/b", "x.vmp"}, {"VOI-a_b_x.atd", ""}},
        {{"../../etc/passwd", "m.vmp"}, {"VOI-.._.._etc_passwd_m.atd", ""}},
        {{"c:d*e\\f", "dir/y"}, {"VOI-c_d_e_f_y.atd", ""}},
        {{"V1 left", "g.v.vmp"}, {"VOI-V1 left_g.v.atd", ""}},
    };
    for (const auto& n : names) {
        const QString got = voiAncovaFileName(n[0].first, n[0].second);
        EXPECT_EQ(got, n[1].first);
        EXPECT_FALSE(got.contains('/'));
    }
    VoiList list;
    addTestVoi(list, "FFA_S1", {});
    addTestVoi(list, "FFA_S2", {});
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    EXPECT_EQ(voiAncovaName(list, 1), "FFA_S2");
    // With this flag on, the index counts the groups built from the names rather than the list
    // entries: 0 now means the group "FFA", not "FFA_S1".
    list.subjectSpecificVOIs = true;
    EXPECT_EQ(voiAncovaName(list, 0), "FFA");
}

TEST(VoiAncovaTables, MapNameLayouts)
{
    // Subjects form the outer loop, so the conditions run through completely before the subject
    // changes: "S1: A", "S1: B", "S1: C", "S2: A". The layout is read from this order. drop cuts
    // names off the end to leave the last subject incomplete.
    auto names = [](std::initializer_list<const char*> subjects, std::initializer_list<const char*> conditions,
                    int drop = 0) {
        QStringList out;
        for (const char* s : subjects)
            for (const char* c : conditions)
                out << QStringLiteral("%1: %2").arg(s, c);
        for (int i = 0; i < drop; ++i)
            out.removeLast();
        return out;
    };
    AncovaMapLayout l;
    ASSERT_TRUE(ancovaMapLayout(names({"S1", "S2", "S3", "S4"}, {"A", "B", "C"}), l));
    EXPECT_EQ(l.nrOfConditions, 3);
    EXPECT_EQ(l.nrOfSubjects, 4);
    EXPECT_EQ(l.conditions, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(l.subjectIDs, (QStringList{"S1", "S2", "S3", "S4"}));
    // With a single condition the name repeats at the second map already, so four maps mean four
    // subjects of one condition. l is reused and must be overwritten by the new result.
    ASSERT_TRUE(ancovaMapLayout(names({"S1", "S2", "S3", "S4"}, {"A"}), l));
    EXPECT_EQ(l.nrOfConditions, 1);
    EXPECT_EQ(l.nrOfSubjects, 4);
    const QStringList refused[] = {
        names({"S1", "S2", "S3"}, {"A", "B", "C"}, 2),   // 7 maps of 3 conditions
        names({"S1"}, {"A", "B", "C"}),                  // no condition repeats
        QStringList{"S1: A", "S1 B", "S2: A"},           // no ':'
        QStringList{},
    };
    for (const QStringList& r : refused)
        EXPECT_FALSE(ancovaMapLayout(r, l)) << r.join(',').toStdString();
}

namespace {

// Means of each map (raw float32 files) over the cells given, repeats counted.
const char* kMeans = R"PY(
import sys
import numpy as np
idx = np.array([int(v) for v in sys.argv[2].split(',')])
for path in sys.argv[3:]:
    data = np.fromfile(path, dtype='<f4')
    print(repr(float(np.mean(data[idx]))))
)PY";

// Gives the map tests a temporary folder, a document to load maps into and the raw copies numpy
// reads, so the expected means do not pass through the map file or its reader.
class VoiAncovaMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc.TypeExtension = ".vmr";
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    }
    // Writes maps of random values under the names into a native-resolution map file.
    QString writeMaps(const QStringList& names)
    {
        CerebrixZnDoc maker;
        maker.TypeExtension = ".vmr";
        maker.ResolutionX = maker.ResolutionY = maker.DimZ = 256;
        // Number of cells in the map box, at 3 voxels per cell along each axis. The data must have
        // exactly this size to match the box that is saved with it.
        const size_t n = size_t((maker.cmpXEnd - maker.cmpXStart) / 3) * size_t((maker.cmpYEnd - maker.cmpYStart) / 3) *
                         size_t((maker.cmpZEnd - maker.cmpZStart) / 3);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> value(-5.0f, 5.0f);
        maker.cmpNrOfMaps = int(names.size());
        maker.CMPs.clear();
        // Paths from an earlier call are dropped, so raw[m] belongs to map m of the latest file.
        // File names repeat between calls too: a second call overwrites group.vmp and the raw
        // files, so finish comparing against the first set before writing another.
        raw.clear();
        for (int m = 0; m < names.size(); ++m) {
            VolumeMapNR map = newVolumeMapNR(m);
            map.cmpMapName = names[m];
            map.cmpData.resize(n);
            for (float& v : map.cmpData)
                v = value(rng);
            const QString path = dir.filePath(QStringLiteral("map%1.f32").arg(m));
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            // The raw copy has to be written before the map is moved into the list below, since
            // the move takes its data away. The file closes at the end of the loop pass, which
            // flushes it before Python opens it.
            f.write(reinterpret_cast<const char*>(map.cmpData.data()), qint64(n * sizeof(float)));
            raw << path;
            maker.CMPs.push_back(std::move(map));
        }
        const QString vmp = dir.filePath("group.vmp");
        maker.saveCMPs(vmp);
        return vmp;
    }
    std::vector<double> numpyMeans(const std::vector<int>& idx, const QStringList& maps)
    {
        QStringList s;
        for (int i : idx)
            s << QString::number(i);
        // The script takes the cells from sys.argv[2] and the files from sys.argv[3] onward, so
        // the order of these arguments must follow it. One mean comes back per file, in the order
        // of maps.
        return referenceNumbers(kMeans, QStringList{QString(), s.join(',')} + maps);
    }

    QTemporaryDir dir;
    CerebrixZnDoc doc;
    QStringList raw;
    RecordingFeedback feedback;
};

}  // namespace

TEST_F(VoiAncovaMaps, WithinSubjectMeansOverRepeatedCellsMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QStringList names;
    for (const char* s : {"S1", "S2", "S3", "S4"})
        for (const char* c : {"A", "B", "C"})
            names << QStringLiteral("%1: %2").arg(s, c);
    const QString vmp = writeMaps(names);
    VoiList list;
    // Repeats, two voxels of one cell, one outside the box.
    addTestVoi(list, "FFA", {100, 100, 100, 100, 100, 100, 101, 100, 100, 150, 120, 110, 10, 10, 10});
    // Its one voxel lies outside the box. The VOI is run first and FFA second, because the run
    // keeps the design of the last VOI and the checks below need FFA's.
    addTestVoi(list, "Empty", {5, 5, 5});
    VoiAncovaRun run;
    QString why;
    ASSERT_TRUE(voiAncovaTablesFromMaps(list, {1, 0}, vmp, doc, dir.path(), run, why)) << why.toStdString();
    EXPECT_EQ(doc.cmpNrOfMaps, 12);
    EXPECT_EQ(run.tableName, "VOI: FFA");
    EXPECT_EQ(run.writtenFiles, (QStringList{dir.filePath("VOI-Empty_group.atd"), dir.filePath("VOI-FFA_group.atd")}));
    const AncovaDesign& d = run.design;
    EXPECT_EQ(d.nrOfSubjects, 4);
    EXPECT_EQ(d.nrOfWithinFactors, 1);
    EXPECT_EQ(d.levelNames[0], (QStringList{"A", "B", "C"}));
    const std::vector<int> idx = convertVOIIndicesToNativeResolution(list, 0, doc);
    // Of five voxels the one outside the box is dropped and the repeated one is kept twice.
    // Merging equal cells would change the weights and therefore the means.
    ASSERT_EQ(idx.size(), 4u);
    EXPECT_EQ(idx[0], idx[1]);
    const std::vector<double> want = numpyMeans(idx, raw);
    ASSERT_EQ(want.size(), 12u);
    ASSERT_EQ(d.originalMatrix.size(), 12);
    // The matrix runs in map order, subject by subject: entry 7 is subject 2, condition 1 counted
    // from 0 (2 * 3 + 1), which is "S3: B". The tolerance allows for float results against numpy's
    // value.
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(d.originalMatrix[i], want[size_t(i)], 1e-5) << i;
    // A VOI with no cell in the box gives zeros.
    EXPECT_TRUE(fileBytes(run.writtenFiles[0]).contains("\"Subject 1\"            0           0           0"));
}

TEST_F(VoiAncovaMaps, SubjectVoisWithOneMissingAndOneCondition)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const QString vmp = writeMaps({"Subject 01: Faces", "Subject 02: Faces", "Subject 03: Faces", "Subject 04: Faces"});
    VoiList list;
    list.voiNamingVOISubj = true;
    // Subject 03 has no VOI on purpose. From here on the position in the list no longer equals the
    // subject number: FFA_04 is entry 2 but belongs to the fourth map.
    addTestVoi(list, "FFA_01", {100, 100, 100});
    addTestVoi(list, "FFA_02", {120, 100, 100, 120, 100, 100, 130, 90, 100});
    addTestVoi(list, "FFA_04", {140, 110, 100});
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    list.subjectSpecificVOIs = true;
    VoiAncovaRun run;
    QString why;
    ASSERT_TRUE(voiAncovaTablesFromMaps(list, {0}, vmp, doc, dir.path(), run, why)) << why.toStdString();
    // A missing subject VOI is a warning and not a failure: the call still returns true, the
    // subject keeps its row and its value is 0.
    EXPECT_EQ(run.warnings, QStringList{"ERROR - Could not find subject-specific VOI matching with subject name: \"03\"."});
    const AncovaDesign& d = run.design;
    // One condition leaves nothing to compare within a subject, so the table has no within factor,
    // and the condition name becomes the name of the dependent variable.
    EXPECT_EQ(d.nrOfWithinFactors, 0);
    EXPECT_EQ(d.nrOfBetweenFactors, 1);
    EXPECT_EQ(d.dependentVariableName, "Faces");
    ASSERT_EQ(d.originalMatrix.size(), 4);
    EXPECT_EQ(d.originalMatrix[2], 0.0f);
    // List entry for the subject of each map, with -1 for the one that has none. It skips the gap,
    // so the fourth map is compared using entry 2.
    const int voiOfSubject[] = {0, 1, -1, 2};
    for (int s = 0; s < 4; ++s) {
        if (voiOfSubject[s] < 0)
            continue;
        const std::vector<double> want =
            numpyMeans(convertVOIIndicesToNativeResolution(list, voiOfSubject[s], doc), {raw[s]});
        ASSERT_EQ(want.size(), 1u);
        EXPECT_NEAR(d.originalMatrix[s], want[0], 1e-5) << s;
    }
    EXPECT_EQ(run.writtenFiles, QStringList{dir.filePath("VOI-FFA_group.atd")});
    EXPECT_TRUE(fileBytes(run.writtenFiles[0]).contains("\"Faces\""));

    // Names that give no layout, and an anatomical-resolution file, are refused.
    const QString bad = writeMaps({"S1: A", "S1: B"});
    EXPECT_FALSE(voiAncovaTablesFromMaps(list, {0}, bad, doc, dir.path(), run, why));
    EXPECT_EQ(why, "ERROR - Can not assign maps to subject's conditions!\nPlease edit map VMP names or load appropriate "
                   "VMP file.");
    // No file of this name was written to the folder, so this call fails at loading, before map
    // names matter.
    EXPECT_FALSE(voiAncovaTablesFromMaps(list, {0}, dir.filePath("none.vmp"), doc, dir.path(), run, why));
    EXPECT_EQ(why, "INFO: Error loading VMP file. This function requires a \"native resolution\" VMP as input.");
}
