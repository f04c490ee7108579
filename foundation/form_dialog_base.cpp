/*
 * Applies the modal flag, routes languageChange() to the derived form's retranslateForm(), and
 * keeps the current object name when a null or empty one is passed.
 */
#include "foundation/form_dialog_base.h"

FormDialogBase::FormDialogBase(QWidget* parent, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setModal(modal);
}

void FormDialogBase::languageChange()
{
    retranslateForm();
}

void FormDialogBase::applyObjectName(const char* name)
{
    if (name && *name)
        setObjectName(QString::fromLatin1(name));
}

void FormDialogBase::applyObjectName(const QString& name)
{
    if (!name.isEmpty())
        setObjectName(name);
}
