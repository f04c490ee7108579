#pragma once
// Region means of a volume time course as the time-course plot re-extracts
// them after a study switch: each region voxel (anatomical coordinates) is
// rounded to its VTC voxel, voxels outside the VTC box are skipped, and the
// sum is divided by the number of voxels read. Samples are signed 16-bit, as
// the VTC format holds them, whether taken from memory or from the file.
//
//   VtcGrid grid = vtcGridOf(doc);
//   std::vector<float> mean; int used = 0;
//   vtcRegionMean(grid, doc.clusterVoxels[r], doc.VTCData.data(), doc.VTCData.size(), mean, used);

#include "maps/cluster_tables.h"

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;
class CerebrixZnDoc;

struct VtcGrid {
    int nrOfVolumes = 0;
    int resolution = 3;
    int xStart = 0, xEnd = 0;   // document axes: x fastest, then y, then z
    int yStart = 0, yEnd = 0;
    int zStart = 0, zEnd = 0;
    qint64 dataOffset = 0;      // bytes before the first sample in the file

    int dimX() const { return resolution > 0 ? (xEnd - xStart) / resolution : 0; }
    int dimY() const { return resolution > 0 ? (yEnd - yStart) / resolution : 0; }
    int dimZ() const { return resolution > 0 ? (zEnd - zStart) / resolution : 0; }
    // Voxel index of an anatomical position; -1 outside the box.
    qint64 voxelIndexOf(int x, int y, int z) const;
};

// The box, resolution, volume count and header size of the document's linked VTC.
VtcGrid vtcGridOf(const CerebrixZnDoc& d);

// Nearest integer with halves upward, also for negative values.
int roundHalfUpToInt(double v);

// Mean over the region's voxels from samples in memory (voxel after voxel,
// nrOfVolumes each). `used` counts the voxels inside the box; with none the
// mean is all 0.
void vtcRegionMean(const VtcGrid& grid, const std::vector<ClusterVoxel>& voxels, const std::uint16_t* data,
                   size_t dataSize, std::vector<float>& mean, int& used);
// The same, reading each voxel's samples from an open VTC file. False with
// the reason when the file is shorter than a voxel's samples.
[[nodiscard]] bool vtcRegionMeanFromFile(const VtcGrid& grid, const std::vector<ClusterVoxel>& voxels,
                                         QIODevice& file, std::vector<float>& mean, int& used, QString& why);
