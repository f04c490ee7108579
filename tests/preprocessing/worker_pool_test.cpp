// The worker pool: every index is handled once whatever the thread count, and
// an exception of a piece reaches the caller after all pieces are done.

#include "preprocessing/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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
