#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace platform {

QString applicationFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

int processorCount()
{
    const int n = QThread::idealThreadCount();
    return n > 0 ? n : 1;
}

QString homeFolder()
{
    return QDir::homePath();
}

QString documentsFolder()
{
    const QString home = homeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/Documents");
}

QString findFileCaseInsensitive(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString findPathCaseInsensitive(const QString& path)
{
    const QFileInfo info(path);
    return findFileCaseInsensitive(info.path(), info.fileName());
}

QString pluginSuffix()
{
    return QStringLiteral(".so");
}

}  // namespace platform
