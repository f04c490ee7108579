#pragma once
// The record an install keeps in the install folder while it swaps files, so
// that a run killed between two swaps is undone by the next updater run or
// program start: the folder is all old again, and what killed runs left
// (".cxzn-download-*", ".cxzn-staging-*", empty ".cxzn-undo-*", the cut run's
// backup) goes. One run at a time changes a folder: the journal holds its lock.
// Part of the engine, so that the main program recovers without the updater.
// The record is read as any file from outside is: bounded, regular, and
// checked whole (its form, the checksum that ends each write, every path in
// the folders of Cerebrix ZN, every file of the backup named) before anything
// is done; one that does not check is set aside and said, nothing is undone.
//
//   InstallJournal journal(installFolder, {pluginsFolder, scriptsFolder});
//   if (!journal.open(error)) refuse(error);      // takes the folder, undoes a cut run
//   if (!journal.begin(backupFolder, error)) ...  // before the backup folder is made
//   journal.noteSwaps(swaps, folders, error);     // before the swaps of each package
//   journal.end();                                // complete, or undone in full

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFile;
class UpdateLock;

// A target and its backup (empty: a file the install adds).
using FileSwap = QPair<QString, QString>;

// Where an update keeps the backup of `target` below its backup folder: its
// place below the install folder, else "PluginsFolder/" or "ScriptsFolder/"
// and its place below that folder; none when it lies below none of them.
std::optional<QString> backupPlaceOf(const QString& target, const QString& installFolder,
                                     const QString& pluginsFolder, const QString& scriptsFolder);

// Puts back every swapped file (the latest swap first, each target once),
// removes the files the swaps added and the folders made (when empty);
// returns the targets that could not be put back. A replaced file comes back
// under a second name of its backup, which needs no free space, else as the
// backup itself; a copy only where neither can be made.
QStringList undoFileSwaps(const QList<FileSwap>& swaps, const QStringList& createdFolders);

// The largest record an install writes (the writer refuses to grow it
// further): a package of the most entries it may hold, with long paths, needs
// a fraction of it. A larger file at the record's name is no record.
inline constexpr qint64 kMaxInstallJournalBytes = qint64(64) << 20;

struct CutInstallRecovery
{
    bool undone = false;      // a cut install was found and put back
    QStringList notRestored;  // files that could not be put back: the record and the backup stay
    QString backupFolder;     // where the previous files are kept then
    // A record that did not check, or a lock that could not be taken: nothing was undone.
    QString problem;          // why, naming the file
    QString keptRecord;       // where the record that did not check now lies
    QStringList oldFiles;     // backup folders in the install folder that may hold the previous files
    bool incomplete() const { return !notRestored.isEmpty() || !problem.isEmpty(); }
};

class InstallJournal
{
public:
    // The swaps may also reach into the given folders (plug-ins, then
    // scripts); a record naming a path anywhere else does not check.
    explicit InstallJournal(const QString& folder, const QStringList& otherFolders = {});
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Takes the folder for this run (false, with the reason, while another
    // run holds it) and undoes what a cut run left there.
    [[nodiscard]] bool open(QString& error, CutInstallRecovery* recovery = nullptr);
    // Starts the record of an install whose replaced files go below
    // backupFolder (a folder right inside the install folder, made after this).
    [[nodiscard]] bool begin(const QString& backupFolder, QString& error);
    // Each written to the disk before the step it records.
    [[nodiscard]] bool noteStaging(const QString& stagingFolder, QString& error);
    [[nodiscard]] bool noteSwaps(const QList<FileSwap>& swaps, const QStringList& newFolders, QString& error);
    // The install is complete or undone in full: the record goes.
    void end();

    static QString journalFileName(const QString& folder);

private:
    [[nodiscard]] bool append(const QByteArray& lines, QString& error);

    QString m_folder;
    QStringList m_otherFolders;
    std::unique_ptr<UpdateLock> m_lock;
    std::unique_ptr<QFile> m_file;
    qint64 m_written = 0;
};

// What a recovery that could not put every file back, or found a record it
// could not trust, tells the user.
QString cutInstallMessage(const CutInstallRecovery& recovery);

// For the program's start: undoes a cut install in the folder (whose swaps
// may reach into otherFolders), unless an update runs there now. A lock left
// by a run that is gone is removed.
CutInstallRecovery recoverCutInstall(const QString& folder, const QStringList& otherFolders = {});

// For tests: runs in every recovery between the record's check and the undo
// it leads to (none: an empty function).
void setCutInstallCheckHook(std::function<void()> hook);
