/*
 * Passes parent and flags to QDialog, then applies the object name and modality.
 */
#include "app/form_dlg_base.h"

FormDlgBase::FormDlgBase(QWidget* parent, const QString& name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    if (!name.isEmpty())
        setObjectName(name);
    setModal(modal);
}

FormDlgBase::~FormDlgBase() = default;
