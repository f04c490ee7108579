// The step window of the white/grey-matter segmentation.
#include "anatomy/dialogs/advanced_segmentation_dlg.h"

#include "anatomy/dialogs/main_window_step_host.h"
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/document_busy.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "spatial/dialogs/anatomical_option_dlgs.h"
#include "views/slice/cerebrix_zn_view.h"
#include "foundation/dialog_watch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>

#include <memory>

namespace {

const QString kVmrFilter = QStringLiteral("3D anatomical data sets (*.vmr)");

// The steps' host, or null without a main window (nothing then runs).
std::unique_ptr<MainWindowStepHost> stepHost()
{
    CerebrixZn* main = cxznMainWnd();
    return main ? std::make_unique<MainWindowStepHost>(*main) : nullptr;
}

}   // namespace

// Sets the starting values and wires the controls. The document is not known yet: the creator sets
// m_Doc afterwards and then calls updateSegmentationTools.
AdvancedSegmentationDlg::AdvancedSegmentationDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::Tool);
    AssumeTALSpaceForMaskingOp->setChecked(true);
    // setChecked does not emit clicked, the signal the masking slots listen to, so the matching
    // enabled state is set by a direct call.
    slotTalMasking();
    using D = AdvancedSegmentationDlg;
    // Taking QAbstractButton lets one helper serve push buttons, tool buttons and radio buttons
    // alike.
    const auto on = [this](QAbstractButton* b, void (D::*slot)()) { connect(b, &QAbstractButton::clicked, this, slot); };
    on(CloseBtn, &D::slotQuit);
    on(ToHalfMillimeterResolutionBtn, &D::slotToHalfMillimeterIsoVoxel);
    on(PeelBrainBtn, &D::slotPeelBrain);
    on(SigmaFilterBtn, &D::slotEnhanceTissueContrastUsingSigmaFilter);
    on(FillVentriclesBtn, &D::slotFillVentricles);
    on(RemoveCerebellumBtn, &D::slotRemoveCerebellum);
    on(BrowseTALFileBtn, &D::browseTalFile);
    on(CreateACPCMaskBtn, &D::slotCreateACPCMask);
    on(AssumeTALSpaceForMaskingOp, &D::slotTalMasking);
    on(AssumeACPCSpaceForMaskingOp, &D::slotACPCMasking);
    on(BrowsePreparedInputFileBtn, &D::browsePreparedInputFile);
    on(LoadGradsVMRAndVMP, &D::slotLoadGradientFiles);
    on(CannyFilterGOBtn, &D::slotCannyEdgeFilter);
    on(AdaptiveSegmentationBtn, &D::slotSegmentAdaptively);
    on(CorrectWMBorderBtn, &D::slotCorrectWMBorder);
    on(BrowseWMInputFileBtn, &D::browseWMInputFile);
    on(DilateToCSFBtn, &D::slotDilateToCSF);
    on(CorrectGMBorderBtn, &D::slotCorrectGMBorder);
    connect(AdvancedSegmentationTabWdg, &QTabWidget::currentChanged, this, &D::pageChanged);
    // Starting values of the steps. The slots read the controls again at each click, so changes
    // made by the user count from the next run on.
    NrOfErodesDilatesSpBx->setValue(5);
    GMInclusionThreshEd->setText(QStringLiteral("0.25"));
    NrOfGetFringeStepsSpBx->setValue(2);
    SigmaCyclesSpBx->setValue(7);
    SigmaRangeSpBx->setValue(5);
    GMWMGlobalCutPointEd->setText(QStringLiteral("0.6"));
    GMWMLocalCutPointEd->setText(QStringLiteral("0.5"));
}

AdvancedSegmentationDlg::~AdvancedSegmentationDlg() = default;

// Shows the voxel size of the bound document and enables the resampling button to suit it. Call it
// whenever m_Doc is set to another document; without one the controls keep their last state.
void AdvancedSegmentationDlg::updateSegmentationTools()
{
    if (!m_Doc)
        return;
    const float x = m_Doc->VoxelSizeX, y = m_Doc->VoxelSizeY, z = m_Doc->VoxelSizeZ;
    CurrentResolutionEd->setText(resolutionText(x, y, z));
    ToHalfMillimeterResolutionBtn->setEnabled(halfMillimeterButtonEnabled(x, y, z));
}

// Proposes file names when a page is opened. Only an empty input field triggers this, so names
// already chosen survive switching between pages.
void AdvancedSegmentationDlg::pageChanged()
{
    if (!m_Doc)
        return;
    QWidget* page = AdvancedSegmentationTabWdg->currentWidget();
    if (page == WMGMPage && PreparedInputFileEd->text().isEmpty()) {
        m_PreparedInputFileName = m_Doc->FileName;
        PreparedInputFileEd->setText(getFileNameFromFullFileName(m_PreparedInputFileName));
        // Must follow the assignment of the input name, from which the output name is derived.
        suggestWMOutputFileName();
    } else if (page == GMCSFPage && WMInputFileEd->text().isEmpty()) {
        suggestWMInputFileName();
        // Runs second because it builds on the m_WMInputFileName set by the call before it.
        suggestWMGMOutputFileName();
    }
}

// The member holds the full path that the steps use, while the field shows just the file name. The
// same split applies to the other names of this window except the TAL file.
void AdvancedSegmentationDlg::suggestWMOutputFileName()
{
    m_WMOutputFileName = suggestedWMOutputFileName(m_PreparedInputFileName);
    WMOutputFileEd->setText(getFileNameFromFullFileName(m_WMOutputFileName));
}

void AdvancedSegmentationDlg::suggestWMInputFileName()
{
    if (!m_Doc)
        return;
    // Prefers the output name of the white-matter page, so the result of one page becomes the
    // input of the next. Without such a name the document's own file is proposed.
    m_WMInputFileName = m_WMOutputFileName.isEmpty() ? m_Doc->FileName : m_WMOutputFileName;
    WMInputFileEd->setText(getFileNameFromFullFileName(m_WMInputFileName));
}

void AdvancedSegmentationDlg::suggestWMGMOutputFileName()
{
    m_WMGMOutputFileName = suggestedWMGMOutputFileName(m_WMInputFileName);
    WMGMOutputFileEd->setText(getFileNameFromFullFileName(m_WMGMOutputFileName));
}

// An empty name means the user cancelled, and everything stays as it was.
void AdvancedSegmentationDlg::browsePreparedInputFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open VMR File"), getCurrentDir(), kVmrFilter);
    if (name.isEmpty())
        return;
    // Changes the working directory of the whole process, not just of this window.
    QDir::setCurrent(selectPath(name));
    m_PreparedInputFileName = name;
    PreparedInputFileEd->setText(getFileNameFromFullFileName(name));
    // Replaces the earlier output name, so it belongs to the new input again.
    suggestWMOutputFileName();
}

void AdvancedSegmentationDlg::browseWMInputFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Open VMR File"), getCurrentDir(), kVmrFilter);
    if (name.isEmpty())
        return;
    QDir::setCurrent(selectPath(name));
    m_WMInputFileName = name;
    WMInputFileEd->setText(getFileNameFromFullFileName(name));
    // The combined output name follows the white-matter input, just as on the page before.
    suggestWMGMOutputFileName();
}

void AdvancedSegmentationDlg::browseTalFile()
{
    const QString name = chooseOpenFileName(this, QStringLiteral("Select TAL File"), getCurrentDir(),
                                            QStringLiteral("Talairach landmark files (*.tal)"));
    // This field keeps the full path, because slotCreateACPCMask reads the name from the field
    // itself and there is no member for it.
    if (!name.isEmpty())
        TalFileEd->setText(name);
}

// In TAL space maskFileName returns a fixed file, so the controls for making an ACPC mask have no
// use and are disabled.
void AdvancedSegmentationDlg::slotTalMasking()
{
    // The casts give the list one element type; the widgets are of different classes, and the loop
    // could not deduce a common one.
    for (QWidget* w : {static_cast<QWidget*>(TalFileEd), static_cast<QWidget*>(BrowseTALFileBtn),
                       static_cast<QWidget*>(CreateACPCMaskBtn)})
        w->setEnabled(false);
}

// Enables the controls needed to make a mask. Choosing this mode makes none by itself; that takes
// slotCreateACPCMask.
void AdvancedSegmentationDlg::slotACPCMasking()
{
    for (QWidget* w : {static_cast<QWidget*>(TalFileEd), static_cast<QWidget*>(BrowseTALFileBtn),
                       static_cast<QWidget*>(CreateACPCMaskBtn)})
        w->setEnabled(true);
}

// The common end for the Close button and the window's close box. The owner is told first, so it
// drops its reference while the object still exists. deleteLater waits for the event loop, because
// this runs inside a handler of the very object to be deleted.
void AdvancedSegmentationDlg::destroy()
{
    if (onDestroy)
        onDestroy();
    hide();
    deleteLater();
}

void AdvancedSegmentationDlg::slotQuit()
{
    destroy();
}

void AdvancedSegmentationDlg::closeEvent(QCloseEvent* event)
{
    // Ignored so that Qt does not close the window on its own; destroy hides and deletes it
    // instead.
    event->ignore();
    destroy();
}

// Picks the mask for the ventricle and cerebellum steps. In ACPC mode the name stays empty until
// slotCreateACPCMask has succeeded in this window.
QString AdvancedSegmentationDlg::maskFileName() const
{
    return AssumeACPCSpaceForMaskingOp->isChecked()
               ? m_ACPCMaskFileName
               : combinePathAndFileName(PathToCerebrix, QStringLiteral("BrainTalMask_0.5mm.vmr"));
}

// Common frame of the steps that work on the bound document. It calls the step before it returns,
// which is why the slots may pass lambdas that capture their local variables by reference.
void AdvancedSegmentationDlg::runStep(const std::function<void(CerebrixZnDoc&, SegmentationStepHost&)>& step)
{
    const auto host = stepHost();
    // Without a document or a main window nothing happens, and the window was not yet disabled.
    if (!m_Doc || !host)
        return;
    // Events run inside the steps: no other button, no closing of the document meanwhile.
    QPointer<AdvancedSegmentationDlg> self(this);
    // A copy of its own, so the busy mark and the step refer to the same document even if m_Doc is
    // bound to another one while events run.
    QPointer<CerebrixZnDoc> doc = m_Doc;
    setEnabled(false);
    {
        // The inner block ends the busy mark before the window accepts clicks again.
        DocumentBusyScope busy(doc.data());
        step(*doc, *host);
    }
    // The window may have been deleted while events ran, and then it must not be touched.
    if (self)
        setEnabled(true);
}

// Asks for the resampling options and the output name, runs the step and then binds the window to
// the new document. It does not use runStep, because here the source document is replaced.
void AdvancedSegmentationDlg::slotToHalfMillimeterIsoVoxel()
{
    if (!m_Doc)
        return;
    // Taken before the dialogs open, while the document is known to exist.
    const QString suggestion = halfMillimeterSuggestion(m_Doc->FileName);
    HalfMillimeterRequest request;
    {
        auto options = std::make_unique<IsoVoxelDlg>(this, "IsoVoxelDlg", true);
        options->m_SincInterpolation->setChecked(true);
        options->m_SincR->setValue(3);
        options->m_CubicSplineInterpolation->setChecked(false);
        options->m_TrilinearInterpolation->setChecked(false);
        // Voxel sizes are filled in only when they are verified; otherwise the dialog's own
        // contents stand.
        if (m_Doc->VoxelResolutionVerified) {
            options->m_VoxelSizeX->setText(QString::number(double(m_Doc->VoxelSizeX), 'g', 6));
            options->m_VoxelSizeY->setText(QString::number(double(m_Doc->VoxelSizeY), 'g', 6));
            options->m_VoxelSizeZ->setText(QString::number(double(m_Doc->VoxelSizeZ), 'g', 6));
        }
        for (QLineEdit* e : {options->m_TargetVoxelSizeX, options->m_TargetVoxelSizeY, options->m_TargetVoxelSizeZ})
            e->setText(QStringLiteral("0.5"));
        options->CubeDim512Op->setChecked(true);
        // The document may close while the dialog is open, so m_Doc is tested again after it, and
        // once more after the file dialog.
        if (!runDialogOver(*options, m_Doc.data()).accepted() || !m_Doc)
            return;
        // The sizes are handed on as typed; turning the text into numbers is left to the step.
        request.sourceX = options->m_VoxelSizeX->text();
        request.sourceY = options->m_VoxelSizeY->text();
        request.sourceZ = options->m_VoxelSizeZ->text();
        request.targetX = options->m_TargetVoxelSizeX->text();
        request.targetY = options->m_TargetVoxelSizeY->text();
        request.targetZ = options->m_TargetVoxelSizeZ->text();
        request.trilinear = options->m_TrilinearInterpolation->isChecked();
        request.cubicSpline = options->m_CubicSplineInterpolation->isChecked();
        request.sinc = options->m_SincInterpolation->isChecked();
        request.sincRadius = options->m_SincR->value();
        // The first checked button wins, and with none of the three checked the cube is 256.
        request.cube = options->CubeDim1024Op->isChecked()  ? 1024
                       : options->CubeDim512Op->isChecked() ? 512
                       : options->CubeDim384Op->isChecked() ? 384
                                                            : 256;
    }
    request.outputName = chooseSaveFileName(this, QStringLiteral("Save VMR File"), suggestion,
                                            QStringLiteral("3D MRI volumes (*.vmr)"));
    if (request.outputName.isEmpty() || !m_Doc)
        return;
    QPointer<AdvancedSegmentationDlg> self(this);
    // A guarded pointer, so a new document that goes away before the test below counts as no
    // result.
    QPointer<CerebrixZnDoc> result;
    setEnabled(false);
    if (const auto host = stepHost()) {
        CerebrixZnDoc* doc = m_Doc;
        // The source document closes inside the step: no busy mark on it.
        result = SegmentationSteps(*host).toHalfMillimeterIsoVoxel(*doc, request);
    }
    if (!self)
        return;
    setEnabled(true);
    // Without a result the binding is left alone. With one, later steps work on the resampled
    // document, and the displayed resolution has to be refreshed.
    if (result) {
        m_Doc = result;
        updateSegmentationTools();
        show();
    }
}

// The values are read before runStep, so the step works with those present at the click.
void AdvancedSegmentationDlg::slotPeelBrain()
{
    const int erosions = NrOfErodesDilatesSpBx->value();
    const float inclusion = grayMatterInclusion(GMInclusionThreshEd->text());
    const int fringe = NrOfGetFringeStepsSpBx->value();
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        SegmentationSteps(host).peelBrain(d, erosions, inclusion, fringe);
    });
}

void AdvancedSegmentationDlg::slotEnhanceTissueContrastUsingSigmaFilter()
{
    const int range = SigmaRangeSpBx->value(), cycles = SigmaCyclesSpBx->value();
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        // Cycles come before range here, the reverse of the line that reads them. Both are int, so
        // the compiler would not notice a swap.
        SegmentationSteps(host).enhanceTissueContrast(d, cycles, range);
    });
}

void AdvancedSegmentationDlg::slotFillVentricles()
{
    // Fixed before the step starts, so a change of the masking mode affects only later runs.
    const QString mask = maskFileName();
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        SegmentationSteps(host).labelSubcorticalAsWM(d, mask);
    });
}

void AdvancedSegmentationDlg::slotRemoveCerebellum()
{
    const QString mask = maskFileName();
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        SegmentationSteps(host).removeCerebellum(d, mask);
    });
}

void AdvancedSegmentationDlg::slotLoadGradientFiles()
{
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        GradientFileNames names;
        const bool ok = SegmentationSteps(host).loadGradientFiles(d, m_PreparedInputFileName, names);
        // Both names are stored whatever the outcome, while the fields change only on success.
        m_GradsMagFileName = names.magnitude;
        m_GradsVMPFileName = names.maps;
        if (ok) {
            GradsMagVMRFileEd->setText(getFileNameFromFullFileName(names.magnitude));
            GradientsVMPFileEd->setText(getFileNameFromFullFileName(names.maps));
        }
    });
}

void AdvancedSegmentationDlg::slotCannyEdgeFilter()
{
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        GradientFileNames names;
        // On failure the names and fields of earlier gradient files stay in place, unlike in
        // slotLoadGradientFiles.
        if (!SegmentationSteps(host).calculateGradients(d, m_PreparedInputFileName, names))
            return;
        m_GradsMagFileName = names.magnitude;
        m_GradsVMPFileName = names.maps;
        GradsMagVMRFileEd->setText(getFileNameFromFullFileName(names.magnitude));
        GradientsVMPFileEd->setText(getFileNameFromFullFileName(names.maps));
    });
}

void AdvancedSegmentationDlg::slotSegmentAdaptively()
{
    // toFloat expects a decimal point and yields 0 for text that is no number, so "0,6" would
    // arrive as 0.
    const float global = GMWMGlobalCutPointEd->text().toFloat();
    const float local = GMWMLocalCutPointEd->text().toFloat();
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        SegmentationSteps(host).segmentAdaptively(d, global, local, m_WMOutputFileName);
    });
}

void AdvancedSegmentationDlg::slotCorrectWMBorder()
{
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        // Passes the prepared input chosen on the white-matter page, which need not be the file of
        // the document shown.
        SegmentationSteps(host).correctWMBorder(d, m_PreparedInputFileName);
    });
}

void AdvancedSegmentationDlg::slotDilateToCSF()
{
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        // Brings together the names of earlier steps: the white-matter input, the gradient
        // magnitude from slotLoadGradientFiles or slotCannyEdgeFilter, and the output name.
        // Gradients must have been loaded or calculated first, or their name is still empty.
        SegmentationSteps(host).dilateToCSF(d, m_WMInputFileName, m_GradsMagFileName, m_WMGMOutputFileName);
    });
}

void AdvancedSegmentationDlg::slotCorrectGMBorder()
{
    runStep([&](CerebrixZnDoc& d, SegmentationStepHost& host) {
        SegmentationSteps(host).correctGMBorder(d);
    });
}

// Makes the mask that maskFileName returns in ACPC mode, from the TAL file named in the field.
void AdvancedSegmentationDlg::slotCreateACPCMask()
{
    if (!m_Doc)
        return;
    // The mask is named after the document, so "a.vmr" leads to "a_BrainTalMask_ACPC.vmr".
    const QString mask1mm = removeExtension(m_Doc->FileName) + QStringLiteral("_BrainTalMask_ACPC.vmr");
    setEnabled(false);
    QPointer<AdvancedSegmentationDlg> self(this);
    QString made;
    if (const auto host = stepHost()) {
        made = createHalfMillimeterACPCMask(*host, combinePathAndFileName(PathToCerebrix, QStringLiteral("BrainTalMask.vmr")),
                                            TalFileEd->text(), mask1mm);
    }
    // Guards against the window having been deleted during the work, as in runStep.
    if (!self)
        return;
    setEnabled(true);
    // Only a mask made now is used later, never an older file of the name.
    if (!made.isEmpty())
        m_ACPCMaskFileName = made;
}
