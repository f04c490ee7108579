// The main window's lists of recently opened files; the side bar's file tree
// (FileInfoListView) shows them.
#include "app/cerebrix_zn.h"

#include "app/file_info_list_view.h"

#include <QFileInfo>
#include <QSpinBox>
#include <QTreeWidget>

// Sorts opened files into lists by file type and passes changes on to the side bar's tree. A name
// whose type is not recognised gives a negative number and is not listed. Adding does not redraw
// the tree, so the caller follows it with updateRecentlyOpenedFiles; removing and changing the
// limit redraw it themselves.
void CerebrixZn::addToRecentlyOpenedFiles(QString FullFileName)
{
    const int type = recentFileTypeOf(FullFileName);
    if (type >= 0)
        addRecentFile(recentFileList(*this, type), FullFileName);
}

void CerebrixZn::removeFromRecentlyOpenedFiles(QString FullFileName)
{
    const int type = recentFileTypeOf(FullFileName);
    if (type >= 0)
        removeRecentFile(recentFileList(*this, type), FullFileName);
    updateRecentlyOpenedFiles();
}

void CerebrixZn::changedMaxFilesShown()
{
    if (m_maxFilesShownSpinBox)
        maxShownRecentlyOpenedFilesPerType = m_maxFilesShownSpinBox->value();
    updateRecentlyOpenedFiles();
}

void CerebrixZn::updateRecentlyOpenedFiles()
{
    if (FileInfoListView* view = fileInfoListView())
        view->updateRecentlyOpenedFiles();
}

FileInfoListView* CerebrixZn::fileInfoListView() const
{
    // Null while there is no side bar tree, which is why the functions here check the result
    // before using it.
    return qobject_cast<FileInfoListView*>(m_fileTree.data());
}

void CerebrixZn::setRecentFilesCategoryOpen(int type, bool open)
{
    if (FileInfoListView* view = fileInfoListView())
        view->headingOf(type)->setOpen(open);
}

bool CerebrixZn::isRecentFilesCategoryOpen(int type) const
{
    const FileInfoListView* view = fileInfoListView();
    return view && view->headingOf(type)->isExpanded();
}
