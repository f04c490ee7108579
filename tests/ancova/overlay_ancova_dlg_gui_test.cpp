// The ANCOVA overlay dialog by object name, with AVA files from the
// independent writer of data/ava_writer.py: the disabled page without a
// result, a load that enables OK and names the file in the title, a failed
// load that changes nothing, design 11 then 7 restoring the page's captions,
// clicks and typed weights, Cancel that keeps the request, and the factor-B
// F test saved, loaded back and overlaid.

#include "ancova/dialogs/overlay_ancova_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/ancova/ancova_test_support.h"

#include "tests/ancova/ancova_gui_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {


class OverlayAncovaDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON();
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(writeAvaFixtures(dir.path(), out)) << out.toStdString();
        doc.TypeExtension = QStringLiteral(".vmr");
        doc.fdrEnabled = true;
        doc.StudyNames = QStringList{"kept_run1.vtc"};
    }
    void open()
    {
        dlg = std::make_unique<OverlayANCOVADlg>();
        dlg->doc = &doc;
        dlg->dataType = 2;
        dlg->initDlg();
    }
    void load(const char* file)
    {
        rec.fileAnswers = {dir.filePath(QLatin1String(file))};
        dlg->ui.LoadAVABtn->click();
    }
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    RecordingFeedback rec;
    std::unique_ptr<OverlayANCOVADlg> dlg;
};

} // namespace

TEST_F(OverlayAncovaDlgTest, WithoutAResultOnlyLoadingAndCancelAreOffered)
{
    open();
    EXPECT_FALSE(dlg->ui.ANCOVAStackedWidget->isEnabled());
    EXPECT_EQ(dlg->ui.ANCOVAStackedWidget->currentIndex(), 0);
    EXPECT_FALSE(dlg->ui.OkBtn->isEnabled());
    EXPECT_FALSE(dlg->ui.SaveAVABtn->isEnabled());
    EXPECT_FALSE(dlg->ui.TestNameGrpBx->isEnabled());
    EXPECT_TRUE(dlg->ui.LoadAVABtn->isEnabled());
    EXPECT_TRUE(dlg->ui.CancelBtn->isEnabled());
    EXPECT_TRUE(dlg->ui.FDRBtn->isHidden());
    EXPECT_EQ(dlg->windowTitle(), "Overlay RFX ANCOVA Tests");

    // A failed load: the block, the study list and the FDR setting stay.
    QFile bad(dir.filePath("bad.ava"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\2\0\0\0", 4);
    bad.close();
    load("bad.ava");
    EXPECT_TRUE(rec.hasMessageContaining("ERROR"));
    EXPECT_TRUE(doc.ancovaMaps.empty());
    EXPECT_TRUE(doc.fdrEnabled);
    EXPECT_EQ(doc.StudyNames, QStringList{"kept_run1.vtc"});
    EXPECT_FALSE(dlg->ui.OkBtn->isEnabled());
    EXPECT_EQ(dlg->windowTitle(), "Overlay RFX ANCOVA Tests");
}

TEST_F(OverlayAncovaDlgTest, TheFactorBTestIsChosenSavedLoadedBackAndOverlaid)
{
    open();
    load("code2");   // the extension is appended
    ASSERT_FALSE(doc.ancovaMaps.empty()) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(dlg->ui.OkBtn->isEnabled());
    EXPECT_EQ(dlg->windowTitle(), " Overlay RFX ANCOVA Tests - code2.ava");
    EXPECT_FALSE(doc.fdrEnabled);
    EXPECT_EQ(dlg->ui.ANCOVAStackedWidget->currentIndex(), 1);
    QTableWidget* table = dlg->ui.TwoWithinFactorTblWdg;
    EXPECT_EQ(table->rowCount(), 3);   // b = 3 levels of factor B, a = 2 of factor A
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), doc.ancovaLevelNames[0][1]);
    EXPECT_EQ(table->verticalHeaderItem(2)->text(), doc.ancovaLevelNames[1][2]);
    EXPECT_EQ(dlg->ui.TwoWithinFactorBFTestOp->text(), "F test, factor B: \"Factor B\"");
    EXPECT_TRUE(dlg->ui.SpecifyContrastTwoWithinOp->isChecked());

    // Clicks cycle a cell and name the contrast; a typed 3 gets its plus sign.
    emit table->cellClicked(0, 0);
    EXPECT_EQ(cellText(table, 0, 0), "+1");
    emit table->cellClicked(0, 0);
    EXPECT_EQ(cellText(table, 0, 0), "-1");
    table->item(2, 1)->setText("3");
    EXPECT_EQ(cellText(table, 2, 1), "+3");
    const QString a0 = doc.ancovaLevelNames[0][0], a1 = doc.ancovaLevelNames[0][1];
    const QString b0 = doc.ancovaLevelNames[1][0], b2 = doc.ancovaLevelNames[1][2];
    EXPECT_EQ(dlg->ui.ContrastNameEd->text(), QStringLiteral("[%1 x %2] > [%3 x %4]").arg(a1, b2, a0, b0));

    // An F test switches the table off and keeps the name; Cancel writes nothing.
    dlg->ui.TwoWithinFactorBFTestOp->click();
    EXPECT_FALSE(table->isEnabled());
    doc.ancovaTestName = "before";
    doc.ancovaTestType = 3;
    dlg->ui.CancelBtn->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(doc.ancovaTestName, "before");
    EXPECT_EQ(doc.ancovaTestType, 3);
    dlg->ui.OkBtn->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(doc.ancovaTestName, "F Test - Factor B");
    EXPECT_EQ(doc.ancovaTestType, 2);
    EXPECT_EQ(doc.ancovaContrast, (std::vector<float>{-1, 0, 0, 0, 0, 3}));

    rec.fileAnswers = {dir.filePath("chosen.ava")};
    dlg->ui.SaveAVABtn->click();
    EXPECT_EQ(dlg->windowTitle(), " Overlay RFX ANCOVA Tests - chosen.ava");
    open();
    load("chosen.ava");
    EXPECT_EQ(dlg->windowTitle(), " Overlay RFX ANCOVA Tests - chosen.ava");
    EXPECT_EQ(dlg->ui.TwoWithinFactorTblWdg->rowCount(), 3);
    EXPECT_TRUE(dlg->ui.OkBtn->isEnabled());
    dlg->ui.TwoWithinFactorBFTestOp->click();
    dlg->ui.OkBtn->click();
    const int before = doc.cmpNrOfMaps;
    doc.overlayANCOVA(2, nullptr);
    ASSERT_EQ(doc.cmpNrOfMaps, before + 1) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(doc.CMPs.back().cmpMapName.contains("Factor B")) << doc.CMPs.back().cmpMapName.toStdString();
}

TEST_F(OverlayAncovaDlgTest, ADesign7ResultAfterADesign11OneGetsThePageCaptionsBack)
{
    open();
    load("code11.ava");
    ASSERT_EQ(doc.ancovaDesignType, 11) << rec.lastMessageText().toStdString();
    EXPECT_EQ(dlg->ui.ANCOVAStackedWidget->currentIndex(), 7);
    EXPECT_EQ(dlg->ui.CorrelationWithCovariate1BCovOp->text(), "Covariate contribution");
    EXPECT_TRUE(dlg->ui.FTestForCovariateCorrelation1BCovOp->isHidden());
    dlg->ui.CorrelationWithCovariate1BCovOp->click();
    EXPECT_EQ(dlg->ui.ContrastNameEd->text(), "t-test of contribution of selected covariate");
    load("code7.ava");
    ASSERT_EQ(doc.ancovaDesignType, 7);
    EXPECT_EQ(dlg->ui.CorrelationWithCovariate1BCovOp->text(), "Covariate correlation");
    EXPECT_FALSE(dlg->ui.FTestForCovariateCorrelation1BCovOp->isHidden());
    EXPECT_TRUE(dlg->ui.FTestForCovariateCorrelation1BCovOp->isEnabled());
    EXPECT_EQ(dlg->ui.OneBetweenFactorCovariatesCmBx->count(), 2);   // each covariate once
    EXPECT_TRUE(dlg->ui.OneBetweenFactorCovSpecificContrastOp->isChecked());
    dlg->ui.FTestForHomogeneousSlopes1BCovOp->click();
    dlg->ui.OneBetweenFactorCovariatesCmBx->setCurrentIndex(1);
    EXPECT_FALSE(dlg->ui.OneBetweenFactorCovTblWdg->isEnabled());
    dlg->ui.OkBtn->click();
    EXPECT_EQ(doc.ancovaTestName, "F Test for homogeneous slopes");
    EXPECT_EQ(doc.ancovaTestType, 50);
    EXPECT_EQ(doc.ancovaCovariateIndex, 1);
}
