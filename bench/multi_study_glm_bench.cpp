// Multi-study GLMs of four VTC studies of 58 x 40 x 46 x 300 on disk (boxes
// one voxel apart in x, 10 predictors and the constant each) on all cores:
// the fixed-effects fit, the random-effects estimates of two subjects and,
// as their yardstick, the four single-study fits. bench/compare_numpy.py
// reads the same four files and solves numpy.linalg.lstsq on the stacked
// data (files and design in CXZN_BENCH_DIR when set).

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

namespace {

// kPredictors leaves out the constant, so each design has 11 columns.
constexpr int kStudies = 4, kVolumes = 300, kPredictors = 10;

// Shared setup of the three benchmarks: the constructor writes four synthetic studies with their
// designs to disk, links them in doc and fits them once. The benchmarks then work on this one
// document, so each must leave the four studies linked.
struct MultiStudyRun {
    MultiStudyRun()
    {
        // Unset and empty count the same: the files then go to the temporary folder and vanish
        // with it. In a named folder they stay for the comparison script.
        const QByteArray env = qgetenv("CXZN_BENCH_DIR");
        folder = env.isEmpty() ? tmp.path() : QString::fromLocal8Bit(env);
        // Changes the working directory of the whole process.
        QDir::setCurrent(folder);
        // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of
        // one.
        NrOfWorkerThreads = int(std::max(1u, std::thread::hardware_concurrency()));
        doc.TypeExtension = ".vmr";
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;   // the anatomical grid the VTCs lie in
        doc.mdmZTransformation = 0;
        doc.glmIntensityThreshold = 100;
        QByteArray info;
        std::vector<float> stacked;
        for (int s = 0; s < kStudies; ++s) {
            CerebrixZnDoc run;
            run.TypeExtension = ".vmr";
            run.VTCResolution = 3;
            // Even studies span x 0 to 174 and odd ones 3 to 177, each 58 voxels of size 3. All
            // four share 3 to 174, which is 57 voxels.
            const int x0 = 3 * (s % 2);   // one voxel apart
            run.VTCXStart = x0, run.VTCXEnd = x0 + 174, run.VTCYStart = 0, run.VTCYEnd = 120;
            run.VTCZStart = 0, run.VTCZEnd = 138;
            run.VTCNrOfVolumes = kVolumes;
            const size_t voxels = size_t(58) * 40 * 46;
            run.VTCData.resize(voxels * kVolumes);
            // A seed per study gives different but repeatable noise; the unsigned arithmetic below
            // wraps by definition.
            std::uint32_t seed = 7u + unsigned(s);
            for (size_t v = 0; v < voxels; ++v)
                for (int t = 0; t < kVolumes; ++t) {
                    seed = seed * 1664525u + 1013904223u;
                    // Time runs fastest within a voxel. The signal switches every 15 volumes with
                    // an amplitude set by v % 7: voxel 3 at volume 20 gets 1000 + 3 * 1 * 10 =
                    // 1030 plus noise of 0 to 39. No value falls below 1000, well above the
                    // threshold of 100 set on doc.
                    run.VTCData[v * kVolumes + size_t(t)] =
                        std::uint16_t(1000 + int(v % 7) * ((t / 15) % 2) * 10 + int((seed >> 16) % 40));
                }
            run.designNrOfTimePoints = kVolumes;
            run.designNrOfPredictors = kPredictors + 1;
            run.designIncludesConstant = true;
            run.designFirstConfoundPredictor = kPredictors;
            // Filling with ones already completes the constant, the last column; the value loop
            // below skips it.
            run.designPredictorValues.assign(size_t(kPredictors + 1) * kVolumes, 1.0f);
            for (int p = 0; p <= kPredictors; ++p) {
                run.designPredictorNames.append(p < kPredictors ? QStringLiteral("P%1").arg(p + 1)
                                                                : QStringLiteral("Constant"));
                run.designPredictorColors.push_back({255, 255, 255});
                // Columns are stored one after the other. Each adds a sine to a boxcar of half
                // period 10 + p, so the predictors differ. For p 0, s 0 and t 10 the value is
                // sin(0.1) + 1, about 1.1.
                for (int t = 0; t < kVolumes && p < kPredictors; ++t)
                    run.designPredictorValues[size_t(p) * kVolumes + size_t(t)] =
                        float(std::sin(0.01 * (p + 1) * t + p + s)) + ((t / (10 + p)) % 2 ? 1.0f : 0.0f);
            }
            // Gives S1_run1, S1_run2, S2_run1 and S2_run2: two subjects with two runs each.
            const QString name = QStringLiteral("S%1_run%2").arg(s / 2 + 1).arg(s % 2 + 1);
            const QString vtc = QDir(folder).filePath(name + QStringLiteral(".vtc"));
            const QString sdm = QDir(folder).filePath(name + QStringLiteral(".sdm"));
            int header = 0, n = 0, r = 0, a, b, c, d, e, f;
            // The order matters: the header size is read back from the file just saved.
            if (!run.saveVTCFile(vtc) || !run.saveSingleRunDesignMatrix(sdm) ||
                !run.getHeaderSizeOfVTC(vtc, header, n, r, a, b, c, d, e, f))
                qFatal("can not write the benchmark studies");
            doc.addStudyAndDesignMatrix(vtc, sdm);
            // One line per study: path, header size in bytes and the number of x voxels to skip to
            // reach the shared box, 1 for files starting at 0 and 0 for those starting at 3.
            info += vtc.toUtf8() + ' ' + QByteArray::number(header) + ' ' + QByteArray::number(1 - x0 / 3) + '\n';
        }
        if (!doc.computeMultiStudyGLM(false, 2, nullptr))   // warms the page cache
            qFatal("the benchmark GLM failed");
        // Dumps the matrix as it stands after the fit above, as raw floats without a header.
        QFile design(QDir(folder).filePath(QStringLiteral("multi_study_design.raw")));
        if (design.open(QIODevice::WriteOnly))
            design.write(reinterpret_cast<const char*>(doc.GLMDesignMatrix.data()),
                         qint64(doc.GLMDesignMatrix.size() * sizeof(float)));
        QFile studies(QDir(folder).filePath(QStringLiteral("multi_study_files.txt")));
        if (studies.open(QIODevice::WriteOnly))
            studies.write(info);
    }
    // Members are destroyed in reverse order, so doc goes before the temporary folder and the
    // feedback object outlives both.
    RecordingFeedback feedback;
    QTemporaryDir tmp;
    QString folder;
    CerebrixZnDoc doc;
};

MultiStudyRun& msRun()
{
    // Built on the first call, which the benchmarks make before their timed loops, so the setup is
    // not measured.
    static MultiStudyRun r;
    return r;
}

void BM_MultiStudyGlm_4VTC300(benchmark::State& state)
{
    MultiStudyRun& r = msRun();
    for (auto _ : state)
        if (!r.doc.computeMultiStudyGLM(false, 2, nullptr))
            state.SkipWithError("fit failed");
}
BENCHMARK(BM_MultiStudyGlm_4VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MultiStudyRfx_4VTC300(benchmark::State& state)
{
    MultiStudyRun& r = msRun();
    for (auto _ : state)
        if (!r.doc.computeMultiStudyRFXGLM(false, 2, nullptr))
            state.SkipWithError("fit failed");
}
BENCHMARK(BM_MultiStudyRfx_4VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick of the random effects: each study linked, its design read and fitted alone.
void BM_FourSingleStudyFits_4VTC300(benchmark::State& state)
{
    MultiStudyRun& r = msRun();
    // Copies, since the lists in the document are cleared below and the names are needed again to
    // link the studies.
    const QStringList vtcs = r.doc.StudyNames, sdms = r.doc.studyDesignFiles;
    for (auto _ : state)
        for (int s = 0; s < kStudies; ++s) {
            // One iteration covers all four studies, so its time compares directly with one
            // multi-study fit.
            if (!r.doc.switchToVTC(vtcs[s], false, 0) || !r.doc.readSingleRunDesignMatrix(sdms[s], kVolumes))
                state.SkipWithError("study failed");
            r.doc.computeSingleStudyGLM(2, nullptr, false);
        }
    // Restores the four links in their first order, outside the timing. The library may call this
    // function several times, and each call reads the lists anew.
    r.doc.clearStudiesGLM();
    for (int s = 0; s < kStudies; ++s)
        r.doc.addStudyAndDesignMatrix(vtcs[s], sdms[s]);
}
BENCHMARK(BM_FourSingleStudyFits_4VTC300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
