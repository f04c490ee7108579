// The multi-study GLMs of a document: the stacked design of the study list,
// the fixed-effects fit over all studies (the studies' files stay open and
// are read a plane, a slice or a run of vertices at a time, fitted on the
// worker pool), the random-effects estimates per subject from one
// single-study fit per study, their contrast maps, maps for every contrast
// and a group mesh GLM moved onto the current mesh.

#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"

#include "document/document_globals.h"
#include "document/document_kind.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/numerics/design_rank.h"
#include "foundation/path_helpers.h"
#include "glm/document_glm_run.h"
#include "glm/glm_contrast_maps.h"
#include "glm/glm_fit.h"
#include "glm/glm_rfx_maps.h"
#include "glm/glm_surface.h"
#include "glm/multi_study_design.h"
#include "glm/multi_study_fit.h"
#include "glm/rfx_estimates.h"
#include "maps/map_type.h"
#include "preprocessing/fmr_dmr_probe.h"
#include "preprocessing/worker_pool.h"
#include "scripting/script_state.h"
#include "spatial/vtc_samples.h"
#include "surface/alignment/ssm_file.h"
#include "surface/mtc/mtc_header.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

using namespace glmrun;

namespace {

const QString kResolutionsDiffer = QStringLiteral("INFO - The functional data sets (VTCs) have different spatial "
                                                  "resolution, which can not be processed at present.");
const QString kNamesDiffer = QStringLiteral("WARNING: Predictor names do not match!\n\nPlease check the order of the "
                                            "defined predictors for each included single-run design matrix file!");

// The common grid of the study list's VTCs and where each study's voxels lie in it.
struct CommonVtcGrid {
    // All four members are counted in whole voxels except box, which is in the VTCs' own
    // coordinates. A voxel (i, j, k) of grid lies at (i + ox[s], j + oy[s], k + oz[s]) of
    // study[s], and commonVtcGrid returns true only when that holds for the whole box in every
    // study.
    VolumeBox box;
    BoxGrid grid;
    std::vector<BoxGrid> study;           // each study's own grid
    std::vector<int> ox, oy, oz;          // offset of the common box in each study's grid
};

// False after the message (resolutions differ, a header can not be read, no
// voxel in common).
bool commonVtcGrid(CerebrixZnDoc& d, CommonVtcGrid& out)
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0, res = 0;
    d.getSmallestBoxOfVTCsForMSGLM(x0, x1, y0, y1, z0, z1, res);
    // The value -1 in x0 marks a failed probe, so it has to be tested before any of the other
    // values is used.
    if (x0 == -1)
        return false;   // the header probe has shown its message
    if (d.vtcResolutionsDiffer) {
        showWarningMessageBox(kResolutionsDiffer);
        return false;
    }
    // Studies that do not overlap give an end at or before its start. The test on res also keeps
    // the remainders and divisions below from dividing by zero.
    if (res < 1 || x1 <= x0 || y1 <= y0 || z1 <= z0) {
        showWarningMessageBox(QStringLiteral("ERROR: The VTCs of the study list have no voxel in common."));
        return false;
    }
    // Each end is pulled back so that the extent is a whole number of voxels. With a start of 10,
    // an end of 21 and a resolution of 2, the remainder is 1 and the end becomes 20. The starts
    // are left alone, because the offsets below are counted from them.
    out.box = VolumeBox{x0, x1 - (x1 - x0) % res, y0, y1 - (y1 - y0) % res, z0, z1 - (z1 - z0) % res, res};
    out.grid = gridOf(out.box);
    const int S = d.nrOfListedStudies;
    out.study.assign(size_t(S), {});
    out.ox.assign(size_t(S), 0);
    out.oy.assign(size_t(S), 0);
    out.oz.assign(size_t(S), 0);
    for (int s = 0; s < S; ++s) {
        const size_t i = size_t(s);
        BoxGrid& g = out.study[i];
        g.nx = (d.studyBoxXEnd[i] - d.studyBoxXStart[i]) / res;
        g.ny = (d.studyBoxYEnd[i] - d.studyBoxYStart[i]) / res;
        g.nz = (d.studyBoxZEnd[i] - d.studyBoxZStart[i]) / res;
        // The offset is a difference of voxel indices, not of coordinates. A common box starting
        // at 60 and a study starting at 57, both at resolution 3, give 20 - 19 = 1, so the first
        // common voxel is the study's second along x.
        out.ox[i] = out.box.XStart / res - d.studyBoxXStart[i] / res;
        out.oy[i] = out.box.YStart / res - d.studyBoxYStart[i] / res;
        out.oz[i] = out.box.ZStart / res - d.studyBoxZStart[i] / res;
        // fitVtcStudies adds these offsets to its loop indices without testing them again, so a
        // study whose grid does not hold the whole common box has to be refused here. Otherwise
        // its rows would be read from a neighbouring line or plane.
        if (out.ox[i] < 0 || out.oy[i] < 0 || out.oz[i] < 0 || out.ox[i] + out.grid.nx > g.nx ||
            out.oy[i] + out.grid.ny > g.ny || out.oz[i] + out.grid.nz > g.nz) {
            showWarningMessageBox(QStringLiteral("ERROR: The VTCs of the study list have no voxel in common."));
            return false;
        }
    }
    // Trimming the ends can leave nothing even though the end was past the start: start 10, end 11
    // and resolution 2 shrink to 10..10.
    if (out.grid.n() < 1) {
        showWarningMessageBox(QStringLiteral("ERROR: The VTCs of the study list have no voxel in common."));
        return false;
    }
    return true;
}

// A study's MTC file, mapped for the run.
struct MtcStudy {
    // The mapping belongs to this QFile and goes when it is destroyed, so data may only be read
    // while the struct is alive.
    QFile file;
    const uchar* data = nullptr;
    // The byte offset of the first time course. The course of vertex v starts at header + v * T *
    // 4 and holds T consecutive 4-byte floats.
    qint64 header = 0;
    int vertices = 0;
    int T = 0;
};

// The progress dialog of a multi-study run and its abort button.
struct RunProgress {
    // The pointer may be empty, so each use of it is guarded.
    std::unique_ptr<ProgressDialogHandle> dialog;
    bool showProgress = false;
    RunProgress(const QString& label, bool show) : showProgress(show)
    {
        // A stop request left from an earlier computation would otherwise end this run at its
        // first step. The destructor clears the flag again, so an abort of this run does not reach
        // the next one either.
        clearStopComputations();
        dialog = newProgressDialog(label, QStringLiteral(" Abort GLM computation "), 100, nullptr,
                                   QStringLiteral("ProgressDlg"));
        if (dialog)
            dialog->setValue(1);
        feedbackSink().processEvents();
    }
    ~RunProgress()
    {
        // The destructor runs on each way out of the computing method, so early returns need no
        // code of their own to finish the dialog.
        if (dialog)
            dialog->setValue(100);
        clearStopComputations();
    }
    // True when the run is to stop.
    bool step(int value)
    {
        // With progress turned off the run neither handles events nor looks at the stop flag here,
        // so it goes on to its end.
        if (!showProgress)
            return false;
        // The value stays at 99 or below, since 100 is left to the destructor.
        if (dialog)
            dialog->setValue(std::clamp(value, 0, 99));
        // Events are handled before the flag is read, so a click on the abort button made since
        // the last step counts in this one.
        feedbackSink().processEvents();
        return g_StopComputations != 0 || (dialog && dialog->wasCanceled());
    }
};

// What the readers of a multi-study run share: the document (its study
// list), the normalisation, the progress and the block fit. The readers hand
// the studies' data block by block to the fit; false with the message to
// show (empty: shown already, or stopped).
using StackedBlockFit =
    std::function<void(std::int64_t first, int count, const std::function<bool(int i, float* y)>& read)>;
// A short-lived helper: it holds references to locals of computeMultiStudyGLM and must not outlive
// that call. The read function given to fitBlock writes study s into y from norm.first[s] on and
// returns false to leave the element out. It may be called from pool threads, so it only reads the
// shared buffers. fitBlock must be finished with it when it returns, because the readers refill
// those buffers for the next block.
struct StackedRun
{
    CerebrixZnDoc& d;
    const StudyNormalisation& norm;
    RunProgress& progress;
    const StackedBlockFit& fitBlock;
    int S = 0, T = 0;
    std::int64_t N = 0;

    // VTC studies: a z plane of the common box at a time, through each study's own grid.
    bool fitVtcStudies(const CommonVtcGrid& vtc, QString& message) const;
    // MTC studies: runs of vertices, each study's vertex by its SSM file.
    bool fitMtcStudies(QString& message) const;
    // FMR studies: a slice of every study at a time.
    bool fitFmrStudies(QString& message) const;
};

// Sets the message and gives back false, so that a reader can report and leave in one statement.
// An empty text makes the caller remove the GLM without showing a box.
bool failWith(QString& message, const QString& text)
{
    message = text;
    return false;
}

// A listed text time course, which a multi-study GLM can not fit: true after the message.
bool listsTextTimeCourse(const CerebrixZnDoc& d)
{
    // This runs before fillMultiStudyDesignMatrix has compared the list lengths, so the loop is
    // bounded by both the study count and the names. It has to run first, since that method
    // accepts text time courses and would go on to stack a design for them.
    for (int s = 0; s < d.nrOfListedStudies && s < d.StudyNames.size(); ++s)
        if (d.StudyNames[s].toUpper().endsWith(QLatin1String(".DAT"))) {
            showWarningMessageBox(QStringLiteral("ERROR: The text time course \"%1\" can not be fitted in a "
                                                 "multi-study GLM; please list VTC or MTC files.")
                                      .arg(d.StudyNames[s]));
            return true;
        }
    return false;
}

bool StackedRun::fitVtcStudies(const CommonVtcGrid& vtc, QString& message) const
{
    // Elements are numbered over the common box with x fastest, then y, then z, and the maps use
    // the same numbering. For each z plane the reader loads the matching plane of every study,
    // then lets the fit gather each voxel's stacked course from them, so only one plane per study
    // is in memory.
    QString why;
    std::vector<std::uint8_t> mask;
    if (d.glmMaskUsed) {
        if (!d.loadCortexBasedMaskFile(0))
            return failWith(message, QString());
        // The mask is looked up by the element number of the common box, so it must have the same
        // corners, resolution and voxel count. A mask made for a single study's larger box would
        // pick the wrong voxels.
        const bool fits = d.vtcMaskResolution == vtc.box.Resolution && d.vtcMaskXStart == vtc.box.XStart &&
                          d.vtcMaskXEnd == vtc.box.XEnd && d.vtcMaskYStart == vtc.box.YStart &&
                          d.vtcMaskYEnd == vtc.box.YEnd && d.vtcMaskZStart == vtc.box.ZStart &&
                          d.vtcMaskZEnd == vtc.box.ZEnd && std::int64_t(d.vtcMask.size()) == N;
        if (!fits) {
            // Masking is switched off before the refusal, so another try runs without this mask.
            d.glmMaskUsed = false;
            return failWith(message,
                            QStringLiteral("ERROR: Mask dimensions do not fit VTC file - cortex-based statistics "
                                           "turned off !"));
        }
        mask = d.vtcMask;
    }
    std::vector<std::unique_ptr<VtcSamples>> files;
    for (int s = 0; s < S; ++s) {
        files.push_back(std::make_unique<VtcSamples>());
        // The header size was found by fillMultiStudyDesignMatrix, which therefore has to run
        // before this reader.
        if (!files.back()->openFile(d.StudyNames[s], d.listedStudyHeaderSizes[size_t(s)], why))
            return failWith(message,
                            QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(d.StudyNames[s]));
    }
    const int nx = vtc.grid.nx, ny = vtc.grid.ny, plane = nx * ny;
    // One buffer per study, refilled for each plane with 2 bytes per sample. A study plane of 58 x
    // 40 voxels with 200 time points takes 58 * 40 * 200 * 2 = 928000 bytes.
    std::vector<std::vector<char>> planes(static_cast<size_t>(S));
    for (int k = 0; k < vtc.grid.nz; ++k) {
        if (progress.step(int(float(k) / float(vtc.grid.nz) * 99.0f)))
            return failWith(message, QString());
        for (int s = 0; s < S; ++s) {
            const BoxGrid& g = vtc.study[size_t(s)];
            const int Ts = d.listedStudyNrOfTimePoints[size_t(s)];
            const std::int64_t studyPlane = std::int64_t(g.nx) * g.ny;
            // A row is the whole time course of one voxel, and the rows of a z plane follow one
            // another. With oz = 2 and a study plane of 60 x 50 voxels, plane k = 0 of the common
            // box begins at row 2 * 3000 = 6000. The full study plane is read, also where it
            // reaches past the common box.
            const char* rows =
                files[size_t(s)]->rows(std::int64_t(k + vtc.oz[size_t(s)]) * studyPlane, studyPlane, Ts, why);
            if (!rows)
                return failWith(message, why);
            planes[size_t(s)].assign(rows, rows + studyPlane * Ts * 2);
        }
        // The product is taken in 64 bits. This is the element number of the plane's first voxel,
        // to which the fit adds e.
        const std::int64_t first = std::int64_t(k) * plane;
        fitBlock(first, plane, [&](int e, float* y) {
            // Voxels outside the mask are turned down before any sample is converted.
            if (!mask.empty() && mask[size_t(first + e)] == 0)
                return false;
            const int i = e % nx, j = e / nx;
            for (int s = 0; s < S; ++s) {
                const BoxGrid& g = vtc.study[size_t(s)];
                const int Ts = d.listedStudyNrOfTimePoints[size_t(s)];
                // Turns the voxel of the common plane into a row of the study's plane. With nx =
                // 50, element e = 103 is i = 3, j = 2. Offsets ox = 1 and oy = 4 in a study 60
                // voxels wide give q = (2 + 4) * 60 + (3 + 1) = 364.
                const std::int64_t q = std::int64_t(j + vtc.oy[size_t(s)]) * g.nx + (i + vtc.ox[size_t(s)]);
                samplesToFloats(planes[size_t(s)].data() + q * Ts * 2, Ts, y + norm.first[size_t(s)]);
            }
            return true;
        });
    }
    return true;
}

bool StackedRun::fitMtcStudies(QString& message) const
{
    // All files are checked and mapped before the first fit, so a bad study is refused early and
    // the read function below needs no tests of its own. Unlike the volume reader it copies
    // nothing ahead: each vertex is read straight from the mapped files.
    QString why;
    // Each study's vertex for every vertex of the mesh (its SSM file; none: the same vertex).
    std::vector<std::vector<int>> table(size_t(N), std::vector<int>(size_t(S), 0));
    // QFile can be neither copied nor moved, so the vector is made at its final size and the files
    // are opened in place.
    std::vector<MtcStudy> files(static_cast<size_t>(S));
    for (int s = 0; s < S; ++s) {
        const QString ssm = d.StudySSMNames.value(s);
        if (ssm.isEmpty()) {
            for (std::int64_t v = 0; v < N; ++v)
                table[size_t(v)][size_t(s)] = int(v);
        } else if (!readSphereToSphereMappingForMultiStudy(ssm, s, table)) {
            return failWith(message, QStringLiteral("ERROR: The SSM file \"%1\" does not fit the mesh.").arg(ssm));
        }
        MtcStudy& f = files[size_t(s)];
        MtcHeader header;
        f.file.setFileName(d.StudyNames[s]);
        if (!readMtcHeader(d.StudyNames[s], header, why) || !f.file.open(QIODevice::ReadOnly))
            return failWith(message, QStringLiteral("ERROR: Unable to open file \"%1\" for reading in multi-study GLM!")
                                         .arg(d.StudyNames[s]));
        f.header = header.HeaderSize;
        f.vertices = header.NrOfVertices;
        f.T = d.listedStudyNrOfTimePoints[size_t(s)];
        // The length the design was stacked with must still be the one in the header, and the file
        // must really hold all courses: 40962 vertices with 200 time points need 40962 * 200 * 4 =
        // 32769600 bytes after the header. The size is tested before mapping, because a read past
        // the mapped range would crash instead of reporting an error. A failed mapping gives the
        // same message.
        if (f.T != header.NrOfTimePoints || f.file.size() < f.header + qint64(f.vertices) * f.T * 4 ||
            !(f.data = f.file.map(0, f.file.size())))
            return failWith(message,
                            QStringLiteral("ERROR: The MTC file \"%1\" holds fewer time courses than its header "
                                           "says.")
                                .arg(d.StudyNames[s]));
        // Covers both kinds of table: an SSM file that points outside this study's mesh, and the
        // plain one-to-one table when the mesh has more vertices than the file.
        for (std::int64_t v = 0; v < N; ++v)
            if (table[size_t(v)][size_t(s)] < 0 || table[size_t(v)][size_t(s)] >= f.vertices)
                return failWith(message, QStringLiteral("ERROR: The MTC file \"%1\" has fewer vertices than the mesh.")
                                             .arg(d.StudyNames[s]));
    }
    // Vertices per block. The progress and the abort button are looked at once per block. A mesh
    // of 40962 vertices gives ten full blocks and a last one of 2.
    constexpr int kBlock = 4096;
    for (std::int64_t first = 0; first < N; first += kBlock) {
        if (progress.step(int(float(first) / float(N) * 99.0f)))
            return failWith(message, QString());
        const int count = int(std::min<std::int64_t>(kBlock, N - first));
        fitBlock(first, count, [&](int i, float* y) {
            for (int s = 0; s < S; ++s) {
                const MtcStudy& f = files[size_t(s)];
                // The vertex number is widened first, because the byte offset in a large file does
                // not fit in an int.
                const uchar* src = f.data + f.header + qint64(table[size_t(first + i)][size_t(s)]) * f.T * 4;
                float* dst = y + norm.first[size_t(s)];
                // The file holds little-endian floats, converted here to the machine's order.
                // qFromLittleEndian also copes with an address that is not a multiple of 4, which
                // the header size may cause.
                for (int t = 0; t < f.T; ++t)
                    dst[t] = qFromLittleEndian<float>(src + 4 * t);
            }
            // No vertex is left out at this point, since a mesh run applies no mask here.
            return true;
        });
    }
    return true;
}

bool StackedRun::fitFmrStudies(QString& message) const
{
    // The images are kept by time point, over all studies in stacked order: study s fills images
    // norm.first[s] up to norm.first[s] + norm.length[s] - 1. A pixel's stacked course is then the
    // same pixel taken from images 0 to T - 1.
    QString why;
    std::vector<StcLocation> where;
    // Every project header is probed once before the slices are read, so an unreadable one ends
    // the run before any fitting.
    for (int s = 0; s < S; ++s) {
        FmrDmrProbe probe;
        if (!probeFmrDmrHeader(d.StudyNames[s], d.ProjectFolder, false, probe, why))
            return failWith(message, why);
        where.push_back(stcLocationOfProbe(probe));
    }
    std::vector<std::vector<std::int16_t>> images(static_cast<size_t>(T));
    // The slice size and slice count come from the open project. They hold for all studies because
    // fillMultiStudyDesignMatrix refused any study that differs.
    const int plane = d.ResolutionX * d.ResolutionY;
    for (int l = 0; l < d.NrOfSlices; ++l) {
        if (progress.step(int(float(l) / float(d.NrOfSlices) * 99.0f)))
            return failWith(message, QString());
        for (int s = 0; s < S; ++s) {
            QString prefix = where[size_t(s)].folder;
            if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
                prefix += QLatin1Char('/');
            // Slices are passed counted from 1, while the element numbers below count them from 0.
            // All studies of a slice must be loaded before the fit, since each element needs its
            // full stacked course.
            if (!d.loadTimeCourseSTCforGLM(prefix + where[size_t(s)].prefix, where[size_t(s)].format, l + 1,
                                           norm.first[size_t(s)], norm.length[size_t(s)], images))
                return failWith(message, QString());
        }
        fitBlock(std::int64_t(l) * plane, plane, [&](int i, float* y) {
            // A pixel past the end of a loaded image counts as 0 rather than being read out of
            // range.
            for (int t = 0; t < T; ++t)
                y[t] = size_t(i) < images[size_t(t)].size() ? float(images[size_t(t)][size_t(i)]) : 0.0f;
            return true;
        });
    }
    return true;
}

// The members of a fitted multi-study GLM: its maps, sizes, labels, names
// and colours (the first three predictors red, green and blue when the
// design's colours do not fit); box: the common VTC box of a VTC run.
void setMultiStudyGlm(CerebrixZnDoc& d, MapValues&& maps, int P, int S, int T, int zMode, const VolumeBox* box)
{
    // Takes the maps over from the run, which must not use them afterwards.
    d.glmBetaMaps = std::move(maps);
    d.NrOfPredictors = P;
    d.NrOfStudies = S;
    d.glmNrOfTimePoints = T;
    d.glmSeparatePredictors = d.mdmSeparatePredictors;
    // The mode reported by the normalisation is written to both the GLM and the study list, so the
    // two agree after the fit.
    d.glmZTransformation = zMode;
    d.mdmZTransformation = zMode;
    d.glmRFX = false;
    d.studyNrOfTimePoints = d.listedStudyNrOfTimePoints;
    // Other runs pass no box and leave GLMBox as it is.
    if (box)
        d.GLMBox = *box;
    d.glmPredictorLabels.clear();
    const int labels = d.removedPredictorCount > 0 ? d.nrOfPredictorsBeforeRemoval : P;
    for (int j = 1; j <= labels; ++j)
        d.glmPredictorLabels.append(QStringLiteral("Predictor: %1").arg(j));
    // These are the names of the whole stacked design, zero columns included. They have to be
    // assigned before the removal below, which cuts them down to the P columns that were fitted.
    d.PredictorNames = d.msDesignPredictorNames;
    if (d.removedPredictorCount > 0) {
        d.removeDeletedPredictorNames();
        d.removeDeletedPredictorColors();
    }
    if (int(d.glmPredictorColorsR.size()) != P || int(d.glmPredictorColorsG.size()) != P ||
        int(d.glmPredictorColorsB.size()) != P) {
        // White is the fallback for all predictors, and the loop then recolours at most three, so
        // a design with one or two predictors stays in range.
        d.glmPredictorColorsR.assign(size_t(P), 255);
        d.glmPredictorColorsG.assign(size_t(P), 255);
        d.glmPredictorColorsB.assign(size_t(P), 255);
        const int fixed[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        for (int j = 0; j < P && j < 3; ++j) {
            d.glmPredictorColorsR[size_t(j)] = fixed[j][0];
            d.glmPredictorColorsG[size_t(j)] = fixed[j][1];
            d.glmPredictorColorsB[size_t(j)] = fixed[j][2];
        }
    }
}

// What the per-study fits of a random-effects run leave in the document
// beside the random-effects GLM: the design read last (and the RTC it names),
// the box, the mask count, the AR(1) means and the time points of the last
// study fitted, and whether a study's fit was closed (its map type,
// thresholds, names and overlay options).
struct RfxStudyTrace
{
    // It starts as the document's own design, so a run refused before any study was read puts that
    // design back.
    SingleStudyDesign design;
    QString rtcFile;
    bool boxSet = false;
    VolumeBox box;
    bool fitted = false;
    int T = 0;
    SingleStudyAr1Summary ar1;
    bool closed = false;
    // Stays true once any study has been fitted, since it is derived from the fitted mark, which
    // is not reset between studies.
    bool closedWithPredictors = false; // the closing added the default contrast
};

// Switches the document's data to one study of a random-effects run (its
// VTC, or its MTC with its SSM file), reads the study's design into a record
// and fits it on its own; false when the study or its design can not be
// read. The fit writes none of the document's GLM members.
bool fitRfxStudy(CerebrixZnDoc& d, const GLMSurfaceAccess* surface, SurfaceMesh* mesh, int dataType,
                 const QString& file, const QString& design, const QString& ssm, const SingleStudyRunOptions& options,
                 RfxStudyTrace& trace, SingleStudyRun& out)
{
    // The data must be switched first, because the number of time points that the design is
    // checked against is asked from the data just loaded. A return value of true means only that
    // data and design were read: whether the fit worked is left in out, and the caller has to
    // check out.fitted and the map size.
    int D = 0;
    SingleStudyRunOptions o = options;
    if (dataType == FunctionalDataType::MTC) {
        surface->switchToMTC(d, file);
        D = surface->mtcTimePoints(mesh);
        // The study is fitted with the SSM mapping only if a file is named, the surface side can
        // read it, and reading succeeds. Otherwise the run goes on without a mapping and the log
        // says so.
        o.useSSM = !ssm.isEmpty() && surface->readSSMForSingleStudy && surface->readSSMForSingleStudy(d, ssm, mesh);
        appendLogLine(QStringLiteral(" "));
        if (!o.useSSM) {
            appendLogLine(QStringLiteral("// WARNING - SSM file \"%1\" could not be loaded, results will not "
                                         "be optimal!")
                              .arg(ssm));
            appendLogLine(QStringLiteral("// RFX-GLM, current MTC-RTC: %1 %2").arg(file, design));
        } else {
            appendLogLine(QStringLiteral("// RFX-GLM, current MTC-RTC-SSM: %1 %2 %3").arg(file, design, ssm));
        }
    } else {
        if (!d.switchToVTC(file, false, 2))
            return false;
        D = d.getNrOfVolumes();
        appendLogLine(QStringLiteral(" "));
        appendLogLine(QStringLiteral("// RFX-GLM, current VTC-RTC: %1 %2").arg(file, design));
    }
    // Set before the design is read, so that a design that fails to load still leaves this study's
    // length in the trace.
    trace.design.nrOfTimePoints = D;
    SingleStudyDesign studyDesign;
    if (!readStudyDesign(design, D, studyDesign, trace.rtcFile))
        return false;
    // A design file without colours inherits those of the study before it, or of the document's
    // design for the first study.
    if (!studyDesign.hasColors) {
        studyDesign.hasColors = trace.design.hasColors;
        studyDesign.colors = trace.design.colors;
    }
    trace.design = studyDesign;
    runSingleStudy(d, dataType, mesh, studyDesign, o, out);
    // Each stage the fit reached is noted separately. A study that stops halfway therefore
    // overwrites only what it got to, and the trace keeps the rest from earlier studies.
    if (out.boxSet) {
        trace.boxSet = true;
        trace.box = out.box;
    }
    if (out.fitted) {
        trace.fitted = true;
        trace.T = out.design.T;
        trace.ar1 = singleStudyAr1Summary(out.run.passed, out.run.rBefore, out.run.rAfter, o.fit.serialCorrelation,
                                          d.glmAR1MapBefore, d.glmAR1MapAfter);
        if (trace.ar1.reported)
            reportAr1Summary(trace.ar1.before, trace.ar1.after);
    }
    if (out.stage == SingleStudyRun::Closed) {
        trace.closedWithPredictors = trace.fitted || d.NrOfPredictors > 0;
        trace.closed = true;
        d.glmFileName = QStringLiteral("untitled.glm"); // the next studies' VTCs are not looked for beside the old GLM
    }
    return true;
}

// The document's design and the closing of the last study fitted, as the
// per-study fits leave them (a refused run also keeps the last study's
// sizes, which removeGLM does not clear).
void keepRfxStudyTrace(CerebrixZnDoc& d, const RfxStudyTrace& trace, int dataType, bool refused)
{
    // Called once at the end of a run. After a success only the design, the mask count and the map
    // type are written, as computeMultiStudyRFXGLM sets the remaining members itself. After a
    // refusal the last study's sizes are written too, and removeGLM has to follow this call.
    setSingleStudyDesign(d, trace.design);
    if (!trace.rtcFile.isEmpty())
        d.rtcFileName = trace.rtcFile;
    if (refused && trace.boxSet)
        d.GLMBox = trace.box;
    if (trace.fitted) {
        d.glmNrOfMaskVoxels = trace.ar1.maskVoxels;
        if (refused) {
            d.glmMeanAR1Before = trace.ar1.before;
            d.glmMeanAR1After = trace.ar1.after;
            d.NrOfStudies = 1;
            d.glmSeparatePredictors = 0;
            d.glmZTransformation = d.mdmZTransformation;
            // A list with one entry, to agree with NrOfStudies = 1 above: the refused run leaves
            // the sizes of a single study, not of the list.
            d.studyNrOfTimePoints = {trace.T};
        }
    }
    if (trace.closed) {
        d.currentMapType = kMapTypeF;
        if (dataType != FunctionalDataType::MTC)
            d.sliceMapShown[0] = true;
        if (refused) {
            closeCorrelationRun(d, 0);
            if (trace.closedWithPredictors)
                d.currentContrastIndex = 0;
            d.glmOverlayTwoSetRC = false;
            d.glmOverlayShowPositiveContributions = true;
            d.glmOverlayShowNegativeContributions = g_ShowNegativeBetaContribsGLM;
            d.rfxMaps = 0;
        }
    }
}

}  // namespace

// ---- Stacked design ----

bool CerebrixZnDoc::fillMultiStudyDesignMatrix(int dataType, SurfaceMesh* /*mesh*/, bool sizesOnly)
{
    // Works in passes: the headers of all data files, then the sizes of all design files, then,
    // unless only sizes are wanted, the designs themselves. Sizes and the stacked matrix are kept
    // in locals until nothing can be refused any more, so a bad study list leaves the previous
    // GLM's matrix and sizes in place.
    const int S = nrOfListedStudies;
    if (S < 1 || StudyNames.size() < S || studyDesignFiles.size() < S) {
        showWarningMessageBox(QStringLiteral("ERROR: The multi-study list holds no studies (or a study without its "
                                             "design matrix file)."));
        return false;
    }
    const bool subjects = fillSubjectStudyList();
    // Predictors per subject (mode 2) need a subject for each study. Without subject IDs the mode
    // falls back to 1, and the change stays in the document.
    if (mdmSeparatePredictors == 2 && !subjects)
        mdmSeparatePredictors = 1;
    std::vector<int> T(size_t(S), 0), headers(size_t(S), 0), confounds(size_t(S), 0);
    QStringList prefixes;
    int resolution = 0;
    for (int s = 0; s < S; ++s) {
        const QString file = StudyNames[s];
        const size_t i = size_t(s);
        if (dataType == FunctionalDataType::MTC) {
            if (file.endsWith(QLatin1String(".dat"))) {
                if (!getNrOfVolsFromDAT(file, T[i]))
                    return false;
            } else if (!getHeaderSizeOfMTC(file, headers[i], T[i])) {
                return false;
            }
        } else if (dataType == FunctionalDataType::VTC) {
            // Stays 0 for a text time course, so a list that mixes text and VTC files fails the
            // comparison below (0 against 3, for example), while a list of text files alone
            // passes.
            int res = 0;
            if (file.toUpper().endsWith(QLatin1String(".DAT"))) {
                if (!getNrOfVolsFromDAT(file, T[i]))
                    return false;
            } else {
                int a, b, c, d, e, f;
                if (!getHeaderSizeOfVTC(file, headers[i], T[i], res, a, b, c, d, e, f))
                    return false;
            }
            if (s == 0) {
                resolution = res;
            } else if (res != resolution) {
                showInfoMessageBox(QStringLiteral("INFO - Different resolutions of .vtc files are not currently "
                                                  "supported."));
                return false;
            }
        } else if (dataType == FunctionalDataType::FMR) {
            if (!tryOpen(file)) {
                showWarningMessageBox(
                    QStringLiteral("ERROR: Can not open referenced functional project file > %1 <").arg(file));
                return false;
            }
            FmrDmrProbe probe;
            QString why;
            if (!probeFmrDmrHeader(file, ProjectFolder, false, probe, why)) {
                showWarningMessageBox(why);
                return false;
            }
            T[i] = probe.probeNrOfVolumes;
            // The slice reader uses the open project's slice count and image size for every study,
            // so each listed project has to match them exactly.
            if (probe.probeNrOfSlices != NrOfSlices) {
                showWarningMessageBox(QStringLiteral("ERROR: Different number of slices of functional data files!"));
                return false;
            }
            prefixes.append(probe.probePrefix);
            if (probe.probeResolutionX != ResolutionX || probe.probeResolutionY != ResolutionY) {
                showWarningMessageBox(QStringLiteral("ERROR: Different image resolution of functional data files!"));
                return false;
            }
        }
    }
    int K = 0;
    for (int s = 0; s < S; ++s) {
        const QString design = studyDesignFiles[s];
        if (!QFileInfo(design).isFile()) {
            showWarningMessageBox(QStringLiteral("ERROR: Unable to open referenced design matrix file > %1 <").arg(design));
            return false;
        }
        // k is the number of predictors of interest, c the confounds and d the time points.
        // Studies may differ in c but not in k, because predictors of interest are matched across
        // studies, and d must equal the length of the study's data.
        int k = 0, c = 0, d = 0;
        if (!getNrOfPredsAndTimePointsFromSingleRunDM(design, k, c, d))
            return false;
        confounds[size_t(s)] = c;
        if (s == 0)
            K = k;
        else if (k != K) {
            showWarningMessageBox(QStringLiteral("ERROR: Different number of predictors in design matrix files!"));
            return false;
        }
        if (d != T[size_t(s)]) {
            showWarningMessageBox(
                QStringLiteral("ERROR: Different number of time points between design matrix and data files!"));
            return false;
        }
    }
    int rows = 0, confoundSum = 0;
    for (int s = 0; s < S; ++s) {
        rows += T[size_t(s)];
        confoundSum += confounds[size_t(s)];
    }
    // Hands the locals over to the document and clears the old design matrix and its inverse. Both
    // ways out with success call it, and only after the last check that can fail.
    const auto takeProbes = [&] {
        listedStudyNrOfTimePoints = T;
        listedStudyHeaderSizes = headers;
        listedStudySTCPrefixes = prefixes;
        if (dataType == FunctionalDataType::VTC) {
            listedStudyResolution = resolution;
            GLMBox.Resolution = resolution;
        }
        glmNrOfConfoundsPerStudy = confounds;
        msPredictorsPerStudy = K;
        GLMDesignMatrix.clear();
        glmXtXInverse.clear();   // each element's own inverse stays with the maps it belongs to
    };
    if (sizesOnly) {
        takeProbes();
        // Counts each study's predictors separately, whatever the predictor mode: three studies
        // with K = 4 and one confound each give 3 + 4 * 3 = 15. The random-effects run, which asks
        // for sizes only, replaces this number once its maps are done.
        NrOfPredictors = confoundSum + K * S;
        glmNrOfTimePoints = rows;
        return true;
    }
    // The designs, read aside; the document takes the stacked one only when all were read.
    std::vector<StudyDesign> designs(static_cast<size_t>(S));
    // Both file readers leave their result in the document's single-run design members. Each
    // design must therefore be copied into its own record before the next one is read over it.
    for (int s = 0; s < S; ++s) {
        const QString file = studyDesignFiles[s];
        StudyDesign& sd = designs[size_t(s)];
        sd.fromSdm = file.toLower().endsWith(QLatin1String(".sdm"));
        const bool read = sd.fromSdm ? readSingleRunDesignMatrix(file, T[size_t(s)])
                                     : readFileRTC(file, 1, nullptr, T[size_t(s)]);
        if (!read)
            return false;
        sd.timePoints = T[size_t(s)];
        sd.confounds = confounds[size_t(s)];
        sd.designTimePoints = designNrOfTimePoints;
        // An RTC file is taken to have its confounds right after the K predictors of interest. An
        // SDM file names the position itself, so only for SDM files can the comparison below fail.
        sd.firstConfound = sd.fromSdm ? designFirstConfoundPredictor : K;
        sd.nrOfPredictors = designNrOfPredictors;
        sd.values = designPredictorValues;
        sd.names = designPredictorNames;
        sd.colors = designPredictorColors;
        if (sd.firstConfound != K) {
            showWarningMessageBox(QStringLiteral("ERROR: Different number of predictors in design matrix files!"));
            return false;
        }
    }
    MultiStudyDesign d = stackMultiStudyDesign(designs, mdmSeparatePredictors, studySubjectIndex, subjectIDs);
    // Must come before the assignments that follow: it clears GLMDesignMatrix and would wipe the
    // stacked matrix if it were called after them.
    takeProbes();
    NrOfConfoundsSet = d.confounds;
    NrOfPredictors = d.P;
    glmNrOfTimePoints = d.T;
    glmFirstConfoundPredictor = d.firstConfound;
    GLMDesignMatrix = std::move(d.X);
    msDesignPredictorNames = d.names;
    glmPredictorColorsR = d.red;
    glmPredictorColorsG = d.green;
    glmPredictorColorsB = d.blue;
    msStudyPredictorNames = d.studyPredictorNames;
    // A notice only. The design stays stacked by position and the method still succeeds, so the
    // user decides whether the order of predictors is acceptable.
    if (d.namesMismatch)
        showInfoMessageBox(kNamesDiffer);
    return true;
}

// ---- Fixed effects ----

bool CerebrixZnDoc::computeMultiStudyGLM(bool showProgress, int dataType, SurfaceMesh* mesh)
{
    // The order is: stack the design, drop its empty columns, prepare the fit, size the element
    // grid, allocate the maps, let one of the three readers feed the fit, then store the GLM and
    // restore the view. Failures after the design has been stacked remove the GLM, because its
    // sizes have by then been replaced.
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    const bool mtcRun = dataType == FunctionalDataType::MTC;
    const bool vtcRun = !mtcRun && dataType == FunctionalDataType::VTC && isDocumentKind(TypeExtension, DocumentKind::VMR);
    const bool fmrRun = !mtcRun && !vtcRun;
    RunProgress progress(QStringLiteral(" Computing GLM..."), showProgress);
    if (mtcRun && (!surface || !surface->vertexCount || !mesh || surface->vertexCount(mesh) < 1)) {
        showInfoMessageBox(kNoMeshData);
        return false;
    }
    // Slice projects are not asked, since their readers take FMR headers and fail on anything
    // else.
    if (!fmrRun && listsTextTimeCourse(*this))
        return false;
    if (!fillMultiStudyDesignMatrix(dataType, mesh, false))
        return false;
    const int S = nrOfListedStudies;
    const int T = glmNrOfTimePoints;
    // Columns that are zero in every study are dropped; the first confound and
    // the confound count lose what was dropped on their side.
    int P = NrOfPredictors;
    {
        int droppedInterest = 0, droppedConfounds = 0;
        for (int j = 0; j < P; ++j) {
            bool zero = true;
            // The matrix is stored row by row, P values per time point. Only an exact zero counts,
            // and the scan of a column ends at its first other value.
            for (int t = 0; t < T && zero; ++t)
                zero = GLMDesignMatrix[size_t(t) * size_t(P) + size_t(j)] == 0.0f;
            if (zero)
                ++(j < glmFirstConfoundPredictor ? droppedInterest : droppedConfounds);
        }
        // The dropped columns had to be counted first, while the first confound still refers to
        // the old numbering. With P = 6, the first confound at 4 and columns 1 and 5 zero, P
        // becomes 4, the first confound 3, and the confounds go from 2 to 1.
        P = removeZeroPredictors(P, T);
        NrOfPredictors = P;
        glmFirstConfoundPredictor -= droppedInterest;
        NrOfConfoundsSet -= droppedConfounds;
    }
    // A copy, so that the fit and the normalisation do not depend on what later steps do to the
    // document's matrix.
    const std::vector<float> X = GLMDesignMatrix;
    GlmFitDesign fit;
    if (P >= 1 && !prepareGlmFitDesign(fit, X.data(), T, P, CorrectForSerialCorrelations) &&
        (fit.dependent.column >= 0 || fit.nonFiniteColumn >= 0)) {
        // removeDeletedPredictorNames works on the member, so the new names are put there for the
        // length of the message and the old ones are put back. The column number in the refusal
        // counts kept columns, so it would name the wrong predictor if the zero columns were still
        // listed.
        const QStringList before = PredictorNames;   // the names of the kept columns, as the GLM will name them
        PredictorNames = msDesignPredictorNames;
        if (removedPredictorCount > 0)
            removeDeletedPredictorNames();
        showWarningMessageBox(QStringLiteral("ERROR: ") + fit.refusal(PredictorNames));
        PredictorNames = before;
        removeGLM(true, false);
        return false;
    }
    // Catches the refusals that point to no single column, and a design in which every column was
    // zero.
    if (P < 1 || fit.P != P) {
        showWarningMessageBox(QStringLiteral("ERROR: The stacked design has too few time points or predictors."));
        removeGLM(true, false);
        return false;
    }
    // The design is published only once the fit has accepted it, together with the inverse that
    // belongs to it. Inverses kept per element from an earlier GLM are dropped, as they no longer
    // match.
    publishDesign(X.data(), T, P);
    glmXtXInverse.assign(fit.inverse.begin(), fit.inverse.end());
    dropElementDesigns(*this);
    if (fit.dropped > 0)
        showInfoMessageBox(kSingular);
    const bool ar1 = CorrectForSerialCorrelations;

    // Only the first S entries are taken, so the normalisation covers exactly the listed studies.
    const std::vector<int> lengths(listedStudyNrOfTimePoints.begin(), listedStudyNrOfTimePoints.begin() + S);
    const StudyNormalisation norm = studyNormalisation({lengths, mdmZTransformation, glmPSCTransformation, mtcRun},
                                                       X.data(), T, P, BaselineZThreshold);
    GlmFitOptions options;
    // No value lies below minus infinity, so the fit's own test turns nothing down. The real
    // threshold is passed to fitMultiStudyBlock beside the options.
    options.intensityThreshold = -std::numeric_limits<float>::infinity();   // the per-study test runs first
    options.serialCorrelation = ar1;
    // The correlation is also estimated without being corrected for when the map of values before
    // correction is wanted.
    options.estimateAR1 = ar1 || glmAR1MapBefore;
    const float threshold = float(glmIntensityThreshold);
    const int M = glmMapCount(P, ar1);

    // The element grid.
    std::int64_t N = 0;
    CommonVtcGrid vtc;
    if (mtcRun) {
        N = surface->vertexCount(mesh);
    } else if (vtcRun) {
        if (!commonVtcGrid(*this, vtc)) {
            removeGLM(true, false);
            return false;
        }
        N = vtc.grid.n();
    } else {
        N = std::int64_t(ResolutionX) * ResolutionY * NrOfSlices;
    }
    GlmRunMaps run;
    // Space for M maps of N floats is taken before any data is read, so lack of memory shows at
    // once. For scale, 20 maps of 58 x 40 x 46 = 106720 voxels need 8537600 bytes, shown as 8 MB.
    if (!allocateGlmRunMaps(run, M, N, options.estimateAR1, ar1)) {
        showWarningMessageBox(fmrRun ? QStringLiteral("ERROR: Insufficient memory for creating GLM-VTC map file!")
                                     : QStringLiteral("ERROR: Insufficient memory for creating GLM map file!\n\n"
                                                      "Requested memory: %1 MB\n")
                                           .arg(qint64(size_t(M) * size_t(N) * 4 / 1048576)));
        removeGLM(true, false);
        return false;
    }
    std::unique_ptr<WorkerPool> pool = makePool();
    // Fits elements first .. first + count - 1 whose stacked course `read` gives.
    const StackedBlockFit fitBlock = [&](std::int64_t first, int count,
                                         const std::function<bool(int i, float* y)>& read) {
        fitMultiStudyBlock(fit, options, norm, threshold, {first, count, read}, run, *pool);
    };
    const auto fail = [&](const QString& message) {
        if (!message.isEmpty())
            showWarningMessageBox(message);
        removeGLM(true, false);   // the study list stays for another try
        return false;
    };
    // The aggregate keeps references to norm, progress and fitBlock, and fitBlock in turn to run,
    // fit and pool. All of them are locals declared above, so they outlive the readers.
    const StackedRun stacked{*this, norm, progress, fitBlock, S, T, N};
    QString message;
    const bool read = vtcRun   ? stacked.fitVtcStudies(vtc, message)
                      : mtcRun ? stacked.fitMtcStudies(message)
                               : stacked.fitFmrStudies(message);
    if (!read)
        return fail(message);

    summariseAr1(*this, run.passed, run.rBefore, run.rAfter, ar1);

    // The GLM.
    setMultiStudyGlm(*this, std::move(run.maps), P, S, T, norm.zMode, vtcRun ? &vtc.box : nullptr);
    if (!mtcRun)
        sliceMapShown[0] = true;
    // The file is written before the document is switched to the first study below. A script gets
    // no automatic file.
    if (!isScriptRunning() && !MultiStudyOutputName.isEmpty())
        saveGLMFile(MultiStudyOutputName, mtcRun ? FunctionalDataType::MTC : dataType, mtcRun ? mesh : nullptr);
    if (vtcRun) {
        switchToVTC(StudyNames[0], false, 2);
        // Set again after the switch, so that the GLM keeps the common box and not one belonging
        // to the first study alone.
        GLMBox = vtc.box;
        vmpResolution = 1;
        bool appended = false;
        // At most two maps are made. The one after correction exists only when a correction was
        // done, so its flag alone is not enough.
        for (const auto& [wanted, values, name] :
             {std::tuple<bool, const std::vector<float>*, QString>{glmAR1MapBefore, &run.rBefore, QStringLiteral("<Pre-AR(1)>")},
              std::tuple<bool, const std::vector<float>*, QString>{glmAR1MapAfter && ar1, &run.rAfter, QStringLiteral("<Post-AR(1)>")}}) {
            if (!wanted || values->empty())
                continue;
            // Works on a copy, in which NaN, the only value unequal to itself, becomes 0 so that
            // the map can be resampled.
            std::vector<float> map(*values);
            for (float& v : map)
                if (v != v)
                    v = 0.0f;
            currentMapType = kMapTypeR;
            upmixFuncResMapToVMP(map.data(), true, false, name, kMapTypeR, 2, appended);
            // The new map is taken to be the last in the store, so the count is checked against
            // the store before that entry is changed. The appended argument tells the second call
            // that a map of this run is already there.
            if (vmpNrOfMaps < 1 || size_t(vmpNrOfMaps) > VMPs.size())
                continue;
            // A correlation map, drawn from the thresholds correlations start with.
            VolumeMapAR& added = VMPs[size_t(vmpNrOfMaps - 1)];
            added.vmpMapType = kMapTypeR;
            startThresholdsOf(kMapTypeR, 0, added.vmpThreshMin, added.vmpThreshMax);
            appended = true;
        }
    } else if (mtcRun) {
        if (surface->switchToMTC)
            surface->switchToMTC(*this, StudyNames[0]);
        if (!StudySSMNames.value(0).isEmpty() && surface->readSSMForSingleStudy)
            surface->readSSMForSingleStudy(*this, StudySSMNames[0], mesh);
        if (glmAR1MapBefore || glmAR1MapAfter)
            currentMapType = kMapTypeR;
    }
    closeGlmRun(*this, false);
    // projectGroupGLMOnIndividualMesh relies on this number: it accepts a GLM only when the type
    // is 2, the value of a mesh run.
    glmType = dataType - 1;
    return true;
}

// ---- Random effects ----

bool CerebrixZnDoc::computeMultiStudyRFXGLM(bool showProgress, int dataType, SurfaceMesh* mesh,
                                            int minSubjectsForRFXFDR)
{
    // Each study is fitted on its own, its estimates are added to its subject, and each subject is
    // averaged when its last study is in. The studies are visited subject by subject for that
    // reason, not in list order. The maps are gathered in a separate result and reach the document
    // only after all subjects are done.
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    RunProgress progress(QStringLiteral(" Computing RFX-GLM..."), showProgress);
    if (dataType != FunctionalDataType::VTC && dataType != FunctionalDataType::MTC) {
        showWarningMessageBox(QStringLiteral("ERROR: Random-effects GLMs are computed from volume or mesh time "
                                             "courses (VTC or MTC studies) only."));
        return false;
    }
    if (dataType == FunctionalDataType::VTC && !isDocumentKind(TypeExtension, DocumentKind::VMR)) {
        showWarningMessageBox(QStringLiteral("ERROR: A random-effects GLM of VTC studies needs an anatomical "
                                             "document."));
        return false;
    }
    // Subjects are the unit of the random-effects test, so without IDs there is nothing to group
    // the studies by.
    if (!fillSubjectStudyList()) {
        showInfoMessageBox(QStringLiteral("INFO - Can not determine subject IDs from functional files.\n\nPlease use "
                                          "a subject ID string at the beginning of your functional\nfile names "
                                          "separated by an underscrore, e.g. \"S1_experiment.vtc\" "));
        return false;
    }
    if (listsTextTimeCourse(*this))
        return false;
    // Only sizes are needed, because no stacked design is fitted: each study's design is read
    // again by fitRfxStudy.
    if (!fillMultiStudyDesignMatrix(dataType, nullptr, true))
        return false;
    const int T = glmNrOfTimePoints, S = nrOfListedStudies, K = msPredictorsPerStudy;
    // From here on the sizes have replaced the GLM's: a refusal leaves no GLM.
    if (!getSubjectPredictorNamesFromGLMStudies(K)) {
        removeGLM(true, false);
        return false;
    }
    // Finds a predictor's place by its name. A name that occurs twice keeps its last place.
    std::map<QString, int> nameIndex;
    for (int g = 0; g < K && g < msStudyPredictorNames.size(); ++g)
        nameIndex[msStudyPredictorNames[g]] = g;
    getSubjectToStudiesMapGLM();
    const int J = glmNrOfSubjects;

    std::int64_t N = 0;
    CommonVtcGrid vtc;
    if (dataType == FunctionalDataType::MTC) {
        if (!surface || !surface->hasSurfaceView || !surface->hasSurfaceView(*this) || !mesh || !surface->vertexCount ||
            !surface->switchToMTC || !surface->mtcTimePoints) {
            removeGLM(true, false);
            return false;
        }
        N = surface->vertexCount(mesh);
    } else {
        if (!commonVtcGrid(*this, vtc)) {
            removeGLM(true, false);
            return false;
        }
        N = vtc.grid.n();
    }
    // Each subject has K predictors of interest and one constant. One further map precedes them
    // all: 10 subjects with K = 4 give 1 + 10 * 5 = 51 maps.
    const int perSubject = K + 1;
    const std::int64_t mapCount = 1 + std::int64_t(J) * perSubject;
    RfxEstimates result;
    if (!allocateRfxEstimates(result, N, J, K)) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating GLM map file!\n\nRequested "
                                             "memory: %1 MB\n")
                                  .arg(qint64(size_t(mapCount) * size_t(N) * 4 / 1048576)));
        removeGLM(true, false);
        return false;
    }
    // The loop works from copies, because fitting switches the document's data from study to
    // study. The indices into these lists must mean the same from the first study to the last.
    const QStringList functional = StudyNames, designs = studyDesignFiles, ssms = StudySSMNames;
    const std::vector<int> studiesOfSubject = subjectStudyIndices, firstOfSubject = subjectFirstStudy,
                           countOfSubject = subjectNrOfStudies;
    const QStringList subjects = subjectIDs;
    const int separate = mdmSeparatePredictors, zMode = mdmZTransformation;
    const bool untransformed = zMode == 0 && !glmPSCTransformation;
    // Each study is fitted on its own with the document's options.
    const SingleStudyRunOptions options = singleStudyRunOptionsOf(*this, true);
    RfxStudyTrace trace;
    trace.design = singleStudyDesignOf(*this);
    // Gives up the whole run, also when studies were already fitted, since a group GLM with
    // missing subjects is not kept. The trace has to be stored before removeGLM is called.
    const auto fail = [&] {
        keepRfxStudyTrace(*this, trace, dataType, true);
        removeGLM(true, false);
        glmUseSSM = false;
        return false;
    };
    // Swapping with an empty temporary gives the memory back at once, which clearing alone need
    // not do. From here on a refused run can not return to the previous GLM.
    MapValues().swap(glmBetaMaps); // the previous GLM's maps go before the studies are fitted
    std::unique_ptr<WorkerPool> pool = makePool();
    int fittedStudies = 0;
    for (int h = 0; h < J; ++h) {
        // Counts in how many of this subject's studies each name was found, for the averaging in
        // finishRfxSubject.
        std::vector<int> named(size_t(K), 0);
        for (int k = 0; k < countOfSubject[size_t(h)]; ++k) {
            // The study numbers of all subjects lie in one list, a run per subject. For a subject
            // whose run starts at 2 and has 2 studies, k = 0 and 1 read entries 2 and 3, and the
            // entries are the positions in the study list.
            const int s = studiesOfSubject[size_t(firstOfSubject[size_t(h)] + k)];
            const QString file = functional[s], design = designs[s];
            SingleStudyRun fit;
            if (!fitRfxStudy(*this, surface, mesh, dataType, file, design, ssms.value(s), options, trace, fit))
                return fail();
            const int Ps = fit.design.P;
            const int Fs = fit.design.firstConfound;
            const MapValues& studyMaps = fit.run.maps;
            // The study's predictor names ("Mean (confound)" past the design's names).
            QStringList names;
            for (int j = 0; j < Ps; ++j)
                names.append(j < fit.design.names.size() ? fit.design.names[j] : QStringLiteral("Mean (confound)"));
            std::int64_t Ns = N;
            // For a mesh the offsets stay 0. For volumes they are replaced below, since a study
            // was fitted on its own full box and its maps must be read through its own grid.
            std::int64_t ox = 0, oy = 0, oz = 0, nxs = vtc.grid.nx, nys = vtc.grid.ny;
            if (dataType == FunctionalDataType::VTC) {
                const BoxGrid& g = vtc.study[size_t(s)];
                Ns = g.n();
                ox = vtc.ox[size_t(s)], oy = vtc.oy[size_t(s)], oz = vtc.oz[size_t(s)];
                nxs = g.nx, nys = g.ny;
            }
            // fitRfxStudy also returns true when the fit itself failed, so this is where that is
            // caught. The size test makes sure that the maps have the layout that addRfxStudy will
            // index.
            if (!fit.fitted || studyMaps.empty() ||
                studyMaps.size() != size_t(glmMapCount(Ps, options.fit.serialCorrelation)) * size_t(Ns)) {
                showWarningMessageBox(QStringLiteral("ERROR: The GLM of study \"%1\" could not be computed.").arg(file));
                return fail();
            }
            // The study's predictors of interest by the first study's names.
            std::vector<std::pair<int, int>> mapped;   // (predictor, name index)
            // Matching is by name, so studies may list their predictors in different orders. If
            // the first study has Face, House and this one House, Face, the pairs are (0, 1) and
            // (1, 0). Predictors with an unknown name, and everything from the first confound on,
            // are passed over.
            for (int i = 0; i < Fs && i < names.size(); ++i) {
                const auto it = nameIndex.find(names[i]);
                if (it != nameIndex.end()) {
                    mapped.emplace_back(i, it->second);
                    ++named[size_t(it->second)];
                }
            }
            ++fittedStudies;
            // Counts studies, not subjects: after 3 of 12 studies the value is 3 / 12 * 99 =
            // 24.75, rounded to 25.
            if (progress.step(int(std::lround(double(fittedStudies) / S * 99.0))))
                return fail();
            // The record only points into the maps of fit, which ends with this pass of the loop,
            // so addRfxStudy has to be done with it before then.
            RfxStudyMaps study;
            study.maps = studyMaps.data();
            study.Ns = Ns;
            study.P = Ps;
            study.mapped = std::move(mapped);
            study.volume = dataType == FunctionalDataType::VTC;
            study.nx = vtc.grid.nx, study.ny = vtc.grid.ny;
            study.ox = ox, study.oy = oy, study.oz = oz, study.nxs = nxs, study.nys = nys;
            study.untransformed = untransformed;
            addRfxStudy(result, h, study, pool.get());
        }
        // Means over the subject's studies; a name none of them has stays 0.
        finishRfxSubject(result, h, countOfSubject[size_t(h)], named, untransformed, pool.get());
    }
    setRfxValidity(result);
    // Comes before the group GLM's members are set, so that where both write the same member the
    // group GLM has the last word.
    keepRfxStudyTrace(*this, trace, dataType, false);

    // The random-effects GLM.
    glmBetaMaps = std::move(result.maps);
    if (dataType == FunctionalDataType::VTC)
        GLMBox = vtc.box;
    GLMDesignMatrix.clear();
    glmXtXInverse.clear();
    dropElementDesigns(*this);
    NrOfStudies = S;
    glmNrOfSubjects = J;
    glmNrOfSubjectPredictors = perSubject;
    // The predictors of interest of all subjects come first, then one constant per subject. With J
    // = 10 and K = 4 there are 50 predictors, the first confound is number 40 and there are 10
    // confounds. overlayRFXGLM checks and uses exactly this layout.
    NrOfPredictors = J * perSubject;
    glmFirstConfoundPredictor = J * K;
    NrOfConfoundsSet = J;
    glmNrOfTimePoints = T;
    glmSeparatePredictors = separate;
    glmZTransformation = zMode;
    glmUseSSM = false;
    glmRFX = true;
    studyNrOfTimePoints = listedStudyNrOfTimePoints;
    if (dataType == FunctionalDataType::MTC && !functional.isEmpty()) {
        surface->switchToMTC(*this, functional[0]);
        if (!StudySSMNames.isEmpty() && !StudySSMNames[0].isEmpty() && surface->readSSMForSingleStudy)
            surface->readSSMForSingleStudy(*this, StudySSMNames[0], mesh);
    }
    glmPredictorLabels.clear();
    // The names follow the same order, counted from 0: predictor g of subject h is h * K + g, its
    // constant J * K + h. With J = 10 and K = 4, predictor 1 of subject 2 is number 9 and that
    // subject's constant number 42. The text before the colon is used again when maps are named.
    PredictorNames.clear();
    for (int h = 0; h < J; ++h)
        for (int g = 0; g < K; ++g)
            PredictorNames.append(QStringLiteral("Subject %1: %2").arg(subjects[h], msStudyPredictorNames.value(g)));
    for (int h = 0; h < J; ++h)
        PredictorNames.append(QStringLiteral("Subject %1: Constant").arg(subjects[h]));
    for (int j = 1; j <= PredictorNames.size(); ++j)
        glmPredictorLabels.append(QStringLiteral("Predictor: %1").arg(j));
    glmPredictorColorsR.assign(size_t(NrOfPredictors), 255);
    glmPredictorColorsG.assign(size_t(NrOfPredictors), 255);
    glmPredictorColorsB.assign(size_t(NrOfPredictors), 255);
    // Only predictors of interest are looked up in the protocol, so the constants stay white. The
    // colour is packed with red in the high byte: 0xFF8000 gives 255, 128, 0.
    for (int j = 0; j < glmFirstConfoundPredictor; ++j)
        if (const std::optional<std::uint32_t> c = getConditionColorFromLinkedProtocol(PredictorNames[j])) {
            glmPredictorColorsR[size_t(j)] = int((*c >> 16) & 255);
            glmPredictorColorsG[size_t(j)] = int((*c >> 8) & 255);
            glmPredictorColorsB[size_t(j)] = int(*c & 255);
        }
    glmMeanAR1Before = glmMeanAR1After = 0.0f;
    glmType = dataType - 1;
    if (!isScriptRunning() && !MultiStudyOutputName.isEmpty())
        saveGLMFile(MultiStudyOutputName, dataType, mesh);
    setFdrEnabled(*this, J >= minSubjectsForRFXFDR);
    // The default contrast is set after the run is closed, and rfxMaps comes last: overlayRFXGLM
    // does nothing while it is 0.
    closeGlmRun(*this, false);
    setDefaultContrast(*this, J);
    rfxMaps = 1;
    return true;
}

// ---- Random-effects contrast maps ----

void CerebrixZnDoc::overlayRFXGLM(int target, SurfaceMesh* mesh, bool /*ignoredFlag*/, bool showMap,
                                  bool useGivenName, const QString& name, bool betaMap, int minSubjectsForRFXFDR)
{
    // Makes one map from the current contrast, or from all contrasts for a conjunction, and files
    // it as a surface map or a volume map. All checks and the computation come before the display
    // settings are changed, so a refused call leaves those as they were.
    if (glmBetaMaps.empty() || !rfxMaps)
        return;
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    std::int64_t N = 0;
    if (target == FunctionalDataType::MTC) {
        if (!meshMapVertexCount(mesh, N))
            return;
    } else if (target == FunctionalDataType::VTC && isDocumentKind(TypeExtension, DocumentKind::VMR)) {
        N = gridOf(GLMBox).n();
    } else {
        return;   // slice projects have no random-effects GLM
    }
    // K includes the subject's constant here, unlike in computeMultiStudyRFXGLM, where it counts
    // only predictors of interest.
    const int n = glmNrOfSubjects, K = glmNrOfSubjectPredictors, P = NrOfPredictors;
    // computeRfxContrastMap gets a bare pointer to the maps, so their number and length are
    // checked against the grid first. The extra 1 is the map in front of the estimates.
    if (n < 1 || K < 1 || P != n * K || N <= 0 || glmBetaMaps.size() != size_t(1 + std::int64_t(n) * K) * size_t(N)) {
        warnMapsDoNotCover(N);
        return;
    }
    RfxContrastInput in;
    in.maps = glmBetaMaps.data();
    in.N = N;
    in.n = n;
    in.K = K;
    in.contrasts = contrastWeights(*this, P);
    // A conjunction uses the whole list of contrasts. In that case, or when no valid contrast is
    // current, the single contrast is all zeros but still has P weights.
    if (!glmOverlayConjunction && currentContrastIndex >= 0 && currentContrastIndex < int(in.contrasts.size()))
        in.contrast = in.contrasts[size_t(currentContrastIndex)];
    else
        in.contrast.assign(size_t(P), 0.0f);
    // The last n predictors are the subjects' constants, so only the first P - n are divided among
    // the subjects: 50 - 10 = 40 in the example of 10 subjects with 4 predictors each.
    predictorSubjectRanges(*this, P - n, n, in.subjectFirst, in.subjectLength);
    in.subjectGroup = rfxSubjectGroup;
    in.conjunction = glmOverlayConjunction != 0;
    in.rfxOfConjunction = glmOverlayRFXOfConjunction != 0;
    in.twoGroups = rfxTwoGroups;
    in.psc = glmOverlayPSC;
    in.betaMap = betaMap;
    in.showPositive = glmOverlayShowPositiveContributions;
    in.showNegative = glmOverlayShowNegativeContributions;
    std::unique_ptr<WorkerPool> pool = makePool();
    std::vector<float> values = computeRfxContrastMap(in, pool.get());
    if (values.empty()) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating GLM map!"));
        return;
    }
    // One group loses one degree of freedom for its mean, two groups lose two: 20 subjects give 19
    // or 18.
    const int df = rfxTwoGroups ? n - 2 : n - 1;
    // Percent signal change takes precedence over the beta map when both are set. Neither is a
    // test statistic, so their degrees of freedom are 0, which also keeps them out of the FDR step
    // below.
    int type = kMapTypeT, df1 = df;
    QString mapName = QStringLiteral("<GLM-t>");
    if (glmOverlayPSC)
        type = kMapTypePercent, df1 = 0, mapName = QStringLiteral("<GLM-%>");
    else if (betaMap)
        type = kMapTypeBeta, df1 = 0, mapName = QStringLiteral("<GLM-b>");
    if (useGivenName)
        mapName = name;
    currentMapType = type;
    currentDF1 = df1;
    currentDF2 = 0;
    if (glmOverlayPSC)
        setFdrEnabled(*this, false);
    sliceMapShown[0] = true;
    // Starting thresholds in the units of the map: percent, beta or t.
    if (type == kMapTypePercent)
        currentThreshMin = 1.0f, currentThreshMax = 4.0f;
    else if (type == kMapTypeBeta)
        currentThreshMin = 1.0f, currentThreshMax = 3.0f;
    else
        currentThreshMin = 4.0f, currentThreshMax = 8.0f;
    clearFdrPValues(*this);
    if (target == FunctionalDataType::MTC) {
        const int index = surface->createSMPFromData(mesh, values, type, mapName, float(df1), 0.0f, 20, false,
                                                     glmNrOfMaskVoxels);
        if (fdrEnabled && type == kMapTypeT && df1 > 0 && index >= 0) {
            float threshold = 0.0f;
            int V = 0;
            // The threshold is applied whenever V is above 0, also if nothing survives it. The
            // message then tells the user why the map looks empty.
            const bool survives =
                glmFdrThreshold(values.data(), N, kMapTypeT, df1, 0, fdrQ, fdrIndependent, false, threshold, V);
            if (V > 0 && surface->setSMPThreshold)
                surface->setSMPThreshold(mesh, index, threshold);
            if (V > 0 && !survives)
                showInfoMessageBox(kNothingSurvives.arg(double(fdrQ)));
        }
        if (showMap && index >= 0 && surface->showSMP)
            surface->showSMP(*this, index);
        return;
    }
    // Made before the map is added, because addNativeMapReplaces has to be asked while the store
    // is still unchanged. made() is reached only when the map was really stored.
    ModelContrastMaps contrast(*this, glmModelStamp(*this), addNativeMapReplaces(*this));
    const int index = addNativeMap(*this, GLMBox, std::move(values));
    if (index < 0)
        return;   // the user kept the maps
    fillNativeMapRecord(*this, index, mapName, type, df1, 0, n >= minSubjectsForRFXFDR);
    CMPs[size_t(index)].cmpFDRNrOfPValues = glmNrOfMaskVoxels;
    contrast.made();
    showNativeMap(*this, index, showMap);
    mapOverlayShown = true;
}

// ---- Maps for all contrasts ----

void CerebrixZnDoc::createMapsForAllContrasts(int target, SurfaceMesh* mesh, bool separateSubjects, bool betaMaps,
                                              bool showMaps)
{
    if (target == FunctionalDataType::FMR)
        return;
    // Done before the contrasts are saved, so the set put back at the end has no zero contrasts
    // either.
    removeAllZeroContrasts();
    if (nrOfContrasts < 1)
        return;
    // Checked before any map is removed.
    if (separateSubjects && glmSeparatePredictors != 2) {
        showInfoMessageBox(QStringLiteral("ERROR - Copy of first subject contrasts to other subjects works only for "
                                          "GLMs with separate subject predictor GLMs."));
        emitVolumeMapsChangedSignal();
        return;
    }
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    if (target == FunctionalDataType::MTC && (!surface || !surface->hasSurfaceView || !surface->hasSurfaceView(*this)))
        return;
    // The contrast list is rewritten below for the time the maps are made, so all five parts are
    // kept together. From the first change on, each way out has to call restore.
    const std::vector<int> savedValues = contrastValues;
    const int savedCount = nrOfContrasts, savedWidth = nrOfContrastValues, savedIndex = currentContrastIndex;
    const QStringList savedNames = contrastNames;
    const auto restore = [&] {
        contrastValues = savedValues;
        nrOfContrasts = savedCount;
        nrOfContrastValues = savedWidth;
        contrastNames = savedNames;
        // The saved index is brought into the range of the restored list, with -1 for an empty
        // one.
        currentContrastIndex = std::clamp(savedIndex, savedCount > 0 ? 0 : -1, savedCount - 1);
    };
    // The maps made replace the store's: the question a close asks about them first.
    if (target == FunctionalDataType::VTC) {
        if (!freeCMPsMemory())
            return;
    } else if (surface->freeSMPMemory && !surface->freeSMPMemory(*this, mesh)) {
        return;
    }
    const int P = NrOfPredictors;
    // The first subject's weights are copied to every other subject, giving n * C contrasts. With
    // k = 2, C = 2 and a first contrast of 1, -1, the copy for s = 1 goes to row 1 * 2 + 0 = 2
    // with its weights in columns 2 and 3. Weights past the first k columns, confounds included,
    // are not copied.
    if (separateSubjects) {
        const int n = getNrOfGLMSubjects();
        const int k = n > 0 ? (P - getNrOfConfounds()) / n : 0;
        const int W = nrOfContrastValues, C = nrOfContrasts;
        if (n < 1 || k < 1) {
            restore();
            return;
        }
        std::vector<int> values(size_t(n) * size_t(C) * size_t(W), 0);
        for (int s = 0; s < n; ++s)
            for (int j = 0; j < C; ++j)
                for (int i = 0; i < k && s * k + i < W; ++i)
                    values[size_t(s * C + j) * size_t(W) + size_t(s * k + i)] = savedValues[size_t(j) * size_t(W) + size_t(i)];
        contrastValues = std::move(values);
        nrOfContrasts = n * C;
        contrastNames.clear();
        for (int c = 1; c <= n * C; ++c)
            contrastNames.append(QString::number(c));
    }
    // A name per contrast from the names of its weighted predictors.
    QStringList names;
    for (int c = 0; c < nrOfContrasts; ++c) {
        QString pos, neg, prefix;
        const bool rfxNames = glmRFX && !separateSubjects;
        // In a random-effects GLM only the first subject's predictors are read, without its
        // constant, since the same conditions recur for each subject. Otherwise the full width is
        // read.
        const int count = rfxNames ? glmNrOfSubjectPredictors - 1 : nrOfContrastValues;
        for (int i = 0; i < count; ++i) {
            const int w = size_t(c) * nrOfContrastValues + i < contrastValues.size()
                              ? contrastValues[size_t(c) * nrOfContrastValues + i]
                              : 0;
            if (w == 0)
                continue;
            const QString predictor = PredictorNames.value(i);
            // Splits a name such as "Subject S1: Face" into the prefix "Subject S1" and the
            // condition "Face", skipping the colon and the space after it. Weights 1 and -1 on
            // Face and House give "Subject S1: Face > House ". Random-effects names have no prefix
            // and join conditions on one side with a plus sign.
            const qsizetype colon = predictor.indexOf(QLatin1Char(':'));
            const QString condition = colon < 0 ? predictor : predictor.mid(colon + 2);
            if (!rfxNames && colon >= 0 && prefix.isEmpty())
                prefix = predictor.left(colon);
            QString& side = w > 0 ? pos : neg;
            if (rfxNames && !side.isEmpty())
                side += QStringLiteral("+ ");
            side += condition + QLatin1Char(' ');
        }
        QString mapName = neg.isEmpty() ? pos : pos.isEmpty() ? neg : pos + QStringLiteral("> ") + neg;
        if (!prefix.isEmpty())
            mapName = QStringLiteral("%1: %2").arg(prefix, mapName);
        names.append(mapName);
    }
    // Zero contrasts go with their names.
    for (int c = nrOfContrasts - 1; c >= 0; --c) {
        // Goes from the last contrast to the first, so that removing a name does not shift those
        // still to be looked at. It must run before removeAllZeroContrasts, which drops the rows
        // this test reads. Afterwards name k belongs to contrast k again.
        bool zero = true;
        for (int i = 0; i < nrOfContrastValues && zero; ++i)
            zero = contrastValues[size_t(c) * nrOfContrastValues + i] == 0;
        if (zero)
            names.removeAt(c);
    }
    removeAllZeroContrasts();
    // With conjunction on, every pass of the loop would combine all contrasts instead of using the
    // current one.
    glmOverlayConjunction = 0;
    rfxMaps = glmRFX ? 1 : 0;
    glmOverlayOnlyPlusAsContrast = true;
    glmOverlayTwoSetShowSignificance = 0.0f;
    glmOverlayTwoSetPThreshold = 0.0f;
    setFdrEnabled(*this, false);
    std::unique_ptr<ProgressDialogHandle> progress =
        newSimpleProgressDialog(QStringLiteral(" Creating Contrast Maps..."), QStringLiteral(" Abort "), 100, nullptr,
                                QStringLiteral("progress"), true);
    clearStopComputations();
    if (progress)
        progress->setValue(1);
    // Lets the maps of this loop stand beside one another. An abort leaves the loop with break and
    // not with return, so the mode is still switched off and the contrasts are still restored.
    cmpAddMode = true;
    const int count = nrOfContrasts;
    for (int k = 0; k < count; ++k) {
        if (progress)
            progress->setValue(int(float(k) / float(count) * 99.0f));
        feedbackSink().processEvents();
        if (g_StopComputations || (progress && progress->wasCanceled()))
            break;
        // The overlay methods take no contrast argument: they read this member, so it must be set
        // before each call.
        currentContrastIndex = k;
        if (glmRFX)
            overlayRFXGLM(target, mesh, true, showMaps, true, names.value(k), betaMaps);
        else
            overlayGLM(target, mesh, true, showMaps, true, names.value(k), betaMaps);
    }
    cmpAddMode = false;
    clearStopComputations();
    if (progress)
        progress->setValue(100);
    progress.reset();
    restore();
}

// ---- Projection on a mesh ----

bool CerebrixZnDoc::projectGroupGLMOnIndividualMesh(const QString& ssmFile)
{
    // Replaces the maps of a mesh GLM by maps for the current mesh, with the SSM file telling
    // which vertex goes with which. Only the maps change; predictors, contrasts and sizes stay,
    // because the number of vertices has to be the same on both sides.
    const GLMSurfaceAccess* surface = glmSurfaceAccess();
    if (!surface || !surface->hasSurfaceView || !surface->hasSurfaceView(*this) || glmBetaMaps.empty() ||
        !surface->currentMesh || !surface->vertexCount || !surface->readSSMForSingleStudy || !surface->ssmMapping)
        return false;
    SurfaceMesh* mesh = surface->currentMesh(*this);
    if (!mesh)
        return false;
    const std::int64_t V = surface->vertexCount(mesh);
    // The number of maps depends on the kind of GLM: one plus all subject predictors for random
    // effects, otherwise the count for P predictors with or without the correction for serial
    // correlations. The size test below fails if that setting no longer matches the stored maps.
    const std::int64_t maps = glmRFX ? std::int64_t(glmNrOfSubjects) * glmNrOfSubjectPredictors + 1
                                     : glmMapCount(NrOfPredictors, CorrectForSerialCorrelations);
    if (glmType != 2 || V < 1 || glmBetaMaps.size() != size_t(maps) * size_t(V)) {
        showWarningMessageBox(QStringLiteral("ERROR: Only a GLM of mesh time courses with one value per vertex of "
                                             "the current mesh can be projected onto it."));
        return false;
    }
    // The file has to be read first, since ssmMapping then returns what was loaded into the mesh.
    if (!surface->readSSMForSingleStudy(*this, ssmFile, mesh))
        return false;
    const std::vector<int> mapping = surface->ssmMapping(mesh);
    // One source vertex is needed for each vertex of the mesh, and each must exist, as the entries
    // are used as indices into the maps.
    if (std::int64_t(mapping.size()) != V ||
        std::any_of(mapping.begin(), mapping.end(), [&](int v) { return v < 0 || v >= V; }))
        return false;
    try {
        // The new maps are built beside the old ones, so for a moment both are in memory. The
        // assignment happens only when the result is complete, so the GLM keeps its maps if memory
        // runs out.
        glmBetaMaps = projectMapsOnVertices(glmBetaMaps, maps, mapping);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for creating GLM data structure!"));
        return false;
    }
    return true;
}
