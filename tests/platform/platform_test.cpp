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

// The threads counted on a set of processors: those running or waiting to
// run (state R) whose last processor (field 39) is one of the set, read
// after the name's last ')' (a name may hold ") R "); processes without a
// task folder (ended) and entries that are no process pass.
TEST(Platform, CountsTheThreadsRunnableOnTheProcessorsItIsGiven)
{
    QTemporaryDir proc;
    const auto thread = [&proc](int pid, int tid, const char* name, char state, int cpu) {
        QStringList fields{QString::number(tid), QStringLiteral("(%1)").arg(QLatin1String(name)), QString(QChar(state))};
        for (int field = 4; field <= 52; ++field)
            fields << (field == 39 ? QString::number(cpu) : QStringLiteral("0"));
        const QString folder = proc.filePath(QStringLiteral("%1/task/%2").arg(pid).arg(tid));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/stat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((fields.join(u' ') + u'\n').toLatin1());
    };
    thread(100, 100, "busy", 'R', 3);
    thread(100, 101, "x) R 5", 'S', 14);   // sleeping, whatever its name says
    thread(200, 200, "spin", 'R', 14);
    thread(200, 201, "idle", 'S', 13);
    thread(300, 300, "work", 'R', 13);
    thread(300, 301, "more", 'R', 12);
    ASSERT_TRUE(QDir().mkpath(proc.filePath(QStringLiteral("400"))));   // ended: no task folder
    ASSERT_TRUE(QDir().mkpath(proc.filePath(QStringLiteral("sys/task/1"))));
    const QByteArray root = proc.path().toLocal8Bit();
    const struct {
        std::vector<int> processors;
        int enough;
        int expected;
    } cases[] = {{{13, 14}, 10, 2}, {{13, 14}, 1, 1}, {{3}, 10, 1}, {{12, 13, 14}, 10, 3}, {{0, 1}, 10, 0}, {{}, 10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::runnableThreadsOn(c.processors, c.enough, root.constData()), c.expected)
            << c.processors.size() << " processors, up to " << c.enough;
    EXPECT_EQ(platform::runnableThreadsOn({13}, 10, proc.filePath(QStringLiteral("none")).toLocal8Bit().constData()), -1);
}

#if defined(__linux__)
// On the running system: one processor is never free for a helper, and a
// pair is taken while threads run on both of its processors, whatever the
// rest of the machine does. This thread is counted on its own processors.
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
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> busy;
    for (int cpu : {a, b})
        busy.emplace_back([&, cpu] {
            const bool pinned = onlyOn({cpu});
            started.fetch_add(1);
            while (pinned && !stop.load(std::memory_order_relaxed)) {
            }
        });
    while (started.load() < int(busy.size()))
        std::this_thread::yield();
    bool oneIsNever = false, takenWithBoth = false, counted = false;
    std::thread asking([&] {
        if (!onlyOn({b}))
            return;
        oneIsNever = !platform::processorIsFree();
        if (!onlyOn({a, b}))
            return;
        takenWithBoth = true;
        for (int i = 0; i < 20; ++i)
            takenWithBoth = takenWithBoth && !platform::processorIsFree();
        counted = platform::runnableThreadsOn({a, b}, 100) >= 3;   // the two busy ones and this one
    });
    asking.join();
    stop = true;
    for (std::thread& t : busy)
        t.join();
    EXPECT_TRUE(oneIsNever) << "one processor is never free for a helper";
    EXPECT_TRUE(takenWithBoth) << "the pair is taken when threads run on both";
    EXPECT_TRUE(counted);
}
#endif
