// The main window's Help commands (web pages, users' guide, updater, release
// notes, known issues, about) and the start-up dialogs after the window is up.
#include "app/cerebrix_zn.h"

#include "app/about_dlg.h"
#include "app/disclaimer_dlg.h"
#include "app/help_pages.h"
#include "app/known_issues.h"
#include "app/known_issues_dlg.h"
#include "app/release_notes_dlg.h"
#include "app/shell_globals.h"
#include "app/shell_pictures.h"
#include "app/web_page_view.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/modal_dialog_run.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <memory>

void CerebrixZn::showWebPageInFullBrowser(QString address, bool isLocalFile, QString /*title*/)
{
    openUrlExternally(fullBrowserUrl(address, isLocalFile));
}

void CerebrixZn::showMakerWebPage(const QString& host, const QString& path, const char* settingKey)
{
    const QString address = webPageAddress(host, path);
    if (address.isEmpty()) {
        // Without a configured server the page has no address; say so rather than open a broken one.
        showInfoMessageBox(QStringLiteral("INFO - The address of the web server is not set (setting \"%1\").")
                               .arg(QLatin1String(settingKey)));
        return;
    }
    showWebPageInFullBrowser(address, false, QString());
}

void CerebrixZn::slotShowWikiWebPage()
{
    showMakerWebPage(makerWikiServer, kWikiPagePath, "MakerWikiServer");
}

void CerebrixZn::slotShowForumsWebPage()
{
    showMakerWebPage(makerWebServer, kForumsPagePath, "MakerWebServer");
}

void CerebrixZn::slotShowPresentationsOnWeb()
{
    showMakerWebPage(makerWebServer, kPresentationsPagePath, "MakerWebServer");
}

void CerebrixZn::slotShowGSGsOnWeb()
{
    showMakerWebPage(makerWebServer, kGettingStartedPagePath, "MakerWebServer");
}

void CerebrixZn::slotShowUsersGuideOnWeb()
{
    showMakerWebPage(makerWebServer, kUsersGuideOnWebPagePath, "MakerWebServer");
}

void CerebrixZn::slotShowSamplesDataWebPage()
{
    showMakerWebPage(makerWebServer, kSamplesDataPagePath, "MakerWebServer");
}

void CerebrixZn::slotShowPluginsWebPage()
{
    showMakerWebPage(makerWebServer, kPluginsPagePath, "MakerWebServer");
}

void CerebrixZn::updateUsersGuideEntry()
{
    auto* action = findChild<QAction*>(QStringLiteral("usersGuideAction"));
    if (!action)
        return;
    const QString guide = combinePathAndFileName(PathToCerebrix, kUsersGuideFile);
    const bool installed = QFileInfo::exists(guide);
    action->setEnabled(installed);
    action->setToolTip(installed ? QString()
                                 : QStringLiteral("The users' guide is not installed (%1 is missing); the online "
                                                  "users' guide is in the same menu.")
                                       .arg(guide));
}

void CerebrixZn::slotUsersGuide()
{
    if (!QFileInfo::exists(combinePathAndFileName(PathToCerebrix, kUsersGuideFile))) {
        updateUsersGuideEntry();
        showInfoMessageBox(QStringLiteral("INFO - The users' guide is not installed:\n%1")
                               .arg(combinePathAndFileName(PathToCerebrix, kUsersGuideFile)));
        return;
    }
    // Each call opens a further window, owned by nobody but itself.
    auto* view = new WebPageView(nullptr);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QStringLiteral("User's Guide"));
    view->load(QUrl::fromLocalFile(combinePathAndFileName(PathToCerebrix, kUsersGuideFile)));
    view->resize(1100, 750);
    view->move(50, 20);
    view->show();
}

void CerebrixZn::slotAutomaticWebUpdate()
{
    const UpdaterLaunch launch = updaterLaunch(PathToCerebrix, PathToPlugins, PathToScripts);
    switch (startUpdater(launch)) {
    case UpdaterStart::Started:
        break;
    case UpdaterStart::NotInstalled:
        showInfoMessageBox(QStringLiteral("INFO - The AutoUpdate utility is not installed:\n%1").arg(launch.program));
        break;
    case UpdaterStart::Failed:
        showInfoMessageBox(QStringLiteral("INFO - Launching AutoUpdate utility failed!"));
        break;
    }
}

void CerebrixZn::slotReleaseNotes()
{
    // No notes shipped: no empty window.
    if (!ReleaseNotesDlg::notesInstalled(PathToCerebrix)) {
        showInfoMessageBox(QStringLiteral("INFO - The release notes are not installed in the program folder:\n%1")
                               .arg(PathToCerebrix));
        return;
    }
    setStatusBarString(QStringLiteral(" Show release notes of current and previous program versions..."));
    auto* dlg = new ReleaseNotesDlg(this);
    dlg->setObjectName(QStringLiteral("ReleaseNotesDlg"));
    dlg->resize(900, 680);
    dlg->show();
}

void CerebrixZn::slotShowAboutDlg()
{
    auto dlg = std::make_unique<AboutDlg>(nullptr);
    dlg->setObjectName(QStringLiteral("AboutDlg"));
    dlg->AboutTxEd->setHtml(aboutPageHtml(QDate::currentDate()));
    dlg->CloseBtn->setFocus();
    (void)runDialogHoldingNothing(*dlg);
}

// ---- Known issues ----

void CerebrixZn::openKnownIssuesPage(bool requestedByUser)
{
    delete knownIssuesDlg;
    m_knownIssuesRequestedByUser = requestedByUser;
    knownIssuesDlg = new KnownIssuesWebViewDlg(this);
    knownIssuesDlg->mainWindow = this;
    knownIssuesDlg->checkModeButton(showKnownIssuesFlag);
    connect(knownIssuesDlg->WebView, &WebPageView::loadFinished, this,
            &CerebrixZn::slotShowKnownIssuesWebPageWhenLoaded);
    knownIssuesDlg->WebView->load(QUrl(knownIssuesPageAddress.trimmed()));
    knownIssuesDlg->resize(830, 700);
}

void CerebrixZn::slotShowKnownIssuesWebPage()
{
    openKnownIssuesPage(true);
}

void CerebrixZn::slotShowKnownIssuesWebPageOnLaunch()
{
    const KnownIssuesLaunch launch = decideKnownIssuesOnLaunch(*this, QDate::currentDate());
    if (!launch.display)
        return;
    checkKnownIssuesUpdateNumber = launch.checkUpdateNumber;
    openKnownIssuesPage(false);
}

void CerebrixZn::slotShowKnownIssuesWebPageWhenLoaded(bool ok)
{
    if (!knownIssuesDlg)
        return;
    if (!ok) {
        // A page the user asked for says that it failed; at start nothing is shown.
        if (m_knownIssuesRequestedByUser) {
            m_knownIssuesRequestedByUser = false;
            const QString address = knownIssuesPageAddress.trimmed();
            showInfoMessageBox(
                address.isEmpty()
                    ? QStringLiteral("INFO - The address of the known-issues page is not set (setting "
                                     "\"KnownIssuesPageAddress\").")
                    : QStringLiteral("INFO - The known-issues page could not be loaded:\n%1").arg(address));
        }
        return;
    }
    m_knownIssuesRequestedByUser = false;
    if (checkKnownIssuesUpdateNumber) {
        checkKnownIssuesUpdateNumber = false;
        const int number = knownIssuesUpdateNumber(knownIssuesDlg->WebView->title());
        if (number <= knownIssuesLastUpdateNumber)
            return;
        knownIssuesLastUpdateNumber = number;
    }
    knownIssuesDlg->show();
}

// ---- Start-up dialogs ----

void CerebrixZn::scheduleStartUpDialogs()
{
    // The script engine's set-up opens the disclaimer once it has started.
    startUpDialogsWanted = true;
}

void CerebrixZn::showDisclaimerDlg()
{
    // The window may close while the dialog runs (a script's Exit): the
    // window then deletes the dialog it parents, so both are held weakly.
    QPointer<CerebrixZn> self(this);
    QPointer<DisclaimerDlg> dlg = new DisclaimerDlg(this);
    dlg->setObjectName(QStringLiteral("DisclaimerDlg"));
    dlg->AnimationLbl->setPixmap(QPixmap(DisclaimerImage));
    QPalette white = dlg->AnimationLbl->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    dlg->AnimationLbl->setPalette(white);
    dlg->AnimationLbl->setAutoFillBackground(true);
    dlg->DisclaimerTextEdit->setHtml(disclaimerHtml());
    dlg->resize(750, 220);
    const int result = runDialogHoldingNothing(*dlg);
    if (!dlg || !self || closingCX)
        return;   // the program is closing: nothing more to ask
    delete dlg.data();
    if (result != QDialog::Accepted) {
        terminateCerebrix();  // ends the process without writing the settings
        return;
    }
    if (showReleaseNotesOnStart && ReleaseNotesDlg::notesInstalled(PathToCerebrix))
        QTimer::singleShot(100, this, &CerebrixZn::slotReleaseNotes);
    slotShowKnownIssuesWebPageOnLaunch();
}
