#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

TEST(Platform, FindsCompanionFilesIgnoringCase)
{
    QTemporaryDir dir;
    for (const char* name : {"scan.HDR", "Exact.img", "exact.img"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(platform::findFileCaseInsensitive(dir.path(), QStringLiteral("scan.hdr")),
              dir.filePath(QStringLiteral("scan.HDR")));
    EXPECT_EQ(platform::findFileCaseInsensitive(dir.path(), QStringLiteral("exact.img")),
              dir.filePath(QStringLiteral("exact.img")));
    EXPECT_EQ(platform::findPathCaseInsensitive(dir.filePath(QStringLiteral("SCAN.hdr"))),
              dir.filePath(QStringLiteral("scan.HDR")));
    EXPECT_TRUE(platform::findFileCaseInsensitive(dir.path(), QStringLiteral("none.hdr")).isEmpty());
}

TEST(Platform, ReportsMachineFacts)
{
    EXPECT_GE(platform::processorCount(), 1);
    EXPECT_EQ(platform::pluginSuffix(), QStringLiteral(".so"));
    EXPECT_TRUE(platform::documentsFolder().endsWith(QStringLiteral("/Documents")));
    EXPECT_FALSE(platform::applicationFolder().isEmpty());
}

// The idle time of a set of processors: idle plus I/O wait of each one's
// line, in the set's order; the machine's total line and the lines after the
// processors' do not count; a processor without a line, or no file, is false.
TEST(Platform, ReadsTheIdleTimeOfTheProcessorsItIsGiven)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cpu  900 0 300 5000 70 0 1 0 0 0\n"
            "cpu0 100 0 50 1000 5 0 0 0 0 0\n"
            "cpu3 200 1 60 2000 7 0 1 0 0 0\n"
            "cpu12 300 0 70 3000 11 0 0 2 0 0\n"
            "intr 12345 0 0 0\n"
            "cpu7 1 1 1 999 0 0 0 0 0 0\n");
    f.close();
    const QByteArray stat = path.toLocal8Bit();
    const struct {
        std::vector<int> processors;
        bool read;
        std::vector<long long> ticks;
    } cases[] = {{{12, 0}, true, {3011, 1005}}, {{3}, true, {2007}}, {{}, true, {}},
                 {{3, 5}, false, {2007, -1}}, {{7}, false, {-1}}};
    for (const auto& c : cases) {
        std::vector<long long> ticks;
        EXPECT_EQ(platform::processorIdleTicks(c.processors, ticks, stat.constData()), c.read) << c.processors.size();
        EXPECT_EQ(ticks, c.ticks);
    }
    std::vector<long long> ticks;
    EXPECT_FALSE(platform::processorIdleTicks({0}, ticks, dir.filePath(QStringLiteral("none")).toLocal8Bit().constData()));
}

#if defined(__linux__)
// On the running system: one processor is never free for a helper, and a
// pair is taken while other processes run threads on both of its processors,
// whatever the rest of the machine does. This process's own threads (the
// caller between its runs, helpers that ended) leave it free.
TEST(Platform, AProcessorIsFreeByTheProcessorsTheThreadMayUse)
{
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &own))
            cpus.push_back(c);
    if (cpus.size() < 3)
        GTEST_SKIP() << "needs three processors";
    const auto onlyOn = [](std::initializer_list<int> list) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : list)
            CPU_SET(c, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    };
    const int a = cpus[cpus.size() - 2], b = cpus.back();
    // Another process on each processor of the pair, spinning until killed.
    std::vector<pid_t> busy;
    for (int cpu : {a, b}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (onlyOn({cpu}))
                for (volatile unsigned long spin = 0;; spin = spin + 1) {
                }
            ::_exit(0);
        }
        busy.push_back(child);
    }
    bool oneIsNever = false, takenWithBoth = false;
    std::thread asking([&] {
        if (!onlyOn({b}))
            return;
        oneIsNever = !platform::processorIsFree();
        if (!onlyOn({a, b}))
            return;
        takenWithBoth = !platform::processorIsFree();   // with nothing to measure from
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            takenWithBoth = takenWithBoth && !platform::processorIsFree();
        }
    });
    asking.join();
    for (pid_t child : busy) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_TRUE(oneIsNever) << "one processor is never free for a helper";
    EXPECT_TRUE(takenWithBoth) << "the pair is taken when other processes run on both";
}
#endif
