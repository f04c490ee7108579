#pragma once
// What the FMR and DMR properties windows share as a window: the bound
// document, the reopen flag, the voxel and time resolution controls, the AMR
// group and the bottom buttons. A derived window builds its form, hands the
// shared widgets to connectSharedControls (connectSharedControlsOf where its
// form names them alike) and fills its own fields in updateProperties.
//
//   class FMRPropertiesDlg : public ProjectPropertiesDlgBase, public Ui::FMRPropertiesDlg { ... };
//   setupUi(this);  connectSharedControlsOf(*this);

#include "preprocessing/dialogs/project_properties_common.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class ProjectPropertiesDlgBase : public QDialog
{
    Q_OBJECT

public:
    QPointer<CerebrixZnDoc> doc;   // the bound project, not owned; none while unbound
    bool showWithDocument = true;  // false once the user closed the window

    virtual void updateProperties() = 0;
    void turnOffVoxelVerify();
    void turnOffTimeVerify();

public slots:
    void init();
    void slotClose();
    virtual void callOptionsDlg() = 0;
    void invokePositioningInfoDlg();
    void slotVoxelResolutionStatus();
    void slotChangeVoxelSizeX();
    void slotChangeVoxelSizeY();
    void slotChangeSliceThickness();
    void slotChangeGapThickness();
    void slotPixelResolutionFromFOVDlg();
    void slotTimeResolutionStatus();
    void slotChangeTR();
    void slotChangeInterSliceTime();
    void slotSelectAMRFile();
    void slotLayoutDlg();
    void slotDetachAMRFile();

protected:
    explicit ProjectPropertiesDlgBase(QWidget* parent);
    // Connects the shared controls to the slots above and adds the tool-window flag.
    void connectSharedControls(const ProjectPropertiesWidgets& widgets, QPushButton* posInfo, QPushButton* layout,
                               QPushButton* options, QPushButton* close);
    // The same for a window whose form names the shared widgets alike.
    template <typename Form>
    void connectSharedControlsOf(Form& form)
    {
        connectSharedControls({this, form.m_InplaneVoxelSizeX, form.m_InplaneVoxelSizeY, form.m_SliceThickness,
                               form.m_GapThickness, form.m_SliceTimeCorrectionTR, form.m_InterSliceTime,
                               form.m_VoxelResolutionVerified, form.m_TimeResolutionVerified,
                               form.VoxelResolutionOptionsBtn, form.m_AMRFile, form.BrowseAMRFileBtn,
                               form.DetachAMRFileBtn},
                              form.POSInfoBtn, form.EditLayoutBtn, form.OptionsBtn, form.CloseBtn);
    }
    // Button states that depend on other windows, and the shared fields from the document.
    void refreshSharedControls();
    void closeEvent(QCloseEvent* event) override;
    // The box shown when the project holds no header-based position information.
    virtual QString noPositionInfoText() const = 0;

    ProjectPropertiesWidgets m_widgets;

private:
    QPushButton* m_posInfoBtn = nullptr;
    QPushButton* m_layoutBtn = nullptr;
};
