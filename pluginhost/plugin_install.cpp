/*
 * Brings a target plug-ins folder up to date from a source folder, judging by file times, and
 * carries on past files it cannot open or save.
 */
#include "pluginhost/plugin_install.h"
#include "foundation/regular_file.h"

#include "foundation/safe_write.h"
#include "pluginhost/plugin_discovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList installBundledPlugins(const QString& fromFolder, const QString& toFolder)
{
    QStringList copied;
    // Canonical paths see through links, so a folder reached under two names is not copied onto
    // itself.
    if (fromFolder.isEmpty() || !QFileInfo(toFolder).isDir() ||
        QFileInfo(fromFolder).canonicalFilePath() == QFileInfo(toFolder).canonicalFilePath())
        return copied;
    for (const QString& source : pluginLibrariesInFolder(fromFolder)) {
        const QFileInfo from(source);
        const QFileInfo to(QDir(toFolder).filePath(from.fileName()));
        // Equal times count as up to date.
        if (to.exists() && to.lastModified() >= from.lastModified())
            continue;
        QFile in(source);
        if (!openRegularFile(in))
            continue;
        QString why;
        if (saveBytesSafely(to.filePath(), in.readAll(), why))
            copied << from.fileName();
    }
    return copied;
}
