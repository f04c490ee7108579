// The Help menu's commands: browser addresses, the updater start with a fake
// updater that records its arguments, and the known-issues window after a
// request and at start.
#include "app/cerebrix_zn.h"
#include "app/help_pages.h"
#include "app/known_issues_dlg.h"
#include "app/shell_globals.h"
#include "app/web_page_view.h"
#include "foundation/recording_feedback.h"
#include "tests/app/recorded_browser.h"
#include "tests/support/temp_settings.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The assertion returns from this helper only, so a caller goes on after a failed open. The local
// QFile closes at the end of the scope, which flushes the text before the caller uses the file.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class HelpCommands : public TemporarySettingsSuite
{
protected:
    // The program folder global points to the temporary folder before the window is built, so code
    // that reads it while the window is constructed or used stays inside the test's folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        savedProgramFolder = PathToCerebrix;
        PathToCerebrix = folder.path();
        PathToPlugins = QStringLiteral("/ext/Plugins");
        PathToScripts = QStringLiteral("/ext/Scripts");
        window = std::make_unique<CerebrixZn>();
        // The unique_ptr owns the window. With delete-on-close left on, closing it would delete it
        // once and the pointer would delete it again.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        pCXZNMainWnd = window.get();
    }
    void TearDown() override
    {
        // The window goes first, while the folder and the global path it may still use are valid.
        // The saved path comes back only afterwards.
        window.reset();
        PathToCerebrix = savedProgramFolder;
    }

    QTemporaryDir folder;
    QString savedProgramFolder;
    std::unique_ptr<CerebrixZn> window;
};

}  // namespace

TEST(BrowserAddress, GetsTheSchemeOnlyWhenItHasNone)
{
    const struct
    {
        const char* address;
        bool local;
        const char* url;
    } cases[] = {
        {"www.example.org/cxzn/doc/index.html", false, "http://www.example.org/cxzn/doc/index.html"},
        {"http://www.example.org/a.html", false, "http://www.example.org/a.html"},
        {"https://www.example.org/a.html", false, "https://www.example.org/a.html"},
        // The prefix test is case-sensitive (the URL parser then lower-cases the host).
        {"HTTP://www.example.org/a.html", false, "http://http//www.example.org/a.html"},
        {"/opt/cxzn/UsersGuide/Credits.htm", true, "file:///opt/cxzn/UsersGuide/Credits.htm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fullBrowserUrl(QLatin1String(c.address), c.local).toString(), QLatin1String(c.url)) << c.address;

    // The server ends in a slash and the page begins with one; the joined address keeps a single
    // slash.
    EXPECT_EQ(webPageAddress(QStringLiteral("https://host.org/"), QStringLiteral("/CXwiki")),
              QStringLiteral("https://host.org/CXwiki"));
    // No scheme is added at this stage. That is left to fullBrowserUrl, so a server stored without
    // a scheme passes through unchanged.
    EXPECT_EQ(webPageAddress(QStringLiteral("host.org"), QStringLiteral("/CXwiki")), QStringLiteral("host.org/CXwiki"));
    // A server of blanks counts as not configured and gives an empty address, not a bare
    // "/CXwiki".
    EXPECT_TRUE(webPageAddress(QStringLiteral("  "), QStringLiteral("/CXwiki")).isEmpty());
}

TEST_F(HelpCommands, WebPagesGoToTheConfiguredServersOrSayTheAddressIsMissing)
{
    // The recorder has to exist before the slots run, because the addresses are checked in its
    // list. The feedback recorder does the same for messages.
    RecordedBrowser browser;
    RecordingFeedback rec;
    window->makerWebServer = QStringLiteral("https://www.example.org");
    window->makerWikiServer = QStringLiteral("wiki.example.org");
    window->slotShowGSGsOnWeb();
    window->slotShowWikiWebPage();
    window->slotShowForumsWebPage();
    // A fatal check, since the next lines index three entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(browser.urls.size(), 3);
    EXPECT_EQ(browser.urls[0].toString(), QStringLiteral("https://www.example.org/cxzn/doc/index.html"));
    EXPECT_EQ(browser.urls[1].toString(), QStringLiteral("http://wiki.example.org/CXwiki"));
    EXPECT_EQ(browser.urls[2].toString(), QStringLiteral("https://www.example.org/cgi-bin/Ultimate.cgi"));
    EXPECT_TRUE(rec.messages.empty());

    window->makerWebServer.clear();
    window->slotShowPluginsWebPage();
    // The count stays at three: with the server cleared, the slot opens no page and reports one
    // message that names the setting to fill in.
    EXPECT_EQ(browser.urls.size(), 3);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("MakerWebServer")));
}

TEST_F(HelpCommands, UpdaterStartsFromTheProgramFolderWithItsArgumentList)
{
    // The launch is computed separately from the start, so the program path and the argument order
    // can be checked without running anything. The same value later serves as the expectation for
    // the real start.
    const UpdaterLaunch launch = updaterLaunch(folder.path(), PathToPlugins, PathToScripts);
    EXPECT_EQ(launch.program, folder.filePath(QStringLiteral("CerebrixZnAutoUpdate")));
    EXPECT_EQ(launch.arguments, QStringList({folder.path(), "1.10.4", "/ext/Plugins", "/ext/Scripts", "11", "1250"}));

    // A stand-in updater writes each argument on a line of its own (a blank
    // in the folder name must stay inside its argument: no shell is involved).
    const QString record = folder.filePath(QStringLiteral("arguments.txt"));
    // The quoted "$@" keeps each argument whole even with blanks in it. One redirection covers the
    // whole loop, so the shell creates the record file before the first argument is written.
    writeFile(launch.program, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                                  .arg(record)
                                  .toUtf8());
    // A newly written file has no execute permission, and without it the system would refuse to
    // start the script.
    QFile::setPermissions(launch.program, QFile::permissions(launch.program) | QFile::ExeOwner);
    RecordingFeedback rec;
    window->slotAutomaticWebUpdate();
    EXPECT_TRUE(rec.messages.empty());
    QElapsedTimer clock;
    clock.start();
    // The slot does not hand back the updater's output, so the test polls for the record file for
    // up to ten seconds. qWait keeps the event loop running meanwhile.
    while (!QFile::exists(record) && clock.elapsed() < 10000)
        QTest::qWait(20);
    // The file exists from the moment the shell opens the redirection, possibly still empty. This
    // pause gives the loop time to write its lines.
    QTest::qWait(50);
    QFile written(record);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The last line ends in a newline, which would leave an empty piece after the split; skipping
    // empty parts removes it. An empty argument would vanish the same way, so the arguments used
    // here must not be empty.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), launch.arguments);
}

TEST_F(HelpCommands, MissingUpdaterIsReported)
{
    RecordingFeedback rec;
    // Each test gets a new fixture and so a new, empty folder: the script written by the previous
    // test is not there, and the start has to fail.
    window->slotAutomaticWebUpdate();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith(QStringLiteral("INFO - The AutoUpdate utility is not installed")));
    EXPECT_TRUE(rec.messages[0].text.contains(folder.filePath(QStringLiteral("CerebrixZnAutoUpdate"))));
}

TEST_F(HelpCommands, KnownIssuesPageShowsOnlyWithANewUpdateNumberAtStart)
{
    // The number in the title is compared with the stored one. 7 against 7 stays hidden, 8 against
    // 7 is shown and stored as 8, and a title without a number counts as 0, which equals the
    // stored 0.
    const struct
    {
        const char* title;
        int stored;
        bool shown;
        int storedAfter;
    } cases[] = {{"Known Issues (7)", 7, false, 7}, {"Known Issues (8)", 7, true, 8}, {"Known Issues", 0, false, 0}};
    for (const auto& c : cases) {
        const QString page = folder.filePath(QStringLiteral("issues.html"));
        writeFile(page, QStringLiteral("<html><head><title>%1</title></head><body>news</body></html>")
                            .arg(QLatin1String(c.title))
                            .toUtf8());
        window->knownIssuesPageAddress = QUrl::fromLocalFile(page).toString();
        window->showKnownIssuesFlag = 2;
        // The same window serves the three rows, so the stored number is set again each time;
        // otherwise the 8 saved by the second row would carry over into the third.
        window->knownIssuesLastUpdateNumber = c.stored;
        window->slotShowKnownIssuesWebPageOnLaunch();
        ASSERT_TRUE(window->knownIssuesDlg);
        // The spy is attached after loading has begun. This works only because loadFinished
        // arrives later through the event loop, not during the call above.
        QSignalSpy loaded(window->knownIssuesDlg->WebView, &WebPageView::loadFinished);
        ASSERT_TRUE(loaded.wait(2000));
        // Visibility is checked only after the load, because the page title with the update number
        // is not known earlier.
        EXPECT_EQ(window->knownIssuesDlg->isVisible(), c.shown) << c.title;
        EXPECT_EQ(window->knownIssuesLastUpdateNumber, c.storedAfter) << c.title;
        EXPECT_FALSE(window->checkKnownIssuesUpdateNumber);
        // The date is recorded even for the rows in which the window stayed hidden.
        EXPECT_EQ(window->knownIssuesLastShownDate, QDate::currentDate());
        EXPECT_TRUE(window->knownIssuesDlg->ShowOnInfoUpdateOp->isChecked());
    }
}

TEST_F(HelpCommands, KnownIssuesRequestSaysWhenThePageFailsButTheStartStaysSilent)
{
    RecordingFeedback rec;
    // An empty address still ends in loadFinished, so the test can wait for the failure as it
    // would for a success.
    window->knownIssuesPageAddress.clear();
    window->showKnownIssuesFlag = 1;
    window->slotShowKnownIssuesWebPageOnLaunch();
    ASSERT_TRUE(window->knownIssuesDlg);
    QSignalSpy atStart(window->knownIssuesDlg->WebView, &WebPageView::loadFinished);
    ASSERT_TRUE(atStart.wait(2000));
    EXPECT_FALSE(window->knownIssuesDlg->isVisible());
    // At start a failed page leaves no trace for the user: the hidden window exists, but nothing
    // is shown or reported.
    EXPECT_TRUE(rec.messages.empty());

    window->knownIssuesPageAddress = QUrl::fromLocalFile(folder.filePath(QStringLiteral("none.html"))).toString();
    window->slotShowKnownIssuesWebPage();
    // A new spy for the second load; the first one already holds a signal and is not reused.
    QSignalSpy onRequest(window->knownIssuesDlg->WebView, &WebPageView::loadFinished);
    ASSERT_TRUE(onRequest.wait(2000));
    EXPECT_FALSE(window->knownIssuesDlg->isVisible());
    // Exactly one message in total, so it comes from the request and not from the silent start
    // before it.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("could not be loaded")));

    // The window's radio buttons set the mode that the next start uses.
    window->knownIssuesDlg->ShowNeverAutomaticallyOp->click();
    EXPECT_EQ(window->showKnownIssuesFlag, 0);
    window->knownIssuesDlg->ShowOncePerWeekOp->click();
    // Mode 4 is the one for which decideKnownIssuesOnLaunch compares weeks, as mode 0 is the one
    // that never displays. The click must store these same numbers.
    EXPECT_EQ(window->showKnownIssuesFlag, 4);
}
