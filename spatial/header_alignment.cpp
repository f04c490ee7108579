/*
 * Two position records become frames in one set of axes, and the frames are combined into a matrix
 * from the functional side to the anatomical side. frameOf treats each record alone;
 * computeHeaderAlignment inverts one frame and multiplies it by the other. The last two functions
 * need no frame: one maps flip flags to a code, the other multiplies matrices stored in a header.
 */
#include "spatial/header_alignment.h"

#include <algorithm>

namespace {

// The axis change has determinant -1, so it mirrors: a cross product taken after it points
// opposite to the mapped cross product.
C3dVector internalAxes(const C3dVector& v)
{
    return C3dVector(v.y, -v.z, v.x);
}

HeaderFrame frameOf(const PositionBlock& p, int coordinateSystem)
{
    HeaderFrame f;
    const C3dVector first(p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ);
    const C3dVector last(p.SliceNCenterX, p.SliceNCenterY, p.SliceNCenterZ);
    C3dVector m = (first + last) * 0.5f;
    f.centreOriginal = m;
    C3dVector s = last - first;
    s.Normalize();
    C3dVector r(p.RowDirX, p.RowDirY, p.RowDirZ), c(p.ColDirX, p.ColDirY, p.ColDirZ);
    r.Normalize();
    c.Normalize();
    if (coordinateSystem == 2)
        for (C3dVector* v : {&m, &r, &c, &s}) {
            v->y = -v->y;
            v->z = -v->z;
        }
    f.centre = internalAxes(m);
    f.row = internalAxes(r);
    f.column = internalAxes(c);
    f.slices = internalAxes(s);
    // Must use the mapped axes. Row (1, 0, 0) and column (0, 1, 0) map to (0, 0, 1) and (1, 0, 0),
    // giving normal (0, 1, 0); slices rising along z map to (0, -1, 0), so flipped becomes true.
    f.normal = f.row * f.column;
    f.normal.Normalize();
    f.flipped = f.normal.Dot(f.slices) < 0.0f;
    return f;
}

}  // namespace

HeaderAlignment computeHeaderAlignment(const PositionBlock& anatomical, const PositionBlock& functional,
                                       int coordinateSystem)
{
    HeaderAlignment a;
    a.anatomical = frameOf(anatomical, coordinateSystem);
    a.functional = frameOf(functional, coordinateSystem);
    const HeaderFrame& A = a.anatomical;
    const HeaderFrame& F = a.functional;
    // Rows of R_A^T are the anatomical axes.
    C3dMatrix g(A.row.x, A.row.y, A.row.z, 0.0f, A.column.x, A.column.y, A.column.z, 0.0f, A.normal.x, A.normal.y,
                A.normal.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    g.Translate(-A.centre.x, -A.centre.y, -A.centre.z);
    const C3dMatrix rf(F.row.x, F.column.x, F.normal.x, 0.0f, F.row.y, F.column.y, F.normal.y, 0.0f, F.row.z,
                       F.column.z, F.normal.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    C3dMatrix h;
    // The translation stands left of the rotation, so a point is turned first and then moved to
    // the centre. Two equal records with perpendicular row and column therefore give an identity
    // M.
    h.Translate(F.centre.x, F.centre.y, F.centre.z);
    h = h * rf;
    a.inverseAnatomicalFrame = g;
    a.functionalFrame = h;
    a.functionalToAnatomical = g * h;
    return a;
}

int sliceDirectionCode(bool anatomicalFlipped, bool functionalFlipped)
{
    if (anatomicalFlipped)
        return functionalFlipped ? 23 : 13;
    return functionalFlipped ? 3 : 2;
}

C3dMatrix extraAnatomicalTransformation(const AnatomicalHeader& h)
{
    C3dMatrix extra;
    // The shortest list bounds the count, which keeps the index valid in each of them.
    const int n = std::min({h.NrOfPastSpatialTransformations, int(h.NameOfSpatialTransformation.size()),
                            int(h.TypeOfSpatialTransformation.size()), int(h.NrOfTransformationValues.size()),
                            int(h.TransformationValuesStart.size())});
    // Counting down while multiplying on the left yields m0 * m1 * m2 for three usable entries; an
    // unusable entry is skipped and the product goes on.
    for (int i = n - 1; i >= 0; --i) {
        const size_t k = size_t(i);
        const int type = h.TypeOfSpatialTransformation[k];
        if ((type != 2 && type != 3) || h.NameOfSpatialTransformation[i].startsWith(QLatin1String("IsoVoxel")))
            continue;
        const qint64 start = h.TransformationValuesStart[k];
        if (h.NrOfTransformationValues[k] < 16 || start < 0 || start + 16 > qint64(h.TransformationValues.size()))
            continue;   // not a 4 x 4 matrix
        C3dMatrix m;
        for (int e = 0; e < 16; ++e)
            m(e / 4, e % 4) = h.TransformationValues[size_t(start + e)];
        extra = m * extra;
    }
    return extra;
}
