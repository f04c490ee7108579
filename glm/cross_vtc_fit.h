#pragma once
// The GLM across referenced VTCs: each voxel's time course fitted on the
// same voxel's time courses of the references (each z-normalised, the
// constant added), over plain sample blocks. The document checks the files'
// sizes and boxes; the references are read here, one z plane at a time,
// each plane fitted on the pool, and the fitted run copied into the GLM
// state.
//
//   CrossVtcRun run = crossVtcRunOver(box, T, refs + 1, 100.0f, mask);
//   CrossVtcResult result;
//   if (runCrossVtcFit(run, nz, source, files, headerSizes, beforePlane, pool, result, why) == ...)
//       publishCrossVtcGlm(glmState, std::move(run), result, design, box, vtcFile);
//
// or step by step: allocateCrossVtcRun, openCrossVtcReferences,
// fitCrossVtcPlanes (or fitCrossVtcPlane per plane), summariseCrossVtcRun.

#include "glm/glm_state.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct SingleStudyFitDesign;
class VtcSamples;
class WorkerPool;

struct CrossVtcRun {
    int T = 0;
    int P = 0;                 // the references and the constant
    std::int64_t N = 0;        // voxels of the box
    int plane = 0;             // voxels of a z plane
    float threshold = 0.0f;    // the mean of the middle and the last sample must lie above it
    std::vector<std::uint8_t> mask;   // over the N voxels; empty: every voxel
    MapValues maps;                   // 2P + 3 maps of N values, map k at k x N
    std::vector<float> inverses;      // each voxel's (X'X)^-1, P x P at e x P x P; 0 where not fitted
    std::vector<char> passed;         // 1: fitted, counted in the mask
    std::vector<char> dropped;        // 1: the fit left a column out; 2: not fitted, its columns dependent
    std::vector<unsigned> referenceCrcs;   // CRC-32 of each reference's samples read so far
};

// Why a design of T time points and P columns does not fit a run across
// `references` VTCs of `volumes` volumes (one column per reference plus the
// constant, T = volumes >= 3); empty when it fits.
QString crossVtcDesignMismatch(int T, int P, int references, int volumes);

// A run over the box's voxels, a z plane at a time, with T time points and
// P columns; the mask (empty or over the box) is taken over.
CrossVtcRun crossVtcRunOver(const VolumeBox& box, int T, int P, float threshold, std::vector<std::uint8_t> mask);

// One z plane of samples: plane x T little-endian int16 values, voxel after
// voxel, of the source and of each reference.
struct CrossVtcPlane {
    const char* source = nullptr;
    std::vector<const char*> references;
};

// Sizes the maps and flags; false when the memory can not be had.
[[nodiscard]] bool allocateCrossVtcRun(CrossVtcRun& run);
// Fits the voxels of plane z (maps 0 where a voxel is masked out, below the
// threshold or not fitted); the voxels are split over the pool.
void fitCrossVtcPlane(CrossVtcRun& run, int z, const CrossVtcPlane& data, WorkerPool& pool);

struct CrossVtcSummary {
    std::int64_t maskVoxels = 0;
    std::int64_t lastFitted = -1;   // the voxel whose design is kept; -1: none
    bool anyDropped = false;
    // Voxels left out because a reference is a linear combination of the
    // others and the constant there, and the first of them.
    std::int64_t dependentVoxels = 0, firstDependent = -1;
};
CrossVtcSummary summariseCrossVtcRun(const CrossVtcRun& run);

// The design (T x P, row after row) of one voxel: its references
// z-normalised as the fit takes them, the constant last. source and each
// reference hold the voxel's T samples.
std::vector<float> crossVtcVoxelDesign(const char* source, const std::vector<const char*>& references, int T, int P);

// The referenced VTCs, file i at header size i; false with why when one does not open.
using CrossVtcReferences = std::vector<std::unique_ptr<VtcSamples>>;
[[nodiscard]] bool openCrossVtcReferences(const QStringList& files, const std::vector<int>& headerSizes,
                                          CrossVtcReferences& references, QString& why);

// Every z plane (0 .. nz - 1) of the source and the references read and
// fitted (fitCrossVtcPlane). beforePlane(z) runs on the calling thread ahead
// of each plane (progress, events); false from it stops the run.
enum class CrossVtcOutcome { Fitted, Stopped, Unreadable };
CrossVtcOutcome fitCrossVtcPlanes(CrossVtcRun& run, int nz, VtcSamples& source, const CrossVtcReferences& references,
                                  const std::function<bool(int z)>& beforePlane, WorkerPool& pool, QString& why);

// The whole fit: the references opened, the run's maps allocated and every
// plane fitted (fitCrossVtcPlanes), then the run summarised and the design of
// its last fitted voxel read (crossVtcDesignAt). Failed: why names the file
// that did not open or read, or the memory that could not be had.
enum class CrossVtcRunOutcome { Fitted, Stopped, Failed };
struct CrossVtcResult {
    CrossVtcSummary summary;
    std::vector<float> lastDesign;   // T x P
    std::vector<float> dependentDesign;   // T x P: the design of the first voxel left out as dependent
    std::vector<ReferencedVtcStamp> references;   // each referenced VTC as the fit read it
};
CrossVtcRunOutcome runCrossVtcFit(CrossVtcRun& run, int nz, VtcSamples& source, const QStringList& files,
                                  const std::vector<int>& headerSizes, const std::function<bool(int z)>& beforePlane,
                                  WorkerPool& pool, CrossVtcResult& result, QString& why);

// What a fitted run says about voxels left out because a reference there is
// a linear combination of the others and the constant (named by the
// design's names, after the first such voxel's design): refusal when no
// voxel is fitted, else info; both empty when no voxel was left out.
struct CrossVtcRankNote {
    QString refusal, info;
};
CrossVtcRankNote crossVtcRankNote(const CrossVtcResult& result, const QStringList& names, int T, int P);

// crossVtcVoxelDesign of voxel e read from the VTCs; the constant alone
// (1 in every column) when e < 0 or the source can not be read there.
std::vector<float> crossVtcDesignAt(std::int64_t e, VtcSamples& source, const CrossVtcReferences& references, int T,
                                    int P);

// Each voxel's (X'X)^-1 of a fit across the referenced VTCs, formed again
// from the VTCs the stamps name (a file no longer where it was is looked for
// by its name in folder); false with why, naming the file, when one is gone
// or no longer holds the samples the fit read. inverses: N x P x P over the
// box, 0 where a reference is constant.
[[nodiscard]] bool recomputeCrossVtcInverses(const std::vector<ReferencedVtcStamp>& references, const QString& folder,
                                             const VolumeBox& box, int T, int P, WorkerPool& pool,
                                             std::vector<float>& inverses, QString& why);

// The fitted run as the GLM: its maps and each voxel's (X'X)^-1, the design
// of the last fitted voxel with its inverse, the sizes and names of the
// design (the design's X is not used), the first three predictors red,
// green and blue, the box, the VTC as the one study of an "Interactive"
// design, no AR(1) correction, the VTC's GLM type, the stamps of the
// referenced VTCs.
void publishCrossVtcGlm(GLMState& g, CrossVtcRun&& run, const CrossVtcResult& result,
                        const SingleStudyFitDesign& design, const VolumeBox& box, const QString& vtcFile);
