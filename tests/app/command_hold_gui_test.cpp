// A command that holds the front document across a question: when the
// document's window closes under the question (as a script, a plug-in or a
// timer closes it), the question ends at once as No, the window leaves the
// workspace's lists, and the document is deleted only after the command
// returned (from the event loop), so that the command's pointer to it stays
// good meanwhile.
#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/widget_feedback.h"
#include "scripting/script_calls.h"
#include "foundation/dialog_watch.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class CommandHoldTest : public MainWindowSuite
{
protected:
    // Two documents, the second one in front; returns their windows.
    void openTwo()
    {
        CerebrixZnDoc* a = window->createEmptyVMR(dir.filePath(QStringLiteral("kept.vmr")), 6, 5, 4);
        ASSERT_NE(a, nullptr);
        kept = window->workspaceZN()->activeChildWindow();
        CerebrixZnDoc* b = window->createEmptyVMR(dir.filePath(QStringLiteral("closed.vmr")), 6, 5, 4);
        ASSERT_NE(b, nullptr);
        closed = window->workspaceZN()->activeChildWindow();
        ASSERT_NE(kept, closed);
        a->setModifiedFlag(false);
        b->setModifiedFlag(false);
        keptDoc = a;
        closedDoc = b;
    }

    // While `trigger` runs: at the first question box, `closeUnder` runs (a
    // script's close), then the box, if still up, is answered with `answer`.
    struct Seen {
        bool boxShown = false;
        bool boxUpAfterClose = false;
        bool listedAfterClose = false;
    };
    Seen underFirstBox(const std::function<void()>& trigger, QMessageBox::StandardButton answer)
    {
        Seen seen;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen.boxShown)
                return;
            seen.boxShown = true;
            const QPointer<QMessageBox> guarded(box);
            window->destroyChildWindow(closed);   // as a script closes it
            seen.boxUpAfterClose = guarded && guarded->isVisible();
            seen.listedAfterClose = closed && window->workspaceZN()->childWindows().contains(closed.data());
            if (guarded && guarded->isVisible())
                if (QAbstractButton* b = guarded->button(answer))
                    b->click();
        });
        poll.start();
        trigger();
        poll.stop();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // what waited for the command
        // Any box still up is ended so that a failing test does not hang.
        for (int i = 0; i < 3 && QApplication::activeModalWidget(); ++i)
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        return seen;
    }

    WidgetFeedback boxes;   // the program's own question boxes
    QPointer<QWidget> kept, closed;
    QPointer<CerebrixZnDoc> keptDoc, closedDoc;
};

TEST_F(CommandHoldTest, WindowClosedUnderAQuestionOutlivesItsCommandAndTheQuestionEndsAsNo)
{
    openTwo();
    ASSERT_FALSE(HasFatalFailure());
    // A command of the program's kind: it asks, then writes into its document.
    QAction action(window);
    bool asked = false;
    bool answer = true;
    bool aliveAfterAnswer = false;
    bool aliveAtReturn = false;
    connectCommand(&action, &QAction::triggered, window.data(), [&] {
        CerebrixZnDoc* doc = window->checkDoc();
        const QPointer<CerebrixZnDoc> guard(doc);
        asked = true;
        answer = showYesNoMessageBox(QStringLiteral("Change it?"));
        aliveAfterAnswer = !guard.isNull();
        if (answer && guard)
            doc->setModifiedFlag(true);
        QApplication::processEvents();   // a deletion posted meanwhile does not run under the command either
        aliveAtReturn = !guard.isNull();
    });
    const Seen seen = underFirstBox([&] { action.trigger(); }, QMessageBox::Yes);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(seen.boxShown);
    EXPECT_FALSE(seen.boxUpAfterClose) << "the question stayed up after its document's window closed";
    EXPECT_FALSE(seen.listedAfterClose) << "the closed window was still listed";
    EXPECT_FALSE(answer) << "a question ended with its document answers No";
    EXPECT_TRUE(aliveAfterAnswer) << "the document went while its command still held it";
    EXPECT_TRUE(aliveAtReturn);
    EXPECT_TRUE(closedDoc.isNull()) << "the document outlived its command";
    EXPECT_TRUE(closed.isNull());
    ASSERT_TRUE(keptDoc);
    EXPECT_FALSE(keptDoc->isModified()) << "the other document was acted on";
    EXPECT_EQ(window->workspaceZN()->childWindows(), QList<QWidget*>{kept.data()});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A modeless window over a document that is not in front: its button's
// click, the button's key, an action's shortcut and a window a command
// showed over the document all ask inside a hold over that document, so
// that its window closed under the question outlives the handler.
TEST_F(CommandHoldTest, AModelessWindowsInputHoldsTheDocumentItWorksOn)
{
    openTwo();
    ASSERT_FALSE(HasFatalFailure());
    struct Handler {
        bool asked = false;
        bool answer = true;
        bool aliveAfterAnswer = false;
    };
    const auto asking = [](Handler& h, const QPointer<CerebrixZnDoc>& doc) {
        return [&h, doc] {
            h.asked = true;
            h.answer = showYesNoMessageBox(QStringLiteral("Change it?"));
            h.aliveAfterAnswer = !doc.isNull();
            if (h.answer && doc)
                doc->setModifiedFlag(true);
        };
    };
    const struct {
        const char* name;
        bool shownByCommand;   // shown by a command over the document, else it says what it works on
        std::function<void(QDialog&, QPushButton&)> input;
    } rows[] = {
        {"a button's click", false, [](QDialog&, QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"a button's key", false,
         [](QDialog&, QPushButton& b) {
             b.setFocus();
             QTest::keyClick(&b, Qt::Key_Space);
         }},
        {"an action's shortcut", false,
         [](QDialog& d, QPushButton&) {
             auto* action = d.findChild<QAction*>(QStringLiteral("askAction"));
             ASSERT_NE(action, nullptr);
             QTest::keyClick(&d, Qt::Key_D, Qt::ControlModifier);
         }},
        {"a button of a window a command showed", true,
         [](QDialog&, QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!closed)
            openTwo();
        ASSERT_FALSE(HasFatalFailure());
        Handler handler;
        auto* dlg = new QDialog(window);
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        auto* button = new QPushButton(QStringLiteral("Ask"), dlg);
        QObject::connect(button, &QPushButton::clicked, dlg, asking(handler, closedDoc));
        auto* action = new QAction(dlg);
        action->setObjectName(QStringLiteral("askAction"));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        action->setShortcutContext(Qt::WindowShortcut);
        dlg->addAction(action);
        QObject::connect(action, &QAction::triggered, dlg, asking(handler, closedDoc));
        if (row.shownByCommand) {
            window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(closed->parentWidget()));
            QAction open(window);
            connectCommand(&open, &QAction::triggered, window.data(), [dlg] { dlg->show(); });
            open.trigger();
        } else {
            const QPointer<CerebrixZnDoc> doc = closedDoc;
            holdInputOver(dlg, [doc]() -> QObject* { return doc.data(); });
            dlg->show();
        }
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(kept->parentWidget()));
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        const QPointer<QDialog> guard(dlg);
        const Seen seen = underFirstBox([&] { row.input(*dlg, *button); }, QMessageBox::Yes);
        ASSERT_TRUE(handler.asked) << "the input did not reach its handler";
        EXPECT_TRUE(seen.boxShown);
        EXPECT_FALSE(seen.boxUpAfterClose) << "the question stayed up after its document's window closed";
        EXPECT_FALSE(handler.answer) << "a question ended with its document answers No";
        EXPECT_TRUE(handler.aliveAfterAnswer) << "the document went while the window's handler ran";
        EXPECT_TRUE(closedDoc.isNull()) << "the document outlived the handler";
        ASSERT_TRUE(keptDoc);
        EXPECT_FALSE(keptDoc->isModified()) << "the front document was acted on";
        delete guard.data();
    }
}

// While it waits, the closed window is in no list and no script reaches its
// document; it goes after the outermost hold, and a window no hold keeps goes at once.
TEST_F(CommandHoldTest, NestedHoldsDeleteTheClosedWindowOnlyAfterTheOutermost)
{
    openTwo();
    ASSERT_FALSE(HasFatalFailure());
    DocumentScriptCalls closedCalls, keptCalls;   // what a script's document objects reach
    closedCalls.setDocument(closedDoc);
    keptCalls.setDocument(keptDoc);
    {
        const CommandHold outer;
        {
            const CommandHold inner;
            const ViewDialogWatch ownWatch(closedDoc.data());
            window->destroyChildWindow(closed);   // the command closes it itself, under no dialog
            EXPECT_FALSE(ownWatch.documentGone()) << "the command's later dialogs would end at once";
            EXPECT_EQ(closedCalls.document(), nullptr) << "a script still reaches the closed document";
            EXPECT_EQ(closedCalls.documentType(), QString());
            EXPECT_EQ(keptCalls.document(), keptDoc.data());
            EXPECT_TRUE(inner.windowClosed());
            EXPECT_TRUE(isClosedUnderCommand(closed));
            window->destroyChildWindow(closed);   // a second close of a waiting window does nothing more
        }
        EXPECT_TRUE(outer.windowClosed());
        EXPECT_FALSE(closedDoc.isNull()) << "deleted before the outermost command returned";
        EXPECT_FALSE(window->workspaceZN()->childWindows().contains(closed.data()));
        EXPECT_EQ(window->checkDoc(), keptDoc.data()) << "the front went to the other document";
        // Neither the Workspace bar nor the Window menu offers it again.
        window->slotUpdateWorkspaceItems();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList buttons;
        for (QToolButton* b : window->workspaceToolBar()->findChildren<QToolButton*>())
            buttons << b->text();
        EXPECT_EQ(buttons.filter(QStringLiteral("closed")), QStringList()) << buttons.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(buttons.filter(QStringLiteral("kept")).size(), 1);
        auto* windowMenu = window->findChild<QMenu*>(QStringLiteral("windowMenu"));
        ASSERT_NE(windowMenu, nullptr);
        emit windowMenu->aboutToShow();
        QStringList entries;
        for (QAction* a : windowMenu->actions())
            entries << a->text();
        EXPECT_EQ(entries.filter(QStringLiteral("closed")), QStringList());
        EXPECT_EQ(entries.filter(QStringLiteral("kept")).size(), 1);
        EXPECT_FALSE(closed->isVisible());
    }
    EXPECT_FALSE(closedDoc.isNull()) << "deleted under the handler that ran the command";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closedDoc.isNull());
    EXPECT_TRUE(closed.isNull());
    // A window no command holds goes at once.
    window->destroyChildWindow(kept);
    EXPECT_TRUE(keptDoc.isNull());
}

// The two ways a user closes a window with unsaved changes ask Save, Discard
// or Cancel; a script closes the window under the question, which the user
// would answer Save: nothing is saved, the question is gone, the window goes.
TEST_F(CommandHoldTest, CloseOfAModifiedWindowClosedUnderItsQuestionTouchesNothing)
{
    const struct {
        const char* name;
        std::function<void()> close;
    } rows[] = {
        {"Workspace bar's Close Window",
         [this] {
             window->slotUpdateWorkspaceItems();
             QApplication::processEvents();
             QAction* closeEntry = nullptr;
             for (QToolButton* button : window->workspaceToolBar()->findChildren<QToolButton*>())
                 if (button->menu() && button->text().contains(QStringLiteral("closed")))
                     for (QAction* a : button->menu()->actions())
                         if (a->text() == QStringLiteral("Close Window"))
                             closeEntry = a;
             ASSERT_NE(closeEntry, nullptr);
             closeEntry->trigger();
         }},
        {"window's close box",
         [this] {
             auto* frame = qobject_cast<QMdiSubWindow*>(closed->parentWidget());
             ASSERT_NE(frame, nullptr);
             frame->close();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (QWidget* w : window->workspaceZN()->childWindows())
            window->destroyChildWindow(w);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(dir.filePath(QStringLiteral("closed.vmr")));
        openTwo();
        ASSERT_FALSE(HasFatalFailure());
        closedDoc->setModifiedFlag(true);   // its close asks Save / Discard / Cancel
        const Seen seen = underFirstBox(row.close, QMessageBox::Save);
        EXPECT_TRUE(seen.boxShown);
        EXPECT_FALSE(seen.boxUpAfterClose);
        EXPECT_TRUE(closedDoc.isNull());
        ASSERT_TRUE(keptDoc);
        EXPECT_EQ(window->workspaceZN()->childWindows(), QList<QWidget*>{kept.data()});
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("closed.vmr")))) << "a closed document was saved";
    }
}

}  // namespace
