// The document's volume-wise steps: mean intensity adjustment against numpy
// with its "_MIA.rtc" file, and the motion-correction run on a synthetic run
// with known motion (log, design matrix, reference row, refusals).

#include "app/settings_globals.h"
#include "document/project_file.h"
#include "preprocessing/motion_correction.h"
#include "preprocessing/preprocessing_run.h"
#include "tests/preprocessing/preprocessing_run_fixture.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QTextStream>

#include <cmath>

namespace {

using DocumentVolumeStepsTest = PreprocessingRunTest;

std::int16_t blobSample(int s, int r, int c)
{
    const float dx = (c - 9.5f) / 4.0f, dy = (r - 7.0f) / 3.0f, dz = (s - 4.5f) / 2.5f;
    const float dx2 = (c - 5.0f) / 2.0f, dy2 = (r - 10.0f) / 2.0f, dz2 = (s - 3.0f) / 2.0f;
    return std::int16_t(1200 * std::exp(-0.5f * (dx * dx + dy * dy + dz * dz)) +
                        700 * std::exp(-0.5f * (dx2 * dx2 + dy2 * dy2 + dz2 * dz2)));
}

} // namespace

TEST_F(DocumentVolumeStepsTest, MeanIntensityAdjustmentMatchesNumpyInEveryFormat)
{
    const StcGeometry g{5, 7, 3, 9};
    const auto sample = [](int v, int s, int r, int c) {
        return std::int16_t((300 + 37 * s + 11 * r + 5 * c) * (1.0 + 0.03 * v) + ((v * 13 + c) % 7));
    };
    // numpy: scale volume i by m0 / mi in single precision, clamp, round half up.
    const QString script = QStringLiteral(R"(
import sys, numpy as np
V, S, R, C = 9, 3, 5, 7
v, s, r, c = np.meshgrid(np.arange(V), np.arange(S), np.arange(R), np.arange(C), indexing='ij')
x = np.trunc((300 + 37 * s + 11 * r + 5 * c) * (1.0 + 0.03 * v) + ((v * 13 + c) % 7)).reshape(V, -1)
m = x.mean(axis=1)
out = x.copy()
for i in range(1, V):
    p = (x[i] * (m[0] / m[i])).astype(np.float32).astype(np.float64)
    out[i] = np.floor(np.clip(p, 0, 32767) + 0.5)
print(' '.join(str(int(a)) for a in out.ravel()))
sd = np.sqrt((np.sum(m.astype(np.float32).astype(np.float64) ** 2) - np.sum(m) ** 2 / V) / V)
mm = m.astype(np.float32).astype(np.float64)
z = (mm - mm.mean()) / mm.std() if mm.std() > 0.01 else mm
print(' '.join('%8.6f' % a for a in z))
)");
    const std::vector<std::vector<double>> want = referenceLines(script);
    ASSERT_EQ(want.size(), 2u);
    for (const int format : {1, 2, 3, 4}) {
        CerebrixZnDoc doc;
        makeRun(doc, g, format, sample, QStringLiteral("m%1").arg(format));
        ASSERT_TRUE(doc.adjustVolumeMeanIntensity()) << format;
        EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
        const FunctionalDataSet out = output(doc, format);
        ASSERT_EQ(qint64(out.samples.size()), g.totalSamples());
        for (qint64 i = 0; i < g.totalSamples(); ++i)
            ASSERT_EQ(out.samples[size_t(i)], want[0][size_t(i)]) << "format " << format << " sample " << i;
        // The side file: header, then the normalised means.
        const QByteArray rtc = fileBytes(dir.filePath(QStringLiteral("run1_MIA.rtc")));
        ASSERT_TRUE(rtc.startsWith("FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  1\n"
                                   "NrOfDataPoints:  9\n\n\"Volume Intensity\"\n"));
        const QList<QByteArray> lines = rtc.split('\n');
        ASSERT_EQ(lines.size(), 6 + 9 + 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(lines[6 + i].toDouble(), want[1][size_t(i)], 2e-6) << i;
        EXPECT_TRUE(rtc.endsWith("\n") && !rtc.endsWith("\n\n"));
    }
    ASSERT_FALSE(curves.plots.empty());
    const MemoryCurvePlot& plot = *curves.plots.back();
    EXPECT_EQ(plot.request.title, QStringLiteral("Volume Mean Intensity Adjustment"));
    ASSERT_EQ(plot.values.size(), 2u);
    EXPECT_EQ(plot.request.curves[1].name, QStringLiteral("Corrected volume intensity"));
    EXPECT_NEAR(plot.values[1][8], plot.values[1][0], 0.5); // corrected means equal volume 0's
    EXPECT_TRUE(rec.messages.empty());
}

TEST_F(DocumentVolumeStepsTest, MeanIntensityOfOneVolumeAndCancel)
{
    CerebrixZnDoc doc;
    makeRun(doc, {4, 4, 2, 1}, 2, [](int, int s, int r, int c) { return std::int16_t(100 + s + r + c); });
    doc.FileName = dir.filePath(QStringLiteral("noext"));
    ASSERT_TRUE(doc.adjustVolumeMeanIntensity());
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("MIA.rtc"))),
              QByteArray("FileVersion:     2\nType:            DesignMatrix\nNrOfPredictors:  1\n"
                         "NrOfDataPoints:  1\n\n\"Volume Intensity\"\n103.500000\n"));

    CerebrixZnDoc cancelled;
    makeRun(
        cancelled, {4, 4, 2, 6}, 3, [](int v, int, int r, int c) { return std::int16_t(100 + v * 10 + r + c); },
        QStringLiteral("k"));
    const auto before = snapshot();
    rec.cancelProgressAfter = 3;
    EXPECT_FALSE(cancelled.adjustVolumeMeanIntensity());
    rec.cancelProgressAfter = -1;
    EXPECT_TRUE(cancelled.volumeTimeCourses.isEmpty()); // half-scaled data are not kept
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DocumentVolumeStepsTest, MotionCorrectionRunAlignsASyntheticRun)
{
    const StcGeometry g{16, 20, 10, 4};
    // Volume v is the blob moved by v * 0.8 columns (2.4 mm at 3 mm voxels).
    const auto sample = [](int v, int s, int r, int c) {
        const float x = c - 0.8f * v;
        const int x0 = int(std::floor(x));
        const float f = x - x0;
        return std::int16_t((1 - f) * blobSample(s, r, x0) + f * blobSample(s, r, x0 + 1));
    };
    for (const int format : {2, 4}) {
        CerebrixZnDoc doc;
        makeRun(doc, g, format, sample, QStringLiteral("mc%1").arg(format));
        doc.InplaneResolutionX = 3.0f;
        doc.InplaneResolutionY = 3.0f;
        doc.SliceThickness = 3.0f;
        doc.SliceGap = 1.0f;
        doc.mcSamplingStepX = doc.mcSamplingStepY = doc.mcSamplingStepZ = 1;
        doc.createMotionCorrectionParametersPlot();
        ASSERT_TRUE(doc.correctMotion3D(true)) << format;
        EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
        EXPECT_TRUE(doc.mcSourceVolume.empty());

        const QByteArray sdm = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.sdm")));
        const QList<QByteArray> lines = sdm.split('\n');
        ASSERT_EQ(lines.size(), 9 + 4 + 1) << sdm.constData();
        EXPECT_EQ(lines[9], QByteArray("           0           0           0           0           0           0"));
        for (int v = 1; v < 4; ++v) {
            const QList<QByteArray> values = lines[9 + v].simplified().split(' ');
            ASSERT_EQ(values.size(), 6);
            // Moving the volume back by 0.8 v columns: TranslX = -2.4 v mm.
            EXPECT_NEAR(values[0].toDouble(), -2.4 * v, 0.25) << v;
            // The linear blend that moved the volumes also blurs them a little.
            for (int k = 1; k < 6; ++k)
                EXPECT_NEAR(values[k].toDouble(), 0.0, k < 3 ? 0.25 : 0.5) << v << " " << k;
        }
        const QByteArray log = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.log")));
        EXPECT_TRUE(
            log.startsWith("InterpolationMethod: Trilinear\nFullDataSet: Yes\nMaxNrOfLevMarqIterations: 100\n\n"));
        EXPECT_EQ(log.count("-> volume:"), 3);
        EXPECT_FALSE(log.contains("-> volume:    1 ")); // the reference gets no line

        // The corrected volumes match the reference where the blob is.
        const FunctionalDataSet out = output(doc, format);
        double err = 0.0, base = 0.0;
        for (qint64 i = 0; i < g.volumeSamples(); ++i) {
            const int s = int(i / g.imageSamples()), r = int(i / g.columns % g.rows), c = int(i % g.columns);
            if (c < 4 || c > 15)
                continue;
            err += std::abs(out.sample(3, i) - out.sample(0, i));
            base += std::abs(sample(3, s, r, c) - sample(0, s, r, c));
        }
        EXPECT_LT(err, 0.2 * base);
        ASSERT_FALSE(curves.plots.empty());
        EXPECT_NEAR(curves.plots.back()->values[0][3], -7.2, 0.3);
    }
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
}

TEST_F(DocumentVolumeStepsTest, MotionCorrectionRefusalsAndOtherRunTargets)
{
    const StcGeometry g{8, 8, 4, 3};
    const auto sample = [](int, int s, int r, int c) { return std::int16_t(200 + 10 * s + r * c); };
    struct Case
    {
        const char* name;
        std::function<void(CerebrixZnDoc&)> spoil;
        QString message;
    };
    const std::vector<Case> cases = {
        {"missing target",
         [](CerebrixZnDoc& d) {
             d.mcUseOtherFMRAsTarget = true;
             d.mcTargetFMRFile = "/nowhere/x.fmr";
         },
         QStringLiteral("Can not find target FMR \"/nowhere/x.fmr\" for across-run, same-session motion correction")},
        {"reference beyond the run", [](CerebrixZnDoc& d) { d.mcReferenceVolume = 3; }, QStringLiteral("(4)")},
        {"log cannot be written", [this](CerebrixZnDoc&) { QDir(dir.path()).mkdir(QStringLiteral("run1_3DMC.log")); },
         QStringLiteral("ERROR: Can not open motion correction log file.")},
        {"zero voxel size", [](CerebrixZnDoc& d) { d.InplaneResolutionX = 0.0f; }, QStringLiteral("voxel size")},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        makeRun(doc, g, 2, sample);
        c.spoil(doc);
        const auto before = snapshot();
        rec.clear();
        EXPECT_FALSE(doc.correctMotion3D(true)) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        EXPECT_TRUE(doc.volumeTimeCourses.isEmpty()) << c.name;
        EXPECT_TRUE(doc.mcSourceVolume.empty()) << c.name;
        ASSERT_FALSE(rec.messages.empty()) << c.name;
        EXPECT_TRUE(rec.lastMessageText().contains(c.message)) << c.name << ": " << rec.lastMessageText().toStdString();
        QDir(dir.path()).rmdir(QStringLiteral("run1_3DMC.log"));
    }
}

TEST_F(DocumentVolumeStepsTest, ARunWithMotionAndDriftComesOutAlignedAndFlat)
{
    const StcGeometry g{16, 20, 10, 8};
    // Volume v: the blob moved by 0.4 v columns, its intensity scaled by 1 + 0.03 v.
    const auto sample = [](int v, int s, int r, int c) {
        const float x = c - 0.4f * v;
        const int x0 = int(std::floor(x));
        const float f = x - x0;
        return std::int16_t(((1 - f) * blobSample(s, r, x0) + f * blobSample(s, r, x0 + 1)) * (1.0f + 0.03f * v));
    };
    CerebrixZnDoc doc;
    makeRun(doc, g, 2, sample);
    doc.InplaneResolutionX = doc.InplaneResolutionY = 3.0f;
    doc.SliceThickness = 4.0f;
    doc.mcSamplingStepX = doc.mcSamplingStepY = doc.mcSamplingStepZ = 1;
    const QStringList steps{QStringLiteral("run1_MIA"), QStringLiteral("run1_MIA_3DMC"),
                            QStringLiteral("run1_MIA_3DMC_LTR")};
    doc.newSTCPrefix = steps[0];
    ASSERT_TRUE(doc.adjustVolumeMeanIntensity());
    doc.Prefix = doc.newSTCPrefix;
    doc.newSTCPrefix = steps[1];
    doc.createMotionCorrectionParametersPlot();
    ASSERT_TRUE(doc.correctMotion3D(true));
    doc.Prefix = doc.newSTCPrefix;
    doc.newSTCPrefix = steps[2];
    ASSERT_TRUE(doc.removeLinearTrend());
    const FunctionalDataSet out = output(doc, 2);

    // Where the blob is bright, each time course is nearly flat; before, it swept over the edge.
    double before = 0.0, after = 0.0;
    int voxels = 0;
    for (qint64 i = 0; i < g.volumeSamples(); ++i) {
        const int s = int(i / g.imageSamples()), r = int(i / g.columns % g.rows), c = int(i % g.columns);
        if (c < 5 || c > 13 || blobSample(s, r, c) < 300)
            continue;
        ++voxels;
        for (int v = 1; v < g.volumes; ++v) {
            before += std::abs(sample(v, s, r, c) - sample(0, s, r, c));
            after += std::abs(out.sample(v, i) - out.sample(0, i));
        }
    }
    ASSERT_GT(voxels, 20);
    EXPECT_LT(after, 0.15 * before) << after / voxels << " against " << before / voxels;
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run1_MIA.rtc"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run1_3DMC.sdm"))));
}

TEST_F(DocumentVolumeStepsTest, AnotherRunAsTargetAndTheT1SaturatedFirstVolume)
{
    const StcGeometry g{16, 20, 10, 3};
    const auto moved = [](int v, int s, int r, int c) { return blobSample(s, r, std::max(0, c - v)); };
    // The target run: two volumes of the unmoved blob, its own project file.
    {
        CerebrixZnDoc other;
        makeRun(
            other, {16, 20, 10, 2}, 3, [](int, int s, int r, int c) { return blobSample(s, r, c); },
            QStringLiteral("run2"));
    }
    ProjectFileRecord header;
    header.NrOfVolumes = 2;
    header.NrOfSlices = 10;
    header.Prefix = QStringLiteral("run2");
    header.DataStorageFormat = 3;
    header.ResolutionX = 20;
    header.ResolutionY = 16;
    QString why;
    const QString run2 = dir.filePath(QStringLiteral("run2.fmr"));
    ASSERT_TRUE(writeFmrFile(run2, header, why)) << why.toStdString();

    CerebrixZnDoc doc;
    makeRun(doc, g, 2, moved);
    doc.SliceThickness = 3.0f;
    doc.mcSamplingStepX = doc.mcSamplingStepY = doc.mcSamplingStepZ = 1;
    doc.mcUseOtherFMRAsTarget = true;
    doc.mcTargetFMRFile = run2;
    doc.mcCreateExtendedLogFile = true;

    doc.mcReferenceVolume = 2; // run2 holds volumes 0 and 1 only
    const auto before = snapshot();
    EXPECT_FALSE(doc.correctMotion3D(true));
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("(3)")));
    EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("NVolumes = 2")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(doc.stcVolume.empty());

    rec.clear();
    doc.mcReferenceVolume = 1;
    doc.mcAlignT1FirstVolume = true;
    doc.mcT1FirstVolumeFMRFile = run2;
    doc.createMotionCorrectionParametersPlot();
    ASSERT_TRUE(doc.correctMotion3D(true)) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    const QByteArray log = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.log")));
    EXPECT_EQ(log.count("-> volume:"), 4); // every volume, then the T1 volume
    EXPECT_TRUE(log.contains("-> volume:    1 "));
    EXPECT_TRUE(log.contains("\n\n-> volume: T1FirstVol"));
    const QByteArray verbose = fileBytes(dir.filePath(QStringLiteral("run1.fmr_3DMC_verbose.log")));
    EXPECT_TRUE(verbose.contains("volume: 3 iteration: 1   Error: "));
    EXPECT_TRUE(verbose.contains("volume: FMRT1FirstVol iteration: 1"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("run1_CoregFirstVol.amr"))));
    const QList<QByteArray> sdm = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.sdm"))).split('\n');
    ASSERT_EQ(sdm.size(), 9 + 3 + 1);
    EXPECT_NEAR(sdm[9 + 2].simplified().split(' ')[0].toDouble(), -6.0, 0.3); // two columns at 3 mm
    EXPECT_TRUE(doc.stcVolume.empty());
}

// Volumes run on the worker pool in chains of fixed length, so every thread
// count gives the same parameters, logs and corrected data; a cancel from the
// progress dialog stops all threads and leaves nothing behind.
TEST_F(DocumentVolumeStepsTest, MotionCorrectionGivesTheSameRunForEveryThreadCount)
{
    const StcGeometry g{16, 20, 10, 21}; // 20 fitted volumes: five chains
    const auto moved = [](int v, int s, int r, int c) {
        const float x = c - 0.7f * std::sin(0.5f * v), y = r - 0.4f * std::cos(0.3f * v) + 0.4f;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = x - x0, fy = y - y0;
        return std::int16_t((1 - fx) * (1 - fy) * blobSample(s, y0, x0) + fx * (1 - fy) * blobSample(s, y0, x0 + 1) +
                            (1 - fx) * fy * blobSample(s, y0 + 1, x0) + fx * fy * blobSample(s, y0 + 1, x0 + 1));
    };
    struct Run
    {
        QByteArray sdm, log, verbose;
        std::vector<std::int16_t> data;
    };
    const auto runWith = [&](int threads, bool cancel) {
        NrOfWorkerThreads = threads;
        CerebrixZnDoc doc;
        makeRun(doc, g, 2, moved);
        doc.InplaneResolutionX = doc.InplaneResolutionY = 3.0f;
        doc.SliceThickness = 4.0f;
        doc.mcSamplingStepX = doc.mcSamplingStepY = doc.mcSamplingStepZ = 1;
        doc.mcReferenceVolume = 4; // inside the first chain
        doc.mcCreateExtendedLogFile = true;
        doc.createMotionCorrectionParametersPlot();
        // On one thread the fits look at the stop in a fixed order, and the
        // cancel comes after a few of them; on several, only the first look
        // is sure to come before the last volume.
        rec.cancelProgressAfter = !cancel ? -1 : threads == 1 ? 6 : 1;
        const bool done = doc.correctMotion3D(true);
        rec.cancelProgressAfter = -1;
        EXPECT_EQ(done, !cancel) << threads;
        Run r;
        if (done) {
            r.sdm = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.sdm")));
            r.log = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.log")));
            r.verbose = fileBytes(dir.filePath(QStringLiteral("run1.fmr_3DMC_verbose.log")));
            r.data = output(doc, 2).samples;
            // Volume 20 lies 0.7 (sin 10 - sin 2) columns of 3 mm beside the reference.
            EXPECT_NEAR(curves.plots.back()->values[0][20], -2.1 * (std::sin(10.0) - std::sin(2.0)), 0.3) << threads;
        }
        EXPECT_TRUE(doc.volumeTimeCourses.isEmpty());
        return r;
    };
    struct ThreadsGuard
    {
        ~ThreadsGuard() { NrOfWorkerThreads = 1; }
    } guard;
    const Run one = runWith(1, false);
    ASSERT_EQ(one.log.count("-> volume:"), 20);
    ASSERT_EQ(one.verbose.count(" iteration: 1   Error: "), 20);
    for (const int threads : {2, 3, 8}) {
        const Run r = runWith(threads, false);
        EXPECT_EQ(r.sdm, one.sdm) << threads;
        EXPECT_EQ(r.log, one.log) << threads;
        EXPECT_EQ(r.verbose, one.verbose) << threads;
        EXPECT_TRUE(r.data == one.data) << threads;
    }
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();

    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("run1_*")}, QDir::Files))
        QFile::remove(dir.filePath(name));
    const auto before = snapshot();
    for (const int threads : {1, 4})
        (void)runWith(threads, true);
    EXPECT_EQ(snapshot(), before);

    // A run with nothing above the threshold: every fit stops on its zero
    // curvature, the warning comes once from the calling thread, nothing is saved.
    for (const int threads : {1, 4}) {
        NrOfWorkerThreads = threads;
        CerebrixZnDoc dark;
        makeRun(dark, {8, 8, 6, 9}, 2, [](int, int, int, int) { return std::int16_t(50); }, QStringLiteral("dark"));
        dark.mcSamplingStepX = dark.mcSamplingStepY = dark.mcSamplingStepZ = 1;
        rec.clear();
        EXPECT_FALSE(dark.correctMotion3D(true)) << threads;
        ASSERT_EQ(rec.messages.size(), 1u) << threads;
        EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("Zero covariance matrix"))) << threads;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("run1_3DMC.sdm"))));
    }
}

// Volumes that differ only by a constant hold no motion, and the fit can find
// no direction to move in: its curvature matrix turns singular. Through the
// preprocessing run (slice timing first, so that data exist under the new
// prefix before the motion step) every volume keeps zero motion, the run
// ends with its project, there is at most one message for the whole run and
// no slice data without a project. A run that stops in the motion step
// (nothing above the threshold) removes the data it wrote under its prefix.
TEST_F(DocumentVolumeStepsTest, VolumesDifferingByAConstantKeepZeroMotionAndLeaveNoOrphanData)
{
    struct ThreadsGuard
    {
        ~ThreadsGuard() { NrOfWorkerThreads = 1; }
    } guard;
    const struct
    {
        const char* what;
        SampleFunction sample;
        bool completes;
        bool singular;   // every fit but the reference's meets a singular curvature matrix
    } cases[] = {
        {"uniform levels", [](int v, int, int, int) { return std::int16_t(400 + 25 * v); }, true, true},
        {"blob plus a level", [](int v, int s, int r, int c) { return std::int16_t(300 + blobSample(s, r, c) + 25 * v); },
         true, false},
        {"nothing above the threshold", [](int v, int, int, int) { return std::int16_t(40 + v); }, false, false},
    };
    const StcGeometry g{16, 20, 10, 14};
    for (const auto& c : cases)
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 threads").arg(QLatin1String(c.what)).arg(threads).toStdString());
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
                QFile::remove(dir.filePath(name));
            NrOfWorkerThreads = threads;
            CerebrixZnDoc doc;
            makeRun(doc, g, 2, c.sample);
            ASSERT_EQ(doc.saveFMRFile(), 1) << rec.lastMessageText().toStdString();
            FMRPreprocessingValues v;
            v.sliceTiming = v.motionCorrection = true;
            v.temporal = false;
            v.inplaneX = v.inplaneY = 3.0f;
            v.sliceThickness = 3.0f;
            v.gapThickness = 1.0f;
            v.TR = 2000.0f;
            v.interSliceTime = 100.0f;
            v.newSTCPrefix = QStringLiteral("run1_SCSAI_3DMC");
            v.newFMRFileName = QStringLiteral("run1_SCSAI_3DMC.fmr");
            rec.clear();
            DocumentPreprocessingSteps steps(doc);
            const PreprocessingOutcome out = runFMRPreprocessing(doc, v, fieldTextsOf(v), steps);

            const QStringList data = QDir(dir.path()).entryList({QStringLiteral("*.stc")}, QDir::Files);
            if (!c.completes) {
                EXPECT_TRUE(out.stopped);
                EXPECT_TRUE(out.newProjectFile.isEmpty());
                ASSERT_EQ(rec.messages.size(), 1u);
                EXPECT_TRUE(rec.lastMessageText().contains(QStringLiteral("Zero covariance matrix")));
                EXPECT_EQ(data, QStringList{QStringLiteral("run1.stc")});   // the project's own data only
                continue;
            }
            ASSERT_FALSE(out.newProjectFile.isEmpty()) << rec.lastMessageText().toStdString();
            EXPECT_FALSE(out.stopped);
            // No box at all; the singular fits get one line in the log for the run.
            EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
            const QStringList said = rec.logLines.filter(QStringLiteral("singular curvature matrix"));
            EXPECT_EQ(said, c.singular ? QStringList{QStringLiteral("// 3D motion correction: the fit of 13 volume(s) met a "
                                                                    "singular curvature matrix; each keeps the motion "
                                                                    "estimated before that step.")}
                                       : QStringList{});
            EXPECT_EQ(data, (QStringList{QStringLiteral("run1.stc"), QStringLiteral("run1_SCSAI_3DMC.stc")}));

            // Zero motion for every volume; every volume has its line in the log.
            const QList<QByteArray> lines = fileBytes(dir.filePath(QStringLiteral("run1_3DMC.sdm"))).split('\n');
            ASSERT_EQ(lines.size(), 9 + g.volumes + 1);
            for (int i = 0; i < g.volumes; ++i) {
                const QList<QByteArray> values = lines[9 + i].simplified().split(' ');
                ASSERT_EQ(values.size(), 6) << i;
                for (const QByteArray& x : values)
                    EXPECT_EQ(x.toDouble(), 0.0) << i;
            }
            EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("run1_3DMC.log"))).count("-> volume:"), g.volumes - 1);

            // The new project opens on data of its own size.
            EXPECT_EQ(functionalProjectData(out.newProjectFile).size(), size_t(g.totalSamples()));
        }
}
