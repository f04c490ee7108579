/*
 * Converts between voxels, picture pixels and widget positions for the slice views. Each plane
 * sits centred in a square tile whose side n is the largest volume dimension, and tiles combine to
 * a picture that is scaled to the widget. Drawing goes from voxel to tile point to picture point;
 * a mouse position goes the other way, from widget to picture pixel to tile to voxel.
 * quadrantPointOfVoxel and voxelOfQuadrantPixel are inverses in the two axes a plane shows, so a
 * change to one needs the same change in the other.
 */
#include "views/slice/slice_geometry.h"

#include <algorithm>
#include <cmath>

int largestDimension(const SliceLayout& l)
{
    // The 0 in the list keeps the result from going negative, and callers take 0 to mean that
    // there is nothing to show.
    return std::max({l.dimX, l.dimY, l.dimZ, 0});
}

int centringOffset(int n, int dim)
{
    // For n = 256 and dim = 181 the offset is 37; the odd pixel left over goes to the far side.
    return dim < n ? (n - dim) / 2 : 0;
}

int roundPixel(float v)
{
    // Floor keeps positions before the origin negative: -0.6 gives -1, where a cast after adding
    // the half would give 0 and report a hit on the first pixel.
    return static_cast<int>(std::floor(v + 0.5f));
}

// For n = 256 the two-row layout takes 768 x 512 pixels and the others 512 x 512. A single plane
// also gets 2n x 2n because it is drawn at twice the size.
QSize pictureSize(const SliceLayout& l)
{
    const int n = largestDimension(l);
    if (l.twoRowLayout && l.single == SinglePlane::None)
        return QSize(3 * n, 2 * n);
    return QSize(2 * n, 2 * n);
}

float viewScale(QSize picture, QSize widget)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return 1.0f;
    const float sx = float(widget.width()) / float(picture.width());
    const float sy = float(widget.height()) / float(picture.height());
    // The smaller ratio lets the whole picture fit without distortion: 768 x 512 in a 1536 x 768
    // widget gives 2.0 and 1.5, so 1.5 is used.
    return std::min(sx, sy);
}

QPoint picturePixelOfWidgetPoint(QPointF widget, float scale)
{
    // A negative pixel counts as a miss in both mouse functions below, so an unusable scale ends
    // as no hit.
    if (scale <= 0.0f)
        return QPoint(-1, -1);
    return QPoint(roundPixel(float(widget.x()) / scale), roundPixel(float(widget.y()) / scale));
}

PlaneKind transversalKind(const SliceLayout& l)
{
    if (l.twoRowLayout && l.single == SinglePlane::None)
        return PlaneKind::TransversalTransposed;
    return l.arrangement2 ? PlaneKind::TransversalTransposed : PlaneKind::TransversalUpward;
}

// The transversal plane and the rendering share the lower row, and arrangement2 swaps their sides.
// These two origins have to stay consistent with tileContent.
QPoint transversalQuadrantOrigin(const SliceLayout& l)
{
    const int n = largestDimension(l);
    return l.arrangement2 ? QPoint(n, n) : QPoint(0, n);
}

QPoint renderingQuadrantOrigin(const SliceLayout& l)
{
    const int n = largestDimension(l);
    return l.arrangement2 ? QPoint(0, n) : QPoint(n, n);
}

QPointF quadrantPointOfVoxel(PlaneKind kind, int n, int oX, int oY, int oZ, int slices, VoxelPoint v)
{
    Q_UNUSED(n);
    switch (kind) {
    case PlaneKind::Sagittal:
        return QPointF(oX + v.x, oY + v.y);
    case PlaneKind::Coronal:
        return QPointF(oZ + v.z, oY + v.y);
    // With 100 slices and offset 0, z = 10 lands on row 89; voxelOfQuadrantPixel turns row 89 back
    // into 99 - 89 = 10.
    case PlaneKind::TransversalUpward:
        // Slice 0 at the bottom row of the plane, slice `slices` - 1 at its top.
        return QPointF(oX + v.x, oZ + (slices - 1) - v.z);
    case PlaneKind::TransversalTransposed:
        return QPointF(oZ + v.z, oX + v.x);
    }
    return QPointF();
}

// A pixel gives two coordinates; the third, across the plane, comes from fixed with its fraction
// cut off. Pixels in the border around a centred plane give coordinates outside the volume, which
// the caller has to check.
void voxelOfQuadrantPixel(PlaneKind kind, int oX, int oY, int oZ, int slices, int u, int v, const VoxelPoint& fixed,
                          int& x, int& y, int& z)
{
    switch (kind) {
    case PlaneKind::Sagittal:
        x = u - oX;
        y = v - oY;
        z = int(fixed.z);
        return;
    case PlaneKind::Coronal:
        x = int(fixed.x);
        y = v - oY;
        z = u - oZ;
        return;
    case PlaneKind::TransversalUpward:
        x = u - oX;
        y = int(fixed.y);
        z = (slices - 1) - (v - oZ);
        return;
    case PlaneKind::TransversalTransposed:
        x = v - oX;
        y = int(fixed.y);
        z = u - oZ;
        return;
    }
}

namespace {

// The tile a single plane stands for in the full layout.
QPoint singleTile(const SliceLayout& l)
{
    switch (l.single) {
    case SinglePlane::Sagittal:
        return QPoint(0, 0);
    case SinglePlane::Coronal:
        return QPoint(1, 0);
    case SinglePlane::Transversal:
        if (l.twoRowLayout)
            return l.arrangement2 ? QPoint(2, 0) : QPoint(0, 1);
        return l.arrangement2 ? QPoint(1, 1) : QPoint(0, 1);
    case SinglePlane::Fourth:
        return l.arrangement2 ? QPoint(0, 1) : QPoint(1, 1);
    case SinglePlane::None:
        break;
    }
    return QPoint(0, 0);
}

}  // namespace

TileContent tileContent(const SliceLayout& l, int column, int row)
{
    // A single plane fills the whole picture, so column and row play no part here.
    if (l.single != SinglePlane::None) {
        switch (l.single) {
        case SinglePlane::Sagittal:
            return TileContent::Sagittal;
        case SinglePlane::Coronal:
            return TileContent::Coronal;
        case SinglePlane::Transversal:
            return TileContent::Transversal;
        default:
            return TileContent::Rendering;
        }
    }
    if (row < 0 || column < 0 || row > 1)
        return TileContent::Nothing;
    if (l.twoRowLayout) {
        // Both rows show the same three planes; they differ in the cross position that
        // voxelUnderMouse uses for them.
        static constexpr TileContent kRow[3] = {TileContent::Sagittal, TileContent::Coronal, TileContent::Transversal};
        return column <= 2 ? kRow[column] : TileContent::Nothing;
    }
    if (column > 1)
        return TileContent::Nothing;
    if (row == 0)
        return column == 0 ? TileContent::Sagittal : TileContent::Coronal;
    const bool transversalLeft = !l.arrangement2;
    // Without arrangement2, column 0 is the transversal plane and column 1 the rendering; with it,
    // the comparison flips and the two change places.
    return (column == 0) == transversalLeft ? TileContent::Transversal : TileContent::Rendering;
}

// Rendering and empty tiles also come out as Sagittal, so check tileContent first where those can
// occur, as voxelUnderMouse does.
PlaneKind planeKindOfTile(const SliceLayout& l, int column, int row)
{
    switch (tileContent(l, column, row)) {
    case TileContent::Coronal:
        return PlaneKind::Coronal;
    case TileContent::Transversal:
        return transversalKind(l);
    default:
        return PlaneKind::Sagittal;
    }
}

int tileSide(const SliceLayout& l)
{
    const int n = largestDimension(l);
    return l.single == SinglePlane::None ? n : 2 * n;
}

QPointF picturePointOfVoxel(const SliceLayout& l, int column, int row, VoxelPoint v)
{
    const int n = largestDimension(l);
    const PlaneKind kind = planeKindOfTile(l, column, row);
    const QPointF q = quadrantPointOfVoxel(kind, n, centringOffset(n, l.dimX), centringOffset(n, l.dimY),
                                           centringOffset(n, l.dimZ), l.dimZ, v);
    // A single plane starts at the picture origin and needs only the doubling, which
    // voxelUnderMouse undoes by halving the pixel.
    if (l.single != SinglePlane::None)
        return q * 2.0;
    return QPointF(column * n + q.x(), row * n + q.y());
}

// Even when valid is false, column and row may be set, as the tile is known before the voxel is
// checked.
VoxelHit voxelUnderMouse(const SliceLayout& l, float scale, QPointF mouse, const VoxelPoint& cross,
                         const VoxelPoint& second, const RenderingLookup& rendering)
{
    VoxelHit hit;
    const int n = largestDimension(l);
    // Also protects the divisions by n below.
    if (n <= 0)
        return hit;
    const QPoint p = picturePixelOfWidgetPoint(mouse, scale);
    // Left of or above the picture lies no tile (no wrap to the last column).
    if (p.x() < 0 || p.y() < 0)
        return hit;
    int u = 0;
    int v = 0;
    if (l.single != SinglePlane::None) {
        // The full layout needs no such test, because tileContent answers Nothing for tiles past
        // the last column or row.
        if (p.x() >= 2 * n || p.y() >= 2 * n)
            return hit;
        u = p.x() / 2;
        v = p.y() / 2;
        const QPoint t = singleTile(l);
        hit.column = t.x();
        hit.row = t.y();
    } else {
        hit.column = p.x() / n;
        hit.row = p.y() / n;
        u = p.x() % n;
        v = p.y() % n;
    }
    const TileContent content = tileContent(l, l.single == SinglePlane::None ? hit.column : 0,
                                            l.single == SinglePlane::None ? hit.row : 0);
    if (content == TileContent::Nothing)
        return hit;
    if (content == TileContent::Rendering) {
        // The two-row layout has no rendering to look into, and without a lookup function no voxel
        // can be found.
        if (l.twoRowLayout || !rendering)
            return hit;
        int x = -1, y = -1, z = -1;
        if (!rendering(std::clamp(u, 0, n - 1), std::clamp(v, 0, n - 1), x, y, z))
            return hit;
        hit.x = x;
        hit.y = y;
        hit.z = z;
    } else {
        // The lower row of the two-row layout shows the planes through the second cross, so the
        // coordinate across the plane must come from there.
        const VoxelPoint& fixed = (l.twoRowLayout && hit.row == 1 && l.single == SinglePlane::None) ? second : cross;
        const PlaneKind kind = planeKindOfTile(l, l.single == SinglePlane::None ? hit.column : 0,
                                               l.single == SinglePlane::None ? hit.row : 0);
        voxelOfQuadrantPixel(kind, centringOffset(n, l.dimX), centringOffset(n, l.dimY), centringOffset(n, l.dimZ),
                             l.dimZ, u, v, fixed, hit.x, hit.y, hit.z);
    }
    // Catches the border of smaller dimensions: with dimX 181 and n 256, tile column 20 gives x =
    // 20 - 37 = -17.
    hit.valid = hit.x >= 0 && hit.x < l.dimX && hit.y >= 0 && hit.y < l.dimY && hit.z >= 0 && hit.z < l.dimZ;
    return hit;
}

QSize mosaicPictureSize(int resolutionX, int resolutionY, int columns, int rows)
{
    return QSize(resolutionX * columns, resolutionY * rows);
}

// The number of tiles is not known here, so a valid hit can still lie past the last column or row
// of the mosaic; the caller has to compare hit.column and hit.row with its own layout.
SlicePixelHit slicePixelUnderMouse(int resolutionX, int resolutionY, float scale, QPointF mouse)
{
    SlicePixelHit hit;
    if (resolutionX <= 0 || resolutionY <= 0)
        return hit;
    const QPoint p = picturePixelOfWidgetPoint(mouse, scale);
    // Truncating division: a position left of or above the picture gives a
    // negative pixel and no hit.
    hit.column = p.x() / resolutionX;
    hit.x = p.x() % resolutionX;
    hit.row = p.y() / resolutionY;
    hit.y = p.y() % resolutionY;
    // The signs of p are tested, not those of the tile: with a width of 64, pixel -5 still gives
    // column 0.
    hit.valid = p.x() >= 0 && p.y() >= 0 && hit.x < resolutionX && hit.y < resolutionY;
    return hit;
}
