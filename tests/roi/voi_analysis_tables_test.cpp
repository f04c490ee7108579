// The VOI analysis outputs as values and files: the VGD file of fake fits
// (two predictors, three VOIs, statistics on and off) read back by
// numpy.loadtxt; the VVD file of two VTCs written by numpy (100 and 120
// volumes) against numpy's VOI means, with and without header; voxel-level
// tables for the three coordinate codes with a voxel outside the box;
// centre-of-gravity texts and the across-subject table against numpy; the
// mask file read back; the peak voxel of both conventions.
#include "roi/voi_analysis_tables.h"

#include "document/cerebrix_zn_doc.h"
#include "document/msk_file.h"
#include "foundation/recording_feedback.h"
#include "tests/roi/voi_test_lists.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>

namespace {

// Results lie four to a predictor in the order b, SE, t, p, so statistic k of predictor j is at 4
// * j + k. With base 1 the first predictor gets 1.125 to 4.125 and the second starts at 11.125.
// The distinct values make a swapped row or column visible.
RegionGlmStore fakeFit(float base)
{
    RegionGlmStore s;
    s.kind = RegionGlmStore::Kind::RegionFit;
    s.roiGLMPredictorNames = {"A", "Bb"};
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k)
            s.roiGLMResults.push_back(base + 10.0f * float(j) + float(k) + 0.125f);
    s.roiGLMResults[7] = -0.0000123456f;   // p of predictor 2: a text of 12 characters
    return s;
}

// numpy reads the body after the header and titles; prints rows, columns and the values.
const char* kLoad = R"PY(
import sys
import numpy as np
lines = open(sys.argv[1]).read().split('\n')
skip = int(sys.argv[2])
body = np.loadtxt(sys.argv[1], skiprows=skip, ndmin=2)
print(body.shape[0], body.shape[1])
print(' '.join(repr(v) for v in body.ravel()))
)PY";

TEST(VoiAnalysisTables, VgdFileOfFakeFitsReadsBackInNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The bases 1, 2 and 3 give each VOI its own numbers, so columns in the wrong order would
    // fail.
    const std::vector<RegionGlmStore> fits = {fakeFit(1.0f), fakeFit(2.0f), fakeFit(3.0f)};
    const QStringList names = {"FFA", "PPA left", "V1"};
    for (const bool stats : {false, true}) {
        DataTableContents t;
        QString why;
        ASSERT_TRUE(voiGlmTable(names, fits, stats, t, why)) << why.toStdString();
        // Two predictors with four statistics each give 8 rows; without statistics just the two
        // betas remain.
        const int R = stats ? 8 : 2;
        ASSERT_EQ(int(t.cells.size()), R);
        EXPECT_EQ(t.rowTitles.front(), "1  A  b1");
        EXPECT_EQ(t.rowTitles.back(), stats ? "8  Bb  p2" : "2  Bb  b2");
        if (stats)
            EXPECT_EQ(t.rowTitles[2], "3  A  SE1");

        VoiGlmArguments a;
        a.betaStatistics = stats;
        a.separateSubjectPredictors = a.separateStudyPredictors = true;
        // The header has a plain yes or no for the transformation, so the code 2 is expected as
        // yes.
        a.zTransformation = 2;
        const QString path = vgdFileName(dir.filePath(stats ? "stats.txt" : "plain"));
        ASSERT_TRUE(writeVGDFile(path, t, a, why)) << why.toStdString();
        const QByteArray bytes = fileBytes(path);
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GE(lines.size(), 13 + R);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "<header>");
        EXPECT_EQ(lines[2], "NrOfVOIs:         3");
        EXPECT_EQ(lines[3], "NrOfBetas:        2");
        EXPECT_EQ(lines[4], stats ? "BetaStatistics:   yes" : "BetaStatistics:   no");
        EXPECT_EQ(lines[5], "IncludeConfounds: no");
        EXPECT_EQ(lines[6], "SepSubjPreds:     yes");
        EXPECT_EQ(lines[7], "SepStudyPreds:    yes");
        EXPECT_EQ(lines[8], "zTransformation:  yes");
        // The first two labels are the same with and without statistics, because the betas of both
        // predictors come before the first SE row. Testing the start of the line therefore serves
        // both passes.
        EXPECT_TRUE(lines[9].startsWith("RowLabels: \"1  A  b1\" \"2  Bb  b2\""));
        EXPECT_EQ(lines[10], "</header>");
        EXPECT_EQ(lines[11], "");
        EXPECT_EQ(lines[12], "\"FFA\" \"PPA left\" \"V1\"");
        // Values are right-aligned to 10 characters with one space between them. A text longer
        // than 10 widens its column and is not cut, as the p row below shows.
        EXPECT_EQ(lines[13], "     1.125      2.125      3.125");
        if (stats)   // the 12-character p text stands whole
            EXPECT_EQ(lines[20], "-1.23456e-05 -1.23456e-05 -1.23456e-05");

        QString out;
        ASSERT_TRUE(runPython(kLoad, out, {path, "13"})) << out.toStdString();
        const std::vector<double> got = parseNumbers(out);
        ASSERT_EQ(got.size(), size_t(2 + R * 3));
        EXPECT_EQ(got[0], R);
        EXPECT_EQ(got[1], 3);
        // The file goes through the statistics outside and the predictors inside, while a fit is
        // stored the other way round. For s = 3, j = 1 and i = 0 the value read is got[2 + 7 * 3]
        // = got[23], and its source is roiGLMResults[7].
        for (int s = 0; s < (stats ? 4 : 1); ++s)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i) {
                    const double want = fits[size_t(i)].roiGLMResults[size_t(4 * j + s)];
                    EXPECT_NEAR(got[size_t(2 + (s * 2 + j) * 3 + i)], want, 1e-5 * std::max(1.0, std::fabs(want)));
                }
    }
    // Names: the extension rule.
    const std::pair<const char*, const char*> files[] = {
        {"out.txt", "out.txt.vgd"}, {"a.VGD", "a.VGD"}, {"b.vgd", "b.vgd"}, {"c", "c.vgd"}};
    // An extension that already matches in upper or lower case is kept as typed. A different one
    // is kept too and gets the new one added after it.
    for (const auto& [chosen, want] : files)
        EXPECT_EQ(vgdFileName(chosen), want);
    EXPECT_EQ(vvdFileName("x.Vvd"), "x.Vvd");
    EXPECT_EQ(vvdFileName("x.txt"), "x.txt.vvd");

    // No fit, a short fit, and a folder that cannot take the file.
    DataTableContents t;
    QString why;
    EXPECT_FALSE(voiGlmTable({}, {}, false, t, why));
    std::vector<RegionGlmStore> shortFit = fits;
    // Four values cover one predictor out of two. A single short fit has to refuse the whole
    // table, even without statistics, where the betas alone would be shown.
    shortFit[2].roiGLMResults.resize(4);
    EXPECT_FALSE(voiGlmTable(names, shortFit, false, t, why));
    ASSERT_TRUE(voiGlmTable(names, fits, false, t, why));
    // The folder named none was not created, so opening the file fails and the reason comes back
    // in why.
    EXPECT_FALSE(writeVGDFile(dir.filePath("none/x.vgd"), t, VoiGlmArguments{}, why));
    EXPECT_TRUE(why.startsWith("ERROR: Could not write VGD file")) << why.toStdString();
}

// The hand-written float formatter has to give the same characters as printf's %.6g, which the C
// library serves here as the reference for fixed edge values and for a large random set.
TEST(VoiAnalysisTables, FastFloatTextEqualsPrintf)
{
    // These sit where %.6g changes form. 1e-4 is still written in fixed notation and smaller
    // numbers with an exponent; 999999.4 stays 999999, but 999999.5 rounds up to 1e+06. Signed
    // zero, infinity and NaN are in the list as well.
    std::vector<float> values = {0.0f, -0.0f, 1e-4f, 9.99999e-5f, 0.000100001f, 999999.5f, 999999.4f, 99999.95f,
                                 99999.96f, 9.999995f, 12345.25f, 12345.35f, -12345.25f, 0.5f, 1.0f, 100000.0f,
                                 -3.0f, 1234.5625f, 0.123456789f, 1e6f, 1e7f, 65535.5f, -32768.0f,
                                 std::numeric_limits<float>::infinity(), std::nanf("")};
    // The fixed seed makes a failing run repeatable with the same values.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> sample(-32768, 32767), count(1, 400);
    // Powers from -6 to 7 reach past both ends of the fixed notation, so small and large exponent
    // forms are drawn too.
    std::uniform_real_distribution<float> exponent(-6.0f, 7.0f), mantissa(-1.0f, 1.0f);
    for (int i = 0; i < 300000; ++i) {
        int n = count(rng);   // means of 16-bit samples, as the courses hold
        long long sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += sample(rng);
        values.push_back(float(double(sum * 37) / n));
        values.push_back(mantissa(rng) * std::pow(10.0f, exponent(rng)));
        // Eighths are exact in binary: 9873 / 8 = 1234.125 lies halfway between two six-digit
        // texts, and the formatter must choose the one printf chooses, 1234.12.
        values.push_back(float(sample(rng)) / 8.0f);   // exact ties of the sixth digit
    }
    int bad = 0;
    for (float v : values) {
        char got[32], want[64];
        // The text is taken by the returned length, so the buffer need not end in a null
        // character.
        const int n = floatValueChars(got, v);
        std::snprintf(want, sizeof want, "%.6g", double(v));
        // The counter goes up for each mismatch, but just the first nine are printed, which keeps
        // a broken formatter from flooding the log.
        if (std::string(got, size_t(n)) != want && ++bad < 10)
            ADD_FAILURE() << want << " written as " << std::string(got, size_t(n));
    }
    EXPECT_EQ(bad, 0);
}

TEST(VoiAnalysisTables, RequestsAndCallerOptions)
{
    struct Case {
        const char* file;
        int voi;
        bool checkVoi;
        bool ok;
        const char* info;
    };
    // The extension is matched without regard to case. Note the last case: an unsupported file is
    // refused with an empty info text, so a caller cannot tell failure from the message alone.
    const Case cases[] = {
        {"", 0, false, false, "INFO: You must specify a design matrix file before running this function!"},
        {"d.sdm", -1, true, false, "INFO: You must select a VOI before running this function!"},
        {"d.Sdm", -1, false, true, ""},
        {"d.rtc", 0, true, true, ""},
        {"d.MDM", 0, true, true, ""},
        {"d.txt", 0, true, false, ""},
    };
    for (const Case& c : cases) {
        QString info;
        EXPECT_EQ(checkVoiGlmRequest(c.file, c.voi, c.checkVoi, info), c.ok) << c.file;
        EXPECT_EQ(info, c.info) << c.file;
    }
    EXPECT_EQ(voiGlmDesignKind("x.MdM"), VoiGlmDesign::MultiStudy);
    EXPECT_EQ(voiGlmDesignKind("x.rtc"), VoiGlmDesign::SingleStudy);

    VoiGlmArguments a;
    a.separateSubjectPredictors = a.separateStudyPredictors = true;   // subject wins
    a.serialCorrection = true;
    a.includeConfounds = true;
    a.zTransformation = 2;
    a.baselineThreshold = 0.3f;
    const RegionGlmCallerOptions o = voiGlmCallerOptions(a);
    // separatePredictors packs two switches into one number: 2 for separate subjects, 1 for
    // separate studies. With both set it is 2; once the subject switch is off, the study switch
    // that is still set gives 1.
    EXPECT_EQ(o.separatePredictors, 2);
    EXPECT_TRUE(o.afterCorrection && o.showConfounds);
    EXPECT_FALSE(o.graphs || o.tables || o.autocorrelationGraphs);
    EXPECT_EQ(o.zTransformation, 2);
    EXPECT_FLOAT_EQ(o.baselineThreshold, 0.3f);
    a.separateSubjectPredictors = false;
    EXPECT_EQ(voiGlmCallerOptions(a).separatePredictors, 1);
    // The single-VOI variant takes its output switches from the caller. serialCorrection is still
    // set in a, yet afterCorrection is false here, unlike in the table options above.
    const RegionGlmCallerOptions single = singleVoiGlmCallerOptions(a, true, false, true, false);
    EXPECT_TRUE(single.graphs && single.autocorrelationGraphs && !single.tables && !single.afterCorrection);

    VoiList list;
    addTestVoi(list, "FFA_S1", {});
    addTestVoi(list, "FFA_S2", {});
    EXPECT_EQ(voiGlmRegionNames(list), (QStringList{"FFA_S1", "FFA_S2"}));
    // The subject representation is built from the names before the mode is switched on. FFA_S1
    // and FFA_S2 then count as one region, FFA.
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    list.subjectSpecificVOIs = true;
    EXPECT_EQ(voiGlmRegionNames(list), QStringList{"FFA"});

    // The VTC set of the time-course tables.
    QStringList set;
    QString info;
    // With the selected-only switch on, an empty path is refused. With it off the path is ignored
    // and the list's own files count, which is why a.vtc does not help while that list is still
    // empty.
    EXPECT_FALSE(voiAnalysisVtcSet(list, true, QString(), set, info));
    EXPECT_TRUE(info.startsWith("INFO: No VTC file selected!<br><br>Select a VTC file in the \"<b>Time course (VTC) "
                                "Files</b>\" list box"));
    EXPECT_FALSE(voiAnalysisVtcSet(list, false, "a.vtc", set, info));
    EXPECT_EQ(info, "No VTC file available");
    list.voiVTCFiles = {"b.vtc", "c.vtc"};
    // The list now has two files, but the selected-only switch still yields just the path handed
    // in.
    ASSERT_TRUE(voiAnalysisVtcSet(list, true, "a.vtc", set, info));
    EXPECT_EQ(set, QStringList{"a.vtc"});
    ASSERT_TRUE(voiAnalysisVtcSet(list, false, "a.vtc", set, info));
    EXPECT_EQ(set, (QStringList{"b.vtc", "c.vtc"}));
}

// Two VTCs (100 and 120 volumes), box 10..22 on every axis at resolution 1;
// prints per VTC the VOI means (VOI after VOI, volume after volume) and one
// voxel's course for the voxel-level table.
const char* kVtcs = R"PY(
import struct, sys
import numpy as np
d, vois = sys.argv[1], sys.argv[2]
n, s0 = 12, 10
vox = [np.array([int(v) for v in g.split(',')]).reshape(-1, 3) for g in vois.split(';')]
rng = np.random.default_rng(5)
for name, T in (("S1_a.vtc", 100), ("S1_b.vtc", 120)):
    data = rng.integers(-3000, 3000, size=(n, n, n, T)).astype('<i2')
    data[0, 0, 0, :5] = [-12345, 9, 99999 % 30000, 1, -1]
    with open(d + '/' + name, 'wb') as f:
        f.write(struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0')
        f.write(struct.pack('<8H', T, 1, s0, s0 + n, s0, s0 + n, s0, s0 + n))
        f.write(struct.pack('<hfff2h', 1, 2000.0, 2.5, 1.25, 10, 0))
        f.write(data.tobytes())
    for v in vox:
        inside = [(x, y, z) for x, y, z in v if all(s0 + 1 < c < s0 + n - 1 for c in (x, y, z))]
        m = np.mean([data[z - s0, y - s0, x - s0].astype(np.float64) for x, y, z in inside], axis=0)
        print(' '.join(repr(float(np.float32(x))) for x in m))
    x, y, z = vox[0][0]
    print(' '.join(str(int(c)) for c in data[z - s0, y - s0, x - s0]))
)PY";

// Setup has Python write both VTCs and compute the reference courses from the voxels as the VOI
// list stores them, so the C++ code and numpy start from the same coordinates. The tests then read
// the files through doc and compare.
class VoiTimeCourses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(dir.isValid());
        // The first voxel is listed twice and must count twice in the mean, as it does in the
        // script. In the next VOI the voxel at 2, 2, 2 lies outside the box and is left out; the
        // script keeps coordinates from 12 to 20.
        addTestVoi(list, "S1_FFA", {12, 13, 14, 15, 13, 14, 20, 20, 20, 12, 13, 14});
        addTestVoi(list, "S1_PPA left", {17, 12, 16, 2, 2, 2, 18, 19, 12});
        addTestVoi(list, "S1_V1", {14, 14, 14});
        QStringList groups;
        // Commas join the coordinates within a VOI and semicolons join the VOIs, which is how the
        // script splits its argument.
        for (int i = 0; i < list.nrOfVOIs; ++i) {
            QStringList g;
            for (const VoiVoxel& v : voiStoredVoxels(list, i))
                g << QString::number(v.x) << QString::number(v.y) << QString::number(v.z);
            groups << g.join(',');
        }
        const auto ref = referenceLines(kVtcs, {dir.path(), groups.join(';')});
        ASSERT_EQ(ref.size(), 8u);
        for (int b = 0; b < 2; ++b) {
            means[size_t(b)] = {ref[size_t(4 * b)], ref[size_t(4 * b + 1)], ref[size_t(4 * b + 2)]};
            firstVoxel[b] = ref[size_t(4 * b + 3)];
        }
        doc.TypeExtension = ".vmr";
        // The volume is 40 voxels along each axis and so contains the VTC box from 10 to 22.
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 40;
        vtcs = {dir.filePath("S1_a.vtc"), dir.filePath("S1_b.vtc")};
    }

    QTemporaryDir dir;
    VoiList list;
    CerebrixZnDoc doc;
    QStringList vtcs;
    std::array<std::array<std::vector<double>, 3>, 2> means;
    std::vector<double> firstVoxel[2];
    RecordingFeedback feedback;
};

// The body is printed column by column, which puts the whole course of one VOI on one output line.
const char* kVvd = R"PY(
import sys
import numpy as np
text = open(sys.argv[1]).read()
skip = int(sys.argv[2])
body = np.loadtxt(sys.argv[1], skiprows=skip, ndmin=2)
print(body.shape[0], body.shape[1])
print(' '.join(repr(v) for v in body[:, 0]))
print(' '.join(repr(v) for v in body[:, 1]))
print(' '.join(repr(v) for v in body[:, 2]))
)PY";

TEST_F(VoiTimeCourses, VvdFileWithAndWithoutHeaderMatchesNumpyMeans)
{
    for (const bool header : {true, false}) {
        const QString path = vvdFileName(dir.filePath(header ? "with" : "without"));
        QString why;
        ASSERT_TRUE(writeVVDFile(path, list, vtcs, header, doc, why)) << why.toStdString();
        const QByteArray bytes = fileBytes(path);
        const QList<QByteArray> lines = bytes.split('\n');
        // Without a header just the title line comes before the numbers. With one, eight more
        // lines stand in front of it, so 9 are skipped.
        int skip = 1;
        if (header) {
            ASSERT_GE(lines.size(), 9);
            EXPECT_EQ(lines[0], "");
            EXPECT_EQ(lines[1], "<header>");
            EXPECT_EQ(lines[2], "NrOfVOIs: 3");
            EXPECT_EQ(lines[3], "NrOfVTCs: 2");
            EXPECT_EQ(lines[4], "VTC-File-1: \tNrOfVolumes: 100\tFileName: \"S1_a.vtc\"");
            EXPECT_EQ(lines[5], "VTC-File-2: \tNrOfVolumes: 120\tFileName: \"S1_b.vtc\"");
            EXPECT_EQ(lines[6], "</header>");
            EXPECT_EQ(lines[7], "");
            skip = 9;
        }
        EXPECT_EQ(lines[skip - 1], "\"S1_FFA\" \"S1_PPA left\" \"S1_V1\"");
        QString out;
        ASSERT_TRUE(runPython(kVvd, out, {path, QString::number(skip)})) << out.toStdString();
        const QStringList rows = out.trimmed().split('\n');
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0], "220 3");
        for (int k = 0; k < 3; ++k) {
            const std::vector<double> got = parseNumbers(rows[k + 1]);
            ASSERT_EQ(got.size(), 220u);
            for (int t = 0; t < 220; ++t) {
                // The volumes of both files follow each other without a gap in one column: row 99
                // is the last of the first VTC, and row 100 is volume 0 of the second.
                const double want = t < 100 ? means[0][k][size_t(t)] : means[1][k][size_t(t - 100)];
                // Rounding to six significant digits changes a number by at most 5e-6 of its size,
                // so this allowance covers the loss in the text and little more.
                EXPECT_NEAR(got[size_t(t)], want, 5e-6 * std::max(1.0, std::fabs(want))) << k << " " << t;
            }
        }
    }
    EXPECT_EQ(doc.VTCNrOfVolumes, 120);   // the last VTC stays linked

    // The table of one VTC; a VTC that cannot be read keeps the old file.
    VoiTimeCourseBlock block;
    QString why;
    ASSERT_TRUE(voiTimeCourseBlock(list, vtcs[0], doc, block, why));
    const DataTableContents t = voiTimeCourseTable(list.voiNames, block);
    EXPECT_EQ(t.columnTitles, list.voiNames);
    ASSERT_EQ(t.cells.size(), 100u);
    // The table is stored by volume and then VOI, the reference by file, VOI and then volume. This
    // cell is volume 3 of the third VOI.
    EXPECT_EQ(t.cells[3][2], voiValueText(means[0][2][3]));
    EXPECT_FALSE(t.hasRowLabels);
    EXPECT_EQ(voiTimeCourseTableTitle(vtcs[1]), " VOI-VTC Data Table - S1_b.vtc");
    const QString old = dir.filePath("with.vvd");
    const QByteArray before = fileBytes(old);
    // The first VTC can be read and the second is missing. The write has to fail without touching
    // with.vvd from the loop above, so reading must succeed before the old file is replaced.
    EXPECT_FALSE(writeVVDFile(old, list, {vtcs[0], dir.filePath("gone.vtc")}, true, doc, why));
    EXPECT_EQ(fileBytes(old), before);
}

TEST_F(VoiTimeCourses, VoxelLevelRowsForTheCoordinateCodes)
{
    // A Talairach list of the same voxels as VOI 0, with one voxel far outside.
    doc.acPoint = {20, 21, 22};
    // The list is marked as Talairach, so the table code must convert its coordinates before it
    // can look up VTC cells.
    VoiList tal;
    tal.voiCoordsTAL = true;
    std::vector<std::int32_t> t;
    for (const VoiVoxel& v : voiStoredVoxels(list, 0)) {
        // Converting the stored voxels with the document's own AC point and convention makes the
        // list lead back to the same cells, so the reference course stays valid.
        const VoiVoxel c = internalToTalairach(v, doc.acPoint, doc.RadiologicalConvention);
        t.insert(t.end(), {c.x, c.y, c.z});
    }
    t.insert(t.end(), {-60, 0, 0});
    addTestVoi(tal, "S1_FFA", t);
    struct Case {
        int code;
        int head;
    };
    // Code 0 adds no coordinate rows. Codes 1 and 2 put three rows for x, y and z on top, with
    // Talairach values for 1 and internal values for 2, and the volumes move down by three.
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{2, 3}}) {
        DataTableContents out;
        QString why;
        ASSERT_TRUE(voiVoxelLevelTable(tal, 0, vtcs[1], c.code, doc, out, why)) << why.toStdString();
        ASSERT_EQ(out.columnTitles, (QStringList{"1", "2", "3", "4", "5"}));
        ASSERT_EQ(int(out.cells.size()), c.head + 120);
        EXPECT_EQ(out.rowTitles[c.head], "1");
        if (c.head) {
            EXPECT_EQ(out.rowTitles.mid(0, 3), (QStringList{"x", "y", "z"}));
            const VoiVoxel want = c.code == 1 ? VoiVoxel{t[0], t[1], t[2]} : VoiVoxel{12, 13, 14};
            EXPECT_EQ(out.cells[0][0], QString::number(want.x));
            EXPECT_EQ(out.cells[1][0], QString::number(want.y));
            EXPECT_EQ(out.cells[2][0], QString::number(want.z));
        }
        for (int r = 0; r < 120; ++r) {
            const QStringList& row = out.cells[size_t(c.head + r)];
            ASSERT_EQ(row.size(), 5);
            // Single voxels are shown as the whole numbers stored in the VTC, not as means, so the
            // texts can be compared directly. Index 1 is the second file, the one passed to the
            // table.
            EXPECT_EQ(row[0], QString::number(int(firstVoxel[1][size_t(r)])));
            EXPECT_EQ(row[3], row[0]);   // the repeated voxel
            EXPECT_EQ(row[4], "");       // outside the box: no values
        }
    }
    EXPECT_EQ(voiVoxelLevelTitle("S1_FFA", vtcs[0]), " Voxel-Level Data Table [VOI: S1_FFA, VTC: S1_a.vtc]");
    // The neurological rule reads internal z = c3 + X.
    doc.RadiologicalConvention = false;
    // Just the convention has changed; the Talairach list is the same as before. The internal z in
    // the third row now has to come from adding the Talairach X to the AC point's 22.
    DataTableContents out;
    QString why;
    ASSERT_TRUE(voiVoxelLevelTable(tal, 0, vtcs[1], 2, doc, out, why));
    EXPECT_EQ(out.cells[2][0], QString::number(22 + t[0]));
}

// Subjects are split by a vertical bar and VOIs by a semicolon. The centre is taken per subject
// first and the mean and deviation over those centres, so a subject with more voxels weighs no
// more. ddof=0 divides by the number of subjects.
const char* kCentres = R"PY(
import sys
import numpy as np
for g in sys.argv[1].split(';'):
    subj = [np.array([int(v) for v in s.split(',')]).reshape(-1, 3).astype(float).mean(axis=0) for s in g.split('|')]
    c = np.array(subj)
    print(' '.join(repr(v) for v in list(c.mean(axis=0)) + list(c.std(axis=0, ddof=0))))
)PY";

TEST(VoiCentres, TextsAndTheAcrossSubjectTableAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Centres are written with two significant digits, so from 100 upwards the exponent form
    // appears: 123.4 becomes 1.2e+02, while -42.36 is shortened to -42.
    const std::pair<double, const char*> texts[] = {
        {-42.36, "-42"}, {123.4, "1.2e+02"}, {5.56, "5.6"}, {100.4, "1e+02"}, {0.0, "0"}, {-0.049, "-0.049"}};
    for (const auto& [v, want] : texts)
        EXPECT_EQ(centreOfGravityText(v), want) << v;

    // Talairach lists: FFA of three subjects (10, 11, 12 voxels), PPA of two
    // (10 and 11) with S3's missing.
    VoiList list;
    list.voiCoordsTAL = true;
    list.voiNamingVOISubj = true;
    // The coordinates are kept by name so that the reference script later gets the same numbers
    // that went into the list.
    std::map<QString, std::vector<std::int32_t>> voxels;
    // The remainders spread the voxels over x from -40 to -28, y from 10 to 18 and z from 5 to 15.
    // The steps of 7 modulo 13 do not repeat within 13 voxels, so the voxels of one VOI differ.
    auto make = [&](const QString& name, int n, int seed) {
        std::vector<std::int32_t> t;
        for (int i = 0; i < n; ++i)
            t.insert(t.end(), {-40 + (i * 7 + seed) % 13, 10 + (i * 3 + seed) % 9, 5 + (i * 5 + seed * 2) % 11});
        voxels[name] = t;
        addTestVoi(list, name, t);
    };
    // The order of these calls is the list order. FFA_S3 is added fourth, which is why the per-VOI
    // table below has it in row 3.
    make("FFA_S1", 10, 1), make("FFA_S2", 11, 2), make("PPA_S1", 10, 3), make("FFA_S3", 12, 4),
        make("PPA_S2", 11, 5);
    ASSERT_TRUE(createVOIsSubjectsRepresentation(list));
    CerebrixZnDoc doc;

    DataTableContents t;
    QStringList missing;
    QString info;
    // The representation has been built, but the mode is still off, and the table is refused on
    // that account.
    EXPECT_FALSE(voiCentreOfGravityAcrossSubjectsTable(list, doc, t, missing, info));
    EXPECT_EQ(info, "INFO - This option works only in subject-specific VOI mode.");
    list.subjectSpecificVOIs = true;
    ASSERT_TRUE(voiCentreOfGravityAcrossSubjectsTable(list, doc, t, missing, info));
    // A missing subject does not stop the table. The absent VOI is reported by the name it would
    // have had, and PPA is averaged over the two subjects that have one.
    EXPECT_EQ(missing, QStringList{"PPA_S3"});
    EXPECT_TRUE(missingSubjectVoisWarning(missing).endsWith(":\nPPA_S3"));
    EXPECT_TRUE(missingSubjectVoisWarning({}).isEmpty());
    EXPECT_EQ(t.rowTitles, (QStringList{"FFA", "PPA"}));
    EXPECT_EQ(t.columnTitles, (QStringList{"mean x", "mean y", "mean z", "stdev x", "stdev y", "stdev z", "NrOfVoxels"}));

    auto group = [&](std::initializer_list<const char*> names) {
        QStringList parts;
        for (const char* n : names) {
            QStringList s;
            for (std::int32_t v : voxels[n])
                s << QString::number(v);
            parts << s.join(',');
        }
        return parts.join('|');
    };
    const auto ref = referenceLines(kCentres, {group({"FFA_S1", "FFA_S2", "FFA_S3"}) + ";" + group({"PPA_S1", "PPA_S2"})});
    ASSERT_EQ(ref.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(t.cells[size_t(r)][c], centreOfGravityText(ref[size_t(r)][size_t(c)])) << r << " " << c;
        // FFA has (10 + 11 + 12) / 3 = 11 voxels on average and PPA (10 + 11) / 2 = 10.5.
        EXPECT_EQ(t.cells[size_t(r)][6], "11");   // 11 and 10.5 rounded up
    }

    // One row per VOI: its own centre, its count.
    const DataTableContents each = voiCentreOfGravityTable(list, doc);
    ASSERT_EQ(each.cells.size(), 5u);
    EXPECT_EQ(each.rowTitles[3], "FFA_S3");
    EXPECT_EQ(each.cells[3][6], "12");
    EXPECT_EQ(voiCentreOfGravityTitle(true), " Across Subjects VOI Center-Of-Gravity Table  [Talairach coordinates]");
}

// The same two VOIs are written under different selections and grids, and each mask is read back
// and checked cell by cell at known voxels. The call also fills the document's secondary VMR,
// which is checked along with the file.
TEST(VoiMask, FileFromAllOrSelectedVoisReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    doc.FileName = dir.filePath("anat.vmr");
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 40;
    doc.talBoxXStart = doc.talBoxYStart = doc.talBoxZStart = 4;
    doc.talBoxXEnd = doc.talBoxYEnd = doc.talBoxZEnd = 34;
    VoiList list;
    addTestVoi(list, "A", {10, 10, 10, 11, 10, 10});
    addTestVoi(list, "B", {20, 21, 22});

    struct Case {
        bool all;
        std::vector<int> selected;
        int resolution;
        bool vtc;
        int cells;
        int step, start;
    };
    const Case cases[] = {
        {true, {}, 2, false, 3, 2, 4},    // x 10 and 11 fall in cells 3 and 4 (rounded half up)
        {false, {1}, 2, false, 1, 2, 4},  // only B
        {false, {1}, 1, false, 1, 1, 4},
        {true, {}, 1, true, 2, 3, 7},     // the linked VTC's grid wins: x 10 and 11 share a cell
    };
    // The document is shared by the cases. The last one links a VTC whose grid then overrides the
    // requested resolution, so a case added after it would meet that grid too.
    for (const Case& c : cases) {
        if (c.vtc) {
            doc.VTCResolution = 3;
            doc.VTCNrOfVolumes = 5;
            doc.VTCXStart = doc.VTCYStart = doc.VTCZStart = 7;
            doc.VTCXEnd = doc.VTCYEnd = doc.VTCZEnd = 37;
        }
        // The path has no extension; the writer adds .msk, which is why the reading below names
        // it. Each case overwrites the file of the one before.
        const QString path = dir.filePath("mask");
        int cells = 0;
        QString why;
        ASSERT_TRUE(createMaskFileFromVOIs(list, c.selected, c.all, c.resolution, doc, path, cells, why))
            << why.toStdString();
        EXPECT_EQ(cells, c.cells);
        MskFileRecord mask;
        ASSERT_TRUE(readMskFile(path + ".msk", mask, why)) << why.toStdString();
        EXPECT_EQ(mask.resolution, c.step);
        EXPECT_EQ(mask.xStart, c.start);
        EXPECT_EQ(countMaskCells(mask), c.cells);
        // With start 4 and step 2, x 10 gives floor(3 + 0.5) = 3 and x 11 gives floor(3.5 + 0.5) =
        // 4. With start 7 and step 3 they give floor(1.5) and floor(1.83), both 1, which is why
        // that case has one cell fewer.
        auto cellOf = [&](int v) { return int(std::floor(double(v - c.start) / c.step + 0.5)); };
        const int nx = mask.cellsX(), ny = mask.cellsY();
        // Cells are stored with x running fastest, then y, then z, and the dimensions come from
        // the mask that was read.
        auto at = [&](int x, int y, int z) { return mask.cells[size_t(cellOf(x) + cellOf(y) * nx + cellOf(z) * nx * ny)]; };
        EXPECT_NE(at(20, 21, 22), 0);
        // VOI A is in the mask just in the cases that take the whole list, while B, checked above,
        // belongs to each selection.
        EXPECT_EQ(at(10, 10, 10) != 0, c.all);
        EXPECT_EQ(doc.SecondaryVMRName, "MaskFromVOIs.vmr");
        EXPECT_EQ(doc.SecondaryVMRFileName, dir.filePath("MaskFromVOIs.vmr"));
        EXPECT_FALSE(doc.ShowSecondaryVMR);
        ASSERT_EQ(doc.SecondaryVMRData.size(), size_t(40 * 40 * 40));
        // The secondary volume is in VMR voxels, not mask cells: 20 + 21 * 40 + 22 * 1600 = 36060
        // is the voxel of B in a cube of side 40.
        EXPECT_EQ(doc.SecondaryVMRData[size_t(20 + 21 * 40 + 22 * 1600)], 235);
    }
    // No VOI selected, a folder that does not exist.
    int cells = 0;
    QString why;
    // With the switch for the whole list off, an empty selection is an error and not an empty
    // mask.
    EXPECT_FALSE(createMaskFileFromVOIs(list, {}, false, 2, doc, dir.filePath("m"), cells, why));
    EXPECT_EQ(why, "INFO: You must select a VOI before running this function!");
    EXPECT_FALSE(createMaskFileFromVOIs(list, {}, true, 2, doc, dir.filePath("no/m"), cells, why));
    EXPECT_TRUE(why.startsWith("ERROR: Could not write MSK file")) << why.toStdString();
    EXPECT_EQ(maskFromVOIsReport(12),
              "<html><head></head><body><br><h3>VTC mask created from VOIs</h3><p>12 voxels im mask.</p><br><br>");
}

TEST(VoiPeaks, CrossPointOfBothConventions)
{
    CerebrixZnDoc doc;
    doc.acPoint = {100, 110, 120};
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    struct Case {
        bool radiological;
        std::array<int, 3> talairach;
    };
    const Case cases[] = {{true, {10, -20, 5}}, {false, {10, -20, 5}}, {true, {-33, 40, -12}}, {false, {-33, 40, -12}}};
    for (const Case& c : cases) {
        doc.RadiologicalConvention = c.radiological;
        // The expected point comes from the plain conversion, so inside the volume the peak
        // function may add nothing to it but the change to float.
        const VoiVoxel want = talairachToInternal({c.talairach[0], c.talairach[1], c.talairach[2]}, doc.acPoint,
                                                  c.radiological);
        const std::array<float, 3> got = peakCrossPointOf(doc, c.talairach);
        EXPECT_EQ(got[0], float(want.x));
        EXPECT_EQ(got[1], float(want.y));
        EXPECT_EQ(got[2], float(want.z)) << c.radiological;
    }
    // Held inside the volume.
    doc.RadiologicalConvention = true;
    // Talairach X runs along internal z. Under this convention -500 lands at 120 + 500 = 620, past
    // the far side, and is held at 255, the last index of 256.
    EXPECT_EQ(peakCrossPointOf(doc, {-500, 0, 0})[2], 255.0f);
    // This document has no maps, and -1 stands for no map to take peaks from.
    EXPECT_EQ(voiPeakMapIndex(doc), -1);
}

TEST(VoiPeaks, TableOfTheFirstShownMap)
{
    CerebrixZnDoc doc;
    doc.vmpNrOfMaps = 2;
    // The end values belong to the box, so 10 to 12 is three voxels per axis and a map holds 27
    // values.
    doc.vmpXStart = 10, doc.vmpXEnd = 12, doc.vmpYStart = 10, doc.vmpYEnd = 12, doc.vmpZStart = 10, doc.vmpZEnd = 12;
    doc.VMPs.resize(2);
    for (VolumeMapAR& m : doc.VMPs) {
        m.vmpData.assign(27, 0.0f);
        m.vmpMapType = 1;
        m.vmpDF1 = 20;
    }
    // The index is 1 + 1 * 3 + 1 * 9 = 13, with x running fastest and each coordinate counted from
    // 10.
    doc.VMPs[1].vmpData[13] = -6.0f;   // (11, 11, 11)
    // This 5 at (10, 10, 10) is the larger signed value, but the peak expected below is the -6.
    // The comparison goes by magnitude, and the sign is kept in the table.
    doc.VMPs[1].vmpData[0] = 5.0f;
    // Maps are loaded but none is shown, which gives -1 just as having no maps does.
    doc.vmpNrOfShownMaps = 0;
    EXPECT_EQ(voiPeakMapIndex(doc), -1);
    doc.vmpNrOfShownMaps = 2;
    doc.vmpShownMaps = {1, 0};   // two shown: the first one counts
    ASSERT_EQ(voiPeakMapIndex(doc), 1);
    VoiList list;
    addTestVoi(list, "a", {10, 10, 10, 11, 11, 11});
    // A VOI without a voxel in the map box still gets its row, so the rows stay in step with the
    // VOI list.
    addTestVoi(list, "outside", {50, 50, 50});
    DataTableContents t;
    QString why;
    ASSERT_TRUE(voiPeakTable(list, doc, 1, t, why));
    EXPECT_EQ(t.columnTitles, (QStringList{"Peak X", "Peak Y", "Peak Z", "t", "p"}));
    EXPECT_EQ(t.rowTitles, (QStringList{"a", "outside"}));
    EXPECT_TRUE(t.hasRowLabels);
    const VoiVoxel peak = internalToTalairach({11, 11, 11}, doc.acPoint, doc.RadiologicalConvention);
    ASSERT_EQ(t.cells[0].size(), 5);
    EXPECT_EQ(t.cells[0].mid(0, 4), (QStringList{QString::number(peak.x), QString::number(peak.y),
                                                 QString::number(peak.z), "-6.000000"}));
    // A t of -6 with 20 degrees of freedom has a p below 0.00005, so its text starts with four
    // zeros after the point. Checking just the start avoids fixing the last digits.
    EXPECT_TRUE(t.cells[0][4].startsWith("0.0000"));
    EXPECT_EQ(t.cells[1], QStringList(5, QString()));   // no voxel in the map box: nothing to jump to
    // Map indices count from 0, so with two maps the index 2 is already out of range and is
    // refused.
    EXPECT_FALSE(voiPeakTable(list, doc, 2, t, why));
    EXPECT_EQ(voiPeakTableTitle(), " Cluster Peak Table  [Talairach Coordinates]");
}

}  // namespace
