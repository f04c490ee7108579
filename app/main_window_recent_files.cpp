// The main window's lists of recently opened files and their categories in
// the side bar's file tree.
#include "app/cerebrix_zn.h"

#include <QFileInfo>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace {

// The categories as the file tree shows them, indexed by RecentFileType.
const std::array<const char*, kRecentFileTypeCount> kCategoryTitles = {
    "Recently opened FMR's", "Recently opened DMR's", "Recently opened VMR's",
    "Recently opened AMR's", "Recently opened SRF's", "Recently opened VTC's"};
// The order in which the tree lists them.
const std::array<int, kRecentFileTypeCount> kCategoryOrder = {RecentFMR, RecentDMR, RecentVMR,
                                                              RecentVTC, RecentSRF, RecentAMR};

QString categoryTitle(int type)
{
    return QString::fromLatin1(kCategoryTitles[static_cast<size_t>(type)]);
}

QTreeWidgetItem* findCategory(const QTreeWidget& tree, int type)
{
    const QString title = categoryTitle(type);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree.topLevelItem(i);
        if (item->text(0) == title)
            return item;
    }
    return nullptr;
}

QTreeWidgetItem* findOrAddCategory(QTreeWidget& tree, int type)
{
    if (QTreeWidgetItem* item = findCategory(tree, type))
        return item;
    // All six are made together, so the tree lists them in its own order
    // whichever type is asked for first.
    for (const int missing : kCategoryOrder) {
        if (findCategory(tree, missing))
            continue;
        auto* item = new QTreeWidgetItem(&tree, QStringList(categoryTitle(missing)));
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    return findCategory(tree, type);
}

}  // namespace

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
    if (!m_fileTree)
        return;
    for (const int type : kCategoryOrder) {
        QTreeWidgetItem* category = findOrAddCategory(*m_fileTree, type);
        qDeleteAll(category->takeChildren());
        const QStringList& list = recentFileList(*this, type);
        const qsizetype shown = std::min<qsizetype>(list.size(), std::max(maxShownRecentlyOpenedFilesPerType, 0));
        for (qsizetype i = 0; i < shown; ++i) {
            const QString& name = list.at(list.size() - 1 - i);  // newest first
            auto* entry = new QTreeWidgetItem(category, QStringList(QFileInfo(name).fileName()));
            entry->setToolTip(0, name);
            entry->setData(0, Qt::UserRole, name);
        }
    }
}

void CerebrixZn::setRecentFilesCategoryOpen(int type, bool open)
{
    if (m_fileTree)
        findOrAddCategory(*m_fileTree, type)->setExpanded(open);
}

bool CerebrixZn::isRecentFilesCategoryOpen(int type) const
{
    const QTreeWidgetItem* category = m_fileTree ? findCategory(*m_fileTree, type) : nullptr;
    return category && category->isExpanded();
}
