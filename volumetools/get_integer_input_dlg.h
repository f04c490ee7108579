#pragma once
// A small modal dialog that asks for one integer: the caller sets the
// label, the spin box's range and value, runs it and reads the spin box.
//
//   GetIntegerInputDlg dlg(parent, "GetIntegerInputDlg", true);
//   dlg.GetInputLbl->setText("Cut:");  dlg.ValueSpinBox->setRange(20, 220);
//   if (runDialogHoldingNothing(dlg) == QDialog::Accepted) use(dlg.ValueSpinBox->value());

#include "foundation/form_dialog_base.h"
#include "ui_get_integer_input_dlg.h"

class GetIntegerInputDlg : public FormDialog<Ui::GetIntegerInputDlg>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};
