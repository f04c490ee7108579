/*
 * Fills in and runs the form of the measurement dialog. The constructor connects the buttons;
 * initDlg derives the displayed names from the document, so setDocument has to come first. The
 * radio slots keep the two interpolation choices opposite, and computing just accepts, leaving the
 * choices in the widgets for the caller to read.
 */
#include "anatomy/dialogs/cortical_thickness_measurement_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"

CorticalThicknessMeasurementDlg::CorticalThicknessMeasurementDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComputeThicknessBtn, &QPushButton::clicked, this,
            &CorticalThicknessMeasurementDlg::computeCortexThickness);
    connect(NearestNeighborIntegrationOp, &QRadioButton::clicked, this,
            &CorticalThicknessMeasurementDlg::clickedNearestNeighborInterpolation);
    connect(TrilinearIntegrationOp, &QRadioButton::clicked, this,
            &CorticalThicknessMeasurementDlg::clickedTrilinearInterpolation);
}

CorticalThicknessMeasurementDlg::~CorticalThicknessMeasurementDlg() = default;

void CorticalThicknessMeasurementDlg::setDocument(CerebrixZnDoc* doc)
{
    m_Doc = doc;
}

void CorticalThicknessMeasurementDlg::initDlg()
{
    // m_Doc is a QPointer, so this check also covers a document deleted since setDocument.
    if (!m_Doc)
        return;
    TrilinearIntegrationOp->setChecked(true);
    WMAndGMVMRFileEd->setText(getFileNameFromFullFileName(m_Doc->FileName));
    recommendResultingVMPFileName(m_Doc->FileName);
    ComputeThicknessBtn->setFocus();
}

void CorticalThicknessMeasurementDlg::recommendResultingVMPFileName(QString name)
{
    if (!m_Doc)
        return;
    if (name.isEmpty())
        name = m_Doc->FileName;
    // The folder is dropped: "/data/s01.vmr" gives "s01_Thickness.vmp". The command that reads
    // this field joins it to the folder of the VMR.
    ThicknessAndGradientsVMPFileEd->setText(removeExtension(getFileNameFromFullFileName(name)) +
                                            QStringLiteral("_Thickness.vmp"));
}

void CorticalThicknessMeasurementDlg::computeCortexThickness()
{
    accept();
}

void CorticalThicknessMeasurementDlg::clickedNearestNeighborInterpolation()
{
    NearestNeighborIntegrationOp->setChecked(true);
    TrilinearIntegrationOp->setChecked(false);
}

void CorticalThicknessMeasurementDlg::clickedTrilinearInterpolation()
{
    TrilinearIntegrationOp->setChecked(true);
    NearestNeighborIntegrationOp->setChecked(false);
}
