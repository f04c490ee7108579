// Tracking from VOIs without a view: the pairs of both pairing modes for two
// and three VOIs, the selection switch, the pair colour limit, targets of
// index 254 and above, group names per pair, and the target mask of internal
// and Talairach VOIs (voxels outside dropped).
#include "diffusion/voi_fiber_tracking.h"
#include "roi/voi_list.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// n VOIs named V0, V1, ... with one voxel each at (i, 2i, 3i); colours of the table.
VoiList listOf(int n)
{
    VoiList l;
    for (int i = 0; i < n; ++i) {
        l.voiNames << QStringLiteral("V%1").arg(i);
        l.voiFirstVoxel.push_back(i);
        l.voiNrOfVoxels.push_back(1);
        l.voiVoxels.insert(l.voiVoxels.end(), {i, 2 * i, 3 * i});
    }
    l.nrOfVOIs = n;
    return l;
}

std::vector<VoiPair> calledPairs(const std::vector<VoiTrackingCall>& plan)
{
    std::vector<VoiPair> out;
    for (const VoiTrackingCall& c : plan)
        out.push_back({c.seedVoi, c.maskVoi});
    return out;
}

}  // namespace

TEST(VoiFiberTracking, PairsInListOrderForBothModes)
{
    struct Case
    {
        int n;
        VoiTrackingMode mode;
        std::vector<VoiPair> pairs;
    };
    const Case cases[] = {
        {2, VoiTrackingMode::Pairs, {{0, 1}, {1, 0}}},
        {2, VoiTrackingMode::PairsAndBack, {{0, 1}}},
        {3, VoiTrackingMode::Pairs, {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}}},
        {3, VoiTrackingMode::PairsAndBack, {{0, 1}, {0, 2}, {1, 2}}},
        {1, VoiTrackingMode::Pairs, {}},
        {3, VoiTrackingMode::FromVOIs, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiTrackingPairs(c.n, c.mode), c.pairs) << c.n << " VOIs, mode " << int(c.mode);
}

TEST(VoiFiberTracking, PlansNamesColoursAndTheSelectedPairs)
{
    VoiList l = listOf(3);
    l.overlayColorsR[0] = 200, l.overlayColorsG[0] = 100, l.overlayColorsB[0] = 0;
    l.overlayColorsR[2] = 100, l.overlayColorsG[2] = 200, l.overlayColorsB[2] = 50;
    EXPECT_EQ(voiPairColor(voiColor(l, 0), voiColor(l, 2)), (ColorRGB{255, 255, 50}));

    // Seeding: the chosen VOIs in their order, each its own group in its colour.
    auto plan = planVoiFiberTracking(l, VoiTrackingMode::FromVOIs, {2, 0}, nullptr);
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].seedVoi, 2);
    EXPECT_EQ(plan[0].maskVoi, -1);
    EXPECT_EQ(plan[0].groupName, QStringLiteral("Tracked From VOI: V2"));
    EXPECT_EQ(plan[1].color, (ColorRGB{200, 100, 0}));

    // Pair mode with only the second item selected: the pair (0, 2).
    const std::vector<bool> second{false, true, false, false, false, false};
    plan = planVoiFiberTracking(l, VoiTrackingMode::Pairs, {}, &second);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(calledPairs(plan), (std::vector<VoiPair>{{0, 2}}));
    EXPECT_EQ(plan[0].groupName, QStringLiteral("Seed VOI: V0, Intersection VOI: V2"));
    EXPECT_EQ(plan[0].color, (ColorRGB{255, 255, 50}));
    const std::vector<bool> none(6, false);
    EXPECT_TRUE(planVoiFiberTracking(l, VoiTrackingMode::Pairs, {}, &none).empty());

    // Two ways: both directions of each pair into one group.
    plan = planVoiFiberTracking(l, VoiTrackingMode::PairsAndBack, {}, nullptr);
    EXPECT_EQ(calledPairs(plan), (std::vector<VoiPair>{{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}}));
    for (size_t k = 0; k < plan.size(); ++k)
        EXPECT_EQ(plan[k].joinsPrevious, k % 2 == 1);
    EXPECT_EQ(plan[2].groupName, QStringLiteral("Seed and intersection VOIs: V0, V2"));
    EXPECT_EQ(plan[3].groupName, plan[2].groupName);
}

TEST(VoiFiberTracking, TargetsOfIndex254AndAboveAreSkipped)
{
    const VoiList l = listOf(256);
    std::vector<bool> selected(voiTrackingPairs(256, VoiTrackingMode::Pairs).size(), false);
    // Pairs (0, 253), (0, 254), (0, 255), (254, 0): numbers 252, 253, 254 and 254 * 255.
    for (size_t k : {size_t(252), size_t(253), size_t(254), size_t(254 * 255)})
        selected[k] = true;
    const auto plan = planVoiFiberTracking(l, VoiTrackingMode::Pairs, {}, &selected);
    EXPECT_EQ(calledPairs(plan), (std::vector<VoiPair>{{0, 253}, {254, 0}}));
}

TEST(VoiFiberTracking, TargetMaskOfInternalAndTalairachVOIs)
{
    VoiList l;
    l.voiNames = {QStringLiteral("a")};
    l.nrOfVOIs = 1;
    l.voiFirstVoxel = {0};
    l.voiNrOfVoxels = {4};
    l.voiVoxels = {1, 2, 3, 0, 0, 0, 1, 2, 3, 4, 0, 0};   // a repeat and one outside x
    const int dx = 4, dy = 3, dz = 5;
    std::vector<std::uint8_t> mask(size_t(dx * dy * dz), 7);
    const AcPoint centre{};
    EXPECT_EQ(fillVoiTargetMask(mask, dx, dy, dz, l, 0, centre, true), 2);
    EXPECT_EQ(std::accumulate(mask.begin(), mask.end(), 0), 2) << "cleared, then two ones";
    EXPECT_EQ(mask[size_t(1 + dx * (2 + dy * 3))], 1);
    EXPECT_EQ(mask[0], 1);

    // Talairach triples (a, b, c) about the centre: x = cx - b, y = cy - c, z = cz -/+ a.
    VoiList tal = l;
    tal.voiCoordsTAL = true;
    tal.voiNrOfVoxels = {3};
    tal.voiVoxels = {1, -1, 0, -1, 2, 1, 9, 0, 0};   // the last falls outside z
    AcPoint c;
    c.x = 2, c.y = 1, c.z = 2;
    EXPECT_EQ(fillVoiTargetMask(mask, dx, dy, dz, tal, 0, c, false), 2);
    EXPECT_EQ(mask[size_t(3 + dx * (1 + dy * 3))], 1) << "(1, -1, 0) -> (3, 1, 3)";
    EXPECT_EQ(mask[size_t(0 + dx * (0 + dy * 1))], 1) << "(-1, 2, 1) -> (0, 0, 1)";
    EXPECT_EQ(fillVoiTargetMask(mask, dx, dy, dz, tal, 0, c, true), 2);
    EXPECT_EQ(mask[size_t(3 + dx * (1 + dy * 1))], 1) << "radiological: (1, -1, 0) -> (3, 1, 1)";
    EXPECT_EQ(fillVoiTargetMask(mask, dx, dy, dz, l, 5, centre, true), 0) << "no such VOI";
}
