// The main window's VDW commands on the active window: the properties'
// refusals without a VMR or without VDW data, and the analysis dialog opened
// by object name for a VMR.
#include "diffusion/dialogs/vdw_analysis_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "ui_vdw_analysis_dlg.h"

#include <gtest/gtest.h>

class DiffusionCommandsTest : public MainWindowSuite
{
};

TEST_F(DiffusionCommandsTest, VDWPropertiesRefusalsAndTheAnalysisDialog)
{
    RecordingFeedback rec;
    window->slotVDWProperties();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No VMR/VDW project selected."));
    CerebrixZnDoc* doc = window->createEmptyVMR(dir.filePath(QStringLiteral("scan.vmr")), 8, 8, 8);
    ASSERT_NE(doc, nullptr);
    window->slotVDWProperties();
    EXPECT_EQ(rec.lastMessageText(), QStringLiteral("INFO: No VDW file linked to VMR project."));

    doc->ddtFileName = QStringLiteral("/d/t.ddt");
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* dlg = qobject_cast<VDWAnalysisDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->objectName(), QStringLiteral("VDWAnalysisDlg"));
        EXPECT_EQ(dlg->form().DDTFileNameEd->text(), QStringLiteral("/d/t.ddt"));
        EXPECT_TRUE(dlg->form().WeightComponentsWithFAOp->isChecked());
        dlg->form().QuitBtn->click();
    });
    window->slotAnalyzeDiffusionData();
    ASSERT_TRUE(dialog.ran());
    EXPECT_TRUE(rec.statusTexts.contains(QStringLiteral(" Analyze 3D-aligned diffusion weighted (VDW/DDT) data...")));
}
