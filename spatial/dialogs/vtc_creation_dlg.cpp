/*
 * Collects the source, transformation files and options for creating a VTC, VDW or VOI result and
 * hands them to the document. Choosing a source scans its folder for matching files; browsing or
 * auto-fill then stores full paths in members, while the text fields show bare names, and the
 * result name is derived again at the steps that change it. The options dialog edits copies that
 * come back only on OK. On GO, the settings are copied into the document before the creation runs,
 * since the creation gets the document and not the dialog.
 */
#include "spatial/dialogs/vtc_creation_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/dialog_watch.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "foundation/string_helpers.h"
#include "spatial/trf_file.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// A box text as a decimal integer; 0 when it is not one.
int boxValue(const QLineEdit* field) { return field->text().trimmed().toInt(); }

// The function-local static is built on first use, so it does not depend on the initialisation
// order of other files. It stays empty until setVtcCreationRunner fills it.
VtcCreationRunner& runnerSlot()
{
    static VtcCreationRunner runner;
    return runner;
}

}  // namespace

// ---- Options ----

CreateVTCOptionsDlg::CreateVTCOptionsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, name, modal, flags)
{
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked, so presetOptionsDlg can set
    // these buttons without raising the size warning or overwriting the box texts.
    connect(Resolution1x1x1Op, &QRadioButton::clicked, this, &CreateVTCOptionsDlg::slotResolution1x1x1);
    connect(Resolution2x2x2Op, &QRadioButton::clicked, this, &CreateVTCOptionsDlg::slotResolution2x2x2);
    connect(Resolution3x3x3Op, &QRadioButton::clicked, this, &CreateVTCOptionsDlg::slotResolution3x3x3);
    connect(m_FuncValueThreshold, &QCheckBox::clicked, this, &CreateVTCOptionsDlg::slotFuncValueThreshold);
    connect(m_UseFixBoundingBox, &QCheckBox::clicked, this, &CreateVTCOptionsDlg::slotUseFixBoundingBox);
    connect(ShowTALBoxBtn, &QPushButton::clicked, this, &CreateVTCOptionsDlg::slotShowTALBox);
    connect(StandardTalairachSpaceOp, &QRadioButton::clicked, this, &CreateVTCOptionsDlg::slotSetStandardTalBox);
    connect(TalairachWithCerebellumOp, &QRadioButton::clicked, this,
            &CreateVTCOptionsDlg::slotSetExtendedCerebellumTalBox);
}

// Sets all three buttons explicitly, so that one choice remains without relying on the form to
// group them.
void CreateVTCOptionsDlg::checkResolution(QRadioButton* on)
{
    for (QRadioButton* b : {Resolution1x1x1Op, Resolution2x2x2Op, Resolution3x3x3Op})
        b->setChecked(b == on);
}

void CreateVTCOptionsDlg::slotResolution1x1x1()
{
    // For the same box, 1x1x1 voxels number 8 times those of 2x2x2 and 27 times those of 3x3x3.
    // The message only informs; the choice is taken either way. VDW creation skips it, which is
    // why presetOptionsDlg passes vdwMode on.
    if (!vdwMode)
        showInfoMessageBox(QStringLiteral(
            " WARNING: This option will produce a HUGE VTC.\n\n You should use it only for one (or a few) functional "
            "volumes or with a limited target bounding box. "));
    checkResolution(Resolution1x1x1Op);
}

void CreateVTCOptionsDlg::slotResolution2x2x2() { checkResolution(Resolution2x2x2Op); }

void CreateVTCOptionsDlg::slotResolution3x3x3() { checkResolution(Resolution3x3x3Op); }

// Only the access changes; the texts stay, so switching the fixed box off and on again brings back
// the same numbers.
void CreateVTCOptionsDlg::enableBoxFields(bool on)
{
    for (QLineEdit* e : {m_BoundingBoxXStart, m_BoundingBoxYStart, m_BoundingBoxZStart, m_BoundingBoxXEnd,
                         m_BoundingBoxYEnd, m_BoundingBoxZEnd})
        e->setEnabled(on);
}

// The intensity threshold and the fixed box exclude each other, though both may be off. Unchecking
// the other box by code does not run its slot, so its fields are disabled here as well.
void CreateVTCOptionsDlg::slotFuncValueThreshold()
{
    if (m_FuncValueThreshold->isChecked()) {
        m_IntensityThresh->setEnabled(true);
        m_UseFixBoundingBox->setChecked(false);
        enableBoxFields(false);
    } else {
        m_IntensityThresh->setEnabled(false);
    }
}

// The counterpart of slotFuncValueThreshold: switching the box on takes the threshold away,
// switching it off does not bring the threshold back.
void CreateVTCOptionsDlg::slotUseFixBoundingBox()
{
    if (m_UseFixBoundingBox->isChecked()) {
        enableBoxFields(true);
        m_FuncValueThreshold->setChecked(false);
        m_IntensityThresh->setEnabled(false);
    } else {
        enableBoxFields(false);
    }
}

// Writes the Talairach box into the fields, over whatever was typed, without switching the fixed
// box on. The two variants differ only in the z end: 172 for the standard box, 196 with the
// cerebellum, 24 further.
void CreateVTCOptionsDlg::slotShowTALBox()
{
    m_BoundingBoxXStart->setText(QStringLiteral("59"));
    m_BoundingBoxXEnd->setText(QStringLiteral("197"));
    m_BoundingBoxYStart->setText(QStringLiteral("57"));
    m_BoundingBoxYEnd->setText(QStringLiteral("231"));
    m_BoundingBoxZStart->setText(QStringLiteral("52"));
    m_BoundingBoxZEnd->setText(StandardTalairachSpaceOp->isChecked() ? QStringLiteral("172") : QStringLiteral("196"));
}

// The buttons have to be set first, because slotShowTALBox reads StandardTalairachSpaceOp to
// choose the z end.
void CreateVTCOptionsDlg::slotSetStandardTalBox()
{
    StandardTalairachSpaceOp->setChecked(true);
    TalairachWithCerebellumOp->setChecked(false);
    slotShowTALBox();
}

// With the standard button off, slotShowTALBox takes the longer z range, up to 196.
void CreateVTCOptionsDlg::slotSetExtendedCerebellumTalBox()
{
    StandardTalairachSpaceOp->setChecked(false);
    TalairachWithCerebellumOp->setChecked(true);
    slotShowTALBox();
}

// ---- Creation ----

CreateVTCDlg::CreateVTCDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FormDialog(parent, name, modal, flags)
{
    // The dialog opens at the smallest size its layout allows, and the large maximum leaves the
    // user free to widen it for long names.
    setMinimumSize(minimumSizeHint());
    setMaximumSize(32000, 32000);
    resize(minimumSizeHint());
    // accept is virtual, so GO reaches CreateVTCDlg::accept, which can keep the dialog open.
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseSourceFMRFileBtn, &QPushButton::clicked, this, &CreateVTCDlg::slotBrowseFMRFile);
    connect(BrowseFMR2VMRTRFFileBtn, &QPushButton::clicked, this, &CreateVTCDlg::slotBrowseFMR2VMRTRFFile);
    connect(BrowseFMR2VMRFineTuningTRFFileBtn, &QPushButton::clicked, this,
            &CreateVTCDlg::slotBrowseFMR2VMRFineTuningTRFFile);
    connect(BrowseACPCTRFFileBtn, &QPushButton::clicked, this, &CreateVTCDlg::slotBrowseACPCTRFFile);
    connect(BrowseTALFileBtn, &QPushButton::clicked, this, &CreateVTCDlg::slotBrowseTALFile);
    connect(AutoFillBtn, &QPushButton::clicked, this, &CreateVTCDlg::autoFillFileNames);
    connect(ClearBtn, &QPushButton::clicked, this, &CreateVTCDlg::resetEntries);
    connect(m_AutoFillToVMR, &QRadioButton::clicked, this, &CreateVTCDlg::clickedAutoFillToVMR);
    connect(m_AutoFillToACPC, &QRadioButton::clicked, this, &CreateVTCDlg::clickedAutoFillToACPC);
    connect(m_AutoFillToTAL, &QRadioButton::clicked, this, &CreateVTCDlg::clickedmAutoFillToTAL);
    connect(OptionsBtn, &QPushButton::clicked, this, &CreateVTCDlg::slotInvokeOptionsDlg);
}

// The kind steers the result name. VOI mode is tested first and wins if both flags are set.
VtcResultKind CreateVTCDlg::kind() const
{
    return voiMode ? VtcResultKind::VOI : (vdwMode ? VtcResultKind::VDW : VtcResultKind::VTC);
}

// Worked out at the time of the call from the stored name and the field's present text, so a
// change in either is taken into account.
QString CreateVTCDlg::targetFileName() const
{
    return vtcTargetFileName(resultFileName, m_ResultingVTCFile->text(), kind());
}

// The name from which result names are derived: the ROI file in VOI mode, else the document's
// functional run. It is empty without a document, and callers have to cope with that.
QString CreateVTCDlg::base() const
{
    if (voiMode)
        return roiFileName;
    return document ? document->functionalProjectName : QString();
}

// Puts the bare name in the field and the full path in the tooltip. The caller has to store the
// path in the matching member as well, since the creation is given the members and not these
// fields.
void CreateVTCDlg::showFile(QLineEdit* field, const QString& file)
{
    field->setText(getFileNameFromFullFileName(file));
    field->setToolTip(file);
}

// An empty name clears the stored result but leaves the field and its tooltip as they are.
void CreateVTCDlg::setResult(const QString& name)
{
    resultFileName = name;
    if (name.isEmpty())
        return;
    m_ResultingVTCFile->setText(getFileNameFromFullFileName(name));
    m_ResultingVTCFile->setToolTip(name);
}

void CreateVTCDlg::slotBrowseFMRFile()
{
    QString caption, filter, ext;
    if (voiMode) {
        caption = QStringLiteral("Select ROI File");
        filter = QStringLiteral("Region-Of-Interest files (*.roi)");
        ext = QStringLiteral("roi");
    } else if (vdwMode) {
        caption = QStringLiteral("Select DMR File");
        filter = QStringLiteral("Slice-based diffusion weighted data files (*.dmr)");
        ext = QStringLiteral("dmr");
    } else {
        caption = QStringLiteral("Select FMR File");
        filter = QStringLiteral("Slice-based functional data files (*.fmr)");
        ext = QStringLiteral("fmr");
    }
    // Cancelling gives an empty name. The extension is tested as well, because a file dialog's
    // filter does not necessarily stop a typed name of another type.
    const QString file = chooseOpenFileName(this, caption, getCurrentDir(), filter);
    if (file.isEmpty() || getExtension(file) != ext)
        return;
    showFile(m_SourceFMRFile, file);
    sourceFileName = file;
    // The document's run name is set before the scan below, which passes it on to find the files
    // of this run. Without a document only the dialog's own members change.
    if (document) {
        document->functionalProjectName = getFileNameFromFullFileName(file);
        document->ProjectFolder = selectPath(file);
    }
    setResult(vtcResultName(file, kind(), VtcNameStep::SourceChosen));
    checkForAutoFill();
}

// Tells whether a TRF file may serve in the given role. An unreadable file is refused; a readable
// one of an unexpected kind is left to the user's answer.
bool CreateVTCDlg::acceptTrfType(const QString& file, TrfRole role)
{
    // Only the type fields are wanted: the file is read into a scratch record,
    // the document's transformation stays as it is, and a refused file is not taken.
    TrfFileRecord rec;
    QString why;
    bool oldVersion = false, cannotOpen = false;
    if (!readTrfFile(file, rec, why, &oldVersion, &cannotOpen)) {
        // An old file version is reported as information and other failures as a warning, with a
        // general text when the reader gave no reason.
        if (oldVersion)
            showInfoMessageBox(why);
        else
            showWarningMessageBox(why.isEmpty() ? QStringLiteral("ERROR: Can not read TRF file \"%1\"!").arg(file)
                                                : why);
        return false;
    }
    // As the questions below show, type 1 is an FMR-to-VMR alignment, with step 1 initial and step
    // 2 fine-tuning, and type 2 is VMR-to-VMR. A file of type 1, step 2 is thus taken silently for
    // fine-tuning but questioned as initial or AC-PC. Other values pass without a question.
    const int type = rec.transformationType;
    const int step = rec.alignmentStep;
    const QString vmrToVmr = QStringLiteral(
        "This TRF file represents a VMR-TO-VMR alignment. Do you really want to use it for FMR-TO-VMR initial "
        "alignment?");
    switch (role) {
    case TrfRole::Initial:
        if (type == 2)
            return showYesNoMessageBox(vmrToVmr);
        if (type == 1 && step == 2)
            return showYesNoMessageBox(QStringLiteral(
                "This TRF file represents a fine-tuning alignment transformation. Do you want to use it for initial "
                "alignment?"));
        return true;
    case TrfRole::FineTuning:
        if (type == 2)
            return showYesNoMessageBox(vmrToVmr);
        if (type == 1 && step == 1)
            return showYesNoMessageBox(QStringLiteral(
                "This TRF file represents an initial alignment transformation. Do you want to use it for fine-tuning "
                "alignment?"));
        return true;
    case TrfRole::ACPC:
        if (type == 1)
            return showYesNoMessageBox(QStringLiteral(
                "This TRF file represents a FMR-TO-VMR alignment. Do you really want to use it for VMR-TO-VMR "
                "alignment?"));
        return true;
    }
    return true;
}

// The files build on one another: source, coregistration, AC-PC, then TAL. AC-PC is satisfied by
// either coregistration file, the other roles need a source. No member or field changes until the
// file has passed acceptTrfType.
void CreateVTCDlg::browseTrf(TrfRole role)
{
    if (role == TrfRole::ACPC) {
        if (m_FMR2VMRTRFFile->text().isEmpty() && m_FMR2VMRFineTuningTRFFile->text().isEmpty()) {
            showInfoMessageBox(QStringLiteral("INFO: You must first specify a FMR-VMR coregistration (TRF) file! "));
            return;
        }
    } else if (m_SourceFMRFile->text().isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must first specify a source FMR file! "));
        return;
    }
    const QString file = chooseOpenFileName(this, QStringLiteral("Select TRF File"), getCurrentDir(),
                                            QStringLiteral("Spatial transformation files (*.trf)"));
    if (file.isEmpty() || getExtension(file) != QLatin1String("trf"))
        return;
    if (!acceptTrfType(file, role))
        return;
    switch (role) {
    case TrfRole::Initial:
        m_FMR2VMRTRFFile->setEnabled(true);
        showFile(m_FMR2VMRTRFFile, file);
        iaTRFFileName = file;
        break;
    case TrfRole::FineTuning:
        m_FMR2VMRFineTuningTRFFile->setEnabled(true);
        showFile(m_FMR2VMRFineTuningTRFFile, file);
        faTRFFileName = file;
        break;
    case TrfRole::ACPC:
        m_ACPCTRFFile->setEnabled(true);
        showFile(m_ACPCTRFFile, file);
        acpcTRFFileName = file;
        // Of the three roles only this one renames the result; the coregistration files leave the
        // name alone.
        setResult(vtcResultName(base(), kind(), VtcNameStep::ACPCBrowsed));
        break;
    }
}

void CreateVTCDlg::slotBrowseFMR2VMRTRFFile() { browseTrf(TrfRole::Initial); }

void CreateVTCDlg::slotBrowseFMR2VMRFineTuningTRFFile() { browseTrf(TrfRole::FineTuning); }

void CreateVTCDlg::slotBrowseACPCTRFFile() { browseTrf(TrfRole::ACPC); }

// The last link of the chain: a TAL file is accepted only when an AC-PC transformation is already
// entered.
void CreateVTCDlg::slotBrowseTALFile()
{
    if (m_ACPCTRFFile->text().isEmpty()) {
        showInfoMessageBox(QStringLiteral("INFO: You must first specify a AC-PC transformation (TRF) file! "));
        return;
    }
    const QString file = chooseOpenFileName(this, QStringLiteral("Select TAL File"), getCurrentDir(),
                                            QStringLiteral("Talairach landmark files (*.tal)"));
    if (file.isEmpty() || getExtension(file) != QLatin1String("tal"))
        return;
    m_TALFile->setEnabled(true);
    showFile(m_TALFile, file);
    talFileName = file;
    setResult(vtcResultName(base(), kind(), VtcNameStep::TALChosen));
    // With this off, takeVtcCreationSettings gives the document a threshold of 0. The user can
    // switch it on again in the options, and resetEntries does so outside VDW mode.
    useIntensityThreshold = false;
}

// Looks in the source's folder for TRF and TAL files and offers the furthest target they allow. It
// only remembers what it found; autoFillFileNames enters it. Old findings are cleared first, so
// that files of a former source cannot be filled in for a new one.
void CreateVTCDlg::checkForAutoFill()
{
    foundIATRFFileName.clear();
    foundFATRFFileName.clear();
    foundACPCTRFFileName.clear();
    foundTALFileName.clear();
    if (sourceFileName.isEmpty()) {
        AutoFillTRFFilesGrpBx->setEnabled(false);
        return;
    }
    VtcFolderScanInput in;
    in.folder = getPathFromFullFileName(sourceFileName);
    // A source given without a folder is looked up in the current one.
    if (in.folder.isEmpty())
        in.folder = getCurrentDir();
    in.trfNames = listPlainFiles(in.folder, QStringLiteral("*.trf"));
    in.talNames = listPlainFiles(in.folder, QStringLiteral("*.tal"));
    if (document) {
        in.functionalProjectName = document->functionalProjectName;
        in.documentFileName = getFileNameFromFullFileName(document->FileName);
    }
    // The leading colons are needed: the member of the same name hides the free function that does
    // the matching.
    const VtcFolderScan found = ::checkForAutoFill(in);
    foundIATRFFileName = found.iaTRF;
    foundFATRFFileName = found.faTRF;
    foundACPCTRFFileName = found.acpcTRF;
    foundTALFileName = found.tal;
    // AC-PC and TAL files serve only on top of a coregistration, so without one no target is set
    // up.
    if (!found.hasAlignment())
        return;
    AutoFillTRFFilesGrpBx->setEnabled(true);
    m_AutoFillToVMR->setEnabled(true);
    m_AutoFillToVMR->setChecked(true);
    m_AutoFillToACPC->setEnabled(false);
    m_AutoFillToTAL->setEnabled(false);
    // Each further file moves the preset one step on: alignment alone selects VMR, with AC-PC it
    // is ACPC, with TAL as well it is TAL. A TAL file found without an AC-PC file is not offered,
    // since the test for it is nested here.
    if (!found.acpcTRF.isEmpty()) {
        m_AutoFillToVMR->setChecked(false);
        m_AutoFillToACPC->setEnabled(true);
        m_AutoFillToACPC->setChecked(true);
        if (!found.tal.isEmpty()) {
            m_AutoFillToACPC->setChecked(false);
            m_AutoFillToTAL->setEnabled(true);
            m_AutoFillToTAL->setChecked(true);
        }
    }
}

// Enters the files found by the last scan, up to the chosen target. Coregistration files are taken
// for every target, and a file that was not found leaves its entry untouched.
void CreateVTCDlg::autoFillFileNames()
{
    if (!foundIATRFFileName.isEmpty()) {
        showFile(m_FMR2VMRTRFFile, foundIATRFFileName);
        iaTRFFileName = foundIATRFFileName;
    }
    if (!foundFATRFFileName.isEmpty()) {
        m_FMR2VMRFineTuningTRFFile->setEnabled(true);
        showFile(m_FMR2VMRFineTuningTRFFile, foundFATRFFileName);
        faTRFFileName = foundFATRFFileName;
    }
    const bool toTAL = m_AutoFillToTAL->isChecked();
    // The TAL target includes the AC-PC step, so both choices take this file.
    if ((m_AutoFillToACPC->isChecked() || toTAL) && !foundACPCTRFFileName.isEmpty()) {
        m_ACPCTRFFile->setEnabled(true);
        showFile(m_ACPCTRFFile, foundACPCTRFFileName);
        acpcTRFFileName = foundACPCTRFFileName;
        setResult(vtcResultName(base(), kind(), VtcNameStep::ACPCAutoFilled));
    }
    if (toTAL && !foundTALFileName.isEmpty()) {
        m_TALFile->setEnabled(true);
        showFile(m_TALFile, foundTALFileName);
        talFileName = foundTALFileName;
        // Replaces the name set in the AC-PC step. Both are derived from base() and not from each
        // other, so the first name is not carried into the second.
        setResult(vtcResultName(base(), kind(), VtcNameStep::TALChosen));
        useIntensityThreshold = false;
    }
}

// Clears the transformation files and the result, and goes back to the name of the plain run. The
// findings of the last scan are kept, so auto-fill can enter them again. Of the options only the
// threshold switch is reset.
void CreateVTCDlg::resetEntries()
{
    iaTRFFileName.clear();
    faTRFFileName.clear();
    acpcTRFFileName.clear();
    talFileName.clear();
    resultFileName.clear();
    for (QLineEdit* e : {m_FMR2VMRTRFFile, m_FMR2VMRFineTuningTRFFile, m_ACPCTRFFile, m_TALFile})
        e->clear();
    m_FMR2VMRFineTuningTRFFile->setEnabled(false);
    m_ACPCTRFFile->setEnabled(false);
    m_TALFile->setEnabled(false);
    // Without a base name, the source stays as it was and the result remains cleared.
    const QString name = base();
    if (!name.isEmpty()) {
        // The run's folder stays with it, so the creation reads the chosen run.
        sourceFileName = voiMode || !document ? name : combinePathAndFileName(document->ProjectFolder, name);
        setResult(vtcResultName(name, kind(), VtcNameStep::Cleared));
    }
    // Undoes the switch-off made when a TAL file was entered. VDW creation starts without a
    // threshold, see prepareVdwCreationDlg, and so returns to none.
    useIntensityThreshold = !vdwMode;
}

// The same explicit setting as in checkResolution, for the three auto-fill targets.
void CreateVTCDlg::checkAutoFillOnly(QRadioButton* on)
{
    for (QRadioButton* b : {m_AutoFillToVMR, m_AutoFillToACPC, m_AutoFillToTAL})
        b->setChecked(b == on);
}

void CreateVTCDlg::clickedAutoFillToVMR() { checkAutoFillOnly(m_AutoFillToVMR); }

void CreateVTCDlg::clickedAutoFillToACPC() { checkAutoFillOnly(m_AutoFillToACPC); }

void CreateVTCDlg::clickedmAutoFillToTAL() { checkAutoFillOnly(m_AutoFillToTAL); }

// Copies the stored options into the dialog; takeOptions is its inverse, so an option added to one
// belongs in the other too. The buttons are set by code, which runs none of the clicked slots, so
// dependent states are set by hand.
void CreateVTCDlg::presetOptionsDlg(CreateVTCOptionsDlg& dlg) const
{
    if (vdwMode)
        dlg.setWindowTitle(QStringLiteral("Create VDW Options"));
    for (QRadioButton* b : {dlg.Resolution1x1x1Op, dlg.Resolution2x2x2Op, dlg.Resolution3x3x3Op})
        b->setChecked(false);
    // A resolution other than 1, 2 or 3 checks none of the buttons here.
    if (resolution == 1)
        dlg.Resolution1x1x1Op->setChecked(true);
    else if (resolution == 2)
        dlg.Resolution2x2x2Op->setChecked(true);
    else if (resolution == 3)
        dlg.Resolution3x3x3Op->setChecked(true);
    dlg.m_IntensityThresh->setText(strfromfloat(double(intensityThreshold), 6));
    dlg.m_FuncValueThreshold->setChecked(useIntensityThreshold);
    dlg.m_UseFixBoundingBox->setChecked(useFixedBoundingBox);
    if (interpolationMethod == 0)
        dlg.NearestNeighborInterpolationOp->setChecked(true);
    else if (interpolationMethod == 1)
        dlg.TrilinearInterpolationOp->setChecked(true);
    else if (interpolationMethod == 2)
        dlg.SincInterpolationOp->setChecked(true);
    // The stored radius and fixed box are shown, so that OK keeps them.
    dlg.SincInterpolationRSpBx->setValue(sincRadius);
    // Set before the box texts, because slotShowTALBox below chooses the z end by the standard
    // button.
    dlg.StandardTalairachSpaceOp->setChecked(!useExtendedTALBox);
    dlg.TalairachWithCerebellumOp->setChecked(useExtendedTALBox);
    // A box in use shows its stored limits. Otherwise the Talairach box is shown as a proposal, in
    // fields that stay disabled until the fixed box is switched on.
    if (useFixedBoundingBox) {
        dlg.m_BoundingBoxXStart->setText(QString::number(boxXStart));
        dlg.m_BoundingBoxXEnd->setText(QString::number(boxXEnd));
        dlg.m_BoundingBoxYStart->setText(QString::number(boxYStart));
        dlg.m_BoundingBoxYEnd->setText(QString::number(boxYEnd));
        dlg.m_BoundingBoxZStart->setText(QString::number(boxZStart));
        dlg.m_BoundingBoxZEnd->setText(QString::number(boxZEnd));
    } else {
        dlg.slotShowTALBox();
    }
    for (QLineEdit* e : {dlg.m_BoundingBoxXStart, dlg.m_BoundingBoxYStart, dlg.m_BoundingBoxZStart,
                         dlg.m_BoundingBoxXEnd, dlg.m_BoundingBoxYEnd, dlg.m_BoundingBoxZEnd})
        e->setEnabled(useFixedBoundingBox);
    dlg.vdwMode = vdwMode;
}

// Called only after OK. Interpolation is coded 0 for nearest neighbour, 1 for trilinear and 2 for
// sinc; if no button of a group is checked, the former value stays.
void CreateVTCDlg::takeOptions(const CreateVTCOptionsDlg& dlg)
{
    if (dlg.NearestNeighborInterpolationOp->isChecked())
        interpolationMethod = 0;
    else if (dlg.TrilinearInterpolationOp->isChecked())
        interpolationMethod = 1;
    else if (dlg.SincInterpolationOp->isChecked())
        interpolationMethod = 2;
    sincRadius = dlg.SincInterpolationRSpBx->value();
    // Text that is not a number gives a threshold of 0.
    intensityThreshold = dlg.m_IntensityThresh->text().trimmed().toFloat();
    useIntensityThreshold = dlg.m_FuncValueThreshold->isChecked();
    useExtendedTALBox = dlg.TalairachWithCerebellumOp->isChecked();
    useFixedBoundingBox = dlg.m_UseFixBoundingBox->isChecked();
    // The stored limits are overwritten only when the fixed box is in use, so switching it off
    // does not lose them.
    if (useFixedBoundingBox) {
        // Keeps 0 <= start <= end <= 255. Texts of -5 and 400 become 0 and 255, and 100 and 50
        // become 100 and 100. An empty field counts as 0, so an empty end falls back to the start.
        const auto range = [](const QLineEdit* from, const QLineEdit* to, int& start, int& end) {
            start = std::clamp(boxValue(from), 0, 255);
            end = std::max(std::min(boxValue(to), 255), start);
        };
        range(dlg.m_BoundingBoxXStart, dlg.m_BoundingBoxXEnd, boxXStart, boxXEnd);
        range(dlg.m_BoundingBoxYStart, dlg.m_BoundingBoxYEnd, boxYStart, boxYEnd);
        range(dlg.m_BoundingBoxZStart, dlg.m_BoundingBoxZEnd, boxZStart, boxZEnd);
    }
    if (dlg.Resolution1x1x1Op->isChecked())
        resolution = 1;
    else if (dlg.Resolution2x2x2Op->isChecked())
        resolution = 2;
    else if (dlg.Resolution3x3x3Op->isChecked())
        resolution = 3;
}

// The options live in the local dialog until OK, so cancelling drops the changes without anything
// to undo.
void CreateVTCDlg::slotInvokeOptionsDlg()
{
    CreateVTCOptionsDlg dlg(this, "CreateVTCOptionsDlg", true);
    presetOptionsDlg(dlg);
    if (runDialogOver(dlg, this).accepted())   // the options of this dialog
        takeOptions(dlg);
}

// ---- Commands ----

VtcCreationRunner setVtcCreationRunner(VtcCreationRunner runner)
{
    // The former runner is handed back so the caller can reinstall it later. A moved-from
    // std::function has an unspecified content, hence the assignment right after. Passing an empty
    // runner brings back the document's own creation.
    VtcCreationRunner previous = std::move(runnerSlot());
    runnerSlot() = std::move(runner);
    return previous;
}

// An installed runner takes the place of the document's own creation. Both work from the settings
// held in the document, so takeVtcCreationSettings has to come first.
bool runVtcCreation(CerebrixZnDoc& doc, bool vdw)
{
    if (runnerSlot())
        return runnerSlot()(doc, vdw);
    return doc.createVTC(false, vdw);
}

// Turns a fresh dialog into the VDW variant and has to run before it is shown. Apart from the
// titles it presets sinc interpolation, 2x2x2 resolution and no threshold; vdwMode then steers the
// file type asked for, the result name and the size warning.
void prepareVdwCreationDlg(CreateVTCDlg& dlg)
{
    dlg.setWindowTitle(QStringLiteral(" VDW File Creation"));
    dlg.SourceFMRFileGrpBx->setTitle(QStringLiteral("Diffusion-weighted slice-based data file (DMR)"));
    dlg.ResultingVTCFileGrpBx->setTitle(QStringLiteral("Resulting VDW file"));
    dlg.interpolationMethod = 2;
    dlg.resolution = 2;
    dlg.vdwMode = true;
    dlg.useIntensityThreshold = false;
}

// Copies the dialog's choices into the document and returns the target name, which is also stored
// there. The dialog is not changed, so this can be repeated for each GO.
QString takeVtcCreationSettings(const CreateVTCDlg& dlg, CerebrixZnDoc& doc)
{
    doc.vtcInterpolationMethod = dlg.interpolationMethod;
    // For VDW the document keeps its own kernel size and the radius chosen in the dialog is not
    // passed on.
    if (!dlg.vdwMode)
        doc.sincKernelSize = dlg.sincRadius;
    doc.vtcResolution = dlg.resolution;
    // The document has no separate switch set here: a threshold that is off is passed as 0, while
    // the dialog keeps its number.
    doc.vtcIntensityThreshold = dlg.useIntensityThreshold ? dlg.intensityThreshold : 0.0f;
    doc.vtcUseFixedBoundingBox = dlg.useFixedBoundingBox;
    // Without a fixed box the document's old limits stay in place, and the flag above tells that
    // they are not in use.
    if (dlg.useFixedBoundingBox) {
        doc.vtcBoxXStart = dlg.boxXStart;
        doc.vtcBoxXEnd = dlg.boxXEnd;
        doc.vtcBoxYStart = dlg.boxYStart;
        doc.vtcBoxYEnd = dlg.boxYEnd;
        doc.vtcBoxZStart = dlg.boxZStart;
        doc.vtcBoxZEnd = dlg.boxZEnd;
    }
    doc.vtcUseExtendedTALBox = dlg.useExtendedTALBox;
    doc.vtcSourceFileName = dlg.sourceFileName;
    doc.vtcIATRFFileName = dlg.iaTRFFileName;
    doc.vtcFATRFFileName = dlg.faTRFFileName;
    doc.vtcACPCTRFFileName = dlg.acpcTRFFileName;
    doc.vtcTALFileName = dlg.talFileName;
    doc.vtcTargetFileName = dlg.targetFileName();
    return doc.vtcTargetFileName;
}

// The dialog closes only when the accept action returns true; otherwise it stays open with its
// entries.
void CreateVTCDlg::accept()
{
    if (runAcceptAction())
        QDialog::accept();
}

// Shows the dialog and creates from within it. The result is true only when the dialog was
// accepted, which takes a creation that reported success; cancelling or losing the document gives
// false.
bool runVtcCreationCommand(QWidget* parent, CerebrixZnDoc& doc, bool vdw)
{
    auto* dlg = new CreateVTCDlg(parent, vdw ? "CreateVDWDlg" : "CreateVTCDlg", true);
    dlg->document = &doc;
    if (vdw)
        prepareVdwCreationDlg(*dlg);
    // GO creates while the dialog is open: a declined overwrite or a failed
    // creation keeps every value chosen.
    dlg->setAcceptAction([dlg, vdw] {
        // Tested at each GO, since the dialog can be used for several attempts.
        if (!dlg->document)
            return false;
        CerebrixZnDoc& doc = *dlg->document;
        takeVtcCreationSettings(*dlg, doc);
        // A relative target lies beside the source, where the creation writes it.
        QString target = doc.vtcTargetFileName;
        // A target of run1.vtc with the source /data/run1.fmr is checked as /data/run1.vtc. Only
        // this local copy is extended; the name in the document stays relative.
        if (QFileInfo(target).isRelative() && !selectPath(doc.vtcSourceFileName).isEmpty())
            target = combinePathAndFileName(selectPath(doc.vtcSourceFileName), target);
        // Declining returns to the open dialog. The settings are in the document by then, and the
        // next GO writes them again.
        if (!target.isEmpty() && !checkOverwrite(target))
            return false;
        return runVtcCreation(doc, vdw);
    });
    // The outcome is taken before the dialog is deleted. The run is tied to the document, so it
    // also ends when the document goes.
    const bool created = runDialogOver(*dlg, &doc).accepted();
    delete dlg;
    return created;
}
