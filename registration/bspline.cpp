/*
 * Evaluates centred B-splines and converts volumes between samples and spline coefficients. The
 * direct transform runs recursive filters, using the poles and gain of the degree, over blocks of
 * interleaved lines; the inverse convolves each line with the spline's values at the integers.
 * Both go along x from in to out and then along y and z within out, so the order of the passes
 * matters. Work is split through registrationParallelFor, whose false result on lack of memory
 * becomes return code 1. Pieces share no buffers, which keeps the results independent of the
 * thread count.
 */
#include "registration/bspline.h"

#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// Weight below which the tail of a pole's geometric series is dropped; horizon turns it into a
// number of terms.
constexpr double kEpsilon = 1.192092896e-07;
constexpr long kLanes = kRegistrationLanes;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Centred B-spline of degree n at t; symmetric by construction from |t| (n >= 1).
double beta(int n, double t)
{
    const double a = std::fabs(t);
    switch (n) {
    case 0:
        return (t >= -0.5 && t < 0.5) ? 1.0 : 0.0;
    case 1:
        return a <= 1.0 ? 1.0 - a : 0.0;
    case 2:
        if (a < 0.5)
            return 0.75 - a * a;
        if (a < 1.5)
            return 0.5 * (1.5 - a) * (1.5 - a);
        return 0.0;
    case 3:
        if (a < 1.0)
            return 2.0 / 3.0 - a * a + 0.5 * a * a * a;
        if (a < 2.0) {
            const double b = 2.0 - a;
            return b * b * b / 6.0;
        }
        return 0.0;
    default: {
        // The support is |t| < h, so beyond the early return both factors are positive. For n = 4
        // and t = 0, h is 2.5 and the result is 2 * 2.5 * beta(3, 0.5) / 4 = 0.59896, which is the
        // middle tap 230/384 of the degree 4 kernel.
        const double h = 0.5 * double(n + 1);
        if (a >= h)
            return 0.0;
        // The positive recursion of B-splines: every term is non-negative.
        return ((h + a) * beta(n - 1, a + 0.5) + (h - a) * beta(n - 1, a - 0.5)) / double(n);
    }
    }
}

double dBeta(int n, double t)
{
    if (n == 0)
        return t == -0.5 ? kInf : (t == 0.5 ? -kInf : 0.0);
    // At the corners the result is the mean of the slopes on both sides: at t = 1 these are -1 and
    // 0, giving -0.5, and at t = 0 they cancel.
    if (n == 1) {
        if (t == 0.0)
            return 0.0;
        if (t > 0.0 && t < 1.0)
            return -1.0;
        if (t < 0.0 && t > -1.0)
            return 1.0;
        if (t == 1.0)
            return -0.5;
        if (t == -1.0)
            return 0.5;
        return 0.0;
    }
    // The derivative is a difference of two splines one degree lower. It is taken at |t| and the
    // sign is restored afterwards, which makes it exactly odd. For n = 3 and t = 1 it is beta(2,
    // 1.5) - beta(2, 0.5) = 0 - 0.5 = -0.5.
    const double a = std::fabs(t);
    const double d = beta(n - 1, a + 0.5) - beta(n - 1, a - 0.5);
    return t < 0.0 ? -d : d;
}

double ddBeta(int n, double t)
{
    const double a = std::fabs(t);
    switch (n) {
    case 0:
        return a == 0.5 ? kInf : 0.0;
    case 1:
        return t == 0.0 ? -kInf : (a == 1.0 ? kInf : 0.0);
    // The second derivative of degree 2 is piecewise constant, so its jumps also take the mean of
    // both sides: (-2 + 1) / 2 = -0.5 at 0.5 and (1 + 0) / 2 = 0.5 at 1.5.
    case 2:
        if (a < 0.5)
            return -2.0;
        if (a == 0.5)
            return -0.5;
        if (a < 1.5)
            return 1.0;
        if (a == 1.5)
            return 0.5;
        return 0.0;
    default:
        // Second difference of the spline two degrees lower; for n = 3 at t = 0 it is 0 - 2 * 1 +
        // 0 = -2.
        return beta(n - 2, a + 1.0) - 2.0 * beta(n - 2, a) + beta(n - 2, a - 1.0);
    }
}

long wrap(long k, long n)
{
    // The remainder takes the sign of k in C++, so a negative one is moved up by n: wrap(-1, 5)
    // gives 4. n must be positive.
    const long r = k % n;
    return r < 0 ? r + n : r;
}

template <class Out, class Index>
void firLine(const double* in, Out* out, long n, long origin, const double* h, long m, Index extended)
{
    // Tap h[k] meets sample i + c - k. With three taps and origin 0, c is 1 and output i reads
    // samples i - 1 to i + 1.
    const long c = (m - 1) / 2 - origin;
    for (long i = 0; i < n; ++i) {
        const long first = i + c - (m - 1); // position of the tap h[m - 1]
        double s = 0.0;
        // Where the whole kernel lies inside the line the samples are read directly; extended
        // supplies the rest by the boundary rule. Both branches add the taps in the same order, so
        // they round alike.
        if (first >= 0 && i + c < n) {
            const double* p = in + first;
            for (long k = m - 1; k >= 0; --k, ++p)
                s += h[k] * *p;
        } else {
            for (long k = m - 1; k >= 0; --k)
                s += h[k] * extended(i + c - k);
        }
        out[i] = Out(s);
    }
}

long horizon(double z)
{
    // Smallest whole k for which |z|^k is at most kEpsilon. For z = -0.26795 the quotient is about
    // 12.1, giving 13 terms. The pole's magnitude must be below 1, or the series would not decay.
    return long(std::ceil(std::log10(kEpsilon) / std::log10(std::fabs(z))));
}

// `lanes` lines interleaved in place (sample k of line j at k * lanes + j);
// every lane gets exactly the operations of a line filtered alone, so the
// grouping never changes a result.
template <long Fixed>
void iirLanesOf(double* x, long n, long count, double gain, const double* poles, long nPoles, bBrands boundary)
{
    const long lanes = Fixed ? Fixed : count; // a known count lets the compiler keep the lanes in registers
    if (n == 1 && boundary != kFiniteBoundary)
        return; // a mirror or periodic line of one sample is constant
    for (long i = 0; i < n * lanes; ++i)
        x[i] *= gain;
    // A finite line of one sample has no neighbours to recurse over, so it gets the gain and
    // nothing more.
    if (n == 1)
        return;
    // These arrays hold kLanes entries, so callers must never pass more lanes than that.
    double last[kLanes], anti[kLanes], first[kLanes];
    for (long p = 0; p < nPoles; ++p) {
        const double z = poles[p];
        const long k0 = horizon(z);
        for (long j = 0; j < lanes; ++j) {
            // The mirror start of the backward pass needs the last sample as it was before the
            // forward pass overwrites it.
            last[j] = x[(n - 1) * lanes + j];
            first[j] = x[j];
            if (boundary == kPeriodicBoundary) {
                // The sums are evaluated from the farthest term inwards, so each step multiplies
                // by z once and no powers are stored. Indices are wrapped because k0 may exceed
                // the line length.
                double s = x[wrap(k0, n) * lanes + j];
                for (long k = k0 - 1; k >= 0; --k)
                    s = x[wrap(k, n) * lanes + j] + z * s;
                anti[j] = s; // what the anticausal start needs of the line before this pole
                s = x[wrap(-(k0 + 1), n) * lanes + j];
                for (long k = k0; k >= 0; --k)
                    s = x[wrap(-k, n) * lanes + j] + z * s;
                first[j] = s;
            } else if (boundary == kMirrorBoundary) {
                // Start value of the forward pass: the sum of z^k times the mirrored samples for k
                // = 0 to k0, as if the line went on before sample 0. The finite case keeps the
                // first sample itself.
                double s = x[fold(k0, n) * lanes + j];
                for (long k = k0 - 1; k >= 0; --k)
                    s = x[fold(k, n) * lanes + j] + z * s;
                first[j] = s;
            }
        }
        for (long j = 0; j < lanes; ++j)
            x[j] = first[j];
        // Each row depends on the finished row before it, so k must ascend; the lanes within a row
        // are independent.
        for (long k = 1; k < n; ++k) {
            double* row = x + k * lanes;
            const double* prev = row - lanes;
            for (long j = 0; j < lanes; ++j)
                row[j] += z * prev[j];
        }
        double* end = x + (n - 1) * lanes;
        for (long j = 0; j < lanes; ++j) {
            // Closed-form start of the backward pass. A mirrored line of ones with the cubic pole
            // is 1.6077 after the gain and 1.26795 after the forward pass, so the end becomes
            // (2.5359 - 1.6077) / 0.9282 = 1, and the backward pass keeps 1 throughout.
            if (boundary == kMirrorBoundary)
                end[j] = (2.0 * end[j] - last[j]) / (1.0 - z * z);
            else if (boundary == kPeriodicBoundary)
                end[j] = (end[j] + z * anti[j]) / (1.0 - z * z);
        }
        // Runs downwards because each row needs the finished row after it.
        for (long k = n - 2; k >= 0; --k) {
            double* row = x + k * lanes;
            const double* next = row + lanes;
            for (long j = 0; j < lanes; ++j)
                row[j] += z * next[j];
        }
    }
}

void iirLanes(double* x, long n, long lanes, double gain, const double* poles, long nPoles, bBrands boundary)
{
    if (lanes == kLanes)
        iirLanesOf<kLanes>(x, n, lanes, gain, poles, nPoles, boundary);
    else
        iirLanesOf<0>(x, n, lanes, gain, poles, nPoles, boundary);
}

void iirLine(const double* in, double* out, long n, double gain, const double* poles, long nPoles, bBrands boundary)
{
    // The recursion works in place, so the input is copied first unless both are the same line.
    if (in != out)
        std::copy(in, in + n, out);
    iirLanes(out, n, 1, gain, poles, nPoles, boundary);
}

struct Prefilter {
    double poles[3];
    long count;
    double gain;
};

// Indexed by degree - 2, for degrees 2 to 7. Only the first count poles are used. The gain is the
// product of (1 - z)^2 over the poles, for instance 1.26795^2 = 1.6077 for the cubic, so a
// constant mirror or periodic line keeps its value.
const Prefilter kPrefilters[6] = {
    {{-0.1715728752538097}, 1, 1.3725830020304777},
    {{-0.2679491924311228}, 1, 1.607695154586736},
    {{-0.3613412259002118, -0.013725429297341663}, 2, 1.9044723641499954},
    {{-0.43057534709997825, -0.04309628820326328}, 2, 2.22674391022095},
    {{-0.48829458930304476, -0.08167927107623751, -0.0014141518083258177}, 3, 2.598975999348578},
    {{-0.5352804307964382, -0.12255461519232669, -0.009148694809608277}, 3, 3.0248282036441845},
};

struct Kernel {
    double taps[7];
    long count;
};

// Values of the spline at the integers, also indexed by degree - 2. Each row is symmetric and sums
// to 1, so constants are preserved away from a finite boundary.
const Kernel kSampledSplines[6] = {
    {{1.0 / 8, 6.0 / 8, 1.0 / 8}, 3},
    {{1.0 / 6, 4.0 / 6, 1.0 / 6}, 3},
    {{1.0 / 384, 76.0 / 384, 230.0 / 384, 76.0 / 384, 1.0 / 384}, 5},
    {{1.0 / 120, 26.0 / 120, 66.0 / 120, 26.0 / 120, 1.0 / 120}, 5},
    {{1.0 / 46080, 722.0 / 46080, 10543.0 / 46080, 23548.0 / 46080, 10543.0 / 46080, 722.0 / 46080, 1.0 / 46080}, 7},
    {{1.0 / 5040, 120.0 / 5040, 1191.0 / 5040, 2416.0 / 5040, 1191.0 / 5040, 120.0 / 5040, 1.0 / 5040}, 7},
};

using LineFilter = std::function<void(const double* in, double* out, long n)>;

// The filter along x (line to line), then through scratch lines along y and z.
int separable(const double* in, double* out, long nx, long ny, long nz, const LineFilter& filter,
              const char* yMessage, const char* zMessage, WorkerPool* pool)
{
    // This first pass moves the data from in to out and runs even when nx is 1; the later passes
    // skip a dimension of one sample.
    if (!registrationParallelFor(pool, ny * nz, [&](long first, long end) {
            for (long l = first; l < end; ++l)
                filter(in + l * nx, out + l * nx, nx);
        }))
        return 1;
    auto pass = [&](long n, long stride, long lines, long inner, long outerStride) {
        return registrationParallelFor(pool, lines, [&](long first, long end) {
            // The scratch lines belong to one piece of work, so threads never share them. Two are
            // needed because the convolution cannot write over the line it reads.
            std::vector<double> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
            double* dst = b.data();
            for (long l = first; l < end; ++l) {
                double* p = out + (l / inner) * outerStride + (l % inner);
                for (long k = 0; k < n; ++k)
                    a[size_t(k)] = p[k * stride];
                filter(a.data(), dst, n);
                for (long k = 0; k < n; ++k)
                    p[k * stride] = dst[k];
            }
        });
    };
    if (ny >= 2 && !pass(ny, nx, nz * nx, nx, nx * ny)) {
        showWarningMessageBox(QString::fromLatin1(yMessage));
        return 1;
    }
    if (nz >= 2 && !pass(nz, nx * ny, ny * nx, nx, nx)) {
        showWarningMessageBox(QString::fromLatin1(zMessage));
        return 1;
    }
    return 0;
}

// Degrees 0 and 1 copy (0); an unknown degree or boundary is refused (1);
// -1 for a transform still to do.
int copyOrRefuse(const double* in, double* out, long nx, long ny, long nz, int degree, bBrands boundary)
{
    // Splines of degree 0 and 1 are 1 at their centre and 0 at the other integers, so samples and
    // coefficients coincide. The boundary is not checked on this path.
    if (degree == 0 || degree == 1) {
        if (in != out)
            std::copy(in, in + nx * ny * nz, out);
        return 0;
    }
    if (degree < 0 || degree > 7) {
        showWarningMessageBox(QStringLiteral("ERROR - Unknown degree"));
        return 1;
    }
    if (boundary < 0 || boundary > 2) {
        showWarningMessageBox(QStringLiteral("ERROR - Unknown boundary"));
        return 1;
    }
    return -1;
}

// Passes the result through unchanged; a refused degree therefore shows its own warning first and
// this message second.
int wrapped(int result, const char* message)
{
    if (result != 0)
        showWarningMessageBox(QString::fromLatin1(message));
    return result;
}

} // namespace

std::unique_ptr<WorkerPool> makeRegistrationPool(int threads)
{
    if (threads <= 1)
        return nullptr;
    try {
        return std::make_unique<WorkerPool>(threads);
    } catch (const std::exception&) {
        return nullptr; // no threads to be had: the calling thread does the work
    }
}

bool registrationParallelFor(WorkerPool* pool, long count, const std::function<void(long first, long end)>& fn)
{
    if (count <= 0)
        return true;
    try {
        // The pool counts in int, so count must fit one. A single item is not worth handing over
        // and runs on the calling thread.
        if (!pool || pool->threads() <= 1 || count == 1)
            fn(0, count);
        else
            pool->run(int(count), [&](int first, int end) { fn(first, end); });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Generates the three functions of one degree; x - i shifts the centred spline to knot i.
#define CXZN_BASIS(N)                                                                                               \
    double BsplnWght##N(long i, double x) { return beta(N, x - double(i)); }                                        \
    double BsplnDWght##N(long i, double x) { return dBeta(N, x - double(i)); }                                      \
    double BsplnDDWght##N(long i, double x) { return ddBeta(N, x - double(i)); }
CXZN_BASIS(0)
CXZN_BASIS(1)
CXZN_BASIS(2)
CXZN_BASIS(3)
CXZN_BASIS(4)
CXZN_BASIS(5)
CXZN_BASIS(6)
CXZN_BASIS(7)
#undef CXZN_BASIS

double BsplnWght(int degree, long i, double x)
{
    return degree >= 0 && degree <= 7 ? beta(degree, x - double(i)) : 0.0;
}

double BsplnDWght(int degree, long i, double x)
{
    return degree >= 0 && degree <= 7 ? dBeta(degree, x - double(i)) : 0.0;
}

// Degrees 0 and 1 return plus or minus infinity at their jumps or corners, so callers must expect
// that at such positions.
double BsplnDDWght(int degree, long i, double x)
{
    return degree >= 0 && degree <= 7 ? ddBeta(degree, x - double(i)) : 0.0;
}

long fold(long k, long n)
{
    const long a = k < 0 ? -k : k;
    if (a < n)
        return a;
    // The period 2n - 2 would be 0 for a single sample, and the remainder below would divide by
    // zero.
    if (n == 1)
        return 0;
    // The end samples are not repeated: with n = 5 the period is 8, so index 5 folds to 3 and
    // index -1 to 1.
    const long r = a % (2 * n - 2);
    return r < n ? r : 2 * n - 2 - r;
}

void firConvolveFinite(const double* in, double* out, long n, long origin, const double* kernel, long m)
{
    firLine(in, out, n, origin, kernel, m, [&](long j) { return j >= 0 && j < n ? in[j] : 0.0; });
}

void firConvolvePeriodic(const double* in, double* out, long n, long origin, const double* kernel, long m)
{
    firLine(in, out, n, origin, kernel, m, [&](long j) { return in[wrap(j, n)]; });
}

void firConvolveMirror(const double* in, double* out, long n, long origin, const double* kernel, long m)
{
    firLine(in, out, n, origin, kernel, m, [&](long j) { return in[fold(j, n)]; });
}

void firConvolveMirrorF(const double* in, float* out, long n, long origin, const double* kernel, long m)
{
    firLine(in, out, n, origin, kernel, m, [&](long j) { return in[fold(j, n)]; });
}

void iirConvolveLanes(double* lanes, long n, long count, double gain, const double* poles, long nPoles,
                      bBrands boundary)
{
    for (long first = 0; first < count; first += kLanes) {
        // Lanes beyond kLanes are filtered in groups through a scratch block.
        if (count <= kLanes) {
            iirLanes(lanes, n, count, gain, poles, nPoles, boundary);
            return;
        }
        std::vector<double> block(size_t(n) * size_t(kLanes));
        // The last group may be smaller: 20 lines go as 8, 8 and 4. The block is packed with
        // stride m, not kLanes, to match the lane count given to iirLanes.
        const long m = std::min(kLanes, count - first);
        for (long k = 0; k < n; ++k)
            for (long j = 0; j < m; ++j)
                block[size_t(k * m + j)] = lanes[k * count + first + j];
        iirLanes(block.data(), n, m, gain, poles, nPoles, boundary);
        for (long k = 0; k < n; ++k)
            for (long j = 0; j < m; ++j)
                lanes[k * count + first + j] = block[size_t(k * m + j)];
    }
}

void iirConvolveFinite(const double* in, double* out, long n, double gain, const double* poles, long nPoles)
{
    iirLine(in, out, n, gain, poles, nPoles, kFiniteBoundary);
}

void iirConvolvePeriodic(const double* in, double* out, long n, double gain, const double* poles, long nPoles)
{
    iirLine(in, out, n, gain, poles, nPoles, kPeriodicBoundary);
}

void iirConvolveMirror(const double* in, double* out, long n, double gain, const double* poles, long nPoles)
{
    iirLine(in, out, n, gain, poles, nPoles, kMirrorBoundary);
}

int directBspline(const double* in, double* out, long nx, long ny, long nz, int degree, bBrands boundary,
                  WorkerPool* pool)
{
    if (const int done = copyOrRefuse(in, out, nx, ny, nz, degree, boundary); done >= 0)
        return done;
    const Prefilter& f = kPrefilters[degree - 2];
    auto filter = [&](double* lanes, long n, long count) {
        iirConvolveLanes(lanes, n, count, f.gain, f.poles, f.count, boundary);
    };
    auto store = [](double v) { return v; };
    const long lx = nx, ly = ny, lz = nz;
    // Reads in and writes out; the y and z passes then work within out, so a failure there leaves
    // it partly transformed.
    if (!filterLinesInBlocks(pool, in, out, nx, 1, 0, ny * nz, [lx](long l) { return l * lx; }, filter, store))
        return 1;
    if (ny >= 2 && !filterLinesInBlocks(pool, out, out, ny, nx, 0, nz * nx,
                                        [lx, ly](long l) { return (l / lx) * lx * ly + l % lx; }, filter, store)) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to allocate y data"));
        return 1;
    }
    if (nz >= 2 && !filterLinesInBlocks(pool, out, out, nz, nx * ny, 0, ny * nx, [](long l) { return l; },
                                        filter, store)) {
        showWarningMessageBox(QStringLiteral("ERROR - Unable to allocate z data"));
        return 1;
    }
    (void)lz;
    return 0;
}

int directBsplineMirror(const double* in, double* out, long nx, long ny, long nz, int degree,
                        WorkerPool* pool)
{
    return wrapped(directBspline(in, out, nx, ny, nz, degree, kMirrorBoundary, pool),
                   "ERROR - Unable to perform direct B-spline transform (mirror boundary)");
}

int directBsplineFinite(const double* in, double* out, long nx, long ny, long nz, int degree,
                        WorkerPool* pool)
{
    return wrapped(directBspline(in, out, nx, ny, nz, degree, kFiniteBoundary, pool),
                   "ERROR - Unable to perform direct B-spline transform (finite boundary)");
}

int directBsplinePeriodic(const double* in, double* out, long nx, long ny, long nz, int degree,
                          WorkerPool* pool)
{
    return wrapped(directBspline(in, out, nx, ny, nz, degree, kPeriodicBoundary, pool),
                   "ERROR - Unable to perform direct B-spline transform (periodic boundary)");
}

int inverseBspline(const double* in, double* out, long nx, long ny, long nz, int degree, bBrands boundary,
                   WorkerPool* pool)
{
    if (const int done = copyOrRefuse(in, out, nx, ny, nz, degree, boundary); done >= 0)
        return done;
    // copyOrRefuse has already settled degrees outside 2 to 7, so this index stays within the
    // table.
    const Kernel& k = kSampledSplines[degree - 2];
    auto filter = [&](const double* a, double* b, long n) {
        if (boundary == kFiniteBoundary)
            firConvolveFinite(a, b, n, 0, k.taps, k.count);
        else if (boundary == kMirrorBoundary)
            firConvolveMirror(a, b, n, 0, k.taps, k.count);
        else
            firConvolvePeriodic(a, b, n, 0, k.taps, k.count);
    };
    return separable(in, out, nx, ny, nz, filter, "ERROR - Unable to allocate y inData",
                     "ERROR - Unable to allocate z inData", pool);
}

int inverseBsplineMirror(const double* in, double* out, long nx, long ny, long nz, int degree,
                         WorkerPool* pool)
{
    return wrapped(inverseBspline(in, out, nx, ny, nz, degree, kMirrorBoundary, pool),
                   "ERROR - Unable to perform inverse B-spline transform (mirror boundary)");
}

int inverseBsplineFinite(const double* in, double* out, long nx, long ny, long nz, int degree,
                         WorkerPool* pool)
{
    return wrapped(inverseBspline(in, out, nx, ny, nz, degree, kFiniteBoundary, pool),
                   "ERROR - Unable to perform inverse B-spline transform (finite boundary)");
}

int inverseBsplinePeriodic(const double* in, double* out, long nx, long ny, long nz, int degree,
                           WorkerPool* pool)
{
    return wrapped(inverseBspline(in, out, nx, ny, nz, degree, kPeriodicBoundary, pool),
                   "ERROR - Unable to perform inverse B-spline transform (periodic boundary)");
}
