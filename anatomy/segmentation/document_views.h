#pragma once
// Views of a document's byte volumes for the segmentation façades.

#include "anatomy/volume_view.h"
#include "document/cerebrix_zn_doc.h"

// The anatomical volume; an invalid view when it does not fill its grid.
inline VolumeU8 anatomicalVolume(CerebrixZnDoc& d)
{
    if (d.ResolutionX <= 0 || d.ResolutionY <= 0 || d.DimZ <= 0 ||
        d.VMRData.size() < size_t(d.ResolutionX) * size_t(d.ResolutionY) * size_t(d.DimZ))
        return {};
    return {d.VMRData.data(), d.ResolutionX, d.ResolutionY, d.DimZ};
}

inline VoxelBox voxelBox(int xFrom, int xTo, int yFrom, int yTo, int zFrom, int zTo)
{
    return {xFrom, xTo, yFrom, yTo, zFrom, zTo};
}
