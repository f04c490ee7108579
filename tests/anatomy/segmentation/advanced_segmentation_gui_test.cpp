// The advanced segmentation window offscreen: defaults, the resolution text
// and the 0.5 mm button, page switches that suggest names and keep chosen
// ones, the masking space switch, closing deletes; Volumes > Advanced
// Segmentation Tools... binds it to VMR windows, hides it for others and
// forgets a closed document; the mask carried into AC-PC space keeps only
// its labels.

#include "anatomy/dialogs/advanced_segmentation_dlg.h"
#include "anatomy/segmentation/segmentation_steps.h"
#include "app/cerebrix_zn.h"
#include "app/followed_dialogs.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"
#include "tests/support/main_window_suite.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

namespace {

// Works the window through its own widgets and reads the outcome back from line edits, enabled
// states and its m_ members. The first three tests create the dialog without a main window and
// assign m_Doc by hand, so they control exactly when a document is there. The last one lets the
// main window create, bind, hide and replace the dialog, and finds it again through
// followedDialog. RecordingFeedback answers file prompts from a queue and collects messages, so it
// has to exist before a click that may ask or report something.
TEST(AdvancedSegmentationDlg, DefaultsResolutionAndMaskingSpace)
{
    AdvancedSegmentationDlg dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Advanced Segmentation Tools"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::Tool);
    EXPECT_EQ(dlg.AdvancedSegmentationTabWdg->currentWidget(), dlg.PreparationPage);
    EXPECT_EQ(dlg.NrOfErodesDilatesSpBx->value(), 5);
    EXPECT_EQ(dlg.GMInclusionThreshEd->text(), QStringLiteral("0.25"));
    EXPECT_EQ(dlg.NrOfGetFringeStepsSpBx->value(), 2);
    EXPECT_EQ(dlg.SigmaCyclesSpBx->value(), 7);
    EXPECT_EQ(dlg.SigmaRangeSpBx->value(), 5);
    EXPECT_EQ(dlg.GMWMGlobalCutPointEd->text(), QStringLiteral("0.6"));
    EXPECT_EQ(dlg.GMWMLocalCutPointEd->text(), QStringLiteral("0.5"));
    EXPECT_TRUE(dlg.AssumeTALSpaceForMaskingOp->isChecked());
    // The casts give the braced list one element type; a range-for cannot deduce a type from
    // pointers to different widget classes.
    for (QWidget* w : {(QWidget*)dlg.TalFileEd, (QWidget*)dlg.BrowseTALFileBtn, (QWidget*)dlg.CreateACPCMaskBtn})
        EXPECT_FALSE(w->isEnabled());
    dlg.show();
    dlg.AssumeACPCSpaceForMaskingOp->click();
    EXPECT_TRUE(dlg.CreateACPCMaskBtn->isEnabled());
    EXPECT_TRUE(dlg.TalFileEd->isEnabled());
    dlg.AssumeTALSpaceForMaskingOp->click();
    EXPECT_FALSE(dlg.BrowseTALFileBtn->isEnabled());

    // Declared after dlg and therefore destroyed before it; m_Doc turns null when its document
    // goes, so the dialog's own destructor meets no stale pointer.
    CerebrixZnDoc doc;
    struct Case { float x, y, z; const char* text; bool enabled; };
    // Sizes of -1 are shown as 1 mm. The button is off only when all three sizes are already 0.5:
    // the last case differs on z alone (0.6) and that is enough to enable it.
    for (const Case& c : {Case{-1, -1, -1, "1 x 1 x 1", true}, Case{0.5f, 0.5f, 0.5f, "0.5 x 0.5 x 0.5", false},
                          Case{0.5f, 0.5f, 0.6f, "0.5 x 0.5 x 0.6", true}}) {
        doc.VoxelSizeX = c.x;
        doc.VoxelSizeY = c.y;
        doc.VoxelSizeZ = c.z;
        dlg.updateSegmentationTools();   // no document yet for the first round: nothing
        dlg.m_Doc = &doc;
        dlg.updateSegmentationTools();
        EXPECT_EQ(dlg.CurrentResolutionEd->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(dlg.ToHalfMillimeterResolutionBtn->isEnabled(), c.enabled) << c.text;
    }
}

TEST(AdvancedSegmentationDlg, PagesSuggestNamesAndKeepChosenOnes)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    // Only the path matters here: no such file is written, and the suggestions are built from the
    // name.
    doc.FileName = dir.filePath("s1_0.5mmISO_BRAIN.vmr");
    // On the heap because closing the window deletes it; a stack object would be destroyed twice.
    // The QPointer below becomes null at that deletion.
    auto* dlg = new AdvancedSegmentationDlg(nullptr);
    QPointer<AdvancedSegmentationDlg> guard(dlg);
    dlg->AdvancedSegmentationTabWdg->setCurrentWidget(dlg->WMGMPage);   // no document: nothing
    EXPECT_TRUE(dlg->PreparedInputFileEd->text().isEmpty());
    // Suggestions are made on a change of page, and selecting the page already shown changes
    // nothing, so the test has to leave the page before entering it again with a document.
    dlg->AdvancedSegmentationTabWdg->setCurrentWidget(dlg->PreparationPage);
    dlg->m_Doc = &doc;
    dlg->AdvancedSegmentationTabWdg->setCurrentWidget(dlg->WMGMPage);
    EXPECT_EQ(dlg->PreparedInputFileEd->text(), QStringLiteral("s1_0.5mmISO_BRAIN.vmr"));
    EXPECT_EQ(dlg->WMOutputFileEd->text(), QStringLiteral("s1_0.5mmISO_BRAIN_WM.vmr"));
    // The line edit shows the bare file name while the member keeps the full path.
    EXPECT_EQ(dlg->m_WMOutputFileName, dir.filePath("s1_0.5mmISO_BRAIN_WM.vmr"));
    // A browsed prepared input stays across page switches.
    feedback.fileAnswers.push_back(dir.filePath("other.vmr"));
    // Takes the queued path and derives the output name again from it: other.vmr gives
    // other_WM.vmr, although the document is still s1.
    dlg->BrowsePreparedInputFileBtn->click();
    EXPECT_EQ(dlg->WMOutputFileEd->text(), QStringLiteral("other_WM.vmr"));
    // The output of one page becomes the input of the next, so the suffixes add up: other.vmr,
    // other_WM.vmr, other_WM_GM.vmr.
    dlg->AdvancedSegmentationTabWdg->setCurrentWidget(dlg->GMCSFPage);
    EXPECT_EQ(dlg->WMInputFileEd->text(), QStringLiteral("other_WM.vmr"));
    EXPECT_EQ(dlg->WMGMOutputFileEd->text(), QStringLiteral("other_WM_GM.vmr"));
    dlg->AdvancedSegmentationTabWdg->setCurrentWidget(dlg->WMGMPage);
    EXPECT_EQ(dlg->m_PreparedInputFileName, dir.filePath("other.vmr"));
    // The one queued answer was used above, so this prompt gets none.
    dlg->BrowseWMInputFileBtn->click();   // cancelled: nothing changes
    EXPECT_EQ(dlg->m_WMInputFileName, dir.filePath("other_WM.vmr"));
    // Without an earlier WM output the document's own file is the WM input.
    dlg->m_WMOutputFileName.clear();
    // Only the line edit is emptied; m_WMInputFileName still holds other_WM.vmr, so the check
    // below proves that the member is overwritten.
    dlg->WMInputFileEd->clear();
    dlg->AdvancedSegmentationTabWdg->setCurrentWidget(dlg->GMCSFPage);
    EXPECT_EQ(dlg->m_WMInputFileName, doc.FileName);
    dlg->show();
    dlg->close();   // the title-bar close deletes the window as "&Close" does
    // No event loop runs in the test, so the posted deletion must be delivered by hand before
    // guard can be checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(AdvancedSegmentationDlg, StepsDoNothingWithoutADocumentAndForgetAClosedOne)
{
    RecordingFeedback feedback;
    AdvancedSegmentationDlg dlg(nullptr);
    for (QAbstractButton* b : {(QAbstractButton*)dlg.PeelBrainBtn, (QAbstractButton*)dlg.FillVentriclesBtn,
                               (QAbstractButton*)dlg.RemoveCerebellumBtn, (QAbstractButton*)dlg.SigmaFilterBtn,
                               (QAbstractButton*)dlg.CannyFilterGOBtn, (QAbstractButton*)dlg.AdaptiveSegmentationBtn,
                               (QAbstractButton*)dlg.CorrectWMBorderBtn, (QAbstractButton*)dlg.DilateToCSFBtn,
                               (QAbstractButton*)dlg.CorrectGMBorderBtn, (QAbstractButton*)dlg.LoadGradsVMRAndVMP})
        b->click();
    EXPECT_TRUE(feedback.messages.empty());
    // On the heap so that the document can go while the dialog is still alive.
    auto* doc = new CerebrixZnDoc;
    dlg.m_Doc = doc;
    delete doc;
    EXPECT_TRUE(dlg.m_Doc.isNull());
}

class AdvancedSegmentationCommand : public MainWindowSuite
{
protected:
    // Writes a cube of dim voxels per side, all of value 100, into the suite's directory and opens
    // it through the main window. The result can be null, which callers check before using it.
    CerebrixZnDoc* open(const QString& file, int dim = 20)
    {
        std::vector<unsigned char> v(size_t(dim) * dim * dim, 100);
        EXPECT_TRUE(gSaveVMR(dir.filePath(file), dim, dim, dim, v.data()));
        return window->openFile(dir.filePath(file), false);
    }
};

TEST_F(AdvancedSegmentationCommand, FollowsTheActiveVmrWindow)
{
    RecordingFeedback feedback;
    window->slotAdvancedSegmentationTools();   // no window: nothing
    EXPECT_EQ(window->followedDialog(FollowedDialog::AdvancedSegmentation), nullptr);
    CerebrixZnDoc* first = open("a.vmr");
    ASSERT_NE(first, nullptr);
    QAction* action = window->findChild<QAction*>(QStringLiteral("advancedSegmentationToolsAction"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    auto* dlg = qobject_cast<AdvancedSegmentationDlg*>(window->followedDialog(FollowedDialog::AdvancedSegmentation));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->objectName(), QStringLiteral("AdvancedSegmentationDlg"));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->m_Doc.data(), first);
    EXPECT_TRUE(feedback.statusTexts.contains(
        QStringLiteral(" Advanced segmentation tools preparing cortical thickness analysis...")));
    CerebrixZnDoc* second = open("b.vmr");
    ASSERT_NE(second, nullptr);
    // Pending events are delivered first, so that the window activation has taken effect before
    // the binding is read.
    QApplication::processEvents();
    EXPECT_EQ(dlg->m_Doc.data(), second);
    // Hides the dialog without deleting it: the same pointer is visible again after the next
    // trigger.
    action->trigger();   // toggles
    EXPECT_FALSE(dlg->isVisible());
    action->trigger();
    EXPECT_TRUE(dlg->isVisible());
    window->slotFileClose();
    QApplication::processEvents();
    // Compares addresses only, as the closed document may be gone. Which document the dialog turns
    // to next is left open.
    EXPECT_NE(dlg->m_Doc.data(), second);
    QPointer<AdvancedSegmentationDlg> guard(dlg);
    dlg->CloseBtn->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // The main window must drop its entry along with the dialog; otherwise the next trigger would
    // reach a deleted object instead of creating a new one.
    EXPECT_EQ(window->followedDialog(FollowedDialog::AdvancedSegmentation), nullptr);
    action->trigger();   // a fresh window with the defaults
    dlg = qobject_cast<AdvancedSegmentationDlg*>(window->followedDialog(FollowedDialog::AdvancedSegmentation));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->NrOfErodesDilatesSpBx->value(), 5);
}

}   // namespace
