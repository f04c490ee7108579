/*
 * Drives the options form of an ICA run: the browse buttons fill the file fields, the approach and
 * nonlinearity buttons are kept mutually exclusive, and the component count follows the two
 * eigenvalue boxes. The widgets themselves hold the choices, so presetComputeICADlg has to fill
 * them before the form is shown, and writeComputeICAParameters copies them out after Go has
 * accepted it. That copy goes to fixed positions of the plug-in's parameter block, so whoever
 * reads the block depends on the same numbering.
 */
#include "multivariate/dialogs/compute_ica_dlg.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "pluginhost/plugin_parameters.h"

#include <QDir>

namespace {

QString chooseFile(QWidget* parent, const QString& title, const QString& filter)
{
    return chooseOpenFileName(parent, title, getCurrentDir(), filter);
}

// The new button goes on first, because Qt refuses to uncheck the checked button of an exclusive
// group. The explicit clearing also covers buttons that share no group. setChecked does not emit
// clicked, so the handlers calling this do not set each other off.
void checkOnly(QRadioButton* on, std::initializer_list<QRadioButton*> others)
{
    on->setChecked(true);
    for (QRadioButton* b : others)
        b->setChecked(false);
}

} // namespace

ComputeICADlg::ComputeICADlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ComputeICADlgBase(parent, name, modal, flags)
{
    connect(BrowseVTCFileBtn, &QPushButton::clicked, this, &ComputeICADlg::browseVTCFile);
    connect(BrowseMaskFileBtn, &QPushButton::clicked, this, &ComputeICADlg::browseMaskFile);
    connect(BrowseRTCFileBtn, &QPushButton::clicked, this, &ComputeICADlg::browseRTCFile);
    connect(BrowseVOIFileBtn, &QPushButton::clicked, this, &ComputeICADlg::browseVOIFile);
    connect(DeflationFastICAApproachOp, &QRadioButton::clicked, this, &ComputeICADlg::clickedDeflationOption);
    connect(SymmetricFastICAApproachOp, &QRadioButton::clicked, this, &ComputeICADlg::clickedSymmetricOption);
    connect(TanhNonlinearityOp, &QRadioButton::clicked, this, &ComputeICADlg::clickedTanhOption);
    connect(GaussianNonlinearityOp, &QRadioButton::clicked, this, &ComputeICADlg::clickedGaussianOption);
    connect(SkewNonlinearityOp, &QRadioButton::clicked, this, &ComputeICADlg::clickedSkewOption);
    connect(PowerNonlinearityOp, &QRadioButton::clicked, this, &ComputeICADlg::clickedPowerOption);
    // Both boxes send their new value, but the slots take no argument and read the two boxes
    // afresh, so either one can change first.
    connect(FirstEigenValueSpBx, &QSpinBox::valueChanged, this, &ComputeICADlg::changeFirstEigenValue);
    connect(LastEigenValueSpBx, &QSpinBox::valueChanged, this, &ComputeICADlg::changeLastEigenValue);
    // Go and Cancel only end the dialog with a result; copying the choices is left to the caller,
    // which still owns the form.
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Besides the input field this sets the result name, so run1.vtc proposes run1.ica and replaces
// what the result field held. A cancelled chooser returns an empty name and leaves everything as
// it was.
void ComputeICADlg::browseVTCFile()
{
    const QString file = chooseFile(this, tr("Open VTC File"), tr("Volume Time Course files (*.vtc)"));
    if (file.isEmpty())
        return;
    // Changes the working directory of the whole process, so relative paths used elsewhere resolve
    // against the VTC's folder from here on.
    QDir::setCurrent(getPathFromFullFileName(file));
    VTCInputFileEd->setText(file);
    ResultingICAFileEd->setText(removeExtension(file) + QStringLiteral(".ica"));
}

void ComputeICADlg::browseMaskFile()
{
    const QString file = chooseFile(this, tr("Open MSK File"), tr("Cortex-based VTC mask files (*.msk)"));
    if (!file.isEmpty())
        GMMaskFileEd->setText(file);
}

void ComputeICADlg::browseRTCFile()
{
    const QString file = chooseFile(this, tr("Open RTC File"), tr("Design matrix files (*.rtc)"));
    if (!file.isEmpty())
        RTCDesignMatrixFileEd->setText(file);
}

void ComputeICADlg::browseVOIFile()
{
    const QString file = chooseFile(this, tr("Open VOI File"), tr("Volume-Of-Interest files (*.voi)"));
    if (!file.isEmpty())
        VOIFileEd->setText(file);
}

void ComputeICADlg::clickedDeflationOption()
{
    checkOnly(DeflationFastICAApproachOp, {SymmetricFastICAApproachOp});
}

void ComputeICADlg::clickedSymmetricOption()
{
    checkOnly(SymmetricFastICAApproachOp, {DeflationFastICAApproachOp});
}

void ComputeICADlg::clickedTanhOption()
{
    checkOnly(TanhNonlinearityOp, {GaussianNonlinearityOp, SkewNonlinearityOp, PowerNonlinearityOp});
}

void ComputeICADlg::clickedGaussianOption()
{
    checkOnly(GaussianNonlinearityOp, {TanhNonlinearityOp, SkewNonlinearityOp, PowerNonlinearityOp});
}

void ComputeICADlg::clickedSkewOption()
{
    checkOnly(SkewNonlinearityOp, {TanhNonlinearityOp, GaussianNonlinearityOp, PowerNonlinearityOp});
}

void ComputeICADlg::clickedPowerOption()
{
    checkOnly(PowerNonlinearityOp, {TanhNonlinearityOp, GaussianNonlinearityOp, SkewNonlinearityOp});
}

// The range includes both ends, hence the + 1: first 5 and last 14 give 10 components.
void ComputeICADlg::changeFirstEigenValue()
{
    const int first = FirstEigenValueSpBx->value();
    const int last = LastEigenValueSpBx->value();
    if (first < last)
        NrOfComponentsLnEd->setText(QString::number(last - first + 1));
}

void ComputeICADlg::changeLastEigenValue()
{
    changeFirstEigenValue();
}

// Without a linked VTC both file fields keep their text; the other settings are written in either
// case.
void presetComputeICADlg(ComputeICADlg& dlg, const QString& linkedVTC)
{
    if (!linkedVTC.isEmpty()) {
        dlg.VTCInputFileEd->setText(linkedVTC);
        dlg.ResultingICAFileEd->setText(removeExtension(linkedVTC) + QStringLiteral(".ica"));
    }
    dlg.DeflationFastICAApproachOp->setChecked(true);
    // Disabled, so the user cannot switch away from deflation with a click.
    dlg.SymmetricFastICAApproachOp->setEnabled(false);
    dlg.TanhNonlinearityOp->setChecked(true);
    dlg.FirstEigenValueSpBx->setValue(1);
    dlg.LastEigenValueSpBx->setValue(30);
    // Set explicitly because the spin boxes signal only a changed value: had they already stood at
    // 1 and 30, changeFirstEigenValue would not have run.
    dlg.NrOfComponentsLnEd->setText(
        QString::number(dlg.LastEigenValueSpBx->value() - dlg.FirstEigenValueSpBx->value() + 1));
    dlg.EpsilonEd->setText(QStringLiteral("0.0001"));
    dlg.MaxNrOfIterationsEd->setText(QStringLiteral("1000"));
}

void writeComputeICAParameters(const ComputeICADlg& dlg, PluginDialogParameters& block)
{
    block.strings[0] = dlg.VTCInputFileEd->text();
    block.strings[1] = dlg.GMMaskFileEd->text();
    block.strings[2] = dlg.ResultingICAFileEd->text();
    block.strings[3] = dlg.RTCDesignMatrixFileEd->text();
    block.strings[4] = dlg.VOIFileEd->text();
    // Each radio button gets a 0 or 1 of its own instead of one index per group, so exactly one
    // flag of a group is 1 only as long as checkOnly or the form keeps the group exclusive.
    block.integers[0] = dlg.DeflationFastICAApproachOp->isChecked() ? 1 : 0;
    block.integers[1] = dlg.SymmetricFastICAApproachOp->isChecked() ? 1 : 0;
    block.integers[2] = dlg.TanhNonlinearityOp->isChecked() ? 1 : 0;
    block.integers[3] = dlg.GaussianNonlinearityOp->isChecked() ? 1 : 0;
    block.integers[4] = dlg.SkewNonlinearityOp->isChecked() ? 1 : 0;
    block.integers[5] = dlg.PowerNonlinearityOp->isChecked() ? 1 : 0;
    block.integers[6] = dlg.FirstEigenValueSpBx->value();
    block.integers[7] = dlg.LastEigenValueSpBx->value();
    bool ok = false;
    // Text that is no whole number is passed on as 0, not refused: "1000" gives 1000, "1e3" gives
    // 0. Each conversion sets ok anew, so it must be tested before the next one.
    const int iterations = dlg.MaxNrOfIterationsEd->text().toInt(&ok);
    block.integers[8] = ok ? iterations : 0;
    const int components = dlg.NrOfComponentsLnEd->text().toInt(&ok);
    block.integers[9] = ok ? components : 0;
    // toFloat reads the C locale whatever the system's language: "0.0001" and "1e-4" are accepted,
    // while "0,0001" fails and gives 0.
    const float epsilon = dlg.EpsilonEd->text().toFloat(&ok);
    block.floats[0] = ok ? epsilon : 0.0f;
}
