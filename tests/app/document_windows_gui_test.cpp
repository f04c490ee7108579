// Document windows as a user meets them: every shortcut has one owner while a
// document window is active (Ctrl+W closes it), the preferred maximized mode
// is applied to a window as it is created, and an edit of the 16-bit volume
// is asked about on quitting and closing, named with its file, and kept by Save.
#include "app/cerebrix_zn.h"

#include "anatomy/bias_field.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "document/v16_file.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <map>

namespace {

class DocumentWindowsTest : public MainWindowSuite
{
protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    int windowCount() const { return int(window->workspaceZN()->subWindowList().size()); }
    // A saved VMR on disk, its window closed again.
    QString savedVmr(const char* name)
    {
        CerebrixZnDoc* doc = window->createEmptyVMR(path(name), 6, 5, 4);
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return {};
        EXPECT_TRUE(doc->save());
        window->destroyChildWindow(window->workspaceZN()->activeChildWindow());
        return path(name);
    }
};

// Whether the action's shortcut can fire: it sits on a widget of the window, or
// in a menu reached from the menu bar (a context menu's entries fire only
// while it is open and its own widget has the key).
bool shortcutCanFire(const QAction* action)
{
    for (const QObject* object : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(object)) {
            if (shortcutCanFire(menu->menuAction()))
                return true;
        } else if (qobject_cast<const QWidget*>(object)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(DocumentWindowsTest, EveryShortcutHasOneOwnerAndCtrlWClosesTheActiveDocument)
{
    RecordingFeedback rec;
    ASSERT_NE(window->createEmptyVMR(path("a.vmr"), 8, 8, 8), nullptr);
    ASSERT_NE(window->createEmptyVMR(path("b.vmr"), 8, 8, 8), nullptr);
    // Owners of each key: every action and shortcut object of the main window,
    // the document windows' frames included.
    std::map<QString, QStringList> owners;
    for (QAction* action : window->findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts())
            if (action->shortcutContext() != Qt::WidgetShortcut && shortcutCanFire(action))
                owners[key.toString()] << action->objectName() + "/" + action->text();
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
        for (const QKeySequence& key : shortcut->keys())
            owners[key.toString()] << shortcut->objectName();
    ASSERT_FALSE(owners.empty());
    for (const auto& [key, who] : owners)
        EXPECT_EQ(who.size(), 1) << key.toStdString() << ": " << who.join(", ").toStdString();

    // The key does what its menu entry says.
    auto* active = qobject_cast<MDIWindow*>(window->workspaceZN()->activeChildWindow());
    ASSERT_NE(active, nullptr);
    active->doc->setModifiedFlag(false);
    ASSERT_NE(active->view, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    active->view->setFocus();
    QTest::keyClick(active->view.data(), Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(windowCount(), 1);
}

// A focused text field takes its standard editing keys before the menu
// shortcuts that share them: in the side bar's Log, Ctrl+C copies the
// selected text and Ctrl+A selects all, where the menus have Create Mesh and
// the averaging specification on them.
TEST_F(DocumentWindowsTest, TheFocusedLogTakesCopyAndSelectAllBeforeTheMenus)
{
    RecordingFeedback rec;
    auto* log = window->findChild<QPlainTextEdit*>(QStringLiteral("LogPane"));
    ASSERT_NE(log, nullptr);
    for (QWidget* w = log; w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
    }
    log->setPlainText(QStringLiteral("first line of the log\nsecond line"));
    QTextCursor cursor = log->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    log->setTextCursor(cursor);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    log->setFocus();
    ASSERT_TRUE(log->hasFocus());
    QAction* createMesh = window->findChild<QAction*>(QStringLiteral("createMeshAction"));
    QAction* averaging = window->findChild<QAction*>(QStringLiteral("eventRelatedAVGAction"));
    ASSERT_TRUE(createMesh && averaging);
    ASSERT_EQ(createMesh->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    ASSERT_EQ(averaging->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    QSignalSpy meshRuns(createMesh, &QAction::triggered), averagingRuns(averaging, &QAction::triggered);
    QApplication::clipboard()->clear();
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("first"));
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(log->textCursor().selectedText().size(), log->toPlainText().size());
    QCoreApplication::processEvents();
    EXPECT_EQ(meshRuns.count(), 0);
    EXPECT_EQ(averagingRuns.count(), 0);
    EXPECT_EQ(log->toPlainText(), QStringLiteral("first line of the log\nsecond line"));
}

TEST_F(DocumentWindowsTest, PreferredMaximizedModeIsAppliedAsTheWindowIsCreated)
{
    RecordingFeedback rec;
    const QString file = savedVmr("scan.vmr");
    const struct {
        const char* name;
        bool prefer;
        int openBefore;   // windows already open, shown normal
        bool maximized;
    } cases[] = {
        {"first window, preferred", true, 0, true},
        {"first window, not preferred", false, 0, false},
        {"beside a normal window", true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (QWidget* w : window->workspaceZN()->childWindows())
            window->destroyChildWindow(w);
        window->preferSingleMaximizedDocumentMode = false;
        for (int i = 0; i < c.openBefore; ++i)
            ASSERT_NE(window->openFile(file, true), nullptr);
        window->preferSingleMaximizedDocumentMode = c.prefer;
        CerebrixZnDoc* doc = window->openFile(file, true);
        ASSERT_NE(doc, nullptr);
        auto* frame = qobject_cast<QMdiSubWindow*>(window->workspaceZN()->activeSubWindow());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->isMaximized(), c.maximized);
    }
}

TEST_F(DocumentWindowsTest, BiasFieldCorrectionIsAskedAboutAndSaveKeepsTheSixteenBitVolume)
{
    constexpr int kX = 12, kY = 10, kZ = 7;
    const struct {
        const char* name;
        bool quit;            // quit the program, else close the document window
        SaveChoice choice;
        bool written;
        bool ended;           // the program or window went away
    } cases[] = {
        {"quit, save", true, SaveChoice::Save, true, true},
        {"quit, discard", true, SaveChoice::Discard, false, true},
        {"quit, cancel", true, SaveChoice::Cancel, false, false},
        {"close, save", false, SaveChoice::Save, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) {   // the previous case quit
            window = new CerebrixZn;
            pCXZNMainWnd = window;
            window->preferSingleMaximizedDocumentMode = false;
            window->show();
            closingCX = false;
        }
        RecordingFeedback rec;
        QFile::remove(path("scan.v16"));
        CerebrixZnDoc* doc = window->createEmptyVMR(path("scan.vmr"), kX, kY, kZ);
        ASSERT_NE(doc, nullptr);
        // White matter everywhere, a 16-bit volume with a gradient for the fit to remove.
        std::fill(doc->VMRData.begin(), doc->VMRData.end(), kWhiteMatterLabel);
        doc->V16Data.resize(doc->VMRData.size());
        for (size_t i = 0; i < doc->V16Data.size(); ++i)
            doc->V16Data[i] = std::uint16_t(800 + 20 * (i % kX) + 7 * ((i / kX) % kY));
        ASSERT_TRUE(doc->save());
        doc->setModifiedFlag(false);
        const GrowingVolume<std::uint16_t> before = doc->V16Data;
        doc->fitBiasFieldLegPolyWM16(1, true, false);
        ASSERT_NE(doc->V16Data, before);
        const GrowingVolume<std::uint16_t> corrected = doc->V16Data;
        EXPECT_TRUE(doc->isModified());

        rec.saveChoices = {c.choice};
        QPointer<QWidget> ended = c.quit ? static_cast<QWidget*>(window.data())
                                         : window->workspaceZN()->activeSubWindow();
        if (c.quit) {
            window->close();
        } else {
            window->slotFileClose();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(rec.messages.empty());
        EXPECT_TRUE(rec.hasMessageContaining("\"scan.vmr\" with its 16-bit volume \"scan.v16\" has been modified"))
            << rec.lastMessageText().toStdString();
        EXPECT_EQ(ended.isNull(), c.ended);
        EXPECT_EQ(QFile::exists(path("scan.v16")), c.written);
        if (c.written) {
            GrowingVolume<std::uint16_t> saved;
            int dx = 0, dy = 0, dz = 0;
            QString why;
            ASSERT_TRUE(readV16File(path("scan.v16"), saved, dx, dy, dz, why)) << why.toStdString();
            EXPECT_EQ(saved, corrected);
        }
        if (window && !c.quit)
            continue;
        if (window) {   // cancelled: leave without questions
            for (QWidget* w : window->workspaceZN()->childWindows())
                window->destroyChildWindow(w);
        }
    }
}
