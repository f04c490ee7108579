/*
 * Derives the slice frame of a scan from its position values and turns volumes by 90-degree steps.
 * sliceFrameOf feeds the convention test, the plane test and the orientation matrix. The volume,
 * its dimensions and its voxel sizes are then turned through the same matrix, and all three use
 * axisMapsOf to read it as a choice of source axis and direction per target axis, so their results
 * agree. The matrix has to be a signed permutation by then; nothing here rounds it.
 */
#include "document/orientation_check.h"

#include <cmath>
#include <cstdint>
#include <new>

namespace {

C3dVector normalised(C3dVector v)
{
    v.Normalize();   // a null vector stays null
    return v;
}

// Scanner (a, b, c) -> internal (b, -c, a).
C3dVector toInternal(const C3dVector& v)
{
    // The head-foot component c changes sign because the internal y axis runs from superior to
    // inferior.
    return C3dVector(v.y, -v.z, v.x);
}

// For each target axis: the source axis it reads and whether it runs backwards.
struct AxisMap {
    int sourceAxis = 0;
    bool reversed = false;
};

bool axisMapsOf(const C3dMatrix& m, std::array<AxisMap, 3>& maps)
{
    if (!isSignedPermutation(m))
        return false;
    // Column a says where target axis a points in the source; isSignedPermutation has ensured
    // exactly one non-zero entry there. A -1 in row 2 of column 0 means target x reads source z
    // backwards.
    for (int a = 0; a < 3; ++a) {
        for (int r = 0; r < 3; ++r) {
            if (m(r, a) != 0.0f) {
                maps[size_t(a)] = AxisMap{r, m(r, a) < 0.0f};
                break;
            }
        }
    }
    return true;
}

template <class T, class A>
bool reorientTyped(const std::vector<T, A>& source, const VolumeDims& dims, const C3dMatrix& m, std::vector<T>& out,
                   QString& why)
{
    std::array<AxisMap, 3> maps;
    if (!axisMapsOf(m, maps)) {
        why = QStringLiteral("the orientation matrix is not a reorientation by 90-degree steps");
        return false;
    }
    for (int d : dims) {
        if (d < 1) {
            why = QStringLiteral("the volume has no voxels");
            return false;
        }
    }
    const std::int64_t count = std::int64_t(dims[0]) * dims[1] * dims[2];
    // A source with more voxels than the dimensions need is accepted; the surplus is not read.
    if (std::int64_t(source.size()) < count) {
        why = QStringLiteral("the volume holds fewer voxels than its dimensions");
        return false;
    }
    const std::array<std::int64_t, 3> stride{1, dims[0], std::int64_t(dims[0]) * dims[1]};
    // Source index = base + sum over target axes of step * target coordinate.
    std::int64_t base = 0;
    // Turns the matrix into plain index steps. For dimensions 4, 3, 2 the strides are 1, 4, 12; a
    // reversed source x axis gives step -1 and adds 3 to base, so reading starts at the far end of
    // the row.
    std::array<std::int64_t, 3> step{};
    VolumeDims target{};
    for (size_t a = 0; a < 3; ++a) {
        const auto r = size_t(maps[a].sourceAxis);
        target[a] = dims[r];
        step[a] = maps[a].reversed ? -stride[r] : stride[r];
        if (maps[a].reversed)
            base += stride[r] * (dims[r] - 1);
    }
    // Filled apart from out, which keeps its content on failure; this also lets out be the source
    // itself.
    std::vector<T> result;
    try {
        result.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("not enough memory for the reoriented volume");
        return false;
    }
    size_t o = 0;
    // Target voxels are written in memory order, x fastest, while s jumps through the source.
    for (int k = 0; k < target[2]; ++k) {
        const std::int64_t zBase = base + step[2] * k;
        for (int j = 0; j < target[1]; ++j) {
            std::int64_t s = zBase + step[1] * j;
            for (int i = 0; i < target[0]; ++i, s += step[0])
                result[o++] = source[size_t(s)];
        }
    }
    out.swap(result);
    return true;
}

}  // namespace

SliceFrame sliceFrameOf(const PositionBlock& p, int headerSource)
{
    SliceFrame f;
    f.col = normalised(C3dVector(p.ColDirX, p.ColDirY, p.ColDirZ));
    f.row = normalised(C3dVector(p.RowDirX, p.RowDirY, p.RowDirZ));
    // The direction runs from the first to the last slice centre. If both coincide it is a null
    // vector, which isRadiologicalFrame counts as radiological.
    f.slice = normalised(C3dVector(p.SliceNCenterX - p.Slice1CenterX, p.SliceNCenterY - p.Slice1CenterY,
                                   p.SliceNCenterZ - p.Slice1CenterZ));
    // Must come before toInternal, which moves the components: (a, b, c) becomes (a, -b, -c) here
    // and (-b, c, a) after the mapping.
    if (headerSource == 2) {
        for (C3dVector* v : {&f.col, &f.row, &f.slice}) {
            v->y = -v->y;
            v->z = -v->z;
        }
    }
    f.col = toInternal(f.col);
    f.row = toInternal(f.row);
    f.slice = toInternal(f.slice);
    f.normal = normalised(f.row * f.col);
    return f;
}

bool isRadiologicalFrame(const SliceFrame& frame)
{
    const float d = frame.normal.Dot(frame.slice);
    // Written as a negation so that a product that is not a number gives true.
    return !(d < 0.0f);
}

SlicePlane slicePlaneOf(const C3dVector& n)
{
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // Both comparisons are strict, so (0.7, 0.7, 0) falls through all three tests, as does a
    // vector with a NaN component.
    if (ax > ay && ax > az)
        return SlicePlane::Coronal;
    if (ay > ax && ay > az)
        return SlicePlane::Transversal;
    if (az > ax && az > ay)
        return SlicePlane::Sagittal;
    return SlicePlane::Undetermined;   // a tie, or a component that is not a number
}

QString slicePlaneName(SlicePlane plane)
{
    switch (plane) {
    case SlicePlane::Coronal: return QStringLiteral("coronal");
    case SlicePlane::Transversal: return QStringLiteral("transversal (axial)");
    // Sagittal comes here too, so callers need their own wording for it.
    default: return QString();
    }
}

C3dMatrix orientationMatrixOf(const SliceFrame& f)
{
    C3dMatrix m;
    // The fourth row and column keep their identity values, so the matrix holds no translation.
    m.makeIdentity();
    const C3dVector rows[3] = {f.row, f.col, f.slice};
    for (int r = 0; r < 3; ++r) {
        m(r, 0) = rows[r].x;
        m(r, 1) = rows[r].y;
        m(r, 2) = rows[r].z;
    }
    return m;
}

bool isSignedPermutation(const C3dMatrix& m)
{
    for (int r = 0; r < 3; ++r) {
        int inRow = 0;
        int inCol = 0;
        // One pass counts row r through v and column r through w. Testing the values of v is
        // enough, since over all rows it visits each of the nine entries.
        for (int c = 0; c < 3; ++c) {
            const float v = m(r, c);
            const float w = m(c, r);
            if (v != 0.0f && v != 1.0f && v != -1.0f)
                return false;
            inRow += v != 0.0f;
            inCol += w != 0.0f;
        }
        if (inRow != 1 || inCol != 1)
            return false;
    }
    return true;
}

VolumeDims reorientedDims(const C3dMatrix& m, const VolumeDims& source)
{
    std::array<AxisMap, 3> maps;
    // Any other matrix returns the sizes unchanged, without an error; reorientVolume is the call
    // that reports it.
    if (!axisMapsOf(m, maps))
        return source;
    return {source[size_t(maps[0].sourceAxis)], source[size_t(maps[1].sourceAxis)],
            source[size_t(maps[2].sourceAxis)]};
}

bool reorientVolume(const std::vector<unsigned char>& source, const VolumeDims& dims, const C3dMatrix& m,
                    std::vector<unsigned char>& out, QString& why)
{
    return reorientTyped(source, dims, m, out, why);
}

bool reorientVolume(const GrowingVolume<std::uint16_t>& source, const VolumeDims& dims, const C3dMatrix& m,
                    std::vector<std::uint16_t>& out, QString& why)
{
    return reorientTyped(source, dims, m, out, why);
}

std::array<float, 3> reorientedVoxelSizes(const C3dMatrix& m, const std::array<float, 3>& sizes)
{
    std::array<AxisMap, 3> maps;
    if (!axisMapsOf(m, maps))
        return sizes;
    return {sizes[size_t(maps[0].sourceAxis)], sizes[size_t(maps[1].sourceAxis)], sizes[size_t(maps[2].sourceAxis)]};
}
