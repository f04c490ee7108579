#pragma once
// What the alignment dialog keeps in a scene besides the engine's alignment
// state: the source curvature maps last loaded, and which cortex sphere the
// scene's sphere mapping was made or read for, so that "Set Std Sphere
// Vertices" never applies a mapping of other spheres.
//
//   AlignmentDialogState& d = AlignmentDialogState::of(scene);
//   d.mappingSphere = "/d/s1_SPHERE.srf";

#include "surface/scene/surface_scene.h"

#include <QString>

class AlignmentDialogState : public SceneComponent
{
public:
    QString sourceSMPFileName;
    QString mappingSphere;  // the cortex sphere of the scene's mapping, "" when unknown

    static AlignmentDialogState& of(SurfaceScene& scene);
};
