#pragma once
// Values of the slice planes dialog, the global mesh transformation dialog and
// the transformation matrix window: each dialog is filled from a record made
// here and writes back through here, so that no dialog reaches into the view.
//
//   SlicePlaneValues v = slicePlaneValuesOf(mesh, render.sliceLighting, render.sliceBothSides);
//   ... dialog edits v ...
//   applySlicePlaneValues(v, mesh);

#include "foundation/3dmath/c3d_matrix.h"
#include "surface/mesh/surface_mesh.h"
#include "surface/scene/scene_render_state.h"

#include <QString>

#include <array>

// ---- Slice planes ----

// The planes of a mesh (cut planes) or of the view (texture slices), and the
// view's two display options. Sides: true = side A.
struct SlicePlaneValues
{
    bool sagShown = false, traShown = false, corShown = false;
    int sagPos = 128, traPos = 128, corPos = 128;
    bool sagSideA = true, traSideA = true, corSideA = true;
    bool lighting = true, bothSides = true;
};

// Plane numbers as the view counts them.
enum MeshSlicePlane { kSagittalPlane = 1, kCoronalPlane = 2, kTransversalPlane = 3 };

SlicePlaneValues slicePlaneValuesOf(const SurfaceMesh& mesh, bool lighting, bool bothSides);
SlicePlaneValues slicePlaneValuesOf(const ViewSlicePlanes& planes, bool lighting, bool bothSides);
// Stores the shown planes, sides and positions; slicing is on when any plane is.
// The display options are the caller's (they always belong to the view).
void applySlicePlaneValues(const SlicePlaneValues& values, SurfaceMesh& mesh);
void applySlicePlaneValues(const SlicePlaneValues& values, ViewSlicePlanes& planes);

// ---- Global mesh transformation (display origin and rotation) ----

struct MeshPlacementValues
{
    std::array<int, 3> origin{0, 0, 0};    // the mesh centre
    std::array<int, 3> rotation{0, 0, 0};  // degrees
};
// The mesh's centre and display rotation rounded to whole numbers, halves up
// (2.5 gives 3, -2.5 gives -2).
MeshPlacementValues meshPlacementOf(const SurfaceMesh& mesh);
void applyMeshPlacement(const MeshPlacementValues& values, SurfaceMesh& mesh);

// ---- Transformation matrix ----

// Translation, rotation (degrees) and scale of the matrix, each x, y, z, as
// texts with 4 decimals.
struct MatrixDecompositionTexts
{
    std::array<QString, 3> translation, rotation, scale;
};
MatrixDecompositionTexts matrixDecompositionTexts(const C3dMatrix& matrix);
