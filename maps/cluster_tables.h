#pragma once

// Clusters of the current map and the scratch lists of the slice view's
// cluster-size filter. clusterVoxels.size() is the cluster count.

#include <algorithm>
#include <cstdint>
#include <vector>

// A cluster voxel: anatomical coordinates and the anatomical byte the flood
// fill saved for it (four int32, as the cluster records are laid out).
struct ClusterVoxel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t savedValue = 0;
};
static_assert(sizeof(ClusterVoxel) == 16, "a cluster voxel is four int32");

// A voxel still to visit by the flood fill.
struct ClusterStackEntry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};
static_assert(sizeof(ClusterStackEntry) == 12, "a stack entry is three int32");

struct ClusterTables {
    int clusterCount = 0;
    int clusterIndex = -1;                                  // current cluster
    std::vector<std::vector<ClusterVoxel>> clusterVoxels;   // voxel list per cluster
    std::vector<int> clusterSizes;
    bool ShowClusters = true;

    // Scratch lists of the cluster-size filter, made on first use with these
    // capacities (in entries) and grown when a cluster needs more.
    std::vector<ClusterStackEntry> clusterStack;
    std::vector<ClusterVoxel> clusterVisited;
    int clusterStackCapacity = 100000;
    int clusterVisitedCapacity = 200000;
    // Visit marks of the flood fill, one byte per anatomical voxel; all 0
    // between calls (the anatomy itself is never written).
    std::vector<std::uint8_t> clusterMarks;

    // Set by the time-course windows: a collected cluster is appended as a
    // new one (either flag) instead of replacing the current one.
    bool tcNewWindow = false;
    bool tcAddCurve = false;
    // The seed export gathers further clusters ("Add to cluster") before it writes.
    bool seedAddToCluster = false;
};

// Removes region r (a plotted region of a time-course window): later regions
// move down by one, the count goes down (not below 0) and the current region
// becomes the last one.
inline void removePlottedRegion(ClusterTables& t, int r)
{
    if (r < 0 || r >= static_cast<int>(t.clusterVoxels.size()))
        return;
    t.clusterVoxels.erase(t.clusterVoxels.begin() + r);
    if (r < static_cast<int>(t.clusterSizes.size()))
        t.clusterSizes.erase(t.clusterSizes.begin() + r);
    t.clusterCount = t.clusterCount > 0 ? t.clusterCount - 1 : 0;
    t.clusterIndex = t.clusterCount - 1;
}

// Makes room for n voxels: on first use one cluster holding n; mode 1 a new
// cluster (it becomes the current one), mode 2 the current cluster for n,
// mode 3 for n more than it holds; other modes nothing. Throws
// std::bad_alloc when memory runs out.
inline void growClusterTables(ClusterTables& t, int n, int mode)
{
    const std::size_t want = std::size_t(n > 0 ? n : 0);
    if (t.clusterCount <= 0 || t.clusterVoxels.empty()) {
        t.clusterVoxels.assign(1, {});
        t.clusterVoxels[0].reserve(want);
        t.clusterSizes.assign(1, 0);
        t.clusterCount = 1;
        t.clusterIndex = 0;
        return;
    }
    if (t.clusterIndex < 0 || t.clusterIndex >= int(t.clusterVoxels.size()))
        t.clusterIndex = int(t.clusterVoxels.size()) - 1;
    if (t.clusterSizes.size() < t.clusterVoxels.size())
        t.clusterSizes.resize(t.clusterVoxels.size(), 0);
    switch (mode) {
    case 1:
        t.clusterVoxels.emplace_back().reserve(want);
        t.clusterSizes.push_back(0);
        t.clusterCount = int(t.clusterVoxels.size());
        t.clusterIndex = t.clusterCount - 1;
        break;
    case 2:
        t.clusterVoxels[std::size_t(t.clusterIndex)].reserve(want);
        break;
    case 3:
        t.clusterVoxels[std::size_t(t.clusterIndex)].reserve(
            want + std::size_t(std::max(0, t.clusterSizes[std::size_t(t.clusterIndex)])));
        break;
    default:
        break;
    }
}
