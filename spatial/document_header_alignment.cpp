// Initial alignment of an FMR or DMR with the anatomical volume from the
// scanner position records (spatial/header_alignment.h), with its log, and
// the choice of the DMR to coregister.

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/document_point_fit.h"
#include "spatial/header_alignment.h"
#include "spatial/spatial_hooks.h"

#include <cmath>

namespace {

// Six significant digits hide the noise of widening a float: 0.1f prints as 0.1, not 0.100000001.
QString general(float v)
{
    return QString::number(double(v), 'g', 6);
}

// Splits the rotation part of the matrix into x, y and z angles and reads the translation from its
// last column, so the log shows both next to the raw matrix.
void logAngles(const C3dMatrix& m)
{
    float rx = 0.0f, ry = 0.0f, rz = 0.0f;
    m.decomposeRotationXYZ(rx, ry, rz);
    appendLogLine(QStringLiteral("// rx=%1 ry=%2 rz=%3 tx=%4 ty=%5 tz=%6")
                      .arg(general(rx), general(ry), general(rz), general(m(0, 3)), general(m(1, 3)),
                           general(m(2, 3))));
}

}  // namespace

// Works in three stages: the position records give one matrix, its rotation is turned into angles
// by a point fit, and the translation is then put back beside the fitted rotation. A missing or
// refusing position hook returns false before any alignment field of the document is written here.
bool CerebrixZnDoc::alignFMROrDMRToVMRHeaderPosBased(bool usePositionDialog, bool isDMR)
{
    if (usePositionDialog &&
        !(g_SpatialHooks.usePositionInfoDlg && g_SpatialHooks.usePositionInfoDlg(this)))
        return false;   // no volume tools window
    const QString run = isDMR ? QStringLiteral("DMR") : QStringLiteral("FMR");
    const HeaderAlignment a = computeHeaderAlignment(AnatomicalPosition, FunctionalPosition, coordinateSystem);
    a.anatomical.centreOriginal.log(QStringLiteral("VMR Translation vector (original)"), true);
    a.functional.centreOriginal.log(run + QStringLiteral(" Translation vector (original)"), true);
    a.anatomical.centre.log(QStringLiteral("VMR Translation vector (internal)"), true);
    a.inverseAnatomicalFrame.log(QStringLiteral("Inverted VMR coordinate system (internal)"));
    logAngles(a.inverseAnatomicalFrame);
    a.functional.centre.log(QStringLiteral("FMR Translation vector (internal)"), true);
    a.functionalFrame.log(run + QStringLiteral(" coordinate system (internal)"));
    logAngles(a.functionalFrame);
    const C3dMatrix& m = a.functionalToAnatomical;
    m.log(QStringLiteral("FMR -> VMR transformation matrix (internal):"));
    // A flip is only reported, and the alignment carries on with the same matrix.
    if (m.checkCoordinateSystemFlip()) {
        showInfoMessageBox(QStringLiteral("Coordinate system flip!"));
        appendLogLine(QStringLiteral(" "));
        appendLogLine(QStringLiteral("// Coordinate system flip! "));
    }
    // Saved now because the fit below sees a pure rotation and so cannot supply the translation.
    float t[3] = {m(0, 3), m(1, 3), m(2, 3)};

    // The rotation alone, fitted rigidly on pairs of our own: the user's corresponding points stay.
    C3dMatrix r = m;
    r(0, 3) = r(1, 3) = r(2, 3) = 0.0f;
    // Seven points: the origin and the unit points at both ends of each axis. They sum to zero,
    // and so do their rotated images, so the best rigid fit has no shift of its own.
    std::vector<C3dVector> source{C3dVector(0.0f, 0.0f, 0.0f)};
    for (float sign : {1.0f, -1.0f})
        for (int axis = 0; axis < 3; ++axis) {
            C3dVector e(0.0f, 0.0f, 0.0f);
            (axis == 0 ? e.x : axis == 1 ? e.y : e.z) = sign;
            source.push_back(e);
        }
    std::vector<C3dVector> target;
    for (const C3dVector& s : source)
        target.push_back(r * s);
    // Leaves its result in the document; the rotation fields are read from there next, and
    // trfMatrix is completed further down.
    fitPointPairs(*this, source, target, 1, true, false);

    // Tiny remainders become exact zeros before they are logged and stored, for example 0.000003
    // turns into 0. The rotation part of trfMatrix is not rounded this way.
    float rot[3] = {rotationX, rotationY, rotationZ};
    for (float* v : {&rot[0], &rot[1], &rot[2], &t[0], &t[1], &t[2]})
        if (std::fabs(double(*v)) < 0.00001)
            *v = 0.0f;
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Decomposed %1 -> VMR transformation matrix (internal): ").arg(run));
    appendLogLine(QStringLiteral("// rx=%1 ry=%2 rz=%3 tx=%4 ty=%5 tz=%6")
                      .arg(general(rot[0]), general(rot[1]), general(rot[2]), general(t[0]), general(t[1]),
                           general(t[2])));
    appendLogLine(QStringLiteral("//"));
    translationX = t[0];
    translationY = t[1];
    translationZ = t[2];
    rotationX = rot[0];
    rotationY = rot[1];
    rotationZ = rot[2];
    if (a.anatomical.flipped)
        appendLogLine(QStringLiteral("// Flipped VMR slice direction. "));
    if (a.functional.flipped)
        appendLogLine(isDMR ? QStringLiteral("// Flipped DWI slice direction. ")
                            : QStringLiteral("// Flipped STC slice direction. "));
    createFMR3DMethod = sliceDirectionCode(a.anatomical.flipped, a.functional.flipped);
    appendLogLine(QStringLiteral(" "));
    // The translation must be in trfMatrix before it is copied as the initial alignment, otherwise
    // the copy would hold the rotation alone.
    trfMatrix(0, 3) = t[0];
    trfMatrix(1, 3) = t[1];
    trfMatrix(2, 3) = t[2];
    initialAlignmentMatrix = trfMatrix;
    extraVMRTransf = extraAnatomicalTransformation(*this);
    return true;
}

// Returns false on cancel or another extension, with the earlier choice untouched.
bool CerebrixZnDoc::selectDMRAlignFile()
{
    const QString name = chooseOpenFileName(nullptr, QStringLiteral("Select DMR File"), getCurrentDir(),
                                            QStringLiteral("Slice-based diffusion weighted data (*.dmr)"));
    if (name.isEmpty() || getExtension(name) != QLatin1String("dmr"))
        return false;
    dmrAlignFileName = name;
    getInfosFromFMRDMR(name);
    // Read only after getInfosFromFMRDMR has run for the chosen file.
    const QString amr = headerProbe.probeLoadAMRFile;
    // No AMR name gives unlinked and inverted, "run1.amr" gives linked and not inverted, and
    // "run1_as_anat.amr" gives linked and inverted.
    useLinkedAMR = !amr.isEmpty();
    invertSourceIntensities =
        amr.isEmpty() || amr.endsWith(QLatin1String("_as_anat.amr")) || amr.endsWith(QLatin1String("_CoregFirstVol.amr"));
    return true;
}
