// The source-analysis suite on a main window: its start state and enabling,
// and each step run through a recording plug-in that notes the parameter
// block it was given (slots per step, cuts to integers, reset values) and
// answers with outputs that chain into the later pages; the source mesh
// let go when it leaves its view.
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "emeg/emeg_suite_dlg.h"
#include "foundation/recording_feedback.h"
#include "pluginhost/plugin_parameters.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/main_window_suite.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class EMEGSuite : public MainWindowSuite
{
protected:
    // Points the global plug-in path at the test's own folder and fills it before any dialog
    // exists. The old path is kept, as the global is shared with other tests.
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        oldPlugins = PathToPlugins;
        PathToPlugins = dir.path();
        QDir(dir.path()).mkpath(QStringLiteral("EEG-MEG Source Analysis Plugins"));
        // One recording library is copied under six names, so launching any step loads the same
        // code and the test sees what that step was given.
        for (const char* step : {"ForwardSolver", "EpochFilter", "WaveletFilter", "NoiseCovariance", "InverseSolver",
                                 "SourceProbe"})
            installStep(QLatin1String(step));
        record = dir.filePath(QStringLiteral("steps.txt"));
        // The plug-in learns from this environment variable where to write its lines. It must be
        // set before the first step runs.
        qputenv("CXZN_STEP_RECORD", record.toLocal8Bit());
    }
    void TearDown() override
    {
        // Undone in reverse order: the variable and the global path first, the base fixture last.
        qunsetenv("CXZN_STEP_RECORD");
        PathToPlugins = oldPlugins;
        MainWindowSuite::TearDown();
    }
    void installStep(const QString& name)
    {
        const QString target = dir.filePath(QStringLiteral("EEG-MEG Source Analysis Plugins/%1.so").arg(name));
        // QFile::copy does not overwrite, so a name installed twice would fail here.
        ASSERT_TRUE(QFile::copy(QStringLiteral(CXZN_STEP_PLUGIN), target)) << target.toStdString();
    }
    // The parameter lines the steps have noted so far, then forgotten.
    QStringList steps()
    {
        QFile f(record);
        QStringList lines;
        // No file means that no step has run since the last call, and the list stays empty.
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.close();
        // Removing the file makes the next call return only the lines of the steps run after this
        // one.
        QFile::remove(record);
        return lines;
    }
    template <class T>
    T* child(EMEGSuiteDlg& dlg, const char* name)
    {
        // The lookup is by object name and type together; a widget of another class with the right
        // name is not found.
        T* w = dlg.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    RecordingFeedback feedback;
    QString oldPlugins, record;
};

}  // namespace

TEST_F(EMEGSuite, StartStateAndEnabling)
{
    EMEGSuiteDlg dlg(window);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("EMEG Suite"));
    EXPECT_TRUE(child<QRadioButton>(dlg, "EEGDataOp")->isChecked());
    // EEG is the starting choice, so the MEG position controls are off until the MEG button is
    // clicked below.
    EXPECT_FALSE(child<QWidget>(dlg, "LoadPOSBtn")->isEnabled());
    EXPECT_FALSE(child<QWidget>(dlg, "MEGSensorPositionFileLbl")->isEnabled());
    EXPECT_FALSE(child<QWidget>(dlg, "fMRIWeightingInputFileEd")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dlg, "IMMinimumNormOp")->isChecked());
    EXPECT_FALSE(child<QWidget>(dlg, "SourceRecoSTDOptionsGrpBx")->isEnabled());
    EXPECT_TRUE(child<QWidget>(dlg, "LoadACTSourceRecoInputBtn")->isEnabled());

    // The handlers are tied to the widgets by their names alone.
    child<QRadioButton>(dlg, "MEGDataOp")->click();
    EXPECT_TRUE(child<QWidget>(dlg, "LoadPOSBtn")->isEnabled());
    child<QCheckBox>(dlg, "fMRIWeightingOp")->click();
    EXPECT_TRUE(child<QWidget>(dlg, "LoadfMRIWeightingBtn")->isEnabled());
    child<QRadioButton>(dlg, "SRInputSingleTrialDataOp")->click();
    // Choosing single-trial input swaps the two groups: its options become available and the
    // averaged-data button goes off.
    EXPECT_TRUE(child<QWidget>(dlg, "SourceRecoSTDOptionsGrpBx")->isEnabled());
    EXPECT_FALSE(child<QWidget>(dlg, "LoadACTSourceRecoInputBtn")->isEnabled());

    // A single answer is queued for two clicks, so the second click behaves like a cancelled
    // dialog.
    feedback.fileAnswers = {QStringLiteral("/data/head.sfh")};
    child<QPushButton>(dlg, "LoadSFHBtn")->click();
    EXPECT_EQ(dlg.HeadSurfPointsChannelPosEd->text(), QStringLiteral("/data/head.sfh"));
    child<QPushButton>(dlg, "LoadSFHBtn")->click();   // cancelled: the field stays
    EXPECT_EQ(dlg.HeadSurfPointsChannelPosEd->text(), QStringLiteral("/data/head.sfh"));
}

TEST_F(EMEGSuite, StepsPassTheirSlotsAndChainTheirOutputs)
{
    EMEGSuiteDlg dlg(window);
    dlg.SourceSpaceEd->setText(QStringLiteral("lh.srf"));
    dlg.MEGSensorPositionFileEd->setText(QStringLiteral("meg.pos"));   // disabled with EEG, still passed
    child<QRadioButton>(dlg, "ConstrainedOrientationOp")->setChecked(true);
    child<QPushButton>(dlg, "ComputeLeadFieldsBtn")->click();
    // A noted line has three parts split by semicolons: the input strings joined by bars, six
    // integers, seven floats. Slots a step does not use hold the reset values -999 and -999.999,
    // so a value in the wrong slot shows at once.
    EXPECT_EQ(steps(), QStringList{"lh.srf||meg.pos;1,2,-999,-999,-999,-999;-999.999,-999.999,-999.999,-999.999,"
                                   "-999.999,-999.999,-999.999"});
    // The plug-in answers with "out0:" put before its first input string. The result goes into the
    // output field and also into the input field of the inverse page.
    EXPECT_EQ(dlg.LeadFieldsFileEd->text(), QStringLiteral("out0:lh.srf"));
    EXPECT_EQ(dlg.LeadFieldsInputFileEd->text(), QStringLiteral("out0:lh.srf"));
    // The block is reset after every step.
    EXPECT_TRUE(window->pluginDialogParameters().outputStrings.isEmpty());
    EXPECT_EQ(window->pluginDialogParameters().integers[0], -999);

    dlg.ChannelDataFileEd->setText(QStringLiteral("run.ctc"));
    dlg.ProtocolFileEd->setText(QStringLiteral("run.prt"));
    dlg.PreTriggerSpBx->setValue(-200.7);
    dlg.PostTriggerSpBx->setValue(400.9);
    dlg.PeakToPeakMaxDSpBx->setValue(80.5);
    // Filled in beforehand so that an unwanted overwrite by the preprocessing step would be seen.
    dlg.TimeFrequencyDataFileEd->setText(QStringLiteral("kept.tfd"));
    child<QPushButton>(dlg, "RunCTCPreprocessingBtn")->click();
    // The trigger times go into integer slots and are cut, not rounded: -200.7 becomes -200 and
    // 400.9 becomes 400. The peak-to-peak limit keeps its 80.5 in a float slot.
    EXPECT_EQ(steps(), QStringList{"run.ctc|run.prt|;1,1,-200,400,0,-999;0,80.5,0,100,0,100,-999.999"});
    EXPECT_EQ(dlg.TrialAveragedDataFileEd->text(), QStringLiteral("out0:run.ctc"));
    EXPECT_EQ(dlg.SRTrialAveragedDataFileEd->text(), QStringLiteral("out0:run.ctc"));
    // The second output, the single-trial data, feeds three fields at once, so the wavelet,
    // covariance and source pages start from the same file.
    for (QLineEdit* e : {dlg.SingleTrialDataFileEd, dlg.SingleTrialDataCovFileEd, dlg.SRSingleTrialDataFileEd})
        EXPECT_EQ(e->text(), QStringLiteral("out1:run.ctc"));
    EXPECT_EQ(dlg.TimeFrequencyDataFileEd->text(), QStringLiteral("kept.tfd"));   // only while ticked

    dlg.WaveletRatioSpBx->setValue(7);
    dlg.CenterFrequencyDSpBx->setValue(10.25);
    child<QPushButton>(dlg, "CWTFilterBtn")->click();
    EXPECT_EQ(steps(), QStringList{"out1:run.ctc||;7,-999,-999,-999,-999,-999;10.25,-999.999,-999.999,-999.999,"
                                   "-999.999,-999.999,-999.999"});
    // The filtered file takes the place of the unfiltered one for the later steps. The prefixes
    // pile up with each step, so a name tells the path it took: out1 from preprocessing, then out0
    // from the filter.
    EXPECT_EQ(dlg.SingleTrialDataCovFileEd->text(), QStringLiteral("out0:out1:run.ctc"));
    EXPECT_EQ(dlg.SRSingleTrialDataFileEd->text(), QStringLiteral("out0:out1:run.ctc"));

    dlg.PreTriggerCovDSpBx->setValue(-150.5);   // float slots keep the decimals
    child<QPushButton>(dlg, "EstimateCovarianceBtn")->click();
    // The input is the wavelet output, which shows that the chained field is what the next step
    // reads.
    EXPECT_EQ(steps(), QStringList{"out0:out1:run.ctc||;-999,-999,-999,-999,-999,-999;-150.5,400,-999.999,-999.999,"
                                   "-999.999,-999.999,-999.999"});
    EXPECT_EQ(dlg.CovarianceInputFileEd->text(), QStringLiteral("out0:out0:out1:run.ctc"));

    dlg.fMRIWeightingInputFileEd->setText(QStringLiteral("w.smp"));   // passed though its box is unticked
    child<QRadioButton>(dlg, "IMLauraOp")->setChecked(true);
    child<QPushButton>(dlg, "CalculateInverseModelBtn")->click();
    // Covariance file, lead fields and weighting map come in this order. With the Laura button
    // chosen, the first float is 3.
    EXPECT_EQ(steps(), QStringList{"out0:out0:out1:run.ctc|out0:lh.srf|w.smp;-999,-999,-999,-999,-999,-999;3,"
                                   "-999.999,-999.999,-999.999,-999.999,-999.999,-999.999"});
    EXPECT_EQ(dlg.SRInverseSolutionOutputFileEd->text(), QStringLiteral("out0:out0:out0:out1:run.ctc"));

    child<QRadioButton>(dlg, "SRInterTrialPhaseCohOp")->setChecked(true);
    dlg.SRAllTrialsOp->setChecked(true);
    dlg.SRToTrialSpBx->setValue(12);
    child<QPushButton>(dlg, "CalculateSourceTimeSeriesBtn")->click();
    // Averaged data, filtered single trials and inverse solution, from three different steps, meet
    // here. The seven floats are all in use, with the last trial, 12, in the sixth, and the
    // integers stay at their reset value.
    EXPECT_EQ(steps(), QStringList{"out0:run.ctc|out0:out1:run.ctc|out0:out0:out0:out1:run.ctc;-999,-999,-999,-999,"
                                   "-999,-999;1,1,1,0,1,12,2"});
    EXPECT_EQ(dlg.SourceTimeSeriesFileEd->text(), QStringLiteral("out0:out0:run.ctc"));
}

TEST_F(EMEGSuite, AStepThatCannotBeLaunchedLeavesItsFields)
{
    // The other five steps stay installed, so the failure belongs to this one step.
    QFile::remove(dir.filePath(QStringLiteral("EEG-MEG Source Analysis Plugins/NoiseCovariance.so")));
    EMEGSuiteDlg dlg(window);
    dlg.CovarianceOutputFileEd->setText(QStringLiteral("old.cvx"));
    // Both the output field and the field it would chain into are filled, so a failed launch that
    // cleared or replaced either would show.
    dlg.CovarianceInputFileEd->setText(QStringLiteral("mine.cvx"));
    child<QPushButton>(dlg, "EstimateCovarianceBtn")->click();
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("NoiseCovariance")));
    EXPECT_EQ(dlg.CovarianceOutputFileEd->text(), QStringLiteral("old.cvx"));
    EXPECT_EQ(dlg.CovarianceInputFileEd->text(), QStringLiteral("mine.cvx"));
    EXPECT_EQ(window->pluginDialogParameters().floats[0], -999.999f);   // reset all the same
}

TEST_F(EMEGSuite, SourceMeshLeavesWithItsView)
{
    EMEGSuiteDlg dlg(window);
    // Declared after the dialog and held by its own pointer, so the view can be destroyed while
    // the dialog lives on.
    auto view = std::make_unique<CXZNOpenGLView>();
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 40.0f, 0, 0, 0, sphere, why)) << why.toStdString();
    ASSERT_TRUE(view->scene().placeBuiltMesh(std::move(sphere), false));
    // The view is set before initVariables, which takes the source mesh and its file name from the
    // view's current mesh.
    dlg.view = view.get();
    dlg.initVariables();
    ASSERT_EQ(dlg.sourceMesh, view->scene().current());
    EXPECT_EQ(dlg.SourceSpaceEd->text(), view->scene().current()->fileName);
    EXPECT_FALSE(dlg.SourceSpaceEd->text().isEmpty());
    deleteAllMeshesAsked(view->scene());
    // sourceMesh is a bare address inside the scene. It has to be dropped when the meshes are
    // deleted, together with the name shown for it.
    EXPECT_EQ(dlg.sourceMesh, nullptr);
    EXPECT_TRUE(dlg.SourceSpaceEd->text().isEmpty());
    view.reset();   // no notice reaches the dialog after the view
    EXPECT_EQ(dlg.view, nullptr);
}
