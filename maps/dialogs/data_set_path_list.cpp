/*
 * Stores each chosen path once in m_paths and derives the sorted rows anew on each call, so row
 * indices are valid only until the list changes.
 */
#include "maps/dialogs/data_set_path_list.h"

#include "foundation/path_helpers.h"

#include <algorithm>
#include <set>

int DataSetPathList::add(const QStringList& paths)
{
    int added = 0;
    for (const QString& path : paths) {
        // Compares whole paths as text; a repeat within the same call is caught too, since each
        // path is appended before the next is checked.
        if (path.isEmpty() || m_paths.contains(path))
            continue;
        m_paths.append(path);
        ++added;
    }
    return added;
}

void DataSetPathList::removeRows(const std::vector<int>& rows)
{
    // As a set, repeated row numbers count once and numbers outside the list match nothing.
    const std::set<int> gone(rows.begin(), rows.end());
    const QStringList ordered = rowPaths();
    QStringList kept;
    for (int i = 0; i < ordered.size(); ++i)
        if (!gone.count(i))
            kept.append(ordered[i]);
    m_paths = kept;
}

void DataSetPathList::clear()
{
    m_paths.clear();
}

QStringList DataSetPathList::rowPaths() const
{
    QStringList rows = m_paths;
    // The path breaks ties between equal names, which keeps row numbers independent of the order
    // of addition.
    std::stable_sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
        const QString na = getFileNameFromFullFileName(a);
        const QString nb = getFileNameFromFullFileName(b);
        return na != nb ? na < nb : a < b;
    });
    return rows;
}

QStringList DataSetPathList::rowNames() const
{
    QStringList names;
    for (const QString& path : rowPaths())
        names.append(getFileNameFromFullFileName(path));
    return names;
}

QString DataSetPathList::folder() const
{
    return m_paths.isEmpty() ? QString() : getPathFromFullFileName(m_paths.first());
}
