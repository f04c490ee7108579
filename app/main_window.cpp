// The main window's construction, close handling and destruction (its
// application-wide input filter is in main_window_event_filter.cpp).
#include "app/cerebrix_zn.h"

#include "app/cerebrix_zn_application.h"
#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "app/workspace_state.h"
#include "app/workspace_zn.h"
#include "foundation/feedback.h"
#include "foundation/modal_dialog_run.h"
#include "foundation/path_helpers.h"
#include "foundation/widget_feedback.h"
#include "pluginhost/plugin_loader.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialog>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>

// Resources of a static library are registered by hand.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

void showSplashMessage(const QString& text)
{
    if (pCXZNApp)
        pCXZNApp->showSplashMessage(text);
}

}  // namespace

CerebrixZn::CerebrixZn() : QMainWindow(nullptr)
{
    initMainWindowResources();
    setObjectName(QStringLiteral("CXZN Main Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose);
    m_backgroundPixmap = QPixmap(QStringLiteral(":/images/CerebrixZn_bgnd.png"));

    // The side bar exists before the settings are read: reading fills its spin box and file tree.
    setupGlobalToolsSideBar();
    showSplashMessage(tr("Loading Settings..."));
    m_maxFilesShownSpinBox->setRange(1, 100);
    const bool settingsStored = readSettings();
    voiList.voiFileName = defaultVOIFile;
    if (!settingsStored) {
        m_maxFilesShownSpinBox->setValue(maxShownRecentlyOpenedFilesPerType);
        updateRecentlyOpenedFiles();
    }
    // A first start (nothing stored) or another stored program version shows the release notes.
    showReleaseNotesOnStart = !settingsStored || programVersionChanged;

    showSplashMessage(tr("Setting up GUI..."));
    initMenuBar();  // before the tool bar, which shows four File actions
    initToolBar();
    initToolBox();
    initMeshToolBar();
    initStatusBar();
    // The stored state finds the bars by object name, so they all exist by now.
    if (docksAndToolbarsState.size() > 1)
        restoreState(docksAndToolbarsState, 0);

    m_showFMRPropertiesAfterOpen = true;
    m_showDMRPropertiesAfterOpen = true;
    m_showVolumeToolsAfterOpen = true;

    initWorkspace();
    // A 3D window's view draws through OpenGL, which makes the main window an
    // OpenGL window. Made one from the start, it keeps its native window when
    // the first 3D window opens, and with it the tool windows' place above it.
    if (CXZNOpenGLView::openGLSupported()) {
        auto* openGLFromTheStart = new QOpenGLWidget(this);
        openGLFromTheStart->setObjectName(QStringLiteral("OpenGLFromTheStart"));
        openGLFromTheStart->hide();
    }
    qApp->installEventFilter(this);

    if (programVersionChanged || defaultScriptProject.isEmpty())
        defaultScriptProject = combinePathAndFileName(PathToScripts, QStringLiteral("cxzn_v1.9.qsa"));
    showSplashMessage(tr("Initialization Done."));

    if (defaultSidebarTabRule == 0)
        m_dockTabWidget->setCurrentIndex(0);
    else if (defaultSidebarTabRule == 1)
        m_dockTabWidget->setCurrentIndex(3);
    else
        m_dockTabWidget->setCurrentIndex(sidebarTab);

    if (QColorDialog::customCount() > 0)
        QColorDialog::setCustomColor(0, QColor(59, 88, 136));
    if (NrOfThreadsEqualsNrOfProcessors)
        NrOfWorkerThreads = workerThreadsFromIdealCount(QThread::idealThreadCount());
    QTimer::singleShot(200, this, &CerebrixZn::slotUpdateOverviewIconState);
    QTimer::singleShot(200, this, &CerebrixZn::initQtScripting);
    attachFeedbackWidgets();
    setProgramClosingQuery([] { return closingCX; });
}

CerebrixZn::~CerebrixZn()
{
    qApp->removeEventFilter(this);
    removeDocumentHooks();
    if (pCXZNMainWnd == this)
        pCXZNMainWnd = nullptr;
    // A closed main window ends the event loop itself: a tool window still
    // shown at the close (the volume tools, a plot) would otherwise keep the
    // loop waiting for a last-window close that never comes. exit, not quit:
    // quit asks every window again and is cancelled by one that stays up.
    if (closingCX && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

QMdiArea* CerebrixZn::workspace() const
{
    return m_workspace;
}

QPlainTextEdit* CerebrixZn::logPane() const
{
    return m_log;
}

QTextEdit* CerebrixZn::infoPage() const
{
    return m_infoPage;
}

QTextBrowser* CerebrixZn::helpBrowser() const
{
    return m_helpBrowser;
}

QTabWidget* CerebrixZn::sideBarTabs() const
{
    return m_dockTabWidget;
}

QDockWidget* CerebrixZn::sideBar() const
{
    return m_globalToolsDock;
}

QLabel* CerebrixZn::statusLabel() const
{
    return m_statusLabel;
}

QTreeWidget* CerebrixZn::fileTree() const
{
    return m_fileTree;
}

QSpinBox* CerebrixZn::maxFilesShownSpinBox() const
{
    return m_maxFilesShownSpinBox;
}

QToolBar* CerebrixZn::standardToolBar() const
{
    return m_standardToolBar;
}

QToolBar* CerebrixZn::workspaceToolBar() const
{
    return m_workspaceToolBar;
}

QToolBar* CerebrixZn::toolBox() const
{
    return m_toolBox;
}

QToolBar* CerebrixZn::meshToolBox() const
{
    return m_meshToolBox;
}

void CerebrixZn::showStartUp()
{
    if (fullScreen)
        showMaximized();
    else
        show();
}

void CerebrixZn::initWorkspace()
{
    m_ws = std::make_unique<WorkspaceState>();
    m_workspace = new WorkspaceZN(this);
    setCentralWidget(m_workspace);
    updateWorkspaceBackground();
    setUpWorkspace();
}

void CerebrixZn::updateWorkspaceBackground()
{
    if (!m_workspace)
        return;
    if (!useBackgroundBitmap || m_backgroundPixmap.isNull()) {
        m_workspace->setBackground(backgroundColor);
        return;
    }
    // The picture sits in the middle; its border colour fills the rest, so it never tiles.
    const QSize area = m_workspace->viewport()->size().expandedTo(QSize(1, 1));
    QPixmap canvas(area);
    canvas.fill(m_backgroundPixmap.toImage().pixelColor(0, 0));
    QPainter painter(&canvas);
    painter.drawPixmap((area.width() - m_backgroundPixmap.width()) / 2,
                       (area.height() - m_backgroundPixmap.height()) / 2, m_backgroundPixmap);
    painter.end();
    m_workspace->setBackground(canvas);
}

void CerebrixZn::attachFeedbackWidgets()
{
    // The running program installs the widget sink before the window exists;
    // tests keep their recording sink and nothing is attached.
    auto* sink = dynamic_cast<WidgetFeedback*>(&feedbackSink());
    if (!sink)
        return;
    WidgetFeedback::Widgets widgets;
    widgets.statusLabel = m_statusLabel;
    widgets.log = m_log;
    widgets.infoPage = m_infoPage;
    widgets.workspace = m_workspace;
    widgets.sideBarTabs = m_dockTabWidget;
    widgets.logTabIndex = 2;
    widgets.mainWindow = this;
    sink->attach(widgets);
}

void CerebrixZn::addModifiedItemsSource(ModifiedItemsSource source)
{
    m_modifiedItemsSources.push_back(std::move(source));
}

std::vector<ModifiedItem> CerebrixZn::modifiedItems() const
{
    std::vector<ModifiedItem> items;
    for (const ModifiedItemsSource& source : m_modifiedItemsSources) {
        std::vector<ModifiedItem> more = source();
        items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return items;
}

void CerebrixZn::closeEvent(QCloseEvent* event)
{
    // A running plug-in holds the documents and this window; it ends first.
    if (pluginIsRunning()) {
        showInfoMessageBox(QStringLiteral("A plugin is running; quit the program when it has ended."));
        event->ignore();
        return;
    }
    // Unsaved work is asked about first, so that Cancel keeps everything as it
    // was; a script's Exit asks nobody (closeForScript names what is unsaved).
    if (!m_closingForScript && !m_closeQuestionsAnswered && !askToSaveModifiedItems(modifiedItems())) {
        event->ignore();
        setStatusBarString(QStringLiteral("Ready."));
        return;
    }
    // A running script is stopped first (also a program it waits for); the
    // window closes when it has ended, so nothing it still uses goes away.
    m_closeQuestionsAnswered = true;
    if (stopScriptsBeforeClosing()) {
        event->ignore();
        return;
    }
    // The program closes from here on: openers of the modal dialogs cancelled
    // below see it and ask nothing more.
    closingCX = true;
    if (waitForModalDialogsBeforeClosing()) {
        event->ignore();
        return;
    }
    writeSettings();
    event->accept();
}

bool CerebrixZn::waitForModalDialogsBeforeClosing()
{
    // The code that opened a modal dialog (or menu) goes on when its loop
    // returns, and may use the dialog, its parent and this window: nothing of
    // them goes before the program is back in its own loop.
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()
        && QThread::currentThread()->loopLevel() <= 1)
        return false;
    // Each is cancelled, the innermost first; one that refuses stays.
    for (int i = 0; i < 100; ++i) {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open)
            break;
        if (auto* progress = qobject_cast<QProgressDialog*>(open)) {
            g_StopComputations = 1;   // as its Abort button does
            progress->cancel();
        } else if (auto* dialog = qobject_cast<QDialog*>(open)) {
            dialog->reject();
        } else {
            open->close();
        }
        if (open->isVisible())
            break;
    }
    QTimer::singleShot(10, this, [this] { close(); });
    return true;
}

void CerebrixZn::keyPressEvent(QKeyEvent* event)
{
    event->accept();  // key presses that reach the main window itself are swallowed
}

void CerebrixZn::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

void CerebrixZn::slotFileQuit()
{
    close();
}

void CerebrixZn::slotStopComputations()
{
    g_StopComputations = 1;
}

void CerebrixZn::slotViewToolBar()
{
    m_standardToolBar->setVisible(!m_standardToolBar->isVisible());
    setStatusBarString(QStringLiteral("Ready."));
}

void CerebrixZn::slotViewToolBox()
{
    m_toolBox->setVisible(!m_toolBox->isVisible());
    setStatusBarString(QStringLiteral("Ready."));
}

void CerebrixZn::slotViewMeshToolBox()
{
    m_meshToolBox->setVisible(!m_meshToolBox->isVisible());
    setStatusBarString(QStringLiteral("Ready."));
}

void CerebrixZn::slotViewStatusBar()
{
    statusBar()->setVisible(!statusBar()->isVisible());
    setStatusBarString(QStringLiteral("Ready."));
}

void CerebrixZn::slotToggleFileOverview()
{
    m_globalToolsDock->setVisible(!m_globalToolsDock->isVisible());
    slotUpdateOverviewIconState();
}

void CerebrixZn::slotUpdateOverviewIconState()
{
    if (m_sidebarAction && m_globalToolsDock)
        m_sidebarAction->setChecked(m_globalToolsDock->isVisible());
}

void CerebrixZn::slotStatusHelpMsg(const char* text)
{
    if (m_statusLabel)
        m_statusLabel->setText(QString::fromUtf8(text));
}

void CerebrixZn::slotFilePrint()
{
    setStatusBarString(QStringLiteral(" Printing..."));
    {
        QPrinter printer(QPrinter::ScreenResolution);
        QPrintDialog dialog(&printer, this);
        if (runDialogHoldingNothing(dialog) == QDialog::Accepted) {
            QPainter painter;
            if (painter.begin(&printer))
                painter.end();
        }
    }
    setStatusBarString(QStringLiteral("Ready."));
}
