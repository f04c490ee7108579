// Slice view overlays on a 256^3 volume: a three-plane redraw with one t map
// whose minimum cluster size is 50 (labelling included), and the ray-cast
// rendering of a ball phantom at depth 256. bench/compare_numpy.py times
// scipy.ndimage.label on the same mask and map_coordinates on the same rays.
#include "views/slice/cluster_filter.h"
#include "views/slice/map_colour.h"
#include "views/slice/three_plane_render.h"
#include "views/slice/volume_render.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times a slice redraw with a cluster-filtered map, the preparation of the cluster masks by
// itself, and ray casting. The first two rows read one constant Scene, built once, in which the
// anatomy is a flat 120 and the map carries all the structure. Masks and display settings belong
// to each benchmark instead. The ray-casting row uses its own ball volume.
constexpr int kN = 256;

// The map value of the benchmark: blobs of all sizes (same formula in compare_numpy.py).
float blobValue(int x, int y, int z)
{
    // The sine product gives smooth blobs of height 5, and the second term adds a jitter of 0 to
    // 10/11 that frays their edges. Where the smooth part is 2.5, for example, a remainder of 6
    // lifts the value to 3.05, past the lower threshold of 3, while 5 leaves it at 2.95.
    return 5.0f * std::sin(float(x) / 7.0f) * std::sin(float(y) / 9.0f) * std::sin(float(z) / 11.0f) +
           float((x * 31 + y * 17 + z * 7) % 11) / 11.0f;
}

struct Scene {
    std::vector<std::uint8_t> anatomy;
    MapStoreAR store;
    MapDisplayFields fields;

    Scene()
    {
        anatomy.assign(size_t(kN) * kN * kN, 120);
        store.vmpNrOfMaps = 1;
        store.vmpXStart = store.vmpYStart = store.vmpZStart = 0;
        // The ends are inclusive: 0 to 255 makes 256 map voxels per axis, as many as vmpData
        // holds.
        store.vmpXEnd = store.vmpYEnd = store.vmpZEnd = kN - 1;
        VolumeMapAR m = newVolumeMapAR(0);
        m.vmpThreshMin = 3.0f;
        m.vmpThreshMax = 6.0f;
        m.vmpClusterCheck = true;
        m.vmpClusterSize = 50;
        m.vmpData.resize(anatomy.size());
        size_t i = 0;
        // The running index relies on this nesting, with x innermost: voxel (x, y, z) lands at x +
        // 256 * (y + 256 * z).
        for (int z = 0; z < kN; ++z)
            for (int y = 0; y < kN; ++y)
                for (int x = 0; x < kN; ++x)
                    m.vmpData[i++] = blobValue(x, y, z);
        store.VMPs = {std::move(m)};
        store.vmpShownMaps = {0};
        store.vmpNrOfShownMaps = 1;
        std::array<unsigned char, 20> r{}, g{}, b{};
        ensureMapColourTables(store, fields, r, g, b);
    }
};

const Scene& sharedScene()
{
    static const Scene scene;
    return scene;
}

void BM_ThreePlaneRedrawClusterFilter_256(benchmark::State& state)
{
    const Scene& scene = sharedScene();
    const VolumeRef volume{scene.anatomy.data(), kN, kN, kN};
    MapDisplay display;
    MapClusterMasks masks;   // kept from redraw to redraw, as the view keeps it
    for (auto _ : state) {
        // Comes before the rule, which is given a pointer to these masks, and inside the loop so
        // that its cost counts towards the redraw.
        masks.prepare(scene.store, display, volume);
        const MapColourRule rule(scene.store, scene.fields, display, &masks);
        ThreePlaneInput in;
        in.primary = scene.anatomy.data();
        in.dimX = in.dimY = in.dimZ = kN;
        in.cross = VoxelPoint{128, 128, 128};
        in.maps = &rule;
        benchmark::DoNotOptimize(renderThreePlanes(in));
    }
}
BENCHMARK(BM_ThreePlaneRedrawClusterFilter_256)->Unit(benchmark::kMillisecond);

void BM_ClusterLabels_256(benchmark::State& state)
{
    const Scene& scene = sharedScene();
    const VolumeRef volume{scene.anatomy.data(), kN, kN, kN};
    MapClusterMasks masks;
    for (auto _ : state)
        benchmark::DoNotOptimize(masks.prepare(scene.store, MapDisplay{}, volume));
}
BENCHMARK(BM_ClusterLabels_256)->Unit(benchmark::kMillisecond);

void BM_RenderVolume_256(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the ball is then filled only once.
    static std::vector<std::uint8_t> ball = [] {
        std::vector<std::uint8_t> v(size_t(kN) * kN * kN);
        size_t i = 0;
        for (int z = 0; z < kN; ++z)
            for (int y = 0; y < kN; ++y)
                for (int x = 0; x < kN; ++x) {
                    const float d = std::hypot(float(x - 128), float(y - 128), float(z - 128));
                    // The edge is a ramp, not a step: distance 85 gives 200, 90 gives 100, 92
                    // gives 60, and from 94.75 outwards it stays at 5. Clamping has to precede the
                    // cast, since the centre would reach 1900, far beyond a byte.
                    v[i++] = std::uint8_t(std::clamp(100.0f + 20.0f * (90.0f - d), 5.0f, 200.0f));
                }
        return v;
    }();
    VolumeRenderInput in;
    in.volume = VolumeRef{ball.data(), kN, kN, kN};
    in.cross = VoxelPoint{8, 128, 128};
    in.toPoint = VoxelPoint{200, 128, 128};
    VolumeRenderParams p;
    p.samplingDepth = 256;
    VolumeRenderTables tables;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderVolume(in, p, tables));
}
BENCHMARK(BM_RenderVolume_256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
