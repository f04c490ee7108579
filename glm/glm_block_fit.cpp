/*
 * Sizes a run's result arrays once, then fills them block by block from several threads. Each
 * element writes to its own strided map slots, flag and residual row, so the workers share the run
 * without locks. allocateGlmRunMaps has to succeed first, because fitGlmBlock takes N and M from
 * the run and does not check a block's bounds against them.
 */
#include "glm/glm_block_fit.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <new>

bool allocateGlmRunMaps(GlmRunMaps& run, int M, std::int64_t N, bool estimateAR1, bool ar1)
{
    run.N = N;
    run.M = M;
    try {
        run.maps.resize(static_cast<size_t>(M) * size_t(N));
        if (estimateAR1)
            run.rBefore.assign(static_cast<size_t>(N), std::nanf(""));
        if (ar1)
            run.rAfter.assign(static_cast<size_t>(N), std::nanf(""));
        run.passed.assign(static_cast<size_t>(N), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void fitGlmBlock(const GlmFitDesign& d, const GlmFitOptions& o, const GlmBlock& block, GlmRunMaps& run,
                 WorkerPool& pool)
{
    const int T = d.T, M = run.M;
    const std::int64_t N = run.N;
    pool.run(block.count, [&](int a, int b) {
        // Scratch is made per range, not per element, and is not shared between threads.
        GlmFitWork work(d);
        std::vector<float> y(static_cast<size_t>(T)), res(static_cast<size_t>(T));
        for (int i = a; i < b; ++i) {
            const std::int64_t e = block.first + i;
            // Map k of the element is out[k * N]: with N = 1000, element 7 has map 2 at index
            // 2007.
            float* out = run.maps.data() + e;
            GlmElementFit f;
            const bool read = block.read(i, y.data());
            if (!read) {
                for (int k = 0; k < M; ++k)
                    out[size_t(k) * size_t(N)] = 0.0f;
                // res still holds the previous element's residuals here.
                std::fill(res.begin(), res.end(), 0.0f);
            } else {
                f = fitGlmElement(d, o, y.data(), out, size_t(N), block.residuals ? res.data() : nullptr, work);
            }
            run.passed[size_t(e)] = (f.passed || (read && block.passedWhenRead)) ? 1 : 0;
            if (f.estimated && !run.rBefore.empty())
                run.rBefore[size_t(e)] = f.r;
            if (f.estimated && !run.rAfter.empty())
                run.rAfter[size_t(e)] = f.rAfter;
            if (block.residuals)
                for (int t = 0; t < T; ++t)
                    block.residuals[std::int64_t(i) * T + t] = saturateResidual(res[size_t(t)]);
        }
    });
}
