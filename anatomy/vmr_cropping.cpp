/*
 * Finds the bounding box of the matching voxels in one pass through memory, then widens it and
 * clips it to the volume.
 */
#include "anatomy/vmr_cropping.h"

#include <algorithm>
#include <cstdint>

bool getMinDims(const unsigned char* volume, int low, int high, int dimX, int dimY, int dimZ, int margin,
                VolumeBoxRange& box)
{
    if (!volume || dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return false;
    // Inverted start bounds let the first hit set both ends; x1 still at -1 afterwards means no
    // hit, and box is left untouched.
    int x0 = dimX, y0 = dimY, z0 = dimZ, x1 = -1, y1 = -1, z1 = -1;
    const unsigned char* v = volume;
    for (int z = 0; z < dimZ; ++z) {
        for (int y = 0; y < dimY; ++y) {
            bool rowHit = false;
            for (int x = 0; x < dimX; ++x, ++v) {
                if (*v < low || *v > high)
                    continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                rowHit = true;
            }
            // The y and z bounds need updating only once per row.
            if (rowHit) {
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
                z0 = std::min(z0, z);
                z1 = std::max(z1, z);
            }
        }
    }
    if (x1 < 0)
        return false;
    // With dimX = 256, hits at 3..250 and margin 10, x becomes 0..255.
    box.xFrom = std::max(0, x0 - margin);
    box.yFrom = std::max(0, y0 - margin);
    box.zFrom = std::max(0, z0 - margin);
    box.xTo = std::min(dimX - 1, x1 + margin);
    box.yTo = std::min(dimY - 1, y1 + margin);
    box.zTo = std::min(dimZ - 1, z1 + margin);
    return true;
}
