// Overlay colouring of surface maps on a five-vertex fixture: one table of
// values, thresholds and options against the code each gets; averaging and
// overdraw of two maps; cluster removal by area; threshold ordering.

#include "surface/maps/surface_clusters.h"
#include "surface/maps/surface_map_overlay.h"
#include "surface/mesh/color_codes.h"
#include "tests/surface/mesh_test_support.h"

namespace {

// A strip of four triangles: 0-1-2, 1-3-2, 1-4-3 and a far vertex 5 joined
// only by a thin triangle 4-5-3.
SurfaceMesh fixture()
{
    // Neighbouring triangles share the edges 1-2 and 1-3, so all five vertices form one connected
    // patch.
    SurfaceMesh m = meshFrom({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {20, 0, 0}},
                             {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}});
    return m;
}

// Each entry has its own red and green value, so a wrong index shows up as a different code. The
// cases below expect entries 0 to 9 for positive values and 10 to 19 for negative ones.
SurfaceOverlayTable rampTable()
{
    SurfaceOverlayTable t;
    for (int k = 0; k < 20; ++k) {
        t.r[size_t(k)] = static_cast<unsigned char>(k);
        t.g[size_t(k)] = static_cast<unsigned char>(100 + k);
        t.b[size_t(k)] = 7;
    }
    return t;
}

// Repeats the formula of rampTable to give the expected code of entry k; the two must be changed
// together.
int tableEntry(int k)
{
    return colorcode::packed(k, 100 + k, 7);
}

SurfaceMap tMap()
{
    SurfaceMap m = std::move(newSurfaceMaps(0, 1, false, 1).front());
    // The two colour ranges have different ends, so sign and position can be read from the result.
    // Halfway through thresholds 4 to 8, the value 6 gives blue 100 + 0.5 * 155 = 177.5, stored as
    // 177.
    m.smpColorPosMin = {0, 0, 100};
    m.smpColorPosMax = {0, 0, 255};
    m.smpColorNegMin = {100, 100, 50};
    m.smpColorNegMax = {200, 200, 100};
    return m;
}

}  // namespace

TEST(SurfaceMapOverlay, CodeOfOneValue)
{
    const SurfaceMesh mesh = fixture();
    const SurfaceOverlayTable lut = rampTable();
    struct Case {
        const char* name;
        float value;
        int type;
        float min, max;
        // With 1, values above the maximum keep the end colour; with 0 they stay uncoloured.
        int incl;
        bool own;
        int lags;          // lag maps: nrOfLags; ccShowValues 0 when > 0
        bool positive;     // smpShowPositive
        int expected;
    };
    const int none = -1;
    // For -4.5 the position is 0.5 / 4 = 0.125, so 100 + 12.5 gives 112 and 50 + 6.25 gives 56. A
    // lag map packs two numbers into one value: 3000.5 is lag 3 with correlation 0.5, and the
    // correlation is what the thresholds 0.3 and 0.8 test. With 7 lags the valid ones are 0 to 6,
    // so 9000.5 gets no colour.
    const Case cases[] = {
        {"halfway", 6.0f, 1, 4, 8, 1, true, 0, true, colorcode::packed(0, 0, 177)},
        {"below", 3.9f, 1, 4, 8, 1, true, 0, true, none},
        {"above, included", 9.0f, 1, 4, 8, 1, true, 0, true, colorcode::packed(0, 0, 255)},
        {"above, excluded", 9.0f, 1, 4, 8, 0, true, 0, true, none},
        {"at min positive", 4.0f, 1, 4, 8, 1, true, 0, true, colorcode::packed(0, 0, 100)},
        {"at min negative: both tails alike", -4.0f, 1, 4, 8, 1, true, 0, true, colorcode::packed(100, 100, 50)},
        {"zero at min 0: positive only", 0.0f, 1, 0, 8, 1, true, 0, true, colorcode::packed(0, 0, 100)},
        {"beyond min negative", -4.5f, 1, 4, 8, 1, true, 0, true, colorcode::packed(112, 112, 56)},
        {"table at max", 8.0f, 1, 4, 8, 1, false, 0, true, tableEntry(9)},
        {"table far above", 8.0f + 30 * 4.0f, 1, 4, 8, 1, false, 0, true, tableEntry(9)},
        {"table negative", -4.01f, 1, 4, 8, 1, false, 0, true, tableEntry(10)},
        {"empty range: max colour", 5.0f, 5, 5, 3, 1, true, 0, true, colorcode::packed(0, 0, 255)},
        {"empty range table", 5.0f, 5, 5, 3, 1, false, 0, true, tableEntry(9)},
        {"lag by lag", 3000.5f, 3, 0.3f, 0.8f, 1, false, 7, true, tableEntry(9)},
        {"lag by lag negative", -3000.5f, 3, 0.3f, 0.8f, 1, false, 7, true, none},
        {"lag by value negative", -3000.5f, 3, 0.3f, 0.8f, 1, false, 0, true, tableEntry(13)},
        {"lag decoded without positive", -3000.5f, 3, 0.3f, 0.8f, 1, false, 0, false, tableEntry(13)},
        {"one lag: one colour", 0.5f, 3, 0.3f, 0.8f, 1, false, 1, true, tableEntry(0)},
        {"lag outside range", 9000.5f, 3, 0.3f, 0.8f, 1, false, 0, true, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceMap map = tMap();
        map.smpType = c.type;
        map.smpThreshMin = c.min;
        map.smpThreshMax = c.max;
        map.smpIncludeGreaterMax = c.incl;
        map.smpUseOwnColors = c.own ? 1 : 0;
        // A lag count of 0 in the table selects display by correlation and still gives the map 7
        // lags, because the lag range check needs a real count.
        if (c.type == 3) {
            map.smpNrOfLags = c.lags > 0 ? c.lags : 7;
            map.smpMaxLag = map.smpNrOfLags - 1;
            map.smpCCShowValues = c.lags > 0 ? 0 : 1;
        }
        SurfaceOverlayOptions options;
        options.showPositive = c.positive;
        EXPECT_EQ(overlayCodeOfValue(mesh, map, 0, c.value, options, lut), c.expected);
    }
}

TEST(SurfaceMapOverlay, BlendingAveragingAndOverdraw)
{
    SurfaceMesh mesh = fixture();
    // Transparency 0.5 over a saved grey.
    mesh.colorCodesUndo.assign(5, colorcode::packed(128, 128, 128));
    SurfaceMap red = tMap();
    red.smpColorPosMin = red.smpColorPosMax = {255, 0, 0};
    red.smpTransparency = 0.5f;
    // Both ends of the colour range are red, so the position within the thresholds has no
    // influence. Half of 255 plus half of 128 is 191.5, stored as 191; the other channels get half
    // of 128, which is 64.
    EXPECT_EQ(overlayCodeOfValue(mesh, red, 0, 5.0f, {}, rampTable()), colorcode::packed(191, 64, 64));

    // Without saved colours, the averages below depend on the two maps alone.
    mesh.colorCodesUndo.clear();
    SurfaceMapSet& set = ensureSurfaceMaps(mesh);
    set.maps = newSurfaceMaps(0, 2, false, 5);
    set.maps[0].smpColorPosMin = set.maps[0].smpColorPosMax = {255, 0, 0};
    set.maps[1].smpColorPosMin = set.maps[1].smpColorPosMax = {0, 0, 255};
    for (SurfaceMap& m : set.maps) {
        // Cluster removal is switched off so that it cannot take colours away from the few
        // vertices tested here.
        m.smpClusterCheck = 0;
        m.smpData = {5, 5, 0, 0, 0};
    }
    // Vertex 0 is now coloured by both maps and vertex 1 by the first one only.
    set.maps[1].smpData[1] = 0;
    set.smpShownMaps = {0, 1};
    SurfaceOverlayTable lut = rampTable();
    ASSERT_TRUE(overlaySMP(mesh, {}, lut, lut));
    // The mean of 255 and 0 is 127.5, which is rounded up to 128 here.
    EXPECT_EQ(mesh.colorCodes[0], colorcode::packed(128, 0, 128));
    // The average runs over the maps that colour the vertex and not over all shown maps; otherwise
    // this would be half red.
    EXPECT_EQ(mesh.colorCodes[1], colorcode::packed(255, 0, 0));
    EXPECT_EQ(mesh.colorCodes[2], 0);  // uncoloured vertices keep their codes
    mesh.colorCodes.assign(5, 0);
    mesh.colorCodes[4] = -1000;
    // Both maps now have a value above the threshold at the deleted vertex, so only its negative
    // code can keep it from being coloured.
    set.maps[0].smpData[4] = set.maps[1].smpData[4] = 5;
    ASSERT_TRUE(overlaySMP(mesh, {true, true, true}, lut, lut));
    // With these options the map shown last replaces the earlier one instead of being averaged
    // with it.
    EXPECT_EQ(mesh.colorCodes[0], colorcode::packed(0, 0, 255));
    EXPECT_EQ(mesh.colorCodes[4], -1000);  // deleted vertices stay deleted
}

TEST(SurfaceMapOverlay, SmallClustersFallBackToSavedColours)
{
    // Two triangles of areas 50 and 0.5 and a vertex in none (area 0).
    SurfaceMesh mesh = meshFrom({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {100, 0, 0}, {101, 0, 0}, {100, 1, 0}, {200, 0, 0}},
                                {{0, 1, 2}, {3, 4, 5}});
    // Every vertex has a different saved code, so the result shows that each one got its own
    // colour back.
    mesh.colorCodesUndo = {11, 12, 13, 14, 15, 16, 17};
    struct Case {
        int minArea;
        std::vector<int> expected;
    };
    // The limit is inclusive: a cluster whose area equals minArea is removed too. So 0 takes the
    // lone vertex, 1 also takes the triangle of area 0.5, and 50 takes everything, while -1
    // removes nothing.
    const Case cases[] = {
        {-1, {1, 1, 1, 1, 1, 1, 2}},
        {0, {1, 1, 1, 1, 1, 1, 17}},
        {1, {1, 1, 1, 14, 15, 16, 17}},
        {50, {11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        // The codes are changed in place, so each case needs a fresh vector.
        std::vector<int> codes{1, 1, 1, 1, 1, 1, 2};
        removeSmallClusters(mesh, codes, c.minArea);
        EXPECT_EQ(codes, c.expected) << c.minArea;
    }
    // Without a saved copy removed vertices take code 0.
    mesh.colorCodesUndo.clear();
    // Here -1 marks vertices without colour. They must stay -1, whereas the coloured triangle of
    // area 50 is removed and gets 0.
    std::vector<int> codes{1, 1, 1, -1, -1, -1, -1};
    removeSmallClusters(mesh, codes, 50);
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, -1, -1, -1, -1}));
}

TEST(SurfaceMapOverlay, ThresholdOrderingAndShowSmp)
{
    struct Case {
        int type;
        float min, max, wantMin, wantMax;
    };
    // A maximum that is not above the minimum is replaced and the minimum kept: 8 and 5 become 8
    // and 10 for type 1, and equal limits of 6 become 6 and 10 for type 4. A negative minimum is
    // first raised to 0, so -2 and -1 end as 0 and 2. Type 5 keeps its reversed limits.
    const Case cases[] = {
        {1, 8, 5, 8, 10},  {2, 1.2f, 0.9f, 0.999f, 1.0f}, {5, 5, 3, 5, 3},
        {4, 6, 6, 6, 10},  {1, -2, -1, 0, 2},
    };
    for (const Case& c : cases) {
        SurfaceMap m;
        m.smpType = c.type;
        m.smpThreshMin = c.min;
        m.smpThreshMax = c.max;
        checkStatValueThreshMinMax(m);
        EXPECT_FLOAT_EQ(m.smpThreshMin, c.wantMin) << c.type;
        EXPECT_FLOAT_EQ(m.smpThreshMax, c.wantMax) << c.type;
    }
}
