#pragma once
// The record an install keeps in the install folder while it swaps files, so
// that a run killed between two swaps is undone by the next updater run or
// program start: the folder is all old again, and what killed runs left
// (".cxzn-download-*", ".cxzn-staging-*", empty ".cxzn-undo-*", the cut run's
// backup) goes. One run at a time changes a folder: the journal holds its lock.
// Part of the engine, so that the main program recovers without the updater.
//
//   InstallJournal journal(installFolder);
//   if (!journal.open(error)) refuse(error);      // takes the folder, undoes a cut run
//   if (!journal.begin(backupFolder, error)) ...  // before the first swap
//   journal.noteSwaps(swaps, folders, error);     // before the swaps of each package
//   journal.end();                                // complete, or undone in full

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QLockFile;

// A target and its backup (empty: a file the install adds).
using FileSwap = QPair<QString, QString>;

// Puts back every swapped file (the latest swap first, each target once),
// removes the files the swaps added and the folders made (when empty);
// returns the targets that could not be put back. A replaced file comes back
// under a second name of its backup, which needs no free space, else as the
// backup itself; a copy only where neither can be made.
QStringList undoFileSwaps(const QList<FileSwap>& swaps, const QStringList& createdFolders);

struct CutInstallRecovery
{
    bool undone = false;      // a cut install was found and put back
    QStringList notRestored;  // files that could not be put back: the record and the backup stay
    QString backupFolder;     // where the previous files are kept then
};

class InstallJournal
{
public:
    explicit InstallJournal(const QString& folder);
    ~InstallJournal();
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;

    // Takes the folder for this run (false, with the reason, while another
    // run holds it) and undoes what a cut run left there.
    [[nodiscard]] bool open(QString& error, CutInstallRecovery* recovery = nullptr);
    // Starts the record of an install whose replaced files go below backupFolder.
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
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QFile> m_file;
};

// What a recovery that could not put every file back tells the user.
QString cutInstallMessage(const CutInstallRecovery& recovery);

// For the program's start: undoes a cut install in the folder, unless an
// update runs there now.
CutInstallRecovery recoverCutInstall(const QString& folder);
