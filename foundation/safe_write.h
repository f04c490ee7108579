#pragma once
// Replaces a file only when the whole new content was written: the content goes
// to a temporary file in the same folder, which is renamed over the old file on
// success. A failed write keeps the old file and reports why.
//
//   QString why;
//   if (!saveFileSafely(path, [&](QIODevice& d, QString& w) { return writeVmr(d, rec, w); }, why))
//       showCriticalErrorMessageBox("ERROR: " + why);

#include <QString>

#include <functional>

class QIODevice;

using FileContentWriter = std::function<bool(QIODevice& device, QString& why)>;

[[nodiscard]] bool saveFileSafely(const QString& path, const FileContentWriter& write, QString& why);

// Same for text or bytes held in memory.
[[nodiscard]] bool saveBytesSafely(const QString& path, const QByteArray& bytes, QString& why);

// Same as saveBytesSafely without waiting for the disk before the rename:
// for a series of many files (one per slice), where a sync per file would
// cost more than the writing. A failed write still keeps the old file.
[[nodiscard]] bool saveBytesByRename(const QString& path, const QByteArray& bytes, QString& why);

// Gives a temporary file, before it is renamed to finalPath, the mode a plain
// new file would get under the process's umask, or the mode of the file it
// replaces.
void giveReplacementFileMode(const QString& temporaryPath, const QString& finalPath);
