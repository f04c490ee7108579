#pragma once
// What the morphing dialog shows of the morphing parameters and how its texts
// are read back, the reference lengths of a linked folded mesh, and the cut
// settings of a view's drawing state.
//
//   MorphingFormValues v = morphingFormValuesOf(scene.morphing);
//   ... the user edits v ...
//   storeMorphingFormValues(v, mesh.surfaceType, scene.morphing);

#include "surface/morphing/flattening_cuts.h"
#include "surface/scene/morphing_parameters.h"

#include <QString>

struct PickEditState;
struct SceneRenderState;
struct SurfaceMesh;

struct MorphingFormValues
{
    QString iterations, updatePeriod, stepCriterion, smoothingForce, surfaceFindingForce, findIntensity,
        distortionForce, borderControl;
    bool useStepCriterion = false, curvatureColors = false, inflationMode = false, unfoldingMode = false,
         smoothingMode = false, constantArea = false, distortionCorrection = false, trilinear = false,
         averageLength = false, referencedMesh = false;
};

// The number at the start of a text as the C library reads it, 0 when there is none.
int leadingInteger(const QString& text);
double leadingDecimal(const QString& text);

// The typed distortion force, at most 0.18 for meshes with the extended set
// of neighbours (surface type 1) and 0.35 for others.
float limitedDistortionForce(double typed, int surfaceType);

MorphingFormValues morphingFormValuesOf(const MorphingParameters& p);
// Stores the texts and switches; the distortion force becomes the start and
// the end value; intervals below 1 become 1 (the engine divides by them).
void storeMorphingFormValues(const MorphingFormValues& v, int surfaceType, MorphingParameters& p);

// Reference edge lengths from the linked folded mesh file: on success the
// edge-length term uses them, otherwise the average length.
bool linkReferenceLengths(MorphingParameters& p, SurfaceMesh& mesh, const QString& fileName, bool quiet);

// The cut settings of a view: deletion mode, paint entry, fill type, shown
// deleted regions, calcarine vertices (the picked vertices) and switch.
CutSettings cutSettingsOf(const SceneRenderState& render, const PickEditState& edit, const MorphingParameters& p);
// Takes back what the cuts changed: the deletion mode and the paint entry.
void takeCutSettings(const CutSettings& s, SceneRenderState& render, PickEditState& edit);
