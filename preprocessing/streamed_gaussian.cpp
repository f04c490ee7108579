// The FMR Gaussian step streamed from one run's slice data to the new run:
// the threads that share a step, the waits for the disk and the drivers of
// each storage format.
#include "preprocessing/streamed_gaussian.h"

#include "foundation/binary_stream.h"
#include "foundation/feedback.h"
#include "foundation/io_vectors.h"
#include "foundation/large_buffers.h"
#include "foundation/process_temporary_tag.h"
#include "foundation/safe_write.h"
#include "preprocessing/gauss_smoothing.h"
#include "preprocessing/step_frame.h"
#include "preprocessing/worker_pool.h"

#include <QFile>
#include <QFileDevice>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#if defined(__unix__)
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {

// Records how the step ended; false.
bool ended(GaussRunEnd& end, GaussRunEnd::Kind kind, const QString& why)
{
    end.kind = kind;
    end.why = why;
    return false;
}

// Writes the new data file of `output` through the safe path with `stream`;
// a failure ends the run as cancelled when `cancelled` was set meanwhile.
bool saveSmoothedDataFile(const StcLocation& output, const FileContentWriter& stream, const bool& cancelled,
                          GaussRunEnd& end)
{
    QString why;
    if (!saveFileSafely(stcDataFileName(output), stream, why))
        return ended(end, cancelled ? GaussRunEnd::Cancelled : GaussRunEnd::Unwritten, why);
    return true;
}

// What a streamed step's threads share: the lock, the changes the workers
// wait for, the end the reporting thread waits for, and the stop that ends
// every wait.
struct StreamShared {
    std::mutex mutex;
    std::condition_variable change;
    std::condition_variable end;
    bool stop = false;
    // Under the lock.
    void stopAll()
    {
        stop = true;
        change.notify_all();
        end.notify_all();
    }
    void halt()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopAll();
    }
};

#if defined(__unix__)
// Waits until the data of the file `name` are stored: 0, or the error.
int dataSyncError(const QByteArray& name)
{
    const int handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const int error = handle < 0 ? errno : ::fdatasync(handle) != 0 ? errno : 0;
    if (handle >= 0)
        ::close(handle);
    return error;
}
#endif

#if defined(__linux__)
// True for a file system in memory: nothing to wait for there.
bool inMemoryFileSystem(const struct statfs& where)
{
    return where.f_type == TMPFS_MAGIC;
}
#endif

// A thread of its own that waits for work until it is stopped, the state it
// waits on guarded by m_mutex. The owner calls stop() in its destructor,
// before its own members go.
class WaitingThread
{
public:
    WaitingThread() = default;
    WaitingThread(const WaitingThread&) = delete;
    WaitingThread& operator=(const WaitingThread&) = delete;

protected:
    ~WaitingThread() = default;
    bool running() const { return m_thread.joinable(); }
    // Wakes the thread after `change` (under the lock), if there is one.
    template <typename Change>
    void tell(Change change)
    {
        if (!running())
            return;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            change();
        }
        m_change.notify_all();
    }
    void stop()
    {
        tell([this] { m_stop = true; });
        if (running())
            m_thread.join();
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_change;
    bool m_stop = false;
};

// Waits for the disk on a thread of its own while a long write goes on: each
// call of more() (after the written data were handed to the disk) asks for
// one more wait until they are stored. The wait before the rename then covers
// only the last writes, not the whole file. Nothing on devices other than
// files, nor on a file system in memory (nothing to wait for there).
class BackgroundDiskWait : WaitingThread
{
public:
    // ownThread false: does nothing (a step on one thread waits once, at the end).
    BackgroundDiskWait(QIODevice& device, bool ownThread)
    {
#if defined(__unix__)
        auto* file = qobject_cast<QFileDevice*>(&device);
        m_handle = file ? file->handle() : -1;
        if (ownThread && m_handle >= 0 && !inMemory(m_handle))
            m_thread = std::thread([this] { loop(); });
#else
        (void)device;
        (void)ownThread;
#endif
    }
    ~BackgroundDiskWait() { stop(); }

    void more()
    {
        tell([this] { ++m_asked; });
    }

private:
    static bool inMemory(int handle)
    {
#if defined(__linux__)
        struct statfs where {};
        return ::fstatfs(handle, &where) == 0 && inMemoryFileSystem(where);
#else
        (void)handle;
        return false;
#endif
    }

    void loop()
    {
#if defined(__unix__)
        for (int done = 0;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_change.wait(lock, [&] { return m_stop || m_asked > done; });
                if (m_stop)
                    return;
                done = m_asked;
            }
            (void)::fdatasync(m_handle); // a hint: the save's own wait reports failures
        }
#endif
    }

    int m_handle = -1;
    int m_asked = 0;
};

// The same for a series of new files in one folder: each file handed over
// by more(index, name) once it is written and handed to the disk is waited
// for in turn, so that the disk stores the first files while the later ones
// are made. stored(index) tells a file the disk took without an error; the
// step waits for the others itself at the end, which reports failures.
class BackgroundFilesWait : WaitingThread
{
public:
    BackgroundFilesWait(const QString& folder, int files, bool ownThread) : m_stored(size_t(files), 0)
    {
#if defined(__linux__)
        struct statfs where {};
        if (ownThread && !(::statfs(QFile::encodeName(folder).constData(), &where) == 0 && inMemoryFileSystem(where)))
            m_thread = std::thread([this] { loop(); });
#else
        (void)folder;
        (void)ownThread;
#endif
    }
    ~BackgroundFilesWait() { stop(); }

    void more(int index, const QString& name)
    {
        tell([&] { m_files.push_back({index, QFile::encodeName(name)}); });
    }
    bool stored(int index)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_stored[size_t(index)] != 0;
    }

private:
    void loop()
    {
#if defined(__unix__)
        for (size_t done = 0;;) {
            std::pair<int, QByteArray> file;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_change.wait(lock, [&] { return m_stop || m_files.size() > done; });
                if (m_stop)
                    return;
                file = m_files[done++];
            }
            const bool ok = dataSyncError(file.second) == 0;
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stored[size_t(file.first)] = ok ? 1 : 0;
        }
#endif
    }

    std::vector<std::pair<int, QByteArray>> m_files;
    std::vector<char> m_stored;
};

// Samples that follow each other in a file.
struct SampleSpan {
    const std::int16_t* data = nullptr;
    std::int64_t count = 0;
};

// Calls run(k0, k1) for each stretch [k0, k1) of `numbers` (rising) whose
// numbers follow each other; false as soon as a call is.
template <typename Run>
bool forEachConsecutiveRun(const int* numbers, int n, Run&& run)
{
    for (int k0 = 0, k1 = 0; k0 < n; k0 = k1) {
        for (k1 = k0 + 1; k1 < n && numbers[k1] == numbers[k1 - 1] + 1; ++k1) {
        }
        if (!run(k0, k1))
            return false;
    }
    return true;
}

// Writes the spans one after the other from byte `offset` on, by positional
// writes where the device is a file of this system (the device's own position
// and buffer are left alone), else through seek and write.
bool writeSpansAt(QIODevice& device, std::int64_t offset, const SampleSpan* spans, int n, QString& why)
{
#if defined(__unix__)
    auto* file = qobject_cast<QFileDevice*>(&device);
    const int handle = file ? file->handle() : -1;
    if (std::endian::native == std::endian::little && handle >= 0) {
        std::vector<iovec> parts(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            parts[size_t(k)] = {const_cast<std::int16_t*>(spans[k].data), size_t(spans[k].count) * sizeof(std::int16_t)};
        for (size_t k = 0; k < parts.size();) {
            const int count = int(std::min<size_t>(parts.size() - k, IOV_MAX));
            const ssize_t done = ::pwritev(handle, parts.data() + k, count, off_t(offset));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                why = QStringLiteral("can not write \"%1\": %2")
                          .arg(file->fileName(), QString::fromLocal8Bit(std::strerror(done < 0 ? errno : EIO)));
                return false;
            }
            offset += done;
            stepOverMoved(parts, k, size_t(done));
        }
        return true;
    }
#endif
    if (!device.seek(offset)) {
        why = device.errorString();
        return false;
    }
    BinaryWriter out(&device);
    for (int k = 0; k < n; ++k)
        if (!out.writeArray(spans[k].data, spans[k].count)) {
            why = device.errorString();
            return false;
        }
    return true;
}

// The finished pieces of a new file, written by whichever thread is free: one
// thread at a time writes every piece finished so far (the system takes one
// write at a time into a file anyway) while the others go on with their work,
// so no thread waits for the file. A piece is held in one of `rooms` rooms,
// free again once the piece is written. Shares the stream's lock and stop,
// and tells the stream's end once all `pieces` are written.
class PieceWriter
{
public:
    // write(pieces, rooms, n, why): writes n finished pieces (numbers rising)
    // held in those rooms; false stops the stream.
    using Write = std::function<bool(const int* pieces, const int* rooms, int n, QString& why)>;

    PieceWriter(StreamShared& shared, int pieces, int rooms, Write write)
        : m_shared(shared), m_write(std::move(write)), m_pieces(pieces)
    {
        for (int r = rooms - 1; r >= 0; --r)
            m_free.push_back(r);
    }

    // A free room, waited for; -1 once the stream stopped.
    int room()
    {
        std::unique_lock<std::mutex> lock(m_shared.mutex);
        m_shared.change.wait(lock, [&] { return m_shared.stop || !m_free.empty(); });
        if (m_shared.stop)
            return -1;
        const int r = m_free.back(); // the room freed last: still in a cache
        m_free.pop_back();
        return r;
    }

    // Hands over finished piece `piece` held in `room`; writes it and those
    // finished meanwhile unless another thread is writing.
    void finished(int piece, int room)
    {
        std::unique_lock<std::mutex> lock(m_shared.mutex);
        m_queue.push_back({piece, room});
        ++m_finished;
        if (m_writing)
            return;
        m_writing = true;
        std::vector<std::pair<int, int>> batch;
        std::vector<int> pieces, rooms;
        while (!m_queue.empty() && !m_shared.stop) {
            batch.swap(m_queue);
            lock.unlock();
            std::sort(batch.begin(), batch.end());
            pieces.clear();
            rooms.clear();
            for (const auto& [p, r] : batch) {
                pieces.push_back(p);
                rooms.push_back(r);
            }
            QString w;
            bool ok = false;
            try {
                ok = m_write(pieces.data(), rooms.data(), int(batch.size()), w);
            } catch (const std::bad_alloc&) {
                w = QStringLiteral("ERROR: Insufficient memory!");
            }
            lock.lock();
            if (!ok) {
                m_why = w;
                m_failed = true;
                m_shared.stopAll();
            }
            for (const auto& held : batch)
                m_free.push_back(held.second);
            m_written += int(batch.size());
            batch.clear();
            m_shared.change.notify_all();
            if (m_written == m_pieces)
                m_shared.end.notify_all();
        }
        m_writing = false;
    }

    // Under the lock.
    int finishedCount() const { return m_finished; }
    int writtenCount() const { return m_written; }
    // After the stream.
    bool failed() const { return m_failed; }
    const QString& why() const { return m_why; }

private:
    StreamShared& m_shared;
    Write m_write;
    int m_pieces = 0;
    std::vector<int> m_free;
    std::vector<std::pair<int, int>> m_queue; // (piece, room) finished, not yet written
    int m_finished = 0;
    int m_written = 0;
    bool m_writing = false;
    bool m_failed = false;
    QString m_why;
};

// Runs `work` on the pool's threads (on a thread of its own) while this thread
// reports each finished piece of `count` (from the writer's count; when there
// is a progress) and stops the stream on a cancel; returns once every piece
// is written, the stream stopped or it failed. An exception of the work is
// rethrown here.
bool streamPieces(WorkerPool& pool, StreamShared& shared, PieceWriter& writer, int count, StepProgress* progress,
                  bool& cancelled, const std::function<void()>& work, QString& why)
{
    std::exception_ptr error;
    std::thread running([&] {
        pool.run(pool.threads(), [&](int, int) {
            try {
                work();
            } catch (...) {
                const std::lock_guard<std::mutex> lock(shared.mutex);
                if (!error)
                    error = std::current_exception();
                shared.stopAll();
            }
        });
    });
    // Stops and joins the workers however this thread leaves.
    auto joined = qScopeGuard([&] {
        shared.halt();
        running.join();
    });
    bool ok = true;
    // Reports now and then rather than at every piece: each wake of this
    // thread would take a processor from a worker.
    constexpr std::chrono::milliseconds kReportEvery{20};
    for (int reported = 0; ok;) {
        int done = 0;
        bool whole = false;
        {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.end.wait_for(lock, kReportEvery,
                                [&] { return shared.stop || writer.writtenCount() == count; });
            if (shared.stop)
                break;
            done = writer.finishedCount();
            whole = writer.writtenCount() == count;
        }
        for (; ok && reported < done; ++reported)
            if (progress && !progress->unit(reported + 1, count)) {
                cancelled = true;
                ok = false;
            }
        if (whole)
            break;
    }
    shared.halt();
    running.join();
    joined.dismiss();
    if (error)
        std::rethrow_exception(error);
    if (writer.failed()) {
        why = writer.why();
        return false;
    }
    return ok && !cancelled && writer.writtenCount() == count;
}

// Writes the slice files of format 1 from the volumes (volume v at
// volumes + v * S * R * C), each safely, the slices shared by the worker
// threads; each file goes out in one write straight from the volumes. On a
// failure the files this call made are removed again.
bool writeSliceFilesFromVolumes(const StcLocation& output, const StcGeometry& g, const std::int16_t* volumes,
                                WorkerPool& pool, QString& why)
{
    const NewStcFiles fresh(output.folder, output.prefix, output.extension, g.slices);
    const std::int64_t image = g.imageSamples(), voxels = g.volumeSamples();
    const std::int16_t header[2] = {std::int16_t(g.rows), std::int16_t(g.columns)};
    std::mutex lock;
    bool ok = true;
    pool.run(g.slices, [&](int s0, int s1) {
        std::vector<SampleSpan> spans(size_t(g.volumes) + 1);
        spans[0] = {header, 2};
        for (int s = s0; s < s1; ++s) {
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (!ok)
                    return;
            }
            for (int v = 0; v < g.volumes; ++v)
                spans[size_t(v) + 1] = {volumes + v * voxels + s * image, image};
            QString w;
            if (!saveFileSafely(
                    stcSliceFileName(output, s),
                    [&](QIODevice& device, QString& w2) {
                        return writeSpansAt(device, 0, spans.data(), int(spans.size()), w2);
                    },
                    w)) {
                const std::lock_guard<std::mutex> guard(lock);
                if (ok)
                    why = w;
                ok = false;
            }
        }
    });
    if (!ok)
        fresh.removeWritten();
    return ok;
}

// Planes a stretch of the stretch-wise Gaussian, for planes of `samples`
// samples of all volumes together: about 2 M samples a stretch, eight
// stretches at least (the disk gets its first stretch early, and few runs
// wake the workers).
int planesAStretch(std::int64_t samples, int slices)
{
    return int(std::clamp<std::int64_t>(std::min<std::int64_t>((std::int64_t(1) << 21) / samples, (slices + 7) / 8), 1,
                                        slices));
}

// runStretch(k) for the stretches in order (false stops them), the progress
// moving through the volumes in step with them; then, under the busy cursor,
// finish(). False when a stretch or finish() is, or on a cancel (`cancelled`).
template <typename Run, typename Finish>
bool runStretchesInTurn(int stretches, int volumes, StepProgress& progress, bool& cancelled, Run&& runStretch,
                        Finish&& finish)
{
    int reported = 0;
    for (int k = 0; k < stretches; ++k) {
        if (!runStretch(k))
            return false;
        const int upTo = k + 1 == stretches ? volumes : int(std::int64_t(k + 1) * volumes / stretches);
        for (; reported < upTo; ++reported)
            if (!progress.unit(reported + 1, volumes)) {
                cancelled = true;
                return false;
            }
    }
    showBusyCursor();
    const auto busy = qScopeGuard([] { hideBusyCursor(); });
    return finish();
}

// Where the stretch-wise Gaussian takes its planes from and puts its
// stretches (the voxels of planes [z0, z1) of every volume).
struct StretchEnds {
    // Reading jobs a plane; read(z, b, at, stride) reads job b of plane z,
    // plane z of volume v to at + v * stride.
    int readJobs = 1;
    std::function<void(int z, int b, std::int16_t* at, std::int64_t stride)> read;
    // On this thread before and after planes [z0, z1) are read; false (with
    // the reason) stops the step as a failed read.
    std::function<bool(int z0, int z1, QString& why)> before;
    std::function<void(int z0, int z1)> after;
    // Every plane written on its own by writePlane(z, at, stride, why), plane
    // z of volume v at at + v * stride.
    std::function<bool(int z, const std::int16_t* at, std::int64_t stride, QString& why)> writePlane;
};

// The Gaussian of a run whose planes hold every volume's image (slice
// files), a few planes at a time. Each run of the workers reads the planes a
// stretch ahead of their x and y passes, the z pass follows these by the
// planes it needs, giving the stretch's planes of every volume; the planes of
// the stretch before are written by whichever thread takes them, so that
// reading, smoothing and writing overlap.
// Each volume is held only by the planes still needed, in turn in a few
// rooms of a plane. This thread reports the volumes in step with the planes
// done; false on a cancel (`cancelled`), a failed read (`unread`) or a failed
// write (why).
bool smoothInStretches(const StretchEnds& ends, const StcGeometry& g, const GaussKernel& kx, const GaussKernel& ky,
                       const GaussKernel& kz, WorkerPool& pool, StepProgress& progress, bool& cancelled, bool& unread,
                       QString& why)
{
    const std::int64_t plane = g.imageSamples(), V = g.volumes;
    const int S = planesAStretch(plane * V, g.slices);
    const int stretches = (g.slices + S - 1) / S;
    // A run of the workers reads the planes of the next stretch and its z pass
    // needs h planes on either side of its own: plane z of volume v at
    // volumes + (v * held + z % held) * R * C.
    const int held = std::min(g.slices, 2 * S + 2 * kz.halfWidth);
    const std::int64_t volumeSamples = held * plane;
    // Not filled beforehand, in large pages: the workers are the first to
    // touch the samples, with few page faults.
    const std::unique_ptr<std::int16_t[]> volumes =
        std::make_unique_for_overwrite<std::int16_t[]>(size_t(volumeSamples * V));
    adviseLargePages(volumes.get(), size_t(volumeSamples * V) * sizeof(std::int16_t));
    // Two stretches of the z pass's planes (one made while the one before is
    // written), a volume's planes a cache line more apart than they are long.
    const std::int64_t zStride = std::int64_t(S) * plane + 32;
    const size_t room = size_t(2 * zStride * V);
    const std::unique_ptr<std::int16_t[]> rooms = std::make_unique_for_overwrite<std::int16_t[]>(room);
    adviseLargePages(rooms.get(), room * sizeof(std::int16_t));
    const auto planesOf = [&](int k) { return rooms.get() + (k % 2) * zStride * V; };
    const auto samplesOf = [&](int k) { return (std::min(g.slices, (k + 1) * S) - k * S) * plane; };
    const int threads = pool.threads();
    std::vector<std::unique_ptr<GaussPlaneSmoother>> smoothers(static_cast<size_t>(threads));
    std::mutex failure;
    bool failed = false;
    const auto fail = [&](const QString& w) {
        const std::lock_guard<std::mutex> lock(failure);
        if (!failed)
            why = w;
        failed = true;
    };
    // Writes plane z of stretch k.
    const auto writePlane = [&](int k, int z) {
        QString w;
        if (!ends.writePlane(z, planesOf(k) + (z - k * S) * plane, zStride, w))
            fail(w);
    };
    // Planes [from, to) read, `readJobs` jobs a plane: job b of plane
    // from + b / readJobs.
    const int planeBlocks = ends.readJobs;
    const auto readBlock = [&](int from, int b) {
        const int z = from + b / planeBlocks;
        ends.read(z, b % planeBlocks, volumes.get() + (z % held) * plane, volumeSamples);
    };
    const auto readable = [&](int z0, int z1) {
        if (!ends.before || ends.before(z0, z1, why))
            return true;
        unread = true;
        return false;
    };
    // The planes the x and y passes must have done before stretch k's z pass.
    // (All of them from the last stretch on.)
    const auto needed = [&](int k) { return std::min(g.slices, (k + 1) * S + kz.halfWidth); };
    // Runs of the workers: for stretch k (k < stretches) the planes up to
    // needed(k + 1) read, the x and y passes up to needed(k) and the z pass of
    // stretch k; the planes of stretch k - 1 written. Each thread keeps its
    // run of volumes from stretch to stretch: the planes the z pass takes
    // again lie in its cache. A share of the writing and reading goes first in
    // each thread's run.
    int readDone = 0, inPlaneDone = 0;
    const auto runStretch = [&](int k) {
        const int readTo = needed(k + 1), need = k < stretches ? needed(k) : inPlaneDone;
        if (!readable(readDone, readTo))
            return false;
        const int writes = k >= 1 ? int(samplesOf(k - 1) / plane) : 0;
        const int reads = (readTo - readDone) * planeBlocks, extras = writes + reads;
        const int count = k < stretches ? g.volumes : 0;
        const int volumesPer = (count + threads - 1) / threads, extrasPer = (extras + threads - 1) / threads;
        const int per = volumesPer + extrasPer;
        pool.runInRuns(threads * per, [&](int thread, int i) {
            const int run = i / per, o = i % per;
            if (o < extrasPer) {
                const int e = run * extrasPer + o;
                if (e < writes)
                    writePlane(k - 1, (k - 1) * S + e);
                else if (e < extras)
                    readBlock(readDone, e - writes);
                return;
            }
            const int v = run * volumesPer + o - extrasPer;
            if (v >= count)
                return;
            auto& smoother = smoothers[size_t(thread)];
            if (!smoother)
                smoother = std::make_unique<GaussPlaneSmoother>(g.columns, g.rows, g.slices, held, kx, ky, kz);
            std::int16_t* const volume = volumes.get() + v * volumeSamples;
            smoother->inPlane(volume, inPlaneDone, need);
            smoother->across(volume, k * S, std::min(g.slices, (k + 1) * S), planesOf(k) + v * zStride);
        });
        if (ends.after)
            ends.after(readDone, readTo);
        readDone = readTo;
        inPlaneDone = need;
        return !failed;
    };
    // The first planes alone: nothing else is ready.
    const int first = needed(0);
    if (!readable(0, first))
        return false;
    pool.run(first * planeBlocks, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            readBlock(0, b);
    });
    if (ends.after)
        ends.after(0, first);
    readDone = first;
    // The last planes.
    return runStretchesInTurn(stretches, g.volumes, progress, cancelled, runStretch,
                              [&] { return runStretch(stretches); });
}

// The Gaussian of voxel-major data (format 4) a stretch of planes at a time,
// smoothed where the samples lie (each voxel's samples of all volumes side by
// side), without turning them into volumes. Each run of the workers reads the
// planes a stretch ahead, runs the x passes of the rows and then the y passes
// of the planes the stretch's z pass needs, that z pass into one of two rooms,
// and writes the stretch before from the other with write(first, samples,
// count, why) (its first sample the file's sample `first`). Every thread
// takes the writing and reading first, then rows, columns and the z pass's
// pieces from shared counters; a piece of a later pass waits for each plane
// it needs to be through the passes before. The planes are held `held` at a
// time. This thread reports the volumes in step with the stretches, and calls
// allRead() once every plane is read; false on a cancel (`cancelled`) or a
// failed write (why).
bool smoothCoursesInStretches(
    const StcCourseFile& input, const StcGeometry& g, const GaussKernel& kx, const GaussKernel& ky,
    const GaussKernel& kz, WorkerPool& pool, StepProgress& progress,
    const std::function<bool(std::int64_t first, const std::int16_t* samples, std::int64_t count, QString& why)>& write,
    const std::function<void()>& allRead, bool& cancelled, QString& why)
{
    const std::int64_t V = g.volumes, image = g.imageSamples(), plane = image * V, row = std::int64_t(g.columns) * V;
    const int S = planesAStretch(plane, g.slices);
    const int stretches = (g.slices + S - 1) / S;
    // A run reads the planes of the next stretch while its z pass takes h
    // planes on either side of its own.
    const int held = std::min(g.slices, 2 * S + 2 * kz.halfWidth);
    // The held planes and two rooms of a stretch's result, not filled
    // beforehand, in large pages: the workers are the first to touch them.
    const size_t samples = size_t((held + 2 * std::int64_t(S)) * plane);
    const std::unique_ptr<std::int16_t[]> memory = std::make_unique_for_overwrite<std::int16_t[]>(samples);
    adviseLargePages(memory.get(), samples * sizeof(std::int16_t));
    std::int16_t* const planes = memory.get();
    const auto roomOf = [&](int k) { return planes + (held + (k % 2) * std::int64_t(S)) * plane; };
    const auto planesIn = [&](int k) { return std::min(g.slices, (k + 1) * S) - k * S; };
    // Pieces: reads of 256 K samples, rows of about 64 K, column blocks and z
    // pieces of a few thousand samples (a block's lines stay in the cache).
    constexpr std::int64_t kReadSamples = std::int64_t(1) << 18, kColumns = 1024, kAcrossColumns = 8192;
    const int readsPerPlane = int((plane + kReadSamples - 1) / kReadSamples);
    const int rowsPerPiece = int(std::clamp<std::int64_t>((std::int64_t(1) << 16) / row, 1, g.rows));
    const int rowPieces = (g.rows + rowsPerPiece - 1) / rowsPerPiece;
    const int columnPieces = int((row + kColumns - 1) / kColumns);
    const int acrossPieces = int((plane + kAcrossColumns - 1) / kAcrossColumns);
    // Pieces of each plane through its x passes and its y passes.
    const std::unique_ptr<std::atomic<int>[]> rowsDone(new std::atomic<int>[size_t(g.slices)]());
    const std::unique_ptr<std::atomic<int>[]> columnsDone(new std::atomic<int>[size_t(g.slices)]());
    const auto waitFor = [](const std::atomic<int>& done, int count) {
        while (done.load(std::memory_order_acquire) < count)
            std::this_thread::yield();
    };
    const int threads = pool.threads();
    std::vector<std::unique_ptr<GaussCourseSmoother>> smoothers(static_cast<size_t>(threads));
    std::mutex failure;
    bool failed = false;
    const auto writeStretch = [&](int k) {
        QString w;
        if (!write(k * S * plane, roomOf(k), planesIn(k) * plane, w)) {
            const std::lock_guard<std::mutex> lock(failure);
            if (!failed)
                why = w;
            failed = true;
        }
    };
    const auto read = [&](int z, int b) {
        const std::int64_t first = b * kReadSamples / V * V, end = std::min(plane, (b + 1) * kReadSamples / V * V);
        if (end > first)
            input.readCourses((z * plane + first) / V, (end - first) / V, planes + (z % held) * plane + first);
    };
    // The planes the x and y passes must have done before stretch k's z pass.
    const auto needed = [&](int k) { return std::min(g.slices, (k + 1) * S + kz.halfWidth); };
    int readDone = 0, inPlaneDone = 0;
    const auto runStretch = [&](int k) {
        const int readTo = needed(k + 1), need = needed(k);
        const int z0 = k * S, z1 = z0 + planesIn(k);
        const int writes = k >= 1 ? 1 : 0, reads = (readTo - readDone) * readsPerPlane;
        const int rowTasks = (need - inPlaneDone) * rowPieces, columnTasks = (need - inPlaneDone) * columnPieces;
        std::atomic<int> nextExtra{0}, nextRow{0}, nextColumn{0}, nextAcross{0};
        pool.runInRuns(threads, [&](int thread, int) {
            // Made before any piece is taken, so that a failed allocation
            // leaves the pieces to the other threads.
            auto& smoother = smoothers[size_t(thread)];
            if (!smoother)
                smoother =
                    std::make_unique<GaussCourseSmoother>(g.columns, g.rows, g.slices, g.volumes, held, kx, ky, kz);
            for (int e = nextExtra++; e < writes + reads; e = nextExtra++) {
                if (e < writes)
                    writeStretch(k - 1);
                else
                    read(readDone + (e - writes) / readsPerPlane, (e - writes) % readsPerPlane);
            }
            for (int r = nextRow++; r < rowTasks; r = nextRow++) {
                const int z = inPlaneDone + r / rowPieces, y0 = r % rowPieces * rowsPerPiece;
                smoother->rows(planes, z, y0, std::min(g.rows, y0 + rowsPerPiece));
                rowsDone[size_t(z)].fetch_add(1, std::memory_order_release);
            }
            for (int c = nextColumn++; c < columnTasks; c = nextColumn++) {
                const int z = inPlaneDone + c / columnPieces;
                const std::int64_t c0 = c % columnPieces * kColumns;
                waitFor(rowsDone[size_t(z)], rowPieces);
                smoother->columns(planes, z, c0, std::min(row, c0 + kColumns));
                columnsDone[size_t(z)].fetch_add(1, std::memory_order_release);
            }
            for (int a = nextAcross++; a < acrossPieces; a = nextAcross++) {
                for (int z = std::max(inPlaneDone, z0 - kz.halfWidth); z < need; ++z)
                    waitFor(columnsDone[size_t(z)], columnPieces);
                const std::int64_t c0 = a * kAcrossColumns;
                smoother->across(planes, z0, z1, c0, std::min(plane, c0 + kAcrossColumns), roomOf(k));
            }
        });
        if (readTo == g.slices && readDone < g.slices)
            allRead();
        readDone = readTo;
        inPlaneDone = need;
        return !failed;
    };
    // The first planes alone: nothing else is ready.
    const int first = needed(0);
    pool.run(first * readsPerPlane, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            read(b / readsPerPlane, b % readsPerPlane);
    });
    readDone = first;
    if (first == g.slices)
        allRead();
    return runStretchesInTurn(stretches, g.volumes, progress, cancelled, runStretch, [&] {
        writeStretch(stretches - 1);
        return !failed;
    });
}

// The Gaussian step on the slice files of format 1 on several threads, a
// stretch of planes at a time: each new slice file goes to a temporary beside
// its final name as soon as its plane is done, the disk started on it. Once
// all are written the workers wait for the disk on them side by side, and
// the temporaries are renamed over the final names. A cancel or a failure
// before that removes the temporaries: the folder stays as it was.
bool smoothSliceFilesInStretches(const StcLocation& from, const StcLocation& output, const StcGeometry& g,
                                 const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz,
                                 WorkerPool& pool, StepProgress& progress, GaussRunEnd& end)
{
    QString why;
    StcSliceFiles input;
    if (!input.open(from, g, why))
        return ended(end, GaussRunEnd::Unread, why);
    const auto writeFailed = [&] { return ended(end, GaussRunEnd::Unwritten, why); };
    // Each temporary beside the file its final name leads to, so that the
    // rename replaces that file.
    std::vector<QString> finals(size_t(g.slices)), temporaries(size_t(g.slices));
    for (int z = 0; z < g.slices; ++z) {
        QString target;
        finals[size_t(z)] = stcSliceFileName(output, z);
        if (!replaceableTarget(finals[size_t(z)], target, why))
            return writeFailed();
        temporaries[size_t(z)] = taggedTemporaryName(target);
    }
    std::vector<char> made(size_t(g.slices), 0); // each set by the one job of its plane
    const auto removed = qScopeGuard([&] {
        for (int z = 0; z < g.slices; ++z)
            if (made[size_t(z)])
                QFile::remove(temporaries[size_t(z)]);
    });
    const std::int16_t header[2] = {std::int16_t(g.rows), std::int16_t(g.columns)};
    BackgroundFilesWait disk(output.folder, g.slices, true);
    StretchEnds ends;
    ends.readJobs = int((g.imageSamples() + 511) / 512);
    ends.read = [&](int z, int b, std::int16_t* at, std::int64_t stride) {
        const int v0 = int(std::int64_t(b) * g.volumes / ends.readJobs);
        const int v1 = int(std::int64_t(b + 1) * g.volumes / ends.readJobs);
        input.readImages(z, v0, v1 - v0, at + v0 * stride, stride);
    };
    ends.before = [&](int z0, int z1, QString& w) { return input.openSlices(z0, z1, w); };
    ends.after = [&](int z0, int z1) { input.closeSlices(z0, z1); };
    ends.writePlane = [&](int z, const std::int16_t* at, std::int64_t stride, QString& w) {
        const QString& name = temporaries[size_t(z)];
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            w = QStringLiteral("can not open \"%1\" for writing: %2").arg(finals[size_t(z)], file.errorString());
            return false;
        }
        made[size_t(z)] = 1;
        std::vector<SampleSpan> spans(size_t(g.volumes) + 1);
        spans[0] = {header, 2};
        for (int v = 0; v < g.volumes; ++v)
            spans[size_t(v) + 1] = {at + v * stride, g.imageSamples()};
        if (!writeSpansAt(file, 0, spans.data(), int(spans.size()), w)) {
            w.replace(name, finals[size_t(z)]);
            return false;
        }
        startDiskWrites(file);
        file.close();
        giveReplacementFileMode(name, finals[size_t(z)]);
        disk.more(z, name);
        return true;
    };
    bool cancelled = false, unread = false;
    if (!smoothInStretches(ends, g, kx, ky, kz, pool, progress, cancelled, unread, why))
        return ended(end, unread ? GaussRunEnd::Unread : cancelled ? GaussRunEnd::Cancelled : GaussRunEnd::Unwritten,
                     why);
#if defined(__unix__)
    // The disk waited for on every new file not stored yet, side by side.
    std::mutex lock;
    bool stored = true;
    pool.run(g.slices, [&](int z0, int z1) {
        for (int z = z0; z < z1; ++z) {
            if (disk.stored(z))
                continue;
            const int error = dataSyncError(QFile::encodeName(temporaries[size_t(z)]));
            if (error != 0) {
                const std::lock_guard<std::mutex> guard(lock);
                if (stored)
                    why = QStringLiteral("can not write \"%1\": %2")
                              .arg(finals[size_t(z)], QString::fromLocal8Bit(std::strerror(error)));
                stored = false;
            }
        }
    });
    if (!stored)
        return writeFailed();
#endif
    const NewStcFiles fresh(output.folder, output.prefix, output.extension, g.slices);
    for (int z = 0; z < g.slices; ++z) {
        if (!renameOverSafely(temporaries[size_t(z)], finals[size_t(z)], why)) {
            fresh.removeWritten();
            return writeFailed();
        }
        made[size_t(z)] = 0;
    }
    return true;
}

// The Gaussian step on a slice-major data file (format 2) on several threads,
// a stretch of planes at a time as the slice files are: the planes of the new
// file are written in order, each in one write at its place, the disk started
// on each, through the safe path.
bool smoothSliceMajorFileInStretches(StcVolumeFile& input, const StcLocation& output, const StcGeometry& g,
                                     const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz,
                                     WorkerPool& pool, StepProgress& progress, GaussRunEnd& end)
{
    const std::int64_t image = g.imageSamples();
    bool cancelled = false, unread = false;
    const auto stream = [&](QIODevice& device, QString& w) {
        BackgroundDiskWait disk(device, true);
        StretchEnds ends;
        ends.readJobs = int((image + 511) / 512);
        ends.read = [&](int z, int b, std::int16_t* at, std::int64_t stride) {
            const int v0 = int(std::int64_t(b) * g.volumes / ends.readJobs);
            const int v1 = int(std::int64_t(b + 1) * g.volumes / ends.readJobs);
            input.readImages(z, v0, v1 - v0, at + v0 * stride, stride);
        };
        ends.after = [&](int, int z1) {
            if (z1 == g.slices)
                input.close(); // all read: the input may be replaced
        };
        // The system takes one write at a time into a file anyway.
        std::mutex writing;
        ends.writePlane = [&](int z, const std::int16_t* at, std::int64_t stride, QString& w2) {
            std::vector<SampleSpan> spans(size_t(g.volumes));
            for (int v = 0; v < g.volumes; ++v)
                spans[size_t(v)] = {at + v * stride, image};
            const std::lock_guard<std::mutex> lock(writing);
            if (!writeSpansAt(device, std::int64_t(z) * g.volumes * image * 2, spans.data(), g.volumes, w2))
                return false;
            startDiskWrites(device);
            disk.more();
            return true;
        };
        return smoothInStretches(ends, g, kx, ky, kz, pool, progress, cancelled, unread, w);
    };
    return saveSmoothedDataFile(output, stream, cancelled, end);
}

// The Gaussian step on a single data file (formats 2 and 3), streamed: the
// worker threads take the volumes in order, each reading one volume into a
// room of its own, smoothing it and handing it to the file, which whichever
// thread is free writes at the volume's places while the others go on (a
// few rooms are held instead of the whole run). This thread reports the
// volumes as they are done. The new file is written through the safe path: a
// cancel or failure leaves no file under its name (and the old data when the
// step overwrites its input).
bool smoothVolumesThroughFile(const StcLocation& from, const StcLocation& output, const StcGeometry& g,
                              const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, WorkerPool& pool,
                              StepProgress& progress, GaussRunEnd& end)
{
    QString why;
    StcVolumeFile input;
    if (!input.open(from, g, why))
        return ended(end, GaussRunEnd::Unread, why);
    const std::int64_t voxels = g.volumeSamples(), image = g.imageSamples();
    const int threads = pool.threads();
    // Slice-major data as the slice files are, when enough volumes keep the
    // threads busy: the new file goes out in order, in long writes.
    if (output.format == 2 && threads > 1 && g.volumes >= 2 * threads)
        return smoothSliceMajorFileInStretches(input, output, g, kx, ky, kz, pool, progress, end);
    // Rooms for four volumes a thread, fewer when they would hold more than
    // 16 M samples together (two a thread at least, on more than one thread).
    const int rooms = int(std::clamp<std::int64_t>((std::int64_t(1) << 24) / voxels, threads == 1 ? 1 : 2 * threads,
                                                   4 * threads));
    std::unique_ptr<std::int16_t[]> held;
    const auto roomAt = [&](int r) { return held.get() + r * voxels; };
    bool cancelled = false;
    const auto stream = [&](QIODevice& device, QString& w) {
        // Not filled beforehand, in large pages: each room's first reader is
        // the first to touch its samples, with few page faults.
        held = std::make_unique_for_overwrite<std::int16_t[]>(size_t(voxels) * size_t(rooms));
        adviseLargePages(held.get(), size_t(voxels) * size_t(rooms) * sizeof(std::int16_t));
        BackgroundDiskWait disk(device, threads > 1);
        std::vector<SampleSpan> spans;
        // Runs of volumes that follow each other go out in one write a slice
        // (format 2) or one write (format 3).
        const auto write = [&](const int* volumes, const int* at, int n, QString& w2) {
            const bool written = forEachConsecutiveRun(volumes, n, [&](int k0, int k1) {
                spans.resize(size_t(k1 - k0));
                if (output.format == 3) {
                    for (int k = k0; k < k1; ++k)
                        spans[size_t(k - k0)] = {roomAt(at[k]), voxels};
                    return writeSpansAt(device, std::int64_t(volumes[k0]) * voxels * 2, spans.data(), k1 - k0, w2);
                }
                for (int s = 0; s < g.slices; ++s) {
                    for (int k = k0; k < k1; ++k)
                        spans[size_t(k - k0)] = {roomAt(at[k]) + s * image, image};
                    if (!writeSpansAt(device, (std::int64_t(s) * g.volumes + volumes[k0]) * image * 2, spans.data(),
                                      k1 - k0, w2))
                        return false;
                }
                return true;
            });
            if (!written)
                return false;
            startDiskWrites(device); // the disk works while the next volumes are smoothed
            disk.more();
            return true;
        };
        const auto smooth = [&](int v, std::int16_t* volume) {
            input.readVolume(v, volume);
            smoothVolumesGauss3D(volume, 1, voxels, g.columns, g.rows, g.slices, kx, ky, kz, nullptr);
        };
        if (threads == 1) {
            // Groups of `rooms` volumes, one write each (a slice's images of
            // the group together in format 2).
            std::vector<int> group, at;
            for (int v = 0; v < g.volumes; ++v) {
                if (!progress.unit(v + 1, g.volumes)) {
                    cancelled = true;
                    return false;
                }
                at.push_back(int(group.size()));
                group.push_back(v);
                smooth(v, roomAt(at.back()));
                if (v + 1 == g.volumes)
                    input.close(); // all read: the input may be replaced
                if (int(group.size()) == rooms || v + 1 == g.volumes) {
                    if (!write(group.data(), at.data(), int(group.size()), w))
                        return false;
                    group.clear();
                    at.clear();
                }
            }
            return true;
        }
        StreamShared shared;
        PieceWriter writer(shared, g.volumes, rooms, write);
        std::atomic<int> next{0}, reads{0};
        return streamPieces(pool, shared, writer, g.volumes, &progress, cancelled, [&] {
            for (int v = next++; v < g.volumes; v = next++) {
                const int room = writer.room();
                if (room < 0)
                    return;
                smooth(v, roomAt(room));
                if (++reads == g.volumes)
                    input.close(); // all read: the input may be replaced
                writer.finished(v, room);
            }
        }, w);
    };
    return saveSmoothedDataFile(output, stream, cancelled, end);
}

// The Gaussian step on the slice files of format 1 on one thread, or with
// fewer than twice as many volumes as threads: the run is held whole, turned
// into volumes, smoothed a batch at a time (small volumes several at a time
// through one run of the worker threads, each volume whole on one thread)
// and written side by side.
bool smoothSliceFilesWhole(const StcLocation& from, const StcLocation& output, const StcGeometry& g,
                           const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, WorkerPool& pool,
                           StepProgress& progress, GaussRunEnd& end)
{
    const std::int64_t voxels = g.volumeSamples();
    std::unique_ptr<std::int16_t[]> volumes;
    QString why;
    if (!readStcVolumesInto(from, g, volumes, &pool, why))
        return ended(end, GaussRunEnd::Unread, why);
    const int batch = gaussVolumesPerRun(voxels, pool.threads());
    for (int v0 = 0; v0 < g.volumes; v0 += batch) {
        const int n = std::min(batch, g.volumes - v0);
        for (int v = v0; v < v0 + n; ++v)
            if (!progress.unit(v + 1, g.volumes))
                return ended(end, GaussRunEnd::Cancelled, {}); // nothing was written
        smoothVolumesGauss3D(volumes.get() + v0 * voxels, n, voxels, g.columns, g.rows, g.slices, kx, ky, kz, &pool);
    }
    showBusyCursor();
    const auto busy = qScopeGuard([] { hideBusyCursor(); });
    if (!writeSliceFilesFromVolumes(output, g, volumes.get(), pool, why))
        return ended(end, GaussRunEnd::Unwritten, why);
    return true;
}

// The Gaussian step on a voxel-major data file (format 4), smoothed a
// stretch of planes at a time as it lies, each stretch written as soon as it
// is done, through the safe path.
bool smoothCourseFile(const StcLocation& from, const StcLocation& output, const StcGeometry& g,
                      const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, WorkerPool& pool,
                      StepProgress& progress, GaussRunEnd& end)
{
    bool cancelled = false, unread = false;
    QString why, unreadWhy;
    const bool saved = saveFileSafely(
        stcDataFileName(output),
        [&](QIODevice& device, QString& w) {
            StcCourseFile input;
            if (!input.open(from, g, unreadWhy)) {
                unread = true;
                return false;
            }
            BackgroundDiskWait disk(device, pool.threads() > 1);
            // The disk starts on each stretch while the next ones are made.
            const auto write = [&](std::int64_t first, const std::int16_t* samples, std::int64_t count, QString& w2) {
                const SampleSpan span{samples, count};
                if (!writeSpansAt(device, first * 2, &span, 1, w2))
                    return false;
                startDiskWrites(device);
                disk.more();
                return true;
            };
            // All read: the input may be replaced.
            return smoothCoursesInStretches(
                input, g, kx, ky, kz, pool, progress, write, [&] { input.close(); }, cancelled, w);
        },
        why);
    if (!saved)
        return unread ? ended(end, GaussRunEnd::Unread, unreadWhy)
                      : ended(end, cancelled ? GaussRunEnd::Cancelled : GaussRunEnd::Unwritten, why);
    return true;
}

} // namespace

bool smoothStcRunGauss(const StcLocation& input, const StcLocation& output, const StcGeometry& g,
                       const GaussKernel& kx, const GaussKernel& ky, const GaussKernel& kz, int threads,
                       StepProgress& progress, GaussRunEnd& end)
{
    QString why;
    if (!checkStcGeometry(g, why))
        return ended(end, GaussRunEnd::Unread, why);
    if (!checkStcPrefix(output.prefix, why))
        return ended(end, GaussRunEnd::Unwritten, why);
    WorkerPool pool(threads);
    if (output.format == 2 || output.format == 3)
        return smoothVolumesThroughFile(input, output, g, kx, ky, kz, pool, progress, end);
    if (output.format == 1) {
        if (pool.threads() > 1 && g.volumes >= 2 * pool.threads())
            return smoothSliceFilesInStretches(input, output, g, kx, ky, kz, pool, progress, end);
        return smoothSliceFilesWhole(input, output, g, kx, ky, kz, pool, progress, end);
    }
    return smoothCourseFile(input, output, g, kx, ky, kz, pool, progress, end);
}
