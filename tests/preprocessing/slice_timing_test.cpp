// Slice scan time correction: the acquisition order of every scheme, and the
// resampling of time courses against numpy (linear, windowed sinc) and
// scipy.interpolate.CubicSpline with clamped ends.

#include "preprocessing/slice_timing.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// 1-based slices in the order they are acquired.
std::vector<int> acquisitionOrder(int S, const SliceScanOrder& order)
{
    // The positions are indexed by slice, and the loop turns them round into slices indexed by
    // position. For 5 interleaved slices, slice 2 is at position 3, so slices[3] becomes 2. A
    // position given twice would leave a 0 elsewhere and fail the comparison.
    const std::vector<int> k = sliceAcquisitionPositions(S, order);
    std::vector<int> slices(size_t(S), 0);
    for (int s = 0; s < S; ++s)
        slices[size_t(k[size_t(s)])] = s + 1;
    return slices;
}

// Picks one time course out of volume-major images as comma-separated text: with first = p and
// stride = pixels, it reads p, p + pixels, p + 2 * pixels and so on.
QString joined(const std::vector<std::int16_t>& y, std::int64_t first, std::int64_t stride, int n)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << QString::number(y[size_t(first + std::int64_t(i) * stride)]);
    return parts.join(QLatin1Char(','));
}

} // namespace

TEST(SliceTiming, AcquisitionOrderOfEveryScheme)
{
    struct Case
    {
        int S;
        SliceScanOrder order;
        std::vector<int> acquired;
    };
    // interleaved starts with slice 1 and interleaved2 with slice 2. Descending mirrors the order,
    // slice s becoming S + 1 - s: 1,3,5,2,4,6 turns into 6,4,2,5,3,1. Odd counts are listed too,
    // since mirroring then keeps odd slices odd.
    const std::vector<Case> cases = {
        {6, {false, false, false}, {1, 2, 3, 4, 5, 6}}, {6, {true, false, false}, {6, 5, 4, 3, 2, 1}},
        {6, {false, true, false}, {1, 3, 5, 2, 4, 6}},  {6, {false, false, true}, {2, 4, 6, 1, 3, 5}},
        {6, {true, true, false}, {6, 4, 2, 5, 3, 1}},   {6, {true, false, true}, {5, 3, 1, 6, 4, 2}},
        {5, {false, false, true}, {2, 4, 1, 3, 5}},     {5, {true, true, false}, {5, 3, 1, 4, 2}},
        {5, {false, true, false}, {1, 3, 5, 2, 4}},     {1, {false, true, false}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(acquisitionOrder(c.S, c.order), c.acquired) << "S " << c.S << " desc " << c.order.descending << " i "
                                                              << c.order.interleaved << " i2 " << c.order.interleaved2;
    // The shift is a fraction of a volume: position 3 * 100 ms / 2000 ms = 0.15.
    EXPECT_FLOAT_EQ(sliceTimeShift(3, 100.0f, 2000.0f), 0.15f);
}

TEST(SliceTiming, ResamplingMatchesNumpyAndScipy)
{
    // Long enough for the six-point sinc window, which the reference applies to volumes 3 to 19;
    // volumes nearer the ends use the linear formula.
    const int V = 23;
    const std::int64_t pixels = 5;
    std::vector<std::int16_t> images(size_t(V * pixels));
    for (int v = 0; v < V; ++v)
        for (int p = 0; p < pixels; ++p)
            images[size_t(v * pixels + p)] =
                std::int16_t(1000 + 300 * std::sin(0.7 * v + p) + 40 * std::cos(2.3 * v * (p + 1)) + 5 * p);
    // Must lie strictly between 0 and 1, because at 0 the sinc weights in the script would divide
    // 0 by 0.
    const float t = 0.37f;
    // Each output is the course sampled t volumes earlier, at i - t, and volume 0 is copied. The
    // last line rounds halves upwards and limits to 0 .. 32767, so the reference has the same
    // whole-number range as the corrected images.
    const QString script = QStringLiteral(
        "import sys, numpy as np\n"
        "from scipy.interpolate import CubicSpline\n"
        "x = np.array([float(v) for v in sys.argv[1].split(',')]); t = float(sys.argv[2]); m = sys.argv[3]\n"
        "V = len(x); i = np.arange(1, V); out = x.copy()\n"
        "if m == 'linear':\n"
        "    out[1:] = x[1:] * (1 - t) + x[:-1] * t\n"
        "elif m == 'cubic':\n"
        "    out[1:] = CubicSpline(np.arange(V), x, bc_type='clamped')(i - t)\n"
        "else:\n"
        "    j = np.arange(-3, 3); d = (j + t) * np.pi\n"
        "    w = np.sin(d) / d * (0.5 * np.cos(d / 3.5) + 0.5); w /= w.sum()\n"
        "    out[1:] = x[1:] * (1 - t) + x[:-1] * t\n"
        "    for k in range(3, V - 3):\n"
        "        out[k] = (x[k - 3:k + 3] * w).sum()\n"
        "print(' '.join(str(v) for v in np.clip(np.floor(out + 0.5), 0, 32767)))\n");
    const std::pair<SliceTimingInterpolation, QString> methods[] = {
        {SliceTimingInterpolation::Linear, QStringLiteral("linear")},
        {SliceTimingInterpolation::CubicSpline, QStringLiteral("cubic")},
        {SliceTimingInterpolation::Sinc, QStringLiteral("sinc")}};
    for (const auto& [method, name] : methods) {
        // Correction happens in place, so every method starts from a fresh copy; the untouched
        // images also feed the reference.
        std::vector<std::int16_t> work = images;
        WorkerPool pool(3);
        correctSliceTiming(work.data(), V, pixels, t, method, &pool);
        for (int p = 0; p < pixels; ++p) {
            const std::vector<double> want =
                referenceNumbers(script, {joined(images, p, pixels, V), QString::number(double(t)), name});
            ASSERT_EQ(want.size(), size_t(V));
            // One unit of tolerance covers values close to a half that round to different sides in
            // the two computations.
            for (int v = 0; v < V; ++v)
                EXPECT_NEAR(work[size_t(v * pixels + p)], want[size_t(v)], 1.0)
                    << name.toStdString() << " pixel " << p << " volume " << v;
            EXPECT_EQ(work[size_t(p)], images[size_t(p)]); // volume 0 kept
        }
    }
}

TEST(SliceTiming, FirstAcquiredSliceAndShortRunsAndClamping)
{
    // Both ends of the range, 0 and 32767, are in the course: a shift of 0, as for the slice
    // acquired first, has to return them exactly.
    std::vector<std::int16_t> course{100, 200, 50, 400, 30, 32767, 0, 900};
    for (const auto method : {SliceTimingInterpolation::Linear, SliceTimingInterpolation::CubicSpline}) {
        std::vector<std::int16_t> same = course;
        correctSliceTiming(same.data(), 8, 1, 0.0f, method, nullptr);
        EXPECT_EQ(same, course);
    }
    // Fewer than 7 volumes: sinc falls back to the linear formula everywhere.
    std::vector<std::int16_t> a{100, 200, 300, 400, 500, 600}, b = a;
    correctSliceTiming(a.data(), 6, 1, 0.5f, SliceTimingInterpolation::Sinc, nullptr);
    correctSliceTiming(b.data(), 6, 1, 0.5f, SliceTimingInterpolation::Linear, nullptr);
    EXPECT_EQ(a, b);
    // At a shift of 0.5 each volume is the mean of itself and the one before, (100 + 200) / 2 =
    // 150, while the first stays 100.
    EXPECT_EQ(a, (std::vector<std::int16_t>{100, 150, 250, 350, 450, 550}));
    // The spline overshoots a step: results stay within 0 .. 32767.
    std::vector<std::int16_t> step{0, 0, 0, 32767, 32767, 32767, 0, 0, 0};
    correctSliceTiming(step.data(), 9, 1, 0.5f, SliceTimingInterpolation::CubicSpline, nullptr);
    // A value above 32767 that wrapped round in 16 bits would turn negative, so this catches a
    // missing upper limit as well as an undershoot.
    for (std::int16_t v : step)
        EXPECT_GE(v, 0);
    EXPECT_EQ(*std::max_element(step.begin(), step.end()), 32767);
}

TEST(SliceTiming, ThreadCountDoesNotChangeTheResult)
{
    const int V = 40;
    const std::int64_t pixels = 64 * 48;
    std::vector<std::int16_t> images(size_t(V * pixels));
    // A fixed formula with values from 100 to 3099 gives the same varied input on every run,
    // without random numbers.
    for (size_t i = 0; i < images.size(); ++i)
        images[i] = std::int16_t((i * 7919) % 3000 + 100);
    std::vector<std::int16_t> one = images, eight = images;
    WorkerPool p1(1), p8(8);
    correctSliceTiming(one.data(), V, pixels, 0.4f, SliceTimingInterpolation::CubicSpline, &p1);
    correctSliceTiming(eight.data(), V, pixels, 0.4f, SliceTimingInterpolation::CubicSpline, &p8);
    // Compared exactly, with no tolerance: each pixel's course is independent, so how the pixels
    // are shared among threads must not alter a single bit.
    EXPECT_EQ(one, eight);
}
