/*
 * Runs the coregistration windows and carries their choices into the document. The tab options are
 * preset by setDocValues, changed live where the matching display is on, and stored as a whole by
 * writeBack after OK. The volume-to-volume run offers a method and a file name, then fits and
 * saves the transformation. Both runs stop without touching the document again when their dialog
 * is not accepted.
 */
#include "spatial/dialogs/coregistration_options_dlgs.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "spatial/coregistration_choices.h"
#include "spatial/corresponding_points_edit.h"
#include "foundation/dialog_watch.h"

#include <QPlainTextEdit>

CoregistrationTabOptionsDlg::CoregistrationTabOptionsDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(LowEdgeThresholdSpBx, &QSpinBox::valueChanged, this, &CoregistrationTabOptionsDlg::changedLowEdgeThreshold);
    connect(HighEdgeThresholdSpBx, &QSpinBox::valueChanged, this,
            &CoregistrationTabOptionsDlg::changedHighEdgeThreshold);
    // The blend factor has no live slot in this class; its new value reaches the document through
    // writeBack.
    connect(CheckSizeSpBx, &QSpinBox::valueChanged, this, &CoregistrationTabOptionsDlg::changedMosaicSize);
}

CoregistrationTabOptionsDlg::~CoregistrationTabOptionsDlg() = default;

void CoregistrationTabOptionsDlg::setDocValues()
{
    if (!m_doc)
        return;
    // Presetting is no user change: the live slots stay quiet.
    const QSignalBlocker low(LowEdgeThresholdSpBx), high(HighEdgeThresholdSpBx), size(CheckSizeSpBx);
    LowEdgeThresholdSpBx->setValue(m_doc->lowEdgeThreshold);
    HighEdgeThresholdSpBx->setValue(m_doc->highEdgeThreshold);
    CheckSizeSpBx->setValue(m_doc->mosaicSize);
    // Needs no signal blocker, as this class connects nothing to this box.
    BlendModeTransparencyDSpBx->setValue(double(m_doc->blendFactor));
}

// Stores all four values, including those the live slots passed over because their display was
// off. It emits no documentChanged, so a redraw is up to the caller.
void CoregistrationTabOptionsDlg::writeBack() const
{
    if (!m_doc)
        return;
    m_doc->lowEdgeThreshold = LowEdgeThresholdSpBx->value();
    m_doc->highEdgeThreshold = HighEdgeThresholdSpBx->value();
    m_doc->mosaicSize = CheckSizeSpBx->value();
    m_doc->blendFactor = float(BlendModeTransparencyDSpBx->value());
}

void CoregistrationTabOptionsDlg::changedLowEdgeThreshold()
{
    // The threshold affects the picture only in the blended edges display. Outside it the change
    // waits for writeBack and no redraw is triggered.
    if (!m_doc || !m_doc->blendEdgesDisplay)
        return;
    m_doc->lowEdgeThreshold = LowEdgeThresholdSpBx->value();
    emit m_doc->documentChanged();
}

void CoregistrationTabOptionsDlg::changedHighEdgeThreshold()
{
    if (!m_doc || !m_doc->blendEdgesDisplay)
        return;
    m_doc->highEdgeThreshold = HighEdgeThresholdSpBx->value();
    emit m_doc->documentChanged();
}

void CoregistrationTabOptionsDlg::changedMosaicSize()
{
    // Same rule as for the thresholds, but tied to the mosaic display.
    if (!m_doc || !m_doc->mosaicDisplay)
        return;
    m_doc->mosaicSize = CheckSizeSpBx->value();
    emit m_doc->documentChanged();
}

VMRVMRCoregistrationOptionsDlg::VMRVMRCoregistrationOptionsDlg(QWidget* parent, const char* name, bool modal,
                                                               Qt::WindowFlags flags)
    : VMRVMRCoregistrationOptionsDlgBase(parent, name, modal, flags)
{
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_MultiScaleIntensityMethod, &QRadioButton::clicked, this,
            &VMRVMRCoregistrationOptionsDlg::clickedMultiScaleIntensityApproach);
    connect(m_MatchSpecifiedPointsMethod, &QRadioButton::clicked, this,
            &VMRVMRCoregistrationOptionsDlg::clickedPointMatchingApproach);
}

VMRVMRCoregistrationOptionsDlg::~VMRVMRCoregistrationOptionsDlg() = default;

void VMRVMRCoregistrationOptionsDlg::clickedMultiScaleIntensityApproach()
{
    // The chosen button is switched on first: in an exclusive group Qt does not let the checked
    // button be switched off directly. Setting both also keeps them exclusive if the form does not
    // group them.
    m_MultiScaleIntensityMethod->setChecked(true);
    m_MatchSpecifiedPointsMethod->setChecked(false);
}

void VMRVMRCoregistrationOptionsDlg::clickedPointMatchingApproach()
{
    m_MatchSpecifiedPointsMethod->setChecked(true);
    m_MultiScaleIntensityMethod->setChecked(false);
}

TransformationMatrixInfoDlg::TransformationMatrixInfoDlg(QWidget* parent, const char* name, bool modal,
                                                         Qt::WindowFlags flags)
    : TransformationMatrixInfoDlgBase(parent, name, modal, flags)
{
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TransformationMatrixInfoDlg::~TransformationMatrixInfoDlg() = default;

void showTransformationMatrixInfo(QWidget* parent, const C3dMatrix& m)
{
    TransformationMatrixInfoDlg dlg(parent, "TransformationMatrixInfoDlg", true);
    dlg.m_TransformationValues->setPlainText(transformationMatrixText(m));
    (void)runDialogHoldingNothing(dlg);   // shows a copy of the matrix
}

bool runCoregistrationTabOptions(QWidget* parent, CerebrixZnDoc& doc)
{
    CoregistrationTabOptionsDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("CoregistrationTabOptionsDlg"));
    dlg.setDocument(&doc);
    dlg.setDocValues();
    // The result is also negative when the document went away with its window, so doc must not be
    // used after a refusal.
    if (!runDialogOver(dlg, &doc).accepted())
        return false;
    dlg.writeBack();
    return true;
}

bool runVMRVMRCoregistration(QWidget* parent, CerebrixZnDoc& doc, const std::function<void()>& beforeFit)
{
    // There is nothing to align to without secondary voxels and at least one slice.
    if (doc.SecondaryVMRData.empty() || doc.SecondaryDimZ < 1)
        return false;
    VMRVMRCoregistrationOptionsDlg dlg(parent, "VMRVMRCoregistrationOptionsDlg", true);
    // With enough complete pairs, point matching is enabled and preselected; otherwise it is
    // greyed out and the intensity method is the preset.
    const bool points = pointMatchingPossible(completePointPairs(doc.CorrespondingPoints));
    dlg.m_MatchSpecifiedPointsMethod->setEnabled(points);
    dlg.m_MatchSpecifiedPointsMethod->setChecked(points);
    dlg.m_MultiScaleIntensityMethod->setChecked(!points);
    // The stored name is preferred, with the file name as fallback. The result labels the target,
    // goes into the proposed file name, and stands in as target file when no full name is known.
    const QString secondary =
        doc.SecondaryVMRName.isEmpty() ? getFileNameFromFullFileName(doc.SecondaryVMRFileName) : doc.SecondaryVMRName;
    dlg.m_SourceVMRFile->setText(getFileNameFromFullFileName(doc.FileName));
    dlg.m_TargetVMRFile->setText(secondary);
    dlg.m_TRFFileName->setText(vmrVmrTRFProposal(doc.FileName, secondary));
    dlg.GoBtn->setFocus();
    if (!runDialogOver(dlg, &doc).accepted())   // cancelled, or the document went with its window
        return false;
    // The choices and the path are read before beforeFit runs, so nothing it does to the document
    // can alter them.
    const bool matchPoints = dlg.m_MatchSpecifiedPointsMethod->isChecked();
    const QString path = vmrVmrTRFPath(dlg.m_TRFFileName->text(), doc.FileName);
    doc.trfSourceFile = doc.FileName;
    doc.trfTargetFile = doc.SecondaryVMRFileName.isEmpty() ? secondary : doc.SecondaryVMRFileName;
    // The callback is optional; calling an empty std::function would throw.
    if (beforeFit)
        beforeFit();
    // Only the chosen method runs, and a failed fit returns before anything is saved. The caller
    // sees the same false for a cancelled dialog, a failed fit and a failed save.
    if (!(matchPoints ? fitCorrespondingPoints(doc) : doc.alignVMR2VMR()))
        return false;
    return doc.saveTransformationCheckFilename(path, true);
}
