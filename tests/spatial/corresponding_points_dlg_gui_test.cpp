// The corresponding-points window: set points from the two cross points
// (target z shifted by the lower row's slice offset), the label, spin box and
// tables that follow, showing points, clearing, and loading and saving with
// their refusals.
#include "spatial/dialogs/corresponding_points_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/corresponding_points_edit.h"
#include "spatial/cps_file.h"
#include "spatial/dialogs/volume_tools_access.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The dialog works straight on doc, so a test sets the crosses, clicks a button and then reads
// both the document's table and the widgets. Members are destroyed in reverse order, so dlg goes
// before the doc it points to, and rec outlives both.
class CorrespondingPointsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetVolumeToolsAccess();
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.ResolutionX = 256;
        doc.ResolutionY = 256;
        // The shift is half of what the slices lack to 256: (256 - 180) / 2 = 38. The z values
        // expected below depend on it.
        doc.DimZ = 180;   // d1 = 38
        dlg.setDocument(&doc);
        dlg.updateTables();
    }
    // Runs after the locals of the test body are gone but before dlg is destroyed. A callback that
    // captured such a local must be dropped here, or dlg could still reach it on its way out.
    void TearDown() override { resetVolumeToolsAccess(); }

    void cross(float x, float y, float z) { doc.CrossX = x, doc.CrossY = y, doc.CrossZ = z; }
    void second(float x, float y, float z) { doc.secondCrossX = x, doc.secondCrossY = y, doc.secondCrossZ = z; }
    // A cell that was never filled has no item, so null reads as an empty string, the same as an
    // item with empty text.
    QString cell(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text() : QString(); }

    RecordingFeedback rec;
    CerebrixZnDoc doc;
    CorrespondingPointsDlg dlg;
};

}  // namespace

TEST_F(CorrespondingPointsDlgTest, FormAsBuilt)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Corresponding Points"));
    EXPECT_EQ(dlg.SourcePointsTableWdg->columnCount(), 3);
    EXPECT_EQ(dlg.SourcePointsTableWdg->rowCount(), 3);
    EXPECT_EQ(dlg.SourcePointsTableWdg->horizontalHeaderItem(1)->text(), QStringLiteral("y"));
    EXPECT_EQ(dlg.SourcePointsTableWdg->columnWidth(2), 75);
    EXPECT_EQ(dlg.NrOfDefinedPointsLbl->text(), QStringLiteral("/0"));
    EXPECT_EQ(dlg.CurrentPointSpBx->minimum(), 1);
    // The maximum is one more than the number of pairs, capped by the rows: min(0 + 1, 3) = 1.
    EXPECT_EQ(dlg.CurrentPointSpBx->maximum(), 1);
    EXPECT_EQ(dlg.CloseBtn->text(), QStringLiteral("&Close"));
    EXPECT_EQ(dlg.SetTargetPoint->text(), QStringLiteral("Set point"));
}

TEST_F(CorrespondingPointsDlgTest, SettingPointsFillsTheTablesAndCompletesPairs)
{
    QSignalSpy redraws(&doc, &CerebrixZnDoc::documentChanged);
    cross(10.7f, 20.2f, 30.9f);
    dlg.SetSourcePointBtn->click();
    EXPECT_EQ(doc.CorrespondingPoints.sourceX[0], 10.0f);   // truncated
    EXPECT_EQ(doc.CorrespondingPoints.sourceZ[0], 30.0f);
    EXPECT_EQ(doc.CorrespondingPoints.nrOfCorrespondingPoints, 0);
    EXPECT_EQ(cell(dlg.SourcePointsTableWdg, 0, 0), QStringLiteral("10"));
    // Each button fills its own side, so the target cell stays empty and the pair is not counted
    // yet.
    EXPECT_EQ(cell(dlg.TargetPointsTableWdg, 0, 0), QString());

    second(11.0f, 21.0f, 40.5f);
    dlg.SetTargetPoint->click();
    // The fraction is cut before the shift is added: 40.5 becomes 40, and 40 + 38 = 78.
    EXPECT_EQ(doc.CorrespondingPoints.targetZ[0], 78.0f);   // 40 + d1 (38)
    EXPECT_EQ(doc.CorrespondingPoints.nrOfCorrespondingPoints, 1);
    EXPECT_EQ(doc.CorrespondingPoints.currentCorrespondingPoint, 1);
    EXPECT_EQ(dlg.NrOfDefinedPointsLbl->text(), QStringLiteral("/1"));
    EXPECT_EQ(dlg.CurrentPointSpBx->maximum(), 2);
    // The spin box counts from 1 and the document's slot from 0, so slot 1 shows as 2.
    EXPECT_EQ(dlg.CurrentPointSpBx->value(), 2);
    EXPECT_EQ(cell(dlg.TargetPointsTableWdg, 0, 2), QStringLiteral("78"));
    // One redraw for each of the two clicks.
    EXPECT_EQ(redraws.count(), 2);

    // Showing the target puts the second cross back where it was.
    dlg.CurrentPointSpBx->setValue(1);
    EXPECT_EQ(doc.CorrespondingPoints.currentCorrespondingPoint, 0);
    // Both crosses are moved away first, so the values checked next can only come from the stored
    // pair.
    second(0, 0, 0);
    cross(0, 0, 0);
    dlg.ShowPointPair->click();
    // The slice shift is taken off again: 78 - 38 = 40. The half slice lost when the point was set
    // does not come back.
    EXPECT_EQ(doc.secondCrossZ, 40.0f);
    EXPECT_EQ(doc.CrossX, 10.0f);

    // Unset points are not shown.
    dlg.CurrentPointSpBx->setValue(2);
    // Slot 1 has no points yet. The marker value 5 would be overwritten if either button showed an
    // unset point.
    second(5, 5, 5);
    dlg.ShowTargetPointBtn->click();
    dlg.ShowPointPair->click();
    EXPECT_EQ(doc.secondCrossX, 5.0f);

    // Clearing: empty cells, "/0", y and z kept.
    dlg.ClearTablesBtn->click();
    EXPECT_EQ(dlg.NrOfDefinedPointsLbl->text(), QStringLiteral("/0"));
    EXPECT_EQ(cell(dlg.SourcePointsTableWdg, 0, 0), QString());
    // Clearing resets x, which is enough to empty the row, so the old y of 20 is still stored.
    EXPECT_EQ(doc.CorrespondingPoints.sourceY[0], 20.0f);
    EXPECT_EQ(doc.CorrespondingPoints.currentCorrespondingPoint, 0);
}

TEST_F(CorrespondingPointsDlgTest, AddEntryMakesTheNextSlotReachable)
{
    // Three pairs use up the three starting rows. The third has no next row to move on to, so the
    // current slot stays at 2.
    for (int pair = 0; pair < 3; ++pair) {
        cross(float(pair), 1, 1);
        second(float(pair), 1, 1);
        dlg.SetSourcePointBtn->click();
        dlg.SetTargetPoint->click();
    }
    EXPECT_EQ(doc.CorrespondingPoints.nrOfCorrespondingPoints, 3);
    EXPECT_EQ(doc.CorrespondingPoints.currentCorrespondingPoint, 2);
    dlg.AddRowBtn->click();
    EXPECT_EQ(dlg.SourcePointsTableWdg->rowCount(), 4);
    EXPECT_EQ(dlg.TargetPointsTableWdg->rowCount(), 4);
    EXPECT_EQ(doc.CorrespondingPoints.currentCorrespondingPoint, 3);
    // The new row lifts the cap: min(3 + 1, 4) = 4.
    EXPECT_EQ(dlg.CurrentPointSpBx->maximum(), 4);
    EXPECT_EQ(dlg.CurrentPointSpBx->value(), 3);   // left as it was
}

TEST_F(CorrespondingPointsDlgTest, LoadAndSaveThroughTheFileChoosers)
{
    QTemporaryDir dir;
    // A reference, so what the dialog loads into the document shows up in t without another
    // lookup.
    CorrespondingPointsTable& t = doc.CorrespondingPoints;
    for (int i = 0; i < 5; ++i) {
        t.sourceX[size_t(i)] = float(i);
        t.targetX[size_t(i)] = float(10 + i);
    }
    t.nrOfCorrespondingPoints = 5;
    // This value is saved with the points and compared again on loading, so it decides below
    // whether a question is asked.
    doc.createFMR3DMethod = 2;

    // Saving appends ".cps".
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("five")));
    dlg.SavePointsBtn->click();
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("five.cps"))));

    // A file that cannot be held is refused with a message; the table stays.
    QFile big(dir.filePath(QStringLiteral("big.cps")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file holds no pairs at all, so the message about 21 pairs shows that the count is
    // refused before any pair is read.
    big.write("FileVersion: 1\nNrOfCorrespondingPoints: 21\n");
    big.close();
    // Emptied beforehand, so that a count of 0 after the refusal proves nothing was loaded.
    clearCorrespondingPoints(t);
    rec.fileAnswers.push_back(big.fileName());
    dlg.LoadPointsBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("lists 21 point pairs")));
    EXPECT_EQ(t.nrOfCorrespondingPoints, 0);
    EXPECT_EQ(dlg.SourcePointsTableWdg->rowCount(), 3);

    // Loading the saved file: five rows, the pairs back, no question for the own method and identity.
    rec.clear();
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("five.cps")));
    dlg.LoadPointsBtn->click();
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(t.nrOfCorrespondingPoints, 5);
    EXPECT_EQ(dlg.SourcePointsTableWdg->rowCount(), 5);
    // Row 4 was stored as 10 + 4 = 14.
    EXPECT_EQ(cell(dlg.TargetPointsTableWdg, 4, 0), QStringLiteral("14"));

    // Another method in the file asks; No changes nothing more.
    doc.createFMR3DMethod = 3;
    rec.answers.push_back(false);
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("five.cps")));
    dlg.LoadPointsBtn->click();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("recreate the appropriate orientation")));
    EXPECT_EQ(doc.createFMR3DMethod, 3);

    // A save that cannot open its file warns.
    rec.clear();
    // Opening a file for writing does not create folders, so a path through a missing one fails.
    rec.fileAnswers.push_back(dir.filePath(QStringLiteral("missing/folder/x.cps")));
    dlg.SavePointsBtn->click();
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Can not write corresponding points file")));
}

TEST_F(CorrespondingPointsDlgTest, ClosingEndsPointModeAndHandsTheDisplayBackOnce)
{
    QWidget tools;
    int transformed = 0;
    g_VolumeToolsAccess.window = &tools;
    g_VolumeToolsAccess.showTransformedVMR = [&transformed] { ++transformed; };
    // Set by hand because this test does not go through the opener, which would turn the mode on.
    doc.correspondingPointsMode = true;
    dlg.show();
    dlg.CloseBtn->click();
    EXPECT_TRUE(dlg.isHidden());
    EXPECT_FALSE(doc.correspondingPointsMode);
    EXPECT_EQ(transformed, 1);
    // The display was already handed back on closing, so the later teardown must leave the counter
    // at 1.
    dlg.destroy();
    EXPECT_EQ(transformed, 1);
}

TEST(CorrespondingPointsOpener, CreatesOnceAndShowsAgain)
{
    resetVolumeToolsAccess();
    CerebrixZnDoc doc;
    doc.ResolutionX = 256;
    doc.ResolutionY = 200;
    doc.DimZ = 101;
    // Declared after doc, so it is destroyed first and deletes its child dialog while the document
    // still exists. Swapping the two would leave the dialog with a dead document.
    QWidget main;
    QPointer<CorrespondingPointsDlg> holder;
    CorrespondingPointsDlg* first = openCorrespondingPointsDlg(&main, holder, doc);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("CorrespondingPointsDlg"));
    EXPECT_EQ(first->parentWidget(), &main);
    EXPECT_TRUE(doc.correspondingPointsMode);
    EXPECT_EQ(doc.secondCrossY, 100.0f);
    // Half the slices in whole numbers: 101 / 2 = 50, not 50.5.
    EXPECT_EQ(doc.secondCrossZ, 50.0f);
    first->close();
    EXPECT_FALSE(doc.correspondingPointsMode);
    doc.secondCrossZ = 3.0f;
    // Closing hides the dialog without deleting it, so holder still points to it and the same
    // object is shown again.
    EXPECT_EQ(openCorrespondingPointsDlg(&main, holder, doc), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(doc.correspondingPointsMode);
    EXPECT_EQ(doc.secondCrossZ, 3.0f);   // only the first opening centres the second cross
}
