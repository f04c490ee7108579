#pragma once

// "Reorder Scripts": the project's script names in a list the user moves
// entries in; the caller reads the new order after OK.
//
//   ScriptsReorderDlg dlg(editorWindow, project.scriptNames());
//   if (runDialogOver(dlg, editorWindow).accepted()) reorder(dlg.order());

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class ScriptsReorderDlg;
}
class QListWidget;

class ScriptsReorderDlg : public QDialog
{
    Q_OBJECT

public:
    ScriptsReorderDlg(QWidget* parent, const QStringList& scriptNames);
    ~ScriptsReorderDlg() override;

    QStringList order() const;
    QListWidget* scriptsList() const;

public slots:
    void moveScriptOneUp();
    void moveScriptOneDown();

private:
    void moveCurrent(int step);
    std::unique_ptr<Ui::ScriptsReorderDlg> m_ui;
};
