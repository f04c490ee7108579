#pragma once
// The box of a byte volume (x fastest) holding values in a range, widened by
// a margin and kept inside the volume.

struct VolumeBoxRange {
    int xFrom = 0, yFrom = 0, zFrom = 0;
    int xTo = -1, yTo = -1, zTo = -1;
};

// False when no voxel holds a value in low..high.
[[nodiscard]] bool getMinDims(const unsigned char* volume, int low, int high, int dimX, int dimY, int dimZ,
                              int margin, VolumeBoxRange& box);
