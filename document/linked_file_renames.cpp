/*
 * Works out which files on disk must follow a project to its new name and moves them there as one
 * step. planLinkedRenames turns the document's present names into a list of from/to paths and,
 * when a first-volume companion can be read, a changed copy of its record. executeLinkedRenames
 * writes that companion, passes the paths that exist to a FileRenameTransaction in list order, and
 * deletes the old companion after the commit. The document object is only read, so its new prefix
 * and AMR name reach the caller through the plan.
 */
#include "document/linked_file_renames.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "foundation/path_helpers.h"

#include <QFile>
#include <QFileInfo>

FileRenameTransaction::~FileRenameTransaction()
{
    // Leaving a scope early, between a rename and commit(), thus undoes the renames made so far.
    if (!m_finished)
        rollback();
}

bool FileRenameTransaction::rename(const QString& from, const QString& to, QString& why)
{
    // Counts as done without a step; going on would set the file itself aside and then find no
    // source.
    if (from == to)
        return true;
    if (QFileInfo(to).isDir()) {
        why = QStringLiteral("\"%1\" is a folder").arg(to);
        return false;
    }
    Step step{from, to, QString()};
    // An existing target "run1.stc" waits as "run1.stc.replaced" until commit or rollback.
    if (QFileInfo::exists(to)) {
        step.aside = to + QStringLiteral(".replaced");
        // QFile::rename refuses a target that exists, so an earlier file of the set-aside name has
        // to go first.
        QFile::remove(step.aside);
        if (!QFile::rename(to, step.aside)) {
            why = QStringLiteral("can not set \"%1\" aside").arg(to);
            return false;
        }
    }
    if (!QFile::rename(from, to)) {
        // The step is not in m_done yet, so rollback() would not know of the set-aside file; it is
        // put back here.
        if (!step.aside.isEmpty())
            QFile::rename(step.aside, to);
        why = QStringLiteral("can not rename \"%1\" to \"%2\"").arg(from, to);
        return false;
    }
    m_done.push_back(step);
    return true;
}

void FileRenameTransaction::rollback()
{
    // Undone last to first, because a later step may use a name an earlier one freed: after a to b
    // and c to a, name a must be vacated before b can return to it.
    for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) {
        QFile::rename(it->to, it->from);
        // Only now is the target name free again for the file that was set aside.
        if (!it->aside.isEmpty())
            QFile::rename(it->aside, it->to);
    }
    m_done.clear();
    // Keeps the destructor from rolling back. The flag is not reset, so one object serves one
    // transaction.
    m_finished = true;
}

void FileRenameTransaction::commit()
{
    // From here the replaced files are gone and nothing can be undone.
    for (const Step& s : m_done)
        if (!s.aside.isEmpty())
            QFile::remove(s.aside);
    m_done.clear();
    m_finished = true;
}

namespace {

// Slice files prefix + 1 .. prefix + n, or the one file prefix + ".", all with ext, from folder into
// toFolder.
void addDataRenames(LinkedRenamePlan& p, const QString& folder, const QString& toFolder, const QString& oldPrefix,
                    const QString& newPrefix, bool perSlice, int slices, const QString& ext)
{
    // With prefix "run1-", three slices and "stc" this lists run1-1.stc to run1-3.stc; the
    // single-file form with prefix "run1" lists run1.stc.
    if (perSlice) {
        for (int i = 1; i <= slices; ++i)
            p.renames.emplace_back(folder + oldPrefix + QString::number(i) + QLatin1Char('.') + ext,
                                   toFolder + newPrefix + QString::number(i) + QLatin1Char('.') + ext);
    } else {
        p.renames.emplace_back(folder + oldPrefix + QLatin1Char('.') + ext,
                               toFolder + newPrefix + QLatin1Char('.') + ext);
    }
}

// The first-volume companion old base + "_firstvol" + type, with its data files.
void planCompanion(LinkedRenamePlan& p, const CerebrixZnDoc& doc, const QString& oldFolder, const QString& oldBase,
                   const QString& newFolder, const QString& newBase, const QString& ext)
{
    const QString type = doc.TypeExtension.toLower();
    const QString oldName = oldFolder + oldBase + QStringLiteral("_firstvol") + type;
    if (!QFileInfo::exists(oldName))
        return;
    ProjectFileRecord rec;
    ProjectReadError error;
    QString why;
    const bool diffusion = isDocumentKind(type, DocumentKind::DMR);
    if (!(diffusion ? readDmrFile(oldName, rec, error, why) : readFmrFile(oldName, rec, error, why)))
        return;   // a companion that can not be read keeps its names
    const bool perSlice = doc.DataStorageFormat == 1;
    // Kept before rec.Prefix is overwritten, since the data renames need both the old and the new
    // prefix.
    const QString oldPrefix = rec.Prefix;
    rec.Prefix = newBase + QStringLiteral("_firstvol") + (perSlice ? QStringLiteral("-") : QString());
    p.hasCompanion = true;
    p.companionOld = oldName;
    p.companionNew = addPathSlash(newFolder) + newBase + QStringLiteral("_firstvol") + type;
    p.companion = rec;
    // The slice count comes from the companion's own record, not from the document.
    addDataRenames(p, oldFolder, addPathSlash(newFolder), oldPrefix, rec.Prefix, perSlice, rec.NrOfSlices, ext);
}

}   // namespace

LinkedRenamePlan planLinkedRenames(const CerebrixZnDoc& doc, const QString& newFileName)
{
    LinkedRenamePlan p;
    // Starts from the present names, so each early return hands back names that are still valid.
    p.newPrefix = doc.Prefix;
    p.newAmrName = doc.LoadAMRFile;
    QString oldFolder = selectPath(doc.FileName);
    if (oldFolder.isEmpty())
        oldFolder = getCurrentDir();
    const QString oldBase = removeExtension(doc.DocumentName);
    const QString oldAmr = oldBase + QStringLiteral("_firstvol_as_anat.amr");
    QString newFolder = selectPath(newFileName);
    if (newFolder.isEmpty())
        newFolder = oldFolder;
    const QString newName = getFileNameFromFullFileName(newFileName);
    const QString ext = doc.DataFileExtension.isEmpty() ? QStringLiteral("stc") : doc.DataFileExtension;
    const bool sameFolder = QFileInfo(newFolder).absoluteFilePath() == QFileInfo(oldFolder).absoluteFilePath();

    // A first-volume project saved into another folder gets an inactive plan and its files stay;
    // within its folder only its data files are planned, without AMR, companion or position file.
    if (doc.FirstVolumeProject) {
        if (!sameFolder)
            return p;
    } else if (doc.LoadAMRFile.toLower() == oldAmr.toLower()) {
        // The slice images and the first-volume companion go along with the
        // project, into its new folder too.
        const QString newBase = removeExtension(newName);
        p.newAmrName = newBase + QStringLiteral("_firstvol_as_anat.amr");
        p.renames.emplace_back(oldFolder + oldAmr, addPathSlash(newFolder) + p.newAmrName);
        planCompanion(p, doc, oldFolder, oldBase, newFolder, newBase, ext);
    }
    p.active = true;

    // Without an extension in the new name the data files, prefix and position file are left
    // alone; AMR and companion renames planned above remain.
    if (getExtension(newName).isEmpty())
        return p;
    const QString newBase = removeExtension(newName);
    const bool perSlice = doc.DataStorageFormat == 1;
    // "run1.fmr" gives "run1-" for one file per slice, otherwise "run1".
    const QString newPrefix = newBase + (perSlice ? QStringLiteral("-") : QString());
    // The data go along into the new project's folder.
    const QString toFolder = addPathSlash(newFolder);
    // With prefix and folder both unchanged the data files already have their final paths.
    if (newPrefix != doc.Prefix || !sameFolder) {
        addDataRenames(p, oldFolder, toFolder, doc.Prefix, newPrefix, perSlice, doc.NrOfSlices, ext);
        p.newPrefix = newPrefix;
    }
    if (!doc.FirstVolumeProject) {
        const QString suffix = isDocumentKind(doc.TypeExtension, DocumentKind::DMR) ? QStringLiteral("_DMR.pos")
                                                                                 : QStringLiteral("_FMR.pos");
        // Planned without looking whether the file exists; executeLinkedRenames skips missing
        // sources.
        p.renames.emplace_back(oldFolder + oldBase + suffix, toFolder + newBase + suffix);
    }
    return p;
}

bool executeLinkedRenames(const LinkedRenamePlan& plan, QString& why)
{
    // Written before any rename, so a failed write returns with the linked files still under their
    // old names.
    if (plan.hasCompanion) {
        const bool diffusion = plan.companionNew.toLower().endsWith(QLatin1String(".dmr"));
        if (!(diffusion ? writeDmrFile(plan.companionNew, plan.companion, why)
                        : writeFmrFile(plan.companionNew, plan.companion, why)))
            return false;
    }
    FileRenameTransaction renames;
    for (const auto& [from, to] : plan.renames) {
        if (!QFileInfo::exists(from))
            continue;   // nothing of that name to take along
        if (!renames.rename(from, to, why)) {
            renames.rollback();
            // With equal names the companion was written over the old one, and removing it would
            // leave none.
            if (plan.hasCompanion && plan.companionNew != plan.companionOld)
                QFile::remove(plan.companionNew);
            return false;
        }
    }
    renames.commit();
    // The old companion is deleted only once all renames took.
    if (plan.hasCompanion && plan.companionNew != plan.companionOld)
        QFile::remove(plan.companionOld);
    return true;
}
