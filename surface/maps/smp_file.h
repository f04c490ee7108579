#pragma once
// SMP surface map files: binary, little-endian; version 5 written, versions 1
// to 5 read. Header: version (int16), vertex count (int32), map count (int16),
// versions 1 and 2 a shared type and lag count (int16 each), the mesh file
// name (zero-ended). Then one record per map, its fields gated by version,
// ending in the map name and one float per vertex.
//
//   SmpReadResult r = readSmpFile(path, mesh.nrOfVertices, 0);
//   if (r.status == SmpReadStatus::Ok) take(std::move(r.maps));

#include "surface/maps/surface_map_block.h"

#include <QString>

#include <vector>

inline constexpr int kSmpWrittenVersion = 5;

enum class SmpReadStatus { Ok, CannotOpen, VersionTooNew, VertexCountMismatch, Damaged };

struct SmpReadResult {
    SmpReadStatus status = SmpReadStatus::CannotOpen;
    int version = 0;
    QString srfName;
    std::vector<SurfaceMap> maps;
    QString why;  // for Damaged: what is wrong
};

// Reads every map of the file for a mesh of `nrOfVertices`; the new maps take
// their default colours by set position from `firstIndex` on. Every count is
// checked against the file before anything is allocated.
SmpReadResult readSmpFile(const QString& fileName, int nrOfVertices, int firstIndex);

// Writes the maps as version 5 (values of `nrOfVertices` floats each); the
// old file is replaced only when everything was written. False with the
// reason in `why`.
bool writeSmpFile(const QString& fileName, const SurfaceMapSet& set, int nrOfVertices, QString& why);
