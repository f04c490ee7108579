#pragma once
// File names of a folder, the common base folder of a list of paths, and the
// free-space query.
//
//   QStringList names;
//   const int n = createFileListFromFolder("*.dcm", folder, true, names);  // "im-2" before "im-10"

#include <QString>
#include <QStringList>

// Appends the names (without folder) of the regular files in folder that match
// filter ("*.dcm"; several patterns separated by ";" or blanks), in name order
// ignoring case; symbolic links and folders are skipped. With sortByNumber the
// appended names are ordered by their "-"-delimited numbers. Makes folder the
// current folder. Returns the number of names appended.
int createFileListFromFolder(const QString& filter, const QString& folder, bool sortByNumber, QStringList& list);

// The folder steps every path shares with the first one (ending in "/", or
// empty); appends each path without that base to relative. One path gives its
// folder and appends its file name.
QString getBaseDirectory(const QStringList& paths, QStringList& relative);

// Not available here: always false, the outputs are left untouched.
bool getFreeTotalSpace(const QString& path, double& freeSpace, double& totalSpace);
