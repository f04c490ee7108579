#pragma once
// Three-dimensional clusters of supra-threshold voxels of one
// anatomical-resolution map, 6-connected. A voxel joins a cluster when it
// passes the map's minimum threshold on a shown side (the correlation part of
// a cross-correlation value when the current map type is 3), lies at index 1
// or more on every axis and its anatomical byte is not 255. The anatomy is
// only read; visits are marked in a scratch mask of the cluster tables.
//
// MapClusterMasks labels every joinable voxel in one pass, so the colour rule
// asks in constant time whether a voxel's cluster reaches the map's minimum
// size. The seed functions grow one cluster around a clicked voxel and can
// store it in the cluster tables.
//
//   ClusterFillInput in{&doc, display, volume};
//   if (check3DMapClusterSizeExcludeMarked(in, doc, map, x, y, z, true, true, doc.currentClusterSize))
//       use(doc.clusterVoxels[size_t(doc.clusterIndex)]);

#include "maps/cluster_tables.h"
#include "maps/map_store.h"
#include "views/slice/map_colour.h"
#include "views/slice/volume_ref.h"

#include <cstdint>
#include <memory>
#include <vector>

// Whether the map's value v joins a cluster (the supra-threshold test).
bool joinsCluster(float v, float threshMin, const MapDisplay& display);

// Cluster sizes of the shown maps whose cluster filter is on.
class MapClusterMasks
{
public:
    // Labels the clusters of every shown map with its filter on. Maps whose
    // filter is off need no mask. False when memory ran out (masks dropped).
    bool prepare(const MapStoreAR& store, const MapDisplay& display, const VolumeRef& anatomy);
    // Whether the cluster grown from the seed (a voxel that passes the map's
    // threshold) holds at least the map's minimum cluster size; true for maps
    // without a mask.
    bool passes(int map, int x, int y, int z) const;
    // Size of the cluster grown from the seed (the seed counted once).
    int clusterSizeAt(int map, int x, int y, int z) const;
    // Number of the cluster a joining voxel belongs to (clusters numbered
    // from 0 in the order of their first voxel, z, then y, then x), -1 for a
    // voxel that does not join or a map without labels; and the clusters' sizes.
    int clusterAt(int map, int x, int y, int z) const;
    const std::vector<std::int32_t>* clusterSizes(int map) const;
    // The cluster numbers of row (y, z) of a map, entry x - x0 for x0 <= x <= x1
    // (as clusterAt gives them); null for a map without labels or a row outside
    // the labelled region.
    const std::int32_t* clusterRow(int map, int y, int z, int& x0, int& x1) const;
    void clear()
    {
        m_maps.clear();
        m_spare.clear();
    }

private:
    struct Labels {
        int map = -1;
        int minimumSize = 0;
        // Labelled region: voxels x0..x1, y0..y1, z0..z1 inclusive.
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1, z0 = 0, z1 = -1;
        std::unique_ptr<std::int32_t[]> label;   // per region voxel; -1 does not join
        std::size_t capacity = 0;                // entries of label
        std::vector<std::int32_t> size;    // per label
        int labelAt(int x, int y, int z) const;
    };
    const Labels* labelsOf(int map) const;
    std::vector<Labels> m_maps;
    // Label buffers of earlier preparations, reused so that a redraw does not
    // map fresh memory.
    std::vector<Labels> m_spare;
};

// What the seed functions read.
struct ClusterFillInput {
    const MapStoreAR* store = nullptr;
    MapDisplay display;              // showPositive, showNegative, currentMapType
    VolumeRef anatomy;
    // Spread window of restricted fills (voxels per axis).
    bool spreadSameForAllDims = true;
    int spreadAllDims = 10;
    int spreadX = 10;
    int spreadY = 10;
    int spreadZ = 10;
    // A collected cluster is appended (either flag) or replaces the current one.
    bool tcNewWindow = false;
    bool tcAddCurve = false;
};

// Grows the cluster of map m around the seed. True when its filter is off,
// when the cluster reaches the minimum size, or always after collecting
// (the cluster then becomes the current one of `tables`); false without maps,
// when memory runs out ("ERROR: Insufficient memory!") or when too small.
// restrict keeps the fill inside the spread window around the seed.
bool check3DMapClusterSize(const ClusterFillInput& in, ClusterTables& tables, int m, int x, int y, int z,
                           bool collect, bool restrict);

// The same for a cluster time course: ignores the filter switch, sets
// currentClusterSize to the map's minimum size, keeps out of every stored
// cluster and answers false for a seed inside one. In replace mode the
// current cluster is emptied first.
bool check3DMapClusterSizeExcludeMarked(const ClusterFillInput& in, ClusterTables& tables, int m, int x, int y,
                                        int z, bool collect, bool restrict, int& currentClusterSize);
