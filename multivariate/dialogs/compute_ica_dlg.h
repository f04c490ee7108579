#pragma once
// The options of a spatial ICA run: input VTC, mask, result file, approach,
// nonlinearity, eigenvalue range, convergence and the optional RTC and VOI
// files. Every option lives in the form; the launcher reads it after Go.
//
//   ComputeICADlg dlg(main, "ComputeICADlg", true);
//   presetComputeICADlg(dlg, doc->LinkedVTCFile);
//   if (runDialogOver(dlg, doc).accepted()) writeComputeICAParameters(dlg, block);

#include "foundation/form_dialog_base.h"
#include "ui_compute_ica_dlg.h"

struct PluginDialogParameters;

class ComputeICADlgBase : public FormDialog<Ui::ComputeICADlgBase>
{
    Q_OBJECT

public:
    using FormDialog::FormDialog;
};

class ComputeICADlg : public ComputeICADlgBase
{
    Q_OBJECT

public:
    explicit ComputeICADlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void browseVTCFile();
    void browseMaskFile();
    void browseRTCFile();
    void browseVOIFile();
    void clickedDeflationOption();
    void clickedSymmetricOption();
    void clickedTanhOption();
    void clickedGaussianOption();
    void clickedSkewOption();
    void clickedPowerOption();
    void changeFirstEigenValue();
    void changeLastEigenValue();
};

// The launcher's preset: the VTC (when linked) and its ".ica" name,
// deflation, tanh, eigenvalues 1 to 30, epsilon 0.0001, 1000 iterations.
void presetComputeICADlg(ComputeICADlg& dlg, const QString& linkedVTC);
// The accepted choices into strings 0-4, integers 0-9 and float 0 of the block.
void writeComputeICAParameters(const ComputeICADlg& dlg, PluginDialogParameters& block);
