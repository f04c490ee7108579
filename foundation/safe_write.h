#pragma once
// Replaces a file only when the whole new content was written: the content goes
// to a temporary file in the same folder, which is renamed over the old file on
// success. A failed write keeps the old file and reports why. A name that
// is a link writes the file the link leads to (the link stays); a name that
// exists and is not a regular file (a device, a pipe, a folder) is never
// replaced: the write is refused and says so.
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

// Same as saveFileSafely without waiting for the disk before the rename: for
// large files that a program reads back at once (GLM results), where the
// wait would cost more than the writing. A failed write still keeps the old file.
[[nodiscard]] bool saveFileByRename(const QString& path, const FileContentWriter& write, QString& why);

// Same as saveBytesSafely without waiting for the disk before the rename:
// for a series of many files (one per slice), where a sync per file would
// cost more than the writing. A failed write still keeps the old file.
[[nodiscard]] bool saveBytesByRename(const QString& path, const QByteArray& bytes, QString& why);

// Within a safe save's writer: hands what was written so far to the disk
// without waiting for it, so that the wait before the rename is shorter when
// the writer has more work to do. Does nothing on devices other than files.
void startDiskWrites(QIODevice& device);

// Renames `from` (a finished file in the same folder) over `to` in one step;
// `to` is treated as the replacing writes above treat their target (a link
// is followed, a pipe, a device or a folder is refused, nothing is renamed).
[[nodiscard]] bool renameOverSafely(const QString& from, const QString& to, QString& why);

// The one step that renames a finished file over its target (std::rename by
// default). A test puts another in its place to stand for a target on another
// file system; returns the step it replaced.
using RenameStep = int (*)(const char* from, const char* to);
RenameStep replaceRenameStep(RenameStep step);

// The run ends (g_RunEnding): no finished file is renamed into place from now
// on (the rename fails with ECANCELED), and this waits up to waitMs for the
// renames already under way. For the end after a signal, before it removes
// the run's temporaries.
void endPlacements(int waitMs);

// The file a replacing write of `path` puts in place: `path` itself, or the
// end of the links it names. False, with the reason naming it, when that
// exists and is not a regular file or the links lead round in a loop.
[[nodiscard]] bool replaceableTarget(const QString& path, QString& target, QString& why);
[[nodiscard]] bool checkReplaceableTarget(const QString& path, QString& why);

// For a writer whose target may be a pipe or a character device (a script's
// output): such a target is written in place, never replaced; a pipe nobody
// reads from is refused at once. Any other target is saved as saveBytesSafely does.
[[nodiscard]] bool writeBytesToFileOrStream(const QString& path, const QByteArray& bytes, QString& why);

// A new, closed temporary file beside target for a write that replaces it
// (named target + processTemporaryTag() + "_<n>"): made as a plain new file
// is, with the mode of target when target exists (foundation/replacement_file.h);
// the umask is never read or changed. False with why.
[[nodiscard]] bool createReplacementFile(const QString& target, QString& temporary, QString& why);

// Gives a temporary file that was made as a plain new file is (by
// createReplacementFile, or QFile), before it is renamed to finalPath, the
// mode of the file it replaces; a new file keeps its mode.
void giveReplacementFileMode(const QString& temporaryPath, const QString& finalPath);
