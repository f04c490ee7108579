#pragma once
// GL-free geometry of the fibres and tensor glyphs of a 3D view: fibres as
// line strips, fibres as tubes (a seven-sided contour swept along each
// polyline with mitred joints and end caps, computed in double), and one
// short direction-coloured segment per tensor voxel. The renderer hands the
// batches to OpenGL as they are.
//
//   FiberLineBatch lines = buildFiberLines(groups, origin, colorMode, mirrorZ);
//   std::vector<FiberTubeBatch> tubes = buildFiberTubes(groups, origin, colorMode, mirrorZ, animating);
//   TensorGlyphBatch glyphs = buildTensorGlyphs(tensors, gradientToAnatomy, glyphParams);

#include "emeg/fibres/fiber_types.h"
#include "foundation/unset_allocator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

class C3dMatrix;
class TensorVolume;
class WorkerPool;

// Every fibre of every group as one strip of the shared arrays.
struct FiberLineBatch
{
    struct Strip
    {
        int group = 0;
        int first = 0;   // in points
        int count = 0;
    };
    std::vector<float> vertices;       // x, y, z per point (drawing positions)
    std::vector<std::uint8_t> colors;  // r, g, b per point
    std::vector<Strip> strips;
};

// The tube primitives of one group in scene coordinates.
struct FiberTubeBatch
{
    enum class Kind { TriangleStrip, Polygon };
    struct Primitive
    {
        Kind kind = Kind::TriangleStrip;
        int first = 0;   // in vertices
        int count = 0;
    };
    UnsetVector<double> positions, normals;   // 3 per vertex
    UnsetVector<float> colors;                 // 3 per vertex, 0 to 1
    std::vector<Primitive> primitives;
    int vertexCount() const { return int(positions.size() / 3); }
};

// Two end points per segment; 6 floats and 6 bytes each.
struct TensorGlyphBatch
{
    std::vector<float> vertices;
    std::vector<std::uint8_t> colors;
    int count() const { return int(vertices.size() / 6); }
};

// Drawing position of a fibre point: relative to the origin, the third value
// reflected (oz - z) when the scene mirrors.
std::array<float, 3> fiberDrawingPosition(float x, float y, float z, const std::array<float, 3>& origin, bool mirrorZ);

// Colour mode 1: the group's colour on every point; else the point colours.
FiberLineBatch buildFiberLines(const std::vector<FiberGroup>& groups, const std::array<float, 3>& origin,
                               int colorMode, bool mirrorZ);

// One batch per group (hidden ones too). A group's `animate` counter drops to
// -1 past its longest fibre and grows by one while the view animates; the
// fibres show that many first points. Fibres of fewer than 3 (shown) points
// make no tube.
// make no tube. The fibres of a group may be swept on the pool; the batch is
// the same for any thread count.
std::vector<FiberTubeBatch> buildFiberTubes(std::vector<FiberGroup>& groups, const std::array<float, 3>& origin,
                                            int colorMode, bool mirrorZ, bool animating, WorkerPool* pool = nullptr);


// Normal of the plane that bisects the joint p1 -> p2 -> p3; 0 when both
// segments have zero length, else 1.
int bisecting_plane(double n[3], const float p1[3], const float p2[3], const float p3[3]);
// Rotation (OpenGL column order) whose local -z runs along `direction`, local y toward `up`.
void uview_direction(double m[16], const double direction[3], const double up[3]);
// The same for p2 - p1, with the local origin at p1.
void uviewpoint(double m[16], const float p1[3], const float p2[3], const double up[3]);
// The vector divided by its length when that exceeds 1e-5 (the GL normal of the fibre renderers).
std::array<float, 3> normal3f(float x, float y, float z);

struct TensorGlyphParams
{
    float faThreshold = 0.6f;   // drawn when FA is greater
    bool nearSlicesOnly = false;
    float sliceDistance = 3.0f;
    // Shown flags and positions: sagittal against the third coordinate,
    // coronal against the first, transversal against the second.
    bool sagShown = false, corShown = false, traShown = false;
    int sagPos = 128, corPos = 128, traPos = 128;
    std::array<float, 3> origin{128, 128, 128};
    bool mirrorZ = false;
};

// One segment per voxel with a tensor whose FA exceeds the threshold, one
// tensor voxel long through the voxel, coloured by the direction in the
// diffusion data's axes (the transpose of gradientToAnatomy), strongest channel 255.
// The middle of the glyph positions of a tensor volume (the voxel grid as
// buildTensorGlyphs places it).
std::array<float, 3> tensorVolumeCentre(const TensorVolume& tensors);
TensorGlyphBatch buildTensorGlyphs(const TensorVolume& tensors, const C3dMatrix& gradientToAnatomy,
                                   const TensorGlyphParams& params);
