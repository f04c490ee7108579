// The ANCOVA dialog by object name: its pages at start, the input boxes by
// data type, a fake separate-subject GLM and subject maps as input, Delete
// and in-place renaming in the lists, kept table edits and refused cells,
// the beta list's icon band, and the table mode's Close that keeps the GLM.

#include "ancova/dialogs/ancova_dlg.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"

#include "tests/ancova/ancova_gui_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The size of the box set up below: 3 * 2 * 2 voxels.
constexpr int kVoxels = 12;

// Six subjects with conditions A and B ("S1: A", ...) and one constant per study.
void sixSubjectGLM(CerebrixZnDoc& doc, const QString& folder)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.PredictorNames.clear();
    doc.StudyNames.clear();
    // The conditions of all subjects come first and the constants follow in a block, as in a GLM
    // with separate subject predictors. The names need the "subject: condition" form, since
    // subjects and conditions are read from them.
    for (int s = 1; s <= 6; ++s)
        for (const char* c : {"A", "B"})
            doc.PredictorNames.append(QStringLiteral("S%1: %2").arg(s).arg(QLatin1String(c)));
    for (int s = 1; s <= 6; ++s) {
        doc.PredictorNames.append(QStringLiteral("S%1: Constant").arg(s));
        doc.StudyNames.append(QStringLiteral("S%1_run1.vtc").arg(s));
    }
    // 6 subjects * 2 conditions + 6 constants = 18, which makes three betas per subject.
    doc.NrOfPredictors = 18;
    doc.NrOfStudies = 6;
    doc.nrOfListedStudies = 6;
    doc.glmSeparatePredictors = 2;
    doc.glmFileName = QDir(folder).filePath(QStringLiteral("group.glm"));
    // The extent divided by the resolution gives the size: 9 / 3, 6 / 3 and 6 / 3.
    doc.GLMBox = VolumeBox{0, 9, 0, 6, 0, 6, 3};   // 3 x 2 x 2
    doc.glmBetaMaps.assign(size_t(20) * kVoxels, 1.0f);
}

// The editors commit and close through queued calls.
void settle()
{
    // Handling one queued call can post another, so a single pass may not be enough.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The texts keep the "&" of their shortcut keys, so expected lists must include it.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i)
        t << tabs->tabText(i);
    return t;
}



class AncovaDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sixSubjectGLM(doc, dir.path());
    }
    // The document and the data type must be set before initInputOptions, which enables the input
    // boxes by that type. The window is shown and activated because clicks need laid out rows and
    // the in-place editors need focus.
    void open(int dataType = 2)
    {
        dlg = std::make_unique<ANCOVADlg>();
        dlg->doc = &doc;
        dlg->dataType = dataType;
        dlg->initInputOptions();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    QWidget* page() const { return dlg->ui.ANCOVATabWidget->currentWidget(); }
    void showPage(QWidget* p) { dlg->ui.ANCOVATabWidget->setCurrentWidget(p); }
    // The row gives the height of the click and x its place across: near the left edge it hits the
    // icon band, further right the name. The list must be on the visible page, or the item has no
    // useful rectangle.
    void clickBeta(int row, int x)
    {
        QTreeWidget* list = dlg->ui.BetasTrWdg;
        const QRect r = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, r.center().y()));
    }
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    RecordingFeedback rec;
    // Declared last and so destroyed first: the dialog keeps a pointer to doc and must go before
    // it.
    std::unique_ptr<ANCOVADlg> dlg;
};

} // namespace

TEST_F(AncovaDlgTest, PagesAndInputBoxesAtStart)
{
    // This dialog is never shown, hence isVisibleTo, which tells whether a field would appear once
    // its dialog does.
    ANCOVADlg fresh;
    EXPECT_EQ(tabTexts(fresh.ui.ANCOVATabWidget), (QStringList{"&Design", "&Table"}));
    EXPECT_EQ(fresh.windowTitle(), " ANCOVA");
    EXPECT_FALSE(fresh.ui.FactorNameEd->isVisibleTo(&fresh));
    EXPECT_FALSE(fresh.ui.FixedOrRandomCmBx->isEnabled());
    EXPECT_EQ(fresh.ui.NrOfSubjectsForANCOVATableSpBx->value(), 10);
    EXPECT_EQ(fresh.ui.NrOfSubjectsForANCOVATableSpBx->maximum(), 1000000);
    struct Case {
        int dataType;
        bool vmp, smp;
    };
    // Type 2 enables the volume map box; types 3 and 0 both enable the surface map box.
    for (const Case c : {Case{2, true, false}, Case{3, false, true}, Case{0, false, true}}) {
        ANCOVADlg d;
        d.dataType = c.dataType;
        d.initInputOptions();
        EXPECT_EQ(d.ui.ImportVMPsGrpBx->isEnabled(), c.vmp) << c.dataType;
        EXPECT_EQ(d.ui.ImportSMPsGrpBx->isEnabled(), c.smp) << c.dataType;
    }
}

TEST_F(AncovaDlgTest, GlmInputListsAndInPlaceRenaming)
{
    open();
    dlg->initFromGLM();
    EXPECT_EQ(tabTexts(dlg->ui.ANCOVATabWidget),
              (QStringList{"&Input", "&Design", "&Assign Conditions", "&Table"}));
    EXPECT_EQ(page(), dlg->ui.DesignPage);
    EXPECT_EQ(dlg->nrOfSubjects, 6);
    // 18 betas over 6 subjects give three levels: the constant as "Baseline", then A and B.
    EXPECT_EQ(dlg->nrOfLevels[0], 3);
    EXPECT_EQ(dlg->conditionNames, (QStringList{"Baseline", "A", "B"}));
    EXPECT_EQ(dlg->subjectNames.value(5), "S6");
    EXPECT_EQ(dlg->ui.MultiSubjectGLMFileEd->text(), doc.glmFileName);
    // The output name is the GLM's base name with its extension replaced, and the folder is that
    // of the GLM. The folders are compared as QDir, so the spelling of the path does not matter.
    EXPECT_EQ(dlg->ui.AVAFileNameEd->text(), "group.ava");
    EXPECT_EQ(QDir(dlg->ui.AVAFolderEd->text()), QDir(dir.path()));
    // With an input the GO button is on, while Compute stays off until the table mode is entered.
    EXPECT_TRUE(dlg->ui.OkBtn->isEnabled());
    EXPECT_FALSE(dlg->ui.ComputeBtn->isEnabled());
    EXPECT_EQ(dlg->ui.LevelsLsWdg->count(), 3);
    EXPECT_EQ(dlg->ui.LevelsLsWdg->item(1)->text(), "2: A");

    // Two within factors, then Delete on factor 2; Delete on a factor with two levels removes nothing.
    dlg->ui.NrOfWithinFactorsSpBx->setValue(2);
    ASSERT_EQ(dlg->ui.FactorsLsWdg->count(), 2);
    dlg->ui.FactorsLsWdg->setCurrentRow(1);
    // Row 1 is the second within factor, so the code is the row plus one.
    EXPECT_EQ(dlg->currentFactor, 2);
    dlg->ui.LevelsLsWdg->setFocus();
    dlg->ui.LevelsLsWdg->setCurrentRow(0);
    QTest::keyClick(dlg->ui.LevelsLsWdg, Qt::Key_Delete);
    EXPECT_EQ(dlg->nrOfLevels[1], 2);
    // The same key on the other list removes the factor, and the spin box has to follow the model.
    QTest::keyClick(dlg->ui.FactorsLsWdg, Qt::Key_Delete);
    EXPECT_EQ(dlg->nrOfWithinFactors, 1);
    EXPECT_EQ(dlg->ui.NrOfWithinFactorsSpBx->value(), 1);
    EXPECT_EQ(dlg->ui.FactorsLsWdg->count(), 1);
    // Delete on a level of the three-level factor removes it and keeps the spare name.
    dlg->ui.FactorsLsWdg->setCurrentRow(0);
    dlg->ui.LevelsLsWdg->setCurrentRow(1);
    // Backspace works like Delete. "A" at row 1 goes, "B" moves up, and its old entry stays behind
    // as the spare.
    QTest::keyClick(dlg->ui.LevelsLsWdg, Qt::Key_Backspace);
    EXPECT_EQ(dlg->nrOfLevels[0], 2);
    EXPECT_EQ(dlg->levelNames[0], (QStringList{"Baseline", "B", "B"}));
    EXPECT_EQ(dlg->ui.NrOfLevelsSpBx->value(), 2);
    // Back to three levels for the renaming below. The spare supplies the third name, which is
    // then replaced by "Houses".
    dlg->ui.NrOfLevelsSpBx->setValue(3);

    // In place: double click shows the bare name; Enter stores the new one with its prefix back.
    QListWidget* factors = dlg->ui.FactorsLsWdg;
    QListWidgetItem* item = factors->item(0);
    // Emitting the signal replaces a real double click. The editor then appears as a line edit
    // inside the list's viewport, which is where findChild looks for it.
    emit factors->itemDoubleClicked(item);
    auto* editor = factors->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "Within Factor 1");
    editor->setText("Stimulus");
    QTest::keyClick(editor, Qt::Key_Return);
    // The new name reaches the model through queued calls, so checking right after Enter would
    // still find the old one.
    settle();
    EXPECT_EQ(dlg->withinFactorNames[0], "Stimulus");
    EXPECT_EQ(factors->item(0)->text(), "Within 1 (A): Stimulus");
    QListWidget* levels = dlg->ui.LevelsLsWdg;
    levels->setCurrentRow(2);
    emit levels->itemDoubleClicked(levels->item(2));
    // Looked up again, because this editor belongs to the viewport of the other list.
    editor = levels->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("Houses");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(dlg->levelNames[0].value(2), "Houses");
    EXPECT_EQ(levels->item(2)->text(), "3: Houses");

    // Auto Assign by the level names, then covariates drop the within factor.
    dlg->levelNames[0] = QStringList{"A", "B", "Baseline"};
    showPage(dlg->ui.AssignConditionsPage);
    dlg->ui.AutoAssignBetasBtn->click();
    // The conditions are "Baseline", "A", "B" in this order, so levels A, B and Baseline find
    // indices 1, 2 and 0.
    EXPECT_EQ(dlg->assignedConditions1W, (QVector<int>{1, 2, 0}));
    EXPECT_EQ(cellText(dlg->ui.ConditionAssignmentTblWdg, 0, 2), "Baseline");
    showPage(dlg->ui.DesignPage);
    // Covariates and within factors exclude each other. Dropping the factor leaves a design
    // without factors, so the contrast page comes up.
    dlg->ui.NrOfCovariatesSpBx->setValue(1);
    EXPECT_EQ(dlg->nrOfWithinFactors, 0);
    EXPECT_EQ(dlg->ui.NrOfWithinFactorsSpBx->value(), 0);
    EXPECT_TRUE(dlg->ui.CovariatesCmBx->isEnabled());
    EXPECT_EQ(dlg->ui.CovariateNameEd->text(), "Covariate");
    EXPECT_TRUE(tabTexts(dlg->ui.ANCOVATabWidget).contains("&Contrast"));
}

TEST_F(AncovaDlgTest, BetaIconBandContrastNameAndValues)
{
    open();
    dlg->initFromGLM();
    dlg->ui.NrOfWithinFactorsSpBx->setValue(0);   // no factor: the contrast page
    ASSERT_TRUE(tabTexts(dlg->ui.ANCOVATabWidget).contains("&Contrast"));
    EXPECT_FALSE(tabTexts(dlg->ui.ANCOVATabWidget).contains("&Assign Conditions"));
    showPage(dlg->ui.ContrastPage);
    // One row per beta of a subject, whereas the table of values has one row for each of the six
    // subjects.
    ASSERT_EQ(dlg->ui.BetasTrWdg->topLevelItemCount(), 3);
    EXPECT_EQ(dlg->ui.BetasTrWdg->topLevelItem(2)->text(1), "B");
    EXPECT_EQ(dlg->ui.BetaTblWdg->rowCount(), 6);
    clickBeta(1, 25);   // the name: no change
    EXPECT_EQ(dlg->contrastWeights, (QVector<int>{0, 0, 0}));
    clickBeta(1, 10);
    EXPECT_EQ(dlg->contrastWeights, (QVector<int>{0, 1, 0}));
    // Two clicks take B from 0 over +1 to -1, which puts it behind the ">" in the name.
    clickBeta(2, 10);
    clickBeta(2, 10);
    EXPECT_EQ(dlg->contrastWeights, (QVector<int>{0, 1, -1}));
    EXPECT_EQ(dlg->ui.ContrastNameEd->text(), "A > B");
    // The item stores the state and not the weight: 2 stands for -1.
    EXPECT_EQ(dlg->ui.BetasTrWdg->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 2);
    clickBeta(2, 10);
    EXPECT_EQ(dlg->contrastWeights, (QVector<int>{0, 1, 0}));
    EXPECT_EQ(dlg->ui.ContrastNameEd->text(), "A");
}

TEST_F(AncovaDlgTest, TableModeKeepsEditsRefusesBadCellsAndClosesWithTheGLM)
{
    open();
    dlg->ui.NrOfSubjectsForANCOVATableSpBx->setValue(4);
    dlg->clickedTableANCOVA(true);
    EXPECT_EQ(dlg->ui.OkBtn->text(), "Close");
    EXPECT_TRUE(dlg->ui.CancelBtn->isHidden());
    EXPECT_TRUE(dlg->ui.ComputeBtn->isEnabled());
    EXPECT_FALSE(doc.glmBetaMaps.empty());   // the table mode takes nothing from the document
    EXPECT_EQ(dlg->nrOfSubjects, 4);
    showPage(dlg->ui.TablePage);
    QTableWidget* full = dlg->ui.ANCOVATblWdg;
    // One subject column plus the two levels of the default within factor.
    EXPECT_EQ(full->columnCount(), 3);
    EXPECT_EQ(full->horizontalHeaderItem(1)->text(), "Level 1");
    EXPECT_EQ(dlg->ui.ANCOVATypeEd->text(), "Single-Factor Repeated Measures ANOVA");
    typeIntoCell(full, 0, 1, "2.5");
    typeIntoCell(full, 1, 2, "1,5");
    typeIntoCell(full, 2, 2, "abc");
    // Leaving the table page is what reads the cells into the design, so the checks of the matrix
    // come after the switch.
    showPage(dlg->ui.DesignPage);
    EXPECT_EQ(dlg->dependentDataMatrix.value(0), 2.5f);
    // Subject 2, level 2 is at 1 * 2 + 1 = 3.
    EXPECT_EQ(dlg->dependentDataMatrix.value(3), 0.0f);   // reads 0 ...
    showPage(dlg->ui.TablePage);
    EXPECT_EQ(cellText(full, 0, 1), "2.5");
    EXPECT_EQ(cellText(full, 1, 2), "1,5");                   // ... and keeps its text
    const QString old = QDir::currentPath();
    // Compute writes its report into the current folder. The test points that to its own folder
    // and puts the old one back at the end.
    QDir::setCurrent(dir.path());
    const size_t before = rec.messages.size();
    dlg->ui.ComputeBtn->click();
    ASSERT_GT(rec.messages.size(), before);
    // Two cells are bad by now; the message names the first in row order, and no report is
    // written.
    EXPECT_TRUE(rec.lastMessageText().contains("\"1,5\" of Subject 2 in column \"Level 2\"")) << rec.lastMessageText().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("ANCOVA.html")));
    // Both bad cells have to be mended, since one alone would stop Compute again.
    typeIntoCell(full, 1, 2, "");   // blank reads 0
    typeIntoCell(full, 2, 2, "3");
    dlg->ui.ComputeBtn->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("ANCOVA.html"))) << rec.lastMessageText().toStdString();
    QDir::setCurrent(old);

    // A sub-page edit reaches the full table when the sub-page is left.
    dlg->ui.DesignDataTabWdg->setCurrentWidget(dlg->ui.DependentVarsPage);
    typeIntoCell(dlg->ui.ANCOVAMeasurementsTblWdg, 3, 1, "7");
    dlg->ui.DesignDataTabWdg->setCurrentWidget(dlg->ui.FullTablePage);
    EXPECT_EQ(cellText(full, 3, 1), "7");
    // Subject 4, level 1 is at 3 * 2 + 0 = 6.
    EXPECT_EQ(dlg->dependentDataMatrix.value(6), 7.0f);

    // Gives the document an input source, so that Close is shown to start nothing even then: the
    // result is Rejected, the betas stay and no test name is set.
    doc.ancovaInputSource = 1;
    dlg->ui.OkBtn->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(doc.glmBetaMaps.empty());
    EXPECT_TRUE(doc.ancovaTestName.isEmpty());

    // Leaving the table mode: no input, GO off.
    dlg->clickedTableANCOVA(false);
    // Without table mode and without input no page is left to show, not even the design page.
    EXPECT_EQ(tabTexts(dlg->ui.ANCOVATabWidget), (QStringList{}));
    EXPECT_FALSE(dlg->ui.OkBtn->isEnabled());
    EXPECT_FALSE(dlg->ui.CancelBtn->isHidden());
}

TEST_F(AncovaDlgTest, MapInputAndRefusals)
{
    // The same box and resolution as the GLM, so the maps have 3 * 2 * 2 voxels too.
    doc.cmpXStart = 0, doc.cmpXEnd = 9, doc.cmpYStart = 0, doc.cmpYEnd = 6, doc.cmpZStart = 0, doc.cmpZEnd = 6;
    doc.cmpResolution = 3;
    // The four maps must be allocated before their names can be written into the entries of CMPs.
    EXPECT_TRUE(doc.allocateCMPsMemory1(4, 0, 0));
    doc.allocateCMPsMemory2();
    doc.cmpFileName = QDir(dir.path()).filePath("subjects.vmp");
    // The second subject has its conditions in the other order. The count would fit; only the
    // order is wrong.
    const QStringList swapped{"P1: Faces", "P1: Houses", "P2: Houses", "P2: Faces"};
    for (int m = 0; m < 4; ++m)
        doc.CMPs[size_t(m)].cmpMapName = swapped[m];
    open();
    dlg->initFromCMP();
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR - Can not assign maps to subject's conditions!"));
    EXPECT_EQ(tabTexts(dlg->ui.ANCOVATabWidget), (QStringList{"&Input"}));
    EXPECT_FALSE(dlg->ui.OkBtn->isEnabled());
    EXPECT_FALSE(doc.glmBetaMaps.empty());   // a refused input keeps the GLM

    // One condition per subject: a group design, within factors refused.
    for (int m = 0; m < 4; ++m)
        doc.CMPs[size_t(m)].cmpMapName = QStringLiteral("P%1: Rest").arg(m + 1);
    // Four maps with one shared condition leave one value per subject, so the design turns into
    // one between factor.
    dlg->initFromCMP();
    EXPECT_EQ(dlg->nrOfWithinFactors, 0);
    EXPECT_EQ(dlg->nrOfBetweenFactors, 1);
    EXPECT_EQ(dlg->dependentVariableName, "Rest");
    EXPECT_EQ(dlg->ui.CMPFileEd->text(), doc.cmpFileName);
    EXPECT_EQ(dlg->ui.AVAFileNameEd->text(), "subjects.ava");
    // With one value per subject there are no levels to spread over a within factor, so the count
    // stays 0 whatever the box asks for.
    dlg->ui.NrOfWithinFactorsSpBx->setValue(1);
    EXPECT_EQ(dlg->nrOfWithinFactors, 0);
    showPage(dlg->ui.TablePage);
    EXPECT_EQ(cellText(dlg->ui.ANCOVATblWdg, 0, 1), " ");   // map values come per voxel
    EXPECT_EQ(cellText(dlg->ui.ANCOVATblWdg, 3, 2), "2");   // default groups 1, 1, 2, 2

    // A GLM whose subjects can not be told: refused with the betas message.
    doc.PredictorNames.clear();
    // The counts stay at 18 predictors and 6 studies. Only the names lose their colon, so the
    // subjects can no longer be read from them, and that alone must lead to the refusal.
    for (int p = 0; p < 18; ++p)
        doc.PredictorNames << QStringLiteral("Predictor%1").arg(p);
    dlg->initFromGLM();
    EXPECT_TRUE(rec.lastMessageText().startsWith("ERROR - GLM has not the same number of betas")) << rec.lastMessageText().toStdString();
    EXPECT_FALSE(dlg->ui.OkBtn->isEnabled());
}
