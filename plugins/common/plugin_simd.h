#pragma once
// Vector lanes for the plug-ins' hot loops. Kernels are templates over the
// lane count W, always inlined into one entry per instruction set
// (__attribute__((target(...)))) and chosen once at run time, so one build
// runs on every x86-64 and uses AVX2/FMA or AVX-512 where the processor has
// them. The element functions (exp, tanh) agree with the C library to a few
// units in the last place.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Every vector function here is inlined, so the vector ABI of a call never matters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace plugnum::simd {

template <int W> struct Lanes {
    typedef double D __attribute__((vector_size(8 * W)));
    typedef long long I __attribute__((vector_size(8 * W)));
};
template <int W> using VD = typename Lanes<W>::D;
template <int W> using VI = typename Lanes<W>::I;

#define PLUGNUM_INLINE [[gnu::always_inline]] inline

template <int W> PLUGNUM_INLINE VD<W> load(const double* p)
{
    VD<W> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <int W> PLUGNUM_INLINE void store(double* p, VD<W> v)
{
    std::memcpy(p, &v, sizeof v);
}

template <int W> PLUGNUM_INLINE VD<W> splat(double x)
{
    return VD<W>{} + x;
}

template <int W> PLUGNUM_INLINE double sum(VD<W> v)
{
    double s = 0.0;
    for (int l = 0; l < W; ++l)
        s += v[l];
    return s;
}

// The instruction set of this processor: 8 lanes (AVX-512), 4 (AVX2 with
// FMA) or the generic build (4 lanes, lowered to SSE2 pairs).
enum class Isa { Generic, Avx2, Avx512 };
inline Isa isa()
{
    static const Isa chosen = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f"))
            return Isa::Avx512;
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            return Isa::Avx2;
        return Isa::Generic;
    }();
    return chosen;
}

template <int W> PLUGNUM_INLINE double dot(const double* a, const double* b, std::size_t n)
{
    VD<W> s0{}, s1{};
    std::size_t i = 0;
    for (; i + 2 * W <= n; i += 2 * W) {
        s0 += load<W>(a + i) * load<W>(b + i);
        s1 += load<W>(a + i + W) * load<W>(b + i + W);
    }
    for (; i + W <= n; i += W)
        s0 += load<W>(a + i) * load<W>(b + i);
    double s = sum<W>(s0 + s1);
    for (; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

// y += a x
template <int W> PLUGNUM_INLINE void axpy(double* y, double a, const double* x, std::size_t n)
{
    const VD<W> av = splat<W>(a);
    std::size_t i = 0;
    for (; i + W <= n; i += W)
        store<W>(y + i, load<W>(y + i) + av * load<W>(x + i));
    for (; i < n; ++i)
        y[i] += a * x[i];
}

// A tile of 4 rows by 3 vectors of W columns, rows c[0..3], plus the sums
// over k < count of a[q][k * aStep] b[v][k * bStep + lane]: the twelve sums
// stay in registers (each a chain over k in order). The tile starts from 0
// unless `carry`.
template <int W>
PLUGNUM_INLINE void tile4x3(const double* const (&a)[4], std::size_t aStep, const double* const (&b)[3],
                            std::size_t bStep, std::size_t count, double* const (&c)[4], bool carry)
{
    VD<W> s00{}, s01{}, s02{}, s10{}, s11{}, s12{}, s20{}, s21{}, s22{}, s30{}, s31{}, s32{};
    if (carry) {
        s00 = load<W>(c[0]), s01 = load<W>(c[0] + W), s02 = load<W>(c[0] + 2 * W);
        s10 = load<W>(c[1]), s11 = load<W>(c[1] + W), s12 = load<W>(c[1] + 2 * W);
        s20 = load<W>(c[2]), s21 = load<W>(c[2] + W), s22 = load<W>(c[2] + 2 * W);
        s30 = load<W>(c[3]), s31 = load<W>(c[3] + W), s32 = load<W>(c[3] + 2 * W);
    }
    const double *a0 = a[0], *a1 = a[1], *a2 = a[2], *a3 = a[3], *b0 = b[0], *b1 = b[1], *b2 = b[2];
    for (std::size_t k = 0; k < count; ++k) {
        const VD<W> v0 = load<W>(b0 + k * bStep), v1 = load<W>(b1 + k * bStep), v2 = load<W>(b2 + k * bStep);
        const std::size_t i = k * aStep;
        const double x0 = a0[i], x1 = a1[i], x2 = a2[i], x3 = a3[i];
        s00 += x0 * v0, s01 += x0 * v1, s02 += x0 * v2;
        s10 += x1 * v0, s11 += x1 * v1, s12 += x1 * v2;
        s20 += x2 * v0, s21 += x2 * v1, s22 += x2 * v2;
        s30 += x3 * v0, s31 += x3 * v1, s32 += x3 * v2;
    }
    store<W>(c[0], s00), store<W>(c[0] + W, s01), store<W>(c[0] + 2 * W, s02);
    store<W>(c[1], s10), store<W>(c[1] + W, s11), store<W>(c[1] + 2 * W, s12);
    store<W>(c[2], s20), store<W>(c[2] + W, s21), store<W>(c[2] + 2 * W, s22);
    store<W>(c[3], s30), store<W>(c[3] + W, s31), store<W>(c[3] + 2 * W, s32);
}

// exp(x) for every lane: x = n ln 2 + r with |r| <= ln 2 / 2, e^r by its
// Taylor series to r^13; 0 below -708 (where the result would be subnormal).
template <int W> PLUGNUM_INLINE VD<W> exp(VD<W> x)
{
    using D = VD<W>;
    using I = VI<W>;
    const D big = splat<W>(709.0), small = splat<W>(-708.0);
    const I under = x < small;
    x = x > big ? big : x;
    x = x < small ? small : x;
    // round to nearest by the 1.5 * 2^52 shift
    const D shift = splat<W>(6755399441055744.0);
    const D n = (x * 1.4426950408889634 + shift) - shift;
    D r = x - n * 0.693145751953125;          // ln 2, high 20 bits
    r = r - n * 1.4286068203094173e-06;       // the rest of ln 2
    D p = splat<W>(1.0 / 6227020800.0);      // 1/13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const I bits = (__builtin_convertvector(n, I) + 1023) << 52;
    D scale;
    std::memcpy(&scale, &bits, sizeof scale);
    const D result = p * scale;
    return under ? D{} : result;
}

// tanh(x) for every lane: expm1(2x) / (expm1(2x) + 2) by the Taylor series
// of expm1 for |x| < 0.55, 1 - 2 / (exp(2|x|) + 1) with the sign of x above.
template <int W> PLUGNUM_INLINE VD<W> tanh(VD<W> x)
{
    using D = VD<W>;
    using I = VI<W>;
    const D ax = x < 0.0 ? -x : x;
    // near 0
    constexpr auto inverseFactorials = [] {
        std::array<double, 21> c{};
        double f = 1.0;
        for (int k = 1; k <= 20; ++k)
            c[std::size_t(k)] = 1.0 / (f *= double(k));
        return c;
    }();
    const D u = x + x;
    D p = splat<W>(inverseFactorials[20]);
    for (int k = 19; k >= 1; --k)
        p = p * u + inverseFactorials[std::size_t(k)];
    const D em = u * p;
    const D nearZero = em / (em + 2.0);
    // away from 0
    const D e = exp<W>(2.0 * (ax > 20.0 ? splat<W>(20.0) : ax));
    D far = 1.0 - 2.0 / (e + 1.0);
    far = x < 0.0 ? -far : far;
    const I small = ax < 0.55;
    return small ? nearZero : far;
}

} // namespace plugnum::simd

#pragma GCC diagnostic pop
