#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

int runnableThreadsOn(const std::vector<int>& processors, int enough, const char* proc)
{
#if defined(__linux__)
    const auto ours = [&processors](long cpu) {
        return std::find(processors.begin(), processors.end(), cpu) != processors.end();
    };
    DIR* processes = ::opendir(proc);
    if (!processes)
        return -1;
    int found = 0;
    std::string path;
    char stat[1024];
    while (found < enough) {
        const dirent* p = ::readdir(processes);
        if (!p)
            break;
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        const std::string tasksPath = std::string(proc) + '/' + p->d_name + "/task";
        DIR* tasks = ::opendir(tasksPath.c_str());
        if (!tasks)
            continue;   // the process has ended
        while (found < enough) {
            const dirent* t = ::readdir(tasks);
            if (!t)
                break;
            if (t->d_name[0] < '0' || t->d_name[0] > '9')
                continue;
            path = tasksPath + '/' + t->d_name + "/stat";
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t n = ::read(fd, stat, sizeof stat - 1);
            ::close(fd);
            if (n <= 0)
                continue;
            stat[n] = 0;
            // The name (field 2) may hold anything: the fields go on after its last ')'.
            const char* at = std::strrchr(stat, ')');
            if (!at || at[1] != ' ' || at[2] != 'R')
                continue;
            at += 2;
            for (int field = 3; field < 39 && at; ++field) {
                at = std::strchr(at, ' ');
                if (at)
                    ++at;
            }
            if (at && *at >= '0' && *at <= '9' && ours(std::strtol(at, nullptr, 10)))
                ++found;
        }
        ::closedir(tasks);
    }
    ::closedir(processes);
    return found;
#else
    (void)processors, (void)enough, (void)proc;
    return -1;
#endif
}

bool processorIsFree()
{
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    const int mine = CPU_COUNT(&allowed);
    if (mine < 2)
        return false;
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0 && mine < online) {
        // Some processors are not ours: what runs on the others takes none of
        // ours, so the threads on ours are counted one by one (this one among them).
        std::vector<int> processors;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                processors.push_back(cpu);
        const int runnable = runnableThreadsOn(processors, mine);
        return runnable >= 0 && runnable < mine;
    }
    // Every processor is ours: the fourth field of /proc/loadavg counts the
    // threads running or waiting to run now (this one among them) / all threads.
    std::FILE* f = std::fopen("/proc/loadavg", "re");
    if (!f)
        return false;
    double a = 0, b = 0, c = 0;
    int running = 0, total = 0;
    const bool read = std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) == 5;
    std::fclose(f);
    return read && running < mine;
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
