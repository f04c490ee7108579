// The automatic segmentation dialogs.
#include "anatomy/dialogs/automatic_segmentation_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/dialog_watch.h"

#include <memory>

// Wires the two estimation methods so that choosing one clears the other. The stored settings are
// put in by slotAutoSegmentationOptionsDlg, not here.
AutoSegmentationOptionsDlg::AutoSegmentationOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_WhiteMatterWidthEstimationMethod, &QRadioButton::clicked, this,
            &AutoSegmentationOptionsDlg::slotSelectWhiteMatterWidthEstimationMethod);
    connect(m_WhiteMatterGreyMatterPeakToPeakMethod, &QRadioButton::clicked, this,
            &AutoSegmentationOptionsDlg::slotSelectWhiteMatterGreyMatterPeakToPeakMethod);
}

// Clears the other method explicitly, so the pair excludes each other whether or not the form
// groups the buttons. setChecked emits no clicked signal, so the two slots cannot call each other
// in a loop.
void AutoSegmentationOptionsDlg::slotSelectWhiteMatterWidthEstimationMethod()
{
    if (m_WhiteMatterWidthEstimationMethod->isChecked())
        m_WhiteMatterGreyMatterPeakToPeakMethod->setChecked(false);
}

void AutoSegmentationOptionsDlg::slotSelectWhiteMatterGreyMatterPeakToPeakMethod()
{
    if (m_WhiteMatterGreyMatterPeakToPeakMethod->isChecked())
        m_WhiteMatterWidthEstimationMethod->setChecked(false);
}

// Go only accepts the dialog; no segmentation is started from here. The starting values come from
// init, which the constructor does not call.
AutomaticSegmentationDlg::AutomaticSegmentationDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    using D = AutomaticSegmentationDlg;
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OptionsBtn, &QPushButton::clicked, this, &D::slotAutoSegmentationOptionsDlg);
    connect(AssumeTALSpaceForMaskingOp, &QRadioButton::clicked, this, &D::useTalSpace);
    connect(AssumeACPCSpaceForMaskingOp, &QRadioButton::clicked, this, &D::useACPCSpace);
    connect(BrowseBrainMaskFileBtn, &QToolButton::clicked, this, &D::selectBrainMaskFile);
    connect(BrowseTALFileBtn, &QToolButton::clicked, this, &D::selectTalFileForUnTal);
    connect(CreateACPCMaskBtn, &QPushButton::clicked, this, &D::calculateACPCMask);
}

// The mask proposed for TAL space, used by useTalSpace.
QString AutomaticSegmentationDlg::defaultBrainMask()
{
    return combinePathAndFileName(PathToCerebrix, QStringLiteral("BrainTalMask.vmr"));
}

// Puts the options back to their starting values, so calling it again discards what the user
// chose. The TAL file name is not touched.
void AutomaticSegmentationDlg::init()
{
    m_ApplySigmaFilter->setChecked(true);
    // Ranges are set before values, because a spin box forces a new value into the range it has at
    // that moment.
    m_SigmaFilterRange->setRange(1, 255);
    m_SigmaFilterRange->setValue(5);
    m_NrOfSigmaFilterApplications->setRange(1, 100);
    m_NrOfSigmaFilterApplications->setValue(10);
    m_FillVentricles->setChecked(true);
    m_ApplyBrainTalMask->setChecked(true);
    AssumeTALSpaceForMaskingOp->setChecked(true);
    // Called directly, since setChecked emits no clicked signal. It also fills in the default mask
    // file.
    useTalSpace();
    m_FindGMWMIntensityPeaks->setChecked(true);
    m_SegmentWhiteMatter->setChecked(true);
    m_SmoothWhiteMatter->setChecked(true);
    m_NxSmoothWM->setRange(1, 1000);
    m_NxSmoothWM->setValue(5);
    m_DilateWhiteMatter->setChecked(true);
    m_DisconnectHemis->setChecked(true);
    m_RemoveBridgesLH->setChecked(false);
    m_RemoveBridgesRH->setChecked(false);
    m_CreateWMSRF->setChecked(true);
    m_CreateGMSRF->setChecked(false);
    m_AutoReconstructLeftHemisphere->setChecked(true);
    m_AutoReconstructRightHemisphere->setChecked(true);
}

// Goes back to the default mask and overwrites a name the user had chosen. The TAL file name stays
// in its disabled field and is there again after a change to ACPC space.
void AutomaticSegmentationDlg::useTalSpace()
{
    for (QWidget* w : {(QWidget*)TALFileLbl, (QWidget*)TalFileEd, (QWidget*)BrowseTALFileBtn,
                       (QWidget*)CreateACPCMaskBtn})
        w->setEnabled(false);
    BrainMaskFileEd->setText(defaultBrainMask());
}

void AutomaticSegmentationDlg::useACPCSpace()
{
    for (QWidget* w : {(QWidget*)TALFileLbl, (QWidget*)TalFileEd, (QWidget*)BrowseTALFileBtn,
                       (QWidget*)CreateACPCMaskBtn})
        w->setEnabled(true);
    // The default mask belongs to TAL space, so it is removed here. A new name comes from
    // calculateACPCMask or from the user's own choice.
    BrainMaskFileEd->clear();
}

// Starts in the program's folder, where the default mask is looked for, and not in the current
// directory. Cancelling keeps the present name.
void AutomaticSegmentationDlg::selectBrainMaskFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select Default TAL Brain Mask File"),
                                            PathToCerebrix, QStringLiteral("VMR files (*.vmr)"));
    if (!name.isEmpty())
        BrainMaskFileEd->setText(name);
}

// Only fills in the field; the file is first used when calculateACPCMask runs.
void AutomaticSegmentationDlg::selectTalFileForUnTal()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select TAL File"), getCurrentDir(),
                                            QStringLiteral("Talairach landmark files (*.tal)"));
    if (!name.isEmpty())
        TalFileEd->setText(name);
}

// Makes an ACPC mask from the TAL file and enters its name as the brain mask. The name is built
// from that of the document, so nothing happens without one.
void AutomaticSegmentationDlg::calculateACPCMask()
{
    if (!m_Doc)
        return;
    const QString mask = removeExtension(m_Doc->FileName) + QStringLiteral("_BrainTalMask_ACPC.vmr");
    // Tested before any work starts, so the user is told what is missing and the mask field keeps
    // its content.
    if (TalFileEd->text().isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO - You must first select a TAL file before using this function."));
        return;
    }
    CerebrixZn* main = cxznMainWnd();
    // Only a mask made now is named: an older file of that name would be taken later.
    if (main && main->createBrainTalMaskInACPCSpace(TalFileEd->text(), mask, false))
        BrainMaskFileEd->setText(mask);
}

// The settings live in the members of this dialog. They are copied into a temporary options dialog
// and read back only after OK, so cancelling leaves all four unchanged.
void AutomaticSegmentationDlg::slotAutoSegmentationOptionsDlg()
{
    if (!m_Doc)
        return;
    // Deleted on each way out. Having a parent does no harm, because a QObject removes itself from
    // its parent when it is destroyed.
    auto options = std::make_unique<AutoSegmentationOptionsDlg>(this);
    options->setObjectName(QStringLiteral("AutoSegmentationOptionsDlg"));
    options->m_WhiteMatterWidthEstimationMethod->setChecked(m_UseWidthEstimation);
    options->m_WhiteMatterGreyMatterPeakToPeakMethod->setChecked(m_UsePeakToPeakDistance);
    options->m_LetUserCheckEstimatedCutValue->setChecked(m_VerifyCutValue);
    options->GreyMatterWhiteMatterCutPointDSpBx->setValue(double(m_RelativeCutPoint));
    if (!runDialogOver(*options, this).accepted())   // the settings of this dialog only
        return;
    m_UseWidthEstimation = options->m_WhiteMatterWidthEstimationMethod->isChecked();
    m_UsePeakToPeakDistance = options->m_WhiteMatterGreyMatterPeakToPeakMethod->isChecked();
    m_VerifyCutValue = options->m_LetUserCheckEstimatedCutValue->isChecked();
    // The spin box works in double and the member is a float, so the value is narrowed on the way
    // back.
    m_RelativeCutPoint = float(options->GreyMatterWhiteMatterCutPointDSpBx->value());
}
