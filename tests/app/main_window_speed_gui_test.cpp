// The program reaches an idle main window quickly: construction, showing and
// the first pass of the event loop take well under a second.
#include "app/cerebrix_zn.h"
#include "tests/support/temp_settings.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

TEST(MainWindowSpeed, ReachesTheFirstIdleEventWithinOneSecond)
{
    const TemporarySettingsStore settingsStore;

    QElapsedTimer clock;
    clock.start();
    auto* window = new CerebrixZn;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->showStartUp();
    const qint64 constructed = clock.elapsed();

    // The event loop is idle when it is about to wait for new events.
    QEventLoop loop;
    QObject::connect(QThread::currentThread()->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // never hang
    loop.exec();
    const qint64 idle = clock.elapsed();
    std::printf("main window: constructed and shown after %lld ms, idle after %lld ms\n",
                static_cast<long long>(constructed), static_cast<long long>(idle));
    EXPECT_LT(idle, 1000);
    delete window;
}
