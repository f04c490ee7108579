/*
 * Turns a plug-ins folder into a catalogue for menus and an HTML page. A rebuild lists the
 * folders, collects their libraries, has the whole batch probed, then reads each library's texts
 * into tables that share one key, the library path without its extension. The page is built from
 * the catalogue alone, so a rebuild has to come before writing it.
 */
#include "pluginhost/plugin_discovery.h"

#include "foundation/feedback.h"
#include "foundation/safe_write.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/plugin_probe.h"

#include <QDir>
#include <QFileInfo>

QStringList pluginFolders(const QString& pluginsPath)
{
    QStringList folders;
    const QDir dir(pluginsPath);
    const QFileInfoList subs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : subs) {
        if (info.isSymLink())
            continue;
        const QString path = info.absoluteFilePath();
        // The test looks at the end of the path: "MyPlugins" passes, "plugins" and "Plugins2" do
        // not.
        if (path.endsWith(QLatin1String("Plugins"), Qt::CaseSensitive))
            folders << path;
    }
    // Must stay last: rebuildPluginCatalog takes every folder but the last for a sub-folder. It is
    // added even when nothing was found, so the list is not empty.
    folders << QFileInfo(pluginsPath).absoluteFilePath();
    return folders;
}

QStringList pluginLibrariesInFolder(const QString& folder)
{
    QStringList paths;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.so")},
                                                           QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                           QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files)
        if (info.isFile() && !info.isSymLink())
            paths << info.absoluteFilePath();
    return paths;
}

QString pluginKeyOfLibrary(const QString& libraryPath)
{
    const int slash = int(libraryPath.lastIndexOf(QLatin1Char('/')));
    const int dot = int(libraryPath.lastIndexOf(QLatin1Char('.')));
    // A dot counts only after the last slash, so "/a.b/tool" stays whole while "/a.b/tool.so"
    // gives "/a.b/tool".
    return dot > slash ? libraryPath.left(dot) : libraryPath;
}

QString changeRelativeLinksInPluginDescription(const QString& description, const QString& key,
                                               const QString& pluginsPath)
{
    const QString folder = QFileInfo(key).absolutePath();
    // Both sides are cleaned so that a trailing slash or ".." in the given path does not make the
    // same folder look like another one.
    if (QDir::cleanPath(folder) == QDir::cleanPath(QFileInfo(pluginsPath).absoluteFilePath()))
        return description;
    const qsizetype at = description.indexOf(QLatin1String("<a href"), 0, Qt::CaseSensitive);
    if (at < 0)
        return description;
    // Nine characters are skipped: the seven searched for plus the equals sign and opening quote,
    // which the new text supplies again. For key "/p/MyPlugins/x" under "/p", a link to "x.html"
    // becomes "MyPlugins/x.html"; later links stay as they are.
    return description.left(at) + QStringLiteral("<a href=\"%1/").arg(QFileInfo(folder).fileName()) +
           description.mid(at + 9);
}

QString pluginMenuEntryText(const QString& name)
{
    return name.endsWith(QLatin1String("...")) ? name : name + QLatin1String("...");
}

QString componentMenuEntryText(const QString& registration)
{
    const qsizetype paren = registration.lastIndexOf(QLatin1Char('('));
    if (paren < 0)
        return registration + QLatin1String("...");
    // Cuts the bracket and the one character before it: in "Title (ext)" the bracket is at 6, so 5
    // characters remain. The lower bound of 0 matters for a text that starts with the bracket,
    // since left() with a negative count returns the whole string.
    return registration.left(qMax<qsizetype>(0, paren - 1)) + QLatin1String("...");
}

void rebuildPluginCatalog(const QString& pluginsPath, PluginCatalog& catalog)
{
    catalog.folders.clear();
    catalog.keys.clear();
    catalog.names.clear();
    catalog.descriptions.clear();
    catalog.helpFiles.clear();
    catalog.componentRegistrations.clear();
    catalog.refused.clear();
    const QStringList folders = pluginFolders(pluginsPath);
    // Runs parallel to folders, so index f below means the same folder in both.
    QList<QStringList> librariesOfFolders;
    QStringList all;
    for (const QString& folder : folders) {
        librariesOfFolders << pluginLibrariesInFolder(folder);
        all << librariesOfFolders.last();
    }
    probePluginLibraries(all); // side by side; the reads below find the results
    for (int f = 0; f < folders.size(); ++f) {
        PluginCatalog::Folder folder;
        folder.path = folders[f];
        folder.title = QFileInfo(folders[f]).fileName();
        folder.isSubFolder = f + 1 < folders.size();
        const QStringList& libraries = librariesOfFolders[f];
        for (int j = 0; j < libraries.size(); ++j) {
            const QString key = pluginKeyOfLibrary(libraries[j]);
            PluginTexts texts;
            // A refused library is noted but not skipped here: whatever texts came back are still
            // stored, and the check for an empty name below decides whether it gets an entry.
            if (!readPluginTexts(key, texts))
                catalog.refused[libraries[j]] = texts.reason;
            if (texts.hasName)
                catalog.names[key] = texts.name;
            if (texts.hasDescription)
                catalog.descriptions[key] = changeRelativeLinksInPluginDescription(texts.description, key, pluginsPath);
            if (texts.hasAuthor)
                catalog.authors[key] = texts.author;
            if (texts.hasHelpFile)
                catalog.helpFiles[key] = texts.helpFile;
            if (!texts.componentRegistration.isEmpty())
                catalog.componentRegistrations[key] = texts.componentRegistration;
            if (texts.name.isEmpty())
                continue;
            // j also counts libraries without a name, so positions can have gaps: if the first of
            // three has none, the entries hold 1 and 2.
            folder.entries.append({j, key, pluginMenuEntryText(texts.name)});
            catalog.keys << key;
        }
        catalog.folders.append(folder);
    }
}

QByteArray pluginDescriptionPage(const PluginCatalog& catalog)
{
    QByteArray page;
    page += "<html>\n <head>\n  <title>Description Of Plugins</title>\n"
            "  <meta name=\"generator\" content=\"Cerebrix\">\n </head>\n <body bgcolor=#ffffff>\n"
            "  <table border=\"0\" cellpadding=\"4\" cellspacing=\"2\">\n";
    page += "  <tr><th bgcolor=\"#E0E0E0\" align=\"center\" colspan=\"2\"><span style=\"color: #FFFFFF; "
            "font-weight: 400; font-size: 20px\"><h1>Description Of Plugins</h1></span></th></tr>\n";
    // Rows follow the order of keys, so sub-folder plug-ins come before those of the main folder.
    // A key without a description or author reads as empty text.
    for (const QString& key : catalog.keys) {
        QString name = catalog.names.value(key);
        if (name.endsWith(QLatin1String("...")))
            name.chop(3);
        const QString description =
            catalog.descriptions.value(key) + QLatin1String("<br><b>Author:</b> ") + catalog.authors.value(key);
        page += "  <tr><td bgcolor=\"#71E0A7\" width=\"200\" valign=\"top\"><b>" + name.toHtmlEscaped().toLatin1() +
                "</b></td>\n";
        page += "  <td bgcolor=\"#71A7FF\">" + description.toLatin1() + "</td></tr>\n";
    }
    page += "  </table>\n </body>\n</html>\n";
    return page;
}

bool writePluginDescriptionPage(const QString& pluginsPath, const PluginCatalog& catalog, QString* pagePath)
{
    const QString path = QDir(pluginsPath).filePath(QStringLiteral("DescriptionOfPlugins.html"));
    // Set before saving, so the caller gets the path even when the write fails.
    if (pagePath)
        *pagePath = path;
    QString why;
    if (!saveBytesSafely(path, pluginDescriptionPage(catalog), why)) {
        showInfoMessageBox(QStringLiteral("ERROR: Can not save HTML table file - Write protection ?"));
        return false;
    }
    return true;
}
