#pragma once
// The five-page EEG/MEG source-analysis suite: lead fields, channel-data
// preprocessing, noise covariance, inverse model and source time series.
// It computes nothing itself: each step writes its inputs into the main
// window's plug-in parameter block, runs its plug-in of the folder
// "EEG-MEG Source Analysis Plugins", shows the file names the plug-in
// reports (also as inputs of later pages) and resets the block.
//
//   auto* dlg = new EMEGSuiteDlg(main);
//   dlg->view = view;
//   dlg->initVariables();
//   dlg->show();

#include "ui_emeg_suite_dlg.h"

#include <QDialog>
#include <QPointer>

#include <initializer_list>

class CXZNOpenGLView;
struct SurfaceMesh;
struct PluginDialogParameters;
class QLineEdit;

class EMEGSuiteDlg : public QDialog, public Ui::EMEGSuiteDlg
{
    Q_OBJECT

public:
    explicit EMEGSuiteDlg(QWidget* parent = nullptr);

    QPointer<CXZNOpenGLView> view;
    SurfaceMesh* sourceMesh = nullptr;   // cleared when it leaves the view

    // The view's current mesh becomes the source space.
    void initVariables();

public slots:
    void on_EEGDataOp_clicked();
    void on_MEGDataOp_clicked();
    void on_LoadSFHBtn_clicked();
    void on_LoadPOSBtn_clicked();
    void on_ComputeLeadFieldsBtn_clicked();
    void on_LoadCTCBtn_clicked();
    void on_LoadPRTBtn_clicked();
    void on_ExcludeChannelsBtn_clicked();
    void on_RunCTCPreprocessingBtn_clicked();
    void on_LoadSTDForCovBtn_clicked();
    void on_CWTFilterBtn_clicked();
    void on_EstimateCovarianceBtn_clicked();
    void on_LoadCVXBtn_clicked();
    void on_LoadLeadFieldsBtn_clicked();
    void on_fMRIWeightingOp_stateChanged(int);
    void on_LoadfMRIWeightingBtn_clicked();
    void on_CalculateInverseModelBtn_clicked();
    void on_LoadACTSourceRecoInputBtn_clicked();
    void on_LoadSTDSourceRecoInputBtn_clicked();
    void on_SRInputTrialAveragedDataOp_clicked();
    void on_SRInputSingleTrialDataOp_clicked();
    void on_CalculateSourceTimeSeriesBtn_clicked();

private:
    void chooseInto(QLineEdit* field, const QString& caption, const QString& filter);
    // Runs the plug-in; true when it was launched.
    bool runStep(const QString& plugin);
    // Output k of the block into the fields (empty when the plug-in gave none).
    static void takeOutput(const PluginDialogParameters& block, int k, std::initializer_list<QLineEdit*> fields);
    int dataTypeCode() const;

private:
    QMetaObject::Connection m_meshNotice;
};
