#pragma once

// The MSK mask file: seven int16 (cell edge in anatomical voxels, then the
// covered box XStart, XEnd, YStart, YEnd, ZStart, ZEnd with exclusive ends)
// followed by nx * ny * nz cell bytes, x fastest; non-zero cells are inside.
//
//   MskFileRecord mask;
//   if (readMskFile(path, mask, why))
//       markMaskVoxels(mask, dimX, dimY, dimZ, volume.data(), 235);

#include <QString>

#include <cstdint>
#include <vector>

struct MskFileRecord {
    int resolution = 1;
    int xStart = 0, xEnd = 0;
    int yStart = 0, yEnd = 0;
    int zStart = 0, zEnd = 0;
    std::vector<unsigned char> cells;   // cellsX() * cellsY() * cellsZ() bytes

    int cellsX() const { return (xEnd - xStart) / resolution; }
    int cellsY() const { return (yEnd - yStart) / resolution; }
    int cellsZ() const { return (zEnd - zStart) / resolution; }
};

// Reads a mask. A resolution below 1, an end before its start, or fewer cell
// bytes than the header promises refuse the file; `why` says which.
[[nodiscard]] bool readMskFile(const QString& path, MskFileRecord& out, QString& why);
[[nodiscard]] bool writeMskFile(const QString& path, const MskFileRecord& mask, QString& why);

// Number of non-zero cells.
std::int64_t countMaskCells(const MskFileRecord& mask);

// Nearest cell of an offset from the box start: offset / resolution
// rounded half up (-0.5 goes to 0, -0.6 to -1).
int nearestMaskCell(float offset, int resolution);

// Sets to `value` every voxel of the volume (x fastest) inside the mask's box
// whose nearest cell is inside the mask; voxels outside the volume are skipped.
void markMaskVoxels(const MskFileRecord& mask, int dimX, int dimY, int dimZ, unsigned char* volume,
                    unsigned char value);
