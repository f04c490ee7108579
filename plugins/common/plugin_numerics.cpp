#include "plugins/common/plugin_numerics.h"

#include "plugins/common/plugin_simd.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <system_error>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

#include <dlfcn.h>
#include <locale.h>
#include <fcntl.h>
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
    for (std::size_t i = 0; i + 1 < N; ++i) {
        std::size_t k = i;
        double p = d[i];
        for (std::size_t j = i + 1; j < N; ++j)
            if (d[j] >= p)
                p = d[k = j];
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            for (std::size_t j = 0; j < N; ++j)
                std::swap(v[j * N + i], v[j * N + k]);
        }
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

// Persistent workers; one batch of blocks at a time.
class BlockPool
{
public:
    ~BlockPool() { stop(); }

    void run(std::size_t count, const std::function<void(std::size_t)>& job, unsigned threads)
    {
        if (threads <= 1 || count <= 1) {
            for (std::size_t b = 0; b < count; ++b)
                job(b);
            return;
        }
        std::lock_guard<std::mutex> batchLock(m_batch);
        resize(threads - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_count = count;
            m_next = 0;
            m_active = m_workers.size();
            ++m_generation;
        }
        m_wake.notify_all();
        work(job, count);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_active == 0; });
        m_job = nullptr;
    }

private:
    void work(const std::function<void(std::size_t)>& job, std::size_t count)
    {
        for (;;) {
            const std::size_t b = m_next.fetch_add(1);
            if (b >= count)
                return;
            job(b);
        }
    }

    void resize(std::size_t workers)
    {
        if (m_workers.size() == workers)
            return;
        stop();
        m_quit = false;
        const unsigned long start = m_generation;
        for (std::size_t i = 0; i < workers; ++i)
            m_workers.emplace_back([this, start] { loop(start); });
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            ++m_generation;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers)
            t.join();
        m_workers.clear();
    }

    void loop(unsigned long seen)
    {
        for (;;) {
            const std::function<void(std::size_t)>* job;
            std::size_t count;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_generation != seen; });
                seen = m_generation;
                if (m_quit)
                    return;
                job = m_job;
                count = m_count;
            }
            if (job)
                work(*job, count);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_active == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_batch, m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_workers;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next{0};
    std::size_t m_active = 0;
    unsigned long m_generation = 0;
    bool m_quit = false;
};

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

void runBlocks(std::size_t count, const std::function<void(std::size_t)>& job)
{
    pool().run(count, job, threadCount());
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
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < content.size()) {
        const ssize_t w = ::write(fd, content.data() + done, content.size() - done);
        if (w <= 0)
            ok = false;
        else
            done += std::size_t(w);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    // the temporary file is private (0600); the result gets the usual mode
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ok && ::chmod(temp.c_str(), 0666 & ~mask) == 0;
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
