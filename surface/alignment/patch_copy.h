#pragma once
// Copying patches of interest from a giving mesh onto a receiving mesh whose
// vertices map onto the giver's through an SSM file. Each receiving vertex
// takes the patch of the vertex it maps to (of several, the highest index);
// every patch of the giver exists in the copy, in order, empty ones too.
//
//   copyPOIsFromTargetSphere(ops, "Atlas_LH.poi", "/d/S1_SPH.srf", "/d/S1_SPH_INV.ssm");

#include <QString>

#include <vector>

class AlignmentSceneOps;
class MeshPatchesOfInterest;

// Fills `out` (names, info files, colours, blocks; label vertices 0) from
// `giver` on a mesh of giverVertices through map (one entry per receiving
// vertex). `out` is replaced only on success; false after the message when
// memory runs out.
bool gatherCopiedPatches(const MeshPatchesOfInterest& giver, int giverVertices, const std::vector<int>& map,
                         MeshPatchesOfInterest& out);

// The output names: mesh variant "<mesh without ext>_<poi base>_Copied.poi",
// sphere variant "<source mesh folder>/<poi base>_Copied.poi".
QString copiedPoiNameForMesh(const QString& receivingMeshFile, const QString& poiFile);
QString copiedPoiNameForSphere(const QString& sourceMeshFile, const QString& poiFile);

// Scene mesh 0 gives, mesh 1 receives; the scene holds mesh 1 alone with the
// copied patches afterwards. Nothing without both files or two meshes;
// false after the message of a failed read or write (mesh 1 keeps its patches).
bool copyPOIsFromMesh1ToMesh2(AlignmentSceneOps& ops, const QString& poiFile, const QString& ssmFile);
// The target sphere's patches onto the source sphere; the scene holds the
// source sphere alone with the copy afterwards.
bool copyPOIsFromTargetSphere(AlignmentSceneOps& ops, const QString& poiFile, const QString& sourceMeshFile,
                              const QString& ssmFile);
