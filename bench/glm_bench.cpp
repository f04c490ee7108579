// The GLM file of 44 maps over a 58 x 40 x 46 grid read and written, and the
// millisecond convolution of a 400-volume predictor at TR 2000.
// bench/compare_numpy.py times numpy.fromfile/tofile and
// scipy.signal.fftconvolve on the same sizes.

#include "glm/glm_file.h"
#include "glm/hrf_convolution.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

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

}  // namespace

BENCHMARK_MAIN();
