#pragma once
// The forms of the two map combination dialogs (volume and surface maps):
// two lists of maps, the move buttons, the operations with their value
// fields and the exclusion options. The forms compute nothing; the derived
// dialogs fill the lists and connect the buttons. Each list starts with the
// placeholder "New Item", and languageChange() puts it back.
//
//   class CombineVMPsDlg : public CombineVMPsDlgBase { ... };

#include "foundation/form_dialog_base.h"
#include "ui_combine_smps_dlg_base.h"
#include "ui_combine_vmps_dlg_base.h"

#include <QListWidget>

// Empties both lists and adds the placeholder to each.
void resetCombineFormLists(QListWidget* group1, QListWidget* group2);

template <class Form>
class CombineMapsForm : public FormDialog<Form>
{
public:
    explicit CombineMapsForm(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                             Qt::WindowFlags flags = Qt::WindowFlags())
        : FormDialog<Form>(parent, name, modal, flags)
    {
        resetCombineFormLists(this->Group1ListBox, this->Group2ListBox);
    }

protected:
    void retranslateForm() override
    {
        FormDialog<Form>::retranslateForm();
        resetCombineFormLists(this->Group1ListBox, this->Group2ListBox);
    }
};

class CombineVMPsDlgBase : public CombineMapsForm<Ui::CombineVMPsDlgBase>
{
    Q_OBJECT

public:
    using CombineMapsForm::CombineMapsForm;
};

class CombineSMPsDlgBase : public CombineMapsForm<Ui::CombineSMPsDlgBase>
{
    Q_OBJECT

public:
    using CombineMapsForm::CombineMapsForm;
};
