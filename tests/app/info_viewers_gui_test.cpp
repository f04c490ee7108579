// The HTML viewers: local pages with their links, the external-browser rule
// of the information viewer, the demonstration links of the help viewer,
// saving a page, and the information dialog around a viewer.
#include "app/cerebrix_zn.h"
#include "app/help_pages.h"
#include "app/html_infos_dlg.h"
#include "app/info_rich_text.h"
#include "foundation/recording_feedback.h"
#include "tests/app/recorded_browser.h"
#include "tests/support/temp_settings.h"

#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Text mode applies the platform's line endings, and the content is stored as UTF-8. A failed open
// ends only this helper, not the test that called it.
void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(text.toUtf8());
}

// Clicks the link whose visible text is `text`.
void clickLink(QTextBrowser& viewer, const QString& text)
{
    // The search starts at the top of the document and returns the first match, so the link text
    // must not occur earlier in the page. A null cursor means that the text is absent.
    const QTextCursor found = viewer.document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor inside(viewer.document());
    // One character past the start puts the point inside the link. At the start itself the cursor
    // rectangle lies on the link's edge, where a click could miss it.
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = viewer.cursorRect(inside).center();
    // cursorRect is in viewport coordinates, and the viewport is the widget that receives the
    // mouse. The link must be laid out and within the visible area, so callers show the viewer
    // first.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

class InfoViewers : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        first = dir.filePath(QStringLiteral("first.html"));
        second = dir.filePath(QStringLiteral("second.html"));
        // The three links cover three routes: a relative local page, a lower-case http address,
        // and the same scheme in capitals.
        writeFile(first, QStringLiteral("<html><head><title>First page</title></head><body><p>"
                                        "<a href=\"second.html\">next page</a> "
                                        "<a href=\"http://www.example.org/x.html\">outside</a> "
                                        "<a href=\"HTTP://www.example.org/y.html\">capitals</a></p></body></html>"));
        writeFile(second, QStringLiteral("<html><head><title>Second page</title></head><body><p>two</p></body>"
                                         "</html>"));
    }

    QTemporaryDir dir;
    QString first;
    QString second;
};

}  // namespace

TEST_F(InfoViewers, InformationViewerFollowsLocalLinksAndSendsHttpToTheBrowser)
{
    RecordedBrowser browser;
    QWidget holder;
    // The holder owns the viewer through the parent link and deletes it at the end of the test. It
    // also receives the title of the loaded page.
    auto* viewer = new InfoRichText(&holder, QStringLiteral("InfoRichText"));
    viewer->resize(600, 300);
    holder.resize(600, 300);
    holder.show();
    // Clicks need real geometry, so the test waits until the window is on screen before it sends
    // any.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    viewer->useFile(first);
    EXPECT_EQ(holder.windowTitle(), QStringLiteral("First page"));

    clickLink(*viewer, QStringLiteral("outside"));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0].toString(), QStringLiteral("http://www.example.org/x.html"));
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(first));  // the page stays

    clickLink(*viewer, QStringLiteral("next page"));
    // The relative link is resolved against the folder of the current page, and the holder's title
    // follows to the new page.
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(second));
    EXPECT_EQ(holder.windowTitle(), QStringLiteral("Second page"));
    viewer->slotGoBack();
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(first));
    viewer->slotGoForward();
    EXPECT_EQ(viewer->source(), QUrl::fromLocalFile(second));
    // Back to the first page, since the link in capitals exists only there.
    viewer->slotGoBack();

    // The prefix in capitals is no browser link: the viewer loads it itself.
    clickLink(*viewer, QStringLiteral("capitals"));
    // Still the one address from the "outside" click: the scheme test is case-sensitive here too.
    // The source check below shows that the viewer tried to navigate itself.
    EXPECT_EQ(browser.urls.size(), 1);
    EXPECT_NE(viewer->source(), QUrl::fromLocalFile(first));

    const QList<QAction*> entries = viewer->contextMenu()->actions();
    QStringList texts;
    for (QAction* a : entries)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // "Back..." heads this menu; the help viewer's menu, checked in the next test, starts with
    // "Load..." instead.
    EXPECT_EQ(texts, QStringList({"Back...", "-", "Load...", "Save...", "Zoom in", "Zoom out", "-", "Select all",
                                  "&Copy"}));
}

TEST_F(InfoViewers, HelpViewerShowsFilesWithoutSourceAndRunsItsCommandLinks)
{
    auto window = std::make_unique<CerebrixZn>();
    // The unique_ptr deletes the window, so closing must not delete it as well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    pCXZNMainWnd = window.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The help viewer is built by the main window and is found by its object name; the window
    // keeps ownership.
    auto* help = window->findChild<HelpBrowserCore*>(QStringLiteral("SidebarHelpBrowser"));
    ASSERT_NE(help, nullptr);

    const QString page = dir.filePath(QStringLiteral("help.html"));
    // One link carries a command the viewer knows and the other one it does not, both in the form
    // of an ordinary relative address.
    writeFile(page, QStringLiteral("<html><body><p><a href=\"cxzncmd/callFilesTab\">files tab</a> "
                                   "<a href=\"cxzncmd/somethingElse\">other</a></p></body></html>"));
    help->useFile(page);
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("files tab")));
    EXPECT_EQ(help->parentWidget()->windowTitle(), QStringLiteral(" Informations [HTML]"));
    // A copy of the shown content, because this viewer is not checked through a source address.
    // Comparing it afterwards proves that the missing file neither cleared nor replaced the page.
    const QString shown = help->toHtml();
    help->useFile(dir.filePath(QStringLiteral("missing.html")));  // nothing happens
    EXPECT_EQ(help->toHtml(), shown);

    // Starting from tab 3 makes a jump visible: the known command leads to tab 0, so an unknown
    // one that wrongly ran would change the index.
    window->sideBarTabs()->setCurrentIndex(3);
    clickLink(*help, QStringLiteral("other"));
    EXPECT_EQ(window->sideBarTabs()->currentIndex(), 3);

    window->sideBar()->hide();
    // With the side bar hidden the link cannot be clicked, so the command goes straight to
    // setSource. It must bring the bar back as well as select the first tab.
    help->setSource(QStringLiteral("cxzncmd/callFilesTab"));
    EXPECT_TRUE(window->sideBar()->isVisible());
    EXPECT_EQ(window->sideBarTabs()->currentIndex(), 0);

    QStringList texts;
    for (QAction* a : help->contextMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"Load...", "Save...", "Zoom in", "Zoom out", "-", "Select all", "&Copy"}));
    // The window is destroyed first and the global cleared after it, so no later test finds a
    // pointer to a deleted window.
    window.reset();
    pCXZNMainWnd = nullptr;
}

TEST_F(InfoViewers, SavingAddsTheHtmlSuffixAndReportsAnUnwritableFile)
{
    // The suffix test ignores case but accepts only ".html": "REPORT.HTML" stays as it is, while
    // "report.htm" becomes "report.htm.html".
    const struct
    {
        const char* chosen;
        const char* written;
    } names[] = {{"report", "report.html"}, {"REPORT.HTML", "REPORT.HTML"}, {"report.htm", "report.htm.html"}};
    for (const auto& n : names)
        EXPECT_EQ(HtmlViewerBase::withHtmlSuffix(QLatin1String(n.chosen)), QLatin1String(n.written)) << n.chosen;

    InfoRichText viewer(nullptr, QString());
    viewer.useFile(first);
    RecordingFeedback rec;
    // The queued answer takes the place of the file dialog and must be in the list before the slot
    // asks. The name has no suffix, so the file must appear as "saved.html".
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("saved")));
    viewer.slotSaveContent();
    QFile saved(dir.filePath(QStringLiteral("saved.html")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("next page")));
    EXPECT_TRUE(rec.messages.empty());

    // The parent folder does not exist and saving does not create it, so opening the file fails
    // and the error is reported.
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("no/such/folder/x.html")));
    viewer.slotSaveContent();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("ERROR: Could not write to HTML file."));

    rec.fileAnswers.push_back(QString());  // cancelled: nothing written, nothing said
    viewer.slotSaveContent();
    // The count is still the one from the failed save above; cancelling added nothing.
    EXPECT_EQ(rec.messages.size(), 1u);
}

TEST_F(InfoViewers, InformationDialogDrivesItsViewerFromTheToolRow)
{
    HTMLInfosDlg dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("HTMLInfosDlg"));
    EXPECT_EQ(dlg.size(), QSize(637, 368));
    // Two loads in a row build the history that the back and forward buttons need: the first page
    // behind, the second one current.
    dlg.viewer()->useFile(first);
    dlg.viewer()->setSource(second);
    dlg.findChild<QToolButton*>(QStringLiteral("GoBackBtn"))->click();
    EXPECT_EQ(dlg.viewer()->source(), QUrl::fromLocalFile(first));
    dlg.findChild<QToolButton*>(QStringLiteral("GoForwardBtn"))->click();
    EXPECT_EQ(dlg.viewer()->source(), QUrl::fromLocalFile(second));
    // The size is kept because the default font depends on the system; the test compares only
    // relative to it.
    const qreal before = dlg.viewer()->font().pointSizeF();
    dlg.findChild<QToolButton*>(QStringLiteral("ZoomInBtn"))->click();
    EXPECT_GT(dlg.viewer()->font().pointSizeF(), before);
    dlg.findChild<QToolButton*>(QStringLiteral("ZoomOutBtn"))->click();
    // Exact equality is intended: one step in and one step out must cancel without drift.
    EXPECT_EQ(dlg.viewer()->font().pointSizeF(), before);
    EXPECT_TRUE(dlg.viewer()->isReadOnly());
}
