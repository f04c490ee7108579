#pragma once
// What the program does before its main window exists: fixing the user's
// extension folders, swapping in an updater program that the updater itself
// downloaded, and finding the running executable from its first argument.
//
//   const ExtensionFolders folders = makeExtensionFolders(platform::homeFolder(), PathToCerebrix);
//   PathToScripts = folders.scripts;
//   swapUpdatedUpdater(PathToCerebrix);
//   for (const QString& line : extensionFolderLogLines(folders)) appendLogLine(line);

#include <QString>
#include <QStringList>

#include <functional>

struct ExtensionFolders
{
    QString extension;  // home + "/Documents/CXZNExtensions", or the program folder without a home
    QString scripts;    // extension + "/Scripts"
    QString plugins;    // extension + "/Plugins"
    QStringList failed; // folders that could not be made, for the log
};

// Works out the extension folders, making none.
ExtensionFolders extensionFolderPaths(const QString& homeFolder, const QString& programFolder);

// Works out the extension folders and creates each missing one with its
// missing parents (an account may have no "Documents" folder yet). With an
// empty home the program folder serves and only the two sub-folders are made.
ExtensionFolders makeExtensionFolders(const QString& homeFolder, const QString& programFolder);

// One log line per folder that could not be made.
QStringList extensionFolderLogLines(const ExtensionFolders& folders);

// The updater program in the program folder and the new copy it leaves behind.
QString updaterProgramPath(const QString& programFolder);
QString updatedUpdaterProgramPath(const QString& programFolder);

// True when the program is an executable file without set-user-ID or
// set-group-ID bits that answers "--version" with exit status 0 within 30 s;
// otherwise false with the reason ("... is not executable").
bool checkProgramRuns(const QString& program, QString& why);
using RunCheck = std::function<bool(const QString& program, QString& why)>;

// NotRunnable: the "_UPD" copy cannot be run; the old program stays and the
// copy is removed (why says what failed).
enum class UpdaterSwap { NothingToDo, Swapped, Failed, NotRunnable };

// Replaces the updater program by its "_UPD" copy: the copy gets the old
// program's permissions (executable, never set-ID bits) and must run before
// anything is swapped; the old program is renamed aside, the new one renamed
// in, and the old one removed only after that succeeded. On a failed rename
// the old program is put back and the "_UPD" file stays.
UpdaterSwap swapUpdatedUpdater(const QString& programFolder, QString* why = nullptr);
// The same with the renaming step and the run check given (tests make them fail).
using RenameFunction = std::function<bool(const QString& from, const QString& to)>;
UpdaterSwap swapUpdatedUpdater(const QString& programFolder, const RenameFunction& rename,
                               const RunCheck& canRun = checkProgramRuns, QString* why = nullptr);

// Warnings of the start (a settings file set aside, an updater copy that can
// not run). A box waits for a person, and an unattended start has none: the
// program's start defers them until it knows whether a start-up function
// runs, then releases them to the log and standard output (a start-up run,
// or no screen to show a box on) or to boxes (a person's start). Not
// deferred (a window made without the program's start), each is a box at once.
//
//   deferStartUpWarnings();                  // main, before the window
//   startUpWarning("The settings file ...");
//   releaseStartUpWarnings(startUpRun || !screenForBoxes());
void deferStartUpWarnings();
void startUpWarning(const QString& text);
void releaseStartUpWarnings(bool toLog);

// False when no person can see a box: the offscreen or minimal platform, or
// the X platform without a DISPLAY.
bool screenForBoxes();

// Full path of the running executable worked out from the program's first
// argument, through the current folder or PATH; empty when it cannot be found.
QString getSelf(const char* argv0);
