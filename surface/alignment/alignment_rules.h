#pragma once
// The rules of the cortex-based alignment dialog that need no window: the
// names it proposes for derived files, the target-map presets and texts, the
// sizes of the standard spheres, the dialog's place on the screen and the
// four parameter sets it writes into the scene before a morphing run.
//
//   MorphRunValues v; v.iterations = 800; ...
//   writeRunParameters(AlignmentRun::MorphToSphere, v, scene.morphing);
//   QString name = distortionCorrectedSphereName("/d/s1_LH_RECOSM.srf");  // "s1_LH_SPHERE.srf"

#include "surface/scene/morphing_parameters.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

// ---- Names ----
// "&Correct": the mesh's file name without folder, "_RECOSM.srf" or
// "_SPHERE.srf" (or else the extension) removed, + "_SPHERE.srf".
QString distortionCorrectedSphereName(const QString& meshFileName);
// "Save Mapping...": the created sphere's base name, + "_LORES" in low resolution.
QString sphereMappingName(const QString& cortexSphereFileName, bool lowResolution);
// "Set Std Sphere Vertices": the folded mesh without extension (+ "_LORES") + "_SPH.srf".
QString foldedStandardSphereName(const QString& foldedMeshFileName, bool lowResolution);
// "Source Curvature": the folded standard sphere without extension + "_CURVATURE.smp".
QString sphereCurvatureMapsName(const QString& foldedSphereFileName);
// " Save Result...": the source maps' upper-cased base name, "_RECOSM_SPH_CURVATURE"
// or "_SPH_CURVATURE" turned into "_SPH_ALIGNED.srf", else + "_ALIGNED.srf".
QString alignedSphereName(const QString& sourceSmpFileName);
// `name` + "." + extension unless its extension (any case) already is `extension`.
QString withRequiredExtension(const QString& name, const QString& extension);
// The two columns of a group-list row: the file name, and that name with ".srf".
std::pair<QString, QString> groupListRow(const QString& smpPath);

// Whether a mesh named `fileName` was read from or saved to that file: new
// meshes carry the bare name "untitled.srf", which may match a stray file.
bool meshHasOwnFile(const QString& fileName);

// ---- Standard spheres ----
inline constexpr int kStandardSphereTriangles = 81920;
inline constexpr int kLowResolutionSphereTriangles = 20480;
inline int standardSphereTriangleCount(bool lowResolution)
{
    return lowResolution ? kLowResolutionSphereTriangles : kStandardSphereTriangles;
}
inline int sphereVertexCount(int triangles) { return triangles / 2 + 2; }

// ---- Target maps ----
// "PMP 2, Curvature, sm5"; from map 5 on without a smoothing suffix.
QString targetMapComboText(int map);
// The spin box value wrapped into 1..count (below 1 gives count, above gives 1).
int wrapTargetMap(int value, int count);
struct AlignmentPreset
{
    double force = 0;
    int steps = 0;
};
// Force and steps for maps 1 to 4; none from map 5 on.
std::optional<AlignmentPreset> targetMapPreset(int map);

// ---- Parameter sets ----
enum class AlignmentRun { MorphToSphere, CorrectDistortion, SetStdSphereVertices, Align };

// What the dialog's controls give a run.
struct MorphRunValues
{
    int iterations = 0;
    double distortionStart = 0, distortionEnd = 0;  // the run's correction forces
    double sphereForceStart = 0, sphereForceEnd = 0;  // as typed; divided by 100
    double alignmentForce = 0;
    bool saveSteps = false;
    int saveStepInterval = 1;
    float sphereRadius = 0;
    int maskSelector = -1;  // Align: the patch chosen, -1 none
};

// Writes the run's full set into `p`; what a run leaves unchanged stays.
void writeRunParameters(AlignmentRun run, const MorphRunValues& v, MorphingParameters& p);

// ---- Placement ----
// Top-left of a frame of `frameHeight` whose lower edge meets `anchor` (the
// view's lower left in screen coordinates), kept 49 pixels inside `screen`.
QPoint alignmentDialogPosition(QPoint anchor, int frameHeight, const QRect& screen);
