#pragma once

// "Script Manager": asks for the name of a new global script function and
// shows the Scripts menu entry it will get (each "_" as a blank).
//
//   ScriptManagerDlg dlg(mainWindow);
//   dlg.setAcceptAction([&] { return nameIsFree(dlg.functionName()); });   // else it stays open
//   if (runDialogHoldingNothing(dlg) == QDialog::Accepted) add(dlg.functionName(), dlg.menuName());

#include "foundation/accept_action.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ScriptManagerDlg;
}

class ScriptManagerDlg : public QDialog, public AcceptAction
{
    Q_OBJECT

public:
    explicit ScriptManagerDlg(QWidget* parent);
    ~ScriptManagerDlg() override;

    QString functionName() const;
    QString menuName() const;
    // Add closes the dialog only when the accept action takes the name.
    void accept() override;

private slots:
    // Blanks of the function name become "_"; the menu name shows them as blanks.
    void slotScriptNameChanged();

private:
    std::unique_ptr<Ui::ScriptManagerDlg> m_ui;
};
