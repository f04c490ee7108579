// The "Spatial Transf" tab: TRF files, the volume and its maps resampled
// through the current transformation, the DICOM export, the iso-voxel copy
// and the turn to standard sagittal orientation. Resampled volumes open in
// new windows only after they were written.

#include "volumetools/volume_tools_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/dialogs/dicom_export_dlg.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "spatial/dialogs/spatial_transformation_dlgs.h"
#include "spatial/spatial_transformation_options.h"
#include "volumetools/volume_tools_transform_rules.h"
#include "foundation/dialog_watch.h"

#include <QPointer>
#include <QTimer>

#include <optional>

namespace {

const QString kVMRFilter = QStringLiteral("3D MRI volumes (*.vmr)");

// ".vmr" appended when missing; the save window confirmed the name it gave,
// so only an appended name is checked against an existing file.
bool takeVMRName(QString& name)
{
    const QString full = withExtension(name, QStringLiteral("vmr"));
    const bool appended = full != name;
    // The caller's name is changed even when overwriting is then declined; both callers stop in
    // that case and do not use it.
    name = full;
    return !appended || checkOverwrite(name);
}

// Runs the resampling under the busy cursor.
template <class F>
bool busy(F&& f)
{
    // f runs to its end between the two cursor calls, and its result is passed on unchanged, so
    // callers can chain further steps on it.
    showBusyCursor();
    const bool ok = f();
    hideBusyCursor();
    return ok;
}

}  // namespace

void VolumeToolsDlg::slotLoadTransformation()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    const QString name = chooseOpenFileName(this, QStringLiteral("Open TRF File"), getCurrentDir(),
                                            QStringLiteral("3D transformation files (*.trf)"));
    // A refused file leaves the stage matrices as they are.
    if (name.isEmpty() || !d->loadTransformation(name, true, false))
        return;
    const QPointer<CerebrixZnDoc> doc(d);
    // Only in FMR-VMR alignment, for transformation type 1 and with an FMR file named, does the
    // loaded matrix become one of the two alignment stages. In other cases it simply stays the
    // current trfMatrix.
    if (d->fmrVmrAlignmentMode && d->transformationType == 1 && !m_FMRFileName.isEmpty()) {
        if (d->alignmentStep == 1) {
            (void)busy([&] {
                return d->useLinkedAMR ? d->makeVMRfromLinkedAMROfFMR(m_FMRFileName, true)
                                       : d->makeVMRfromSTCVol(m_FMRFileName, true);
            });
            // The loaded matrix is stored as the initial stage before trfMatrix is replaced,
            // otherwise it would be lost. The translation, rotation and scale values are then
            // derived from the fresh matrix, so that they do not still describe the stored one.
            d->initialAlignmentMatrix = d->trfMatrix;
            d->trfMatrix = C3dMatrix();
            d->setTranslRotScaleParamsFromMatrix(d->trfMatrix, false, QStringLiteral("ZYX"));
            updateVolumeTools(false);
            d->iaHeaderBased = d->iaMatchPoints = d->iaToSAGMatrix = false;
        } else if (d->alignmentStep == 2) {
            // In step 2 the file supplies the fine stage; the initial matrix from step 1 is left
            // untouched.
            d->fineAlignmentMatrix = d->trfMatrix;
            d->trfMatrix = C3dMatrix();
            d->faMinimizeIntensityDifferences = d->faManual = false;
        }
    }
    slotCenterCrosses();
}

void VolumeToolsDlg::slotSaveTransformation()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    QString proposed;
    // Both branches rebuild the matrix from the translation, rotation and scale values before the
    // file is saved. They differ in direction: in alignment mode the FMR is the source and this
    // volume the target, otherwise this volume is the source.
    if (d->fmrVmrAlignmentMode) {
        d->setTRFMatrixFromTranslRotScaleParams(true, 1, QStringLiteral("ZYX"));
        d->trfSourceFile = m_FMRFileName;
        d->trfTargetFile = d->FileName;
        // From now on a loaded TRF file counts as the fine alignment in slotLoadTransformation.
        d->alignmentStep = 2;
        proposed = fineTuningTRFProposal(m_FMRFileName, d->FileName);
    } else {
        d->setTRFMatrixFromTranslRotScaleParams(false, 2, QStringLiteral("ZYX"));
        d->trfSourceFile = d->FileName;
        d->trfTargetFile = manualTRFTarget(d->FileName);
        proposed = manualTRFProposal(d->FileName);
    }
    (void)d->saveTransformationCheckFilename(proposed, false);
}

void VolumeToolsDlg::slotApplyTRFAndExportVMR()
{
    (void)applyTRFAndExportVMRFileName(QString(), QStringLiteral("NoName"));
}

void VolumeToolsDlg::slotApplyTRFAndExportVMP()
{
    (void)applyTRFAndExportVMPFileName(QString(), QStringLiteral("NoName"));
}

// Resamples the volume through the current transformation after the user confirmed the choices in
// the dialog. An empty fileName asks for a proposed name, a given one is placed in the current
// folder. The result tells whether the resampling succeeded, not whether the new file could be
// opened.
bool VolumeToolsDlg::applyTRFAndExportVMRFileName(QString fileName, const QString& transformationName)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return false;
    const QString cwd = getCurrentDir();
    fileName = fileName.isEmpty() ? resampledVMRProposal(d->transformationType, d->vmrVmrAlignmentMode,
                                                         d->trfSourceFile, d->trfTargetFile, d->FileName, cwd)
                                  : inFolder(cwd, fileName);
    SpatialTransformationOfVMRDlg dlg(cxznMainWnd(), "SpatialTransformationOfVMRDlg", true);
    dlg.setChoice(presetSpatialTransformationChoice(*d, d->FramingCubeDim, !d->SecondaryVMRData.empty(), false,
                                                    fileName));
    if (!runDialogOver(dlg, d).accepted())   // cancelled, or the volume went with its window
        return false;
    const SpatialTransformationChoice c = dlg.choice();
    // The dialog's folder and name together; a name that would leave the folder is refused.
    const QString result = readBackSpatialTransformationChoice(c, false, *d);
    // An empty name means the dialog's entry was refused, so it is sorted out before the question
    // about an existing file is asked.
    if (result.isEmpty() || !checkOverwrite(result))
        return false;
    // Source volume and direction are not arguments of the resampling call below, so they have to
    // be on the document before it runs.
    d->ExportTargetName = result;
    d->sourceVolumeSelector = c.volume;
    d->applyInverseTransformation = c.backward;
    const bool ok = busy([&] { return d->applyTRFAndExportVMR(result, false, transformationName, c.cubeSize); });
    if (ok)
        if (CerebrixZn* main = cxznMainWnd())
            (void)main->openFile(result, false);
    return ok;
}

bool VolumeToolsDlg::applyTRFAndExportVMPFileName(QString fileName, const QString& transformationName)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return false;
    // Checked before any dialog appears: a map count without map data, or the reverse, also counts
    // as nothing to transform.
    if (d->vmpNrOfMaps <= 0 || d->VMPs.empty()) {
        showInfoMessageBox(QStringLiteral("INFO - Can not transform map, no VMP data available!"));
        return false;
    }
    const QString cwd = getCurrentDir();
    fileName = fileName.isEmpty() ? resampledVMPProposal(d->vmpFileName, cwd) : inFolder(cwd, fileName);
    // Done before the dialog's preset is built from the document, so that the preset is made with
    // trilinear interpolation already selected.
    if (d->cubicSplineInterpolation) {   // the maps have no cubic spline
        d->cubicSplineInterpolation = false;
        d->trilinearInterpolation = true;
    }
    SpatialTransformationOfVMPsDlg dlg(cxznMainWnd(), "SpatialTransformationOfVMPsDlg", true);
    dlg.setChoice(presetSpatialTransformationChoice(*d, d->FramingCubeDim, false, true, fileName));
    if (!runDialogOver(dlg, d).accepted())
        return false;
    const SpatialTransformationChoice c = dlg.choice();
    const QString result = readBackSpatialTransformationChoice(c, true, *d);
    if (result.isEmpty() || !checkOverwrite(result))
        return false;
    d->ExportTargetName = result;
    d->applyInverseTransformation = c.backward;
    // Unlike the volume export, this opens nothing afterwards; the caller only learns whether the
    // maps were written.
    return busy([&] { return d->applyTRFAndExportVMP(result, false, transformationName, c.cubeSize); });
}

void VolumeToolsDlg::slotExportDicom()
{
    if (CerebrixZnDoc* d = m_pDoc)
        (void)runDicomExportCommand(this, d);
}

void VolumeToolsDlg::slotIsoVoxelTransformation()
{
    if (CerebrixZnDoc* d = m_pDoc)
        (void)changeVoxelResolution(isoVoxelProposal(d->FileName), false);
}

// Resamples the volume to new voxel scales and replaces the source window with the result. The
// order protects the user's work: choices, file name and consent to close come first, then the
// writing, then opening the result, and only then is the source closed. True is returned only when
// the result is open; each cancel or failure before that returns false.
bool VolumeToolsDlg::changeVoxelResolution(const QString& proposedName, bool checkOrientationAfterwards)
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return false;
    const bool hasV16 = !d->V16Data.empty();
    int cube = 256;
    bool alsoV16 = false;
    {
        IsoVoxelDlg dlg(cxznMainWnd(), "IsoVoxelDlg", true);
        dlg.V16GrpBx->setVisible(hasV16);
        dlg.m_SincInterpolation->setChecked(d->sincInterpolation != 0);
        dlg.m_SincR->setValue(d->sincKernelSize);
        dlg.m_CubicSplineInterpolation->setChecked(d->cubicSplineInterpolation);
        dlg.m_TrilinearInterpolation->setChecked(d->trilinearInterpolation);
        // The size fields are filled in only from a verified resolution; otherwise they keep what
        // the dialog starts with.
        if (d->VoxelResolutionVerified) {
            // The window's x, y, z are the internal Z, X and Y axes.
            dlg.m_VoxelSizeX->setText(QString::number(double(d->VoxelSizeZ), 'g', 6));
            dlg.m_VoxelSizeY->setText(QString::number(double(d->VoxelSizeX), 'g', 6));
            dlg.m_VoxelSizeZ->setText(QString::number(double(d->VoxelSizeY), 'g', 6));
        }
        // The document's cube size and the dialog's button are set together, so that both start
        // from 256 whatever was used before.
        d->FramingCubeDim = 256;
        dlg.CubeDim256Op->setChecked(true);
        if (!runDialogOver(dlg, d).accepted())
            return false;
        // Sizes of 0 or text would give an infinite or undefined scale.
        const auto scales = dlg.scales();
        if (!scales)
            return false;
        // Movement and rotation are cleared so that this run changes nothing but the scale. An
        // earlier manual transformation would otherwise be mixed into the new volume.
        d->translationX = d->translationY = d->translationZ = 0.0f;
        d->rotationX = d->rotationY = d->rotationZ = 0.0f;
        d->scaleX = (*scales)[0];
        d->scaleY = (*scales)[1];
        d->scaleZ = (*scales)[2];
        d->trilinearInterpolation = dlg.m_TrilinearInterpolation->isChecked();
        d->sincInterpolation = dlg.m_SincInterpolation->isChecked() ? 1 : 0;
        d->sincKernelSize = dlg.m_SincR->value();
        d->cubicSplineInterpolation = dlg.m_CubicSplineInterpolation->isChecked();
        cube = dlg.framingCube();
        // hasV16 is tested again because the option is merely hidden without V16 data and could
        // still be checked.
        alsoV16 = hasV16 && dlg.ApplyAlsoToV16Op->isChecked();
    }
    // The save and close questions below let events run, in which the document can be deleted. The
    // guarded pointer turns null then, and keepScales does nothing.
    const QPointer<CerebrixZnDoc> source(d);
    const auto keepScales = [&source] {
        if (source)
            source->scaleX = source->scaleY = source->scaleZ = 256.0f;
    };
    updateVolumeTools(false);
    enteringModalDlg();
    QString name = chooseSaveFileName(this, QStringLiteral("Save VMR File"), proposedName, kVMRFilter);
    leavingModalDlg();
    // The name check comes last because it can ask about overwriting, which makes no sense after a
    // cancel or once the document is gone.
    if (name.isEmpty() || !source || !takeVMRName(name)) {
        keepScales();
        return false;
    }
    CerebrixZn* main = cxznMainWnd();
    // The source window closes for the result's: what closing it asks comes
    // first, before anything is written; Cancel leaves it and its work.
    std::optional<AgreedWindowClose> sourceClose;
    // Without a main window, or when the document has no window there, nothing is asked and
    // sourceClose stays empty, so no window is closed later either.
    if (MDIWindow* window = main && source ? main->windowOfDocument(source) : nullptr) {
        sourceClose = main->askToCloseFromCode(window);
        if (!sourceClose || !source) {
            keepScales();
            return false;
        }
    }
    d->ExportTargetName = name;
    d->applyInverseTransformation = false;
    bool ok = busy([&] { return d->applyTRFAndExportVMR(name, false, QStringLiteral("IsoVoxelation"), cube); });
    const QString v16Name = v16Twin(name);
    // The V16 data follow only after the volume itself was written, under the twin of its name. A
    // failure here makes the whole run count as failed, and the new volume is not opened.
    if (ok && alsoV16) {
        // Cubic spline and sinc both give method 2, any other choice 0. Trilinear is passed
        // separately: with trilinear alone the call gets true and 0.
        const int method = (d->cubicSplineInterpolation || d->sincInterpolation != 0) ? 2 : 0;
        ok = busy([&] {
            return d->applyTRFAndExportV16(v16Name, d->trilinearInterpolation, method, d->sincKernelSize, false,
                                           false, cube);
        });
    }
    // Reset before the result is examined, so success and failure both leave the document with
    // scales of 256.
    d->scaleX = d->scaleY = d->scaleZ = 256.0f;
    if (!ok) {
        updateVolumeTools(false);
        return false;   // the resampling reported why; the source window stays
    }
    if (!main)
        return false;
    // Open the result first; the source window closes only once it is there.
    const QPointer<VolumeToolsDlg> self(this);
    CerebrixZnDoc* result = main->openFile(name, false);
    if (!result)
        return false;
    const QPointer<CerebrixZnDoc> opened(result);
    // Carries out the close agreed to earlier. On the failing paths above it is never called, and
    // the source window remains.
    if (sourceClose)
        sourceClose->close();
    processPendingEvents();
    // The pending events can also take away the new document, so it is tested again before its V16
    // file is read.
    if (!opened)
        return false;
    if (alsoV16)
        (void)opened->readV16(v16Name);
    if (self) {
        // The window was bound to the source document, whose window has been closed, so it is
        // moved to the result before the fields and the box are refreshed from it.
        bindDocument(opened);
        updateVolumeTools(false);
        setBoxToFullSpace();
    }
    if (checkOrientationAfterwards)
        QTimer::singleShot(800, opened, [opened] {
            if (opened)
                (void)opened->checkToSAG();
        });
    return true;
}

void VolumeToolsDlg::slotToStandardOrientation()
{
    CerebrixZnDoc* d = m_pDoc;
    if (!d)
        return;
    // With verified position information there are two early ends: an already transformed volume
    // needs the user's consent, and for another one a true result from checkToSAG stops here.
    // Unverified volumes go straight to the dialog.
    if (d->AnatomicalPosition.PosInfosVerified != 0) {
        if (hasStandardSagittalTransformation(*d)) {
            if (!showYesNoMessageBox(QStringLiteral("This VMR has been already transformed into standard sagittal "
                                                    "orientation - Do you want to continue anyway?"),
                                     cxznMainWnd()))
                return;
        } else if (d->checkToSAG(false)) {
            return;
        }
    }
    const bool hasV16 = !d->V16Data.empty();
    int cube = 256;
    bool alsoV16 = false;
    {
        ToStandardOrientationDlg dlg(this, "ToStandardOrientationDlg", true);
        dlg.V16GrpBx->setVisible(hasV16);
        dlg.setDocument(d);
        dlg.KeepOrigDimsOp->setChecked(true);
        dlg.initDisplay();
        if (!runDialogOver(dlg, d).accepted())
            return;
        // The rotation goes directly into trfMatrix, without passing through the rotation values.
        // All three interpolation choices are switched off for this turn, and the V16 call below
        // matches that with false and method 0.
        d->trfMatrix = dlg.rotationMatrix();
        d->trilinearInterpolation = false;
        d->sincInterpolation = 0;
        d->cubicSplineInterpolation = false;
        cube = dlg.framingChoice();
        alsoV16 = hasV16 && dlg.ApplyAlsoToV16Op->isChecked();
    }
    QString name = chooseSaveFileName(this, QStringLiteral("Save VMR File"), standardSagittalProposal(d->FileName),
                                      kVMRFilter);
    if (name.isEmpty() || !takeVMRName(name))
        return;
    d->ExportTargetName = name;
    d->applyInverseTransformation = false;
    bool ok = busy([&] {
        return d->applyTRFAndExportVMR(name, true, QStringLiteral("ToStandardSagittalOrientation"), cube);
    });
    const QString v16Name = v16Twin(name);
    // Runs only after the volume was written, and a failure here also prevents the result from
    // being opened.
    if (ok && alsoV16)
        ok = busy([&] { return d->applyTRFAndExportV16(v16Name, false, 0, d->sincKernelSize, false, true, cube); });
    if (!ok)
        return;   // reported by the resampling; nothing to open
    CerebrixZn* main = cxznMainWnd();
    if (!main)
        return;
    const QPointer<VolumeToolsDlg> self(this);
    CerebrixZnDoc* opened = main->openFile(name, false);
    // The tools window itself may be gone once the result is open, in which case there is nothing
    // left to refresh. The source window is not closed here, unlike in changeVoxelResolution.
    if (!opened || !self)
        return;
    if (alsoV16)
        (void)opened->readV16(v16Name);
    updateVolumeTools(false);
    setBoxToFullSpace();
}
