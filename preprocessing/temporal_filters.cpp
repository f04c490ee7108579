/*
 * Filters 16-bit time courses in place by a straight-line fit, by zeroing Fourier coefficients, or
 * by subtracting a least-squares fit on a basis. The two high-pass filters work in two stages: a
 * make function checks the settings and fills a plan or basis for one course length, leaving the
 * caller's untouched on failure, and an apply function then uses it on courses of exactly that
 * length. The scratch vectors carry nothing from one course to the next.
 */
#include "preprocessing/temporal_filters.h"

#include "foundation/numerics/fourier.h"
#include "foundation/numerics/least_squares.h"

#include <algorithm>
#include <cmath>

namespace {

inline float signedValue(std::int16_t v)
{
    return float(v);
}
// Reads the bits as signed, so 65535 counts as -1 and both sample types are filtered alike.
inline float signedValue(std::uint16_t v)
{
    return float(std::int16_t(v));
}

template <typename T> inline T storeClamped(float v)
{
    // Written as a negation so that NaN also ends here as 0 and never reaches the integer
    // conversion.
    if (!(v > 0.0f))
        return T(0);
    if (v > 32767.0f)
        return T(32767);
    return T(std::floor(v + 0.5f));
}

// Unweighted straight-line fit over t = 0 .. n - 1 with the operations of the
// numerics' fit (single precision).
void fitLine(const float* y, int n, float& a, float& b)
{
    float sx = 0.0f, sy = 0.0f;
    for (int i = 0; i < n; ++i) {
        sx += float(i);
        sy += y[i];
    }
    const float ss = float(n);
    const float sxoss = sx / ss;
    float st2 = 0.0f;
    b = 0.0f;
    // With times centred on their mean, the slope needs no mean of y. For n = 4 the centre is 1.5
    // and st2 is 5; for n = 1 it would be 0, hence the early return in detrend.
    for (int i = 0; i < n; ++i) {
        const float t = float(i) - sxoss;
        st2 += t * t;
        b += t * y[i];
    }
    b /= st2;
    a = (sy - sx * b) / ss;
}

template <typename T> void detrend(T* y, int n, std::vector<float>& work)
{
    if (n < 2)
        return;
    work.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        work[size_t(i)] = signedValue(y[i]);
    float a = 0.0f, b = 0.0f;
    fitLine(work.data(), n, a, b);
    // The trend's value at the middle sample is put back to keep the course's height. For 10, 12,
    // 14, 16 the fit is a = 10, b = 2, the level is 10 + 2 * 2 = 14, and each sample becomes 14.
    const float level = a + b * float(n / 2);
    for (int i = 0; i < n; ++i)
        y[i] = storeClamped<T>(work[size_t(i)] - (a + b * float(i)) + level);
}

template <typename T> void highPassFFT(T* y, const FftHighPass& plan, std::vector<float>& scratch)
{
    const int n = plan.n;
    const int N = plan.paddedLength;
    if (n < 2 || N < n)
        return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += signedValue(y[i]);
    const float mu = sum / float(n);
    std::vector<float> fitWork;
    detrend(y, n, fitWork);
    scratch.assign(size_t(N) + 1, mu); // 1-based for realft
    float* data = scratch.data();
    for (int i = 0; i < n; ++i)
        data[1 + plan.offset + i] = signedValue(y[i]);
    // realft packs the spectrum in place: counted from 0, slot 0 holds the zero frequency, slot 1
    // the highest one (N / 2), and slots 2k and 2k + 1 the two parts of frequency k. N must be a
    // power of two.
    nr::realft(data, unsigned(N), 1);
    for (int p = 2 * plan.upperPosition; p < N; ++p)
        data[1 + p] = 0.0f;
    // Both loops start at slot 2 or later, so the highest frequency is cleared here, whatever the
    // plan. Slot 0 stays and keeps the mean level.
    data[1 + 1] = 0.0f;
    for (int p = 2; p < 2 * plan.cutoffPosition && p < N; ++p)
        data[1 + p] = 0.0f;
    nr::realft(data, unsigned(N), -1);
    // A forward and an inverse realft together scale the data by N / 2.
    const float scale = float(N) * 0.5f;
    for (int i = 0; i < n; ++i)
        y[i] = storeClamped<T>(data[1 + plan.offset + i] / scale);
}

} // namespace

void detrendTimeCourse(std::int16_t* y, int n)
{
    std::vector<float> work;
    detrend(y, n, work);
}

void detrendTimeCourse(std::uint16_t* y, int n)
{
    std::vector<float> work;
    detrend(y, n, work);
}

void fftHighPassLength(int n, int& paddedLength, int& offset)
{
    // For n = 100 the logarithm is 6.64, giving N = 128 and offset 14; for n = 120 it is 6.91,
    // past 0.7, giving 256 and 68. An exact power of two is doubled even if rounding puts its
    // logarithm just below the whole number.
    const double p = std::log(double(std::max(n, 1))) / std::log(2.0);
    const double f = std::floor(p);
    paddedLength = p - f > 0.7 ? 1 << int(f + 2) : 1 << int(f + 1);
    offset = (paddedLength - n) / 2;
}

bool makeFftHighPass(int n, int cutoffCycles, int upperCycles, FftHighPass& plan, QString& why)
{
    if (n < 2 || n > (1 << 24)) {
        why = QStringLiteral("ERROR: High-pass filtering needs at least 2 time points.");
        return false;
    }
    if (!(double(cutoffCycles) < n / 2.0)) {
        why = QStringLiteral("ERROR: The high-pass cut-off (%1 cycles) must lie below half the number of time "
                             "points (%2).")
                  .arg(cutoffCycles)
                  .arg(n);
        return false;
    }
    FftHighPass hp;
    hp.n = n;
    fftHighPassLength(n, hp.paddedLength, hp.offset);
    // Converts cycles over n points to cycles over the padded length. For n = 100, N = 128 and a
    // cut-off of 3, 3.84 rounds to 4, so padded frequencies 1 to 3 are removed.
    const float r = float(hp.paddedLength) / float(n);
    hp.cutoffPosition = int(float(std::max(cutoffCycles, 0)) * r + 0.5f);
    // No upper limit given (0 or less): nothing is removed at the top.
    hp.upperPosition = int(r * float(upperCycles > 0 ? upperCycles : n) + 0.5f);
    plan = hp;
    return true;
}

void highPassTimeCourseFFT(std::int16_t* y, const FftHighPass& plan, std::vector<float>& scratch)
{
    highPassFFT(y, plan, scratch);
}

void highPassTimeCourseFFT(std::uint16_t* y, const FftHighPass& plan, std::vector<float>& scratch)
{
    highPassFFT(y, plan, scratch);
}

namespace {

// pinv = (X^T X)^-1 X^T from the design held in basis, by the least-squares
// solver. A basis function the ones before it determine (more cycles or
// functions than the time points carry) is refused.
bool finishBasis(BasisHighPass& b, QString& why)
{
    const int n = b.n, P = b.columns;
    LeastSquaresDesign ls;
    if (!factorLeastSquares(b.design.data(), n, P, P, 1, ls)) {
        why = QStringLiteral("ERROR: The design matrix of the high-pass filter could not be inverted");
        // The solver counts columns from 0, the message from 1; a negative column names none.
        why += ls.dependent.column >= 0 ? QStringLiteral(": over %1 time points its basis function %2 is a combination "
                                                         "of the ones before it.")
                                              .arg(n)
                                              .arg(ls.dependent.column + 1)
                                        : QStringLiteral(".");
        return false;
    }
    b.pinv.resize(ls.solve.size());
    std::transform(ls.solve.begin(), ls.solve.end(), b.pinv.begin(), [](double v) { return float(v); });
    return true;
}

} // namespace

bool makeFourierBasisHighPass(int n, int cycles, BasisHighPass& basis, QString& why)
{
    if (n < 2 || cycles < 1 || n > (1 << 24) || cycles > 10000) {
        why = QStringLiteral("ERROR: The Fourier basis set needs at least 2 time points and 1 cycle.");
        return false;
    }
    BasisHighPass b;
    b.n = n;
    // There cannot be more independent columns than time points: 5 cycles over 10 points make 12
    // columns, which finishBasis refuses.
    b.columns = 2 * cycles + 2;
    b.design.resize(size_t(n) * b.columns);
    for (int t = 0; t < n; ++t) {
        float* row = b.design.data() + size_t(t) * b.columns;
        for (int j = 1; j <= cycles; ++j) {
            const double arg = double(t) / double(n) * double(j) * 6.28318530718;
            row[2 * (j - 1)] = float(std::sin(arg));
            row[2 * (j - 1) + 1] = float(std::cos(arg));
        }
        row[2 * cycles] = float(2.0 * t / double(n - 1) - 1.0);
        row[2 * cycles + 1] = 1.0f;
    }
    if (!finishBasis(b, why))
        return false;
    basis = std::move(b);
    return true;
}

bool makeDctBasisHighPass(int n, int functions, BasisHighPass& basis, QString& why)
{
    if (n < 2 || functions < 1 || n > (1 << 24) || functions > 10000) {
        why = QStringLiteral("ERROR: The DCT basis set needs at least 2 time points and 1 basis function.");
        return false;
    }
    BasisHighPass b;
    b.n = n;
    b.columns = functions + 1;
    b.design.resize(size_t(n) * b.columns);
    for (int t = 0; t < n; ++t) {
        float* row = b.design.data() + size_t(t) * b.columns;
        // Function j spans j / 2 cycles, so this count is in half cycles, unlike the Fourier
        // set's.
        for (int j = 1; j <= functions; ++j)
            row[j - 1] = float(std::cos((2.0 * t + 1.0) * 3.14159265359 * double(j) / (2.0 * n)));
        // The constant must stay last, because highPassTimeCourseBasis takes its weight from the
        // last column.
        row[functions] = 1.0f;
    }
    if (!finishBasis(b, why))
        return false;
    basis = std::move(b);
    return true;
}

QByteArray designMatrixText(const BasisHighPass& basis)
{
    QByteArray text;
    for (int t = 0; t < basis.n; ++t) {
        for (int c = 0; c < basis.columns; ++c)
            text += QString::asprintf("%8.6f ", double(basis.design[size_t(t) * basis.columns + c])).toLatin1();
        text += '\n';
    }
    return text;
}

void highPassTimeCourseBasis(std::int16_t* y, const BasisHighPass& basis, std::vector<double>& scratch)
{
    const int n = basis.n, P = basis.columns;
    bool varies = false;
    for (int t = 1; t < n && !varies; ++t)
        varies = y[t] != y[0];
    if (!varies) {
        for (int t = 0; t < n; ++t)
            y[t] = 0;
        return;
    }
    scratch.assign(size_t(P), 0.0);
    for (int i = 0; i < P; ++i) {
        const float* p = basis.pinv.data() + size_t(i) * n;
        double s = 0.0;
        for (int t = 0; t < n; ++t)
            s += double(p[t]) * y[t];
        scratch[size_t(i)] = s;
    }
    for (int t = 0; t < n; ++t) {
        const float* row = basis.design.data() + size_t(t) * P;
        double fitted = 0.0;
        for (int c = 0; c < P; ++c)
            fitted += double(row[c]) * scratch[size_t(c)];
        // All weights are computed before the first sample is overwritten. The other basis
        // functions sum to 0 over the course, so the constant's weight is its mean, up to
        // rounding: with weight 500, sample 520 and fitted 512, 508 is stored.
        y[t] = storeClamped<std::int16_t>(float(double(y[t]) - fitted + scratch[size_t(P - 1)]));
    }
}
