#pragma once
// The modeless tool window over the header of the active functional project:
// sizes (read only), voxel size, TR and slice timing with their "Verified"
// boxes (a click writes the project file), and the linked AMR and protocol
// files. The main window keeps one and binds it to the active FMR document.
//
//   auto* dlg = new FMRPropertiesDlg(mainWindow);
//   dlg->doc = fmrDoc;
//   dlg->init();   dlg->show();

#include "preprocessing/dialogs/project_properties_dlg_base.h"
#include "ui_fmr_properties_dlg.h"

class FMRPropertiesDlg : public ProjectPropertiesDlgBase, public Ui::FMRPropertiesDlg
{
    Q_OBJECT

public:
    explicit FMRPropertiesDlg(QWidget* parent = nullptr);

    void updateProperties() override;

public slots:
    void callOptionsDlg() override;
    void slotSelectPRTFile();
    void slotEditPRTFile();
    void slotDetachPRTFile();

protected:
    QString noPositionInfoText() const override;
};
