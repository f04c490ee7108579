#pragma once
// The older-form base of the anatomical dialogs: a language-change event
// applies the form's texts again, as languageChange() does, and group
// boxes hold their contents at the top.

#include "foundation/form_dialog_base.h"

#include <QEvent>
#include <QGroupBox>
#include <QLayout>

class AnatomicalFormDlgBase : public FormDialogBase
{
    Q_OBJECT

public:
    using FormDialogBase::FormDialogBase;

protected:
    // Holds each group box's contents at its top (call after setupUi).
    void alignGroupContentsTop()
    {
        for (QGroupBox* box : findChildren<QGroupBox*>())
            if (box->layout())
                box->layout()->setAlignment(Qt::AlignTop);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            languageChange();
        FormDialogBase::changeEvent(event);
    }
};
