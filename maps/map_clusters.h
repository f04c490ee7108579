#pragma once

// Clusters of maps: in-slice clusters of slice maps (8-connected), numbered
// 3D clusters of an anatomical-resolution map (6-connected), and the mask
// built from them.
//
//   std::vector<std::uint16_t> labels(size_t(dimX) * dimY * dimZ);
//   if (labelSignificant3DClusters(store, display, anatomy, 0, labels.data()))
//       maskFromClusterLabels(labels.data(), dimX, dimY, dimZ, 3, box, mask);

#include "document/msk_file.h"
#include "maps/cluster_tables.h"

#include <QStringList>
#include "maps/map_store.h"
#include "views/slice/map_colour.h"
#include "views/slice/volume_ref.h"

#include <cstdint>
#include <vector>

// Per pixel of a rows x columns image the number of pixels of its
// 8-connected cluster of significant (non-zero) pixels; 0 elsewhere.
void sliceClusterSizes(const std::uint8_t* significant, int rows, int columns, std::int32_t* sizes);

// Which pixels of a slice map take part in its in-slice clusters, by the
// map type (2 and 3 are folded correlations, 3 with a lag), the signs shown
// and the clustering bounds (min <= |v| < max).
void sliceMapSignificance(const float* values, std::size_t n, int mapType, bool showPositive, bool showNegative,
                          float threshMin, float threshMax, std::uint8_t* significant);

// Label volume values (x fastest over the anatomy).
inline constexpr std::uint16_t kClusterLabelNotExamined = 65535;
inline constexpr int kMaxClusterLabels = 65534;

// Numbers the clusters of map `map` that reach its minimum cluster size
// (size 1 when its cluster test is off) in the order of their first voxel:
// 1, 2, ...; 0 marks a voxel outside every kept cluster, 65535 a voxel left
// once 65534 clusters are numbered. The map's cluster settings are switched
// on for the call and restored. False when memory ran out (labels unset).
bool labelSignificant3DClusters(MapStoreAR& store, const MapDisplay& display, const VolumeRef& anatomy, int map,
                                std::uint16_t* labels);

// A box in anatomical voxels (ends exclusive for the grid size).
struct MaskGridBox {
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
};
// Mask cells (value 1) whose nearest anatomical voxels hold a cluster label
// other than 0. The mask takes the box and resolution.
void maskFromClusterLabels(const std::uint16_t* labels, int dimX, int dimY, int dimZ, int resolution,
                           const MaskGridBox& box, MskFileRecord& mask);

// Merges mask files into one: the union, where the later file's non-zero
// value wins. Every file must have the first one's resolution and box. Fewer
// than two files: false without a message; any failure is reported and
// nothing is written.
bool combineMaskFiles(const QStringList& files, const QString& outFile);
// Writes a mask, adding ".msk" unless the name ends so (any case); a failure
// is reported.
bool saveMaskFile(QString fileName, const MskFileRecord& mask);

// A kept cluster of a map, as the conversion of clusters into VOIs takes
// it: its voxels (z, then y, then x; the anatomical byte saved with each)
// and the overlay colour-table step of its mean value.
struct MapClusterRegion {
    std::vector<ClusterVoxel> voxels;
    int colourStep = 0;   // 0..9 positive, 10..19 negative
};
// Colour step of a cluster's mean value; a mean below the threshold (a
// cluster of both signs) takes the first step of its sign.
int clusterColourStep(const MapStoreAR& store, const MapDisplay& display, float mean);
// Every cluster of `map` that reaches its minimum size, in the order of its
// first voxel. False when memory ran out.
bool significant3DClusterRegions(MapStoreAR& store, const MapDisplay& display, const VolumeRef& anatomy, int map,
                                 std::vector<MapClusterRegion>& regions);
