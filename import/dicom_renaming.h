#pragma once
// Renaming a folder of DICOM files to the "series-volume-image" scheme
// ("[patient]-[series]-[volume]-[image].dcm"). A plan is made first: every
// regular file's header is walked, the new names are checked against each
// other and against every name already in the folder, and a plan with a
// clash is refused whole. Renaming then never replaces a file, and a failure
// part way undoes the renames done before it, so a folder is never left
// half renamed.
//
//   DicomRenamePlan plan = planDicomRenaming(folder);
//   if (plan.clashes.isEmpty()) applyDicomRenamePlan(plan);
//   renameDicomFiles(folder, 200000);   // the whole command, with its log lines

#include "import/headers/dicom_series_numbers.h"

#include <QString>
#include <QStringList>

#include <vector>

// Every header is examined up to this many bytes, whatever limit a caller passes.
inline constexpr int kDicomRenameReadBytes = 200000;

struct DicomRename {
    QString oldName;   // file names, without the folder
    QString newName;
};

struct DicomRenamePlan {
    QString folder;                   // ends with "/"
    QStringList files;                // the folder's regular files, sorted by name ignoring case
    std::vector<DicomRename> renames; // files whose name changes
    QStringList kept;                 // files without the three numbers (not DICOM, unreadable, a number missing)
    QStringList clashes;              // "old -> new" for new names already taken or given twice
    std::vector<DicomSeriesNumbers> headers; // per file, in list order: what the walker found and its reasons
};

// Lists the folder and walks every file's first kDicomRenameReadBytes bytes
// (on several threads); the walker's reasons are kept, not yet reported.
DicomRenamePlan planDicomRenaming(const QString& folder);

struct DicomRenameResult {
    int renamed = 0;             // files that now carry their new names
    QString failedOld, failedNew; // the rename that failed; empty when none did
    bool undone = false;         // the renames before the failure were undone
    QStringList notUndone;       // files the undo could not give back their names
};

// Renames the plan's files in order, never over an existing file; on the
// first failure undoes the renames done so far. A plan with clashes renames nothing.
DicomRenameResult applyDicomRenamePlan(const DicomRenamePlan& plan);

// The command: makes the folder current, plans, logs the "// " lines and
// renames. maxBytesPerFile is accepted for the callers' sake and not used.
// Returns the number of files renamed.
int renameDicomFiles(const QString& folder, int maxBytesPerFile);
