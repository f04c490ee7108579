/*
 * Fits a separate design for each voxel, because the predictors are that voxel's own samples in
 * other VTCs. runCrossVtcFit opens the references, allocates the run, has the planes read and
 * fitted one by one and then summarises them; publishCrossVtcGlm moves the outcome into the GLM
 * state. The arrays of CrossVtcRun are shared by the pool's workers, each writing the slots of its
 * own voxels. The CRCs gathered while reading end up in the stamps, and recomputeCrossVtcInverses
 * reads the same planes in the same order to check the files against them.
 */
#include "glm/cross_vtc_fit.h"

#include "foundation/numerics/least_squares.h"
#include "foundation/path_helpers.h"
#include "glm/document_glm_run.h"
#include "glm/glm_fit.h"
#include "glm/single_study_fit.h"
#include "preprocessing/worker_pool.h"
#include "spatial/vtc_file.h"
#include "spatial/vtc_samples.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

#include <new>

// Sets sizes and the mask only. The per-voxel arrays stay empty until allocateCrossVtcRun sizes
// them, which has to happen before the first plane is fitted.
CrossVtcRun crossVtcRunOver(const VolumeBox& box, int T, int P, float threshold, std::vector<std::uint8_t> mask)
{
    const glmrun::BoxGrid grid = glmrun::gridOf(box);
    CrossVtcRun run;
    run.T = T, run.P = P, run.N = grid.n(), run.plane = grid.nx * grid.ny;
    run.threshold = threshold;
    run.mask = std::move(mask);
    return run;
}

bool allocateCrossVtcRun(CrossVtcRun& run)
{
    const int M = 2 * run.P + 3;
    try {
        // No fill value is given for the maps: fitCrossVtcPlane writes zeros for a voxel it skips
        // and passes the others to the fit. The flags and inverses do need their zeros, since a
        // skipped voxel never touches them. P = 3 gives 9 maps.
        run.maps.resize(static_cast<size_t>(M) * size_t(run.N));
        run.inverses.assign(static_cast<size_t>(run.P) * size_t(run.P) * size_t(run.N), 0.0f);
        run.passed.assign(static_cast<size_t>(run.N), 0);
        run.dropped.assign(static_cast<size_t>(run.N), 0);
    } catch (const std::bad_alloc&) {
        // A later array can fail after earlier ones succeeded, so all four are emptied; the caller
        // gets back their memory and sees no half-sized run.
        run.maps = MapValues();
        run.inverses = {};
        run.passed = {};
        run.dropped = {};
        return false;
    }
    return true;
}

void fitCrossVtcPlane(CrossVtcRun& run, int z, const CrossVtcPlane& data, WorkerPool& pool)
{
    const int T = run.T, P = run.P, M = 2 * P + 3;
    const std::int64_t N = run.N;
    // Index of the plane's first voxel in the box: with 100 voxels per plane, z = 2 starts at 200.
    // data holds this plane alone, so it is indexed by i, while the run is indexed by e.
    const std::int64_t first = std::int64_t(z) * run.plane;
    pool.run(run.plane, [&](int a, int b) {
        std::vector<float> y(static_cast<size_t>(T)), cols(static_cast<size_t>(P - 1) * T);
        for (int i = a; i < b; ++i) {
            const std::int64_t e = first + i;
            // Points at voxel e in map 0; its value in map k lies k x N further on, which is why N
            // is passed to the fit as the stride.
            float* out = run.maps.data() + e;
            bool use = run.mask.empty() || run.mask[size_t(e)] != 0;
            if (use) {
                // A sample is 2 bytes, so voxel i starts at byte i x T x 2. The 64-bit factor
                // comes first to keep the product from overflowing an int.
                glmrun::samplesToFloats(data.source + std::int64_t(i) * T * 2, T, y.data());
                // With T = 100 this is the mean of samples 50 and 99. A mean equal to the
                // threshold is left out.
                use = (y[size_t(T / 2)] + y[size_t(T - 1)]) * 0.5f > run.threshold;
            }
            if (!use) {
                for (int k = 0; k < M; ++k)
                    out[size_t(k) * size_t(N)] = 0.0f;
                continue;
            }
            // Reference j fills cols[j x T .. (j + 1) x T). The columns are loaded afresh for each
            // voxel because the fit normalises them in place. data.references must hold at least P
            // - 1 pointers.
            for (int j = 0; j + 1 < P; ++j)
                glmrun::samplesToFloats(data.references[size_t(j)] + std::int64_t(i) * T * 2, T,
                                        cols.data() + size_t(j) * T);
            int cut = 0;
            // Voxels are written from several threads at once. That works because passed and
            // dropped are vectors of char, whose neighbouring elements are separate objects; a
            // vector<bool> would share bytes between workers.
            run.passed[size_t(e)] = fitOnTimeCourses(y.data(), cols.data(), T, P, out, size_t(N), nullptr, false, cut,
                                                     run.inverses.data() + size_t(e) * size_t(P) * size_t(P));
            // The sign of cut is folded into the flag: above 0 becomes 1, below 0 becomes 2, and 0
            // stays 0.
            run.dropped[size_t(e)] = cut > 0 ? 1 : (cut < 0 ? 2 : 0);
        }
    });
}

CrossVtcSummary summariseCrossVtcRun(const CrossVtcRun& run)
{
    CrossVtcSummary s;
    for (std::int64_t e = 0; e < run.N; ++e) {
        if (run.passed[size_t(e)]) {
            ++s.maskVoxels;
            // Voxels are visited in rising order, so the last assignment leaves the highest fitted
            // index.
            s.lastFitted = e;
        }
        s.anyDropped = s.anyDropped || run.dropped[size_t(e)] == 1;
        // The count is raised within the test, after it is compared with 0. Only the first
        // dependent voxel therefore sets firstDependent, while each one is counted.
        if (run.dropped[size_t(e)] == 2 && s.dependentVoxels++ == 0)
            s.firstDependent = e;
    }
    return s;
}

QString crossVtcDesignMismatch(int T, int P, int references, int volumes)
{
    // Both conditions are needed: P = 1 with no references would satisfy the first, yet leave a
    // design of the constant alone.
    if (P - 1 != references || P < 2)
        return QStringLiteral("ERROR: The design needs one predictor per referenced VTC plus the constant (%1 "
                              "referenced VTCs, %2 predictors).")
            .arg(references)
            .arg(P);
    if (T != volumes || T < 3)
        return QStringLiteral("ERROR: The design has %1 time points, the VTC %2.").arg(T).arg(volumes);
    return {};
}

// Works from the summary and the one design kept for the first dependent voxel. That design is
// factored again here just to obtain a text naming the columns, so names must follow the design's
// column order.
CrossVtcRankNote crossVtcRankNote(const CrossVtcResult& result, const QStringList& names, int T, int P)
{
    CrossVtcRankNote note;
    const CrossVtcSummary& s = result.summary;
    if (s.dependentVoxels == 0)
        return note;
    LeastSquaresDesign ls;
    LeastSquaresOptions o;
    o.solveMatrix = false;
    // The size test comes first so that a missing design is never handed to the factoring. In that
    // case, and when the factoring succeeds, the general sentence is used instead of ls.refusal.
    const bool independent = result.dependentDesign.size() != size_t(T) * size_t(P) ||
                             factorLeastSquares(result.dependentDesign.data(), T, P, P, 1, ls, o);
    const QString what = independent ? QStringLiteral("A referenced time course is a linear combination of the others.")
                                     : ls.refusal(names);
    // With no fitted voxel there is no GLM to publish, so the text becomes a refusal. One fitted
    // voxel is enough to turn it into information.
    if (s.maskVoxels == 0) {
        note.refusal = QStringLiteral("ERROR: ") + what + QStringLiteral(" No voxel is fitted.");
        return note;
    }
    // The voxel number shown counts from 1: firstDependent = 0 is reported as voxel 1.
    note.info = QStringLiteral("INFO: %1 %2 not fitted, as a referenced time course there is a linear combination of "
                               "the others (at voxel %3: %4)")
                    .arg(s.dependentVoxels)
                    .arg(s.dependentVoxels == 1 ? "voxel is" : "voxels are")
                    .arg(s.firstDependent + 1)
                    .arg(what);
    return note;
}

std::vector<float> crossVtcVoxelDesign(const char* source, const std::vector<const char*>& references, int T, int P)
{
    // Starting from 1 everywhere supplies the constant: the loop at the end overwrites columns 0
    // .. P - 2 and leaves the last one.
    std::vector<float> X(static_cast<size_t>(T) * P, 1.0f);
    std::vector<float> y(static_cast<size_t>(T)), cols(static_cast<size_t>(P - 1) * T), scratch(size_t(2 * P + 3));
    glmrun::samplesToFloats(source, T, y.data());
    // A null reference is passed over, so its column goes into the fit as zeros.
    for (int j = 0; j + 1 < P; ++j)
        if (references[size_t(j)])
            glmrun::samplesToFloats(references[size_t(j)], T, cols.data() + size_t(j) * T);
    int cut = 0;
    // Run for its effect on cols, which it leaves z-normalised exactly as in the real fit. The map
    // values go to scratch, 2P + 3 of them at stride 1, and are dropped.
    fitOnTimeCourses(y.data(), cols.data(), T, P, scratch.data(), 1, nullptr, false, cut);
    // Turns columns into rows: with P = 3, reference 1 at time point 2 moves from cols[T + 2] to
    // X[7].
    for (int j = 0; j + 1 < P; ++j)
        for (int t = 0; t < T; ++t)
            X[size_t(t) * P + j] = cols[size_t(j) * T + t];
    return X;
}

bool openCrossVtcReferences(const QStringList& files, const std::vector<int>& headerSizes,
                            CrossVtcReferences& references, QString& why)
{
    references.clear();
    for (int i = 0; i < files.size(); ++i) {
        references.push_back(std::make_unique<VtcSamples>());
        // A file without an entry in headerSizes is opened with header size 0.
        const int header = size_t(i) < headerSizes.size() ? headerSizes[size_t(i)] : 0;
        if (!references.back()->openFile(files[i], header, why))
            return false;
    }
    return true;
}

CrossVtcOutcome fitCrossVtcPlanes(CrossVtcRun& run, int nz, VtcSamples& source, const CrossVtcReferences& references,
                                  const std::function<bool(int z)>& beforePlane, WorkerPool& pool, QString& why)
{
    const int T = run.T, plane = run.plane;
    std::vector<std::vector<char>> blocks(references.size());
    CrossVtcPlane data;
    data.references.resize(references.size());
    // zlib returns its starting CRC for a null buffer, so each reference begins from the value
    // that an incremental CRC needs.
    run.referenceCrcs.assign(references.size(), unsigned(crc32_z(0, nullptr, 0)));
    for (int z = 0; z < nz; ++z) {
        // Asked before anything of the plane is read. A stop leaves the earlier planes fitted in
        // run and the later ones unwritten.
        if (beforePlane && !beforePlane(z))
            return CrossVtcOutcome::Stopped;
        const std::int64_t first = std::int64_t(z) * plane;
        // This pointer is used without a copy, because source is not asked for other rows until
        // the plane has been fitted.
        data.source = source.rows(first, plane, T, why);
        if (!data.source)
            return CrossVtcOutcome::Unreadable;
        for (size_t i = 0; i < references.size(); ++i) {
            // Each reference is copied: the next rows() call may reuse the buffer.
            const char* rows = references[i]->rows(first, plane, T, why);
            if (!rows)
                return CrossVtcOutcome::Unreadable;
            blocks[i].assign(rows, rows + std::int64_t(plane) * T * 2);
            data.references[i] = blocks[i].data();
            // Feeding the planes in order of z gives the CRC of all the samples as one stream. The
            // value depends on that order, so recomputeCrossVtcInverses has to read the same way.
            run.referenceCrcs[i] = unsigned(crc32_z(run.referenceCrcs[i],
                                                    reinterpret_cast<const Bytef*>(blocks[i].data()), blocks[i].size()));
        }
        fitCrossVtcPlane(run, z, data, pool);
    }
    return CrossVtcOutcome::Fitted;
}

std::vector<float> crossVtcDesignAt(std::int64_t e, VtcSamples& source, const CrossVtcReferences& references, int T,
                                    int P)
{
    // Takes the -1 that CrossVtcSummary uses for "none", so a run without a fitted voxel still
    // gets a design of full size.
    if (e < 0)
        return std::vector<float>(static_cast<size_t>(T) * P, 1.0f);
    QString unused;
    std::vector<const char*> rows(references.size());
    // A reference that can not be read here yields null, which crossVtcVoxelDesign passes over.
    // The reason is dropped, as this function has no way to report it.
    for (size_t j = 0; j < references.size(); ++j)
        rows[j] = references[j]->rows(e, 1, T, unused);
    const char* own = source.rows(e, 1, T, unused);
    return own ? crossVtcVoxelDesign(own, rows, T, P) : std::vector<float>(static_cast<size_t>(T) * P, 1.0f);
}

CrossVtcRunOutcome runCrossVtcFit(CrossVtcRun& run, int nz, VtcSamples& source, const QStringList& files,
                                  const std::vector<int>& headerSizes, const std::function<bool(int z)>& beforePlane,
                                  WorkerPool& pool, CrossVtcResult& result, QString& why)
{
    CrossVtcReferences references;
    // The references are opened before memory is taken, so a file that does not open ends the run
    // before the large arrays exist.
    if (!openCrossVtcReferences(files, headerSizes, references, why))
        return CrossVtcRunOutcome::Failed;
    if (!allocateCrossVtcRun(run)) {
        why = QStringLiteral("ERROR: Insufficient memory for creating GLM-VTC map file!");
        return CrossVtcRunOutcome::Failed;
    }
    switch (fitCrossVtcPlanes(run, nz, source, references, beforePlane, pool, why)) {
    case CrossVtcOutcome::Stopped:
        return CrossVtcRunOutcome::Stopped;
    case CrossVtcOutcome::Unreadable:
        return CrossVtcRunOutcome::Failed;
    case CrossVtcOutcome::Fitted:
        break;
    }
    result.summary = summariseCrossVtcRun(run);
    // The designs are read again from the files because the plane loop keeps none of them. The
    // readers must still be open at this point.
    result.lastDesign = crossVtcDesignAt(result.summary.lastFitted, source, references, run.T, run.P);
    if (result.summary.firstDependent >= 0)
        result.dependentDesign = crossVtcDesignAt(result.summary.firstDependent, source, references, run.T, run.P);
    result.references.clear();
    for (int i = 0; i < files.size(); ++i) {
        ReferencedVtcStamp stamp;
        // The absolute path keeps the stamp usable after the working directory changes.
        // findReferencedVtc tries it first and uses its file name for the other places.
        stamp.file = QFileInfo(files[i]).absoluteFilePath();
        stamp.headerSize = size_t(i) < headerSizes.size() ? headerSizes[size_t(i)] : 0;
        stamp.nrOfVolumes = run.T;
        stamp.dataBytes = (long long)run.N * run.T * 2;
        stamp.crc = run.referenceCrcs[size_t(i)];
        result.references.push_back(stamp);
    }
    return CrossVtcRunOutcome::Fitted;
}

namespace {

// The referenced VTC where the stamp says, else by its name in folder, else
// below folder as the study list finds moved files; empty when none is a
// file. The stamp decides whether what is found is the file fitted on.
QString findReferencedVtc(const ReferencedVtcStamp& stamp, const QString& folder)
{
    if (QFileInfo(stamp.file).isFile())
        return stamp.file;
    if (folder.isEmpty())
        return {};
    const QString beside = QDir(folder).filePath(QFileInfo(stamp.file).fileName());
    if (QFileInfo(beside).isFile())
        return beside;
    return fileInSubFolderOf(stamp.file, folder);
}

}  // namespace

// Works in two passes: each file's header is compared with its stamp before any large read, then
// the samples are read and their CRCs compared. The result is built in next, so inverses keeps its
// old content whenever false is returned.
bool recomputeCrossVtcInverses(const std::vector<ReferencedVtcStamp>& references, const QString& folder,
                               const VolumeBox& box, int T, int P, WorkerPool& pool, std::vector<float>& inverses,
                               QString& why)
{
    if (P < 2 || int(references.size()) != P - 1) {
        why = QStringLiteral("the GLM names %1 referenced VTCs for %2 predictors").arg(references.size()).arg(P);
        return false;
    }
    const glmrun::BoxGrid grid = glmrun::gridOf(box);
    const std::int64_t N = grid.n();
    const int plane = grid.nx * grid.ny;
    // Sets why and returns false, so that a caller can write return changed(file).
    const auto changed = [&](const QString& file) {
        why = QStringLiteral("the referenced VTC \"%1\" no longer holds the time courses the GLM was fitted on")
                  .arg(file);
        return false;
    };
    CrossVtcReferences readers;
    for (const ReferencedVtcStamp& stamp : references) {
        const QString file = findReferencedVtc(stamp, folder);
        if (file.isEmpty()) {
            why = QStringLiteral("the referenced VTC \"%1\" can not be found").arg(stamp.file);
            return false;
        }
        VtcFileRecord head;
        QString reason;
        if (!readVtcFile(file, false, false, head, reason)) {
            why = QStringLiteral("the referenced VTC \"%1\" can not be read: %2").arg(file, reason);
            return false;
        }
        // Sizes are compared with the stamp, the design's T and the box together. A box of 1000
        // voxels with T = 200 needs dataBytes = 400000.
        if (head.HeaderSize != stamp.headerSize || head.NrOfVolumes != T || stamp.nrOfVolumes != T ||
            stamp.dataBytes != (long long)N * T * 2)
            return changed(file);
        readers.push_back(std::make_unique<VtcSamples>());
        if (!readers.back()->openFile(file, stamp.headerSize, reason)) {
            why = QStringLiteral("the referenced VTC \"%1\" can not be read: %2").arg(file, reason);
            return false;
        }
    }
    std::vector<float> next;
    try {
        next.assign(size_t(N) * size_t(P) * size_t(P), 0.0f);
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("there is not enough memory for each voxel's design");
        return false;
    }
    std::vector<unsigned> crcs(references.size(), unsigned(crc32_z(0, nullptr, 0)));
    std::vector<std::vector<char>> blocks(references.size());
    for (int z = 0; z < grid.nz; ++z) {
        const std::int64_t first = std::int64_t(z) * plane;
        for (size_t i = 0; i < readers.size(); ++i) {
            QString reason;
            const char* rows = readers[i]->rows(first, plane, T, reason);
            // A file that opened but ends early is reported as changed, like one whose CRC
            // differs.
            if (!rows)
                return changed(findReferencedVtc(references[i], folder));
            blocks[i].assign(rows, rows + std::int64_t(plane) * T * 2);
            crcs[i] = unsigned(crc32_z(crcs[i], reinterpret_cast<const Bytef*>(blocks[i].data()), blocks[i].size()));
        }
        // The workers share blocks for reading and write separate P x P pieces of next. The
        // inverses are formed before the CRCs are known, so they count for nothing until the check
        // below has passed.
        pool.run(plane, [&](int a, int b) {
            std::vector<float> cols(static_cast<size_t>(P - 1) * T);
            for (int i = a; i < b; ++i) {
                for (int j = 0; j + 1 < P; ++j)
                    glmrun::samplesToFloats(blocks[size_t(j)].data() + std::int64_t(i) * T * 2, T,
                                            cols.data() + size_t(j) * T);
                inverseOfTimeCourseDesign(cols.data(), T, P, next.data() + size_t(first + i) * size_t(P) * size_t(P));
            }
        });
    }
    // A CRC is complete only after the last plane, so it can not be compared any earlier.
    for (size_t i = 0; i < references.size(); ++i)
        if (crcs[i] != references[i].crc)
            return changed(findReferencedVtc(references[i], folder));
    inverses = std::move(next);
    return true;
}

void publishCrossVtcGlm(GLMState& g, CrossVtcRun&& run, const CrossVtcResult& result,
                        const SingleStudyFitDesign& design, const VolumeBox& box, const QString& vtcFile)
{
    // T and P are copied out first because parts of run are moved away further down.
    const int T = run.T, P = run.P;
    g.glmNrOfMaskVoxels = int(result.summary.maskVoxels);
    // A copy, since design is const and its X has to be replaced by the last fitted voxel's
    // design.
    SingleStudyFitDesign kept = design;
    kept.X = result.lastDesign;
    GlmFitDesign fit;
    if (!prepareGlmFitDesign(fit, kept.X.data(), T, P, false))
        fit.inverse.assign(size_t(P) * size_t(P), 0.0);   // no voxel fitted: the constant alone in every column
    g.GLMDesignMatrix = kept.X;
    g.glmXtXInverse.assign(fit.inverse.begin(), fit.inverse.end());
    g.glmVoxelXtXInverse = std::move(run.inverses);   // what every contrast map uses
    g.glmElementDesignSources = result.references;    // where they can be had again
    // The inverses have just been stored, so an earlier note that they are missing no longer
    // holds.
    g.glmElementInversesMissing.clear();
    glmrun::setSingleStudyGlm(g, std::move(run.maps), kept);
    g.GLMBox = box;
    g.glmMeanAR1Before = g.glmMeanAR1After = -2.0f;
    g.CorrectForSerialCorrelations = false;
    const int fixed[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The bound on P matters for small designs: with P = 2 just red and green are set.
    for (int j = 0; j < P && j < 3; ++j) {
        g.glmPredictorColorsR[size_t(j)] = fixed[j][0];
        g.glmPredictorColorsG[size_t(j)] = fixed[j][1];
        g.glmPredictorColorsB[size_t(j)] = fixed[j][2];
    }
    g.StudyNames = QStringList{vtcFile};
    g.studyDesignFiles = QStringList{QStringLiteral("Interactive")};
    g.glmType = 1;   // a VTC's GLM
}
