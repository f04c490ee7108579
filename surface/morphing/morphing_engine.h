#pragma once
// The morphing engine: iterates the per-vertex rule over a mesh on one worker
// pool, with the forces ramped over the run, normals after every pass, area
// matching, step saving, progress, cancel and the status line. Results are
// the same for any number of threads: workers write new positions that are
// taken over after the pass, and sums are added per fixed block in block order.
//
//   MorphingOutcome r = runMorphing(mesh, params, inputs, hooks, NrOfWorkerThreads);
//   if (r.status == MorphingStatus::Cancelled) return;

#include "surface/morphing/morphing_step.h"

#include <QString>

#include <functional>

class SurfaceScene;
class CerebrixZnDoc;

enum class MorphingStatus { Completed, Converged, Cancelled, Failed };

struct MorphingOutcome
{
    int iterations = -1;  // completed iterations; -1 when nothing was done
    MorphingStatus status = MorphingStatus::Failed;
};

// What the caller of a run does at updates and step saves.
struct MorphingHooks
{
    bool showProgress = false;
    std::function<void()> redraw;       // mesh changed: drop its display list, draw
    std::function<void()> refreshMaps;  // alignment: show the maps again
    // Writes the mesh under a step name; without it the engine writes the SRF itself.
    std::function<bool(const QString& fileName)> saveStep;
    QString meshFileName;  // step names: this without extension + "_00100.srf"
    // A run after a distortion correction (its smoothing): a step is taken
    // only where it adds no folded triangle and does not raise the distortion
    // against the reference lengths. It logs nothing: see logCorrectedMesh.
    bool keepCorrection = false;
};

// One run over `mesh` with `params` (results of the run are written back into
// it). Failed with -1 (mesh unchanged) for a missing mesh or volume, and, with
// a message, when a term needs data that is absent. A distortion correction
// against reference lengths ends with the best state it reached (fewest folded
// triangles, then lowest distortion; also when cancelled) and is Failed, with
// a message and the mesh as it was, when nothing beat the start.
MorphingOutcome runMorphing(SurfaceMesh& mesh, MorphingParameters& params, const MorphingInputs& inputs,
                            const MorphingHooks& hooks, int threads);

// The figures a correction is judged by, of the mesh as it stands: the mean
// linear distortion against its reference lengths (percent, each ring pair
// once) and, on a sphere (projection on) or a flat map, the folded triangles
// (on a sphere about the centroid of its kept vertices). False without
// reference lengths.
struct CorrectionFigures
{
    double distortion = 0;
    int folded = 0;
    bool foldsJudged = false;
};
bool correctionFigures(const SurfaceMesh& mesh, const MorphingParameters& params, CorrectionFigures& figures,
                       int threads = 1);
// Logs those figures as the result of the correction of the mesh kept (after
// its smoothing and centring, as it is saved); false when there are none.
bool logCorrectedMesh(const SurfaceMesh& mesh, const MorphingParameters& params, int threads = 1);

// The volume of the document for surface finding.
MorphingVolume morphingVolumeOf(const CerebrixZnDoc& doc);

// Runs the scene's current mesh with the scene's parameters on
// NrOfWorkerThreads; redraws go to the scene's window.
MorphingOutcome morphSceneMesh(SurfaceScene& scene, const MorphingInputs& inputs, bool showProgress,
                               bool keepCorrection = false);
// True while a run on the scene is under way (its window must not close).
bool isMorphing(const SurfaceScene& scene);

// Pure smoothing: sets the parameters as the smoothing command does and runs.
// With `keepCorrection` (the smoothing after a distortion correction), only
// where it does not undo the correction (MorphingHooks::keepCorrection).
MorphingOutcome smoothMesh(SurfaceScene& scene, const MorphingInputs& inputs, int iterations, float force,
                           int updateInterval, bool keepCorrection = false);

// Installs the engine behind startMorphing() and the smoothing displacement;
// `inputsOf` gives a scene's read-only inputs (its linked volume).
void installMorphingEngine(std::function<MorphingInputs(SurfaceScene&)> inputsOf);
