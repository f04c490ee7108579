#pragma once

// Resampling of a byte, 16-bit or float volume onto a target grid: the
// geometry says where each target voxel comes from, the sampler policy how it
// is sampled. Target slices (the slowest axis) are spread over worker threads;
// the result is the same for every thread count.
//
//   ResampleGeometry g = affineGeometry(256, 256, 256, m, dimX, dimY, dimZ);
//   ResampleRun run;
//   run.policy.method = SampleMethod::Trilinear;
//   run.threads = NrOfWorkerThreads;
//   std::vector<unsigned char> out(256 * 256 * 256);
//   resampleVolume(VolumeView<unsigned char>{src, dimX, dimY, dimZ}, g, run, out.data());

#include "spatial/resampling_kernels.h"
#include "spatial/transformation_state.h"

#include <functional>
#include <vector>

// Source position of target voxel (i, j, k): (ax[i], ay[j], az[k]), and with a
// matrix M (a - centreIn) + centreOut.
struct ResampleGeometry {
    std::vector<float> ax, ay, az;   // sizes are the target dimensions
    bool useMatrix = false;
    C3dMatrix matrix;
    float centreIn[3] = {0.0f, 0.0f, 0.0f};
    float centreOut[3] = {0.0f, 0.0f, 0.0f};
};

struct ResampleRun {
    SamplerPolicy policy;
    int sincRadius = 1;
    int threads = 1;
    // Called between groups of target slices with the slices done and the
    // total; false stops the run.
    std::function<bool(int done, int total)> progress;
};

// p = M (i - (t - 1)/2, ...) + ((s - 1)/2, ...): target and source centres meet.
[[nodiscard]] ResampleGeometry affineGeometry(int tx, int ty, int tz, const C3dMatrix& m, int sx, int sy, int sz);

// From Talairach space (cube of n) to the AC-PC volume: the piecewise-linear
// landmark scaling (AC at 128, PC at 151 along X).
[[nodiscard]] ResampleGeometry talairachGeometry(const TalairachLandmarks& marks, int n);
// Appends the current matrix: p = M (s - c) + ((dim - 1)/2, ...).
void applyMatrixAfterTalairach(ResampleGeometry& g, const C3dMatrix& m, float c, int sx, int sy, int sz);
// From an AC-PC volume of tx x ty x tz voxels into Talairach space.
[[nodiscard]] ResampleGeometry inverseTalairachGeometry(const TalairachLandmarks& marks, int tx, int ty, int tz);

// The three axis mappings, exposed for tests.
[[nodiscard]] float talairachToAcpc(const TalairachLandmarks& m, int axis, int t);
[[nodiscard]] float acpcToTalairach(const TalairachLandmarks& m, int axis, int v);

// Fills target (ax.size() x ay.size() x az.size(), x fastest). False when
// the progress callback stopped it (target then partly filled).
template <typename T>
[[nodiscard]] bool resampleVolume(const VolumeView<T>& source, const ResampleGeometry& g, const ResampleRun& run,
                                  T* target);

// Clamps a sinc radius as the resamplers do (lo..hi).
[[nodiscard]] inline int limitSincRadius(int r, int lo, int hi)
{
    return r < lo ? lo : (r > hi ? hi : r);
}
