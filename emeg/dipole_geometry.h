#pragma once
// What the dipole and vector tables do with a mesh and a volume: attaching
// dipoles to the vertices they sit at, painting them as balls into a label
// volume for the slice view, and building one unfolding vector per painted
// region of a mesh.
//
//   attachDipolesToMesh(dipoles, *scene.current());
//   const int painted = paintDipoleBalls(dipoles, centre, dimX, dimY, dimZ, labels.data());

#include "emeg/dipole_record.h"

#include <array>
#include <cstdint>
#include <vector>

struct SurfaceMesh;
struct PaintColorTables;

// Regions that carry an unfolding vector (paint indexes 0 to 9).
inline constexpr int kUnfoldingRegions = 10;
// Label 255 means no dipole: at most 254 dipoles are painted.
inline constexpr int kMaxPaintedDipoles = 254;

// Each dipole's nearest vertex: the vertex of the mesh's folded (linked)
// coordinates closest to its position (mesh-centred, the centre added back)
// when it lies within 5; -1 otherwise and for a mesh without folded coordinates.
void attachDipolesToMesh(std::vector<DipoleRecord>& dipoles, const SurfaceMesh& mesh);

// Fills the labels (dimX x dimY x dimZ bytes, x fastest) with 255, then gives
// the voxels of dipole i's ball label i: offsets with a squared length below
// r^2, r its size truncated, about its position plus the mesh centre, each
// rounded half up; later balls overwrite earlier ones, voxels outside are
// skipped. Returns the number of dipoles painted (at most 254).
int paintDipoleBalls(const std::vector<DipoleRecord>& dipoles, const C3dVector& meshCentre, int dimX, int dimY,
                     int dimZ, std::uint8_t* labels);

// One vector per painted region 0 to 9 that holds a vertex, in region order:
// at the region's mean vertex (minus the mesh centre), pointing along the
// region's direction (x, -y, 0), size 3, coloured from the concave paint
// table, named "UnfoldVector". Paint indexes of 10 and above belong to no region.
std::vector<DipoleRecord> unfoldingVectorsFromPaint(const SurfaceMesh& mesh, const PaintColorTables& paint,
                                                    const std::array<std::array<float, 2>, 10>& directions);
