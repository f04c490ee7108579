/*
 * Converts the view, render and paint state into plain records of texts, numbers and flags for
 * dialogs, and writes edited records back. The functions come mostly in pairs, and each pair has
 * to use the same axis order, sign flips and byte order, or opening and accepting a dialog would
 * change the scene. Text input passes through one parser that turns unreadable text into 0, so the
 * writers decide what a 0 means for their field. Nothing is kept here between calls; the caller
 * owns the state on both sides.
 */
#include "surface/scene/scene_option_values.h"

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/numeric_helpers.h"
#include "foundation/string_helpers.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/scene_render_state.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The view's field behind a control (const or not).
template <typename View>
auto& fieldOf(View& view, ViewpointAxis axis)
{
    // The axes are rotated by one place: the dialog's X, Y, Z are the view's z, x, y. Reading and
    // writing both come through here, so a change applies to both directions at once.
    switch (axis) {
    case ViewpointAxis::TranslationX: return view.translationZ;
    case ViewpointAxis::TranslationY: return view.translationX;
    case ViewpointAxis::TranslationZ: return view.translationY;
    case ViewpointAxis::RotationX: return view.rotationZ;
    case ViewpointAxis::RotationY: return view.rotationX;
    case ViewpointAxis::RotationZ: return view.rotationY;
    }
    return view.translationZ;
}

// The factor is its own inverse, so the reader and the writer can both multiply by it: a stored
// depth of -500 shows as 500, and 500 typed is stored as -500.
double signOfAxis(ViewpointAxis axis)
{
    return axis == ViewpointAxis::TranslationX ? -1.0 : 1.0;
}

}  // namespace

ViewpointRange viewpointRangeOf(ViewpointAxis axis)
{
    switch (axis) {
    case ViewpointAxis::TranslationX: return {0, 1300, 200};
    case ViewpointAxis::TranslationY:
    case ViewpointAxis::TranslationZ: return {-300, 300, 100};
    default: return {-360, 360, 72};
    }
}

int viewpointValueOf(const ViewingParams& view, ViewpointAxis axis)
{
    // NaN has to be replaced before the clamp, because std::clamp hands it through; infinities end
    // at one million, with their sign.
    const double f = signOfAxis(axis) * fieldOf(view, axis);
    // Far beyond every control's range: held so the conversion stays defined.
    return roundFloatToInt(float(std::isnan(f) ? 0.0 : std::clamp(f, -1.0e6, 1.0e6)));
}

bool setViewpointValue(ViewingParams& view, ViewpointAxis axis, int value)
{
    // The comparison is exact and is made with the stored value, not the shown one. A field of
    // 10.4 shows as 10, so writing 10 back changes it and returns true. On the depth axis 0
    // becomes -0.0, which still compares equal to 0.
    const double v = double(float(signOfAxis(axis) * value));
    double& field = fieldOf(view, axis);
    if (field == v)
        return false;
    field = v;
    return true;
}

void applyStandardView(ViewingParams& view, StandardView which)
{
    // Indexed by the StandardView value, so the rows must stay in the order of the enumerators:
    // Top, the third, takes {-90, 90}.
    static constexpr struct
    {
        double rotationX, rotationY;
    } angles[] = {{180, 0}, {180, 180}, {-90, 90}, {90, -90}, {-180, -90}, {-180, 90}};
    view.translationX = 0;
    view.translationY = 0;
    view.translationZ = -500;
    view.rotationZ = 0;
    view.rotationX = angles[int(which)].rotationX;
    view.rotationY = angles[int(which)].rotationY;
}

double numberOfText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

LightingValues lightingValuesOf(const ViewingParams& view, bool moveLightsWithViewpoint)
{
    LightingValues v;
    v.light1On = view.light1On;
    v.light2On = view.light2On;
    v.moveLightsWithViewpoint = moveLightsWithViewpoint;
    const std::array<float, 3>* positions[] = {&view.light1Position, &view.light2Position};
    const std::array<float, 3>* diffuse[] = {&view.light1Diffuse, &view.light2Diffuse};
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) {
            // Components 0 and 1 change sign and component 2 does not: a position of (-100, 50,
            // 200) is shown as 100, -50 and 200.
            const float p = (*positions[l])[size_t(c)];
            v.position[size_t(l)][size_t(c)] = strfromfloat(c < 2 ? -p : p, 3);
            v.diffuse[size_t(l)][size_t(c)] = strfromfloat((*diffuse[l])[size_t(c)], 3);
        }
    return v;
}

void applyLightingValues(const LightingValues& values, ViewingParams& view, bool& moveLightsWithViewpoint)
{
    view.light1On = values.light1On;
    view.light2On = values.light2On;
    moveLightsWithViewpoint = values.moveLightsWithViewpoint;
    std::array<float, 3>* positions[] = {&view.light1Position, &view.light2Position};
    std::array<float, 3>* diffuse[] = {&view.light1Diffuse, &view.light2Diffuse};
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < 3; ++c) {
            // Negating x and y again undoes the flip made for display. An unreadable text stores 0
            // rather than keeping the old component, and unedited texts bring back the value
            // rounded to three decimals.
            const double p = numberOfText(values.position[size_t(l)][size_t(c)]);
            (*positions[l])[size_t(c)] = float(c < 2 ? -p : p);
            (*diffuse[l])[size_t(c)] = float(numberOfText(values.diffuse[size_t(l)][size_t(c)]));
        }
}

ProjectionValues projectionValuesOf(const ViewingParams& view)
{
    // The texts carry no decimals, so applying an unedited record stores the rounded numbers: a
    // range of 120.4 comes back as 120.
    ProjectionValues v;
    v.perspective = view.perspectiveProjection;
    v.fieldOfView = strfromfloat(view.perspectiveFoV, 0);
    v.nearPlane = strfromfloat(view.frustumNear, 0);
    v.farPlane = strfromfloat(view.frustumFar, 0);
    v.orthoRange = strfromfloat(view.orthoRange, 0);
    return v;
}

bool applyProjectionValues(const ProjectionValues& values, ViewingParams& view, QString& why)
{
    // These two are stored before any check, so a false result does not mean that the view is
    // unchanged.
    view.perspectiveProjection = values.perspective;
    view.orthoRange = float(numberOfText(values.orthoRange));
    QStringList problems;
    // Unreadable text arrives as 0 and fails this test, which keeps the previous angle. The
    // message shows three decimals, so the held value appears more exactly than in the dialog's
    // field.
    const float fov = float(numberOfText(values.fieldOfView));
    if (fov > 0.0f && fov < 180.0f)
        view.perspectiveFoV = fov;
    else
        problems << QStringLiteral("The field of view must lie between 0 and 180 degrees; it stays %1.")
                        .arg(strfromfloat(view.perspectiveFoV, 3));
    // The minimums are applied before the planes are compared: 0 and 1 become 1 and 2 and are
    // accepted, while 5 with an unreadable far text becomes 5 and 2 and is refused.
    const double n = numberOfText(values.nearPlane);
    const double f = numberOfText(values.farPlane);
    const float nearPlane = n > 1 ? float(n) : 1.0f;
    const float farPlane = f > 2 ? float(f) : 2.0f;
    // Both planes are stored or neither is, so a new near plane is not combined with an old far
    // one. The test uses the narrowed floats, so planes that differ only beyond single precision
    // count as equal.
    if (farPlane > nearPlane) {
        view.frustumNear = nearPlane;
        view.frustumFar = farPlane;
    } else {
        problems << QStringLiteral("The far distance must be beyond the near one; they stay %1 and %2.")
                        .arg(strfromfloat(view.frustumNear, 3), strfromfloat(view.frustumFar, 3));
    }
    // Assigned on success too, which clears a message left in `why` by an earlier call. Both
    // problems can be reported together, one per line.
    why = problems.join(QLatin1Char('\n'));
    return problems.isEmpty();
}

AxesValues axesValuesOf(int axesMode, float axesLength, bool showGrid)
{
    AxesValues v;
    // Modes outside 1 to 3 show both boxes off, and axesModeOf then turns them into 0. The grid's
    // thickness and colour are not set here and keep the record's defaults.
    v.showTalAxes = axesMode == 1 || axesMode == 2;
    v.showOpenGLAxes = axesMode == 1 || axesMode == 3;
    v.length = QString::number(std::isfinite(axesLength) ? qint64(axesLength) : 0);
    v.showGrid = showGrid;
    return v;
}

int axesModeOf(bool showTalAxes, bool showOpenGLAxes)
{
    if (showTalAxes && showOpenGLAxes)
        return 1;
    if (showTalAxes)
        return 2;
    return showOpenGLAxes ? 3 : 0;
}

float axesLengthFrom(const QString& text)
{
    // Fractions inside the range survive, so 12.5 stays 12.5, although axesValuesOf later shows it
    // as 12.
    const double v = numberOfText(text);
    return v > 1000 ? 1000.0f : (v < 1 ? 1.0f : float(v));
}

std::array<QString, 16> matrixTexts(const C3dMatrix& matrix)
{
    std::array<QString, 16> texts;
    for (size_t i = 0; i < 16; ++i)
        texts[i] = strfromfloat(matrix.m[i], 4);
    return texts;
}

namespace {
BclColorPair pairOf(const Rgb& a, const Rgb& b)
{
    // The first colour fills bytes 0 to 2 and the second bytes 3 to 5; applyPaintingValues takes
    // them apart by the same positions.
    return {colorByteOf(a.r), colorByteOf(a.g), colorByteOf(a.b), colorByteOf(b.r), colorByteOf(b.g), colorByteOf(b.b)};
}
}  // namespace

PaintingValues paintingValuesOf(const SceneRenderState& render, const PickEditState& edit,
                                const PaintColorTables& paint, const SurfaceMesh& mesh)
{
    PaintingValues v;
    v.deletionMode = render.deletionModeOn;
    v.showDeletedInDeletionMode = render.showDeletedInDeletionMode;
    v.showDeletedInPaintingMode = render.showDeletedInPaintingMode;
    v.showDeletedInStandardMode = render.showDeletedInStandardMode;
    v.showUnfoldingVectors = render.showUnfoldingVectors;
    v.fillType = edit.fillType;
    v.paintColorIndex = edit.paintColorIndex;
    v.colors.meshColors = pairOf(Rgb{mesh.convexColor[0], mesh.convexColor[1], mesh.convexColor[2]},
                                 Rgb{mesh.concaveColor[0], mesh.concaveColor[1], mesh.concaveColor[2]});
    // The basic table sets the count and the concave table is read with the same index, so it must
    // have at least as many entries.
    v.colors.entries.resize(paint.basic.size());
    for (size_t i = 0; i < paint.basic.size(); ++i)
        v.colors.entries[i] = pairOf(paint.basic[i], paint.concave[i]);
    return v;
}

void applyPaintingValues(const PaintingValues& v, SceneRenderState& render, PickEditState& edit,
                         PaintColorTables& paint, SurfaceMesh& mesh)
{
    render.deletionModeOn = v.deletionMode;
    render.showDeletedInDeletionMode = v.showDeletedInDeletionMode;
    render.showDeletedInPaintingMode = v.showDeletedInPaintingMode;
    render.showDeletedInStandardMode = v.showDeletedInStandardMode;
    render.showUnfoldingVectors = v.showUnfoldingVectors;
    edit.fillType = v.fillType;
    // With 12 entries an index of 40 becomes 11. An empty table gives 0 - 1 = -1, which falls back
    // to the mesh's own colours.
    edit.paintColorIndex = v.paintColorIndex < 0 ? -1 : std::min(v.paintColorIndex, int(paint.basic.size()) - 1);
    const BclColorPair& m = v.colors.meshColors;
    for (int c = 0; c < 3; ++c) {
        mesh.convexColor[size_t(c)] = float(m[size_t(c)]) / 255.0f;
        mesh.concaveColor[size_t(c)] = float(m[size_t(c + 3)]) / 255.0f;
    }
    // A shorter list leaves the remaining table entries as they were, and surplus colours are
    // ignored.
    const size_t n = std::min(v.colors.entries.size(), paint.basic.size());
    for (size_t i = 0; i < n; ++i) {
        const BclColorPair& p = v.colors.entries[i];
        paint.setBasic(int(i), p[0], p[1], p[2]);
        paint.setConcave(int(i), p[3], p[4], p[5]);
    }
}
