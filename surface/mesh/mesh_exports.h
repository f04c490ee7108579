#pragma once
// Text exports of one mesh for other programs: DXF 3D faces (coordinates / 30),
// an ASCII STL solid about the mesh centre with outward facet normals, and a
// VRML 1.0 scene (coordinates about the centre / 5) with one colour, colours
// per vertex (convex / concave) or per face. Numbers are "%6.3f" in the C
// locale. Deleted vertices (negative codes) drop their triangles from DXF and
// VRML faces; STL keeps every triangle. `mirrorZ` reflects z at the centre.

#include "surface/mesh/color_codes.h"
#include "surface/mesh/surface_mesh.h"

#include <QByteArray>
#include <QString>

enum class VrmlColors { OneColor, PerVertex, PerFace };

QByteArray dxfText(const SurfaceMesh& mesh);
QByteArray stlText(const SurfaceMesh& mesh, bool mirrorZ);
QByteArray vrmlText(const SurfaceMesh& mesh, bool mirrorZ, VrmlColors colors, const PaintColorTables& paint);

// Writes the text, replacing the file only when complete; "Can not open .<ext> file !" on failure.
bool writeMeshExport(const QString& fileName, const QByteArray& text, const QString& extension, QString& why);
