#pragma once
// PMP files: a set of spherical maps (grids of 180 x 360 floats, see
// sphere_grid.h). Little-endian: int16 version (1; 0 read alike), int16 map
// count N, then the N grids in order, row by row. A file is read whole into
// a fresh record and checked (version, count, exact size) before any caller
// takes it.
//
//   PmpFileRecord pmp;
//   QString why;
//   if (readPmpFile(path, pmp, why)) maps.swap(pmp.maps);

#include "surface/alignment/sphere_grid.h"

#include <QString>

#include <vector>

inline constexpr int kPmpVersion = 1;
inline const QString kPmpVersionMessage =
    QStringLiteral("ERROR: This version of spherical surface statistical maps is not supported!\n"
                   "Please upgrade to the latest Cerebrix ZN release.");

struct PmpFileRecord
{
    std::vector<SphereGrid> maps;
};

enum class PmpReadResult { Read, NotOpened, Refused };

// NotOpened (no reason) when the file can not be opened; Refused with the
// message for another version, a negative count or a size that does not
// match the count. `out` is written only on success.
PmpReadResult readPmpFile(const QString& fileName, PmpFileRecord& out, QString& why);

// Writes version 1 through a temporary file; false with the reason (the old
// file kept) when it can not be written or a map is not a whole grid.
bool writePmpFile(const QString& fileName, const std::vector<SphereGrid>& maps, QString& why);
