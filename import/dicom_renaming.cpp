/*
 * Renames a folder's DICOM files from their header numbers in two stages. Planning only reads: it
 * lists the folder, reads the headers on several threads and sorts each file into kept, clashing,
 * already named or to be renamed. Applying works through the plan and takes the finished renames
 * back when one fails. A single clash stops the whole folder, so a series is not left half renamed
 * because of it. The command on top runs both stages and writes the log.
 */
#include "import/dicom_renaming.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "import/headers/dicom_series_numbers.h"
#include "preprocessing/worker_pool.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <thread>

namespace {

QString renameText(const QString& oldName, const QString& newName)
{
    return QStringLiteral("%1 -> %2").arg(oldName, newName);
}

}  // namespace

DicomRenamePlan planDicomRenaming(const QString& folder)
{
    DicomRenamePlan plan;
    plan.folder = addPathSlash(folder);
    // One listing: every name in the folder (links and folders too, none may
    // be replaced) and, among them, the regular files to walk.
    const QFileInfoList entries =
        QDir(plan.folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name | QDir::IgnoreCase);
    // Holds every name present at the start, including those of files that will themselves move
    // away. If a is to become b while b is to become c, the first therefore counts as a clash, and
    // the result does not depend on the order of renaming.
    QSet<QString> taken;
    taken.reserve(entries.size());
    for (const QFileInfo& info : entries) {
        taken.insert(info.fileName());
        if (info.isFile() && !info.isSymLink())
            plan.files << info.fileName();
    }
    const int n = int(plan.files.size());
    std::vector<DicomSeriesNumbers>& numbers = plan.headers;
    // Sized before the workers start: each index is written by the one range that holds it, so the
    // vector must not grow meanwhile.
    numbers.resize(size_t(n));
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1.
    // An empty folder also gets a pool of one thread.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    WorkerPool pool(std::min(threads, std::max(n, 1)));
    pool.run(n, [&](int first, int end) {
        for (int i = first; i < end; ++i)
            numbers[size_t(i)] = readDicomSeriesNumbersOfFile(plan.folder + plan.files[i], plan.files[i],
                                                              kDicomRenameReadBytes);
    });

    // New names handed out so far. When two files lead to the same name, the first may enter the
    // renames and the second becomes a clash, which is enough to block the plan.
    QSet<QString> given;
    for (int i = 0; i < n; ++i) {
        const DicomSeriesNumbers& r = numbers[size_t(i)];
        const QString& oldName = plan.files[i];
        // Without a full set of numbers no name can be built, so the file keeps its own.
        if (!r.complete) {
            plan.kept << oldName;
            continue;
        }
        const QString newName = dicomSeriesFileName(r.patientName, r.series, r.volume, r.image);
        const bool twice = given.contains(newName);
        given.insert(newName);
        // A file that already has its name is recorded as given above, so a later file leading to
        // the same name is still caught.
        if (newName == oldName && !twice)
            continue;   // already named so
        if (twice || taken.contains(newName))
            plan.clashes << renameText(oldName, newName);
        else
            plan.renames.push_back({oldName, newName});
    }
    return plan;
}

DicomRenameResult applyDicomRenamePlan(const DicomRenamePlan& plan)
{
    DicomRenameResult result;
    // Refused as a whole: the result reports 0 renamed and names no failed file.
    if (!plan.clashes.isEmpty())
        return result;
    for (const DicomRename& step : plan.renames) {
        // QFile::rename never replaces an existing file.
        if (QFile::rename(plan.folder + step.oldName, plan.folder + step.newName)) {
            ++result.renamed;
            continue;
        }
        result.failedOld = step.oldName;
        result.failedNew = step.newName;
        // Every step before the failed one succeeded, so the count is also the index of the
        // failure. If the third rename fails, renamed is 2 and steps 1 and 0 are reversed, latest
        // first.
        for (int i = result.renamed - 1; i >= 0; --i) {
            const DicomRename& done = plan.renames[size_t(i)];
            if (!QFile::rename(plan.folder + done.newName, plan.folder + done.oldName))
                result.notUndone << renameText(done.newName, done.oldName);
        }
        result.undone = result.renamed > 0;
        // From here on the count means files that still carry their new name because the way back
        // failed too.
        result.renamed = int(result.notUndone.size());
        break;
    }
    return result;
}

int renameDicomFiles(const QString& folder, int /*maxBytesPerFile*/)
{
    QDir::setCurrent(folder);
    showBusyCursor();
    const DicomRenamePlan plan = planDicomRenaming(folder);
    if (plan.files.isEmpty()) {
        // Each return path restores the cursor; here that happens before the message box waits for
        // the user.
        hideBusyCursor();
        showInfoMessageBox(QStringLiteral("INFO: Could not find files in selected directory!"));
        return 0;
    }
    showLogTab();
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// RENAMING DICOM FILES IN FOLDER: \"%1\"").arg(folder));
    processPendingEvents();
    // Reported here, after the threaded reading, in the order of the file list.
    for (const DicomSeriesNumbers& header : plan.headers)
        reportDicomSeriesNumbers(header);
    for (const QString& name : plan.kept)
        appendLogLine(QStringLiteral("// Name kept, no series, volume and image numbers found: %1").arg(name));
    if (!plan.clashes.isEmpty()) {
        appendLogLine(QStringLiteral("// Renaming refused, no file renamed: these new names are taken or given twice:"));
        for (const QString& clash : plan.clashes)
            appendLogLine(QStringLiteral("//   %1").arg(clash));
        hideBusyCursor();
        return 0;
    }
    const DicomRenameResult result = applyDicomRenamePlan(plan);
    // An empty failed name means that every step went through, also when there was nothing to
    // rename; the return value is 0 in that case.
    if (result.failedOld.isEmpty()) {
        for (const DicomRename& step : plan.renames)
            appendLogLine(QStringLiteral("// Rename succeeded: %1")
                              .arg(renameText(step.oldName, combinePathAndFileName(folder, step.newName))));
    } else {
        appendLogLine(QStringLiteral("// Rename failed - (does folder/file has write permission?): %1")
                          .arg(renameText(result.failedOld, combinePathAndFileName(folder, result.failedNew))));
        appendLogLine(QStringLiteral("// Renaming undone, the files keep their old names"));
        for (const QString& left : result.notUndone)
            appendLogLine(QStringLiteral("// Could not undo: %1").arg(left));
    }
    hideBusyCursor();
    return result.renamed;
}
