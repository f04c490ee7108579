/*
 * Connects OK and Cancel to accept and reject; the chosen values stay in the form's widgets, where
 * the caller reads them after the run.
 */
#include "import/dialogs/ge_parameters_for_create_fmr_dlg.h"

GEParametersForCreateFMRDlg::GEParametersForCreateFMRDlg(QWidget* parent, const char* name, bool modal,
                                                         Qt::WindowFlags flags)
    : FormDialog(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}
