// The document's slice-wise and VTC steps inside their frame: each storage
// format they take, refusals that touch no file, cancel, progress, results
// that do not depend on the worker-thread count, and the side files.

#include "foundation/process_temporary_tag.h"
#include "app/settings_globals.h"
#include "preprocessing/gauss_smoothing.h"
#include "preprocessing/step_frame.h"
#include "preprocessing/temporal_filters.h"
#include "tests/preprocessing/preprocessing_run_fixture.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iterator>

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

const StcGeometry kRun{6, 8, 4, 24}; // rows, columns, slices, volumes

std::int16_t driftingSample(int v, int s, int r, int c)
{
    return std::int16_t(600 + 40 * s + 7 * r + 3 * c + 5 * v + int(60 * std::sin(0.8 * v + r + 2 * c)));
}

class DocumentPreprocessingTest : public PreprocessingRunTest
{
protected:
    // Runs the Gaussian step (FWHM 2 along x, 3 along y, fwhmZ along z) on
    // `threads` threads over a run of `format` under `prefix`, overwriting
    // its input when asked: every volume of the result is the engine's result
    // for that volume alone, every new file has its size, the progress reaches
    // its end, and no temporary is left.
    void expectEveryVolumeSmoothed(const StcGeometry& g, int format, float fwhmZ, int threads, bool overwrite,
                                   const QString& prefix)
    {
        SCOPED_TRACE(testing::Message() << "format " << format << ", " << threads << " threads, " << g.rows << " x "
                                        << g.columns << " x " << g.slices << " x " << g.volumes << ", z FWHM "
                                        << fwhmZ << (overwrite ? ", overwriting" : ""));
        GaussKernel kx, ky, kz;
        QString why;
        ASSERT_TRUE(makeGaussKernel(2.0f, kx, why));
        ASSERT_TRUE(makeGaussKernel(3.0f, ky, why));
        ASSERT_TRUE(makeGaussKernel(fwhmZ, kz, why));
        NrOfWorkerThreads = threads;
        CerebrixZnDoc doc;
        makeRun(doc, g, format, driftingSample, prefix);
        if (overwrite)
            doc.newSTCPrefix = doc.Prefix;
        doc.spatialSmoothingFWHMX = 2.0f;
        doc.spatialSmoothingFWHMY = 3.0f;
        doc.spatialSmoothingFWHMZ = fwhmZ;
        const StcLocation result{dir.path(), doc.newSTCPrefix, QStringLiteral("stc"), format};
        rec.clear();
        ASSERT_TRUE(doc.smoothSpatiallyWithGaussKernel());
        EXPECT_TRUE(rec.messages.empty());
        EXPECT_EQ(rec.progressDialogs.back()->value, 100);
        for (const QString& name : stcFileNames(result, g.slices))
            EXPECT_EQ(QFileInfo(name).size(), format == 1 ? 4 + g.imageSamples() * g.volumes * 2 : g.totalSamples() * 2)
                << name.toStdString();
        for (const auto& [name, bytes] : snapshot())
            EXPECT_FALSE(name.contains(processTemporaryTag())) << name.toStdString();
        const FunctionalDataSet out = output(doc, format);
        ASSERT_FALSE(out.isEmpty());
        std::vector<std::int16_t> vol(size_t(g.volumeSamples()));
        for (int v = 0; v < g.volumes; ++v) {
            for (qint64 i = 0; i < g.volumeSamples(); ++i)
                vol[size_t(i)] =
                    driftingSample(v, int(i / g.imageSamples()), int(i / g.columns % g.rows), int(i % g.columns));
            smoothVolumeGauss3D(vol.data(), g.columns, g.rows, g.slices, kx, ky, kz, nullptr);
            for (qint64 i = 0; i < g.volumeSamples(); ++i)
                ASSERT_EQ(out.sample(v, i), vol[size_t(i)]) << "volume " << v << ", voxel " << i;
        }
    }
};

struct ThreadsGuard
{
    ~ThreadsGuard() { NrOfWorkerThreads = 1; }
};

} // namespace

TEST(StepFrame, ProgressValues)
{
    std::vector<int> values;
    for (int u = 1; u <= 20; ++u)
        values.push_back(stepProgressValue(u, 20));
    EXPECT_EQ(values, (std::vector<int>{4, 9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 59, 64, 69, 74, 79, 84, 89, 94, 99}));
}

TEST_F(DocumentPreprocessingTest, LinearTrendRemovalInFormatsOneAndTwo)
{
    for (const int format : {1, 2}) {
        CerebrixZnDoc doc;
        makeRun(doc, kRun, format, driftingSample, QStringLiteral("f%1").arg(format));
        doc.loadedSTCSlice = 2; // a stale slice in memory must not be taken as input
        doc.sliceTimeCourse.assign(size_t(kRun.imageSamples() * kRun.volumes), 0);
        ASSERT_TRUE(doc.removeLinearTrend());
        const FunctionalDataSet out = output(doc, format);
        ASSERT_FALSE(out.isEmpty());
        for (qint64 i = 0; i < kRun.volumeSamples(); ++i) {
            std::vector<std::int16_t> y(size_t(kRun.volumes));
            const int s = int(i / kRun.imageSamples()), r = int(i / kRun.columns % kRun.rows),
                      c = int(i % kRun.columns);
            for (int v = 0; v < kRun.volumes; ++v)
                y[size_t(v)] = driftingSample(v, s, r, c);
            detrendTimeCourse(y.data(), kRun.volumes);
            for (int v = 0; v < kRun.volumes; ++v)
                ASSERT_EQ(out.sample(v, i), y[size_t(v)]) << "format " << format << " voxel " << i;
        }
        EXPECT_EQ(doc.Prefix, format == 1 ? QStringLiteral("f1-") : QStringLiteral("f2")); // the caller moves on
        EXPECT_EQ(doc.loadedSTCSlice, 0);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("f2_STEP.stc") + processTemporaryTag() + u'_')));
        EXPECT_TRUE(rec.messages.empty());
        EXPECT_EQ(rec.progressDialogs.back()->request.labelText, QStringLiteral("  Linear Trend Removal..."));
        EXPECT_EQ(rec.progressDialogs.back()->value, 100);
    }
}

TEST_F(DocumentPreprocessingTest, RefusalsTouchNoFile)
{
    struct Case
    {
        const char* name;
        int format;
        std::function<void(CerebrixZnDoc&)> spoil;
        std::function<bool(CerebrixZnDoc&)> step;
        QString message;
    };
    const std::vector<Case> cases = {
        {"slice-wise step on format 3", 3, [](CerebrixZnDoc&) {},
         [](CerebrixZnDoc& d) { return d.removeLinearTrend(); },
         QStringLiteral("ERROR - data format not supported for saving slice time corrected FMR project")},
        {"slice-wise step on format 4", 4, [](CerebrixZnDoc&) {},
         [](CerebrixZnDoc& d) { return d.filterTimeCoursesWithGLMDCT(); },
         QStringLiteral("ERROR - data format not supported")},
        {"missing slice file", 1, [this](CerebrixZnDoc&) { QFile::remove(dir.filePath(QStringLiteral("run1-3.stc"))); },
         [](CerebrixZnDoc& d) { return d.smoothTemporallyWithGaussKernel(); }, QStringLiteral("run1-3.stc")},
        {"FWHM of 0", 2, [](CerebrixZnDoc& d) { d.temporalSmoothingFWHM = 0.0f; },
         [](CerebrixZnDoc& d) { return d.smoothTemporallyWithGaussKernel(); }, QStringLiteral("FWHM")},
        {"kernel too wide", 3, [](CerebrixZnDoc& d) { d.spatialSmoothingFWHMX = 57.0f; },
         [](CerebrixZnDoc& d) { return d.smoothSpatiallyWithGaussKernel(); }, QStringLiteral("101")},
        {"cut-off not below half the volumes", 2, [](CerebrixZnDoc& d) { d.hpfCutoffCycles = 12.0f; },
         [](CerebrixZnDoc& d) { return d.filterTimeCoursesWithFFT(); }, QStringLiteral("cut-off")},
        {"frequency domain on 8 x 6 images", 2, [](CerebrixZnDoc& d) { d.fftSmoothingCutoff = 3.0f; },
         [](CerebrixZnDoc& d) { return d.smoothSpatiallyWithFFT(); }, QStringLiteral("powers of two")},
        {"prefix leading elsewhere", 2, [](CerebrixZnDoc& d) { d.newSTCPrefix = QStringLiteral("../x"); },
         [](CerebrixZnDoc& d) { return d.adjustVolumeMeanIntensity(); }, QString()},
        {"slice timing longer than TR", 1,
         [](CerebrixZnDoc& d) {
             d.TR = 100.0f;
             d.InterSliceTime = 50.0f;
         },
         [](CerebrixZnDoc& d) { return d.correctSliceScanTiming(); },
         QStringLiteral("ERROR: NrOfSlices * InterSliceTime > TR !")},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        makeRun(doc, kRun, c.format, driftingSample);
        doc.temporalSmoothingFWHM = 2.0f;
        doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
        doc.hpfCutoffCycles = 2.0f;
        doc.hpfUpperLimitCycles = float(kRun.volumes);
        c.spoil(doc);
        const auto before = snapshot();
        const QString prefix = doc.Prefix;
        rec.clear();
        EXPECT_FALSE(c.step(doc)) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_EQ(doc.Prefix, prefix) << c.name;
        EXPECT_EQ(doc.DataStorageFormat, c.format) << c.name;
        EXPECT_TRUE(doc.volumeTimeCourses.isEmpty()) << c.name;
        ASSERT_EQ(rec.messages.size(), 1u) << c.name;
        EXPECT_TRUE(rec.lastMessageText().contains(c.message)) << c.name << ": " << rec.lastMessageText().toStdString();
    }
}

TEST_F(DocumentPreprocessingTest, CancelWhileOverwritingLeavesTheOldSlicesAndNoTemporaries)
{
    const StcGeometry g{6, 8, 6, 12};
    for (const int format : {1, 2}) {
        CerebrixZnDoc doc;
        makeRun(doc, g, format, driftingSample, QStringLiteral("c%1").arg(format));
        doc.newSTCPrefix = doc.Prefix; // overwrite
        doc.temporalSmoothingFWHM = 2.0f;
        const auto before = snapshot();
        rec.cancelProgressAfter = 4; // the value 1, then slices 1 to 3; cancelled before slice 4
        EXPECT_FALSE(doc.smoothTemporallyWithGaussKernel());
        rec.cancelProgressAfter = -1;
        EXPECT_EQ(snapshot(), before) << format;
        EXPECT_EQ(rec.progressDialogs.back()->value, 100);
        EXPECT_TRUE(rec.messages.empty());
    }
}

TEST_F(DocumentPreprocessingTest, ThreadCountDoesNotChangeTheSavedData)
{
    ThreadsGuard guard;
    const StcGeometry g{16, 16, 5, 30};
    std::vector<QByteArray> results;
    for (const int threads : {1, 8}) {
        NrOfWorkerThreads = threads;
        const QString p = QStringLiteral("t%1").arg(threads);
        {
            CerebrixZnDoc doc;
            makeRun(doc, g, 2, driftingSample, p);
            doc.spatialSmoothingFWHMX = 2.0f;
            doc.spatialSmoothingFWHMY = 3.0f;
            doc.spatialSmoothingFWHMZ = 1.5f;
            ASSERT_TRUE(doc.smoothSpatiallyWithGaussKernel());
            doc.Prefix = doc.newSTCPrefix;
            doc.newSTCPrefix = p + QStringLiteral("_B");
            doc.sscCubicSplineInterpolation = true;
            doc.TR = 2000.0f;
            doc.InterSliceTime = 100.0f;
            ASSERT_TRUE(doc.correctSliceScanTiming());
            doc.Prefix = doc.newSTCPrefix;
            doc.newSTCPrefix = p + QStringLiteral("_C");
            doc.hpfNrOfFourierCycles = 2;
            ASSERT_TRUE(doc.filterTimeCoursesWithGLMFourier());
        }
        QFile f(dir.filePath(p + QStringLiteral("_C.stc")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        results.push_back(f.readAll());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("DM-Fourier.txt"))));
}

TEST_F(DocumentPreprocessingTest, VolumeStepsTakeEveryStorageFormat)
{
    for (const int format : {1, 2, 3, 4}) {
        CerebrixZnDoc doc;
        makeRun(doc, kRun, format, driftingSample, QStringLiteral("v%1").arg(format));
        doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
        ASSERT_TRUE(doc.smoothSpatiallyWithGaussKernel()) << format;
        EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
        const FunctionalDataSet out = output(doc, format);
        ASSERT_FALSE(out.isEmpty());
        // Against the engine on the same volume.
        GaussKernel k;
        QString why;
        ASSERT_TRUE(makeGaussKernel(2.0f, k, why));
        std::vector<std::int16_t> vol(size_t(kRun.volumeSamples()));
        for (qint64 i = 0; i < kRun.volumeSamples(); ++i)
            vol[size_t(i)] = driftingSample(7, int(i / kRun.imageSamples()), int(i / kRun.columns % kRun.rows),
                                            int(i % kRun.columns));
        smoothVolumeGauss3D(vol.data(), kRun.columns, kRun.rows, kRun.slices, k, k, k, nullptr);
        for (qint64 i = 0; i < kRun.volumeSamples(); ++i)
            ASSERT_EQ(out.sample(7, i), vol[size_t(i)]) << format;
    }
}

// The single-file formats stream groups of volumes through the new file:
// every volume, the last group short, on one thread, on three (format 2 a
// stretch of planes at a time) and on twelve (fewer than two volumes a
// thread), is the engine's result for that volume alone.
TEST_F(DocumentPreprocessingTest, GaussianStepStreamsEveryVolumeOfTheSingleFileFormats)
{
    ThreadsGuard guard;
    const StcGeometry g{6, 8, 4, 23};
    GaussKernel kx, ky, kz;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, kx, why));
    ASSERT_TRUE(makeGaussKernel(3.0f, ky, why));
    ASSERT_TRUE(makeGaussKernel(1.5f, kz, why));
    for (const int format : {2, 3})
        for (const int threads : {1, 3, 12}) {
            NrOfWorkerThreads = threads;
            CerebrixZnDoc doc;
            makeRun(doc, g, format, driftingSample, QStringLiteral("s%1_%2").arg(format).arg(threads));
            doc.spatialSmoothingFWHMX = 2.0f;
            doc.spatialSmoothingFWHMY = 3.0f;
            doc.spatialSmoothingFWHMZ = 1.5f;
            ASSERT_TRUE(doc.smoothSpatiallyWithGaussKernel()) << format;
            EXPECT_EQ(doc.Prefix, format == 3 ? doc.newSTCPrefix : QStringLiteral("s2_%1").arg(threads));
            const FunctionalDataSet out = output(doc, format);
            ASSERT_FALSE(out.isEmpty());
            EXPECT_EQ(QFileInfo(dir.filePath(doc.newSTCPrefix + QStringLiteral(".stc"))).size(), g.totalSamples() * 2);
            for (int v = 0; v < g.volumes; ++v) {
                std::vector<std::int16_t> vol(size_t(g.volumeSamples()));
                for (qint64 i = 0; i < g.volumeSamples(); ++i)
                    vol[size_t(i)] =
                        driftingSample(v, int(i / g.imageSamples()), int(i / g.columns % g.rows), int(i % g.columns));
                smoothVolumeGauss3D(vol.data(), g.columns, g.rows, g.slices, kx, ky, kz, nullptr);
                for (qint64 i = 0; i < g.volumeSamples(); ++i)
                    ASSERT_EQ(out.sample(v, i), vol[size_t(i)])
                        << "format " << format << ", " << threads << " threads, volume " << v;
            }
            EXPECT_TRUE(rec.messages.empty());
            EXPECT_EQ(rec.progressDialogs.back()->value, 100);
        }
}

// Voxel-major data of many volumes (planes of 288,000 samples, read in two
// pieces each, four planes a stretch): on one thread and on three, every
// volume is the engine's result for that volume alone.
TEST_F(DocumentPreprocessingTest, GaussianStepOnVoxelMajorDataWritesEveryPieceInOrder)
{
    ThreadsGuard guard;
    const StcGeometry g{16, 18, 25, 1000}; // 7200 voxels, 1048 to a piece
    GaussKernel k;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, k, why));
    std::vector<std::int16_t> expected(size_t(g.totalSamples()));
    for (int v = 0; v < g.volumes; ++v) {
        std::int16_t* vol = expected.data() + v * g.volumeSamples();
        for (qint64 i = 0; i < g.volumeSamples(); ++i)
            vol[i] = driftingSample(v, int(i / g.imageSamples()), int(i / g.columns % g.rows), int(i % g.columns));
        smoothVolumeGauss3D(vol, g.columns, g.rows, g.slices, k, k, k, nullptr);
    }
    for (const int threads : {1, 3}) {
        NrOfWorkerThreads = threads;
        CerebrixZnDoc doc;
        makeRun(doc, g, 4, driftingSample, QStringLiteral("p%1").arg(threads));
        doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
        rec.clear();
        ASSERT_TRUE(doc.smoothSpatiallyWithGaussKernel()) << threads;
        EXPECT_EQ(doc.Prefix, doc.newSTCPrefix);
        EXPECT_TRUE(rec.messages.empty());
        const FunctionalDataSet out = output(doc, 4);
        ASSERT_FALSE(out.isEmpty());
        for (int v = 0; v < g.volumes; ++v)
            for (qint64 i = 0; i < g.volumeSamples(); ++i)
                ASSERT_EQ(out.sample(v, i), expected[size_t(v * g.volumeSamples() + i)])
                    << threads << " threads, volume " << v << ", voxel " << i;
    }
}

// Voxel-major data are read, smoothed and written a stretch of planes at a
// time, only the planes still needed held: one plane a stretch, a z kernel
// longer than the volume, a single slice, a short last stretch.
// Every volume is the engine's result for that volume alone, and the progress
// reaches its end.
TEST_F(DocumentPreprocessingTest, GaussianStepOnVoxelMajorDataInStretchesOfPlanes)
{
    ThreadsGuard guard;
    struct Case {
        StcGeometry g;
        float fwhmZ;
        int threads;
    };
    const Case cases[] = {
        {{44, 48, 7, 1000}, 2.0f, 2},  // 2.1 M samples a plane of all volumes: one plane a stretch, six held
        {{20, 24, 3, 700}, 20.0f, 4},  // h = 18 over three slices
        {{30, 26, 1, 40}, 2.0f, 3},    // one slice
        {{16, 18, 11, 1300}, 4.0f, 5}, // two planes a stretch, the last one short
    };
    for (size_t c = 0; c < std::size(cases); ++c)
        expectEveryVolumeSmoothed(cases[c].g, 4, cases[c].fwhmZ, cases[c].threads, false, QStringLiteral("z%1").arg(c));
}

// On several threads the slice files and the slice-major file are read,
// smoothed and written the same way, each new slice file or plane once its
// plane is done: the stretches above, one that overwrites its input (read to
// its end before any file is replaced), and fewer volumes than the reading's
// jobs a plane.
TEST_F(DocumentPreprocessingTest, GaussianStepOnSliceMajorDataInStretchesOfPlanes)
{
    ThreadsGuard guard;
    struct Case {
        StcGeometry g;
        float fwhmZ;
        int threads;
        bool overwrite;
    };
    const Case cases[] = {
        {{44, 48, 7, 1000}, 2.0f, 2, false},  // one plane a stretch
        {{20, 24, 3, 700}, 20.0f, 4, false},  // h = 18 over three slices
        {{30, 26, 1, 40}, 2.0f, 3, false},    // one slice
        {{16, 18, 11, 1300}, 4.0f, 5, false}, // two planes a stretch, the last one short
        {{16, 18, 11, 1300}, 5.0f, 3, true},  // overwriting the input
        {{64, 64, 5, 6}, 2.0f, 3, false},     // eight reading jobs a plane, six volumes
    };
    for (const int format : {1, 2})
        for (size_t c = 0; c < std::size(cases); ++c)
            expectEveryVolumeSmoothed(cases[c].g, format, cases[c].fwhmZ, cases[c].threads, cases[c].overwrite,
                                      QStringLiteral("y%1_%2").arg(format).arg(c));
}

#if defined(__unix__)
// A write that fails halfway (the file may grow no further, as on a full
// disk) stops the step with the write's reason: no file under the new name,
// no temporaries, the input as it was; on one thread and on three, where the
// stretches written already are dropped with the rest; voxel-major and
// slice-major data.
TEST_F(DocumentPreprocessingTest, GaussianStepOnOneDataFileThatCanNotBeWrittenLeavesNoFile)
{
    ThreadsGuard guard;
    const StcGeometry g{40, 40, 9, 600}; // 17 MB; stretches of two planes
    for (const int format : {4, 2})
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "format " << format);
            NrOfWorkerThreads = threads;
            CerebrixZnDoc doc;
            makeRun(doc, g, format, driftingSample, QStringLiteral("w%1_%2").arg(format).arg(threads));
            doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
            const auto before = snapshot();
            rec.clear();
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            const rlimit low{rlim_t(g.totalSamples()), saved.rlim_max}; // half the new file
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
            const bool smoothed = doc.smoothSpatiallyWithGaussKernel();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
            EXPECT_FALSE(smoothed) << threads;
            EXPECT_EQ(snapshot(), before) << threads;
            ASSERT_EQ(rec.messages.size(), 1u) << threads;
            EXPECT_TRUE(rec.lastMessageText().startsWith(QStringLiteral("Error: Can not write .stc file!\n")))
                << rec.lastMessageText().toStdString();
            EXPECT_TRUE(rec.lastMessageText().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << rec.lastMessageText().toStdString();
            EXPECT_EQ(doc.Prefix, QStringLiteral("w%1_%2").arg(format).arg(threads));
        }
}
#endif

#if defined(__unix__)
// A slice file that can not be written while others are written already or
// under way (the files may grow no further, as on a full disk; a folder holds
// the name of a later slice's temporary) stops the step with the write's
// reason on every thread count: the slice files there before (the input, an
// older result under the new name) as they were, no new file, no temporary.
TEST_F(DocumentPreprocessingTest, GaussianStepOnSliceFilesThatCanNotBeWrittenLeavesTheOldFiles)
{
    ThreadsGuard guard;
    const StcGeometry g{16, 16, 9, 100}; // stretches of two planes: slice 7 comes after six written
    const auto older = [](int v, int s, int r, int c) { return std::int16_t(100 + v + s + r + c); };
    for (const bool full : {true, false})
        for (const bool overwrite : {false, true})
            for (int threads = 2; threads <= 5; ++threads) {
                SCOPED_TRACE(testing::Message() << (full ? "full disk" : "folder in the way") << ", "
                                                << (overwrite ? "overwriting" : "older result") << ", " << threads
                                                << " threads");
                NrOfWorkerThreads = threads;
                CerebrixZnDoc doc;
                const QString prefix = QStringLiteral("u%1%2%3").arg(int(full)).arg(int(overwrite)).arg(threads);
                makeRun(doc, g, 1, driftingSample, prefix);
                doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
                QString why;
                if (overwrite) {
                    doc.newSTCPrefix = doc.Prefix;
                } else {
                    ASSERT_TRUE(writeStcDataSet({dir.path(), doc.newSTCPrefix, QStringLiteral("stc"), 1}, g,
                                                sampledDataSet(g, older), why))
                        << why.toStdString();
                }
                const QString blocked =
                    stcSliceFileName({dir.path(), doc.newSTCPrefix, QStringLiteral("stc"), 1}, 6) +
                    processTemporaryTag() + QLatin1Char('_');
                if (!full) {
                    ASSERT_TRUE(QDir().mkdir(blocked));
                }
                const auto before = snapshot();
                rec.clear();
                const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit saved{};
                ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
                const rlimit low{rlim_t(g.imageSamples() * g.volumes), saved.rlim_max}; // half a slice file
                if (full) {
                    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
                }
                const bool smoothed = doc.smoothSpatiallyWithGaussKernel();
                ::setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, oldHandler);
                EXPECT_FALSE(smoothed);
                EXPECT_EQ(snapshot(), before);
                ASSERT_EQ(rec.messages.size(), 1u);
                EXPECT_TRUE(rec.lastMessageText().startsWith(QStringLiteral("Error: Can not write .stc file!\n")))
                    << rec.lastMessageText().toStdString();
                EXPECT_TRUE(rec.lastMessageText().contains(
                    full ? QString::fromLocal8Bit(std::strerror(EFBIG))
                         : stcSliceFileName({dir.path(), doc.newSTCPrefix, QStringLiteral("stc"), 1}, 6)))
                    << rec.lastMessageText().toStdString();
                if (!full) {
                    ASSERT_TRUE(QDir().rmdir(blocked));
                }
            }
}
#endif

// The slice files are written side by side; one that can not be written (a
// folder holds its name) stops the step with its reason, and the slice files
// it had made already are gone again, on one thread and on three.
TEST_F(DocumentPreprocessingTest, GaussianStepOnSliceFilesThatFailsLeavesNoNewSliceFile)
{
    ThreadsGuard guard;
    for (const int threads : {1, 3}) {
        NrOfWorkerThreads = threads;
        CerebrixZnDoc doc;
        makeRun(doc, kRun, 1, driftingSample, QStringLiteral("f%1").arg(threads));
        doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
        const QString blocked = doc.newSTCPrefix + QStringLiteral("3.stc");
        ASSERT_TRUE(QDir(dir.path()).mkdir(blocked));
        const auto before = snapshot();
        rec.clear();
        EXPECT_FALSE(doc.smoothSpatiallyWithGaussKernel()) << threads;
        EXPECT_EQ(snapshot(), before) << threads;
        EXPECT_TRUE(QFileInfo(dir.filePath(blocked)).isDir());
        ASSERT_EQ(rec.messages.size(), 1u) << threads;
        EXPECT_TRUE(rec.lastMessageText().contains(blocked)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.Prefix, QStringLiteral("f%1-").arg(threads));
    }
}

// A cancel in the middle of the stream, with groups already written (formats
// 2 and 3) or volumes already smoothed (1 and 4): no file under the new name,
// no temporaries, the input untouched (also when the step overwrites it).
TEST_F(DocumentPreprocessingTest, GaussianStepCancelledMidStreamLeavesNoFile)
{
    ThreadsGuard guard;
    NrOfWorkerThreads = 2; // groups of four volumes
    const StcGeometry g{6, 8, 4, 30};
    for (const int format : {1, 2, 3, 4})
        for (const bool overwrite : {false, true}) {
            CerebrixZnDoc doc;
            makeRun(doc, g, format, driftingSample, QStringLiteral("x%1%2").arg(format).arg(int(overwrite)));
            if (overwrite)
                doc.newSTCPrefix = doc.Prefix;
            doc.spatialSmoothingFWHMX = doc.spatialSmoothingFWHMY = doc.spatialSmoothingFWHMZ = 2.0f;
            const auto before = snapshot();
            rec.clear();
            rec.cancelProgressAfter = 20; // the value 1, then volumes 1 to 19
            EXPECT_FALSE(doc.smoothSpatiallyWithGaussKernel());
            rec.cancelProgressAfter = -1;
            EXPECT_EQ(snapshot(), before) << format << " " << overwrite;
            EXPECT_TRUE(rec.messages.empty());
            EXPECT_EQ(rec.progressDialogs.back()->value, 100);
            EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
        }
}

TEST_F(DocumentPreprocessingTest, BasisDesignMatrixFileLiesBesideTheProject)
{
    CerebrixZnDoc doc;
    makeRun(doc, {6, 8, 4, 4}, 1, driftingSample);
    doc.hpfNrOfDCTBasisFunctions = 2;
    ASSERT_TRUE(doc.filterTimeCoursesWithGLMDCT());
    QFile f(dir.filePath(QStringLiteral("DM-DCT.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0.923880 0.707107 1.000000 \n0.382683 -0.707107 1.000000 \n"
                                      "-0.382683 -0.707107 1.000000 \n-0.923880 0.707107 1.000000 \n"));
}

TEST_F(DocumentPreprocessingTest, VtcStepsChangeTheLinkedTimeCoursesInMemory)
{
    CerebrixZnDoc doc;
    EXPECT_FALSE(doc.removeLinearTrendVTC()); // nothing linked: false, silent
    EXPECT_FALSE(doc.smoothTemporallyWithGaussKernelVTC());
    EXPECT_FALSE(doc.smoothVTCSpatiallyWithFFT());
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(rec.progressDialogs.empty());

    doc.VTCResolution = 3;
    doc.VTCXStart = 0;
    doc.VTCXEnd = 12; // 4 planes
    doc.VTCYStart = 0;
    doc.VTCYEnd = 15; // 5
    doc.VTCZStart = 0;
    doc.VTCZEnd = 9; // 3
    doc.VTCNrOfVolumes = 7;
    doc.VTCData.assign(size_t(4 * 5 * 3 * 7), 0);
    for (size_t voxel = 0; voxel < 60; ++voxel)
        for (int t = 0; t < 7; ++t)
            doc.VTCData[voxel * 7 + size_t(t)] = std::uint16_t(t == 3 ? 340 : 0);
    doc.temporalSmoothingFWHM = 2.0f;
    ASSERT_TRUE(doc.smoothTemporallyWithGaussKernelVTC());
    const std::vector<std::uint16_t> spread{0, 10, 80, 160, 80, 10, 0};
    for (size_t voxel = 0; voxel < 60; ++voxel)
        EXPECT_EQ(std::vector<std::uint16_t>(doc.VTCData.begin() + voxel * 7, doc.VTCData.begin() + voxel * 7 + 7),
                  spread);

    for (size_t voxel = 0; voxel < 60; ++voxel)
        for (int t = 0; t < 7; ++t)
            doc.VTCData[voxel * 7 + size_t(t)] = std::uint16_t(100 + 10 * t + voxel);
    ASSERT_TRUE(doc.removeLinearTrendVTC());
    EXPECT_EQ(doc.VTCData[3 * 7 + 0], 133); // level at t = 3
    EXPECT_EQ(doc.VTCData[3 * 7 + 6], 133);

    doc.spatialSmoothingFWHM = 2.0f;
    std::fill(doc.VTCData.begin(), doc.VTCData.end(), 500);
    ASSERT_TRUE(doc.smoothVTCSpatiallyWithGaussKernel());
    EXPECT_EQ(doc.VTCData, std::vector<std::uint16_t>(420, 500));
    EXPECT_TRUE(rec.messages.empty());
}

// More volumes than one block of the VTC step: on one thread (blocks of 16)
// and on eight (one block), each volume as smoothed alone.
TEST_F(DocumentPreprocessingTest, VtcSpatialSmoothingOfManyVolumesAsEachAlone)
{
    ThreadsGuard guard;
    constexpr int nx = 9, ny = 7, nz = 6, volumes = 41;
    constexpr std::int64_t nvox = std::int64_t(nx) * ny * nz;
    std::vector<std::uint16_t> input(size_t(nvox * volumes));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::uint16_t((i * 7919 + i / 41 * 31) % 3001);
    GaussKernel k;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, k, why));
    std::vector<std::uint16_t> expected(input.size());
    for (int t = 0; t < volumes; ++t) {
        std::vector<std::uint16_t> v(static_cast<size_t>(nvox));
        for (std::int64_t i = 0; i < nvox; ++i)
            v[size_t(i)] = input[size_t(i * volumes + t)];
        smoothVolumeGauss3D(v.data(), nx, ny, nz, k, nullptr);
        for (std::int64_t i = 0; i < nvox; ++i)
            expected[size_t(i * volumes + t)] = v[size_t(i)];
    }
    for (const int threads : {1, 8}) {
        NrOfWorkerThreads = threads;
        CerebrixZnDoc doc;
        doc.VTCResolution = 3;
        doc.VTCXStart = 0;
        doc.VTCXEnd = 3 * nx;
        doc.VTCYStart = 0;
        doc.VTCYEnd = 3 * ny;
        doc.VTCZStart = 0;
        doc.VTCZEnd = 3 * nz;
        doc.VTCNrOfVolumes = volumes;
        doc.VTCData = input;
        doc.spatialSmoothingFWHM = 2.0f;
        ASSERT_TRUE(doc.smoothVTCSpatiallyWithGaussKernel());
        EXPECT_EQ(doc.VTCData, expected) << threads << " threads";
    }
}

// A bright voxel in a box with three different extents must spread to its own
// neighbours along x (fastest), y and z: against numpy's separable smoothing
// with the same kernel, centre sample outside the box and rounding per pass.
TEST_F(DocumentPreprocessingTest, VtcSpatialSmoothingSpreadsABrightVoxelOverItsTrueNeighbours)
{
    constexpr int nx = 7, ny = 6, nz = 5, volumes = 2;
    struct Bright
    {
        int x, y, z, value;
    };
    const Bright bright[volumes] = {{2, 3, 1, 30000}, {6, 0, 4, 12000}}; // inside, and in a corner
    for (const float fwhm : {2.0f, 3.0f}) {
        CerebrixZnDoc doc;
        doc.VTCResolution = 3;
        doc.VTCXStart = 60;
        doc.VTCXEnd = 60 + 3 * nx;
        doc.VTCYStart = 30;
        doc.VTCYEnd = 30 + 3 * ny;
        doc.VTCZStart = 90;
        doc.VTCZEnd = 90 + 3 * nz;
        doc.VTCNrOfVolumes = volumes;
        doc.VTCData.assign(size_t(nx * ny * nz * volumes), 0);
        for (int t = 0; t < volumes; ++t)
            doc.VTCData[size_t(((bright[t].z * ny + bright[t].y) * nx + bright[t].x) * volumes + t)] =
                std::uint16_t(bright[t].value);
        doc.spatialSmoothingFWHM = fwhm;
        ASSERT_TRUE(doc.smoothVTCSpatiallyWithGaussKernel());

        QString script = QStringLiteral(
            "import numpy as np\n"
            "f = np.float32(%1); h = int(np.floor(f * np.float32(1.8) * np.float32(0.5) + np.float32(0.5)))\n"
            "s = np.float32(float(f) / np.sqrt(8 * np.log(2)))\n"
            "k = np.arange(-h, h + 1)\n"
            "w = np.exp(np.float32(k * k).astype(np.float64) / float(s * np.float32(-2) * s)).astype(np.float32)\n"
            "w = (w / w.sum(dtype=np.float32)).astype(np.float64)\n"
            "def smooth(v, axis):\n"
            "    v = np.moveaxis(v, axis, -1); n = v.shape[-1]; out = np.zeros_like(v)\n"
            "    for i in range(n):\n"
            "        for j in range(-h, h + 1):\n"
            "            p = i + j\n"
            "            out[..., i] += w[j + h] * (v[..., p] if 0 <= p < n else v[..., i])\n"
            "    return np.moveaxis(np.floor(np.clip(out, 0, 32767) + 0.5), -1, axis)\n")
                             .arg(double(fwhm));
        for (const Bright& b : bright)
            script += QStringLiteral("v = np.zeros((%1, %2, %3))\nv[%4, %5, %6] = %7\n"
                                     "print(' '.join(str(int(x)) for x in smooth(smooth(smooth(v, 2), 1), 0).ravel()))\n")
                          .arg(nz)
                          .arg(ny)
                          .arg(nx)
                          .arg(b.z)
                          .arg(b.y)
                          .arg(b.x)
                          .arg(b.value);
        const auto lines = referenceLines(script);
        ASSERT_EQ(lines.size(), size_t(volumes));
        for (int t = 0; t < volumes; ++t) {
            ASSERT_EQ(lines[size_t(t)].size(), size_t(nx * ny * nz));
            for (int v = 0; v < nx * ny * nz; ++v)
                ASSERT_EQ(doc.VTCData[size_t(v * volumes + t)], lines[size_t(t)][size_t(v)])
                    << "fwhm " << fwhm << " volume " << t << " voxel x " << v % nx << " y " << v / nx % ny << " z "
                    << v / (nx * ny);
        }
        EXPECT_TRUE(rec.messages.empty());
    }
}
