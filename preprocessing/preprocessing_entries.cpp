/*
 * Frames a single preprocessing step that a script runs on an open project, and turns the script's
 * raw arguments into option values. Control goes in a fixed order: names are chosen, checked and
 * claimed, the caller's step runs, and the project naming its output is saved last. The claim
 * belongs to the caller and has to outlive the save. The option functions further down touch
 * neither document nor disk; those that can refuse hand back a reason text and leave their result
 * argument as it was.
 */
#include "preprocessing/preprocessing_entries.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/preprocessing_values.h"
#include "preprocessing/stc_files.h"
#include "scripting/script_state.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

bool isFunctionalProject(const CerebrixZnDoc& doc)
{
    return isDocumentKind(doc.TypeExtension, DocumentKind::FMR);
}

bool claimNewProjectOutput(const QString& folder, const QString& fmrFileName, const QString& prefix,
                           const QString& extension, int format, int slices, const QString& documentName,
                           OutputClaim& claim)
{
    // An empty extension counts as "stc", so the claimed name and the files looked up below agree.
    const QString ext = extension.isEmpty() ? QStringLiteral("stc") : extension;
    const QString fmr = combinePathAndFileName(folder, fmrFileName);
    const StcLocation data{folder, prefix, ext, format};
    auto refuse = [&](const QString& file) {
        appendLogLine(QStringLiteral("// Script: the step was not run on \"%1\" - its output \"%2\" exists already.")
                          .arg(documentName, file));
        return false;
    };
    // Claimed first, so that two runs never both find the names free.
    if (!claim.claim({fmr, combinePathAndFileName(folder, prefix) + QLatin1Char('.') + ext})) {
        // The lost claim is either the project file or the data name. For the data the log shows
        // the first real file name; value(0) gives an empty text, not a crash, if the list is
        // empty.
        if (isScriptRunning())
            return refuse(claim.heldName() == fmr ? fmr : stcFileNames(data, slices).value(0));
        showWarningMessageBox(
            QStringLiteral("ERROR: Another run is writing \"%1\" now; the step was not run.").arg(claim.heldName()));
        return false;
    }
    // The output must not replace another project's files unasked.
    QStringList outputs{fmr};
    outputs << stcFileNames(data, slices);
    for (const QString& file : std::as_const(outputs)) {
        if (!QFileInfo::exists(file))
            continue;
        // A running script is refused, the user is asked.
        if (isScriptRunning() || !checkOverwrite(file)) {
            // The claim object is the caller's and may live on, so the names are given back here.
            // A user who declines gets no log line, only a false.
            claim.release();
            return isScriptRunning() ? refuse(file) : false;
        }
        break;   // one answer for the whole output
    }
    return true;
}

bool prepareEntryNames(CerebrixZnDoc& doc, const QString& newFMRFileName, const QString& newSTCPrefix,
                       const PreprocessedNames& computed, PreprocessedNames& names, OutputClaim& claim)
{
    PreprocessedNames chosen = computed;
    // One argument alone is dropped and the computed pair is used, so that prefix and project name
    // still belong together: "a.fmr" with an empty prefix gives both computed names.
    if (!newFMRFileName.isEmpty() && !newSTCPrefix.isEmpty())
        chosen = {newSTCPrefix, newFMRFileName};
    QString why;
    // Computed names are checked as well as given ones, before anything is joined to the folder.
    if (!checkOutputName(chosen.prefix, why) || !checkOutputName(chosen.fmrFileName, why)) {
        showWarningMessageBox(why);
        return false;
    }
    if (!claimNewProjectOutput(doc.ProjectFolder, chosen.fmrFileName, chosen.prefix, doc.DataFileExtension,
                               doc.DataStorageFormat, doc.NrOfSlices, doc.DocumentName, claim))
        return false;
    // Reached only with the claim held, so a refusal leaves `names` and the document's new names
    // untouched.
    names = chosen;
    doc.newSTCPrefix = chosen.prefix;
    doc.newFMRFileName = chosen.fmrFileName;
    return true;
}

bool runEntryStep(CerebrixZnDoc& doc, const PreprocessedNames& names, const std::function<bool()>& step)
{
    const QString ownPrefix = doc.Prefix;
    // What the step writes under the new prefix goes again when its project is not written.
    const NewStcFiles output = names.prefix == ownPrefix ? NewStcFiles()
                                                         : NewStcFiles(doc.ProjectFolder, names.prefix,
                                                                       doc.DataFileExtension, doc.NrOfSlices);
    // The step places its data, the project naming them comes last: a run
    // ended between the two leaves neither.
    const QString fmr = combinePathAndFileName(doc.ProjectFolder, names.fmrFileName);
    // Needs a name although it is not used again: it then lives until the function returns and
    // spans both step and save.
    const PlacementRecord placing(fmr, QStringList(output.names()) << fmr);
    const bool done = step();
    if (!done) {
        doc.Prefix = ownPrefix;
        output.removeWritten();
        return false;
    }
    // The new prefix is set for the save alone, so that the written project points at the new data
    // while the open document keeps its own.
    doc.Prefix = names.prefix;
    const bool saved = doc.saveAs(fmr, true);
    doc.Prefix = ownPrefix;
    if (!saved)
        output.removeWritten();
    return saved;
}

MotionCorrectionEntryOptions motionCorrectionEntryOptions(int interpolation, int reducedData, int maxNrOfIterations,
                                                          int createMovies, int extendedLogFile, int resolutionX,
                                                          int resolutionY, int nrOfSlices)
{
    // Exactly one interpolation flag ends up true; values other than 1 and 2 fall back to
    // trilinear. The log and movie switches need exactly 1, whereas any non-zero reducedData
    // counts as on.
    MotionCorrectionEntryOptions o;
    o.sinc = interpolation == 2;
    o.trilinearSinc = interpolation == 1;
    o.trilinear = !o.sinc && !o.trilinearSinc;
    o.createExtendedLogFile = extendedLogFile == 1;
    o.createMovies = createMovies == 1;
    o.maxNrOfIterations = std::max(2, maxNrOfIterations);
    if (reducedData != 0) {
        // Whole-number division, held at 1 or more: 64 pixels give a step of 4, 10 slices give 0
        // and so 1.
        o.samplingStepX = std::max(1, resolutionX / 16);
        o.samplingStepY = std::max(1, resolutionY / 16);
        o.samplingStepZ = std::max(1, nrOfSlices / 16);
    }
    return o;
}

bool spatialEntryOptions(float fwhm, const QString& unit, int spaceDomain, int threeD, float inplaneX,
                         float inplaneY, float sliceDistance, int resolutionX, SpatialEntryOptions& out,
                         QString& why)
{
    SpatialEntryOptions o;
    const bool mm = isScriptUnitMm(unit);
    o.spaceDomain = spaceDomain != 0;
    o.threeD = threeD != 0;
    // The negated comparisons also catch NaN. The slice distance matters only in the space domain,
    // the one place that divides by it.
    if (mm && (!(inplaneX > 0.0f) || !(inplaneY > 0.0f) || (o.spaceDomain && !(sliceDistance > 0.0f)))) {
        why = QStringLiteral("ERROR: The voxel size must be above 0 to convert the FWHM from mm.");
        return false;
    }
    if (o.spaceDomain) {
        o.fwhmX = mm ? fwhm / inplaneX : fwhm;
        o.fwhmY = mm ? fwhm / inplaneY : fwhm;
        o.fwhmZ = mm ? fwhm / sliceDistance : fwhm;
    } else {
        o.fftOrigin = 1.0f;
        o.fwhmPixels = mm ? fwhm / inplaneX : fwhm;
        // With 64 pixels and 6 mm over 3 mm voxels the width is 2 pixels and the cut-off 32 - 6 =
        // 26.
        o.fftCutoff = float(resolutionX) * 0.5f - 3.0f * o.fwhmPixels;
    }
    out = o;
    return true;
}

HighPassEntryPlan highPassEntryPlan(float value, const QString& unit, int nrOfVolumes, float tr)
{
    HighPassEntryPlan p;
    p.upperLimitCycles = float(nrOfVolumes);
    p.cutoffCycles = scriptHighPassCutoffInCycles(value, unit, nrOfVolumes, tr);
    // Strictly below half the volumes: with 200 volumes a cut-off of 3 cycles filters, one of 100
    // does not and only the trend goes.
    p.fftRuns = float(nrOfVolumes) * 0.5f > p.cutoffCycles;
    if (p.fftRuns) {
        p.part = highPassPart(value, unit);
    } else {
        p.part = linearTrendPart();   // named after what runs
        p.warning = QStringLiteral("WARNING: The high-pass cut-off of %1 cycles is not below half the number of "
                                   "volumes (%2); only the linear trend is removed.")
                        .arg(double(p.cutoffCycles))
                        .arg(nrOfVolumes);
    }
    return p;
}

bool checkSliceTimingEntry(int tr, int interSliceTime, int nrOfSlices, QString& why)
{
    if (tr <= 0 || interSliceTime < 0) {
        why = QStringLiteral("ERROR: TR must be above 0 and the inter slice time at least 0 for slice time correction.");
        return false;
    }
    // Widened to 64 bits so that the product cannot overflow. With a TR of 2000, 30 slices at 66
    // (1980) pass and at 70 (2100) are refused; an exact fit passes.
    if (qint64(nrOfSlices) * interSliceTime > tr) {
        why = QStringLiteral("ERROR: NrOfSlices * InterSliceTime > TR !");
        return false;
    }
    return true;
}

bool temporalEntryFWHM(float fwhm, const QString& unit, int timeDomain, float tr, float& dataPoints, QString& why)
{
    if (timeDomain == 0) {
        why = QStringLiteral("ERROR: Temporal smoothing runs in the time domain only.");
        return false;
    }
    // Empty when a width in seconds meets a TR that cannot convert it; dataPoints is then left
    // unchanged.
    const auto points = scriptTemporalFWHMInDataPoints(fwhm, unit, tr);
    if (!points) {
        why = QStringLiteral("ERROR: The TR must be above 0 to convert the temporal FWHM from seconds.");
        return false;
    }
    dataPoints = *points;
    return true;
}
