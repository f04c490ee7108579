#pragma once
// Options of the coregistration of a functional (FMR) or diffusion (DMR)
// project with the current anatomical volume: the source volume, the initial
// and fine-tuning alignment methods and the names of the two result TRF
// files, with the preparatory actions of the source side. Modal; the opener
// reads the choices back into the document and runs the coregistration.
//
//   if (runFMRVMRCoregistrationDlg(this, *doc, CoregistrationSource::DMR)) doc->alignDMRVMR();

#include "foundation/3dmath/c3d_matrix.h"
#include "ui_fmr_vmr_coregistration_dlg.h"

#include <QDialog>

class CerebrixZnDoc;
struct VolumeToolsAccess;

enum class CoregistrationSource { FMR, DMR };

class FMRVMRCoregistrationDlg : public QDialog, public Ui::FMRVMRCoregistrationDlg
{
    Q_OBJECT

public:
    // tools: the owning volume tools (FMR mode), or the main window's volume
    // tools when they exist (DMR mode); none disables "Pos info..." and
    // "Points info..." in DMR mode.
    FMRVMRCoregistrationDlg(QWidget* parent, CerebrixZnDoc* doc, CoregistrationSource mode, VolumeToolsAccess* tools);
    ~FMRVMRCoregistrationDlg() override;

    bool isDMR() const { return m_mode == CoregistrationSource::DMR; }
    // The opener's presets (labels of the mode, source file, flags of the document).
    void initDlg();
    // What the opener takes back after GO, Run IA or Run FA, and after Close.
    void takeAcceptedChoices();
    void takeRejectedChoices();
    // The full name of the source file (volume tools' FMR source, or the DMR to align).
    QString sourceFile() const;

    virtual void showMatrixInfo(C3dMatrix m);

public slots:
    void browseFMRorAMRFile();
    void clickedCreateSourceVolumeBtn();
    void clickedFlipSliceOrder();
    void clickedFuncVolToSAGBtn();
    void clickedShowSliceLines();
    void clickedHeaderBasedInitialAlignment();
    void clickedMatchPointsInitialAlignment();
    void clickedSAGMatrixBasedInitialAlignment();
    void clickedSkipInitialAlignment();
    void clickedminimizeIntensityDifferences();
    void clickedMaximizeMutualInformation();
    void clickedManualFineTuning();
    void clickedSkipFineTuningAlignment();
    void clickedPosInfoBtn();
    void clickedPointsInfoBtn();
    void clickedToSAGMatrix();
    void clickedInitialAlignmentInfoBtn();
    void clickedFineTuningAlignmentInfoBtn();
    void clickedIntensityFineTuningOptionsBtn();
    void clickedEdgeFineTuningOptionsBtn();
    void clickedIAGoBtn();
    void clickedFAGoBtn();
    void createAlignmentTRFNames();

private:
    void showSourceFile(const QString& fullName);
    void setToSAGEnabled();
    int sourceMethodFromControls() const;

    CerebrixZnDoc* m_doc = nullptr;
    CoregistrationSource m_mode = CoregistrationSource::FMR;
    VolumeToolsAccess* m_tools = nullptr;
};

// Opens the dialog as both openers do (object name
// "FMRVMRCoregistrationOptionsDlg", modal, focus on "&GO"), takes the
// choices back and, when accepted, checks the volume tools' FMR-VMR mode box.
// True when accepted: the caller runs the coregistration.
bool runFMRVMRCoregistrationDlg(QWidget* parent, CerebrixZnDoc& doc, CoregistrationSource mode);
