#pragma once
// A fixed set of worker threads that runs one range split at a time: run(n, f)
// cuts 0 .. n - 1 into small contiguous pieces (about eight per thread), and
// the calling thread and the workers take them one at a time and call
// f(begin, end) on each; run returns when all are done. A thread that waits
// for a processor holds up one small piece, not a fixed share of the run.
// Each index is handled by exactly one call, so work whose indices do not
// depend on each other gives the same result for every thread count. The
// threads live as long as the pool, so short runs cost no thread start, and
// watch for the next run some 50 microseconds before they sleep, so runs that
// follow each other closely wake them once.
//
//   WorkerPool pool(NrOfWorkerThreads);
//   pool.run(rows, [&](int first, int end) { for (int r = first; r < end; ++r) doRow(r); });

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool
{
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return m_threads; }
    // Runs work over [0, n); returns when every piece is done. An exception of
    // any piece (e.g. std::bad_alloc) is rethrown here once all are done.
    void run(int n, const std::function<void(int first, int end)>& work);
    // Calls work(thread, i) once for every i in [0, count): the count is cut
    // into threads() runs of consecutive indices, and the thread numbered k
    // (0 the caller, 1 .. threads() - 1 the workers; no two threads at once
    // with the same number) goes through run k in order, then takes what is
    // left of the others. Neighbouring indices stay on one thread, and a call
    // that follows one over the same data finds it mostly in that thread's
    // cache. An exception of any call is rethrown here once every index is done.
    void runInRuns(int count, const std::function<void(int thread, int index)>& work);
    // Calls work(onCaller) once for each of threads() shares, one of them on
    // the calling thread (onCaller true) however the threads are scheduled:
    // the others begin once the caller has begun. For work whose threads take
    // their jobs from one counter while the calling thread also keeps a
    // dialog live or watches for a stop.
    void runWithCaller(const std::function<void(bool onCaller)>& work);

private:
    // The calling thread's number in this pool (0 when it is none of its workers).
    int threadNumber() const;
    void workerLoop(int index);
    // Takes pieces of the current run until none is left.
    void drainPieces(const std::function<void(int, int)>& work, std::exception_ptr& error);

    int m_threads = 1;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_start;
    std::condition_variable m_done;
    const std::function<void(int, int)>* m_work = nullptr;
    int m_n = 0;
    int m_pieces = 0;
    std::atomic<int> m_next{0};      // the next piece to take
    std::atomic<int> m_finished{0};  // pieces done
    std::atomic<unsigned> m_generation{0};  // changed under the lock, watched without it
    std::atomic<int> m_active{0};    // workers inside the current run (changed under the lock)
    bool m_stop = false;
    std::exception_ptr m_error; // the first exception of a worker, rethrown by run
};

// Runs work over [0, n) on the pool when there is one and n exceeds
// `serialBelow`, else on the calling thread.
inline void runOnPool(WorkerPool* pool, int n, const std::function<void(int first, int end)>& work,
                      int serialBelow = 4096)
{
    if (pool && n > serialBelow)
        pool->run(n, work);
    else
        work(0, n);
}

// runInRuns on the pool when there is one, else every index in order on the
// calling thread (as thread 0).
inline void runInRunsOnPool(WorkerPool* pool, int count, const std::function<void(int thread, int index)>& work)
{
    if (pool)
        pool->runInRuns(count, work);
    else
        for (int i = 0; i < count; ++i)
            work(0, i);
}

// Threads kept for the whole process, for work handed out with QtConcurrent
// (every index written by one call, so results do not depend on the count):
// at most `threads` run at once. A thread start costs milliseconds on a busy
// machine; these stay between runs (until idle for half a minute).
//
//   QtConcurrent::blockingMap(&sharedWorkerThreads(NrOfWorkerThreads), items, work);
QThreadPool& sharedWorkerThreads(int threads);

// Calls work(i) once for every i in [0, n), on at most `threads` of the kept
// threads and the calling thread, and returns once every index is done.
// Indices are taken one at a time, so a thread that waits for a processor
// holds up nothing: threads that start late find nothing left and end by
// themselves (work is never called after the return). An exception of any
// call is rethrown here once all are done.
//
//   forEachIndexOnWorkers(NrOfWorkerThreads, slices, [&](int i) { load(i); });
void forEachIndexOnWorkers(int threads, int n, const std::function<void(int)>& work);
