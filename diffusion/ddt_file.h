#pragma once
// DDT tensor files and the TVL export: a little-endian header, then the
// records of a TensorVolume as they lie in memory (12 floats per voxel, the
// third axis fastest). DDT kind 1 ties the tensors to a DMR project (its three
// dimensions), kind 2 to VDW data (resolution, box, gradient rotation); a TVL
// file carries the full grid geometry per axis and is written only.
//
//   DDTFile f;
//   if (!readDDTFile(name, f, why)) { showWarningMessageBox(why); return false; }

#include "diffusion/tensor_volume.h"

#include <QString>

#include <array>
#include <vector>

class C3dMatrix;

constexpr int kDDTKindDMR = 1;
constexpr int kDDTKindVDW = 2;

struct DDTFile {
    int kind = kDDTKindDMR;
    int dim[3] = {0, 0, 0};       // kind 1: as stored; kind 2: from the box
    int resolution = 0;           // kind 2
    int box[6] = {};              // kind 2: XStart, XEnd, YStart, YEnd, ZStart, ZEnd
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};   // kind 2, row by row
    std::vector<DiagonalizedTensor> records;
};

// Writes a DDT file of the given kind; the rotation goes into kind 2 only.
// False with the reason when a value does not fit its int16 field or the file
// cannot be written (the old file then stays).
[[nodiscard]] bool writeDDTFile(const QString& fileName, const TensorVolume& volume, int kind,
                                const C3dMatrix& gradientToAnatomy, QString& why);
[[nodiscard]] bool writeTVLFile(const QString& fileName, const TensorVolume& volume, QString& why);

// The data kind a DDT file names; 0 when it cannot be read that far.
int ddtFileKind(const QString& fileName);

// Reads and checks a whole DDT file: its kind (1 or 2), dimensions, resolution
// and box, and that its length is exactly header plus records. `out` changes only on success.
[[nodiscard]] bool readDDTFile(const QString& fileName, DDTFile& out, QString& why);
