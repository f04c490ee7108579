#pragma once
// Taking file names apart and putting them together. Paths use "/" as the only
// separator; the two slash conversions are for names typed with "\" or stored
// by other platforms. Only getCurrentDir, currentPathFileName, tryOpen and
// tryOpenWrite look at the file system.
//
//   const QString folder = getPathFromFullFileName(name);          // "/d/a"
//   const QString sdm = removeExtension(name) + "_3DMC.sdm";        // cuts in the file part only

#include <QString>

// The text after the last "/"; unchanged without "/"; empty when it ends in "/".
QString getFileNameFromFullFileName(const QString& path);

// The text up to and including the last "/"; empty without "/".
QString selectPath(const QString& path);

// Empty without "/"; up to and including the "/" when there is one; otherwise
// the text before the last "/": "a/b/c.txt" -> "a/b", "/c.txt" -> "/", "a/c.txt" -> "a/".
QString getPathFromFullFileName(const QString& path);

// name alone for an empty folder; folder + name when the folder ends in "/";
// else folder + "/" + name.
QString combinePathAndFileName(const QString& folder, const QString& name);

// path with "/" appended unless it already ends in one; an empty path stays empty.
QString addPathSlash(const QString& path);

// The process's current folder, ending in "/".
QString getCurrentDir();

// The file part alone when name's folder is the current folder, else name unchanged.
QString currentPathFileName(const QString& name);

// Lower-case characters after the last "." of the file part; empty when it has none.
QString getExtension(const QString& name);

// name without the last "." of its file part and what follows; a "." in a
// folder name is left alone ("/data.d/run" stays as it is).
QString removeExtension(const QString& name);

// The text before the first "_"; empty when there is none.
QString getPartUntilUnderscore(const QString& name);

void convertWinDirSlashes2UnixSlashes(QString& path);
void convertUnixDirSlashes2WinSlashes(QString& path);

// The file of name below folder, in the sub folders named like name's
// trailing folders (the innermost that lies directly in folder first; names
// match ignoring case); empty if none. How moved files are found again.
QString fileInSubFolderOf(const QString& name, const QString& folder);

// Whether the file exists and can be opened for reading.
bool tryOpen(const QString& name);

// Whether the file can be opened for writing; an existing file keeps its
// contents, a missing one is created empty.
bool tryOpenWrite(const QString& name);
