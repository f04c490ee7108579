#pragma once
// The modeless tool window over the header of the active functional project:
// sizes (read only), voxel size, TR and slice timing with their "Verified"
// boxes (a click writes the project file), and the linked AMR and protocol
// files. The main window keeps one and binds it to the active FMR document.
//
//   auto* dlg = new FMRPropertiesDlg(mainWindow);
//   dlg->doc = fmrDoc;
//   dlg->init();   dlg->show();

#include "preprocessing/dialogs/project_properties_common.h"
#include "ui_fmr_properties_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class FMRPropertiesDlg : public QDialog, public Ui::FMRPropertiesDlg
{
    Q_OBJECT

public:
    explicit FMRPropertiesDlg(QWidget* parent = nullptr);

    QPointer<CerebrixZnDoc> doc;   // the bound FMR document, not owned
    bool showWithDocument = true;  // false once the user closed the window

    void updateProperties();
    void turnOffVoxelVerify();
    void turnOffTimeVerify();

public slots:
    void init();
    void slotClose();
    void callOptionsDlg();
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
    void slotSelectPRTFile();
    void slotEditPRTFile();
    void slotLayoutDlg();
    void slotDetachAMRFile();
    void slotDetachPRTFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProjectPropertiesWidgets widgets();
};
