// A command that holds the front document across a question: when the
// document's window closes under the question (as a script, a plug-in or a
// timer closes it), the question ends at once as No, the window leaves the
// workspace's lists, and the document is deleted only after the command
// returned (from the event loop), so that the command's pointer to it stays
// good meanwhile.
#include "app/command_hold.h"

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/followed_dialogs.h"
#include "document/document_closing.h"
#include "app/workspace_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/widget_feedback.h"
#include "scripting/document_interface.h"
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
#include <QLineEdit>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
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

    // The ways a document's window is closed under a question: a script's
    // Close(), its frame closed from a plug-in's or a script's timer, and
    // File > Close with the window brought to the front.
    enum class CloseWay { ScriptClose, FrameFromTimer, FileClose };
    static constexpr CloseWay kCloseWays[] = {CloseWay::ScriptClose, CloseWay::FrameFromTimer, CloseWay::FileClose};
    static const char* closeWayName(CloseWay way)
    {
        switch (way) {
        case CloseWay::ScriptClose:
            return "a script's Close()";
        case CloseWay::FrameFromTimer:
            return "its frame's close from a timer";
        case CloseWay::FileClose:
            return "File > Close";
        }
        return "";
    }
    void closeBy(CloseWay way, QWidget* target)
    {
        switch (way) {
        case CloseWay::ScriptClose: {
            auto* w = qobject_cast<MDIWindow*>(target);
            ASSERT_NE(w, nullptr);
            DocumentInterface script(w->document());
            script.Close();
            break;
        }
        case CloseWay::FrameFromTimer: {
            auto* frame = qobject_cast<QMdiSubWindow*>(target->parentWidget());
            ASSERT_NE(frame, nullptr);
            frame->close();
            break;
        }
        case CloseWay::FileClose: {
            window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(target->parentWidget()));
            auto* close = window->findChild<QAction*>(QStringLiteral("fileCloseAction"));
            ASSERT_NE(close, nullptr);
            close->trigger();
            break;
        }
        }
    }

    // While `trigger` runs: at the first modal dialog (a question box, a
    // chooser), `closed` is closed `way`, then the dialog, if still up, is
    // answered with `answer` (a chooser: cancelled).
    struct Seen {
        bool boxShown = false;
        bool boxUpAfterClose = false;
        bool listedAfterClose = false;
        QPointer<QWidget> heldAtBox;   // the window the innermost hold was over then
    };
    Seen underFirstBox(const std::function<void()>& trigger, QMessageBox::StandardButton answer,
                       CloseWay way = CloseWay::ScriptClose)
    {
        Seen seen;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || seen.boxShown)
                return;
            seen.boxShown = true;
            seen.heldAtBox = innermostHeldWindow();
            const QPointer<QDialog> guarded(box);
            if (closed)
                closeBy(way, closed);
            seen.boxUpAfterClose = guarded && guarded->isVisible();
            seen.listedAfterClose = closed && window->workspaceZN()->childWindows().contains(closed.data());
            if (auto* question = qobject_cast<QMessageBox*>(guarded.data()); question && question->isVisible()) {
                if (QAbstractButton* b = question->button(answer))
                    b->click();
            } else if (guarded && guarded->isVisible()) {
                guarded->reject();
            }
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

    // Another program takes the activation: the program has no active
    // window, and its workspace no active window either.
    void leaveTheProgram()
    {
        QApplication::processEvents();   // activations still on their way
        window->workspaceZN()->setActiveSubWindow(nullptr);
        QApplication::setActiveWindow(nullptr);
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        ASSERT_EQ(window->workspaceZN()->activeSubWindow(), nullptr);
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

// A modeless window over a document that is not in front: its button
// pressed by the mouse, by click() from code, by its Alt+letter mnemonic
// (which the toolkit clicks from a timer) and by its key, an action's
// shortcut, and a window a command showed over the document, all ask inside
// a hold over that document; its window closed under the question by a
// script's Close(), by its frame's close from a timer or by File > Close
// outlives the handler, and the question ends as No.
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
    // Another program takes the activation: the program, its main window and
    // its workspace have no active window then.
    const auto activateElsewhere = [this] { leaveTheProgram(); };
    const struct {
        const char* name;
        bool shownByCommand;   // shown by a command over the document, else it says what it works on
        bool elsewhereActive;  // another program is active when it is pressed
        std::function<void(QDialog&, QPushButton&, const Handler&)> input;
    } rows[] = {
        {"a button's mouse click", false, false,
         [](QDialog&, QPushButton& b, const Handler&) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"a button's click() from code", false, false, [](QDialog&, QPushButton& b, const Handler&) { b.click(); }},
        {"a button's mnemonic", false, false,
         [](QDialog& d, QPushButton&, const Handler& h) {
             QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
             EXPECT_TRUE(QTest::qWaitFor([&h] { return h.asked && !QApplication::activeModalWidget(); }, 2000));
         }},
        {"a button's key", false, false,
         [](QDialog&, QPushButton& b, const Handler&) {
             b.setFocus();
             QTest::keyClick(&b, Qt::Key_Space);
         }},
        {"an action's shortcut", false, false,
         [](QDialog& d, QPushButton&, const Handler&) {
             auto* action = d.findChild<QAction*>(QStringLiteral("askAction"));
             ASSERT_NE(action, nullptr);
             QTest::keyClick(&d, Qt::Key_D, Qt::ControlModifier);
         }},
        {"a button of a window a command showed", true, false,
         [](QDialog&, QPushButton& b, const Handler&) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"a button's mouse click, the program not active", false, true,
         [](QDialog&, QPushButton& b, const Handler&) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"a button's click(), the program not active", true, true,
         [](QDialog&, QPushButton& b, const Handler&) { b.click(); }},
    };
    for (const auto& row : rows)
        for (const CloseWay way : kCloseWays) {
            SCOPED_TRACE(std::string(row.name) + ", closed by " + closeWayName(way));
            if (!closed)
                openTwo();
            ASSERT_FALSE(HasFatalFailure());
            Handler handler;
            auto* dlg = new QDialog(window);
            dlg->setAttribute(Qt::WA_DeleteOnClose);
            auto* button = new QPushButton(QStringLiteral("&Ask"), dlg);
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
            if (row.elsewhereActive) {
                activateElsewhere();
                ASSERT_FALSE(HasFatalFailure());
                ASSERT_EQ(window->workspaceZN()->activeSubWindow(), nullptr);
            }
            const QPointer<QDialog> guard(dlg);
            const Seen seen = underFirstBox([&] { row.input(*dlg, *button, handler); }, QMessageBox::Yes, way);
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

// A window closed under a question that no hold knows of (a handler of a
// window nothing registered, a timer's own box) waits for the question too:
// by each way of closing it, it hides at once and goes only once the
// question has returned.
TEST_F(CommandHoldTest, AWindowClosedUnderAnyQuestionWaitsForItsLoop)
{
    for (const CloseWay way : kCloseWays) {
        SCOPED_TRACE(closeWayName(way));
        if (!closed)
            openTwo();
        ASSERT_FALSE(HasFatalFailure());
        bool aliveAfterAnswer = false;
        bool aliveAtReturn = false;
        const QPointer<CerebrixZnDoc> doc = closedDoc;
        // The handler runs from the event loop, as a timer's does.
        const Seen seen = underFirstBox(
            [&] {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [&] {
                    (void)showYesNoMessageBox(QStringLiteral("Go on?"));
                    aliveAfterAnswer = !doc.isNull();
                    QApplication::processEvents();   // a deletion posted meanwhile does not run under it either
                    QTest::qWait(150);
                    aliveAtReturn = !doc.isNull();
                    loop.quit();
                });
                loop.exec();
            },
            QMessageBox::Yes, way);
        EXPECT_TRUE(seen.boxShown);
        EXPECT_EQ(seen.heldAtBox, nullptr);
        EXPECT_FALSE(seen.listedAfterClose) << "the closed window was still listed";
        EXPECT_TRUE(aliveAfterAnswer) << "the document went inside the question's loop";
        EXPECT_TRUE(aliveAtReturn);
        EXPECT_TRUE(isDocumentClosedUnderCommand(doc.data()) || doc.isNull());
        QTest::qWait(250);   // the event loop again: it goes now
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(doc.isNull()) << "the closed window stayed after its question";
        EXPECT_TRUE(closed.isNull());
    }
}

// A wheel turn over a spin box's number in a modeless window reaches the
// spin box as the toolkit delivers it (once, propagated from the number's
// field), inside the hold over the window's document.
TEST_F(CommandHoldTest, AWheelTurnOverASpinBoxNumberStepsItInsideTheHold)
{
    openTwo();
    ASSERT_FALSE(HasFatalFailure());
    QDialog dlg(window);
    auto* spin = new QSpinBox(&dlg);
    spin->setRange(0, 100);
    spin->setValue(10);
    const QPointer<CerebrixZnDoc> doc = closedDoc;
    holdInputOver(&dlg, [doc]() -> QObject* { return doc.data(); });
    std::vector<QWidget*> heldAt;
    QObject::connect(spin, &QSpinBox::valueChanged, &dlg, [&heldAt] { heldAt.push_back(innermostHeldWindow()); });
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    auto* number = spin->findChild<QLineEdit*>();
    ASSERT_NE(number, nullptr);
    const QPoint at = number->rect().center();
    for (int step = 0; step < 5; ++step) {
        QWheelEvent wheel(at, number->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);   // as the window system delivers it
        qApp->notify(number, &wheel);
    }
    EXPECT_EQ(spin->value(), 15) << "a wheel turn over the number was lost";
    ASSERT_EQ(heldAt.size(), 5u);
    for (QWidget* w : heldAt)
        EXPECT_EQ(w, closed.data()) << "a step ran outside the hold over the window's document";
}

// The delayed clean-up of the followed dialogs frees none while a hold is
// live (a handler on the stack may still use it); once the hold ended it does.
TEST_F(CommandHoldTest, TheDelayedCleanUpWaitsForTheLiveHold)
{
    openTwo();
    ASSERT_FALSE(HasFatalFailure());
    auto* dlg = new QDialog(window);
    window->setFollowedDialog(FollowedDialog::FMRProperties, dlg);
    dlg->show();
    const QPointer<QWidget> followed(dlg);
    for (QWidget* w : window->workspaceZN()->childWindows())
        window->destroyChildWindow(w);   // no window left: the clean-up removes the dialogs
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window->workspaceZN()->childWindows().isEmpty());
    {
        const CommandHold hold;   // a handler of the dialog still on the stack
        window->checkDialogs();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(followed) << "the clean-up freed a dialog while a hold was live";
    }
    window->checkDialogs();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(followed.isNull()) << "the clean-up kept the dialog once nothing held it";
}

// The stimulation protocol window opened from a window's button (inside
// that window's hold, the workspace having no active window) is aimed at the
// document held then; its Load... pressed with the program not active, a
// window other than its document's in front, asks inside a hold over that
// document, and the document's window closed under the chooser outlives it.
TEST_F(CommandHoldTest, TheProtocolWindowHoldsTheDocumentItOpenedOverWithTheProgramNotActive)
{
    for (const CloseWay way : kCloseWays) {
        SCOPED_TRACE(closeWayName(way));
        if (!closed)
            openTwo();
        ASSERT_FALSE(HasFatalFailure());
        {
            const CommandHold hold(closed);   // the button of a window over the document
            window->workspaceZN()->setActiveSubWindow(nullptr);
            window->slotStimulationProtocol();
        }
        auto* dlg = window->findChild<QDialog*>(QStringLiteral("StimulationProtocolDlg"));
        ASSERT_NE(dlg, nullptr);
        auto* load = dlg->findChild<QPushButton*>(QStringLiteral("LoadPRTBtn"));
        ASSERT_NE(load, nullptr);
        window->workspaceZN()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(kept->parentWidget()));
        leaveTheProgram();
        ASSERT_FALSE(HasFatalFailure());
        const Seen seen = underFirstBox([&] { QTest::mouseClick(load, Qt::LeftButton); }, QMessageBox::Yes, way);
        EXPECT_TRUE(seen.boxShown) << "Load... brought up no chooser";
        EXPECT_EQ(seen.heldAtBox.data(), seen.boxShown ? static_cast<QWidget*>(closed.data()) : nullptr)
            << "the chooser came up outside a hold over the protocol window's document";
        EXPECT_FALSE(seen.boxUpAfterClose) << "the chooser stayed up after its document's window closed";
        EXPECT_TRUE(closedDoc.isNull()) << "the document outlived the button's command";
        ASSERT_TRUE(keptDoc);
        EXPECT_TRUE(window->workspaceZN()->childWindows().contains(kept.data()));
        delete dlg;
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
            const DialogWatch ownWatch(closedDoc.data());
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
