#pragma once

#include "updater/program_update.h"
#include "updater/update_command_line.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QProgressBar;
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
    void slotHelpDlg();
    void slotCheckForProgramUpdates();
    void slotCheckForHelpUpdates();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ProgramUpdateContext context() const;
    UpdaterCommand m_command;
    bool m_programUpdated = false;
    bool m_restarted = false;
    QTextEdit* m_info = nullptr;
    QTextEdit* m_log = nullptr;
    QProgressBar* m_progress = nullptr;
};

// The "UpdateServer" setting of Cerebrix ZN.
QString updateServerSetting();
