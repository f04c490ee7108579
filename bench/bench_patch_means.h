#pragma once
// Mean time courses of patches read vertex by vertex from an MTC file on
// disk, as the program reads a patch's course; shared by the benchmarks.

#include "surface/maps/mtc_file.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <vector>

inline void benchPatchMeansFromMtc(benchmark::State& state, const QString& path, const MtcHeader& header,
                                   const std::vector<std::vector<int>>& patches)
{
    std::vector<double> sums(size_t(std::max(0, header.NrOfTimePoints)));
    for (auto _ : state) {
        MtcReader reader;
        QString why;
        if (!reader.open(path, header, why))
            state.SkipWithError("no MTC");
        for (const auto& patch : patches) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int v : patch)
                if (!reader.addVertex(v, sums.data(), why))
                    state.SkipWithError("read failed");
            benchmark::DoNotOptimize(sums.data());
        }
    }
}
