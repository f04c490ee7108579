#pragma once
// Modal message box that closes itself: its OK button counts the remaining
// seconds down once a second and the box accepts itself at 0. The count runs
// from construction on.
//
//   TimedMessageBoxDlg dlg(parent, "TimedMessageBoxDlg");
//   dlg.setMessage(text); dlg.setRemainingSeconds(6); dlg.timerTick();
//   bool ok = runDialogHoldingNothing(dlg) == QDialog::Accepted;

#include "foundation/form_dialog_base.h"

#include <memory>

class QTimer;
namespace Ui {
class TimedMessageBoxDlgBase;
}

class TimedMessageBoxDlg : public FormDialogBase
{
    Q_OBJECT

public:
    TimedMessageBoxDlg(QWidget* parent, const QString& name, bool modal = true,
                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~TimedMessageBoxDlg() override;

    void setMessage(const QString& text);
    void setRemainingSeconds(int seconds) { secondsLeft = seconds; }
    int remainingSeconds() const { return secondsLeft; }
    void setCancelVisible(bool visible);
    bool countdownFinished() const { return secondsLeft <= 0; }
    QString okButtonText() const;

public slots:
    // One step of the countdown: lower the count, show it on OK, accept at 0.
    void timerTick();

protected:
    void retranslateForm() override;

private:
    std::unique_ptr<Ui::TimedMessageBoxDlgBase> m_ui;  // the form: m_Pixmap, m_Message, OkBtn, CancelBtn
    QTimer* m_timer = nullptr;  // child of the dialog, repeating every 1000 ms
    int secondsLeft = 5;
};
