// The single-study, serial-correlation and correlation option dialogs
// offscreen, driven by object name: the grid, level names, the controls each
// kind of data hides, the result code of every button, the buttons that act
// at once (kept after Cancel), the design-matrix preview, and the editors'
// Options buttons with the dialogs installed.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/recording_feedback.h"
#include "glm/dialogs/correlation_test_dlg.h"
#include "glm/dialogs/correlation_test_options_dlg.h"
#include "glm/dialogs/glm_options_hooks.h"
#include "glm/dialogs/glm_serial_correlation_options_dlg.h"
#include "glm/dialogs/glm_single_study_dlg.h"
#include "glm/dialogs/glm_single_study_options_dlg.h"
#include "maps/dialogs/fdr_dlg.h"
#include "app/cerebrix_zn.h"
#include "plots/plot2d_dlg.h"
#include "tests/support/functional_project.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/when_modal_shows.h"
#include "views/slice/cerebrix_zn_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a protocol condition with a single interval. The interval count has to agree with the
// lengths of `from` and `to`, so all three are filled together here.
ProtocolCondition cond(const char* name, int from, int to)
{
    ProtocolCondition c;
    c.name = name;
    c.nrOfIntervals = 1;
    c.from = {from};
    c.to = {to};
    return c;
}

// Supplies the values the dialogs are loaded with: two predictors over five time points, stored
// one predictor after the other. The first five numbers are "Faces" (1, 0, 1, 0, 1), the last five
// are "Zero". If the predictor or time point count changes, `predictorValues` has to change with
// it, as it must hold their product, here 10.
DesignOptionsValues designValues(int kind, QStringList conditions = {"Rest", "Faces", "Houses"})
{
    DesignOptionsValues v;
    v.dataMode = kind;
    v.conditionNames = std::move(conditions);
    v.repetitionTime = 2000.0f;
    v.deconvLags = 10;
    v.nrOfPredictors = 2;
    v.nrOfTimePoints = 5;
    v.predictorValues = {1, 0, 1, 0, 1, 0, 0, 0, 0, 0};
    v.predictorNames = {"Faces", "Zero"};
    // Counted from 1, as the spin box shows it: with two predictors, 3 is the position right after
    // the last one. The editor model counts the same thing from 0.
    v.firstConfoundSpin = 3;
    return v;
}

// Runs the single-study options on v; `act` works the dialog and closes it.
int runSingleStudy(DesignOptionsValues& v, const std::function<void(GLMSingleStudyOptionsDlg&)>& act)
{
    // Armed before the dialog is run, because the run call blocks in the dialog's own event loop.
    // `act` therefore has to end in something that closes the dialog, or the call below does not
    // return.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) { act(*qobject_cast<GLMSingleStudyOptionsDlg*>(w)); });
    const int r = runGLMSingleStudyOptions(nullptr, v);
    // Without this check a dialog that failed to open would skip every expectation inside `act`
    // and the test could still pass.
    EXPECT_TRUE(dialog.ran());
    return r;
}

// The serial-correlation dialog that the Residuals button opens.
void onResiduals(GLMSingleStudyOptionsDlg& dlg, const std::function<void(GLMSerialCorrelationOptionsDlg&)>& act)
{
    // Meant to be called from inside another dialog's `act`, so two modal loops are nested here.
    // ASSERT_NE leaves just this lambda, not the test, which is why the outcome is checked again
    // through `ran()`.
    const ModalCheck dialog = whenModalShows([&](QWidget* w) {
        auto* s = qobject_cast<GLMSerialCorrelationOptionsDlg*>(w);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->objectName(), "GLMSerialCorrelationOptionsDlg");
        act(*s);
    });
    dlg.ResidualsBtn->click();
    EXPECT_TRUE(dialog.ran());
}

// Reads the grid row by row, so a 2 x 2 grid comes out as A1B1, A1B2, A2B1, A2B2. Each cell must
// already hold an item, even an empty one, since the pointer is used unchecked.
QStringList cellTexts(const QTableWidget* t)
{
    QStringList s;
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            s << t->item(r, c)->text();
    return s;
}

}  // namespace

TEST(GLMOptionsDlgs, GridLevelNamesAndDisabledGroups)
{
    RecordingFeedback rec;
    GLMSingleStudyOptionsDlg dlg(nullptr, {"1", "2", "3"});
    dlg.load(designValues(1, {"1", "2", "3"}));
    QTableWidget* t = dlg.TwoFactorsTableWdg;
    // The cells are filled with the condition names in order, and the last name repeats once they
    // run out: three names in four cells give 1, 2, 3, 3.
    EXPECT_EQ(cellTexts(t), QStringList({"1", "2", "3", "3"}));
    EXPECT_EQ(t->verticalHeaderItem(1)->text(), "A2 ");
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "B1 ");

    // A rename offers the name less its blank and appends one; an empty text keeps it.
    rec.inputAnswers = {QVariant(QStringLiteral("Low")), QVariant(QStringLiteral("High ")), QVariant(QString()),
                        std::nullopt};
    // The header signal is emitted directly, so no mouse position is needed. The four clicks in
    // this test use up the four queued answers in order; adding or moving a click shifts the
    // answers of all later ones.
    emit t->verticalHeader()->sectionClicked(0);
    EXPECT_EQ(t->verticalHeaderItem(0)->text(), "Low ");
    ASSERT_EQ(rec.inputRequests.size(), 1u);
    EXPECT_EQ(rec.inputRequests[0].text, "A1");
    EXPECT_EQ(rec.inputRequests[0].label, "Enter a value for factor level");
    EXPECT_EQ(rec.inputRequests[0].title, "Cerebrix ZN");
    // This answer already ends in a blank, and the header still ends in just one.
    emit t->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "High ");
    emit t->horizontalHeader()->sectionClicked(0);   // empty
    emit t->horizontalHeader()->sectionClicked(0);   // cancelled
    EXPECT_EQ(t->horizontalHeaderItem(0)->text(), "B1 ");

    // The header texts are read back with their trailing blank; it is gone by the time they become
    // predictor names in the editor.
    DesignOptionsValues back;
    dlg.readInto(back);
    EXPECT_EQ(back.aHeaders, QStringList({"Low ", "A2 "}));
    EXPECT_EQ(back.factorCells, QStringList({"1", "2", "3", "3"}));

    // Three A levels by two B levels make six cells, so the third name now fills the last four.
    // The renamed "Low " is lost as well, because the rebuilt grid starts again from the default
    // names.
    dlg.LevelsOfFactorASpinBox->setValue(3);   // a new grid: names and cells reset
    EXPECT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->verticalHeaderItem(0)->text(), "A1 ");
    EXPECT_EQ(cellTexts(t), QStringList({"1", "2", "3", "3", "3", "3"}));

    // Same kind of data but no condition names: the three design groups are disabled, while the
    // grid still gets its four items with empty texts. The last check, on the first dialog, shows
    // that the missing names cause this and not the kind.
    GLMSingleStudyOptionsDlg none(nullptr, {});
    none.load(designValues(1, {}));
    EXPECT_FALSE(none.OneFactorDesignsGrpBx->isEnabled());
    EXPECT_FALSE(none.TwoFactorialDesignBuilderGrpBx->isEnabled());
    EXPECT_FALSE(none.DeconvolutionGrpBx->isEnabled());
    EXPECT_EQ(cellTexts(none.TwoFactorsTableWdg), QStringList({"", "", "", ""}));
    EXPECT_TRUE(dlg.OneFactorDesignsGrpBx->isEnabled());
}

TEST(GLMOptionsDlgs, ControlsHiddenOrDisabledByKindOfData)
{
    struct Case {
        int kind;
        bool ssmShown, fdrShown, maskEnabled;
    };
    // One row for each kind of data: kind 2 hides the FDR button, kind 3 shows the SSM group and
    // disables the mask group.
    const Case cases[] = {{1, false, true, true}, {2, false, false, true}, {3, true, true, false}};
    for (const Case& c : cases) {
        DesignOptionsValues v = designValues(c.kind);
        v.glm.useSSM = true;   // without a recorded SSM file the box stays off
        GLMSingleStudyOptionsDlg dlg(nullptr, v.conditionNames);
        dlg.load(v);
        // Tested with `isHidden()` because this dialog is loaded but not shown. `isVisible()`
        // would be false for every control here, whatever `load` had decided.
        EXPECT_EQ(!dlg.SSMFileGrpBx->isHidden(), c.ssmShown) << c.kind;
        EXPECT_EQ(!dlg.FDRBtn->isHidden(), c.fdrShown) << c.kind;
        EXPECT_EQ(dlg.CbStatisticsGrpBx->isEnabled(), c.maskEnabled) << c.kind;
        EXPECT_FALSE(dlg.UseSSMFileOp->isChecked()) << c.kind;
        EXPECT_EQ(dlg.windowTitle(), "Single Study GLM Options");
        EXPECT_EQ(dlg.minimumWidth(), 850);
        EXPECT_EQ(dlg.m_ShiftPredsValue->minimum(), -1000);
        EXPECT_EQ(dlg.m_ShiftPredsValue->maximum(), 1000);
        EXPECT_TRUE(dlg.m_ScaleHRFedPred->whatsThis().contains("+1.0.<br>\n\nIf the option \"Only if values >= 0\""));
    }
}

TEST(GLMOptionsDlgs, EveryButtonClosesWithItsCodeOrRequest)
{
    // `code` is the dialog's result and `action` is what `designOptionsAction` makes of that
    // result together with the values. Both are needed: the two z-transform cases differ in their
    // code, whereas the two filter cases share code 8 and are told apart through the values read
    // back.
    struct Case {
        const char* what;
        std::function<void(GLMSingleStudyOptionsDlg&)> press;
        int code;
        DesignOptionsAction::Kind action;
    };
    using K = DesignOptionsAction::Kind;
    const Case cases[] = {
        {"current z", [](auto& d) { d.CurPredZTransfOption->click(); d.ZTransformPredBtn->click(); }, 3, K::ZTransformCurrent},
        {"all z", [](auto& d) { d.ZTransformPredBtn->click(); }, 4, K::ZTransformAll},
        {"scale", [](auto& d) { d.ScaleAllPredictorsBtn->click(); }, 5, K::ScaleAll},
        {"dct", [](auto& d) { d.AddDCTBasisBtn->click(); }, 6, K::AddDCT},
        {"fourier", [](auto& d) { d.AddFourierBasisBtn->click(); }, 7, K::AddFourier},
        {"filter fourier", [](auto& d) { d.HighPassDMFilterBtn->click(); }, 8, K::FilterFourier},
        {"filter dct", [](auto& d) { d.DCTBasisDMFilterOp->click(); d.HighPassDMFilterBtn->click(); }, 8, K::FilterDCT},
        {"ok", [](auto& d) { d.OkBtn->click(); }, 1, K::None},
        {"cancel", [](auto& d) { d.CancelBtn->click(); }, 0, K::None},
    };
    for (const Case& c : cases) {
        DesignOptionsValues v = designValues(1);
        const int r = runSingleStudy(v, [&](GLMSingleStudyOptionsDlg& d) {
            d.ExcludeIntensityThreshSpBx->setValue(321);   // taken over by every code but 0
            c.press(d);
        });
        EXPECT_EQ(r, c.code) << c.what;
        EXPECT_EQ(designOptionsAction(r, v).kind, c.action) << c.what;
        // This holds for Cancel too: the fields are read back into `v` whichever button closed the
        // dialog. Leaving them out after code 0 is the job of `applyDesignOptions`, so a caller
        // must not use `v` directly without looking at the code.
        EXPECT_EQ(v.glm.intensityThreshold, 321) << c.what;
        EXPECT_EQ(v.dctCount, 5);
        EXPECT_EQ(v.fourierCycles, 2);
    }

    // The three definition buttons accept with their request; one pair of
    // exclusion boxes keeps exactly one checked.
    DesignOptionsValues v = designValues(1);
    // A definition button returns 1 just as OK does, so the request fields carry the difference. A
    // request stays 0 when its button was not pressed; the presses here give 1 with neither box
    // checked, 2 with the first left out and 3 with the last left out.
    EXPECT_EQ(runSingleStudy(v, [](auto& d) { d.OneFactorDefinePredsBtn->click(); }), 1);
    EXPECT_EQ(v.oneFactorRequest, 2);   // the stored default leaves the first condition out
    v = designValues(1);
    EXPECT_EQ(runSingleStudy(v, [](auto& d) {
        // The pair reacts to clicks: switching off the checked box puts it back, and clicking the
        // other one moves the check over. The deconvolution boxes further down behave differently
        // and can both be off.
        d.m_TwoFactorsExcludeFirstLevel->click();   // clicked off: checked again
        EXPECT_TRUE(d.m_TwoFactorsExcludeFirstLevel->isChecked());
        d.m_TwoFactorsExcludeLastLevel->click();
        EXPECT_FALSE(d.m_TwoFactorsExcludeFirstLevel->isChecked());
        d.TwoFactorsDefinePredsBtn->click();
    }), 1);
    EXPECT_EQ(v.twoFactorRequest, 3);
    EXPECT_EQ(v.oneFactorRequest, 0);
    v = designValues(1);
    EXPECT_EQ(runSingleStudy(v, [](auto& d) {
        d.m_DeconvExcludeFirstCond->click();   // both off
        EXPECT_EQ(d.m_DeconvDataPoints->value(), 10);
        d.DeconvDefinePredsBtn->click();
    }), 1);
    EXPECT_EQ(v.deconvRequest, 1);
}

TEST(GLMOptionsDlgs, ImmediateButtonsKeepTheirEffectAfterCancel)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    CerebrixZnView view(nullptr, &doc, {});
    // The HRF plot is reached through the view, so the document needs one before Show HRF is
    // pressed.
    doc.View = &view;
    doc.referencedVTCFiles = {"/v/a.vtc", "/v/b.vtc"};
    doc.UseOtherVTCsAsPredictors = true;
    DesignOptionsValues v = designValues(1);
    // The immediate buttons write to this document while the dialog is still open, which is why
    // its fields can change although the dialog ends in Cancel.
    v.document = &doc;
    // Starts unlocked, so that the single click on the lock box below switches the lock on.
    v.lockYRange = false;

    const int r = runSingleStudy(v, [&](GLMSingleStudyOptionsDlg& d) {
        d.resize(900, 400);
        // Show HRF commits the fields and puts the plot square beside the dialog.
        d.TimeToResponsePeakEd->setText("4");
        d.m_ShiftPredsValue->setValue(-3);
        d.m_HRFDelta->setText("2");
        d.ShowHRFBtn->click();
        ASSERT_TRUE(view.hrfPlot);
        Plot2DDlg* plot = view.hrfPlot;
        EXPECT_TRUE(plot->isVisible());
        // The side is taken from the dialog's actual size instead of the 900 x 400 asked for,
        // since the layout may not allow that exact height.
        const int side = std::min(d.width(), d.height());
        EXPECT_EQ(plot->width(), side);
        EXPECT_EQ(plot->height(), side);
        EXPECT_GE(plot->geometry().x(), d.geometry().x() + d.frameGeometry().width());
        EXPECT_EQ(plot->geometry().y(), d.geometry().y());

        // A dispersion of 0 is refused at Show HRF and at OK.
        d.UndershootDispersionEd->setText("0");
        // A second, valid change made along with the bad one. It must not get through on its own:
        // 9 would be stored as 10, but the document still holds the 5 from the first press.
        d.TimeToResponsePeakEd->setText("9");
        d.ShowHRFBtn->click();
        EXPECT_EQ(doc.HRFValues[0], 5.0f);
        d.OkBtn->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(rec.hasMessageContaining("dispersions must be greater than 0"));
        d.UndershootDispersionEd->setText("1");

        // FDR... confirmed.
        {
            // The braces end this check before the Residuals dialog arms its own, so the two do
            // not overlap.
            const ModalCheck fdr = whenModalShows([](QWidget* w) {
                auto* f = qobject_cast<FDRDlg*>(w);
                ASSERT_NE(f, nullptr);
                f->qValueDSpBx->setValue(0.01);
                f->EnableFDROp->setChecked(false);
                // Choosing the c(V) correction is what turns `fdrIndependent` off in the document,
                // checked after the dialog has closed.
                f->cVCorrectionOp->setChecked(true);
                f->OkBtn->click();
            });
            d.FDRBtn->click();
            EXPECT_TRUE(fdr.ran());
        }
        // Residuals...: the stored list and flag show again; keep mean is forced.
        onResiduals(d, [](GLMSerialCorrelationOptionsDlg& s) {
            EXPECT_EQ(s.vtcFiles(), QStringList({"/v/a.vtc", "/v/b.vtc"}));
            EXPECT_TRUE(s.m_EnableOtherVTCsAsPredictors->isChecked());
            EXPECT_TRUE(s.m_KeepMeanForResiduals->isChecked());
            EXPECT_FALSE(s.m_KeepMeanForResiduals->isEnabled());
            s.m_SaveResiduals->setChecked(true);
            // Clicked before the next line because the box for the AR(1) map after removal is
            // disabled until removal is switched on.
            s.m_RemoveAR1->click();
            s.m_CreateAR1MapAfter->setChecked(true);
            s.OkBtn->click();
        });
        // Confirming with residuals and AR(1) removal switched on clears the z-transformation
        // option and locks it. In the serial correlation test below, where neither is on, the
        // option stays enabled.
        EXPECT_FALSE(d.ZTransformationOption->isChecked());
        EXPECT_FALSE(d.ZTransformationOption->isEnabled());
        EXPECT_TRUE(d.m_CorrectSerialCorrelations->isChecked());
        d.FirstConfoundPredictorSpBx->setValue(2);
        d.LockYRangeOp->click();
        d.MaxYDSpBx->setValue(3.0);
        d.MinYDSpBx->setValue(-1.0);
        d.CancelBtn->click();
    });
    EXPECT_EQ(r, 0);
    // The peak field still read 9 when Cancel was pressed. The document keeps the value of the
    // last accepted Show HRF, so a later edit that was not shown is dropped.
    EXPECT_EQ(doc.HRFValues[0], 5.0f);   // 4 + 1
    EXPECT_EQ(doc.HemoDelay, -3);
    EXPECT_EQ(doc.HemoDelta, 2.0f);
    // The delay and delta are held twice, in the document and in process-wide globals, and Show
    // HRF has to bring both up to date.
    EXPECT_EQ(G_hemodelay, -3);
    EXPECT_EQ(G_hemo_delta, 2.0f);
    EXPECT_FLOAT_EQ(doc.fdrQ, 0.01f);
    EXPECT_FALSE(doc.fdrEnabled);
    EXPECT_FALSE(doc.fdrIndependent);
    // Confirming the Residuals dialog writes these settings straight to the document, so
    // cancelling the outer dialog does not undo them. `glmResidualsAddConstant` follows the
    // keep-mean box, which was checked and locked.
    EXPECT_TRUE(doc.glmSaveResiduals);
    EXPECT_TRUE(doc.glmResidualsAddConstant);
    EXPECT_TRUE(doc.UseOtherVTCsAsPredictors);
    EXPECT_EQ(doc.referencedVTCFiles, QStringList({"/v/a.vtc", "/v/b.vtc"}));
    EXPECT_TRUE(view.hrfPlot && view.hrfPlot->isVisible());   // back with the view

    // Cancel takes only the confound index and the y range.
    DesignEditorModel m;
    EditorGLMOptions glm;
    // A marker value: if Cancel took over the GLM settings as well, 55 would be overwritten by the
    // threshold in `v`.
    glm.intensityThreshold = 55;
    applyDesignOptions(m, glm, r, v);
    // The spin box was set to 2 and counts from 1; the model counts from 0, hence 1.
    EXPECT_EQ(m.firstConfoundPredictor, 1);
    EXPECT_TRUE(m.lockYRange);
    EXPECT_EQ(m.yRangeMax, 3.0f);
    EXPECT_EQ(m.yRangeMin, -1.0f);
    EXPECT_EQ(glm.intensityThreshold, 55);
    // The shift and delta globals outlive this test, so they are put back before another test
    // reads them.
    resetDocumentGlobals();
}

TEST(GLMOptionsDlgs, SerialCorrelationOptions)
{
    RecordingFeedback rec;
    GLMSerialCorrelationOptionsDlg s(nullptr, "GLMSerialCorrelationOptionsDlg", true);
    EXPECT_EQ(s.objectName(), "GLMSerialCorrelationOptionsDlg");
    EXPECT_EQ(s.windowTitle(), " Serial Correlations Options");
    EXPECT_EQ(s.m_VTCForCrossGLMList->count(), 0);
    EXPECT_FALSE(s.m_CreateAR1MapAfter->isEnabled());
    s.AddVTCsBtn->click();   // cancelled chooser: nothing added, the box checked all the same
    EXPECT_TRUE(s.m_EnableOtherVTCsAsPredictors->isChecked());
    EXPECT_TRUE(s.vtcFiles().isEmpty());
    // One chooser answer can carry several paths, separated by a line break; each becomes its own
    // list entry.
    rec.fileAnswers.push_back("/v/a.vtc\n/v/b.vtc");
    s.AddVTCsBtn->click();
    rec.fileAnswers.push_back("/v/a.vtc");
    s.AddVTCsBtn->click();   // appended again
    EXPECT_EQ(s.vtcFiles(), QStringList({"/v/a.vtc", "/v/b.vtc", "/v/a.vtc"}));
    // Clearing the list also takes back the check that adding files had set, so the box does not
    // stay on with nothing to use.
    s.ClearVTCListBtn->click();
    EXPECT_FALSE(s.m_EnableOtherVTCsAsPredictors->isChecked());
    EXPECT_TRUE(s.vtcFiles().isEmpty());
    // Removing AR(1) is the precondition for both dependent boxes: the map after removal and the
    // corrected time courses.
    s.m_RemoveAR1->click();
    EXPECT_TRUE(s.m_CreateAR1MapAfter->isEnabled());
    EXPECT_TRUE(s.m_SaveAR1CorrectedTCs->isEnabled());

    // Through the options dialog: AR(1)-after goes back while disabled, a
    // stored list reopens and a confirmed one replaces it.
    CerebrixZnDoc doc;
    doc.referencedVTCFiles = {"/v/old.vtc"};
    DesignOptionsValues v = designValues(2);
    v.document = &doc;
    // Set while AR(1) removal is off, which gives the dialog a checked box that is also disabled.
    // The flag has to survive the round trip instead of being cleared because its box cannot be
    // used.
    v.glm.ar1MapAfter = true;
    runSingleStudy(v, [&](GLMSingleStudyOptionsDlg& d) {
        onResiduals(d, [](GLMSerialCorrelationOptionsDlg& s) {
            EXPECT_FALSE(s.m_RemoveAR1->isChecked());
            EXPECT_FALSE(s.m_CreateAR1MapAfter->isEnabled());
            EXPECT_TRUE(s.m_CreateAR1MapAfter->isChecked());
            EXPECT_EQ(s.vtcFiles(), QStringList({"/v/old.vtc"}));
            // A stored list does not imply its use: the files are shown, but the box follows the
            // document's separate flag, which this test has not set.
            EXPECT_FALSE(s.m_EnableOtherVTCsAsPredictors->isChecked());
            s.m_CreateAR1MapBefore->setChecked(true);
            s.OkBtn->click();
        });
        EXPECT_TRUE(d.ar1MapAfterFlag);
        EXPECT_TRUE(d.ar1MapBeforeFlag);
        EXPECT_TRUE(d.ZTransformationOption->isEnabled());
        // Opened a second time from the same options dialog, so it starts from what the first
        // confirmation left behind. The chosen file is appended to "/v/old.vtc", and the whole
        // list is then written back.
        onResiduals(d, [&](GLMSerialCorrelationOptionsDlg& s) {
            rec.fileAnswers.push_back("/v/new.vtc");
            s.AddVTCsBtn->click();
            s.OkBtn->click();
        });
        d.OkBtn->click();
    });
    EXPECT_TRUE(v.glm.ar1MapAfter);
    EXPECT_TRUE(v.glm.ar1MapBefore);
    EXPECT_TRUE(doc.UseOtherVTCsAsPredictors);
    EXPECT_EQ(doc.referencedVTCFiles, QStringList({"/v/old.vtc", "/v/new.vtc"}));
    // The file list is also returned in the values, so the caller gets the same files the document
    // now holds.
    EXPECT_TRUE(v.acrossVTC);
    EXPECT_EQ(v.acrossVTCFiles, doc.referencedVTCFiles);
}

TEST(GLMOptionsDlgs, DesignMatrixPreviewClosesAsCancelled)
{
    CerebrixZnDoc doc;
    DesignOptionsValues v = designValues(1);
    v.document = &doc;
    // This action has no closing click for the options dialog itself. That the call returns at all
    // shows that closing the preview closes the options dialog too, with the same code as Cancel.
    const int r = runSingleStudy(v, [&](GLMSingleStudyOptionsDlg& d) {
        const ModalCheck preview = whenModalShows([](QWidget* w) {
            EXPECT_EQ(w->objectName(), "DesignMatrixDlg");
            qobject_cast<QDialog*>(w)->accept();
        });
        d.DesignMatrixBtn->click();
        EXPECT_TRUE(preview.ran());
    });
    EXPECT_EQ(r, 0);
    // The preview makes this document the current one and leaves its design in it, even though the
    // dialog reports 0.
    EXPECT_EQ(g_pDoc, &doc);
    EXPECT_EQ(doc.NrOfPredictors, 2);   // "Zero" dropped
    EXPECT_EQ(doc.designPredictorNames, QStringList({"Faces", "Constant"}));
    // Stored time point by time point, unlike the input values: each pair is "Faces" followed by
    // the constant, so (1, 1), (0, 1), (1, 1), (0, 1), (1, 1).
    EXPECT_EQ(doc.GLMDesignMatrix, (std::vector<float>{1, 1, 0, 1, 1, 1, 0, 1, 1, 1}));
    // `doc` is local to this test; without the reset the global would point to a destroyed object.
    g_pDoc = nullptr;
}

TEST(GLMOptionsDlgs, SingleStudyEditorOptionsButtonRunsTheDialog)
{
    RecordingFeedback rec;
    // The hooks are static and shared by all editors of a class. Each test that installs them
    // clears them again at its end, so that other tests do not open these dialogs by surprise.
    installGLMOptionsHooks();
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.FileName = QStringLiteral("/data/run1.fmr");
    doc.NrOfVolumes = 40;
    doc.TR = 2000.0f;
    doc.resolutionOfTime = 1;
    doc.conditions = {cond("Rest", 1, 10), cond("A1B1", 11, 15), cond("A1B2", 16, 20), cond("A2B1", 21, 25),
                      cond("A2B2", 26, 30)};
    // Kept by hand: the count does not follow from assigning the list and has to match its five
    // entries.
    doc.nrOfConditions = 5;
    GLMSingleStudyDlg editor;
    editor.initVars(&doc, 1);
    editor.glmOptions.intensityThreshold = 77;
    editor.model.firstConfoundPredictor = 1;

    // Values in: the HRF tab of a new document, the editor's threshold; out:
    // an A x B design with interaction from the grid.
    const ModalCheck dialog = whenModalShows([](QWidget* w) {
        auto* d = qobject_cast<GLMSingleStudyOptionsDlg*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), "GLMSingleStudyOptionsDlg");
        EXPECT_EQ(d->editor, w->parent());
        const QStringList shown = {d->TimeToResponsePeakEd->text(), d->TimeToUndershootPeakEd->text(),
                                   d->ResponseDispersionEd->text(), d->UndershootDispersionEd->text(),
                                   d->ResponseUndershootRatioEd->text(), d->TwoGammaOnsetEd->text(),
                                   d->m_HRFDelta->text(), d->m_HRFTau->text(),
                                   QString::number(d->m_ShiftPredsValue->value()), d->m_InfoTR->text()};
        EXPECT_EQ(shown, QStringList({"5", "15", "1", "1", "6", "0", "2.5", "1.25", "1", "2000"}));
        EXPECT_EQ(d->ExcludeIntensityThreshSpBx->value(), 77);
        // The editor's zero-based index 1 appears as 2 in the box.
        EXPECT_EQ(d->FirstConfoundPredictorSpBx->value(), 2);
        EXPECT_EQ(d->FirstConfoundPredictorSpBx->maximum(), 2);
        EXPECT_TRUE(d->m_TwoFactorsExcludeFirstLevel->isChecked());
        // `setChecked` emits no `clicked` signal, so the rule that keeps one of the two boxes
        // checked does not step in, as it would after `click()`. With both boxes off no level is
        // left out, which gives the full set of eight predictors below.
        d->m_TwoFactorsExcludeFirstLevel->setChecked(false);
        QTableWidget* t = d->TwoFactorsTableWdg;
        const char* cells[] = {"A1B1", "A1B2", "A2B1", "A2B2"};
        for (int i = 0; i < 4; ++i)
            t->item(i / 2, i % 2)->setText(cells[i]);
        t->verticalHeaderItem(0)->setText("Low ");
        // Without convolution the predictors stay at 0 and 1, so the editor's values can be
        // compared exactly.
        d->m_TwoFactorsApplyHRF->setChecked(false);
        d->BoyntonHRFOp->click();
        EXPECT_FALSE(d->TwoGammaHRFOp->isChecked());
        d->TimeToResponsePeakEd->setText("4");
        d->TwoFactorsDefinePredsBtn->click();
    });
    // Blocks until the dialog has closed and then applies the result to the editor, so the model
    // can be checked right after it.
    editor.slotOptions();
    EXPECT_TRUE(dialog.ran());
    // Two A levels, two B levels and 2 x 2 interactions make eight names. The renamed level
    // appears as "Low", without the blank its header carries.
    EXPECT_EQ(editor.model.names, QStringList({"Low", "A2", "B1", "B2", "Low x B1", "Low x B2", "A2 x B1", "A2 x B2"}));
    // Index 12 lies within A1B1 (11 to 15), so the "Low" predictor is on; index 22 lies within
    // A2B1 (21 to 25), so it is off.
    EXPECT_EQ(editor.model.value(0, 12), 1.0f);   // A1 = A1B1 + A1B2, unconvolved
    EXPECT_EQ(editor.model.value(0, 22), 0.0f);
    EXPECT_EQ(editor.model.hrf, EditorHRF::Boynton);
    EXPECT_EQ(doc.HRFValues[0], 5.0f);
    EXPECT_EQ(editor.model.twoGamma[0], 5.0f);

    // Add DCT (6): the editor appends the set after taking the settings over.
    const ModalCheck dct = whenModalShows([](QWidget* w) {
        // Two DCT predictors are requested. They land behind the eight existing names, from index
        // 8 on, so the earlier design is extended and not replaced.
        auto* d = qobject_cast<GLMSingleStudyOptionsDlg*>(w);
        d->NrOfDCTPredictorsSpBx->setValue(2);
        d->ExcludeIntensityThreshSpBx->setValue(90);
        d->AddDCTBasisBtn->click();
    });
    editor.slotOptions();
    EXPECT_TRUE(dct.ran());
    EXPECT_EQ(editor.model.names.mid(8), QStringList({"DCT 1", "DCT 2"}));
    EXPECT_EQ(editor.glmOptions.intensityThreshold, 90);
    GLMSingleStudyDlg::setOptionsHook({});
    CorrelationTestDlg::setOptionsHook({});
    resetDocumentGlobals();
}

TEST(GLMOptionsDlgs, CorrelationOptionsThroughTheReferenceEditor)
{
    RecordingFeedback rec;
    installGLMOptionsHooks();
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.NrOfVolumes = 30;
    doc.TR = 1500.0f;
    doc.glmMaskFile = QStringLiteral("/m/cortex.msk");
    doc.glmMaskUsed = true;
    doc.HemoDelay = 150;
    CorrelationTestDlg editor;
    editor.initVars(&doc);

    // Shifts outside 0..99 are shown and kept; a peak typed as text is stored as 1;
    // a cancelled mask chooser keeps the path with the flag off.
    for (int shift : {150, -2}) {
        // The first pass confirms the loaded shift of 150 unchanged; the second opens with that
        // same 150 and changes it to -2. Each pass arms its own check, because each opens a new
        // dialog.
        const ModalCheck dialog = whenModalShows([&](QWidget* w) {
            auto* d = qobject_cast<CorrelationTestOptionsDlg*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), "CorrelationTestOptionsDlg");
            EXPECT_TRUE(d->FDRBtn->isHidden());
            EXPECT_TRUE(d->CbStatisticsGrpBx->isEnabled());
            EXPECT_EQ(d->m_ShiftPredsValue->value(), doc.HemoDelay);
            EXPECT_EQ(d->m_InfoTR->text(), "1500");
            if (shift == 150) {
                EXPECT_EQ(d->TimeToResponsePeakEd->text(), "5");
                EXPECT_EQ(d->TimeToUndershootPeakEd->text(), "15");
                // Text that is not a number reads as 0, and the stored peak is the field plus 1,
                // so 1 ends up in both the model and the document.
                d->TimeToResponsePeakEd->setText("x");
                // No file answer has been queued at this point, so the recorder reports a
                // cancelled chooser.
                d->BrowseMaskFileBtn->click();   // cancelled
                EXPECT_FALSE(d->m_EnableCbMask->isChecked());
                EXPECT_EQ(d->m_CortexMaskFile->text(), "/m/cortex.msk");
                d->ShiftHRFOp->click();
            } else {
                d->m_ShiftPredsValue->setValue(-2);
                d->BoyntonHRFOp->click();
                EXPECT_FALSE(d->ShiftHRFOp->isChecked());
                // The refused OK leaves the dialog open, and restoring a valid dispersion lets the
                // shared OK click at the end of the action close it.
                d->ResponseDispersionEd->setText("0");
                d->OkBtn->click();   // refused
                EXPECT_TRUE(d->isVisible());
                d->ResponseDispersionEd->setText("1");
            }
            d->OkBtn->click();
        });
        editor.callOptionsDlg();
        EXPECT_TRUE(dialog.ran());
        // The shift must agree in three places: the document, the global and the editor's model.
        EXPECT_EQ(doc.HemoDelay, shift);
        EXPECT_EQ(G_hemodelay, shift);
        EXPECT_EQ(editor.model.hemoDelay, shift);
    }
    EXPECT_TRUE(rec.hasMessageContaining("dispersions must be greater than 0"));
    EXPECT_EQ(editor.model.twoGamma[0], 1.0f);
    EXPECT_EQ(doc.HRFValues[0], 1.0f);
    EXPECT_EQ(editor.model.hrf, EditorHRF::Boynton);
    EXPECT_EQ(doc.glmMaskFile, "/m/cortex.msk");
    EXPECT_FALSE(doc.glmMaskUsed);

    // Checking the mask box asks for a file; unchecking clears the field; mesh data disables the group.
    ReferenceOptionsValues v;
    // Loaded directly and not run, so the mask box can be clicked without a modal loop around it.
    CorrelationTestOptionsDlg d(nullptr);
    d.load(v);
    rec.fileAnswers.push_back("/m/other.msk");
    d.m_EnableCbMask->click();
    EXPECT_EQ(d.m_CortexMaskFile->text(), "/m/other.msk");
    EXPECT_TRUE(d.m_EnableCbMask->isChecked());
    d.m_EnableCbMask->click();
    EXPECT_TRUE(d.m_CortexMaskFile->text().isEmpty());
    EXPECT_EQ(d.windowTitle(), " Linear Correlation Options");
    v.meshData = true;
    CorrelationTestOptionsDlg mesh(nullptr);
    mesh.load(v);
    EXPECT_FALSE(mesh.CbStatisticsGrpBx->isEnabled());

    GLMSingleStudyDlg::setOptionsHook({});
    CorrelationTestDlg::setOptionsHook({});
    resetDocumentGlobals();
}

namespace {

// Adds nothing to the suite it derives from; the separate name groups these tests, and `window`
// and `dir` come from the base.
class GLMOptionsCommandsTest : public MainWindowSuite {};

// The Options buttons inside the two Analysis commands on a functional
// project: an A x B design with interaction from the grid, the HRF plot,
// the preview, AR(1) and residuals, then the GLM; the correlation with a
// Boynton HRF shifted by -2.
TEST_F(GLMOptionsCommandsTest, FactorialGLMAndBoyntonCorrelationThroughTheOptions)
{
    RecordingFeedback feedback;
    installGLMOptionsHooks();
    const int T = 40;
    // The signal rises with the first condition after rest (index 8) by an amount that grows with
    // the voxel: 10 for the first, 65 for the twelfth. Indices 24 to 31, which are A2B1 in the
    // protocol below, get another 20, and the last term adds a small ripple of 0 to 2. For the
    // first voxel, index 0 gives 1000 and index 24 gives 1000 + 10 + 20 + 0 = 1030.
    const QString fmr = writeFunctionalProject(dir.path(), {2, 3, 2, T}, 2, [](int v, int s, int r, int c) {
        return std::int16_t(1000 + (v >= 8) * (10 + 5 * (s * 6 + r * 3 + c)) + ((v / 8) == 3) * 20 + (v * 7 + c) % 3);
    });
    CerebrixZnDoc* doc = window->openFile(fmr, false);
    ASSERT_NE(doc, nullptr);
    doc->conditions = {cond("Rest", 1, 8), cond("A1B1", 9, 16), cond("A1B2", 17, 24), cond("A2B1", 25, 32),
                       cond("A2B2", 33, 40)};
    doc->nrOfConditions = 5;
    auto* view = qobject_cast<CerebrixZnView*>(doc->View.data());
    ASSERT_NE(view, nullptr);

    // Up to three modal loops are nested in here: the editor, its options and a dialog opened from
    // those. Each check is armed just before the click that opens its dialog, and each action must
    // close what it was given, from the inside out.
    const ModalCheck design = whenModalShows([&](QWidget* w) {
        auto* editor = qobject_cast<GLMSingleStudyDlg*>(w);
        ASSERT_NE(editor, nullptr);
        {   // first opening: the HRF plot, AR(1) and residuals, then the preview closes it
            const ModalCheck options = whenModalShows([&](QWidget* o) {
                auto* d = qobject_cast<GLMSingleStudyOptionsDlg*>(o);
                ASSERT_NE(d, nullptr);
                d->ShowHRFBtn->click();
                ASSERT_TRUE(view->hrfPlot);
                EXPECT_TRUE(view->hrfPlot->isVisible());
                EXPECT_GE(view->hrfPlot->geometry().x(), d->geometry().x() + d->frameGeometry().width());
                onResiduals(*d, [](GLMSerialCorrelationOptionsDlg& s) {
                    s.m_RemoveAR1->click();
                    s.m_SaveResiduals->setChecked(true);
                    s.OkBtn->click();
                });
                const ModalCheck preview = whenModalShows([](QWidget* p) { qobject_cast<QDialog*>(p)->accept(); });
                // Ends the first opening as cancelled. The residuals setting is kept all the same,
                // since it is already in the document, and is checked after the GLM has run.
                d->DesignMatrixBtn->click();
                EXPECT_TRUE(preview.ran());
            });
            editor->findChild<QPushButton*>("OptionsBtn")->click();
            EXPECT_TRUE(options.ran());
        }
        EXPECT_EQ(doc->designPredictorNames, QStringList({"Constant"}));   // the empty "P 1" dropped
        {   // second opening: A x B with interaction, the first level of each factor left out
            const ModalCheck options = whenModalShows([&](QWidget* o) {
                auto* d = qobject_cast<GLMSingleStudyOptionsDlg*>(o);
                QTableWidget* t = d->TwoFactorsTableWdg;
                const char* cells[] = {"A1B1", "A1B2", "A2B1", "A2B2"};
                for (int i = 0; i < 4; ++i)
                    t->item(i / 2, i % 2)->setText(cells[i]);
                // Set again here because the first opening ended as cancelled, so its AR(1) choice
                // was not taken into the editor's GLM options.
                d->m_CorrectSerialCorrelations->setChecked(true);
                // The exclusion boxes are left alone, so the default applies and the first level
                // of each factor drops out: of A1, A2, B1 and B2 just A2, B2 and their interaction
                // remain.
                d->TwoFactorsDefinePredsBtn->click();
            });
            editor->findChild<QPushButton*>("OptionsBtn")->click();
            EXPECT_TRUE(options.ran());
        }
        EXPECT_EQ(editor->model.names, QStringList({"A2", "B2", "A2 x B2"}));
        EXPECT_TRUE(editor->glmOptions.serialCorrelation);
        // Lets the command carry on with the GLM; `slotSingleStudyGLM` returns after that, so the
        // document can be checked below.
        editor->accept();
    });
    window->slotSingleStudyGLM();
    ASSERT_TRUE(design.ran());
    EXPECT_TRUE(doc->CorrectForSerialCorrelations);
    EXPECT_TRUE(doc->glmSaveResiduals);
    // The constant is not part of the editor's model; it is appended when the design goes into the
    // document.
    EXPECT_EQ(doc->designPredictorNames, QStringList({"A2", "B2", "A2 x B2", "Constant"}));
    EXPECT_FALSE(doc->glmBetaMaps.empty());
    EXPECT_GT(doc->nrOfSliceMaps, 0);
    EXPECT_FALSE(feedback.hasMessageContaining("ERROR")) << feedback.lastMessageText().toStdString();

    const ModalCheck reference = whenModalShows([&](QWidget* w) {
        auto* editor = qobject_cast<CorrelationTestDlg*>(w);
        ASSERT_NE(editor, nullptr);
        const ModalCheck options = whenModalShows([](QWidget* o) {
            auto* d = qobject_cast<CorrelationTestOptionsDlg*>(o);
            ASSERT_NE(d, nullptr);
            d->BoyntonHRFOp->click();
            d->m_ShiftPredsValue->setValue(-2);
            d->OkBtn->click();
        });
        editor->findChild<QPushButton*>("OptionsBtn")->click();
        EXPECT_TRUE(options.ran());
        // A reference that is on from index 24, the two A2 conditions. Index 30 is exactly 1 here,
        // so any other value after the HRF button shows that the convolution took place.
        for (int t = 0; t < T; ++t)
            editor->model.values[size_t(t)] = float(t >= 24);
        editor->findChild<QPushButton*>("HRFBtn")->click();
        EXPECT_NE(editor->model.values[30], 1.0f);   // convolved
        editor->accept();
    });
    window->slotLinearCorrelation();
    ASSERT_TRUE(reference.ran());
    EXPECT_EQ(doc->HemoDelay, -2);
    EXPECT_EQ(G_hemodelay, -2);
    EXPECT_GT(doc->nrOfSliceMaps, 0);
    EXPECT_FALSE(feedback.hasMessageContaining("ERROR")) << feedback.lastMessageText().toStdString();
    GLMSingleStudyDlg::setOptionsHook({});
    CorrelationTestDlg::setOptionsHook({});
    resetDocumentGlobals();
}

}  // namespace
