// The start-up disclaimer and what follows its answer, the about page and the
// release notes dialog.
#include "app/about_dlg.h"
#include "app/cerebrix_zn.h"
#include "app/disclaimer_dlg.h"
#include "app/known_issues_dlg.h"
#include "app/info_rich_text.h"
#include "app/release_notes_dlg.h"
#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "foundation/recording_feedback.h"
#include "tests/app/recorded_browser.h"
#include "tests/support/temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Thrown by the test's terminate handler in place of ending the process. It carries no data; its
// type alone tells the expected end from another exception.
struct Terminated
{
};

// Answers the disclaimer as soon as it runs.
void answerDisclaimer(bool accept)
{
    // The zero timer fires only once an event loop runs, which is the dialog's own modal loop. So
    // this must be called before the blocking call that opens the dialog. The flag is captured by
    // value, as the function has returned by then.
    QTimer::singleShot(0, [accept] {
        auto* dlg = qobject_cast<DisclaimerDlg*>(QApplication::activeModalWidget());
        // Leaves only the lambda. Without a dialog no button is clicked, and the null pointer is
        // not used.
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("DisclaimerDlg"));
        EXPECT_EQ(dlg->size(), QSize(750, 220));
        EXPECT_TRUE(dlg->DisclaimerTextEdit->toPlainText().contains(QStringLiteral("is not a medical product")));
        EXPECT_FALSE(dlg->AnimationLbl->pixmap().isNull());
        (accept ? dlg->AcceptBtn : dlg->QuitBtn)->click();
    });
}

class InformationDialogs : public TemporarySettingsSuite
{
protected:
    // The window is built anew for each test and registered in the global. The test still owns it,
    // so delete-on-close is switched off.
    void SetUp() override
    {
        window = std::make_unique<CerebrixZn>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        pCXZNMainWnd = window.get();
        window->knownIssuesPageAddress.clear();  // no network in tests
    }
    void TearDown() override
    {
        // Destroyed before the global is cleared, so code that runs during destruction can still
        // reach the global, and nothing dangles afterwards.
        window.reset();
        pCXZNMainWnd = nullptr;
    }
    std::unique_ptr<CerebrixZn> window;
};

}  // namespace

TEST_F(InformationDialogs, AcceptedDisclaimerLeadsToReleaseNotesOnlyAfterAnUpdateAndAlwaysToTheIssuesCheck)
{
    // The notes of the newest version are installed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString savedProgramFolder = PathToCerebrix;
    PathToCerebrix = folder.path();
    // The first version entry is the newest one. Taking the name from the dialog's own list keeps
    // the test valid when a version is added.
    QFile notes(folder.filePath(ReleaseNotesDlg::releaseNotesFile(ReleaseNotesDlg::versionEntries().value(0))));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("<html><body><h2>Notes</h2></body></html>");
    // Closed by hand because the object lives to the end of the test; the text must be on disk
    // before the dialog reads it.
    notes.close();
    for (const bool updated : {false, true}) {
        window->showReleaseNotesOnStart = updated;
        window->showKnownIssuesFlag = 1;  // each launch: the check opens the window
        // Removes the window left by the previous pass, so that finding one afterwards proves that
        // this pass created it.
        delete window->knownIssuesDlg;
        // The answer is armed first, since showDisclaimerDlg blocks until the disclaimer is
        // closed.
        answerDisclaimer(true);
        window->showDisclaimerDlg();
        EXPECT_TRUE(window->knownIssuesDlg) << updated;  // the issues check ran
        EXPECT_EQ(window->knownIssuesLastShownDate, QDate::currentDate());
        // Runs the event loop for a while so that release notes opened with a delay can appear. In
        // the pass without an update it also gives them the chance to appear wrongly.
        QTest::qWait(250);
        EXPECT_EQ(window->findChild<ReleaseNotesDlg*>(QStringLiteral("ReleaseNotesDlg")) != nullptr, updated);
        // Deleting a null pointer does nothing, so the pass without release notes needs no special
        // case.
        delete window->findChild<ReleaseNotesDlg*>(QStringLiteral("ReleaseNotesDlg"));
    }
    PathToCerebrix = savedProgramFolder;
}

TEST_F(InformationDialogs, MissingPagesOpenNoEmptyWindowAndTheGuideEntrySaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString savedProgramFolder = PathToCerebrix;
    PathToCerebrix = folder.path();   // nothing installed
    RecordingFeedback rec;
    auto* guide = window->findChild<QAction*>(QStringLiteral("usersGuideAction"));
    ASSERT_NE(guide, nullptr);
    // The order matters: the second row writes its pages into the same folder, so the empty state
    // has to be tested first.
    const struct {
        const char* name;
        bool installed;
    } cases[] = {{"not installed", false}, {"installed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.installed) {
            // QFile creates no folders, so the guide's folder has to exist before its page is
            // opened for writing.
            QDir(folder.path()).mkpath(QStringLiteral("UsersGuide"));
            for (const QString& name :
                 {QStringLiteral("UsersGuide/CerebrixZnUsersGuide.htm"),
                  ReleaseNotesDlg::releaseNotesFile(ReleaseNotesDlg::versionEntries().value(0))}) {
                // Declared inside the loop so that each page is closed, and so written out, before
                // the next step.
                QFile page(folder.filePath(name));
                ASSERT_TRUE(page.open(QIODevice::WriteOnly));
                page.write("<html><body><h2>Page</h2></body></html>");
            }
        }
        // Messages from the previous row are dropped; otherwise the silent start could not be
        // checked.
        rec.clear();
        // At start after an update, and from the Help menu.
        window->showReleaseNotesOnStart = true;
        // Mode 0 keeps the known-issues window closed, so its failed page cannot add to the
        // messages counted here.
        window->showKnownIssuesFlag = 0;
        answerDisclaimer(true);
        window->showDisclaimerDlg();
        QTest::qWait(250);
        const int shownAtStart = int(window->findChildren<ReleaseNotesDlg*>().size());
        EXPECT_EQ(shownAtStart, c.installed ? 1 : 0);
        EXPECT_TRUE(rec.messages.empty()) << "the start stays silent: " << rec.lastMessageText().toStdString();
        window->findChild<QAction*>(QStringLiteral("releaseNotesAction"))->trigger();
        // The menu opens a window of its own beside the one from the start: installed gives 1 and
        // then 2, not installed stays at 0.
        EXPECT_EQ(int(window->findChildren<ReleaseNotesDlg*>().size()), shownAtStart + (c.installed ? 1 : 0));
        // The same missing page that was passed over silently at start is reported here, because
        // the user asked for it.
        EXPECT_EQ(rec.hasMessageContaining(QStringLiteral("INFO - The release notes are not installed")),
                  !c.installed);
        // The windows are children of the main window and would live on into the next row, where
        // they would spoil the count.
        qDeleteAll(window->findChildren<ReleaseNotesDlg*>());
        // The files changed after the main window was built, so the entry has to be brought up to
        // date before its state is read.
        window->updateUsersGuideEntry();
        EXPECT_EQ(guide->isEnabled(), c.installed);
        EXPECT_EQ(guide->toolTip().contains(QStringLiteral("The users' guide is not installed")), !c.installed);
    }
    PathToCerebrix = savedProgramFolder;
}

TEST_F(InformationDialogs, DeclinedDisclaimerEndsTheProgramWithoutTheFollowingSteps)
{
    // The handler throws, so control leaves showDisclaimerDlg at the point where the program would
    // end. The previous handler is kept and put back for the tests that follow.
    const TerminateHandler old = setTerminateHandler([] { throw Terminated{}; });
    // Both follow-up steps are switched on, so their absence below can come only from the refusal.
    window->showKnownIssuesFlag = 1;
    window->showReleaseNotesOnStart = true;
    answerDisclaimer(false);
    EXPECT_THROW(window->showDisclaimerDlg(), Terminated);
    setTerminateHandler(old);
    EXPECT_FALSE(window->knownIssuesDlg);
    EXPECT_EQ(window->findChild<DisclaimerDlg*>(), nullptr);  // deleted before the end
}

TEST(DisclaimerForm, ReturnAcceptsAndEscapeQuits)
{
    // The dialog's result is the whole outcome here: the form is run alone, without the main
    // window's steps after it.
    const struct
    {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& c : cases) {
        DisclaimerDlg dlg;
        // The key is sent once exec has started its loop. Capturing the dialog by reference is
        // sound because exec returns before it goes out of scope; the key is copied.
        QTimer::singleShot(0, [&dlg, key = c.key] { QTest::keyClick(&dlg, key); });
        EXPECT_EQ(dlg.exec(), c.result);
        // A text field with the focus would take the Return key for itself. Without focus it
        // leaves the key to the dialog's buttons.
        EXPECT_EQ(dlg.DisclaimerTextEdit->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(marginForOS(), 11);
    EXPECT_EQ(spacingForOS(), 6);
}

TEST(AboutPage, CarriesTheVersionAndTheCurrentYear)
{
    // The date is passed in, so the expected year does not depend on the day of the run.
    const QString page = aboutPageHtml(QDate(2031, 3, 1));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<html><head></head><body><h1 style=\"color:#5091E1\">Cerebrix ZN</h1>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h3 style=\"color:#000000\">Version 1.10.4.1250<br></br>")));
    // The hyphen ties the check to the end of a range of years, not to just any 2031 in the page.
    EXPECT_TRUE(page.contains(QStringLiteral("-2031")));
    EXPECT_FALSE(page.contains(QStringLiteral("-2030")));
    EXPECT_EQ(page.count(QStringLiteral("<tr><td><b>")), 5);
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td><b>Plugin authors</b></td><td> for extending the functionality "
                                             "of Cerebrix ZN</td></tr>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table><br /></body></html>")));
}

TEST(ReleaseNotes, OpensOnTheNewestVersionAndLoadsOnlyOnAChange)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = PathToCerebrix;
    PathToCerebrix = dir.path();
    // Only the two newest versions get a page, each with its own text, so the content shows which
    // file was loaded.
    for (const char* v : {"1.10", "1.9"}) {
        QFile f(dir.filePath(QStringLiteral("CerebrixZnReleaseNotes_v%1.htm").arg(QLatin1String(v))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><body><p>notes %1</p></body></html>").arg(QLatin1String(v)).toUtf8());
    }
    // Built only after the path is set and the files are written, because the dialog loads the
    // newest notes while it is being constructed.
    ReleaseNotesDlg dlg;
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dlg.Version1xLsWdg->count(), 10);
    // Row 0 is 1.10 and row 1 is 1.9; counting down without a gap, row 5 would be 1.5. The list
    // skips it and continues with 1.4.
    EXPECT_EQ(dlg.Version1xLsWdg->item(5)->text(), QStringLiteral("Version 1.4"));  // there is no 1.5
    EXPECT_TRUE(dlg.InfoRichTextView->toPlainText().contains(QStringLiteral("notes 1.10")));
    // Selecting another row is enough to load its notes; no button is involved.
    dlg.Version1xLsWdg->setCurrentRow(1);
    EXPECT_TRUE(dlg.InfoRichTextView->toPlainText().contains(QStringLiteral("notes 1.9")));
    // A version that is not in the list gives an empty file name.
    EXPECT_TRUE(ReleaseNotesDlg::releaseNotesFile(QStringLiteral("Version 1.5")).isEmpty());
    PathToCerebrix = saved;
}

TEST_F(InformationDialogs, AboutBoxOpensTheCreditsPageAndCloses)
{
    RecordedBrowser browser;
    const QString saved = PathToCerebrix;
    // The folder need not exist: only the address is built and recorded, and no page is opened.
    PathToCerebrix = QStringLiteral("/opt/cxzn");
    AboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Cerebrix ZN"));
    EXPECT_EQ(dlg.size(), QSize(540, 416));
    // The main window describes its plug-ins.
    EXPECT_TRUE(dlg.DescriptionOfPluginsBtn->isEnabled());
    // The dialog has to be visible first, or the check that the button closed it would prove
    // nothing.
    dlg.show();
    dlg.CreditsBtn->click();
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0], QUrl::fromLocalFile("/opt/cxzn/UsersGuide/Content/GettingStarted/Credits.htm"));
    // Rejected is also the result of a dialog that was never closed, so the visibility check that
    // follows carries the proof.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(dlg.isVisible());
    PathToCerebrix = saved;
}
