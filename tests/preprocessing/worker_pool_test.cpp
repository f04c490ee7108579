// The worker pool: every index is handled once whatever the thread count, and
// an exception of a piece reaches the caller after all pieces are done.

#include "preprocessing/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <new>
#include <vector>

TEST(WorkerPool, EveryIndexOnceForAnyThreadCount)
{
    for (const int threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        for (const int n : {0, 1, 5, 100}) {
            std::vector<int> hits(size_t(n), 0);
            pool.run(n, [&](int first, int end) {
                for (int i = first; i < end; ++i)
                    ++hits[size_t(i)];
            });
            EXPECT_EQ(hits, std::vector<int>(size_t(n), 1)) << threads << " threads, n " << n;
        }
    }
}

TEST(WorkerPool, RunWithCallerGivesTheCallingThreadAShareWhateverTheOthersTake)
{
    // The other shares take every job of a shared counter as fast as they
    // can; the calling thread still has its own share, on its own thread, in
    // every run, and no job is done twice.
    for (const int threads : {1, 2, 4, 8}) {
        WorkerPool pool(threads);
        for (int round = 0; round < 200; ++round) {
            std::atomic<int> next{0}, callerShares{0}, otherShares{0};
            std::atomic<bool> callerElsewhere{false}, otherOnCaller{false};
            std::vector<std::atomic<int>> jobs(64);
            const std::thread::id caller = std::this_thread::get_id();
            pool.runWithCaller([&](bool onCaller) {
                const bool here = std::this_thread::get_id() == caller;
                (onCaller ? callerShares : otherShares)++;
                if (onCaller != here)
                    (onCaller ? callerElsewhere : otherOnCaller) = true;
                for (int j = next++; j < 64; j = next++)
                    ++jobs[size_t(j)];
            });
            ASSERT_GE(callerShares.load(), 1) << threads << " threads, round " << round;
            ASSERT_EQ(callerShares + otherShares, threads) << threads << " threads, round " << round;
            ASSERT_FALSE(callerElsewhere.load());
            ASSERT_FALSE(otherOnCaller.load());
            for (const auto& j : jobs)
                ASSERT_EQ(j.load(), 1);
        }
    }
}

TEST(WorkerPool, RethrowsAWorkersExceptionAfterEveryPieceIsDone)
{
    WorkerPool pool(4);
    std::vector<int> done(8, 0);
    EXPECT_THROW(pool.run(8,
                          [&](int first, int end) {
                              for (int i = first; i < end; ++i)
                                  done[size_t(i)] = 1;
                              if (first >= 6)
                                  throw std::bad_alloc();
                          }),
                 std::bad_alloc);
    EXPECT_EQ(done, std::vector<int>(8, 1));
    std::atomic<int> sum{0};
    pool.run(3, [&](int first, int end) { // still usable
        for (int i = first; i < end; ++i)
            sum += i;
    });
    EXPECT_EQ(sum.load(), 3);
}

TEST(WorkerPool, AStalledThreadHoldsUpOnlyItsOwnSmallPiece)
{
    // The call that holds index 0 waits until seven eighths of the run are
    // done: the other threads must take over more than their fixed share.
    for (const int threads : {2, 4}) {
        WorkerPool pool(threads);
        const int n = 64;
        std::atomic<int> done{0};
        std::atomic<bool> timedOut{false};
        pool.run(n, [&](int first, int end) {
            if (first == 0) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (done.load() < n * 7 / 8) {
                    if (std::chrono::steady_clock::now() > until) {
                        timedOut = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
            done += end - first;
        });
        EXPECT_FALSE(timedOut.load()) << threads << " threads";
        EXPECT_EQ(done.load(), n);
    }
}

TEST(WorkerPool, ManyShortRunsInARowEachCoverEveryIndex)
{
    // Runs follow each other faster than the threads wake: a late thread must
    // neither miss a run's pieces nor touch a run that has ended.
    WorkerPool pool(8);
    long long wrong = 0;
    for (int r = 0; r < 3000; ++r) {
        const int n = 1 + r % 37;
        std::vector<int> hits(size_t(n), 0);
        pool.run(n, [&](int first, int end) {
            for (int i = first; i < end; ++i)
                ++hits[size_t(i)];
        });
        for (const int h : hits)
            wrong += h != 1;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(WorkerPool, EveryWorkerJoinsRunsRightAfterEachOtherAndAfterItSlept)
{
    // Each run's pieces wait until every thread holds one: a worker that
    // misses a run, whether it was still watching for it or asleep, stalls it.
    const int threads = 4;
    WorkerPool pool(threads);
    for (const auto pause : {std::chrono::microseconds(0), std::chrono::microseconds(20),
                             std::chrono::microseconds(3000)}) {
        int stalled = 0, wrong = 0;
        for (int r = 0; r < 40; ++r) {
            std::this_thread::sleep_for(pause);
            std::atomic<int> inside{0};
            std::vector<int> hits(size_t(threads), 0);
            bool stall = false;
            pool.run(threads, [&](int first, int end) {
                ++inside;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (inside.load() < threads && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
                if (inside.load() < threads)
                    stall = true;
                for (int i = first; i < end; ++i)
                    ++hits[size_t(i)];
            });
            stalled += stall;
            wrong += hits != std::vector<int>(size_t(threads), 1);
        }
        EXPECT_EQ(stalled, 0) << pause.count() << " us between runs";
        EXPECT_EQ(wrong, 0) << pause.count() << " us between runs";
    }
}

TEST(WorkerPool, RunsInRunsCoverEveryIndexOnceWithThreadNumbersNeverShared)
{
    // Callers keep per-thread scratch by the number: two threads at once with
    // one number would share it. A stalled thread's run is taken over.
    for (const int threads : {1, 3, 8}) {
        WorkerPool pool(threads);
        for (const int n : {0, 1, 5, 100, 1000}) {
            std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
            std::vector<std::atomic<int>> holding(static_cast<size_t>(threads));
            std::atomic<int> wrongNumber{0}, shared{0}, done{0};
            std::atomic<bool> timedOut{false};
            pool.runInRuns(n, [&](int thread, int i) {
                if (thread < 0 || thread >= threads) {
                    ++wrongNumber;
                    return;
                }
                if (holding[size_t(thread)]++ != 0)
                    ++shared;
                if (i == 0 && threads > 1 && n >= 100) {
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (done.load() < n * 7 / 8 && !(timedOut = std::chrono::steady_clock::now() > until))
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ++hits[size_t(i)];
                ++done;
                --holding[size_t(thread)];
            });
            int once = 0;
            for (const std::atomic<int>& h : hits)
                once += h.load() == 1;
            EXPECT_EQ(once, n) << threads << " threads, n " << n;
            EXPECT_EQ(wrongNumber.load(), 0) << threads << " threads, n " << n;
            EXPECT_EQ(shared.load(), 0) << threads << " threads, n " << n;
            EXPECT_FALSE(timedOut.load()) << threads << " threads, n " << n;
        }
    }
    WorkerPool pool(4);
    std::atomic<int> calls{0};
    EXPECT_THROW(pool.runInRuns(40,
                                [&](int, int i) {
                                    ++calls;
                                    if (i == 37)
                                        throw std::bad_alloc();
                                }),
                 std::bad_alloc);
    EXPECT_EQ(calls.load(), 40);
}

TEST(SharedWorkerThreads, EveryIndexOnceAndAnExceptionAfterAllAreDone)
{
    for (const int threads : {1, 3, 8})
        for (const int n : {0, 1, 5, 1000}) {
            std::vector<std::atomic<int>> hits(static_cast<size_t>(n));
            forEachIndexOnWorkers(threads, n, [&](int i) { ++hits[size_t(i)]; });
            int wrong = 0;
            for (const auto& h : hits)
                wrong += h.load() != 1;
            EXPECT_EQ(wrong, 0) << threads << " threads, n " << n;
        }
    std::vector<std::atomic<int>> done(64);
    EXPECT_THROW(forEachIndexOnWorkers(4, 64,
                                       [&](int i) {
                                           ++done[size_t(i)];
                                           if (i % 9 == 2)
                                               throw std::bad_alloc();
                                       }),
                 std::bad_alloc);
    int missing = 0;
    for (const auto& h : done)
        missing += h.load() != 1;
    EXPECT_EQ(missing, 0);
}

TEST(SharedWorkerThreads, TheCallerFinishesAloneWhenEveryThreadIsBusy)
{
    // Both kept threads are held: the calling thread takes every index itself.
    QThreadPool& pool = sharedWorkerThreads(2);
    std::atomic<bool> release{false};
    for (int t = 0; t < 2; ++t)
        pool.start([&] {
            while (!release)
                std::this_thread::yield();
        });
    int sum = 0;   // no other thread touches it
    forEachIndexOnWorkers(2, 100, [&](int i) { sum += i; });
    EXPECT_EQ(sum, 4950);
    release = true;
    pool.waitForDone();
}
