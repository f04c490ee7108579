#pragma once
// The morphing engine as the 3D views run it: the read-only inputs of a
// view's run are its linked anatomical volume and the current mesh's maps.

class SurfaceScene;
struct MorphingInputs;

// Installs the engine behind startMorphing() for the scenes of 3D views.
void installViewMorphingEngine();
// The inputs of the view whose scene this is (none for another scene).
MorphingInputs morphingInputsOfView(SurfaceScene& scene);
