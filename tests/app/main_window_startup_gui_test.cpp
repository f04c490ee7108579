// What the main window takes from the settings store while it is built, and
// what its close handler leaves there.
#include "app/cerebrix_zn.h"

#include "app/settings_globals.h"
#include "app/shell_globals.h"
#include "app/stored_preferences.h"
#include "foundation/recording_feedback.h"
#include "tests/support/temp_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QToolBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Every test follows the same path: fill the store, build a CerebrixZn, which reads the store in
// its constructor, then look at the window or at the globals it set. The store is shared by the
// suite, so a test must put the contents it relies on there itself before it builds a window.
class MainWindowStartupTest : public TemporarySettingsSuite
{
protected:
    static void SetUpTestSuite()
    {
        // The base has to run first: the next line dereferences s_settingsStore to place the
        // scripts folder inside the temporary directory.
        TemporarySettingsSuite::SetUpTestSuite();
        PathToScripts = s_settingsStore->path() + "/Scripts";
    }
    // Replaces the store's contents by these keys.
    static void storeKeys(const std::map<QString, QVariant>& keys)
    {
        // A default-constructed QSettings finds its file through the application's names, so these
        // must be set before the store is opened.
        setSettingsStoreNames();
        QSettings store;
        // Without this, keys from the previous case would survive and a "missing key" case would
        // not be one.
        store.clear();
        for (const auto& [key, value] : keys)
            store.setValue(key, value);
    }
};

}  // namespace

TEST_F(MainWindowStartupTest, SideBarTabAndScriptProjectFollowTheStore)
{
    // Lies outside PathToScripts, so a kept project can't be mistaken for a reset one.
    const QString stored = QStringLiteral("/elsewhere/mine.qsa");
    const QString reset = PathToScripts + "/cxzn_v1.9.qsa";
    struct Case
    {
        const char* name;
        std::map<QString, QVariant> keys;
        int tab;
        QString scriptProject;
        int filesShown;  // 7 for an empty store, 5 when only that key is missing
    };
    // Rules 0 and 1 store SidebarTab 2 but expect tabs 0 and 3, which shows that the rule beats
    // the stored tab; rule 2 stores 1 and expects 1. A stored version of 204 keeps the script
    // project, 190 replaces it.
    const Case cases[] = {
        {"first start", {}, 3, reset, 7},
        {"rule 0 opens the files tab", {{"DefaultSidebarTabRule", 0}, {"SidebarTab", 2}}, 0, reset, 5},
        {"rule 1 opens the help tab", {{"DefaultSidebarTabRule", 1}, {"SidebarTab", 2}}, 3, reset, 5},
        {"rule 2 opens the last tab", {{"DefaultSidebarTabRule", 2}, {"SidebarTab", 1}}, 1, reset, 5},
        {"same version keeps the project",
         {{"CurrentProgramVersion", 204}, {"DefaultScriptProject", stored}}, 3, stored, 5},
        {"new version resets the project",
         {{"CurrentProgramVersion", 190}, {"DefaultScriptProject", stored}}, 3, reset, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeKeys(c.keys);
        CerebrixZn window;
        EXPECT_EQ(window.sideBarTabs()->currentIndex(), c.tab);
        EXPECT_EQ(window.defaultScriptProject, c.scriptProject);
        EXPECT_EQ(window.maxFilesShownSpinBox()->value(), c.filesShown);
        EXPECT_EQ(window.maxFilesShownSpinBox()->minimum(), 1);
    }
}

TEST_F(MainWindowStartupTest, CloseWritesTheSettingsAndTheNextStartRestoresTheBars)
{
    storeKeys({});
    {
        RecordingFeedback rec;
        // Allocated on the heap because closing deletes the window; a local object would be
        // destroyed twice.
        auto* window = new CerebrixZn;
        window->show();
        // Moves one bar away from its place and leaves toolBox() alone, so the second window must
        // show one changed and one unchanged area.
        window->addToolBar(Qt::BottomToolBarArea, window->meshToolBox());
        window->sideBarTabs()->setCurrentIndex(2);
        window->close();  // deletes itself
        // The deletion is only posted and no event loop runs here, so it is delivered by hand; the
        // destructor has finished before the store is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closingCX);
        // The flag is global and would still be set when the next window is built.
        closingCX = false;
    }
    setSettingsStoreNames();
    QSettings store;
    EXPECT_EQ(store.value("SidebarTab").toInt(), 2);
    EXPECT_GT(store.value("MainWindow/DocksAndToolbarsState").toByteArray().size(), 1);

    CerebrixZn again;
    EXPECT_EQ(again.toolBarArea(again.meshToolBox()), Qt::BottomToolBarArea);
    EXPECT_EQ(again.toolBarArea(again.toolBox()), Qt::LeftToolBarArea);
    EXPECT_EQ(again.sideBarTabs()->currentIndex(), 2);
}

TEST_F(MainWindowStartupTest, WorkerThreadsFollowTheProcessorsWhenThatOptionIsStored)
{
    // The lower bound of 1 covers a processor count that can't be determined.
    const int processors = std::max(QThread::idealThreadCount(), 1);
    const struct
    {
        const char* name;
        bool followProcessors;
        int threads;
    } cases[] = {{"option on overrides the stored count", true, processors},
                 {"option off keeps the stored count", false, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The thread count is a global that outlives the window, so a value from the previous case
        // could otherwise pass for the one read now.
        resetSettingsGlobals();
        storeKeys({{"NrOfWorkerThreads", 99}, {"NrOfThreadsEqualsNrOfProcessors", c.followProcessors}});
        CerebrixZn window;
        EXPECT_EQ(NrOfWorkerThreads, c.threads);
    }
    resetSettingsGlobals();
}

TEST_F(MainWindowStartupTest, ReleaseNotesFollowTheDisclaimerOnAFirstStartAndAfterAnUpdate)
{
    const struct
    {
        const char* name;
        std::map<QString, QVariant> keys;
        // Only a stored version of 204 turns the notes off. The last case has a store that isn't
        // empty but lacks the version, and it still expects them.
        bool releaseNotes;
    } cases[] = {
        {"first start", {}, true},
        {"same version", {{"CurrentProgramVersion", 204}}, false},
        {"other version", {{"CurrentProgramVersion", 190}}, true},
        {"version missing", {{"SidebarTab", 1}}, true},
    };
    for (const auto& c : cases) {
        storeKeys(c.keys);
        CerebrixZn window;
        EXPECT_EQ(window.showReleaseNotesOnStart, c.releaseNotes) << c.name;
    }
}

// A settings file Qt cannot parse safely is set aside with a warning; the
// window starts with the defaults and its close writes a fresh file.
TEST_F(MainWindowStartupTest, ADamagedSettingsFileIsSetAsideAndReplaced)
{
    setSettingsStoreNames();
    const QString path = QSettings().fileName();
    {
        // QFile doesn't create missing folders, and the settings folder may not exist yet.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // SidebarTab=2 is a well-formed line, so finding tab 3 below shows that nothing was taken
        // from this file.
        file.write("[General]\nSidebarTab=2\nX=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n");
    }
    {
        RecordingFeedback rec;
        auto* window = new CerebrixZn;
        EXPECT_EQ(window->sideBarTabs()->currentIndex(), 3);
        // Must stop the test on failure, since the next line indexes the list.
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("is damaged and was set aside")));
        EXPECT_TRUE(QFile::exists(path + QStringLiteral(".damaged")));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closingCX = false;
    }
    EXPECT_TRUE(settingsFileIsSafeToParse(path));
    QSettings store;
    // The fresh file holds the tab that was open at closing, the default 3, not the 2 of the
    // damaged file.
    EXPECT_EQ(store.value("SidebarTab").toInt(), 3);
    QFile::remove(path + QStringLiteral(".damaged"));
}

// A settings file that is a pipe would block the start for ever, a huge one
// would be read whole: each is set aside before any store reads it, for the
// program's own file and for the organisation's.
TEST_F(MainWindowStartupTest, APipeOrAHugeSettingsFileIsSetAsideBeforeItIsRead)
{
    setSettingsStoreNames();
    const QStringList files = userSettingsFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], QSettings().fileName());
    // Each maker creates the file at the given path and returns whether that worked.
    const std::function<bool(const QString&)> makers[] = {
        [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
        [](const QString& p) {
            QFile f(p);
            // 3 << 30 is 3221225472 bytes, too large for a 32-bit int, hence the qint64.
            return f.open(QIODevice::WriteOnly) && f.resize(qint64(3) << 30);   // sparse: no disk used
        },
    };
    for (const QString& path : files)
        for (const auto& make : makers) {
            QDir().mkpath(QFileInfo(path).path());
            // mkfifo fails if the path already exists, for instance after an earlier test wrote
            // its settings.
            QFile::remove(path);
            ASSERT_TRUE(make(path)) << path.toStdString();
            RecordingFeedback rec;
            QElapsedTimer clock;
            clock.start();
            auto* window = new CerebrixZn;
            EXPECT_LT(clock.elapsed(), 20000);
            EXPECT_EQ(window->sideBarTabs()->currentIndex(), 3);
            ASSERT_GE(rec.messages.size(), 1u);
            EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("is damaged and was set aside")));
            EXPECT_TRUE(rec.messages[0].text.contains(path));
            // Checked before close(), which may write a new file at this path.
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged")));
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            closingCX = false;
            // Both files go, so that the next of the four combinations finds neither a leftover
            // copy nor a settings file.
            QFile::remove(path + QStringLiteral(".damaged"));
            QFile::remove(path);
        }
}
