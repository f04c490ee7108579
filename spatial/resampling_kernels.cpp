#include "spatial/resampling_kernels.h"

#include "foundation/numeric_helpers.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

}  // namespace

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

float SincKernel::weight(float distance) const
{
    const float d = kPi * distance;
    const float a = std::fabs(d);
    if (a < 0.00001f)
        return 1.0f;
    float t = a - kTwoPi * std::trunc(a / kTwoPi);
    if (d < 0.0f)
        t = kTwoPi - t;
    // An angle just below 2 pi rounds to one past the table: that is sin(0).
    int si = int(t * 100000.0f + 0.5f);
    si = si >= kSinCosTableSize ? si % kSinCosTableSize : std::max(si, 0);
    int ci = int(a * 100000.0f / float(m_radius + 1) + 0.5f);
    ci = std::clamp(ci, 0, kSinCosTableSize - 1);
    return m_sin[si] / d * 0.5f * (1.0f + m_cos[ci]);
}

bool runSliceRanges(int nSlices, int threads, const std::function<void(int, int)>& work,
                    const std::function<bool(int)>& between)
{
    threads = std::clamp(threads, 1, std::max(nSlices, 1));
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
