#pragma once
// The values the 3D view's option dialogs show and write back: each dialog
// is filled from a record made here and its edits go back through here, so
// that the dialogs never reach into the view.
//
//   ProjectionValues p = projectionValuesOf(view.scene().viewing);
//   ... dialog edits p ...
//   QString why;
//   if (!applyProjectionValues(p, view.scene().viewing, why)) showQtMessageBox(why);

#include "surface/mesh/bcl_file.h"
#include "surface/scene/vwp_file.h"

#include <QString>

#include <array>

class C3dMatrix;
struct PickEditState;
struct SceneRenderState;

// ---- Viewpoint ----

// The dialog's six controls. Its X translation is the view's depth axis with
// the sign reversed, and its rotation axes are the view's in another order.
enum class ViewpointAxis { TranslationX, TranslationY, TranslationZ, RotationX, RotationY, RotationZ };
inline constexpr std::array<ViewpointAxis, 6> kViewpointAxes{
    ViewpointAxis::TranslationX, ViewpointAxis::TranslationY, ViewpointAxis::TranslationZ,
    ViewpointAxis::RotationX,    ViewpointAxis::RotationY,    ViewpointAxis::RotationZ};

struct ViewpointRange
{
    int minimum, maximum, tickInterval;
};
ViewpointRange viewpointRangeOf(ViewpointAxis axis);

// The whole number a control shows for the view's field (single precision,
// halves away from zero), not yet held to the control's range.
int viewpointValueOf(const ViewingParams& view, ViewpointAxis axis);
// Writes a control's value into the view's field; false (nothing written)
// when the field already holds it.
bool setViewpointValue(ViewingParams& view, ViewpointAxis axis, int value);

// The six standard views: the scene 500 units away on the centre line.
enum class StandardView { Left, Right, Top, Bottom, Front, Back };
void applyStandardView(ViewingParams& view, StandardView which);

// ---- Lighting ----

// Texts of the twelve line edits: positions with x and y sign-inverted,
// 3 decimals; [light][component].
struct LightingValues
{
    bool light1On = true, light2On = true, moveLightsWithViewpoint = true;
    std::array<std::array<QString, 3>, 2> position, diffuse;
};
LightingValues lightingValuesOf(const ViewingParams& view, bool moveLightsWithViewpoint);
void applyLightingValues(const LightingValues& values, ViewingParams& view, bool& moveLightsWithViewpoint);

// ---- Projection ----

struct ProjectionValues
{
    bool perspective = true;
    QString fieldOfView, nearPlane, farPlane, orthoRange;
};
ProjectionValues projectionValuesOf(const ViewingParams& view);
// Stores the values; near below 1 becomes 1 and far below 2 becomes 2. A far
// plane not beyond the near one, or a field of view outside (0, 180), would
// draw nothing: those keep their previous values and the result is false with
// the reason in `why` (the other values are stored).
bool applyProjectionValues(const ProjectionValues& values, ViewingParams& view, QString& why);

// ---- Axes and Talairach grid ----

struct AxesValues
{
    bool showOpenGLAxes = true, showTalAxes = true, showGrid = false;
    QString length;
    QString gridThickness = QStringLiteral("0.2");
    int gridRed = 200, gridGreen = 200, gridBlue = 255;
};
AxesValues axesValuesOf(int axesMode, float axesLength, bool showGrid);
// 1 both, 2 TAL axes only, 3 OpenGL axes only, 0 none.
int axesModeOf(bool showTalAxes, bool showOpenGLAxes);
// The typed length held to 1..1000 (not a number gives 1).
float axesLengthFrom(const QString& text);

// ---- Numbers in text fields ----

// The number of a text field; a text that is not a number gives 0.
double numberOfText(const QString& text);

// ---- Transformation matrix ----

// The sixteen elements in storage order, row after row, with 4 decimals.
std::array<QString, 16> matrixTexts(const C3dMatrix& matrix);

// ---- Painting and deletion ----

// What the mesh drawing dialog edits: the fill mode, the deleted regions
// shown per mode, where a fill stops, the paint entry (-1: the mesh's own
// colours) and the colours as 0..255 (the mesh's convex and concave colours,
// then the paint table).
struct PaintingValues
{
    bool deletionMode = false;
    bool showDeletedInDeletionMode = true, showDeletedInPaintingMode = false, showDeletedInStandardMode = false;
    bool showUnfoldingVectors = false;
    int fillType = 2;
    int paintColorIndex = 0;
    BclColorSet colors;
};
PaintingValues paintingValuesOf(const SceneRenderState& render, const PickEditState& edit,
                                const PaintColorTables& paint, const SurfaceMesh& mesh);
// Stores the values; the paint index is held within the table (or -1), the
// colours' alpha is kept.
void applyPaintingValues(const PaintingValues& values, SceneRenderState& render, PickEditState& edit,
                         PaintColorTables& paint, SurfaceMesh& mesh);
