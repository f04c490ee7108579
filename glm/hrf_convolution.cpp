/*
 * Builds a haemodynamic response kernel and convolves predictor time courses with it. hrfKernel
 * scales the kernel so that its sum has magnitude 1; convolveVolumes applies one sampled per
 * volume, convolveMilliseconds one sampled per millisecond and keeps a value per volume. The
 * kernel's step must therefore match that of the values it is applied to.
 */
#include "glm/hrf_convolution.h"

#include "foundation/numerics/hrf.h"

#include <algorithm>
#include <cmath>

bool hrfKernel(HRFModel model, float stepMs, bool milliseconds, const std::array<float, 7>& twoGamma,
               float hemoDelta, float hemoTau, std::vector<float>& kernel, QString& why)
{
    // Written as a negation so that NaN is refused along with 0 and negative steps.
    if (!(stepMs > 0.0f)) {
        why = QStringLiteral("ERROR: The repetition time (TR) is 0 - the predictor can not be convolved with a "
                             "haemodynamic response.");
        return false;
    }
    const float s = stepMs;
    std::vector<float> k;
    if (model == HRFModel::TwoGamma) {
        const float window = twoGamma[6];
        const float dt = s / 1000.0f;
        const float length = window / dt;
        // Bounds the length before it is cast to int and used as a size. A window of 30 with a
        // 2000 ms step gives dt 2, length 15 and 16 samples.
        if (!(length >= 0.0f) || length > 1.0e7f) {
            why = QStringLiteral("ERROR: The response length does not give a usable kernel.");
            return false;
        }
        const int L = int(length) + 1;
        std::vector<double> h(size_t(L), 0.0);
        if (nr::twogammaHRF(dt, twoGamma.data(), milliseconds ? 1 : 16, h.data()) == 0) {
            why = QStringLiteral("ERROR: The two-gamma response could not be computed.");
            return false;
        }
        k.assign(h.begin(), h.end());
    } else {
        const float base = milliseconds ? 5000.0f : 6.0f;
        // Delay and time constant are turned from seconds into kernel steps: 2.5 s at a step of
        // 2000 ms becomes 1.25.
        const float delta = hemoDelta * 1000.0f / s;
        const float tau = hemoTau * 1000.0f / s;
        if (!(tau > 0.0f)) {
            why = QStringLiteral("ERROR: The Boynton time constant must be above 0.");
            return false;
        }
        // A base of 6 gives H = 11 and 23 samples; a base of 5000 gives H = 9000 and 18001.
        const int H = int(base * 1.8f + 0.5f);
        k.assign(size_t(2 * H + 1), 0.0f);
        for (int i = 0; i < 2 * H + 1; ++i) {
            const float x = float(i) - delta;
            // Samples before the delay keep their 0, since the squared term would otherwise make
            // them positive. From there the curve peaks two time constants after the delay.
            if (float(i) >= delta)
                k[size_t(i)] = (x / tau) * (x / tau) * std::exp(-x / tau);
        }
    }
    float sum = 0.0f;
    for (float v : k)
        sum += v;
    // Dividing by the magnitude keeps the sign of a kernel whose sum is negative.
    sum = std::fabs(sum);
    if (!(sum > 0.0f) || !std::isfinite(sum)) {
        why = QStringLiteral("ERROR: The haemodynamic response sums to 0 - the predictor can not be convolved.");
        return false;
    }
    for (float& v : k)
        v /= sum;
    // Reached on success only, so a failed call leaves the caller's kernel as it was.
    kernel.swap(k);
    return true;
}

std::vector<float> convolveVolumes(const std::vector<float>& values, const std::vector<float>& kernel)
{
    const size_t n = values.size();
    std::vector<float> out(n, 0.0f);
    for (size_t t = 0; t < n; ++t) {
        const float v = values[t];
        if (v == 0.0f)
            continue;
        // The tail beyond the last volume is cut off. Values 0, 1, 1, 0 with kernel 0.25, 0.5,
        // 0.25 give 0, 0.25, 0.75, 0.75.
        const size_t end = std::min(n, t + kernel.size());
        for (size_t k = t; k < end; ++k)
            out[k] += v * kernel[k - t];
    }
    return out;
}

std::vector<float> convolveMilliseconds(const std::vector<float>& boxcar, int trMs, int nrOfVolumes,
                                        const std::vector<float>& kernel)
{
    std::vector<float> out(size_t(std::max(nrOfVolumes, 0)), 0.0f);
    // Widened before multiplying, as the run's length in milliseconds may exceed an int.
    const long long n = std::min<long long>(boxcar.size(), (long long)trMs * nrOfVolumes);
    const long long reach = (long long)kernel.size() - 1;
    if (trMs <= 0 || n <= 0 || reach < 3)
        return out;
    // Kernel indices 1 .. reach - 2 are used: prefix sums C[j] = kernel[0] + .. + kernel[j - 1].
    std::vector<double> C(kernel.size() + 1, 0.0);
    for (size_t j = 0; j < kernel.size(); ++j)
        C[j + 1] = C[j] + kernel[j];
    // The boxcar as runs of equal values, so each volume costs one step per run.
    struct Run {
        long long begin, end;
        float value;
    };
    std::vector<Run> runs;
    for (long long m = 0; m < n;) {
        long long e = m + 1;
        while (e < n && boxcar[size_t(e)] == boxcar[size_t(m)])
            ++e;
        if (boxcar[size_t(m)] != 0.0f)
            runs.push_back({m, e, boxcar[size_t(m)]});
        m = e;
    }
    size_t first = 0;
    // Volume 0 keeps its 0 because no sample precedes it.
    for (int v = 1; v < nrOfVolumes; ++v) {
        const long long o = (long long)v * trMs;
        if (o >= n)
            break;
        // Samples m with o - (reach - 2) <= m <= o - 1.
        const long long low = std::max(0LL, o - (reach - 2));
        // low never falls as v grows, so a run that ends at or before it is finished for all later
        // volumes too.
        while (first < runs.size() && runs[first].end <= low)
            ++first;
        double sum = 0.0;
        for (size_t r = first; r < runs.size() && runs[r].begin < o; ++r) {
            const long long lo = std::max(runs[r].begin, low);
            const long long hi = std::min(runs[r].end, o);   // exclusive
            // Sample m meets kernel[o - m], so a run's share is a difference of two prefix sums.
            // With trMs 2000, v = 3, an 18001-sample kernel and a run from 4000 to 14000, o is
            // 6000 and C[2001] - C[1] adds up kernel[1] to kernel[2000].
            if (lo < hi)
                sum += double(runs[r].value) * (C[size_t(o - lo + 1)] - C[size_t(o - hi + 1)]);
        }
        out[size_t(v)] = float(sum);
    }
    return out;
}
