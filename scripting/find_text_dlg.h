#pragma once

// "Find Text": the modeless search dialog of the script editor. Each search
// appends the text to the combo's list and asks the editor to find it with
// the chosen options; a miss changes nothing and says nothing.
//
//   auto* find = new FindTextDlg(editorWindow, "FindTextDlg", false, {});
//   connect(find->pushFind, &QPushButton::clicked, editorWindow, &ScriptEditorMainWindow::editFind);
//   find->find(currentEditor);

#include "foundation/form_dialog_base.h"

#include "ui_find_text_dlg_base.h"

class ScriptCodeEditor;

class FindTextDlgBase : public FormDialogBase, public Ui::FindTextDlgBase
{
    Q_OBJECT

public:
    FindTextDlgBase(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

protected:
    void retranslateForm() override { retranslateUi(this); }
};

class FindTextDlg : public FindTextDlgBase
{
    Q_OBJECT

public:
    FindTextDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    // Nothing for a null editor; else true when the editor found the text.
    bool find(ScriptCodeEditor* editor);
};
