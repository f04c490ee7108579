#pragma once
// Operations that rewrite a mesh's vertex colour codes as a whole: resets,
// colours from the anatomical volume, the field-sign map of two phase
// colourings, smoothing of functional colours, copying from the linked
// (referenced) mesh, and the one-level undo copy.
//
//   saveMeshColorsForUndo(mesh);
//   resetSurfaceColors2(mesh, false);
//   undoMeshColors(mesh);          // back to the saved codes

#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <array>
#include <cstdint>

inline constexpr int kColorNeighborhoodRings = 3;
inline constexpr int kMaxColorNeighborhood = 9999;

void resetSurfaceColors(SurfaceMesh& mesh);
// Curvature colours, paint codes kept as the even code of their pair; with
// `shiftHeld` every code (deleted ones too) becomes 0.
void resetSurfaceColors2(SurfaceMesh& mesh, bool shiftHeld);

// Packed colours of the voxels under the vertices (linked positions when the
// link is on): rgbOfValue[v] is 0xRRGGBB of voxel value v.
void readColorsFromVolume(SurfaceMesh& mesh, const std::uint8_t* voxels, int dimX, int dimY, int dimZ,
                          const std::array<std::uint32_t, 256>& rgbOfValue);

// Field-sign codes 10016 / 10018 from the red channels of this mesh and of
// its linked mesh; false with the message when there is no usable link.
bool computeFieldSignMapColors(SurfaceMesh& mesh, QString& error);

// Packed colours averaged over four rings; table codes 1000..1019 become the
// overlay table's packed colours first.
void smoothFunctionalColors(SurfaceMesh& mesh, const std::array<unsigned char, 20>& r,
                            const std::array<unsigned char, 20>& g, const std::array<unsigned char, 20>& b);
// Majority filter over table codes 1000..1019 (the highest entry wins ties).
void smoothFunctionalColors2(SurfaceMesh& mesh);

// Takes the linked mesh's non-negative codes; false with the message when
// there is no link or its vertex count differs.
bool copyColorsFromReferencedMesh(SurfaceMesh& mesh, QString& error);

void saveMeshColorsForUndo(SurfaceMesh& mesh);
// Puts the saved codes back (the copy stays); recomputes noDeletedRegions.
void undoMeshColors(SurfaceMesh& mesh);
