#pragma once
// Engine volumes and lines: a volume is nx * ny * nz samples in one block, x
// fastest, then y, then z; a line is n contiguous samples. Sample types are
// named by one letter: B grey byte, S signed 16-bit, F float, D double.
// Accessors move samples between a volume of one type and a value or line of
// another: getxD2F reads doubles of the volume along x into a float line,
// putxD2B writes a double line into a byte volume along x. None checks bounds.
//
//   std::vector<double> line(size_t(nz));
//   getzB2D(volume, x, y, 0, nx, ny, line.data(), nz);
//
// Every real value that becomes a grey byte goes through greyByte: rounded
// half up (floor(v + 0.5)) and clamped to 0..225.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Floor(v + 0.5) clamped to 0..225; NaN gives 0.
inline unsigned char greyByte(double v)
{
    const double r = std::floor(v + 0.5);
    if (r >= 226.0)
        return 225;
    if (!(r > 0.0))
        return 0;
    return (unsigned char)r;
}

// Truncated toward zero and saturated to -32768..32767; NaN gives 0.
inline short truncatedShort(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    return (short)(long)v;
}

template <class To, class From>
inline To convertSample(From v)
{
    if constexpr (std::is_same_v<To, From>)
        return v;
    else if constexpr (std::is_same_v<To, unsigned char>)
        return greyByte(double(v));
    else if constexpr (std::is_same_v<To, short> && std::is_floating_point_v<From>)
        return truncatedShort(double(v));
    else
        return To(v);
}

inline long volumeIndex(long x, long y, long z, long nx, long ny)
{
    return (z * ny + y) * nx + x;
}

// Line of n samples from (x, y, z) with the given stride, converted.
template <class From, class To>
inline void getLine(const From* volume, long start, long stride, To* line, long n)
{
    if constexpr (std::is_same_v<From, To>) {
        if (stride == 1) {
            std::memcpy(line, volume + start, size_t(n) * sizeof(To));
            return;
        }
    }
    const From* p = volume + start;
    for (long i = 0; i < n; ++i, p += stride)
        line[i] = convertSample<To>(*p);
}

template <class From, class To>
inline void putLine(const From* line, To* volume, long start, long stride, long n)
{
    if constexpr (std::is_same_v<From, To>) {
        if (stride == 1) {
            std::memcpy(volume + start, line, size_t(n) * sizeof(To));
            return;
        }
    }
    To* p = volume + start;
    for (long i = 0; i < n; ++i, p += stride)
        *p = convertSample<To>(line[i]);
}

// Allocation: uninitialised; null when memory is short.
double* allocLinD(long n);
float* allocLinF(long n);
short* allocLinS(long n);
double* allocVolD(long nx, long ny, long nz);
float* allocVolF(long nx, long ny, long nz);
short* allocVolS(long nx, long ny, long nz);
void freeLinD(double* line);
void freeLinF(float* line);
void freeLinS(short* line);
void freeVolD(double* volume);
void freeVolF(float* volume);
void freeVolS(short* volume);

#define CXZN_REG_READER(A, B, TA, TB, TR)                                                                           \
    inline TR getPxl##A##2##B(const TA* v, long x, long y, long z, long nx, long ny)                                \
    {                                                                                                               \
        return TR(convertSample<TB>(v[volumeIndex(x, y, z, nx, ny)]));                                              \
    }                                                                                                               \
    inline void getx##A##2##B(const TA* v, long x, long y, long z, long nx, long ny, TB* line, long n)              \
    {                                                                                                               \
        getLine(v, volumeIndex(x, y, z, nx, ny), 1, line, n);                                                       \
    }                                                                                                               \
    inline void gety##A##2##B(const TA* v, long x, long y, long z, long nx, long ny, TB* line, long n)              \
    {                                                                                                               \
        getLine(v, volumeIndex(x, y, z, nx, ny), nx, line, n);                                                      \
    }                                                                                                               \
    inline void getz##A##2##B(const TA* v, long x, long y, long z, long nx, long ny, TB* line, long n)              \
    {                                                                                                               \
        getLine(v, volumeIndex(x, y, z, nx, ny), nx * ny, line, n);                                                 \
    }

#define CXZN_REG_WRITER(A, B, TA, TB)                                                                               \
    inline void putPxl##A##2##B(TB* v, long x, long y, long z, long nx, long ny, TA value)                          \
    {                                                                                                               \
        v[volumeIndex(x, y, z, nx, ny)] = convertSample<TB>(value);                                                 \
    }                                                                                                               \
    inline void putx##A##2##B(TB* v, long x, long y, long z, long nx, long ny, const TA* line, long n)              \
    {                                                                                                               \
        putLine(line, v, volumeIndex(x, y, z, nx, ny), 1, n);                                                       \
    }                                                                                                               \
    inline void puty##A##2##B(TB* v, long x, long y, long z, long nx, long ny, const TA* line, long n)              \
    {                                                                                                               \
        putLine(line, v, volumeIndex(x, y, z, nx, ny), nx, n);                                                      \
    }                                                                                                               \
    inline void putz##A##2##B(TB* v, long x, long y, long z, long nx, long ny, const TA* line, long n)              \
    {                                                                                                               \
        putLine(line, v, volumeIndex(x, y, z, nx, ny), nx * ny, n);                                                 \
    }

CXZN_REG_READER(B, F, unsigned char, float, float)
CXZN_REG_READER(B, D, unsigned char, double, double)
CXZN_REG_READER(D, D, double, double, double)
CXZN_REG_READER(D, F, double, float, float)
CXZN_REG_READER(D, S, double, short, float)
CXZN_REG_READER(F, D, float, double, double)
CXZN_REG_READER(F, F, float, float, float)
CXZN_REG_READER(F, S, float, short, short)
CXZN_REG_READER(S, D, short, double, double)
CXZN_REG_READER(S, F, short, float, float)
CXZN_REG_READER(S, S, short, short, short)

CXZN_REG_WRITER(D, B, double, unsigned char)
CXZN_REG_WRITER(F, B, float, unsigned char)
CXZN_REG_WRITER(D, D, double, double)
CXZN_REG_WRITER(D, F, double, float)
CXZN_REG_WRITER(D, S, double, short)
CXZN_REG_WRITER(F, D, float, double)
CXZN_REG_WRITER(F, F, float, float)
CXZN_REG_WRITER(F, S, float, short)
CXZN_REG_WRITER(S, D, short, double)
CXZN_REG_WRITER(S, F, short, float)
CXZN_REG_WRITER(S, S, short, short)

#undef CXZN_REG_READER
#undef CXZN_REG_WRITER
