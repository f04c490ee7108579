/*
 * Routes the signals of the shared controls to the projectProperties functions, passing the stored
 * widgets and the bound document. The document is held by a QPointer that turns null when it is
 * destroyed, so the slots test it first and do nothing while unbound. A derived window must call
 * connectSharedControls once its form is built and before any refresh; closing merely hides the
 * window, so it can be shown again.
 */
#include "preprocessing/dialogs/project_properties_dlg_base.h"

#include "document/cerebrix_zn_doc.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pp = projectProperties;

ProjectPropertiesDlgBase::ProjectPropertiesDlgBase(QWidget* parent) : QDialog(parent) {}

// Call it once per window: a second call would connect every control twice, and each edit would be
// handled twice.
void ProjectPropertiesDlgBase::connectSharedControls(const ProjectPropertiesWidgets& w, QPushButton* posInfo,
                                                     QPushButton* layout, QPushButton* options, QPushButton* close)
{
    m_widgets = w;
    m_posInfoBtn = posInfo;
    m_layoutBtn = layout;
    // Changing the flags hides a visible window in Qt, so this belongs before the first show.
    setWindowFlags(windowFlags() | Qt::Tool);
    using D = ProjectPropertiesDlgBase;
    // The boxes use clicked, which setChecked does not emit, so a box changed by code never saves
    // the project.
    connect(w.voxelVerified, &QCheckBox::clicked, this, &D::slotVoxelResolutionStatus);
    // The fields use textChanged, which setText emits too. That is how sizes from the
    // field-of-view dialog and the computed inter-slice time reach the document.
    connect(w.sliceThickness, &QLineEdit::textChanged, this, &D::slotChangeSliceThickness);
    connect(w.gapThickness, &QLineEdit::textChanged, this, &D::slotChangeGapThickness);
    connect(w.inplaneY, &QLineEdit::textChanged, this, &D::slotChangeVoxelSizeY);
    connect(w.inplaneX, &QLineEdit::textChanged, this, &D::slotChangeVoxelSizeX);
    connect(w.tr, &QLineEdit::textChanged, this, &D::slotChangeTR);
    connect(w.interSliceTime, &QLineEdit::textChanged, this, &D::slotChangeInterSliceTime);
    connect(w.timeVerified, &QCheckBox::clicked, this, &D::slotTimeResolutionStatus);
    connect(w.voxelOptions, &QPushButton::clicked, this, &D::slotPixelResolutionFromFOVDlg);
    connect(w.browseAMR, &QPushButton::clicked, this, &D::slotSelectAMRFile);
    connect(w.detachAMR, &QPushButton::clicked, this, &D::slotDetachAMRFile);
    connect(posInfo, &QPushButton::clicked, this, &D::invokePositioningInfoDlg);
    connect(layout, &QPushButton::clicked, this, &D::slotLayoutDlg);
    connect(options, &QPushButton::clicked, this, &D::callOptionsDlg);
    connect(close, &QPushButton::clicked, this, &D::slotClose);
    showWithDocument = true;
}

// Needs the button pointers set by connectSharedControls, which are null until then. Filling
// blocks the edit signals, so a refresh keeps the confirmations.
void ProjectPropertiesDlgBase::refreshSharedControls()
{
    // Commands of other windows: a missing one leaves its button disabled.
    m_posInfoBtn->setEnabled(bool(g_ProjectPropertiesHooks.runPositioningInfoDlg));
    m_layoutBtn->setEnabled(pp::mainWindowHas("slotLayoutOptions()"));
    if (doc)
        pp::fillResolution(m_widgets, *doc);
}

// Reaches the derived window through a pure virtual method, so it must not be called from this
// base constructor.
void ProjectPropertiesDlgBase::init()
{
    updateProperties();
}

void ProjectPropertiesDlgBase::turnOffVoxelVerify()
{
    if (doc)
        pp::turnOffVoxelVerify(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::turnOffTimeVerify()
{
    if (doc)
        pp::turnOffTimeVerify(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotClose()
{
    showWithDocument = false;
    hide();
}

// Treats the window's own close button like CloseBtn, so both clear showWithDocument.
void ProjectPropertiesDlgBase::closeEvent(QCloseEvent* event)
{
    slotClose();
    event->ignore();   // hidden, not destroyed
}

void ProjectPropertiesDlgBase::invokePositioningInfoDlg()
{
    if (doc)
        pp::invokePositioningInfo(this, *doc, noPositionInfoText());
}

void ProjectPropertiesDlgBase::slotVoxelResolutionStatus()
{
    if (doc)
        pp::voxelResolutionStatus(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotChangeVoxelSizeX()
{
    if (doc)
        pp::changeInplaneX(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotChangeVoxelSizeY()
{
    if (doc)
        pp::changeInplaneY(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotChangeSliceThickness()
{
    if (doc)
        pp::changeSliceThickness(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotChangeGapThickness()
{
    if (doc)
        pp::changeGapThickness(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotPixelResolutionFromFOVDlg()
{
    if (doc)
        pp::pixelResolutionFromFOV(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotTimeResolutionStatus()
{
    if (doc)
        pp::timeResolutionStatus(m_widgets, *doc);
}

// If the computed inter-slice text differs from the field, slotChangeInterSliceTime runs nested
// inside this call.
void ProjectPropertiesDlgBase::slotChangeTR()
{
    if (doc)
        pp::changeTR(m_widgets, *doc);
}

void ProjectPropertiesDlgBase::slotChangeInterSliceTime()
{
    if (doc)
        pp::changeInterSliceTime(m_widgets, *doc);
}

// A cancelled chooser, a closed document or a failed write returns false, and the fields are left
// as they are.
void ProjectPropertiesDlgBase::slotSelectAMRFile()
{
    if (doc && pp::selectAMRFile(m_widgets, *doc))
        updateProperties();
}

void ProjectPropertiesDlgBase::slotLayoutDlg()
{
    // The bare slot name is right here, while refreshSharedControls asks with the parentheses.
    if (doc)
        pp::callMainWindow("slotLayoutOptions");
}

void ProjectPropertiesDlgBase::slotDetachAMRFile()
{
    if (doc && pp::detachAMRFile(*doc))
        updateProperties();
}
