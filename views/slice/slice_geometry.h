#pragma once
// The one geometry of the slice view: where each plane of an anatomical
// volume lies in the unscaled picture, the zoom of the picture in the widget,
// the voxel under a widget pixel and the pixel of a voxel. The renderers, the
// cross and every overlay place voxels with these functions, and the mouse
// mapping reads them back, so a click always selects the voxel drawn there.
//
//   SliceLayout l{dimX, dimY, dimZ};
//   const float s = viewScale(pictureSize(l), widget->size());
//   VoxelHit hit = voxelUnderMouse(l, s, mouse, cross);   // hit.valid, hit.x ...
//   QPointF p = picturePointOfVoxel(l, hit.column, hit.row, cross);   // back again

#include <QPoint>
#include <QPointF>
#include <QSize>

#include <functional>

// The plane shown alone, enlarged twofold; None shows all.
enum class SinglePlane { None, Sagittal, Coronal, Transversal, Fourth };

// What a tile of the picture shows.
enum class TileContent { Nothing, Sagittal, Coronal, Transversal, Rendering };

// How voxel axes run across an N x N quadrant.
enum class PlaneKind {
    Sagittal,                // x across, y down, z fixed
    Coronal,                 // z across, y down, x fixed
    TransversalUpward,       // x across, z upward, y fixed (lower-left quadrant)
    TransversalTransposed,   // z across, x down, y fixed (lower-right quadrant, three-column row)
};

struct SliceLayout {
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    bool twoRowLayout = false;   // three planes a row, second volume below
    bool arrangement2 = false;   // transversal plane lower right, rendering lower left
    SinglePlane single = SinglePlane::None;
};

// A cross point or any position in voxels.
struct VoxelPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Largest dimension (side of every quadrant) and the centring offset of a
// dimension: integer half of what it lacks of N, 0 when not below N.
int largestDimension(const SliceLayout& l);
int centringOffset(int n, int dim);

// Nearest integer, halves upward (also below zero): screen positions.
int roundPixel(float v);

// Size of the unscaled picture that the widget shows: 2N x 2N, 3N x 2N in the
// two-row layout (a single plane fills the 2N x 2N picture enlarged twofold).
QSize pictureSize(const SliceLayout& l);
// Widget pixels per picture pixel: the smaller of both axes.
float viewScale(QSize picture, QSize widget);
// Picture pixel under a widget position, rounded to nearest (halves upward).
QPoint picturePixelOfWidgetPoint(QPointF widget, float scale);

// How the transversal plane runs in the layout (transposed with the
// arrangement flag or in the two-row layout).
PlaneKind transversalKind(const SliceLayout& l);
// Top-left corner, in buffer pixels, of the quadrant of the slice buffer that
// holds the transversal plane and of the one that holds the volume rendering.
QPoint transversalQuadrantOrigin(const SliceLayout& l);
QPoint renderingQuadrantOrigin(const SliceLayout& l);

// Position inside an N x N quadrant of voxel (x, y, z) for a plane; oZ is the
// centring of the shown volume's slice count `slices`. Float voxels give
// float positions (the cross point), integers the pixel.
QPointF quadrantPointOfVoxel(PlaneKind kind, int n, int oX, int oY, int oZ, int slices, VoxelPoint v);
// Voxel shown at quadrant pixel (u, v); the fixed coordinate comes from `fixed`.
void voxelOfQuadrantPixel(PlaneKind kind, int oX, int oY, int oZ, int slices, int u, int v, const VoxelPoint& fixed,
                          int& x, int& y, int& z);

// What the tile (column, row) of the picture shows, and the plane kind and
// second-row flag of a plane tile.
TileContent tileContent(const SliceLayout& l, int column, int row);
PlaneKind planeKindOfTile(const SliceLayout& l, int column, int row);

// Side of a tile in picture pixels: N, or 2N for a single plane.
int tileSide(const SliceLayout& l);

// Point of voxel v in the picture (unscaled) on tile (column, row); multiply
// by the view scale and round (roundPixel) for widget pixels.
QPointF picturePointOfVoxel(const SliceLayout& l, int column, int row, VoxelPoint v);

// The voxel under a widget position.
struct VoxelHit {
    int x = 0;
    int y = 0;
    int z = 0;
    int column = 0;
    int row = 0;
    bool valid = false;   // inside the volume, on a plane or rendering tile
};

// Voxel of a pixel of the volume rendering tile (u, v in 0..N-1); false where
// the rendering shows no voxel.
using RenderingLookup = std::function<bool(int u, int v, int& x, int& y, int& z)>;

// cross: the fixed coordinates of the upper row; second: of the lower row.
VoxelHit voxelUnderMouse(const SliceLayout& l, float scale, QPointF mouse, const VoxelPoint& cross,
                         const VoxelPoint& second = {}, const RenderingLookup& rendering = {});

// Slice-based projects: the pixel of a slice image and the mosaic tile.
struct SlicePixelHit {
    int x = 0;
    int y = 0;
    int column = 0;
    int row = 0;
    bool valid = false;
};
QSize mosaicPictureSize(int resolutionX, int resolutionY, int columns, int rows);
SlicePixelHit slicePixelUnderMouse(int resolutionX, int resolutionY, float scale, QPointF mouse);
