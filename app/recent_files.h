#pragma once
// Lists of recently opened files, one per file type, each ordered from the
// oldest to the newest entry and holding every name at most once.
//
//   const int type = recentFileTypeOf(name);        // -1: not recorded
//   if (type >= 0) addRecentFile(lists[type], name);

#include <QString>
#include <QStringList>

// The recorded types, in the order the lists are stored and read.
enum RecentFileType { RecentFMR = 0, RecentDMR, RecentVMR, RecentAMR, RecentSRF, RecentVTC };
inline constexpr int kRecentFileTypeCount = 6;

// Upper-case tag of a type ("FMR", ...), as the settings keys spell it.
QString recentFileTypeTag(int type);

// The type of a file: the text after the last dot of its file part, in lower
// case, matched against "fmr", "dmr", "vmr", "amr", "srf", "vtc"; -1 otherwise.
int recentFileTypeOf(const QString& fullFileName);

// Removes every occurrence of the name, then appends it as the newest entry.
void addRecentFile(QStringList& list, const QString& fullFileName);

// Removes every occurrence of the name; returns whether one was there.
bool removeRecentFile(QStringList& list, const QString& fullFileName);
