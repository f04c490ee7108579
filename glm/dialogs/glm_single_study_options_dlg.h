#pragma once
// Options of the single-study design editor: the haemodynamic model with its
// plot, predictor definition from the protocol (one factor, A x B, deconvolution),
// predictor operations, the analysis settings and the FDR, residual and
// design-matrix dialogs. Buttons that work on predictors close the dialog
// with a request or a result code; the editor does the work afterwards.
//
//   GLMSingleStudyOptionsDlg dlg(editor, values.conditionNames);
//   dlg.load(values);
//   const DialogRun run = runDialogOver(dlg, values.document);
//   const int r = run.holderGone ? 0 : run.result;
//   dlg.readInto(values);   // the editor applies r

#include "glm/design_editor_options.h"
#include "ui_glm_single_study_options_dlg.h"

#include <QDialog>
#include <QStringList>
#include <QPointer>

#include <vector>

class CerebrixZnDoc;
class ConditionComboDelegate;
class GLMSingleStudyDlg;

class GLMSingleStudyOptionsDlg : public QDialog, public Ui::GLMSingleStudyOptionsDlg
{
    Q_OBJECT

public:
    GLMSingleStudyOptionsDlg(QWidget* parent, const QStringList& conditionNames);

    void load(const DesignOptionsValues& v);
    void readInto(DesignOptionsValues& v) const;
    void defineTwoFactorsGrid();

    int dataKind = 0;
    QPointer<CerebrixZnDoc> document;   // none once the document went
    GLMSingleStudyDlg* editor = nullptr;
    int oneFactorRequest = 0;
    int twoFactorsRequest = 0;
    bool deconvRequest = false;
    int deconvExclusion = 0;
    int serialCorrelationFlag = 0;
    bool ar1MapBeforeFlag = false;
    bool ar1MapAfterFlag = false;
    QStringList conditionNameList;
    // The editor's predictors, for the design-matrix preview.
    int nrOfTimePoints = 0;
    int nrOfPredictors = 0;
    std::vector<float> predictorValues;
    QStringList predictorNames;

public slots:
    void slotOneFactorAutoDefinePredictors();
    void slotOneFactorExcludeFirstCondClicked();
    void slotOneFactorExcludeLastCondClicked();
    void slotOneFactorDummyCodingClicked();
    void slotOneFactorEffectCodingClicked();
    void slotTwoFactorsAutoDefinePredictors();
    void slotTwoFactorsExcludeFirstLevelClicked();
    void slotTwoFactorsExcludeLastLevelClicked();
    void slotChangeLevelsOfFactorA(int value);
    void slotChangeLevelsOfFactorB(int value);
    void slotDeconvExcludeFirstCondClicked();
    void slotDeconvExcludeLastCondClicked();
    void slotDeconvAutoDefinePredictors();
    void showDesignMatrix();
    void callFDRDlg();
    void callSerialCorrelationsDlg();
    void slotTwoFactorsTableHorizontalHeaderClicked(int section);
    void slotTwoFactorsTableVerticalHeaderClicked(int section);
    void slotClickedScalePredAfterHRF();
    void slotZTransformPredictor();
    void slotZTransfCurPredOption();
    void slotZTransfAllPredsOption();
    void clickedPSCTransformationOption();
    void clickedZTransformationOption();
    void showHRF();
    void browseSSMFile();
    void clickedAutoYRangeOption();
    void clickedLockYRangeOption();
    void slotScaleAllPredictors();
    void addDCTBasisSetToDM();
    void addFourierBasisSetToDM();
    void filterMainDMPredictors();
    void changedAutomaticAdditionOfConstantOption();
    // Every close but Cancel takes the HRF fields over: a dispersion that is
    // not above 0 is refused and the dialog stays open.
    void done(int r) override;

private:
    void connectSlots();
    void renameLevel(bool factorB, int section);

    ConditionComboDelegate* m_delegate = nullptr;   // child of the dialog
};

// The hook of the design editor's Options button: runs the dialog on the
// values and returns its result code.
int runGLMSingleStudyOptions(QWidget* parent, DesignOptionsValues& v);
