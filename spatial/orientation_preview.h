#pragma once
// The 128 x 128 preview of the turn to standard orientation: every second
// voxel of the 256 x 256 plane through the middle of a volume, turned by a
// matrix, nearest voxel (halves up), black outside.

#include "foundation/3dmath/c3d_matrix.h"

#include <QImage>

#include <cstdint>

QImage renderOrientationPreview(const std::uint8_t* volume, int dimX, int dimY, int dimZ, const C3dMatrix& m);
