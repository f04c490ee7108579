// Gradient edges of a 256^3 byte volume: the three Gaussian-derivative
// components at FWHM 3, their magnitude and the non-maximum suppression.

#include "anatomy/gradient_edges.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times the two halves of edge detection apart on one synthetic ball. The first benchmark computes
// the gradient components; the second computes them once before its loop, then measures magnitude
// and suppression alone. Both share the volume, the grid and the box.
constexpr EdgeGrid kGrid{256, 256, 256};

const std::vector<unsigned char>& volume()
{
    static const std::vector<unsigned char> v = [] {
        std::vector<unsigned char> out(size_t(kGrid.voxels()));
        size_t i = 0;
        for (int z = 0; z < kGrid.dimZ; ++z)
            for (int y = 0; y < kGrid.dimY; ++y)
                for (int x = 0; x < kGrid.dimX; ++x, ++i) {
                    // A ball of radius 90 around (128, 120, 130). Inside, a repeating pattern
                    // gives 150 to 189, for example 150 + 1386 % 40 = 176 at the centre; outside
                    // it is a flat 5.
                    const double r = std::sqrt((x - 128.0) * (x - 128.0) + (y - 120.0) * (y - 120.0) +
                                               (z - 130.0) * (z - 130.0));
                    out[i] = (unsigned char)(r < 90.0 ? 150 + (x * 7 + y * 3 + z) % 40 : 5);
                }
        return out;
    }();
    return v;
}

// The outermost layers, 0 and 255 on each axis, stay outside the box.
const EdgeBox kBox{1, 254, 1, 254, 1, 254};

void BM_GaussianGradients(benchmark::State& state)
{
    GradientComponents g;
    for (auto _ : state) {
        computeGaussianGradients(volume().data(), kGrid, kBox, 3, g);
        benchmark::DoNotOptimize(g[2].data());
    }
    state.SetItemsProcessed(state.iterations() * kGrid.voxels());
}
BENCHMARK(BM_GaussianGradients)->Unit(benchmark::kMillisecond);

void BM_MagnitudeAndSuppression(benchmark::State& state)
{
    GradientComponents g;
    computeGaussianGradients(volume().data(), kGrid, kBox, 3, g);
    std::vector<unsigned char> edges;
    for (auto _ : state) {
        // Both calls below work in place on edges, so each iteration starts from a fresh copy,
        // whose cost is included in the time.
        edges = volume();
        writeGradientMagnitude(g, kGrid, kBox, edges.data());
        suppressNonMaxima(edges.data(), kGrid, kBox, g, nullptr);
        benchmark::DoNotOptimize(edges.data());
    }
    state.SetItemsProcessed(state.iterations() * kGrid.voxels());
}
BENCHMARK(BM_MagnitudeAndSuppression)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
