#include "ancova/ancova_compute.h"

#include "foundation/large_buffers.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr std::int64_t kBlockVoxels = 2048;
// Voxels whose input values are copied together, map after map: each map is
// read along its voxels, and the copies stay in the cache for the fits.
constexpr std::int64_t kRowVoxels = kAncovaRowVoxels;
// The calling thread reports progress and asks for a cancel at most this
// often: each asks the window system (a dialog repaints, events are
// processed), a millisecond or more, so a count of steps per run would cost
// a short run as much as a long one.
constexpr std::chrono::milliseconds kStepInterval{100};

// The threads of the runs, kept from one run to the next: a small design's
// run takes a few milliseconds, and threads started for it would begin late
// into it. A run that finds them busy (two runs at once) starts its own.
std::mutex g_keptPoolMutex;
std::unique_ptr<WorkerPool> g_keptPool;

template <class Work>
void runOnKeptPool(int threads, const Work& work)
{
    std::unique_lock<std::mutex> lock(g_keptPoolMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        WorkerPool pool(threads);
        pool.runWithCaller(work);
        return;
    }
    if (!g_keptPool || g_keptPool->threads() != threads)
        g_keptPool = std::make_unique<WorkerPool>(threads);
    g_keptPool->runWithCaller(work);
}

// A thread's rooms for its voxels, made once per run.
struct AncovaRows {
    AncovaRows(const AncovaModel& model, size_t inputs)
        : scratch(model), table(size_t(model.n) * size_t(model.V) * size_t(kRowVoxels)), work(size_t(2 * model.n)),
          rows(inputs * size_t(kRowVoxels)), out(size_t(model.nMaps) * size_t(kRowVoxels)), tables(size_t(kRowVoxels))
    {
    }
    AncovaScratch scratch;
    std::vector<float> table, work, rows, out;   // table: a room of n x V values for each voxel of a row
    std::vector<const float*> tables;
};

// Runs the model over every voxel; `gather(row, table, work)` gives a voxel's
// table from `row`, the voxel's value in every input map (in `table`, a room
// of n x V values, where it is not `row` itself), or null for a voxel that is
// skipped (its map values stay 0). Every thread, the calling one among
// them, takes blocks of voxels from one counter until none is left, so no
// thread waits for another before the end; the calling thread also reports
// progress and asks for a cancel between its blocks.
template <class Gather>
AncovaRunStatus runModel(const AncovaModel& model, std::int64_t nVox, const std::vector<const float*>& inputs,
                         const AncovaRun& run, const Gather& gather, AncovaResult& result, QString& why)
{
    const size_t K = inputs.size();
    result = AncovaResult{};
    result.designType = model.code;
    try {
        // Tens of megabytes: in large pages, or the first touch of each page costs more than the fits.
        // Left unset: each block writes all its voxels' values (a skipped voxel's as 0), so the
        // pages are first touched by the threads that fill them, not by a serial fill before.
        reserveLargeBuffer(result.maps, size_t(model.nMaps) * size_t(nVox));
        result.maps.resize(size_t(model.nMaps) * size_t(nVox));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR: Insufficient memory for creating ANCOVA map file!");
        return AncovaRunStatus::Refused;
    }
    // The dialog shows from the start, and a cancel asked for by then ends the run here.
    if (run.progress)
        run.progress(0);
    if (run.cancelled && run.cancelled()) {
        result = AncovaResult{};
        return AncovaRunStatus::Cancelled;
    }
    const std::int64_t blocks = (nVox + kBlockVoxels - 1) / kBlockVoxels;
    const int threads = int(std::min<std::int64_t>(std::max(1, run.threads), blocks));
    float* maps = result.maps.data();
    const size_t nMaps = size_t(model.nMaps);
    std::atomic<std::int64_t> nextBlock{0}, doneBlocks{0};
    std::atomic<bool> stop{false};
    const auto block = [&](AncovaRows& rooms, std::int64_t b) {
        const std::int64_t v1 = std::min(nVox, (b + 1) * kBlockVoxels);
        for (std::int64_t r0 = b * kBlockVoxels; r0 < v1; r0 += kRowVoxels) {
            const std::int64_t count = std::min(v1, r0 + kRowVoxels) - r0;
            for (size_t k = 0; k < K; ++k) {
                const float* in = inputs[k] + r0;
                float* to = rooms.rows.data() + k;
                for (std::int64_t v = 0; v < count; ++v)
                    to[size_t(v) * K] = in[v];
            }
            // The row's values voxel after voxel, then stored along each map.
            const size_t cell = size_t(model.n) * size_t(model.V);
            for (std::int64_t v = 0; v < count; ++v)
                rooms.tables[size_t(v)] =
                    gather(rooms.rows.data() + size_t(v) * K, rooms.table.data() + size_t(v) * cell, rooms.work.data());
            float* out = rooms.out.data();
            model.computeRow(rooms.tables.data(), int(count), out, rooms.scratch);
            for (size_t m = 0; m < nMaps; ++m) {
                float* to = maps + m * size_t(nVox) + size_t(r0);
                for (std::int64_t v = 0; v < count; ++v)
                    to[v] = out[size_t(v) * nMaps + m];
            }
        }
    };
    const auto share = [&](bool onCaller) {
        AncovaRows rooms(model, K);
        auto nextStep = std::chrono::steady_clock::now() + kStepInterval;
        while (!stop.load(std::memory_order_relaxed)) {
            const std::int64_t b = nextBlock.fetch_add(1);
            if (b >= blocks)
                break;
            block(rooms, b);
            const std::int64_t done = doneBlocks.fetch_add(1) + 1;
            if (onCaller && std::chrono::steady_clock::now() >= nextStep) {
                if (run.progress)
                    run.progress(int(100 * done / blocks));
                if (run.cancelled && run.cancelled())
                    stop = true;
                nextStep = std::chrono::steady_clock::now() + kStepInterval;
            }
        }
    };
    if (threads == 1) {
        share(true);
    } else {
        runOnKeptPool(threads, share);
    }
    if (stop || (run.cancelled && run.cancelled())) {   // also a cancel during the last blocks
        result = AncovaResult{};
        return AncovaRunStatus::Cancelled;
    }
    if (run.progress)
        run.progress(100);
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
    // The row holds the table as it is: value j of subject s is input s * V + j. A subject's value
    // that is not a number, or its 0 where its GLM fitted nothing, is no data: the voxel is left out,
    // as the GLM input leaves it out.
    const bool zeroSkips = model.zeroSkips();
    const size_t values = size_t(n) * size_t(V);
    std::atomic<std::int64_t> leftOut{0};
    const auto gather = [&leftOut, zeroSkips, values](const float* row, float*, float*) -> const float* {
        size_t missing = 0;
        for (size_t i = 0; i < values; ++i)
            missing += !std::isfinite(row[i]) || (zeroSkips && row[i] == 0.0f) ? 1 : 0;
        if (missing == 0)
            return row;
        if (missing < values)
            leftOut.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    };
    const AncovaRunStatus status = runModel(model, nVox, inputs, run, gather, result, why);
    if (status == AncovaRunStatus::Done)
        result.leftOutVoxels = leftOut.load();
    return status;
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
    // Where in a voxel's row (map 0, then beta after beta) each subject's
    // baseline (RFX: its constant) and each value's beta lie; value 0 of a
    // subject is its baseline, each other one the baseline plus its beta.
    std::vector<int> baseAt(size_t(n), 0), betaAt(size_t(n) * size_t(V), 0);
    for (int s = 0; s < n; ++s) {
        baseAt[size_t(s)] = 1 + V * s + V - 1;
        for (int j = 1; j < V; ++j)
            betaAt[size_t(s) * V + j] = 1 + (g.rfxLayout ? V * s : (V - 1) * s) + j - 1;
    }
    const auto gather = [&, n, V, P, S](const float* row, float* table, float* work) -> const float* {
        if (row[0] == 0.0f)
            return nullptr;
        float* base = work;
        if (g.rfxLayout) {
            for (int s = 0; s < n; ++s)
                base[s] = row[baseAt[size_t(s)]];
        } else {
            float* cnt = base + n;
            std::fill(base, base + 2 * n, 0.0f);
            for (int i = 0; i < S; ++i) {
                const int s = g.studySubject[size_t(i)];
                base[s] += row[1 + P - S + i];
                cnt[s] += 1.0f;
            }
            for (int s = 0; s < n; ++s)
                if (cnt[s] > 0.0f)
                    base[s] /= cnt[s];
        }
        bool zero = false;
        for (int s = 0; s < n; ++s) {
            float* values = table + size_t(s) * V;
            const int* at = betaAt.data() + size_t(s) * V;
            values[0] = base[s];
            zero |= base[s] == 0.0f;
            for (int j = 1; j < V; ++j) {
                values[j] = base[s] + row[at[j]];
                zero |= values[j] == 0.0f;
            }
        }
        return zeroSkips && zero ? nullptr : table;
    };
    return runModel(model, nVox, inputs, run, gather, result, why);
}
