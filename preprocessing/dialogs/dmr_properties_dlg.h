#pragma once
// The diffusion twin of the FMR properties window: sizes and storage format
// (read only), voxel size, TR, slice timing and TE, the linked AMR file, and
// the diffusion volumes table. The main window keeps one and binds it to the
// active DMR document.
//
//   auto* dlg = new DMRPropertiesDlg(mainWindow);
//   dlg->doc = dmrDoc;
//   dlg->init();   dlg->show();

#include "preprocessing/dialogs/project_properties_common.h"
#include "ui_dmr_properties_dlg.h"

#include <QDialog>
#include <QPointer>

class CerebrixZnDoc;

class DMRPropertiesDlg : public QDialog, public Ui::DMRPropertiesDlg
{
    Q_OBJECT

public:
    explicit DMRPropertiesDlg(QWidget* parent = nullptr);

    QPointer<CerebrixZnDoc> doc;   // the bound DMR document, not owned
    bool showWithDocument = true;

    void updateProperties();
    void turnOffVoxelVerify();
    void turnOffTimeVerify();

public slots:
    void init();
    void slotClose();
    void callOptionsDlg();
    void callDWIVolumesSpecificationsDlg();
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
    void slotChangeTE();
    void slotSelectAMRFile();
    void slotLayoutDlg();
    void slotDetachAMRFile();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProjectPropertiesWidgets widgets();
};
