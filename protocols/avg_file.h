#pragma once

// AVG files: version 4 written; version 4 and up read by one reader (the
// multi-region averaging and the time-course plots differ only in options),
// versions 1 to 3 by the legacy reader. Latin-1 text, whitespace tokens,
// keywords skipped by position. Every reader fills a fresh record; the
// caller swaps it in only on success.
//
//   AVGDefinition def; QString why;
//   switch (readAvgFileV4(path, {}, def, why)) { case AvgReadStatus::Ok: ... }
//   if (!writeAvgFile(path, def, why)) report(why);

#include "protocols/avg_definition.h"

#include <QByteArray>
#include <QString>

#include <functional>

enum class AvgReadStatus {
    Ok,
    NotVersion4,   // a file of version 1 to 3 (or an unknown first token): not read
    Failed,        // `why` holds the message; empty when nothing is to be shown
};

struct AvgReadOptions {
    // The multi-region averaging takes VTC runs only (other kinds: false, no message).
    bool onlyVTC = false;
    // The plot reader drops TimeCourseColor2.
    bool keepTimeCourseColor2 = true;
    // Called after the data kind was read; false stops with `why` as set by it.
    std::function<bool(AvgDataKind kind, QString& why)> checkKind;
    // Called after the run lines were read (may replace moved runs); false stops.
    std::function<bool(AVGDefinition& def, QString& why)> checkRuns;
};

// Reads a version-4 file (FileVersion 4 or more).
[[nodiscard]] AvgReadStatus readAvgFileV4(const QString& path, const AvgReadOptions& options, AVGDefinition& out,
                                          QString& why);
[[nodiscard]] AvgReadStatus parseAvgTextV4(const QByteArray& text, const AvgReadOptions& options,
                                           AVGDefinition& out, QString& why);

// Reads a file of version 1, 2 or 3. `documentType` (".vmr", ".fmr", ...)
// refuses "UseFile:" runs of the other kind. Run lists are not filled.
[[nodiscard]] bool readAvgFileLegacy(const QString& path, const QString& documentType, AVGDefinition& out,
                                     QString& why);
[[nodiscard]] bool parseAvgTextLegacy(const QByteArray& text, const QString& documentType, AVGDefinition& out,
                                      QString& why);

// The version-4 text of a definition: run names relative to baseDirectory,
// PreInterval/PostInterval/NrOfTimePoints from the definition, each curve's
// event duration from its second display interval and its pre/post interval
// colours from the first and third.
QByteArray avgFileBytes(const AVGDefinition& def);
// Writes it safely (temporary file, then rename).
[[nodiscard]] bool writeAvgFile(const QString& path, const AVGDefinition& def, QString& why);

// Makes every entry of `files` name an existing file: unchanged, else the
// file name in `folder` (the AVG file's folder), else what `subFolderLookup`
// finds below `folder` (CerebrixZnDoc::checkReadingFromSubFolder). False with
// the message naming the first entry not found (entries already replaced
// stay replaced).
using SubFolderLookup = std::function<QString(const QString& name, const QString& folder)>;
[[nodiscard]] bool resolveAvgLinkedFiles(QStringList& files, const QString& folder,
                                         const SubFolderLookup& subFolderLookup, QString& why);
