/*
 * Shifts the pixel time courses of a slice to the moment the first slice was acquired. The scan
 * order gives the slice a position, the position and the times give a shift as a fraction of TR,
 * and correctSliceTiming() resamples each pixel at i - shift. The images are changed in place;
 * pixels do not depend on each other, so blocks of them can go to a worker pool.
 */
#include "preprocessing/slice_timing.h"

#include "preprocessing/mean_intensity.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>

// For five ascending slices, interleaved gives positions 0, 3, 1, 4, 2 and interleaved2 gives 2,
// 0, 3, 1, 4. Descending counts from the last slice with the same formulas. interleaved2 wins when
// both flags are set.
int sliceAcquisitionPosition(int slice, int nrOfSlices, const SliceScanOrder& order)
{
    const int S = nrOfSlices;
    const int c = order.descending ? S - slice : slice + 1; // count in the scanning direction, from 1
    const bool odd = c % 2 == 1;
    if (order.interleaved2)
        return odd ? S / 2 + (c - 1) / 2 : c / 2 - 1;
    if (order.interleaved)
        return odd ? (c - 1) / 2 : (S + 1) / 2 + c / 2 - 1;
    return c - 1;
}

std::vector<int> sliceAcquisitionPositions(int nrOfSlices, const SliceScanOrder& order)
{
    std::vector<int> positions;
    for (int s = 0; s < nrOfSlices; ++s)
        positions.push_back(sliceAcquisitionPosition(s, nrOfSlices, order));
    return positions;
}

float sliceTimeShift(int position, float interSliceTime, float tr)
{
    // Position 5 at 100 ms per slice and a TR of 2000 ms gives 0.25 volumes.
    return float(position) * interSliceTime / tr;
}

std::array<float, 6> sliceTimingSincWeights(float shift)
{
    constexpr float kPi = 3.14159265358979f;
    std::array<float, 6> w{};
    float sum = 0.0f;
    for (int j = -3; j <= 2; ++j) {
        const float d = (float(j) + shift) * kPi;
        float v = 1.0f;
        // At d = 0 the quotient would be 0 / 0, so v keeps its limit, 1.
        if (std::fabs(d) >= 0.00001f)
            v = std::sin(d) / d * (0.5f * std::cos(d / 3.5f) + 0.5f);
        w[size_t(j + 3)] = v;
        sum += v;
    }
    // Weights that add up to 1 leave a constant time course at its level.
    for (float& v : w)
        v /= sum;
    return w;
}

namespace {

// The clamped cubic spline (end slopes 0) through y[0..n-1] at abscissae
// 0 .. n - 1, with the operations of the numerics' spline_rg and splint_rg
// but without their allocation per call.
struct ClampedSpline
{
    int n = 0;

    explicit ClampedSpline(int count) : n(count) {}

    // Second derivatives into y2; u is scratch of n values.
    void solve(const float* y, float* y2, float* u) const
    {
        if (n < 2) {
            y2[0] = 0.0f;
            return;
        }
        // Forward sweep of a tridiagonal system: y2 holds elimination factors until the backward
        // loop turns them into second derivatives.
        y2[0] = -0.5f;
        u[0] = 3.0f * ((y[1] - y[0]) - 0.0f);
        for (int i = 1; i <= n - 2; ++i) {
            const float p = 0.5f * y2[i - 1] + 2.0f;
            y2[i] = (0.5f - 1.0f) / p;
            float ui = (y[i + 1] - y[i]) - (y[i] - y[i - 1]);
            u[i] = (6.0f * ui / 2.0f - 0.5f * u[i - 1]) / p;
        }
        const float qn = 0.5f;
        const float un = 3.0f * (0.0f - (y[n - 1] - y[n - 2]));
        y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0f);
        for (int k = n - 2; k >= 0; --k)
            y2[k] = y2[k] * y2[k + 1] + u[k];
    }

    // Value at x in [0, n - 1].
    float at(const float* y, const float* y2, float x) const
    {
        int klo = int(x);
        // At x = n - 1 the interval would start at the last sample; stepping back keeps khi inside
        // the array, given n of at least 2.
        if (klo >= n - 1)
            klo = n - 2;
        const int khi = klo + 1;
        const float a = float(khi) - x;
        const float b = x - float(klo);
        return a * y[klo] + b * y[khi] +
               float(((a * a * a - a) * y2[klo] + (b * b * b - b) * y2[khi]) * 1.0 * 1.0 / 6.0);
    }
};

void correctPixels(std::int16_t* images, int V, std::int64_t pixels, std::int64_t first, std::int64_t end, float t,
                   SliceTimingInterpolation method, const ClampedSpline& spline, const std::array<float, 6>& w)
{
    std::vector<float> x(static_cast<size_t>(V)), out(static_cast<size_t>(V)), y2(static_cast<size_t>(V)),
        u(static_cast<size_t>(V));
    for (std::int64_t p = first; p < end; ++p) {
        // Copied out of the images, one sample per volume, so that results are computed from
        // uncorrected values.
        for (int i = 0; i < V; ++i)
            x[size_t(i)] = images[std::int64_t(i) * pixels + p];
        if (method == SliceTimingInterpolation::CubicSpline && V >= 2)
            spline.solve(x.data(), y2.data(), u.data());
        // Volume 0 has no earlier sample to draw on and stays as it is.
        for (int i = 1; i < V; ++i) {
            float v;
            if (method == SliceTimingInterpolation::CubicSpline && V >= 2) {
                v = spline.at(x.data(), y2.data(), float(i) - t);
            } else if (method == SliceTimingInterpolation::Sinc && i >= 3 && i + 3 < V) {
                // Weights samples i - 3 to i + 2; nearer the ends the linear branch takes over.
                // With V = 10, sinc covers i = 3 to 6.
                v = 0.0f;
                for (int j = -3; j <= 2; ++j)
                    v += x[size_t(i + j)] * w[size_t(j + 3)];
            } else {
                v = x[size_t(i)] * (1.0f - t) + x[size_t(i - 1)] * t;
            }
            out[size_t(i)] = v;
        }
        for (int i = 1; i < V; ++i)
            images[std::int64_t(i) * pixels + p] = clampRoundSample(out[size_t(i)]);
    }
}

} // namespace

void correctSliceTiming(std::int16_t* images, int volumes, std::int64_t pixels, float shift,
                        SliceTimingInterpolation method, WorkerPool* pool)
{
    if (volumes < 2 || pixels <= 0)
        return;
    const ClampedSpline spline(volumes);
    const std::array<float, 6> w = sliceTimingSincWeights(shift);
    // Pieces of whole rows' worth of pixels keep the split independent of the thread count.
    constexpr std::int64_t kBlock = 256;
    // Rounded up: 300 pixels make two blocks, 0 to 255 and 256 to 299.
    const int blocks = int((pixels + kBlock - 1) / kBlock);
    // The lambda refers to locals of this function, so run() has to finish the blocks before it
    // returns.
    auto work = [&](int b0, int b1) {
        correctPixels(images, volumes, pixels, std::int64_t(b0) * kBlock, std::min(pixels, std::int64_t(b1) * kBlock),
                      shift, method, spline, w);
    };
    if (pool)
        pool->run(blocks, work);
    else
        work(0, blocks);
}
