#pragma once
// SRF mesh files: binary, little-endian, version 4.0 written. Fields after the
// counts and centre: x, y, z, normals (nV floats each), from version 1.0 the
// convex and concave colours (RGBA), colour codes, the neighbour rings (count
// then indices, per vertex), the triangles, from 3.0 the strip array (count,
// entries), from 4.0 the linked mesh's path ended by a zero byte.
//
//   SurfaceMesh fresh; SrfExtras extras; QString why;
//   if (!readSrfFile(path, fresh, extras, why)) showWarningMessageBox(why);

#include "surface/mesh/surface_mesh.h"

#include <QString>

struct SrfExtras
{
    float version = 0;
    QString linkedMeshName;  // empty when the file names none (or predates it)
};

// Reads a whole mesh into `mesh` (meant to be a fresh record: fields the file
// does not hold keep their values). Every count and index is checked against
// the file before anything is allocated; false with the reason in `why`.
// A negative surface type is a valid file that holds no mesh.
bool readSrfFile(const QString& fileName, SurfaceMesh& mesh, SrfExtras& extras, QString& why);

// Writes the mesh as version 4.0 (the version alone for a slot without a
// mesh); the old file is replaced only when everything was written.
bool writeSrfFile(const QString& fileName, const SurfaceMesh& mesh, QString& why);

// The coordinates, normals, colours and colour codes of a linked (folded)
// mesh. The mesh keeps no linked arrays when the file does not fit it.
// Returns the file name on success, an empty string otherwise; messages go
// to the user (the open failure only when not `quiet`).
QString readLinkedMeshVertices(const QString& fileName, SurfaceMesh& mesh, bool quiet);
