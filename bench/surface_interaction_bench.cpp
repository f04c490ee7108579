// Picking edits and slice textures of the 3D view: a type-2 flood fill over
// half of the 327,680-triangle sphere, and the three 256^2 texel planes of a
// 256^3 volume (maps off). bench/compare_numpy.py runs these beside
// scipy.sparse.csgraph.breadth_first_order and a numpy look-up-table gather.

#include "surface/mesh/mesh_topology.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/scene/scene_overlays.h"
#include "surface/scene/scene_picking.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_FillHalfSphere327680(benchmark::State& state)
{
    SurfaceMesh mesh;
    QString why;
    if (!buildSphereMesh(7, 100, 128, 128, 128, mesh, why)) {
        state.SkipWithError("no sphere");
        return;
    }
    // The upper half is painted: the fill from the south pole covers the lower half.
    std::vector<int> codes(size_t(mesh.nrOfVertices), 0);
    int start = 0;
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        if (mesh.vertexZ[size_t(v)] > 128)
            codes[size_t(v)] = 10008;
        if (mesh.vertexZ[size_t(v)] < mesh.vertexZ[size_t(start)])
            start = v;
    }
    VertexTrianglesTable table;
    table.buildFor(mesh);
    FillParams p;
    int filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mesh.colorCodes = codes;
        state.ResumeTiming();
        filled = floodFillRegion(mesh, table, start, 10000, p);
    }
    state.counters["filled"] = filled;
}
BENCHMARK(BM_FillHalfSphere327680)->Unit(benchmark::kMillisecond);

void BM_SliceTexels256(benchmark::State& state)
{
    const int n = 256;
    std::vector<std::uint8_t> volume(size_t(n) * n * n);
    for (size_t i = 0; i < volume.size(); ++i)
        volume[i] = std::uint8_t((i * 2654435761u) >> 24);
    std::array<std::array<std::uint8_t, 3>, 256> lut{};
    for (int b = 0; b < 256; ++b)
        lut[size_t(b)] = {std::uint8_t(b), std::uint8_t(b), std::uint8_t(255 - b)};
    std::vector<std::uint8_t> image(size_t(n) * n * 4);
    SliceTexelInput in;
    in.volume = volume.data();
    in.dims = {n, n, n};
    in.cube = n;
    in.slice = 128;
    in.anatomyColors = &lut;
    for (auto _ : state) {
        for (int plane = 1; plane <= 3; ++plane) {
            in.plane = plane;
            fillSliceTexels(in, image.data());
        }
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_SliceTexels256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
