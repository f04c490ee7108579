/*
 * Runs the source-analysis steps by passing values between the dialog's fields and external
 * plug-ins. Each step copies its fields into numbered slots of the main window's parameter block,
 * launches its plug-in, puts the reported file names into the fields and clears the block. Since
 * an output name is also written into the input fields of later steps, the pages chain together
 * without the user choosing files again. The block is shared by all steps, so a step must fill it,
 * launch and read the results before clearing it. The slot numbers and option codes are the
 * contract with the plug-ins and cannot be changed here alone.
 */
#include "emeg/emeg_suite_dlg.h"

#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "pluginhost/plugin_parameters.h"
#include "surface/view/cxzn_opengl_view.h"

#include <QCoreApplication>

EMEGSuiteDlg::EMEGSuiteDlg(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    EEGDataOp->setChecked(true);
    // setChecked() emits no clicked(), so the slot is called directly to bring the enabled
    // controls in line with the checked option.
    on_EEGDataOp_clicked();
    FreeOrientationOp->setChecked(true);
    // An unchecked box that stays unchecked emits no stateChanged, hence the direct call. The slot
    // ignores its argument and reads the box itself.
    on_fMRIWeightingOp_stateChanged(0);
    IMMinimumNormOp->setChecked(true);
    SRInputTrialAveragedDataOp->setChecked(true);
    on_SRInputTrialAveragedDataOp_clicked();
    SRPowerEvolutionOp->setChecked(true);
}

void EMEGSuiteDlg::initVariables()
{
    if (!view)
        return;
    SurfaceScene& scene = view->scene();
    // With no valid current mesh the dialog keeps the source mesh and file name it already had.
    if (scene.currentMesh < 0 || scene.currentMesh >= scene.meshCount)
        return;
    sourceMesh = &scene.meshes[size_t(scene.currentMesh)];
    SourceSpaceEd->setText(sourceMesh->fileName);
    // Drops the connection of an earlier call, so that calling this again does not leave several
    // handlers, perhaps on different views.
    QObject::disconnect(m_meshNotice);
    m_meshNotice = connect(view, &CXZNOpenGLView::meshGoingAway, this, [this](int index) {
        if (!view || !sourceMesh)
            return;
        // A negative index clears the source whichever mesh it is. Otherwise the slot addresses
        // are compared: with the source in slot 2, index 2 clears it and index 3 does not. The
        // capacity test stands first so that a larger index is not used on the mesh array.
        if (index < 0 || (index < SurfaceScene::kMeshCapacity && sourceMesh == &view->scene().meshes[size_t(index)])) {
            sourceMesh = nullptr;
            SourceSpaceEd->clear();
        }
    });
}

// ---- Enabling ----

void EMEGSuiteDlg::on_EEGDataOp_clicked()
{
    // The list must match the one in on_MEGDataOp_clicked; a control named in only one of them
    // would keep its state when the user switches back.
    for (QWidget* w : std::initializer_list<QWidget*>{MEGSensorPositionFileLbl, MEGSensorPositionFileEd, LoadPOSBtn})
        w->setEnabled(false);
}

void EMEGSuiteDlg::on_MEGDataOp_clicked()
{
    for (QWidget* w : std::initializer_list<QWidget*>{MEGSensorPositionFileLbl, MEGSensorPositionFileEd, LoadPOSBtn})
        w->setEnabled(true);
}

void EMEGSuiteDlg::on_fMRIWeightingOp_stateChanged(int)
{
    const bool on = fMRIWeightingOp->isChecked();
    fMRIWeightingInputFileEd->setEnabled(on);
    LoadfMRIWeightingBtn->setEnabled(on);
}

void EMEGSuiteDlg::on_SRInputTrialAveragedDataOp_clicked()
{
    for (QWidget* w : std::initializer_list<QWidget*>{SRTrialAveragedDataFileEd, LoadACTSourceRecoInputBtn,
                                                      SRPlotTrialAveragedDataBtn})
        w->setEnabled(true);
    // Both lists appear with opposite values in on_SRInputSingleTrialDataOp_clicked. A control
    // added for one kind of input has to be added in both slots.
    for (QWidget* w : std::initializer_list<QWidget*>{
             SRSingleTrialDataFileEd, LoadSTDSourceRecoInputBtn, SRPlotSingleTrialDataBtn, SRCenterFrequencyLbl,
             SRCenterFrequencyDSpBx, SRWaveletRatioLbl, SRWaveletRatioSpBx, SRCWTFilterBtn, SourceRecoSTDOptionsGrpBx})
        w->setEnabled(false);
}

void EMEGSuiteDlg::on_SRInputSingleTrialDataOp_clicked()
{
    for (QWidget* w : std::initializer_list<QWidget*>{SRTrialAveragedDataFileEd, LoadACTSourceRecoInputBtn,
                                                      SRPlotTrialAveragedDataBtn})
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             SRSingleTrialDataFileEd, LoadSTDSourceRecoInputBtn, SRPlotSingleTrialDataBtn, SRCenterFrequencyLbl,
             SRCenterFrequencyDSpBx, SRWaveletRatioLbl, SRWaveletRatioSpBx, SRCWTFilterBtn, SourceRecoSTDOptionsGrpBx})
        w->setEnabled(true);
}

void EMEGSuiteDlg::on_ExcludeChannelsBtn_clicked() {}

// ---- Files ----

void EMEGSuiteDlg::chooseInto(QLineEdit* field, const QString& caption, const QString& filter)
{
    // An empty name means that nothing was chosen, and the field then keeps its text.
    const QString name = chooseOpenFileName(this, caption, getCurrentDir(), filter);
    if (!name.isEmpty())
        field->setText(name);
}

void EMEGSuiteDlg::on_LoadSFHBtn_clicked()
{
    chooseInto(HeadSurfPointsChannelPosEd, QStringLiteral("Select SFH File"), QStringLiteral("SFH files (*.sfh)"));
}

void EMEGSuiteDlg::on_LoadPOSBtn_clicked()
{
    chooseInto(MEGSensorPositionFileEd, QStringLiteral("Select SPS File"), QStringLiteral("POS files (*.pos)"));
}

void EMEGSuiteDlg::on_LoadCTCBtn_clicked()
{
    chooseInto(ChannelDataFileEd, QStringLiteral("Select CTC File"),
               QStringLiteral("Channel time course files (*.ctc)"));
}

void EMEGSuiteDlg::on_LoadPRTBtn_clicked()
{
    chooseInto(ProtocolFileEd, QStringLiteral("Select PRT File"), QStringLiteral("Protocol files (*.prt)"));
}

void EMEGSuiteDlg::on_LoadSTDForCovBtn_clicked()
{
    chooseInto(SingleTrialDataCovFileEd, QStringLiteral("Select STD File"),
               QStringLiteral("Single trial data files (*.std)"));
}

void EMEGSuiteDlg::on_LoadCVXBtn_clicked()
{
    chooseInto(CovarianceInputFileEd, QStringLiteral("Select CVX File"), QStringLiteral("Covariance files (*.cvx)"));
}

void EMEGSuiteDlg::on_LoadLeadFieldsBtn_clicked()
{
    chooseInto(LeadFieldsInputFileEd, QStringLiteral("Select SMP File"), QStringLiteral("Lead fields files (*.smp)"));
}

void EMEGSuiteDlg::on_LoadfMRIWeightingBtn_clicked()
{
    chooseInto(fMRIWeightingInputFileEd, QStringLiteral("Select SMP File"),
               QStringLiteral("fMRI weighting files (*.smp)"));
}

void EMEGSuiteDlg::on_LoadACTSourceRecoInputBtn_clicked()
{
    chooseInto(SRTrialAveragedDataFileEd, QStringLiteral("Select ACT File"),
               QStringLiteral("Trial-averaged data files (*.act)"));
}

void EMEGSuiteDlg::on_LoadSTDSourceRecoInputBtn_clicked()
{
    chooseInto(SRSingleTrialDataFileEd, QStringLiteral("Select STD File"),
               QStringLiteral("Single trial data files (*.std)"));
}

// ---- Pipeline steps ----

int EMEGSuiteDlg::dataTypeCode() const
{
    // The code sent to the ForwardSolver and EpochFilter plug-ins: 1 for EEG, 2 for everything
    // else, so it relies on one of the two options being checked.
    return EEGDataOp->isChecked() ? 1 : 2;
}

// Builds the plug-in's path below PathToPlugins and has the main window call it. False stands for
// a missing main window as well as for a failed launch, and callers then leave their output fields
// alone.
bool EMEGSuiteDlg::runStep(const QString& plugin)
{
    CerebrixZn* main = cxznMainWnd();
    const QString path = combinePathAndFileName(
        PathToPlugins, QStringLiteral("EEG-MEG Source Analysis Plugins/") + plugin);
    return main && main->callPlugin(path);
}

void EMEGSuiteDlg::takeOutput(const PluginDialogParameters& block, int k, std::initializer_list<QLineEdit*> fields)
{
    // The size test lets a plug-in report fewer names than the step asks for: with two outputs, k
    // = 1 gives the second name and k = 2 gives an empty text. That empty text is written too, so
    // the name of an earlier run does not stay behind.
    const QString text = block.outputStrings.size() > k ? block.outputStrings[k] : QString();
    for (QLineEdit* field : fields)
        field->setText(text);
}

namespace {

// The main window's block, or none without a main window.
PluginDialogParameters* parameterBlock()
{
    CerebrixZn* main = cxznMainWnd();
    return main ? &main->pluginDialogParameters() : nullptr;
}

}  // namespace

void EMEGSuiteDlg::on_ComputeLeadFieldsBtn_clicked()
{
    PluginDialogParameters* b = parameterBlock();
    if (!b)
        return;
    b->strings[0] = SourceSpaceEd->text();
    b->strings[1] = HeadSurfPointsChannelPosEd->text();
    b->strings[2] = MEGSensorPositionFileEd->text();
    b->integers[0] = dataTypeCode();
    b->integers[1] = FreeOrientationOp->isChecked() ? 1 : 2;
    QCoreApplication::processEvents();
    // A plug-in that could not be launched leaves the fields as they were.
    if (runStep(QStringLiteral("ForwardSolver")))
        takeOutput(*b, 0, {LeadFieldsFileEd, LeadFieldsInputFileEd});
    // Cleared after a failed launch as well. The steps fill different numbers of slots, so
    // leftovers would reach the next plug-in: this step sets three strings, the covariance step
    // only one.
    b->clear();
}

void EMEGSuiteDlg::on_RunCTCPreprocessingBtn_clicked()
{
    // Pending events are handled before the block is fetched and filled, so that no handler they
    // trigger can run between filling the slots and launching the plug-in.
    QCoreApplication::processEvents();
    PluginDialogParameters* b = parameterBlock();
    if (!b)
        return;
    b->strings[0] = ChannelDataFileEd->text();
    b->strings[1] = ProtocolFileEd->text();
    b->integers[0] = dataTypeCode();
    b->integers[1] = 1;
    // Integer slots: the decimals are cut towards zero.
    b->integers[2] = int(PreTriggerSpBx->value());
    b->integers[3] = int(PostTriggerSpBx->value());
    b->integers[4] = TimeFrequencyOp->isChecked() ? 1 : 0;
    b->floats[0] = float(PeakToPeakMinDSpBx->value());
    b->floats[1] = float(PeakToPeakMaxDSpBx->value());
    b->floats[2] = float(GradientMinDSpBx->value());
    b->floats[3] = float(GradientMaxDSpBx->value());
    b->floats[4] = float(GradientVarianceMinDSpBx->value());
    b->floats[5] = float(GradientVarianceMaxDSpBx->value());
    if (runStep(QStringLiteral("EpochFilter"))) {
        takeOutput(*b, 0, {TrialAveragedDataFileEd, SRTrialAveragedDataFileEd});
        // The single-trial name goes to three places: the result field here, the input of the
        // wavelet filter and covariance steps, and the input of the source time series.
        takeOutput(*b, 1, {SingleTrialDataFileEd, SingleTrialDataCovFileEd, SRSingleTrialDataFileEd});
        // The third output is taken only when it was requested through integers[4]. Without this
        // test takeOutput would empty the field and lose the name from an earlier time-frequency
        // run.
        if (TimeFrequencyOp->isChecked())
            takeOutput(*b, 2, {TimeFrequencyDataFileEd});
    }
    b->clear();
}

void EMEGSuiteDlg::on_CWTFilterBtn_clicked()
{
    QCoreApplication::processEvents();
    PluginDialogParameters* b = parameterBlock();
    if (!b)
        return;
    b->strings[0] = SingleTrialDataCovFileEd->text();
    b->integers[0] = WaveletRatioSpBx->value();
    b->floats[0] = float(CenterFrequencyDSpBx->value());
    // The output replaces the name in the field this step reads, so a second click starts from the
    // first result. The covariance step reads the same field and therefore uses the filtered data,
    // while SingleTrialDataFileEd still shows the unfiltered file.
    if (runStep(QStringLiteral("WaveletFilter")))
        takeOutput(*b, 0, {SingleTrialDataCovFileEd, SRSingleTrialDataFileEd});
    b->clear();
}

void EMEGSuiteDlg::on_EstimateCovarianceBtn_clicked()
{
    QCoreApplication::processEvents();
    PluginDialogParameters* b = parameterBlock();
    if (!b)
        return;
    b->strings[0] = SingleTrialDataCovFileEd->text();
    // The covariance window travels as floats and keeps its decimals, unlike the trigger times of
    // the preprocessing step, which go into integer slots.
    b->floats[0] = float(PreTriggerCovDSpBx->value());
    b->floats[1] = float(PostTriggerCovDSpBx->value());
    if (runStep(QStringLiteral("NoiseCovariance")))
        takeOutput(*b, 0, {CovarianceOutputFileEd, CovarianceInputFileEd});
    b->clear();
}

void EMEGSuiteDlg::on_CalculateInverseModelBtn_clicked()
{
    QCoreApplication::processEvents();
    PluginDialogParameters* b = parameterBlock();
    if (!b)
        return;
    b->strings[0] = CovarianceInputFileEd->text();
    b->strings[1] = LeadFieldsInputFileEd->text();
    b->strings[2] = fMRIWeightingInputFileEd->text();
    // The method is sent as a number in a float slot, 1 to 4 in the order of these tests; with
    // IMLauraOp checked the plug-in gets 3.0. If none is checked, the slot keeps the value it had.
    if (IMMinimumNormOp->isChecked())
        b->floats[0] = 1.0f;
    else if (IMLoretaOp->isChecked())
        b->floats[0] = 2.0f;
    else if (IMLauraOp->isChecked())
        b->floats[0] = 3.0f;
    else if (IMBeamformingOp->isChecked())
        b->floats[0] = 4.0f;
    // The second field is the one on_CalculateSourceTimeSeriesBtn_clicked reads, so the new
    // solution is used there without being chosen by hand.
    if (runStep(QStringLiteral("InverseSolver")))
        takeOutput(*b, 0, {InverseSolutionOutputFileEd, SRInverseSolutionOutputFileEd});
    b->clear();
}

void EMEGSuiteDlg::on_CalculateSourceTimeSeriesBtn_clicked()
{
    QCoreApplication::processEvents();
    PluginDialogParameters* b = parameterBlock();
    if (!b)
        return;
    b->strings[0] = SRTrialAveragedDataFileEd->text();
    b->strings[1] = SRSingleTrialDataFileEd->text();
    b->strings[2] = SRInverseSolutionOutputFileEd->text();
    // This step uses float slots for everything but names, including trial numbers and switches.
    // Whole numbers up to 16777216 are exact in a float, so trial 250 arrives as 250.0.
    b->floats[0] = float(SRDecimationSpBx->value());
    b->floats[1] = float(SRLowPassFilterSpBx->value());
    b->floats[2] = SRAllTrialsOp->isChecked() ? 1.0f : 0.0f;
    b->floats[3] = SRSubtractPhaseLockedSignalOp->isChecked() ? 1.0f : 0.0f;
    b->floats[4] = float(SRFromTrialSpBx->value());
    b->floats[5] = float(SRToTrialSpBx->value());
    // The choice is coded 1 or 2, whereas the two switches above use 1 and 0.
    b->floats[6] = SRPowerEvolutionOp->isChecked() ? 1.0f : 2.0f;
    if (runStep(QStringLiteral("SourceProbe")))
        takeOutput(*b, 0, {SourceTimeSeriesFileEd});
    b->clear();
}
