#pragma once
// Sphere-to-sphere mapping on a scene's meshes 0 and 1: the nearest-vertex
// mapping into the scene's mapping array, resampling mesh 0 onto mesh 1
// through it, and the SSM pair written for every aligned sphere.
//
//   if (mapSphereToSphereInScene(scene, true)) setSphereVerticesToHemiVertices(scene, true, 15.0f);
//   createAndSaveSSMFile(ops, "/d/S1_SPH_ALIGNED.srf");   // S1_SPH_ALIGNED.ssm, _INV.ssm

#include <QString>
#include <QStringList>

class AlignmentSceneOps;
class SurfaceScene;

// With fromMesh0 the source is mesh 0 and the target mesh 1, else the other
// way. False (the array as it was) unless the scene holds exactly two meshes.
bool mapSphereToSphereInScene(SurfaceScene& scene, bool fromMesh0);

// Moves every vertex of mesh 0 onto the mesh-1 vertex the scene's mapping
// names, after checking its direction, its length and every entry (nothing
// moves on failure); the long-edge rule cuts vertices at edges above maxEdge.
bool setSphereVerticesToHemiVertices(SurfaceScene& scene, bool longEdgeRule, float maxEdge);

// Reads an SSM file into the scene's mapping: mesh 0 to mesh 1, or reversed.
bool readSceneSphereMapping(SurfaceScene& scene, const QString& fileName, bool reversed);

// The two SSM files of a sphere: its name without extension + ".ssm" and + "_INV.ssm".
QString ssmFileNameOf(const QString& sphereFile);
QString inverseSsmFileNameOf(const QString& sphereFile);

// Loads the aligned sphere, puts the standard sphere (radius 100) in front of
// it and writes both mappings, every entry filled. False after the message
// when the sphere can not be loaded, the spheres do not overlap or a file
// can not be written.
bool createAndSaveSSMFile(AlignmentSceneOps& ops, const QString& sphereFile);

// The group-aligned sphere of a group-alignment entry: upper-case base name,
// "_RECOSM_SPH_CURVATURE" or else "_SPH_CURVATURE" removed, "_SPH_GROUPALIGNED.srf"
// appended (or "_GROUPALIGNED.srf" for other names), in the entry's folder.
QString groupAlignedSphereName(const QString& entry);
// The pairwise-aligned sphere for a target PMP: "..._SPH_ALIGNED_TO_<id>.srf"
// with <id> the target file name's part before its first "_".
QString pairAlignedSphereName(const QString& entry, const QString& targetPmpFile);

// createAndSaveSSMFile for the group-aligned sphere of every entry, going on
// after a failure; false when any failed.
bool createAndSaveGroupSSMFiles(AlignmentSceneOps& ops, const QStringList& entries);
