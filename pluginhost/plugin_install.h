#pragma once

#include <QString>
#include <QStringList>

// Copies each plug-in library ("*.so", regular files) of `fromFolder` (the
// program's own "Plugins" folder) into `toFolder` when it is missing there or
// older. Returns the names copied; a failed copy leaves the old file.
QStringList installBundledPlugins(const QString& fromFolder, const QString& toFolder);
