// The contrast overlay dialog, its options, the subject grouping and the
// referenced VTC files offscreen, driven by object name on a small GLM of six
// subjects with two conditions each; then the overlay command on a
// random-effects GLM of six subjects computed from files a Python writer made.

#include "app/cerebrix_zn.h"
#include "app/document_window.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "glm/dialogs/overlay_glm_dlg.h"
#include "glm/dialogs/overlay_glm_options_dlg.h"
#include "glm/dialogs/referenced_vtc_files_dlg.h"
#include "glm/dialogs/subject_grouping_dlg.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"
#include "tests/support/when_modal_shows.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Six subjects with conditions A and B ("S1: A", ...) and one constant each.
void sixSubjectGLM(CerebrixZnDoc& doc)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.PredictorNames.clear();
    // Gives indices 0 to 11 in subject order: counting s from 0, condition A of a subject is at 2
    // * s and B at 2 * s + 1. The weight checks below rely on this layout.
    for (int s = 1; s <= 6; ++s)
        for (const char* c : {"A", "B"})
            doc.PredictorNames.append(QStringLiteral("S%1: %2").arg(s).arg(QLatin1String(c)));
    // The constants follow at indices 12 to 17, behind the conditions, so a list that hides them
    // still has row numbers equal to predictor indices.
    for (int s = 1; s <= 6; ++s)
        doc.PredictorNames.append(QStringLiteral("S%1: Constant").arg(s));
    // 6 subjects times 2 conditions plus 6 constants; the count has to match PredictorNames.
    doc.NrOfPredictors = 18;
    doc.NrOfStudies = 6;
    // With 2 the per-subject options are available; the options tests set 0 to get the "separate
    // subject predictors" refusal.
    doc.glmSeparatePredictors = 2;
}

// Holds one document and the dialog working on it. SetUp fills the document but opens nothing, so
// a test can first change the GLM's fields and then call open(), which lets the dialog read them.
class OverlayDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The input flags, such as g_CtrlReleaseKey, are globals that outlive a test, so they are
        // reset before and after the body.
        resetInputFlags();
        ASSERT_TRUE(dir.isValid());
        sixSubjectGLM(doc);
    }
    void TearDown() override { resetInputFlags(); }
    void open(int kind = 2)
    {
        // A second call builds the new dialog before the old one is destroyed. Contrasts survive
        // this because they live in doc, not in the dialog.
        dlg = std::make_unique<OverlayGLMDlg>();
        dlg->glmKind = kind;
        dlg->doc = &doc;
        // Title, predictor list and contrasts are derived from the document here, so doc and
        // glmKind must be set first.
        dlg->initDlg();
        // show() returns at once, unlike exec(), so the test can go on to click; isVisible() on
        // the buttons also needs a shown parent.
        dlg->show();
    }
    QTreeWidget* list() const { return dlg->ui.PredictorListTrWdg; }
    // A click at x pixels into the list's row.
    void clickRow(int row, int x, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTreeWidgetItem* item = list()->topLevelItem(row);
        // A failed assertion here leaves just this helper; the calling test goes on.
        ASSERT_TRUE(item);
        const QRect r = list()->visualItemRect(item);
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the tree widget. In these tests x = 10 hits the icon and x = 25 the name.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, QPoint(x, r.center().y()));
    }
    int weight(int p, int c = -1) const
    {
        // Without c the newest contrast is read: with three contrasts that is index 2. The
        // document must hold at least one.
        return contrastWeightAt(doc, c < 0 ? doc.nrOfContrasts - 1 : c, p);
    }
    // The icon state kept with the row: 0 for no weight, 1 for a positive and 2 for a negative
    // one, whatever its size, so -3 also gives 2.
    int sign(int row) const { return list()->topLevelItem(row)->data(0, Qt::UserRole).toInt(); }
    QString label() const { return dlg->ui.NrOfContrastsLbl->text(); }
    // Finds the button by its object name, so renaming one in the form shows up at run time and
    // not at compile time.
    void click(const char* name) { dlg->findChild<QPushButton*>(name)->click(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void setWeights(int c, const std::vector<int>& w)
    {
        // Writes straight into the document, past the dialog: predictors beyond w keep their
        // weights and the row icons are not refreshed.
        for (size_t p = 0; p < w.size(); ++p)
            *contrastWeight(doc, c, int(p)) = w[p];
    }

    // Members are destroyed in reverse order, so dlg goes before the doc it points to; keep dlg
    // last.
    RecordingFeedback rec;
    QTemporaryDir dir;
    CerebrixZnDoc doc;
    std::unique_ptr<OverlayGLMDlg> dlg;
};

TEST_F(OverlayDlgTest, IconClicksCycleAndNameClicksDoNothing)
{
    open();
    EXPECT_EQ(list()->topLevelItemCount(), 12);   // the constants are hidden
    EXPECT_EQ(list()->topLevelItem(0)->text(0), " 1");
    EXPECT_EQ(list()->topLevelItem(0)->text(1), "S1: A");
    EXPECT_EQ(doc.nrOfContrasts, 1);
    EXPECT_EQ(label(), "/1");
    EXPECT_EQ(dlg->ui.m_CurrentContrast->value(), 1);
    EXPECT_EQ(dlg->windowTitle(), " Overlay GLM Contrasts");
    EXPECT_FALSE(dlg->ui.ANCOVABtn->isVisible());   // no ANCOVA dialog yet

    clickRow(0, 25);
    EXPECT_EQ(weight(0), 0);
    // Pairs of weight and icon state after successive clicks: 0 becomes +1, then -1, then 0 again.
    const int expected[][2] = {{1, 1}, {-1, 2}, {0, 0}};
    for (const auto& e : expected) {
        clickRow(0, 10);
        EXPECT_EQ(weight(0), e[0]);
        EXPECT_EQ(sign(0), e[1]);
    }
    clickRow(1, 10);
    // The generated name lists the weights, three characters wide, for the 12 listed predictors
    // and leaves out the constants.
    EXPECT_EQ(doc.contrastNames[0], "  0  1  0  0  0  0  0  0  0  0  0  0");
    EXPECT_EQ(dlg->ui.ContrastNameEd->text(), doc.contrastNames[0]);
    for (int p = 2; p < 12; ++p)
        EXPECT_EQ(weight(p), 0);   // no Ctrl: no copy
}

TEST_F(OverlayDlgTest, CtrlCopiesToTheSameConditionOnly)
{
    open();
    clickRow(0, 10, Qt::ControlModifier);
    // Subject s has A at 2 * s and B at 2 * s + 1, so the copy has to reach the even indices and
    // leave the odd ones at 0.
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(weight(2 * s), 1) << s;
        EXPECT_EQ(weight(2 * s + 1), 0) << s;
        EXPECT_EQ(sign(2 * s), 1);
    }
    g_CtrlReleaseKey = true;   // as the main window's filter keeps it
    // The click itself carries no modifier; the copy is triggered by the global flag alone.
    clickRow(1, 10);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(weight(2 * s + 1), 1) << s;
}

TEST_F(OverlayDlgTest, ShiftAsksForTheWeight)
{
    open();
    // Answers are used up in order, one per Shift click: a number, a text that is no number, a
    // cancelled prompt and a confirmed empty one.
    rec.inputAnswers = {QVariant(QStringLiteral("-3")), QVariant(QStringLiteral("x")), std::nullopt,
                        QVariant(QString())};
    clickRow(0, 10, Qt::ShiftModifier);
    ASSERT_EQ(rec.inputRequests.size(), 1u);
    EXPECT_EQ(rec.inputRequests[0].title, "Cerebrix ZN");
    EXPECT_EQ(rec.inputRequests[0].label, "Enter Contrast Value");
    EXPECT_EQ(weight(0), -3);
    EXPECT_EQ(sign(0), 2);
    clickRow(0, 10, Qt::ShiftModifier);
    // "x" is taken as 0 and replaces the -3 typed before, so the icon is cleared too.
    EXPECT_EQ(weight(0), 0);
    EXPECT_EQ(sign(0), 0);
    clickRow(1, 10, Qt::ShiftModifier);   // cancelled
    clickRow(1, 10, Qt::ShiftModifier);   // confirmed empty
    EXPECT_EQ(weight(1), 0);
}

TEST_F(OverlayDlgTest, BalanceAndTypedWeightsPastTheIntRange)
{
    open();
    // The product 50000 * 50001 = 2,500,050,000 exceeds the largest 32-bit int, 2,147,483,647, so
    // balancing by plain int products would overflow. The expected result is the smallest pair, 1
    // and -1.
    rec.inputAnswers = {QVariant(QStringLiteral("50000")), QVariant(QStringLiteral("-50001"))};
    clickRow(0, 10, Qt::ShiftModifier);
    clickRow(1, 10, Qt::ShiftModifier);
    click("BalanceBtn");
    EXPECT_EQ(weight(0), 1);
    EXPECT_EQ(weight(1), -1);
    clickRow(2, 10);   // +1 +(-1) +1 -> 1 -2 1 ... on the listed predictors
    click("BalanceBtn");
    // Before balancing the weights are 1 -1 1: the positive side sums to 2 and the negative to 1,
    // so the negative weight is doubled and the total becomes 0.
    EXPECT_EQ(weight(0), 1);
    EXPECT_EQ(weight(1), -2);
    EXPECT_EQ(weight(2), 1);
    EXPECT_EQ(dlg->ui.ContrastNameEd->text(), "  1 -2  1  0  0  0  0  0  0  0  0  0");
    click("ClearContrastBtn");
    EXPECT_EQ(weight(0), 0);
    click("FillContrastBtn");
    EXPECT_EQ(weight(11), 1);
    EXPECT_EQ(weight(12), 0);   // a constant
}

TEST_F(OverlayDlgTest, GreaterThanZeroSetsAndTheirRefusals)
{
    open();
    // Two positive weights and one negative: the plus button adds two contrasts, for predictors 0
    // and 3, and the minus button later adds one for predictor 2.
    setWeights(0, {1, 0, -1, 1});
    click("AddPlusGtZeroContrastsBtn");
    ASSERT_EQ(doc.nrOfContrasts, 3);
    EXPECT_EQ(weight(0, 1), 1);
    EXPECT_EQ(weight(3, 2), 1);
    EXPECT_EQ(weight(2, 2), 0);
    // The added contrasts do not become current, so the minus button still works from the original
    // contrast.
    EXPECT_EQ(dlg->ui.m_CurrentContrast->value(), 1);
    EXPECT_EQ(label(), "/3");
    EXPECT_TRUE(dlg->ui.m_ConjunctionAnalysis->isChecked());
    click("AddMinusGtZeroContrastsBtn");
    EXPECT_EQ(doc.nrOfContrasts, 4);
    // The negative weight of the source turns into +1 in its own contrast, as the set tests each
    // effect for being greater than zero.
    EXPECT_EQ(weight(2, 3), 1);

    click("DeleteAllBtn");
    // Deleting leaves one contrast, so the dialog keeps something to edit.
    EXPECT_EQ(doc.nrOfContrasts, 1);
    EXPECT_EQ(label(), "/1");
    doc.glmRFX = true;
    doc.glmNrOfSubjects = 6;
    click("AddPlusGtZeroContrastsBtn");
    EXPECT_TRUE(rec.hasMessageContaining("INFO: This function is only available for non-RFX-GLMs."));
    doc.glmRFX = false;
    // The random-effects flag is taken back and the contrasts removed, so that the click reaches
    // the second refusal and not the first; the cleared recorder keeps the earlier message out of
    // the check.
    doc.clearContrasts();
    rec.clear();
    click("AddMinusGtZeroContrastsBtn");
    EXPECT_TRUE(rec.hasMessageContaining("INFO: To use this function, at least one contrast must be defined."));
}

TEST_F(OverlayDlgTest, RandomEffectsGLMAdaptations)
{
    doc.glmRFX = true;
    doc.glmNrOfSubjects = 6;
    // A, B and the constant of one subject.
    doc.glmNrOfSubjectPredictors = 3;
    doc.glmFileName = path("group.glm");
    open();
    EXPECT_EQ(dlg->windowTitle(), " Overlay RFX GLM Contrasts - group.glm");
    EXPECT_FALSE(dlg->ui.m_TwoSetRC->isVisible());
    EXPECT_TRUE(dlg->randomEffectsAnalysis);
    clickRow(0, 10);   // an RFX GLM copies without Ctrl
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(weight(2 * s), 1);
    // With the same weight for A in all six subjects the name is formed from the condition and not
    // from the list of weights.
    EXPECT_EQ(doc.contrastNames[0], "A ");
    // The button starts hidden and is shown after this flag is set and the display check runs.
    dlg->ancovaAvailable = true;
    dlg->checkDisplayOfANCOVABtn();
    EXPECT_TRUE(dlg->ui.ANCOVABtn->isVisible());
    click("ANCOVABtn");
    // The dialog closes as rejected; ancovaRequested is what tells this apart from a plain Cancel.
    EXPECT_TRUE(dlg->ancovaRequested);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(OverlayDlgTest, OkAndCancelWriteTheDocument)
{
    open();
    dlg->ui.m_TwoSetRC->setChecked(true);
    // With just a positive weight the two-set coding has no second set, so OK is refused, the
    // option is unticked and the dialog stays open.
    clickRow(0, 10);
    click("OkBtn");
    EXPECT_TRUE(rec.hasMessageContaining("two set relative contribution color coding"));
    EXPECT_FALSE(dlg->ui.m_TwoSetRC->isChecked());
    EXPECT_TRUE(dlg->isVisible());
    dlg->ui.m_TwoSetRC->setChecked(true);
    // Two clicks take predictor 1 from 0 over +1 to -1, which supplies the negative set and lets
    // OK pass.
    clickRow(1, 10);
    clickRow(1, 10);
    click("OkBtn");
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(doc.glmOverlayTwoSetRC);
    // The document counts contrasts from 0, the dialog's spin box from 1.
    EXPECT_EQ(doc.currentContrastIndex, 0);

    // Stored contrasts of another width are dropped on opening.
    doc.nrOfContrastValues = 5;
    open();
    EXPECT_EQ(doc.nrOfContrasts, 1);
    // The new width is the number of predictors, constants included: 12 + 6.
    EXPECT_EQ(doc.nrOfContrastValues, 18);
    // The document still has the flag set by the earlier OK, but a newly opened dialog starts with
    // the option off, and Cancel then clears the flag in the document as well.
    EXPECT_FALSE(dlg->ui.m_TwoSetRC->isChecked());
    click("CancelBtn");
    EXPECT_FALSE(doc.glmOverlayTwoSetRC);
}

TEST_F(OverlayDlgTest, ContrastFilesAndTheirFailures)
{
    open();
    // Two additions to the initial contrast make three. Index 1 stays without weights, so that
    // saving has an empty contrast to drop.
    click("AddContrastBtn");
    click("AddContrastBtn");
    setWeights(0, {1, -1});
    setWeights(2, {0, 0, 1, -1});
    // Given without an extension; the file is expected as c.ctr.
    rec.fileAnswers = {path("c")};
    click("SaveCTRBtn");
    EXPECT_TRUE(QFile::exists(path("c.ctr")));
    EXPECT_EQ(doc.nrOfContrasts, 2);
    EXPECT_EQ(label(), "/2");
    EXPECT_EQ(dlg->ui.m_CurrentContrast->value(), 1);
    // The former contrast 2 has moved to index 1 once the empty one is gone, so its -1 on
    // predictor 3 is found there.
    EXPECT_EQ(weight(3, 1), -1);

    // A failed write does not bring the older file of that name back.
    click("AddContrastBtn");
    click("AddContrastBtn");
    setWeights(3, {1});
    // The double quote in the name makes the write fail. Index 2 is left empty here to see what
    // happens to it in that case.
    doc.contrastNames[3] = QStringLiteral("say \"A\"");
    rec.fileAnswers = {path("c.ctr")};
    click("SaveCTRBtn");
    EXPECT_TRUE(rec.hasMessageContaining("double quote"));
    // The empty contrast is dropped although the write fails: four become three, and the quoted
    // name moves from index 3 to 2.
    EXPECT_EQ(doc.nrOfContrasts, 3);
    EXPECT_EQ(doc.contrastNames[2], "say \"A\"");
    EXPECT_EQ(label(), "/3");

    // Reading back.
    rec.fileAnswers = {path("c.ctr")};
    click("LoadCTRBtn");
    // The file still holds the two contrasts of the first save, so the failed write has not
    // replaced it.
    EXPECT_EQ(doc.nrOfContrasts, 2);
    EXPECT_EQ(label(), "/2");
    EXPECT_EQ(sign(0), 1);
    EXPECT_EQ(sign(1), 2);

    // A GLM file that cannot be read changes neither GLM, contrasts nor dialog.
    QFile bad(path("bad.glm"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a GLM");
    // Closing flushes the text to disk before the dialog reads the file.
    bad.close();
    // Ticked beforehand so that a reset of the dialog during the failed load would be noticed.
    dlg->ui.m_ConjunctionAnalysis->setChecked(true);
    rec.clear();
    rec.fileAnswers = {path("bad.glm")};
    click("LoadGLMBtn");
    EXPECT_FALSE(rec.messages.empty());
    EXPECT_EQ(doc.nrOfContrasts, 2);
    EXPECT_EQ(doc.NrOfPredictors, 18);
    EXPECT_EQ(label(), "/2");
    EXPECT_TRUE(dlg->ui.m_ConjunctionAnalysis->isChecked());
}

TEST_F(OverlayDlgTest, EditNameAndItsRefusals)
{
    open();
    // Starts without a selection to reach the refusal first.
    list()->clearSelection();
    click("EditNameBtn");
    EXPECT_TRUE(rec.hasMessageContaining("INFO: You must first select a predictor before using this function."));
    list()->topLevelItem(1)->setSelected(true);
    rec.inputAnswers = {QVariant(QStringLiteral("Faces"))};
    click("EditNameBtn");
    ASSERT_EQ(rec.inputRequests.size(), 1u);
    EXPECT_EQ(rec.inputRequests[0].title, " Cerebrix ZN");
    // The prompt offers the present name; the answer then has to appear both in the document and
    // in the list.
    EXPECT_EQ(rec.inputRequests[0].text, "S1: B");
    EXPECT_EQ(doc.PredictorNames[1], "Faces");
    EXPECT_EQ(list()->topLevelItem(1)->text(1), "Faces");
}

// ---- The options dialog ----

class OverlayOptionsTest : public OverlayDlgTest {
protected:
    // Opens the options from the dialog; act works them and closes them.
    void options(const std::function<void(OverlayGLMOptionsDlg&)>& act)
    {
        // Registered before the click, because the click returns only when the modal dialog has
        // closed. act must therefore close the dialog itself. A failed ASSERT inside leaves just
        // the lambda, which is why ran() is checked afterwards.
        const ModalCheck shown = whenModalShows([&](QWidget* w) {
            auto* o = qobject_cast<OverlayGLMOptionsDlg*>(w);
            ASSERT_TRUE(o);
            EXPECT_EQ(o->objectName(), "OverlayGLMOptionsDlg");
            act(*o);
        });
        click("OptionsBtn");
        EXPECT_TRUE(shown.ran());
    }
    void grouping(OverlayGLMOptionsDlg& o, const QStringList& groups, bool ok = true)
    {
        // Works the same way one level deeper: the grouping dialog opens from inside the options
        // dialog, so its check is set up while the outer handler is still running.
        const ModalCheck shown = whenModalShows([&](QWidget* w) {
            auto* g = qobject_cast<SubjectGroupingDlg*>(w);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->objectName(), "SubjectGroupingDlg");
            QTableWidget* t = g->SubjectGroupAssignmentTblWdg;
            EXPECT_EQ(t->rowCount(), groups.size());
            // Bounded by both sizes, so a wrong row count is reported by the check above without
            // touching an item that does not exist.
            for (int i = 0; i < groups.size() && i < t->rowCount(); ++i)
                t->item(i, 1)->setText(groups[i]);
            (ok ? g->OkBtn : g->CancelBtn)->click();
        });
        o.SpecifyGroupsBtn->click();
        EXPECT_TRUE(shown.ran());
    }
};

TEST_F(OverlayOptionsTest, EnableTable)
{
    // The first four fields after the brace set up the case; the others are the expected enabled
    // states of the option groups.
    struct Case {
        const char* type;
        bool rfx;
        int separate;
        bool twoSetOrConjunction;
        bool randomEffectsGroup, eachSubject, betaMaps, psc, twoSetGroup, contribution;
    } cases[] = {
        {".fmr", false, 0, false, false, false, false, true, true, true},
        {".vmr", false, 0, false, true, false, true, true, true, true},
        {".vmr", false, 2, false, true, true, true, false, true, true},   // six studies, not per study
        {".vmr", true, 2, false, true, true, true, true, false, false},
        {".vmr", false, 1, true, true, false, false, false, true, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.type) + " rfx " + std::to_string(t.rfx) + " sep " + std::to_string(t.separate));
        doc.TypeExtension = QLatin1String(t.type);
        doc.glmRFX = t.rfx;
        doc.glmNrOfSubjects = 6;
        doc.glmSeparatePredictors = t.separate;
        // Without separate predictors the GLM counts as a single study, otherwise as six.
        doc.NrOfStudies = t.separate == 0 ? 1 : 6;
        // Switched on in the document for each case, so that the percent option has to be checked
        // exactly where it is enabled.
        doc.glmOverlayPSC = true;
        open();
        dlg->ui.m_ConjunctionAnalysis->setChecked(t.twoSetOrConjunction);
        options([&](OverlayGLMOptionsDlg& o) {
            EXPECT_EQ(o.RandomEffectsGrpBx->isEnabled(), t.randomEffectsGroup);
            EXPECT_EQ(o.GLM2VMPGrpBx->isEnabled(), t.randomEffectsGroup);
            EXPECT_EQ(o.CreateMapsForEachSubjectOp->isEnabled(), t.eachSubject);
            EXPECT_EQ(o.CreateBetaMapsOp->isEnabled(), t.betaMaps);
            EXPECT_EQ(o.PercentSignalMapsOp->isEnabled(), t.psc);
            EXPECT_EQ(o.PercentSignalMapsOp->isChecked(), t.psc);
            EXPECT_EQ(o.TwoSetColorCodingGrpBx->isEnabled(), t.twoSetGroup);
            EXPECT_EQ(o.m_OnlyPlusAsContribution->isEnabled(), t.contribution);
            EXPECT_FALSE(o.ProjectOnMeshSSMFileGrpBx->isVisible());
            // For a random-effects GLM the analysis cannot be switched off: a click leaves the box
            // ticked, and the same holds for the plus-as-contrast option.
            if (t.rfx) {
                EXPECT_TRUE(o.m_RandomEffectsAnalysis->isChecked());
                o.m_RandomEffectsAnalysis->click();
                EXPECT_TRUE(o.m_RandomEffectsAnalysis->isChecked());
                o.m_OnlyPlusAsContrast->click();
                EXPECT_TRUE(o.m_OnlyPlusAsContrast->isChecked());
            }
            o.reject();
        });
    }
}

TEST_F(OverlayOptionsTest, FactsAndReadBack)
{
    doc.CorrectForSerialCorrelations = true;
    doc.glmMeanAR1Before = 0.31f;
    // A correlation cannot lie below -1, so -2 is shown as n/a and not as a number.
    doc.glmMeanAR1After = -2.0f;
    doc.glmNrOfMaskVoxels = 0;
    open();
    // Set on the open overlay dialog, since the options take their start values from it and write
    // them back to it.
    dlg->extremeRCThreshold = 0.25f;
    dlg->twoSetPThreshold = 0.0001f;
    options([](OverlayGLMOptionsDlg& o) {
        EXPECT_EQ(o.m_AR1Corrected->text(), "yes");
        EXPECT_EQ(o.m_MeanAR1BeforeCorrection->text(), "0.3100");
        EXPECT_EQ(o.m_MeanAR1AfterCorrection->text(), "n/a");
        EXPECT_EQ(o.m_MaskBasedStatistics->text(), "no");
        EXPECT_EQ(o.m_NrOfVoxelsForMCC->text(), "n/a");
        EXPECT_EQ(o.m_ExtremeValuesThreshold->text(), "0.25");
        EXPECT_EQ(o.m_TwoSetSignificancePValue->text(), "0.0001");
        EXPECT_TRUE(o.m_ShowSignificance->isChecked());
        o.m_ShowRelativeContribution->click();
        EXPECT_FALSE(o.m_ShowSignificance->isChecked());
        // Text that is no number is read back as 0, replacing the earlier 0.25.
        o.m_ExtremeValuesThreshold->setText("x");
        o.m_ShowConfoundPreds->setChecked(true);
        // Choosing the contribution option releases the contrast option; the two exclude each
        // other.
        o.m_OnlyPlusAsContribution->click();
        EXPECT_FALSE(o.m_OnlyPlusAsContrast->isChecked());
        o.OkBtn->click();
    });
    EXPECT_FLOAT_EQ(dlg->extremeRCThreshold, 0.0f);
    EXPECT_FLOAT_EQ(dlg->twoSetDisplayMode, 0.0f);
    EXPECT_FALSE(dlg->onlyPlusAsContrast);
    EXPECT_TRUE(dlg->showConfoundPredictors);
    // The 12 conditions plus the 6 constants, as the confounds are now listed.
    EXPECT_EQ(list()->topLevelItemCount(), 18);
    click("OkBtn");
    EXPECT_TRUE(docShowsConfoundPredictors(doc));
}

TEST_F(OverlayOptionsTest, GroupsAreKeptAfterCancelAndRefusedWhenWrong)
{
    open();
    options([&](OverlayGLMOptionsDlg& o) {
        EXPECT_FALSE(o.SpecifyGroupsBtn->isEnabled());
        o.m_RandomEffectsAnalysis->click();
        EXPECT_TRUE(o.SpecifyGroupsBtn->isEnabled());
        EXPECT_TRUE(o.ConjunctionOfRFXOption->isEnabled());
        EXPECT_FALSE(o.RFXOfConjunctionOption->isEnabled());
        // Three subjects in each group; the refusal tested further down names 3 as the minimum.
        grouping(o, {"1", "1", "2", "2", "2", "1"});
        o.reject();
    });
    // The grouping dialog's OK writes to the document directly, so rejecting the options
    // afterwards does not undo it.
    EXPECT_TRUE(doc.rfxTwoGroups);
    EXPECT_EQ(doc.rfxSubjectGroup, (std::vector<int>{1, 1, 2, 2, 2, 1}));
    EXPECT_FALSE(dlg->randomEffectsAnalysis);   // Cancel takes nothing else back

    // The stored groups open the table again; Cancel changes nothing.
    options([&](OverlayGLMOptionsDlg& o) {
        // The rejected options left the analysis off, so it has to be ticked again before the
        // groups can be opened.
        o.m_RandomEffectsAnalysis->click();
        const ModalCheck shown = whenModalShows([](QWidget* w) {
            auto* g = qobject_cast<SubjectGroupingDlg*>(w);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->SubjectGroupAssignmentTblWdg->item(2, 1)->text(), "2");
            EXPECT_EQ(g->SubjectGroupAssignmentTblWdg->item(0, 0)->text(), "S1");
            g->CancelBtn->click();
        });
        o.SpecifyGroupsBtn->click();
        EXPECT_TRUE(shown.ran());
        // The 3 is refused, and the valid grouping stored before is switched off as well.
        grouping(o, {"1", "1", "3", "2", "2", "1"});
        o.reject();
    });
    EXPECT_FALSE(doc.rfxTwoGroups);
    EXPECT_TRUE(rec.hasMessageContaining("you may only enter group values of \"1\" and \"2\". "));

    // Names that no longer split into subject and condition: no subjects, refused.
    doc.PredictorNames[0] = QStringLiteral("Renamed");
    rec.clear();
    options([&](OverlayGLMOptionsDlg& o) {
        o.m_RandomEffectsAnalysis->click();
        // The empty list also states that the table is expected to have no rows.
        grouping(o, {});
        o.reject();
    });
    EXPECT_TRUE(rec.hasMessageContaining("Less than 3 subjects in group detected."));
    EXPECT_FALSE(doc.rfxTwoGroups);
    EXPECT_TRUE(doc.rfxSubjectGroup.empty());

    // Without separate subject predictors the grouping is refused.
    doc.glmSeparatePredictors = 0;
    rec.clear();
    options([](OverlayGLMOptionsDlg& o) {
        o.m_RandomEffectsAnalysis->click();
        EXPECT_FALSE(o.m_RandomEffectsAnalysis->isChecked());
        // Called directly, because the button that normally leads here depends on the analysis,
        // whose box has just refused the tick.
        o.callSubjectGroupingDlg();
        o.reject();
    });
    EXPECT_TRUE(rec.hasMessageContaining("requires a GLM with \"separate subject predictors\""));
    EXPECT_TRUE(rec.hasMessageContaining("only available for random effects analyses"));
}

TEST_F(OverlayOptionsTest, CreateMapsClosesBothDialogs)
{
    doc.glmRFX = true;
    doc.glmNrOfSubjects = 6;
    open();
    options([](OverlayGLMOptionsDlg& o) {
        o.CreateMapsForEachSubjectOp->setChecked(true);
        // Leaves the dialog open, so the same handler can tick the beta maps and try again.
        o.CreateMapsForAllContrastsBtn->click();   // RFX without beta maps: refused, stays open
        EXPECT_TRUE(o.isVisible());
        o.CreateBetaMapsOp->setChecked(true);
        o.CreateMapsForAllContrastsBtn->click();
        // A result code of its own, apart from accepted and rejected, makes the overlay dialog
        // close too; that one ends as rejected.
        EXPECT_EQ(o.result(), OverlayGLMOptionsDlg::kMapsCreated);
    });
    EXPECT_TRUE(rec.hasMessageContaining("only if \"Create beta maps\" is turned on."));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(OverlayOptionsTest, ReferencedVTCFilesMoveToANewBase)
{
    doc.StudyNames = {"/d/a/s1/r1.vtc", "/d/a/s2/r1.vtc", "/d/a/s1/r2.vtc", "/d/a/s3/r1.vtc", "/d/a/s4/r1.vtc",
                      "/d/a/s5/r1.vtc"};
    open();
    // Cancel comes first: it has to leave the names alone, so the second round can expect the same
    // base directory again.
    for (const bool ok : {false, true}) {
        options([&](OverlayGLMOptionsDlg& o) {
            const ModalCheck shown = whenModalShows([&](QWidget* w) {
                auto* v = qobject_cast<ReferencedVTCFilesDlg*>(w);
                ASSERT_TRUE(v);
                EXPECT_EQ(v->objectName(), "ReferencedVTCFilesDlg");
                EXPECT_EQ(v->BaseDirectoryLE->text(), "/d/a/");
                ASSERT_EQ(v->VTCFilesListBox->count(), 6);
                // The list shows paths relative to the longest directory common to the six files.
                EXPECT_EQ(v->VTCFilesListBox->item(2)->text(), "s1/r2.vtc");
                rec.fileAnswers = {};
                v->BrowseFolderBtn->click();   // cancelled: the base stays
                EXPECT_EQ(v->BaseDirectoryLE->text(), "/d/a/");
                // Given without a trailing slash; the joined result is still /e/s1/r2.vtc.
                rec.fileAnswers = {QStringLiteral("/e")};
                v->BrowseFolderBtn->click();
                (ok ? v->OkBtn : v->CancelBtn)->click();
            });
            o.VTCListBtn->click();
            EXPECT_TRUE(shown.ran());
            o.reject();
        });
        EXPECT_EQ(doc.StudyNames[2], ok ? "/e/s1/r2.vtc" : "/d/a/s1/r2.vtc");
    }
}

// ---- The overlay command ----

QString dataFile(const char* name)
{
    return testDataPath(QString()) + QLatin1String(name);
}

// Runs the command through the real main window, so the dialog is created by the command and
// reached from the tests through whenModalShows.
class OverlayCommandTest : public MainWindowSuite {
protected:
    CerebrixZnDoc* vmrWindow()
    {
        MDIWindow* w = window->newMDIWindow(true);
        if (!w || !w->doc)
            return nullptr;
        w->doc->TypeExtension = QStringLiteral(".vmr");
        w->doc->ResolutionX = w->doc->ResolutionY = w->doc->DimZ = 256;
        return w->doc;
    }
    RecordingFeedback rec;
};

TEST_F(OverlayCommandTest, ReadBackAndNoMapWithoutWeights)
{
    CerebrixZnDoc* doc = vmrWindow();
    ASSERT_TRUE(doc);
    sixSubjectGLM(*doc);
    // One value above and one below the valid range of 0 to 1: 1.7 has to arrive in the document
    // as 1 and -0.2 as 0.
    for (const float rc : {1.7f, -0.2f}) {
        // Set again in each round, so that the command has to clear it each time.
        doc->glmOverlayPSC = true;
        const ModalCheck shown = whenModalShows([rc](QWidget* w) {
            auto* d = qobject_cast<OverlayGLMDlg*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->objectName(), "OverlayGLMDlg");
            d->extremeRCThreshold = rc;
            d->ui.m_ConjunctionAnalysis->setChecked(true);
            d->ui.OkBtn->click();
        });
        // Returns after the dialog has closed, so the handler must be registered before this call.
        window->slotOverlayGLM();
        ASSERT_TRUE(shown.ran());
        EXPECT_FLOAT_EQ(doc->glmOverlayExtremeFraction, rc > 1 ? 1.0f : 0.0f);
        EXPECT_FALSE(doc->glmOverlayPSC);
        EXPECT_EQ(doc->nrOfContrasts, 0);   // the all-zero contrast is dropped, no map
        EXPECT_EQ(doc->cmpNrOfMaps, 0);
    }
    // Cancel switches the percent maps off; the menu entry and the Ctrl step reach the command.
    doc->glmOverlayPSC = true;
    QAction* action = window->findChild<QAction*>("overlayGLMAction");
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isEnabled());
    const ModalCheck cancelled = whenModalShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    action->trigger();
    ASSERT_TRUE(cancelled.ran());
    EXPECT_FALSE(doc->glmOverlayPSC);

    // "RFX ANCOVA..." shows once the main window can open the ANCOVA dialog, and reaches it.
    std::vector<int> sources;
    // Giving the window a callback is what makes the ANCOVA button appear; the recorded argument
    // shows that it was called once, with 1.
    window->callANCOVADlg = [&sources](int source) { sources.push_back(source); };
    const ModalCheck ancova = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<OverlayGLMDlg*>(w);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->ui.ANCOVABtn->isVisible());
        d->ui.ANCOVABtn->click();
    });
    window->slotOverlayGLM();
    ASSERT_TRUE(ancova.ran());
    EXPECT_EQ(sources, std::vector<int>{1});
    EXPECT_TRUE(rec.statusTexts.contains(" Run a random effects ANCOVA analysis..."));
    // The lambda refers to the local vector, so it is removed before that vector goes out of
    // scope.
    window->callANCOVADlg = nullptr;
}

TEST_F(OverlayCommandTest, SixSubjectRandomEffectsContrastEndToEnd)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    QString out;
    QFile writer(dataFile("multi_study_writer.py"));
    ASSERT_TRUE(writer.open(QIODevice::ReadOnly));
    ASSERT_TRUE(runPython(QString::fromUtf8(writer.readAll()), out, {dir.path()})) << out.toStdString();
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Two more subjects from copies of the written ones.
    for (const auto& [from, to] : {std::pair{"S2_a", "S5_a"}, std::pair{"S3_a", "S6_a"}})
        for (const char* ext : {".vtc", ".sdm"})
            ASSERT_TRUE(QFile::copy(dir.filePath(QLatin1String(from) + ext), dir.filePath(QLatin1String(to) + ext)));
    CerebrixZnDoc* doc = vmrWindow();
    ASSERT_TRUE(doc);
    doc->glmIntensityThreshold = 100;
    doc->mdmZTransformation = 0;
    // Separate predictors per subject, which the random-effects fit and the later grouping build
    // on.
    doc->mdmSeparatePredictors = 2;
    doc->clearStudiesGLM();
    for (const char* s : {"S1_a", "S2_a", "S3_a", "S4_a", "S5_a", "S6_a"})
        doc->addStudyAndDesignMatrix(dir.filePath(QLatin1String(s) + ".vtc"), dir.filePath(QLatin1String(s) + ".sdm"));
    ASSERT_TRUE(doc->computeMultiStudyRFXGLM(false, 2, nullptr)) << rec.lastMessageText().toStdString();
    ASSERT_TRUE(doc->glmRFX);
    ASSERT_EQ(doc->glmNrOfSubjects, 6);
    doc->clearContrasts();
    // The map check is made against this count, so maps already present do not disturb it.
    const int mapsBefore = doc->cmpNrOfMaps;

    const QString ctr = dir.filePath("AvsB.ctr");
    const ModalCheck shown = whenModalShows([&](QWidget* w) {
        auto* d = qobject_cast<OverlayGLMDlg*>(w);
        ASSERT_TRUE(d);
        QTreeWidget* list = d->ui.PredictorListTrWdg;
        ASSERT_GE(list->topLevelItemCount(), 12);
        const auto clickAt = [&](int row) {
            const QRect r = list->visualItemRect(list->topLevelItem(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, r.center().y()));
        };
        // Row 0 goes to +1 and row 1 over +1 to -1. On a random-effects GLM the clicks are copied
        // to the other subjects, giving A minus B for all six.
        clickAt(0);
        clickAt(1);
        clickAt(1);
        // Six times +1 and six times -1 already sum to 0, so balancing keeps the weights at 1 and
        // -1.
        d->ui.BalanceBtn->click();
        rec.fileAnswers = {ctr};
        d->ui.SaveCTRBtn->click();
        // The save has used up the first answer, so the load needs its own.
        rec.fileAnswers = {ctr};
        d->ui.LoadCTRBtn->click();
        EXPECT_EQ(d->ui.NrOfContrastsLbl->text(), "/1");
        // Three modal dialogs are nested here; each handler is registered just before the click
        // that opens its dialog, and each closes its own so that the outer one can go on.
        const ModalCheck opts = whenModalShows([&](QWidget* o) {
            auto* od = qobject_cast<OverlayGLMOptionsDlg*>(o);
            ASSERT_TRUE(od);
            const ModalCheck groups = whenModalShows([](QWidget* g) {
                auto* gd = qobject_cast<SubjectGroupingDlg*>(g);
                ASSERT_TRUE(gd);
                ASSERT_EQ(gd->SubjectGroupAssignmentTblWdg->rowCount(), 6);
                for (int i = 0; i < 6; ++i)
                    gd->SubjectGroupAssignmentTblWdg->item(i, 1)->setText(i < 3 ? "1" : "2");
                gd->OkBtn->click();
            });
            od->SpecifyGroupsBtn->click();
            EXPECT_TRUE(groups.ran());
            od->OkBtn->click();
        });
        d->ui.OptionsBtn->click();
        EXPECT_TRUE(opts.ran());
        d->ui.OkBtn->click();
    });
    window->slotOverlayGLM();
    // Restored before the assertions below, so that a failure there does not leave later tests in
    // the temporary directory.
    QDir::setCurrent(old);
    ASSERT_TRUE(shown.ran());
    EXPECT_TRUE(QFile::exists(ctr));
    EXPECT_TRUE(doc->rfxTwoGroups);
    EXPECT_EQ(doc->rfxSubjectGroup, (std::vector<int>{1, 1, 1, 2, 2, 2}));
    ASSERT_EQ(doc->nrOfContrasts, 1);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(contrastWeightAt(*doc, 0, 2 * s), 1) << s;
        EXPECT_EQ(contrastWeightAt(*doc, 0, 2 * s + 1), -1) << s;
    }
    // One contrast leaves nothing to combine, so no conjunction is stored.
    EXPECT_EQ(doc->glmOverlayConjunction, 0);
    ASSERT_EQ(doc->cmpNrOfMaps, mapsBefore + 1);
    EXPECT_EQ(doc->CMPs[size_t(doc->cmpNrOfMaps - 1)].cmpMapName, doc->contrastNames[0]);
    // The saved and reloaded contrast is named by its conditions: A is weighted positively, B
    // negatively.
    EXPECT_EQ(doc->contrastNames[0], "A > B ");

    // A threshold step clicked with Ctrl opens the overlay instead of stepping.
    const float lower = doc->CMPs[size_t(doc->cmpNrOfMaps - 1)].cmpThreshMin;
    // Stands in for a held Ctrl key, as no key event is sent.
    g_CtrlReleaseKey = true;
    const ModalCheck again = whenModalShows([](QWidget* w) {
        EXPECT_EQ(w->objectName(), "OverlayGLMDlg");
        qobject_cast<QDialog*>(w)->reject();
    });
    window->slotIncreaseThreshold();
    EXPECT_TRUE(again.ran());
    // The command uses up the flag; left set, the next threshold step would open the dialog again.
    EXPECT_FALSE(g_CtrlReleaseKey);
    EXPECT_FLOAT_EQ(doc->CMPs[size_t(doc->cmpNrOfMaps - 1)].cmpThreshMin, lower);
}

}  // namespace
