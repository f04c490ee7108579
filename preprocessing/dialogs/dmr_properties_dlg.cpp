#include "preprocessing/dialogs/dmr_properties_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "preprocessing/dialogs/dmr_properties_options_dlg.h"
#include "preprocessing/preprocessing_values.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include <cmath>

DMRPropertiesDlg::DMRPropertiesDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    using D = DMRPropertiesDlg;
    connect(m_VoxelResolutionVerified, &QCheckBox::clicked, this, &D::slotVoxelResolutionStatus);
    connect(VoxelResolutionOptionsBtn, &QPushButton::clicked, this, &D::slotPixelResolutionFromFOVDlg);
    connect(m_SliceThickness, &QLineEdit::textChanged, this, &D::slotChangeSliceThickness);
    connect(m_GapThickness, &QLineEdit::textChanged, this, &D::slotChangeGapThickness);
    connect(m_InplaneVoxelSizeY, &QLineEdit::textChanged, this, &D::slotChangeVoxelSizeY);
    connect(m_InplaneVoxelSizeX, &QLineEdit::textChanged, this, &D::slotChangeVoxelSizeX);
    connect(m_SliceTimeCorrectionTR, &QLineEdit::textChanged, this, &D::slotChangeTR);
    connect(m_InterSliceTime, &QLineEdit::textChanged, this, &D::slotChangeInterSliceTime);
    connect(TEEd, &QLineEdit::textChanged, this, &D::slotChangeTE);
    connect(m_TimeResolutionVerified, &QCheckBox::clicked, this, &D::slotTimeResolutionStatus);
    connect(BrowseAMRFileBtn, &QPushButton::clicked, this, &D::slotSelectAMRFile);
    connect(DetachAMRFileBtn, &QPushButton::clicked, this, &D::slotDetachAMRFile);
    connect(POSInfoBtn, &QPushButton::clicked, this, &D::invokePositioningInfoDlg);
    connect(EditLayoutBtn, &QPushButton::clicked, this, &D::slotLayoutDlg);
    connect(GradientsTableBtn, &QPushButton::clicked, this, &D::callDWIVolumesSpecificationsDlg);
    connect(OptionsBtn, &QPushButton::clicked, this, &D::callOptionsDlg);
    connect(CloseBtn, &QPushButton::clicked, this, &D::slotClose);
    showWithDocument = true;
}

ProjectPropertiesWidgets DMRPropertiesDlg::widgets()
{
    return {this,          m_InplaneVoxelSizeX,        m_InplaneVoxelSizeY,      m_SliceThickness,
            m_GapThickness, m_SliceTimeCorrectionTR,  m_InterSliceTime,         m_VoxelResolutionVerified,
            m_TimeResolutionVerified, m_AMRFile,       DetachAMRFileBtn};
}

void DMRPropertiesDlg::init()
{
    updateProperties();
}

void DMRPropertiesDlg::updateProperties()
{
    POSInfoBtn->setEnabled(bool(g_ProjectPropertiesHooks.runPositioningInfoDlg));
    GradientsTableBtn->setEnabled(bool(g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg));
    EditLayoutBtn->setEnabled(projectProperties::mainWindowHas("slotLayoutOptions()"));
    if (!doc)
        return;
    m_NrOfSlices->setText(QString::number(doc->NrOfSlices));
    m_NrOfVolumes->setText(QString::number(doc->NrOfVolumes));
    DWIStorageFormatEd->setText(QString::number(doc->DataStorageFormat));
    projectProperties::fillResolution(widgets(), *doc);
    const QSignalBlocker block(TEEd);
    TEEd->setText(headerValueText(doc->TE));
}

void DMRPropertiesDlg::turnOffVoxelVerify()
{
    if (doc)
        projectProperties::turnOffVoxelVerify(widgets(), *doc);
}

void DMRPropertiesDlg::turnOffTimeVerify()
{
    if (doc)
        projectProperties::turnOffTimeVerify(widgets(), *doc);
}

void DMRPropertiesDlg::slotClose()
{
    showWithDocument = false;
    hide();
}

void DMRPropertiesDlg::closeEvent(QCloseEvent* event)
{
    showWithDocument = false;
    hide();
    event->ignore();   // hidden, not destroyed
}

void DMRPropertiesDlg::callOptionsDlg()
{
    if (!doc)
        return;
    auto* dlg = new DMRPropertiesOptionsDlg(this);
    dlg->setObjectName(QStringLiteral("DMRPropertiesOptionsDlg"));
    dlg->bind(doc);
    dlg->exec();
    updateProperties();   // the prefix or storage format may have changed
    delete dlg;
}

void DMRPropertiesDlg::callDWIVolumesSpecificationsDlg()
{
    if (!doc || !g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg)
        return;
    if (g_ProjectPropertiesHooks.runDWIVolumesSpecificationsDlg(this, *doc))
        doc->saveDMRFile();
}

void DMRPropertiesDlg::invokePositioningInfoDlg()
{
    if (doc)
        projectProperties::invokePositioningInfo(
            this, *doc, QStringLiteral("INFO: This DMR document does not contain header-based positioning information."));
}

void DMRPropertiesDlg::slotVoxelResolutionStatus()
{
    if (doc)
        projectProperties::voxelResolutionStatus(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeVoxelSizeX()
{
    if (doc)
        projectProperties::changeInplaneX(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeVoxelSizeY()
{
    if (doc)
        projectProperties::changeInplaneY(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeSliceThickness()
{
    if (doc)
        projectProperties::changeSliceThickness(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeGapThickness()
{
    if (doc)
        projectProperties::changeGapThickness(widgets(), *doc);
}

void DMRPropertiesDlg::slotPixelResolutionFromFOVDlg()
{
    if (doc)
        projectProperties::pixelResolutionFromFOV(widgets(), *doc);
}

void DMRPropertiesDlg::slotTimeResolutionStatus()
{
    if (doc)
        projectProperties::timeResolutionStatus(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeTR()
{
    if (doc)
        projectProperties::changeTR(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeInterSliceTime()
{
    if (doc)
        projectProperties::changeInterSliceTime(widgets(), *doc);
}

void DMRPropertiesDlg::slotChangeTE()
{
    if (!doc)
        return;
    bool ok = false;
    const float te = TEEd->text().trimmed().toFloat(&ok);
    if (ok && std::isfinite(te) && te >= 0.0f)   // anything else leaves TE as it was
        doc->TE = te;
}

void DMRPropertiesDlg::slotSelectAMRFile()
{
    if (doc && projectProperties::selectAMRFile(widgets(), *doc))
        updateProperties();
}

void DMRPropertiesDlg::slotLayoutDlg()
{
    if (doc)
        projectProperties::callMainWindow("slotLayoutOptions");
}

void DMRPropertiesDlg::slotDetachAMRFile()
{
    if (doc && projectProperties::detachAMRFile(*doc))
        updateProperties();
}
