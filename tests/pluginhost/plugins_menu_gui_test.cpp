// The Plugins menu, the description page from the About box, and a run from the menu.
#include "app/about_dlg.h"
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/plugin_parameters.h"
#include "pluginhost/plugin_probe.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Lets the events through that a plug-in's host calls process.
class EventfulFeedback : public RecordingFeedback
{
public:
    void processEvents() override { QCoreApplication::processEvents(); }
};

// Gives each test its own plug-in folder by pointing the global PathToPlugins at the suite's
// directory and putting the old value back afterwards. Three libraries are copied in: TestPlugin
// at the top level and again as MyPlugins/Mine, and ComponentPlugin as Comp. The menu texts, keys
// and page counts expected below all follow from these three files.
class PluginsMenuTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        m_previousPlugins = PathToPlugins;
        PathToPlugins = dir.path();
        for (const auto& [from, to] : {std::pair{"TestPlugin", "/TestPlugin.so"}, std::pair{"TestPlugin", "/MyPlugins/Mine.so"},
                                       std::pair{"ComponentPlugin", "/Comp.so"}}) {
            // QFile::copy does not create folders, so the parent is made first; this is what
            // brings MyPlugins into being for the second entry.
            QDir().mkpath(QFileInfo(dir.path() + to).absolutePath());
            ASSERT_TRUE(QFile::copy(QStringLiteral(CXZN_TEST_PLUGIN_DIR "/%1.so").arg(from), dir.path() + to));
        }
    }
    void TearDown() override
    {
        PathToPlugins = m_previousPlugins;
        MainWindowSuite::TearDown();
    }
    QMenu* pluginsMenu() { return window->findChild<QMenu*>(QStringLiteral("pluginsMenu")); }
    // The sub-menu of the last rebuild.
    QMenu* mine()
    {
        // Searches the menu's current actions on each call. A sub-menu pointer kept across an
        // aboutToShow would point to a deleted object, so callers fetch it afresh. Null means the
        // folder has no entry.
        for (QAction* a : pluginsMenu()->actions())
            if (a->menu() && a->text() == QLatin1String("MyPlugins"))
                return a->menu();
        return nullptr;
    }
    QStringList texts(QMenu* menu)
    {
        QStringList out;
        // Turns a menu into strings that one comparison can check: "-" for a separator, " (off)"
        // after a disabled entry, and the plain folder name for a sub-menu.
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
        return out;
    }

private:
    QString m_previousPlugins;
};

TEST_F(PluginsMenuTest, MenuListsFoldersRunsAndDescribes)
{
    EventfulFeedback feedback;
    QMenu* menu = pluginsMenu();
    ASSERT_NE(menu, nullptr);
    // The entries are built in answer to this signal, so emitting it by hand fills the menu
    // without showing it.
    emit menu->aboutToShow();
    // Folders come before the libraries of the top level, and entries carry the name the plug-in
    // reports, not the file name: Comp.so appears as "Components...".
    EXPECT_EQ(texts(menu), (QStringList{"Plugins Web Page...", "-", "Description Of Plugins...", "-", "MyPlugins", "-",
                                        "Components...", "Test Plugin...", "-", "ICA Components... (off)"}));
    auto* mine = menu->findChild<QMenu*>(QStringLiteral("MyPlugins"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(texts(mine), QStringList{"Test Plugin..."});

    // Each opening rebuilds the menu: what it replaces is deleted, so k openings keep as many objects as one.
    const auto made = [menu] {
        // A QPointer turns null when its object is destroyed, so the same list serves to count the
        // entries now and to see later which ones are gone. An action may be gathered twice, as a
        // child and as an entry; that does not matter, since both counts come from the same walk.
        std::vector<QPointer<QObject>> all;
        for (QAction* a : menu->findChildren<QAction*>())
            if (a != menu->menuAction())   // the menu's own entry in the menu bar
                all.emplace_back(a);
        for (QMenu* m : menu->findChildren<QMenu*>())
            all.emplace_back(m);
        for (QAction* a : menu->actions())
            all.emplace_back(a);
        for (QAction* a : menu->findChild<QMenu*>(QStringLiteral("MyPlugins"))->actions())
            all.emplace_back(a);
        return all;
    };
    const size_t once = made().size();
    std::vector<QPointer<QObject>> earlier = made();
    for (int k = 0; k < 20; ++k)
        emit menu->aboutToShow();
    EXPECT_EQ(made().size(), once);
    // Equal counts alone would also hold if the menu kept its old entries, so this checks that
    // every object of the first opening has been destroyed.
    EXPECT_EQ(std::count_if(earlier.begin(), earlier.end(), [](const QPointer<QObject>& o) { return !o.isNull(); }), 0)
        << "entries of an earlier opening are left";
    // The sub-menu found earlier was deleted by the rebuilds, so the pointer must be renewed
    // before its action is triggered below.
    mine = menu->findChild<QMenu*>(QStringLiteral("MyPlugins"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(texts(menu), (QStringList{"Plugins Web Page...", "-", "Description Of Plugins...", "-", "MyPlugins", "-",
                                        "Components...", "Test Plugin...", "-", "ICA Components... (off)"}));
    // A key is the full path of the library without its suffix, in the same order as the menu
    // entries.
    EXPECT_EQ(window->pluginKeys(), (QStringList{dir.path() + "/MyPlugins/Mine", dir.path() + "/Comp", dir.path() + "/TestPlugin"}));

    // A close posted while the plug-in runs does not reach the document window.
    MDIWindow* w = window->newMDIWindow(true);
    QPointer<MDIWindow> guard(w);
    // Posting leaves the event in the queue, and the queue takes ownership of it. It comes up for
    // delivery when EventfulFeedback processes events during the run, which is the moment under
    // test.
    QCoreApplication::postEvent(w, new QCloseEvent);
    mine->actions().first()->trigger();
    EXPECT_EQ(feedback.logLines, QStringList{"test plugin ran"});
    // Output 4 holds what the plug-in got from znGetNumberOfDocsInWorkspace. The outputs outlive
    // the run until clearPluginDialogParameters empties them.
    EXPECT_EQ(window->pluginDialogParameters().outputIntegers.value(4), 1); // one document window
    EXPECT_TRUE(guard);
    EXPECT_TRUE(window->workspaceZN()->childWindows().contains(w));
    window->clearPluginDialogParameters();
    EXPECT_TRUE(window->pluginDialogParameters().outputIntegers.isEmpty());

    // The About box's "Plugins" button writes and shows the page.
    AboutDlg about(window);
    auto* button = about.findChild<QPushButton*>(QStringLiteral("DescriptionOfPluginsBtn"));
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    QWidget* page = nullptr;
    // The page is a window of its own, so it is looked up among all top-level widgets; the
    // visibility test passes over a hidden one of the same name.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("PluginsDescriptionsDlg") && top->isVisible())
            page = top;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), dir.path() + "/DescriptionOfPlugins.html");
    QFile file(dir.path() + "/DescriptionOfPlugins.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One coloured cell for each of the three copied libraries, the one in the sub-folder
    // included.
    EXPECT_EQ(file.readAll().count("<td bgcolor=\"#71E0A7\""), 3);
    page->close();
    delete page;
}

// Broken libraries, test-loaded by the program itself, are left out of the
// menu and named once in the log; a launch by key is refused; a plug-in
// whose run throws is reported and the documents stay; the main window does
// not close under a running plug-in.
TEST_F(PluginsMenuTest, BrokenLibrariesThrowingRunsAndClosingDuringARun)
{
    EventfulFeedback feedback;
    setPluginProber(QStringLiteral(CXZN_PROGRAM));
    QFile unmixer(QStringLiteral(CXZN_BUNDLED_PLUGIN_DIR "/Unmixer.so"));
    ASSERT_TRUE(unmixer.open(QIODevice::ReadOnly));
    QFile cut(dir.path() + "/Unmixer.so");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Keeps only the first 64 KiB, so the file begins like a real library but ends too early. It
    // should be reported as cut short, while AbortingPlugin gets as far as crashing the test load.
    cut.write(unmixer.read(64 * 1024));
    cut.close();
    for (const char* name : {"AbortingPlugin", "ThrowingPlugin"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(CXZN_TEST_PLUGIN_DIR "/%1.so").arg(name), dir.path() + "/" + name + ".so"));

    QMenu* menu = pluginsMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    // "Throwing..." is listed because its library loads normally; its error shows only when it
    // runs.
    EXPECT_EQ(texts(menu), (QStringList{"Plugins Web Page...", "-", "Description Of Plugins...", "-", "MyPlugins", "-",
                                        "Components...", "Test Plugin...", "Throwing...", "-", "ICA Components... (off)"}));
    QStringList leftOut = feedback.logLines.filter(QStringLiteral("is left out"));
    ASSERT_EQ(leftOut.size(), 2) << feedback.logLines.join('\n').toStdString();
    EXPECT_TRUE(leftOut[0].startsWith(QStringLiteral("Plugin library \"%1/AbortingPlugin.so\" is left out: the library "
                                                     "crashed the test load (Aborted").arg(dir.path())))
        << leftOut[0].toStdString();
    EXPECT_TRUE(leftOut[1].startsWith(
        QStringLiteral("Plugin library \"%1/Unmixer.so\" is left out: the library is cut short").arg(dir.path())))
        << leftOut[1].toStdString();
    emit menu->aboutToShow(); // named once
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("is left out")).size(), 2);

    // The ICA options dialog launches by key: refused with the reason.
    EXPECT_FALSE(window->callPlugin(PathToPlugins + "/Unmixer"));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("ERROR - Could not launch plugin \"%1/Unmixer\".").arg(dir.path())));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("is cut short")));

    MDIWindow* w = window->newMDIWindow(true);
    QPointer<MDIWindow> guard(w);
    // Drops the messages of the refused launch, so that the count after the trigger covers this
    // run alone.
    feedback.messages.clear();
    QAction* throwing = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String("Throwing..."))
            throwing = a;
    ASSERT_TRUE(throwing);
    throwing->trigger();
    // Exactly one message is expected, and it ends with the text of the exception that the plug-in
    // threw.
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_TRUE(feedback.hasMessageContaining(
        QStringLiteral("ERROR - Plugin \"%1/ThrowingPlugin\" stopped with an error:\nno volume to work on").arg(dir.path())))
        << feedback.lastMessageText().toStdString();
    EXPECT_TRUE(guard);
    EXPECT_TRUE(window->workspaceZN()->childWindows().contains(w));

    // A close of the program asked for while a plug-in runs is refused.
    feedback.messages.clear();
    // Queued before the run starts, so that the main window receives the close while the plug-in's
    // host calls process events.
    QCoreApplication::postEvent(window, new QCloseEvent);
    ASSERT_TRUE(mine());
    mine()->actions().first()->trigger();
    // The plug-in logs this line after its first outputs, so the refused close did not stop the
    // run on the way there.
    EXPECT_TRUE(feedback.logLines.contains(QStringLiteral("test plugin ran")));
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("A plugin is running")));
    EXPECT_TRUE(window && window->isVisible());
    setPluginProber(QString());
}

} // namespace
