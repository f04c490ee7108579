// The VOI details report: title, statistic lines, summary over the first map
// (smallest and largest absolute value with their signs), columns for one
// and three maps, the bare list without maps, an empty VOI, p formats; the
// native-resolution cells of a VOI.
#include "roi/voi_report.h"

#include "document/cerebrix_zn_doc.h"
#include "roi/voi_edit.h"
#include "roi/voi_maps.h"
#include "tests/maps/map_test_document.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

constexpr int kN = 8;

// Sets type 1 with df 10 twice, on the document and on each map. The TypeOfStatistic line of the
// report follows the document's own fields, as the case table further down shows by changing
// nothing else.
void addMaps(CerebrixZnDoc& doc, int maps)
{
    makeShownMapDocument(doc, kN, kN, kN, maps);
    doc.currentMapType = 1;
    doc.currentDF1 = 10;
    for (int m = 0; m < maps; ++m) {
        doc.VMPs[std::size_t(m)].vmpMapType = 1;
        doc.VMPs[std::size_t(m)].vmpDF1 = 10;
    }
}

// x runs fastest, then y, then z: (1, 2, 3) lands on (3 * 8 + 2) * 8 + 1 = 209. The result is a
// reference, so tests write map values through it; m must be an existing map and the coordinates
// must stay below kN.
float& at(CerebrixZnDoc& doc, int m, int x, int y, int z)
{
    return doc.VMPs[std::size_t(m)].vmpData[(std::size_t(z) * kN + y) * kN + x];
}

}  // namespace

TEST(VoiReport, SummaryAndColumnsOfOneAndThreeMaps)
{
    for (int maps : {1, 3}) {
        SCOPED_TRACE(maps);
        CerebrixZnDoc doc;
        addMaps(doc, maps);
        // Mixed signs separate a choice by magnitude from one by plain value: the magnitudes give
        // 3 and -5, plain values would give -5 and 4. The sum is -5 + 3 + 4 = 2 and the mean 2 / 3
        // = 0.666667.
        at(doc, 0, 1, 2, 3) = -5.0f;
        at(doc, 0, 2, 2, 3) = 3.0f;
        at(doc, 0, 3, 2, 3) = 4.0f;
        VoiList list;
        appendVoi(list, "A", {{1, 2, 3}, {2, 2, 3}, {3, 2, 3}}, doc.acPoint, false, false);
        const QString text = voiDetailsReport(list, 0, "A", doc);
        EXPECT_TRUE(text.startsWith("\n        DETAILS FOR VOI \"A\"\n\nRandomEffectsAnalysis: No\n\n"
                                    "TypeOfStatistic:       t(10)\n\nNrOfVoxels:            3\n\n"));
        EXPECT_EQ(text.contains("Summary statistics for VMP 1:\n\n"), maps > 1);
        EXPECT_TRUE(text.contains("AbsStatMinValue:       3.000000\nAbsStatMaxValue:       -5.000000\n\n"
                                  "AvgStatValue:          0.666667\n"));
        EXPECT_TRUE(text.contains("StatWeightedMass:      2.000000\nPWeightedMass:         "));
        if (maps == 1) {
            EXPECT_TRUE(text.contains("ListOfVOIVoxels:\n\n x   y   z     StatValue     p\n"
                                      "------------------------------------------\n  3   1   2    -5.000000  "));
        } else {
            EXPECT_TRUE(text.contains(" x   y   z     StatValue 1   p         StatValue 2   p         StatValue 3   p\n"
                                      "------------------------------------------" +
                                      QString("-").repeated(42) + "\n"));
        }
        // z x y, then a statistic and a p value per map.
        const QStringList lines = text.split('\n');
        // The text ends with a newline, so split leaves an empty last element and the row of the
        // last voxel sits at size - 2.
        const QString last = lines[lines.size() - 2];
        EXPECT_TRUE(last.startsWith("  3   3   2     4.000000  ")) << last.toStdString();
        // Three coordinates plus a value and a p per map: 5 fields for one map, 9 for three.
        EXPECT_EQ(last.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).size(), 3 + 2 * maps);
    }
}

TEST(VoiReport, WithoutMapsEmptyVoiAndOtherTypes)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = ".vmr";
    VoiList list;
    appendVoi(list, "B", {{4, 5, 6}}, doc.acPoint, false, false);
    appendVoi(list, "empty", {}, doc.acPoint, false, false);
    EXPECT_EQ(voiDetailsReport(list, 0, "B", doc), "\n        DETAILS FOR VOI \"B\"\n\nNoStatisticAvailable\n\n"
                                                   "NrOfVoxels:            1\n\nListOfVOIVoxels:\n\n x   y   z\n"
                                                   "-----------\n  6   4   5\n");
    // From here the same document has maps, and VOI 1 has no voxels: its report has to end after
    // the voxel count, with neither summary nor list.
    addMaps(doc, 1);
    struct Case {
        int type, df1, df2, rfx, subjects;
        const char* line;
    };
    // With rfx set, the df comes from the subjects, 12 - 1 = 11, and not from df1 = 10. Type 1
    // turns from t into F when both dfs are set, and type 3 from LAG into RC when df2 is not zero.
    const Case cases[] = {
        {1, 10, 0, 1, 12, "t(11)"},  {1, 0, 0, 0, 0, "t"},           {1, 3, 20, 0, 0, "F(3,20)"},
        {1, 0, 20, 0, 0, "ID-1, df-0"}, {4, 0, 5, 0, 0, "F"},        {2, 30, 0, 0, 0, "r(30)"},
        {3, 0, 0, 0, 0, "LAG"},       {3, 0, 2, 0, 0, "RC"},         {15, 0, 0, 0, 0, "beta (no p values)"},
        {16, 7, 0, 0, 0, "ProbMap (7 subjects"}, {9, 4, 0, 0, 0, "ID-9, df-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        doc.currentMapType = c.type, doc.currentDF1 = c.df1, doc.currentDF2 = c.df2, doc.rfxMaps = c.rfx,
        doc.glmNrOfSubjects = c.subjects;
        EXPECT_EQ(voiDetailsReport(list, 1, "empty", doc),
                  QStringLiteral("\n        DETAILS FOR VOI \"empty\"\n\nRandomEffectsAnalysis: %1\n\n"
                                 "TypeOfStatistic:       %2\n\nNrOfVoxels:            0\n\n")
                      .arg(c.rfx ? "Yes" : "No", c.line));
    }
}

// Small values switch to exponent form, and 0.000001 is already among them. An exact zero is the
// exception and keeps the six decimals.
TEST(VoiReport, PValueFormats)
{
    const std::pair<float, const char*> cases[] = {
        {0.0000005f, "5.0000e-07"}, {0.01f, "0.010000"}, {0.0f, "0.000000"}, {0.000001f, "1.0000e-06"}};
    for (const auto& [p, text] : cases)
        EXPECT_EQ(voiPValueText(p), QString::fromLatin1(text));
}

TEST(VoiNativeIndices, BoxShrunkByOneAndRounding)
{
    CerebrixZnDoc doc;
    doc.cmpResolution = 3;
    doc.cmpXStart = 57, doc.cmpXEnd = 231, doc.cmpYStart = 52, doc.cmpYEnd = 172, doc.cmpZStart = 59,
    doc.cmpZEnd = 197;
    VoiList list;
    // Of the x values, 58 and 230 touch the margin of the box 57 to 231 and drop out. 60 gives
    // cell 1, 61 gives 4 / 3 = 1.33, also cell 1, and the second 60 is kept, so one index is
    // expected three times.
    appendVoi(list, "N", {{60, 100, 100}, {61, 100, 100}, {58, 100, 100}, {60, 100, 100}, {230, 100, 100}},
              doc.acPoint, false, false);
    const int nx = (231 - 57) / 3, ny = (172 - 52) / 3;
    // With nx = 58 and ny = 40 this is 928 + 32480 = 33408, so the expected index is 33409.
    const int rest = 16 * nx + 14 * nx * ny;   // y 48 / 3 = 16, z 41 / 3 = 13.67 -> 14
    EXPECT_EQ(convertVOIIndicesToNativeResolution(list, 0, doc), (std::vector<int>{1 + rest, 1 + rest, 1 + rest}));
}
