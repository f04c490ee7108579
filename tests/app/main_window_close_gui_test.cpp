// Closing the main window asks Save / Discard / Cancel for every modified
// item; Cancel (or a failed save) keeps the program running.
#include "app/cerebrix_zn.h"

#include "app/close_questions.h"
#include "app/shell_globals.h"
#include "foundation/recording_feedback.h"
#include "tests/support/temp_settings.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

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
        delete window.data();
        closingCX = false;
    }
    // Two fake documents that count their saves; saving the second can fail.
    void addFakeDocuments()
    {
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
        std::deque<bool> answers;  // "save?" then, after No, "discard?"
        bool closes;
        int firstSaves;
        int secondSaves;
        size_t questions;
    };
    const Case cases[] = {
        {"save both", {true, true}, true, 1, 1, 2},
        {"discard both", {false, true, false, true}, true, 0, 0, 4},
        {"save first, discard second", {true, false, true}, true, 1, 0, 3},
        {"cancel at the first", {false, false}, false, 0, 0, 2},
        {"save first, cancel at the second", {true, false, false}, false, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window) {
            window = new CerebrixZn;
            window->show();
        }
        closingCX = false;
        saves[0] = saves[1] = 0;
        addFakeDocuments();
        RecordingFeedback rec;
        rec.answers = c.answers;
        rec.defaultAnswer = false;
        EXPECT_EQ(closeWindow(), c.closes);
        EXPECT_EQ(saves[0], c.firstSaves);
        EXPECT_EQ(saves[1], c.secondSaves);
        EXPECT_EQ(rec.messages.size(), c.questions);
        EXPECT_TRUE(rec.answers.empty());
        EXPECT_EQ(closingCX, c.closes);
        if (!c.closes) {
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
        }
        delete window.data();
    }
}

TEST_F(MainWindowCloseTest, QuestionsNameTheItemAndAFailedSaveKeepsRunning)
{
    addFakeDocuments();
    secondSaveWorks = false;
    RecordingFeedback rec;
    rec.answers = {true, true};
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].kind, MessageKind::Question);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("\"first.vmr\"")));
    EXPECT_TRUE(rec.messages[1].text.contains(QStringLiteral("\"second.fmr\"")));
    EXPECT_EQ(saves[1], 1);
    EXPECT_FALSE(closingCX);
}

TEST(CloseQuestions, AnItemMayBringItsOwnQuestion)
{
    RecordingFeedback rec;
    rec.answers = {false, true};
    const ModifiedItem voi{QStringLiteral("VOI definitions"),
                           QStringLiteral("The VOI definitions have been modified. Do you want to save before "
                                          "quitting Cerebrix ZN?"),
                           {}};
    EXPECT_EQ(askCloseChoice(voi), CloseChoice::Discard);
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0].text, voi.question);
}
