#pragma once
// The two read-only HTML viewers: InfoRichText (the side bar's "Info" page,
// the release-notes viewer and the viewer of HTMLInfosDlg) and HelpBrowserCore
// (the side bar's "Help" page, whose "cxzncmd/" links demonstrate commands).
// Both have a context menu built once (load, save, zoom, select all, copy).
//
//   auto* viewer = new InfoRichText(parent, "InfoRichText");
//   viewer->useFile(reportFile);          // joins the history, relative links work

#include <QString>
#include <QTextBrowser>

class QMenu;

// What both viewers share: context menu, zoom, select all, copy, saving the
// shown page and the parent's title that follows the page.
class HtmlViewerBase : public QTextBrowser
{
    Q_OBJECT

public:
    HtmlViewerBase(QWidget* parent, const QString& name);
    ~HtmlViewerBase() override;
    HtmlViewerBase(const HtmlViewerBase&) = delete;
    HtmlViewerBase& operator=(const HtmlViewerBase&) = delete;

    QMenu* contextMenu() const { return m_contextMenu; }

    // Opens a page name (also what a clicked link calls): a name the viewer
    // handles itself (handleSpecialName) or else the text browser's own load.
    void setSource(const QString& name);
    using QTextBrowser::setSource;

    // The name the shown file's "Save..." proposes gets ".html" unless its suffix already is "html".
    static QString withHtmlSuffix(const QString& fileName);

public slots:
    void slotSaveContent();
    virtual void slotLoadContent() = 0;
    void slotZoomIn();
    void slotZoomOut();
    void textChanged();
    void slotSelectAll();
    void slotCopySelected();

protected:
    // Builds the menu; the information viewer puts "Back..." on top.
    void createContextMenu(bool withBack);
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    // True when the name was handled (and is not to be loaded as a page).
    virtual bool handleSpecialName(const QString& name) = 0;

private:
    void followLink(const QUrl& url);

    QMenu* m_contextMenu = nullptr;
    QString m_clickedAnchor;  // the link text as written in the page, before URL parsing

protected:
    bool m_withoutSource = false;  // the page was set as text after the last source
};

class InfoRichText : public HtmlViewerBase
{
    Q_OBJECT

public:
    InfoRichText(QWidget* parent, const QString& name);

    // Loads the page by name: it joins the history and its relative links resolve.
    void useFile(const QString& fileName);
    using HtmlViewerBase::setSource;

public slots:
    void slotLoadContent() override;
    void slotGoBack();
    void slotGoForward();

protected:
    // "http:" names (case-sensitive) open in the platform's browser; the page stays.
    bool handleSpecialName(const QString& name) override;
};

class HelpBrowserCore : public HtmlViewerBase
{
    Q_OBJECT

public:
    HelpBrowserCore(QWidget* parent, const QString& name);

    // Shows the file's text (no history entry, no source name); a file that
    // cannot be opened changes nothing.
    void useFile(const QString& fileName);
    using HtmlViewerBase::setSource;

    // Demonstrates a command: "callCreateProjectWzd", "callFileOpenDlg" or
    // "callFilesTab"; any other does nothing.
    void processHelpCommand(const QString& name);

public slots:
    void slotLoadContent() override;
    void slotLinkClicked(const QString& link);

protected:
    // "cxzncmd/" names (case-sensitive) run the help command after the last "/".
    bool handleSpecialName(const QString& name) override;
};
