/*
 * Shows the options of a Talairach transformation or its inverse, and runs the whole command
 * around that window. runTalairachCommand gets presets for the document, puts them into the dialog
 * with setValues, reads them back with values() after the modal run and passes them on to the
 * transformations. While the window is open, the VMP box decides which proposed name is shown and
 * whether cubic spline can be picked. Both proposals are kept in members so that the result fields
 * can be refilled at each change.
 */
#include "spatial/dialogs/talairach_transformation_dlg.h"

#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/option_buttons.h"
#include "foundation/dialog_watch.h"

TalairachTransformationDlg::TalairachTransformationDlg(QWidget* parent, const char* name, bool modal,
                                                       Qt::WindowFlags flags)
    : TalairachTransformationDlgBase(parent, name, modal, flags)
{
    using D = TalairachTransformationDlg;
    // GO only closes the dialog; the transformations start in runTalairachCommand once the values
    // have been read.
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseResultingFileBtn_2, &QPushButton::clicked, this, &D::browseTALFile);
    connect(BrowseResultingFolderBtn, &QPushButton::clicked, this, &D::browseResultingVMRFolder);
    connect(m_NearestNeighborInterpolation, &QRadioButton::clicked, this, &D::clickedNearestNeighbor);
    connectInterpolationButtons(this);
    connect(ApplyTALToVMROp, &QCheckBox::clicked, this, &D::clickedApplyToVMR);
    connect(ApplyTALToVMPOp, &QCheckBox::clicked, this, &D::clickedApplyToVMP);
}

void TalairachTransformationDlg::setValues(const TalairachDlgValues& v)
{
    // No widget records the direction, so it is kept here for values() to return.
    m_inverse = v.inverse;
    if (v.inverse)
        setWindowTitle(QStringLiteral(" Inverse Talairach Transformation"));
    SpecialProcessingOfSegmentationFilesGrpBx->setVisible(v.showSegmentationOptions);
    m_SetSegmentationColorsToWhite->setChecked(v.setSegmentationColorsToWhite);
    m_GrowRegion->setChecked(v.growRegion);
    m_PrepareForReconstruction->setChecked(v.prepareForReconstruction);
    if (!v.showSegmentationOptions)
        adjustSize();

    m_NearestNeighborInterpolation->setChecked(v.nearestNeighbor);
    m_TrilinearInterpolation->setChecked(v.trilinear);
    m_CubicSplineInterpolation->setChecked(v.cubicSpline);
    m_SincInterpolation->setChecked(v.sinc);
    // The opener's permission is kept apart from the button's enabled state, which also depends on
    // the VMP box. If cubic splines are allowed and the box starts checked, the button is
    // disabled, yet clearing the box can enable it because this member is still true.
    m_cubicSplineAllowed = v.cubicSplineEnabled;
    m_CubicSplineInterpolation->setEnabled(v.cubicSplineEnabled && !v.applyToVMP);
    m_SincInterpolationR->setValue(v.sincRadius);
    m_TALFileName->setText(v.talFileName);

    ApplyTALToVMROp->setChecked(v.applyToVMR);
    ApplyTALToVMPOp->setChecked(v.applyToVMP);
    ApplyTALToVMPOp->setEnabled(v.applyToVMPEnabled);
    recommendedVMRName = v.recommendedVMRName;
    recommendedVMPName = v.recommendedVMPName;
    // Comes last because it reads the VMP box and both proposals set above to fill the folder and
    // name fields.
    updatedRecommendedFileNames();
}

TalairachDlgValues TalairachTransformationDlg::values() const
{
    TalairachDlgValues v;
    v.inverse = m_inverse;
    v.nearestNeighbor = m_NearestNeighborInterpolation->isChecked();
    v.trilinear = m_TrilinearInterpolation->isChecked();
    v.cubicSpline = m_CubicSplineInterpolation->isChecked();
    v.sinc = m_SincInterpolation->isChecked();
    // This is the button's present state, not the opener's permission: with the VMP box checked it
    // is false even where cubic splines are allowed.
    v.cubicSplineEnabled = m_CubicSplineInterpolation->isEnabled();
    v.sincRadius = m_SincInterpolationR->value();
    v.applyToVMR = ApplyTALToVMROp->isChecked();
    v.applyToVMP = ApplyTALToVMPOp->isChecked();
    v.applyToVMPEnabled = ApplyTALToVMPOp->isEnabled();
    v.talFileName = m_TALFileName->text();
    v.recommendedVMRName = recommendedVMRName;
    v.recommendedVMPName = recommendedVMPName;
    v.resultingFolder = m_ResultingFolder->text();
    v.resultingFileName = m_ResultingFileName->text();
    // isHidden is used because values() is read after the dialog has closed, when isVisible would
    // be false for every child. isHidden tells whether the group itself was hidden by setValues.
    v.showSegmentationOptions = !SpecialProcessingOfSegmentationFilesGrpBx->isHidden();
    v.setSegmentationColorsToWhite = m_SetSegmentationColorsToWhite->isChecked();
    v.growRegion = m_GrowRegion->isChecked();
    v.prepareForReconstruction = m_PrepareForReconstruction->isChecked();
    return v;
}

void TalairachTransformationDlg::browseTALFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select TAL File"), getCurrentDir(),
                                            QStringLiteral("Talairach landmark files (*.tal)"));
    if (getExtension(name) == QLatin1String("tal"))   // anything else is ignored silently
        m_TALFileName->setText(name);
}

void TalairachTransformationDlg::browseResultingVMRFolder()
{
    enteringModalDlg();
    const QString folder =
        chooseExistingDirectory(this, QStringLiteral("Select Output Folder"), m_ResultingFolder->text());
    // The modal state is ended before the answer is tested, so it is also left when no folder was
    // chosen.
    leavingModalDlg();
    if (!folder.isEmpty())
        m_ResultingFolder->setText(folder);
}

void TalairachTransformationDlg::checkInterpolation(QRadioButton* chosen)
{
    // In an auto-exclusive group, clearing the checked button has no effect, but checking another
    // one clears it. The chosen button therefore ends up as the only checked one, wherever it
    // stands in the list.
    for (QRadioButton* b : {m_NearestNeighborInterpolation, m_TrilinearInterpolation, m_CubicSplineInterpolation,
                            m_SincInterpolation})
        b->setChecked(b == chosen);
}

void TalairachTransformationDlg::clickedNearestNeighbor() { checkInterpolation(m_NearestNeighborInterpolation); }
void TalairachTransformationDlg::clickedTrilinearInterpolation() { checkInterpolation(m_TrilinearInterpolation); }
void TalairachTransformationDlg::clickedCubicSplineInterpolation() { checkInterpolation(m_CubicSplineInterpolation); }
void TalairachTransformationDlg::clickedSincInterpolation() { checkInterpolation(m_SincInterpolation); }

void TalairachTransformationDlg::clickedApplyToVMR()
{
    updatedRecommendedFileNames();
}

void TalairachTransformationDlg::clickedApplyToVMP()
{
    if (ApplyTALToVMPOp->isChecked()) {
        // Disabling a button does not uncheck it, and values() would still report cubic spline. A
        // selection already made is therefore moved to trilinear.
        m_CubicSplineInterpolation->setEnabled(false);
        if (m_CubicSplineInterpolation->isChecked())
            checkInterpolation(m_TrilinearInterpolation);
    } else {
        // Not where the opener ruled cubic splines out: that choice would fall back to nearest neighbour.
        m_CubicSplineInterpolation->setEnabled(m_cubicSplineAllowed);
    }
    updatedRecommendedFileNames();
}

void TalairachTransformationDlg::updatedRecommendedFileNames()
{
    // A scratch object carries the box state and the two proposals to showRecommendedNames and
    // brings back the folder and name to show. Both fields are overwritten, so text typed there is
    // lost whenever a data set box is clicked.
    TalairachDlgValues v;
    v.applyToVMP = ApplyTALToVMPOp->isChecked();
    v.recommendedVMRName = recommendedVMRName;
    v.recommendedVMPName = recommendedVMPName;
    showRecommendedNames(v);
    m_ResultingFolder->setText(v.resultingFolder);
    m_ResultingFileName->setText(v.resultingFileName);
}

bool runTalairachCommand(QWidget* parent, CerebrixZnDoc& doc, const TalairachCommand& command,
                         TalairachDlgValues* readBack)
{
    bool switchedCubicSpline = false;
    const TalairachDlgValues preset = presetTalairachDlgValues(doc, command.talFileName, command.inverse,
                                                               command.segmentationLike, switchedCubicSpline);
    bool accepted = false;
    TalairachDlgValues chosen;
    {
        // The inner scope destroys the dialog before the transformations run, so the result and
        // the values are copied to variables declared outside it.
        TalairachTransformationDlg dlg(parent, "TalairachTransformationDlg", true);
        dlg.setValues(preset);
        const DialogRun run = runDialogOver(dlg, &doc);
        // Leaves before anything else uses doc, including finishTalairachCommand, because the
        // reference no longer names a living document.
        if (run.holderGone)
            return false;   // the document went with its window
        accepted = run.accepted();
        chosen = dlg.values();
    }
    bool written = false;
    if (accepted) {
        if (readBack)
            *readBack = chosen;
        QString vmr;
        written = runTalairachTransformations(doc, chosen, vmr);
        // An empty name means there is no new volume to open. The caller's openResult takes
        // precedence over the main window.
        if (!vmr.isEmpty()) {
            if (command.openResult)
                command.openResult(vmr);
            else if (CerebrixZn* mainWindow = cxznMainWnd())
                mainWindow->openFile(vmr, false);
        }
    }
    // Reached after GO and after cancel alike, so the state noted while presetting is handed on in
    // both cases; after cancel, written is still false.
    finishTalairachCommand(doc, switchedCubicSpline);
    return written;
}
