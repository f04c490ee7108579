#pragma once

#include "updater/program_update.h"
#include "updater/update_command_line.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

// The updater's window: checks for program updates through the server the
// settings name and restarts Cerebrix ZN when it closes after an update.
class AutoUpdateDlg : public QDialog
{
    Q_OBJECT
public:
    explicit AutoUpdateDlg(QWidget* parent = nullptr);

    void setCommand(const UpdaterCommand& command) { m_command = command; }
    // Replaceable for tests; by default the "UpdateServer" setting, boxes
    // and a detached start.
    std::function<std::unique_ptr<UpdateTransport>()> transportFactory;
    UpdatePrompt* prompt = nullptr;
    ProgramLauncher launcher;
    std::function<void(const QString&)> openFile;

    bool programUpdated() const { return m_programUpdated; }

public slots:
    void slotClose();
    // Ends the running download; the program folder stays as it was.
    void slotCancel();
    void slotHelpDlg();
    void slotCheckForProgramUpdates();
    void slotCheckForHelpUpdates();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class DialogPrompt;
    ProgramUpdateContext context() const;
    // Runs one check with the buttons set for it; false without a server.
    bool runCheck(const std::function<void(UpdateTransport&, UpdatePrompt&)>& check);
    UpdaterCommand m_command;
    UpdateTransport* m_running = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QPushButton*> m_checkButtons;
    bool m_programUpdated = false;
    bool m_restarted = false;
    QTextEdit* m_info = nullptr;
    QTextEdit* m_log = nullptr;
    QProgressBar* m_progress = nullptr;
};

// The "UpdateServer" setting of Cerebrix ZN.
QString updateServerSetting();
