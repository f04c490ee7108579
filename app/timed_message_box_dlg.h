#pragma once
// Modal message box that closes itself after a countdown shown on its OK button.
//
//   TimedMessageBoxDlg dlg(parent, "TimedMessageBoxDlg");
//   dlg.setMessage(text); dlg.setRemainingSeconds(6); dlg.timerTick();
//   bool ok = dlg.exec() == QDialog::Accepted;

#include <QDialog>

#include <memory>

class QTimer;
namespace Ui {
class TimedMessageBoxDlg;
}

class TimedMessageBoxDlg : public QDialog
{
    Q_OBJECT

public:
    TimedMessageBoxDlg(QWidget* parent, const QString& objectName, bool modal = true,
                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~TimedMessageBoxDlg() override;

    void setMessage(const QString& text);
    void setRemainingSeconds(int seconds) { m_remaining = seconds; }
    int remainingSeconds() const { return m_remaining; }
    void setCancelVisible(bool visible);
    bool countdownFinished() const { return m_remaining <= 0; }
    QString okButtonText() const;

public slots:
    // One step of the countdown: lower the count, show it on OK, accept at 0.
    void timerTick();

private:
    std::unique_ptr<Ui::TimedMessageBoxDlg> m_ui;
    QTimer* m_timer = nullptr;
    int m_remaining = 5;
};
