// The document's smoothing, trend and high-pass steps and the slice-wise
// variants of mean intensity and slice timing: each reads the options from
// the document, runs the step frame and forwards the numbers to the engines.
#include "document/cerebrix_zn_doc.h"

#include "app/settings_globals.h"
#include "foundation/feedback.h"
#include "foundation/safe_write.h"
#include "preprocessing/gauss_smoothing.h"
#include "preprocessing/mean_intensity.h"
#include "preprocessing/slice_timing.h"
#include "preprocessing/step_frame.h"
#include "preprocessing/streamed_gaussian.h"
#include "preprocessing/temporal_filters.h"
#include "preprocessing/worker_pool.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <new>

namespace {

const QString kFormatNotSupported =
    QStringLiteral("ERROR - data format not supported for saving slice time corrected FMR project");
const QString kSaveStcDotStc = QStringLiteral("ERROR: Can not save .stc file: %1%2.stc !");
const QString kSaveStcDash = QStringLiteral("ERROR: Can not save .stc file: %1-%2 !");

// Processes the pixels of one slice: images holds V images of R x C samples.
using SliceProcessor = std::function<void(std::vector<std::int16_t>& images, WorkerPool& pool)>;

// Runs work; a failed allocation inside becomes the message and false.
template <typename Work> bool withMemory(const Work& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
}

struct SliceStep
{
    QString title;
    QString saveError; // %1 the new prefix, %2 the slice from 1
};

// Checks what a slice-wise step needs before anything is read or written.
bool checkSliceStepInput(const CerebrixZnDoc& doc, QString& why, bool& warn)
{
    warn = false;
    if (!checkStcGeometry(doc.stcGeometry(), why))
        return false;
    if (doc.DataStorageFormat != 1 && doc.DataStorageFormat != 2) {
        why = kFormatNotSupported;
        warn = true;
        return false;
    }
    if (!checkStcPrefix(doc.newSTCPrefix, why))
        return false;
    const StcLocation at = doc.stcLocation();
    for (const QString& name : stcFileNames(at, doc.NrOfSlices))
        if (!QFile::exists(name)) {
            // Format-1 readers also take the slice file of the other extension.
            StcLocation other = at;
            other.extension = at.extension == QLatin1String("stc") ? QStringLiteral("dwi") : QStringLiteral("stc");
            if (at.format == 1 && QFile::exists(QString(name).replace(at.extension, other.extension)))
                continue;
            why = QStringLiteral("ERROR: Can not find the data file \"%1\".").arg(name);
            return false;
        }
    return true;
}

// The same check, its failure shown as a warning or an error.
bool sliceStepInputOrQuit(const CerebrixZnDoc& doc)
{
    QString why;
    bool warn = false;
    if (checkSliceStepInput(doc, why, warn))
        return true;
    if (warn)
        showWarningMessageBox(why);
    else
        showCriticalErrorMessageBox(why);
    return false;
}

// The slice-wise walk: every slice is read from the step's input (Prefix),
// processed and written under a temporary name; the files replace the output
// only after the last slice. On cancel or failure nothing is left behind.
bool runSliceStep(CerebrixZnDoc& doc, const SliceStep& step, const SliceProcessor& process)
{
    if (!sliceStepInputOrQuit(doc))
        return false;
    QString why;
    const StcGeometry g = doc.stcGeometry();
    const StcLocation input = doc.stcLocation();
    const StcLocation output{doc.ProjectFolder, doc.newSTCPrefix, doc.DataFileExtension, doc.DataStorageFormat};
    StepProgress progress(step.title);
    SliceStepOutput out;
    if (!out.open(output, g, why)) {
        showCriticalErrorMessageBox(why);
        return false;
    }
    WorkerPool pool(NrOfWorkerThreads);
    std::vector<std::int16_t> images;
    doc.loadedSTCSlice = 0; // the slice held no longer matches a prefix
    try {
        for (int s = 1; s <= g.slices; ++s) {
            if (!progress.unit(s, g.slices))
                return false;
            if (!readStcSliceTimeCourse(input, g, s - 1, images, why)) {
                showCriticalErrorMessageBox(why);
                return false;
            }
            process(images, pool);
            if (!out.writeSlice(s - 1, images.data(), why)) {
                showCriticalErrorMessageBox(step.saveError.arg(doc.newSTCPrefix).arg(s));
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    if (!out.commit(why)) {
        showCriticalErrorMessageBox(step.saveError.arg(doc.newSTCPrefix).arg(g.slices) + QLatin1Char('\n') + why);
        return false;
    }
    doc.sliceTimeCourse.swap(images); // the last slice, processed; not tied to a prefix
    return true;
}

// The linked VTC held in memory: extents along its fastest (x), middle (y)
// and slowest (z) axis, voxel (x, y, z) at (z * ny + y) * nx + x, and the
// number of time points; false when there is none.
struct VtcExtent
{
    int fast = 0, middle = 0, slow = 0, volumes = 0;
    std::int64_t voxels() const { return std::int64_t(fast) * middle * slow; }
};

bool vtcExtent(const CerebrixZnDoc& doc, VtcExtent& e)
{
    if (doc.VTCNrOfVolumes <= 0 || doc.VTCData.empty() || doc.VTCResolution <= 0)
        return false;
    e.fast = (doc.VTCXEnd - doc.VTCXStart) / doc.VTCResolution;
    e.middle = (doc.VTCYEnd - doc.VTCYStart) / doc.VTCResolution;
    e.slow = (doc.VTCZEnd - doc.VTCZStart) / doc.VTCResolution;
    e.volumes = doc.VTCNrOfVolumes;
    if (e.fast <= 0 || e.middle <= 0 || e.slow <= 0)
        return false;
    if (std::int64_t(doc.VTCData.size()) != e.voxels() * e.volumes) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: The VTC data in memory do not match its box."));
        return false;
    }
    return true;
}

// The VTC walk over planes of the slowest axis, one unit of progress a
// plane; planeCourses(base, voxels, pool) processes in place the time courses
// of the plane's voxels, voxel v's at base + v * volumes.
bool runVtcPlanes(CerebrixZnDoc& doc, const QString& title, const VtcExtent& e,
                  const std::function<void(std::uint16_t* base, std::int64_t voxels, WorkerPool& pool)>& planeCourses)
{
    StepProgress progress(title);
    WorkerPool pool(NrOfWorkerThreads);
    const std::int64_t plane = std::int64_t(e.fast) * e.middle;
    return withMemory([&] {
        for (int p = 0; p < e.slow; ++p) {
            if (!progress.unit(p + 1, e.slow))
                return false;
            planeCourses(doc.VTCData.data() + std::int64_t(p) * plane * e.volumes, plane, pool);
        }
        return true;
    });
}

// The same walk; course(i) is the time course of voxel i, processed in place.
bool runVtcCourses(CerebrixZnDoc& doc, const QString& title, const VtcExtent& e,
                   const std::function<void(std::uint16_t* course)>& course)
{
    return runVtcPlanes(doc, title, e, [&](std::uint16_t* base, std::int64_t plane, WorkerPool& pool) {
        pool.run(int(plane), [&](int v0, int v1) {
            for (std::int64_t v = v0; v < v1; ++v)
                course(base + v * e.volumes);
        });
    });
}

bool kernelOrQuit(float fwhm, GaussKernel& kernel)
{
    QString why;
    if (makeGaussKernel(fwhm, kernel, why))
        return true;
    showWarningMessageBox(why);
    return false;
}

// The linked VTC and the kernel of the width; false (after the message for
// a width no kernel fits) when either is missing.
bool vtcAndKernel(const CerebrixZnDoc& doc, float fwhm, VtcExtent& e, GaussKernel& k)
{
    return vtcExtent(doc, e) && kernelOrQuit(fwhm, k);
}

} // namespace

// ---- Mean intensity, slice by slice ----

bool CerebrixZnDoc::adjustSliceMeanIntensity()
{
    const std::int64_t pixels = std::int64_t(ResolutionX) * ResolutionY;
    const int volumes = NrOfVolumes;
    return runSliceStep(*this, {QStringLiteral("  Mean Intensity Adjustment..."), kSaveStcDotStc},
                        [&](std::vector<std::int16_t>& images, WorkerPool&) {
                            const double m0 = sampleMean(images.data(), pixels);
                            for (int i = 1; i < volumes; ++i)
                                scaleSamplesToMean(images.data() + std::int64_t(i) * pixels, pixels, m0);
                        });
}

// ---- Slice scan time correction ----

bool CerebrixZnDoc::correctSliceScanTiming()
{
    if (!(TR > 0.0f) || !(InterSliceTime >= 0.0f) || float(NrOfSlices) * InterSliceTime > TR) {
        showWarningMessageBox(QStringLiteral("ERROR: NrOfSlices * InterSliceTime > TR !"));
        return false;
    }
    const SliceScanOrder order{sscDescending, sscInterleaved, sscInterleaved2};
    const SliceTimingInterpolation method = sscSincInterpolation          ? SliceTimingInterpolation::Sinc
                                            : sscCubicSplineInterpolation ? SliceTimingInterpolation::CubicSpline
                                                                          : SliceTimingInterpolation::Linear;
    const std::int64_t pixels = std::int64_t(ResolutionX) * ResolutionY;
    int slice = 0;
    return runSliceStep(
        *this, {QStringLiteral("  Slice Scan Time Correction..."), QStringLiteral("ERROR: Can not save .STC file!")},
        [&](std::vector<std::int16_t>& images, WorkerPool& pool) {
            const int k = sliceAcquisitionPosition(slice++, NrOfSlices, order);
            const float t = sliceTimeShift(k, InterSliceTime, TR);
            ::correctSliceTiming(images.data(), NrOfVolumes, pixels, t, method, &pool);
        });
}

// ---- Spatial smoothing ----

bool CerebrixZnDoc::smoothSpatiallyWithGaussKernel()
{
    GaussKernel kx, ky, kz{0, {1.0f}}; // 2D: slices stay apart
    if (!kernelOrQuit(spatialSmoothingFWHMX, kx) || !kernelOrQuit(spatialSmoothingFWHMY, ky) ||
        (spatialSmoothing3D && !kernelOrQuit(spatialSmoothingFWHMZ, kz)))
        return false;
    QString why;
    if (!checkStcPrefix(newSTCPrefix, why)) {
        showCriticalErrorMessageBox(why);
        return false;
    }
    StepProgress progress(QStringLiteral("  Gaussian Spatial Smoothing..."));
    freeVolumeTimeCourseMem();
    const StcLocation output{ProjectFolder, newSTCPrefix, DataFileExtension, DataStorageFormat};
    GaussRunEnd end;
    try {
        if (!smoothStcRunGauss(stcLocation(), output, stcGeometry(), kx, ky, kz, NrOfWorkerThreads, progress, end)) {
            if (end.kind == GaussRunEnd::Unread)
                showCriticalErrorMessageBox(end.why);
            else if (end.kind == GaussRunEnd::Unwritten)
                showCriticalErrorMessageBox(
                    QStringLiteral("Error: Can not write .%1 file!\n%2").arg(DataFileExtension, end.why));
            return false;
        }
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory for creating STC volume!"));
        return false;
    }
    if (DataStorageFormat >= 3)
        Prefix = newSTCPrefix; // the single files read by volume or voxel go on from the new data
    return true;
}

bool CerebrixZnDoc::smoothVTCSpatiallyWithGaussKernel()
{
    VtcExtent e;
    GaussKernel k;
    if (!vtcAndKernel(*this, spatialSmoothingFWHM, e, k))
        return false;
    StepProgress progress(QStringLiteral("  Gaussian Spatial Smoothing..."));
    WorkerPool pool(NrOfWorkerThreads);
    const std::int64_t nvox = e.voxels();
    // Volumes are gathered a block at a time: each voxel's samples of the
    // block lie together. At least 16, so that a gather uses much of each
    // line of a voxel's samples, and as many as one run of the workers takes.
    const int perBlock = std::max(16, gaussVolumesPerRun(nvox, pool.threads()));
    std::vector<std::uint16_t> block;
    try {
        block.resize(size_t(nvox) * size_t(perBlock));
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory for creating STC volume!"));
        return false;
    }
    std::uint16_t* data = VTCData.data();
    return withMemory([&] {
        for (int t0 = 0; t0 < e.volumes; t0 += perBlock) {
            const int count = std::min(perBlock, e.volumes - t0);
            pool.run(int(e.slow), [&](int p0, int p1) {
                for (std::int64_t i = std::int64_t(p0) * e.fast * e.middle; i < std::int64_t(p1) * e.fast * e.middle;
                     ++i)
                    for (int b = 0; b < count; ++b)
                        block[size_t(std::int64_t(b) * nvox + i)] = data[i * e.volumes + t0 + b];
            });
            int done = 0;
            bool stopped = false;
            for (; done < count; ++done) {
                if (!progress.unit(t0 + done + 1, e.volumes)) {
                    stopped = true;
                    break;
                }
            }
            // the volumes before a stop, in one run of the worker threads
            smoothVolumesGauss3D(block.data(), done, nvox, e.fast, e.middle, e.slow, k, &pool);
            pool.run(int(e.slow), [&](int p0, int p1) {
                for (std::int64_t i = std::int64_t(p0) * e.fast * e.middle; i < std::int64_t(p1) * e.fast * e.middle;
                     ++i)
                    for (int b = 0; b < done; ++b)
                        data[i * e.volumes + t0 + b] = block[size_t(std::int64_t(b) * nvox + i)];
            });
            if (stopped)
                return false;
        }
        return true;
    });
}

bool CerebrixZnDoc::smoothSpatiallyWithFFT()
{
    const FftSmoothingParams params{fftSmoothingCutoff, fftSmoothingOrigin};
    QString why;
    if (!checkFftSmoothing(ResolutionY, ResolutionX, params, why)) {
        showWarningMessageBox(why);
        return false;
    }
    const std::int64_t pixels = std::int64_t(ResolutionX) * ResolutionY;
    const int rows = ResolutionY, columns = ResolutionX;
    return runSliceStep(*this, {QStringLiteral("  Gaussian Spatial Smoothing [Frequency Domain]..."), kSaveStcDotStc},
                        [&](std::vector<std::int16_t>& images, WorkerPool& pool) {
                            pool.run(NrOfVolumes, [&](int v0, int v1) {
                                for (int v = v0; v < v1; ++v)
                                    smoothImageFFT(images.data() + std::int64_t(v) * pixels, rows, columns, params);
                            });
                        });
}

bool CerebrixZnDoc::smoothVTCSpatiallyWithFFT()
{
    return false; // no frequency-domain smoothing of volume time courses
}

// ---- Linear trend removal ----

bool CerebrixZnDoc::removeLinearTrend()
{
    const std::int64_t pixels = std::int64_t(ResolutionX) * ResolutionY;
    const int n = NrOfVolumes;
    return runSliceStep(*this, {QStringLiteral("  Linear Trend Removal..."), kSaveStcDotStc},
                        [&](std::vector<std::int16_t>& images, WorkerPool& pool) {
                            pool.run(int(pixels), [&](int p0, int p1) {
                                std::vector<std::int16_t> y(static_cast<size_t>(n));
                                for (std::int64_t p = p0; p < p1; ++p) {
                                    for (int t = 0; t < n; ++t)
                                        y[size_t(t)] = images[size_t(std::int64_t(t) * pixels + p)];
                                    detrendTimeCourse(y.data(), n);
                                    for (int t = 0; t < n; ++t)
                                        images[size_t(std::int64_t(t) * pixels + p)] = y[size_t(t)];
                                }
                            });
                        });
}

bool CerebrixZnDoc::removeLinearTrendVTC()
{
    VtcExtent e;
    if (!vtcExtent(*this, e))
        return false;
    return runVtcCourses(*this, QStringLiteral("  Linear Trend Removal..."), e,
                         [&](std::uint16_t* course) { detrendTimeCourse(course, e.volumes); });
}

// ---- FFT high-pass ----

namespace {

// Applies one course filter to every pixel of a slice.
template <typename Filter>
void forEachPixelCourse(std::vector<std::int16_t>& images, std::int64_t pixels, int n, WorkerPool& pool,
                        const Filter& filter)
{
    pool.run(int(pixels), [&](int p0, int p1) {
        std::vector<std::int16_t> y(static_cast<size_t>(n));
        auto scratch = filter.makeScratch();
        for (std::int64_t p = p0; p < p1; ++p) {
            for (int t = 0; t < n; ++t)
                y[size_t(t)] = images[size_t(std::int64_t(t) * pixels + p)];
            filter(y.data(), scratch);
            for (int t = 0; t < n; ++t)
                images[size_t(std::int64_t(t) * pixels + p)] = y[size_t(t)];
        }
    });
}

struct FftFilter
{
    const FftHighPass& plan;
    std::vector<float> makeScratch() const { return {}; }
    void operator()(std::int16_t* y, std::vector<float>& s) const { highPassTimeCourseFFT(y, plan, s); }
};

struct BasisFilter
{
    const BasisHighPass& basis;
    std::vector<double> makeScratch() const { return {}; }
    void operator()(std::int16_t* y, std::vector<double>& s) const { highPassTimeCourseBasis(y, basis, s); }
};

} // namespace

bool CerebrixZnDoc::filterTimeCoursesWithFFT()
{
    FftHighPass plan;
    QString why;
    if (!makeFftHighPass(NrOfVolumes, int(hpfCutoffCycles + 0.5f), int(hpfUpperLimitCycles), plan, why)) {
        showWarningMessageBox(why);
        return false;
    }
    const std::int64_t pixels = std::int64_t(ResolutionX) * ResolutionY;
    return runSliceStep(*this, {QStringLiteral("  Highpass Filtering (FFT)..."), kSaveStcDash},
                        [&](std::vector<std::int16_t>& images, WorkerPool& pool) {
                            forEachPixelCourse(images, pixels, NrOfVolumes, pool, FftFilter{plan});
                        });
}

bool CerebrixZnDoc::filterTimeCoursesWithFFTVTC()
{
    VtcExtent e;
    if (!vtcExtent(*this, e))
        return false;
    FftHighPass plan;
    QString why;
    if (!makeFftHighPass(e.volumes, int(hpfCutoffCycles), int(hpfUpperLimitCycles), plan, why)) {
        showWarningMessageBox(why);
        return false;
    }
    return runVtcCourses(*this, QStringLiteral("  Highpass Filtering and LTR..."), e, [&](std::uint16_t* course) {
        thread_local std::vector<float> scratch;
        highPassTimeCourseFFT(course, plan, scratch);
    });
}

// ---- Temporal smoothing ----

bool CerebrixZnDoc::smoothTemporallyWithGaussKernel()
{
    GaussKernel k;
    if (!kernelOrQuit(temporalSmoothingFWHM, k))
        return false;
    const std::int64_t pixels = std::int64_t(ResolutionX) * ResolutionY;
    return runSliceStep(*this, {QStringLiteral("  Gaussian Smoothing of Time Courses..."), kSaveStcDotStc},
                        [&](std::vector<std::int16_t>& images, WorkerPool& pool) {
                            smoothTimeCoursesGauss(images.data(), pixels, 1, pixels, NrOfVolumes, k, false, &pool);
                        });
}

bool CerebrixZnDoc::smoothTemporallyWithGaussKernelVTC()
{
    VtcExtent e;
    GaussKernel k;
    if (!vtcAndKernel(*this, temporalSmoothingFWHM, e, k))
        return false;
    return runVtcPlanes(*this, QStringLiteral("  Gaussian Smoothing of Time Courses..."), e,
                        [&](std::uint16_t* base, std::int64_t plane, WorkerPool& pool) {
                            smoothTimeCoursesGauss(base, plane, e.volumes, 1, e.volumes, k, true, &pool);
                        });
}

// ---- High-pass with a basis set ----

namespace {

// The basis of `count` members from make(volumes, count, basis, why), a
// failure shown as a warning; then the slice step that filters with it.
bool runBasisHighPass(CerebrixZnDoc& doc, bool (*make)(int, int, BasisHighPass&, QString&), int count,
                      const QString& title, const QString& fileName)
{
    BasisHighPass basis;
    QString why;
    if (!make(doc.NrOfVolumes, count, basis, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (!sliceStepInputOrQuit(doc))
        return false;
    // The design matrix lies beside the project, written before any slice is filtered.
    if (!saveBytesSafely(doc.ProjectFolder + fileName, designMatrixText(basis), why))
        appendLogLine(QStringLiteral("// Can not write %1: %2").arg(fileName, why));
    const std::int64_t pixels = std::int64_t(doc.ResolutionX) * doc.ResolutionY;
    return runSliceStep(doc, {title, kSaveStcDash}, [&](std::vector<std::int16_t>& images, WorkerPool& pool) {
        forEachPixelCourse(images, pixels, doc.NrOfVolumes, pool, BasisFilter{basis});
    });
}

} // namespace

bool CerebrixZnDoc::filterTimeCoursesWithGLMFourier()
{
    return runBasisHighPass(*this, makeFourierBasisHighPass, hpfNrOfFourierCycles,
                            QStringLiteral("  Highpass Filtering (GLM-Fourier)..."), QStringLiteral("DM-Fourier.txt"));
}

bool CerebrixZnDoc::filterTimeCoursesWithGLMDCT()
{
    return runBasisHighPass(*this, makeDctBasisHighPass, hpfNrOfDCTBasisFunctions,
                            QStringLiteral("  Highpass Filtering (GLM-DCT)..."), QStringLiteral("DM-DCT.txt"));
}
