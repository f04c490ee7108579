// The map service of a scene, headless: data handed over by an analysis
// becomes a shown t map with its small clusters removed, a smoothed
// curvature map is added and the colours are undone; redraws go through the
// installed callback.

#include "foundation/recording_feedback.h"
#include "surface/maps/surface_map_service.h"
#include "surface/maps/surface_threshold_step.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/sphere_mesh.h"
#include "tests/surface/mesh_test_support.h"

#include <cmath>

namespace {

struct ServiceFixture : ::testing::Test {
    RecordingFeedback rec;
    SurfaceScene scene;
    SurfaceMapService maps{scene};
    int rebuilds = 0;

    void SetUp() override
    {
        SurfaceMesh built;
        QString why;
        ASSERT_TRUE(buildSphereMesh(4, 40.0f, 0, 0, 0, built, why)) << why.toStdString();
        ASSERT_TRUE(scene.placeBuiltMesh(std::move(built), false));
        maps.rebuildCurrentMesh = [this] { ++rebuilds; };
    }
    SurfaceMesh& mesh() { return *scene.current(); }
};

}  // namespace

TEST_F(ServiceFixture, CreateShowRemoveClustersAndUndo)
{
    const int nV = mesh().nrOfVertices;
    // Two blobs of t values: a wide one and a single vertex.
    std::vector<float> t(size_t(nV), 0.0f);
    for (int v = 0; v < nV; ++v)
        if (mesh().vertexZ[size_t(v)] > 30.0f)
            t[size_t(v)] = 6.0f;
    t[0] = mesh().vertexZ[0] > 30.0f ? 6.0f : 7.0f;
    maps.createSMPFromData(t.data(), 1, QStringLiteral("t map"), 20, 0, 0, false, 0);
    ASSERT_EQ(nrOfSurfaceMaps(mesh()), 1);
    SurfaceMap& map = surfaceMapsOf(mesh())->maps[0];
    EXPECT_FLOAT_EQ(map.smpThreshMin, 4.0f);
    EXPECT_EQ(map.smpClusterSize, 25);
    EXPECT_EQ(surfaceMapsOf(mesh())->smpSRFName, scene.currentFileName);
    map.smpClusterSize = 50;
    const std::vector<int> before = mesh().colorCodes;
    maps.showSMP(1);  // no such map: nothing happens
    EXPECT_EQ(rebuilds, 0);
    maps.showSMP(0);
    EXPECT_EQ(rebuilds, 1);
    int coloured = 0;
    for (int v = 0; v < nV; ++v) {
        const bool isColoured = mesh().colorCodes[size_t(v)] >= colorcode::kPackedBase;
        coloured += isColoured ? 1 : 0;
        if (t[size_t(v)] == 0.0f)
            EXPECT_EQ(mesh().colorCodes[size_t(v)], before[size_t(v)]);
    }
    EXPECT_GT(coloured, 10);
    if (mesh().vertexZ[0] <= 30.0f)
        EXPECT_EQ(mesh().colorCodes[0], before[0]);  // a lone vertex is a cluster of area 0
    EXPECT_TRUE(maps.hasUndoColors());

    // A grey curvature map, smoothed five times, shown alone; then undo.
    ASSERT_TRUE(maps.createCurvatureSMP(true, true));
    ASSERT_EQ(nrOfSurfaceMaps(mesh()), 2);
    EXPECT_TRUE(surfaceMapsOf(mesh())->smpShownMaps.empty());
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(maps.smoothSMP(1, true, false, false));
    maps.showSMP(1);
    EXPECT_NE(mesh().colorCodes, before);
    maps.undoMeshColors(false);
    EXPECT_EQ(mesh().colorCodes, before);
    EXPECT_EQ(maps.lastPaintedVertex, -1);

    // The mask and the cluster detection of the shown t map.
    maps.showSMP(0);
    ASSERT_TRUE(maps.getMaskFromThresholdedSMPs(true));
    EXPECT_GT(maps.detectAllClusters(), 0);
    EXPECT_EQ(maps.clusters.clusterCount, int(maps.clusters.clusterAreas.size()));

    // FDR needs degrees of freedom; a map has them here.
    EXPECT_TRUE(maps.recomputeSortedPValuesForFDR(0));
    EXPECT_GT(maps.getThresholdFromFDR(0, 0.05f), 0.0f);
    EXPECT_FLOAT_EQ(maps.getThresholdFromFDR(5, 0.05f), kNoFdrThreshold);

    // Deleting the maps; the block goes with the last one.
    maps.deleteSMP(0);
    EXPECT_EQ(surfaceMapsOf(mesh())->maps[0].smpMapName, QStringLiteral("Curvature"));
    maps.deleteSMP(0);
    EXPECT_EQ(surfaceMapsOf(mesh()), nullptr);
}

TEST_F(ServiceFixture, MapsFromDataTakeTheirTypesThresholds)
{
    std::vector<float> values(size_t(mesh().nrOfVertices), 0.5f);
    struct Case {
        int type;
        float df2;
        int lags;
        float min, max;
    };
    const Case cases[] = {{2, 0, 0, 0.4f, 0.8f}, {1, 0, 0, 4, 8}, {1, 5, 0, 16, 64}, {4, 0, 0, 16, 64}, {3, 0, 10, 0.4f, 0.8f}};
    for (const Case& c : cases)
        maps.createSMPFromData(values.data(), c.type, QString(150, QLatin1Char('x')), 3, c.df2, c.lags, true, 0);
    const SurfaceMapSet& set = *surfaceMapsOf(mesh());
    ASSERT_EQ(set.smpNrOfMaps(), 5);
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(set.maps[k].smpThreshMin, cases[k].min);
        EXPECT_FLOAT_EQ(set.maps[k].smpThreshMax, cases[k].max);
        EXPECT_EQ(set.maps[k].smpMapName.size(), 100);
    }
    EXPECT_EQ(set.maps[4].smpMaxLag, 9);
    EXPECT_EQ(set.maps[4].smpCCShowValues, 0);
    // Colours by position in the set: the sixth map and later are yellow.
    EXPECT_EQ(set.maps[2].smpColorPosMax, (MapColor{255, 0, 0}));
    maps.createSMPFromData(values.data(), 1, QStringLiteral("six"), 3, 0, 0, false, 0);
    EXPECT_EQ(&SurfaceMapService::of(scene), &SurfaceMapService::of(scene));
    EXPECT_EQ(surfaceMapsOf(mesh())->maps[5].smpColorPosMax, (MapColor{255, 255, 0}));
    // Without a document there are no volume maps to sample.
    EXPECT_FALSE(maps.createSMPfromVMP(false));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("no VMP map is available")));
}

TEST_F(ServiceFixture, ThresholdStepsInValueAndInQ)
{
    std::vector<float> t(size_t(mesh().nrOfVertices));
    for (size_t v = 0; v < t.size(); ++v)
        t[v] = float(v % 50) * 0.2f - 3.0f;
    maps.createSMPFromData(t.data(), 1, QStringLiteral("t"), 30, 0, 0, false, 0);
    EXPECT_FALSE(stepSurfaceMapThreshold(maps, true));  // nothing shown
    maps.showSMP(0);
    SurfaceMap& m = surfaceMapsOf(mesh())->maps[0];
    struct Step {
        bool increase;
        float min;
    };
    for (const Step& s : {Step{true, 4.5f}, Step{false, 4.0f}, Step{false, 3.5f}}) {
        ASSERT_TRUE(stepSurfaceMapThreshold(maps, s.increase));
        EXPECT_FLOAT_EQ(m.smpThreshMin, s.min);
    }
    m.smpThreshMin = 0.2f;
    stepSurfaceMapThreshold(maps, false);
    EXPECT_FLOAT_EQ(m.smpThreshMin, 0.0f);
    // In FDR mode the q value moves and the threshold follows it.
    ASSERT_TRUE(maps.recomputeSortedPValuesForFDR(0));
    m.smpFDRQ = 0.05f;
    const int before = rebuilds;
    ASSERT_TRUE(stepSurfaceMapThreshold(maps, true));
    EXPECT_FLOAT_EQ(m.smpFDRQ, 0.04f);
    EXPECT_FLOAT_EQ(m.smpThreshMin, maps.getThresholdFromFDR(0, 0.04f));
    EXPECT_EQ(rebuilds, before + 1);
    m.smpFDRQ = 0.001f;
    const float min = m.smpThreshMin;
    ASSERT_TRUE(stepSurfaceMapThreshold(maps, true));
    EXPECT_EQ(m.smpThreshFromFDR, 0);
    EXPECT_FLOAT_EQ(m.smpFDRQ, 0.05f);
    EXPECT_FLOAT_EQ(m.smpThreshMin, min + 0.5f);
}
