#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

QThreadPool& sharedWorkerThreads(int threads)
{
    static QThreadPool pool;
    const int count = std::clamp(threads, 1, 64);
    if (pool.maxThreadCount() != count)
        pool.setMaxThreadCount(count);
    return pool;
}

void forEachIndexOnWorkers(int threads, int n, const std::function<void(int)>& work)
{
    if (n <= 0)
        return;
    // Shared with the helper threads, which may outlive this call.
    struct State {
        std::function<void(int)> work;
        int n = 0;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        std::mutex errorLock;
        std::exception_ptr error;
    };
    const auto state = std::make_shared<State>();
    state->work = work;
    state->n = n;
    const auto drain = [](State& s) {
        for (int i = s.next++; i < s.n; i = s.next++) {
            try {
                s.work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(s.errorLock);
                if (!s.error)
                    s.error = std::current_exception();
            }
            if (++s.done == s.n)
                s.done.notify_all();
        }
    };
    QThreadPool& pool = sharedWorkerThreads(threads);
    const int helpers = std::min(pool.maxThreadCount(), n) - 1;
    for (int t = 0; t < helpers; ++t)
        pool.start([state, drain] { drain(*state); });
    drain(*state);
    for (int d = state->done.load(); d < n; d = state->done.load())
        state->done.wait(d);
    if (state->error)
        std::rethrow_exception(state->error);
}

WorkerPool::WorkerPool(int threads) : m_threads(std::clamp(threads, 1, 64))
{
    m_workers.reserve(size_t(m_threads - 1));
    for (int i = 1; i < m_threads; ++i)
        m_workers.emplace_back([this, i] { workerLoop(i); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_start.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

namespace {

// Pieces per thread: enough that a thread that waits for a processor holds
// up a small share of a run, few enough that a piece stays worth a call.
constexpr int kPiecesPerThread = 8;

// Piece `index` of `pieces` over [0, n): contiguous, sizes differing by at most one.
void pieceOf(int n, int pieces, int index, int& first, int& end)
{
    const int base = n / pieces;
    const int extra = n % pieces;
    first = index * base + std::min(index, extra);
    end = first + base + (index < extra ? 1 : 0);
}

// How long a thread keeps watching for the next run (or for the last pieces
// of its own) before it sleeps: the serial steps between the runs of one
// call are shorter, so a call wakes its workers once, while a pool left
// idle costs each worker this much processor time and no more.
constexpr std::chrono::microseconds kWatchBeforeSleep{50};

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Watches `done` for at most kWatchBeforeSleep; true once it holds.
template <class Done>
bool watchFor(Done done)
{
    const auto until = std::chrono::steady_clock::now() + kWatchBeforeSleep;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (done())
                return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= until)
            return done();
    }
}

// Takes the pool's lock. Its holders keep it for a few loads and stores, so
// a thread that finds it taken (the workers of a run all reach for it at
// once) watches for it a while rather than sleeping at once.
std::unique_lock<std::mutex> lockSoon(std::mutex& m)
{
    if (!watchFor([&m] { return m.try_lock(); }))
        m.lock();
    return std::unique_lock<std::mutex>(m, std::adopt_lock);
}

} // namespace

void WorkerPool::drainPieces(const std::function<void(int, int)>& work, std::exception_ptr& error)
{
    for (int p = m_next++; p < m_pieces; p = m_next++) {
        int first = 0, end = 0;
        pieceOf(m_n, m_pieces, p, first, end);
        try {
            work(first, end);
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
        ++m_finished;
    }
}

void WorkerPool::run(int n, const std::function<void(int, int)>& work)
{
    if (n <= 0)
        return;
    if (m_threads == 1 || n == 1) {
        work(0, n);
        return;
    }
    {
        const std::unique_lock<std::mutex> lock = lockSoon(m_mutex);
        m_work = &work;
        m_n = n;
        m_pieces = std::min(n, m_threads * kPiecesPerThread);
        m_next = 0;
        m_finished = 0;
        ++m_generation;
    }
    // Wake only the workers the pieces can use: a short run of a few pieces
    // does not stir every thread.
    if (m_pieces >= m_threads)
        m_start.notify_all();
    else
        for (int i = 1; i < m_pieces; ++i)
            m_start.notify_one();
    std::exception_ptr own;
    drainPieces(work, own);
    watchFor([this] { return m_finished.load() == m_pieces && m_active.load() == 0; });
    std::unique_lock<std::mutex> lock = lockSoon(m_mutex);
    // Threads that wake after the last piece was taken find nothing to do and
    // are not waited for.
    m_done.wait(lock, [this] { return m_active == 0 && m_finished.load() == m_pieces; });
    m_work = nullptr;
    std::exception_ptr error = own ? own : m_error;
    m_error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void WorkerPool::runWithCaller(const std::function<void(bool)>& work)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable begun;
    bool callerIn = false;
    run(m_threads, [&](int, int) {
        if (std::this_thread::get_id() == caller) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                callerIn = true;
            }
            begun.notify_all();
            work(true);
            return;
        }
        // A thread through with its share could otherwise take the caller's
        // too. While the caller has none, each other thread holds at most one
        // of the shares, so one is left for it.
        {
            std::unique_lock<std::mutex> lock(mutex);
            begun.wait(lock, [&] { return callerIn; });
        }
        work(false);
    });
}

namespace {

// Which pool's worker the running thread is, and its number there.
thread_local const WorkerPool* t_pool = nullptr;
thread_local int t_number = 0;

} // namespace

int WorkerPool::threadNumber() const
{
    return t_pool == this ? t_number : 0;
}

void WorkerPool::runInRuns(int count, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    if (m_threads == 1 || count == 1) {
        for (int i = 0; i < count; ++i)
            work(0, i);
        return;
    }
    struct alignas(64) Cursor
    {
        std::atomic<int> next{0};
        int end = 0;
    };
    std::vector<Cursor> cursors(static_cast<size_t>(m_threads));
    for (int k = 0; k < m_threads; ++k) {
        int first = 0;
        pieceOf(count, m_threads, k, first, cursors[size_t(k)].end);
        cursors[size_t(k)].next = first;
    }
    std::mutex errorLock;
    std::exception_ptr error;
    run(m_threads, [&](int, int) {
        const int thread = threadNumber();
        for (int k = 0; k < m_threads; ++k) {
            Cursor& c = cursors[size_t((thread + k) % m_threads)];
            for (int i = c.next++; i < c.end; i = c.next++) {
                try {
                    work(thread, i);
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(errorLock);
                    if (!error)
                        error = std::current_exception();
                }
            }
        }
    });
    if (error)
        std::rethrow_exception(error);
}

void WorkerPool::workerLoop(int index)
{
    t_pool = this;
    t_number = index;
    unsigned seen = 0;
    for (;;) {
        const std::function<void(int, int)>* work = nullptr;
        watchFor([&] { return m_generation.load() != seen; });
        {
            std::unique_lock<std::mutex> lock = lockSoon(m_mutex);
            m_start.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            seen = m_generation;
            work = m_work;
            if (!work || m_next.load() >= m_pieces)
                continue;   // the run is over or all its pieces are taken
            ++m_active;
        }
        std::exception_ptr error;
        drainPieces(*work, error);
        {
            const std::unique_lock<std::mutex> lock = lockSoon(m_mutex);
            if (error && !m_error)
                m_error = error;
            --m_active;
        }
        m_done.notify_one();
    }
}
