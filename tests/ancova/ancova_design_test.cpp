// Shared ANCOVA types: the design code of every count combination, the map
// count of every code, the default grid, emptying the block and handing a
// design over to it.

#include "ancova/ancova_design.h"

#include <gtest/gtest.h>

namespace {

TEST(AncovaDesign, CountsGiveCodesAndCodesGiveMapCounts)
{
    struct Case {
        int W, B, C, code;
        std::int64_t maps;   // with a 3, b 2, c 2, G 2, C as given
    };
    // Code 0 stands for counts that form no known design, such as two between factors or a
    // covariate beside a within factor; the map count is then 1.
    const Case cases[] = {
        {1, 0, 0, 1, 5},  {2, 0, 0, 2, 12}, {3, 0, 0, 5, 26}, {1, 1, 0, 3, 11}, {2, 1, 0, 9, 23},
        {0, 1, 0, 6, 4},  {0, 1, 2, 11, 8}, {0, 0, 3, 4, 3},  {0, 0, 0, 8, 1},  {0, 2, 0, 0, 1},
        {1, 0, 1, 0, 1},  {4, 0, 0, 0, 1},  {3, 1, 0, 0, 1},  {1, 1, 1, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.W << " " << k.B << " " << k.C);
        EXPECT_EQ(designCodeFor(k.W, k.B, k.C), k.code);
        // The same levels are passed for every row, so factors a design lacks must not count: one
        // within factor gives 5 maps whatever b, c and G are.
        EXPECT_EQ(nrOfMapsFor(k.code, 3, 2, 2, 2, k.C), k.maps);
    }
    EXPECT_EQ(nrOfMapsFor(7, 3, 2, 2, 2, 2), 2 + 3 * 2 + 2);   // read and shown, never computed
    // The first index runs fastest: 1 + 3 x 2 + 3 x 4 x 1 = 19.
    EXPECT_EQ(ancovaCellIndex(1, 2, 1, 3, 4), 1 + 3 * 2 + 12);
}

TEST(AncovaDesign, EmptyingKeepsTheRequestAndHandOverCopiesTheDesign)
{
    ANCOVAState fresh;
    // A voxel count of -1 leaves the size to the resolution; a given count, as in the 1234 below,
    // is used as it is.
    const AncovaGrid grid = ancovaGridFor(fresh, 2, -1);
    EXPECT_EQ(std::vector<int>({grid.dimX, grid.dimY, grid.dimZ}), std::vector<int>({58, 40, 46}));
    EXPECT_EQ(ancovaGridFor(fresh, 3, 1234).nVox, 1234);

    // The fields get values other than the defaults, so that a field emptied and a field kept can
    // be told apart.
    ANCOVAState s;
    s.ancovaMaps = {1, 2, 3};
    s.ancovaDesignType = 3;
    s.ancovaXStart = 1;
    s.ancovaResolution = 2;
    s.ancovaNrOfLevels = {3, 2, 0};
    s.ancovaLevelNames[0] = QStringList{"a"};
    s.ancovaStudyFiles = QStringList{"x.vtc"};
    s.ancovaTestType = 5;
    s.ancovaTestName = "kept";
    s.ancovaInputSource = 2;
    s.ancovaCovariateIndex = 1;
    s.ancovaInverseXtX = {{1.0f}};
    s.ancovaCovariateGroupMeans = {{2.0f}};
    removeAncovaBlock(s);
    EXPECT_TRUE(s.ancovaMaps.empty());
    EXPECT_EQ(s.ancovaDesignType, 0);
    EXPECT_EQ(s.ancovaXStart, fresh.ancovaXStart);
    EXPECT_EQ(s.ancovaResolution, 3);
    EXPECT_EQ(s.ancovaNrOfLevels, fresh.ancovaNrOfLevels);
    EXPECT_TRUE(s.ancovaLevelNames[0].isEmpty() && s.ancovaStudyFiles.isEmpty());
    EXPECT_EQ(s.ancovaTestType, 0);
    EXPECT_TRUE(s.ancovaCovariateGroupMeans.empty());
    EXPECT_EQ(s.ancovaTestName, "kept");
    EXPECT_EQ(s.ancovaInputSource, 2);
    EXPECT_EQ(s.ancovaCovariateIndex, 1);
    // The inverse matrix stays although the covariate group means set beside it are emptied.
    EXPECT_EQ(s.ancovaInverseXtX.size(), 1u);

    AncovaDesign d;
    d.nrOfBetweenFactors = 1;
    d.nrOfGroups = {2, 0};
    d.groupNames[0] = QStringList{"P", "C"};
    d.nrOfSubjects = 4;
    d.nrOfConditions = 3;
    d.groupingMatrix = {1, 1, 2, 2};
    d.assignedCondition1B0W = 2;
    d.contrastName = "A > B";
    const ANCOVAState h = handOverDesign(s, d, "/out/g.ava", "/g/all.glm", QStringList{"s1_a.vtc"});
    EXPECT_EQ(h.ancovaAssignedConditions, std::vector<int>{2});   // the dependent condition of a group design
    EXPECT_EQ(h.ancovaGroupingMatrix, (std::vector<int>{1, 1, 2, 2}));
    // 4 subjects x 3 conditions.
    EXPECT_EQ(h.ancovaSubjectValues.size(), 12u);
    EXPECT_EQ(h.ancovaFactorFlags, (std::array<int, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(h.ancovaFileName, "/out/g.ava");
    EXPECT_EQ(h.ancovaGLMFileName, "/g/all.glm");
    EXPECT_EQ(h.ancovaContrastName, "A > B");
    EXPECT_TRUE(h.ancovaContrastWeights.empty());
    // The design has no test name; this one comes from the state passed in, which kept it through
    // the emptying.
    EXPECT_EQ(h.ancovaTestName, "kept");
}

} // namespace
