#pragma once

// The anatomical-resolution map file (VMP), version 5: int16 version, int32
// map count, one parameter record per map, the grid dimensions, the box
// (inclusive voxel indices), the resolution, then each map's floats over the
// box, z outermost.
//
//   VmpFileHeader h{256, 256, 256, x0, x1, y0, y1, z0, z1, 1};
//   if (!writeVmpFileVersion5(path, maps, h, why)) showWarningMessageBox(why);

#include "maps/map_store.h"

#include <QString>

#include <vector>

struct VmpFileHeader {
    int dimX = 256, dimY = 256, dimZ = 256;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0, zStart = 0, zEnd = 0;
    int resolution = 1;
};

// Each map's vmpData must hold the box's values (x fastest).
[[nodiscard]] bool writeVmpFileVersion5(const QString& path, const std::vector<VolumeMapAR>& maps,
                                        const VmpFileHeader& header, QString& why);
