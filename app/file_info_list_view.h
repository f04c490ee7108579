#pragma once
// The side bar's " Files " tree: six headings of recently used files, one per
// type, that open, load or link a file when clicked; and the builder of the
// main window's "Workspace" tool bar with one drop-down button per open
// document window.
//
//   auto* view = new FileInfoListView(filesPage, mainWindow);
//   view->updateRecentlyOpenedFiles();   // after a recent-file list changed
//   view->updateWorkspaceItems();        // after the set of windows changed

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class CerebrixZn;
class QAction;
class QMenu;

class FileInfoListViewItem : public QTreeWidgetItem
{
public:
    enum ItemType { Heading = 0, FileEntry = 3 };

    // A heading at the top of the tree.
    FileInfoListViewItem(QTreeWidget* view, const QString& title);
    // A file entry appended under a heading.
    FileInfoListViewItem(QTreeWidgetItem* parent, const QString& fileName);

    QString text(int column) const;
    // Expand or collapse; setOpen clears autoOpen, setAutoOpen sets it.
    void setOpen(bool open);
    void setAutoOpen(bool open);

    QString title;         // headings only
    QString fullFileName;  // file entries only
    bool autoOpen = false;
    int itemType = Heading;
};

class FileInfoListView : public QTreeWidget
{
    Q_OBJECT

public:
    FileInfoListView(QWidget* parent, CerebrixZn* mainWindow);

    // Rebuilds the entries under the six headings: per type the most recent
    // files, newest first, at most the number the main window shows.
    void updateRecentlyOpenedFiles();

    // The heading of a recent-file type (RecentFileType order).
    FileInfoListViewItem* headingOf(int recentFileType) const;

    FileInfoListViewItem* fmrFilesItem = nullptr;
    FileInfoListViewItem* dmrFilesItem = nullptr;
    FileInfoListViewItem* vmrFilesItem = nullptr;
    FileInfoListViewItem* vtcFilesItem = nullptr;
    FileInfoListViewItem* srfFilesItem = nullptr;
    FileInfoListViewItem* amrFilesItem = nullptr;
    bool rightButtonPressed = false;

    // The context menu of a file entry, built as slotRmbClicked shows it (tests).
    QMenu* buildItemMenu(FileInfoListViewItem* item, QAction*& actionEntry, QAction*& removeEntry);

public slots:
    // Empties the "Workspace" tool bar and adds a button for each of the
    // first ten document windows in creation order.
    void updateWorkspaceItems();

    void slotItemClicked(QTreeWidgetItem* i, int column);
    void slotRmbClicked(QTreeWidgetItem* i, const QPoint& pos);
    void slotFileItemExpanded(QTreeWidgetItem*) {}
    void slotFileItemCollapsed(QTreeWidgetItem*) {}
    void slotItemDoubleClicked(QTreeWidgetItem*, int) {}

    void triggerdLinkVTCFile();
    void triggeredSingleStudyGLM();
    void triggeredMultiStudyGLM();
    void triggeredOverlayGLM();
    void triggeredComputeANCOVA();
    void triggeredOverlayANCOVA();
    void triggeredOverlayCMPs();
    void triggeredSwitchToSurfaceModule();
    void triggeredOverlayDMROrFMRMaps();
    void triggeredStimulationProtocol();
    void triggeredFMRPreprocessing();
    void triggeredEventRelatedAVG();
    void triggeredLoadMesh();
    void triggeredSurfaceMaps();
    void triggeredMeshTimeCoursesDlg();
    void triggeredLoadTensors();
    void triggeredLoadGradientDirectionTable();
    void triggeredEstimateTensorsDMR();
    void triggeredLoadTensorsDMR();
    void triggeredComputeFractionalAnisotropyMapDMR();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Opens, loads or links the file of an entry by its heading.
    void actOnFileEntry(const FileInfoListViewItem* entry);
    // Activates the window of the triggering entry, then runs the main window's command.
    void runWindowCommand(const char* fileInfoSlot);
    void addWindowMenuEntries(QMenu* menu, int index, const QWidget* windowWidget);

    CerebrixZn* mainWindow = nullptr;  // not owned
};
