/*
 * Runs the Talairach commands around their dialog in three steps: preset the values, transform
 * after OK, then restore the interpolation. The document itself carries the interpolation to the
 * export calls, so its switches are changed during the command. Since the preset may already
 * switch cubic spline off, the finishing step must get the flag it returned, also when the dialog
 * is cancelled.
 */
#include "spatial/talairach_command.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <algorithm>

QString talairachProposedName(const QString& fileName, bool inverse)
{
    const QString base = removeExtension(fileName);
    const QString folder = selectPath(base);
    QString name = getFileNameFromFullFileName(base);
    // "s1_ACPC" becomes "s1_TAL", and for the inverse "s1_TAL" becomes "s1_UnTAL2ACPC". The
    // removal takes out each occurrence, so "a_ACPC_b_ACPC" becomes "a_b_TAL"; a name without the
    // tail at its end keeps any inner one.
    const QLatin1String tail = inverse ? QLatin1String("_TAL") : QLatin1String("_ACPC");
    // Only the file part: a folder named like the tail stays where it is.
    if (name.endsWith(tail))
        name.remove(tail);
    return folder + name + (inverse ? QLatin1String("_UnTAL2ACPC") : QLatin1String("_TAL"));
}

void showRecommendedNames(TalairachDlgValues& v)
{
    // With both data sets checked the maps' name wins, and both results share that base name,
    // differing in extension.
    const QString& name = v.applyToVMP ? v.recommendedVMPName : v.recommendedVMRName;
    v.resultingFolder = getPathFromFullFileName(name);
    v.resultingFileName = getFileNameFromFullFileName(name);
}

TalairachDlgValues presetTalairachDlgValues(CerebrixZnDoc& doc, const QString& talFileName, bool inverse,
                                            bool segmentationLike, bool& switchedCubicSpline)
{
    TalairachDlgValues v;
    v.inverse = inverse;
    // The stored count and the list must both be non-empty before maps are offered.
    const bool hasMaps = doc.vmpNrOfMaps > 0 && !doc.VMPs.empty();
    v.recommendedVMRName = talairachProposedName(doc.FileName, inverse);
    if (hasMaps) {
        // Maps computed in memory have no file yet: they take the volume's name.
        v.recommendedVMPName =
            talairachProposedName(doc.vmpFileName.isEmpty() ? doc.FileName : doc.vmpFileName, inverse);
    }

    v.showSegmentationOptions = inverse;
    if (inverse)
        v.setSegmentationColorsToWhite = v.growRegion = v.prepareForReconstruction = segmentationLike;
    // Neither transformation samples with cubic splines.
    switchedCubicSpline = doc.cubicSplineInterpolation;
    if (switchedCubicSpline) {
        doc.cubicSplineInterpolation = false;
        doc.trilinearInterpolation = true;
    }
    v.cubicSplineEnabled = !(switchedCubicSpline || !inverse || hasMaps);

    v.cubicSpline = doc.cubicSplineInterpolation;
    // Each button yields to those tested before it, so exactly one ends up checked: sinc wins over
    // trilinear, and nearest neighbour is what remains when no switch is on.
    v.sinc = !v.cubicSpline && doc.sincInterpolation > 0;
    v.trilinear = !v.cubicSpline && !v.sinc && doc.trilinearInterpolation;
    v.nearestNeighbor = !v.cubicSpline && !v.sinc && !v.trilinear;
    // A stored radius of 1 is shown as 2. The document keeps its own value until the
    // transformations run.
    v.sincRadius = std::clamp(doc.sincKernelSize, 2, 10);   // the spin box's range
    v.talFileName = talFileName;

    // Loaded maps preselect the maps alone, leaving the volume unchecked; without maps the volume
    // is preselected and the maps' box is disabled.
    if (hasMaps) {
        v.applyToVMP = true;
        if (v.cubicSpline) {
            v.cubicSpline = false;
            v.trilinear = true;
        }
    } else {
        v.applyToVMR = true;
        v.applyToVMPEnabled = false;
    }
    showRecommendedNames(v);
    return v;
}

bool runTalairachTransformations(CerebrixZnDoc& doc, const TalairachDlgValues& v, QString& writtenVMR)
{
    // Cleared first, so that no early return leaves the caller with a name from a previous run.
    writtenVMR.clear();
    if (!v.applyToVMR && !v.applyToVMP)
        return false;
    if (v.resultingFileName.trimmed().isEmpty()) {
        showWarningMessageBox(QStringLiteral("ERROR: No name given for the resulting file(s)."));
        return false;
    }
    // The export calls take no interpolation argument, so the choice has to be in the document
    // before they run.
    doc.trilinearInterpolation = v.trilinear;
    doc.cubicSplineInterpolation = v.cubicSpline;
    doc.sincInterpolation = v.sinc ? 1 : 0;
    doc.sincKernelSize = v.sincRadius;
    const QString base = combinePathAndFileName(v.resultingFolder, v.resultingFileName);
    // Transforming with the landmarks of another file would write a wrong result.
    if (!doc.loadTalairachLandmarks(v.talFileName))
        return false;
    // Becomes true when at least one file is written. Declining one overwrite question, or one
    // export failing, doesn't stop the other data set; after maps alone succeed, the result is
    // true with writtenVMR empty.
    bool written = false;
    if (v.applyToVMP) {
        const QString name = base + QLatin1String(".vmp");
        if (checkOverwrite(name))
            written = (v.inverse ? doc.applyUnTALAndExportVMP(name) : doc.applyTALAndExportVMP(name, false)) || written;
    }
    if (v.applyToVMR) {
        const QString name = base + QLatin1String(".vmr");
        if (checkOverwrite(name) &&
            (v.inverse ? doc.applyUnTALAndExportVMR(name)
                       : doc.applyTALAndExportVMR(name, false, QStringLiteral("NoName"), 256))) {
            writtenVMR = name;
            written = true;
        }
    }
    return written;
}

void finishTalairachCommand(CerebrixZnDoc& doc, bool switchedCubicSpline)
{
    // Both go off whatever they were before the command. A document that wasn't switched therefore
    // ends on nearest neighbour, unless the run set cubic spline.
    doc.trilinearInterpolation = false;
    doc.sincInterpolation = 0;
    if (switchedCubicSpline)
        doc.cubicSplineInterpolation = true;
}
