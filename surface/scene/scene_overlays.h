#pragma once
// The GL-free geometry and texts of what a 3D view draws over its meshes:
// the axes with their ticks and the corner indicator, the Talairach grid of
// the landmarks, the legend of a shown surface map (texts, p values, colour
// steps), the frame and quad of a text label, and the texels of an anatomical
// slice plane. The view hands these values to OpenGL and QPainter.
//
//   std::vector<GridLineRecord> grid = makeTalairachGridLines(doc.landmarks());
//   fillSliceTexels(input, image.data());

#include "maps/map_type.h"
#include "spatial/transformation_state.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// ---- Axes ----

struct ColoredSegment
{
    std::array<float, 3> from{}, to{};
    std::array<float, 3> color{};
};
// One axis (0 x, 1 y, 2 z) from `from` through the origin to from + 10 * ticks,
// with a tick every 10 units; bright on the first half, dark on the second
// (z swapped while the scene is mirrored).
std::vector<ColoredSegment> axisLineSegments(float from, int axis, int ticks, bool mirrorZ);
// The tick count for an axes length (trunc(length) / 5 + 1).
int axesTickCount(float axesLength);
// The corner indicator: three axes, their arrowheads and letters.
std::vector<ColoredSegment> axesIndicatorSegments();

// ---- Talairach grid ----

struct GridLineRecord
{
    int shown = 1;
    int progress = -1;
    int pointCount = 2;
    std::array<float, 2> pointX{}, pointY{}, pointZ{};
    float radius = 0.2f;
    int red = 200, green = 200, blue = 220;
    QString name = QStringLiteral("XX");
};
// System coordinates of a landmark: X = 128 - z, Y = 128 - x, Z = 128 - y.
std::array<float, 3> systemCoordinates(const TalairachPoint& p);
// The 33 lines of the landmarks' box and its AC and PC planes.
std::vector<GridLineRecord> makeTalairachGridLines(const TalairachLandmarks& marks);

// ---- Map legend ----

struct LegendMap
{
    int type = kMapTypeT;
    float threshMin = 4, threshMax = 8;
    int df1 = 0, df2 = 0;
    int bonferroni = 0;
    int minLag = 0, maxLag = 0, ccShowValues = 0;
    bool ownColors = true;
    std::array<std::array<int, 3>, 4> colors{};  // positive min, max, negative min, max
    bool fdrInUse = false;
    float fdrQ = 0.05f;
};
struct SceneLegendText
{
    int x = 0, y = 0;  // window pixels from the top left, baseline as renderText takes it
    QString text;
};
struct LegendStep
{
    float y0 = 0, height = 0;          // in the 384 x 384 square, y up
    std::array<float, 3> color{};      // 0..1
    int tableEntry = 0;                // entry of the colour table when not own colours
};
struct MapLegend
{
    std::vector<SceneLegendText> texts;
    std::vector<LegendStep> steps;
};
// The legend of the one shown map; none (nullopt) when the map count or the
// window forbids it. `textWidth` measures a text in the legend font, `lineHeight`
// is its height; `table` holds the 20 entries of the view's colour table.
std::optional<MapLegend> planMapLegend(const LegendMap& map, int shownMaps, bool showPositive, bool showNegative,
                                       int viewportWidth, int viewportHeight, int lineHeight,
                                       const std::function<int(const QString&)>& textWidth,
                                       const std::array<std::array<unsigned char, 3>, 20>& table);
// The header and p lines alone (for tests and the legend): "t(100)", "p < 0.000012", ...
QStringList legendStatLines(const LegendMap& map);

// ---- Text labels ----

// Box of a label text: text size plus the margins on each side.
std::array<float, 2> labelFrameSize(float textWidth, float lineHeight, float marginWidth, float marginHeight);
// A patch colour darkened for the label box (times 0.3, halves up).
std::array<int, 3> labelBoxColor(const std::array<int, 3>& patchColor);
// The label quad at (x, y, z), half the texture size in scene units:
// texture corners (0,0), (0,H), (W,H), (W,0) and their scene points.
struct LabelQuad
{
    std::array<std::array<float, 2>, 4> tex{};
    std::array<std::array<float, 3>, 4> points{};
};
LabelQuad labelQuadAt(float x, float y, float z, float texWidth, float texHeight, bool mirrored);
// The end of a label's line: p - 50 n (z of both negated when mirrored), and whether it is drawn mirrored.
std::array<float, 3> labelAnchor(const std::array<float, 3>& p, const std::array<float, 3>& n, bool mirrorZ);

// ---- Slice textures ----

// The slice index of a view plane (position clamped to 0..D-1 and stored back).
int viewSliceIndex(int& position, int dim);
// The slice index of a mesh plane: the position (scene units) clamped to the
// volume's box in scene units and stored back, then kept inside 0..D-1.
int meshSliceIndex(int& position, int dim, int offset, float voxelSize);

struct SliceTexelInput
{
    const std::uint8_t* volume = nullptr;  // x fastest, then y, then z
    std::array<int, 3> dims{};
    std::array<int, 3> offset{};
    int cube = 256;        // N: texels per side
    int plane = 1;         // 1 sagittal (z const), 2 coronal (x const), 3 transversal (y const)
    int slice = 0;
    std::uint8_t anatomyAlpha = 255;
    float mapOpacity = 1.0f;
    const std::array<std::array<std::uint8_t, 3>, 256>* anatomyColors = nullptr;
    // The map colour of a voxel over its anatomy colour, or none.
    std::function<std::optional<std::array<int, 3>>(int x, int y, int z, const std::array<std::uint8_t, 3>& anatomy)>
        mapColor;
};
// Fills N x N RGBA texels (image row j, texel i) for one plane.
void fillSliceTexels(const SliceTexelInput& in, std::uint8_t* image);
