/*
 * Turns the text and switches of a morphing form into run parameters and back, and maps scene
 * state to and from cut settings. Typed numbers pass through two lenient parsers that read a
 * leading number and fall back to 0, so storing a form cannot fail on bad text. Limits are applied
 * while storing, not while filling the form. The functions keep no state of their own: callers
 * pass in the structures to be read or changed.
 */
#include "surface/morphing/morphing_form_values.h"

#include "foundation/string_helpers.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/scene_render_state.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

// Reads only the number at the start, so "12.7 mm" gives 12, and empty text or "abc" gives 0.
int leadingInteger(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong v = m.captured(0).trimmed().toLongLong(&ok);
    if (!ok)  // beyond 64 bits: the largest value of its sign
        return m.captured(0).contains(QLatin1Char('-')) ? std::numeric_limits<int>::min()
                                                         : std::numeric_limits<int>::max();
    // Values that fit 64 bits but not an int saturate too: "3000000000" gives 2147483647.
    return int(std::clamp<qlonglong>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Needs a decimal point whatever the user's locale: "0.5x" gives 0.5, but "0,5" stops at the comma
// and gives 0. An incomplete exponent is left off, so "2e" gives 2.
double leadingDecimal(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(m.captured(0).trimmed(), &ok);
    return ok ? v : 0;
}

// Caps only the upper end: a typed 0.5 becomes 0.18 for surface type 1 and 0.35 for the others,
// while 0.1 stays as it is.
float limitedDistortionForce(double typed, int surfaceType)
{
    const double limit = surfaceType == 1 ? 0.18 : 0.35;
    return float(std::min(typed, limit));
}

MorphingFormValues morphingFormValuesOf(const MorphingParameters& p)
{
    MorphingFormValues v;
    v.iterations = strfromint(p.nrOfMorphingIterations);
    v.updatePeriod = strfromint(p.screenUpdatePeriod);
    v.stepCriterion = strfromfloat(p.maxVertexMoveCriterion, 1);
    v.useStepCriterion = p.useMaxVertexMove;
    v.curvatureColors = p.updateCurvatureColors;
    v.smoothingForce = strfromfloat(p.smoothingForce, 3);
    v.surfaceFindingForce = strfromfloat(p.surfaceFindingForce, 2);
    v.findIntensity = strfromfloat(p.findIntensity, 2);
    v.trilinear = p.findWithTrilinear;
    v.distortionForce = strfromfloat(p.distortionReductionForce, 3);
    v.averageLength = p.useAverageLength;
    v.referencedMesh = p.useReferencedMeshLengths;
    v.constantArea = p.keepSurfaceAreaConstant;
    v.unfoldingMode = p.unfoldingMode;
    v.inflationMode = p.inflationMode;
    v.smoothingMode = p.smoothingMode;
    v.distortionCorrection = p.distortionCorrection;
    v.borderControl = strfromfloat(p.borderControl, 2);
    return v;
}

void storeMorphingFormValues(const MorphingFormValues& v, int surfaceType, MorphingParameters& p)
{
    p.nrOfMorphingIterations = leadingInteger(v.iterations);
    // Empty or non-numeric text parses as 0 and so becomes a period of 1; the iteration count
    // above has no such floor.
    p.screenUpdatePeriod = std::max(1, leadingInteger(v.updatePeriod));
    p.maxVertexMoveCriterion = float(leadingDecimal(v.stepCriterion));
    p.useMaxVertexMove = v.useStepCriterion;
    p.updateCurvatureColors = v.curvatureColors;
    p.smoothingForce = float(leadingDecimal(v.smoothingForce));
    p.surfaceFindingForce = float(leadingDecimal(v.surfaceFindingForce));
    // The fraction is cut off, not rounded: "120.9" stores 120.
    p.findIntensity = int(leadingDecimal(v.findIntensity));
    p.findWithTrilinear = v.trilinear;
    // The form has a single distortion force, so start and end get the same limited value and this
    // force stays level over the run.
    p.distortionReductionForce = p.endDistortionReductionForce =
        limitedDistortionForce(leadingDecimal(v.distortionForce), surfaceType);
    p.useAverageLength = v.averageLength;
    p.useReferencedMeshLengths = v.referencedMesh;
    p.unfoldingMode = v.unfoldingMode;
    p.inflationMode = v.inflationMode;
    p.smoothingMode = v.smoothingMode;
    p.distortionCorrection = v.distortionCorrection;
    p.borderControl = float(leadingDecimal(v.borderControl));
    p.keepSurfaceAreaConstant = v.constantArea;
    // These two have no form field; they are only raised to at least 1 here.
    p.saveStepInterval = std::max(1, p.saveStepInterval);
    p.pausePeriod = std::max(1, p.pausePeriod);
}

// Keeps the two length modes exclusive: a failed load switches to the average length, even if
// reference lengths were in use before.
bool linkReferenceLengths(MorphingParameters& p, SurfaceMesh& mesh, const QString& fileName, bool quiet)
{
    const bool ok = loadAndComputeMeshDistances(fileName, mesh, quiet);
    p.useAverageLength = !ok;
    p.useReferencedMeshLengths = ok;
    return ok;
}

CutSettings cutSettingsOf(const SceneRenderState& render, const PickEditState& edit, const MorphingParameters& p)
{
    CutSettings s;
    s.deleteOnCut = render.deletionModeOn;
    s.paintIndex = edit.paintColorIndex;
    s.nrOfPaintColors = edit.nrOfPaintColors;
    s.fillMode = edit.fillType;
    // Deleted vertices count only while cutting or filling, and the deletion mode picks which of
    // the two display switches decides. With filling on and deletion mode off,
    // showDeletedInPaintingMode alone settles it.
    s.allowDeleted = (render.cutMeshMode || render.fillColorMode) &&
                     (render.deletionModeOn ? render.showDeletedInDeletionMode : render.showDeletedInPaintingMode);
    s.calcarine = edit.pickHistory;
    s.useCalcarine = p.useCalcarineCut;
    return s;
}

// Writes back just the deletion switch and the paint index; changes to other fields of `s` do not
// reach the scene.
void takeCutSettings(const CutSettings& s, SceneRenderState& render, PickEditState& edit)
{
    render.deletionModeOn = s.deleteOnCut;
    edit.paintColorIndex = s.paintIndex;
}
