#pragma once
// One-dimensional B-spline tools of the registration engine: the centred
// B-spline basis of degrees 0..7 with first and second derivatives, the
// whole-sample mirror fold of an index, FIR and recursive (IIR) line filters
// under three boundary conventions, and the separable transforms of a double
// volume from samples to B-spline coefficients (direct) and back (inverse).
// Arrays are 0-based; volume routines return 0 on success and 1 after a
// warning box. The volume routines run on the worker pool they are handed
// (null: the calling thread); the result is the same for every thread count.
//
//   const auto pool = makeRegistrationPool(threads);
//   directBsplineMirror(samples, coefficients, nx, ny, nz, 3, pool.get());  // cubic prefilter

#include <functional>
#include <memory>
#include <vector>
#include <algorithm>

class WorkerPool;

// Interpolation selector: 0 nearest, 1 linear, 2 cubic.
using iDegree = int;
// Line boundary: 0 finite (zero outside), 1 mirror (whole-sample symmetry), 2 periodic.
using bBrands = int;
enum : int { kFiniteBoundary = 0, kMirrorBoundary = 1, kPeriodicBoundary = 2 };

// beta^N(x - i), its first and second derivatives.
double BsplnWght0(long i, double x);
double BsplnWght1(long i, double x);
double BsplnWght2(long i, double x);
double BsplnWght3(long i, double x);
double BsplnWght4(long i, double x);
double BsplnWght5(long i, double x);
double BsplnWght6(long i, double x);
double BsplnWght7(long i, double x);
double BsplnDWght0(long i, double x);
double BsplnDWght1(long i, double x);
double BsplnDWght2(long i, double x);
double BsplnDWght3(long i, double x);
double BsplnDWght4(long i, double x);
double BsplnDWght5(long i, double x);
double BsplnDWght6(long i, double x);
double BsplnDWght7(long i, double x);
double BsplnDDWght0(long i, double x);
double BsplnDDWght1(long i, double x);
double BsplnDDWght2(long i, double x);
double BsplnDDWght3(long i, double x);
double BsplnDDWght4(long i, double x);
double BsplnDDWght5(long i, double x);
double BsplnDDWght6(long i, double x);
double BsplnDDWght7(long i, double x);
// The member of that degree; 0 for a degree outside 0..7.
double BsplnWght(int degree, long i, double x);
double BsplnDWght(int degree, long i, double x);
double BsplnDDWght(int degree, long i, double x);

// Index k folded into 0..n-1 by whole-sample mirror symmetry (period 2n - 2).
long fold(long k, long n);

// out[i] = sum_k h[k] * x~[i + (m-1)/2 - origin - k]; in and out must differ.
void firConvolveFinite(const double* in, double* out, long n, long origin, const double* kernel, long m);
void firConvolvePeriodic(const double* in, double* out, long n, long origin, const double* kernel, long m);
void firConvolveMirror(const double* in, double* out, long n, long origin, const double* kernel, long m);
void firConvolveMirrorF(const double* in, float* out, long n, long origin, const double* kernel, long m);

// Gain times the causal and anticausal passes of every pole; in and out may be
// the same line. A mirror or periodic line of one sample is constant and comes
// back unchanged.
void iirConvolveFinite(const double* in, double* out, long n, double gain, const double* poles, long nPoles);
void iirConvolvePeriodic(const double* in, double* out, long n, double gain, const double* poles, long nPoles);
void iirConvolveMirror(const double* in, double* out, long n, double gain, const double* poles, long nPoles);

// The same filter on `count` lines held interleaved in place: sample k of line j
// at lanes[k * count + j]. Each line comes out as if it were filtered alone.
void iirConvolveLanes(double* lanes, long n, long count, double gain, const double* poles, long nPoles,
                      bBrands boundary);

// Samples to B-spline coefficients of the degree; in and out may be the same volume.
int directBspline(const double* in, double* out, long nx, long ny, long nz, int degree, bBrands boundary,
                  WorkerPool* pool = nullptr);
int directBsplineMirror(const double* in, double* out, long nx, long ny, long nz, int degree,
                        WorkerPool* pool = nullptr);
int directBsplineFinite(const double* in, double* out, long nx, long ny, long nz, int degree,
                        WorkerPool* pool = nullptr);
int directBsplinePeriodic(const double* in, double* out, long nx, long ny, long nz, int degree,
                          WorkerPool* pool = nullptr);
// Coefficients back to samples; in and out must be different volumes.
int inverseBspline(const double* in, double* out, long nx, long ny, long nz, int degree, bBrands boundary,
                   WorkerPool* pool = nullptr);
int inverseBsplineMirror(const double* in, double* out, long nx, long ny, long nz, int degree,
                         WorkerPool* pool = nullptr);
int inverseBsplineFinite(const double* in, double* out, long nx, long ny, long nz, int degree,
                         WorkerPool* pool = nullptr);
int inverseBsplinePeriodic(const double* in, double* out, long nx, long ny, long nz, int degree,
                           WorkerPool* pool = nullptr);

// Runs fn(first, end) over [0, count) on the pool (on the calling thread when
// the pool is null); false when a piece ran out of memory. Pieces must not
// depend on each other, so the result does not depend on the thread count.
bool registrationParallelFor(WorkerPool* pool, long count, const std::function<void(long first, long end)>& fn);
// A pool of `threads` for a run of many passes, made once by the caller that
// knows the count; null for one thread or when no threads can be had.
std::unique_ptr<WorkerPool> makeRegistrationPool(int threads);

// Lines filtered in blocks of kRegistrationLanes: lines firstLine ..
// firstLine + lineCount - 1 of n samples, line l starting at base(l) with the
// stride, are read from src into interleaved doubles, filtered by
// filter(lanes, n, count) and written to dst through store (src may be dst).
// Blocks are fixed by the line numbers, so the thread count never changes a
// result. False when a block buffer cannot be had.
constexpr long kRegistrationLanes = 8;
template <class In, class Out, class Base, class Filter, class Store>
bool filterLinesInBlocks(WorkerPool* pool, const In* src, Out* dst, long n, long stride, long firstLine,
                         long lineCount, Base base, Filter filter, Store store)
{
    const long blocks = (lineCount + kRegistrationLanes - 1) / kRegistrationLanes;
    return registrationParallelFor(pool, blocks, [&](long firstBlock, long endBlock) {
        std::vector<double> lanes(static_cast<size_t>(n) * size_t(kRegistrationLanes));
        long starts[kRegistrationLanes];
        for (long b = firstBlock; b < endBlock; ++b) {
            const long first = firstLine + b * kRegistrationLanes;
            const long count = std::min(kRegistrationLanes, firstLine + lineCount - first);
            for (long j = 0; j < count; ++j)
                starts[j] = base(first + j);
            for (long k = 0; k < n; ++k)
                for (long j = 0; j < count; ++j)
                    lanes[size_t(k * count + j)] = double(src[starts[j] + k * stride]);
            filter(lanes.data(), n, count);
            for (long k = 0; k < n; ++k)
                for (long j = 0; j < count; ++j)
                    dst[starts[j] + k * stride] = store(lanes[size_t(k * count + j)]);
        }
    });
}
