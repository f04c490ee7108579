#pragma once
// What a 3D view draws besides the meshes and the viewpoint: frame options
// (antialiasing, fog, depth test), the light switches that the viewpoint file
// does not hold, the mesh drawing options, the interaction flags the drawing
// reads and the view's own slice planes (shown while no mesh is loaded).
// Plain values with the defaults of a new view; the scene owns one.

#include <array>
#include <cstdint>

// GL enum values, so that the engine needs no GL header.
namespace glenum {
inline constexpr unsigned kLess = 0x0201;
inline constexpr unsigned kPoint = 0x1B00;
inline constexpr unsigned kLine = 0x1B01;
inline constexpr unsigned kFill = 0x1B02;
inline constexpr unsigned kFlat = 0x1D00;
inline constexpr unsigned kSmooth = 0x1D01;
inline constexpr unsigned kOne = 1;
inline constexpr unsigned kOneMinusSrcAlpha = 0x0303;
inline constexpr unsigned kLight0 = 0x4000;
inline constexpr unsigned kLight1 = 0x4001;
}  // namespace glenum

// The slice planes of a view without meshes (the mesh record has its own set).
struct ViewSlicePlanes
{
    bool slicingOn = false;
    bool sagSliceShown = false, corSliceShown = false, traSliceShown = false;
    int sagSlicePos = 128, corSlicePos = 128, traSlicePos = 128;
    int activeSlicePlane = 0;
    int sagCutSide = 1, corCutSide = 1, traCutSide = 1;
    std::uint32_t sagTexture = 0, corTexture = 0, traTexture = 0;
};

struct SceneRenderState
{
    // Frame.
    bool antialiasing = false;
    bool fogEnabled = false;
    float fogStart = 400, fogEnd = 600;
    unsigned depthFunction = glenum::kLess;
    bool rectangleTexturesAvailable = false;
    int viewportWidth = 0, viewportHeight = 0;
    double aspectRatio = 1.0;

    // Lights (positions, colours and switches are in the viewing parameters).
    bool moveLightsWithViewpoint = true;
    bool redGreenStereo = false;
    int lastMouseX = 0, lastMouseY = 0;
    // The viewpoint when the GL context was made: tx, ty, tz, rx, ry, rz.
    std::array<double, 6> startViewpoint{0, 0, -350, 187, -35, 0};

    // Scene and mesh drawing.
    unsigned transparencyDestFactor = glenum::kOneMinusSrcAlpha;
    bool transparencyEffect = false;
    float patchMarkOpacity = 0.6f;
    bool useDisplayLists = false;
    bool deletionModeOn = false;
    bool showDeletedInDeletionMode = true, showDeletedInPaintingMode = false, showDeletedInStandardMode = false;
    bool mirrorZ = false;         // recomputed at every drawing
    bool volumeConvention = true; // the linked document's convention byte
    bool sliceLighting = true, sliceBothSides = true;
    bool showMapBars = true, showTextLabels = true;
    float axesLength = 120;
    bool showUnfoldingVectors = false;
    ViewSlicePlanes slices;

    // Interaction modes read by the drawing.
    bool polygonSelectionMode = false, meshSelectionMode = false;
    bool cutMeshMode = false, fillColorMode = false;

    bool selecting() const { return polygonSelectionMode || meshSelectionMode; }
    bool isDeletionMode() const { return (cutMeshMode || fillColorMode) && deletionModeOn; }
    bool isDrawingMode() const { return (cutMeshMode || fillColorMode) && !deletionModeOn; }
    // Whether triangles touching a deleted vertex are shown in the current mode.
    bool showDeletedTriangles() const
    {
        if (isDeletionMode())
            return showDeletedInDeletionMode;
        if (isDrawingMode())
            return showDeletedInPaintingMode;
        return showDeletedInStandardMode;
    }
};
