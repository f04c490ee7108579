#pragma once
// Moving the vertices of a mesh: translation, rotation in an axis order and
// scaling about the mesh centre, forward or exactly backward; projection onto
// a coordinate plane; the piecewise-linear AC-PC <-> Talairach conversion; the
// left-right flip; and merging meshes end to end.

#include "foundation/3dmath/c3d_matrix.h"
#include "spatial/transformation_state.h"
#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <array>
#include <vector>

struct MeshTransformValues
{
    std::array<float, 3> translation{0, 0, 0};
    std::array<float, 3> rotation{0, 0, 0};  // degrees
    std::array<float, 3> scale{1, 1, 1};
    std::array<float, 3> newOrigin{128, 128, 128};
    bool backward = false;
    // Set every x, y or z coordinate to `axisValue` (the dialog's "Project mesh on").
    bool projectX = false, projectY = false, projectZ = false;
    float axisValue = 128;
};

// The rotation for an order "XYZ", "XZY", "YXZ", "YZX", "ZXY" (any other: "ZYX"):
// a point turns about the first axis first. Backward gives the inverse.
C3dMatrix meshRotationMatrix(const QString& order, float rx, float ry, float rz, bool backward);

// Forward: translate, rotate about the centre, scale about the centre.
// Backward: the exact inverse (unscale, rotate back, translate back). The
// centre becomes (128, 128, 128) and the normals are recomputed. A scale of 0
// is refused (false, `why`).
bool applySpatialTransformationToMesh(SurfaceMesh& mesh, const std::array<float, 3>& t,
                                      const std::array<float, 3>& r, const std::array<float, 3>& s, bool backward,
                                      const QString& order, QString& why);

// The dialog's OK (with the plane projection) or Apply (without): the new
// origin moves the centre, then the transformation turns about it.
bool applyMeshTransformValues(SurfaceMesh& mesh, const MeshTransformValues& values, const QString& order,
                              bool withProjection, QString& why);

// Mirrors the mesh at its centre in z, keeps the winding outward, reverses the
// rings and rebuilds strips the mesh had.
void flipMeshLeftRight(SurfaceMesh& mesh);

// Piecewise-linear maps of every vertex between AC-PC and Talairach space
// (normals unchanged); landmarks out of order are refused.
bool acpcToTalairachMesh(SurfaceMesh& mesh, const TalairachLandmarks& marks, QString& why);
bool talairachToAcpcMesh(SurfaceMesh& mesh, const TalairachLandmarks& marks, QString& why);

// The meshes laid end to end in the given order into a fresh record (indices
// shifted, strips kept only when all have them, type, centre and colours of
// the first). False with the reason when fewer than two are given.
bool mergeMeshRecords(const std::vector<const SurfaceMesh*>& selection, SurfaceMesh& merged, QString& why);
