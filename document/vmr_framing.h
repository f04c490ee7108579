#pragma once

// Places a byte volume (x fastest) centred in a volume of other dimensions:
// target voxel (x, y, z) takes source voxel (x - (tx - sx) / 2, ...), with the
// halving truncated towards zero; target voxels outside the source are 0.

#include <vector>

// False when the result can not be allocated (out is then left alone).
[[nodiscard]] bool frameVolumeInDims(const unsigned char* source, int sx, int sy, int sz, int tx, int ty, int tz,
                                     std::vector<unsigned char>& out);
