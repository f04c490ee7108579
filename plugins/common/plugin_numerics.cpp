#include "plugins/common/plugin_numerics.h"

#include "plugins/common/plugin_simd.h"
#include "foundation/replacement_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <system_error>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include <dlfcn.h>
#include <locale.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The vector kernels are inlined into their per-instruction-set entries;
// no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace plugnum {

void avevar(const float* data, std::size_t n, float& mean, float& variance)
{
    float s = 0.0f;
    for (std::size_t j = 0; j < n; ++j)
        s += data[j];
    mean = n ? s / float(n) : 0.0f;
    float ep = 0.0f, var = 0.0f;
    for (std::size_t j = 0; j < n; ++j) {
        const float d = data[j] - mean;
        ep += d;
        var += d * d;
    }
    variance = n > 1 ? (var - ep * ep / float(n)) / float(n - 1) : 0.0f;
}

float pearsn(const float* x, const float* y, std::size_t n)
{
    if (!n)
        return 0.0f;
    float ax = 0.0f, ay = 0.0f;
    for (std::size_t j = 0; j < n; ++j)
        ax += x[j], ay += y[j];
    ax /= float(n);
    ay /= float(n);
    float sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
    for (std::size_t j = 0; j < n; ++j) {
        const float xt = x[j] - ax, yt = y[j] - ay;
        sxx += xt * xt;
        syy += yt * yt;
        sxy += xt * yt;
    }
    const float root = std::sqrt(sxx * syy);
    return root > 0.0f ? sxy / root : 0.0f;
}

double pearsnd(const float* x, const float* y, std::size_t n)
{
    if (!n)
        return 0.0;
    double ax = 0.0, ay = 0.0;
    for (std::size_t j = 0; j < n; ++j)
        ax += x[j], ay += y[j];
    ax /= double(n);
    ay /= double(n);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const float xt = float(x[j] - ax), yt = float(y[j] - ay);
        sxx += double(xt * xt);
        syy += double(yt * yt);
        sxy += double(xt * yt);
    }
    const double root = std::sqrt(sxx * syy);
    return root > 0.0 ? sxy / root : 0.0;
}

void hpsort(float* values, std::size_t n)
{
    if (n < 2)
        return;
    float* ra = values - 1; // 1-based
    std::size_t l = (n >> 1) + 1, ir = n;
    for (;;) {
        float rra;
        if (l > 1) {
            rra = ra[--l];
        } else {
            rra = ra[ir];
            ra[ir] = ra[1];
            if (--ir == 1) {
                ra[1] = rra;
                break;
            }
        }
        std::size_t i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && ra[j] < ra[j + 1])
                ++j;
            if (rra < ra[j]) {
                ra[i] = ra[j];
                i = j;
                j <<= 1;
            } else {
                break;
            }
        }
        ra[i] = rra;
    }
}

void four1(float* values, std::size_t nn, int sign)
{
    float* data = values - 1; // 1-based pairs
    const std::size_t n = nn << 1;
    std::size_t j = 1;
    for (std::size_t i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        std::size_t m = nn;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    std::size_t mmax = 2;
    while (n > mmax) {
        const std::size_t step = mmax << 1;
        const double theta = sign * (6.28318530717959 / double(mmax));
        double wtemp = std::sin(0.5 * theta);
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (std::size_t m = 1; m < mmax; m += 2) {
            for (std::size_t i = m; i <= n; i += step) {
                const std::size_t k = i + mmax;
                const float tr = float(wr) * data[k] - float(wi) * data[k + 1];
                const float ti = float(wr) * data[k + 1] + float(wi) * data[k];
                data[k] = data[i] - tr;
                data[k + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = step;
    }
}

namespace {

double gammln(double xx)
{
    static const double cof[6] = {76.18009172947146,     -86.50532032941677,    24.01409824083091,
                                  -1.231739572450155,    0.1208650973866179e-2, -0.5395239384953e-5};
    double x = xx, y = xx;
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (double c : cof)
        ser += c / ++y;
    return -tmp + std::log(2.5066282746310005 * ser / x);
}

double betacf(double a, double b, double x)
{
    const double fpmin = 1.0e-30, eps = 3.0e-7;
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0, d = 1.0 - qab * x / qap;
    if (std::fabs(d) < fpmin)
        d = fpmin;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= 200; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < fpmin)
            d = fpmin;
        c = 1.0 + aa / c;
        if (std::fabs(c) < fpmin)
            c = fpmin;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < fpmin)
            d = fpmin;
        c = 1.0 + aa / c;
        if (std::fabs(c) < fpmin)
            c = fpmin;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < eps)
            break;
    }
    return h;
}

double betai(double a, double b, double x)
{
    if (!(x > 0.0))
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    const double bt = std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0 - x));
    if (x < (a + 1.0) / (a + b + 2.0))
        return bt * betacf(a, b, x) / a;
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}

} // namespace

float t_to_p(float t, unsigned df)
{
    if (df == 0)
        return 1.0f;
    const double d = double(df);
    return float(betai(0.5 * d, 0.5, d / (d + double(t) * double(t))));
}

float p_to_t(float p, unsigned df)
{
    if (!(p > 0.0f) || !(p < 1.0f) || df == 0)
        return 0.0f;
    const double d = double(df), target = double(p);
    const auto pOf = [d](double t) { return betai(0.5 * d, 0.5, d / (d + t * t)); };
    // p falls as t grows: bracket t by doubling and halving, then halve the
    // bracket on the logarithm of t, which keeps the relative precision of
    // t at every size (t reaches 1e12 and beyond for one df at small p).
    double lo = 1.0, hi = 1.0;
    for (int i = 0; i < 400 && pOf(hi) > target; ++i)
        hi *= 2.0;
    for (int i = 0; i < 400 && !(pOf(lo) > target); ++i)
        lo *= 0.5;
    for (int i = 0; i < 64; ++i) {
        const double mid = std::sqrt(lo * hi);
        (pOf(mid) > target ? lo : hi) = mid;
    }
    return float(std::sqrt(lo * hi));
}

namespace {

// The Jacobi rotation g' = x - s (y + x tau), h' = y + s (x - y tau) of
// rows x and y over n values. Written without fused multiply-adds, so that
// every element takes the same roundings as in the plain loop.
template <int W> PLUGNUM_INLINE void jacobiRotateRows(double* x, double* y, double s, double tau, std::size_t n)
{
    using namespace simd;
    const VD<W> sv = splat<W>(s), tv = splat<W>(tau);
    std::size_t k = 0;
    for (; k + W <= n; k += W) {
        const VD<W> g = load<W>(x + k), h = load<W>(y + k);
        store<W>(x + k, g - sv * (h + g * tv));
        store<W>(y + k, h + sv * (g - h * tv));
    }
    for (; k < n; ++k) {
        const double g = x[k], h = y[k];
        x[k] = g - s * (h + g * tau);
        y[k] = h + s * (g - h * tau);
    }
}

// Cyclic Jacobi on a full symmetric copy m of the upper triangle, so that the
// three loops over the triangle become one rotation of rows p and q. An
// element then sees the same operations in the same order as in the
// triangle, and the results are those of the plain loops. The copy under
// the diagonal is kept up to date only where a row is read before the sweep
// ends (column q for the rows below p at each rotation, column p when the
// round of p ends); at the end of the sweep the later rotated row of each
// pair holds the value. The rotations of the eigenvectors are recorded and
// applied afterwards, in slabs of columns on the worker threads.
struct JacobiRotation {
    std::uint32_t p, q;
    double s, tau;
};

template <int W>
PLUGNUM_INLINE bool jacobiLanes(std::vector<double>& a, std::size_t N, std::vector<double>& d,
                                std::vector<JacobiRotation>& done)
{
    d.assign(N, 0.0);
    std::vector<double> b(N), z(N, 0.0), m(N * N, 0.0);
    std::vector<std::uint64_t> stamp(N, 0);
    for (std::size_t p = 0; p < N; ++p) {
        b[p] = d[p] = a[p * N + p];
        for (std::size_t q = p + 1; q < N; ++q)
            m[p * N + q] = m[q * N + p] = a[p * N + q];
    }
    bool converged = false;
    for (int sweep = 1; sweep <= 50; ++sweep) {
        double sm = 0.0;
        for (std::size_t p = 0; p + 1 < N; ++p)
            for (std::size_t q = p + 1; q < N; ++q)
                sm += std::fabs(m[p * N + q]);
        if (sm == 0.0) {
            converged = true;
            break;
        }
        const double tresh = sweep < 4 ? 0.2 * sm / double(N * N) : 0.0;
        for (std::size_t p = 0; p + 1 < N; ++p) {
            double* rp = &m[p * N];
            bool rotated = false;
            for (std::size_t q = p + 1; q < N; ++q) {
                double* rq = &m[q * N];
                const double apq = rp[q];
                const double g = 100.0 * std::fabs(apq);
                if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                    rp[q] = rq[p] = 0.0;
                } else if (std::fabs(apq) > tresh) {
                    double h = d[q] - d[p];
                    double t;
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = apq / h;
                    } else {
                        const double theta = 0.5 * h / apq;
                        t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                        if (theta < 0.0)
                            t = -t;
                    }
                    const double c = 1.0 / std::sqrt(t * t + 1.0);
                    const double s = t * c;
                    const double tau = s / (1.0 + c);
                    h = t * apq;
                    z[p] -= h;
                    z[q] += h;
                    d[p] -= h;
                    d[q] += h;
                    jacobiRotateRows<W>(rp, rq, s, tau, N);
                    rp[q] = rq[p] = 0.0;
                    rp[p] = rq[q] = 0.0; // the diagonal lives in d
                    for (std::size_t j = p + 1; j < N; ++j)
                        m[j * N + q] = rq[j];
                    done.push_back({std::uint32_t(p), std::uint32_t(q), s, tau});
                    stamp[p] = stamp[q] = done.size();
                    rotated = true;
                }
            }
            if (rotated)
                for (std::size_t j = p + 1; j < N; ++j)
                    m[j * N + p] = rp[j];
        }
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = r + 1; c < N; ++c) {
                if (stamp[c] > stamp[r])
                    m[r * N + c] = m[c * N + r];
                else
                    m[c * N + r] = m[r * N + c];
            }
        for (std::size_t p = 0; p < N; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    // what the plain loops leave above the diagonal
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t q = p + 1; q < N; ++q)
            a[p * N + q] = m[p * N + q];
    return converged;
}

// The recorded rotations applied to columns first .. first + count - 1 of the
// transposed eigenvector matrix vt (N x N, the identity at the start).
template <int W>
PLUGNUM_INLINE void jacobiVectorSlab(const std::vector<JacobiRotation>& done, double* vt, std::size_t N,
                                     std::size_t first, std::size_t count)
{
    for (const JacobiRotation& r : done)
        jacobiRotateRows<W>(vt + r.p * N + first, vt + r.q * N + first, r.s, r.tau, count);
}

// Plain AVX2, no FMA: see jacobiRotateRows.
__attribute__((target("avx2"))) bool jacobi256(std::vector<double>& a, std::size_t n, std::vector<double>& d,
                                               std::vector<JacobiRotation>& done)
{
    return jacobiLanes<4>(a, n, d, done);
}

bool jacobiGeneric(std::vector<double>& a, std::size_t n, std::vector<double>& d, std::vector<JacobiRotation>& done)
{
    return jacobiLanes<4>(a, n, d, done);
}

__attribute__((target("avx2"))) void jacobiVectorSlab256(const std::vector<JacobiRotation>& done, double* vt,
                                                         std::size_t N, std::size_t first, std::size_t count)
{
    jacobiVectorSlab<4>(done, vt, N, first, count);
}

void jacobiVectorSlabGeneric(const std::vector<JacobiRotation>& done, double* vt, std::size_t N, std::size_t first,
                             std::size_t count)
{
    jacobiVectorSlab<4>(done, vt, N, first, count);
}

} // namespace

bool jacobi_d(std::vector<double>& a, int n, std::vector<double>& d, std::vector<double>& v, int& rotations)
{
    const std::size_t N = std::size_t(std::max(n, 0));
    const bool wide = simd::isa() != simd::Isa::Generic;
    std::vector<JacobiRotation> done;
    const bool converged = wide ? jacobi256(a, N, d, done) : jacobiGeneric(a, N, d, done);
    rotations = int(done.size());
    std::vector<double> vt(N * N, 0.0);
    for (std::size_t p = 0; p < N; ++p)
        vt[p * N + p] = 1.0;
    constexpr std::size_t kSlab = 32;
    runBlocks(blockCount(N, kSlab), [&](std::size_t slab) {
        const std::size_t first = slab * kSlab, count = std::min(N, first + kSlab) - first;
        if (wide)
            jacobiVectorSlab256(done, vt.data(), N, first, count);
        else
            jacobiVectorSlabGeneric(done, vt.data(), N, first, count);
    });
    v.assign(N * N, 0.0);
    for (std::size_t p = 0; p < N; ++p)
        for (std::size_t j = 0; j < N; ++j)
            v[j * N + p] = vt[p * N + j];
    return converged;
}

void eigsrt_d(std::vector<double>& d, std::vector<double>& v, int n)
{
    const std::size_t N = std::size_t(std::max(n, 0));
    std::vector<std::size_t> from(N);
    std::iota(from.begin(), from.end(), std::size_t(0));
    for (std::size_t i = 0; i + 1 < N; ++i) {
        std::size_t k = i;
        double p = d[i];
        for (std::size_t j = i + 1; j < N; ++j)
            if (d[j] >= p)
                p = d[k = j];
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            std::swap(from[i], from[k]);
        }
    }
    // the column exchanges, done at once row by row: column i comes from from[i]
    std::vector<double> row(N);
    for (std::size_t j = 0; j < N; ++j) {
        double* r = &v[j * N];
        for (std::size_t i = 0; i < N; ++i)
            row[i] = r[from[i]];
        std::copy(row.begin(), row.end(), r);
    }
}

std::vector<int> bubbleSortIndD(const double* values, int n)
{
    std::vector<int> index(std::size_t(std::max(n, 0)));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](int x, int y) { return values[x] < values[y]; });
    return index;
}

namespace {

// Persistent workers; one batch of blocks at a time. A batch is posted and
// its end awaited through atomics while the threads watch for them; only a
// thread that has watched in vain for a while sleeps (and is woken) on a
// condition.
class BlockPool
{
public:
    ~BlockPool() { stop(); }

    // With `owners` (threads + 1 bounds), thread p (0 the caller, then the
    // workers in order) takes the blocks owners[p] .. owners[p + 1] - 1
    // first, then helps with those of the others.
    void run(std::size_t count, const std::function<void(std::size_t)>& job, unsigned threads,
             const std::size_t* owners = nullptr)
    {
        // a batch run from inside a block of another runs on its thread
        if (threads <= 1 || count <= 1 || t_inBlock) {
            for (std::size_t b = 0; b < count; ++b)
                job(b);
            return;
        }
        std::lock_guard<std::mutex> batchLock(m_batch);
        resize(threads - 1);
        m_job = &job;
        m_count = count;
        m_owners = owners && threads <= kMaxOwners ? owners : nullptr;
        if (m_owners)
            for (std::size_t p = 0; p < threads; ++p)
                m_cursor[p].store(owners[p], std::memory_order_relaxed);
        m_next.store(0, std::memory_order_relaxed);
        m_busy.store(m_workers.size(), std::memory_order_relaxed);
        post();
        work(job, count, 0);
        spinWhile([&] { return m_busy.load(std::memory_order_acquire) != 0; });
        if (m_busy.load() != 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_callerWaits.store(true);
            m_done.wait(lock, [&] { return m_busy.load() == 0; });
            m_callerWaits.store(false);
        }
        m_job = nullptr;
    }

private:
    // Batches often follow one another within microseconds (one per step of
    // a reduction): waiting threads look for a while before they sleep.
    template <typename Busy> static void spinWhile(Busy&& busy)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        for (unsigned i = 1; busy(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (i % 64 == 0 && std::chrono::steady_clock::now() > until)
                return;
        }
    }

    // The next generation, for the threads that watch and those that sleep.
    void post()
    {
        m_posted.store(m_posted.load(std::memory_order_relaxed) + 1);
        if (m_sleepers.load() != 0) {
            { std::lock_guard<std::mutex> lock(m_mutex); }
            m_wake.notify_all();
        }
    }

    void work(const std::function<void(std::size_t)>& job, std::size_t count, std::size_t self)
    {
        t_inBlock = true;
        if (const std::size_t* owners = m_owners) {
            // its own blocks, then the others', the next thread's first
            const std::size_t parties = m_workers.size() + 1;
            for (std::size_t q = 0; q < parties; ++q) {
                const std::size_t p = (self + q) % parties;
                for (;;) {
                    const std::size_t b = m_cursor[p].fetch_add(1);
                    if (b >= owners[p + 1])
                        break;
                    job(b);
                }
            }
        } else {
            for (;;) {
                const std::size_t b = m_next.fetch_add(1);
                if (b >= count)
                    break;
                job(b);
            }
        }
        t_inBlock = false;
    }

    void resize(std::size_t workers)
    {
        if (m_workers.size() == workers)
            return;
        stop();
        m_quit = false;
        const unsigned long start = m_posted.load();
        for (std::size_t i = 0; i < workers; ++i)
            m_workers.emplace_back([this, start, i] { loop(start, i + 1); });
    }

    void stop()
    {
        m_quit = true;
        post();
        for (std::thread& t : m_workers)
            t.join();
        m_workers.clear();
    }

    void loop(unsigned long seen, std::size_t self)
    {
        for (;;) {
            spinWhile([&] { return m_posted.load(std::memory_order_acquire) == seen; });
            if (m_posted.load(std::memory_order_acquire) == seen) {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_sleepers.fetch_add(1);
                m_wake.wait(lock, [&] { return m_posted.load() != seen; });
                m_sleepers.fetch_sub(1);
            }
            seen = m_posted.load(std::memory_order_acquire);
            if (m_quit)
                return;
            work(*m_job, m_count, self);
            if (m_busy.fetch_sub(1) == 1 && m_callerWaits.load()) {
                { std::lock_guard<std::mutex> lock(m_mutex); }
                m_done.notify_all();
            }
        }
    }

    std::mutex m_batch, m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_workers;
    // set before a generation is posted, read after it is seen
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0;
    static constexpr std::size_t kMaxOwners = 64;
    const std::size_t* m_owners = nullptr;
    std::atomic<std::size_t> m_cursor[kMaxOwners] = {}; // the next block of each thread's own
    bool m_quit = false;
    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_busy{0};           // workers still in the batch
    std::atomic<unsigned long> m_posted{0};       // the generation
    std::atomic<unsigned> m_sleepers{0};          // workers asleep on m_wake
    std::atomic<bool> m_callerWaits{false};       // the caller asleep on m_done
    static thread_local bool t_inBlock;
};

thread_local bool BlockPool::t_inBlock = false;

BlockPool& pool()
{
    static BlockPool p;
    return p;
}

std::atomic<unsigned> g_threads{0};

} // namespace

void setThreadCount(unsigned threads)
{
    g_threads = threads;
}

namespace {

// The program's worker-thread setting when the library runs inside it (the
// program exports its symbols to its plug-ins), else null.
const int* hostWorkerThreads()
{
    static const int* const setting = static_cast<const int*>(::dlsym(RTLD_DEFAULT, "NrOfWorkerThreads"));
    return setting;
}

} // namespace

unsigned threadCount()
{
    const unsigned t = g_threads;
    if (t)
        return t;
    if (const int* setting = hostWorkerThreads())
        return unsigned(std::clamp(*setting, 1, 64));
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Asks for huge pages under the whole 2 MB pages of [data, data + bytes).
void adviseHugePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure changes nothing
#else
    (void)data;
    (void)bytes;
#endif
}

// Writes a zero byte on every page of [data, data + bytes), storage that
// its caller fills next: spans side by side on the pool, so that the pages
// fault in on all threads rather than on the one that fills them.
void touchPages(void* data, std::size_t bytes)
{
    constexpr std::size_t kPage = 4096, kSpan = std::size_t(1) << 21, kAlone = std::size_t(1) << 18;
    if (bytes < kAlone) // faults not worth a batch
        return;
    volatile char* p = static_cast<char*>(data);
    const std::size_t span = std::min(kSpan, (bytes / 4 + kPage - 1) / kPage * kPage); // four spans at least
    runBlocks(blockCount(bytes, span), [&](std::size_t s) {
        for (std::size_t o = s * span, end = std::min(bytes, o + span); o < end; o += kPage)
            p[o] = 0;
    });
}

// The whole 2 MB pages of [data, data + bytes), storage advised huge pages,
// faulted in a page a thread; the rest faults in where it is written.
void touchHugePages(void* data, std::size_t bytes)
{
    constexpr std::size_t kPage = 4096, kHuge = std::size_t(1) << 21;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    const std::size_t lead = (kHuge - at % kHuge) % kHuge;
    const std::size_t pages = bytes > lead ? (bytes - lead) / kHuge : 0;
    volatile char* p = static_cast<char*>(data) + lead;
    runBlocks(pages, [&](std::size_t s) {
        for (std::size_t o = s * kHuge; o < (s + 1) * kHuge; o += kPage)
            p[o] = 0;
    });
}

template <typename T> std::vector<T> largeZerosOf(std::size_t n)
{
    std::vector<T> v;
    v.reserve(n);
    adviseHugePages(v.data(), n * sizeof(T));
    touchPages(v.data(), n * sizeof(T));
    v.assign(n, T(0));
    return v;
}

} // namespace

std::vector<double> largeZeros(std::size_t n)
{
    return largeZerosOf<double>(n);
}

std::vector<float> largeFloatZeros(std::size_t n)
{
    return largeZerosOf<float>(n);
}

UnsetDoubles largeUnset(std::size_t n)
{
    UnsetDoubles v;
    v.reserve(n);
    adviseHugePages(v.data(), n * sizeof(double));
    v.resize(n);
    return v;
}

void runBlocks(std::size_t count, const std::function<void(std::size_t)>& job)
{
    pool().run(count, job, threadCount());
}

namespace {

// runBlocks on `threads` threads with the blocks of each given (`owners`:
// threads + 1 bounds), so that a thread finds its rows in its own cache from
// one batch to the next; threads done with theirs help with the others.
void runOwnedBlocks(std::size_t count, unsigned threads, const std::size_t* owners,
                    const std::function<void(std::size_t)>& job)
{
    pool().run(count, job, threads, owners);
}

} // namespace

// ---- Householder tridiagonalisation, divide and conquer ----

namespace {

// Rows first .. last - 1 of the lower triangle of A (n x n) at step k, over
// the columns c0 = k + 2 .. i of row i: the rank-2 update
// A[i][j] -= v_i w_j + w_i v_j when v is given (v, w indexed from column
// k + 1), then the product with the symmetric trailing matrix when x is
// given (x indexed from column c0): P[i] += sum of A[i][j] x_j over j <= i
// and P[j] += A[i][j] x_i for j < i. column[i] gets A[i][c0] as it leaves.
template <int W>
PLUGNUM_INLINE void lowerRows(double* A, std::size_t n, std::size_t k, const double* v, const double* w,
                              const double* x, double* P, double* column, std::size_t first, std::size_t last)
{
    using namespace simd;
    const std::size_t c0 = k + 2;
    for (std::size_t i = first; i < last; ++i) {
        double* row = A + i * n + c0;
        const std::size_t len = i - c0; // below the diagonal
        const double vs = v ? v[i - k - 1] : 0.0, ws = v ? w[i - k - 1] : 0.0;
        const double* vp = v ? v + 1 : nullptr;
        const double* wp = v ? w + 1 : nullptr;
        if (v) {
            const VD<W> vi = splat<W>(vs), wi = splat<W>(ws);
            std::size_t j = 0;
            for (; j + W <= len + 1; j += W)
                store<W>(row + j, load<W>(row + j) - vi * load<W>(wp + j) - wi * load<W>(vp + j));
            for (; j <= len; ++j)
                row[j] -= vs * wp[j] + ws * vp[j];
        }
        column[i] = row[0];
        if (!x)
            continue;
        const double xi = x[i - c0];
        const VD<W> xv = splat<W>(xi);
        double* pp = P + c0;
        VD<W> acc{};
        std::size_t j = 0;
        for (; j + W <= len; j += W) {
            const VD<W> a = load<W>(row + j);
            acc += a * load<W>(x + j);
            store<W>(pp + j, load<W>(pp + j) + a * xv);
        }
        double dot = sum<W>(acc);
        for (; j < len; ++j) {
            dot += row[j] * x[j];
            pp[j] += row[j] * xi;
        }
        P[i] += dot + row[len] * xi;
    }
}

#define PLUGNUM_ENTRIES(name, params, args)                                                                   \
    __attribute__((target("avx512f,fma"))) void name##512 params { name<8> args; }                           \
    __attribute__((target("avx2,fma"))) void name##256 params { name<4> args; }                              \
    void name##Generic params { name<4> args; }                                                               \
    void name##Run params                                                                                     \
    {                                                                                                         \
        switch (simd::isa()) {                                                                                \
        case simd::Isa::Avx512:                                                                               \
            name##512 args;                                                                                   \
            break;                                                                                            \
        case simd::Isa::Avx2:                                                                                 \
            name##256 args;                                                                                   \
            break;                                                                                            \
        default:                                                                                              \
            name##Generic args;                                                                               \
        }                                                                                                     \
    }

PLUGNUM_ENTRIES(lowerRows,
                (double* A, std::size_t n, std::size_t k, const double* v, const double* w, const double* x,
                 double* P, double* column, std::size_t first, std::size_t last),
                (A, n, k, v, w, x, P, column, first, last))

// p[i], i = c0 .. n - 1, from the step's vectors of the row blocks (rows of
// n values at partial, block b reaching rows c0 .. c0 + (b + 1) rowBlock - 1):
// from zero, the blocks that reach row i added in block order, then times
// tau. Block by block over the rows it reaches, so that the rows run on.
template <int W>
PLUGNUM_INLINE void sumPartials(const double* partial, std::size_t n, std::size_t c0, std::size_t blocks,
                                std::size_t rowBlock, double tau, double* p)
{
    using namespace simd;
    std::fill(p + c0, p + n, 0.0);
    for (std::size_t b = 0; b < blocks; ++b) {
        const double* q = partial + b * n;
        const bool final = b + 1 == blocks;
        const std::size_t end = final ? n : std::min(n, c0 + (b + 1) * rowBlock);
        std::size_t i = c0;
        if (final) {
            const VD<W> t = splat<W>(tau);
            for (; i + W <= end; i += W)
                store<W>(p + i, (load<W>(p + i) + load<W>(q + i)) * t);
            for (; i < end; ++i)
                p[i] = (p[i] + q[i]) * tau;
        } else {
            for (; i + W <= end; i += W)
                store<W>(p + i, load<W>(p + i) + load<W>(q + i));
            for (; i < end; ++i)
                p[i] += q[i];
        }
    }
}
PLUGNUM_ENTRIES(sumPartials,
                (const double* partial, std::size_t n, std::size_t c0, std::size_t blocks, std::size_t rowBlock,
                 double tau, double* p),
                (partial, n, c0, blocks, rowBlock, tau, p))

// Rows r0 .. r1 - 1 (a multiple of 4 apart) of C = A B, or C += A B when
// `add`, for rows < rows and columns < cols: A with rows lda apart (rows
// from `rows` on read as `zeros`), B packed in panels of 3W columns (panel q
// holds inner rows of 3W values, `panel` values apart, zero beyond cols), C
// with rows ldc apart. Blocks of kProductDepth products; a tile of 4 rows by
// 3W columns stays in registers while the block's slice of its panel
// (first-level cache) is walked; a tile over the edge of C goes through a
// scratch tile. Each element is the sum over k in order, whatever the rows
// given.
constexpr std::size_t kProductDepth = 256;

template <int W>
PLUGNUM_INLINE void productRows(const double* A, std::size_t lda, const double* zeros, const double* B,
                                std::size_t panel, std::size_t panels, double* C, std::size_t ldc, std::size_t rows,
                                std::size_t inner, std::size_t cols, bool add, std::size_t r0, std::size_t r1)
{
    using namespace simd;
    constexpr std::size_t S = 3 * W;
    double scratch[4 * S];
    for (std::size_t k0 = 0; k0 < inner; k0 += kProductDepth) {
        const std::size_t k1 = std::min(inner, k0 + kProductDepth);
        const bool carry = k0 || add; // C holds sums to go on from
        for (std::size_t q = 0; q < panels; ++q)
            for (std::size_t r = r0; r < r1; r += 4) {
                const double* a[4];
                for (std::size_t i = 0; i < 4; ++i)
                    a[i] = r + i < rows ? A + (r + i) * lda : zeros;
                const double* b = B + q * panel;
                const std::size_t nr = std::min<std::size_t>(4, rows - r), nc = std::min(S, cols - q * S);
                const bool edge = nr < 4 || nc < S;
                double* c0 = C + r * ldc + q * S;
                std::size_t ld = ldc;
                if (edge) {
                    std::fill(scratch, scratch + 4 * S, 0.0);
                    if (carry)
                        for (std::size_t i = 0; i < nr; ++i)
                            std::copy(c0 + i * ldc, c0 + i * ldc + nc, scratch + i * S);
                    c0 = scratch, ld = S;
                }
                const double* bk = b + k0 * S;
                tile4x3<W>({a[0] + k0, a[1] + k0, a[2] + k0, a[3] + k0}, 1, {bk, bk + W, bk + 2 * W}, S, k1 - k0,
                           {c0, c0 + ld, c0 + 2 * ld, c0 + 3 * ld}, carry);
                if (edge)
                    for (std::size_t i = 0; i < nr; ++i)
                        std::copy(scratch + i * S, scratch + i * S + nc, C + (r + i) * ldc + q * S);
            }
    }
}
PLUGNUM_ENTRIES(productRows,
                (const double* A, std::size_t lda, const double* zeros, const double* B, std::size_t panel,
                 std::size_t panels, double* C, std::size_t ldc, std::size_t rows, std::size_t inner,
                 std::size_t cols, bool add, std::size_t r0, std::size_t r1),
                (A, lda, zeros, B, panel, panels, C, ldc, rows, inner, cols, add, r0, r1))

// C (rows x cols, rows ldc apart) = A (rows x inner, lda) B (inner x cols,
// ldb), or C += A B when `add`; on the pool in blocks of 32 rows, every
// element the same number on any number of threads.
void matrixProduct(const double* A, std::size_t lda, const double* B, std::size_t ldb, double* C, std::size_t ldc,
                   std::size_t rows, std::size_t inner, std::size_t cols, bool add = false)
{
    if (!rows || !cols)
        return;
    if (!inner) {
        if (!add)
            for (std::size_t r = 0; r < rows; ++r)
                std::fill(C + r * ldc, C + r * ldc + cols, 0.0);
        return;
    }
    const std::size_t S = simd::isa() == simd::Isa::Avx512 ? 24 : 12;
    const std::size_t panels = (cols + S - 1) / S, panel = inner * S + 8; // a line off 4 KB apart
    std::vector<double> packed(panels * panel);
    for (std::size_t q = 0; q < panels; ++q) {
        double* to = &packed[q * panel];
        const std::size_t c0 = q * S, nc = std::min(S, cols - c0);
        for (std::size_t k = 0; k < inner; ++k) {
            std::copy(B + k * ldb + c0, B + k * ldb + c0 + nc, to + k * S);
            std::fill(to + k * S + nc, to + k * S + S, 0.0);
        }
    }
    const std::vector<double> zeros(inner, 0.0);
    constexpr std::size_t kRows = 32;
    const std::size_t blocks = blockCount(rows, kRows);
    const auto block = [&](std::size_t b) {
        productRowsRun(A, lda, zeros.data(), packed.data(), panel, panels, C, ldc, rows, inner, cols, add, b * kRows,
                       std::min((rows + 3) / 4 * 4, b * kRows + kRows));
    };
    if (rows * inner * cols >= (std::size_t(1) << 18))
        runBlocks(blocks, block);
    else
        for (std::size_t b = 0; b < blocks; ++b)
            block(b);
}

// The Householder vector of x (m values) in place (x[0] becomes 1); returns
// tau and sets beta, the value that replaces x[0] (tau 0: nothing to do).
double householder(double* x, std::size_t m, double& beta)
{
    const double alpha = x[0];
    double scale = 0.0;
    for (std::size_t j = 1; j < m; ++j)
        scale = std::max(scale, std::fabs(x[j]));
    if (scale == 0.0) {
        beta = alpha;
        return 0.0;
    }
    scale = std::max(scale, std::fabs(alpha));
    double ss = 0.0;
    for (std::size_t j = 0; j < m; ++j)
        ss += (x[j] / scale) * (x[j] / scale);
    beta = -std::copysign(scale * std::sqrt(ss), alpha);
    const double tau = (beta - alpha) / beta, inv = 1.0 / (alpha - beta);
    x[0] = 1.0;
    for (std::size_t j = 1; j < m; ++j)
        x[j] *= inv;
    return tau;
}

double plainDot(const double* a, const double* b, std::size_t m)
{
    double s = 0.0;
    for (std::size_t j = 0; j < m; ++j)
        s += a[j] * b[j];
    return s;
}

} // namespace

namespace {

// The end m >= l of the unreduced block of (d, e) that starts at l: e[m] is
// negligible beside its neighbours or beside the whole matrix (values at
// rounding level of a rank-deficient covariance never become small beside
// each other), or m is the last row.
std::size_t unreducedEnd(const double* d, const double* e, std::size_t n, std::size_t l, double floor)
{
    std::size_t m = l;
    for (; m + 1 < n; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) <= std::numeric_limits<double>::epsilon() * dd || std::fabs(e[m]) <= floor)
            break;
    }
    return m;
}

// The eigenvalue of the leading 2 x 2 of rows l, l + 1 nearer d[l].
double wilkinsonShift(const double* d, const double* e, std::size_t l)
{
    const double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
    const double r = std::sqrt(g * g + 1.0);
    return d[l] - e[l] / (g + std::copysign(r, g));
}

// One implicit QL step on rows l .. m of (d, e) shifted by sigma;
// rotation(i, c, s) receives each plane rotation of rows i and i + 1.
template <typename Rotation>
void qlStep(double* d, double* e, std::size_t l, std::size_t m, double sigma, Rotation&& rotation)
{
    double g = d[m] - sigma, r = 0.0, s = 1.0, c = 1.0, shift = 0.0;
    for (std::size_t i = m; i-- > l;) {
        const double f = s * e[i], b = c * e[i];
        e[i + 1] = r = std::sqrt(f * f + g * g);
        if (r == 0.0) { // underflow: the block splits at i + 1
            d[i + 1] -= shift;
            e[m] = 0.0;
            return;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - shift;
        r = (d[i] - g) * s + 2.0 * c * b;
        d[i + 1] = g + (shift = s * r);
        g = c * r - b;
        rotation(i, c, s);
    }
    d[l] -= shift;
    e[l] = g;
    e[m] = 0.0;
}


// ---- Divide and conquer for the tridiagonal eigenproblem ----
//
// The vectors are kept as the rows of Zt (row j: the vector of d[j]).

// Implicit QL with vectors on a block of len rows: Zt (rows ldz apart) starts
// as the identity; an off-diagonal below floor (the whole matrix's rounding
// level) splits the block. False when a value does not converge in 60 steps.
bool leafEigen(double* d, double* e, std::size_t len, double floor, double* Zt, std::size_t ldz)
{
    for (std::size_t i = 0; i < len; ++i) {
        std::fill(Zt + i * ldz, Zt + i * ldz + len, 0.0);
        Zt[i * ldz + i] = 1.0;
    }
    e[len - 1] = 0.0;
    for (std::size_t l = 0; l < len; ++l) {
        int iterations = 0;
        std::size_t m;
        while ((m = unreducedEnd(d, e, len, l, floor)) != l) {
            if (++iterations > 60)
                return false;
            qlStep(d, e, l, m, wilkinsonShift(d, e, l), [&](std::size_t i, double c, double s) {
                double* a = Zt + i * ldz;
                double* b = a + ldz;
                for (std::size_t k = 0; k < len; ++k) {
                    const double x = a[k], y = b[k];
                    b[k] = s * x + c * y;
                    a[k] = c * x - s * y;
                }
            });
        }
    }
    return true;
}

// The root of the secular equation 1 + rho sum z_i^2 / (dl_i - lambda) = 0
// that lies in (dl[j], dl[j + 1]), or in (dl[j], dl[j] + rho) for the last j
// (dl increasing, z of unit length, rho > 0). The root is held as
// dl[origin] + tau, origin the nearer end; delta[i] = dl[i] - lambda.
void secularRoot(const double* dl, const double* z, std::size_t K, double rho, std::size_t j, double* delta)
{
    const bool last = j + 1 == K;
    std::size_t origin = j;
    double lo, hi; // the bracket of tau
    if (last) {
        lo = 0.0, hi = rho;
    } else {
        const double half = 0.5 * (dl[j + 1] - dl[j]);
        double f = 1.0;
        for (std::size_t i = 0; i < K; ++i)
            f += rho * z[i] * z[i] / ((dl[i] - dl[j]) - half);
        if (f >= 0.0)
            lo = 0.0, hi = half;
        else
            origin = j + 1, lo = -half, hi = 0.0;
    }
    const double base = dl[origin];
    const double eps = std::numeric_limits<double>::epsilon();
    double tau = 0.5 * (lo + hi);
    for (int iteration = 0; iteration < 100; ++iteration) {
        double psi = 0.0, dpsi = 0.0, phi = 0.0, dphi = 0.0, bound = 0.0;
        for (std::size_t i = 0; i < K; ++i) {
            delta[i] = (dl[i] - base) - tau;
            const double t = z[i] / delta[i], term = rho * z[i] * t, slope = rho * t * t;
            if (i <= j)
                psi += term, dpsi += slope;
            else
                phi += term, dphi += slope;
            bound += std::fabs(term);
        }
        const double f = 1.0 + psi + phi;
        if (std::fabs(f) <= 8.0 * eps * (1.0 + bound) || hi - lo <= 4.0 * eps * std::max(std::fabs(lo), std::fabs(hi)))
            return;
        if (f < 0.0)
            lo = tau;
        else
            hi = tau;
        // the two nearest poles kept, the rest as a constant and a slope fitted here
        double eta;
        const double dj = delta[j];
        if (last) {
            const double c = f - dpsi * dj;
            eta = c > 0.0 ? dj + dpsi * dj * dj / c : -f / (dpsi + dphi);
        } else {
            const double dj1 = delta[j + 1];
            const double c = f - dpsi * dj - dphi * dj1;
            const double a = c * (dj + dj1) + dpsi * dj * dj + dphi * dj1 * dj1, b = f * dj * dj1;
            const double disc = std::sqrt(std::fabs(a * a - 4.0 * b * c));
            if (c == 0.0)
                eta = b / a;
            else if (a <= 0.0)
                eta = (a - disc) / (2.0 * c);
            else
                eta = 2.0 * b / (a + disc);
        }
        if (!(f * eta < 0.0)) // a step that does not go towards the root: Newton
            eta = -f / (dpsi + dphi);
        double next = tau + eta;
        if (!(next > lo && next < hi) || !std::isfinite(next))
            next = 0.5 * (lo + hi);
        if (next == tau)
            return;
        tau = next;
    }
}

// A join's buffers; `room` holds kDcRoom n x n blocks for a join of n rows.
constexpr std::size_t kDcRoom = 5;
struct DcWork {
    double* room = nullptr;
    std::vector<double> z, dl, zl, w;
    std::vector<std::size_t> order, kept, rows;
    std::vector<unsigned char> support; // 1 top rows, 2 bottom rows, 3 both
};

// Joins the solved halves 0 .. m - 1 and m .. n - 1 (values in d, vectors in
// the rows of Zt, zero outside their half), coupled by beta:
// T = diag(T1, T2) + |beta| u u^T with u = e_{m-1} + sign(beta) e_m.
void dcMerge(double* d, double* Zt, std::size_t ldz, std::size_t n, std::size_t m, double beta, DcWork& w)
{
    const double rho0 = std::fabs(beta);
    if (rho0 == 0.0)
        return;
    w.z.resize(n);
    for (std::size_t j = 0; j < m; ++j)
        w.z[j] = Zt[j * ldz + m - 1];
    for (std::size_t j = m; j < n; ++j)
        w.z[j] = beta < 0.0 ? -Zt[j * ldz + m] : Zt[j * ldz + m];
    double zz = 0.0;
    for (double v : w.z)
        zz += v * v;
    const double rho = rho0 * zz, scale = 1.0 / std::sqrt(zz);
    for (double& v : w.z)
        v *= scale;
    w.support.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        w.support[j] = j < m ? 1 : 2;
    // values in increasing order (ties by index)
    w.order.resize(n);
    std::iota(w.order.begin(), w.order.end(), std::size_t(0));
    std::sort(w.order.begin(), w.order.end(), [&](std::size_t a, std::size_t b) {
        return d[a] < d[b] || (d[a] == d[b] && a < b);
    });
    // deflation: a negligible weight, or two values too close to tell apart
    // (their vectors rotated so that one carries the whole weight)
    const double eps = std::numeric_limits<double>::epsilon();
    double dmax = 0.0, zmax = 0.0;
    for (std::size_t j = 0; j < n; ++j)
        dmax = std::max(dmax, std::fabs(d[j])), zmax = std::max(zmax, std::fabs(w.z[j]));
    const double tol = 8.0 * eps * std::max(dmax, zmax);
    w.kept.clear();
    std::size_t previous = n; // the last kept candidate (an index into d)
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = w.order[k];
        if (rho * std::fabs(w.z[j]) <= tol)
            continue; // deflated: d[j] and row j stay
        if (previous != n) {
            const std::size_t p = previous;
            const double t = std::hypot(w.z[j], w.z[p]);
            const double c = w.z[j] / t, s = -w.z[p] / t;
            if (std::fabs((d[j] - d[p]) * c * s) <= tol) {
                w.z[j] = t;
                w.z[p] = 0.0;
                double* a = Zt + p * ldz;
                double* b = Zt + j * ldz;
                for (std::size_t i = 0; i < n; ++i) {
                    const double x = a[i], y = b[i];
                    a[i] = c * x + s * y;
                    b[i] = c * y - s * x;
                }
                w.support[p] = w.support[j] = std::uint8_t(w.support[p] | w.support[j]);
                const double dp = d[p] * c * c + d[j] * s * s;
                d[j] = d[p] * s * s + d[j] * c * c;
                d[p] = dp;
                previous = j;
                continue;
            }
            w.kept.push_back(p);
        }
        previous = j;
    }
    if (previous != n)
        w.kept.push_back(previous);
    const std::size_t K = w.kept.size();
    if (!K)
        return;
    w.dl.resize(K), w.zl.resize(K);
    for (std::size_t i = 0; i < K; ++i)
        w.dl[i] = d[w.kept[i]], w.zl[i] = w.z[w.kept[i]];
    // K <= n, and a part's rows and columns at most K and n
    double* const delta = w.room;
    double* const Ut = delta + n * n;
    double* const product = Ut + n * n;
    double* const gathered = product + n * n;
    double* const coefficients = gathered + n * n;
    // the roots, one row of differences dl_i - lambda_j each
    const auto root = [&](std::size_t j) { secularRoot(w.dl.data(), w.zl.data(), K, rho, j, &delta[j * K]); };
    if (K >= 128)
        runBlocks(K, root);
    else
        for (std::size_t j = 0; j < K; ++j)
            root(j);
    // the weights that make the computed roots exact (then the vectors are
    // orthogonal to working precision), and the vectors in the kept basis
    w.w.resize(K);
    // (each weight and each vector alone, in blocks of 32 on the pool)
    constexpr std::size_t kRootRows = 32;
    const auto byRows = [&](auto&& each) {
        const auto rows = [&](std::size_t b) {
            for (std::size_t i = b * kRootRows; i < std::min(K, (b + 1) * kRootRows); ++i)
                each(i);
        };
        if (K >= 128)
            runBlocks(blockCount(K, kRootRows), rows);
        else
            for (std::size_t b = 0; b < blockCount(K, kRootRows); ++b)
                rows(b);
    };
    byRows([&](std::size_t i) {
        double v = delta[i * K + i];
        for (std::size_t j = 0; j < K; ++j)
            if (j != i)
                v *= delta[j * K + i] / (w.dl[i] - w.dl[j]);
        w.w[i] = std::copysign(std::sqrt(std::fabs(v)), w.zl[i]);
    });
    byRows([&](std::size_t j) {
        double* u = &Ut[j * K];
        double norm = 0.0;
        for (std::size_t i = 0; i < K; ++i) {
            u[i] = w.w[i] / delta[j * K + i];
            norm += u[i] * u[i];
        }
        norm = 1.0 / std::sqrt(norm);
        for (std::size_t i = 0; i < K; ++i)
            u[i] *= norm;
    });
    // new rows: Ut times the kept rows, for the top and the bottom columns
    // apart (a row from one half is zero in the other)
    for (int part = 1; part <= 2; ++part) {
        std::vector<std::size_t>& rows = w.rows;
        rows.clear();
        for (std::size_t i = 0; i < K; ++i)
            if (w.support[w.kept[i]] & part)
                rows.push_back(i);
        const std::size_t c0 = part == 1 ? 0 : m, cols = part == 1 ? m : n - m, R = rows.size();
        if (!R) { // no kept row reaches these columns
            for (std::size_t j = 0; j < K; ++j)
                std::fill(product + j * n + c0, product + j * n + c0 + cols, 0.0);
            continue;
        }
        for (std::size_t r = 0; r < R; ++r)
            std::copy(Zt + w.kept[rows[r]] * ldz + c0, Zt + w.kept[rows[r]] * ldz + c0 + cols, &gathered[r * cols]);
        for (std::size_t j = 0; j < K; ++j)
            for (std::size_t r = 0; r < R; ++r)
                coefficients[j * R + r] = Ut[j * K + rows[r]];
        matrixProduct(coefficients, R, gathered, cols, product + c0, n, K, R, cols);
    }
    for (std::size_t j = 0; j < K; ++j) {
        const std::size_t at = w.kept[j];
        std::copy(&product[j * n], &product[j * n] + n, Zt + at * ldz);
        d[at] = w.dl[j] - delta[j * K + j];
    }
}

// Zt (n x n, rows n apart) times H_{n-3} ... H_1 H_0, where H_k = I -
// tau_k u_k u_k^T and u_k is in A[k][k + 1 ..] (its first element 1). The
// reflectors go in blocks of 48, the last block first; a block's product
// H_{k0+47} ... H_{k0} is I - Y T^T Y^T (Y its vectors, T upper triangular),
// applied to the columns k0 + 1 .. of Zt by products.
void applyReflectors(const double* A, const double* tau, std::size_t n, double* Zt)
{
    if (n < 3)
        return;
    const std::size_t count = n - 2;
    constexpr std::size_t kBlock = 48;
    // B (inner x cols, rows ldb apart) in panels for productRowsRun
    struct Packed {
        std::vector<double> values;
        std::size_t panel = 0, panels = 0, cols = 0;
    };
    const std::size_t S = simd::isa() == simd::Isa::Avx512 ? 24 : 12;
    const auto pack = [&](const double* B, std::size_t ldb, std::size_t inner, std::size_t cols) {
        Packed p;
        p.cols = cols;
        p.panels = (cols + S - 1) / S;
        p.panel = inner * S + 8; // a line off 4 KB apart
        p.values.resize(p.panels * p.panel);
        for (std::size_t q = 0; q < p.panels; ++q) {
            double* to = &p.values[q * p.panel];
            const std::size_t c0 = q * S, nc = std::min(S, cols - c0);
            for (std::size_t k = 0; k < inner; ++k) {
                std::copy(B + k * ldb + c0, B + k * ldb + c0 + nc, to + k * S);
                std::fill(to + k * S + nc, to + k * S + S, 0.0);
            }
        }
        return p;
    };
    // C (rows x B.cols, ldc) = X (rows x inner, ldx) B, or C += X B, on
    // this thread: each element as matrixProduct forms it
    const std::vector<double> zeros(n, 0.0);
    const auto product = [&](const double* X, std::size_t ldx, const Packed& B, std::size_t inner, double* C,
                             std::size_t ldc, std::size_t rows, bool add) {
        productRowsRun(X, ldx, zeros.data(), B.values.data(), B.panel, B.panels, C, ldc, rows, inner, B.cols, add, 0,
                       (rows + 3) / 4 * 4);
    };
    // Each block's factors first (the blocks side by side on the pool).
    struct Factors {
        std::size_t k0 = 0, nb = 0, m = 0;
        Packed Y, negTt, Yt;
    };
    const std::size_t blocks = blockCount(count, kBlock);
    std::vector<Factors> factors(blocks);
    runBlocks(blocks, [&](std::size_t b) {
        const std::size_t k0 = b * kBlock, nb = std::min(kBlock, count - k0), m = n - k0 - 1;
        std::vector<double> Y(m * nb, 0.0), Yt(nb * m, 0.0);
        for (std::size_t c = 0; c < nb; ++c) {
            const std::size_t k = k0 + c;
            for (std::size_t g = k + 1; g < n; ++g)
                Y[(g - k0 - 1) * nb + c] = Yt[c * m + g - k0 - 1] = A[k * n + g];
        }
        Factors& f = factors[b];
        f.Y = pack(Y.data(), nb, m, nb);
        std::vector<double> G(nb * nb);
        product(Yt.data(), m, f.Y, m, G.data(), nb, nb, false);
        std::vector<double> T(nb * nb, 0.0);
        for (std::size_t i = 0; i < nb; ++i) {
            const double t = tau[k0 + i];
            T[i * nb + i] = t;
            if (t == 0.0)
                continue;
            for (std::size_t j = 0; j < i; ++j) {
                double sum = 0.0;
                for (std::size_t l = j; l < i; ++l)
                    sum += T[j * nb + l] * G[l * nb + i];
                T[j * nb + i] = -t * sum;
            }
        }
        std::vector<double> negTt(nb * nb);
        for (std::size_t j = 0; j < nb; ++j)
            for (std::size_t c = 0; c < nb; ++c)
                negTt[j * nb + c] = -T[c * nb + j];
        f.k0 = k0, f.nb = nb, f.m = m;
        f.negTt = pack(negTt.data(), nb, nb, nb);
        f.Yt = pack(Yt.data(), m, nb, m);
    });
    // Then every row of Zt goes through the blocks alone, the last block
    // first: fixed blocks of 32 rows on the pool.
    constexpr std::size_t kRows = 32;
    runBlocks(blockCount(n, kRows), [&](std::size_t rb) {
        const std::size_t r0 = rb * kRows, rows = std::min(n, r0 + kRows) - r0;
        std::vector<double> W(rows * kBlock), W2(rows * kBlock);
        for (std::size_t b = blocks; b-- > 0;) {
            const Factors& f = factors[b];
            double* Z = Zt + r0 * n + f.k0 + 1;
            product(Z, n, f.Y, f.m, W.data(), f.nb, rows, false);
            product(W.data(), f.nb, f.negTt, f.nb, W2.data(), f.nb, rows, false);
            product(W2.data(), f.nb, f.Yt, f.nb, Z, n, rows, true);
        }
    });
}

constexpr std::size_t kLeaf = 32;

// A block of the divide and conquer: rows first .. first + n - 1, split
// at m (0 for a leaf) with the coupling beta, `depth` splits below the whole.
struct DcBlock {
    std::size_t first, n, m, depth;
    double beta;
};

// The splits of the block first .. first + n - 1 and of its halves, in the
// order a recursion makes them: each split takes |beta| from the two
// values beside it.
void dcSplit(double* d, const double* e, std::size_t first, std::size_t n, std::size_t depth,
             std::vector<DcBlock>& blocks)
{
    if (n <= kLeaf) {
        blocks.push_back({first, n, 0, depth, 0.0});
        return;
    }
    const std::size_t m = n / 2;
    const double beta = e[first + m - 1];
    d[first + m - 1] -= std::fabs(beta);
    d[first + m] -= std::fabs(beta);
    blocks.push_back({first, n, m, depth, beta});
    dcSplit(d, e, first, m, depth + 1, blocks);
    dcSplit(d, e, first + m, n - m, depth + 1, blocks);
}

// Values and vectors (rows of Zt, rows ldz apart, zero outside the block) of
// the n x n tridiagonal (d, e); e is changed. Blocks touch only their own
// rows, so the leaves go side by side on the pool, then the joins, the
// deepest first, those of one depth side by side while there are several:
// each block's numbers as one recursion forms them.
bool dcSolve(double* d, double* e, std::size_t n, double floor, double* Zt, std::size_t ldz)
{
    std::vector<DcBlock> blocks;
    dcSplit(d, e, 0, n, 0, blocks);
    std::vector<const DcBlock*> leaves;
    std::size_t depths = 0;
    for (const DcBlock& b : blocks) {
        if (!b.m)
            leaves.push_back(&b);
        depths = std::max(depths, b.depth + 1);
    }
    std::vector<unsigned char> solved(leaves.size(), 0);
    runBlocks(leaves.size(), [&](std::size_t i) {
        const DcBlock& b = *leaves[i];
        solved[i] = leafEigen(d + b.first, e + b.first, b.n, floor, Zt + b.first * ldz + b.first, ldz);
    });
    if (std::find(solved.begin(), solved.end(), 0) != solved.end())
        return false;
    // One room for the whole solve: the joins of a depth side by side in it,
    // each depth over the room of the one below (its pages already in).
    std::size_t roomSize = 0, most = 0;
    std::vector<std::size_t> at(blocks.size(), 0);
    for (std::size_t depth = 0; depth < depths; ++depth) {
        std::size_t used = 0, count = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].m && blocks[i].depth == depth)
                at[i] = used, used += kDcRoom * blocks[i].n * blocks[i].n, ++count;
        roomSize = std::max(roomSize, used);
        most = std::max(most, count);
    }
    UnsetDoubles room = largeUnset(roomSize);
    touchHugePages(room.data(), roomSize * sizeof(double));
    std::vector<DcWork> works(most);
    std::vector<std::size_t> joins;
    for (std::size_t depth = depths; depth-- > 0;) {
        joins.clear();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].m && blocks[i].depth == depth)
                joins.push_back(i);
        const auto join = [&](std::size_t i) {
            const DcBlock& b = blocks[joins[i]];
            DcWork& w = works[i];
            w.room = room.data() + at[joins[i]];
            dcMerge(d + b.first, Zt + b.first * ldz + b.first, ldz, b.n, b.m, b.beta, w);
        };
        // joins too few to keep the threads busy, and large enough that
        // their own steps go to the pool, one after another
        if (joins.size() <= 1 || (joins.size() * 2 <= threadCount() && blocks[joins.front()].n >= 256)) {
            for (std::size_t i = 0; i < joins.size(); ++i)
                join(i);
        } else {
            runBlocks(joins.size(), join);
        }
    }
    return true;
}

} // namespace

bool symmetricEigen(std::vector<double>& a, int size, std::vector<double>& d, std::vector<double>& v)
{
    const std::size_t n = std::size_t(std::max(size, 0));
    d.assign(n, 0.0);
    v.clear();
    if (!n)
        return true;
    constexpr std::size_t kPoolRows = 192, kRowBlock = 32;
    // blocks of kRowBlock rows, on the pool for a large matrix
    const auto byRowBlocks = [&](const std::function<void(std::size_t)>& job) {
        if (n >= kPoolRows)
            runBlocks(blockCount(n, kRowBlock), job);
        else
            for (std::size_t b = 0; b < blockCount(n, kRowBlock); ++b)
                job(b);
    };
    std::vector<unsigned char> finite(blockCount(n, kRowBlock), 1);
    byRowBlocks([&](std::size_t b) {
        for (std::size_t i = b * kRowBlock * n, end = std::min(n, (b + 1) * kRowBlock) * n; i < end; ++i)
            if (!std::isfinite(a[i])) {
                finite[b] = 0;
                return;
            }
    });
    if (std::find(finite.begin(), finite.end(), 0) != finite.end()) {
        v.assign(n * n, 0.0);
        return false;
    }
    double* A = a.data();
    std::vector<double> e(n, 0.0), tau(n, 0.0), p(n, 0.0), w(n, 0.0);
    // Step k reduces row and column k; its reflector stays in A[k][k + 1 ..].
    // One pass over the trailing rows applies the update of step k and forms
    // the product of step k + 1, whose row is updated and reduced first.
    // Column 0 is mirrored before row 0 becomes the first reflector; then
    // each block of rows mirrors the rest of its rows and forms their values
    // of the first product (from its own rows and row 0 only).
    for (std::size_t j = 1; j < n; ++j)
        A[j * n] = A[j];
    if (n > 2) {
        double beta = 0.0;
        tau[0] = householder(A + 1, n - 1, beta);
        e[0] = beta;
    }
    const std::size_t rowBlocks = blockCount(n, kRowBlock);
    byRowBlocks([&](std::size_t q) {
        const std::size_t b = rowBlocks - 1 - q; // the longest rows first
        const std::size_t j0 = std::max<std::size_t>(1, b * kRowBlock), j1 = std::min(n, (b + 1) * kRowBlock);
        for (std::size_t i = 1; i + 1 < j1; ++i)
            for (std::size_t j = std::max(j0, i + 1); j < j1; ++j)
                A[j * n + i] = A[i * n + j];
        if (n <= 2 || tau[0] == 0.0)
            return;
        // four rows' sums side by side, each in the order of plainDot
        const double* u = A + 1;
        std::size_t j = j0;
        for (; j + 4 <= j1; j += 4) {
            const double *r0 = A + j * n + 1, *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            for (std::size_t c = 0; c + 1 < n; ++c) {
                s0 += r0[c] * u[c];
                s1 += r1[c] * u[c];
                s2 += r2[c] * u[c];
                s3 += r3[c] * u[c];
            }
            p[j] = s0 * tau[0], p[j + 1] = s1 * tau[0], p[j + 2] = s2 * tau[0], p[j + 3] = s3 * tau[0];
        }
        for (; j < j1; ++j)
            p[j] = plainDot(A + j * n + 1, u, n - 1) * tau[0];
    });
    // The trailing matrix is kept in the lower triangle only. One pass over
    // its rows, in fixed blocks of 32 rows, applies the update of step k and
    // forms the product of step k + 1 (each block adds into its own vector,
    // the vectors are summed in block order: the same sums on any number of
    // threads); column k + 1 is updated and reduced first, and its reflector
    // kept in the free upper part of row k + 1. The pass also leaves the
    // next column in one vector, so that it is read without a visit to
    // every row.
    std::vector<double> partial(blockCount(n, kRowBlock) * n, 0.0), column(n, 0.0);
    bool columnKept = false; // column holds A[i][k + 1], i > k + 1
    const unsigned threads = std::max(1u, threadCount());
    std::vector<std::size_t> owners(threads + 1, 0);
    for (std::size_t k = 0; k + 2 < n; ++k) {
        const std::size_t m = n - k - 1;
        const double* u = A + k * n + k + 1;
        d[k] = A[k * n + k];
        const bool reflect = tau[k] != 0.0;
        if (reflect) {
            // p holds the product times tau[k]
            const double K = 0.5 * tau[k] * plainDot(&p[k + 1], u, m);
            for (std::size_t j = 0; j < m; ++j)
                w[j] = p[k + 1 + j] - K * u[j];
        }
        // column k + 1 below the diagonal, updated, into row k + 1
        double* x = A + (k + 1) * n + k + 2;
        if (reflect)
            A[(k + 1) * n + k + 1] -= 2.0 * u[0] * w[0];
        for (std::size_t i = k + 2; i < n; ++i) {
            double below = columnKept ? column[i] : A[i * n + k + 1];
            if (reflect)
                below -= u[i - k - 1] * w[0] + w[i - k - 1] * u[0];
            x[i - k - 2] = below;
        }
        columnKept = false;
        const bool last = k + 3 >= n;
        if (!last) {
            double beta = 0.0;
            tau[k + 1] = householder(x, m - 1, beta);
            e[k + 1] = beta;
        }
        const double* next = !last && tau[k + 1] != 0.0 ? x : nullptr;
        if (!reflect && !next)
            continue;
        const std::size_t c0 = k + 2, rows = n - c0, blocks = blockCount(rows, kRowBlock);
        const auto block = [&](std::size_t b) {
            const std::size_t first = c0 + b * kRowBlock, end = std::min(n, first + kRowBlock);
            double* P = &partial[b * n];
            if (next)
                std::fill(P + c0, P + end, 0.0);
            lowerRowsRun(A, n, k, reflect ? u : nullptr, w.data(), next, P, column.data(), first, end);
        };
        if (rows >= kPoolRows) {
            // each thread an even share of the row lengths, in contiguous
            // blocks: from one step to the next nearly the same rows
            std::size_t total = 0, done = 0;
            for (std::size_t r = 0; r < rows; ++r)
                total += r + 1;
            owners[0] = 0;
            for (std::size_t b = 0, q = 1; b < blocks; ++b) {
                for (std::size_t r = b * kRowBlock; r < std::min(rows, (b + 1) * kRowBlock); ++r)
                    done += r + 1;
                for (; q < threads && done * threads >= q * total; ++q)
                    owners[q] = b + 1;
            }
            for (std::size_t q = 1; q <= threads; ++q)
                owners[q] = std::max(owners[q], owners[q - 1]);
            owners[threads] = blocks;
            runOwnedBlocks(blocks, threads, owners.data(), block);
        } else
            for (std::size_t b = 0; b < blocks; ++b)
                block(b);
        columnKept = true;
        if (next)
            sumPartialsRun(partial.data(), n, c0, blocks, kRowBlock, tau[k + 1], p.data());
    }
    if (n >= 2) {
        d[n - 2] = A[(n - 2) * n + n - 2];
        e[n - 2] = A[(n - 2) * n + n - 1];
    }
    d[n - 1] = A[(n - 1) * n + n - 1];

    // The tridiagonal's values and vectors by divide and conquer, then the
    // vectors of A: the rows of Z^T Q^T, the reflectors applied in blocks.
    double norm = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        norm = std::max(norm, std::fabs(d[i]) + std::fabs(e[i]) + (i ? std::fabs(e[i - 1]) : 0.0));
    const double floor = std::numeric_limits<double>::epsilon() * norm;
    std::vector<double> Vt = largeZeros(n * n); // Z^T, then (Q Z)^T
    e[n - 1] = 0.0;
    if (!dcSolve(d.data(), e.data(), n, floor, Vt.data(), n)) {
        v.assign(n * n, 0.0);
        return false;
    }
    applyReflectors(A, tau.data(), n, Vt.data());
    // row j of Vt is the eigenvector of d[j]; transposed in tiles of 32 x 32,
    // each 32 rows of v a block, into a's room (its pages already in)
    a.resize(n * n);
    v.swap(a);
    constexpr std::size_t kTile = 32;
    const auto rowsOfV = [&](std::size_t b) {
        const std::size_t s0 = b * kTile, s1 = std::min(n, s0 + kTile);
        for (std::size_t j0 = 0; j0 < n; j0 += kTile)
            for (std::size_t j = j0; j < std::min(n, j0 + kTile); ++j)
                for (std::size_t s = s0; s < s1; ++s)
                    v[s * n + j] = Vt[j * n + s];
    };
    if (n >= kPoolRows)
        runBlocks(blockCount(n, kTile), rowsOfV);
    else
        for (std::size_t b = 0; b < blockCount(n, kTile); ++b)
            rowsOfV(b);
    return true;
}

namespace {

// The file a rename over `path` must replace: path itself or the end of its
// links. False when that exists and is not a regular file (a pipe, a device,
// a folder) or the links go round in a loop: such a name is never replaced.
bool replaceableTarget(const std::string& path, std::string& target)
{
    target = path;
    for (int depth = 0; depth < 64; ++depth) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0)
            return true;   // not there yet: made
        if (!S_ISLNK(st.st_mode))
            return S_ISREG(st.st_mode);
        std::string next(4096, '\0');
        const ssize_t n = ::readlink(target.c_str(), next.data(), next.size());
        if (n <= 0 || std::size_t(n) >= next.size())
            return false;
        next.resize(std::size_t(n));
        const std::size_t slash = target.rfind('/');
        if (next[0] != '/' && slash != std::string::npos)
            next = target.substr(0, slash + 1) + next;
        target = next;
    }
    return false;
}

}  // namespace

bool writeFileAtomically(const std::string& named, const std::string& content)
{
    std::string path;
    if (!replaceableTarget(named, path))
        return false;
    std::string temp;
    const int fd = openReplacementFile(path, path + thisProcessTemporaryTag() + "_", temp);
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t w = ::write(fd, content.data() + done, content.size() - done);
        if (w > 0)
            done += std::size_t(w);
        else if (w == 0 || errno != EINTR)
            ok = false;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

void copyText(char* to, std::size_t capacity, const std::string& from)
{
    if (!capacity)
        return;
    const std::size_t n = std::min(from.size(), capacity - 1);
    std::memcpy(to, from.data(), n);
    to[n] = 0;
}

namespace {

locale_t cLocale()
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

std::string format(const char* fmt, ...)
{
    // numbers always with a decimal point, whatever the host's locale
    const locale_t previous = ::uselocale(cLocale());
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(std::size_t(std::max(n, 0)), '\0');
    if (n > 0)
        std::vsnprintf(out.data(), std::size_t(n) + 1, fmt, args);
    va_end(args);
    ::uselocale(previous);
    return out;
}

} // namespace plugnum

namespace plugnum {

bool readWholeFile(const std::string& path, std::string& bytes, std::size_t limit)
{
    // Opened without waiting (a pipe with no writer can not block) and read
    // only when it is a regular file no longer than the limit.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > std::uint64_t(limit)) {
        ::close(fd);
        return false;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    std::string out;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        if (out.size() + n > limit) {
            ok = false;
            break;
        }
        out.append(buffer, n);
        if (n < sizeof buffer) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (ok)
        bytes.swap(out);
    return ok;
}

std::vector<std::string> tokens(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r')
            --stop;
        out.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return out;
}

bool parseDouble(const std::string& token, double& value)
{
    if (token.empty())
        return false;
    const char* first = token.data();
    const char* last = first + token.size();
    if (*first == '+')
        ++first;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parseInt(const std::string& token, long long& value)
{
    if (token.empty())
        return false;
    const char* first = token.data();
    const char* last = first + token.size();
    if (*first == '+')
        ++first;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

} // namespace plugnum
