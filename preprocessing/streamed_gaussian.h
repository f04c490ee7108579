#pragma once
// The FMR Gaussian step from one run's slice data to a new run of the same
// storage format, streamed: every volume is smoothed with kx, ky and kz
// while the data are read and the new data written, so that reading,
// smoothing and the disk overlap and only a few volumes or planes are held.
// The new files are written through the safe path: a cancel or a failure
// leaves the old files (also when the output replaces the input) and no new
// or temporary file. The result does not depend on the thread count: every
// volume is the engine's result for that volume alone.
//
//   StepProgress progress("  Gaussian Spatial Smoothing...");
//   GaussRunEnd end;
//   if (!smoothStcRunGauss(input, output, geometry, kx, ky, kz, NrOfWorkerThreads, progress, end))
//       report(end);                              // nothing to report when cancelled
//
// Threads. Call it on the thread that owns the progress dialog: that thread
// alone moves the progress and sees a cancel. The work runs on `threads`
// threads, a worker pool made for the call. Everything the call starts is
// joined before it returns; an exception (std::bad_alloc) of any thread
// reaches the caller then, nothing being left written.
// - Format 3, and format 2 on one thread or with fewer than two volumes a
//   thread, one volume at a time. On one thread the calling thread does it
//   all. Else a thread of its own takes the calling thread's share of the
//   pool, and the workers take the volumes in order from one counter, each
//   smoothing in a room of its own; finished volumes are written by
//   whichever worker is free, one worker at a time, while the others go on.
//   The rooms, the queue of finished volumes and the stop lie under one
//   lock, with one condition for the workers (a room is free, or the stop)
//   and one for the calling thread (all written, or the stop), which it
//   waits on with a timeout to report the volumes now and then.
// - Formats 1 and 2 on several threads with at least two volumes a thread,
//   and format 4: a stretch of planes at a time. Each run of the pool (the
//   calling thread one of its threads) reads the next stretch, smooths this
//   one and writes the one before, every piece of the run on one thread; the
//   calling thread reports between runs. Format 4's passes wait for the
//   planes they need on counters of each plane's finished pieces.
// - Format 1 on one thread or with fewer than two volumes a thread: the run
//   is held whole, smoothed on the pool a batch of volumes at a time, and
//   the slice files are written by the pool side by side.
// - The disk: on more than one thread, a thread of its own waits for the
//   disk on what was handed to it (the new file, or each new slice file in
//   turn), so that the final wait covers only the last writes; nothing on a
//   file system in memory. These waits are hints: the step's own wait at the
//   end reports a failure.

#include "preprocessing/gauss_smoothing.h"
#include "preprocessing/stc_files.h"

#include <QString>

class StepProgress;

// How a smoothing that returned false ended.
struct GaussRunEnd {
    enum Kind {
        Cancelled, // by the user: nothing to report
        Unread,    // the input could not be read as its header promises (why)
        Unwritten, // the new data could not be written (why)
    };
    Kind kind = Unwritten;
    QString why;
};

// Smooths the run at `input` into `output` (the same format, 1 to 4; a
// format-1 input may lie under the other extension, as the readers take it).
// False on a cancel or a failure, how in `end`.
[[nodiscard]] bool smoothStcRunGauss(const StcLocation& input, const StcLocation& output, const StcGeometry& geometry,
                                     const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, int threads,
                                     StepProgress& progress, GaussRunEnd& end);
