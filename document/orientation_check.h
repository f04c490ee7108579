#pragma once
// Orientation of an anatomical volume made from scanner slices: the slice
// frame in internal axes (x anterior-posterior, y superior-inferior, z
// right-left), the left-right convention, the plane the slices were taken in,
// the matrix that turns the volume into standard sagittal orientation, and the
// exact 90-degree reorientation of a byte or 16-bit volume through it.
//
//   const SliceFrame f = sliceFrameOf(doc.AnatomicalPosition, doc.PositionHeaderSource);
//   if (slicePlaneOf(f.normal) == SlicePlane::Transversal) { C3dMatrix m = orientationMatrixOf(f); ... }

#include "document/position_block.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"
#include "foundation/large_buffers.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct SliceFrame {
    C3dVector row;
    C3dVector col;
    C3dVector slice;
    C3dVector normal;   // row x col
};

// Header source 2 (volumes made from "SIEMENS" images) changes the sign of the
// second and third components of all three vectors before they are mapped.
SliceFrame sliceFrameOf(const PositionBlock& position, int headerSource);

// Radiological when the slice step does not point against the normal (also
// when the product is not a number).
bool isRadiologicalFrame(const SliceFrame& frame);

enum class SlicePlane { Sagittal, Coronal, Transversal, Undetermined };

// The plane whose axis holds the strictly largest magnitude of the normal;
// Undetermined without a strict maximum or with a component not a number.
SlicePlane slicePlaneOf(const C3dVector& normal);

// "coronal" or "transversal (axial)" as the questions name them; empty otherwise.
QString slicePlaneName(SlicePlane plane);

// Rows row, col and slice; the rest identity.
C3dMatrix orientationMatrixOf(const SliceFrame& frame);

// Dimensions of a volume, x fastest in memory.
using VolumeDims = std::array<int, 3>;

// True when the 3 x 3 part holds exactly one 1 or -1 in every row and column
// and zeros elsewhere: a reorientation by 90-degree steps and mirrors.
bool isSignedPermutation(const C3dMatrix& m);

// Dimensions after reorientation: target axis a takes the size of the source
// axis that column a of the matrix points to.
VolumeDims reorientedDims(const C3dMatrix& m, const VolumeDims& source);

// Resamples `source` through m, which maps a target position to a source
// position relative to the volume centres: target (i, j, k) takes the voxel
// at m . ((i, j, k) - c_target) + c_source. Exact for a signed permutation
// (no interpolation); false with `why` for any other matrix, for dimensions
// that do not fit the buffer or when memory runs out. `out` is replaced only
// on success.
[[nodiscard]] bool reorientVolume(const std::vector<unsigned char>& source, const VolumeDims& dims,
                                  const C3dMatrix& m, std::vector<unsigned char>& out, QString& why);
[[nodiscard]] bool reorientVolume(const GrowingVolume<std::uint16_t>& source, const VolumeDims& dims,
                                  const C3dMatrix& m, std::vector<std::uint16_t>& out, QString& why);

// Voxel sizes follow their axes through the reorientation.
std::array<float, 3> reorientedVoxelSizes(const C3dMatrix& m, const std::array<float, 3>& sizes);
