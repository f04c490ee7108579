#pragma once
// The volumes of a motion-correction run on the worker pool. Each volume is
// scaled to the target's mean for the fit, fitted against the target, and its
// unscaled samples are resliced with the final parameters. The volumes go out
// in chains of kMotionChainLength consecutive volumes; a chain runs on one
// thread, its first volume starts from 0 and each later one (with warmStart)
// from 0.9 x the result of the volume before it. So the results are the same
// for every thread count.
//
//   MotionRunOptions o{fitOptions, MotionInterpolation::Trilinear, true};
//   MotionRunHooks hooks;
//   hooks.onCaller = [&](const std::vector<int>& finished) { ...plot, progress...; return !cancelled; };
//   std::vector<MotionFitResult> results;
//   const MotionRunOutcome r = correctMotionVolumes(volumeOf, order, target, g, o, hooks, results, pool);

#include "preprocessing/motion_correction.h"

#include <cstdint>
#include <functional>
#include <vector>

// Volumes per chain of a run; fixed, so that no result depends on the threads.
inline constexpr int kMotionChainLength = 4;

struct MotionRunOptions
{
    MotionFitOptions fit;
    MotionInterpolation correction = MotionInterpolation::Trilinear; // the final reslice
    bool warmStart = true; // start from 0.9 x the result of the volume before in the chain
};

// One volume: source (unscaled samples) is fitted to target (scaled to its
// mean first when scaleToTarget) from start, then resliced unscaled into
// corrected, which may be source itself. scratch and workspace (may be null)
// are the caller's buffers, reused from volume to volume.
// False when the fit stops or fails (see fitRigidMotion); corrected is then
// untouched.
struct MotionVolumeJob
{
    const std::int16_t* source = nullptr;
    std::int16_t* corrected = nullptr;
    const std::int16_t* target = nullptr;
    bool scaleToTarget = true;
    MotionParameters start{};
};
[[nodiscard]] bool correctVolumeMotion(const MotionVolumeJob& job, const MotionGeometry& geometry,
                                       const MotionRunOptions& options, std::vector<std::int16_t>& scratch,
                                       MotionFitResult& result,
                                       const std::function<void(const MotionFitStep&)>& onStep, WorkerPool* pool,
                                       const std::function<bool()>& stop = {},
                                       MotionFitWorkspace* workspace = nullptr);

struct MotionRunHooks
{
    // Every fit step of the volume at position p of the order; called on the
    // thread fitting it (one thread per volume at a time).
    std::function<void(int p, const MotionFitStep&)> onStep;
    // On the calling thread only, between fit steps and while it waits for
    // the others: the positions finished since the last call (their results
    // are ready). Answering false stops the run at the next fit step.
    std::function<bool(const std::vector<int>& finished)> onCaller;
};

enum class MotionRunOutcome
{
    Done,
    Stopped,        // onCaller answered false
    Failed,         // a fit failed or nr::g_Terminate was set
    OutOfMemory     // a work buffer could not be allocated
};

// Corrects the volumes at the positions of order (volume indices, in run
// order) in place: volumeOf(v) gives volume v's samples. results[p] receives
// the fit of order[p]. Zero-curvature warnings of the fits are left to the
// caller (nr::g_Terminate is set).
[[nodiscard]] MotionRunOutcome correctMotionVolumes(const std::function<std::int16_t*(int)>& volumeOf,
                                                    const std::vector<int>& order, const std::int16_t* target,
                                                    const MotionGeometry& geometry, const MotionRunOptions& options,
                                                    const MotionRunHooks& hooks, std::vector<MotionFitResult>& results,
                                                    WorkerPool& pool);
