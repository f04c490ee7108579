#pragma once
// The V16 file: a 16-bit anatomical volume beside its VMR. Three little-endian
// int16 dimensions, then the unsigned 16-bit voxels, x fastest.
//
//   std::vector<std::uint16_t> v; int dx, dy, dz; QString why;
//   if (!readV16File(path, v, dx, dy, dz, why)) showWarningMessageBox(why);

#include <QString>

#include <cstdint>
#include <vector>

// On failure `why` names the file; the outputs are left untouched. With
// `counts`, it also gets how often each of the 65,536 values occurs, counted
// piece by piece as the voxels arrive (no second pass over the volume).
[[nodiscard]] bool readV16File(const QString& path, std::vector<std::uint16_t>& voxels, int& dimX, int& dimY,
                               int& dimZ, QString& why, std::vector<std::uint64_t>* counts = nullptr);
// The three dimensions alone; false (outputs untouched, `why` set) when the
// file cannot be opened, is too short or names a dimension below 1.
[[nodiscard]] bool readV16Dimensions(const QString& path, int& dimX, int& dimY, int& dimZ, QString& why);
// Writes through a safe save; a failed write keeps an older file.
[[nodiscard]] bool writeV16File(const QString& path, const std::uint16_t* voxels, int dimX, int dimY, int dimZ,
                                QString& why);
