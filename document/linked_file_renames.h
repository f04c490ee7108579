#pragma once

// The files a placeholder-named project takes along when it is first saved
// under a chosen name, as a plan of renames that is carried out as one step:
// every rename is undone when one fails, and files of the new names are only
// set aside (removed once all renames took).
//
//   LinkedRenamePlan plan = planLinkedRenames(doc, "/data/run1.fmr");
//   if (!executeLinkedRenames(plan, why)) report(why);   // every file as before

#include "document/project_file.h"

#include <QString>

#include <utility>
#include <vector>

class CerebrixZnDoc;

struct LinkedRenamePlan {
    bool active = false;        // the plan renames files or changes names
    QString warning;            // shown instead when the linked AMR can not follow
    QString newPrefix;          // the document's prefix afterwards
    QString newAmrName;         // the document's linked AMR afterwards
    std::vector<std::pair<QString, QString>> renames;   // full paths, in order
    // The first-volume companion project, written anew under its new name.
    bool hasCompanion = false;
    QString companionOld;
    QString companionNew;
    ProjectFileRecord companion;
};

// Plans the renames of the document's linked files for the new project name
// (from the document's present names; nothing is touched).
LinkedRenamePlan planLinkedRenames(const CerebrixZnDoc& doc, const QString& newFileName);

// Writes the companion and renames the files. On failure every file is as it was.
[[nodiscard]] bool executeLinkedRenames(const LinkedRenamePlan& plan, QString& why);

// Renames files as one step. A target that exists is set aside and put back
// on rollback; a folder is never replaced.
class FileRenameTransaction {
public:
    FileRenameTransaction() = default;
    FileRenameTransaction(const FileRenameTransaction&) = delete;
    FileRenameTransaction& operator=(const FileRenameTransaction&) = delete;
    ~FileRenameTransaction();   // rolls back unless committed

    [[nodiscard]] bool rename(const QString& from, const QString& to, QString& why);
    void rollback();
    void commit();   // removes the set-aside files

private:
    struct Step {
        QString from, to, aside;
    };
    std::vector<Step> m_done;
    bool m_finished = false;
};
