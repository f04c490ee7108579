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

#if defined(__linux__)
namespace {

// Calls `visit` with each entry of `folder` whose name is a number (a process,
// a task) while it returns true; false when the folder can not be read.
template <typename Visit>
bool forEachNumberedEntry(const std::string& folder, Visit visit)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] >= '0' && e->d_name[0] <= '9' && !visit(folder + '/' + e->d_name))
            break;
    ::closedir(dir);
    return true;
}

// The state and last processor (fields 3 and 39) of a task's stat file; false
// when it can not be read (the task has ended).
bool taskState(const std::string& task, char& state, long& processor)
{
    char stat[1024];
    const int fd = ::open((task + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    stat[n] = 0;
    // The name (field 2) may hold anything: the fields go on after its last ')'.
    const char* at = std::strrchr(stat, ')');
    if (!at || at[1] != ' ' || !at[2])
        return false;
    state = at[2];
    at += 2;
    for (int field = 3; field < 39 && at; ++field) {
        at = std::strchr(at, ' ');
        if (at)
            ++at;
    }
    if (!at || *at < '0' || *at > '9')
        return false;
    processor = std::strtol(at, nullptr, 10);
    return true;
}

}  // namespace
#endif

int runnableThreadsOn(const std::vector<int>& processors, int enough, const char* proc)
{
#if defined(__linux__)
    int found = 0;
    const bool read = forEachNumberedEntry(proc, [&](const std::string& process) {
        forEachNumberedEntry(process + "/task", [&](const std::string& task) {
            char state = 0;
            long processor = -1;
            if (taskState(task, state, processor) && state == 'R' &&
                std::find(processors.begin(), processors.end(), processor) != processors.end())
                ++found;
            return found < enough;
        });
        return found < enough;
    });
    return read ? found : -1;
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
