#pragma once

#include <QString>

// The texts a plug-in library tells about itself.
struct PluginTexts
{
    bool opened = false;
    QString reason; // why the library was not opened
    bool hasName = false, hasDescription = false, hasAuthor = false, hasHelpFile = false;
    QString name, description, author, helpFile, componentRegistration;
};

// The library file of a key: the key with ".so", nothing else.
QString pluginLibraryFile(const QString& key);

// Reads the texts of the library of `key` (only the regular file key + ".so")
// through a probe in a child process (plugin_probe.h), so a broken library
// cannot harm the program; false with texts.reason when it does not load.
bool readPluginTexts(const QString& key, PluginTexts& texts);

// Launches the plug-in of `key`: checks its interface version, hands it the
// host table, creates a new object and runs execute() to its end. A launch
// while a plug-in runs is refused unless `nested` (a host dialog launching
// from inside a plug-in's run). False with `reason` when nothing ran.
bool launchPlugin(const QString& key, QString& reason, bool nested = false);

// An exception out of execute() is caught and reported in a box naming the
// plug-in; that still counts as a run.
//
// launchPlugin that reports a failed launch in an information box.
bool callPlugin(const QString& key, bool nested = false);

// True while a plug-in's execute() runs.
bool pluginIsRunning();
