#pragma once
// Options of a GE_I functional series spread over numbered folders: the
// folder step and whether slice and volume counts are guessed from the
// file numbers.
//
//   GEParametersForCreateFMRDlg dlg(this, "GEParametersForCreateFMRDlg", true);
//   dlg.Plus20SpinBox->setValue(20);
//   if (runDialogOver(dlg, this).accepted()) step = dlg.Plus20SpinBox->value();

#include "foundation/form_dialog_base.h"
#include "ui_ge_parameters_for_create_fmr_dlg.h"

class GEParametersForCreateFMRDlg : public FormDialog<Ui::GEParametersForCreateFMRDlg>
{
    Q_OBJECT

public:
    explicit GEParametersForCreateFMRDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                                         Qt::WindowFlags flags = Qt::WindowFlags());
};
