#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#if defined(__linux__)
#include <sched.h>
#include <time.h>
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

// One look at the processors of a CPU set: when, their idle time, and the
// processor time of this process's threads until then.
struct IdleLook
{
    std::chrono::steady_clock::time_point at;
    std::vector<int> processors;
    std::vector<long long> idleTicks;
    std::int64_t ownNs = 0;
    bool answered = false;  // `free` holds the answer given at this look
    bool free = false;
};

// The look the next answer is measured from, of the set last asked about.
std::mutex g_lookMutex;
std::optional<IdleLook> g_look;

// Looks closer together than this tell too little (the counts go by ticks of 10 ms).
constexpr auto kShortestWindow = std::chrono::milliseconds(100);

std::int64_t ownProcessorNs()
{
    timespec t{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0)
        return 0;
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Threads running or waiting to run on the whole machine now (this one among
// them): the fourth field of /proc/loadavg; -1 where it can not be read.
int runnableThreadsNow()
{
    std::FILE* f = std::fopen("/proc/loadavg", "re");
    if (!f)
        return -1;
    double a = 0, b = 0, c = 0;
    int running = 0, total = 0;
    const bool read = std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) == 5;
    std::fclose(f);
    return read ? running : -1;
}

}  // namespace
#endif

bool processorIdleTicks(const std::vector<int>& processors, std::vector<long long>& ticks, const char* stat)
{
    ticks.assign(processors.size(), -1);
#if defined(__linux__)
    std::FILE* f = std::fopen(stat, "re");
    if (!f)
        return false;
    size_t found = 0;
    char line[512];
    bool inCpuLines = false;
    while (found < processors.size() && std::fgets(line, sizeof line, f)) {
        const bool cpuLine = std::strncmp(line, "cpu", 3) == 0;
        if (!cpuLine && inCpuLines)
            break;   // the per-processor lines come first, together
        inCpuLines = cpuLine;
        int cpu = -1;
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0;
        if (!cpuLine || line[3] < '0' || line[3] > '9' ||
            std::sscanf(line + 3, "%d %llu %llu %llu %llu %llu", &cpu, &user, &nice, &system, &idle, &iowait) != 6)
            continue;
        for (size_t k = 0; k < processors.size(); ++k)
            if (processors[k] == cpu && ticks[k] < 0) {
                ticks[k] = (long long)(idle + iowait);
                ++found;
            }
    }
    std::fclose(f);
    return found == processors.size();
#else
    (void)stat;
    return false;
#endif
}

int usableProcessorCount()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(CPU_COUNT(&set), 1);
#else
    return processorCount();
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
    // Fewer threads running or waiting to run on the whole machine than the set has processors.
    const auto fewerRunThanMine = [mine] {
        const int running = runnableThreadsNow();
        return running >= 0 && running < mine;
    };
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online <= 0 || mine >= online)
        return fewerRunThanMine();   // every processor is ours
    // Some processors are not ours: what runs on the others takes none of
    // ours. The kernel's idle time of each of ours since the last look tells
    // what the others' threads took of them; this process's own threads
    // (ended helpers, the caller between its runs) do not count.
    IdleLook now;
    now.at = std::chrono::steady_clock::now();
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            now.processors.push_back(cpu);
    if (!processorIdleTicks(now.processors, now.idleTicks))
        return false;
    now.ownNs = ownProcessorNs();
    std::lock_guard lock(g_lookMutex);
    if (g_look && g_look->processors == now.processors) {
        const std::chrono::duration<double> window = now.at - g_look->at;
        if (window >= kShortestWindow) {
            static const double secondsPerTick = 1.0 / double(std::max(::sysconf(_SC_CLK_TCK), 1L));
            double idle = 0;
            for (size_t k = 0; k < now.idleTicks.size(); ++k)
                idle += double(std::max(now.idleTicks[k] - g_look->idleTicks[k], 0LL)) * secondsPerTick;
            const double own = double(std::max<std::int64_t>(now.ownNs - g_look->ownNs, 0)) * 1e-9;
            // Free when the others left, on average, a processor for the
            // caller and half of one more for the helper.
            now.free = idle + own >= 1.5 * window.count();
            now.answered = true;
            g_look = std::move(now);
            return g_look->free;
        }
        if (g_look->answered)
            return g_look->free;
    } else {
        g_look = std::move(now);
    }
    // No window yet: answered as for the whole machine; the next look measures.
    g_look->free = fewerRunThanMine();
    g_look->answered = true;
    return g_look->free;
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
