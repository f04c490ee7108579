// The GLM file of 44 maps over a 58 x 40 x 46 grid read and written, the
// millisecond convolution of a 400-volume predictor at TR 2000, and the
// single-study GLM of a 58 x 40 x 46 x 300 VTC on disk (10 predictors and
// the constant) on all cores: plain, AR(1)-corrected, a t and an ESS F map,
// and one pass over the GLM's maps. bench/compare_numpy.py times
// numpy.fromfile/tofile, scipy.signal.fftconvolve and numpy.linalg.lstsq of
// the same VTC file and design.

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "glm/glm_contrast_maps.h"
#include "glm/glm_file.h"
#include "glm/hrf_convolution.h"
#include "preprocessing/worker_pool.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

namespace {

GlmFileRecord benchGlm()
{
    GlmFileRecord g;
    g.type = 1;
    g.nrOfPredictors = 20;   // 2 x 20 + 4 = 44 maps with serial correlation
    g.serialCorrelation = true;
    g.nrOfTimePoints = 400;
    g.nrOfConfounds = 1;
    g.nrOfStudies = 1;
    g.resolution = 3;
    g.box = VolumeBox{0, 174, 0, 120, 0, 138, 3};   // 58 x 40 x 46
    g.studyTimePoints = {400};
    g.functionalFiles = QStringList{"/d/run1.vtc"};
    g.designFiles = QStringList{"/d/run1.sdm"};
    for (int p = 0; p < g.nrOfPredictors; ++p) {
        g.labels.append(QStringLiteral("Predictor: %1").arg(p + 1));
        g.names.append(QStringLiteral("P%1").arg(p + 1));
    }
    g.red = g.green = g.blue = std::vector<int>(size_t(g.nrOfPredictors), 100);
    g.design.assign(size_t(g.nrOfTimePoints) * size_t(g.nrOfPredictors), 0.5f);
    g.xtxInverse.assign(size_t(g.nrOfPredictors) * size_t(g.nrOfPredictors), 0.1f);
    g.maps.resize(size_t(g.nrOfMaps() * g.nrOfElements()));
    for (size_t i = 0; i < g.maps.size(); ++i)
        g.maps[i] = float(i % 1000) * 0.01f;
    return g;
}

struct Files {
    Files() : glm(benchGlm())
    {
        QString why;
        if (!writeGlmFile(path(), glm, why))
            qFatal("can not write the benchmark GLM");
    }
    QString path() const { return dir.filePath(QStringLiteral("bench.glm")); }
    QTemporaryDir dir;
    GlmFileRecord glm;
};

Files& files()
{
    static Files f;
    return f;
}

void BM_ReadGlm_44Maps(benchmark::State& state)
{
    const QString path = files().path();
    for (auto _ : state) {
        GlmFileRecord r;
        QString why;
        if (!readGlmFile(path, r, why))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.maps.data());
    }
}
BENCHMARK(BM_ReadGlm_44Maps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGlm_44Maps(benchmark::State& state)
{
    Files& f = files();
    const QString path = f.dir.filePath(QStringLiteral("written.glm"));
    for (auto _ : state) {
        QString why;
        if (!writeGlmFile(path, f.glm, why))
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_WriteGlm_44Maps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MsConvolution_400Volumes(benchmark::State& state)
{
    const int tr = 2000, volumes = 400;
    std::vector<float> boxcar(size_t(tr) * volumes, 0.0f);
    for (int start = 10000; start + 12000 < tr * volumes; start += 40000)
        std::fill(boxcar.begin() + start, boxcar.begin() + start + 12000, 1.0f);
    std::vector<float> kernel;
    QString why;
    const std::array<float, 7> params{6, 16, 1, 1, 6, 0, 32};
    for (auto _ : state) {
        if (!hrfKernel(HRFModel::TwoGamma, 1, true, params, 2.5f, 1.25f, kernel, why))
            state.SkipWithError("no kernel");
        benchmark::DoNotOptimize(convolveMilliseconds(boxcar, tr, volumes, kernel).data());
    }
}
BENCHMARK(BM_MsConvolution_400Volumes)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Single-study GLM of a whole-brain VTC ----

constexpr int kVolumes = 300, kPredictors = 10;

// The VTC (file in CXZN_BENCH_DIR when set, for compare_numpy.py, with the
// design as "glm_bench_design.raw" (float32, T x 11) and the header size in
// "glm_bench_header.txt") linked to an anatomical document on disk.
struct GlmRun {
    // brain: only voxels inside an ellipsoid (about half the box) carry
    // signal; the rest are 0 and fall below the intensity threshold.
    explicit GlmRun(bool brain = false)
    {
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() || brain ? tmp.path() : QString::fromLocal8Bit(env);
        QDir::setCurrent(folder);
        NrOfWorkerThreads = int(std::max(1u, std::thread::hardware_concurrency()));
        doc.TypeExtension = ".vmr";
        doc.VTCResolution = 3;
        doc.VTCXStart = 0, doc.VTCXEnd = 174, doc.VTCYStart = 0, doc.VTCYEnd = 120, doc.VTCZStart = 0, doc.VTCZEnd = 138;
        doc.VTCNrOfVolumes = kVolumes;
        const size_t voxels = size_t(58) * 40 * 46;
        doc.VTCData.resize(voxels * kVolumes);
        std::uint32_t s = 7u;
        for (size_t v = 0; v < voxels; ++v) {
            const double dx = (double(v % 58) - 29) / 27, dy = (double(v / 58 % 40) - 20) / 19,
                         dz = (double(v / (58 * 40)) - 23) / 22;
            const bool inside = !brain || dx * dx + dy * dy + dz * dz < 1.0;
            for (int t = 0; t < kVolumes; ++t) {
                s = s * 1664525u + 1013904223u;
                doc.VTCData[v * kVolumes + size_t(t)] =
                    inside ? std::uint16_t(1000 + int(v % 7) * ((t / 15) % 2) * 10 + int((s >> 16) % 40)) : 0;
            }
        }
        doc.designNrOfTimePoints = kVolumes;
        doc.designNrOfPredictors = kPredictors;
        doc.designIncludesConstant = false;
        doc.designFirstConfoundPredictor = kPredictors;
        doc.designPredictorValues.assign(size_t(kPredictors) * kVolumes, 0.0f);
        for (int p = 0; p < kPredictors; ++p) {
            doc.designPredictorNames.append(QStringLiteral("P%1").arg(p + 1));
            for (int t = 0; t < kVolumes; ++t)
                doc.designPredictorValues[size_t(p) * kVolumes + size_t(t)] =
                    float(std::sin(0.01 * (p + 1) * t + p)) + ((t / (10 + p)) % 2 ? 1.0f : 0.0f);
        }
        const QString path = QDir(folder).filePath(QStringLiteral("glm_bench.vtc"));
        int header = 0, n = 0, r = 0, a, b, c, d, e, f;
        if (!doc.saveVTCFile(path) || !doc.getHeaderSizeOfVTC(path, header, n, r, a, b, c, d, e, f))
            qFatal("can not write the benchmark VTC");
        doc.VTCData.clear();
        doc.VTCLinked = true;
        doc.LinkedVTCFile = path;
        doc.VTCHeaderSize = header;
        std::vector<float> X(size_t(kVolumes) * (kPredictors + 1), 1.0f);
        for (int t = 0; t < kVolumes; ++t)
            for (int p = 0; p < kPredictors; ++p)
                X[size_t(t) * (kPredictors + 1) + size_t(p)] = doc.designPredictorValues[size_t(p) * kVolumes + size_t(t)];
        QFile design(QDir(folder).filePath(QStringLiteral("glm_bench_design.raw")));
        if (design.open(QIODevice::WriteOnly))
            design.write(reinterpret_cast<const char*>(X.data()), qint64(X.size() * sizeof(float)));
        QFile h(QDir(folder).filePath(QStringLiteral("glm_bench_header.txt")));
        if (h.open(QIODevice::WriteOnly))
            h.write(QByteArray::number(header));
        doc.computeSingleStudyGLM(2, nullptr, false);   // warms the page cache
    }
    QTemporaryDir tmp;
    QString folder;
    CerebrixZnDoc doc;
};

GlmRun& glmRun()
{
    static GlmRun r;
    return r;
}

void fitRuns(benchmark::State& state, bool ar1)
{
    GlmRun& r = glmRun();
    r.doc.CorrectForSerialCorrelations = ar1;
    for (auto _ : state)
        r.doc.computeSingleStudyGLM(2, nullptr, false);
    r.doc.CorrectForSerialCorrelations = false;
    r.doc.computeSingleStudyGLM(2, nullptr, false);
}
void BM_GlmFit_VTC300(benchmark::State& state) { fitRuns(state, false); }
void BM_GlmFitAR1_VTC300(benchmark::State& state) { fitRuns(state, true); }
// The fit over the brain of the box on 1, 2, 4 and 8 worker threads.
void BM_GlmFitBrain_VTC300(benchmark::State& state)
{
    static GlmRun r(true);
    const int all = NrOfWorkerThreads;
    NrOfWorkerThreads = int(state.range(0));
    r.doc.CorrectForSerialCorrelations = state.range(1) != 0;
    for (auto _ : state)
        r.doc.computeSingleStudyGLM(2, nullptr, false);
    r.doc.CorrectForSerialCorrelations = false;
    NrOfWorkerThreads = all;
}
BENCHMARK(BM_GlmFit_VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlmFitBrain_VTC300)
    ->ArgsProduct({{1, 2, 4, 8}, {0, 1}})
    ->ArgNames({"threads", "ar1"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_GlmFitAR1_VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-thread fit of the whole box right after a 256^3 VMR is opened in
// the same thread, as a user runs it: what the open leaves in the processor
// must not slow the fit (open:0 is the same fit without it).
// bench/compare_glm_after_open.py times it beside numpy.linalg.lstsq on one
// processor.
void BM_GlmFitAfterOpen_VTC300(benchmark::State& state)
{
    GlmRun& r = glmRun();
    static const QString vmr = [&r] {
        const QString path = QDir(r.tmp.path()).filePath(QStringLiteral("opened.vmr"));
        VmrFileRecord rec;
        rec.dimX = rec.dimY = rec.dimZ = 256;
        rec.voxels.assign(size_t(256) * 256 * 256, 0);
        for (size_t i = 0; i < rec.voxels.size(); ++i)
            rec.voxels[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
        QString why;
        if (!writeVmrFile(path, rec, why))
            qFatal("can not write the benchmark VMR");
        return path;
    }();
    const int all = NrOfWorkerThreads;
    NrOfWorkerThreads = 1;
    r.doc.CorrectForSerialCorrelations = state.range(0) != 0;
    CerebrixZnDoc opened;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(1) != 0 && !opened.readVMR(vmr))
            state.SkipWithError("open failed");
        state.ResumeTiming();
        r.doc.computeSingleStudyGLM(2, nullptr, false);
    }
    r.doc.CorrectForSerialCorrelations = false;
    NrOfWorkerThreads = all;
}
BENCHMARK(BM_GlmFitAfterOpen_VTC300)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"ar1", "open"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One contrast map (t, or the ESS F of the first three predictors) from the GLM.
void contrastRuns(benchmark::State& state, bool ess)
{
    GlmRun& r = glmRun();
    GlmContrastInput in;
    in.maps = r.doc.glmBetaMaps.data();
    in.P = r.doc.NrOfPredictors;
    in.N = std::int64_t(r.doc.glmBetaMaps.size()) / (2 * in.P + 3);
    in.T = r.doc.glmNrOfTimePoints;
    in.X = r.doc.GLMDesignMatrix;
    in.xtxInverse = r.doc.glmXtXInverse;
    in.contrast.assign(size_t(in.P), 0.0f);
    in.contrast[0] = in.contrast[1] = in.contrast[2] = 1.0f;
    in.onlyPlusAsContrast = !ess;
    WorkerPool pool(NrOfWorkerThreads);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeGlmContrastMap(in, &pool).values.data());
}
void BM_GlmTMap_VTC300(benchmark::State& state) { contrastRuns(state, false); }
void BM_GlmEssFMap_VTC300(benchmark::State& state) { contrastRuns(state, true); }
BENCHMARK(BM_GlmTMap_VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GlmEssFMap_VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pass over every map of the GLM (the yardstick of the contrast maps).
void BM_GlmMapsPass_VTC300(benchmark::State& state)
{
    GlmRun& r = glmRun();
    for (auto _ : state) {
        double sum = 0.0;
        for (float v : r.doc.glmBetaMaps)
            sum += v;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GlmMapsPass_VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
