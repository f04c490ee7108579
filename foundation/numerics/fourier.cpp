#include "foundation/numerics/fourier.h"

#include "foundation/feedback.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Four single-precision lanes; GCC and Clang lower them to the machine's
// vector instructions.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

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
// of 4), so the innermost loop runs over whole lanes.
template <bool Minus> void radix4Pass(unsigned long n, unsigned long s, const TwiddleTable& w, Split x, Split y)
{
    const unsigned long m = n / 4;
    for (unsigned long p = 0; p < m; ++p) {
        const Twiddles3 t = twiddles3<Minus>(w, p * s); // W_n^p in the table of N = n s
        const float *ar = x.re + s * p, *ai = x.im + s * p;
        const float *br = ar + s * m, *bi = ai + s * m, *cr = br + s * m, *ci = bi + s * m;
        const float *dr = cr + s * m, *di = ci + s * m;
        float *yr = y.re + 4 * s * p, *yi = y.im + 4 * s * p;
        for (unsigned long q = 0; q < s; q += 4) {
            const Quad<Lanes> v{load(ar + q), load(ai + q), load(br + q), load(bi + q),
                                load(cr + q), load(ci + q), load(dr + q), load(di + q)};
            const Quad<Lanes> r = butterfly4(v, Minus ? 1.0f : -1.0f, t);
            store(yr + q, r.ar);
            store(yi + q, r.ai);
            store(yr + s + q, r.br);
            store(yi + s + q, r.bi);
            store(yr + 2 * s + q, r.cr);
            store(yi + 2 * s + q, r.ci);
            store(yr + 3 * s + q, r.dr);
            store(yi + 3 * s + q, r.di);
        }
    }
}

// The closing radix-2 pass of an odd power of two: sub-length 2, stride s.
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

void fourn(float data[], const unsigned long nn[], int ndim, int isign)
{
    unsigned long ntot = 1;
    for (int idim = 1; idim <= ndim; ++idim)
        ntot *= nn[idim];
    unsigned long nprev = 1;
    std::vector<float> table;
    for (int idim = ndim; idim >= 1; --idim) {
        const unsigned long n = nn[idim];
        const unsigned long nrem = ntot / (n * nprev);
        const unsigned long ip1 = nprev << 1;
        const unsigned long ip2 = ip1 * n;
        const unsigned long ip3 = ip2 * nrem;
        unsigned long i2rev = 1;
        for (unsigned long i2 = 1; i2 <= ip2; i2 += ip1) {
            if (i2 < i2rev) {
                for (unsigned long i1 = i2; i1 <= i2 + ip1 - 2; i1 += 2) {
                    for (unsigned long i3 = i1; i3 <= ip3; i3 += ip2) {
                        const unsigned long i3rev = i2rev + i3 - i2;
                        std::swap(data[i3], data[i3rev]);
                        std::swap(data[i3 + 1], data[i3rev + 1]);
                    }
                }
            }
            unsigned long ibit = ip2 >> 1;
            while (ibit >= ip1 && i2rev > ibit) {
                i2rev -= ibit;
                ibit >>= 1;
            }
            i2rev += ibit;
        }
        unsigned long ifp1 = ip1;
        while (ifp1 < ip2) {
            const unsigned long ifp2 = ifp1 << 1;
            Twiddle w(isign * 6.28318530717959 / static_cast<double>(ifp2 / ip1));
            // Twiddles from the same recurrence, then each block swept front to back.
            table.clear();
            for (unsigned long i3 = 1; i3 <= ifp1; i3 += ip1) {
                table.push_back(static_cast<float>(w.wr));
                table.push_back(static_cast<float>(w.wi));
                w.advance();
            }
            for (unsigned long block = 0; block < ip3; block += ifp2) {
                size_t t = 0;
                for (unsigned long i3 = 1; i3 <= ifp1; i3 += ip1, t += 2) {
                    const float wr = table[t];
                    const float wi = table[t + 1];
                    for (unsigned long i1 = i3; i1 <= i3 + ip1 - 2; i1 += 2) {
                        const unsigned long k1 = block + i1;
                        const unsigned long k2 = k1 + ifp1;
                        const float tempr = wr * data[k2] - wi * data[k2 + 1];
                        const float tempi = wr * data[k2 + 1] + wi * data[k2];
                        data[k2] = data[k1] - tempr;
                        data[k2 + 1] = data[k1 + 1] - tempi;
                        data[k1] += tempr;
                        data[k1 + 1] += tempi;
                    }
                }
            }
            ifp1 = ifp2;
        }
        nprev *= n;
    }
}

bool rlft3(float*** data, float** speq, unsigned long nn1, unsigned long nn2, unsigned long nn3, int isign)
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
        fourn(&data[1][1][1] - 1, nn, 3, isign);
        for (unsigned long i1 = 1; i1 <= nn1; ++i1) {
            unsigned long j2 = 0;
            for (unsigned long i2 = 1; i2 <= nn2; ++i2) {
                speq[i1][++j2] = data[i1][i2][1];
                speq[i1][++j2] = data[i1][i2][2];
            }
        }
    }
    for (unsigned long i1 = 1; i1 <= nn1; ++i1) {
        const unsigned long j1 = (i1 != 1 ? nn1 - i1 + 2 : 1);
        Twiddle w(isign * (6.28318530717959 / nn3));
        unsigned long ii3 = 1;
        for (unsigned long i3 = 1; i3 <= (nn3 >> 2) + 1; ++i3, ii3 += 2) {
            for (unsigned long i2 = 1; i2 <= nn2; ++i2) {
                if (i3 == 1) {
                    const unsigned long j2 = (i2 != 1 ? ((nn2 - i2) << 1) + 3 : 1);
                    float* d = data[i1][i2];
                    float* s = speq[j1];
                    const float h1r = c1 * (d[1] + s[j2]);
                    const float h1i = c1 * (d[2] - s[j2 + 1]);
                    const float h2i = c2 * (d[1] - s[j2]);
                    const float h2r = -c2 * (d[2] + s[j2 + 1]);
                    d[1] = h1r + h2r;
                    d[2] = h1i + h2i;
                    s[j2] = h1r - h2r;
                    s[j2 + 1] = h2i - h1i;
                } else {
                    const unsigned long j2 = (i2 != 1 ? nn2 - i2 + 2 : 1);
                    const unsigned long j3 = nn3 + 3 - (i3 << 1);
                    float* d = data[i1][i2];
                    float* m = data[j1][j2];
                    const float h1r = c1 * (d[ii3] + m[j3]);
                    const float h1i = c1 * (d[ii3 + 1] - m[j3 + 1]);
                    const float h2i = c2 * (d[ii3] - m[j3]);
                    const float h2r = -c2 * (d[ii3 + 1] + m[j3 + 1]);
                    d[ii3] = static_cast<float>(h1r + w.wr * h2r - w.wi * h2i);
                    d[ii3 + 1] = static_cast<float>(h1i + w.wr * h2i + w.wi * h2r);
                    m[j3] = static_cast<float>(h1r - w.wr * h2r + w.wi * h2i);
                    m[j3 + 1] = static_cast<float>(-h1i + w.wr * h2i + w.wi * h2r);
                }
            }
            w.advance();
        }
    }
    if (isign == -1)
        fourn(&data[1][1][1] - 1, nn, 3, isign);
    return true;
}

}  // namespace nr
