#pragma once

// "Find Text": the modeless search dialog of the script editor. Each search
// appends the text to the combo's list and asks the editor to find it with
// the chosen options; a miss changes nothing and says nothing.
//
//   auto* find = new FindTextDlg(editorWindow, "FindTextDlg", false, {});
//   connect(find->form().pushFind, &QPushButton::clicked, editorWindow, &ScriptEditorMainWindow::editFind);
//   find->find(currentEditor);

#include "foundation/form_dialog_base.h"

#include <memory>

class ScriptCodeEditor;
namespace Ui {
class FindTextDlgBase;
}

class FindTextDlgBase : public FormDialogBase
{
    Q_OBJECT

public:
    FindTextDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);
    ~FindTextDlgBase() override;

    // The generated form: comboFind, checkWhole, checkCase, checkStart,
    // radioForward, radioBackward, pushFind, pushClose.
    Ui::FindTextDlgBase& form() { return *m_form; }

protected:
    void retranslateForm() override;

private:
    std::unique_ptr<Ui::FindTextDlgBase> m_form;
};

class FindTextDlg : public FindTextDlgBase
{
    Q_OBJECT

public:
    FindTextDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    // Nothing for a null editor; else true when the editor found the text.
    bool find(ScriptCodeEditor* editor);
};
