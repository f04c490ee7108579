// The side panel: recent files under their headings, what a click on an entry
// does, the entry menu, and the Workspace tool bar after windows open and close.
#include "app/cerebrix_zn.h"
#include "app/file_info_list_view.h"
#include "app/recent_files.h"
#include "app/workspace_windows.h"
#include "foundation/feedback.h"
#include "foundation/recording_feedback.h"
#include "tests/support/temp_settings.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A main window that records the commands the side panel calls.
class RecordingMainWindow : public CerebrixZn
{
    Q_OBJECT

public:
    // Each slot below appends one entry with its argument, so a comparison with this list checks
    // which commands ran, how often and in what order.
    QStringList calls;

public slots:
    void loadMesh(QString name) { calls << QStringLiteral("mesh %1").arg(name); }
    void windowsMenuActivated(int index) { calls << QStringLiteral("activate %1").arg(index); }
    void slotSingleStudyGLM() { calls << QStringLiteral("glm"); }
};

// Test windows say their kind through their object name: "2D .vmr", "3D", "3D mesh", "other".
WorkspaceWindowInfo inspectByName(const QWidget* widget)
{
    // A null widget or a name with neither prefix keeps the default-constructed info; windows
    // named "other" take this path.
    WorkspaceWindowInfo info;
    const QString name = widget ? widget->objectName() : QString();
    if (name.startsWith(QLatin1String("2D "))) {
        info.kind = WorkspaceWindowKind::Document2D;
        // Dropping the three characters of "2D " leaves the type with its dot: "2D .vmr" gives
        // ".vmr".
        info.fileType = name.mid(3);
    } else if (name.startsWith(QLatin1String("3D"))) {
        info.kind = WorkspaceWindowKind::View3D;
        // The prefix test above has no blank after "3D", so "3D" and "3D mesh" both get here and
        // differ only in this flag.
        info.hasCurrentMesh = name.contains(QLatin1String("mesh"));
    }
    return info;
}

// Returns the full paths in the order shown. The cast is unchecked, so it needs every child of a
// heading to be a FileInfoListViewItem.
QStringList entryNames(const FileInfoListViewItem* heading)
{
    QStringList names;
    for (int i = 0; i < heading->childCount(); ++i)
        names << static_cast<const FileInfoListViewItem*>(heading->child(i))->fullFileName;
    return names;
}

// Separators turn into "-", so a comparison also covers the grouping. An action without text stays
// "" and can't be mistaken for a separator.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

class SidePanel : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        // Replaced before the main window is built, so windows are judged by object name from the
        // start. The previous inspector is kept because the setting outlives the test.
        previousInspector = setWorkspaceWindowInspector(inspectByName);
        window = std::make_unique<RecordingMainWindow>();
        // The unique_ptr owns the window. If closing deleted it as well, the reset in TearDown
        // would delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        pCXZNMainWnd = window.get();
        view = window->fileInfoListView();
        // A fatal failure here skips the test body, so the tests can use view without checking it
        // again; TearDown still runs.
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The window is destroyed while the global pointer and the test inspector are still in
        // place; only then is the pointer cleared, so that it doesn't dangle into the next test.
        window.reset();
        pCXZNMainWnd = nullptr;
        setWorkspaceWindowInspector(previousInspector);
    }

    // The kind goes on the inner widget, whose object name inspectByName reads, and the title on
    // the sub-window around it. The workspace owns both; the returned pointer is only for
    // activating, renaming or deleting the window.
    QMdiSubWindow* addWindow(const QString& kind, const QString& title)
    {
        auto* widget = new QWidget;
        widget->setObjectName(kind);
        QMdiSubWindow* sub = window->workspace()->addSubWindow(widget);
        sub->setWindowTitle(title);
        sub->show();
        return sub;
    }

    // Walks the bar's actions and not its children, so the result is in bar order and index i is
    // the i-th button shown. Actions whose widget is missing or is no tool button are passed over.
    QList<QToolButton*> workspaceButtons() const
    {
        QList<QToolButton*> buttons;
        for (QAction* a : window->workspaceToolBar()->actions()) {
            if (auto* b = qobject_cast<QToolButton*>(window->workspaceToolBar()->widgetForAction(a)))
                buttons << b;
        }
        return buttons;
    }

    WorkspaceWindowInspector previousInspector;
    std::unique_ptr<RecordingMainWindow> window;
    FileInfoListView* view = nullptr;
};

}  // namespace

TEST_F(SidePanel, HeadingsShowTheNewestFilesUpToTheNumberShown)
{
    QStringList headings;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        headings << view->topLevelItem(i)->text(0);
    EXPECT_EQ(headings, QStringList({"Recently opened FMR's", "Recently opened DMR's", "Recently opened VMR's",
                                     "Recently opened VTC's", "Recently opened SRF's", "Recently opened AMR's"}));
    EXPECT_FALSE(view->vmrFilesItem->flags().testFlag(Qt::ItemIsSelectable));

    // The lists run from oldest to newest: s12 is appended last and has to be shown first.
    for (int i = 1; i <= 12; ++i)
        window->recentlyOpenedVMRFiles << QStringLiteral("/data/s%1.vmr").arg(i);
    window->recentlyOpenedSRFFiles = {QStringLiteral("/data/a.srf"), QStringLiteral("/data/b.srf"),
                                      QStringLiteral("/data/c.srf")};
    // With 12 volumes and a limit of 7, s12 down to s6 remain. The three surface files are under
    // the limit, so all of them appear, in reverse order.
    window->maxShownRecentlyOpenedFilesPerType = 7;
    // The lists were changed directly, so the view has to be told to read them again.
    view->updateRecentlyOpenedFiles();
    EXPECT_EQ(entryNames(view->vmrFilesItem),
              QStringList({"/data/s12.vmr", "/data/s11.vmr", "/data/s10.vmr", "/data/s9.vmr", "/data/s8.vmr",
                           "/data/s7.vmr", "/data/s6.vmr"}));
    EXPECT_EQ(entryNames(view->srfFilesItem), QStringList({"/data/c.srf", "/data/b.srf", "/data/a.srf"}));
    // The entry shows the bare file name; the path is kept in fullFileName.
    EXPECT_EQ(view->vmrFilesItem->child(0)->text(0), QStringLiteral("s12.vmr"));

    // Removing an entry removes every occurrence from its type's list.
    window->recentlyOpenedSRFFiles << QStringLiteral("/data/a.srf");
    // The list is now b, c and a at both ends once a is counted twice (a, b, c, a), and b, c must
    // remain. No refresh is called afterwards, so the removal itself has to update the view.
    window->removeFromRecentlyOpenedFiles(QStringLiteral("/data/a.srf"));
    EXPECT_EQ(window->recentlyOpenedSRFFiles, QStringList({"/data/b.srf", "/data/c.srf"}));
    EXPECT_EQ(entryNames(view->srfFilesItem), QStringList({"/data/c.srf", "/data/b.srf"}));
}

TEST_F(SidePanel, ClicksOpenByHeadingAndARightPressOnlyArmsTheNextClick)
{
    window->recentlyOpenedFMRFiles = {QStringLiteral("/d/run.fmr")};
    window->recentlyOpenedSRFFiles = {QStringLiteral("/d/brain.srf")};
    view->updateRecentlyOpenedFiles();
    // Taken after the refresh, because the entries exist only from then on.
    QTreeWidgetItem* fmr = view->fmrFilesItem->child(0);
    QTreeWidgetItem* srf = view->srfFilesItem->child(0);

    // Project entries go to the open command, which reports the missing file.
    RecordingFeedback rec;
    // Counts the matching messages so far, so the expected values below are running totals. Each
    // attempt to open the missing file adds one; other messages are ignored because the text is
    // compared.
    auto opened = [&rec] {
        return std::count_if(rec.messages.begin(), rec.messages.end(), [](const RecordingFeedback::Message& m) {
            return m.text == QStringLiteral("ERROR - Can not find file \"/d/run.fmr\".");
        });
    };
    view->slotItemClicked(view->fmrFilesItem, 0);  // a heading does nothing
    EXPECT_EQ(opened(), 0);
    view->slotItemClicked(fmr, 0);
    EXPECT_EQ(opened(), 1);

    // A right press anywhere makes the next click only clear the flag.
    window->show();
    view->show();
    // The point lies 2 pixels from the left and bottom edges of the viewport, away from the entry
    // that is clicked next, which shows that the press need not hit that entry. The height is read
    // after both widgets are shown.
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(2, view->viewport()->height() - 2));
    EXPECT_TRUE(view->rightButtonPressed);
    // This click is used up by clearing the flag, so the total stays 1; the same click once more
    // reaches the open command and makes it 2.
    view->slotItemClicked(fmr, 0);
    EXPECT_EQ(opened(), 1);
    view->slotItemClicked(fmr, 0);
    EXPECT_EQ(opened(), 2);

    // Meshes load only into an active anatomical volume; without one the menu's action has no text.
    window->calls.clear();
    // No sub-window has been added yet, so there is no volume to load the mesh into and the click
    // must not call loadMesh.
    view->slotItemClicked(srf, 0);
    EXPECT_TRUE(window->calls.isEmpty());
    QAction* action = nullptr;
    QAction* remove = nullptr;
    // The caller owns the menu. The two action pointers are filled in by the call and belong to
    // that menu, so they are valid only until the menu is replaced.
    std::unique_ptr<QMenu> menu(view->buildItemMenu(static_cast<FileInfoListViewItem*>(srf), action, remove));
    // The leading "" is the action that has no text without a volume, and "-" is a separator. The
    // last entry names the folder of /d/brain.srf.
    EXPECT_EQ(menuTexts(menu.get()), QStringList({"", "Remove from list", "-", "In folder:  \"/d\""}));

    QMdiSubWindow* vmr = addWindow(QStringLiteral("2D .vmr"), QStringLiteral("head.vmr"));
    window->workspace()->setActiveSubWindow(vmr);
    // The same entry as before now loads, because the active window counts as a 2D document of
    // type ".vmr". The slot receives the full path, not the name shown.
    view->slotItemClicked(srf, 0);
    EXPECT_EQ(window->calls, QStringList({"mesh /d/brain.srf"}));
    menu.reset(view->buildItemMenu(static_cast<FileInfoListViewItem*>(srf), action, remove));
    EXPECT_EQ(action->text(), QStringLiteral("Load mesh to active VMR"));
    menu.reset(view->buildItemMenu(static_cast<FileInfoListViewItem*>(fmr), action, remove));
    EXPECT_EQ(action->text(), QStringLiteral("Open FMR project"));
}

TEST_F(SidePanel, WorkspaceBarFollowsTheWindowsOpenedAndClosed)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Positions in this list match the button indices and the first column of the table below, so
    // the order of the six calls matters.
    QList<QMdiSubWindow*> subs;
    subs << addWindow(QStringLiteral("2D .vmr"), QStringLiteral("head.vmr"));
    subs << addWindow(QStringLiteral("3D"), QStringLiteral("3D view"));
    subs << addWindow(QStringLiteral("3D mesh"), QStringLiteral("3D mesh view"));
    subs << addWindow(QStringLiteral("2D .fmr"), QStringLiteral("run.fmr"));
    subs << addWindow(QStringLiteral("2D .dmr"), QStringLiteral("dwi.dmr"));
    subs << addWindow(QStringLiteral("other"), QStringLiteral("plot"));
    // Neither the first nor the last window is made active, so a checked button 1 can't come from
    // a default choice.
    window->workspace()->setActiveSubWindow(subs[1]);
    view->updateWorkspaceItems();
    QList<QToolButton*> buttons = workspaceButtons();
    ASSERT_EQ(buttons.size(), 6);
    // The button shows the window title followed by one blank.
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("head.vmr "));
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_TRUE(buttons[1]->isChecked());
    // The function key is the index plus one: button 3 gets Shift+F4.
    EXPECT_EQ(buttons[3]->shortcut(), QKeySequence(QStringLiteral("Shift+F4")));
    EXPECT_EQ(buttons[0]->popupMode(), QToolButton::MenuButtonPopup);

    // Each row gives a button index and its whole menu in order. Rows 1 and 2 are both 3D views;
    // only the one with a current mesh gets the time course, GLM, ANCOVA and map entries. Row 5
    // has no recognised kind and keeps just the close entry.
    const struct
    {
        int button;
        QStringList entries;
    } menus[] = {
        {0, {"Close Window", "-", "Link VTC...", "-", "Single-Run GLM...", "Multi-Subject GLM...", "Overlay GLM...",
             "-", "ANCOVA...", "Overlay ANCOVA...", "-", "Volume Maps...", "-", "Load Tensors (DDT)...", "-",
             "Surface Module..."}},
        {1, {"Close Window", "-", "Load Mesh..."}},
        {2, {"Close Window", "-", "Load Mesh...", "-", "Mesh Time Course...", "-", "Single-Run GLM...",
             "Multi-Subject GLM...", "-", "ANCOVA...", "Overlay ANCOVA...", "-", "Surface Maps..."}},
        {3, {"Close Window", "-", "Protocol...", "-", "Data Preprocessing...", "-", "Single-Run GLM...", "-",
             "Statistical Maps...", "-", "Event-Related Averaging..."}},
        {4, {"Close Window", "-", "Load Gradients Table...", "-", "Estimate Tensors...", "-", "Load Tensors (DDT)...",
             "-", "Calculate FA Map...", "-", "Edit Maps..."}},
        {5, {"Close Window"}},
    };
    for (const auto& m : menus)
        EXPECT_EQ(menuTexts(buttons[m.button]->menu()), m.entries) << m.button;

    // An entry activates its window first, then runs the command (absent commands stay disabled).
    QAction* glm = buttons[3]->menu()->actions()[6];
    // Indices into actions() count separators too: close 0, protocol 2, preprocessing 4, GLM 6.
    // Checking the text first stops the test before a shifted index could trigger some other
    // command.
    ASSERT_EQ(glm->text(), QStringLiteral("Single-Run GLM..."));
    EXPECT_TRUE(glm->isEnabled());
    EXPECT_TRUE(buttons[3]->menu()->actions()[2]->isEnabled());   // "Protocol..."
    ASSERT_EQ(buttons[3]->menu()->actions()[4]->text(), QStringLiteral("Data Preprocessing..."));
    EXPECT_TRUE(buttons[3]->menu()->actions()[4]->isEnabled());   // the preprocessing command
    ASSERT_EQ(buttons[4]->menu()->actions()[2]->text(), QStringLiteral("Load Gradients Table..."));
    EXPECT_TRUE(buttons[4]->menu()->actions()[2]->isEnabled());   // the diffusion command
    glm->trigger();
    // The order is part of the check: the window index, counted from 0, comes before the command.
    EXPECT_EQ(window->calls, QStringList({"activate 3", "glm"}));

    // Closing windows and opening more: at most ten buttons, in creation order.
    delete subs[0];
    // Four of the six windows remain, and seven new ones make eleven, one more than the bar shows.
    // The two deleted pointers stay in subs and must not be used again.
    delete subs[5];
    for (int i = 0; i < 7; ++i)
        addWindow(QStringLiteral("2D .vmr"), QStringLiteral("more%1.vmr").arg(i));
    view->updateWorkspaceItems();
    buttons = workspaceButtons();
    ASSERT_EQ(buttons.size(), 10);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("3D view "));
    // Buttons 0 to 3 are the surviving windows and 4 to 9 are more0 to more5, so more6 gets no
    // button.
    EXPECT_EQ(buttons[9]->text(), QStringLiteral("more5.vmr "));
    EXPECT_EQ(buttons[9]->shortcut(), QKeySequence(QStringLiteral("Shift+F10")));
    // The close entry carries the index of its window as data, which has to match the new position
    // after the rebuild.
    EXPECT_EQ(buttons[9]->menu()->actions()[0]->data().toInt(), 9);
}

// Every rebuild replaces the bar's buttons: after k rebuilds with n windows the
// bar holds n buttons, and nothing of the old ones (button, menu, actions)
// lives on. A window's new title reaches its button without a rebuild.
TEST_F(SidePanel, WorkspaceBarRebuildsKeepOnlyTheirWindowsButtons)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QToolBar* bar = window->workspaceToolBar();
    // Objects given to deleteLater() go only when their DeferredDelete event is delivered, and no
    // event loop runs between the steps here. This delivers those events for all receivers and
    // leaves other posted events alone.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // The searches are recursive, so the total may include objects that Qt itself puts in the bar.
    // It is therefore compared with an earlier total and not with a fixed number.
    const auto objectsOfBar = [bar] {
        // The buttons are the bar's children, their menus and entries the buttons'.
        return bar->findChildren<QToolButton*>().size() + bar->findChildren<QMenu*>().size() +
               bar->findChildren<QAction*>().size();
    };
    // The first number is the total of open windows, not how many to add. Windows are never closed
    // between rows, so the totals must not decrease. The rows cover an empty bar, the limit of ten
    // and a count above it.
    const struct
    {
        int windows;
        int rebuilds;
    } rows[] = {{0, 3}, {1, 1}, {1, 5}, {4, 7}, {10, 3}, {12, 4}};
    QList<QMdiSubWindow*> open;
    for (const auto& row : rows) {
        while (open.size() < row.windows)
            open << addWindow(QStringLiteral("2D .vmr"), QStringLiteral("run%1.vmr").arg(open.size()));
        view->updateWorkspaceItems();
        settle();
        // The baseline is taken after one rebuild and after the previous row's buttons are gone,
        // so it holds one generation of objects.
        const qsizetype once = objectsOfBar();
        QList<QPointer<QObject>> old;
        // A QPointer turns null when its object is destroyed, so the old buttons, menus and
        // entries can be checked later without touching freed memory.
        for (QToolButton* b : workspaceButtons()) {
            old << QPointer<QObject>(b) << QPointer<QObject>(b->menu());
            for (QAction* a : b->menu()->actions())
                old << QPointer<QObject>(a);
        }
        // The actions that place the buttons in the bar are objects of their own, apart from the
        // menu entries, and have to go as well.
        for (QAction* a : bar->actions())
            old << QPointer<QObject>(a);
        for (int k = 0; k < row.rebuilds; ++k)
            view->updateWorkspaceItems();
        settle();
        // With 12 windows this gives 10; smaller counts stay as they are.
        const int shown = std::min(row.windows, 10);
        EXPECT_EQ(workspaceButtons().size(), shown) << row.windows << " windows";
        EXPECT_EQ(bar->actions().size(), shown) << row.windows << " windows";
        // Looks at the children and not the actions, which also finds a button that has lost its
        // action but is still parented to the bar. Qt's own extension button is left out of the
        // count below.
        const QList<QToolButton*> children = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
        EXPECT_EQ(std::count_if(children.begin(), children.end(),
                                [](const QToolButton* b) { return b->objectName() != "qt_toolbar_ext_button"; }),
                  shown);
        EXPECT_EQ(objectsOfBar(), once) << row.windows << " windows, " << row.rebuilds << " rebuilds";
        EXPECT_TRUE(std::all_of(old.begin(), old.end(), [](const QPointer<QObject>& o) { return o.isNull(); }))
            << row.windows << " windows: an object of an old bar lives on";
        // Nothing of an old bar is left without a parent either.
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_EQ(qobject_cast<QToolButton*>(top), nullptr) << "a workspace button left as a top-level widget";
    }

    // Save As names the window anew: its button follows at once.
    open[0]->setWindowTitle(QStringLiteral("renamed.srf"));
    // No rebuild is called between the new title and this check, so the text must have come from
    // the title change itself.
    EXPECT_EQ(workspaceButtons()[0]->text(), QStringLiteral("renamed.srf "));
}

#include "side_panel_gui_test.moc"
