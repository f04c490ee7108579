/*
 * Runs the update of the program and that of the User's Guide from the list to the final message.
 * Both open the journal first, read their update list, compare versions, ask the user, and fetch
 * and verify every file before the first one is installed. installAll then places the planned
 * files in order with one shared ledger, and a failure takes back all of them. The journal must
 * have begun before installAll and is ended after success or after the undo. The program update
 * also tries the installed programs, undoes everything if one cannot run, and keeps packages that
 * may still serve.
 */
#include "updater/program_update.h"

#include "updater/package_install.h"
#include "updater/update_command_line.h"
#include "updater/update_list.h"
#include "updater/update_transport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

namespace {

// Put before the download name of each record; the full setup file is fetched from "/cxzn/"
// instead.
const QString kServerFolder = QStringLiteral("/cxzn/autoupdate/");

// One file that has been fetched and verified and now waits to be installed.
struct PlannedFile
{
    // The local download, which lives only as long as the temporary download folder unless
    // keepDownloads moves it.
    QString file;
    QString targetFolder;
    QString name;
    // Relative to the backup root; installAll joins the two.
    QString backupPlace;
    // True unpacks the file as a package, false places it as it is under name.
    bool extract;
};

// Backup sub-folder of a target folder: its place below the install folder,
// or below "PluginsFolder" / "ScriptsFolder".
QString backupPlace(const QString& target, const ProgramUpdateContext& c)
{
    // A target below none of the three folders has its backup put under "ScriptsFolder".
    return backupPlaceOf(target, c.installFolder, c.pluginsFolder, c.scriptsFolder)
        .value_or(QStringLiteral("ScriptsFolder"));
}

// Shared by both updates, which differ in how they map a record to its target and backup place. It
// returns true only when every file is fetched and verified; after a failure the plan may be
// partly filled and the callers drop it.
bool fetchVerifiedFiles(const QList<UpdateFileRecord>& selected,
                        const std::function<QString(const UpdateFileRecord&)>& targetFolder,
                        const std::function<QString(const QString&)>& backupPlaceOf, UpdateTransport& transport,
                        const QDir& downloads, UpdatePrompt& prompt, QList<PlannedFile>& plan, QString& error)
{
    for (qsizetype i = 0; i < selected.size(); ++i) {
        const UpdateFileRecord& record = selected[i];
        const QString name = localFileName(record.download);
        const QString target = targetFolder(record);
        // An empty name or target means that the record was not accepted. One such record stops
        // the whole update, even when earlier files have been downloaded.
        if (name.isEmpty() || target.isEmpty()) {
            error = QStringLiteral("The update list names a file or folder outside Cerebrix ZN's folders "
                                   "(\"%1\"); nothing was installed.")
                        .arg(record.download);
            return false;
        }
        // The index keeps equal names apart: records 0 and 3 that both name "a.zip" become
        // "0_a.zip" and "3_a.zip".
        const QString file = downloads.filePath(QStringLiteral("%1_%2").arg(i).arg(name));
        const QString serverPath = kServerFolder + record.download;
        prompt.log(QStringLiteral("Downloading file: %1 ...").arg(serverPath));
        prompt.progress(0, record.size);
        const auto progress = [&](qint64 done, qint64 total) { prompt.progress(done, total); };
        // The checksum is taken only after a complete fetch. A canceled fetch also ends here with
        // false; the callers ask the transport whether it was canceled.
        if (!transport.fetch(serverPath, file, error, progress, record.size) ||
            !verifyFileChecksum(file, record.size, record.sha256, error)) {
            error += QStringLiteral("\nNothing was installed.");
            return false;
        }
        // Any action other than "DownloadExtract" places the file as it is.
        plan.append({file, target, name, backupPlaceOf(target), record.action == QLatin1String("DownloadExtract")});
    }
    prompt.log(QStringLiteral("Done!"));
    prompt.log(QStringLiteral(" "));
    return true;
}

struct InstallRun
{
    QList<InstallResult> done; // one per plan entry put in place
    // -1 stands for success. runProgramUpdate sets it to the size of the plan when every entry was
    // placed but a program could not be run, so it is not always a valid index.
    qsizetype failed = -1;     // plan entry that failed
    QStringList notRestored;   // after a failure: the files that could not be put back
    QString error;
};

// The files named in a message, each in quotes.
QString quotedList(const QStringList& files)
{
    QStringList quoted;
    for (const QString& file : files)
        quoted << QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(QDir::cleanPath(file)));
    return quoted.join(QStringLiteral(", "));
}

// The journal has begun, naming backupRoot.
InstallRun installAll(const QList<PlannedFile>& plan, const QString& backupRoot, const UnpackBounds& bounds,
                      InstallJournal& journal, UpdatePrompt& prompt)
{
    InstallRun run;
    // Shared by all entries: if two packages hold the same file, the second one's swap carries the
    // backup made for the first, and an undo brings back the file from before the update.
    InstallLedger ledger;
    ledger.journal = &journal;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const PlannedFile& p = plan[i];
        // Only a path at this point; the folder is made when the first file needs a backup there.
        const QString backup = QDir(backupRoot).filePath(p.backupPlace);
        if (p.extract)
            prompt.log(QStringLiteral("Extracting files from: %1 ...").arg(p.name));
        const InstallResult r = p.extract ? installPackage(p.file, p.targetFolder, backup, bounds, &ledger)
                                          : installSingleFile(p.file, p.targetFolder, p.name, backup, &ledger);
        if (!r.ok) {
            // This package has put its own files back; every earlier one goes back too.
            run.notRestored = r.notRestored + undoInstalls(run.done);
            // These installs are undone, so they must not be handed on as done.
            run.done.clear();
            run.failed = i;
            run.error = r.error;
            return run;
        }
        run.done.append(r);
    }
    prompt.log(QStringLiteral("Done!"));
    prompt.log(QStringLiteral(" "));
    return run;
}

// The programs to try after a program update: the main program, and each
// updater program the update placed.
QStringList programsToCheck(const QString& installFolder, const QList<InstallResult>& done)
{
    // The main program is tried even if the update did not replace it, since other placed files
    // can keep it from starting.
    QStringList programs{QDir::cleanPath(mainProgramPath(installFolder))};
    // The comparison is by text, so both sides are cleaned first; otherwise "a//b" and "a/b" would
    // count as different files.
    const QStringList updaters{QDir::cleanPath(updaterProgramPath(installFolder)),
                               QDir::cleanPath(updatedUpdaterProgramPath(installFolder))};
    for (const InstallResult& r : done)
        for (const auto& swap : r.swaps)
            if (updaters.contains(QDir::cleanPath(swap.first)) && !programs.contains(QDir::cleanPath(swap.first)))
                programs.append(QDir::cleanPath(swap.first));
    return programs;
}

// A program the update placed from an entry without permission bits (and
// without an executable file before it) is made executable where it is readable.
void makeExecutable(const QString& program, const QList<InstallResult>& done)
{
    // Expects program as a cleaned path, as programsToCheck returns it, because it is compared
    // with cleaned swap targets.
    bool placed = false;
    for (const InstallResult& r : done)
        for (const auto& swap : r.swaps)
            placed = placed || QDir::cleanPath(swap.first) == program;
    QFileDevice::Permissions p = QFile::permissions(program);
    // Leaves alone a program that this update did not place, one that is not a regular file, and
    // one its owner can already execute.
    if (!placed || !QFileInfo(program).isFile() || (p & QFileDevice::ExeOwner))
        return;
    // Execute follows read for group and others: 0644 becomes 0755, and 0640 becomes 0750.
    p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (p & QFileDevice::ReadGroup)
        p |= QFileDevice::ExeGroup;
    if (p & QFileDevice::ReadOther)
        p |= QFileDevice::ExeOther;
    QFile::setPermissions(program, p);
}

// Moves the packages worth keeping out of the hidden download folder into
// the install folder's kKeptDownloadsFolder; empty when none is kept.
QString keepDownloads(const QList<PlannedFile>& plan, const QList<bool>& keep, const QString& installFolder)
{
    const QString folder = QDir(installFolder).filePath(kKeptDownloadsFolder);
    // Packages kept by an earlier failed update go first, so the folder holds those of one update
    // only.
    QDir(folder).removeRecursively();
    bool made = false, any = false;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        // An index beyond the end of keep counts as not kept, and a download that is no longer
        // there is skipped.
        if (!keep.value(i) || !QFileInfo(plan[i].file).isFile())
            continue;
        // The folder is made only when the first package to keep is found.
        if (!made && !QDir().mkpath(folder))
            return QString();
        made = true;
        // A name of the list may hold folders: the package is kept by its own name.
        QString target = QDir(folder).filePath(QFileInfo(plan[i].name).fileName());
        // If two packages share a name, the later one falls back to its download name, which
        // starts with its index in the plan.
        if (QFileInfo::exists(target))
            target = QDir(folder).filePath(QFileInfo(plan[i].file).fileName());
        // If that name is taken too, the package stays in the download folder and is removed with
        // it.
        if (QFileInfo::exists(target))
            continue;
        // Moved, or copied where the download lies on another file system.
        if (QFile::rename(plan[i].file, target) || (QFile::copy(plan[i].file, target) && QFile::remove(plan[i].file)))
            any = true;
    }
    if (made && !any)
        QDir(folder).removeRecursively();   // nothing kept: no empty folder left
    return any ? folder : QString();
}

// The list comes over a verified HTTPS connection (or from the local mirror);
// every file it names is checked against its SHA-256 and size before use.
bool fetchList(UpdateTransport& transport, const QString& serverPath, const QDir& downloads, QByteArray& data,
               QString& error)
{
    // Takes the part after the last "/", so "/x/y/list.xml" is saved as "list.xml".
    const QString file = downloads.filePath(serverPath.section(QLatin1Char('/'), -1));
    if (!transport.fetch(serverPath, file, error, {}, kMaxUpdateListBytes))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read \"%1\".").arg(file);
        return false;
    }
    // Reads one byte more than the limit, so a list that is too long still shows as too long
    // instead of being cut to a size that would pass.
    data = f.read(kMaxUpdateListBytes + 1);
    return true;
}

// Fetches, checks and reads a list; false (with a warning where one is due) when it cannot be used.
template <typename List>
bool loadList(UpdateTransport& transport, const QString& serverPath, const QDir& downloads,
              ListReadResult (*read)(const QByteArray&, List&, QString&), List& list, UpdatePrompt& prompt)
{
    QString error;
    QByteArray data;
    // A cancel gives no warning here; the callers see it from the transport and set the canceled
    // text.
    if (!fetchList(transport, serverPath, downloads, data, error)) {
        if (!transport.canceled())
            prompt.warn(error);
        return false;
    }
    switch (read(data, list, error)) {
    case ListReadResult::Ok:
        return true;
    // The only failed reading that ends without a warning.
    case ListReadResult::WrongRoot:
        return false;
    case ListReadResult::ParseError:
    case ListReadResult::Unverifiable:
    case ListReadResult::NoSection:
    case ListReadResult::TooLarge:
        break;
    }
    prompt.warn(error);
    return false;
}

// Used only where no install has started yet, so its second half holds wherever it is shown.
const QString kCanceledText = QStringLiteral("<br>The update was canceled; nothing was installed.");

bool openableNotes(const QString& name)
{
    // Judged by the last suffix, without regard to case: "notes.HTML" passes, "notes.sh" does not.
    // This limits the notes named by the list to document types.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("txt") ||
           suffix == QLatin1String("pdf");
}

} // namespace

ProgramUpdateOutcome runProgramUpdate(const ProgramUpdateContext& c, UpdateTransport& transport, UpdatePrompt& prompt)
{
    ProgramUpdateOutcome out;
    // One update at a time; a cut one is undone first.
    InstallJournal journal(c.installFolder, {c.pluginsFolder, c.scriptsFolder});
    if (QString why; !journal.open(why)) {
        prompt.warn(why);
        return out;
    }
    // Made after journal.open, which clears such folders left by killed runs. Declared after the
    // journal, it is also deleted before the journal releases the folder.
    QTemporaryDir downloads(QDir(c.installFolder).filePath(QStringLiteral(".cxzn-download-XXXXXX")));
    if (!downloads.isValid()) {
        prompt.warn(QStringLiteral("Cannot create a download folder in \"%1\".").arg(c.installFolder));
        return out;
    }
    const QDir dl(downloads.path());
    ProgramUpdateList list;
    if (!loadList(transport, kProgramListPath, dl, readProgramUpdateList, list, prompt)) {
        out.canceled = transport.canceled();
        if (out.canceled)
            out.statusText = kCanceledText;
        return out;
    }
    QString error;

    // The next three cases return on their own; what remains, a rebuild among it, goes on to the
    // install below.
    const ProgramDecision decision = decideProgramUpdate(list, c.installed, c.installedBuild);
    if (decision == ProgramDecision::NoUpdateAvailable) {
        out.statusText = QStringLiteral("<br>You are using the current version of Cerebrix ZN.<br>There is no update available.");
        return out;
    }
    if (decision == ProgramDecision::Current) {
        out.statusText = QStringLiteral("<br>You are using the current version of Cerebrix ZN!<br>There is no update available.");
        return out;
    }
    if (decision == ProgramDecision::FullInstall) {
        const QString name = localFileName(list.lastFullInstall);
        // Set before the question, so the user still learns which file to get after declining or
        // after a failed download.
        out.statusText = QStringLiteral("<br>You are using a version of Cerebrix ZN (v%1) for which a full update is "
                                        "available.<br>Please deinstall your current version of Cerebrix ZN and then "
                                        "install the new version using this file: %2.")
                             .arg(versionText(c.installed), list.lastFullInstall);
        if (name.isEmpty() ||
            !prompt.askYesNo(QStringLiteral("A full update of Cerebrix ZN \"%1\" is available.\n\nDo you wish to "
                                            "download this update?\n ")
                                 .arg(name)))
            return out;
        const QString fetched = dl.filePath(name);
        const QString target = QDir(c.desktopFolder).filePath(name);
        InstallResult placed;
        const QString serverPath = QStringLiteral("/cxzn/") + list.lastFullInstall;
        prompt.log(QStringLiteral("Downloading file: %1 ...").arg(serverPath));
        const auto progress = [&](qint64 done, qint64 total) { prompt.progress(done, total); };
        if (!transport.fetch(serverPath, fetched, error, progress, list.lastFullInstallSize) ||
            !verifyFileChecksum(fetched, list.lastFullInstallSize, list.lastFullInstallSha256, error)) {
            if (transport.canceled()) {
                out.canceled = true;
                out.statusText = QStringLiteral("<br>The download was canceled.");
                return out;
            }
            prompt.warn(error);
            return out;
        }
        // The empty backup folder means that a file of this name already on the desktop is not
        // replaced; the call fails and the user is warned. Without a ledger, nothing is written to
        // the journal.
        placed = installSingleFile(fetched, c.desktopFolder, name, QString());
        if (!placed.ok) {
            prompt.warn(placed.error);
            return out;
        }
        out.statusText = QStringLiteral("<br>The setup file \"%1\" has been downloaded to your desktop. Run the "
                                        "installer program to install Cerebrix ZN after having deinstalled your "
                                        "previous version.")
                             .arg(name);
        return out;
    }

    if (!prompt.askYesNo(QStringLiteral("An update of Cerebrix ZN is available!<br><br>%1<br><br>In order to install "
                                        "the program update, any running instance of Cerebrix ZN must be "
                                        "closed.<br><br>Do you wish to install this update?<br>")
                             .arg(list.shortReleaseNotes)))
        return out;
    const QList<UpdateFileRecord> selected =
        selectProgramFiles(list.files, c.installed, decision == ProgramDecision::Rebuild, c.pluginsFolder,
                           c.scriptsFolder);
    // Ends without a message although the user agreed, since no listed file applies to this
    // installation.
    if (selected.isEmpty())
        return out;

    QList<PlannedFile> plan;
    // A folder that cannot be resolved comes back empty, and fetchVerifiedFiles then refuses the
    // whole list.
    const auto target = [&](const UpdateFileRecord& record) {
        return resolveTargetFolder(record.installFolder, c.installFolder, c.pluginsFolder, c.scriptsFolder);
    };
    const auto place = [&](const QString& folder) { return backupPlace(folder, c); };
    if (!fetchVerifiedFiles(selected, target, place, transport, dl, prompt, plan, error)) {
        if (transport.canceled()) {
            out.canceled = true;
            out.statusText = kCanceledText;
            return out;
        }
        prompt.warn(error);
        return out;
    }

    // Comes only after every download has been verified, so a failed or canceled download leaves
    // no backup folder behind. It also begins the journal, which installAll relies on.
    out.backupFolder = makeBackupFolder(c.installFolder, c.installed, c.installedBuild, c.now, journal, error);
    if (out.backupFolder.isEmpty()) {
        // The record may have begun for a folder that could not be made; with nothing installed it
        // is dropped.
        journal.end();
        prompt.warn(error + QStringLiteral("\nNothing was installed."));
        return out;
    }
    InstallRun run = installAll(plan, out.backupFolder, c.bounds, journal, prompt);
    // One flag for each plan entry; those found to be at fault are switched off below.
    QList<bool> keep(plan.size(), true);
    if (run.failed >= 0) {
        // The installs before it were already undone by installAll.
        keep[run.failed] = false; // the package that was refused
    } else if (c.canRun) {
        // Skipped when the context gives no canRun. The first program that fails ends the check,
        // and the whole update is undone.
        for (const QString& program : programsToCheck(c.installFolder, run.done)) {
            // Comes before the trial run, which would otherwise fail for a program unpacked
            // without its execute bits.
            makeExecutable(program, run.done);
            QString why;
            if (c.canRun(program, why))
                continue;
            run.error = QStringLiteral("the installed program cannot be run: %1").arg(why);
            // Not worth keeping: the packages that placed it.
            for (qsizetype i = 0; i < run.done.size(); ++i)
                for (const auto& swap : run.done[i].swaps)
                    if (QDir::cleanPath(swap.first) == program)
                        keep[i] = false;
            run.notRestored = undoInstalls(run.done);
            // No single entry failed, so the size of the plan marks the failure and leads into the
            // shared branch below.
            run.failed = plan.size();
            break;
        }
    }
    if (run.failed >= 0) {
        journal.end();   // undone here, as far as it goes, and told
        QString backupText;
        // The backup goes only when every file is back in place. Otherwise it still holds the
        // previous files, and the message says where.
        if (run.notRestored.isEmpty()) {
            QDir(out.backupFolder).removeRecursively();
            backupText = QStringLiteral("The previous files have been restored.");
        } else {
            backupText = QStringLiteral("Not every previous file could be restored; these could not be put back: "
                                        "%1. The previous files are kept in \"%2\".")
                             .arg(quotedList(run.notRestored), out.backupFolder);
        }
        // Cleared after the text above has used it, so the outcome of a failed update names no
        // backup folder.
        out.backupFolder.clear();
        // Has to run before the function returns, because the download folder is deleted with the
        // packages still in it.
        out.keptPackages = keepDownloads(plan, keep, c.installFolder);
        const QString keptText =
            out.keptPackages.isEmpty()
                ? QStringLiteral("The downloaded packages were removed.")
                : QStringLiteral("The downloaded packages that may still serve are kept in \"%1\".").arg(out.keptPackages);
        // The status text is HTML, so file names and reasons are escaped; the warning gets the
        // same parts as plain text with line breaks.
        out.statusText = QStringLiteral("<br>The update could not be installed: %1<br>%2<br>%3")
                             .arg(run.error.toHtmlEscaped(), backupText.toHtmlEscaped(), keptText.toHtmlEscaped());
        prompt.warn(QStringLiteral("The update could not be installed: %1\n%2\n%3").arg(run.error, backupText, keptText));
        return out;
    }

    // Until here a killed run is undone at the next start; from here on the new files stay. That
    // is why this comes after the trial of the programs.
    journal.end();
    const QString notes = list.releaseNotesFile;
    const QString notesPath = QDir::cleanPath(QDir(c.installFolder).filePath(notes));
    // The notes must lie below the install folder: the resolved folder has to equal the plainly
    // joined one, and an absolute path is refused. For "notes.html" the path is ".", which is
    // passed on as an empty folder.
    if (!notes.isEmpty() && resolveTargetFolder(QFileInfo(notes).path() == QLatin1String(".") ? QString() : QFileInfo(notes).path(),
                                                c.installFolder, QString(), QString()) ==
                                QDir::cleanPath(QFileInfo(notesPath).path()) &&
        !notes.startsWith(QLatin1Char('/')) && openableNotes(notes) && QFileInfo(notesPath).isFile())
        out.releaseNotes = notesPath;
    out.statusText = QStringLiteral("<br>Cerebrix ZN has been updated to the current version!<br>A backup of the "
                                    "replaced files has been saved in the folder \"%1\".")
                         .arg(out.backupFolder);
    out.programUpdated = true;
    return out;
}

GuideUpdateOutcome runGuideUpdate(const ProgramUpdateContext& c, UpdateTransport& transport, UpdatePrompt& prompt)
{
    GuideUpdateOutcome out;
    InstallJournal journal(c.installFolder, {c.pluginsFolder, c.scriptsFolder});
    if (QString why; !journal.open(why)) {
        prompt.warn(why);
        return out;
    }
    QTemporaryDir downloads(QDir(c.installFolder).filePath(QStringLiteral(".cxzn-download-XXXXXX")));
    // Serves as the backup root. As a temporary folder it vanishes on return, so a successful
    // guide update leaves no backup.
    QTemporaryDir undoFolder(QDir(c.installFolder).filePath(QStringLiteral(".cxzn-undo-XXXXXX")));
    if (!downloads.isValid() || !undoFolder.isValid()) {
        prompt.warn(QStringLiteral("Cannot create a download folder in \"%1\".").arg(c.installFolder));
        return out;
    }
    const QDir dl(downloads.path());
    GuideUpdateList list;
    if (!loadList(transport, kGuideListPath, dl, readGuideUpdateList, list, prompt)) {
        out.canceled = transport.canceled();
        if (out.canceled)
            out.statusText = kCanceledText;
        return out;
    }
    QString error;
    QString versionError;
    const UpdateVersion installed = readInstalledGuideVersion(c.installFolder, versionError);
    // A version that cannot be read is reported but does not stop the update.
    if (!versionError.isEmpty())
        prompt.warn(versionError);
    // An empty version stands for no known guide; the comparison is then skipped and the update is
    // offered.
    const bool none = versionEqual(installed, {});
    if (!none && !versionGreater(versionFromString(list.usersGuideVersion), installed)) {
        out.statusText = QStringLiteral("<br>You are using the current version of the User's Guide!<br>There is no update available.");
        return out;
    }
    if (!prompt.askYesNo(QStringLiteral("An update of the User's Guide is available.   \n\nDo you wish to install this update?\n ")))
        return out;
    QList<UpdateFileRecord> selected;
    // Takes only the files changed since the installed version. If the guide is at version 3, a
    // file last updated with 2 or 3 is left out and one updated with 4 is fetched.
    for (const UpdateFileRecord& file : list.files)
        if (versionGreater(versionFromString(file.lastUpdated), installed))
            selected.append(file);
    if (selected.isEmpty())
        return out;
    QList<PlannedFile> plan;
    const auto target = [&](const UpdateFileRecord& record) -> QString {
        // Tested before the prefix is added: "/x" would otherwise become "UsersGuide//x" and look
        // like a folder inside the guide.
        if (record.installFolder.startsWith(QLatin1Char('/')) || record.installFolder.contains(QLatin1Char(':')))
            return QString();
        return resolveTargetFolder(QStringLiteral("UsersGuide/") + record.installFolder, c.installFolder, QString(),
                                   QString());
    };
    // The guide lies below the install folder, so its backup place is simply the relative path,
    // such as "UsersGuide/images".
    const auto place = [&](const QString& folder) { return QDir(c.installFolder).relativeFilePath(folder); };
    if (!fetchVerifiedFiles(selected, target, place, transport, dl, prompt, plan, error)) {
        out.canceled = transport.canceled();
        if (out.canceled)
            out.statusText = kCanceledText;
        else
            prompt.warn(error);
        return out;
    }
    // Begins the record that the installs in installAll add to, so it has to come first.
    if (!journal.begin(undoFolder.path(), error)) {
        prompt.warn(error + QStringLiteral("\nNothing was installed."));
        return out;
    }
    const InstallRun run = installAll(plan, undoFolder.path(), c.bounds, journal, prompt);
    if (run.failed >= 0) {
        journal.end();   // undone here, as far as it goes, and told
        if (run.notRestored.isEmpty()) {
            prompt.warn(run.error + QStringLiteral("\nThe previous pages have been restored."));
        } else {
            // The folder still holds pages that could not be put back, so it must outlive this
            // function.
            undoFolder.setAutoRemove(false);
            prompt.warn(run.error + QStringLiteral("\nNot every previous page could be restored; these could not be "
                                                   "put back: %1. The previous pages are kept in \"%2\".")
                                        .arg(quotedList(run.notRestored), undoFolder.path()));
        }
        return out;
    }
    // The record goes before the replaced pages, which are deleted when undoFolder leaves its
    // scope. A run killed in between therefore leaves no record that points to a missing backup.
    journal.end();
    out.statusText = QStringLiteral("<br>Your User's Guide has been updated to the current version!");
    out.updated = true;
    return out;
}
