// Closing the main window asks Save / Discard / Cancel for every modified
// item; Cancel (or a failed save) keeps the program running.
#include "app/cerebrix_zn.h"

#include "foundation/close_questions.h"
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/support/temp_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

// Closes a real main window and checks the questions asked, the saves made, the closingCX flag and
// whether the window was destroyed. The fixture's fake documents reach the window as a source of
// modified items, while a RecordingFeedback supplies the scripted answers and keeps the messages.
// The closingCX flag is global and outlives a window, so it is cleared around each test and again
// before a window is reused or rebuilt in a loop.
class MainWindowCloseTest : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        closingCX = false;
        window = new CerebrixZn;
        window->show();
    }
    void TearDown() override
    {
        // The pointer is already null when the test closed the window, and deleting null does
        // nothing.
        delete window.data();
        closingCX = false;
    }
    // Two fake documents that count their saves; saving the second can fail.
    void addFakeDocuments()
    {
        // The items count into the fixture, so the counters survive the window. The source itself
        // goes to this one window, and a new window needs it added again.
        window->addModifiedItemsSource([this] {
            return std::vector<ModifiedItem>{
                {QStringLiteral("first.vmr"), QString(), [this] { return ++saves[0], true; }},
                {QStringLiteral("second.fmr"), QString(), [this] { return ++saves[1], secondSaveWorks; }}};
        });
    }
    // Closes the window; true when it was destroyed.
    bool closeWindow()
    {
        window->close();
        // A window that deletes itself on close only posts its deletion. No event loop runs here,
        // so the deletion is delivered by hand before the pointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    QPointer<CerebrixZn> window;
    int saves[2] = {0, 0};
    bool secondSaveWorks = true;
};

}  // namespace

TEST_F(MainWindowCloseTest, ClosesAtOnceWithoutModifiedItems)
{
    RecordingFeedback rec;
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(closingCX);
}

TEST_F(MainWindowCloseTest, EachChoiceIsFollowed)
{
    struct Case
    {
        const char* name;
        std::deque<SaveChoice> answers;  // one Save / Discard / Cancel question per item
        bool closes;
        int firstSaves;
        int secondSaves;
        size_t questions;
    };
    const Case cases[] = {
        {"save both", {SaveChoice::Save, SaveChoice::Save}, true, 1, 1, 2},
        {"discard both", {SaveChoice::Discard, SaveChoice::Discard}, true, 0, 0, 2},
        {"save first, discard second", {SaveChoice::Save, SaveChoice::Discard}, true, 1, 0, 2},
        {"cancel at the first", {SaveChoice::Cancel}, false, 0, 0, 1},
        {"save first, cancel at the second", {SaveChoice::Save, SaveChoice::Cancel}, false, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends by deleting its window, so from the second case on a new one is built
        // here.
        if (!window) {
            window = new CerebrixZn;
            window->show();
        }
        closingCX = false;
        saves[0] = saves[1] = 0;
        addFakeDocuments();
        RecordingFeedback rec;
        rec.saveChoices = c.answers;
        // A question beyond the scripted ones would be answered with Cancel and keep open a window
        // that should close.
        rec.defaultSaveChoice = SaveChoice::Cancel;
        EXPECT_EQ(closeWindow(), c.closes);
        EXPECT_EQ(saves[0], c.firstSaves);
        EXPECT_EQ(saves[1], c.secondSaves);
        EXPECT_EQ(rec.messages.size(), c.questions);
        EXPECT_TRUE(rec.saveChoices.empty());
        EXPECT_EQ(closingCX, c.closes);
        if (!c.closes) {
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
        }
        // After a cancelled close the window is still there with its source. Deleting it stops the
        // next case from asking about four documents instead of two.
        delete window.data();
    }
}

TEST_F(MainWindowCloseTest, QuestionsNameTheItemAndAFailedSaveKeepsRunning)
{
    addFakeDocuments();
    // The flag is read when the save runs, so it may be changed after the source was added.
    secondSaveWorks = false;
    RecordingFeedback rec;
    rec.saveChoices = {SaveChoice::Save, SaveChoice::Save};
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("\"first.vmr\"")));
    EXPECT_TRUE(rec.messages[1].text.contains(QStringLiteral("\"second.fmr\"")));
    // The failing save still counts, because the counter goes up before the result is returned.
    EXPECT_EQ(saves[1], 1);
    EXPECT_FALSE(closingCX);
}

// A window that stays up when asked to close (a tool window busy with its
// own work, a box of a late step).
class StaysUp : public QWidget
{
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The program's Quit ends its event loop whatever other window is still up:
// none of them keeps a program without its main window running.
TEST_F(MainWindowCloseTest, QuitEndsTheLoopWhateverWindowStaysUp)
{
    // Any value but 0 would do: it tells the timeout's exit from a regular quit.
    constexpr int kStillRunning = 77;
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* main)> make;
    };
    const Case cases[] = {
        {"a window of its own that refuses to close", [](QWidget*) { return new StaysUp; }},
        {"a tool window of the main window that refuses to close",
         [](QWidget* main) {
             auto* w = new StaysUp;
             // Qt::Tool keeps it a window of its own although it now has a parent, and the parent
             // deletes it when it goes.
             w->setParent(main, Qt::Tool);
             return w;
         }},
        {"a window of its own shown after the close", [](QWidget*) { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) {
            closingCX = false;
            window = new CerebrixZn;
            window->show();
        }
        const QPointer<QWidget> other = c.make(window);
        if (other)
            other->show();
        std::unique_ptr<QWidget> late;
        // Both timers hang on this object. It dies at the end of the case, so a pending
        // five-second timer cannot end the next case's loop.
        QObject row;
        // The zero timer fires once exec() is running, so the quit meets a live loop.
        QTimer::singleShot(0, &row, [&] {
            window->slotFileQuit();
            if (!other) {   // a late step shows a window while the main one goes
                late = std::make_unique<QWidget>();
                late->show();
            }
        });
        QTimer::singleShot(5000, &row, [] { QCoreApplication::exit(kStillRunning); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(window.isNull());
        // Null when there was no other window or its parent has already deleted it.
        delete other.data();
    }
}

TEST(CloseQuestions, AnItemMayBringItsOwnQuestion)
{
    RecordingFeedback rec;
    rec.saveChoices = {SaveChoice::Discard};
    // The save function can stay empty because the scripted answer is Discard.
    const ModifiedItem voi{QStringLiteral("VOI definitions"),
                           QStringLiteral("The VOI definitions have been modified. Do you want to save before "
                                          "quitting Cerebrix ZN?"),
                           {}};
    EXPECT_EQ(askCloseChoice(voi), CloseChoice::Discard);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, voi.question);
}
