#include "updater/auto_update_dlg.h"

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

namespace {

const QString kBoxTitle = QStringLiteral("Cerebrix ZN Update");

class BoxPrompt : public UpdatePrompt
{
public:
    explicit BoxPrompt(QWidget* parent) : m_parent(parent) {}
    bool askYesNo(const QString& text) override
    {
        return QMessageBox::question(m_parent, kBoxTitle, text) == QMessageBox::Yes;
    }
    void warn(const QString& text) override { QMessageBox::warning(m_parent, kBoxTitle, text); }

private:
    QWidget* m_parent;
};

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString updateServerSetting()
{
    return QSettings(QStringLiteral("Quellmark"), QStringLiteral("Cerebrix ZN"))
        .value(QStringLiteral("UpdateServer"))
        .toString();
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
    auto* close = button("CloseBtn", QStringLiteral("&Close"), this);
    row->addWidget(help);
    row->addStretch();
    row->addWidget(program);
    row->addWidget(guide);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    connect(help, &QPushButton::clicked, this, &AutoUpdateDlg::slotHelpDlg);
    connect(program, &QPushButton::clicked, this, &AutoUpdateDlg::slotCheckForProgramUpdates);
    connect(guide, &QPushButton::clicked, this, &AutoUpdateDlg::slotCheckForHelpUpdates);
    connect(close, &QPushButton::clicked, this, &AutoUpdateDlg::slotClose);

    transportFactory = [] { return makeUpdateTransport(updateServerSetting()); };
    launcher = detachedLauncher();
    openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

void AutoUpdateDlg::slotCheckForProgramUpdates()
{
    std::unique_ptr<UpdateTransport> transport = transportFactory();
    if (!transport) {
        m_info->setHtml(QStringLiteral("<br>No update server is set: name one as \"UpdateServer\" in the settings."));
        return;
    }
    BoxPrompt boxes(this);
    m_log->append(QStringLiteral("Checking for program updates..."));
    const ProgramUpdateOutcome out = runProgramUpdate(context(), *transport, prompt ? *prompt : boxes);
    if (!out.statusText.isEmpty())
        m_info->setHtml(out.statusText);
    if (out.programUpdated) {
        m_log->append(QStringLiteral("Done!"));
        m_log->append(QStringLiteral(" "));
        m_programUpdated = true;
        if (!out.releaseNotes.isEmpty() && openFile)
            openFile(out.releaseNotes);
        setFocus();
    }
    m_progress->setValue(100);
}

void AutoUpdateDlg::slotCheckForHelpUpdates()
{
    std::unique_ptr<UpdateTransport> transport = transportFactory();
    if (!transport) {
        m_info->setHtml(QStringLiteral("<br>No update server is set: name one as \"UpdateServer\" in the settings."));
        return;
    }
    BoxPrompt boxes(this);
    m_log->append(QStringLiteral("Checking for user's guide updates..."));
    const GuideUpdateOutcome out = runGuideUpdate(context(), *transport, prompt ? *prompt : boxes);
    if (!out.statusText.isEmpty())
        m_info->setHtml(out.statusText);
    if (out.updated) {
        m_log->append(QStringLiteral("Done!"));
        m_log->append(QStringLiteral(" "));
    }
    m_progress->setValue(100);
}

ProgramUpdateContext AutoUpdateDlg::context() const
{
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
    close();
}

void AutoUpdateDlg::closeEvent(QCloseEvent* event)
{
    if (m_programUpdated && !m_restarted && launcher) {
        m_restarted = true;
        launcher(mainProgramPath(m_command.installFolder), m_command.installFolder);
    }
    event->accept();
}
