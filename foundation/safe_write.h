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
