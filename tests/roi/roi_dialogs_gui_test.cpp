// The region windows offscreen: the slice-project ROI dialog's two endings
// and the details window's text file.
#include "foundation/recording_feedback.h"
#include "roi/region_of_interest_fmr_dlg.h"
#include "roi/roi_details_dlg.h"
#include "tests/support/when_modal_shows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Drives the two dialogs through their buttons with nobody at the screen. The slice-project dialog
// runs modally and is judged by the code exec() returns; the details window runs modeless and is
// judged by the files it leaves in a temporary directory. RecordingFeedback hands out queued file
// names and keeps the messages, so a name has to be queued before the click that asks for it.
TEST(RegionOfInterestFMRDlg, ConvertEndsWithTwoAndCloseWithOne)
{
    for (const bool convert : {true, false}) {
        RegionOfInterestFMRDlg dlg(nullptr, "RegionOfInterestFMRDlg", true);
        // Armed before exec(), which blocks until the callback's click ends the dialog.
        const ModalCheck check = whenModalShows([&](QWidget*) {
            (convert ? dlg.ConvertToVOIsBtn : dlg.CloseBtn)->click();
        });
        EXPECT_EQ(dlg.exec(), convert ? 2 : 1);
        EXPECT_TRUE(check.ran());
    }
}

TEST(ROIDetailsDlg, SavesTheReportAsText)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ROIDetailsDlg dlg(nullptr, "ROIDetailsDlg", false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" ROI Details"));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("ROIDetailsDlg"));
    EXPECT_FALSE(dlg.isModal());
    const QString report = QStringLiteral("VOI  x   y   z\n  1  10  20  30\n\n");
    dlg.ROIDetailsTxEd->setPlainText(report);
    struct Case {
        const char* chosen;
        const char* written;
    };
    // The ending .txt is recognised in either case; another ending stays and gets .txt added, so
    // dot.csv becomes dot.csv.txt.
    const Case cases[] = {{"plain", "plain.txt"}, {"upper.TXT", "upper.TXT"}, {"dot.csv", "dot.csv.txt"},
                          {"plain.txt", "plain.txt"}};   // saved again: replaced without a question
    for (const Case& c : cases) {
        rec.fileAnswers.push_back(dir.filePath(QLatin1String(c.chosen)));
        dlg.SaveBtn->click();
        QFile f(dir.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.written;
        EXPECT_EQ(f.readAll(), report.toLatin1());
    }
    EXPECT_TRUE(rec.messages.empty());
    // Four saves leave three files, since the last one wrote plain.txt again.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    // Cancel writes nothing; a target that cannot be written is reported.
    dlg.SaveBtn->click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    // A directory of that name makes opening the file for writing fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.txt")));
    rec.fileAnswers.push_back(dir.filePath("taken.txt"));
    dlg.SaveBtn->click();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("ERROR: Could not write to TXT file."));

    // Alt+S saves, Alt+C closes.
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    rec.fileAnswers.push_back(dir.filePath("keys"));
    // Sent to the QWindow, so the key goes through Qt's shortcut handling, which needs the window
    // active.
    QTest::keyClick(dlg.windowHandle(), Qt::Key_S, Qt::AltModifier);
    QTest::qWait(300);   // a shortcut clicks the button after its animation
    EXPECT_TRUE(QFile::exists(dir.filePath("keys.txt")));
    QTest::keyClick(dlg.windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
