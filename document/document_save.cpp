// Saving a document under its name or a new one. A project first saved
// under a chosen name takes its placeholder-named files along (data files,
// first-volume companion and its slice images, scanner position file). The
// new project file is written first; the files are renamed afterwards as
// one step that is undone when any rename fails; the old project file is
// removed last. A named project saved into another folder gets a copy of its
// data and companions beside the new project file first (project_copy.h).
// A failed save leaves every old file in place.

#include "document/cerebrix_zn_doc.h"
#include "document/document_core_ops.h"
#include "document/document_hooks.h"
#include "document/document_kind.h"
#include "document/linked_file_renames.h"
#include "document/project_copy.h"
#include "document/project_document.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/stc_files.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The names that saveAs() switches before it knows whether the save succeeds, held by value so
// they can be put back.
struct Names {
    QString fileName, documentName, projectFolder, prefix, loadAMRFile;
};

// The initialisers are positional and share one type, so their order must follow the struct: two
// swapped entries would still compile.
Names namesOf(const CerebrixZnDoc& d)
{
    return {d.FileName, d.DocumentName, d.ProjectFolder, d.Prefix, d.LoadAMRFile};
}

// Puts back the members only. Files already written, copied or renamed are for the caller to deal
// with.
void restoreNames(CerebrixZnDoc& d, const Names& n)
{
    d.FileName = n.fileName;
    d.DocumentName = n.documentName;
    d.ProjectFolder = n.projectFolder;
    d.Prefix = n.prefix;
    d.LoadAMRFile = n.loadAMRFile;
}

// Compares absolute paths, so neither file has to exist, and a relative name counts from the
// current directory.
bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}   // namespace

// A type outside the four has no writer here and counts as saved, whereas load() returns false for
// it.
bool CerebrixZnDoc::save()
{
    SaveFailureReason.clear();
    const QString ext = TypeExtension.toLower();
    if (isDocumentKind(ext, DocumentKind::FMR))
        return saveFMRFile() != 0;
    if (isDocumentKind(ext, DocumentKind::DMR))
        return saveDMRFile() != 0;
    // The V16 step runs only after the VMR was written, and both must succeed for the save to
    // count.
    if (isDocumentKind(ext, DocumentKind::VMR))
        return saveVMRFile() != 0 && saveModifiedV16();
    if (isDocumentKind(ext, DocumentKind::AMR))
        return saveAMR(FileName, NrOfImages);
    return true;
}

namespace {

// Completes a name with the document's own extension, whatever its letter case: for an FMR, "run1"
// becomes "run1.fmr" while "RUN1.FMR" stays as it is. For a type outside the four only the slashes
// are converted.
QString withTypeExtension(const CerebrixZnDoc& d, const QString& newFileName)
{
    QString name = newFileName;
    convertWinDirSlashes2UnixSlashes(name);
    const QString ext = d.TypeExtension.toLower();
    for (QLatin1String known : {DocumentKind::VMR, DocumentKind::FMR, DocumentKind::AMR, DocumentKind::DMR}) {
        if (ext == known && !name.toLower().endsWith(known.mid(1)))
            name += known;
    }
    return name;
}

}   // namespace

// Gives the full name that saveAs() would store in FileName, without changing the document. The
// two must keep the same rule for a name without a folder, which goes to the current directory.
QString CerebrixZnDoc::saveAsFileName(const QString& newFileName) const
{
    const QString name = withTypeExtension(*this, newFileName);
    return name.contains(QLatin1Char('/')) ? name : combinePathAndFileName(getCurrentDir(), name);
}

// The member names switch first because save() takes no name and works from the members. From then
// on each failure exit has to call restoreNames(), or the document would go on under a name that
// was not saved.
bool CerebrixZnDoc::saveAs(const QString& newFileName, bool saveCopy)
{
    const QString name = withTypeExtension(*this, newFileName);
    const QString ext = TypeExtension.toLower();
    const Names old = namesOf(*this);

    LinkedRenamePlan plan;
    bool renameVmrPosition = false;
    if (!saveCopy) {
        // Only the exact placeholder counts, in any letter case: "Untitled.fmr" does for an FMR,
        // "untitled2.fmr" does not.
        const bool untitled = DocumentName.toLower() == QLatin1String("untitled") + ext;
        const bool nameChanges = name != FileName;
        if (isDocumentKind(ext, DocumentKind::FMR) && nameChanges && untitled)
            plan = planLinkedRenames(*this, name);
        else if (isDocumentKind(ext, DocumentKind::DMR) && untitled && selectPath(name) == selectPath(FileName)
                 && getFileNameFromFullFileName(name).toLower() != DocumentName.toLower())
            plan = planLinkedRenames(*this, name);
        else if (isDocumentKind(ext, DocumentKind::VMR) && nameChanges && untitled)
            renameVmrPosition = true;
        if (!plan.warning.isEmpty())
            showWarningMessageBox(plan.warning);
    }

    FileName = name;
    if (name.contains(QLatin1Char('/'))) {
        DocumentName = getFileNameFromFullFileName(name);
        ProjectFolder = selectPath(name);
    } else {
        DocumentName = name;
        ProjectFolder = getCurrentDir();
        FileName = combinePathAndFileName(ProjectFolder, name);
    }
    // Set before the files are renamed, so that the project file written by save() is written with
    // the new names already in place.
    if (plan.active) {
        Prefix = plan.newPrefix;
        LoadAMRFile = plan.newAmrName;
    }

    // A named project saved into another folder takes its data and companions
    // along (a placeholder-named one moves them with its renames).
    std::vector<QString> copies;
    const bool slices = isDocumentKind(ext, DocumentKind::FMR) || isDocumentKind(ext, DocumentKind::DMR);
    const bool otherFolder =
        QFileInfo(ProjectFolder).absoluteFilePath() != QFileInfo(old.projectFolder).absoluteFilePath();
    // This case and the other-folder case below exclude each other through otherFolder, so at most
    // one of them fills the list of copies.
    if (slices && !plan.active && !saveCopy && !old.projectFolder.isEmpty() && !otherFolder
        && !sameFile(FileName, old.fileName) && !Prefix.isEmpty()) {
        // A named project saved under another name beside itself gets data of
        // its own, named after it: steps on the copy then write the copy's
        // names, and its removal leaves the original's data in place.
        const QString newBase = removeExtension(DocumentName);
        // Storage format 1 puts a hyphen after the base name: "run2.fmr" gives the prefix "run2-",
        // and "run2" for other formats.
        const QString newPrefix = newBase + (DataStorageFormat == 1 ? QStringLiteral("-") : QString());
        if (newPrefix != Prefix) {
            // Within this block ext is the data file extension and hides the document type of the
            // same name, which is why the position file test below asks TypeExtension for the
            // type.
            const QString ext = DataFileExtension.isEmpty() ? QStringLiteral("stc") : DataFileExtension;
            const QStringList from = stcFileNames({old.projectFolder, Prefix, ext, DataStorageFormat}, NrOfSlices);
            const QStringList to = stcFileNames({ProjectFolder, newPrefix, ext, DataStorageFormat}, NrOfSlices);
            ProjectCopyPlan copy;
            // Slice files that are not on disk are passed over and do not fail the save.
            for (qsizetype i = 0; i < from.size() && i < to.size(); ++i)
                if (QFileInfo(from[i]).isFile())
                    copy.copies.emplace_back(from[i], to[i]);
            const QString pos = ext == QLatin1String("dwi") || isDocumentKind(TypeExtension, DocumentKind::DMR)
                                    ? QStringLiteral("_DMR.pos")
                                    : QStringLiteral("_FMR.pos");
            const QString oldPos = addPathSlash(old.projectFolder) + removeExtension(old.documentName) + pos;
            if (QFileInfo(oldPos).isFile())
                copy.copies.emplace_back(oldPos, addPathSlash(ProjectFolder) + newBase + pos);
            QString why;
            if (!copyProjectFiles(copy, copies, why)) {
                restoreNames(*this, old);
                showWarningMessageBox(
                    QStringLiteral("ERROR: The project's data could not be copied for \"%1\" (%2). Nothing was saved.")
                        .arg(name, why));
                return false;
            }
            Prefix = newPrefix;
        }
    }
    // saveCopy is not asked here: a copy written to another folder gets its data too, while a copy
    // in the same folder goes on sharing the original's.
    if (slices && !plan.active && !old.projectFolder.isEmpty() && otherFolder) {
        const ProjectCopyPlan copy = planProjectCopy(*this, old.projectFolder, removeExtension(old.documentName),
                                                     ProjectFolder, removeExtension(DocumentName));
        QString why;
        if (!copyProjectFiles(copy, copies, why)) {
            restoreNames(*this, old);
            showWarningMessageBox(
                QStringLiteral("ERROR: The project's data could not be copied beside \"%1\" (%2). Nothing was saved.")
                    .arg(name, why));
            return false;
        }
        if (!copy.newPrefix.isEmpty())
            Prefix = copy.newPrefix;
    }
    if (!save()) {
        // The copies were made for a project file that was not written, so they go as well.
        for (const QString& file : copies)
            QFile::remove(file);
        restoreNames(*this, old);   // the writer reported; nothing was renamed
        return false;
    }
    if (plan.active) {
        QString why;
        if (!executeLinkedRenames(plan, why)) {
            // The new project file was written with names that the undone renames do not provide,
            // so it is removed. When both names mean one path it stays, since deleting it would
            // remove the project's own file.
            if (!sameFile(FileName, old.fileName))
                QFile::remove(FileName);
            restoreNames(*this, old);
            showWarningMessageBox(
                QStringLiteral("ERROR: Linked files could not be renamed (%1). Nothing was renamed.").arg(why));
            return false;
        }
        // Waits for the renames to succeed, because until then the old project file is what still
        // describes the files on disk.
        if (!sameFile(FileName, old.fileName) && !old.fileName.isEmpty())
            QFile::remove(old.fileName);
    }
    // Done after save(), so a failed save leaves the position file under its old name.
    if (renameVmrPosition)
        renameVMRPositionFile(old.fileName, FileName);

    // After a copy the document keeps its former name and folder, so the next save() goes to the
    // original.
    if (saveCopy)
        restoreNames(*this, old);
    if (g_DocumentHooks.updateViewTitle && View)
        g_DocumentHooks.updateViewTitle(View.data());
    ModifiedFlag = false;
    return true;
}

// Renames the linked files without writing the project file. Unlike in saveAs(), the members
// change only after the renames succeeded, so a failure needs no restoring. A plan with nothing to
// do counts as success.
bool CerebrixZnDoc::renameLinkedFileNames(const QString& newFileName)
{
    const LinkedRenamePlan plan = planLinkedRenames(*this, newFileName);
    if (!plan.warning.isEmpty())
        showWarningMessageBox(plan.warning);
    if (!plan.active)
        return true;
    QString why;
    if (!executeLinkedRenames(plan, why)) {
        showWarningMessageBox(
            QStringLiteral("ERROR: Linked files could not be renamed (%1). Nothing was renamed.").arg(why));
        return false;
    }
    Prefix = plan.newPrefix;
    LoadAMRFile = plan.newAmrName;
    return true;
}
