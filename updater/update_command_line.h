#pragma once

#include "updater/update_versions.h"

#include <QString>
#include <QStringList>

#include <functional>

struct UpdaterCommand
{
    enum class Kind { Info, Unpack, UnpackAndRestart, Dialog };
    Kind kind = Kind::Info;
    QString package;
    QString installFolder;
    UpdateVersion installed;
    QString pluginsFolder;
    QString scriptsFolder;
    int installedBuild = 0;
};

// Reads the arguments after the program path: none shows the information
// box, one unpacks a package, two unpack it and restart the program in the
// install folder, more are the main program's list (update_arguments.h).
UpdaterCommand parseUpdaterCommandLine(const QStringList& arguments);

// Starts a program detached in a working folder; true when it started.
using ProgramLauncher = std::function<bool(const QString& program, const QString& workingFolder)>;
ProgramLauncher detachedLauncher();

// The main program in an install folder.
QString mainProgramPath(const QString& installFolder);

// Unpacks a package into its own folder (staged, with a backup of replaced
// files that is restored on failure). On success the package is removed when
// asked and the main program in installFolder started when asked. False with
// the reason in error otherwise; then nothing is removed or started.
bool unzipFileForZN(const QString& package, const QString& installFolder, bool removePackage, bool restart,
                    const ProgramLauncher& launcher, QString& error);
