/*
 * Provides the sinc neighbourhood, the kernel's set-up and the threaded slice loop; the loop hands
 * out slices in rounds and joins its threads before the callback runs again.
 */
#include "spatial/resampling_kernels.h"

#include "foundation/numeric_helpers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

std::vector<SincOffset> enumerateSincNeighborhood(int radius)
{
    std::vector<SincOffset> out;
    if (radius < 0)
        return out;
    for (int dz = -radius; dz <= radius; ++dz)
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (std::abs(dx) + std::abs(dy) + std::abs(dz) <= radius)
                    out.push_back({dx, dy, dz});
    return out;
}

SincKernel::SincKernel(int radius)
    : m_radius(std::max(radius, 0)), m_offsets(enumerateSincNeighborhood(m_radius)), m_sin(g_sin), m_cos(g_cos)
{
}

bool runSliceRanges(int nSlices, int threads, const std::function<void(int, int)>& work,
                    const std::function<bool(int)>& between)
{
    threads = std::clamp(threads, 1, std::max(nSlices, 1));
    // Without a callback one round covers everything. With it, 10 slices on 4 threads run as 0-3,
    // 4-7 and 8-9, and the callback gets 0, 4, 8 and finally 10.
    const int round = between ? threads : nSlices;
    for (int start = 0; start < nSlices; start += round) {
        if (between && !between(start))
            return false;
        const int end = std::min(nSlices, start + round);
        if (threads == 1) {
            work(start, end);
            continue;
        }
        // Threads take the next free slice until the round is done.
        std::atomic<int> next{start};
        auto worker = [&] {
            for (int k = next++; k < end; k = next++)
                work(k, k + 1);
        };
        std::vector<std::thread> pool;
        pool.reserve(size_t(threads - 1));
        // Counts from 1 because the calling thread works too; two remaining slices start one extra
        // thread.
        for (int t = 1; t < std::min(threads, end - start); ++t)
            pool.emplace_back(worker);
        worker();
        for (std::thread& t : pool)
            t.join();
    }
    if (between)
        between(nSlices);   // the end is reported; stopping now changes nothing
    return true;
}
