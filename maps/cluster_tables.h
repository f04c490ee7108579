#pragma once

// Clusters of the current map and the work arrays of the slice view's
// cluster-size check. ClusterVoxels.size() is the cluster count.

#include <vector>

struct ClusterVoxel {
    int x = 0;
    int y = 0;
    int z = 0;
};

struct ClusterTables {
    int ClusterCount = 0;
    int CurrentCluster = -1;
    std::vector<std::vector<ClusterVoxel>> ClusterVoxels;   // voxel list per cluster
    std::vector<int> ClusterSizes;
    bool ShowClusters = true;

    // Work arrays of the cluster-size check, allocated on first use with
    // these element capacities and enlarged when a cluster needs more.
    std::vector<int> ClusterCheckBuffer1;
    std::vector<int> ClusterCheckBuffer2;
    int ClusterCheckCapacity1 = 100000;
    int ClusterCheckCapacity2 = 200000;
};
