// Maps onto the anatomical grid (against scipy.ndimage.map_coordinates) and
// Gaussian smoothing of maps (against scipy.ndimage.convolve1d), with the
// zero-weight, lag, edge, border and threshold rules.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_resampling.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Runs the resampling and smoothing code on small synthetic maps whose right answer is either
// computed by a Python script or worked out by hand. For the Python checks the same floats go to a
// raw file in a temporary directory, the script prints its numbers, and these are compared voxel
// by voxel with the result. All flat maps here share one layout, x fastest and z slowest, which
// the scripts mirror as (z, y, x) arrays. The document tests go through the public entry points
// and also check that a refused call leaves the held maps alone.
bool writeFloats(const QString& path, const std::vector<float>& v)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as failure. The bytes go out in host order while the scripts read
    // '<f4', so the comparison assumes a little-endian machine.
    return f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * sizeof(float))) ==
           qint64(v.size() * sizeof(float));
}

// Values 1 .. 9 with random fractions: never 0.
std::vector<float> nonZeroField(std::size_t n, unsigned seed)
{
    // The fixed seed makes a run repeatable. Python reads the generated values from the file, so
    // it never has to reproduce this generator.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(1.0f, 9.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = u(gen);
    return v;
}

// Needs the grid's own nx and ny, because they are the strides: in a 3 x 3 x 3 map, (1, 2, 0) is
// index (0 * 3 + 2) * 3 + 1 = 7. Nothing checks the range.
float at(const std::vector<float>& v, int nx, int ny, int x, int y, int z)
{
    return v[(std::size_t(z) * ny + y) * nx + x];
}

}  // namespace

// The field holds no zeros because the resampler gives zero voxels special treatment that scipy
// lacks. At resolution 3 the fractional positions are 0, 1/3 and 2/3, so nearest neighbour never
// meets a tie at one half that the two sides could round differently.
TEST(MapResampling, MatchesScipyMapCoordinatesAwayFromZeros)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // 19 x 17 x 13 source voxels at resolution 3 (box starts are arbitrary).
    const MapSourceGrid g{10, 10 + 19 * 3, 20, 20 + 17 * 3, 5, 5 + 13 * 3, 3};
    const std::vector<float> source = nonZeroField(std::size_t(g.sourceVoxels()), 7);
    QTemporaryDir dir;
    const QString in = dir.filePath("src.raw");
    ASSERT_TRUE(writeFloats(in, source));
    WorkerPool pool(3);
    for (const int order : {1, 0}) {
        SCOPED_TRACE(order);
        // Prefilled with -1 so that a voxel the resampler fails to write cannot pass for one of
        // the zeros expected in the last planes.
        std::vector<float> target(std::size_t(g.targetVoxels()), -1.0f);
        resampleMapToAnatomical(source.data(), g, order == 1, true, 1, target.data(), &pool);
        // The reference samples every anatomical voxel whose eight neighbours lie in the grid.
        const QString script = QStringLiteral(
            "import sys, numpy as np\n"
            "from scipy.ndimage import map_coordinates\n"
            "v = np.fromfile(sys.argv[1], '<f4').astype(np.float64).reshape(13, 17, 19)\n"
            "order = int(sys.argv[2])\n"
            "az, ay, ax = np.mgrid[0:13*3-3+1, 0:17*3-3+1, 0:19*3-3+1]\n"
            "c = np.array([az.ravel() / 3.0, ay.ravel() / 3.0, ax.ravel() / 3.0])\n"
            "print(' '.join('%.6f' % x for x in map_coordinates(v, c, order=order)))\n");
        const std::vector<double> ref = referenceNumbers(script, {in, QString::number(order)});
        // The last source voxel lies at offset (n - 1) * 3, so x runs 0 to 54, y 0 to 48 and z 0
        // to 36: 55, 49 and 37 samples. Beyond these a sample would need a neighbour outside the
        // grid.
        ASSERT_EQ(ref.size(), std::size_t(37 * 49 * 55));
        std::size_t i = 0;
        // The loops must nest z, y, x, the order in which mgrid ravels, because i simply counts
        // through the reference.
        for (int z = 0; z <= 36; ++z)
            for (int y = 0; y <= 48; ++y)
                for (int x = 0; x <= 54; ++x, ++i)
                    ASSERT_NEAR(at(target, g.tx(), g.ty(), x, y, z), ref[i], 1e-4) << x << " " << y << " " << z;
        // The last plane of every axis stays 0.
        for (int z = 0; z < g.tz(); ++z)
            for (int y = 0; y < g.ty(); ++y) {
                EXPECT_EQ(at(target, g.tx(), g.ty(), g.tx() - 1, y, z), 0.0f);
                if (z == g.tz() - 1) {
                    for (int x = 0; x < g.tx(); ++x)
                        EXPECT_EQ(at(target, g.tx(), g.ty(), x, y, z), 0.0f);
                }
            }
        for (int x = 0; x < g.tx(); ++x)
            EXPECT_EQ(at(target, g.tx(), g.ty(), x, g.ty() - 1, 0), 0.0f);
    }
}

// Zero source voxels count as missing: their weight is left out and the rest renormalised, until
// the missing weight reaches one half and the result becomes 0. With map type 3 a value is lag
// plus r, lag in the integer part and r in the fraction, and the two parts are interpolated
// separately.
TEST(MapResampling, ZeroWeightAndLagRules)
{
    // Resolution 10 on a 3 x 3 x 3 grid: x = 6 puts weight 0.4 on voxel 0 and
    // 0.6 on voxel 1; x = 5 puts 0.5 on each.
    const MapSourceGrid g{0, 30, 0, 30, 0, 30, 10};
    std::vector<float> src(27, 2.0f);
    // At y = 0 and z = 0 only voxels 0 and 1 carry weight for x from 0 to 10, so these two values
    // alone decide the three results below.
    src[0] = 0.0f;
    src[1] = 5.0f;
    std::vector<float> out(std::size_t(g.targetVoxels()));
    resampleMapToAnatomical(src.data(), g, true, true, 1, out.data());
    EXPECT_NEAR(at(out, g.tx(), g.ty(), 6, 0, 0), 5.0f, 1e-5);   // (0.6 * 5) / 0.6
    EXPECT_EQ(at(out, g.tx(), g.ty(), 5, 0, 0), 0.0f);           // zero weight 0.5
    EXPECT_NEAR(at(out, g.tx(), g.ty(), 10, 0, 0), 5.0f, 1e-5);

    struct Case {
        bool trilinear;
        bool averageLags;
        float expected;
    };
    // The lag field is constant, so both trilinear rows must return it whole whichever way lags
    // are combined. The nearest-neighbour row expects 0.3, the fraction without the lag of 5.
    const Case cases[] = {{true, true, 5.3f}, {true, false, 5.3f}, {false, true, 0.3f}};
    std::vector<float> lag(27, 5.3f);
    for (const Case& c : cases) {
        resampleMapToAnatomical(lag.data(), g, c.trilinear, c.averageLags, 3, out.data());
        for (const int x : {0, 3, 14, 20})
            EXPECT_NEAR(at(out, g.tx(), g.ty(), x, 4, 13), c.expected, 1e-5) << c.trilinear << " " << x;
    }
    // Lags 4 and 5 half and half: the weighted mean 4.5 rounds up to 5.
    std::vector<float> mixed(27, 4.2f);
    // Every third index from 1 is the column x = 1, so x = 5 lies midway between 4.2 and 5.4. The
    // lags average to 4.5 and round to 5, the fractions 0.2 and 0.4 average to 0.3, giving 5.3.
    // Averaging the raw values would give 4.8.
    for (int i = 1; i < 27; i += 3)
        mixed[std::size_t(i)] = 5.4f;
    resampleMapToAnatomical(mixed.data(), g, true, true, 3, out.data());
    EXPECT_NEAR(at(out, g.tx(), g.ty(), 5, 0, 0), 5.3f, 1e-5);
}

TEST(MapResampling, DocumentRefusesBadGridsAndOtherBoxes)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    // A box of 0 to 9 at resolution 3 holds 3 source voxels per axis, hence 27 values. The
    // anatomical map includes its end coordinate, hence 10 voxels per axis and 1000 values.
    doc.VTCXStart = 0, doc.VTCXEnd = 9, doc.VTCYStart = 0, doc.VTCYEnd = 9, doc.VTCZStart = 0, doc.VTCZEnd = 9;
    doc.VTCResolution = 3;
    const std::vector<float> v(27, 1.0f);
    doc.upmixFuncResMapToVMP(v.data(), true, false, QString(151, QLatin1Char('a')), 1, 1, false);
    ASSERT_EQ(doc.vmpNrOfMaps, 1);
    // An overlong name is cut to 99 characters and a space is appended.
    EXPECT_EQ(doc.VMPs[0].vmpMapName, QString(99, QLatin1Char('a')) + QLatin1Char(' '));
    EXPECT_EQ(doc.vmpXEnd, 9);
    EXPECT_EQ(doc.VMPs[0].vmpData.size(), 1000u);
    doc.upmixFuncResMapToVMP(v.data(), true, false, QString(), 1, 1, true);
    ASSERT_EQ(doc.vmpNrOfMaps, 2);
    EXPECT_EQ(doc.VMPs[1].vmpMapName, QStringLiteral("<noname>"));

    // Another box: refused, the maps held stay.
    doc.ancovaXStart = 0, doc.ancovaXEnd = 12, doc.ancovaYStart = 0, doc.ancovaYEnd = 9, doc.ancovaZStart = 0,
    doc.ancovaZEnd = 9, doc.ancovaResolution = 3;
    // Data type 4 takes its box from the ancova fields. That grid would be 4 x 3 x 3 = 36 voxels
    // while v holds 27, so the refusal has to come before any map value is read.
    doc.upmixFuncResMapToVMP(v.data(), true, false, "x", 1, 4, true);
    EXPECT_EQ(doc.vmpNrOfMaps, 2);
    EXPECT_TRUE(rec.hasMessageContaining("another box"));
    // A resolution below 1: refused.
    doc.VTCResolution = 0;
    doc.upmixFuncResMapToVMP(v.data(), true, false, "x", 1, 1, false);
    // The last argument is false here, unlike in the call that appended the second map, and still
    // both maps survive: the checks must come before any change to the held maps.
    EXPECT_EQ(doc.vmpNrOfMaps, 2);
    EXPECT_TRUE(rec.hasMessageContaining("resolution below 1"));
    doc.upmixFuncResMapToVMP(v.data(), true, false, "x", 1, 9, false);
    EXPECT_TRUE(rec.hasMessageContaining("Unknown dimensions of data type"));
    EXPECT_EQ(doc.vmpNrOfMaps, 2);
}

TEST(MapResampling, SelectedNativeMapsBecomeAnatomicalMaps)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.cmpXStart = 0, doc.cmpXEnd = 9, doc.cmpYStart = 0, doc.cmpYEnd = 9, doc.cmpZStart = 0, doc.cmpZEnd = 9;
    doc.cmpResolution = 3;
    doc.cmpNrOfMaps = 3;
    // The first allocation step must succeed before the second, and the loop below relies on the
    // voxel data being there after both.
    EXPECT_TRUE(doc.allocateCMPsMemory1(3, 0, 0));
    doc.allocateCMPsMemory2();
    for (VolumeMapNR& m : doc.CMPs) {
        m.cmpClusterSize = 4;
        std::fill(m.cmpData.begin(), m.cmpData.end(), 3.0f);
    }
    doc.CMPs[2].cmpThreshMin = 2.5f;
    doc.cmpShownMaps = {0, 1, 2};
    doc.cmpNrOfShownMaps = 3;
    doc.showSelectedComponents(true);
    ASSERT_EQ(doc.vmpNrOfMaps, 3);
    ASSERT_EQ(doc.vmpNrOfShownMaps, 3);
    for (int k = 0; k < 3; ++k) {
        // Cluster sizes count voxels, and one native voxel covers 3 * 3 * 3 = 27 anatomical ones,
        // so 4 becomes 108.
        EXPECT_EQ(doc.VMPs[size_t(k)].vmpClusterSize, 108);
        EXPECT_EQ(doc.vmpShownMaps[size_t(k)], k);
    }
    EXPECT_EQ(doc.VMPs[2].vmpThreshMin, 2.5f);
    EXPECT_NEAR(doc.VMPs[1].vmpData[1], 3.0f, 1e-6);
    // With nothing selected the call still drops the three maps made before, so the count falls to
    // 0.
    doc.cmpNrOfShownMaps = 0;
    doc.showSelectedComponents(true);
    EXPECT_EQ(doc.vmpNrOfMaps, 0);
}

TEST(MapSmoothing, RadiusAndInteriorMatchScipy)
{
    // The radius is fwhm * 0.9 rounded to the nearest integer: 1.8 gives 2, 25.2 gives 25 and 26.1
    // gives 26. These checks stand before the Python guard so that they run without Python too.
    EXPECT_EQ(mapSmoothingRadius(2.0f), 2);
    EXPECT_EQ(mapSmoothingRadius(28.0f), 25);
    EXPECT_EQ(mapSmoothingRadius(29.0f), 26);

    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int nx = 23, ny = 19, nz = 17;
    const std::vector<float> input = nonZeroField(std::size_t(nx) * ny * nz, 3);
    QTemporaryDir dir;
    const QString in = dir.filePath("map.raw");
    ASSERT_TRUE(writeFloats(in, input));
    WorkerPool pool(4);
    for (const float fwhm : {2.0f, 3.3f}) {
        SCOPED_TRACE(fwhm);
        // Smoothing works in place, so each width starts from a fresh copy of the input that
        // Python also reads.
        std::vector<float> map = input;
        MapSmoothing o;
        o.fwhm = fwhm;
        ASSERT_EQ(smoothMapGaussian(map, nx, ny, nz, o, &pool), MapSmoothResult::Smoothed);
        const QString script = QStringLiteral(
            "import sys, numpy as np\n"
            "from scipy.ndimage import convolve1d\n"
            "v = np.fromfile(sys.argv[1], '<f4').astype(np.float64).reshape(17, 19, 23)\n"
            "f = float(sys.argv[2]); h = int(np.floor(np.float32(f) * np.float32(0.5) * np.float32(1.8) + 0.5))\n"
            "s = f / np.sqrt(8 * np.log(2)); k = np.arange(-h, h + 1); w = np.exp(-k * k / (2 * s * s)); w /= w.sum()\n"
            "for ax in (2, 1, 0): v = convolve1d(v, w, axis=ax, mode='nearest')\n"
            "print(h)\n"
            "print(' '.join('%.6f' % x for x in v.ravel()))\n");
        // The first printed line is the kernel radius, the second the smoothed values. The script
        // forms the radius in float32 so that it rounds as single precision does.
        const auto lines = referenceLines(script, {in, QString::number(double(fwhm))});
        ASSERT_EQ(lines.size(), 2u);
        const int h = int(lines[0][0]);
        // Away from the edges (where missing neighbours lend the centre's value).
        for (int z = 3 * h; z < nz - 3 * h; ++z)
            for (int y = 3 * h; y < ny - 3 * h; ++y)
                for (int x = 3 * h; x < nx - 3 * h; ++x)
                    ASSERT_NEAR(at(map, nx, ny, x, y, z), lines[1][(std::size_t(z) * ny + y) * nx + x], 1e-4)
                        << x << " " << y << " " << z;
    }
}

TEST(MapSmoothing, EdgesBordersThresholdsAndLags)
{
    const int n = 5;
    const std::size_t N = 125;
    auto idx = [](int x, int y, int z) { return std::size_t((z * 5 + y) * 5 + x); };
    MapSmoothing o;
    o.fwhm = 2.0f;
    // A constant map stays constant up to the edges.
    std::vector<float> c(N, 7.0f);
    ASSERT_EQ(smoothMapGaussian(c, n, n, n, o), MapSmoothResult::Smoothed);
    for (float v : c)
        EXPECT_NEAR(v, 7.0f, 1e-5);
    // Too wide, or no width: unchanged.
    std::vector<float> one(N, 0.0f);
    one[idx(2, 2, 2)] = 10.0f;
    std::vector<float> keep = one;
    o.fwhm = 29.0f;
    EXPECT_EQ(smoothMapGaussian(keep, n, n, n, o), MapSmoothResult::TooWide);
    EXPECT_EQ(keep, one);
    for (const float bad : {0.0f, -2.0f}) {
        o.fwhm = bad;
        EXPECT_EQ(smoothMapGaussian(keep, n, n, n, o), MapSmoothResult::BadWidth);
        EXPECT_EQ(keep, one);
    }
    // Radius 25 is the widest accepted, 26 is refused. It reaches far past this 5-voxel grid, so
    // the call also covers a kernel that is mostly outside the map.
    o.fwhm = 28.0f;
    EXPECT_EQ(smoothMapGaussian(keep, n, n, n, o), MapSmoothResult::Smoothed);
    EXPECT_LT(keep[idx(2, 2, 2)], 10.0f);

    // Keep borders: a lone voxel amid zeros keeps its value.
    o = MapSmoothing{};
    // Each block starts from a default MapSmoothing, so no option or width set earlier carries
    // over into it.
    o.keepBorders = true;
    keep = one;
    smoothMapGaussian(keep, n, n, n, o);
    EXPECT_NEAR(keep[idx(2, 2, 2)], 10.0f, 1e-5);

    // Threshold 3: 2 stays 2; 5 next to 1 takes 5 for it (a row along x of 5s and one 1).
    o = MapSmoothing{};
    o.onlyAboveThreshold = true;
    o.threshold = 3.0f;
    std::vector<float> t(N, 5.0f);
    t[idx(0, 0, 0)] = 2.0f;
    t[idx(3, 2, 2)] = 1.0f;
    smoothMapGaussian(t, n, n, n, o);
    // Exact equality is intended here and on the next line: a voxel below the threshold must be
    // left untouched, not recomputed to nearly the same value.
    EXPECT_EQ(t[idx(0, 0, 0)], 2.0f);
    EXPECT_EQ(t[idx(3, 2, 2)], 1.0f);
    EXPECT_NEAR(t[idx(2, 2, 2)], 5.0f, 1e-5);

    // Cross-correlation: a field of 4.6 stays 4.6 in every lag mode.
    for (const int mode : {0, 1, 2}) {
        o = MapSmoothing{};
        o.crossCorrelation = true;
        o.lagMode = mode;
        o.nrOfLags = 8;
        std::vector<float> l(N, 4.6f);
        smoothMapGaussian(l, n, n, n, o);
        // Lag 4 and r 0.6 have to be smoothed apart and joined again. The tolerance allows for
        // rounding in r, but a lag off by one would fail.
        for (float v : l)
            ASSERT_NEAR(v, 4.6f, 1e-5) << mode;
    }
    // Lags only: r never changes; mean lags round (weights summing just under 1 keep 4).
    o = MapSmoothing{};
    o.crossCorrelation = true;
    o.lagMode = 1;
    o.smoothLagsOnly = true;
    std::vector<float> l(N, 4.25f);
    l[idx(2, 2, 2)] = 6.5f;
    smoothMapGaussian(l, n, n, n, o);
    for (std::size_t i = 0; i < N; ++i) {
        // The fraction is r. Smoothing lags only must leave 0.5 at the centre and 0.25 elsewhere,
        // even where the lag itself changes.
        const float r = l[i] - std::trunc(l[i]);
        EXPECT_NEAR(r, i == idx(2, 2, 2) ? 0.5f : 0.25f, 1e-5);
        // The centre and its six face neighbours are left out because the lag of 6 may shift their
        // mean. For the others the pull is too small to move the rounded lag off 4, and a mean
        // such as 3.9999 must not be truncated to 3.
        if (i != idx(2, 2, 2) && i != idx(1, 2, 2) && i != idx(3, 2, 2) && i != idx(2, 1, 2) &&
            i != idx(2, 3, 2) && i != idx(2, 2, 1) && i != idx(2, 2, 3)) {
            EXPECT_EQ(std::trunc(l[i]), 4.0f) << i;
        }
    }
    // Below the threshold the lag stays (lag modes 1 and 2 too).
    for (const int mode : {1, 2}) {
        o = MapSmoothing{};
        o.crossCorrelation = true;
        o.lagMode = mode;
        o.nrOfLags = 8;
        o.onlyAboveThreshold = true;
        o.threshold = 0.5f;
        std::vector<float> s(N, 3.7f);
        // The threshold applies to r, not to the whole value: 6.2 has r 0.2, below 0.5, so the
        // voxel keeps lag 6 although its neighbours have lag 3.
        s[idx(2, 2, 2)] = 6.2f;
        smoothMapGaussian(s, n, n, n, o);
        EXPECT_NEAR(s[idx(2, 2, 2)], 6.2f, 1e-5) << mode;
    }
    // Circular mean of lags 0 and 7 (of 8) wraps, never giving 8.
    o = MapSmoothing{};
    o.crossCorrelation = true;
    o.lagMode = 2;
    o.nrOfLags = 8;
    // With an odd side length, alternating by index gives a checkerboard, so neighbours along
    // every axis hold the opposite lag. On a circle of 8, lags 0 and 7 are one step apart and
    // their mean is 7.5 or rounds up to 8, which has to become 0. A plain average would land near
    // 3.5.
    std::vector<float> w(N);
    for (std::size_t i = 0; i < N; ++i)
        w[i] = (i % 2) ? 7.5f : 0.5f;
    smoothMapGaussian(w, n, n, n, o);
    for (float v : w) {
        const int lag = int(std::trunc(v));
        EXPECT_TRUE(lag == 0 || lag == 7) << v;
    }
}
