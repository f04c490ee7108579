#pragma once
// Finding the files of a series and their reading order, and reading the
// description of a raw format the user defined (".uff"). Steps of project
// creation; each failure returns false with the message to show.
//
//   CreationRun run;
//   QString why;
//   if (!discoverSourceFiles(settings, run, why)) { showWarningMessageBox(why); return false; }

#include "import/creation/creation_run.h"

struct ProjectCreationSettings;

// Folders searched for "<format>.uff", first match wins: the program folder,
// then the user's data folder. Tests set g_UserFormatFolders instead.
inline QStringList g_UserFormatFolders;
QStringList userFormatFolders();
// The description file of a format; empty when no folder holds one.
QString userFormatFilePath(const QString& format);

// True for a format without a built-in reader (exact, case-sensitive names).
bool isUserSourceFormat(const QString& format);

// Reads the whitespace-separated pairs of a ".uff" file (a label and a C
// integer each; a leading "FileVersion:" pair sets the version). False when
// the file cannot be opened; a short file keeps the last value read.
[[nodiscard]] bool readUserFormatFile(const QString& path, UserFormatValues& out);

// The names of the files of `folder` that match `filter` ("*" for a scanner
// series) but the sorted list the creation writes beside them, ordered by
// the numbers between `delimiter`s as the creation orders them.
QStringList seriesFolderFiles(const QString& folder, const QString& filter, QChar delimiter);

// Lists and orders the source files (sourceFileList, firstFileIndex),
// writes "sorted_file_list.txt" beside them, and may reduce
// createFirstSourceFile to its bare name. The process's current folder
// becomes the listed folder.
[[nodiscard]] bool discoverSourceFiles(ProjectCreationSettings& s, CreationRun& run, QString& why);

// GE_I folders with at least three digits: 3 -> "003", 123 -> "123".
QString geFolderName(int number);
