#pragma once
// A plug-in library is looked at before it is loaded into the program: its
// file must be a whole shared library of this machine, and it must load and
// answer in a short-lived child process (this program, started with the probe
// argument), so that a library that is cut short, crashes or aborts while
// loading is left out with its reason and the program goes on.
//
//   // first thing in main(): a probing child does its work and ends here
//   if (const int rc = runPluginProbeIfAsked(argc, argv); rc >= 0) return rc;
//   ...
//   const PluginProbe probe = probePluginLibrary(file);
//   if (!probe.loads) reason = probe.reason;

#include "pluginhost/plugin_loader.h"

#include <QList>
#include <QString>
#include <QStringList>

// Started as `program --probe-plugin-library <file>`, a program loads the
// library, asks it for its texts and ends.
inline constexpr char kPluginProbeArgument[] = "--probe-plugin-library";

// In the child: when argv asks for a probe, does it and returns the exit code
// (0 when the answer was written); -1 when argv asks for none.
int runPluginProbeIfAsked(int argc, char** argv);

// Whether `file` is a regular file holding a shared library of this machine
// whose program headers and loadable segments lie inside the file.
bool checkPluginLibraryFile(const QString& file, QString& reason);

struct PluginProbe
{
    bool loads = false; // the file checked and the library loaded and answered in the child
    QString reason;     // why not
    PluginTexts texts;  // what it answered (texts.opened is set when it loads)
    bool hasCreate = false;
    bool hasAbiVersion = false;
    int abiVersion = 0;
};

// The program that probes and the arguments put before the probe argument;
// an empty program means this program. Tests point it at another executable.
void setPluginProber(const QString& program, const QStringList& leadingArguments = {});
// How long a child may take before it is ended and its library left out.
void setPluginProbeTimeout(int milliseconds);
// Forgets every probe result.
void clearPluginProbeCache();

// Checks and probes each file, the children side by side. Results are kept per
// file while its size and modification time stay the same.
QList<PluginProbe> probePluginLibraries(const QStringList& files);
PluginProbe probePluginLibrary(const QString& file);
