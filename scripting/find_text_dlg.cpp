#include "scripting/find_text_dlg.h"

#include "scripting/script_code_editor.h"

FindTextDlgBase::FindTextDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialogBase(parent, modal, flags)
{
    setupUi(this);
    applyObjectName(name);
}

FindTextDlg::FindTextDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FindTextDlgBase(parent, name, modal, flags)
{
    connect(pushClose, &QPushButton::clicked, this, &QDialog::close);
    textLabel->setBuddy(comboFind);
}

bool FindTextDlg::find(ScriptCodeEditor* editor)
{
    if (!editor)
        return false;
    const QString text = comboFind->currentText();
    comboFind->addItem(text);  // every search lists its text, also twice
    return editor->find(text, checkCase->isChecked(), checkWhole->isChecked(), radioForward->isChecked(),
                        !checkStart->isChecked());
}
