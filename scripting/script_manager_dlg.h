#pragma once

// "Script Manager": asks for the name of a new global script function and
// shows the Scripts menu entry it will get (each "_" as a blank).
//
//   ScriptManagerDlg dlg(mainWindow);
//   if (dlg.exec() == QDialog::Accepted) add(dlg.functionName(), dlg.menuName());

#include <QDialog>

#include <memory>

namespace Ui {
class ScriptManagerDlg;
}

class ScriptManagerDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ScriptManagerDlg(QWidget* parent);
    ~ScriptManagerDlg() override;

    QString functionName() const;
    QString menuName() const;

private slots:
    // Blanks of the function name become "_"; the menu name shows them as blanks.
    void slotScriptNameChanged();

private:
    std::unique_ptr<Ui::ScriptManagerDlg> m_ui;
};
