// The Plugins menu, the description page from the About box, and a run from the menu.
#include "app/about_dlg.h"
#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/plugin_parameters.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Lets the events through that a plug-in's host calls process.
class EventfulFeedback : public RecordingFeedback
{
public:
    void processEvents() override { QCoreApplication::processEvents(); }
};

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
    QStringList texts(QMenu* menu)
    {
        QStringList out;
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
    emit menu->aboutToShow();
    EXPECT_EQ(texts(menu), (QStringList{"Plugins Web Page...", "-", "Description Of Plugins...", "-", "MyPlugins", "-",
                                        "Components...", "Test Plugin...", "-", "ICA Components... (off)"}));
    auto* mine = menu->findChild<QMenu*>(QStringLiteral("MyPlugins"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(texts(mine), QStringList{"Test Plugin..."});
    EXPECT_EQ(window->pluginKeys(), (QStringList{dir.path() + "/MyPlugins/Mine", dir.path() + "/Comp", dir.path() + "/TestPlugin"}));

    // A close posted while the plug-in runs does not reach the document window.
    MDIWindow* w = window->newMDIWindow(true);
    QPointer<MDIWindow> guard(w);
    QCoreApplication::postEvent(w, new QCloseEvent);
    mine->actions().first()->trigger();
    EXPECT_EQ(feedback.logLines, QStringList{"test plugin ran"});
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
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("PluginsDescriptionsDlg") && top->isVisible())
            page = top;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), dir.path() + "/DescriptionOfPlugins.html");
    QFile file(dir.path() + "/DescriptionOfPlugins.html");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("<td bgcolor=\"#71E0A7\""), 3);
    page->close();
    delete page;
}

} // namespace
