// The side bar: a dock at the left with the file tree, the information page,
// the log and the help page.
#include "app/cerebrix_zn.h"

#include "app/file_info_list_view.h"
#include "app/info_rich_text.h"
#include "app/shell_globals.h"
#include "foundation/widget_feedback.h"

#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds the dock at the left from four pages: recent files, information, log and help. makePage
// supplies each page with its layout, setPaper colours the reading areas, and the first log lines
// go through logLineHtml, which lets only bold markup through. setupGlobalToolsSideBar joins the
// parts and stores the widgets in members that the settings and recent-file functions use later,
// so it has to run before them.
QWidget* makePage(int number, QVBoxLayout*& layout)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("contentPage%1").arg(number));
    layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("contentPage%1Layout").arg(number));
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(4);
    return page;
}

// Log lines carry only simple tags: the text is escaped except for bold.
QString logLineHtml(const QString& line)
{
    // Escaping comes first, or the line breaks added next would be escaped as well. "<b>x</b> <i>"
    // becomes "&lt;b&gt;x&lt;/b&gt; &lt;i&gt;", and then only the bold tags are turned back, so
    // "<i>" shows as plain text. The match is exact: "<B>" stays text too.
    return line.toHtmlEscaped()
        .replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        .replace(QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>"))
        .replace(QStringLiteral("&lt;/b&gt;"), QStringLiteral("</b>"));
}

// Changes only the background role of a copy of the widget's palette; text colours come from the
// style sheets of the documents.
void setPaper(QWidget* widget, const QColor& color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Base, color);
    widget->setPalette(pal);
}

}  // namespace

// The line break at the end of the last line becomes an empty line in the log, which sets this
// heading apart from what follows.
QStringList CerebrixZn::firstLogLines(const QDateTime& start)
{
    return {QStringLiteral("// <b>Cerebrix ZN</b> started on ") + start.toString(),
            QStringLiteral("// Code can be used as basis for scripts (macro recording)"),
            QStringLiteral("// Information is placed in comments (\"//\")"),
            QStringLiteral("// Use mouse selection and the context menu to copy text\n")};
}

void CerebrixZn::setupGlobalToolsSideBar()
{
    m_globalToolsDock = new QDockWidget(this);
    m_globalToolsDock->setWindowTitle(tr("Global Tools"));
    // saveState, used when the settings are written, identifies docks by object name, so changing
    // this name would lose the stored position.
    m_globalToolsDock->setObjectName(QStringLiteral("Global Tools"));
    // Floating is left out, so the dock can be closed or moved between the two sides but not
    // pulled off as a window.
    m_globalToolsDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_globalToolsDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    m_dockTabWidget = new QTabWidget(m_globalToolsDock);
    m_dockTabWidget->setObjectName(QStringLiteral("DockTabWidget"));

    // One pointer serves all four pages: each makePage call points it to the new page's layout, so
    // a page's widgets must be added before the next page is made.
    QVBoxLayout* layout = nullptr;
    QWidget* filesPage = makePage(1, layout);
    auto* fileInfoList = new FileInfoListView(filesPage, this);
    m_fileTree = fileInfoList;
    connect(this, &CerebrixZn::workspaceItemsChanged, fileInfoList, &FileInfoListView::updateWorkspaceItems);
    layout->addWidget(m_fileTree);
    auto* hbox = new QHBoxLayout;
    hbox->setObjectName(QStringLiteral("hbox"));
    hbox->setContentsMargins(2, 2, 2, 2);
    hbox->setSpacing(4);
    hbox->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* maxLabel = new QLabel(tr("Max files shown:"), filesPage);
    maxLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hbox->addWidget(maxLabel);
    m_maxFilesShownSpinBox = new QSpinBox(filesPage);
    m_maxFilesShownSpinBox->setObjectName(QStringLiteral("maxFilesShownSpinBox"));
    m_maxFilesShownSpinBox->setRange(1, 100);
    // Set before the signal is connected, so filling in the starting value does not trigger a
    // refresh of the lists. The range comes first, as it limits what setValue accepts.
    m_maxFilesShownSpinBox->setValue(maxShownRecentlyOpenedFilesPerType);
    connect(m_maxFilesShownSpinBox, &QSpinBox::valueChanged, this, &CerebrixZn::changedMaxFilesShown,
            Qt::UniqueConnection);
    hbox->addWidget(m_maxFilesShownSpinBox);
    layout->addLayout(hbox);

    QWidget* infoPage = makePage(2, layout);
    m_infoPage = new InfoRichText(infoPage, QStringLiteral("InfoRichText"));
    m_infoPage->setAcceptRichText(true);
    m_infoPage->setReadOnly(true);
    setPaper(m_infoPage, Qt::black);
    // A default style sheet applies only to HTML set after it, so this must stay ahead of setHtml.
    // The white text is needed on the black background.
    m_infoPage->document()->setDefaultStyleSheet(
        QStringLiteral("p { color: white } h3 { color: white; text-align: left } "
                       "h2 { color: white; text-align: left } h1 { color: white; text-align: left }"));
    m_infoPage->setHtml(QStringLiteral("<html><head></head><body><br><h2 align=\"left\">This window will show "
                                       "helpful information while working with Cerebrix ZN</h2><br><hr><br>"
                                       "</body></html>"));
    layout->addWidget(m_infoPage);

    QWidget* logPage = makePage(3, layout);
    m_log = new QPlainTextEdit(logPage);
    m_log->setObjectName(QStringLiteral("LogPane"));
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"));
    // If Courier New is not installed, the hint makes Qt look for another fixed-width font, which
    // keeps code in the log aligned.
    courier.setStyleHint(QFont::Monospace);
    courier.setWeight(QFont::Normal);
    m_log->setFont(courier);
    // Null if another kind of feedback sink is installed; the opening lines then appear in the log
    // page only.
    auto* widgetSink = dynamic_cast<WidgetFeedback*>(&feedbackSink());
    for (const QString& line : firstLogLines(QDateTime::currentDateTime())) {
        // Goes through logLineHtml because appendHtml would read any other tag or "&" in the text
        // as markup.
        m_log->appendHtml(logLineHtml(line));
        if (widgetSink)
            widgetSink->echoLogLine(line);
    }
    layout->addWidget(m_log);

    QWidget* helpPage = makePage(4, layout);
    m_helpBrowser = new HelpBrowserCore(helpPage, QStringLiteral("SidebarHelpBrowser"));
    const QString helpFolder = QDir(PathToCerebrix).filePath(QStringLiteral("ContextHelp"));
    // Lets pages and pictures named without a folder be found among the help pages.
    m_helpBrowser->setSearchPaths({helpFolder});
    m_helpBrowser->setAcceptRichText(true);
    setPaper(m_helpBrowser, QColor(250, 250, 255));
    m_helpBrowser->document()->setDefaultStyleSheet(QStringLiteral(
        "p { color: black } ol { margin-left: 20px } ul { margin-left: 20px; list-style-type: disc } "
        "li { color: black; margin-top: 15px; margin-bottom: 15px } "
        "h3 { color: rgb(0, 0, 200); text-align: left } h2 { color: black; text-align: center } "
        "h1 { color: black; text-align: center }"));
    const QString intro = QDir(helpFolder).filePath(QStringLiteral("IntroText.html"));
    if (QFileInfo::exists(intro)) {
        m_helpBrowser->setSource(QUrl::fromLocalFile(intro));
    } else {
        // Say where the pages are expected instead of showing an empty page.
        m_helpBrowser->setHtml(tr("<h2>Help pages not found</h2><p>The help pages are read from the folder "
                                  "\"%1\".</p>")
                                   .arg(QDir::toNativeSeparators(helpFolder).toHtmlEscaped()));
    }
    // Enlarges the text one step, whichever of the two contents was loaded.
    m_helpBrowser->zoomIn(1);
    layout->addWidget(m_helpBrowser);

    // The order fixes the tab numbers, Files 0 to Help 3. writeSettings stores the current number,
    // so moving or inserting a tab would make a stored number point to a different page.
    m_dockTabWidget->addTab(filesPage, tr(" Files "));
    m_dockTabWidget->addTab(infoPage, tr(" Info "));
    m_dockTabWidget->addTab(logPage, tr(" Log "));
    m_dockTabWidget->addTab(helpPage, tr(" Help "));

    m_globalToolsDock->setWidget(m_dockTabWidget);
    addDockWidget(Qt::LeftDockWidgetArea, m_globalToolsDock);
    m_globalToolsDock->show();
}
