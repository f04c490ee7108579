// The automatic segmentation dialogs offscreen: the defaults of init, the
// space switch rewriting the mask field, the options kept after OK and
// dropped after Cancel, and "Create Mask" without a TAL file or without a
// mask made (the field is set only when the mask was made).

#include "anatomy/dialogs/automatic_segmentation_dlg.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"

#include <gtest/gtest.h>

namespace {

// Checks the dialog's state after init, after its space buttons and after the options dialog it
// opens. The mask field depends on the global PathToCerebrix, so tests that rely on it set the
// path before init and put the old value back at the end. Modal options are handled by a callback
// installed before the click that opens them. The last test uses the main window suite for a
// parent window and a temporary directory.
TEST(AutomaticSegmentationDlg, InitDefaultsAndTheSpaceSwitch)
{
    RecordingFeedback feedback;
    const QString previous = PathToCerebrix;
    // The default mask name is this folder plus BrainTalMask.vmr; the test creates no such file,
    // so the name alone is compared.
    PathToCerebrix = QStringLiteral("/opt/cxzn");
    AutomaticSegmentationDlg dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" Automatic Cortex Segmentation and Reconstruction"));
    dlg.init();
    for (QCheckBox* on : {dlg.m_ApplySigmaFilter, dlg.m_FillVentricles, dlg.m_ApplyBrainTalMask,
                          dlg.m_FindGMWMIntensityPeaks, dlg.m_SegmentWhiteMatter, dlg.m_DilateWhiteMatter,
                          dlg.m_SmoothWhiteMatter, dlg.m_DisconnectHemis, dlg.m_CreateWMSRF,
                          dlg.m_AutoReconstructLeftHemisphere, dlg.m_AutoReconstructRightHemisphere})
        EXPECT_TRUE(on->isChecked()) << on->objectName().toStdString();
    for (QCheckBox* off : {dlg.m_RemoveBridgesLH, dlg.m_RemoveBridgesRH, dlg.m_CreateGMSRF})
        EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
    EXPECT_EQ(dlg.m_NrOfSigmaFilterApplications->value(), 10);
    EXPECT_EQ(dlg.m_NrOfSigmaFilterApplications->maximum(), 100);
    EXPECT_EQ(dlg.m_SigmaFilterRange->value(), 5);
    EXPECT_EQ(dlg.m_SigmaFilterRange->maximum(), 255);
    EXPECT_EQ(dlg.m_NxSmoothWM->value(), 5);
    EXPECT_EQ(dlg.m_NxSmoothWM->maximum(), 1000);
    EXPECT_TRUE(dlg.AssumeTALSpaceForMaskingOp->isChecked());
    EXPECT_FALSE(dlg.TalFileEd->isEnabled());
    EXPECT_FALSE(dlg.CreateACPCMaskBtn->isEnabled());
    EXPECT_EQ(dlg.BrainMaskFileEd->text(), QStringLiteral("/opt/cxzn/BrainTalMask.vmr"));
    EXPECT_FALSE(dlg.m_UseWidthEstimation);
    EXPECT_TRUE(dlg.m_UsePeakToPeakDistance);
    EXPECT_TRUE(dlg.m_VerifyCutValue);
    EXPECT_FLOAT_EQ(dlg.m_RelativeCutPoint, 0.5f);

    dlg.show();
    feedback.fileAnswers.push_back(QStringLiteral("/elsewhere/mask.vmr"));
    dlg.BrowseBrainMaskFileBtn->click();
    EXPECT_EQ(dlg.BrainMaskFileEd->text(), QStringLiteral("/elsewhere/mask.vmr"));
    // Empties even a name the user browsed to. Going back to TAL space below restores the default
    // path, not the browsed one.
    dlg.AssumeACPCSpaceForMaskingOp->click();
    EXPECT_TRUE(dlg.BrainMaskFileEd->text().isEmpty());
    EXPECT_TRUE(dlg.CreateACPCMaskBtn->isEnabled());
    EXPECT_FALSE(dlg.AssumeTALSpaceForMaskingOp->isChecked());
    dlg.AssumeTALSpaceForMaskingOp->click();
    EXPECT_EQ(dlg.BrainMaskFileEd->text(), QStringLiteral("/opt/cxzn/BrainTalMask.vmr"));
    EXPECT_FALSE(dlg.TALFileLbl->isEnabled());
    PathToCerebrix = previous;
}

TEST(AutomaticSegmentationDlg, OptionsKeptAfterOkAndDroppedAfterCancel)
{
    AutomaticSegmentationDlg dlg(nullptr);
    dlg.init();
    // A modal dialog opening here would wait for input, since no handler is installed yet.
    dlg.OptionsBtn->click();   // no document: nothing
    CerebrixZnDoc doc;
    dlg.m_Doc = &doc;
    struct Case { bool ok; float expected; };
    // Both rounds share one dialog, so the second starts from what the first stored. Round one
    // enters 0.7 and accepts; round two enters 0.2 and cancels, which must leave 0.7.
    for (const Case& c : {Case{true, 0.7f}, Case{false, 0.7f}}) {
        bool seen = false;
        // Has to be installed before the click, which returns only once the modal dialog is
        // closed. The lambda captures by reference; seen and c both outlive that click.
        const ModalCheck check = whenModalShows([&](QWidget* w) {
            auto* o = qobject_cast<AutoSegmentationOptionsDlg*>(w);
            ASSERT_NE(o, nullptr);
            // Records the method that was selected on opening, before the next line changes it:
            // peak-to-peak in round one, no longer so in round two.
            seen = o->objectName() == QStringLiteral("AutoSegmentationOptionsDlg") &&
                   o->m_WhiteMatterGreyMatterPeakToPeakMethod->isChecked();
            o->m_WhiteMatterWidthEstimationMethod->click();
            o->GreyMatterWhiteMatterCutPointDSpBx->setValue(c.ok ? 0.7 : 0.2);
            o->m_LetUserCheckEstimatedCutValue->setChecked(false);
            (c.ok ? o->OkBtn : o->CancelBtn)->click();
        });
        dlg.OptionsBtn->click();
        // Without this, a dialog that never appeared would leave the checks inside the callback
        // unexecuted and unnoticed.
        EXPECT_TRUE(check.ran());
        EXPECT_EQ(seen, c.ok);   // after OK the width method stays chosen
        EXPECT_FLOAT_EQ(dlg.m_RelativeCutPoint, c.expected);
        EXPECT_TRUE(dlg.m_UseWidthEstimation);
        EXPECT_FALSE(dlg.m_UsePeakToPeakDistance);
        EXPECT_FALSE(dlg.m_VerifyCutValue);
    }
}

class AutomaticSegmentationMask : public MainWindowSuite
{
};

TEST_F(AutomaticSegmentationMask, CreateMaskNamesOnlyAMaskThatWasMade)
{
    RecordingFeedback feedback;
    const QString previous = PathToCerebrix;
    PathToCerebrix = dir.filePath("program");   // holds no mask
    CerebrixZnDoc doc;
    doc.FileName = dir.filePath("s1.vmr");
    AutomaticSegmentationDlg dlg(window);
    dlg.m_Doc = &doc;
    dlg.init();
    // Leaves the mask field empty, so the later checks can tell whether a failed creation wrote a
    // name into it.
    dlg.AssumeACPCSpaceForMaskingOp->click();
    dlg.CreateACPCMaskBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining("INFO - You must first select a TAL file"));
    EXPECT_TRUE(dlg.BrainMaskFileEd->text().isEmpty());
    dlg.TalFileEd->setText(dir.filePath("s1.tal"));
    // Drops the message about the TAL file, so that the next check sees only what the second click
    // reports.
    feedback.clear();
    dlg.CreateACPCMaskBtn->click();
    EXPECT_TRUE(feedback.hasMessageContaining("not found in Cerebrix ZN folder"));
    EXPECT_TRUE(dlg.BrainMaskFileEd->text().isEmpty());
    PathToCerebrix = previous;
}

}   // namespace
