#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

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

bool processorIsFree()
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2)
        return false;
    // The fourth field of /proc/loadavg: threads running or waiting to run
    // now (this one among them) / all threads.
    std::FILE* f = std::fopen("/proc/loadavg", "re");
    if (!f)
        return false;
    double a = 0, b = 0, c = 0;
    int running = 0, total = 0;
    const bool read = std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) == 5;
    std::fclose(f);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return read && online > 0 && running < online;
#else
    return processorCount() > 1;
#endif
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
