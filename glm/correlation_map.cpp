/*
 * Turns a design column into the list of points to correlate on, then correlates each element of a
 * block with those values. Each range of the pool has its own scratch vectors and writes out[i]
 * for its own i alone, so no lock is needed; the counting comes after pool.run.
 */
#include "glm/correlation_map.h"

#include "glm/glm_fit.h"
#include "maps/lag_codec.h"
#include "preprocessing/worker_pool.h"

CorrelationReference correlationReference(const std::vector<float>& column, int T)
{
    CorrelationReference ref;
    for (int t = 0; t < T && size_t(t) < column.size(); ++t)
        if (column[size_t(t)] != -1.0f) {   // -1 marks a point left out of the reference
            ref.values.push_back(column[size_t(t)]);
            ref.points.push_back(t);
        }
    return ref;
}

int correlateBlock(const CorrelationReference& ref, const CorrelationParams& p, int count,
                   const std::function<bool(int i, float* d)>& read, float* out, WorkerPool& pool)
{
    const int K = ref.size();
    pool.run(count, [&](int a, int b) {
        std::vector<float> d(static_cast<size_t>(K)), shifted(static_cast<size_t>(K));
        for (int i = a; i < b; ++i) {
            float& value = out[i];
            value = 0.0f;
            if (!read(i, d.data()))
                continue;
            const float m = (d[size_t(K / 2)] + d[size_t(K - 1)]) * 0.5f;
            // The negated comparison also skips an element whose mean is NaN. With K = 5 the mean
            // is taken over samples 2 and 4.
            if (!(m > p.intensityThreshold))
                continue;
            const LagCorrelation c =
                correlateWithReference(d.data(), ref.values.data(), K, p.lags, p.spearman, shifted.data());
            if (!c.valid)
                continue;
            if (p.lags > 0)
                value = encodeLagValue(c.lag, c.r, p.lagScale, p.sliceFold);
            else
                value = p.sliceFold ? foldSliceR(c.r) : c.r;
        }
    });
    int counted = 0;
    for (int i = 0; i < count; ++i)
        if (out[i] != 0.0f && (p.lags > 0 || out[i] > 0.0f))
            ++counted;
    return counted;
}
