/*
 * Collects the choices for aligning an FMR or DMR source with the current VMR and passes them to
 * the document. runFMRVMRCoregistrationDlg builds the dialog, lets initDlg fill the controls from
 * the document, runs it modally and then copies the controls back, with a fuller set on accept
 * than on reject. Method choices stay in the widgets until then, but browsing, creating the source
 * volume, rotating it and toggling slice lines write to the document at once and are not undone by
 * Close. Document and volume tools are borrowed pointers, and many slots return early when one is
 * null.
 */
#include "spatial/dialogs/fmr_vmr_coregistration_dlg.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/coregistration_choices.h"
#include "spatial/corresponding_points_edit.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "spatial/dialogs/coregistration_options_dlgs.h"
#include "spatial/dialogs/corresponding_points_dlg.h"
#include "spatial/dialogs/option_buttons.h"
#include "spatial/dialogs/volume_tools_access.h"
#include "foundation/dialog_watch.h"

#include <QFileInfo>
#include <QPixmap>

FMRVMRCoregistrationDlg::FMRVMRCoregistrationDlg(QWidget* parent, CerebrixZnDoc* doc, CoregistrationSource mode,
                                                 VolumeToolsAccess* tools)
    : QDialog(parent), m_doc(doc), m_mode(mode), m_tools(tools)
{
    setupUi(this);
    using D = FMRVMRCoregistrationDlg;
    // Buttons and slots are paired in one table, so a new button needs just one more row. The loop
    // listens to clicked, which Qt emits for user clicks but not for setChecked. That lets initDlg
    // preset the boxes without running slots; ticking the flip box there, for instance, does not
    // create a volume.
    const struct {
        QAbstractButton* button;
        void (D::*slot)();
    } wiring[] = {
        {BrowseFMRorAMRBtn, &D::browseFMRorAMRFile},
        {CreateSourceNowBtn, &D::clickedCreateSourceVolumeBtn},
        {m_FlipFMRorAMRSlices, &D::clickedFlipSliceOrder},
        {FuncVolToSAGBtn, &D::clickedFuncVolToSAGBtn},
        {ShowSliceLinesOp, &D::clickedShowSliceLines},
        {m_HeaderBasedInitialAlignment, &D::clickedHeaderBasedInitialAlignment},
        {m_CorrespondingPointsInitialAlignment, &D::clickedMatchPointsInitialAlignment},
        {m_ManualIAUseToSAGMatrix, &D::clickedSAGMatrixBasedInitialAlignment},
        {m_InitialAlignmentAlreadyPerformed, &D::clickedSkipInitialAlignment},
        {m_MinimizeIntensityDifferences, &D::clickedminimizeIntensityDifferences},
        {m_MaximizeEdgeOverlap, &D::clickedMaximizeMutualInformation},
        {m_ManualFAUseCurrentTranslRot, &D::clickedManualFineTuning},
        {m_NoFinalAlignment, &D::clickedSkipFineTuningAlignment},
        {FMRVMRPosInfoBtn, &D::clickedPosInfoBtn},
        {PointsInfoBtn, &D::clickedPointsInfoBtn},
        {ToSAGMatrixAsIABtn, &D::clickedToSAGMatrix},
        {InitialAlignmentInfoBtn, &D::clickedInitialAlignmentInfoBtn},
        {FineTuningAlignmentInfoBtn, &D::clickedFineTuningAlignmentInfoBtn},
        {IntensityFineTuningAlignmentOptionsBtn, &D::clickedIntensityFineTuningOptionsBtn},
        {EdgeFineTuningAlignmentOptionsBtn, &D::clickedEdgeFineTuningOptionsBtn},
        {GoIABtn, &D::clickedIAGoBtn},
        {GoFABtn, &D::clickedFAGoBtn},
    };
    for (const auto& w : wiring)
        connect(w.button, &QAbstractButton::clicked, this, w.slot);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(GoBtn, &QPushButton::clicked, this, &QDialog::accept);
}

FMRVMRCoregistrationDlg::~FMRVMRCoregistrationDlg() = default;

// The two modes keep the source name in different places: DMR in the document, FMR behind a
// callback of the volume tools. A missing document, tools object or callback gives an empty
// string, which callers take as no source chosen.
QString FMRVMRCoregistrationDlg::sourceFile() const
{
    if (isDMR())
        return m_doc ? m_doc->dmrAlignFileName : QString();
    return m_tools && m_tools->fmrSourceName ? m_tools->fmrSourceName() : QString();
}

void FMRVMRCoregistrationDlg::initDlg()
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    if (isDMR()) {
        setWindowTitle(QStringLiteral(" DMR-VMR Coregistration"));
        FMRorAMRFileLbl->setText(QStringLiteral("DMR file:"));
        m_UseFMRData->setText(QStringLiteral("Use DMR data (DWI slices)"));
        m_CreateEdgesForFMR->setText(QStringLiteral("Create edge display for DMR/AMR data"));
        SourceOptionsGrpBx->setTitle(QStringLiteral("Options for DMR/AMR source"));
        m_HeaderBasedInitialAlignment->setText(
            QStringLiteral("Based on DMR and VMR header information (same session)"));
    }
    // Without volume tools there is no position dialog and no point display to drive.
    FMRVMRPosInfoBtn->setEnabled(m_tools != nullptr);
    PointsInfoBtn->setEnabled(m_tools != nullptr);
    IntensityFineTuningAlignmentOptionsBtn->hide();
    EdgeFineTuningAlignmentOptionsBtn->hide();
    // The VMR name has to be in its field before showSourceFile runs, because the TRF names are
    // built from the texts of both file fields.
    m_VMRFile->setText(getFileNameFromFullFileName(d.FileName));
    const QString source = sourceFile();
    // With no source yet, the label set for the mode stays and no TRF names are proposed.
    if (!source.isEmpty())
        showSourceFile(source);
    setToSAGEnabled();

    // Runs before the boxes are set, since they are read from the document flags straight
    // afterwards. The number of complete point pairs is passed in as well.
    presetCoregistrationChoices(d, completePointPairs(d.CorrespondingPoints));
    m_HeaderBasedInitialAlignment->setChecked(d.iaHeaderBased);
    m_CorrespondingPointsInitialAlignment->setChecked(d.iaMatchPoints);
    m_ManualIAUseToSAGMatrix->setChecked(d.iaToSAGMatrix);
    // Having no initial method is not stored as a flag of its own but follows from the other
    // three. If iaMatchPoints alone is true, noIA is false and Run IA is enabled; if all three are
    // false, the already-performed button is checked and Run IA is disabled.
    const bool noIA = !d.iaHeaderBased && !d.iaMatchPoints && !d.iaToSAGMatrix;
    m_InitialAlignmentAlreadyPerformed->setChecked(noIA);
    // Set by hand because the setChecked calls above do not reach the slots that normally switch
    // this button.
    GoIABtn->setEnabled(!noIA);

    m_UseFMRData->setChecked(!d.useLinkedAMR);
    m_UseLinkedAMRData->setChecked(d.useLinkedAMR);
    m_InvertIntensities->setChecked(d.invertSourceIntensities);
    m_CreateEdgesForFMR->setChecked(false);
    // Both 3 and 23 show as flipped slices; any other method leaves the box unticked.
    m_FlipFMRorAMRSlices->setChecked(d.createFMR3DMethod == 3 || d.createFMR3DMethod == 23);

    m_MinimizeIntensityDifferences->setChecked(d.faMinimizeIntensityDifferences);
    m_ManualFAUseCurrentTranslRot->setChecked(d.faManual);
    m_MaximizeEdgeOverlap->setChecked(false);
    const bool noFA = !d.faMinimizeIntensityDifferences && !d.faManual;
    m_NoFinalAlignment->setChecked(noFA);
    GoFABtn->setEnabled(!noFA);

    // In DMR mode the box is unticked whatever the document says, which is why the take-back
    // methods skip this flag in that mode.
    ShowSliceLinesOp->setChecked(!isDMR() && d.showSliceLines);
}

// Reads the widgets, so it must run before the dialog is deleted, and it needs a non-null
// document. The two TRF paths are built from the source's full name and the edited name fields, so
// names changed by the user are respected.
void FMRVMRCoregistrationDlg::takeAcceptedChoices()
{
    CerebrixZnDoc& d = *m_doc;
    d.createFMR3DMethod = sourceMethodFromControls();
    d.invertSourceIntensities = m_InvertIntensities->isChecked();
    d.useLinkedAMR = m_UseLinkedAMRData->isChecked();
    d.createEdgesForSource = m_CreateEdgesForFMR->isChecked();
    d.iaHeaderBased = m_HeaderBasedInitialAlignment->isChecked();
    d.iaMatchPoints = m_CorrespondingPointsInitialAlignment->isChecked();
    d.iaToSAGMatrix = m_ManualIAUseToSAGMatrix->isChecked();
    d.faMinimizeIntensityDifferences = m_MinimizeIntensityDifferences->isChecked();
    d.faManual = m_ManualFAUseCurrentTranslRot->isChecked();
    const QString source = sourceFile();
    d.trfSourceFile = source;
    d.trfTargetFile = d.FileName;
    d.iaTRFFileName = alignmentTRFPath(source, m_InitialAlignmentTRFFileName->text());
    d.faTRFFileName = alignmentTRFPath(source, m_FineTuningAlignmentTRFFileName->text());
    // Writing this for DMR would overwrite the document's flag with the box that initDlg had
    // unticked.
    if (!isDMR())
        d.showSliceLines = ShowSliceLinesOp->isChecked();
}

// After Close just the display-related and source data options are kept. Alignment methods, slice
// method and TRF names in the document stay as they were, apart from what a slot has already
// written.
void FMRVMRCoregistrationDlg::takeRejectedChoices()
{
    CerebrixZnDoc& d = *m_doc;
    d.invertSourceIntensities = m_InvertIntensities->isChecked();
    d.useLinkedAMR = m_UseLinkedAMRData->isChecked();
    if (!isDMR())
        d.showSliceLines = ShowSliceLinesOp->isChecked();
}

// Gives 3 for flipped slices and 2 otherwise. Used both when a volume is created from the dialog
// and when the choices are accepted, so both follow the same box.
int FMRVMRCoregistrationDlg::sourceMethodFromControls() const
{
    return m_FlipFMRorAMRSlices->isChecked() ? 3 : 2;
}

// Sets the short name before asking for the TRF names, which are derived from that field. The full
// path is kept in the tooltip.
void FMRVMRCoregistrationDlg::showSourceFile(const QString& fullName)
{
    FMRorAMRFileLbl->setText(sourceFileLabel(fullName));
    m_FMRorAMRFile->setText(getFileNameFromFullFileName(fullName));
    m_FMRorAMRFile->setToolTip(fullName);
    createAlignmentTRFNames();
}

// Rotating needs a created source volume as well as a named source. It reads sourceFile(), so call
// it after a new name has been stored.
void FMRVMRCoregistrationDlg::setToSAGEnabled()
{
    FuncVolToSAGBtn->setEnabled(m_doc && !m_doc->SecondaryVMRData.empty() && !sourceFile().isEmpty());
}

void FMRVMRCoregistrationDlg::createAlignmentTRFNames()
{
    // The leading :: selects the free function; without it the member of the same name would hide
    // it and the call would not compile. Both name fields are overwritten, including anything the
    // user typed there.
    const AlignmentTrfNames names = ::createAlignmentTRFNames(m_FMRorAMRFile->text(), m_VMRFile->text());
    m_InitialAlignmentTRFFileName->setText(names.initial);
    m_FineTuningAlignmentTRFFileName->setText(names.fine);
}

void FMRVMRCoregistrationDlg::browseFMRorAMRFile()
{
    if (!m_doc)
        return;
    const QString name =
        isDMR() ? chooseOpenFileName(this, QStringLiteral("Select DMR File"), getCurrentDir(),
                                     QStringLiteral("Slice-based diffusion weighted data (*.dmr)"))
                : chooseOpenFileName(this, QStringLiteral("Select FMR File"), getCurrentDir(),
                                     QStringLiteral("Slice-based functional data (*.fmr)"));
    // The suffix is the part after the last dot, so "run1.fmr" passes while "run1.FMR" is turned
    // down without a message. A cancelled file dialog also ends here, before anything is changed.
    const QString suffix = QFileInfo(name).suffix();   // as written: case matters here
    if (name.isEmpty() || (suffix != QLatin1String("fmr") && suffix != QLatin1String("dmr")))
        return;
    CerebrixZnDoc& d = *m_doc;
    m_FMRorAMRFile->setToolTip(name);
    m_FMRorAMRFile->setText(getFileNameFromFullFileName(name));
    // Stored where sourceFile() looks for it in each mode; setToSAGEnabled below relies on that.
    if (isDMR())
        d.dmrAlignFileName = name;
    else if (m_tools && m_tools->setFMRSourceName)
        m_tools->setFMRSourceName(name);
    // Cleared before the header is read, so that a position or linked AMR of the previous source
    // cannot be taken for the new one. The result of the read is ignored; what follows depends on
    // the probe alone.
    d.headerProbe = FmrDmrProbe{};
    (void)d.getInfosFromFMRDMR(name);
    // These matrices described the previous source, so they go back to a freshly constructed
    // C3dMatrix, and the translation, rotation and scale parameters are derived again from such a
    // matrix to match.
    d.initialAlignmentMatrix = C3dMatrix();
    d.fineAlignmentMatrix = C3dMatrix();
    d.trfMatrix = C3dMatrix();
    d.setTranslRotScaleParamsFromMatrix(C3dMatrix(), false, QStringLiteral("ZYX"));
    if (d.headerProbe.hasPosition)
        d.coordinateSystem = d.headerProbe.position.CoordinateSystem;
    // The linked AMR decides the presets. Without one, the FMR data are used with inverted
    // intensities; with one, the AMR is used and invertLinkedAMR decides about the inversion.
    const QString amr = d.headerProbe.probeLoadAMRFile;
    if (amr.isEmpty()) {
        m_UseFMRData->setChecked(true);
        m_InvertIntensities->setChecked(true);
    } else {
        m_UseLinkedAMRData->setChecked(true);
        m_InvertIntensities->setChecked(invertLinkedAMR(amr));
    }
    FMRorAMRFileLbl->setText(sourceFileLabel(name));
    setToSAGEnabled();
    createAlignmentTRFNames();
}

// The call that creates the volume receives just two flags, so the options shown in the dialog are
// written to the document first. They remain there even if the dialog is closed without GO.
void FMRVMRCoregistrationDlg::clickedCreateSourceVolumeBtn()
{
    if (!m_doc)
        return;
    m_doc->useLinkedAMR = m_UseLinkedAMRData->isChecked();
    m_doc->invertSourceIntensities = m_InvertIntensities->isChecked();
    m_doc->createEdgesForSource = m_CreateEdgesForFMR->isChecked();
    m_doc->createFMR3DMethod = sourceMethodFromControls();
    (void)m_doc->createFMROrDMRVolumeAndAlignWithVMR(false, isDMR());
    // Judged by whether a secondary volume now exists, as the call's own result is ignored.
    FuncVolToSAGBtn->setEnabled(!m_doc->SecondaryVMRData.empty());
}

// The box has already changed when clicked arrives, so the volume is created anew with the new
// slice order. With no source named, just the box changes.
void FMRVMRCoregistrationDlg::clickedFlipSliceOrder()
{
    if (!m_FMRorAMRFile->text().isEmpty())
        clickedCreateSourceVolumeBtn();
}

void FMRVMRCoregistrationDlg::clickedFuncVolToSAGBtn()
{
    if (!m_doc)
        return;
    CerebrixZnDoc& d = *m_doc;
    if (d.SecondaryVMRData.empty()) {
        showInfoMessageBox(
            QStringLiteral("INFO - You must first create a volume of the AMR/FMR data using the \"Create volume\" button."));
        return;
    }
    ToStandardOrientationDlg dlg(this, "ToStandardOrientationDlg", true);
    dlg.setDocument(&d);
    dlg.setPreviewSecondary(true);
    dlg.initDisplay();
    // Leaving the orientation dialog without OK keeps both the stored matrix and the volume.
    if (!runDialogOver(dlg, &d).accepted())
        return;
    // Kept in the document as well as applied, so that clickedToSAGMatrix can show it and the
    // SAG-matrix initial alignment can refer to it.
    d.sourceToSAGMatrix = dlg.rotationMatrix();
    processPendingEvents();
    showBusyCursor();
    // Rotates the secondary volume through a raw pointer. X and Y sizes are those of the document,
    // while Z is the secondary volume's own, so all three have to fit that buffer.
    d.apply90DegreesTRFMatrix(d.sourceToSAGMatrix, d.SecondaryVMRData.data(), d.ResolutionX, d.ResolutionY,
                              d.SecondaryDimZ);
    hideBusyCursor();
    emit d.documentChanged();
}

void FMRVMRCoregistrationDlg::clickedShowSliceLines()
{
    if (!m_doc)
        return;
    m_doc->showSliceLines = ShowSliceLinesOp->isChecked();
    emit m_doc->documentChanged();
}

// The four initial alignment slots pass the same button list and differ in the one that stays
// checked. A new method has to be added to each list. Run IA is enabled for a real method and
// disabled by clickedSkipInitialAlignment.
void FMRVMRCoregistrationDlg::clickedHeaderBasedInitialAlignment()
{
    checkOnlyInGroup({m_HeaderBasedInitialAlignment, m_CorrespondingPointsInitialAlignment, m_ManualIAUseToSAGMatrix,
                      m_InitialAlignmentAlreadyPerformed},
                     m_HeaderBasedInitialAlignment);
    GoIABtn->setEnabled(true);
}

void FMRVMRCoregistrationDlg::clickedMatchPointsInitialAlignment()
{
    checkOnlyInGroup({m_HeaderBasedInitialAlignment, m_CorrespondingPointsInitialAlignment, m_ManualIAUseToSAGMatrix,
                      m_InitialAlignmentAlreadyPerformed},
                     m_CorrespondingPointsInitialAlignment);
    GoIABtn->setEnabled(true);
}

void FMRVMRCoregistrationDlg::clickedSAGMatrixBasedInitialAlignment()
{
    checkOnlyInGroup({m_HeaderBasedInitialAlignment, m_CorrespondingPointsInitialAlignment, m_ManualIAUseToSAGMatrix,
                      m_InitialAlignmentAlreadyPerformed},
                     m_ManualIAUseToSAGMatrix);
    GoIABtn->setEnabled(true);
}

void FMRVMRCoregistrationDlg::clickedSkipInitialAlignment()
{
    checkOnlyInGroup({m_HeaderBasedInitialAlignment, m_CorrespondingPointsInitialAlignment, m_ManualIAUseToSAGMatrix,
                      m_InitialAlignmentAlreadyPerformed},
                     m_InitialAlignmentAlreadyPerformed);
    GoIABtn->setEnabled(false);
}

// The fine-tuning buttons form a second group that works like the initial one but independently of
// it, with Run FA as its button.
void FMRVMRCoregistrationDlg::clickedminimizeIntensityDifferences()
{
    checkOnlyInGroup(
        {m_MinimizeIntensityDifferences, m_MaximizeEdgeOverlap, m_ManualFAUseCurrentTranslRot, m_NoFinalAlignment},
        m_MinimizeIntensityDifferences);
    GoFABtn->setEnabled(true);
}

void FMRVMRCoregistrationDlg::clickedMaximizeMutualInformation()
{
    checkOnlyInGroup(
        {m_MinimizeIntensityDifferences, m_MaximizeEdgeOverlap, m_ManualFAUseCurrentTranslRot, m_NoFinalAlignment},
        m_MaximizeEdgeOverlap);
    GoFABtn->setEnabled(true);
}

void FMRVMRCoregistrationDlg::clickedManualFineTuning()
{
    checkOnlyInGroup(
        {m_MinimizeIntensityDifferences, m_MaximizeEdgeOverlap, m_ManualFAUseCurrentTranslRot, m_NoFinalAlignment},
        m_ManualFAUseCurrentTranslRot);
    GoFABtn->setEnabled(true);
}

void FMRVMRCoregistrationDlg::clickedSkipFineTuningAlignment()
{
    checkOnlyInGroup(
        {m_MinimizeIntensityDifferences, m_MaximizeEdgeOverlap, m_ManualFAUseCurrentTranslRot, m_NoFinalAlignment},
        m_NoFinalAlignment);
    GoFABtn->setEnabled(false);
}

void FMRVMRCoregistrationDlg::clickedPosInfoBtn()
{
    if (m_tools && m_tools->usePositionInfoDlg)
        m_tools->usePositionInfoDlg();
}

// Point pairs make sense only with a second volume loaded and one of the two alignment modes
// active; otherwise the click does nothing.
void FMRVMRCoregistrationDlg::clickedPointsInfoBtn()
{
    if (!m_doc || !m_tools)
        return;
    CerebrixZnDoc& d = *m_doc;
    if (d.SecondaryVMRData.empty() || (!d.fmrVmrAlignmentMode && !d.vmrVmrAlignmentMode))
        return;
    // Starts the second cross at the middle of the volume.
    d.secondCrossX = float(d.ResolutionX / 2);
    d.secondCrossY = float(d.ResolutionY / 2);
    d.secondCrossZ = float(d.DimZ / 2);
    auto* points = new CorrespondingPointsDlg(this);
    points->setObjectName(QStringLiteral("CorrespondingPointsDlg"));
    points->setModal(true);
    points->setDocument(&d);
    points->updateTables();
    points->showCurrentPairColor();
    d.correspondingPointsMode = true;
    if (m_tools->showTargetVMR)
        m_tools->showTargetVMR();
    placeBesideDocumentWindow(points, &d);
    // The dialog is a child of this one and may be destroyed with it while running. The guard then
    // becomes null, and deleting null does nothing.
    const QPointer<QDialog> guard(points);
    const DialogRun run = runDialogOver(*points, &d);
    delete guard.data();
    if (run.accepted())
        emit d.documentChanged();
}

// The three matrix buttons come through here, and being virtual it lets a subclass show the matrix
// differently.
void FMRVMRCoregistrationDlg::showMatrixInfo(C3dMatrix m)
{
    showTransformationMatrixInfo(this, m);
}

void FMRVMRCoregistrationDlg::clickedToSAGMatrix()
{
    if (m_doc)
        showMatrixInfo(m_doc->sourceToSAGMatrix);
}

void FMRVMRCoregistrationDlg::clickedInitialAlignmentInfoBtn()
{
    if (m_doc)
        showMatrixInfo(m_doc->initialAlignmentMatrix);
}

void FMRVMRCoregistrationDlg::clickedFineTuningAlignmentInfoBtn()
{
    if (m_doc)
        showMatrixInfo(m_doc->fineAlignmentMatrix);
}

void FMRVMRCoregistrationDlg::clickedIntensityFineTuningOptionsBtn() {}

void FMRVMRCoregistrationDlg::clickedEdgeFineTuningOptionsBtn() {}

// Run IA means initial alignment alone: the fine-tuning group is switched to none, so
// takeAcceptedChoices stores both fine-tuning flags as false.
void FMRVMRCoregistrationDlg::clickedIAGoBtn()
{
    clickedSkipFineTuningAlignment();
    accept();
}

// The counterpart for Run FA: the three initial alignment flags are stored as false, and the
// fine-tuning choice stays.
void FMRVMRCoregistrationDlg::clickedFAGoBtn()
{
    clickedSkipInitialAlignment();
    accept();
}

bool runFMRVMRCoregistrationDlg(QWidget* parent, CerebrixZnDoc& doc, CoregistrationSource mode)
{
    VolumeToolsAccess* tools = volumeToolsAccess();
    auto* dlg = new FMRVMRCoregistrationDlg(parent, &doc, mode, tools);
    dlg->setObjectName(QStringLiteral("FMRVMRCoregistrationOptionsDlg"));
    dlg->setModal(true);
    dlg->initDlg();
    dlg->GoBtn->setFocus();
    // If the parent window is destroyed during the run, the dialog goes with it and the guard
    // turns null, so the delete below cannot free it twice.
    const QPointer<FMRVMRCoregistrationDlg> guard(dlg);
    const DialogRun run = runDialogOver(*dlg, &doc);
    if (run.holderGone) {   // the document went with its window: nothing of it is read
        delete guard.data();
        return false;
    }
    const bool accepted = run.accepted();
    // The choices are read from the widgets, so this has to come before the dialog is deleted.
    if (accepted)
        dlg->takeAcceptedChoices();
    else
        dlg->takeRejectedChoices();
    delete dlg;
    if (accepted && tools && tools->checkFMRVMRAlignmentMode)
        tools->checkFMRVMRAlignmentMode();
    return accepted;
}
