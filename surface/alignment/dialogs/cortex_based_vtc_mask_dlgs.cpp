/*
 * Moves settings between plain value records and the widgets of two dialogs, one describing a
 * single mask and one collecting mask files to combine. In both, setValues fills the form and
 * values reads it back, so the widgets hold the choices while a dialog is open. The single-mask
 * dialog accepts directly on GO, and runCortexBasedVTCMaskDlg copies the result out only after
 * acceptance. The combining dialog sends GO through slotGo, which checks the number of files and
 * fills the optional list before accepting.
 */
#include "surface/alignment/dialogs/cortex_based_vtc_mask_dlgs.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/dialog_watch.h"

#include <QDir>

CortexBasedVTCMaskDlg::CortexBasedVTCMaskDlg(QWidget* parent) : FormDialog(parent)
{
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes are wired through clicked, which Qt emits for user clicks but not for setChecked,
    // so checkResolution can set all three without calling these slots again.
    connect(m_Resolution1x1x1, &QCheckBox::clicked, this, &CortexBasedVTCMaskDlg::slotResolution1x1x1);
    connect(m_Resolution2x2x2, &QCheckBox::clicked, this, &CortexBasedVTCMaskDlg::slotResolution2x2x2);
    connect(m_Resolution3x3x3, &QCheckBox::clicked, this, &CortexBasedVTCMaskDlg::slotResolution3x3x3);
    connect(m_RestrictToVTC, &QCheckBox::clicked, this, &CortexBasedVTCMaskDlg::slotRestrictToVTCBoundaries);
    connect(BrowseVTCFileBtn, &QPushButton::clicked, this, &CortexBasedVTCMaskDlg::slotBrowseVTCFile);
}

void CortexBasedVTCMaskDlg::setValues(const CortexBasedVTCMaskValues& v)
{
    SamplingFromSpinBox->setValue(v.samplingFrom);
    SamplingToSpinBox->setValue(v.samplingTo);
    // A resolution other than 1 or 2 falls back to 3, so 0 or 5 both check the 3x3x3 box and some
    // box is checked after this call.
    checkResolution(v.resolution == 1 || v.resolution == 2 ? v.resolution : 3);
    // setChecked does not emit clicked, so restoring a checked restriction opens no file chooser
    // here, and the file name set next is kept.
    m_RestrictToVTC->setChecked(v.restrictToVTC);
    m_VTCFile->setText(v.vtcFile);
}

CortexBasedVTCMaskValues CortexBasedVTCMaskDlg::values() const
{
    CortexBasedVTCMaskValues v;
    v.samplingFrom = SamplingFromSpinBox->value();
    v.samplingTo = SamplingToSpinBox->value();
    // The boxes are tested in order and 3 is the fallback, so the result is 1, 2 or 3 whatever the
    // boxes show.
    v.resolution = m_Resolution1x1x1->isChecked() ? 1 : m_Resolution2x2x2->isChecked() ? 2 : 3;
    v.restrictToVTC = m_RestrictToVTC->isChecked();
    v.vtcFile = m_VTCFile->text();
    return v;
}

void CortexBasedVTCMaskDlg::checkResolution(int resolution)
{
    // Makes three independent check boxes act as one exclusive choice. Clicking the box that is
    // already checked first unchecks it, and this call checks it again, so a click cannot leave
    // the choice empty.
    m_Resolution1x1x1->setChecked(resolution == 1);
    m_Resolution2x2x2->setChecked(resolution == 2);
    m_Resolution3x3x3->setChecked(resolution == 3);
}

void CortexBasedVTCMaskDlg::slotRestrictToVTCBoundaries()
{
    // The click has already toggled the box, so isChecked gives the new state: switching on goes
    // straight to the file chooser, switching off drops the name.
    if (m_RestrictToVTC->isChecked())
        slotBrowseVTCFile();
    else
        m_VTCFile->clear();
}

void CortexBasedVTCMaskDlg::slotBrowseVTCFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Select VTC File"), getCurrentDir(),
                                            QStringLiteral("3D Talairach volume time course files (*.vtc)"));
    // An empty name means the chooser was cancelled, and the name already shown then stays.
    if (!file.isEmpty())
        m_VTCFile->setText(file);
}

bool runCortexBasedVTCMaskDlg(CortexBasedVTCMaskValues& v, QWidget* parent)
{
    CortexBasedVTCMaskDlg dlg(parent);
    dlg.setObjectName(QStringLiteral("CortexBasedVTCMaskDlg"));
    dlg.setValues(v);
    // On cancel the function returns before the assignment, so the caller's v keeps its earlier
    // contents.
    if (!runDialogOver(dlg, parent).accepted())   // values only; the opener's watch holds the view
        return false;
    v = dlg.values();
    return true;
}

CombineCortexBasedVTCMasksDlg::CombineCortexBasedVTCMasksDlg(QWidget* parent, const char* name, bool modal,
                                                             Qt::WindowFlags flags)
    : CombineCortexBasedVTCMasksDlgBase(parent, name, modal, flags)
{
    connect(GoBtn, &QPushButton::clicked, this, &CombineCortexBasedVTCMasksDlg::slotGo);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseResultMaskFileBtn, &QPushButton::clicked, this,
            &CombineCortexBasedVTCMasksDlg::browseResultingMaskFolder);
    connect(AddMaskBtn, &QPushButton::clicked, this, &CombineCortexBasedVTCMasksDlg::addMaskFile);
    connect(DeleteAllBtn, &QPushButton::clicked, this, &CombineCortexBasedVTCMasksDlg::deleteAllMaskFiles);
    connect(DeleteMaskBtn, &QPushButton::clicked, this, &CombineCortexBasedVTCMasksDlg::deleteListEntry);
}

void CombineCortexBasedVTCMasksDlg::setValues(const CombineCortexBasedVTCMasksValues& v)
{
    // addItems appends, so without this clear a second call would add the new files below the old
    // ones.
    VTCMasksListBox->clear();
    VTCMasksListBox->addItems(v.maskFiles);
    m_ResultVTCMaskFolder->setText(v.folder);
    m_ResultVTCMaskFile->setText(v.fileName);
}

CombineCortexBasedVTCMasksValues CombineCortexBasedVTCMasksDlg::values() const
{
    CombineCortexBasedVTCMasksValues v;
    // Files are read from the top row down, so maskFiles keeps the order shown in the list.
    for (int i = 0; i < VTCMasksListBox->count(); ++i)
        v.maskFiles << VTCMasksListBox->item(i)->text();
    v.folder = m_ResultVTCMaskFolder->text();
    v.fileName = m_ResultVTCMaskFile->text();
    return v;
}

void CombineCortexBasedVTCMasksDlg::slotGo()
{
    const CombineCortexBasedVTCMasksValues v = values();
    // With zero or one file the dialog shows the message and stays open with its entries intact;
    // two files are the first count that passes.
    if (v.maskFiles.size() < 2) {
        showInfoMessageBox(
            QStringLiteral("INFO: In order to apply this function, you must specify at least two mask files!"), this);
        return;
    }
    // The list is optional. It is written only past the count check, so a refused GO or a cancel
    // leaves the caller's list as it was.
    if (m_MaskFiles)
        *m_MaskFiles = v.maskFiles;
    accept();
}

void CombineCortexBasedVTCMasksDlg::browseResultingMaskFolder()
{
    const QString folder =
        chooseExistingDirectory(this, QStringLiteral("Select Output Folder"), m_ResultVTCMaskFolder->text());
    if (folder.isEmpty())
        return;
    // This changes the working directory of the whole process, not just of this dialog, so
    // relative paths used elsewhere follow it too.
    QDir::setCurrent(folder);
    m_ResultVTCMaskFolder->setText(addPathSlash(folder));
}

void CombineCortexBasedVTCMasksDlg::addMaskFile()
{
    const QString file = chooseOpenFileName(this, QStringLiteral("Open MSK File"), getCurrentDir(),
                                            QStringLiteral("Cortex-based VTC mask files (*.msk)"));
    if (file.isEmpty())
        return;
    QDir::setCurrent(selectPath(file));
    VTCMasksListBox->addItem(file);
}

void CombineCortexBasedVTCMasksDlg::deleteAllMaskFiles()
{
    VTCMasksListBox->clear();
}

void CombineCortexBasedVTCMasksDlg::deleteListEntry()
{
    // currentItem is null when no row is current, and then nothing happens. Deleting a
    // QListWidgetItem also takes it out of its list widget, so no separate removal is needed.
    if (QListWidgetItem* item = VTCMasksListBox->currentItem())
        delete item;
}
