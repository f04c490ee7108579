#pragma once
// The diffusion twin of the FMR properties window: sizes and storage format
// (read only), voxel size, TR, slice timing and TE, the linked AMR file, and
// the diffusion volumes table. The main window keeps one and binds it to the
// active DMR document.
//
//   auto* dlg = new DMRPropertiesDlg(mainWindow);
//   dlg->doc = dmrDoc;
//   dlg->init();   dlg->show();

#include "preprocessing/dialogs/project_properties_dlg_base.h"
#include "ui_dmr_properties_dlg.h"

class DMRPropertiesDlg : public ProjectPropertiesDlgBase, public Ui::DMRPropertiesDlg
{
    Q_OBJECT

public:
    explicit DMRPropertiesDlg(QWidget* parent = nullptr);

    void updateProperties() override;

public slots:
    void callOptionsDlg() override;
    void callDWIVolumesSpecificationsDlg();
    void slotChangeTE();

protected:
    QString noPositionInfoText() const override;
};
