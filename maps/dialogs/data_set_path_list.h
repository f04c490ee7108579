#pragma once
// The files chosen for averaging: one full path per row, rows shown by file
// name and sorted by it. Two files of one name from different folders stay
// two rows. The path list keeps the order of addition until a removal puts
// it in row order; the result folder is the folder of its first path.
//
//   DataSetPathList list;
//   list.add({"/a/run2.vtc", "/b/run1.vtc"});   // rows "run1.vtc", "run2.vtc"; folder "/a"
//   list.removeRows({0});                       // paths {"/a/run2.vtc"}

#include <QString>
#include <QStringList>

#include <vector>

class DataSetPathList
{
public:
    // Appends every path not yet listed; returns how many were added.
    int add(const QStringList& paths);
    // Removes the rows (indices into rows()); the rest keep their paths.
    void removeRows(const std::vector<int>& rows);
    void clear();

    int size() const { return int(m_paths.size()); }
    bool isEmpty() const { return m_paths.isEmpty(); }
    // The path list in its own order (handed to the averaging).
    const QStringList& paths() const { return m_paths; }
    // Row order: by file name, then by path.
    QStringList rowPaths() const;
    QStringList rowNames() const;
    // Folder of the first path; empty for an empty list.
    QString folder() const;

private:
    QStringList m_paths;
};
