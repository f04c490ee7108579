// The single-study GLM, the GLM across referenced VTCs and the contrast
// maps of a document: data are read in
// blocks (a z plane of a VTC, a slice of an FMR, a run of vertices of an MTC)
// on the GUI thread and fitted on the worker pool.

#include "document/cerebrix_zn_doc.h"
#include "foundation/safe_write.h"
#include "maps/map_type.h"

#include "app/settings_globals.h"
#include "document/document_globals.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "document/unsaved_document_results.h"
#include "foundation/content_stamp.h"
#include "foundation/feedback.h"
#include "foundation/numerics/design_rank.h"
#include "foundation/numerics/linear_least_squares.h"
#include "glm/cross_vtc_fit.h"
#include "glm/design_model.h"
#include "glm/document_glm_run.h"
#include "glm/glm_block_fit.h"
#include "glm/glm_contrast_maps.h"
#include "glm/glm_fit.h"
#include "glm/glm_surface.h"
#include "glm/single_study_fit.h"
#include "preprocessing/worker_pool.h"
#include "spatial/vtc_samples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace glmrun {

// Shown when the surface access or the mesh is missing, and by fitMeshGlm when a read fails
// without giving a reason.
const QString kNoMeshData = QStringLiteral("INFO: No mesh time course data available.");
const QString kSingular = QStringLiteral("INFO - A matrix has been inverted which is (close to) singular. For details, "
                                         "inspect the Log tab in the sidebar.");

// Counts voxels along each axis as extent over resolution, cut to whole voxels: 57 to 231 at
// resolution 3 gives 58. A reversed axis counts 0, and a resolution of 0 or less skips the
// divisions and leaves the grid as BoxGrid sets it up.
BoxGrid gridOf(const VolumeBox& b)
{
    BoxGrid g;
    if (b.Resolution > 0) {
        g.nx = std::max(0, (b.XEnd - b.XStart) / b.Resolution);
        g.ny = std::max(0, (b.YEnd - b.YStart) / b.Resolution);
        g.nz = std::max(0, (b.ZEnd - b.ZStart) / b.Resolution);
    }
    return g;
}

// Samples of a block (little-endian int16) into floats.
void samplesToFloats(const char* row, int n, float* y)
{
    // Samples are copied out with memcpy because row is a byte pointer that need not be aligned
    // for int16. The caller must provide 2 * n bytes at row and room for n floats at y.
    for (int t = 0; t < n; ++t) {
        std::int16_t v;
        std::memcpy(&v, row + 2 * t, 2);
        y[t] = float(qFromLittleEndian(v));
    }
}

// A thread setting of 0 or less still gives one worker.
std::unique_ptr<WorkerPool> makePool()
{
    return std::make_unique<WorkerPool>(std::max(1, NrOfWorkerThreads));
}

// The process-wide copy of the fitted design and "DesignMatrix.txt".
void publishDesign(const float* X, int T, int P)
{
    // X holds one row of P values per time point, so value (t, p) sits at t * P + p: with P = 4,
    // time point 2 and predictor 1 are at index 9. The global matrix is resized first because the
    // loop writes T by P entries into it.
    nr::reallocateDesignMatrix(T, P);
    QByteArray text;
    for (int t = 0; t < T; ++t) {
        for (int p = 0; p < P; ++p) {
            // The text is built whether or not the global matrix exists, so the file does not
            // depend on it.
            if (nr::DesignMatrix)
                nr::DesignMatrix[t][p] = X[size_t(t) * P + p];
            text += QByteArray::number(double(X[size_t(t) * P + p]), 'f', 6).rightJustified(8, ' ') + ' ';
        }
        text += '\n';
    }
    const QString name = QDir::current().filePath(QStringLiteral("DesignMatrix.txt"));
    QString why;
    // A failed write is reported but not passed on; the fit works on its own copy of the design
    // and carries on.
    if (!saveBytesSafely(name, text, why))
        showInfoMessageBox(QStringLiteral("INFO: Can not write design matrix for information purposes to file "
                                          "\"DesignMatrix.txt\" - write protected?"));
}

void publishDesign(const SingleStudyFitDesign& d)
{
    publishDesign(d.X.data(), d.T, d.P);
}

// Makes the document's GLM members describe one study fitted with this design. The maps are moved
// in, so the caller's copy is used up. Labels, names and colours are rebuilt to hold one entry per
// predictor, and code that sets predictor colours or looks up PredictorNames has to run after
// this.
void setSingleStudyGlm(GLMState& d, MapValues&& maps, const SingleStudyFitDesign& design)
{
    d.glmBetaMaps = std::move(maps);
    d.NrOfStudies = 1;
    d.NrOfPredictors = design.P;
    d.glmSeparatePredictors = 0;
    d.glmZTransformation = d.mdmZTransformation;
    d.glmNrOfTimePoints = design.T;
    d.studyNrOfTimePoints = {design.T};
    d.glmPredictorLabels.clear();
    d.PredictorNames.clear();
    // Every predictor starts out white; computeSingleStudyGLM then replaces the colours of
    // conditions it finds in the linked protocol.
    d.glmPredictorColorsR.assign(static_cast<size_t>(design.P), 255);
    d.glmPredictorColorsG.assign(static_cast<size_t>(design.P), 255);
    d.glmPredictorColorsB.assign(static_cast<size_t>(design.P), 255);
    for (int j = 0; j < design.P; ++j) {
        d.glmPredictorLabels.append(QStringLiteral("Predictor: %1").arg(j + 1));
        // Columns past the end of design.names get the mean's name: with P = 4 and three names,
        // predictor 4 becomes "Mean (confound)".
        d.PredictorNames.append(j < design.names.size() ? design.names[j] : QStringLiteral("Mean (confound)"));
    }
}

// The linked VTC's samples (memory or file) and, with glmMaskUsed, the mask
// over its N voxels; false after the message.
bool openLinkedVtc(CerebrixZnDoc& d, std::int64_t N, VtcSamples& samples, std::vector<std::uint8_t>& mask)
{
    QString why;
    // Samples in memory are used only when the document is not marked as linked; otherwise the
    // file is opened, even if VTCData holds something.
    if (!d.VTCLinked && !d.VTCData.empty()) {
        samples.useMemory(d.VTCData.data(), d.VTCData.size());
    } else if (!samples.openFile(d.LinkedVTCFile, d.VTCHeaderSize, why)) {
        showWarningMessageBox(why);
        return false;
    }
    // An empty mask means "no mask" to the readers, so whatever the caller's vector held has to go
    // first.
    mask.clear();
    if (d.glmMaskUsed) {
        if (!d.loadCortexBasedMaskFile(1))
            return false;
        mask = d.vtcMask;
        // The fit looks up the mask by voxel number, so it must have exactly N entries; a mask
        // made for another box would leave out the wrong voxels or be read past its end.
        if (std::int64_t(mask.size()) != N) {
            showWarningMessageBox(QStringLiteral("ERROR: The mask does not fit the VTC's box."));
            return false;
        }
    }
    return true;
}

// Thresholds, lag range and names after a correlation run.
void closeCorrelationRun(CerebrixZnDoc& d, int lags)
{
    // The thresholds are reset on every call, but the lag range only for a positive lag count: 20
    // lags give the range 0 to 19, and 0 leaves the former range in place.
    d.currentThreshMin = 0.4f;
    d.currentThreshMax = 0.8f;
    if (lags > 0) {
        d.ccLagMin = 0;
        d.ccLagMax = lags - 1;
    }
    d.currentMapName = QStringLiteral("<untitled>");
    // The placeholder name of an unsaved design is not taken over, so glmDesignFileName keeps its
    // former value in that case.
    if (d.designFileName != QLatin1String("<untitled>"))
        d.glmDesignFileName = d.designFileName;
}

// What every single-study GLM run ends with: thresholds, names, the default
// contrast (all predictors but the confounds) and the overlay options.
void closeGlmRun(CerebrixZnDoc& d, bool singleStudy)
{
    // Passing 0 lags resets thresholds and names but leaves the lag range as it is.
    closeCorrelationRun(d, 0);
    if (singleStudy)
        d.currentMapType = kMapTypeF;
    // The order matters: the old contrasts go, one new contrast is added, and only then can
    // setDefaultContrast fill it, since it does nothing while there is no contrast. The predictor
    // count must already be that of the new GLM.
    d.clearContrasts();
    d.addContrast();
    setDefaultContrast(d, glmNrOfConfounds(d));
    d.glmOverlayTwoSetRC = false;
    d.glmOverlayShowPositiveContributions = true;
    d.glmOverlayShowNegativeContributions = g_ShowNegativeBetaContribsGLM;
    d.rfxMaps = 0;
    if (singleStudy)
        d.glmFileName = QStringLiteral("untitled.glm");
}

// Writes the weights of contrast 0: 1 for the leading predictors and 0 for the last leftOut ones.
// Five predictors with one left out give 1 1 1 1 0. Nothing changes when there is no contrast or
// when the contrast length differs from the predictor count, which would make the indices wrong.
void setDefaultContrast(CerebrixZnDoc& d, int leftOut)
{
    if (d.nrOfContrasts <= 0 || d.nrOfContrastValues != d.NrOfPredictors)
        return;
    for (int j = 0; j < d.NrOfPredictors; ++j)
        d.contrastValues[size_t(j)] = j < d.NrOfPredictors - leftOut ? 1 : 0;
    d.updateContrastName(0, false);
}

// Checks the mesh and the surface functions a mesh map needs, then sets N. On false the message
// has been shown and N is untouched. overlayGLM relies on this check when it later calls
// createSMPFromData without testing surface again.
bool meshMapVertexCount(SurfaceMesh* mesh, std::int64_t& N)
{
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    if (!surface || !surface->vertexCount || !surface->createSMPFromData || !mesh) {
        showInfoMessageBox(kNoMeshData);
        return false;
    }
    N = surface->vertexCount(mesh);
    return true;
}

// Picks the display range a new map starts with. The correlation types are tested first, so a
// positive df2 does not move them to the F range; any other type with df2 > 0 is treated like F. A
// t map with df2 = 0 falls through to 4 to 8.
void startThresholdsOf(int type, int df2, float& min, float& max)
{
    if (type == kMapTypeR || type == kMapTypeCrossCorrelation)
        min = 0.4f, max = 0.8f;
    else if (type == kMapTypeF || df2 > 0)
        min = 16.0f, max = 64.0f;
    else if (type == kMapTypePercent)
        min = 1.0f, max = 4.0f;
    else
        min = 4.0f, max = 8.0f;
}

void warnMapsDoNotCover(std::int64_t N)
{
    showWarningMessageBox(QStringLiteral("ERROR: The GLM does not fit the current data: its maps do not cover "
                                         "the %1 elements of the data's grid.")
                              .arg(N));
}

// Turns the flat contrast table into one weight vector of length P per contrast. Contrast c,
// predictor j is read at c * nrOfContrastValues + j, so with 5 values per contrast, contrast 1 and
// predictor 2 come from index 7. Values the table does not hold stay 0, and values beyond P are
// ignored.
std::vector<std::vector<float>> contrastWeights(const CerebrixZnDoc& d, int P)
{
    std::vector<std::vector<float>> contrasts;
    for (int c = 0; c < d.nrOfContrasts; ++c) {
        std::vector<float> w(size_t(P), 0.0f);
        for (int j = 0; j < d.nrOfContrastValues && j < P; ++j)
            if (size_t(c) * d.nrOfContrastValues + j < d.contrastValues.size())
                w[size_t(j)] = float(d.contrastValues[size_t(c) * d.nrOfContrastValues + j]);
        contrasts.push_back(std::move(w));
    }
    return contrasts;
}

// Finds for each of n subjects where its predictors start and how many there are. A predictor that
// yields no subject keeps an empty entry instead of being skipped, because the position in the
// list is the predictor index that glmSubjectRanges works with.
void predictorSubjectRanges(const CerebrixZnDoc& d, int count, int n, std::vector<int>& first,
                            std::vector<int>& length)
{
    std::vector<QString> subjects(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        QString subject, condition;
        if (d.getPredictorSubjectAndCondition(i, subject, condition))
            subjects[size_t(i)] = subject;
    }
    glmSubjectRanges(subjects, n, first, length);
}


void summariseAr1(CerebrixZnDoc& d, const std::vector<char>& fitted, const std::vector<float>& rBefore,
                  const std::vector<float>& rAfter, bool ar1)
{
    // The means are stored on every run, but the status bar and information pane change only when
    // the summary says there is something to report.
    const SingleStudyAr1Summary s =
        singleStudyAr1Summary(fitted, rBefore, rAfter, ar1, d.glmAR1MapBefore, d.glmAR1MapAfter);
    d.glmNrOfMaskVoxels = s.maskVoxels;
    d.glmMeanAR1Before = s.before;
    d.glmMeanAR1After = s.after;
    if (s.reported)
        reportAr1Summary(s.before, s.after);
}

// Status bar and information pane after a run with AR(1) estimates (-2: none).
void reportAr1Summary(float meanBefore, float meanAfter)
{
    // A mean of -2 marks an estimate that was not made. Before = 0.31 with after = -2 therefore
    // reports one value, two real values report both, and before = -2 clears the status bar and
    // the pane so that no older result stays on screen.
    const QString before = QString::asprintf("%6.4f", double(meanBefore));
    const QString after = QString::asprintf("%6.4f", double(meanAfter));
    if (meanBefore != -2.0f && meanAfter == -2.0f) {
        setStatusBarString(QStringLiteral(" Mean AR(1) = ") + before);
        feedbackSink().setInfoPageHtml(QStringLiteral("<html><head></head><body><br><h3>Single-Run GLM</h3><p><b>"
                                                      "AR(1) = %1</b></p></body></html>")
                                           .arg(before));
    } else if (meanBefore != -2.0f) {
        setStatusBarString(QStringLiteral(" Before correction of serial correlations, mean AR(1) = %1  After "
                                          "correction, mean AR(1) = %2")
                               .arg(before, after));
        feedbackSink().setInfoPageHtml(
            QStringLiteral("<html><head></head><body><br><h3>Single-Run GLM</h3><p><b>AR(1) = %1</b> before "
                           "correction of serial correlations</p><p><b>AR(1) = %2</b> after correction of "
                           "serial correlations</p></body></html>")
                .arg(before, after));
    } else {
        setStatusBarString(QString());
        feedbackSink().setInfoPageHtml(QString());
    }
}

}  // namespace glmrun

using namespace glmrun;

// ---- Normalisation ----

void CerebrixZnDoc::PSCTransformTimeCourse(float* tc, int n) { pscTransformTimeCourse(tc, n); }

namespace {

// Elements the single-study fit of a volume time course hands to the
// threads in one run (whole z planes, at least one).
constexpr int kGlmVoxelsPerRun = 16384;

// Only writes the log lines; replacing the standard deviation is left to the transform that was
// called before.
void logLowSd()
{
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// WARNING: Standard dev of voxel time course < 0.01 !"));
    appendLogLine(QStringLiteral("// Changed to 1.0 to avoid division by (close-to) zero value."));
    appendLogLine(QStringLiteral(" "));
}
// What the readers of a single-study run share: the document, the block
// fit, the sizes and the residuals (saving them can be turned off on the way).
using SingleBlockFit = SingleStudyBlockFit;
// Lives for one reader call. It holds references to locals of runSingleStudy, so it must not
// outlive that function, and a reader that sets saveResiduals to false changes the caller's flag.
struct SingleRun
{
    CerebrixZnDoc& doc;
    const SingleBlockFit& fitBlock;
    int T = 0;
    std::int64_t N = 0;
    bool& saveResiduals;
    std::vector<std::int16_t>& residualData;
    bool keepResponsive = false;
    bool useSSM = false; // mesh time courses through the mesh's sphere-to-sphere mapping
};

// The readers hand the data block by block to the fit; false when the run
// did not complete (after the message).

// The linked VTC: groups of z planes; its residuals are saved beside it.
bool fitLinkedVtcGlm(const SingleRun& r, const BoxGrid& box)
{
    CerebrixZnDoc& d = r.doc;
    const SingleBlockFit& fitBlock = r.fitBlock;
    const int T = r.T;
    const std::int64_t N = r.N;
    bool& saveResiduals = r.saveResiduals;
    std::vector<std::int16_t>& residualData = r.residualData;
    const bool keepResponsive = r.keepResponsive;
    QString why;
    bool completed = false;
    VtcSamples samples;
    std::vector<std::uint8_t> mask;
    if (!openLinkedVtc(d, N, samples, mask))
        return false;
    // A voxel's number is its place in this plane order, z slowest. Samples, mask and residuals
    // all use it, so the three stay in step.
    const int plane = box.nx * box.ny;
    // Fits `planes` z planes from plane z in one run; false when their
    // samples can not be had (why says so).
    const auto fitPlanes = [&](int z, int planes) {
        const std::int64_t first = std::int64_t(z) * plane;
        const char* block = samples.rows(first, std::int64_t(planes) * plane, T, why);
        if (!block)
            return false;
        // The inner function is asked for one voxel of the run at a time and answers false for a
        // voxel outside the mask, which leaves it out of the fit. Both it and the residual pointer
        // count from first, the run's first voxel.
        fitBlock(
            first, planes * plane,
            [&](int i, float* y) {
                if (!mask.empty() && mask[size_t(first + i)] == 0)
                    return false;
                samplesToFloats(block + std::int64_t(i) * T * 2, T, y);
                return true;
            },
            residualData.empty() ? nullptr : residualData.data() + first * T);
        return true;
    };
    // Several small planes per run, so the threads wait at fewer
    // ends of runs; a group that can not be read goes plane by plane,
    // which fits what can be read and names the plane that can not.
    const int group = std::max(1, std::min(box.nz, kGlmVoxelsPerRun / std::max(1, plane)));
    // Stays true unless a plane can not be read; a box without planes therefore counts as
    // completed.
    completed = true;
    for (int z = 0; z < box.nz && completed; z += group) {
        // Planes of 58 by 40 voxels give 16384 / 2320 = 7 planes per run, so a box 46 planes deep
        // takes six runs of 7 and a last one of 4.
        const int planes = std::min(group, box.nz - z);
        if (!fitPlanes(z, planes)) {
            // When the run was a single plane, that plane has just failed, so it is not read again
            // and its reason is shown as it stands.
            for (int k = z; k < z + planes && completed; ++k)
                if (planes == 1 || !fitPlanes(k, 1)) {
                    showWarningMessageBox(why);
                    completed = false;
                }
            if (!completed)
                break;
        }
        if (keepResponsive)
            feedbackSink().processEvents();
    }
    // The residuals are written only after all planes are fitted, so a run that breaks off writes
    // no residual file.
    if (completed && saveResiduals && !residualData.empty()) {
        // saveVTCFile gets unsigned samples, so the bits are copied unchanged: a residual of -1
        // travels as 65535 and reads back as -1 when taken as signed.
        std::vector<std::uint16_t> raw(residualData.size());
        std::memcpy(raw.data(), residualData.data(), raw.size() * 2);
        const QFileInfo fi(d.LinkedVTCFile);
        // completeBaseName cuts the last suffix only, so "sub.run1.vtc" gives
        // "sub.run1_residuals.vtc" in the same folder.
        d.saveVTCFile(QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral("_residuals.vtc")), raw.data());
    }
    return completed;
}

// The mesh time course: runs of vertices (through its SSM mapping when used).
bool fitMeshGlm(const SingleRun& r, const GLMSurfaceAccess* surface, SurfaceMesh* mesh)
{
    const SingleBlockFit& fitBlock = r.fitBlock;
    const int T = r.T;
    const std::int64_t N = r.N;
    std::vector<std::int16_t>& residualData = r.residualData;
    const bool keepResponsive = r.keepResponsive;
    QString why;
    bool completed = false;
    // The mapping is used only when it names a source vertex for each of the N vertices. If it is
    // missing or has another length, the time courses are read in the mesh's own order.
    const std::vector<int> mapping = r.useSSM && surface->ssmMapping ? surface->ssmMapping(mesh) : std::vector<int>();
    const bool mapped = std::int64_t(mapping.size()) == N;
    constexpr int kBlock = 4096;
    std::vector<float> buffer;
    completed = true;
    // 10000 vertices are taken as blocks of 4096, 4096 and 1808.
    for (std::int64_t first = 0; first < N && completed; first += kBlock) {
        const int count = int(std::min<std::int64_t>(kBlock, N - first));
        buffer.assign(static_cast<size_t>(count) * T, 0.0f);
        bool ok = true;
        if (mapped) {
            for (int i = 0; i < count && ok; ++i) {
                // Vertex first + i takes the time course of source vertex v. Sources need not
                // follow each other, so each one is read by its own call into its slot of the
                // buffer. An entry outside 0 to N - 1 ends the run before anything is read for it.
                const int v = mapping[size_t(first + i)];
                ok = v >= 0 && v < N && surface->mtcTimeCourses(mesh, v, 1, buffer.data() + size_t(i) * T, why);
            }
        } else {
            ok = surface->mtcTimeCourses(mesh, int(first), count, buffer.data(), why);
        }
        if (!ok) {
            // An entry outside the mesh sets no reason, hence the fallback to the general message.
            showWarningMessageBox(why.isEmpty() ? kNoMeshData : why);
            completed = false;
            break;
        }
        fitBlock(
            first, count,
            [&](int i, float* y) {
                // The buffer holds T values per vertex, one vertex after another, so vertex i of
                // the block occupies i * T up to (i + 1) * T.
                std::copy(buffer.data() + size_t(i) * T, buffer.data() + size_t(i + 1) * T, y);
                return true;
            },
            residualData.empty() ? nullptr : residualData.data() + first * T);
        if (keepResponsive)
            feedbackSink().processEvents();
    }
    return completed;
}

// The FMR: slice after slice; residuals go to a residual FMR project beside it.
bool fitFmrGlm(const SingleRun& r)
{
    CerebrixZnDoc& d = r.doc;
    const SingleBlockFit& fitBlock = r.fitBlock;
    const int T = r.T;
    bool& saveResiduals = r.saveResiduals;
    bool completed = false;
    const int C = d.ResolutionX, R = d.ResolutionY, plane = C * R;
    QString residualName;
    // The residuals go to a file of this run's own beside the data, renamed
    // over the old residuals once every slice is written.
    QString pending;
    // Runs on every way out of the function. pending is cleared once the rename has succeeded;
    // until then it names a file that must not be left behind.
    const auto removePending = qScopeGuard([&] {
        if (!pending.isEmpty())
            QFile::remove(pending);   // an unfinished temporary file
    });
    if (saveResiduals) {
        residualName = d.ProjectFolder + d.Prefix + QStringLiteral("_Residuals.") + d.DataFileExtension;
        QString why;
        if (!createReplacementFile(residualName, pending, why)) {
            showWarningMessageBox(
                QStringLiteral("ERROR: Can not write the residuals beside \"%1\": %2").arg(residualName, why));
            // The fit goes on without residuals; a folder that can not be written to does not cost
            // the user the GLM.
            saveResiduals = false;
        }
    }
    std::vector<std::int16_t> sliceResiduals;
    completed = true;
    for (int s = 0; s < d.NrOfSlices && completed; ++s) {
        // Slices are numbered from 1 here, so index s is slice s + 1. A slice already in memory is
        // not loaded again.
        if (d.loadedSTCSlice != s + 1 && !d.loadTimeCourseSTC(s + 1)) {
            completed = false;
            break;
        }
        // The reader below indexes up to plane * T - 1, so fewer samples must end the run. More
        // samples than that are accepted, and only the first T images are used.
        if (d.sliceTimeCourse.size() < size_t(plane) * T) {
            showWarningMessageBox(QStringLiteral("ERROR: The slice data hold fewer time points than the design."));
            completed = false;
            break;
        }
        // The fit writes residuals pixel by pixel, T values each, while the slice data are stored
        // image by image. This buffer takes the first layout and sliceResiduals the second.
        std::vector<std::int16_t> pixelResiduals;
        if (saveResiduals)
            pixelResiduals.assign(static_cast<size_t>(plane) * T, 0);
        const std::int16_t* images = d.sliceTimeCourse.data();
        fitBlock(
            std::int64_t(s) * plane, plane,
            [&](int i, float* y) {
                // Pixel i at time t is at t * plane + i: for a 64 by 64 slice, pixel 10 at time
                // point 2 is sample 8202.
                for (int t = 0; t < T; ++t)
                    y[t] = images[size_t(t) * plane + i];
                return true;
            },
            saveResiduals ? pixelResiduals.data() : nullptr);
        if (saveResiduals) {
            // Residuals get their own images (time point after time point), written beside the data.
            sliceResiduals.assign(d.sliceTimeCourse.size(), 0);
            // Turns the pixel-wise residuals into images. sliceResiduals is as long as the slice
            // data, so images beyond T, if there are any, stay 0.
            for (int i = 0; i < plane; ++i)
                for (int t = 0; t < T; ++t)
                    sliceResiduals[size_t(t) * plane + i] = pixelResiduals[size_t(i) * T + t];
            // The writer takes its samples from the document's slice data, so the residuals are
            // swapped in for the call and swapped out right after it, whether or not the write
            // succeeded. Without the second swap the document would go on with residuals in place
            // of its data.
            std::swap(d.sliceTimeCourse, sliceResiduals);
            const bool written = d.saveSliceTimeCourseFormat2Append(s, pending);
            std::swap(d.sliceTimeCourse, sliceResiduals);
            // One slice that can not be written ends the saving but not the fit: later slices are
            // fitted without residuals, and the partial file is removed on return.
            if (!written)
                saveResiduals = false;
        }
    }
    QString why;
    if (completed && saveResiduals) {
        // The file mode is set while the file still has its temporary name, so the residual file
        // never appears under its final name with another mode.
        giveReplacementFileMode(pending, residualName);
        if (!renameOverSafely(pending, residualName, why)) {
            showWarningMessageBox(
                QStringLiteral("ERROR: The residuals are not saved (the former ones stay): %1").arg(why));
            saveResiduals = false;
        }
    }
    if (completed && saveResiduals) {
        pending.clear();   // renamed: nothing left to remove
        // saveFMRFile works from the document's own names, so Prefix and FileName are changed for
        // the call and then put back. They must be restored before returning, or the document
        // would point at the residual project.
        const QString oldFile = d.FileName, oldPrefix = d.Prefix;
        d.Prefix = d.Prefix + QStringLiteral("_Residuals");
        const QFileInfo fi(oldFile);
        // Only the last dot separates the suffix: "run.1.fmr" gives the base "run.1" and the
        // project "run.1_Residuals.fmr". A name without a dot is used whole.
        const QString base = fi.fileName().contains(QLatin1Char('.'))
                                 ? fi.fileName().left(fi.fileName().lastIndexOf(QLatin1Char('.')))
                                 : fi.fileName();
        d.FileName = QDir(d.ProjectFolder).filePath(base + QStringLiteral("_Residuals.fmr"));
        d.saveFMRFile();
        d.FileName = oldFile;
        d.Prefix = oldPrefix;
    }
    return completed;
}

}  // namespace

void CerebrixZnDoc::ZTransformTimeCourse(float* tc, int n)
{
    if (!zTransformTimeCourse(tc, n))
        logLowSd();
}

bool CerebrixZnDoc::ZTransformTimeCourseBaselineOnly(float* tc, int n, const float* design, int nrOfPredictors)
{
    // The result has three cases: below 0 the transform failed and the caller gets false, 0 means
    // the low standard deviation is logged but the call still succeeds, and above 0 it succeeds
    // quietly.
    const int r = zTransformTimeCourseBaselineOnly(tc, n, design, nrOfPredictors, BaselineZThreshold);
    if (r == 0)
        logLowSd();
    return r >= 0;
}

// ---- Single-study GLM ----

namespace glmrun {

// Copies the run's settings out of the document, so the fit reads them from the options rather
// than from members.
SingleStudyRunOptions singleStudyRunOptionsOf(const GLMState& g, bool keepResponsive)
{
    SingleStudyRunOptions o;
    o.fit.intensityThreshold = float(g.glmIntensityThreshold);
    o.fit.zTransform = g.mdmZTransformation != 0;
    o.fit.psc = g.glmPSCTransformation;
    o.fit.serialCorrelation = g.CorrectForSerialCorrelations;
    // Correcting for serial correlation needs the estimate too, so it is made even when no AR(1)
    // map was asked for.
    o.fit.estimateAR1 = g.glmAR1MapBefore || g.CorrectForSerialCorrelations;
    o.fit.residualsAddConstant = g.glmResidualsAddConstant;
    o.saveResiduals = g.glmSaveResiduals;
    o.useSSM = g.glmUseSSM;
    o.keepResponsive = keepResponsive;
    return o;
}

// Fits one study and leaves the result in out, without touching the document's GLM members.
// out.stage tells the caller how far it got: unchanged when the run was turned down, Prepared once
// the design can be used, Closed when the run ended normally. Closed with fitted = false means
// that there was no VTC to fit.
void runSingleStudy(CerebrixZnDoc& d, int dataType, SurfaceMesh* mesh, const SingleStudyDesign& studyDesign,
                    const SingleStudyRunOptions& o, SingleStudyRun& out)
{
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    // A mesh time course asked for without a mesh is not a mesh run; it falls through to the
    // document's own volume or slice data.
    const bool meshRun = dataType == FunctionalDataType::MTC && mesh;
    const bool vtcRun = !meshRun && isDocumentKind(d.TypeExtension, DocumentKind::VMR);
    const bool fmrRun = !meshRun && !vtcRun;
    out.meshRun = meshRun;
    // The function pointers are tested before the call at the end of the condition, so the order
    // of these tests has to stay.
    if (meshRun && (!surface || !surface->mtcTimePoints || !surface->mtcTimeCourses || surface->mtcTimePoints(mesh) <= 0)) {
        showInfoMessageBox(kNoMeshData);
        return;
    }
    const int T = studyDesign.nrOfTimePoints;
    if (T < 3)
        return;
    // Time points of the data.
    int dataPoints = 0;
    if (meshRun)
        dataPoints = surface->mtcTimePoints(mesh);
    else if (vtcRun)
        dataPoints = d.VTCNrOfVolumes;
    else
        dataPoints = d.NrOfVolumes;
    // A VMR document without a linked VTC is not an error here. The length check and the fit are
    // skipped, and the run still closes so that the design and contrast get set up.
    const bool noVtc = vtcRun && d.VTCNrOfVolumes < 1;
    if (!noVtc && dataPoints != T) {
        showWarningMessageBox(QStringLiteral("ERROR: The design has %1 time points, the data %2. Please use a design "
                                             "of the data's length.")
                                  .arg(T)
                                  .arg(dataPoints));
        return;
    }
    const bool ar1 = o.fit.serialCorrelation;
    SingleStudyFitDesign& design = out.design;
    if (!prepareSingleStudyFit(studyDesign, false, ar1, design)) {
        if (!design.refusal.isEmpty())
            showWarningMessageBox(QStringLiteral("ERROR: ") + design.refusal);
        return;
    }
    const int P = design.P;
    // From here on the design in out is valid for the caller, even if the fit later fails.
    out.stage = SingleStudyRun::Prepared;
    publishDesign(design);
    // The fit still goes ahead when dependent columns were dropped; the user is only told.
    if (design.fit.dropped > 0)
        showInfoMessageBox(kSingular);

    const GlmFitOptions& options = o.fit;
    bool saveResiduals = o.saveResiduals;
    // Checked before any memory is taken, so the large residual buffer is not allocated for a
    // normalised run.
    if (saveResiduals && (options.zTransform || options.psc)) {
        showWarningMessageBox(QStringLiteral("WARNING: Residuals of normalised time courses are not saved (they "
                                             "would not fit 16-bit values); the GLM is computed without them."));
        saveResiduals = false;
    }
    // The number of maps per element depends on the predictor count and on serial correlation.
    // overlayGLM computes it the same way to check the size of the stored maps, so both calls must
    // stay alike.
    const int M = glmMapCount(P, ar1);

    std::int64_t N = 0;
    BoxGrid box;
    VolumeBox vbox;
    if (meshRun) {
        // N is the number of elements the readers walk through and the length of each map. For
        // slice data the first factor is widened to 64 bits so that the product can not overflow
        // an int.
        N = surface->vertexCount ? surface->vertexCount(mesh) : 0;
    } else if (vtcRun) {
        vbox = VolumeBox{d.VTCXStart, d.VTCXEnd, d.VTCYStart, d.VTCYEnd, d.VTCZStart, d.VTCZEnd, d.VTCResolution};
        box = gridOf(vbox);
        N = box.n();
    } else {
        N = std::int64_t(d.ResolutionX) * d.ResolutionY * d.NrOfSlices;
    }

    GlmRunMaps& run = out.run;
    std::vector<std::int16_t> residualData;
    bool completed = false;
    if (!noVtc) {
        if (!allocateGlmRunMaps(run, M, N, options.estimateAR1, ar1)) {
            showWarningMessageBox(meshRun  ? QStringLiteral("ERROR: Insufficient memory for creating GLM-MTC map file!")
                                  : vtcRun ? QStringLiteral("ERROR: Insufficient memory for creating GLM map file!")
                                           : QStringLiteral("ERROR: Insufficient memory for creating GLM-VTC map file!"));
            return;
        }
        // Volume and mesh runs keep N * T residuals in memory until the end; 100000 voxels with
        // 200 time points need 40 MB. Slice runs write theirs slice by slice and need no such
        // buffer. If the memory is not there, the GLM is computed without residuals.
        if (saveResiduals && !fmrRun) {
            try {
                residualData.assign(static_cast<size_t>(N) * size_t(T), 0);
            } catch (const std::bad_alloc&) {
                showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for storing residuals!"));
                saveResiduals = false;
            }
        }
        std::unique_ptr<WorkerPool> pool = makePool();
        // The box is handed over together with the maps, because their voxel numbers mean nothing
        // without it.
        if (vtcRun) {
            out.boxSet = true;
            out.box = vbox;
        }
        // fitSingleStudyBlocks calls this with the function that fits one block. The reader runs
        // on the calling thread and walks through the data, passing each block to that function.
        const SingleStudyReader reader = [&](const SingleStudyBlockFit& fitBlock) {
            const SingleRun single{d, fitBlock, T, N, saveResiduals, residualData, o.keepResponsive, o.useSSM};
            return vtcRun    ? fitLinkedVtcGlm(single, box)
                   : meshRun ? fitMeshGlm(single, surface, mesh)
                             : fitFmrGlm(single);
        };
        completed = fitSingleStudyBlocks(design, options, reader, run, *pool);
    }
    if (!noVtc && !completed)
        return;   // the previous GLM members stay; nothing half-filled is kept
    out.stage = SingleStudyRun::Closed;
    out.fitted = !noVtc;
}

} // namespace glmrun

void CerebrixZnDoc::computeSingleStudyGLM(int dataType, SurfaceMesh* mesh, bool keepResponsive)
{
    const bool ar1 = CorrectForSerialCorrelations;
    SingleStudyRun r;
    // All of the work is done on r; the document takes over results step by step below, depending
    // on the stage reached.
    runSingleStudy(*this, dataType, mesh, singleStudyDesignOf(*this), singleStudyRunOptionsOf(*this, keepResponsive),
                   r);
    if (r.stage == SingleStudyRun::Refused)
        return;
    GLMDesignMatrix = r.design.X;
    glmXtXInverse.assign(r.design.fit.inverse.begin(), r.design.fit.inverse.end());
    // Set only when a volume run had its maps allocated, so mesh and slice runs leave the former
    // box alone.
    if (r.boxSet)
        GLMBox = r.box;
    if (r.stage != SingleStudyRun::Closed)
        return; // the previous GLM members stay; nothing half-filled is kept
    dropElementDesigns(*this);
    const SingleStudyFitDesign& design = r.design;
    const int P = design.P;
    // Without a fit there are no new maps to take over, so the members describing the GLM are left
    // alone and only the closing steps below run.
    if (r.fitted) {
        const GLMSurfaceAccess* surface = glmSurfaceAccess();
        // Needs r.run.passed and the AR(1) estimates to tell which elements count towards the
        // means.
        summariseAr1(*this, r.run.passed, r.run.rBefore, r.run.rAfter, ar1);
        setSingleStudyGlm(*this, std::move(r.run.maps), design);
        glmFirstConfoundPredictor = design.firstConfound;
        // The confounds are the trailing columns: with P = 6 and the first confound at index 4
        // there are 2.
        NrOfConfoundsSet = P - glmFirstConfoundPredictor;
        CorrectForSerialCorrelations = ar1;
        // The last NrOfStudies columns, one here, are left out of the lookup. A colour 0xFF8000
        // from the protocol splits into 255, 128 and 0; a predictor the protocol does not know
        // stays white.
        for (int j = 0; j < P - NrOfStudies; ++j) {
            if (const std::optional<std::uint32_t> c = getConditionColorFromLinkedProtocol(PredictorNames[j])) {
                glmPredictorColorsR[size_t(j)] = int((*c >> 16) & 255);
                glmPredictorColorsG[size_t(j)] = int((*c >> 8) & 255);
                glmPredictorColorsB[size_t(j)] = int(*c & 255);
            }
        }
        if (r.meshRun) {
            StudyNames = QStringList{surface->mtcFileName ? surface->mtcFileName(mesh) : QString()};
            const QString ssm = glmUseSSM && surface->ssmFileName ? surface->ssmFileName(mesh) : QString();
            StudySSMNames = QStringList{ssm};
        } else {
            const bool vtcRun = isDocumentKind(TypeExtension, DocumentKind::VMR);
            StudyNames = QStringList{vtcRun ? LinkedVTCFile : FileName};
        }
        studyDesignFiles = QStringList{QStringLiteral("Interactive")};
    }
    if (!r.meshRun)
        sliceMapShown[0] = true;
    // Has to follow setSingleStudyGlm, because the default contrast takes its length and its
    // confounds from the members set there.
    closeGlmRun(*this, true);
    glmType = dataType - 1;
}

// ---- Maps handed to the stores ----

namespace glmrun {

const QString kNothingSurvives = QStringLiteral("INFO: No value of the map survives the FDR threshold (q = %1); the "
                                                "threshold is set above the largest value.");

// Map m of the native-resolution store: thresholds, degrees of freedom and
// the FDR table; q = 0.05 under c(V) = 1 becomes the lower threshold.
void fillNativeMapRecord(CerebrixZnDoc& doc, int index, const QString& name, int type, int df1, int df2, bool useFdr)
{
    // index must refer to a map already in the store; addNativeMap returns such an index.
    VolumeMapNR& m = doc.CMPs[size_t(index)];
    // Names are held to 100 characters: one of 150 is cut to its first 99 plus a blank.
    m.cmpMapName = name.size() > 100 ? name.left(99) + QLatin1Char(' ') : name;
    m.cmpClusterSize = 4;
    m.cmpClusterCheck = false;
    // The document's current thresholds become the map's starting range, so they must be set for
    // this map type before the call.
    m.cmpThreshMin = doc.currentThreshMin;
    m.cmpThreshMax = doc.currentThreshMax;
    m.cmpDF1 = df1;
    m.cmpDF2 = df2;
    m.cmpUseMapColors = false;
    m.cmpLUTFileName = QStringLiteral("<default>");
    m.cmpMapType = type;
    m.cmpShowPosNeg = 3;
    // The table is computed even when useFdr is false, since the call comes first in the
    // condition; only its use as a threshold depends on the flag.
    if (doc.computeFDRThresholdTableCMP(index) && useFdr) {
        m.cmpUseFDR = true;
        m.cmpFDRLevelIndex = 1;
        if (m.cmpFDRNrOfLevels > 1 && m.cmpFDRTable.size() > 4) {
            m.cmpThreshMin = m.cmpFDRTable[4];
            // Keeps the upper threshold above the lower one. A t map with range 4 to 8 whose FDR
            // value is 9.5 ends up with 9.5 to 10.5; for the correlation types the upper end stops
            // at 1.
            if (m.cmpThreshMin > m.cmpThreshMax)
                m.cmpThreshMax = (type == kMapTypeR || type == kMapTypeCrossCorrelation)
                                     ? std::min(m.cmpThreshMin + 1.0f, 1.0f)
                                     : m.cmpThreshMin + 1.0f;
        }
    }
}

// Gives a number that identifies the current model, so that maps can be recognised as contrasts of
// the same GLM. Design and inverse enter by content, the beta maps only by their size. Each step
// feeds the previous value in, so adding or reordering steps changes the stamp.
std::size_t glmModelStamp(const CerebrixZnDoc& d)
{
    const VolumeBox& b = d.GLMBox;
    std::size_t h = qHashMulti(0, d.NrOfPredictors, d.glmNrOfTimePoints, d.NrOfStudies, d.CorrectForSerialCorrelations,
                               b.XStart, b.XEnd, b.YStart, b.YEnd, b.ZStart, b.ZEnd, b.Resolution);
    h = qHashMulti(h, d.glmFileName, d.LinkedVTCFile, d.referencedVTCFiles, d.glmBetaMaps.size());
    h = contentStamp(d.GLMDesignMatrix.data(), d.GLMDesignMatrix.size() * sizeof(float), h);
    return contentStamp(d.glmXtXInverse.data(), d.glmXtXInverse.size() * sizeof(float), h);
}

// True when the next native map takes the place of the store: add mode is off, or there is nothing
// yet to add to. addNativeMap changes the values read here, so a caller that needs the answer has
// to ask before it.
bool addNativeMapReplaces(const CerebrixZnDoc& doc)
{
    return !doc.cmpAddMode || doc.cmpNrOfMaps == 0 || doc.CMPs.empty();
}

// Replaces (or, in add mode, extends) the native-resolution store by one map over the box.
int addNativeMap(CerebrixZnDoc& doc, const VolumeBox& box, std::vector<float>&& values)
{
    if (addNativeMapReplaces(doc)) {
        // A refusal to give up the old maps ends here, before the store's resolution and box are
        // changed.
        if (!doc.freeCMPsMemory())
            return -1;
        // Resolution and box are set before the allocation, so that the store is made for the new
        // grid.
        doc.cmpResolution = box.Resolution;
        doc.cmpXStart = box.XStart, doc.cmpXEnd = box.XEnd, doc.cmpYStart = box.YStart, doc.cmpYEnd = box.YEnd;
        doc.cmpZStart = box.ZStart, doc.cmpZEnd = box.ZEnd;
        doc.cmpNrOfTimePoints = doc.cmpNrOfComponentParams = 0;
        if (!doc.allocateCMPsMemory1(1, 0, 0))
            return -1;
        doc.allocateCMPsMemory2();
    } else {
        doc.reallocateCMPMemory(1);
    }
    // In both cases the new map is the last one. Its values are moved in, so the caller's vector
    // is used up.
    const int index = doc.cmpNrOfMaps - 1;
    doc.CMPs[size_t(index)].cmpData = std::move(values);
    return index;
}

void showNativeMap(CerebrixZnDoc& doc, int index, bool show)
{
    if (show) {
        doc.cmpNrOfShownMaps = 1;
        doc.cmpShownMaps = {index};
        doc.showSelectedComponents(doc.cmpInterpolate);
    } else {
        doc.cmpNrOfShownMaps = 0;
    }
    // Sent in both cases, so listeners also learn of a new map that is not shown.
    doc.emitVolumeMapsChangedSignal();
}

// Cuts the values into S maps of C * R each and hands them to replaceSliceMaps. With 64 by 64
// pixels, slice 2 takes values 8192 to 12287. values must hold at least S * C * R entries. The
// result is that of the replacement, false when the maps were not replaced.
bool setSliceMaps(CerebrixZnDoc& doc, const std::vector<float>& values, int C, int R, int S,
                  std::optional<std::size_t> model)
{
    std::vector<std::vector<float>> maps(static_cast<size_t>(std::max(S, 0)));
    for (int s = 0; s < S; ++s)
        maps[size_t(s)].assign(values.begin() + std::ptrdiff_t(static_cast<size_t>(s) * C * R),
                               values.begin() + std::ptrdiff_t(static_cast<size_t>(s + 1) * C * R));
    return replaceSliceMaps(doc, std::move(maps), model);
}

// The header size of each referenced VTC, after checking its volume count,
// resolution and box against the linked VTC's; false with why (empty when
// the probe showed its own message).
bool probeReferencedVtcs(CerebrixZnDoc& d, const VolumeBox& vbox, QString& why)
{
    // One entry per file is made before the loop, so a header size can be stored under the file's
    // own index. After a failure the remaining entries are 0.
    d.referencedVTCHeaderSizes.assign(static_cast<size_t>(d.referencedVTCFiles.size()), 0);
    for (int i = 0; i < d.referencedVTCFiles.size(); ++i) {
        int header = 0, volumes = 0, resolution = 0, x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
        if (!d.getHeaderSizeOfVTC(d.referencedVTCFiles[i], header, volumes, resolution, x0, x1, y0, y1, z0, z1))
            return false;
        if (volumes != d.VTCNrOfVolumes)
            why = QStringLiteral("ERROR: Not all VTC files have the same number of data points");
        else if (resolution != d.VTCResolution)
            why = QStringLiteral("ERROR: Different resolutions of VTC files!");
        else if (x0 != vbox.XStart || x1 != vbox.XEnd || y0 != vbox.YStart || y1 != vbox.YEnd || z0 != vbox.ZStart ||
                 z1 != vbox.ZEnd)
            why = QStringLiteral("ERROR: The VTC \"%1\" has another bounding box.").arg(d.referencedVTCFiles[i]);
        // Any text in why counts as a mismatch, so the caller has to pass it in empty.
        if (!why.isEmpty())
            return false;
        d.referencedVTCHeaderSizes[size_t(i)] = header;
    }
    return true;
}

}  // namespace glmrun

// ---- GLM across referenced VTCs ----

void CerebrixZnDoc::computeSingleStudyCrossVTCGLM()
{
    std::unique_ptr<ProgressDialogHandle> progress =
        newProgressDialog(QStringLiteral(" Cross-VTC Correlation..."), QStringLiteral("Abort"), 100, nullptr,
                          QStringLiteral("ProgressDlg"));
    // A stop request left over from an earlier run would otherwise end this one at its first
    // plane.
    clearStopComputations();
    if (progress)
        progress->setValue(1);
    feedbackSink().processEvents();
    // Every way out of this function has to go through this or through refuse, so that the dialog
    // is finished and the stop flag does not reach the next computation.
    const auto closeDialog = [&] {
        if (progress)
            progress->setValue(100);
        clearStopComputations();
        progress.reset();
    };
    const auto refuse = [&](const QString& text) {
        showWarningMessageBox(text);
        closeDialog();
    };
    const int T = designNrOfTimePoints;
    SingleStudyFitDesign design;
    // This design serves for its names and its number of columns; the design that gets published
    // comes from the result of the fit.
    singleStudyFitDesign(singleStudyDesignOf(*this), true, design); // the columns are filled per voxel
    const int P = design.P;
    const bool vmr = isDocumentKind(TypeExtension, DocumentKind::VMR);
    if (!vmr || VTCNrOfVolumes < 1) {
        if (vmr)
            sliceMapShown[0] = true;
        closeDialog();
        return;
    }
    // Checked before any of the referenced files is opened.
    if (const QString wrong = crossVtcDesignMismatch(T, P, int(referencedVTCFiles.size()), VTCNrOfVolumes);
        !wrong.isEmpty()) {
        refuse(wrong);
        return;
    }
    const VolumeBox vbox{VTCXStart, VTCXEnd, VTCYStart, VTCYEnd, VTCZStart, VTCZEnd, VTCResolution};
    QString why;
    if (!probeReferencedVtcs(*this, vbox, why)) {
        if (why.isEmpty())
            closeDialog();   // the probe showed its message
        else
            refuse(why);
        return;
    }
    const BoxGrid box = gridOf(vbox);
    VtcSamples samples;
    std::vector<std::uint8_t> mask;
    if (!openLinkedVtc(*this, box.n(), samples, mask)) {
        closeDialog();
        return;
    }
    if (glmSaveResiduals)
        showWarningMessageBox(QStringLiteral("WARNING: Residuals of normalised time courses are not saved (they "
                                             "would not fit 16-bit values); the GLM is computed without them."));
    // The mask is moved into the run, so the local one must not be used after this.
    CrossVtcRun run = crossVtcRunOver(vbox, T, P, float(glmIntensityThreshold), std::move(mask));
    // Called with each plane before it is fitted. It moves the progress bar, at plane 23 of 46 to
    // 50, and lets the window handle events, so that a click on Abort is seen; false ends the run.
    const auto beforePlane = [&](int z) {
        if (progress)
            progress->setValue(int(std::lround(100.0 * z / box.nz)));
        feedbackSink().processEvents();
        return !(g_StopComputations || (progress && progress->wasCanceled()));
    };
    CrossVtcResult result;
    // The pool is a temporary that lives until the whole call has returned, so the workers are
    // there for the entire fit.
    const CrossVtcRunOutcome outcome = runCrossVtcFit(run, box.nz, samples, referencedVTCFiles,
                                                      referencedVTCHeaderSizes, beforePlane, *makePool(), result, why);
    if (outcome != CrossVtcRunOutcome::Fitted) {
        // A stopped run ends without a message; only a failed one has a reason to show.
        if (outcome == CrossVtcRunOutcome::Failed)
            showWarningMessageBox(why);
        closeDialog();   // the previous GLM stays; nothing of this run is kept
        return;
    }
    // The rank is judged after the fit because each voxel has its own design; a refusal comes
    // before anything is written to the document.
    const CrossVtcRankNote note = crossVtcRankNote(result, design.names, T, P);
    if (!note.refusal.isEmpty()) {
        refuse(note.refusal);   // a reference depends on the others at every voxel: no GLM
        return;
    }
    if (!note.info.isEmpty())
        showInfoMessageBox(note.info);
    if (result.summary.anyDropped)
        showInfoMessageBox(kSingular);
    // Only one matrix can be published although each voxel had its own, so the last design of the
    // fit stands for them.
    publishDesign(result.lastDesign.data(), T, P);
    publishCrossVtcGlm(*this, std::move(run), result, design, vbox, LinkedVTCFile);
    sliceMapShown[0] = true;
    closeGlmRun(*this, true);
    closeDialog();
}

// ---- Contrast maps ----

void CerebrixZnDoc::overlayGLM(int target, SurfaceMesh* mesh, bool /*ignoredFlag*/, bool showMap, bool useGivenName,
                               const QString& name, bool betaMap)
{
    if (glmFileVersion == 1) {
        showInfoMessageBox(QStringLiteral("INFO: This is an old GLM file version (v1), which is no longer supported "
                                          "in Cerebrix ZN."));
        return;
    }
    if (glmBetaMaps.empty())
        return;
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    const bool vmr = isDocumentKind(TypeExtension, DocumentKind::VMR);
    const bool fmr = isDocumentKind(TypeExtension, DocumentKind::FMR);
    std::int64_t N = 0;
    // N is counted from the target and the document, not from the stored maps, so the size check
    // below notices a GLM that belongs to other data.
    if (target == FunctionalDataType::MTC) {
        if (!meshMapVertexCount(mesh, N))
            return;
    } else if (vmr) {
        N = gridOf(GLMBox).n();
    } else {
        N = std::int64_t(ResolutionX) * ResolutionY * NrOfSlices;
    }
    const int P = NrOfPredictors, T = glmNrOfTimePoints;
    const int M = glmMapCount(P, CorrectForSerialCorrelations);
    // Maps, design and inverse are later read through plain indices computed from N, P, T and M,
    // so a mismatch has to stop here. With N = 1000 and M = 6, exactly 6000 map values are
    // expected.
    if (N <= 0 || glmBetaMaps.size() != size_t(M) * size_t(N) || GLMDesignMatrix.size() != size_t(T) * P ||
        glmXtXInverse.size() != size_t(P) * P) {
        warnMapsDoNotCover(N);
        return;
    }
    // Elements fitted each on its own design take only their own inverses.
    const bool perElement = !glmElementDesignSources.empty();
    // Such a GLM needs P * P inverse values for each of its N elements; the one shared inverse
    // would give wrong statistics, so the map is refused rather than computed with it. The message
    // prefers the stored reason why the inverses are missing.
    if (perElement && (CorrectForSerialCorrelations || glmVoxelXtXInverse.size() != size_t(N) * size_t(P) * size_t(P))) {
        QString reason = glmElementInversesMissing.isEmpty() ? QStringLiteral("the voxels' inverses do not fit the GLM")
                                                             : glmElementInversesMissing;
        while (reason.endsWith(QLatin1Char('.')))   // a reader's reason ends in its own full stop
            reason.chop(1);
        showWarningMessageBox(QStringLiteral("ERROR: No contrast map: each voxel of this GLM across referenced VTCs "
                                             "has its own design, which can not be had again: %1.")
                                  .arg(reason));
        return;
    }
    // Slice maps are asked about before anything changes; another contrast of
    // the same kept model replaces its own maps unasked.
    const bool sliceTarget = target != FunctionalDataType::MTC && target != FunctionalDataType::VTC;
    const std::size_t model = glmModelStamp(*this);
    if (sliceTarget && !mayReplaceSliceMaps(*this, model))
        return;   // the user kept the maps
    // Declared at function level so that, once created, it lasts until the function returns and so
    // covers the call to setSliceMaps.
    std::optional<MapsReplaceGranted> sliceAsked;
    if (sliceTarget)
        sliceAsked.emplace(this, DocumentMaps::Slice);
    GlmContrastInput in;
    // The input points into the document's own maps without copying them, so glmBetaMaps must not
    // be changed before the contrast has been computed.
    in.maps = glmBetaMaps.data();
    in.N = N;
    in.P = P;
    in.T = T;
    in.S = std::max(1, NrOfStudies);
    in.serialCorrelation = CorrectForSerialCorrelations;
    in.X = GLMDesignMatrix;
    in.xtxInverse = glmXtXInverse;
    if (perElement)
        in.voxelInverse = glmVoxelXtXInverse.data();
    in.contrasts = contrastWeights(*this, P);
    // Without a valid current contrast the weights are all 0, which keeps the vector at length P.
    if (currentContrastIndex >= 0 && currentContrastIndex < int(in.contrasts.size()))
        in.contrast = in.contrasts[size_t(currentContrastIndex)];
    else
        in.contrast.assign(static_cast<size_t>(P), 0.0f);
    in.twoSetRC = glmOverlayTwoSetRC;
    in.showPositive = glmOverlayShowPositiveContributions;
    in.showNegative = glmOverlayShowNegativeContributions;
    in.onlyPlusAsContrast = glmOverlayOnlyPlusAsContrast;
    in.conjunction = glmOverlayConjunction != 0;
    in.rfxOfConjunction = glmOverlayRFXOfConjunction != 0;
    in.extremeFraction = glmOverlayExtremeFraction;
    in.twoSetShowSignificance = glmOverlayTwoSetShowSignificance != 0.0f;
    in.twoSetPThreshold = glmOverlayTwoSetPThreshold;
    in.rfxTwoGroups = rfxTwoGroups;
    in.subjectGroup = rfxSubjectGroup;
    in.psc = glmOverlayPSC;
    in.betaMap = betaMap;
    // Every target other than MTC and VTC is computed as slice maps, in line with sliceTarget
    // above.
    in.target = target == FunctionalDataType::MTC   ? FunctionalDataType::MTC
                : target == FunctionalDataType::VTC ? FunctionalDataType::VTC
                                                    : FunctionalDataType::FMR;
    if (rfxMaps) {
        glmNrOfSubjects = getNrOfGLMSubjects();
        // With one or two subjects the random-effects setting is switched off in the document
        // itself, so later overlays start as fixed effects too.
        if (glmNrOfSubjects <= 2) {
            rfxMaps = 0;
            showInfoMessageBox(QStringLiteral("INFO: Random effects need more than two subjects; the map shows fixed "
                                              "effects."));
        } else {
            // The last S columns are left out of the search for subjects. With P = 12 and 3
            // studies, predictors 0 to 8 are assigned.
            predictorSubjectRanges(*this, P - in.S, glmNrOfSubjects, in.subjectFirst, in.subjectLength);
            in.rfx = true;
        }
    }
    std::unique_ptr<WorkerPool> pool = makePool();
    GlmContrastMap map = computeGlmContrastMap(in, pool.get());
    if (map.values.empty()) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating GLM map!"));
        return;
    }
    if (map.dropped > 0)
        showInfoMessageBox(kSingular);
    const QString mapName = useGivenName ? name : map.name;
    // Switched off before the FDR step further down, which tests fdrEnabled.
    if (in.psc || betaMap)
        setFdrEnabled(*this, false);
    sliceMapShown[0] = true;
    int smpIndex = -1;
    if (target == FunctionalDataType::MTC) {
        // surface and its function were checked by meshMapVertexCount. The index returned is
        // needed later to set the threshold and show the map.
        smpIndex = surface->createSMPFromData(mesh, map.values, map.type, mapName, float(map.df1), float(map.df2), 20,
                                              map.twoSet, glmNrOfMaskVoxels);
    } else {
        // Slice and native-resolution maps take their type and degrees of freedom from the
        // document's current values; fillNativeMapRecord gets them from here.
        currentMapType = map.type;
        currentDF1 = map.df1;
        currentDF2 = map.df2;
    }
    const int type = map.type;
    // Sets the default range first; the FDR step may then raise or lower the minimum, and
    // fillNativeMapRecord copies both ends.
    startThresholdsOf(type, map.df2, currentThreshMin, currentThreshMax);
    const bool fdrType = type == kMapTypeT || type == kMapTypeR || type == kMapTypeCrossCorrelation ||
                         (type == kMapTypeF && map.df2 > 0);
    // P values of the previous map must not remain when the new one gets none.
    clearFdrPValues(*this);
    // Native-resolution maps are left out because fillNativeMapRecord computes a table of their
    // own.
    if (fdrEnabled && target != FunctionalDataType::VTC && fdrType && map.df1 > 0) {
        float threshold = 0.0f;
        int V = 0;
        FdrTable sorted;
        // Cross-correlation maps pass df2 as the first degrees of freedom when it is set; the
        // other types pass df1.
        const bool survives = glmFdrThreshold(map.values.data(), N, type,
                                              type == kMapTypeCrossCorrelation && map.df2 > 0 ? map.df2 : map.df1,
                                              map.df2, fdrQ, fdrIndependent, false, threshold, V, &sorted);
        if (V > 0) {
            // A mesh map keeps the threshold in its own record, the other maps in the document's
            // current minimum.
            if (target == FunctionalDataType::MTC && surface->setSMPThreshold)
                surface->setSMPThreshold(mesh, smpIndex, threshold);
            else if (target != FunctionalDataType::MTC)
                currentThreshMin = threshold;
            if (fmr && target != FunctionalDataType::MTC)
                setFdrPValues(*this, std::move(sorted));
            if (!survives)
                showInfoMessageBox(kNothingSurvives.arg(double(fdrQ)));
        }
    }
    if (type == kMapTypeCrossCorrelation) {
        currentNrOfLags = 20;
        ccLagMin = 0;
        ccLagMax = 19;
    }
    if (target != FunctionalDataType::MTC && target != FunctionalDataType::VTC) {
        if (type == kMapTypeCrossCorrelation) {
            // Keeps the whole part of each value and mirrors the fraction: 3.75 becomes 3.25.
            // Negative values are left as they are.
            for (float& v : map.values)
                if (v >= 0.0f)
                    v = std::trunc(v) + (1.0f - (v - std::trunc(v)));
            ccShowCorrelationValues = false;
        }
        // If the maps are not replaced, the function ends here and the overlay is not redrawn.
        if (!setSliceMaps(*this, map.values, ResolutionX, ResolutionY, NrOfSlices, model))
            return;
    }
    if (target == FunctionalDataType::VTC) {
        // Created before addNativeMap, because adding the map changes the store on which
        // addNativeMapReplaces bases its answer.
        ModelContrastMaps contrast(*this, model, addNativeMapReplaces(*this));
        const int index = addNativeMap(*this, GLMBox, std::move(map.values));
        if (index < 0)
            return;   // the user kept the maps
        // The values are already in the store at this point, as the FDR table is computed from the
        // map at index.
        fillNativeMapRecord(*this, index, mapName, currentMapType, currentDF1, currentDF2);
        VolumeMapNR& m = CMPs[size_t(index)];
        m.cmpFDRNrOfPValues = glmNrOfMaskVoxels;
        if (type == kMapTypeCrossCorrelation) {
            m.cmpNrOfLags = 20;
            m.cmpLagMin = 0;
            m.cmpLagMax = 19;
            m.cmpCCOverlay = 0;
        }
        // With several referenced VTCs no single file is the source of the map, so the name is
        // recorded only for one or none.
        if (referencedVTCFiles.size() <= 1)
            cmpVTCFileName = LinkedVTCFile.left(260);
        // Reached only when the map is in the store and its record is filled; the early return
        // above leaves it out.
        contrast.made();
        showNativeMap(*this, index, showMap);
    }
    if (target == FunctionalDataType::MTC && showMap && smpIndex >= 0 && surface->showSMP)
        surface->showSMP(*this, smpIndex);
    if (target != FunctionalDataType::MTC) {
        mapOverlayShown = true;
        // The slice overlay uses the thresholds after the FDR step, so this call has to stay
        // behind it.
        if (fmr)
            overlayPMap(currentThreshMin, currentThreshMax);
    }
    // A completed overlay clears this setting, so it has to be set again before the next overlay
    // that needs it.
    glmOverlayPSC = false;
}
