#pragma once
// The 3D view's patch analyses (the patch GLM, ANCOVA tables from a
// per-subject GLM or a multi-subject SMP) and the mesh time courses the
// region GLM reads for patches, installed once.
//
//   installPatchGlmHooks();
//   view.computeSinglePOIGLM(mesh, "run.mdm", QString(), 0, options);

// The region GLM's mesh hooks: a mesh's MTC and SSM file, patch names and
// patch courses from MTC files (through a named SSM).
void installPatchGlmHooks();
