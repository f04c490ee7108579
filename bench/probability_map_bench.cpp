// The probability map of 200 native-resolution maps of 58 x 40 x 46.
// bench/compare_probability_map.py writes the maps (float32, map after map)
// and their thresholds to a file, runs this program on it and times numpy's
// (x > thr).sum(0) * 100 / n on the same arrays.
//
//   probability_map_bench --maps=<file>   (without it: fixed random maps)

#include "maps/map_store_ops.h"
#include "maps/native_maps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

constexpr int kMaps = 200;
std::string g_mapsFile;

MapStoreNR& store()
{
    static MapStoreNR s = [] {
        MapStoreNR st;   // the default box: 58 x 40 x 46 at resolution 3
        allocateCMPsMemory1(st, kMaps, 0, 0);
        allocateCMPsMemory2(st);
        FILE* f = g_mapsFile.empty() ? nullptr : std::fopen(g_mapsFile.c_str(), "rb");
        if (f) {
            std::vector<float> thr(kMaps);
            bool ok = std::fread(thr.data(), sizeof(float), thr.size(), f) == thr.size();
            for (int m = 0; ok && m < kMaps; ++m) {
                VolumeMapNR& map = st.CMPs[size_t(m)];
                map.cmpThreshMin = thr[size_t(m)];
                ok = std::fread(map.cmpData.data(), sizeof(float), map.cmpData.size(), f) == map.cmpData.size();
            }
            std::fclose(f);
            if (ok)
                return st;
            std::fprintf(stderr, "could not read %s; random maps\n", g_mapsFile.c_str());
        }
        std::mt19937 gen(53);
        std::normal_distribution<float> normal(0.0f, 2.0f);
        for (VolumeMapNR& map : st.CMPs) {
            map.cmpThreshMin = 2.0f;
            for (float& v : map.cmpData)
                v = normal(gen);
        }
        return st;
    }();
    return s;
}

void BM_ProbabilityMap_200_58x40x46(benchmark::State& state)
{
    const MapStoreNR& s = store();
    for (auto _ : state) {
        std::vector<float> pm = probabilityMapValues(s);
        benchmark::DoNotOptimize(pm.data());
    }
}
BENCHMARK(BM_ProbabilityMap_200_58x40x46)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--maps=", 7) == 0)
            g_mapsFile = argv[i] + 7;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
