// A crawler over the menus, the tool bars and the side panel's window menus
// in six states of a session (nothing open, a VMR, a VMR with a linked VTC
// and a GLM, an FMR, a DMR, a 3D window with a mesh): every entry of the menu
// table must be enabled in a state where it can work, and every entry of a
// side-panel window menu in the state of its window. Run under xvfb: the 3D
// window's view needs a display.
#include "app/cerebrix_zn.h"

#include "app/document_window.h"
#include "app/file_info_list_view.h"
#include "app/main_window_menu_table.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

enum class State { None, Vmr, VmrVtcGlm, Fmr, Dmr, Scene3D };

const char* nameOf(State s)
{
    switch (s) {
    case State::None: return "nothing open";
    case State::Vmr: return "VMR";
    case State::VmrVtcGlm: return "VMR + VTC + GLM";
    case State::Fmr: return "FMR";
    case State::Dmr: return "DMR";
    case State::Scene3D: return "3D window";
    }
    return "";
}

// Entries that depend on the installation, not on the session: the local
// user's guide is only there when the help files were installed.
const std::set<QString> kInstallDependent{QStringLiteral("usersGuideAction")};

class MenuCrawlerTest : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (!CXZNOpenGLView::openGLSupported())
            GTEST_SKIP() << "no OpenGL display (xvfb-run)";
    }

    void enter(State state)
    {
        for (QWidget* w : window->workspaceZN()->childWindows())
            window->destroyChildWindow(w);
        QApplication::processEvents();
        if (state == State::None)
            return;
        if (state == State::Fmr || state == State::Dmr) {
            MDIWindow* w = window->newMDIWindow(true);
            w->doc->TypeExtension = state == State::Fmr ? QStringLiteral(".fmr") : QStringLiteral(".dmr");
            w->doc->DocumentName = state == State::Fmr ? QStringLiteral("run1.fmr") : QStringLiteral("dwi.dmr");
            w->doc->NrOfSlices = 2;
            w->doc->NrOfVolumes = 4;
            window->workspaceZN()->setActiveSubWindow(window->workspaceZN()->subWindowList().value(0));
        } else {
            CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath("scan.vmr"), 16, 16, 16);
            ASSERT_NE(doc, nullptr);
            if (state == State::VmrVtcGlm) {
                doc->VTCNrOfVolumes = 10;
                doc->LinkedVTCFile = dir.filePath("run1.vtc");
                doc->NrOfPredictors = 3;
                doc->glmBetaMaps.assign(3 * 8, 1.0f);
            }
            if (state == State::Scene3D) {
                window->slotSwitchToSurfaceModule();
                CXZNOpenGLView* view = openGLViewOf(doc->Linked3DView.data());
                ASSERT_NE(view, nullptr);
                ASSERT_TRUE(view->scene().createSurface(QStringLiteral("1280"), 5.0f, 8, 8, 8, false));
                auto* scene = qobject_cast<QMdiSubWindow*>(view->parentWidget()->parentWidget());
                window->workspaceZN()->setActiveSubWindow(scene);
            }
        }
        QApplication::processEvents();
        window->slotUpdateToolBoxState();
        window->slotUpdateMeshToolBoxState();
        window->slotUpdateWorkspaceItems();
        QApplication::processEvents();
    }

    // Every action of the menu bar (sub-menus included), by object name.
    void collectMenus(QMenu* menu, std::map<QString, bool>& enabled)
    {
        emit menu->aboutToShow();   // menus that fill or update themselves when opened
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                collectMenus(a->menu(), enabled);
                continue;
            }
            if (!a->objectName().isEmpty())
                enabled[a->objectName()] = enabled[a->objectName()] || a->isEnabled();
        }
    }

    // The side panel's menu of the active window: entry text -> enabled.
    std::map<QString, bool> activeWindowMenu()
    {
        std::map<QString, bool> entries;
        for (QToolButton* button : window->workspaceToolBar()->findChildren<QToolButton*>()) {
            if (!button->isChecked() || !button->menu())
                continue;
            for (QAction* a : button->menu()->actions())
                if (!a->isSeparator())
                    entries[a->text()] = a->isEnabled();
        }
        return entries;
    }
};

}  // namespace

TEST_F(MenuCrawlerTest, EveryEntryIsEnabledWhereItCanWork)
{
    RecordingFeedback rec;
    std::map<QString, bool> menus;   // object name -> enabled in some state
    std::map<QString, bool> toolBars;
    const std::map<State, QStringList> sidePanel{
        {State::Vmr,
         {"Close Window", "Link VTC...", "Single-Run GLM...", "Multi-Subject GLM...", "Overlay GLM...", "ANCOVA...",
          "Overlay ANCOVA...", "Volume Maps...", "Load Tensors (DDT)...", "Surface Module..."}},
        {State::Fmr,
         {"Close Window", "Protocol...", "Data Preprocessing...", "Single-Run GLM...", "Statistical Maps...",
          "Event-Related Averaging..."}},
        {State::Dmr,
         {"Close Window", "Load Gradients Table...", "Estimate Tensors...", "Load Tensors (DDT)...",
          "Calculate FA Map...", "Edit Maps..."}},
        {State::Scene3D,
         {"Close Window", "Load Mesh...", "Mesh Time Course...", "Single-Run GLM...", "Multi-Subject GLM...",
          "ANCOVA...", "Overlay ANCOVA...", "Surface Maps..."}},
    };
    for (State state : {State::None, State::Vmr, State::VmrVtcGlm, State::Fmr, State::Dmr, State::Scene3D}) {
        SCOPED_TRACE(nameOf(state));
        enter(state);
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            collectMenus(menu, menus);
        for (QMenu* menu : window->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            collectMenus(menu, menus);
        for (QToolBar* bar : {window->standardToolBar(), window->toolBox(), window->meshToolBox()})
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && !a->objectName().isEmpty())
                    toolBars[a->objectName()] = toolBars[a->objectName()] || a->isEnabled();
        if (const auto expected = sidePanel.find(state); expected != sidePanel.end()) {
            const std::map<QString, bool> entries = activeWindowMenu();
            for (const QString& text : expected->second) {
                const auto found = entries.find(text);
                ASSERT_NE(found, entries.end()) << text.toStdString();
                EXPECT_TRUE(found->second) << "side panel: " << text.toStdString();
            }
        }
    }

    // Every entry of the menu table, sub-menus included.
    int checked = 0;
    std::function<void(const std::vector<MenuEntry>&)> check = [&](const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            if (e.kind == MenuEntry::Separator)
                continue;
            if (e.kind == MenuEntry::SubMenu) {
                check(subMenuEntries(e.objectName));
                continue;
            }
            const QString name = QLatin1String(e.objectName);
            if (kInstallDependent.count(name))
                continue;
            ++checked;
            const auto found = menus.find(name);
            ASSERT_NE(found, menus.end()) << "missing from the menus: " << e.text;
            EXPECT_TRUE(found->second) << "never enabled: " << e.text << " (" << e.slot << ")";
        }
    };
    for (const MenuDefinition& def : menuDefinitions())
        check(def.entries);
    EXPECT_GE(checked, 130);   // the whole table was walked
    for (const auto& [name, enabled] : toolBars)
        EXPECT_TRUE(enabled) << "tool bar entry never enabled: " << name.toStdString();
}
