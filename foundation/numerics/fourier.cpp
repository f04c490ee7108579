#include "foundation/numerics/fourier.h"

#include "foundation/feedback.h"
#include "foundation/numerics/float_lanes.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace nr {

namespace {

// Twiddle recurrence w <- w + w (wpr + i wpi), carried in double precision.
struct Twiddle
{
    double wr = 1.0;
    double wi = 0.0;
    double wpr;
    double wpi;
    explicit Twiddle(double theta)
    {
        const double s = std::sin(0.5 * theta);
        wpr = -2.0 * s * s;
        wpi = std::sin(theta);
    }
    void advance()
    {
        const double wtemp = wr;
        wr = wtemp * wpr - wi * wpi + wr;
        wi = wi * wpr + wtemp * wpi + wi;
    }
};

// exp(-2 pi i j / n) for j < max(1, 3n / 4), computed in double and kept in
// single precision; one table per power of two, made once and shared by all
// threads.
struct TwiddleTable
{
    std::vector<float> re;
    std::vector<float> im;
};

const TwiddleTable& twiddleTable(unsigned log2n)
{
    static std::mutex mutex;
    static std::array<std::atomic<const TwiddleTable*>, 64> tables{};
    static std::array<std::unique_ptr<TwiddleTable>, 64> owned;
    const TwiddleTable* t = tables[log2n].load(std::memory_order_acquire);
    if (t)
        return *t;
    std::lock_guard<std::mutex> lock(mutex);
    t = tables[log2n].load(std::memory_order_relaxed);
    if (!t) {
        auto made = std::make_unique<TwiddleTable>();
        const std::uint64_t n = std::uint64_t(1) << log2n;
        const std::uint64_t count = std::max<std::uint64_t>(1, 3 * n / 4);
        made->re.resize(count);
        made->im.resize(count);
        for (std::uint64_t j = 0; j < count; ++j) {
            const double a = 6.283185307179586 * double(j) / double(n);
            made->re[j] = float(std::cos(a));
            made->im[j] = float(-std::sin(a));
        }
        owned[log2n] = std::move(made);
        t = owned[log2n].get();
        tables[log2n].store(t, std::memory_order_release);
    }
    return *t;
}

unsigned log2Of(unsigned long n)
{
    unsigned k = 0;
    while ((1ul << k) < n)
        ++k;
    return k;
}

using nr::lanes::Lanes;
using nr::lanes::load;
using nr::lanes::store;

// Split complex arrays: real parts and imaginary parts apart.
struct Split
{
    float* re;
    float* im;
};

// Four complex values a, b, c, d (single values or lanes).
template <typename T> struct Quad
{
    T ar, ai, br, bi, cr, ci, dr, di;
};

// The twiddles W^k, W^2k, W^3k of the transform's sign.
struct Twiddles3
{
    float w1r, w1i, w2r, w2i, w3r, w3i;
};

template <bool Minus> inline Twiddles3 twiddles3(const TwiddleTable& w, unsigned long k)
{
    const float s = Minus ? 1.0f : -1.0f;
    return {w.re[k], s * w.im[k], w.re[2 * k], s * w.im[2 * k], w.re[3 * k], s * w.im[3 * k]};
}

// One radix-4 butterfly of the self-sorting passes: a + b + c + d, then the
// three other sums times their twiddles. s is 1 for the negative exponent,
// -1 for the positive one. Written out, so that it stays in registers.
template <typename T> inline Quad<T> butterfly4(const Quad<T>& x, float s, const Twiddles3& w)
{
    const T apcr = x.ar + x.cr, apci = x.ai + x.ci, amcr = x.ar - x.cr, amci = x.ai - x.ci;
    const T bpdr = x.br + x.dr, bpdi = x.bi + x.di;
    const T jr = -s * (x.bi - x.di), ji = s * (x.br - x.dr); // s i (b - d)
    const T t1r = amcr - jr, t1i = amci - ji;
    const T t2r = apcr - bpdr, t2i = apci - bpdi;
    const T t3r = amcr + jr, t3i = amci + ji;
    return {apcr + bpdr,
            apci + bpdi,
            w.w1r * t1r - w.w1i * t1i,
            w.w1r * t1i + w.w1i * t1r,
            w.w2r * t2r - w.w2i * t2i,
            w.w2r * t2i + w.w2i * t2r,
            w.w3r * t3r - w.w3i * t3i,
            w.w3r * t3i + w.w3i * t3r};
}

// The first radix-4 pass of the self-sorting (Stockham) transform, stride 1:
// reads the interleaved 1-based data, writes split arrays. Minus: the
// exponent's sign is negative (isign = -1).
template <bool Minus> void firstPass(const float* data, unsigned long n, const TwiddleTable& w, Split y)
{
    const unsigned long m = n / 4;
    const float* a = data + 1;
    const float *b = a + 2 * m, *c = b + 2 * m, *d = c + 2 * m;
    for (unsigned long p = 0; p < m; ++p) {
        const Quad<float> x{a[2 * p], a[2 * p + 1], b[2 * p], b[2 * p + 1],
                            c[2 * p], c[2 * p + 1], d[2 * p], d[2 * p + 1]};
        const Quad<float> r = butterfly4(x, Minus ? 1.0f : -1.0f, twiddles3<Minus>(w, p));
        float* yr = y.re + 4 * p;
        float* yi = y.im + 4 * p;
        yr[0] = r.ar;
        yi[0] = r.ai;
        yr[1] = r.br;
        yi[1] = r.bi;
        yr[2] = r.cr;
        yi[2] = r.ci;
        yr[3] = r.dr;
        yi[3] = r.di;
    }
}

// A later radix-4 pass over split arrays: sub-length n, stride s (a multiple
// of 4), so the innermost loop runs over whole lanes. A batch of lines
// interleaved element by element (element k of line b at k B + b) runs the
// same pass with the inner length s B: `lanes`, by default s.
template <bool Minus>
void radix4Pass(unsigned long n, unsigned long s, const TwiddleTable& w, Split x, Split y, unsigned long lanes = 0)
{
    const unsigned long m = n / 4;
    const unsigned long L = lanes ? lanes : s;
    for (unsigned long p = 0; p < m; ++p) {
        const Twiddles3 t = twiddles3<Minus>(w, p * s); // W_n^p in the table of N = n s
        const float *ar = x.re + L * p, *ai = x.im + L * p;
        const float *br = ar + L * m, *bi = ai + L * m, *cr = br + L * m, *ci = bi + L * m;
        const float *dr = cr + L * m, *di = ci + L * m;
        float *yr = y.re + 4 * L * p, *yi = y.im + 4 * L * p;
        for (unsigned long q = 0; q < L; q += 4) {
            const Quad<Lanes> v{load(ar + q), load(ai + q), load(br + q), load(bi + q),
                                load(cr + q), load(ci + q), load(dr + q), load(di + q)};
            const Quad<Lanes> r = butterfly4(v, Minus ? 1.0f : -1.0f, t);
            store(yr + q, r.ar);
            store(yi + q, r.ai);
            store(yr + L + q, r.br);
            store(yi + L + q, r.bi);
            store(yr + 2 * L + q, r.cr);
            store(yi + 2 * L + q, r.ci);
            store(yr + 3 * L + q, r.dr);
            store(yi + 3 * L + q, r.di);
        }
    }
}

// The closing radix-2 pass of an odd power of two: sub-length 2, inner
// length s (times the batch).
void radix2Pass(unsigned long s, Split x, Split y)
{
    for (unsigned long q = 0; q < s; q += 4) {
        const Lanes ar = load(x.re + q), ai = load(x.im + q);
        const Lanes br = load(x.re + s + q), bi = load(x.im + s + q);
        store(y.re + q, ar + br);
        store(y.im + q, ai + bi);
        store(y.re + s + q, ar - br);
        store(y.im + s + q, ai - bi);
    }
}

template <bool Minus> void transform(float data[], unsigned long nn, float* work)
{
    const TwiddleTable& w = twiddleTable(log2Of(nn));
    Split a{work, work + nn}, b{work + 2 * nn, work + 3 * nn};
    firstPass<Minus>(data, nn, w, a);
    unsigned long n = nn / 4, s = 4;
    for (; n >= 4; n /= 4, s *= 4) {
        radix4Pass<Minus>(n, s, w, a, b);
        std::swap(a, b);
    }
    if (n == 2) {
        radix2Pass(s, a, b);
        std::swap(a, b);
    }
    for (unsigned long k = 0; k < nn; ++k) {
        data[2 * k + 1] = a.re[k];
        data[2 * k + 2] = a.im[k];
    }
}

// B lines (B a multiple of 4) of nn points each, split and interleaved
// element by element in a (element k of line b at k B + b); b is the second
// work pair. The passes of four1 with every inner loop B times as long.
// Returns the pair holding the result.
template <bool Minus> Split transformBatch(unsigned long nn, unsigned long B, Split a, Split b)
{
    if (nn < 2)
        return a;
    const TwiddleTable& w = twiddleTable(log2Of(nn));
    unsigned long n = nn, s = 1;
    for (; n >= 4; n /= 4, s *= 4) {
        radix4Pass<Minus>(n, s, w, a, b, s * B);
        std::swap(a, b);
    }
    if (n == 2) {
        radix2Pass(s * B, a, b);
        std::swap(a, b);
    }
    return a;
}

// The lines of one dimension: nlines lines of n complex values, line l
// starting at complex index (l / stride) n stride + l % stride, its values
// `stride` apart.
struct Lines
{
    unsigned long n, stride, nlines;
    unsigned long start(unsigned long l) const { return (l / stride) * n * stride + l % stride; }
};

constexpr unsigned long kBatch = 16;

// Transforms the lines first .. first + kBatch - 1 (those below nlines) of
// the 1-based interleaved data in place.
template <bool Minus> void transformLines(float data[], const Lines& lines, unsigned long first, std::vector<float>& work)
{
    const unsigned long n = lines.n, B = kBatch;
    if (work.size() < 4 * n * B)
        work.resize(4 * n * B);
    Split a{work.data(), work.data() + n * B}, b{work.data() + 2 * n * B, work.data() + 3 * n * B};
    unsigned long base[kBatch];
    const unsigned long count = std::min(B, lines.nlines - first);
    for (unsigned long l = 0; l < count; ++l)
        base[l] = 2 * lines.start(first + l) + 1;
    const unsigned long step = 2 * lines.stride;
    if (count < B)
        for (unsigned long k = 0; k < n; ++k)
            for (unsigned long l = count; l < B; ++l)
                a.re[k * B + l] = a.im[k * B + l] = 0.0f;
    if (count == B && lines.stride >= B) {
        // B neighbouring lines: each element a run of B complex values
        const float* p = data + base[0];
        for (unsigned long k = 0; k < n; ++k, p += step)
            for (unsigned long l = 0; l < B; l += 4) {
                const Lanes x = load(p + 2 * l), y = load(p + 2 * l + 4);
                store(a.re + k * B + l, __builtin_shufflevector(x, y, 0, 2, 4, 6));
                store(a.im + k * B + l, __builtin_shufflevector(x, y, 1, 3, 5, 7));
            }
    } else {
        for (unsigned long l = 0; l < count; ++l) {
            const float* p = data + base[l];
            for (unsigned long k = 0; k < n; ++k, p += step) {
                a.re[k * B + l] = p[0];
                a.im[k * B + l] = p[1];
            }
        }
    }
    const Split r = transformBatch<Minus>(n, B, a, b);
    if (count == B && lines.stride >= B) {
        float* p = data + base[0];
        for (unsigned long k = 0; k < n; ++k, p += step)
            for (unsigned long l = 0; l < B; l += 4) {
                const Lanes x = load(r.re + k * B + l), y = load(r.im + k * B + l);
                store(p + 2 * l, __builtin_shufflevector(x, y, 0, 4, 1, 5));
                store(p + 2 * l + 4, __builtin_shufflevector(x, y, 2, 6, 3, 7));
            }
    } else {
        for (unsigned long l = 0; l < count; ++l) {
            float* p = data + base[l];
            for (unsigned long k = 0; k < n; ++k, p += step) {
                p[0] = r.re[k * B + l];
                p[1] = r.im[k * B + l];
            }
        }
    }
}

// Runs job(i) for i in 0 .. count - 1 on up to `threads` threads (the
// calling one among them); each index once, so results do not depend on the
// thread count.
void forEachIndex(unsigned long count, int threads, const std::function<void(unsigned long)>& job)
{
    const unsigned long pieces = std::min<unsigned long>(count, static_cast<unsigned long>(std::max(1, threads)));
    if (pieces <= 1) {
        for (unsigned long i = 0; i < count; ++i)
            job(i);
        return;
    }
    std::atomic<unsigned long> next{0};
    std::vector<int> runners(pieces);
    QtConcurrent::blockingMap(runners, [&](int&) {
        for (unsigned long i; (i = next.fetch_add(1)) < count;)
            job(i);
    });
}

}  // namespace

void four1(float data[], unsigned long nn, int isign)
{
    if (nn < 2)
        return;
    if (nn == 2) {
        const float ar = data[1], ai = data[2];
        data[1] = ar + data[3];
        data[2] = ai + data[4];
        data[3] = ar - data[3];
        data[4] = ai - data[4];
        return;
    }
    // Split work arrays, 4 nn values: kept per thread for the short
    // transforms the filters make by the million, fresh for long ones.
    constexpr unsigned long kKeptWork = 1ul << 18;
    thread_local std::vector<float> kept;
    std::vector<float> fresh;
    std::vector<float>& work = 4 * nn <= kKeptWork ? kept : fresh;
    if (work.size() < 4 * nn)
        work.resize(4 * nn);
    if (isign == 1)
        transform<false>(data, nn, work.data());
    else
        transform<true>(data, nn, work.data());
}

void realft(float data[], unsigned long n, int isign)
{
    const float c1 = 0.5f;
    float c2;
    if (isign == 1) {
        c2 = -0.5f;
        four1(data, n >> 1, 1);
    } else {
        c2 = 0.5f;
    }
    // w = exp(+-2 pi i k / n) for k = i - 1, the sign of isign.
    const TwiddleTable& table = twiddleTable(log2Of(n));
    const float sign = isign == 1 ? -1.0f : 1.0f;
    const unsigned long np3 = n + 3;
    for (unsigned long i = 2; i <= (n >> 2); ++i) {
        const float wr = table.re[i - 1], wi = sign * table.im[i - 1];
        const unsigned long i1 = i + i - 1;
        const unsigned long i2 = 1 + i1;
        const unsigned long i3 = np3 - i2;
        const unsigned long i4 = 1 + i3;
        const float h1r = c1 * (data[i1] + data[i3]);
        const float h1i = c1 * (data[i2] - data[i4]);
        const float h2r = -c2 * (data[i2] + data[i4]);
        const float h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + wr * h2r - wi * h2i;
        data[i2] = h1i + wr * h2i + wi * h2r;
        data[i3] = h1r - wr * h2r + wi * h2i;
        data[i4] = -h1i + wr * h2i + wi * h2r;
    }
    const float h1r = data[1];
    if (isign == 1) {
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        four1(data, n >> 1, -1);
    }
}

void fourn(float data[], const unsigned long nn[], int ndim, int isign, int threads)
{
    unsigned long ntot = 1;
    for (int idim = 1; idim <= ndim; ++idim)
        ntot *= nn[idim];
    unsigned long nprev = 1;
    for (int idim = ndim; idim >= 1; --idim) {
        const unsigned long n = nn[idim];
        if (n >= 2) {
            const Lines lines{n, nprev, ntot / n};
            const unsigned long batches = (lines.nlines + kBatch - 1) / kBatch;
            forEachIndex(batches, threads, [&](unsigned long batch) {
                thread_local std::vector<float> work;
                if (isign == 1)
                    transformLines<false>(data, lines, batch * kBatch, work);
                else
                    transformLines<true>(data, lines, batch * kBatch, work);
            });
        }
        nprev *= n;
    }
}

bool rlft3(float*** data, float** speq, unsigned long nn1, unsigned long nn2, unsigned long nn3, int isign,
           int threads)
{
    // Compared as addresses: the rows of a non-contiguous array are separate objects.
    const auto first = reinterpret_cast<std::uintptr_t>(&data[1][1][1]);
    const auto last = reinterpret_cast<std::uintptr_t>(&data[nn1][nn2][nn3]);
    if (last < first || (last - first) / sizeof(float) + 1 != nn1 * nn2 * nn3) {
        showCriticalErrorMessageBox(QStringLiteral("rlft3: problem with dimensions or contiguity of data array"));
        return false;
    }
    const float c1 = 0.5f;
    const float c2 = -0.5f * isign;
    const unsigned long nn[4] = {0, nn1, nn2, nn3 >> 1};
    if (isign == 1) {
        fourn(&data[1][1][1] - 1, nn, 3, isign, threads);
        for (unsigned long i1 = 1; i1 <= nn1; ++i1) {
            unsigned long j2 = 0;
            for (unsigned long i2 = 1; i2 <= nn2; ++i2) {
                speq[i1][++j2] = data[i1][i2][1];
                speq[i1][++j2] = data[i1][i2][2];
            }
        }
    }
    // The twiddles of i3 = 1 .. nn3 / 4 + 1, from the recurrence.
    const unsigned long last3 = (nn3 >> 2) + 1;
    std::vector<double> twr(last3 + 1), twi(last3 + 1);
    {
        Twiddle w(isign * (6.28318530717959 / nn3));
        for (unsigned long i3 = 1; i3 <= last3; ++i3) {
            twr[i3] = w.wr;
            twi[i3] = w.wi;
            w.advance();
        }
    }
    // Plane i1 against its mirror plane j1, row by row. Within a plane only
    // the middle column is shared between a row and its mirror row, at the
    // same i3, so rows may come one after the other in order.
    auto plane = [&](unsigned long i1) {
        const unsigned long j1 = (i1 != 1 ? nn1 - i1 + 2 : 1);
        for (unsigned long i2 = 1; i2 <= nn2; ++i2) {
            float* d = data[i1][i2];
            {
                const unsigned long j2 = (i2 != 1 ? ((nn2 - i2) << 1) + 3 : 1);
                float* s = speq[j1];
                const float h1r = c1 * (d[1] + s[j2]);
                const float h1i = c1 * (d[2] - s[j2 + 1]);
                const float h2i = c2 * (d[1] - s[j2]);
                const float h2r = -c2 * (d[2] + s[j2 + 1]);
                d[1] = h1r + h2r;
                d[2] = h1i + h2i;
                s[j2] = h1r - h2r;
                s[j2 + 1] = h2i - h1i;
            }
            float* m = data[j1][i2 != 1 ? nn2 - i2 + 2 : 1];
            unsigned long ii3 = 3;
            for (unsigned long i3 = 2; i3 <= last3; ++i3, ii3 += 2) {
                const unsigned long j3 = nn3 + 3 - (i3 << 1);
                const double wr = twr[i3], wi = twi[i3];
                const float h1r = c1 * (d[ii3] + m[j3]);
                const float h1i = c1 * (d[ii3 + 1] - m[j3 + 1]);
                const float h2i = c2 * (d[ii3] - m[j3]);
                const float h2r = -c2 * (d[ii3 + 1] + m[j3 + 1]);
                d[ii3] = static_cast<float>(h1r + wr * h2r - wi * h2i);
                d[ii3 + 1] = static_cast<float>(h1i + wr * h2i + wi * h2r);
                m[j3] = static_cast<float>(h1r - wr * h2r + wi * h2i);
                m[j3 + 1] = static_cast<float>(-h1i + wr * h2i + wi * h2r);
            }
        }
    };
    // Planes i1 and j1 touch only each other: each pair in order, the pairs
    // on the threads.
    std::vector<unsigned long> leaders;
    for (unsigned long i1 = 1; i1 <= nn1; ++i1)
        if (i1 <= (i1 != 1 ? nn1 - i1 + 2 : 1))
            leaders.push_back(i1);
    forEachIndex(leaders.size(), threads, [&](unsigned long k) {
        const unsigned long i1 = leaders[k], j1 = (i1 != 1 ? nn1 - i1 + 2 : 1);
        plane(i1);
        if (j1 != i1)
            plane(j1);
    });
    if (isign == -1)
        fourn(&data[1][1][1] - 1, nn, 3, isign, threads);
    return true;
}

}  // namespace nr
