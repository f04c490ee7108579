#pragma once
// The V16 file: a 16-bit anatomical volume beside its VMR. Three little-endian
// int16 dimensions, then the unsigned 16-bit voxels, x fastest.
//
//   GrowingVolume<std::uint16_t> v; int dx, dy, dz; QString why;
//   if (!readV16File(path, v, dx, dy, dz, why)) showWarningMessageBox(why);

#include "foundation/large_buffers.h"

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <vector>

// The central box of a volume, ends exclusive, each bound truncated toward
// zero: the middle half along x and y, and along z when the volume has more
// than 15 slices (else every slice). Its statistics stand for the volume's.
struct V16CentralBox {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    [[nodiscard]] qint64 count() const
    {
        return x1 > x0 && y1 > y0 && z1 > z0 ? qint64(x1 - x0) * (y1 - y0) * (z1 - z0) : 0;
    }
    // The sorted index of its median: the (n / 2)-th smallest counting from 1.
    [[nodiscard]] std::uint64_t medianIndex() const
    {
        const qint64 n = count();
        return n / 2 > 0 ? std::uint64_t(n / 2 - 1) : 0;
    }
};
[[nodiscard]] V16CentralBox centralV16Box(int dimX, int dimY, int dimZ);

// On failure `why` names the file; the outputs are left untouched. With
// `centralCounts`, it also gets how often each of the 65,536 values occurs in
// the central box, counted as the voxels arrive (no second pass).
[[nodiscard]] bool readV16File(const QString& path, GrowingVolume<std::uint16_t>& voxels, int& dimX, int& dimY,
                               int& dimZ, QString& why, std::vector<std::uint64_t>* centralCounts = nullptr);
// The three dimensions alone; false (outputs untouched, `why` set) when the
// file cannot be opened, is too short or names a dimension below 1.
[[nodiscard]] bool readV16Dimensions(const QString& path, int& dimX, int& dimY, int& dimZ, QString& why);
// Writes through a safe save; a failed write keeps an older file.
[[nodiscard]] bool writeV16File(const QString& path, const std::uint16_t* voxels, int dimX, int dimY, int dimZ,
                                QString& why);
