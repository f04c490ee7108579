// The colour rule of the shown maps, the significance test and the colour
// entry of a value, on a one-voxel map box with the default overlay table
// (entry i: (255, 75 + 20 i, 0); entry 10 + i: (0, 75 + 20 i, 255 - 20 i)).
#include "views/slice/map_colour.h"

#include "views/slice/display_tables.h"

#include <gtest/gtest.h>

namespace {

// Builds a store of one-voxel maps from short specs and checks the colour, the significance answer
// and the table entry that the map functions return for it. A colour case runs from MapCase
// through storeOf to colourOf, which fills the colour tables and then asks MapColourRule for the
// voxel over a grey of 100. The defaults describe a fully opaque map with thresholds 4 and 8, so a
// case states just what differs. The significance and entry tests call their functions directly on
// the same kind of store.
struct MapCase {
    float value = 0.0f;
    int type = 1;
    float lo = 4.0f, hi = 8.0f;
    int includeAbove = 1;
    float opacity = 1.0f;
    bool ownColours = false;
    int lags = 0, lagMin = 0, lagMax = 0, ccOverlay = 0;
};

struct Case {
    const char* name;
    std::vector<MapCase> maps;
    int integration = 1;
    int useMax = 0;
    bool positive = true, negative = true;
    MapColour expected;
};

// The box spans 2..2 on all three axes, so (2, 2, 2) is the one voxel inside and each map needs a
// single value. The maps are shown in the order given.
MapStoreAR storeOf(const std::vector<MapCase>& specs)
{
    MapStoreAR s;
    s.vmpNrOfMaps = int(specs.size());
    s.vmpXStart = s.vmpYStart = s.vmpZStart = 2;
    s.vmpXEnd = s.vmpYEnd = s.vmpZEnd = 2;
    s.vmpResolution = 1;
    for (size_t i = 0; i < specs.size(); ++i) {
        VolumeMapAR m = newVolumeMapAR(int(i));
        const MapCase& p = specs[i];
        m.vmpData = {p.value};
        m.vmpMapType = p.type;
        m.vmpThreshMin = p.lo;
        m.vmpThreshMax = p.hi;
        m.vmpIncludeValuesGreaterMax = p.includeAbove;
        m.vmpOpacity = p.opacity;
        m.vmpUseMapColors = p.ownColours;
        m.vmpNrOfLags = p.lags;
        m.vmpLagMin = p.lagMin;
        m.vmpLagMax = p.lagMax;
        m.vmpCCOverlay = p.ccOverlay;
        s.VMPs.push_back(m);
        s.vmpShownMaps.push_back(int(i));
    }
    s.vmpNrOfShownMaps = int(specs.size());
    return s;
}

// The per-map tables must be filled before the rule reads them through fields. The default x hits
// the voxel; 3 falls outside the box.
MapColour colourOf(const MapStoreAR& store, const MapDisplay& display, int x = 2)
{
    DisplayTables t;
    fillDefaultDisplayTables(t);
    MapDisplayFields fields;
    ensureMapColourTables(store, fields, t.overlayColorR, t.overlayColorG, t.overlayColorB);
    return MapColourRule(store, fields, display, nullptr).colourOf(x, 2, 2, 100, 100, 100);
}

MapCase v(float value)
{
    MapCase s;
    s.value = value;
    return s;
}

// Takes the spec by value, so equal and lag can serve as the base of several cases without being
// changed.
MapCase with(MapCase s, auto&& change)
{
    change(s);
    return s;
}

const MapColour kNone{};

}  // namespace

TEST(MapColourRule, FollowsTheTableOfCases)
{
    // With both thresholds at 4 there is no span to divide: 4 takes step 0 and anything above
    // takes step 9.
    const MapCase equal = with(v(4.0f), [](MapCase& s) { s.hi = 4.0f; });
    // For type 3 the whole part of the value is the lag and the fraction the correlation: 3.45 is
    // lag 3 with 0.45, above the minimum of 0.3. Lowering lagMax to 2 excludes it.
    const MapCase lag = with(v(3.45f), [](MapCase& s) { s.type = 3, s.lo = 0.3f, s.lags = 5, s.lagMax = 4; });
    // Used twice in one case, it still gives two colours, since newVolumeMapAR receives the map's
    // index: blue for the first and green for the second. Their average of 127.5 is expected as
    // 128.
    const MapCase blue = with(v(8.0f), [](MapCase& s) { s.ownColours = true; });
    // The steps fit 9 * (|v| - lo) / (hi - lo) cut to a whole number: -4.5 gives 1.125, hence
    // entry 11. Adding (255, 75, 0) and (255, 255, 0) gives (510, 330, 0), scaled to (255, 165,
    // 0). In the last case 6 lies halfway between the thresholds, so (255, 155, 0) is mixed half
    // and half with the grey, and 177.5 is cut to 177.
    const std::vector<Case> cases = {
        {"PositiveAtMinimumTakesStep0", {v(4.0f)}, 1, 0, true, true, {255, 75, 0}},
        {"NegativeAtMinusMinimumHasNone", {v(-4.0f)}, 1, 0, true, true, kNone},
        {"NegativeJustBeyondTakesEntry11", {v(-4.5f)}, 1, 0, true, true, {0, 95, 235}},
        {"AboveMaxWithoutIncludeHasNone", {with(v(9.0f), [](MapCase& s) { s.includeAbove = 0; })}, 1, 0, true, true, kNone},
        {"ExactlyMaxWithoutIncludeTakesStep9", {with(v(8.0f), [](MapCase& s) { s.includeAbove = 0; })}, 1, 0, true, true, {255, 255, 0}},
        {"FarAboveMaxTakesStep9", {v(100.0f)}, 1, 0, true, true, {255, 255, 0}},
        {"BelowMinimumHasNone", {v(3.99f)}, 1, 0, true, true, kNone},
        {"PositiveSideOffHasNone", {v(6.0f)}, 1, 0, false, true, kNone},
        {"EqualThresholdsAtThemTakeStep0", {equal}, 1, 0, true, true, {255, 75, 0}},
        {"EqualThresholdsAboveTakeStep9", {with(equal, [](MapCase& s) { s.value = 5.0f; })}, 1, 0, true, true, {255, 255, 0}},
        {"LagColouringTakesEntry14", {lag}, 1, 0, true, true, {0, 155, 175}},
        {"NegativeLagHasNone", {with(lag, [](MapCase& s) { s.value = -3.45f; })}, 1, 0, true, true, kNone},
        {"LagOutsideRangeHasNone", {with(lag, [](MapCase& s) { s.lagMax = 2; })}, 1, 0, true, true, kNone},
        {"TransparencyMinusOneAtMinimumIsAnatomy", {with(v(4.0f), [](MapCase& s) { s.opacity = -1.0f; })}, 1, 0, true, true, {100, 100, 100}},
        {"TransparencyMinusOneAtMaximumIsPure", {with(v(8.0f), [](MapCase& s) { s.opacity = -1.0f; })}, 1, 0, true, true, {255, 255, 0}},
        {"FixedOpacityHalf", {with(v(8.0f), [](MapCase& s) { s.opacity = 0.5f; })}, 1, 0, true, true, {177, 177, 50}},
        {"OwnColoursAtMaximum", {blue}, 1, 0, true, true, {0, 0, 255}},
        {"AverageOfTwoMaps", {blue, blue}, 1, 0, true, true, {0, 128, 128}},
        {"AddOfTwoMaps", {blue, blue}, 2, 0, true, true, {0, 255, 255}},
        {"AddScalesTheLargestTo255", {v(4.0f), v(8.0f)}, 2, 0, true, true, {255, 165, 0}},
        {"StrongestMapBlendsOnce", {v(6.0f)}, 1, 1, true, true, {177, 127, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapStoreAR store = storeOf(c.maps);
        MapDisplay d;
        d.colorIntegrationMode = c.integration;
        d.useMaxSignificanceForBlending = c.useMax;
        d.showPositive = c.positive;
        d.showNegative = c.negative;
        const MapColour got = colourOf(store, d);
        EXPECT_EQ(got.r, c.expected.r);
        // Without a colour, red alone carries the answer, so green and blue are not compared.
        if (c.expected.isColour()) {
            EXPECT_EQ(got.g, c.expected.g);
            EXPECT_EQ(got.b, c.expected.b);
        }
    }
}

TEST(MapColourRule, OutsideTheBoxOrWithoutMapsHasNoColour)
{
    MapStoreAR store = storeOf({v(6.0f)});
    EXPECT_FALSE(colourOf(store, MapDisplay{}, 3).isColour());
    // The count decides: the map and its entry in the shown list are still there.
    store.vmpNrOfShownMaps = 0;
    EXPECT_FALSE(colourOf(store, MapDisplay{}).isColour());
}

TEST(MapColourRule, ColourTablesCoverTheLargestShownMapAndRefillAll)
{
    MapStoreAR store = storeOf({v(6.0f), v(6.0f), v(6.0f)});
    // Tables are indexed by map number and not by display position, so showing map 2 alone needs
    // three of them.
    store.vmpShownMaps = {2};
    store.vmpNrOfShownMaps = 1;
    DisplayTables t;
    fillDefaultDisplayTables(t);
    MapDisplayFields fields;
    fields.mapLutR.assign(1, {});   // a stale table of one map
    ensureMapColourTables(store, fields, t.overlayColorR, t.overlayColorG, t.overlayColorB);
    ASSERT_EQ(fields.mapLutR.size(), 3u);
    EXPECT_EQ(fields.mapLutR[0][0], 255);   // refilled too
    EXPECT_EQ(fields.mapLutG[2][19], 255);
    EXPECT_EQ(fields.mapLutB[2][19], 75);
}

TEST(VoxelSignificance, ReportsTheFirstShownMapThatPasses)
{
    MapStoreAR store = storeOf({v(10.0f), v(5.0f), v(1.0f)});
    // Display order is reversed: map 2 fails with 1, map 1 passes with 5, and the search ends
    // there.
    store.vmpShownMaps = {2, 1, 0};
    float value = -7.0f;
    int map = -7;
    EXPECT_TRUE(isVoxelSignificant(store, MapDisplay{}, 2, 2, 2, &value, &map));
    EXPECT_EQ(map, 1);   // map 0 is stronger but later in display order
    EXPECT_FLOAT_EQ(value, 5.0f);

    store.VMPs[0].vmpData = {-4.0f};   // -v must exceed the threshold
    store.VMPs[1].vmpData = {3.0f};
    EXPECT_FALSE(isVoxelSignificant(store, MapDisplay{}, 2, 2, 2, &value, &map));
    // A miss inside the box resets both outputs, while a position outside it leaves them
    // untouched, so callers must look at the return value first.
    EXPECT_EQ(map, -1);
    EXPECT_EQ(value, 0.0f);

    value = -7.0f, map = -7;
    EXPECT_FALSE(isVoxelSignificant(store, MapDisplay{}, 1, 2, 2, &value, &map));   // outside the box
    EXPECT_EQ(map, -7);
    EXPECT_EQ(value, -7.0f);

    // Current type 3: the correlation part decides and the lag range skips maps.
    store.VMPs[1].vmpData = {2.5f};
    store.VMPs[0].vmpData = {1.6f};
    MapDisplay cc;
    cc.currentMapType = 3;
    cc.currentLagMin = 1, cc.currentLagMax = 1;
    for (auto& m : store.VMPs)
        m.vmpThreshMin = 0.3f;
    // In display order, 1.0 has lag 1 but correlation 0, 2.5 has lag 2 outside 1..1, and 1.6
    // passes with lag 1 and 0.6. The correlation alone is reported, without the lag.
    EXPECT_TRUE(isVoxelSignificant(store, cc, 2, 2, 2, &value, &map));
    EXPECT_EQ(map, 0);
    EXPECT_NEAR(value, 0.6f, 1e-5f);
}

TEST(MapColourEntry, FollowsTheCurrentThresholds)
{
    const MapStoreAR store = storeOf({v(1.0f)});
    MapDisplay d;
    // This function takes its thresholds from the display settings and not from the map in the
    // store.
    d.currentThreshMin = 4.0f, d.currentThreshMax = 8.0f;
    const struct {
        float value;
        // 6 gives 9 * 2 / 4 = 4.5, cut to 4. Negative values start at 10, and -4 already has an
        // entry here, although MapColourRule gives no colour at exactly the negative minimum.
        int entry;
    } cases[] = {{4.0f, 0}, {6.0f, 4}, {8.0f, 9}, {50.0f, 9}, {3.9f, -1}, {-4.0f, 10}, {-8.0f, 19}};
    for (const auto& c : cases)
        EXPECT_EQ(getVMPColorFromStatValAsByte(store, d, c.value), c.entry) << c.value;
    d.currentMapType = 3;
    // Type 3 has no negative side.
    EXPECT_EQ(getVMPColorFromStatValAsByte(store, d, -6.0f), -1);
    d.currentThreshMax = 4.0f;   // equal thresholds: no division by zero
    EXPECT_EQ(getVMPColorFromStatValAsByte(store, d, 4.0f), 0);
    EXPECT_EQ(getVMPColorFromStatValAsByte(store, d, 5.0f), 9);
    d.showPositive = false;
    EXPECT_EQ(getVMPColorFromStatValAsByte(store, d, 6.0f), -1);
}

TEST(MarkColour, TakesTheMarkEntryAndNoneFor255)
{
    std::vector<std::uint8_t> marks(2 * 2 * 2, 255);
    // x runs fastest, so index 1 is voxel (1, 0, 0); the others keep 255, which means unmarked.
    marks[1] = 7;
    const VolumeRef ref{marks.data(), 2, 2, 2};
    std::array<std::uint8_t, 256> r{}, g{}, b{};
    r[7] = 10, g[7] = 20, b[7] = 30;
    const MapColour c = getMarkColorForVoxel(ref, 1, 0, 0, r, g, b);
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.g, 20);
    EXPECT_EQ(c.b, 30);
    EXPECT_FALSE(getMarkColorForVoxel(ref, 0, 0, 0, r, g, b).isColour());
    EXPECT_FALSE(getMarkColorForVoxel(ref, 2, 0, 0, r, g, b).isColour());
    EXPECT_FALSE(getMarkColorForVoxel(VolumeRef{}, 0, 0, 0, r, g, b).isColour());
}
