/*
 * Fills a tree with recently used files under six headings, and rebuilds the tool bar that has a
 * drop-down button for each of the first document windows. A left click on a file reaches
 * actOnFileEntry through slotItemClicked, a right click through contextMenuEvent and the menu of
 * slotRmbClicked. The window menus come from a table of WindowCommand records: commandGroupsFor
 * picks those that suit a window, addWindowMenuEntries connects them to slots of the view, and
 * those slots end in runWindowCommand, which brings the window to the front and calls the real
 * command. Slots are found by signature text at run time, so a misspelt one still compiles.
 */
#include "app/file_info_list_view.h"

#include "app/cerebrix_zn.h"
#include "app/command_hold.h"
#include "document/cerebrix_zn_doc.h"
#include "app/recent_files.h"
#include "app/shell_pictures.h"
#include "app/workspace_windows.h"
#include "app/document_window.h"
#include "document/document_kind.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Also bounds the shortcuts, Shift+F1 to Shift+F10. An eleventh window gets no button.
constexpr int kMaxWorkspaceButtons = 10;

// Created by the first view and kept for the life of the process.
const QPixmap& folderPixmap()
{
    // Local to the function because a QPixmap needs the application object; at namespace scope it
    // would be built before main() runs.
    static const QPixmap pixmap(folder_xpm);
    return pixmap;
}

const QPixmap& filePixmap()
{
    static const QPixmap pixmap(file_xpm);
    return pixmap;
}

// Calls a slot of the main window by its signature when the window has it;
// commands that are not built yet are absent.
bool hasSlot(const QObject* target, const char* signature)
{
    // The text has to be in Qt's normalized form, as it is compared literally:
    // "loadMesh(QString)", not "loadMesh(const QString&)". A null target counts as having no slot.
    return target && target->metaObject()->indexOfMethod(signature) >= 0;
}

bool invokeIfPresent(QObject* target, const char* signature, const char* name)
{
    // Signature and bare name must describe the same method: the lookup takes "slotLoadMesh()",
    // the call takes "slotLoadMesh". No arguments are passed, so this suits methods without
    // parameters. Looking first avoids Qt's warning for an unknown method.
    return hasSlot(target, signature) && QMetaObject::invokeMethod(target, name);
}

// Asked afresh for each click and each context menu, since the answer changes with the active
// window. False when there is no window, workspace or active document.
bool activeDocumentIsVMR(const CerebrixZn* window)
{
    if (!window || !window->workspace())
        return false;
    const QMdiSubWindow* active = window->workspace()->activeSubWindow();
    if (!active)
        return false;
    const WorkspaceWindowInfo info = inspectWorkspaceWindow(active->widget());
    // The file type decides only for a 2D document; a 3D window is never taken for a VMR here.
    return info.kind == WorkspaceWindowKind::Document2D && isDocumentKind(info.fileType, DocumentKind::VMR);
}

// One menu entry and the two slots it passes through. The records hold pointers to string
// literals, so groups can copy them freely. fileInfoSlot is also the key by which commandOf finds
// the record again after the click.
struct WindowCommand
{
    // Goes through tr() when the menu is built, not here.
    const char* text;
    const char* fileInfoSlot;    // slot of the view the entry runs
    const char* mainWindowSlot;  // what that slot calls after activating the window
    bool onSurfaceView = false;  // the slot belongs to the active 3D window's view
};

using CommandGroup = std::vector<WindowCommand>;

// The slot names must match their declarations letter for letter. A mismatch in the first leaves
// the entry unconnected, one in the second leaves it disabled.
const WindowCommand kLinkVTC{"Link VTC...", "triggerdLinkVTCFile()", "slotLinkVTCFile()"};
const WindowCommand kSingleGLM{"Single-Run GLM...", "triggeredSingleStudyGLM()", "slotSingleStudyGLM()"};
const WindowCommand kMultiGLM{"Multi-Subject GLM...", "triggeredMultiStudyGLM()", "slotMultiStudyGLM()"};
const WindowCommand kOverlayGLM{"Overlay GLM...", "triggeredOverlayGLM()", "slotOverlayGLM()"};
const WindowCommand kANCOVA{"ANCOVA...", "triggeredComputeANCOVA()", "slotComputeANCOVA()"};
const WindowCommand kOverlayANCOVA{"Overlay ANCOVA...", "triggeredOverlayANCOVA()", "slotOverlayANCOVA()"};
const WindowCommand kVolumeMaps{"Volume Maps...", "triggeredOverlayCMPs()", "slotOverlayCMPs()"};
const WindowCommand kTensorsVMR{"Load Tensors (DDT)...", "triggeredLoadTensors()", "slotLoadTensors()"};
const WindowCommand kSurfaceModule{"Surface Module...", "triggeredSwitchToSurfaceModule()",
                                   "slotSwitchToSurfaceModule()"};
const WindowCommand kGradients{"Load Gradients Table...", "triggeredLoadGradientDirectionTable()",
                               "slotLoadGradientDirectionTable()"};
const WindowCommand kEstimate{"Estimate Tensors...", "triggeredEstimateTensorsDMR()", "slotEstimateTensorsDMR()"};
const WindowCommand kTensorsDMR{"Load Tensors (DDT)...", "triggeredLoadTensorsDMR()", "slotLoadTensorsDMR()"};
const WindowCommand kFA{"Calculate FA Map...", "triggeredComputeFractionalAnisotropyMapDMR()",
                        "slotComputeFractionalAnisotropyMap()"};
// This record and the next differ in caption only: a DMR window shows "Edit Maps...", an FMR
// window "Statistical Maps...", and both run the same slots.
const WindowCommand kEditMaps{"Edit Maps...", "triggeredOverlayDMROrFMRMaps()", "slotOverlayFMRorDMRMaps()"};
const WindowCommand kStatMaps{"Statistical Maps...", "triggeredOverlayDMROrFMRMaps()", "slotOverlayFMRorDMRMaps()"};
const WindowCommand kProtocol{"Protocol...", "triggeredStimulationProtocol()", "slotStimulationProtocol()"};
const WindowCommand kPreprocessing{"Data Preprocessing...", "triggeredFMRPreprocessing()", "slotFMRPreprocessing()"};
const WindowCommand kERA{"Event-Related Averaging...", "triggeredEventRelatedAVG()", "slotEventRelatedAVG()"};
const WindowCommand kLoadMesh{"Load Mesh...", "triggeredLoadMesh()", "slotLoadMesh()"};
// The only record with onSurfaceView set: its last name is looked up in the 3D view class and
// called on the active 3D window's view, not on the main window.
const WindowCommand kMTC{"Mesh Time Course...", "triggeredMeshTimeCoursesDlg()", "slotMeshTimeCoursesDlg()", true};
const WindowCommand kSurfaceMaps{"Surface Maps...", "triggeredSurfaceMaps()", "slotSurfaceMaps()"};

// The menu groups of a window (each group follows a separator).
std::vector<CommandGroup> commandGroupsFor(const WorkspaceWindowInfo& info)
{
    // Without a current mesh a 3D window offers nothing but loading one. The test is made when the
    // menu is built, so the other groups appear only after the next updateWorkspaceItems.
    if (info.kind == WorkspaceWindowKind::View3D) {
        if (!info.hasCurrentMesh)
            return {{kLoadMesh}};
        return {{kLoadMesh}, {kMTC}, {kSingleGLM, kMultiGLM}, {kANCOVA, kOverlayANCOVA}, {kSurfaceMaps}};
    }
    // For any other kind of window the menu keeps just its "Close Window" entry.
    if (info.kind != WorkspaceWindowKind::Document2D)
        return {};
    if (isDocumentKind(info.fileType, DocumentKind::DMR))
        return {{kGradients}, {kEstimate}, {kTensorsDMR}, {kFA}, {kEditMaps}};
    if (isDocumentKind(info.fileType, DocumentKind::FMR))
        return {{kProtocol}, {kPreprocessing}, {kSingleGLM}, {kStatMaps}, {kERA}};
    // Six groups with nine entries in all. As each group is preceded by a separator, the menu gets
    // six separators, the first one below "Close Window".
    if (isDocumentKind(info.fileType, DocumentKind::VMR))
        return {{kLinkVTC}, {kSingleGLM, kMultiGLM, kOverlayGLM}, {kANCOVA, kOverlayANCOVA}, {kVolumeMaps},
                {kTensorsVMR}, {kSurfaceModule}};
    return {};
}

// The command of a view slot (by the view slot's signature).
const WindowCommand* commandOf(const char* fileInfoSlot)
{
    // A new record must be added to this list too, or its entry is shown but runWindowCommand
    // finds no command and returns. kStatMaps can be absent: it has the slots of kEditMaps, which
    // is found in its place.
    for (const WindowCommand* c : {&kLinkVTC, &kSingleGLM, &kMultiGLM, &kOverlayGLM, &kANCOVA, &kOverlayANCOVA,
                                   &kVolumeMaps, &kTensorsVMR, &kSurfaceModule, &kGradients, &kEstimate, &kTensorsDMR,
                                   &kFA, &kEditMaps, &kProtocol, &kPreprocessing, &kERA, &kLoadMesh, &kMTC,
                                   &kSurfaceMaps}) {
        // Compares the characters, not the pointers: the key comes from the macro at the end of
        // the file and is a different literal from the one in the table.
        if (qstrcmp(c->fileInfoSlot, fileInfoSlot) == 0)
            return c;
    }
    return nullptr;
}

// The view of the active 3D window when it has a current mesh.
QObject* activeSurfaceViewWithMesh(const CerebrixZn* window)
{
    // Each step passes null on, so a missing window, workspace, active window, 3D window or view
    // all end in a null result. The cast is what rejects a 2D document window.
    const QMdiSubWindow* active = window && window->workspace() ? window->workspace()->activeSubWindow() : nullptr;
    auto* scene = active ? qobject_cast<MDIWindowOpenGL*>(active->widget()) : nullptr;
    CXZNOpenGLView* view = scene ? openGLViewOf(scene->glView) : nullptr;
    return view && view->scene().current() ? view : nullptr;
}

}  // namespace

// ---- FileInfoListViewItem ----

FileInfoListViewItem::FileInfoListViewItem(QTreeWidget* view, const QString& headingTitle)
    : QTreeWidgetItem(view), title(headingTitle), itemType(Heading)
{
    setIcon(0, QIcon(folderPixmap()));
    setText(0, headingTitle);
    // Leaves out Qt::ItemIsSelectable: a heading can be clicked and expanded but never selected.
    setFlags(Qt::ItemIsEnabled);
}

FileInfoListViewItem::FileInfoListViewItem(QTreeWidgetItem* parent, const QString& fileName)
    : QTreeWidgetItem(parent), fullFileName(fileName), itemType(FileEntry)
{
    setIcon(0, QIcon(filePixmap()));
    // Only the name is shown, "a.vmr" for "/data/s1/a.vmr". Files of the same name from two
    // folders look alike in the tree; the tool tip with the full path tells them apart.
    setText(0, QFileInfo(fileName).fileName());
    setToolTip(0, fileName);
    setData(0, Qt::UserRole, fileName);
}

// QTreeWidgetItem::text is not virtual, so this one serves only callers that hold a
// FileInfoListViewItem. The tree paints from the item's data, which is why both constructors call
// setText as well.
QString FileInfoListViewItem::text(int column) const
{
    if (column != 0)
        return QTreeWidgetItem::text(column);
    if (itemType == Heading)
        return title;
    if (itemType == FileEntry)
        return QFileInfo(fullFileName).fileName();
    return {};
}

void FileInfoListViewItem::setOpen(bool open)
{
    // An item outside a tree has nothing to expand, but autoOpen is still updated.
    if (treeWidget())
        setExpanded(open);
    autoOpen = false;
}

void FileInfoListViewItem::setAutoOpen(bool open)
{
    if (treeWidget())
        setExpanded(open);
    // Takes over the argument: setAutoOpen(false) collapses the item and clears the mark, just as
    // setOpen(false) does.
    autoOpen = open;
}

// ---- FileInfoListView ----

FileInfoListView::FileInfoListView(QWidget* parent, CerebrixZn* window) : QTreeWidget(parent), mainWindow(window)
{
    setObjectName(QStringLiteral("FileInfoListView"));
    setHeaderHidden(true);
    // Entries must stay in the order they were added, as updateRecentlyOpenedFiles appends them
    // newest first.
    setSortingEnabled(false);
    setAlternatingRowColors(false);
    setAnimated(true);
    setColumnCount(1);
    setColumnWidth(0, 180);
    QFont font = QApplication::font();
    font.setPointSize(11);
    setFont(font);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setIndentation(14);
    connect(this, &QTreeWidget::itemClicked, this, &FileInfoListView::slotItemClicked);
    connect(this, &QTreeWidget::itemExpanded, this, &FileInfoListView::slotFileItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &FileInfoListView::slotFileItemCollapsed);

    // The order of creation is the order on screen. It differs from the order in headingOf, so a
    // position in the tree must not be used as a recent-file type. The tree owns the headings;
    // they live as long as it does, and other methods compare entries' parents with these
    // pointers.
    fmrFilesItem = new FileInfoListViewItem(this, QStringLiteral("Recently opened FMR's"));
    dmrFilesItem = new FileInfoListViewItem(this, QStringLiteral("Recently opened DMR's"));
    vmrFilesItem = new FileInfoListViewItem(this, QStringLiteral("Recently opened VMR's"));
    vtcFilesItem = new FileInfoListViewItem(this, QStringLiteral("Recently opened VTC's"));
    srfFilesItem = new FileInfoListViewItem(this, QStringLiteral("Recently opened SRF's"));
    amrFilesItem = new FileInfoListViewItem(this, QStringLiteral("Recently opened AMR's"));
    // Shows the expand arrow even on a heading without files, which Qt's default policy would
    // hide.
    for (FileInfoListViewItem* heading :
         {fmrFilesItem, dmrFilesItem, vmrFilesItem, vtcFilesItem, srfFilesItem, amrFilesItem})
        heading->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// Every type from 0 up to kRecentFileTypeCount needs a case here, because the loops over the types
// use the result without a null check.
FileInfoListViewItem* FileInfoListView::headingOf(int recentFileType) const
{
    switch (recentFileType) {
    case RecentFMR: return fmrFilesItem;
    case RecentDMR: return dmrFilesItem;
    case RecentVMR: return vmrFilesItem;
    case RecentAMR: return amrFilesItem;
    case RecentSRF: return srfFilesItem;
    case RecentVTC: return vtcFilesItem;
    default: return nullptr;
    }
}

void FileInfoListView::updateRecentlyOpenedFiles()
{
    clearSelection();
    if (!mainWindow)
        return;
    // A negative setting counts as 0, which leaves the headings empty.
    const qsizetype limit = std::max(mainWindow->maxShownRecentlyOpenedFilesPerType, 0);
    for (int type = 0; type < kRecentFileTypeCount; ++type) {
        FileInfoListViewItem* heading = headingOf(type);
        // Deletes the old entries, so no pointer to a file entry may be kept across a call of this
        // method; remember the file name instead.
        qDeleteAll(heading->takeChildren());
        const QStringList& list = recentFileList(*mainWindow, type);
        // The newest file is at the end of the list. With 5 files and a limit of 3 the loop takes
        // the positions 4, 3 and 2.
        const qsizetype shown = std::min(list.size(), limit);
        for (qsizetype i = 0; i < shown; ++i)
            new FileInfoListViewItem(heading, list.at(list.size() - 1 - i));  // newest first
    }
}

void FileInfoListView::actOnFileEntry(const FileInfoListViewItem* entry)
{
    if (!entry || entry->itemType != FileInfoListViewItem::FileEntry || !mainWindow)
        return;
    // The heading an entry hangs under decides what happens to the file; its extension is not
    // looked at.
    const QTreeWidgetItem* heading = entry->parent();
    // A copy, so that the name outlives the entry if the call below rebuilds the tree.
    const QString file = entry->fullFileName;
    // A mesh is loaded into the active VMR. With another window in front, or none, the click does
    // nothing; the same holds for VTC files below.
    if (heading == srfFilesItem) {
        if (activeDocumentIsVMR(mainWindow) && hasSlot(mainWindow, "loadMesh(QString)"))
            QMetaObject::invokeMethod(mainWindow, "loadMesh", Q_ARG(QString, file));
    } else if (heading == vtcFilesItem) {
        // The document links the VTC file once it can (its linkVTCFile(QString,int)).
        QObject* doc = activeDocumentIsVMR(mainWindow) ? mainWindow->checkDocIsVMR() : nullptr;
        if (doc && hasSlot(doc, "linkVTCFile(QString,int)")) {
            QMetaObject::invokeMethod(doc, "linkVTCFile", Q_ARG(QString, file), Q_ARG(int, 0));
            clearFocus();
            // Moves the keyboard focus from the tree to the document. The active window is asked
            // for again after the linking call and may be null by then.
            if (QMdiSubWindow* active = mainWindow->workspace()->activeSubWindow())
                active->widget()->setFocus();
        }
    } else {
        // Reached for the FMR, DMR, VMR and AMR headings, which need no active document.
        mainWindow->openFile(file, false);
    }
}

void FileInfoListView::slotItemClicked(QTreeWidgetItem* i, int)
{
    if (!i || rightButtonPressed) {
        rightButtonPressed = false;
        return;
    }
    // Clicks on headings come here as well; actOnFileEntry ignores them, and also the null of a
    // failed cast.
    actOnFileEntry(dynamic_cast<FileInfoListViewItem*>(i));
}

void FileInfoListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        rightButtonPressed = true;
    QTreeWidget::mousePressEvent(event);
}

void FileInfoListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
}

void FileInfoListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Null over empty space; slotRmbClicked then shows no menu.
    QTreeWidgetItem* item = itemAt(event->pos());
    if (item)
        setCurrentItem(item);
    slotRmbClicked(item, event->globalPos());
}

QMenu* FileInfoListView::buildItemMenu(FileInfoListViewItem* item, QAction*& actionEntry, QAction*& removeEntry)
{
    // The view is the parent, but every call makes a new menu, so the caller has to delete it or
    // they pile up until the view goes. The two action pointers handed back are valid no longer
    // than the menu.
    auto* menu = new QMenu(tr("Item Menu"), this);
    const QTreeWidgetItem* heading = item->parent();
    QString text;
    if (heading == fmrFilesItem)
        text = tr("Open FMR project");
    else if (heading == dmrFilesItem)
        text = tr("Open DMR project");
    else if (heading == vmrFilesItem)
        text = tr("Open VMR project");
    else if (heading == amrFilesItem)
        text = tr("Open AMR project");
    else if (heading == srfFilesItem && activeDocumentIsVMR(mainWindow))
        text = tr("Load mesh to active VMR");
    else if (heading == vtcFilesItem && activeDocumentIsVMR(mainWindow))
        text = tr("Link VTC file to active VMR");
    actionEntry = menu->addAction(QIcon(QStringLiteral(":/images/fileopen.png")), text);
    removeEntry = menu->addAction(tr("Remove from list"));
    menu->addSeparator();
    // For information only: "/data/s1/a.vmr" gives the folder "/data/s1". Nothing is connected to
    // it and slotRmbClicked does not react when it is chosen.
    menu->addAction(QStringLiteral("In folder:  \"%1\"").arg(QFileInfo(item->fullFileName).path()));
    return menu;
}

void FileInfoListView::slotRmbClicked(QTreeWidgetItem* i, const QPoint& pos)
{
    auto* entry = dynamic_cast<FileInfoListViewItem*>(i);
    if (!entry || entry->itemType != FileInfoListViewItem::FileEntry)
        return;
    QAction* actionEntry = nullptr;
    QAction* removeEntry = nullptr;
    QMenu* menu = buildItemMenu(entry, actionEntry, removeEntry);
    // Copied before exec(), which runs its own event loop: an update of the list during that time
    // deletes the entry.
    const QString file = entry->fullFileName;
    // Null when the menu is dismissed; that matches neither action, so only the clean-up at the
    // end runs.
    QAction* chosen = menu->exec(pos);
    if (chosen == actionEntry) {
        rightButtonPressed = false;
        // The tree may have been rebuilt meanwhile: find the entry again by its file.
        for (int type = 0; type < kRecentFileTypeCount; ++type) {
            FileInfoListViewItem* heading = headingOf(type);
            for (int c = 0; c < heading->childCount(); ++c) {
                // The cast holds because updateRecentlyOpenedFiles puts nothing but
                // FileInfoListViewItems under the headings.
                auto* candidate = static_cast<FileInfoListViewItem*>(heading->child(c));
                if (candidate->fullFileName == file) {
                    // Acting on the entry may rebuild the tree, so neither the candidate nor the
                    // loops may go on afterwards; hence the return. If the file has left the list
                    // meanwhile, no entry matches and nothing is opened.
                    actOnFileEntry(candidate);
                    menu->deleteLater();
                    return;
                }
            }
        }
    } else if (chosen == removeEntry && mainWindow) {
        // Works by name, so it does not matter whether the entry still exists.
        mainWindow->removeFromRecentlyOpenedFiles(file);
    }
    menu->deleteLater();
}

// ---- Workspace tool bar ----

void FileInfoListView::addWindowMenuEntries(QMenu* menu, int index, const QWidget* windowWidget)
{
    // The window is inspected once, now: the menu shows its state at the time of the rebuild.
    for (const CommandGroup& group : commandGroupsFor(inspectWorkspaceWindow(windowWidget))) {
        menu->addSeparator();
        // Two slots matter for each entry: the view's own, connected to the action, and the
        // target's, which decides whether the entry is enabled. For a 3D command the class's
        // static meta-object is asked, so no 3D view has to exist yet.
        for (const WindowCommand& command : group) {
            QAction* action = menu->addAction(tr(command.text));
            // The window's position in creation order, read back by runWindowCommand. It fits only
            // while the set of windows is unchanged, so the bar has to be rebuilt after each
            // opening or closing.
            action->setData(index);
            const int slot = metaObject()->indexOfSlot(command.fileInfoSlot);
            if (slot >= 0) {   // through the meta-object; the slot still sees the entry as its sender
                // The method is copied into the lambda and invoked directly, that is, while the
                // action's signal is still being delivered. A queued call would come too late for
                // sender() in runWindowCommand, which would then return without doing anything.
                const QMetaMethod method = metaObject()->method(slot);
                connectCommand(action, &QAction::triggered, this,
                               [this, method] { method.invoke(this, Qt::DirectConnection); });
            }
            // A command of a part that is not built yet stays disabled.
            action->setEnabled(command.onSurfaceView
                                   ? CXZNOpenGLView::staticMetaObject.indexOfMethod(command.mainWindowSlot) >= 0
                                   : hasSlot(mainWindow, command.mainWindowSlot));
        }
    }
}

void FileInfoListView::updateWorkspaceItems()
{
    if (!mainWindow || !mainWindow->workspaceToolBar() || !mainWindow->workspace())
        return;
    QToolBar* bar = mainWindow->workspaceToolBar();
    // clear() only takes the entries off the bar: the old buttons (with their
    // menus and entries) go with their actions, later, as a rebuild may run
    // while one of their menus is open, or in the dialog of a command one of
    // their entries runs (its click still on the stack).
    const QList<QAction*> old = bar->actions();
    // The actions had to be listed before this: afterwards the bar no longer knows them and the
    // old buttons could not be found for deletion.
    bar->clear();
    for (QAction* action : old)
        deleteAfterCommands(action);   // a widget action deletes its button
    // Creation order does not change when another window is activated, so the positions stored in
    // the entries stay right.
    const QList<QMdiSubWindow*> windows = mainWindow->workspace()->subWindowList(QMdiArea::CreationOrder);
    const QMdiSubWindow* active = mainWindow->workspace()->activeSubWindow();
    // 12 open windows give 10 buttons, for the ten oldest.
    const int count = std::min<int>(windows.size(), kMaxWorkspaceButtons);
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // Also the context object of the title connection below, which therefore ends with the
        // button. Otherwise a later title change would write to a button deleted by a rebuild.
        auto* button = new QToolButton(bar);
        button->setText(window->windowTitle() + QLatin1Char(' '));
        // A window named anew (Save As) renames its button at once.
        connect(window, &QWidget::windowTitleChanged, button,
                [button](const QString& title) { button->setText(title + QLatin1Char(' ')); });
        button->setCheckable(true);
        button->setChecked(window == active);
        // A child of the button, so the menu and its entries are deleted with it.
        auto* menu = new QMenu(tr("Close"), button);
        QAction* close = menu->addAction(tr("Close Window"));
        close->setData(i);
        const int closeSlot = mainWindow->metaObject()->indexOfSlot("clickedOnWorkspaceButtonClose()");
        // Lets the lambdas capture the main window itself instead of reaching it through this
        // view.
        CerebrixZn* main = mainWindow;
        if (closeSlot >= 0) {
            const QMetaMethod method = main->metaObject()->method(closeSlot);
            connectCommand(close, &QAction::triggered, main, [main, method] { method.invoke(main, Qt::DirectConnection); });
        }
        // Without the slot the entry stays visible but cannot be chosen.
        close->setEnabled(closeSlot >= 0);
        addWindowMenuEntries(menu, i, window->widget());
        button->setMenu(menu);
        // Splits the button in two: its body emits clicked, its arrow opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->show();
        // The bar wraps the button in a widget action that takes ownership of it. That is the
        // action the next rebuild finds in bar->actions() and deletes.
        bar->addWidget(button);
        const int clickSlot = mainWindow->metaObject()->indexOfSlot("clickedOnWorkspaceButton()");
        if (clickSlot >= 0) {
            // Through the meta-object; the main window still sees the button as the sender.
            const QMetaMethod method = main->metaObject()->method(clickSlot);
            connectCommand(button, &QToolButton::clicked, main, [main, method] { method.invoke(main, Qt::DirectConnection); });
        }
        // Positions count from 0, keys from 1: the first window gets Shift+F1, the tenth
        // Shift+F10.
        button->setShortcut(QKeySequence(QStringLiteral("Shift+F%1").arg(i + 1)));
    }
    bar->show();
}

void FileInfoListView::runWindowCommand(const char* fileInfoSlot)
{
    // Works only when a menu entry's signal led here. Called directly, a slot has no sender and
    // does nothing.
    const auto* action = qobject_cast<const QAction*>(sender());
    const WindowCommand* command = commandOf(fileInfoSlot);
    if (!action || !mainWindow || !command)
        return;
    const int index = action->data().toInt();
    // Has to come before the command: activeSurfaceViewWithMesh below looks at the window that is
    // active at that moment.
    if (hasSlot(mainWindow, "windowsMenuActivated(int)"))
        QMetaObject::invokeMethod(mainWindow, "windowsMenuActivated", Q_ARG(int, index));
    const CommandHold hold;   // over the window the entry belongs to, now in front
    // A copy of the literal that can be cut: "slotLoadMesh()" becomes "slotLoadMesh", the form
    // invokeMethod wants. Every signature in the table must contain a "(" for this.
    QByteArray name(command->mainWindowSlot);
    name.truncate(name.indexOf('('));
    if (command->onSurfaceView) {
        // The mesh is checked again, as it may have gone since the menu was built; then nothing
        // runs.
        if (QObject* view = activeSurfaceViewWithMesh(mainWindow))
            invokeIfPresent(view, command->mainWindowSlot, name.constData());
        return;
    }
    invokeIfPresent(mainWindow, command->mainWindowSlot, name.constData());
}

// The name followed by "()" gives the key for commandOf: triggeredLoadMesh passes
// "triggeredLoadMesh()", the very text in the table.
#define CXZN_WINDOW_COMMAND(slotName)                                                                                  \
    void FileInfoListView::slotName() { runWindowCommand(#slotName "()"); }

// A new window command needs a line here, the slot's declaration in the class, a record in the
// table, a place in commandGroupsFor and one in the list of commandOf. Records that share a slot,
// such as the two for maps, share one line.
CXZN_WINDOW_COMMAND(triggerdLinkVTCFile)
CXZN_WINDOW_COMMAND(triggeredSingleStudyGLM)
CXZN_WINDOW_COMMAND(triggeredMultiStudyGLM)
CXZN_WINDOW_COMMAND(triggeredOverlayGLM)
CXZN_WINDOW_COMMAND(triggeredComputeANCOVA)
CXZN_WINDOW_COMMAND(triggeredOverlayANCOVA)
CXZN_WINDOW_COMMAND(triggeredOverlayCMPs)
CXZN_WINDOW_COMMAND(triggeredSwitchToSurfaceModule)
CXZN_WINDOW_COMMAND(triggeredOverlayDMROrFMRMaps)
CXZN_WINDOW_COMMAND(triggeredStimulationProtocol)
CXZN_WINDOW_COMMAND(triggeredFMRPreprocessing)
CXZN_WINDOW_COMMAND(triggeredEventRelatedAVG)
CXZN_WINDOW_COMMAND(triggeredLoadMesh)
CXZN_WINDOW_COMMAND(triggeredSurfaceMaps)
CXZN_WINDOW_COMMAND(triggeredMeshTimeCoursesDlg)
CXZN_WINDOW_COMMAND(triggeredLoadTensors)
CXZN_WINDOW_COMMAND(triggeredLoadGradientDirectionTable)
CXZN_WINDOW_COMMAND(triggeredEstimateTensorsDMR)
CXZN_WINDOW_COMMAND(triggeredLoadTensorsDMR)
CXZN_WINDOW_COMMAND(triggeredComputeFractionalAnisotropyMapDMR)

#undef CXZN_WINDOW_COMMAND
