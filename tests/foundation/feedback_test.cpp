/*
 * Checks the user-feedback functions mostly through a RecordingFeedback created before the calls:
 * what they send out lands in its status texts, messages, progress dialogs and info page, while
 * its answers decide what a yes/no question returns. The page edits are tested both as plain
 * string functions and through the recorded page. The stop flag and the terminate handler are
 * global, so a test sets the flag itself and puts the old handler back.
 */
#include "foundation/feedback.h"
#include "foundation/recording_feedback.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Feedback, StatusTextDropsLineBreakTags)
{
    RecordingFeedback rec;
    // The match is case-sensitive: both lower-case break tags vanish without a space in their
    // place, the upper-case one stays.
    setStatusBarString(QStringLiteral("one<br>two<br />three<BR>"));
    ASSERT_EQ(rec.statusTexts.size(), 1);
    EXPECT_EQ(rec.statusTexts.front(), QStringLiteral("onetwothree<BR>"));
}

TEST(Feedback, BoxesCarryTheirTitleAndYesNoFollowsTheAnswer)
{
    RecordingFeedback rec;
    // Used in order, one per question: false for the first box, true for the second.
    rec.answers = {false, true};
    EXPECT_FALSE(showYesNoMessageBox(QStringLiteral("Continue?")));
    EXPECT_TRUE(showYesNoMessageBox(QStringLiteral("Continue?")));
    showWarningMessageBox(QStringLiteral("WARNING: x"));
    showQtMessageBox(QStringLiteral("plain"));
    ASSERT_EQ(rec.messages.size(), 4u);
    EXPECT_EQ(rec.messages[2].kind, MessageKind::Warning);
    EXPECT_EQ(rec.messages[2].title, QStringLiteral("Cerebrix ZN"));
    // The plain box's title has a leading space that the warning's lacks; the comparison is exact,
    // so trimming it fails here.
    EXPECT_EQ(rec.messages[3].title, QStringLiteral(" Cerebrix ZN"));
}

TEST(Feedback, CheckOverwriteAsksOnlyForExistingFiles)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("a.vmr"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // An empty name is refused and a missing file accepted, both without a question, so no answer
    // is queued yet.
    EXPECT_FALSE(checkOverwrite(QString()));
    EXPECT_TRUE(checkOverwrite(dir.filePath(QStringLiteral("missing.vmr"))));
    EXPECT_TRUE(rec.messages.empty());

    rec.answers = {false};
    EXPECT_FALSE(checkOverwrite(existing));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].text, QStringLiteral("File name for saving already exists. Do you want to overwrite it ?"));
    rec.answers = {true};
    EXPECT_TRUE(checkOverwrite(existing));
}

TEST(Feedback, NewProgressDialogClearsTheStopFlag)
{
    RecordingFeedback rec;
    // Set beforehand, so the zero below can only come from creating the dialog.
    g_StopComputations = 1;
    auto simple = newSimpleProgressDialog(QStringLiteral("Working"), QStringLiteral("Cancel"), 10);
    EXPECT_EQ(g_StopComputations, 0);
    rec.cancelProgressAfter = 2;
    auto animated = newProgressDialog(QStringLiteral("Working"), QStringLiteral("Cancel"), 10);
    // Polls the flag as a computation would. Five steps without a cancel would leave it at 0 and
    // fail the next check.
    for (int i = 0; i < 5 && !g_StopComputations; ++i)
        animated->setValue(i);
    EXPECT_EQ(g_StopComputations, 1);
    EXPECT_TRUE(animated->wasCanceled());
    ASSERT_EQ(rec.progressDialogs.size(), 2u);
    EXPECT_FALSE(rec.progressDialogs[0]->request.animated);
    EXPECT_TRUE(rec.progressDialogs[1]->request.animated);
}

struct PageCase
{
    const char* page;
    const char* html;
    const char* appended;
    const char* replaced;
};

TEST(Feedback, InfoPageEditsFollowTheirMarkers)
{
    // Appending cuts the page at the closing body tag and drops what follows; without that tag the
    // page stays as it is. Replacing drops everything through the horizontal rule or, where there
    // is none, through the opening body tag with its attributes. Upper-case tags do not count.
    const PageCase cases[] = {
        {"<html><body><h3>Head</h3><hr>rest</body></html>", "<p>x</p>",
         "<html><body><h3>Head</h3><hr>rest<p>x</p>", "<p>x</p>rest</body></html>"},
        {"<html><body>only body</body></html>", "N", "<html><body>only bodyN", "Nonly body</body></html>"},
        {"<html><body style=\"a\">styled</html>", "N", "<html><body style=\"a\">styled</html>", "Nstyled</html>"},
        {"no markers", "N", "no markers", "no markers"},
        {"<BODY>upper</BODY>", "N", "<BODY>upper</BODY>", "<BODY>upper</BODY>"},
    };
    for (const PageCase& c : cases) {
        EXPECT_EQ(appendedAtEndOfHTMLPage(QString::fromLatin1(c.page), QString::fromLatin1(c.html)),
                  QString::fromLatin1(c.appended))
            << c.page;
        EXPECT_EQ(replacedStandardHeadOfHTMLPage(QString::fromLatin1(c.page), QString::fromLatin1(c.html)),
                  QString::fromLatin1(c.replaced))
            << c.page;
    }
}

TEST(Feedback, InfoPageHelpersWriteThroughTheSink)
{
    RecordingFeedback rec;
    rec.infoPage = QStringLiteral("<html><body><h3>Std</h3><hr>tail</body></html>");
    addOnTopOfHTMLInfoPageReplaceStandard(QStringLiteral("<h3>New</h3><hr>"));
    EXPECT_EQ(rec.infoPage, QStringLiteral("<h3>New</h3><hr>tail</body></html>"));
    // Finds its marker because the replacement kept the closing body tag; the append itself
    // removes it.
    appendAtEndOfHTMLInfoPage(QStringLiteral("<p>more</p>"));
    EXPECT_EQ(rec.infoPage, QStringLiteral("<h3>New</h3><hr>tail<p>more</p>"));
}

TEST(Feedback, TerminateCallsTheReplaceableHandler)
{
    struct Terminated
    {
    };
    // Throwing carries control out of terminateCerebrix, so the test process goes on; the local
    // type keeps any other exception from passing the check.
    const TerminateHandler old = setTerminateHandler([] { throw Terminated{}; });
    EXPECT_THROW(terminateCerebrix(), Terminated);
    setTerminateHandler(old);
}
