/*
 * Builds the updater's window and runs the program and guide checks behind its buttons. Both check
 * slots go through runCheck, which makes a transport, publishes it in m_running and hands the
 * check a DialogPrompt. That adapter sends questions to message boxes or a substitute prompt, and
 * log lines and progress to the widgets. The cancel slot and the close event reach a running check
 * through m_running. A finished program update is remembered, so that closing the idle window
 * starts the main program once.
 */
#include "updater/auto_update_dlg.h"

#include "app/stored_preferences.h"

#include "updater/update_transport.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kBoxTitle = QStringLiteral("Cerebrix ZN Update");

// Overrides just the two calls that need the user's attention; log and progress stay with the base
// class.
class BoxPrompt : public UpdatePrompt
{
public:
    explicit BoxPrompt(QWidget* parent) : m_parent(parent) {}
    bool askYesNo(const QString& text) override
    {
        // Closing the box or pressing Escape is not Yes, so it counts as a refusal.
        return QMessageBox::question(m_parent, kBoxTitle, text) == QMessageBox::Yes;
    }
    void warn(const QString& text) override { QMessageBox::warning(m_parent, kBoxTitle, text); }

private:
    QWidget* m_parent;
};

} // namespace

// Boxes (or the test's answers) for questions and warnings; the log and the
// bar for progress.
class DialogPrompt : public UpdatePrompt
{
public:
    explicit DialogPrompt(AutoUpdateDlg& dialog) : m_dialog(dialog), m_boxes(&dialog) {}
    bool askYesNo(const QString& text) override { return target().askYesNo(text); }
    void warn(const QString& text) override { target().warn(text); }
    void log(const QString& line) override
    {
        m_dialog.m_log->append(line);
        if (m_dialog.prompt)
            m_dialog.prompt->log(line);
    }
    void progress(qint64 done, qint64 total) override
    {
        // The bar counts in ints: large files in KB.
        const qint64 scale = total > std::numeric_limits<int>::max() ? 1024 : 1;
        // Range and value share one scale, and the range comes first because the bar ignores a
        // value outside it. With total 3221225472 and done 1610612736 the scale is 1024, giving a
        // range up to 3145728 and a value of 1572864. A total of zero or less gives the range 0 to
        // 0, which Qt shows as a busy bar.
        m_dialog.m_progress->setRange(0, int(qMax<qint64>(total, 0) / scale));
        m_dialog.m_progress->setValue(int(qBound<qint64>(0, done, qMax<qint64>(total, 0)) / scale));
        if (m_dialog.prompt)
            m_dialog.prompt->progress(done, total);
    }

private:
    // Looked up at each call, so a prompt set after construction takes effect at once.
    UpdatePrompt& target() { return m_dialog.prompt ? *m_dialog.prompt : m_boxes; }
    AutoUpdateDlg& m_dialog;
    BoxPrompt m_boxes;
};

namespace {

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default otherwise, and Enter could press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString updateServerSetting()
{
    // One pair of names serves both the file check and the store below, so the two speak of the
    // same settings.
    const QString organisation = QStringLiteral("Quellmark"), application = QStringLiteral("Cerebrix ZN");
    // A store reads its files when it is made: one that is a pipe would block, a huge one be read whole.
    // The main program sets such a file aside; here none is read.
    for (const QString& file : userSettingsFiles(organisation, application))
        if (!settingsFileIsSafeToParse(file))
            return QString();
    return QSettings(organisation, application).value(QStringLiteral("UpdateServer")).toString();
}

AutoUpdateDlg::AutoUpdateDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AutoUpdateDlg"));
    setWindowTitle(QStringLiteral(" Cerebrix ZN Update Utility"));
    resize(543, 515);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* infoBox = new QGroupBox(QStringLiteral("Update availability"), this);
    infoBox->setObjectName(QStringLiteral("UpdateInfoGrpBx"));
    m_info = new QTextEdit(infoBox);
    m_info->setObjectName(QStringLiteral("UpdateInfoTxEd"));
    m_info->setReadOnly(true);
    m_info->setMinimumHeight(80);
    (new QVBoxLayout(infoBox))->addWidget(m_info);
    layout->addWidget(infoBox);

    auto* downloadBox = new QGroupBox(QStringLiteral("Download information"), this);
    downloadBox->setObjectName(QStringLiteral("DownloadGrpBx"));
    auto* downloadLayout = new QVBoxLayout(downloadBox);
    m_log = new QTextEdit(downloadBox);
    m_log->setObjectName(QStringLiteral("DownloadInfoTxEd"));
    m_log->setReadOnly(true);
    m_progress = new QProgressBar(downloadBox);
    m_progress->setObjectName(QStringLiteral("DownloadPrgBr"));
    m_progress->setValue(0);
    downloadLayout->addWidget(m_log);
    downloadLayout->addWidget(m_progress);
    layout->addWidget(downloadBox);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* help = button("HelpBtn", QStringLiteral("&Help"), this);
    auto* program = button("CheckProgramUpdateBtn", QStringLiteral(" Check For &Program Updates..."), this);
    auto* guide = button("CheckHelpUpdateBtn", QStringLiteral(" Check For &Help Updates..."), this);
    m_cancel = button("CancelBtn", QStringLiteral("C&ancel"), this);
    m_cancel->setEnabled(false);
    auto* close = button("CloseBtn", QStringLiteral("&Close"), this);
    m_checkButtons = {program, guide};
    row->addWidget(help);
    row->addStretch();
    row->addWidget(program);
    row->addWidget(guide);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addWidget(close);
    layout->addLayout(row);
    connect(help, &QPushButton::clicked, this, &AutoUpdateDlg::slotHelpDlg);
    connect(program, &QPushButton::clicked, this, &AutoUpdateDlg::slotCheckForProgramUpdates);
    connect(guide, &QPushButton::clicked, this, &AutoUpdateDlg::slotCheckForHelpUpdates);
    connect(close, &QPushButton::clicked, this, &AutoUpdateDlg::slotClose);
    connect(m_cancel, &QPushButton::clicked, this, &AutoUpdateDlg::slotCancel);

    // Called anew for each check, so a changed setting is picked up without reopening the window.
    transportFactory = [] { return makeUpdateTransport(updateServerSetting()); };
    launcher = detachedLauncher();
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

// The check runs inside this call, bracketed by the button states and m_running. The result is
// also true when a check is already under way and the new one is dropped.
bool AutoUpdateDlg::runCheck(const std::function<void(UpdateTransport&, UpdatePrompt&)>& check)
{
    // Events handled during a check can bring a second request; its transport would overwrite
    // m_running.
    if (m_running)
        return true;
    std::unique_ptr<UpdateTransport> transport = transportFactory();
    // Returns before any button or m_running has changed, so there is nothing to put back.
    if (!transport) {
        m_info->setHtml(QStringLiteral("<br>No update server is set: name one as \"UpdateServer\" in the settings."));
        return false;
    }
    DialogPrompt dialogPrompt(*this);
    // Borrowed: the local unique_ptr owns the transport, so m_running has to be cleared before
    // this function returns, or a later cancel would reach a destroyed object.
    m_running = transport.get();
    for (QPushButton* b : m_checkButtons)
        b->setEnabled(false);
    m_cancel->setEnabled(true);
    check(*transport, dialogPrompt);
    m_cancel->setEnabled(false);
    for (QPushButton* b : m_checkButtons)
        b->setEnabled(true);
    m_running = nullptr;
    return true;
}

void AutoUpdateDlg::slotCheckForProgramUpdates()
{
    runCheck([this](UpdateTransport& transport, UpdatePrompt& dialogPrompt) {
        m_log->append(QStringLiteral("Checking for program updates..."));
        const ProgramUpdateOutcome out = runProgramUpdate(context(), transport, dialogPrompt);
        // An empty status leaves the text of the previous check standing.
        if (!out.statusText.isEmpty())
            m_info->setHtml(out.statusText);
        if (out.programUpdated) {
            // No later check clears this, so an update followed by a check that finds nothing
            // still leads to a restart on close.
            m_programUpdated = true;
            if (!out.releaseNotes.isEmpty() && openFile)
                openFile(out.releaseNotes);
            setFocus();
        }
    });
}

void AutoUpdateDlg::slotCheckForHelpUpdates()
{
    // Leaves m_programUpdated alone: a guide update by itself causes no restart on close.
    runCheck([this](UpdateTransport& transport, UpdatePrompt& dialogPrompt) {
        m_log->append(QStringLiteral("Checking for user's guide updates..."));
        const GuideUpdateOutcome out = runGuideUpdate(context(), transport, dialogPrompt);
        if (!out.statusText.isEmpty())
            m_info->setHtml(out.statusText);
    });
}

void AutoUpdateDlg::slotCancel()
{
    // Just passes the request on; runCheck resets the buttons once the check has returned.
    if (m_running)
        m_running->cancel();
}

ProgramUpdateContext AutoUpdateDlg::context() const
{
    // Filled afresh for each check from the command last given to setCommand; the desktop folder
    // alone comes from the system.
    ProgramUpdateContext ctx;
    ctx.installFolder = m_command.installFolder;
    ctx.installed = m_command.installed;
    ctx.installedBuild = m_command.installedBuild;
    ctx.pluginsFolder = m_command.pluginsFolder;
    ctx.scriptsFolder = m_command.scriptsFolder;
    ctx.desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return ctx;
}

void AutoUpdateDlg::slotHelpDlg()
{
    QMessageBox::information(this, QStringLiteral(" Help"),
                             QStringLiteral("Click \" Check For Program Updates...\" to look for a newer Cerebrix ZN on "
                                            "the update server named in the settings. Replaced files are saved in a "
                                            "backup folder in the program folder."));
}

void AutoUpdateDlg::slotClose()
{
    // Leads to closeEvent, so this button and the window frame's close control behave alike.
    close();
}

void AutoUpdateDlg::closeEvent(QCloseEvent* event)
{
    // Closing during a transfer ends it; nothing is restarted.
    if (m_running) {
        // The check is still on the stack below this event and returns into runCheck, which
        // touches the members again, so the dialog has to live until then.
        m_running->cancel();
        event->accept();
        return;
    }
    if (m_programUpdated && !m_restarted && launcher) {
        // Set before the launch, so closing a window that was shown again starts no second copy.
        m_restarted = true;
        launcher(mainProgramPath(m_command.installFolder), m_command.installFolder);
    }
    event->accept();
}
