#include "glm/cross_vtc_fit.h"

#include "glm/document_glm_run.h"
#include "glm/glm_fit.h"
#include "preprocessing/worker_pool.h"

#include <new>

bool allocateCrossVtcRun(CrossVtcRun& run)
{
    const int M = 2 * run.P + 3;
    try {
        run.maps.resize(static_cast<size_t>(M) * size_t(run.N));
        run.inverses.assign(static_cast<size_t>(run.P) * size_t(run.P) * size_t(run.N), 0.0f);
        run.passed.assign(static_cast<size_t>(run.N), 0);
        run.dropped.assign(static_cast<size_t>(run.N), 0);
    } catch (const std::bad_alloc&) {
        run.maps = MapValues();
        run.inverses = {};
        run.passed = {};
        run.dropped = {};
        return false;
    }
    return true;
}

void fitCrossVtcPlane(CrossVtcRun& run, int z, const CrossVtcPlane& data, WorkerPool& pool)
{
    const int T = run.T, P = run.P, M = 2 * P + 3;
    const std::int64_t N = run.N;
    const std::int64_t first = std::int64_t(z) * run.plane;
    pool.run(run.plane, [&](int a, int b) {
        std::vector<float> y(static_cast<size_t>(T)), cols(static_cast<size_t>(P - 1) * T);
        for (int i = a; i < b; ++i) {
            const std::int64_t e = first + i;
            float* out = run.maps.data() + e;
            bool use = run.mask.empty() || run.mask[size_t(e)] != 0;
            if (use) {
                glmrun::samplesToFloats(data.source + std::int64_t(i) * T * 2, T, y.data());
                use = (y[size_t(T / 2)] + y[size_t(T - 1)]) * 0.5f > run.threshold;
            }
            if (!use) {
                for (int k = 0; k < M; ++k)
                    out[size_t(k) * size_t(N)] = 0.0f;
                continue;
            }
            for (int j = 0; j + 1 < P; ++j)
                glmrun::samplesToFloats(data.references[size_t(j)] + std::int64_t(i) * T * 2, T,
                                        cols.data() + size_t(j) * T);
            int cut = 0;
            run.passed[size_t(e)] = fitOnTimeCourses(y.data(), cols.data(), T, P, out, size_t(N), nullptr, false, cut,
                                                     run.inverses.data() + size_t(e) * size_t(P) * size_t(P));
            run.dropped[size_t(e)] = cut > 0 ? 1 : 0;
        }
    });
}

CrossVtcSummary summariseCrossVtcRun(const CrossVtcRun& run)
{
    CrossVtcSummary s;
    for (std::int64_t e = 0; e < run.N; ++e) {
        if (run.passed[size_t(e)]) {
            ++s.maskVoxels;
            s.lastFitted = e;
        }
        s.anyDropped = s.anyDropped || run.dropped[size_t(e)];
    }
    return s;
}

std::vector<float> crossVtcVoxelDesign(const char* source, const std::vector<const char*>& references, int T, int P)
{
    std::vector<float> X(static_cast<size_t>(T) * P, 1.0f);
    std::vector<float> y(static_cast<size_t>(T)), cols(static_cast<size_t>(P - 1) * T), scratch(size_t(2 * P + 3));
    glmrun::samplesToFloats(source, T, y.data());
    for (int j = 0; j + 1 < P; ++j)
        if (references[size_t(j)])
            glmrun::samplesToFloats(references[size_t(j)], T, cols.data() + size_t(j) * T);
    int cut = 0;
    fitOnTimeCourses(y.data(), cols.data(), T, P, scratch.data(), 1, nullptr, false, cut);
    for (int j = 0; j + 1 < P; ++j)
        for (int t = 0; t < T; ++t)
            X[size_t(t) * P + j] = cols[size_t(j) * T + t];
    return X;
}
