// The orientation checks of an anatomical volume made from scanner slices:
// the left-right convention, the plane of the slices with the conversion to
// standard sagittal orientation, and the steps that follow the making of a
// volume. The conversion writes new files; the open document keeps its data.
#include "document/cerebrix_zn_doc.h"

#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "document/orientation_check.h"
#include "document/v16_file.h"
#include "document/vmr_document.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <algorithm>

namespace {

// The name under which the turn is entered in the transformation list of the written VMR.
const QString kToSagName = QStringLiteral("ToStandardSagittalOrientation");

// Status bar, log and, unless left out, the information page.
void reportInfo(const QString& message, bool toInfoPage = true)
{
    setStatusBarString(QStringLiteral("INFO: ") + message);
    appendLogLine(QStringLiteral("// INFO: ") + message);
    // The status bar and the log get the message in either case.
    if (!toInfoPage)
        return;
    appendAtEndOfHTMLInfoPage(QStringLiteral("\n<h3><font face=\"Helvetica, Arial\" color=#ff5555>\n") +
                              QStringLiteral("<b>INFO:</b></font> <font face=\"Helvetica, Arial\" color=#ffffff> ") +
                              message + QStringLiteral("</font></h3>\n </body>\n</html>\n"));
}

// Resets all three interpolation choices; the turn itself only moves whole voxels.
void clearExportOptions(CerebrixZnDoc& doc)
{
    doc.trilinearInterpolation = false;
    doc.cubicSplineInterpolation = false;
    doc.sincInterpolation = 0;
}

// Writes the document's volume (and, with a name, its 16-bit volume) turned
// through m into new files. The document itself is not changed.
bool exportReoriented(const CerebrixZnDoc& doc, const C3dMatrix& m, const QString& vmrName, const QString& v16Name,
                      QString& why)
{
    const VolumeDims dims{doc.ResolutionX, doc.ResolutionY, doc.DimZ};
    // Starts from the document's own header values; what the turn changes is overwritten below.
    VmrFileRecord rec = vmrHeaderRecordOf(doc);
    // Fails before any file is written when m is no signed permutation or the volume does not fit
    // its dimensions.
    if (!reorientVolume(doc.VMRData, dims, m, rec.voxels, why))
        return false;
    const VolumeDims target = reorientedDims(m, dims);
    rec.dimX = target[0];
    rec.dimY = target[1];
    rec.dimZ = target[2];
    // The offsets are not carried through the turn but start again at zero.
    rec.offsetX = rec.offsetY = rec.offsetZ = 0;
    // The longest edge; a turn only swaps the edges, so source and target agree: 256 x 256 x 180
    // gives 256 either way.
    rec.framingCubeDim = *std::max_element(dims.begin(), dims.end());
    // Set whatever the document's own flag says, because the turned volume follows the standard
    // orientation.
    rec.radiologicalConvention = true;
    const std::array<float, 3> sizes =
        reorientedVoxelSizes(m, {doc.VoxelSizeX, doc.VoxelSizeY, doc.VoxelSizeZ});
    rec.voxelSizeX = sizes[0];
    rec.voxelSizeY = sizes[1];
    rec.voxelSizeZ = sizes[2];
    // One transformation is one entry in each of these parallel lists, appended after those
    // already there. The count of 16 must equal the number of values pushed below, or the lists no
    // longer match.
    rec.transformationNames.append(kToSagName);
    rec.transformationTypes.push_back(2);
    rec.appliedToFileNames.append(doc.FileName);
    rec.transformationValueCounts.push_back(16);
    // Stored row by row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rec.transformationValues.push_back(m(r, c));

    // The 16-bit volume goes through the same matrix and dimensions, so it stays aligned with the
    // VMR. It is written first; if that fails, no VMR is written.
    if (!v16Name.isEmpty()) {
        std::vector<std::uint16_t> v16;
        if (!reorientVolume(doc.V16Data, dims, m, v16, why))
            return false;
        if (!writeV16File(v16Name, v16.data(), target[0], target[1], target[2], why))
            return false;
    }
    return writeVmrFile(vmrName, rec, why);
}

QString sagittalQuestion(SlicePlane plane, bool hasV16)
{
    // Needs its own text, as slicePlaneName returns an empty string for this plane.
    if (plane == SlicePlane::Sagittal)
        return QStringLiteral("This VMR project appears to be scanned as sagittal slices but not in standard "
                              "radiological convention.\n\n\nDo you want to transform them to Cerebrix's standard "
                              "sagittal orientation?");
    const QString set = hasV16 ? QStringLiteral("VMR/V16") : QStringLiteral("VMR");
    return QStringLiteral("The images of this %1 data set appear to be scanned as %2 slices.\n\n\nDo you want to "
                          "transform them to Cerebrix's standard sagittal orientation?\n \n")
        .arg(set, slicePlaneName(plane));
}

}  // namespace

void CerebrixZnDoc::checkRadiologicalConvention()
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR))
        return;
    QString message;
    // Without verified position values there is no frame to judge, so the flag is set to
    // radiological and the message says that it is assumed.
    if (AnatomicalPosition.PosInfosVerified == 0) {
        RadiologicalConvention = true;
        message = QStringLiteral("Convention of created VMR could not be determined - assuming radiological "
                                 "convention.");
    } else {
        RadiologicalConvention = isRadiologicalFrame(sliceFrameOf(AnatomicalPosition, PositionHeaderSource));
        message = RadiologicalConvention
                      ? QStringLiteral("Created VMR data set is in radiological convention (determined from "
                                       "header information).")
                      : QStringLiteral("Created VMR data set is in neurological convention (determined from "
                                       "header information).");
    }
    reportInfo(message);
}

// Returns false when the manual reorientation should be offered and true when the matter is
// closed, which includes a cancelled file dialog. A scripted call asks no questions and takes its
// target from ExportTargetName, which must be set beforehand.
bool CerebrixZnDoc::checkToSAG(bool scripted)
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR) || AnatomicalPosition.PosInfosVerified == 0)
        return false;   // the caller offers the manual reorientation
    const SliceFrame frame = sliceFrameOf(AnatomicalPosition, PositionHeaderSource);
    const SlicePlane plane = slicePlaneOf(frame.normal);
    if (plane == SlicePlane::Undetermined) {
        showInfoMessageBox(QStringLiteral("The impossible has happend"));
        return false;
    }
    // The rounding works on the member trfMatrix, so the matrix passes through it and is copied
    // out again. Slightly tilted slices thus become an exact turn; if the rounded matrix is still
    // no signed permutation, the export refuses it with a message.
    trfMatrix = orientationMatrixOf(frame);
    roundMatrixValuesToZeroAndOne();
    const C3dMatrix orientation = trfMatrix;
    const bool hasV16 = !V16Data.empty();

    // Both conditions are needed: sagittal slices with a mirrored axis have a matrix other than
    // identity and go on to the conversion.
    if (plane == SlicePlane::Sagittal && orientation.isIdentity()) {
        if (!scripted) {
            reportInfo(QStringLiteral("Nothing done - VMR data set is already in sagittal orientation and in "
                                      "radiological convention."),
                       false);
            // Negated, because Yes asks for the manual dialog, which the caller opens on false.
            return !showYesNoMessageBox(
                QStringLiteral("This VMR is already in sagittal orientation and in radiological conventionon - Do "
                               "you want to call \"ToSag\" dialog anyway?"));
        }
        // A script gets its target file even when nothing has to be turned: the volume is written
        // through the identity matrix. The empty 16-bit name leaves that volume out.
        trfMatrix.makeIdentity();
        clearExportOptions(*this);
        QString why;
        showBusyCursor();
        const bool written = exportReoriented(*this, trfMatrix, ExportTargetName, QString(), why);
        hideBusyCursor();
        if (!written) {
            showWarningMessageBox(QStringLiteral("ERROR: Could not save \"%1\": %2").arg(ExportTargetName, why));
            return false;
        }
        appendLogLine(QStringLiteral("// SCRIPT INFO: ") +
                      QStringLiteral("AutoToSAG: Data saved as \"%1\" without change - VMR data set was already in "
                                     "sagittal orientation and in radiological convention.")
                          .arg(ExportTargetName));
        return true;
    }

    if (!scripted && !showYesNoMessageBox(sagittalQuestion(plane, hasV16)))
        return false;

    QString target;
    if (scripted) {
        target = ExportTargetName;
    } else {
        enteringModalDlg();
        // Suggests the present name with "_SAG", so "brain.vmr" becomes "brain_SAG".
        target = chooseSaveFileName(nullptr, QStringLiteral("Save VMR File"), removeExtension(FileName) + "_SAG",
                                    QStringLiteral("3D MRI volumes (*.vmr)"));
        leavingModalDlg();
    }
    // Cancelling the dialog ends the step without offering the manual reorientation, unlike
    // answering No above.
    if (target.isEmpty())
        return true;
    // Another ending stays part of the name: "scan.img" becomes "scan.img.vmr".
    if (getExtension(target) != QLatin1String("vmr"))
        target += QStringLiteral(".vmr");

    // Set again from the local copy, so the member holds the matrix that is really applied after
    // the dialogs.
    trfMatrix = orientation;
    ExportTargetName = target;
    clearExportOptions(*this);
    // The 16-bit file takes the same base name: "brain_SAG.vmr" goes with "brain_SAG.v16".
    const QString v16Name = hasV16 ? removeExtension(target) + QStringLiteral(".v16") : QString();
    QString why;
    showBusyCursor();
    const bool written = exportReoriented(*this, orientation, target, v16Name, why);
    hideBusyCursor();
    if (!written) {
        // Said plainly, and false so that the caller offers the manual reorientation.
        showWarningMessageBox(
            QStringLiteral("ERROR: The VMR data set could not be transformed to sagittal orientation: %1").arg(why));
        return false;
    }
    reportInfo(hasV16 ? QStringLiteral("Transformed VMR and V16 data set is in sagittal orientation and in "
                                       "radiological convention.")
                      : QStringLiteral("Transformed VMR data set is in sagittal orientation and in radiological "
                                       "convention."));
    // Scripted calls keep the present document open and do not load the new file.
    if (scripted)
        return true;

    // This document may be gone once its window closed: only locals from here on.
    const DocumentHooks hooks = g_DocumentHooks;
    if (hooks.closeDocumentWindow)
        hooks.closeDocumentWindow(this);
    // Lets events queued by the closing run before the new file is opened.
    processPendingEvents();
    // Null when the hook is not installed or nothing was opened; the steps below are then skipped,
    // yet the conversion counts as done.
    CerebrixZnDoc* opened = hooks.openDocumentFile ? hooks.openDocumentFile(target) : nullptr;
    // Opening the VMR is followed by reading the turned 16-bit volume written beside it.
    if (opened && !v16Name.isEmpty())
        opened->readV16(v16Name);
    if (opened && hooks.refreshVolumeTools)
        hooks.refreshVolumeTools(opened);
    return true;
}

void CerebrixZnDoc::checkVMRStandardsAfterCreation()
{
    if (!isDocumentKind(TypeExtension, DocumentKind::VMR))
        return;
    // Runs first, so the convention flag is set before any of the saves below.
    checkRadiologicalConvention();
    const bool hasV16 = !V16Data.empty();

    // The contrast step exists once its dialog is installed; without it the
    // sequence goes on with the voxel size.
    if (g_DocumentHooks.runCreationContrastDialog) {
        const CreationContrastChoice choice = g_DocumentHooks.runCreationContrastDialog(this);
        // Cancelling here ends the whole sequence, including the voxel size and sagittal
        // questions.
        if (!choice.accepted)
            return;
        if (choice.saveChanges) {
            // A document without a create-project file goes through the save-as hook under its own
            // name; with one, or without the hook, save() is used.
            if (createProjectFile.isEmpty() && g_DocumentHooks.saveDocAs)
                g_DocumentHooks.saveDocAs(FileName);
            else
                (void)save();   // a failure was reported by the writer
        }
        if (choice.saveV16) {
            showBusyCursor();
            writeV16(removeExtension(FileName) + QStringLiteral(".v16"));
            hideBusyCursor();
        }
    }

    // One differing edge is enough: 1 x 1 x 1.25 counts as not iso-voxel.
    const bool nonIsoVoxels = VoxelSizeX != 1.0f || VoxelSizeY != 1.0f || VoxelSizeZ != 1.0f;
    // Sizes that were not verified raise no question, as they may be mere defaults.
    if (VoxelResolutionVerified && nonIsoVoxels) {
        const QString question =
            QStringLiteral("The voxels of this %1 data set do not have a resolution of 1m x 1mm x 1mm.\n\nDo you "
                           "want to iso-voxel the data?\n \n")
                .arg(hasV16 ? QStringLiteral("VMR/V16") : QStringLiteral("VMR"));
        // Evaluated left to right: the resampling starts only after a Yes and with its hook
        // installed. A No, a missing hook or a resampling that returns false all lead on to the
        // sagittal check below.
        if (showYesNoMessageBox(question) && g_DocumentHooks.changeVoxelResolution &&
            g_DocumentHooks.changeVoxelResolution(this, removeExtension(FileName) + QStringLiteral("_ISO")))
            return;   // the resampling offers the sagittal check itself
    }
    checkToSAG(false);
}
