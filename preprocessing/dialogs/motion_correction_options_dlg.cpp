/*
 * Keeps the two file choices of motion correction in step with their check boxes. Ticking a box
 * opens a file chooser, and the box stays ticked if an FMR file was picked. A new target file is
 * also probed through the document for its number of volumes, which then limits the reference
 * volume.
 */
#include "preprocessing/dialogs/motion_correction_options_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// Ignores case and looks at the last suffix: "run1.FMR" passes, "run1.fmr.bak" does not.
bool isFMRName(const QString& name)
{
    return QFileInfo(name).suffix().toLower() == QLatin1String("fmr");
}

}  // namespace

MotionCorrectionOptionsDlg::MotionCorrectionOptionsDlg(QWidget* parent, const char* name, bool modal,
                                                       Qt::WindowFlags flags)
    : MotionCorrectionOptionsDlgBase(parent, name, modal, flags)
{
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseTargetFMRBtn, &QPushButton::clicked, this, &MotionCorrectionOptionsDlg::browseTargetFMR);
    // Connected to clicked() and not toggled(), so the setChecked() calls in the handlers do not
    // open the chooser again.
    connect(m_TargetFMRForIntraSessionAlignment, &QCheckBox::clicked, this,
            &MotionCorrectionOptionsDlg::checkTargetFMR);
    connect(BrowseT1SourceFMRBtn, &QPushButton::clicked, this, &MotionCorrectionOptionsDlg::browseT1FMR);
    connect(AlignT1SaturatedFMROp, &QCheckBox::clicked, this, &MotionCorrectionOptionsDlg::enableT1FMRAlignment);
    connect(MakeRefAMRFromAlignedT1FMROp, &QCheckBox::clicked, this, &MotionCorrectionOptionsDlg::checkMakeRefT1FMR);
    m_IntraSessionTargetFMR->clear();
    // Though hidden, the box still follows the alignment box through browseT1FMR() and
    // enableT1FMRAlignment().
    MakeRefAMRFromAlignedT1FMROp->hide();
}

void MotionCorrectionOptionsDlg::browseTargetFMR()
{
    QString name = chooseOpenFileName(this, QStringLiteral("Select FMR File"), getCurrentDir(),
                                      QStringLiteral("Slice-based functional projects (*.fmr)"));
    if (name.isEmpty()) {
        m_TargetFMRForIntraSessionAlignment->setChecked(false);
        return;
    }
    convertWinDirSlashes2UnixSlashes(name);
    // The filter limits what the chooser lists, not what it may return, so the suffix is tested
    // here as well.
    if (!isFMRName(name)) {
        m_TargetFMRForIntraSessionAlignment->setChecked(false);
        return;
    }
    m_IntraSessionTargetFMR->setText(name);
    m_TargetFMRForIntraSessionAlignment->setChecked(true);
    if (!doc)
        return;
    doc->probeNrOfVolumes = -1;   // a failed probe must not leave an earlier run's count
    doc->getInfosFromFMRDMR(name);
    const int volumes = doc->probeNrOfVolumes;
    if (volumes >= 1) {   // a failed probe leaves the range as it was
        // The value is taken before setRange() can alter it. With 200 volumes in the target, a
        // reference of 250 becomes 200 and a reference of 5 stays 5.
        const int value = std::min(m_ReferenceVolume->value(), volumes);
        m_ReferenceVolume->setRange(1, volumes);
        m_ReferenceVolume->setValue(value);
    }
}

// The click has already changed the box, so isChecked() gives the new state: unticking drops the
// name, ticking asks for a file.
void MotionCorrectionOptionsDlg::checkTargetFMR()
{
    if (!m_TargetFMRForIntraSessionAlignment->isChecked())
        m_IntraSessionTargetFMR->clear();
    else
        browseTargetFMR();
}

// Both boxes get the same result, so choosing no file or one with another suffix unticks the pair.
void MotionCorrectionOptionsDlg::browseT1FMR()
{
    QString name = chooseOpenFileName(this, QStringLiteral("Select FMR File"), getCurrentDir(),
                                      QStringLiteral("Functional projects (*.fmr)"));
    if (!name.isEmpty())
        convertWinDirSlashes2UnixSlashes(name);
    const bool ok = !name.isEmpty() && isFMRName(name);
    if (ok)
        T1SourceFMR->setText(name);
    AlignT1SaturatedFMROp->setChecked(ok);
    MakeRefAMRFromAlignedT1FMROp->setChecked(ok);
}

void MotionCorrectionOptionsDlg::enableT1FMRAlignment()
{
    if (!AlignT1SaturatedFMROp->isChecked())
        MakeRefAMRFromAlignedT1FMROp->setChecked(false);
    else
        browseT1FMR();
}

// The reference AMR is made from the aligned file, so a tick without the alignment is taken back
// at once.
void MotionCorrectionOptionsDlg::checkMakeRefT1FMR()
{
    if (MakeRefAMRFromAlignedT1FMROp->isChecked() && !AlignT1SaturatedFMROp->isChecked())
        MakeRefAMRFromAlignedT1FMROp->setChecked(false);
}
