#include "preprocessing/dialogs/fmr_properties_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_hooks.h"
#include "preprocessing/dialogs/fmr_properties_options_dlg.h"

#include <QCloseEvent>
#include <QSignalBlocker>

FMRPropertiesDlg::FMRPropertiesDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    using D = FMRPropertiesDlg;
    connect(m_VoxelResolutionVerified, &QCheckBox::clicked, this, &D::slotVoxelResolutionStatus);
    connect(VoxelResolutionOptionsBtn, &QPushButton::clicked, this, &D::slotPixelResolutionFromFOVDlg);
    connect(m_SliceThickness, &QLineEdit::textChanged, this, &D::slotChangeSliceThickness);
    connect(m_GapThickness, &QLineEdit::textChanged, this, &D::slotChangeGapThickness);
    connect(m_InplaneVoxelSizeY, &QLineEdit::textChanged, this, &D::slotChangeVoxelSizeY);
    connect(m_InplaneVoxelSizeX, &QLineEdit::textChanged, this, &D::slotChangeVoxelSizeX);
    connect(m_SliceTimeCorrectionTR, &QLineEdit::textChanged, this, &D::slotChangeTR);
    connect(m_InterSliceTime, &QLineEdit::textChanged, this, &D::slotChangeInterSliceTime);
    connect(m_TimeResolutionVerified, &QCheckBox::clicked, this, &D::slotTimeResolutionStatus);
    connect(BrowseAMRFileBtn, &QPushButton::clicked, this, &D::slotSelectAMRFile);
    connect(DetachAMRFileBtn, &QPushButton::clicked, this, &D::slotDetachAMRFile);
    connect(BrowsePRTFileBtn, &QPushButton::clicked, this, &D::slotSelectPRTFile);
    connect(DetachPRTFileBtn, &QPushButton::clicked, this, &D::slotDetachPRTFile);
    connect(EditPRTBtn, &QPushButton::clicked, this, &D::slotEditPRTFile);
    connect(POSInfoBtn, &QPushButton::clicked, this, &D::invokePositioningInfoDlg);
    connect(EditLayoutBtn, &QPushButton::clicked, this, &D::slotLayoutDlg);
    connect(OptionsBtn, &QPushButton::clicked, this, &D::callOptionsDlg);
    connect(CloseBtn, &QPushButton::clicked, this, &D::slotClose);
    showWithDocument = true;
    m_PRTFile->setFocus();
}

ProjectPropertiesWidgets FMRPropertiesDlg::widgets()
{
    return {this,          m_InplaneVoxelSizeX,        m_InplaneVoxelSizeY,      m_SliceThickness,
            m_GapThickness, m_SliceTimeCorrectionTR,  m_InterSliceTime,         m_VoxelResolutionVerified,
            m_TimeResolutionVerified, m_AMRFile,       DetachAMRFileBtn};
}

void FMRPropertiesDlg::init()
{
    updateProperties();
}

void FMRPropertiesDlg::updateProperties()
{
    // Commands of other windows: a missing one leaves its button disabled.
    POSInfoBtn->setEnabled(bool(g_ProjectPropertiesHooks.runPositioningInfoDlg));
    EditLayoutBtn->setEnabled(projectProperties::mainWindowHas("slotLayoutOptions()"));
    const bool canEditProtocol = projectProperties::mainWindowHas("slotStimulationProtocol()");
    if (!doc)
        return;
    m_NrOfSlices->setText(QString::number(doc->NrOfSlices));
    m_NrOfVolumes->setText(QString::number(doc->NrOfVolumes));
    m_NrOfSkippedVolumes->setText(QString::number(doc->NrOfSkippedVolumes));
    projectProperties::fillResolution(widgets(), *doc);
    const QString& prt = doc->protocolFileName;
    const bool linked = !prt.isEmpty() && prt != QLatin1String("<none>");
    m_PRTFile->setText(linked ? prt : QString());
    DetachPRTFileBtn->setEnabled(linked);
    EditPRTBtn->setEnabled(linked && canEditProtocol);
}

void FMRPropertiesDlg::turnOffVoxelVerify()
{
    if (doc)
        projectProperties::turnOffVoxelVerify(widgets(), *doc);
}

void FMRPropertiesDlg::turnOffTimeVerify()
{
    if (doc)
        projectProperties::turnOffTimeVerify(widgets(), *doc);
}

void FMRPropertiesDlg::slotClose()
{
    showWithDocument = false;
    hide();
}

void FMRPropertiesDlg::closeEvent(QCloseEvent* event)
{
    showWithDocument = false;
    hide();
    event->ignore();   // hidden, not destroyed
}

void FMRPropertiesDlg::callOptionsDlg()
{
    if (!doc)
        return;
    auto* dlg = new FMRPropertiesOptionsDlg(this);
    dlg->setObjectName(QStringLiteral("EditFMRPropertiesOptionsDlg"));
    dlg->bind(doc);
    dlg->exec();
    delete dlg;
}

void FMRPropertiesDlg::invokePositioningInfoDlg()
{
    if (doc)
        projectProperties::invokePositioningInfo(
            this, *doc, QStringLiteral("INFO: This FMR document does not contain header-based positioning information."));
}

void FMRPropertiesDlg::slotVoxelResolutionStatus()
{
    if (doc)
        projectProperties::voxelResolutionStatus(widgets(), *doc);
}

void FMRPropertiesDlg::slotChangeVoxelSizeX()
{
    if (doc)
        projectProperties::changeInplaneX(widgets(), *doc);
}

void FMRPropertiesDlg::slotChangeVoxelSizeY()
{
    if (doc)
        projectProperties::changeInplaneY(widgets(), *doc);
}

void FMRPropertiesDlg::slotChangeSliceThickness()
{
    if (doc)
        projectProperties::changeSliceThickness(widgets(), *doc);
}

void FMRPropertiesDlg::slotChangeGapThickness()
{
    if (doc)
        projectProperties::changeGapThickness(widgets(), *doc);
}

void FMRPropertiesDlg::slotPixelResolutionFromFOVDlg()
{
    if (doc)
        projectProperties::pixelResolutionFromFOV(widgets(), *doc);
}

void FMRPropertiesDlg::slotTimeResolutionStatus()
{
    if (doc)
        projectProperties::timeResolutionStatus(widgets(), *doc);
}

void FMRPropertiesDlg::slotChangeTR()
{
    if (doc)
        projectProperties::changeTR(widgets(), *doc);
}

void FMRPropertiesDlg::slotChangeInterSliceTime()
{
    if (doc)
        projectProperties::changeInterSliceTime(widgets(), *doc);
}

void FMRPropertiesDlg::slotSelectAMRFile()
{
    if (doc && projectProperties::selectAMRFile(widgets(), *doc))
        updateProperties();
}

void FMRPropertiesDlg::slotDetachAMRFile()
{
    if (doc && projectProperties::detachAMRFile(*doc))
        updateProperties();
}

void FMRPropertiesDlg::slotSelectPRTFile()
{
    if (!doc)
        return;
    const QString name = projectProperties::chooseLinkedFile(this, QStringLiteral("Select Reference PRT File"),
                                                             QStringLiteral("Stimulation protocol files (*.prt)"), *doc);
    if (name.isEmpty())
        return;
    const QString old = doc->protocolFileName;
    doc->nrOfLinkedProtocols = 1;
    doc->protocolFileName = name;
    if (!projectProperties::saveProject(*doc)) {
        doc->protocolFileName = old;
        return;
    }
    doc->loadStimulationProtocol(false);
    if (g_DocumentHooks.updateDlgsAfterLoad)
        g_DocumentHooks.updateDlgsAfterLoad();
    else
        updateProperties();
}

void FMRPropertiesDlg::slotEditPRTFile()
{
    if (doc)
        projectProperties::callMainWindow("slotStimulationProtocol");
}

void FMRPropertiesDlg::slotLayoutDlg()
{
    if (doc)
        projectProperties::callMainWindow("slotLayoutOptions");
}

void FMRPropertiesDlg::slotDetachPRTFile()
{
    if (!doc)
        return;
    doc->deleteProtocol(true);
    updateProperties();
}
