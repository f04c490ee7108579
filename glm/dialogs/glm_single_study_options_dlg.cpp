/*
 * Lets the user set the GLM, HRF, confound and scaling options of a design and ask for predictors
 * to be built, then hands the choices back with a result code. runGLMSingleStudyOptions() drives
 * it: load() copies a DesignOptionsValues into the widgets, the dialog runs modally, and
 * readInto() copies the widgets and pending requests back. The define buttons store a request and
 * then accept, while other action buttons close with their own code, from 3 for a z-transform up
 * to 8 for filtering. Closing passes through done(), which can refuse when the HRF dispersions
 * fail their check. The HRF preview, the residuals options and the design preview write to the
 * document at once, so a later Cancel here does not take those changes back.
 */
#include "glm/dialogs/glm_single_study_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/functional_data_type.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "glm/dialogs/condition_combo_delegate.h"
#include "glm/dialogs/design_matrix_dlg.h"
#include "glm/dialogs/glm_serial_correlation_options_dlg.h"
#include "glm/dialogs/glm_single_study_dlg.h"
#include "glm/dialogs/hrf_fields.h"
#include "glm/single_study_options.h"
#include "maps/dialogs/fdr_dlg.h"
#include "plots/plot2d_dlg.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QHeaderView>

#include <algorithm>

namespace {

// Null both for a missing document and for one whose main view is of another kind, so callers must
// test the result before using the HRF plot.
CerebrixZnView* sliceViewOf(CerebrixZnDoc* doc)
{
    return doc ? qobject_cast<CerebrixZnView*>(doc->View.data()) : nullptr;
}

// 2 when the first box is checked, else 3 for the second, else 1.
int exclusionOf(const QCheckBox* first, const QCheckBox* last)
{
    // With both boxes unchecked the mode is 1, so a stored request of 1 to 3 can be told from 0,
    // which means that nothing was requested.
    return exclusionMode(first->isChecked(), last->isChecked());
}

// The pair interlocks: the other box is unchecked when this one is now checked,
// or this one is checked and the other unchecked.
void uncheckWhenChecked(const QAbstractButton* clicked, QAbstractButton* other)
{
    // A click has already toggled the box when this runs. Unchecking therefore leaves the partner
    // alone, and both boxes may end up off. setChecked() emits no clicked(), so the two slots of a
    // pair do not call each other.
    if (clicked->isChecked())
        other->setChecked(false);
}

// Makes two check boxes behave like radio buttons. Clicking the box that is already on toggles it
// off first, so it has to be checked again here or neither would be on.
void checkOnly(QAbstractButton* on, QAbstractButton* off)
{
    on->setChecked(true);
    off->setChecked(false);
}

}  // namespace

// The condition names decide which builders are usable and must be given here, because load()
// fills the two-factor grid from the stored list. The editor pointer is null when the parent is
// not a GLMSingleStudyDlg.
GLMSingleStudyOptionsDlg::GLMSingleStudyOptionsDlg(QWidget* parent, const QStringList& conditionNames)
    : QDialog(parent)
{
    setupUi(this);
    layout()->setContentsMargins(16, 22, 16, 10);
    layout()->setSpacing(12);
    setMinimumWidth(850);
    connectSlots();
    m_DeconvDataPoints->setRange(2, 99999);
    editor = qobject_cast<GLMSingleStudyDlg*>(parent);
    // The three builders make predictors from protocol conditions, so without condition names
    // their groups are disabled and the header clicks are left unconnected.
    if (conditionNames.isEmpty()) {
        OneFactorDesignsGrpBx->setEnabled(false);
        TwoFactorialDesignBuilderGrpBx->setEnabled(false);
        DeconvolutionGrpBx->setEnabled(false);
    } else {
        conditionNameList = conditionNames;
        // Clickable sections are needed for sectionClicked() to arrive. Fixed sections keep the
        // visible order equal to the order in which readInto() walks the rows and columns.
        for (QHeaderView* h : {TwoFactorsTableWdg->horizontalHeader(), TwoFactorsTableWdg->verticalHeader()}) {
            h->setSectionsClickable(true);
            h->setSectionsMovable(false);
        }
        connect(TwoFactorsTableWdg->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &GLMSingleStudyOptionsDlg::slotTwoFactorsTableHorizontalHeaderClicked);
        connect(TwoFactorsTableWdg->verticalHeader(), &QHeaderView::sectionClicked, this,
                &GLMSingleStudyOptionsDlg::slotTwoFactorsTableVerticalHeaderClicked);
    }
    // The delegate gets the names after conditionNameList has been set above; with no conditions
    // it gets an empty list.
    m_delegate = new ConditionComboDelegate(this);
    m_delegate->conditionNames = conditionNameList;
    TwoFactorsTableWdg->setItemDelegate(m_delegate);
    AllPredsZTransfOption->setChecked(true);
    m_ShiftPredsValue->setRange(-1000, 1000);
}

// The buttons use clicked(), which fires for user clicks but not for setChecked(), so load() can
// set boxes without starting their slots. The level spin boxes use valueChanged(), which also
// fires for changes made by code.
void GLMSingleStudyOptionsDlg::connectSlots()
{
    using D = GLMSingleStudyOptionsDlg;
    // Drops the checked argument of clicked(), so slots without parameters can be connected; they
    // read the new state from the button itself.
    auto click = [this](QAbstractButton* b, void (D::*slot)()) { connect(b, &QAbstractButton::clicked, this, slot); };
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    click(ShowHRFBtn, &D::showHRF);
    click(OneFactorDefinePredsBtn, &D::slotOneFactorAutoDefinePredictors);
    click(m_OneFactorExcludeFirstCond, &D::slotOneFactorExcludeFirstCondClicked);
    click(m_OneFactorExcludeLastCond, &D::slotOneFactorExcludeLastCondClicked);
    click(m_OneFactorDummyCoding, &D::slotOneFactorDummyCodingClicked);
    click(m_OneFactorEffectCoding, &D::slotOneFactorEffectCodingClicked);
    click(TwoFactorsDefinePredsBtn, &D::slotTwoFactorsAutoDefinePredictors);
    click(m_TwoFactorsExcludeFirstLevel, &D::slotTwoFactorsExcludeFirstLevelClicked);
    click(m_TwoFactorsExcludeLastLevel, &D::slotTwoFactorsExcludeLastLevelClicked);
    connect(LevelsOfFactorASpinBox, &QSpinBox::valueChanged, this, &D::slotChangeLevelsOfFactorA);
    connect(LevelsOfFactorBSpinBox, &QSpinBox::valueChanged, this, &D::slotChangeLevelsOfFactorB);
    click(m_DeconvExcludeFirstCond, &D::slotDeconvExcludeFirstCondClicked);
    click(m_DeconvExcludeLastCond, &D::slotDeconvExcludeLastCondClicked);
    click(DeconvDefinePredsBtn, &D::slotDeconvAutoDefinePredictors);
    click(DesignMatrixBtn, &D::showDesignMatrix);
    click(FDRBtn, &D::callFDRDlg);
    click(ResidualsBtn, &D::callSerialCorrelationsDlg);
    click(m_ScaleHRFedPred, &D::slotClickedScalePredAfterHRF);
    click(ZTransformPredBtn, &D::slotZTransformPredictor);
    click(CurPredZTransfOption, &D::slotZTransfCurPredOption);
    click(AllPredsZTransfOption, &D::slotZTransfAllPredsOption);
    click(PSCTransformationOption, &D::clickedPSCTransformationOption);
    click(ZTransformationOption, &D::clickedZTransformationOption);
    click(AutoYRangeOp, &D::clickedAutoYRangeOption);
    click(LockYRangeOp, &D::clickedLockYRangeOption);
    click(ScaleAllPredictorsBtn, &D::slotScaleAllPredictors);
    click(AddDCTBasisBtn, &D::addDCTBasisSetToDM);
    click(AddFourierBasisBtn, &D::addFourierBasisSetToDM);
    click(HighPassDMFilterBtn, &D::filterMainDMPredictors);
    click(AutomaticAdditionOfConstantOp, &D::changedAutomaticAdditionOfConstantOption);
    click(BrowseSSMFileBtn, &D::browseSSMFile);
    connectHRFAndMaskFields(*this);
}

// Must run before the dialog is shown and before readInto(), since it also sets members that have
// no widget here, such as the data kind, the AR(1) map flags and the predictor copies for the
// design preview.
void GLMSingleStudyOptionsDlg::load(const DesignOptionsValues& v)
{
    document = v.document;
    hrfFieldsOf(*this).load(v);
    ExcludeIntensityThreshSpBx->setValue(v.glm.intensityThreshold);
    // Two boxes encode the mode: 0 leaves both off, 1 checks both, and 2 checks the first alone.
    // readInto() reverses this, so mode 2 comes back as 2.
    m_ScaleHRFedPred->setChecked(v.rescaleMode > 0);
    m_ScaleHRFedPredIfValsPos->setChecked(v.rescaleMode == 1);
    m_CortexMaskFile->setText(v.glm.maskFile);
    m_EnableCbMask->setChecked(v.glm.maskUsed);
    m_DeconvDataPoints->setValue(v.deconvLags);
    // The three builders start from the same stored exclusion preference but are independent
    // afterwards; a click in one group does not change the others.
    for (QCheckBox* b : {m_DeconvExcludeFirstCond, m_OneFactorExcludeFirstCond, m_TwoFactorsExcludeFirstLevel})
        b->setChecked(v.excludeFirst);
    for (QCheckBox* b : {m_DeconvExcludeLastCond, m_OneFactorExcludeLastCond, m_TwoFactorsExcludeLastLevel})
        b->setChecked(v.excludeLast);
    m_OneFactorDummyCoding->setChecked(true);
    m_OneFactorEffectCoding->setChecked(false);
    m_OneFactorApplyHRF->setChecked(true);
    m_TwoFactorsIncludeInteraction->setChecked(true);
    m_TwoFactorsApplyHRF->setChecked(true);
    CbStatisticsGrpBx->setEnabled(v.dataMode != FunctionalDataType::MTC);
    dataKind = v.dataMode;
    serialCorrelationFlag = v.glm.serialCorrelation ? 1 : 0;
    ar1MapBeforeFlag = v.glm.ar1MapBefore;
    ar1MapAfterFlag = v.glm.ar1MapAfter;
    // The level slots are bypassed and the grid is built once by the explicit call. That call is
    // also needed when a spin box already shows 2, because an unchanged value emits no signal.
    setValueSilently(LevelsOfFactorASpinBox, 2);
    setValueSilently(LevelsOfFactorBSpinBox, 2);
    defineTwoFactorsGrid();
    m_CorrectSerialCorrelations->setChecked(serialCorrelationFlag != 0);
    ZTransformationOption->setChecked(v.glm.zTransformation);
    PSCTransformationOption->setChecked(v.glm.pscTransformation);
    // The SSM choice is offered for MTC data alone, and it is checked only when a file name comes
    // with it. For other data the group is hidden and readInto() leaves the incoming SSM values as
    // they were.
    if (v.dataMode == FunctionalDataType::MTC) {
        SSMFileForMTCGLM->setText(v.glm.ssmFile);
        UseSSMFileOp->setChecked(v.glm.useSSM && !v.glm.ssmFile.isEmpty());
    } else {
        SSMFileGrpBx->hide();
    }
    FDRBtn->setVisible(v.dataMode != FunctionalDataType::VTC);
    AutoYRangeOp->setChecked(!v.lockYRange);
    LockYRangeOp->setChecked(v.lockYRange);
    MaxYDSpBx->setValue(double(v.yRangeMax));
    MinYDSpBx->setValue(double(v.yRangeMin));
    // Checking the boxes above does not run their slots, so the matching one is called here to
    // enable or disable the two range fields.
    v.lockYRange ? clickedLockYRangeOption() : clickedAutoYRangeOption();
    NrOfDCTPredictorsSpBx->setValue(v.dctCount);
    NrOfCyclesForFourierSpBx->setValue(v.fourierCycles);
    IncludeLinearConfoundOp->setChecked(v.includeLinear);
    (v.dctFilter ? DCTBasisDMFilterOp : FourierBasisDMFilterOp)->setChecked(true);
    ScaleAllToMaxValueDSpBx->setValue(double(v.scaleTarget));
    // The range is set before the value because a spin box clamps to its current range. The upper
    // end is one past the last predictor: with 10 predictors, 1 to 11 can be entered.
    FirstConfoundPredictorSpBx->setRange(1, v.nrOfPredictors + 1);
    FirstConfoundPredictorSpBx->setValue(v.firstConfoundSpin);
    // These copies are what showDesignMatrix() draws; the dialog itself does not change them.
    nrOfTimePoints = v.nrOfTimePoints;
    nrOfPredictors = v.nrOfPredictors;
    predictorValues = v.predictorValues;
    predictorNames = v.predictorNames;
}

// Runs after a cancelled dialog too, so it must cope with a document that has gone and with table
// cells that have no item. It changes only the fields it assigns, which lets values without a
// widget pass through.
void GLMSingleStudyOptionsDlg::readInto(DesignOptionsValues& v) const
{
    hrfFieldsOf(*this).readInto(v);
    v.rescaleMode = !m_ScaleHRFedPred->isChecked() ? 0 : (m_ScaleHRFedPredIfValsPos->isChecked() ? 1 : 2);
    v.glm.intensityThreshold = ExcludeIntensityThreshSpBx->value();
    v.glm.maskFile = m_CortexMaskFile->text();
    v.glm.maskUsed = m_EnableCbMask->isChecked();
    // Read from the check box and not from serialCorrelationFlag, as the user may have clicked the
    // box after the flag was last set. The two AR(1) map flags have no box in this dialog and come
    // from the members.
    v.glm.serialCorrelation = m_CorrectSerialCorrelations->isChecked();
    v.glm.ar1MapBefore = ar1MapBeforeFlag;
    v.glm.ar1MapAfter = ar1MapAfterFlag;
    v.glm.zTransformation = ZTransformationOption->isChecked();
    v.glm.pscTransformation = PSCTransformationOption->isChecked();
    if (dataKind == FunctionalDataType::MTC) {
        v.glm.useSSM = UseSSMFileOp->isChecked();
        v.glm.ssmFile = SSMFileForMTCGLM->text();
    }
    v.oneFactorRequest = oneFactorRequest;
    v.oneFactorEffectCoding = m_OneFactorEffectCoding->isChecked();
    v.oneFactorApplyHRF = m_OneFactorApplyHRF->isChecked();
    v.twoFactorRequest = twoFactorsRequest;
    v.twoFactorInteractions = m_TwoFactorsIncludeInteraction->isChecked();
    v.twoFactorApplyHRF = m_TwoFactorsApplyHRF->isChecked();
    // The sizes come from the table and not from the spin boxes, so they match the cells and
    // headers read below even when a level change was ignored.
    v.aLevels = TwoFactorsTableWdg->rowCount();
    v.bLevels = TwoFactorsTableWdg->columnCount();
    v.factorCells.clear();
    v.aHeaders.clear();
    v.bHeaders.clear();
    // Cells are stored row by row, so cell (r, c) is at r * bLevels + c. In a 2 by 3 grid, cell
    // (1, 2) is entry 5. An absent item adds an empty string, otherwise the later cells would
    // shift.
    for (int r = 0; r < v.aLevels; ++r)
        for (int c = 0; c < v.bLevels; ++c) {
            const QTableWidgetItem* item = TwoFactorsTableWdg->item(r, c);
            v.factorCells.append(item ? item->text() : QString());
        }
    for (int r = 0; r < v.aLevels; ++r) {
        const QTableWidgetItem* h = TwoFactorsTableWdg->verticalHeaderItem(r);
        v.aHeaders.append(h ? h->text() : QString());
    }
    for (int c = 0; c < v.bLevels; ++c) {
        const QTableWidgetItem* h = TwoFactorsTableWdg->horizontalHeaderItem(c);
        v.bHeaders.append(h ? h->text() : QString());
    }
    // A value of 0 means that no deconvolution was requested; a request gives 1, 2 or 3 according
    // to the excluded condition.
    v.deconvRequest = deconvRequest ? deconvExclusion : 0;
    v.deconvLags = m_DeconvDataPoints->value();
    v.lockYRange = LockYRangeOp->isChecked();
    v.yRangeMax = float(MaxYDSpBx->value());
    v.yRangeMin = float(MinYDSpBx->value());
    v.dctCount = NrOfDCTPredictorsSpBx->value();
    v.fourierCycles = NrOfCyclesForFourierSpBx->value();
    v.includeLinear = IncludeLinearConfoundOp->isChecked();
    v.dctFilter = DCTBasisDMFilterOp->isChecked();
    v.scaleTarget = float(ScaleAllToMaxValueDSpBx->value());
    v.firstConfoundSpin = FirstConfoundPredictorSpBx->value();
    // The residuals dialog stores the across-VTC choice straight in the document, so it is fetched
    // from there. If the document has gone, the values that came in are kept.
    if (document) {
        v.acrossVTC = document->UseOtherVTCsAsPredictors;
        v.acrossVTCFiles = document->referencedVTCFiles;
    }
}

// Rebuilds the table for the current level counts. Edited cells and renamed levels are discarded,
// because headers and contents are generated afresh from the condition names.
void GLMSingleStudyOptionsDlg::defineTwoFactorsGrid()
{
    const int rows = LevelsOfFactorASpinBox->value(), columns = LevelsOfFactorBSpinBox->value();
    TwoFactorsTableWdg->clear();
    TwoFactorsTableWdg->setRowCount(rows);
    TwoFactorsTableWdg->setColumnCount(columns);
    TwoFactorsTableWdg->setVerticalHeaderLabels(twoFactorLevelHeaders(QLatin1Char('A'), rows));
    TwoFactorsTableWdg->setHorizontalHeaderLabels(twoFactorLevelHeaders(QLatin1Char('B'), columns));
    // The list is indexed as r * columns + c and so must hold at least rows * columns entries.
    // With 2 rows and 3 columns, row 1 starts at entry 3. The table takes ownership of the items
    // created here.
    const QStringList cells = twoFactorGridCells(rows, columns, conditionNameList);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            TwoFactorsTableWdg->setItem(r, c, new QTableWidgetItem(cells[r * columns + c]));
    TwoFactorsTableWdg->resizeColumnsToContents();
}

// Renames a column for factor B or a row for factor A. The new text lives in the header item
// alone, from where readInto() collects it, and is lost when the grid is rebuilt.
void GLMSingleStudyOptionsDlg::renameLevel(bool factorB, int section)
{
    QTableWidgetItem* h = factorB ? TwoFactorsTableWdg->horizontalHeaderItem(section)
                                  : TwoFactorsTableWdg->verticalHeaderItem(section);
    if (!h)
        return;
    const std::optional<QString> typed = askTextInput(kCerebrixTitle, QStringLiteral("Enter a value for factor level"),
                                                      levelNameForPrompt(h->text()), this);
    // A cancelled prompt is passed on as empty text, and the header changes only if
    // renamedLevelHeader() returns a value.
    if (const std::optional<QString> header = renamedLevelHeader(typed.value_or(QString())))
        h->setText(*header);
}

void GLMSingleStudyOptionsDlg::slotTwoFactorsTableHorizontalHeaderClicked(int section)
{
    renameLevel(true, section);
}

void GLMSingleStudyOptionsDlg::slotTwoFactorsTableVerticalHeaderClicked(int section)
{
    renameLevel(false, section);
}

void GLMSingleStudyOptionsDlg::slotOneFactorAutoDefinePredictors()
{
    // The request must be stored before accept(), because accept() leads to done(), which clears
    // it again if the close is refused. Excluding the first condition stores 2, for example.
    oneFactorRequest = exclusionOf(m_OneFactorExcludeFirstCond, m_OneFactorExcludeLastCond);
    accept();
}

void GLMSingleStudyOptionsDlg::slotOneFactorExcludeFirstCondClicked()
{
    uncheckWhenChecked(m_OneFactorExcludeFirstCond, m_OneFactorExcludeLastCond);
}

void GLMSingleStudyOptionsDlg::slotOneFactorExcludeLastCondClicked()
{
    uncheckWhenChecked(m_OneFactorExcludeLastCond, m_OneFactorExcludeFirstCond);
}

void GLMSingleStudyOptionsDlg::slotOneFactorDummyCodingClicked()
{
    checkOnly(m_OneFactorDummyCoding, m_OneFactorEffectCoding);
}

void GLMSingleStudyOptionsDlg::slotOneFactorEffectCodingClicked()
{
    checkOnly(m_OneFactorEffectCoding, m_OneFactorDummyCoding);
}

void GLMSingleStudyOptionsDlg::slotTwoFactorsAutoDefinePredictors()
{
    // Stored before closing, as for one factor. readInto() later delivers it together with the
    // grid that tells which condition belongs to which pair of levels.
    twoFactorsRequest = exclusionOf(m_TwoFactorsExcludeFirstLevel, m_TwoFactorsExcludeLastLevel);
    accept();
}

void GLMSingleStudyOptionsDlg::slotTwoFactorsExcludeFirstLevelClicked()
{
    // Unlike the one-factor and deconvolution pairs, a second click does not switch the box off,
    // so after a first click one of the two levels stays excluded.
    checkOnly(m_TwoFactorsExcludeFirstLevel, m_TwoFactorsExcludeLastLevel);
}

void GLMSingleStudyOptionsDlg::slotTwoFactorsExcludeLastLevelClicked()
{
    checkOnly(m_TwoFactorsExcludeLastLevel, m_TwoFactorsExcludeFirstLevel);
}

void GLMSingleStudyOptionsDlg::slotChangeLevelsOfFactorA(int value)
{
    // A count outside 2 to 30 is ignored and the grid keeps its size; entering 31 after 4 leaves
    // four rows.
    if (value >= 2 && value <= 30)
        defineTwoFactorsGrid();
}

void GLMSingleStudyOptionsDlg::slotChangeLevelsOfFactorB(int value)
{
    if (value >= 2 && value <= 30)
        defineTwoFactorsGrid();
}

void GLMSingleStudyOptionsDlg::slotDeconvExcludeFirstCondClicked()
{
    uncheckWhenChecked(m_DeconvExcludeFirstCond, m_DeconvExcludeLastCond);
}

void GLMSingleStudyOptionsDlg::slotDeconvExcludeLastCondClicked()
{
    uncheckWhenChecked(m_DeconvExcludeLastCond, m_DeconvExcludeFirstCond);
}

void GLMSingleStudyOptionsDlg::slotDeconvAutoDefinePredictors()
{
    // The flag and the mode are kept apart and joined in readInto(). Both are set before accept(),
    // so that a refused close can reset them.
    deconvRequest = true;
    deconvExclusion = exclusionOf(m_DeconvExcludeFirstCond, m_DeconvExcludeLastCond);
    accept();
}

// Shows the design in its own dialog and then closes this one as cancelled. Without a document it
// just cancels. reject() skips the dispersion check, so unfinished HRF fields do not hold up the
// close.
void GLMSingleStudyOptionsDlg::showDesignMatrix()
{
    if (document) {
        // The preview goes into the document first, since the count and names handed to the dialog
        // below are read back from there.
        fillDesignPreview(*document, nrOfPredictors, nrOfTimePoints, predictorValues, predictorNames);
        DesignMatrixDlg dlg(this);
        dlg.setObjectName(QStringLiteral("DesignMatrixDlg"));
        dlg.nrOfPredictorNames = document->NrOfPredictors;
        dlg.predictorNames = document->designPredictorNames;
        dlg.doc = document;
        g_pDoc = document;
        dlg.initDlg();
        dlg.raise();
        // If the document went while the matrix was shown, nothing more is done here; the outer
        // run watches the same document and reports a cancel.
        if (runDialogOver(dlg, document.data()).holderGone)
            return;
    }
    reject();
}

void GLMSingleStudyOptionsDlg::callFDRDlg()
{
    (void)callFDRDlgFor(this, document);   // the document keeps an accepted choice
}

// Nothing is taken over from the sub-dialog unless it is accepted. Its results are then split: the
// AR(1) choices stay in this dialog until readInto(), while the residual and across-VTC choices go
// directly to the document.
void GLMSingleStudyOptionsDlg::callSerialCorrelationsDlg()
{
    GLMSerialCorrelationOptionsDlg dlg(this, "GLMSerialCorrelationOptionsDlg", true);
    dlg.m_SaveResiduals->setChecked(document && document->glmSaveResiduals);
    dlg.m_KeepMeanForResiduals->setChecked(true);
    dlg.m_KeepMeanForResiduals->setEnabled(false);
    // Brings the flag up to date first, since the check box in this dialog may have been clicked
    // since load().
    serialCorrelationFlag = m_CorrectSerialCorrelations->isChecked() ? 1 : 0;
    dlg.m_RemoveAR1->setChecked(serialCorrelationFlag != 0);
    dlg.m_CreateAR1MapBefore->setChecked(ar1MapBeforeFlag);
    dlg.m_CreateAR1MapAfter->setChecked(ar1MapAfterFlag);
    // setChecked() does not emit clicked(), so the slot is called by hand to follow the state just
    // set.
    dlg.clickedRemoveAR1();
    // The stored across-VTC design shows again, so OK does not erase it.
    if (document) {
        dlg.setVTCFiles(document->referencedVTCFiles);
        dlg.m_EnableOtherVTCsAsPredictors->setChecked(document->UseOtherVTCsAsPredictors);
    }
    if (!runDialogOver(dlg, this).accepted())
        return;
    serialCorrelationFlag = dlg.m_RemoveAR1->isChecked() ? 1 : 0;
    m_CorrectSerialCorrelations->setChecked(serialCorrelationFlag != 0);
    ar1MapBeforeFlag = dlg.m_CreateAR1MapBefore->isChecked();
    ar1MapAfterFlag = dlg.m_CreateAR1MapAfter->isChecked();   // also while disabled
    // Saving residuals and z-transformation exclude each other here. Turning residual saving off
    // again enables the z box but does not restore its earlier check.
    if (dlg.m_SaveResiduals->isChecked())
        ZTransformationOption->setChecked(false);
    ZTransformationOption->setEnabled(!dlg.m_SaveResiduals->isChecked());
    // Tested after the sub-dialog has run, because the document may have gone while it was open.
    // The choices kept in this dialog are already stored by then.
    if (!document)
        return;
    document->glmSaveResiduals = dlg.m_SaveResiduals->isChecked();
    document->glmResidualsAddConstant = dlg.m_KeepMeanForResiduals->isChecked();
    document->UseOtherVTCsAsPredictors = dlg.m_EnableOtherVTCsAsPredictors->isChecked();
    document->referencedVTCFiles = dlg.vtcFiles();
}

void GLMSingleStudyOptionsDlg::slotClickedScalePredAfterHRF()
{
    // The second box keeps its check while disabled; readInto() ignores it then, because an
    // unchecked first box gives mode 0 by itself.
    m_ScaleHRFedPredIfValsPos->setEnabled(m_ScaleHRFedPred->isChecked());
}

void GLMSingleStudyOptionsDlg::slotZTransformPredictor()
{
    // The chosen scope travels in the result code alone, 3 for the current predictor and 4 for all
    // of them; readInto() does not report it.
    done(CurPredZTransfOption->isChecked() ? 3 : 4);
}

void GLMSingleStudyOptionsDlg::slotZTransfCurPredOption()
{
    checkOnly(CurPredZTransfOption, AllPredsZTransfOption);
}

void GLMSingleStudyOptionsDlg::slotZTransfAllPredsOption()
{
    checkOnly(AllPredsZTransfOption, CurPredZTransfOption);
}

void GLMSingleStudyOptionsDlg::clickedPSCTransformationOption()
{
    // The two transformations exclude each other, but both may be off. Together with
    // clickedZTransformationOption() this keeps user clicks from leaving both on.
    uncheckWhenChecked(PSCTransformationOption, ZTransformationOption);
}

void GLMSingleStudyOptionsDlg::clickedZTransformationOption()
{
    uncheckWhenChecked(ZTransformationOption, PSCTransformationOption);
}

// Previews the HRF as now typed in. The fields are first checked and stored in the document, so
// the settings remain there even if this dialog is cancelled later. Without a slice view they are
// stored but nothing is plotted.
void GLMSingleStudyOptionsDlg::showHRF()
{
    const HRFFields f = hrfFieldsOf(*this);
    if (!document || !f.checkDispersions())
        return;
    // Works on a copy that starts from the document's values, so entries that the fields do not
    // set keep what they had.
    std::array<float, 7> twoGamma = document->HRFValues;
    setTwoGammaFromFields(twoGamma, f.twoGammaFields());
    storeHRFSettings(*document, twoGamma, m_ShiftPredsValue->value(), fieldNumber(m_HRFDelta->text()),
                     fieldNumber(m_HRFTau->text()));
    CerebrixZnView* view = sliceViewOf(document);
    if (!view)
        return;
    // Comes after the settings are stored, because the call passes no HRF values itself. The view
    // may still have no plot afterwards, hence the test below.
    view->createHRFPlotDlg();
    Plot2DDlg* plot = view->hrfPlot;
    if (!plot)
        return;
    // A square beside this dialog, tops aligned; shown first so that its frame is known.
    plot->show();
    // The smaller side of this dialog sets the size, so an 850 by 700 dialog gives a 700 by 700
    // plot.
    const int side = std::min(width(), height());
    plot->resize(side, side);
    const QRect frame = plot->frameGeometry(), client = plot->geometry();
    const QPoint corner(geometry().x() + frameGeometry().width(), geometry().y());
    // move() places the outer frame, while the corner is meant for the plot's contents, so the
    // frame's margins are subtracted. With a corner at (966, 80), a left border of 8 and a title
    // bar of 30, the frame goes to (958, 50) and the contents start at (966, 80).
    plot->move(corner.x() - (client.x() - frame.x()), corner.y() - (client.y() - frame.y()));
}

void GLMSingleStudyOptionsDlg::browseSSMFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select SSM File"), getCurrentDir(),
                                            QStringLiteral("Sphere-to-sphere mapping files (*.ssm)"));
    // A cancelled file choice leaves both the name and the check box as they were; a chosen file
    // also switches its use on.
    if (file.isEmpty())
        return;
    SSMFileForMTCGLM->setText(file);
    UseSSMFileOp->setChecked(true);
}

void GLMSingleStudyOptionsDlg::clickedAutoYRangeOption()
{
    // Both boxes are set explicitly, because the click may have just unchecked this one and
    // because load() calls this without a click. The range fields are disabled but keep their
    // numbers, which readInto() still returns.
    AutoYRangeOp->setChecked(true);
    LockYRangeOp->setChecked(false);
    MaxYDSpBx->setEnabled(false);
    MinYDSpBx->setEnabled(false);
}

void GLMSingleStudyOptionsDlg::clickedLockYRangeOption()
{
    LockYRangeOp->setChecked(true);
    AutoYRangeOp->setChecked(false);
    MaxYDSpBx->setEnabled(true);
    MinYDSpBx->setEnabled(true);
}

void GLMSingleStudyOptionsDlg::slotScaleAllPredictors()
{
    // This and the next three slots tell the caller what to do through the result code; the
    // numbers they use, such as the target maximum or basis count, come back through readInto().
    done(5);
}

void GLMSingleStudyOptionsDlg::addDCTBasisSetToDM()
{
    done(6);
}

void GLMSingleStudyOptionsDlg::addFourierBasisSetToDM()
{
    done(7);
}

void GLMSingleStudyOptionsDlg::filterMainDMPredictors()
{
    done(8);
}

void GLMSingleStudyOptionsDlg::changedAutomaticAdditionOfConstantOption()
{
    // A click cannot switch this option off: the box is checked again at once.
    AutomaticAdditionOfConstantOp->setChecked(true);
}

// accept(), reject() and the numbered closes meet here, which makes it the one place for the
// dispersion check. A refused close returns without calling the base class, so the dialog stays
// open for correction; cancelling is not checked.
void GLMSingleStudyOptionsDlg::done(int r)
{
    if (r != QDialog::Rejected && !hrfFieldsOf(*this).checkDispersions()) {
        // Without this reset, a refused define click would linger, and a plain OK after correcting
        // the fields would still build those predictors.
        oneFactorRequest = twoFactorsRequest = 0;   // the request is dropped with the refused close
        deconvRequest = false;
        deconvExclusion = 0;
        return;
    }
    QDialog::done(r);
}

// Returns 0 for a cancel or a document that has gone, 1 for OK, and 3 to 8 for the action buttons.
// The values are read back in each case, so a caller must look at the result before applying v.
int runGLMSingleStudyOptions(QWidget* parent, DesignOptionsValues& v)
{
    GLMSingleStudyOptionsDlg dlg(parent, v.conditionNames);
    dlg.setObjectName(QStringLiteral("GLMSingleStudyOptionsDlg"));
    dlg.load(v);
    const DialogRun run = runDialogOver(dlg, v.document);
    // The dialog's own result does not count once the document has gone; 0 makes that look like a
    // cancel.
    const int r = run.holderGone ? 0 : run.result;
    dlg.readInto(v);
    v.document = dlg.document;   // none when the document went meanwhile
    // The HRF plot goes back to the view, where it was shown.
    if (CerebrixZnView* view = sliceViewOf(v.document); view && view->hrfPlot) {
        Plot2DDlg* plot = view->hrfPlot;
        // Setting a new parent hides a window and can move it, so the position is taken before and
        // restored after, and the plot has to be shown again.
        const QPoint at = plot->pos();
        plot->setParent(view, Qt::Dialog);
        plot->move(at);
        plot->show();
    }
    return r;
}
