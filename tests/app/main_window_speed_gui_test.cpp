// The program reaches an idle main window: construction, showing and the
// first pass of the event loop end (how fast is measured in
// bench/main_window_start_gui_bench).
#include "app/cerebrix_zn.h"
#include "tests/support/temp_settings.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MainWindowSpeed, ReachesTheFirstIdleEvent)
{
    const TemporarySettingsStore settingsStore;

    auto* window = new CerebrixZn;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->showStartUp();

    // The event loop is idle when it is about to wait for new events.
    QEventLoop loop;
    bool idle = false;
    QObject::connect(QThread::currentThread()->eventDispatcher(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     [&] {
                         idle = true;
                         loop.quit();
                     });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // only catches a hang
    loop.exec();
    EXPECT_TRUE(idle);
    EXPECT_TRUE(window->isVisible());
    delete window;
}
