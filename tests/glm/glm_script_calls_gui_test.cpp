// A script builds and convolves a two-condition design from the protocol,
// saves it and a two-study list, loads a GLM of the Python writer and sets
// a contrast; Python reads the files back, the voxel beta plot shows the
// loaded estimates.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "tests/document/document_test_support.h"   // fileBytes
#include "tests/support/python_reference.h"
#include "tests/support/temp_current_folder.h"
#include "views/slice/voxel_plots.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The script runtime with the application object; script errors are collected.
struct ScriptSession {
    ScriptSession()
    {
        app->setScriptRuntime(&runtime);
        QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                         [this](const QString& m, const QString&, int) { errors.append(m); });
    }
    ~ScriptSession()
    {
        app.reset();
        resetScriptState();
    }
    bool freshState = (resetScriptState(), true);   // before the runtime and the application object
    ScriptRuntime runtime;
    std::unique_ptr<CerebrixZnInterface> app = std::make_unique<CerebrixZnInterface>(nullptr);
    QStringList errors;
};

TEST(GLMScriptCalls, DesignContrastsStudyListAndGLMFromAScript)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testDataPath(QStringLiteral("glm_writer.py")))), out, {dir.path()}))
        << out.toStdString();
    ScriptSession session;
    ScriptRuntime& runtime = session.runtime;
    QStringList& errors = session.errors;

    auto fmr = std::make_unique<CerebrixZnDoc>();
    fmr->TypeExtension = QStringLiteral(".fmr");
    fmr->FileName = QStringLiteral("p.fmr");
    fmr->NrOfVolumes = 40;
    fmr->TR = 2000.0f;
    registerNewDocumentForScripts(fmr.get());
    auto vmr = std::make_unique<CerebrixZnDoc>();
    vmr->TypeExtension = QStringLiteral(".vmr");
    vmr->FileName = QStringLiteral("anat.vmr");
    registerNewDocumentForScripts(vmr.get());

    ScriptProject project;
    project.addScript(QStringLiteral("test.qs"), QStringLiteral(R"(function Main(dir) {
    p_fmr.AddCondition("Faces");
    p_fmr.AddCondition("Houses");
    p_fmr.AddInterval("Faces", 5, 10);
    p_fmr.AddInterval("Faces", 25, 30);
    p_fmr.AddInterval("Houses", 15, 20);
    p_fmr.ClearDesignMatrix();
    p_fmr.AddPredictor("Faces");
    p_fmr.AddPredictor("Houses");
    p_fmr.SetPredictorValuesFromCondition("Faces", "Faces", 1.0);
    p_fmr.SetPredictorValuesFromCondition("Houses", "Houses", 1.0);
    p_fmr.SetPredictorValues("Houses", 35, 36, 0.5);
    p_fmr.ApplyHemodynamicResponseFunctionToPredictor("Faces");
    p_fmr.ApplyHemodynamicResponseFunctionToPredictor("Houses");
    p_fmr.ScalePredictorValues("Faces", 1.0, true);
    p_fmr.SaveSingleStudyGLMDesignMatrix(dir + "/design.SDM");
    p_fmr.SaveSingleStudyGLMDesignMatrix(dir + "/design.rtc");
    p_fmr.ClearMultiStudyGLMDefinition();
    p_fmr.AddStudyAndDesignMatrix(dir + "/S01_run1.fmr", dir + "/design.SDM");
    p_fmr.AddStudyAndDesignMatrix(dir + "/S02_run1.fmr", dir + "/design.rtc");
    p_fmr.SaveMultiStudyGLMDefinitionFile(dir + "/two.mdm");
    if (!anat_vmr.LoadGLM(dir + "/vtc4.glm")) throw "LoadGLM";
    if (p_fmr.LoadGLM(dir + "/vtc4.glm")) throw "LoadGLM of another type";
    anat_vmr.AddContrast("Faces > Houses");
    anat_vmr.SetContrastString("1 -1");
    anat_vmr.AddContrast("Tools");
    anat_vmr.SetContrastValue("Tools", 2);
    anat_vmr.SetCurrentContrastIndex(0);
    anat_vmr.SaveGLM(dir + "/again.glm");
    p_fmr.LoadSingleStudyGLMDesignMatrix(dir + "/design.rtc");
})"));
    runtime.project() = std::move(project);
    runtime.callFunction(QStringLiteral("Main"), {QJSValue(dir.path())});
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // The design: two convolved predictors of 40 volumes, Faces scaled to 0..1.
    ASSERT_EQ(fmr->designNrOfPredictors, 2);
    ASSERT_EQ(fmr->designNrOfTimePoints, 40);
    EXPECT_EQ(fmr->designPredictorNames, (QStringList{"Faces", "Houses"}));
    EXPECT_EQ(fmr->getPredTCValue(0, 0), 0.0f);
    EXPECT_GT(fmr->getPredTCValue(0, 8), 0.5f);
    // Python reads the SDM and the MDM back.
    const std::vector<std::vector<double>> sdm = referenceLines(
        "import sys, numpy as np\n"
        "t = open(sys.argv[1]).read().split('\\n')\n"
        "v = np.loadtxt(t[9:49])\n"
        "print(*v[:, 0]); print(*v[:, 1])\n"
        "m = open(sys.argv[2]).read().split()\n"
        "print(m[m.index('NrOfStudies:') + 1], len([x for x in m if x.endswith('.fmr\"')]))\n",
        {dir.filePath("design.SDM"), dir.filePath("two.mdm")});
    ASSERT_EQ(sdm.size(), 3u);
    for (int t = 0; t < 40; ++t) {
        EXPECT_NEAR(sdm[0][size_t(t)], fmr->getPredTCValue(0, t), 1e-6) << t;
        EXPECT_NEAR(sdm[1][size_t(t)], fmr->getPredTCValue(1, t), 1e-6) << t;
    }
    EXPECT_EQ(sdm[2], (std::vector<double>{2, 2}));
    EXPECT_EQ(fmr->designFirstConfoundPredictor, 2);   // from the RTC

    // The GLM, its contrasts (also as a CTR file) and the beta plot.
    EXPECT_EQ(vmr->NrOfPredictors, 4);
    EXPECT_EQ(vmr->nrOfContrasts, 2);
    EXPECT_EQ(vmr->currentContrastIndex, 0);
    EXPECT_EQ(vmr->contrastValues, (std::vector<int>{1, -1, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(fileBytes(dir.filePath("again.glm")), fileBytes(dir.filePath("vtc4.glm")));
    ASSERT_TRUE(vmr->saveContrasts(dir.filePath("c.ctr")));
    EXPECT_EQ(fileBytes(dir.filePath("c.ctr")),
              QByteArray("\nFileVersion:    1\nNrOfContrasts:  2\nNrOfValues:     4\n\n\"Faces > Houses\" \"Tools\"\n"
                         "  1   0\n -1   0\n  0   2\n  0   0\n"));
    std::vector<std::vector<float>> curves;
    ASSERT_TRUE(voxelBetaValues(*vmr, 10, 20, 30, curves));
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0], (std::vector<float>{float(24 % 97) * 0.125f + 1, float(36 % 97) * 0.125f + 1,
                                             float(48 % 97) * 0.125f + 1}));

    session.app.reset();
    resetScriptState();
    QDir::setCurrent(oldCurrent);
}


// A VMR document with a 4 x 3 x 2 VTC of T volumes: a block effect by voxel
// and seeded noise. One predictor of interest (kept by ClearDesignMatrix), no
// z transformation; registered for scripts as anat_vmr.
std::unique_ptr<CerebrixZnDoc> scriptVmr(int nx, int ny, int nz, int T)
{
    auto vmr = std::make_unique<CerebrixZnDoc>();
    vmr->TypeExtension = QStringLiteral(".vmr");
    vmr->FileName = QStringLiteral("anat.vmr");
    vmr->VTCResolution = 3;
    vmr->VTCXStart = 30, vmr->VTCXEnd = 30 + 3 * nx, vmr->VTCYStart = 30, vmr->VTCYEnd = 30 + 3 * ny;
    vmr->VTCZStart = 30, vmr->VTCZEnd = 30 + 3 * nz;
    vmr->VTCNrOfVolumes = T;
    vmr->VTCData.resize(size_t(nx) * ny * nz * T);
    std::uint32_t seed = 3u;
    for (size_t e = 0; e < size_t(nx) * ny * nz; ++e)
        for (int t = 0; t < T; ++t) {
            seed = seed * 1664525u + 1013904223u;
            vmr->VTCData[e * T + size_t(t)] = std::uint16_t(900 + ((t / 6) % 2) * int(e % 5) * 8 + int(seed >> 28));
        }
    vmr->designFirstConfoundPredictor = 1;
    vmr->mdmZTransformation = 0;
    registerNewDocumentForScripts(vmr.get());
    return vmr;
}

// Runs Main() of a script of this code in the session.
void runMain(ScriptRuntime& runtime, const QString& code)
{
    ScriptProject project;
    project.addScript(QStringLiteral("test.qs"), code);
    runtime.project() = std::move(project);
    runtime.callFunction(QStringLiteral("Main"), {});
}

// A script builds a boxcar design on an anatomical document with a linked
// VTC, fits it with AR(1) correction and shows the first contrast; the map
// is the t map of the design's default contrast and the voxel beta plot
// shows the clicked voxel's estimates.
TEST(GLMScriptCalls, ScriptFitsAVtcWithSerialCorrectionAndShowsTheFirstContrast)
{
    RecordingFeedback feedback;
    const TemporaryCurrentFolder folder;
    ScriptSession session;
    ScriptRuntime& runtime = session.runtime;
    QStringList& errors = session.errors;
    constexpr int nx = 4, ny = 3, nz = 2, T = 60;
    std::unique_ptr<CerebrixZnDoc> vmr = scriptVmr(nx, ny, nz, T);
    vmr->CorrectForSerialCorrelations = true;
    runMain(runtime, QStringLiteral(R"(function Main() {
    anat_vmr.ClearDesignMatrix();
    anat_vmr.AddPredictor("Task");
    for (var on = 7; on <= 60; on += 12)
        anat_vmr.SetPredictorValues("Task", on, on + 5, 1.0);
    anat_vmr.ComputeSingleStudyGLM();
    anat_vmr.ShowGLM();
})"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    ASSERT_EQ(vmr->NrOfPredictors, 2);
    EXPECT_TRUE(vmr->CorrectForSerialCorrelations);
    ASSERT_EQ(vmr->glmBetaMaps.size(), size_t(2 * 2 + 4) * nx * ny * nz);
    ASSERT_EQ(vmr->cmpNrOfMaps, 1);
    const VolumeMapNR& m = vmr->CMPs[0];
    EXPECT_EQ(m.cmpMapType, 1);
    EXPECT_EQ(m.cmpMapName, QStringLiteral("<GLM-t>"));
    EXPECT_EQ(m.cmpDF1, T - 2);
    // The voxel at functional (2, 1, 1): its estimates in the plot, its t in the map.
    const size_t e = 2 + nx * (1 + ny * 1), N = size_t(nx) * ny * nz;
    std::vector<std::vector<float>> curves;
    ASSERT_TRUE(voxelBetaValues(*vmr, 30 + 3 * 2, 30 + 3 * 1, 30 + 3 * 1, curves));
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].size(), 1u);
    EXPECT_EQ(curves[0][0], vmr->glmBetaMaps[2 * N + e]);
    EXPECT_NE(m.cmpData[e], 0.0f);
    session.app.reset();
    resetScriptState();
}

// A script's value that is finite as a number but not as a design value
// (1e39 is past float range) is refused by name at the fit: no GLM, no
// singular box, the script goes on. (NaN itself never reaches the design:
// the script runtime refuses it as an argument.)
TEST(GLMScriptCalls, ScriptDesignValueNotFiniteIsRefusedByName)
{
    RecordingFeedback feedback;
    const TemporaryCurrentFolder folder;
    ScriptSession session;
    const std::unique_ptr<CerebrixZnDoc> vmr = scriptVmr(4, 3, 2, 60);
    runMain(session.runtime, QStringLiteral(R"(function Main() {
    anat_vmr.ClearDesignMatrix();
    anat_vmr.AddPredictor("Task");
    anat_vmr.SetPredictorValues("Task", 7, 12, 1.0);
    anat_vmr.SetPredictorValues("Task", 30, 30, 1e39);
    anat_vmr.ComputeSingleStudyGLM();
})"));
    EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join(u'\n').toStdString();
    EXPECT_TRUE(vmr->glmBetaMaps.empty());
    EXPECT_TRUE(feedback.logLines.join(u'\n').contains(
        QStringLiteral("ERROR: Predictor \"Task\" holds a value that is not a finite number in row 30.")))
        << feedback.logLines.join(u'\n').toStdString();
    EXPECT_FALSE(feedback.logLines.join(u'\n').contains(QStringLiteral("singular")));
    session.app.reset();
    resetScriptState();
}

}  // namespace
