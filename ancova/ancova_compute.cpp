#include "ancova/ancova_compute.h"

#include "foundation/large_buffers.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::int64_t kBlockVoxels = 2048;
// Voxels whose input values are copied together, map after map: each map is
// read along its voxels, and the copies stay in the cache for the fits.
constexpr std::int64_t kRowVoxels = 128;

// Gathers a voxel's table from `row`, the voxel's value in every input map;
// false when the voxel is skipped.
using Gather = std::function<bool(const float* row, float* table, std::vector<float>& work)>;

AncovaRunStatus runModel(const AncovaModel& model, std::int64_t nVox, const std::vector<const float*>& inputs,
                         const AncovaRun& run, const Gather& gather, AncovaResult& result, QString& why)
{
    const size_t K = inputs.size();
    result = AncovaResult{};
    result.designType = model.code;
    try {
        // Tens of megabytes: in large pages, or the first touch of each page costs more than the fits.
        reserveLargeBuffer(result.maps, size_t(model.nMaps) * size_t(nVox));
        result.maps.assign(size_t(model.nMaps) * size_t(nVox), 0.0f);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating ANCOVA map file!");
        return AncovaRunStatus::Refused;
    }
    const std::int64_t blocks = (nVox + kBlockVoxels - 1) / kBlockVoxels;
    const int threads = std::max(1, run.threads);
    WorkerPool pool(threads);
    // Groups of blocks between progress steps and cancel checks.
    const std::int64_t perGroup = std::max<std::int64_t>(threads * 4, blocks / 50 + 1);
    float* maps = result.maps.data();
    for (std::int64_t first = 0; first < blocks; first += perGroup) {
        if (run.cancelled && run.cancelled()) {
            result = AncovaResult{};
            return AncovaRunStatus::Cancelled;
        }
        const std::int64_t count = std::min(perGroup, blocks - first);
        pool.run(int(count), [&](int b0, int b1) {
            AncovaScratch scratch(model);
            std::vector<float> table(size_t(model.n) * size_t(model.V));
            std::vector<float> out(size_t(model.nMaps));
            std::vector<float> work;
            std::vector<float> rows(K * size_t(kRowVoxels));
            for (std::int64_t b = first + b0; b < first + b1; ++b) {
                const std::int64_t v1 = std::min(nVox, (b + 1) * kBlockVoxels);
                for (std::int64_t r0 = b * kBlockVoxels; r0 < v1; r0 += kRowVoxels) {
                    const std::int64_t r1 = std::min(v1, r0 + kRowVoxels);
                    for (size_t k = 0; k < K; ++k) {
                        const float* in = inputs[k] + r0;
                        float* to = rows.data() + k;
                        for (std::int64_t v = 0; v < r1 - r0; ++v)
                            to[size_t(v) * K] = in[v];
                    }
                    for (std::int64_t v = r0; v < r1; ++v) {
                        if (!gather(rows.data() + size_t(v - r0) * K, table.data(), work))
                            continue;
                        model.compute(table.data(), out.data(), scratch);
                        for (int m = 0; m < model.nMaps; ++m)
                            maps[size_t(m) * size_t(nVox) + size_t(v)] = out[size_t(m)];
                    }
                }
            }
        });
        if (run.progress)
            run.progress(int(100 * (first + count) / blocks));
    }
    if (run.cancelled && run.cancelled()) {   // a cancel during the last group
        result = AncovaResult{};
        return AncovaRunStatus::Cancelled;
    }
    if (model.code == 11) {
        result.covariateGroupMeans = model.covariateGroupMeans;
        result.inverseXtX.assign(size_t(model.p), std::vector<float>(size_t(model.p), 0.0f));
        for (int i = 0; i < model.p; ++i)
            for (int j = 0; j < model.p; ++j)
                result.inverseXtX[size_t(i)][size_t(j)] = float(model.XtXinv[size_t(i) * model.p + j]);
    }
    return AncovaRunStatus::Done;
}

} // namespace

int ancovaValuesPerSubject(const AncovaGlmSource& g, int n, QString& why)
{
    if (n < 1)
        return 0;
    if (g.rfxLayout)
        return g.predictors / n;
    if (g.predictors - g.studies < 0 || (g.predictors - g.studies) % n != 0) {
        why = QStringLiteral("ERROR - RFX ANCOVA analysis requires same number of betas for each subject!");
        return 0;
    }
    return (g.predictors - g.studies) / n + 1;
}

AncovaRunStatus computeAncovaMaps(const ANCOVAState& design, const AncovaMapSource& src, std::int64_t nVox,
                                  const AncovaRun& run, AncovaResult& result, QString& why)
{
    AncovaModel model;
    if (!prepareAncovaModel(design, src.V, model, why))
        return AncovaRunStatus::Refused;
    if (std::int64_t(src.maps.size()) < std::int64_t(model.n) * src.V || nVox <= 0) {
        why = QStringLiteral("ERROR - There are not enough maps for %1 subjects with %2 values each!")
                  .arg(model.n)
                  .arg(src.V);
        return AncovaRunStatus::Refused;
    }
    const int n = model.n, V = src.V;
    const std::vector<const float*> inputs(src.maps.begin(), src.maps.begin() + std::ptrdiff_t(n) * V);
    const Gather gather = [&](const float* row, float* table, std::vector<float>&) {
        std::copy(row, row + std::ptrdiff_t(n) * V, table);
        return true;
    };
    return runModel(model, nVox, inputs, run, gather, result, why);
}

AncovaRunStatus computeAncovaMaps(const ANCOVAState& design, const AncovaGlmSource& g, std::int64_t nVox,
                                  const AncovaRun& run, AncovaResult& result, QString& why)
{
    const int n = design.ancovaNrOfSubjects;
    const int V = g.V;
    AncovaModel model;
    if (!prepareAncovaModel(design, V, model, why))
        return AncovaRunStatus::Refused;
    if (!g.glmMaps || nVox <= 0 || g.predictors < 1) {
        why = QStringLiteral("ERROR - The document holds no GLM for the ANCOVA!");
        return AncovaRunStatus::Refused;
    }
    if (!g.rfxLayout) {
        if (int(g.studySubject.size()) < g.studies) {
            why = QStringLiteral("ERROR - The subjects of the GLM's studies are not known!");
            return AncovaRunStatus::Refused;
        }
        for (int i = 0; i < g.studies; ++i)
            if (g.studySubject[size_t(i)] < 0 || g.studySubject[size_t(i)] >= n) {
                why = QStringLiteral("ERROR - Study %1 of the GLM belongs to subject %2, but the design has %3 "
                                     "subjects!")
                          .arg(i + 1)
                          .arg(g.studySubject[size_t(i)] + 1)
                          .arg(n);
                return AncovaRunStatus::Refused;
            }
    }
    const bool zeroSkips = model.zeroSkips();
    const int P = g.predictors, S = g.studies;
    // The input maps: map 0 (zero outside the GLM's voxels), then the betas.
    std::vector<const float*> inputs{g.glmMaps};
    for (int m = 0; m < P; ++m)
        inputs.push_back(g.glmMaps + size_t(g.betaOffset + m) * size_t(nVox));
    const int offset = g.betaOffset;
    const Gather gather = [&, n, V, P, S, offset](const float* row, float* table, std::vector<float>& work) {
        const auto map = [&](std::int64_t m) { return m == 0 ? row[0] : row[1 + (m - offset)]; };
        if (map(0) == 0.0f)
            return false;
        work.assign(size_t(2 * n), 0.0f);
        float* base = work.data();
        float* cnt = work.data() + n;
        if (g.rfxLayout) {
            for (int s = 0; s < n; ++s) {
                base[s] = map(g.betaOffset + V * s + V - 1);
                cnt[s] = 1.0f;
            }
        } else {
            for (int i = 0; i < S; ++i) {
                const int s = g.studySubject[size_t(i)];
                base[s] += map(g.betaOffset + P - S + i);
                cnt[s] += 1.0f;
            }
            for (int s = 0; s < n; ++s)
                if (cnt[s] > 0.0f)
                    base[s] /= cnt[s];
        }
        for (int s = 0; s < n; ++s) {
            for (int j = 0; j < V; ++j) {
                float value = base[s];
                if (j > 0) {
                    const std::int64_t beta = g.rfxLayout ? std::int64_t(V) * s + j - 1 : std::int64_t(V - 1) * s + j - 1;
                    value = base[s] + map(g.betaOffset + beta);
                }
                table[size_t(s) * V + j] = value;
                if (zeroSkips && value == 0.0f)
                    return false;
            }
        }
        return true;
    };
    return runModel(model, nVox, inputs, run, gather, result, why);
}
