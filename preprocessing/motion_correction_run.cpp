/*
 * Fits volumes to a target and reslices them, spread over pool threads in chains. Each thread
 * draws chain numbers from a shared counter until none are left and runs every volume of a chain
 * in order. Finished positions collect in a list under a mutex, and the calling thread takes them
 * out for its hook. A stop, a failed fit or an exception sets one shared flag, which is tested
 * between volumes and inside the fits.
 */
#include "preprocessing/motion_correction_run.h"

#include "foundation/numerics/levenberg_marquardt.h"
#include "preprocessing/mean_intensity.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

bool correctVolumeMotion(const MotionVolumeJob& job, const MotionGeometry& geometry, const MotionRunOptions& options,
                         std::vector<std::int16_t>& scratch, MotionFitResult& result,
                         const std::function<void(const MotionFitStep&)>& onStep, WorkerPool* pool,
                         const std::function<bool()>& stop, MotionFitWorkspace* workspace)
{
    const std::int64_t n = geometry.voxels();
    if (n <= 0 || !job.source || !job.corrected || !job.target)
        return false;
    scratch.assign(job.source, job.source + n);
    if (job.scaleToTarget)
        scaleSamplesToMean(scratch.data(), n, sampleMean(job.target, n));
    if (!fitRigidMotion(scratch.data(), job.target, geometry, options.fit, job.start, result, onStep, pool, stop,
                        workspace))
        return false;
    // The correction applies to the unscaled intensities.
    scratch.assign(job.source, job.source + n);
    // Reading from scratch matters when corrected is the source buffer itself: the reslice would
    // otherwise overwrite samples it still needs.
    resliceVolume(scratch.data(), job.corrected, geometry, result.parameters, options.correction, pool);
    return true;
}

namespace {

// What the threads of one run share.
struct RunState
{
    std::atomic<int> nextChain{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> outOfMemory{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> finished; // positions not yet handed to the caller (mutex)
    int settledChains = 0;     // chains done or given up (mutex)
};

// Sets the quiet zero-curvature mode for the fits of this thread.
struct QuietZeroCurvature
{
    // The member initializer runs before the constructor body sets the flag, so this holds the
    // thread's earlier value for the destructor to put back.
    bool before = nr::tl_quietZeroCurvature;
    QuietZeroCurvature() { nr::tl_quietZeroCurvature = true; }
    ~QuietZeroCurvature() { nr::tl_quietZeroCurvature = before; }
};

} // namespace

MotionRunOutcome correctMotionVolumes(const std::function<std::int16_t*(int)>& volumeOf, const std::vector<int>& order,
                                      const std::int16_t* target, const MotionGeometry& geometry,
                                      const MotionRunOptions& options, const MotionRunHooks& hooks,
                                      std::vector<MotionFitResult>& results, WorkerPool& pool)
{
    const int n = int(order.size());
    // Sized before the threads start, so each can write its own elements without a lock.
    results.assign(size_t(n), MotionFitResult{});
    // Rounds up: 10 volumes give (10 + 3) / 4 = 3 chains, at positions 0-3, 4-7 and 8-9; an empty
    // order gives 0.
    const int chains = (n + kMotionChainLength - 1) / kMotionChainLength;
    RunState st;

    // On the caller: hands over the finished positions; false once stopped.
    const auto callerTick = [&] {
        std::vector<int> ready;
        {
            std::lock_guard<std::mutex> lock(st.mutex);
            // Swapping under the lock and calling the hook after it keeps threads that finish a
            // volume from waiting for the hook. The hook is also called with an empty list, so
            // that it can ask for a stop.
            ready.swap(st.finished);
        }
        if (hooks.onCaller && !hooks.onCaller(ready))
            st.stop = true;
        return !st.stop;
    };

    const auto runChain = [&](int c, bool onCaller, std::vector<std::int16_t>& scratch,
                              MotionFitWorkspace& workspace) {
        const int p0 = c * kMotionChainLength, p1 = std::min(n, p0 + kMotionChainLength);
        for (int p = p0; p < p1 && !st.stop; ++p) {
            std::int16_t* volume = volumeOf(order[size_t(p)]);
            MotionVolumeJob job{volume, volume, target, true, {}};
            // The same thread has just fitted the volume before, so its result is complete: 2.0
            // there gives a start of 1.8. Across a chain border the predecessor may still be
            // running, so the start stays 0.
            if (options.warmStart && p > p0)
                for (size_t k = 0; k < 6; ++k)
                    job.start[k] = 0.9f * results[size_t(p - 1)].parameters[k];
            std::function<void(const MotionFitStep&)> onStep;
            if (hooks.onStep)
                onStep = [&](const MotionFitStep& step) { hooks.onStep(p, step); };
            // The caller's stop test runs callerTick, so its own fits also hand over finished
            // positions; the other threads just read the flag.
            const bool ok = correctVolumeMotion(job, geometry, options, scratch, results[size_t(p)], onStep, nullptr,
                                                [&] { return onCaller ? !callerTick() : st.stop.load(); }, &workspace);
            if (!ok) {
                if (!st.stop)
                    st.failed = true; // the fit failed or g_Terminate was set
                st.stop = true;
                return;
            }
            {
                std::lock_guard<std::mutex> lock(st.mutex);
                st.finished.push_back(p);
            }
            st.changed.notify_all();
        }
    };

    // The caller always has a share: it keeps the dialog live and sees a stop.
    pool.runWithCaller([&](bool onCaller) {
        const QuietZeroCurvature quiet;
        std::vector<std::int16_t> scratch;
        MotionFitWorkspace workspace;
        // A stop asked for by now is seen even when the others fit every volume.
        if (onCaller)
            callerTick();
        for (;;) {
            // After a stop the remaining chains are still drawn and counted without being run,
            // because the caller waits for settledChains to reach chains.
            const int c = st.nextChain.fetch_add(1);
            if (c >= chains)
                break;
            try {
                if (!st.stop)
                    runChain(c, onCaller, scratch, workspace);
            } catch (const std::bad_alloc&) {
                st.outOfMemory = true;
                st.stop = true;
            } catch (...) { // the chain still counts as settled, so the caller does not wait for it
                st.failed = true;
                st.stop = true;
            }
            {
                std::lock_guard<std::mutex> lock(st.mutex);
                ++st.settledChains;
            }
            st.changed.notify_all();
        }
        if (!onCaller)
            return;
        // The caller stays live until the other threads are through.
        std::unique_lock<std::mutex> lock(st.mutex);
        while (st.settledChains < chains) {
            // callerTick locks the same mutex, so it must be free here.
            lock.unlock();
            callerTick();
            lock.lock();
            st.changed.wait_for(lock, std::chrono::milliseconds(20),
                                [&] { return st.settledChains == chains || !st.finished.empty(); });
        }
    });

    MotionRunOutcome outcome = MotionRunOutcome::Done;
    // Running out of memory and failing both set stop as well, so they are tested first; stop
    // alone means the hook answered false.
    if (st.outOfMemory)
        outcome = MotionRunOutcome::OutOfMemory;
    else if (st.failed || nr::g_Terminate)
        outcome = MotionRunOutcome::Failed;
    else if (st.stop)
        outcome = MotionRunOutcome::Stopped;
    std::vector<int> last;
    // Positions finished after the caller's last tick are still in the list.
    last.swap(st.finished);
    if (hooks.onCaller && !last.empty())
        (void)hooks.onCaller(last);
    return outcome;
}
