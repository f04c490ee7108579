// The records, the cut search, the choices and the log of the bridge removal
// on small volumes whose cuts are known.

#include "anatomy/topology/bridge_removal_run.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/topology/topology_phantoms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The queue stores voxels in blocks that are allocated as the writer reaches them and released
// once the reader has emptied them. Of the 2 * 2 = 4 places one stays free, so three entries are
// the most it holds.
TEST(FringeQueue, TwoBlocksOfTwoHoldThreeAndReleaseBlocksReadEmpty)
{
    arrayFringeQueueC q(2, 2);
    EXPECT_TRUE(q.push({1, 0, 0}));
    EXPECT_TRUE(q.push({2, 0, 0}));
    EXPECT_TRUE(q.push({3, 0, 0}));
    // A full queue refuses the voxel and returns false. The entries already in it stay as they
    // were, which the pops below confirm.
    EXPECT_FALSE(q.push({4, 0, 0}));
    EXPECT_EQ(q.count(), 3);
    EXPECT_EQ(q.allocatedBlocks(), 2);
    voxT v;
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v.x, 1);
    ASSERT_TRUE(q.pop(v));   // last of block 0, the writer is in block 1
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(q.allocatedBlocks(), 1);
    // The queue wraps round: 4 takes the second place of block 1, and 5 goes into block 0, which
    // was released above. With 3, 4 and 5 waiting it is full again, so 6 is refused.
    EXPECT_TRUE(q.push({4, 0, 0}));
    EXPECT_TRUE(q.push({5, 0, 0}));
    EXPECT_FALSE(q.push({6, 0, 0}));
    for (int expected : {3, 4, 5}) {
        ASSERT_TRUE(q.pop(v));
        EXPECT_EQ(v.x, expected);
    }
    // Reading from an empty queue returns false and must not push the count below zero.
    EXPECT_FALSE(q.pop(v));
    EXPECT_EQ(q.count(), 0);
}

TEST(Psq, IteratesNewestFirstAndKeepsTheFirstPushedAsLast)
{
    psq<int> list;
    for (int v : {1, 2, 3})
        EXPECT_TRUE(list.stackpush(v));
    // Building the vector from begin() and end() walks the list just as a range loop does, newest
    // entry first. The cut search results and choices are read in this order too.
    std::vector<int> order(list.begin(), list.end());
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list.first(), 3);
    EXPECT_EQ(list.last(), 1);
    EXPECT_EQ(list.at(0), 3);
    EXPECT_EQ(list.count(), 3);
}

TEST(NeighbourTables, RowsInCellOrderClosedBy99)
{
    // The braces set the tables to zero, so a place that initPasEasNSas() fails to fill reads 0
    // and not the closing 99.
    NeighbourTables t{};
    initPasEasNSas(t);
    struct Row {
        const int* row;
        int length;
        std::vector<int> cells;
    };
    // The cells of a 3 x 3 x 3 cube are numbered x + 3y + 9z, with 13 in the centre. Cell 4, the
    // middle of the first layer, shares faces with 1, 3, 5, 7 and 13; the centre is left out,
    // which gives the first row. The rest of a row is filled with 99.
    const Row rows[] = {
        {t.sas[4], 5, {1, 3, 5, 7, 99}},
        {t.sas[0], 5, {1, 3, 9, 99, 99}},
        {t.pas[0], 17, {1, 3, 4, 9, 10, 12, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}},
        {t.eas[0], 13, {1, 3, 4, 9, 10, 12, 99, 99, 99, 99, 99, 99, 99}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(std::vector<int>(r.row, r.row + r.length), r.cells);
    // The centre may not appear as a neighbour of any cell, in any place of the rows.
    for (int c = 0; c < 27; ++c)
        for (int i = 0; i < 17; ++i)
            EXPECT_NE(t.pas[c][i], 13);
    EXPECT_EQ(t.eas[1][11], 99);   // an edge cell has 11 neighbours through faces or edges besides the centre
}

TEST(BridgeRemovalBox, OneVoxelObjectGivesAThreeCubedBox)
{
    BridgeRemovalRun run(12, 12, 12);
    std::vector<unsigned char> object(12 * 12 * 12, 0);
    // The index is (z * 12 + y) * 12 + x, so this is the voxel x = 5, y = 6, z = 7. Three
    // different coordinates reveal swapped axes.
    object[(size_t(7) * 12 + 6) * 12 + 5] = 240;
    // Voxels on the outer planes of the volume become air.
    for (size_t i : {size_t(0), (size_t(5) * 12 + 5) * 12 + 11, (size_t(11) * 12 + 3) * 12 + 4, size_t(6 * 12 + 0) * 12 + 6})
        object[i] = 240;
    run.setObject(object.data());
    run.prepare();
    // The box reaches one voxel beyond the object on each side: x 5 gives 4 to 6, y 6 gives 5 to
    // 7, z 7 gives 6 to 8.
    EXPECT_EQ(std::vector<int>({run.minX, run.maxX, run.minY, run.maxY, run.minZ, run.maxZ}),
              std::vector<int>({4, 6, 5, 7, 6, 8}));
    EXPECT_EQ(run.nVoxInPosObj, 1);
    EXPECT_EQ(run.nVoxInBlock, 27);
    // Within the box the negative object is everything the object is not: 27 - 1 = 26 voxels. It
    // holds 0 on the object and 63 on the background.
    EXPECT_EQ(run.nVoxInNegObj, 26);
    EXPECT_EQ(run.negObj(5, 6, 7), 0);
    EXPECT_EQ(run.negObj(4, 6, 7), 63);
    // The first of three object voxels placed on a border plane: x = 11 here, then z = 11 and y =
    // 0. Each has to read as air, and none may have widened the box above.
    EXPECT_EQ(run.posObj(11, 5, 5), 0);
    EXPECT_EQ(run.posObj(4, 3, 11), 0);
    EXPECT_EQ(run.posObj(6, 0, 6), 0);
}

// A prepared run over a phantom, both cut searches done.
struct SearchedRun {
    explicit SearchedRun(const TopologyPhantom& p) : run(p.dim, p.dim, p.dim)
    {
        run.setObject(p.object.data());
        run.setIntensities(p.intensities.data());
        run.prepare();
        // deletionDamage() and additionDamage() measure against these three values, so they are
        // set before the searches produce any cuts to be costed.
        run.g_averageGrayIntensity = 80.0f;
        run.g_thresholdIntensity = 107.0f;
        run.g_averageWhiteIntensity = 135.0f;
        // The same search runs twice: over the background for cuts across holes, then over the
        // object for cuts through handles. Each fills its own list in the run.
        negativeOk = run.cutAllST(run.listOfNegativeCutPs, run.negObj);
        positiveOk = run.cutAllST(run.listOfPositiveCutPs, run.posObj);
    }
    BridgeRemovalRun run;
    bool negativeOk = false;
    bool positiveOk = false;
};

TEST(CutSearch, BallHasNoCutTorusOneOnEachSide)
{
    struct Case {
        const char* name;
        TopologyPhantom phantom;
        int positive;
        int negative;
    };
    // A ball has no handle and so nothing to cut. A torus can be opened by cutting its ring or by
    // closing its hole, which makes one cut on each side.
    const Case cases[] = {{"ball", ballPhantom(), 0, 0}, {"torus", torusPhantom(), 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchedRun s(c.phantom);
        EXPECT_TRUE(s.negativeOk);
        EXPECT_TRUE(s.positiveOk);
        EXPECT_EQ(s.run.listOfPositiveCutPs.count(), c.positive);
        EXPECT_EQ(s.run.listOfNegativeCutPs.count(), c.negative);
        // Every object voxel was grown (fluid bit) and none of the background.
        size_t grown = 0;
        for (int z = 0; z < c.phantom.dim; ++z)
            for (int y = 0; y < c.phantom.dim; ++y)
                for (int x = 0; x < c.phantom.dim; ++x) {
                    const bool object = c.phantom.object[c.phantom.at(x, y, z)] != 0;
                    const bool fluid = (s.run.posObj(x, y, z) & kFluidBit) != 0;
                    EXPECT_EQ(object, fluid);
                    grown += fluid;
                }
        // The sum of the grown voxels has to match the count that prepare() made on its own before
        // the search.
        EXPECT_EQ(int(grown), s.run.nVoxInPosObj);
    }
}

TEST(CutSearch, TorusCutsTouchAndFormOneChoice)
{
    SearchedRun s(torusPhantom());
    ASSERT_EQ(s.run.listOfPositiveCutPs.count(), 1);
    ASSERT_EQ(s.run.listOfNegativeCutPs.count(), 1);
    const cutC* positive = s.run.listOfPositiveCutPs.first();
    const cutC* negative = s.run.listOfNegativeCutPs.first();
    EXPECT_GT(positive->voxelCount(), 0);
    EXPECT_GT(negative->voxelCount(), 0);
    // Adjacency is what joins a positive and a negative cut into one choice. If these two did not
    // touch, the positive cut would have no alternative.
    EXPECT_TRUE(BridgeRemovalRun::cutsAdjacent(positive, negative));
    psq<choiceC*> choices;
    // Heuristic 2 compares the total damage of both sides, the measure checked at the end of this
    // test.
    s.run.g_choiceHeuristic = 2;
    EXPECT_TRUE(s.run.establishCorrespondence(s.run.listOfPositiveCutPs, s.run.listOfNegativeCutPs, choices));
    ASSERT_EQ(choices.count(), 1);
    EXPECT_EQ(choices.first()->positiveCuts.count(), 1);
    EXPECT_EQ(choices.first()->negativeCuts.count(), 1);
    // The cross-section of bright voxels costs less than filling the dark hole.
    EXPECT_LT(choices.first()->positiveDamage, choices.first()->negativeDamage);
}

TEST(DamageEstimates, AtTheIntensityBoundaries)
{
    struct Case {
        float wm;
        int intensity;
        float deletion;
    };
    // For white 135 the damage of deleting goes from -10 at 0 to -1 at grey, 0 at the threshold, 1
    // at white and 1.5 at 255. Between them it is proportional: 121 gives (121 - 107) / (135 -
    // 107) = 0.5. With white at 255 the value 255 counts as white and gives 1.
    const Case cases[] = {{135, 0, -10.f}, {135, 80, -1.f},  {135, 107, 0.f}, {135, 135, 1.f},
                          {135, 255, 1.5f}, {135, 121, 0.5f}, {255, 255, 1.f}, {255, 200, (200.f - 107.f) / 148.f}};
    BridgeRemovalRun run(3, 3, 3);
    run.g_averageGrayIntensity = 80.f;
    run.g_thresholdIntensity = 107.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "WM " << c.wm << " I " << c.intensity);
        run.g_averageWhiteIntensity = c.wm;
        run.unsegVMRobj(1, 1, 1) = (unsigned char)c.intensity;
        EXPECT_NEAR(run.deletionDamage({1, 1, 1}), c.deletion, 1e-5);
        // Adding a voxel costs exactly the opposite of deleting it, so one table serves both
        // functions.
        EXPECT_NEAR(run.additionDamage({1, 1, 1}), -c.deletion, 1e-5);
        // With white at 255 the stretch from white to 255 has no width, and dividing by it would
        // give 0 / 0. The check names that case plainly.
        EXPECT_FALSE(std::isnan(run.deletionDamage({1, 1, 1})));
    }
}

// Cuts placed by hand: one voxel each at the given positions.
struct HandRun {
    BridgeRemovalRun run{24, 24, 24};
    // The cut comes from run.newCut(), and the tests do not delete it. The damage is set by hand
    // and not worked out from the voxels, so a test can give any ratio between the two sides.
    cutC* cut(psq<cutC*>& list, std::initializer_list<voxT> outer, float damage, std::initializer_list<voxT> inner = {})
    {
        cutC* c = run.newCut();
        for (const voxT& v : outer)
            c->outerVox.stackpush(v);
        for (const voxT& v : inner)
            c->innerVox.stackpush(v);
        c->damage = damage;
        list.stackpush(c);
        return c;
    }
};

TEST(CutChoices, ChainsThroughBothKindsAndOnlyOverOuterVoxels)
{
    HandRun h;
    psq<cutC*>& pos = h.run.listOfPositiveCutPs;
    psq<cutC*>& neg = h.run.listOfNegativeCutPs;
    // Corner contact is enough to touch: (5,5,5) and (6,6,6) differ by one in each direction. n1
    // at (7,7,7) is two away from p1 and can join it only by way of p2.
    cutC* p1 = h.cut(pos, {{5, 5, 5}}, 1.f);
    cutC* p2 = h.cut(pos, {{6, 6, 6}}, 1.f);             // touches p1
    cutC* n1 = h.cut(neg, {{7, 7, 7}}, 1.f);             // touches only p2
    cutC* p3 = h.cut(pos, {{15, 15, 15}}, 1.f, {{17, 17, 17}});
    cutC* n2 = h.cut(neg, {{18, 18, 18}}, 1.f);          // touches p3's inner voxel only
    psq<choiceC*> choices;
    // p3 finds no partner and makes a choice alone. p2 then collects p1 and n1, so when p1's turn
    // comes it is already assigned and starts no third choice.
    h.run.establishCorrespondence(pos, neg, choices);
    ASSERT_EQ(choices.count(), 2);
    // Positives are walked newest first: p3 makes choice 1, p2 choice 2.
    const choiceC* chain = choices.first();   // the last created
    EXPECT_EQ(chain->id, 2);
    EXPECT_EQ(chain->positiveCuts.count(), 2);
    EXPECT_EQ(chain->negativeCuts.count(), 1);
    EXPECT_TRUE(p1->assignedF && p2->assignedF && n1->assignedF && p3->assignedF);
    // Inner voxels do not count for contact, so n2 stays without a choice. A negative cut that no
    // positive cut reaches does not create one.
    EXPECT_FALSE(n2->assignedF);
    EXPECT_EQ(choices.last()->negativeCuts.count(), 0);
}

TEST(CutChoices, HeuristicsTiesAndAnEmptyNegativeSide)
{
    struct Case {
        int heuristic;
        int positiveVoxels;
        float positiveDamage;
        int negativeVoxels;   // 0: no negative cut
        float negativeDamage;
        bool deleted;
    };
    // Heuristic -1 fills, 0 deletes, 1 takes the side with fewer voxels and deletes on a tie (3
    // against 3), and 2 takes the lower damage. Without a negative cut there is nothing to fill,
    // so the object is cut under each heuristic tried. The unknown 7 deletes even at the higher
    // damage, 1 against 0.
    const Case cases[] = {
        {-1, 1, 0.f, 1, 0.f, false}, {0, 1, 0.f, 1, 0.f, true},  {1, 3, 0.f, 3, 0.f, true},
        {1, 4, 0.f, 3, 0.f, false},  {1, 2, 0.f, 3, 0.f, true},  {2, 1, -2.5f, 1, 4.f, true},
        {2, 1, 1.f, 1, 0.5f, false}, {2, 1, 2.f, 0, 0.f, true},  {1, 3, 0.f, 0, 0.f, true},
        {-1, 1, 0.f, 0, 0.f, true},  {7, 1, 1.f, 1, 0.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heuristic " << c.heuristic << " pos " << c.positiveVoxels << "/"
                                        << c.positiveDamage << " neg " << c.negativeVoxels << "/" << c.negativeDamage);
        RecordingFeedback feedback;
        HandRun h;
        h.run.g_choiceHeuristic = c.heuristic;
        h.run.g_visualizationVMR_F = true;
        psq<cutC*>& pos = h.run.listOfPositiveCutPs;
        psq<cutC*>& neg = h.run.listOfNegativeCutPs;
        // The positive voxels lie in the row y = 5 and the negative ones in y = 6 from the same x,
        // so the two cuts touch and make one choice.
        cutC* p = h.cut(pos, {}, c.positiveDamage);
        for (int i = 0; i < c.positiveVoxels; ++i)
            p->outerVox.stackpush({5 + i, 5, 5});
        if (c.negativeVoxels > 0) {
            cutC* n = h.cut(neg, {}, c.negativeDamage);
            for (int i = 0; i < c.negativeVoxels; ++i)
                n->outerVox.stackpush({5 + i, 6, 5});
        }
        for (int i = 0; i < c.positiveVoxels; ++i)
            h.run.posObj(5 + i, 5, 5) = 63 + 128;
        psq<choiceC*> choices;
        h.run.establishCorrespondence(pos, neg, choices);
        ASSERT_EQ(choices.count(), 1);
        // The object volume takes only the chosen change, while the unsegmented volume serves as
        // the visualisation and shows both sides.
        h.run.makeChanges(choices, h.run.posObj);
        // If the cut was not chosen, its voxel keeps the 63 + 128 = 191 that was written above.
        EXPECT_EQ(h.run.posObj(5, 5, 5), c.deleted ? 236 : 63 + 128);
        if (c.negativeVoxels > 0) {
            // Filling writes 245 into both volumes. When deletion wins, the hole stays 0 in the
            // object and is only marked 226 as the alternative in the visualisation.
            EXPECT_EQ(h.run.posObj(5, 6, 5), c.deleted ? 0 : 245);
            EXPECT_EQ(h.run.unsegVMRobj(5, 6, 5), c.deleted ? 226 : 245);
        }
        EXPECT_EQ(h.run.unsegVMRobj(5, 5, 5), c.deleted ? 236 : 226);
        EXPECT_TRUE(h.run.logFileS.contains(c.deleted ? QStringLiteral("\n\tremoved:\n")
                                                      : QStringLiteral("\n\tadded:\n")));
        // An unknown heuristic warns once, not for each cost.
        const int expectedWarnings = (c.heuristic > 2 || c.heuristic < -1) ? 1 : 0;
        EXPECT_EQ(int(feedback.messages.size()), expectedWarnings);
    }
}

TEST(BridgeRemovalLog, OneVoxelCutDescription)
{
    BridgeRemovalRun run(128, 128, 128);
    run.g_averageGrayIntensity = 80.f;
    run.g_thresholdIntensity = 107.f;
    run.g_averageWhiteIntensity = 135.f;
    run.posObj(120, 101, 80) = 63 + 128;
    run.unsegVMRobj(120, 101, 80) = 80;
    cutC* c = run.newCut();
    c->outerVox.stackpush({120, 101, 80});
    c->damage = -0.5f;
    // The log gives the coordinates in the order z, x, y, so (120, 101, 80) becomes (80, 120,
    // 101). The first line repeats the damage stored in the cut, -0.5; the voxel's own line works
    // it out anew and gives -1, as 80 is the grey average.
    EXPECT_EQ(run.englishCutDescription(c).toLatin1(),
              QByteArray("\t\t1 voxels doing -0.5 damage at centroid: (80, 120, 101)\n"
                         "\t\t\tobject voxel (80,120,101) of intensity 80 doing -1 damage if deleted.\n"));
    // With the voxel now 0 in the object, the description changes from deleting to adding. At 20,
    // a quarter of the way from 0 to grey, deleting counts -10 + 9 / 4 = -7.75, so adding costs
    // 7.75.
    run.posObj(120, 101, 80) = 0;
    run.unsegVMRobj(120, 101, 80) = 20;
    EXPECT_EQ(run.englishCutDescriptionElaboration(c).toLatin1(),
              QByteArray("\t\t\tair voxel (80,120,101) of intensity 20 doing 7.75 damage if added.\n"));
}

TEST(BridgeRemovalLog, RunWithoutCutsInLatin1)
{
    BridgeRemovalRun run(4, 4, 4);
    run.g_averageGrayIntensity = 80.f;
    run.g_thresholdIntensity = 107.5f;
    run.g_averageWhiteIntensity = 120.f;
    run.g_choiceHeuristic = 2;
    run.g_visualizationVMR_F = true;
    // The name has one letter that Latin-1 knows and one that it does not. The first must come out
    // as the single byte F6, the second as a question mark.
    run.startLog(QStringLiteral("/data/K\u00f6ln\u4e2d/"), QStringLiteral("wm"), QStringLiteral("head"));
    psq<choiceC*> choices;
    // With both lists empty no choice arises, and makeChanges() writes just its heading with
    // nothing under it.
    run.establishCorrespondence(run.listOfPositiveCutPs, run.listOfNegativeCutPs, choices);
    run.makeChanges(choices, run.posObj);
    // prepare() and the searches did not run, so the two counts are set by hand for appendCounts()
    // to print.
    run.nVoxInBlock = 27;
    run.nVolSelftouchingChecks = 4;
    run.appendCounts();
    const QByteArray expected =
        "BRIDGE REMOVAL LOG FILE\n\nperformed with the following parameters:\ndirectory:\t\t/data/K\xf6ln?/"
        "\npresegmented input VMR:\t\twm\nUNsegmented input VMR:\t\thead\naverage gray matter intensity:\t80"
        "\nthreshold intensity:\t\t107.5\naverage white matter intensity:\t120\nseparate visualization VMR:\tyes"
        "\nchoice heuristic:\t\t2, choose the cut set doing less total damage (sum of single voxel damage "
        "estimates across all inverted voxels)\n\n\n"
        "_________________________________\n"
        "\n_______________________________\nCHANGES CHOSEN (by heuristic 2)\n"
        "\n\nNumber of voxels in the block: 27\nNumber of volume selftouching checks: 4\n";
    EXPECT_EQ(run.logBytes(), expected);
    // A heuristic without a description leaves the rest of its line empty after the tabs, and the
    // log still ends with the usual blank lines.
    run.g_choiceHeuristic = 5;
    run.g_visualizationVMR_F = false;
    run.startLog(QStringLiteral("/d/"), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_TRUE(run.logFileS.endsWith(QStringLiteral("separate visualization VMR:\tno\nchoice heuristic:\t\t\n\n\n")));
}

}   // namespace
