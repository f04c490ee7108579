#pragma once
// Smoothing of byte volumes over a box: the separable Gaussian (three passes,
// each split by lines over a worker pool) and the edge-preserving sigma
// filter (split by z-slabs, one Smooth3DThread task per worker). Every output
// voxel depends only on the unchanged input, so any thread count gives the
// same bytes. Results are truncated and clamped to 10..225.
//
//   WorkerPool pool(NrOfWorkerThreads);
//   smoothBoxGaussian(volume, 2, box, &pool);                  // may throw std::bad_alloc
//   SigmaFilterRun run{volume, 2, 30.0f, box, NrOfWorkerThreads};
//   if (sigmaFilterBox(run)) ...                               // false: stopped, volume unchanged

#include "anatomy/volume_view.h"

#include <vector>

class WorkerPool;

// q(s): 225 above 225, 10 below 10, else s truncated.
inline unsigned char clampedIntensity(float s)
{
    if (s > 225.0f)
        return 225;
    if (s < 10.0f)
        return 10;
    return (unsigned char)int(s);
}

// Passes along x, y and z over the inclusive box (clamped to the volume); a
// neighbour beyond the box on the pass axis counts with the centre value.
// Voxels outside the box stay. pool may be null. Throws std::bad_alloc when
// the work copy cannot be had (volume unchanged).
void smoothBoxGaussian(const VolumeU8& volume, int fwhm, const VoxelBox& box, WorkerPool* pool);

// The n x n x n kernel exp(-(dx^2 + dy^2 + dz^2) / 2 sigma^2), normalised, at
// [((dz + r) * n + (dy + r)) * n + (dx + r)].
std::vector<float> gaussianKernel3D(int radius, float sigma);

// One slab of the sigma filter: the voxels x0 <= x < x1, y0 <= y < y1,
// zStart <= z < zEnd of the volume into output at
// (z - bufferZ0) dimX dimY + (y - y0) dimX + (x - x0). A neighbour inside the
// volume counts with its own value when |u - c| < threshold, else with c.
struct Smooth3DThread {
    const unsigned char* volume = nullptr;
    int dimX = 0, dimY = 0, dimZ = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int zStart = 0, zEnd = 0;
    int radius = 0;
    int bufferZ0 = 0;
    float threshold = 0.0f;
    unsigned char* output = nullptr;
    std::vector<float> kernel;   // gaussianKernel3D(radius, ...)

    void run() const;
    // [c * 256 + u]: the value neighbour u counts with around centre c.
    std::vector<float> neighbourValues() const;
    // One slice z of the box with that table.
    void runSlice(int z, const std::vector<float>& table) const;
};

// Slab k of n over z0 .. z1 - 1: z0 + trunc(k / n * (z1 - z0)) in single precision.
int sigmaSlabStart(int k, int n, int z0, int z1);

struct SigmaFilterRun {
    VolumeU8 volume;
    int fwhm = 1;
    float threshold = 0.0f;
    VoxelBox box;        // lower bounds raised to 0, upper ones lowered to dim - 1; used half-open
    int threads = 1;     // <= 1: on the calling thread, slice by slice
    // One thread only: called before each slice; true stops the run.
    bool (*stopRequested)() = nullptr;
};
// False when stopped (volume unchanged). Throws std::bad_alloc when the output
// buffer cannot be had (volume unchanged).
bool sigmaFilterBox(const SigmaFilterRun& run);

// filterMedian's rule over the half-open box: a voxel differing by more than
// 100 from the median of its k^3 cube (neighbours beyond the volume count as
// the centre) becomes that median. Even k changes nothing. Throws
// std::bad_alloc when the output cannot be had.
void medianOutlierFilter(const VolumeU8& volume, int k, const VoxelBox& box);

// Voxel i becomes 2 a[i] - b[i] clamped to 0..225 (below 1 gives 0).
void subtractVolumes(const unsigned char* a, const unsigned char* b, unsigned char* out, size_t count);
