#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The folders to scan: the direct sub-folders of the plug-ins folder whose
// path ends in "Plugins" (case counts; no links), in name order ignoring
// case, then the plug-ins folder itself.
QStringList pluginFolders(const QString& pluginsPath);

// The regular "*.so" files of `folder` (no links, no folders), absolute, in
// name order ignoring case.
QStringList pluginLibrariesInFolder(const QString& folder);

// The key of a library: its path without the extension.
QString pluginKeyOfLibrary(const QString& libraryPath);

// Points the first link of a description of a sub-folder plug-in into that
// sub-folder, so that it works from the page in the plug-ins folder.
QString changeRelativeLinksInPluginDescription(const QString& description, const QString& key,
                                               const QString& pluginsPath);

// The menu text of a plug-in name ("..." appended once) and of a component
// registration ("Title (ext)" gives "Title...").
QString pluginMenuEntryText(const QString& name);
QString componentMenuEntryText(const QString& registration);

// What one rebuild found.
struct PluginCatalog
{
    struct Entry
    {
        int position = 0; // index among the libraries of its folder
        QString key;
        QString text; // menu text
    };
    struct Folder
    {
        QString path;
        QString title; // last component of the path
        bool isSubFolder = false;
        QList<Entry> entries;
    };
    QList<Folder> folders;
    QStringList keys;
    QMap<QString, QString> names, descriptions, authors, helpFiles, componentRegistrations;
    // Library files left out, with the reason (cut short, crashed while loading, ...).
    QMap<QString, QString> refused;
};

// Scans the plug-ins folder, reads each library's texts (the libraries are
// probed side by side first) and fills `catalog` (the authors table only
// gains entries, as it outlives rebuilds).
void rebuildPluginCatalog(const QString& pluginsPath, PluginCatalog& catalog);

// The description page of the catalogued plug-ins (names escaped).
QByteArray pluginDescriptionPage(const PluginCatalog& catalog);

// Writes the page as "DescriptionOfPlugins.html" in the plug-ins folder;
// false with "ERROR: Can not save HTML table file - Write protection ?" shown.
bool writePluginDescriptionPage(const QString& pluginsPath, const PluginCatalog& catalog, QString* pagePath = nullptr);
