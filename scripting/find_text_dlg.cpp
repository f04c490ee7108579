/*
 * Fills the dialog from its generated form and turns the widgets' states into one search call on
 * the editor that the caller passes; no editor is kept between searches.
 */
#include "scripting/find_text_dlg.h"

#include "scripting/script_code_editor.h"

#include "ui_find_text_dlg_base.h"

FindTextDlgBase::FindTextDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialogBase(parent, modal, flags), m_form(std::make_unique<Ui::FindTextDlgBase>())
{
    m_form->setupUi(this);
    applyObjectName(name);
}

// Defined here because the unique_ptr can only delete the form where its type is complete.
FindTextDlgBase::~FindTextDlgBase() = default;

void FindTextDlgBase::retranslateForm()
{
    m_form->retranslateUi(this);
}

FindTextDlg::FindTextDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FindTextDlgBase(parent, name, modal, flags)
{
    connect(form().pushClose, &QPushButton::clicked, this, &QDialog::close);
    form().textLabel->setBuddy(form().comboFind);
}

bool FindTextDlg::find(ScriptCodeEditor* editor)
{
    if (!editor)
        return false;
    Ui::FindTextDlgBase& f = form();
    const QString text = f.comboFind->currentText();
    f.comboFind->addItem(text);  // every search lists its text, also twice
    // The last argument is inverted: a ticked checkStart passes false. Backward is radioForward
    // being off.
    return editor->find(text, f.checkCase->isChecked(), f.checkWhole->isChecked(), f.radioForward->isChecked(),
                        !f.checkStart->isChecked());
}
