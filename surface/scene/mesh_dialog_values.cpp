/*
 * Copies slice-plane, placement and matrix data between scene objects and the plain records that
 * dialogs edit. Two templates hold the slice-plane copying once, so a mesh and the view's own
 * planes go through the same code as long as their field names match. Placement is rounded to
 * integers on the way out, so reading and then applying it can change the mesh.
 */
#include "surface/scene/mesh_dialog_values.h"

#include "foundation/string_helpers.h"

#include <cmath>

namespace {

template <typename Planes>
SlicePlaneValues planeValues(const Planes& p, bool lighting, bool bothSides)
{
    SlicePlaneValues v;
    v.sagShown = p.sagSliceShown;
    v.traShown = p.traSliceShown;
    v.corShown = p.corSliceShown;
    v.sagPos = p.sagSlicePos;
    v.traPos = p.traSlicePos;
    v.corPos = p.corSlicePos;
    // Any non-zero side reads as side A, and storePlanes writes back just 1 or 0.
    v.sagSideA = p.sagCutSide != 0;
    v.traSideA = p.traCutSide != 0;
    v.corSideA = p.corCutSide != 0;
    v.lighting = lighting;
    v.bothSides = bothSides;
    return v;
}

template <typename Planes>
void storePlanes(const SlicePlaneValues& v, Planes& p)
{
    p.sagSliceShown = v.sagShown;
    p.traSliceShown = v.traShown;
    p.corSliceShown = v.corShown;
    p.sagCutSide = v.sagSideA ? 1 : 0;
    p.corCutSide = v.corSideA ? 1 : 0;
    p.traCutSide = v.traSideA ? 1 : 0;
    p.sagSlicePos = v.sagPos;
    p.traSlicePos = v.traPos;
    p.corSlicePos = v.corPos;
    // Derived from the three flags, so hiding the last plane also turns slicing off.
    p.slicingOn = v.sagShown || v.traShown || v.corShown;
}

int roundHalfUp(float x)
{
    // std::round would send halves away from zero and give -3 for -2.5; here floor(-2.0) gives -2.
    // Adding in double keeps a float just below 0.5 from being rounded up to 1 by the addition
    // itself.
    return int(std::floor(double(x) + 0.5));
}

}  // namespace

SlicePlaneValues slicePlaneValuesOf(const SurfaceMesh& mesh, bool lighting, bool bothSides)
{
    return planeValues(mesh, lighting, bothSides);
}

SlicePlaneValues slicePlaneValuesOf(const ViewSlicePlanes& planes, bool lighting, bool bothSides)
{
    return planeValues(planes, lighting, bothSides);
}

void applySlicePlaneValues(const SlicePlaneValues& values, SurfaceMesh& mesh)
{
    storePlanes(values, mesh);
}

void applySlicePlaneValues(const SlicePlaneValues& values, ViewSlicePlanes& planes)
{
    storePlanes(values, planes);
}

MeshPlacementValues meshPlacementOf(const SurfaceMesh& mesh)
{
    MeshPlacementValues v;
    v.origin = {roundHalfUp(mesh.centerX), roundHalfUp(mesh.centerY), roundHalfUp(mesh.centerZ)};
    v.rotation = {roundHalfUp(mesh.meshRotationX), roundHalfUp(mesh.meshRotationY), roundHalfUp(mesh.meshRotationZ)};
    return v;
}

void applyMeshPlacement(const MeshPlacementValues& v, SurfaceMesh& mesh)
{
    // All six values are overwritten, edited or not: a centre of 12.4 was read as 12 and is stored
    // as 12.
    mesh.centerX = float(v.origin[0]);
    mesh.centerY = float(v.origin[1]);
    mesh.centerZ = float(v.origin[2]);
    mesh.meshRotationX = float(v.rotation[0]);
    mesh.meshRotationY = float(v.rotation[1]);
    mesh.meshRotationZ = float(v.rotation[2]);
}

MatrixDecompositionTexts matrixDecompositionTexts(const C3dMatrix& matrix)
{
    float s[3], r[3], t[3];
    // The outputs come in the order scale, rotation, translation, the reverse of the record's
    // fields.
    matrix.decomposeScaleRotationTranslation(s[0], s[1], s[2], r[0], r[1], r[2], t[0], t[1], t[2]);
    MatrixDecompositionTexts texts;
    for (size_t i = 0; i < 3; ++i) {
        texts.translation[i] = strfromfloat(t[i], 4);
        texts.rotation[i] = strfromfloat(r[i], 4);
        texts.scale[i] = strfromfloat(s[i], 4);
    }
    return texts;
}
