#pragma once
// The details report of one patch of interest: its vertex count and area,
// then per vertex its coordinates and the value of every surface map (a lag
// map's value split into lag and r).
//
//   dlg->ROIDetailsTxEd->setPlainText(poiDetailsText(mesh, store, 0, "V1", surfaceMapsOf(mesh)));

#include <QString>

struct SurfaceMesh;
class MeshPatchesOfInterest;
class SurfaceMapSet;

// `maps` may be null (a mesh without surface maps). Vertices not below the
// mesh's vertex count are left out.
QString poiDetailsText(const SurfaceMesh& mesh, const MeshPatchesOfInterest& store, int index, const QString& name,
                       const SurfaceMapSet* maps);
