#pragma once
// Clusters of surface maps: sets of passing vertices connected through the
// neighbour rings, measured by the summed area of the triangles whose three
// corners all belong to them. One labelling walk serves the mask, the
// per-map colour codes of the overlay and the cluster detection. Also the
// threshold mask of the shown maps and the false-discovery-rate thresholds.
//
//   getMaskFromThresholdedSMPs(mesh, true, true, true);   // mesh.vertexMask, small clusters removed
//   float t = getThresholdFromFDR(map, 0.05f, none);

#include "surface/maps/surface_map_block.h"

#include <cstdint>
#include <vector>

// Clusters of the vertices whose `member` byte is set; seeds skip deleted
// vertices. Cluster numbers start at 0 in the order of their first vertex.
struct SurfaceClusterLabels {
    std::vector<int> label;      // per vertex, -1 outside every cluster
    std::vector<int> sizes;      // vertices per cluster
    std::vector<float> areas;    // summed triangle areas per cluster
};
SurfaceClusterLabels labelSurfaceClusters(const SurfaceMesh& mesh, const std::vector<std::uint8_t>& member);

// Clears from the mesh's mask every cluster whose area is at most minArea.
void removeSmallClustersFromMask(SurfaceMesh& mesh, int minArea);
// Codes 0 or more are members; clusters of at most minArea get the saved
// colour codes of the mesh (0 without a saved copy).
void removeSmallClusters(const SurfaceMesh& mesh, std::vector<int>& codes, int minArea);

// The mask of the shown maps (1 = passes); false without maps or shown maps.
bool getMaskFromThresholdedSMPs(SurfaceMesh& mesh, bool showPositive, bool showNegative, bool removeSmall);

struct SurfaceClusterReport {
    int clusterCount = 0;
    std::vector<float> clusterAreas;
    std::vector<int> clusterNrOfVertices;
    std::vector<int> vertexClusterNumbers;  // from 1; -1 outside
};
// Every cluster of the unpruned mask of the shown maps.
SurfaceClusterReport detectAllClusters(SurfaceMesh& mesh, bool showPositive, bool showNegative);

// Rebuilds the map's sorted p values of its non-zero finite values; true when any.
bool recomputeSortedPValuesForFDR(SurfaceMap& map, int threads = 1);
// Statistic threshold for q; -999.999 without p values. When no p lies under
// the line the threshold is above every value and noneSurvives is set.
inline constexpr float kNoFdrThreshold = -999.999f;
float getThresholdFromFDR(const SurfaceMap& map, float q, bool& noneSurvives);

// Which side of a value passes a map's thresholds. Lag maps are decoded
// (lag x 1000 + r) first; a lag outside the map's range passes neither.
struct ThresholdTest {
    bool positive = false;
    bool negative = false;
    float x = 0.0f;    // the value tested (r for lag maps)
    int lag = 0;       // lag maps only
    bool skipped = false;
};
ThresholdTest testThresholds(const SurfaceMap& map, float value, bool showPositive, bool showNegative);
