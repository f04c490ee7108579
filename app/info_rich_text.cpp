/*
 * Implements a shared HTML viewer base and two viewers that differ in how they treat names and
 * files. A clicked link or a name given to setSource first goes to the viewer's handleSpecialName;
 * only a name it declines is loaded as a page. InfoRichText sends web names to the external
 * browser and loads files through the history, while HelpBrowserCore runs command links and shows
 * files as plain HTML text. Each change of the text updates the parent's window title, and
 * m_withoutSource tells that update whether the browser's source still describes what is shown.
 */
#include "app/info_rich_text.h"
#include "foundation/safe_write.h"

#include "foundation/regular_file.h"

#include "app/cerebrix_zn.h"
#include "app/help_pages.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/wait_helpers.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTextDocument>

namespace {

// A page name as the text browser takes it: an existing file as a file URL.
QUrl urlFromName(const QString& name)
{
    // Only a name without a scheme is looked up on disk. It is made absolute so that the page's
    // relative links have a full path to resolve against; a name that is no existing file is
    // passed on as parsed.
    const QUrl url(name);
    if (url.isRelative() && QFileInfo::exists(name))
        return QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath());
    return url;
}

// The receiver must be an HtmlViewerBase, since the cast is not checked. An empty shortcut leaves
// the action without one.
QAction* addMenuAction(QMenu* menu, const QString& text, QObject* receiver, void (HtmlViewerBase::*slot)(),
                       const QString& shortcut = QString())
{
    QAction* action = menu->addAction(text);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    QObject::connect(action, &QAction::triggered, static_cast<HtmlViewerBase*>(receiver), slot);
    return action;
}

}  // namespace

HtmlViewerBase::HtmlViewerBase(QWidget* parent, const QString& name) : QTextBrowser(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    // Links are followed here, so that each viewer can decide what a name does.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HtmlViewerBase::followLink);
    // The slot has the same name as the inherited signal and hides it, so the signal is named
    // through QTextEdit.
    connect(this, &QTextEdit::textChanged, this, &HtmlViewerBase::textChanged);
}

HtmlViewerBase::~HtmlViewerBase() = default;

// Called once from each viewer's constructor; the menu is a child of the viewer and is deleted
// with it.
void HtmlViewerBase::createContextMenu(bool withBack)
{
    m_contextMenu = new QMenu(this);
    if (withBack) {
        QAction* back = m_contextMenu->addAction(tr("Back..."));
        connect(back, &QAction::triggered, this, [this] { backward(); });
        m_contextMenu->addSeparator();
    }
    QAction* load = m_contextMenu->addAction(tr("Load..."));
    // The slot is pure virtual here, so the call reaches the load function of the actual viewer.
    connect(load, &QAction::triggered, this, &HtmlViewerBase::slotLoadContent);
    addMenuAction(m_contextMenu, tr("Save..."), this, &HtmlViewerBase::slotSaveContent);
    addMenuAction(m_contextMenu, tr("Zoom in"), this, &HtmlViewerBase::slotZoomIn);
    addMenuAction(m_contextMenu, tr("Zoom out"), this, &HtmlViewerBase::slotZoomOut);
    m_contextMenu->addSeparator();
    addMenuAction(m_contextMenu, tr("Select all"), this, &HtmlViewerBase::slotSelectAll, QStringLiteral("Ctrl+A"));
    addMenuAction(m_contextMenu, tr("&Copy"), this, &HtmlViewerBase::slotCopySelected, QStringLiteral("Ctrl+C"));
}

void HtmlViewerBase::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepted so that the event does not travel on to the parent; the base handler is not called,
    // so its standard menu does not appear.
    event->accept();
    if (m_contextMenu)
        m_contextMenu->popup(QCursor::pos());  // grabs the input like a modal run, without a nested loop
}

void HtmlViewerBase::mouseReleaseEvent(QMouseEvent* event)
{
    // The text browser reports a clicked link as a parsed URL, which loses the
    // case of its scheme; the link as written decides what it does.
    m_clickedAnchor = anchorAt(event->position().toPoint());
    // The base handler emits anchorClicked, which runs followLink before returning. The written
    // link must therefore be set before this call and cleared after it, so that a link activated
    // by keyboard falls back to its URL instead of using an old click.
    QTextBrowser::mouseReleaseEvent(event);
    m_clickedAnchor.clear();
}

void HtmlViewerBase::followLink(const QUrl& url)
{
    const QString written = m_clickedAnchor.isEmpty() ? url.toString() : m_clickedAnchor;
    if (!handleSpecialName(written))
        QTextBrowser::setSource(url);  // already resolved against the shown page
}

void HtmlViewerBase::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    // Cleared before the load, because loading changes the text and so runs textChanged, which
    // reads this flag.
    m_withoutSource = false;
    QTextBrowser::doSetSource(name, type);
}

void HtmlViewerBase::setSource(const QString& name)
{
    if (!handleSpecialName(name))
        QTextBrowser::setSource(urlFromName(name));
}

QString HtmlViewerBase::withHtmlSuffix(const QString& fileName)
{
    // The suffix is what follows the last dot, in any case: "a.HTML" stays as it is, "a" becomes
    // "a.html" and "a.htm" becomes "a.htm.html".
    if (QFileInfo(fileName).suffix().toLower() == QLatin1String("html"))
        return fileName;
    return fileName + QStringLiteral(".html");
}

void HtmlViewerBase::slotSaveContent()
{
    QString name = chooseSaveFileName(cxznMainWnd(), QStringLiteral("Save HTML File"), getCurrentDir(),
                                      QStringLiteral("HTML files (*.html)"));
    if (name.isEmpty())
        return;
    name = withHtmlSuffix(name);
    QString why;
    if (!saveBytesSafely(name, toHtml().toUtf8(), why))
        showQtMessageBox(QStringLiteral("ERROR: Could not write to HTML file."));
}

void HtmlViewerBase::slotZoomIn()
{
    zoomIn();
}

void HtmlViewerBase::slotZoomOut()
{
    zoomOut();
}

void HtmlViewerBase::textChanged()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // The page's own title comes first, then its source address, then a fixed text. The flag keeps
    // the address of an earlier page out of the title when the current one was set as text.
    const QString title = document()->metaInformation(QTextDocument::DocumentTitle);
    if (!title.isEmpty())
        parent->setWindowTitle(title);
    else if (!m_withoutSource && !source().isEmpty())
        parent->setWindowTitle(source().toString());
    else
        parent->setWindowTitle(QStringLiteral(" Informations [HTML]"));
}

void HtmlViewerBase::slotSelectAll()
{
    selectAll();
}

void HtmlViewerBase::slotCopySelected()
{
    copy();
}

// ---- InfoRichText ----

InfoRichText::InfoRichText(QWidget* parent, const QString& name) : HtmlViewerBase(parent, name)
{
    createContextMenu(true);
}

void InfoRichText::useFile(const QString& fileName)
{
    setSource(fileName);
}

bool InfoRichText::handleSpecialName(const QString& name)
{
    if (!name.startsWith(QLatin1String("http:")))
        return false;
    // The name counts as handled whatever the opener returns, so the viewer does not try to load
    // it as a page.
    openUrlExternally(fullBrowserUrl(name, false));
    return true;
}

void InfoRichText::slotLoadContent()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open HTML File"), getCurrentDir(),
                                            QStringLiteral("HTML files (*.htm *.html)"));
    if (!name.isEmpty())
        setSource(name);
}

void InfoRichText::slotGoBack()
{
    backward();
}

void InfoRichText::slotGoForward()
{
    forward();
}

// ---- HelpBrowserCore ----

HelpBrowserCore::HelpBrowserCore(QWidget* parent, const QString& name) : HtmlViewerBase(parent, name)
{
    createContextMenu(false);
}

void HelpBrowserCore::useFile(const QString& fileName)
{
    QFile file(fileName);
    // A file that is refused here leaves the shown page, its title and the flag untouched.
    if (!openRegularFile(file, kMaxHtmlFileSize, QIODevice::Text))
        return;
    setHtml(QString::fromUtf8(file.readAll()));
    m_withoutSource = true;  // shown as text: no source name, no history entry
    // setHtml has already triggered one title update, but before the flag was set; this second one
    // uses the right value.
    textChanged();
}

bool HelpBrowserCore::handleSpecialName(const QString& name)
{
    if (!name.startsWith(QLatin1String("cxzncmd/")))
        return false;
    // An unknown command also counts as handled, so such a link never replaces the shown page.
    processHelpCommand(name);
    return true;
}

void HelpBrowserCore::slotLoadContent()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open HTML File"), getCurrentDir(),
                                            QStringLiteral("HTML files (*.htm *.html)"));
    if (!name.isEmpty())
        useFile(name);
}

void HelpBrowserCore::slotLinkClicked(const QString&) {}

namespace {

// Glides the pointer to a point of a widget (best effort: some platforms do not let a program move it).
void glideTo(const QWidget* widget, QPoint local)
{
    // Lets callers pass a menu or tab widget that may be missing.
    if (!widget)
        return;
    const QPoint from = QCursor::pos();
    const QPoint to = widget->mapToGlobal(local);
    moveMouseCursor(from.x(), from.y(), to.x(), to.y(), 100, 10);
}

// Triggers the action at a position of a menu, as a click would.
void activateItem(QWidget* menu, int index)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    if (index < 0 || index >= actions.size())
        return;
    // An entry of a menu bar is made active, which opens its menu; an entry of an ordinary menu is
    // triggered and runs its command.
    if (auto* bar = qobject_cast<QMenuBar*>(menu))
        bar->setActiveAction(actions[index]);
    else
        actions[index]->trigger();
}

// Takes the first entry of the menu bar as the file menu; null when the bar is empty or that entry
// has no menu.
QMenu* fileMenuOf(QMainWindow* window)
{
    const QList<QAction*> items = window->menuBar()->actions();
    return items.isEmpty() ? nullptr : items.front()->menu();
}

}  // namespace

void HelpBrowserCore::processHelpCommand(const QString& name)
{
    // "cxzncmd/callFilesTab" gives "callFilesTab". Without a slash lastIndexOf returns -1, so the
    // whole name is used.
    const QString command = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    CerebrixZn* window = cxznMainWnd();
    if (!window)
        return;
    QMenuBar* bar = window->menuBar();
    if (command == QLatin1String("callCreateProjectWzd") || command == QLatin1String("callFileOpenDlg")) {
        const bool open = command == QLatin1String("callFileOpenDlg");
        glideTo(bar, QPoint(10, 15));
        if (open)
            MySleep(100);
        activateItem(bar, 0);
        // Lets the menu just opened appear before the pointer moves into it.
        processPendingEvents();
        QMenu* fileMenu = fileMenuOf(window);
        glideTo(fileMenu, QPoint(open ? 55 : 15, 40));
        if (open)
            MySleep(100);
        // Closed before the command is triggered, so that the menu is not left open over whatever
        // the command shows. Triggering does not need a visible menu.
        if (fileMenu)
            fileMenu->close();
        // Entries are found by position, 2 for opening a file and 0 for the project wizard.
        // Separators count too, so a change to the order of the file menu must be matched here.
        activateItem(fileMenu, open ? 2 : 0);
        processPendingEvents();
        MySleep(400);
    } else if (command == QLatin1String("callFilesTab")) {
        QDockWidget* dock = window->sideBar();
        // The side bar is shown first, so that its tabs have a place on screen for the pointer to
        // go to.
        if (dock && !dock->isVisible()) {
            dock->show();
            processPendingEvents();
        }
        glideTo(window->sideBarTabs(), QPoint(10, 15));
        MySleep(100);
        if (window->sideBarTabs())
            window->sideBarTabs()->setCurrentIndex(0);
        if (dock && !dock->isVisible())
            dock->show();
    }
}
