#include "foundation/widget_feedback.h"

#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QWidget* topLevelNamed(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

}  // namespace

// A box whose parent goes while it is open (a window a script closes) goes
// with it; the question counts as cancelled and nothing is freed twice.
TEST(WidgetFeedbackBoxes, AParentThatGoesWhileTheBoxIsOpenTakesItAlong)
{
    WidgetFeedback feedback;
    struct Case {
        const char* name;
        std::function<int(QWidget*)> ask;
        int answer;   // what the gone box answers
    };
    const Case cases[] = {
        {"information", [&](QWidget* p) { return feedback.messageBox(MessageKind::Info, "t", "x", p); }, 0},
        {"save, discard, cancel",
         [&](QWidget* p) { return feedback.messageBox(MessageKind::SaveDiscardCancel, "t", "x", p); },
         static_cast<int>(SaveChoice::Cancel)},
        {"yes or no", [&](QWidget* p) { return feedback.messageBox(MessageKind::Question, "t", "x", p); }, 0},
        {"self-closing", [&](QWidget* p) { return int(feedback.timeOutMessageBox("x", 30, p, "t", true, -999, 0)); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* parent = new QWidget;
        parent->show();
        bool ran = false;
        // The box is up once it is the modal widget; then its parent goes.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!ran && QApplication::activeModalWidget()) {
                ran = true;
                delete parent;
            }
        });
        poll.start(5);
        EXPECT_EQ(c.ask(parent), c.answer);
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// What the self-closing box looks like while it counts: the full number of
// seconds first, then one less each second; no Cancel button when asked so,
// the given title and position.
TEST(WidgetFeedbackTimedBox, ShowsTheFullCountFirstAndClosesAfterIt)
{
    WidgetFeedback feedback;
    QStringList okTexts;
    QString title;
    bool cancelVisible = true;
    QPoint position;
    // Every text the OK button shows while the box is up, in order (watched
    // often, so a slow machine only delays the ticks, never hides one).
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = topLevelNamed(QStringLiteral("TimedMessageBoxDlg"));
        if (!box)
            return;
        const QString text = box->findChild<QPushButton*>(QStringLiteral("OkBtn"))->text();
        if (okTexts.isEmpty() || okTexts.last() != text)
            okTexts << text;
        title = box->windowTitle();
        cancelVisible = box->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->isVisible();
        position = box->pos();
    });
    watch.start(10);
    EXPECT_TRUE(showTimeOutMessageBox(QStringLiteral("closing"), 2, nullptr, QStringLiteral("Cerebrix ZN Script"),
                                      false, 40, 60));
    EXPECT_EQ(okTexts, QStringList({"OK  2", "OK  1"}));
    EXPECT_EQ(title, QStringLiteral("Cerebrix ZN Script"));
    EXPECT_FALSE(cancelVisible);
    EXPECT_EQ(position, QPoint(40, 60));

    // Zero or negative seconds: the countdown ends before the box is shown.
    EXPECT_TRUE(showTimeOutMessageBox(QStringLiteral("gone"), 0));
    EXPECT_TRUE(showTimeOutMessageBox(QStringLiteral("gone"), -4));
}

TEST(WidgetFeedbackProgress, AnimatedDialogShowsTheHeadStripAndAnAbortButton)
{
    WidgetFeedback feedback;
    QWidget workspace;
    workspace.resize(800, 600);
    WidgetFeedback::Widgets widgets;
    widgets.workspace = &workspace;
    feedback.attach(widgets);

    g_StopComputations = 1;
    auto progress = newProgressDialog(QStringLiteral("Reading..."), QStringLiteral("Stop"), 40, nullptr,
                                      QStringLiteral("ReadProgress"), false);
    EXPECT_EQ(g_StopComputations, 0);
    auto* dialog = qobject_cast<QProgressDialog*>(progress->widget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("ReadProgress"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Cerebrix ZN"));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->maximum(), 40);
    EXPECT_EQ(dialog->minimumDuration(), 0);
    EXPECT_EQ(dialog->minimumHeight(), 170);
    EXPECT_EQ(dialog->maximumHeight(), 170);

    // The label plays the animation instead of showing the text passed in.
    QLabel* animation = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->movie())
            animation = label;
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->movie()->fileName(), QStringLiteral(":/images/ProgressAnimationHeadStrip.gif"));
    EXPECT_TRUE(animation->movie()->isValid());
    EXPECT_EQ(animation->movie()->state(), QMovie::Running);
    EXPECT_EQ(animation->maximumSize(), QSize(200, 100));
    EXPECT_EQ(animation->palette().color(QPalette::Window), QColor(65, 105, 170));
    for (QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_NE(label->text(), QStringLiteral("Reading..."));

    // The cancel button reads " Abort computation " and stops the computation.
    QPushButton* abort = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral(" Abort computation "))
            abort = button;
    ASSERT_NE(abort, nullptr);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        EXPECT_NE(button->text(), QStringLiteral("Stop"));
    abort->click();
    EXPECT_EQ(g_StopComputations, 1);

    // A new dialog clears the flag again, even after a stopped computation.
    auto next = newSimpleProgressDialog(QStringLiteral("Writing..."), QStringLiteral("Stop"), 5);
    EXPECT_EQ(g_StopComputations, 0);
    g_StopComputations = 0;
}

TEST(WidgetFeedbackProgress, SimpleDialogShowsTheTextsPassedIn)
{
    WidgetFeedback feedback;
    auto progress = newSimpleProgressDialog(QStringLiteral("Writing..."), QStringLiteral("Stop"), 5, nullptr,
                                            QStringLiteral("WriteProgress"), true);
    auto* dialog = qobject_cast<QProgressDialog*>(progress->widget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Writing..."));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral(" Cerebrix ZN"));
    EXPECT_TRUE(dialog->isModal());
    bool stopButton = false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        stopButton = stopButton || button->text() == QStringLiteral("Stop");
    EXPECT_TRUE(stopButton);
    for (QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_EQ(label->movie(), nullptr);
}

// Lines logged while another tab of the side bar is in front show from their
// start when the log comes to the front: by the user's click on its tab, or
// by the log's own request; also when it had been in front before.
TEST(WidgetFeedbackPages, LinesLoggedBehindAnotherTabShowFromTheirStart)
{
    for (const bool shownBefore : {false, true})
        for (const bool byRequest : {false, true}) {
            SCOPED_TRACE(std::string(shownBefore ? "shown before, " : "never shown, ") +
                         (byRequest ? "brought up by the log" : "clicked"));
            WidgetFeedback feedback;
            QTabWidget tabs;
            auto* files = new QWidget;
            auto* log = new QPlainTextEdit;
            log->setLineWrapMode(QPlainTextEdit::NoWrap);
            log->setReadOnly(true);
            tabs.addTab(files, QStringLiteral(" Files "));
            tabs.addTab(log, QStringLiteral(" Log "));
            tabs.resize(220, 160);
            WidgetFeedback::Widgets widgets;
            widgets.log = log;
            widgets.sideBarTabs = &tabs;
            widgets.logTabIndex = 1;
            feedback.attach(widgets);
            tabs.show();
            if (shownBefore) {
                tabs.setCurrentIndex(1);
                QApplication::processEvents();
            }
            tabs.setCurrentIndex(0);
            QApplication::processEvents();
            for (int i = 0; i < 30; ++i)
                appendLogLine(QStringLiteral("// Plugin>  line %1 ").arg(i) + QString(300, QLatin1Char('x')));
            if (byRequest)
                showLogTab();
            else
                tabs.setCurrentIndex(1);
            QApplication::processEvents();
            QScrollBar* across = log->horizontalScrollBar();
            EXPECT_GT(across->maximum(), 0) << "the lines are longer than the pane";
            EXPECT_EQ(across->value(), across->minimum());
        }
}

// The status label, the log and the information page of the side bar.
TEST(WidgetFeedbackPages, StatusLogAndInfoPageReachTheirWidgets)
{
    WidgetFeedback feedback;
    QLabel status;
    QPlainTextEdit log;
    QTextEdit info;
    info.setHtml(QStringLiteral("<html><body><h3>Standard</h3><hr><p>kept</p></body></html>"));
    WidgetFeedback::Widgets widgets;
    widgets.statusLabel = &status;
    widgets.log = &log;
    widgets.infoPage = &info;
    feedback.attach(widgets);

    setStatusBarString(QStringLiteral("one<br>two<br />three"));
    EXPECT_EQ(status.text(), QStringLiteral("onetwothree"));

    appendLogLine(QStringLiteral("// INFO: a < b"));
    EXPECT_EQ(log.toPlainText(), QStringLiteral("// INFO: a < b"));
    // After a long line scrolled the pane right, the next line shows from its start.
    log.setLineWrapMode(QPlainTextEdit::NoWrap);
    log.resize(200, 120);
    log.show();
    appendLogLine(QString(400, QLatin1Char('x')));
    QApplication::processEvents();
    QScrollBar* across = log.horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0);
    across->setValue(across->maximum());
    appendLogLine(QStringLiteral("Could not get VMR!"));
    QApplication::processEvents();
    EXPECT_EQ(across->value(), across->minimum());

    appendAtEndOfHTMLInfoPage(QStringLiteral("<p>appended</p>"));
    EXPECT_TRUE(info.toPlainText().contains(QStringLiteral("kept")));
    EXPECT_TRUE(info.toPlainText().endsWith(QStringLiteral("appended")));
}
