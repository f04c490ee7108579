/*
 * Checks the timed message box and the widget-backed feedback sink with real Qt dialogs. Two tests
 * build the dialog directly and step or wait out its countdown; the others call the show functions
 * while a local WidgetFeedback is alive. Those calls block until their box ends, so a test that
 * has to press or close something starts a single-shot timer first, which fires inside the box's
 * own event loop.
 */
#include "app/timed_message_box_dlg.h"
#include "foundation/widget_feedback.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(TimedMessageBox, CountsDownOnItsOkButtonAndClosesItself)
{
    TimedMessageBoxDlg dlg(nullptr, QStringLiteral("TimedMessageBoxDlg"));
    // No event loop runs in this test, so the three direct ticks alone move the count: 3 to 2, 2
    // to 1, then accepted.
    dlg.setRemainingSeconds(3);
    dlg.timerTick();
    EXPECT_EQ(dlg.okButtonText(), QStringLiteral("OK  2"));
    dlg.timerTick();
    EXPECT_EQ(dlg.okButtonText(), QStringLiteral("OK  1"));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.timerTick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(TimedMessageBox, WidgetSinkBoxEndsByItselfAfterItsSeconds)
{
    WidgetFeedback feedback;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(showTimeOutMessageBox(QStringLiteral("closing soon"), 1, nullptr, QStringLiteral("T"), false));
    // The bound is under 1000 ms so that a timer firing slightly early does not fail the test.
    EXPECT_GE(clock.elapsed(), 900);   // it waited for its second; it ended at all, or the test would hang
}

TEST(TimedMessageBox, CancelReturnsFalse)
{
    WidgetFeedback feedback;
    // 100 ms falls well inside the 5 seconds, so the button ends the box; running out of time
    // would return true, as in the test above.
    QTimer::singleShot(100, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("TimedMessageBoxDlg"))
                w->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        }
    });
    EXPECT_FALSE(showTimeOutMessageBox(QStringLiteral("cancel me"), 5, nullptr, QStringLiteral("T"), true));
}

TEST(WidgetFeedback, WarningBoxLiftsOneBusyCursorLevelAndRestoresIt)
{
    WidgetFeedback feedback;
    showBusyCursor();
    showBusyCursor();
    // Stays -1 if the timer never ran, which a depth of 0 could not show.
    int depthDuringBox = -1;
    QTimer::singleShot(50, [&depthDuringBox] {
        // Count the cursor levels while the box is shown, then close it.
        int depth = 0;
        // Qt keeps override cursors on a stack and offers no count, so the levels are popped until
        // none is left.
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
            ++depth;
        }
        depthDuringBox = depth;
        // Puts back as many levels as were popped, so the code that runs after the box finds the
        // depth it left.
        for (int i = 0; i < depth; ++i)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    showWarningMessageBox(QStringLiteral("WARNING: test"));
    // Two levels were pushed and one is lifted for the box, which leaves 1; line by line
    // afterwards the count must be 2 again.
    EXPECT_EQ(depthDuringBox, 1);
    int after = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++after;
    }
    EXPECT_EQ(after, 2);
}

TEST(WidgetFeedback, SaveDiscardCancelBoxReturnsTheButtonPressed)
{
    WidgetFeedback feedback;
    const struct
    {
        QMessageBox::StandardButton button;
        SaveChoice choice;
    } cases[] = {{QMessageBox::Save, SaveChoice::Save},
                 {QMessageBox::Discard, SaveChoice::Discard},
                 {QMessageBox::Cancel, SaveChoice::Cancel}};
    for (const auto& c : cases) {
        QTimer::singleShot(50, [button = c.button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(button)->click();
        });
        EXPECT_EQ(showSaveDiscardCancelMessageBox(QStringLiteral("\"a.vmr\" has been modified.")), c.choice);
    }
}

TEST(TimedMessageBox, FormStartsAtFiveSecondsWithItsPictureAndKeepsItsNamesAfterALanguageChange)
{
    TimedMessageBoxDlg dlg(nullptr, QStringLiteral("TimedMessageBoxDlg"), true);
    EXPECT_EQ(dlg.remainingSeconds(), 5);
    EXPECT_EQ(dlg.size(), QSize(246, 132));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Timed Message Box"));
    EXPECT_TRUE(dlg.isModal());
    auto* picture = dlg.findChild<QLabel*>(QStringLiteral("m_Pixmap"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(48, 48));
    EXPECT_EQ(dlg.findChild<QLabel*>(QStringLiteral("m_Message"))->text(), QStringLiteral("Information text"));
    // A different title first, so that the check below passes only if languageChange() sets the
    // text again.
    dlg.setWindowTitle(QStringLiteral("changed"));
    dlg.languageChange();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Timed Message Box"));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("TimedMessageBoxDlg"));
    // The countdown runs from construction, before the box is shown.
    QElapsedTimer clock;
    clock.start();
    while (dlg.remainingSeconds() == 5 && clock.elapsed() < 60000)   // a deadline that only catches a hang
        QTest::qWait(50);
    // Polling every 50 ms catches the first change long before a second tick could make it 3.
    EXPECT_EQ(dlg.remainingSeconds(), 4);
    EXPECT_EQ(dlg.okButtonText(), QStringLiteral("OK  4"));
}
