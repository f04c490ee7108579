#pragma once

// Volume maps between grids and Gaussian smoothing of one map. Free functions
// over plain float grids (x fastest, then y, then z); the document's methods
// pick the grids and forward here.
//
//   MapSourceGrid g{57, 231, 52, 172, 59, 197, 3};
//   std::vector<float> ar(size_t(g.targetVoxels()));
//   resampleMapToAnatomical(values, g, true, true, 1, ar.data(), &pool);

#include <QString>

#include <cstdint>
#include <vector>

class WorkerPool;

// A box of anatomical voxels (ends exclusive) sampled every `resolution`
// voxels. The anatomical target covers start .. end inclusive per axis.
struct MapSourceGrid {
    int xStart = 0, xEnd = 0;
    int yStart = 0, yEnd = 0;
    int zStart = 0, zEnd = 0;
    int resolution = 1;
    int sx() const { return (xEnd - xStart) / resolution; }
    int sy() const { return (yEnd - yStart) / resolution; }
    int sz() const { return (zEnd - zStart) / resolution; }
    std::int64_t sourceVoxels() const { return std::int64_t(sx()) * sy() * sz(); }
    int tx() const { return xEnd - xStart + 1; }
    int ty() const { return yEnd - yStart + 1; }
    int tz() const { return zEnd - zStart + 1; }
    std::int64_t targetVoxels() const { return std::int64_t(tx()) * ty() * tz(); }
};

// Resamples the source map onto the anatomical box, trilinearly (neighbours of
// value 0 are left out; a zero weight of 0.5 or more gives 0) or by the
// nearest source voxel. Map type 3 (lag + r): trilinear keeps the weighted
// mean lag rounded (averageLags) or the nearest voxel's lag; nearest keeps r
// alone. The last plane of each axis and points without data stay 0. target
// holds targetVoxels() values and is overwritten.
void resampleMapToAnatomical(const float* source, const MapSourceGrid& grid, bool trilinear, bool averageLags,
                             int mapType, float* target, WorkerPool* pool = nullptr);

// Gaussian smoothing of one map in place.
struct MapSmoothing {
    float fwhm = 2.0f;              // in grid voxels
    int lagMode = 0;                // cross-correlation: 1 linear, 2 circular mean of lags, other kept
    bool smoothLagsOnly = false;    // cross-correlation neighbours lend the centre's r
    bool keepBorders = false;       // neighbours of value 0 lend the centre's value
    bool onlyAboveThreshold = false;
    float threshold = 0.0f;         // the map's lower threshold, with onlyAboveThreshold
    bool crossCorrelation = false;  // values are lag + r
    int nrOfLags = 1;
};

// Kernel radius of a width: FWHM * 0.9 rounded half away from zero.
int mapSmoothingRadius(float fwhm);
enum class MapSmoothResult { Smoothed, TooWide, BadWidth };
// Three separable passes (x, y, z); a neighbour outside the grid counts with
// the centre's value. TooWide (radius above 25) and BadWidth (FWHM not above
// 0) leave the map as it was. Throws std::bad_alloc when the work block can
// not be had (map unchanged).
MapSmoothResult smoothMapGaussian(std::vector<float>& map, int nx, int ny, int nz, const MapSmoothing& options,
                                  WorkerPool* pool = nullptr);
