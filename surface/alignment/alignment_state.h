#pragma once
// What cortex-based alignment keeps in a surface scene between openings of
// the alignment dialog: the group list, the two averaging lists, the mode
// switches, the low-resolution switch, the display switches, the source
// curvature maps and which spheres the current sphere-to-sphere mapping
// relates. The dialog reads it when it opens and writes it as the user works.
//
//   CortexAlignmentState& s = CortexAlignmentState::of(scene);
//   s.groupList << "/data/S1_SPH_CURVATURE.smp";

#include "surface/scene/surface_scene.h"

#include <QString>
#include <QStringList>

// The spheres a mapping was made or read for.
struct SphereMappingOrigin
{
    QString cortexSphereFile;  // the created sphere mapped to (mesh 1)
    int standardVertices = 0;  // the standard sphere's vertex count (mesh 0)
    int cortexVertices = 0;
    bool valid() const { return standardVertices > 0 && cortexVertices > 0; }
};

class CortexAlignmentState : public SceneComponent
{
public:
    QStringList groupList;
    QStringList averagingFirst, averagingSecond;
    bool averageCurvature = true;
    bool alignToGroupAverage = true;
    bool alignEachToTarget = false;
    bool lowResolution = false;
    bool showTargetOnly = false;
    bool showSourceAndTarget = false;
    QString sourceSMPFileName;
    // Outlives scene replacements, as the mapping does: "Set Std Sphere
    // Vertices" applies it to a fresh standard sphere and the folded mesh.
    SphereMappingOrigin mappingOrigin;

    // The scene's state, attached on first use.
    static CortexAlignmentState& of(SurfaceScene& scene);
};
