// A script lists four VTC runs of two subjects (files of the Python writer),
// saves and loads the MDM, computes the fixed-effects GLM and shows its
// first contrast, then the random-effects GLM and its first contrast; the
// maps are numpy's t of the stacked fit and scipy's one-sample t of the
// subjects' contrast values.
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "tests/document/document_test_support.h"   // fileBytes
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

TEST(MultiStudyScript, FixedAndRandomEffectsFromAListedMdm)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const QString oldCurrent = QDir::currentPath();
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testDataPath(QStringLiteral("multi_study_writer.py")))), out,
                          {dir.path()}))
        << out.toStdString();
    // The second run of subject S2.
    ASSERT_TRUE(QFile::copy(dir.filePath("S3_a.vtc"), dir.filePath("S2_b.vtc")));
    ASSERT_TRUE(QFile::copy(dir.filePath("S3_a.sdm"), dir.filePath("S2_b.sdm")));

    resetScriptState();
    ScriptRuntime runtime;
    auto app = std::make_unique<CerebrixZnInterface>(nullptr);
    app->setScriptRuntime(&runtime);
    QStringList errors;
    QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                     [&](const QString& m, const QString&, int) { errors.append(m); });
    auto vmr = std::make_unique<CerebrixZnDoc>();
    vmr->TypeExtension = QStringLiteral(".vmr");
    vmr->FileName = QStringLiteral("anat.vmr");
    vmr->ResolutionX = vmr->ResolutionY = vmr->DimZ = 256;
    vmr->mdmZTransformation = 0;
    registerNewDocumentForScripts(vmr.get());
    NrOfWorkerThreads = 2;

    ScriptProject project;
    project.addScript(QStringLiteral("test.qs"), QStringLiteral(R"(function Main(dir) {
    anat_vmr.ClearMultiStudyGLMDefinition();
    anat_vmr.AddStudyAndDesignMatrix(dir + "/S1_a.vtc", dir + "/S1_a.sdm");
    anat_vmr.AddStudyAndDesignMatrix(dir + "/S1_b.vtc", dir + "/S1_b.sdm");
    anat_vmr.AddStudyAndDesignMatrix(dir + "/S2_a.vtc", dir + "/S2_a.sdm");
    anat_vmr.AddStudyAndDesignMatrix(dir + "/S2_b.vtc", dir + "/S2_b.sdm");
    anat_vmr.SaveMultiStudyGLMDefinitionFile(dir + "/four.mdm");
    anat_vmr.ClearMultiStudyGLMDefinition();
    if (!anat_vmr.LoadMultiStudyGLMDefinitionFile(dir + "/four.mdm")) throw "LoadMultiStudyGLMDefinitionFile";
    anat_vmr.ComputeMultiStudyGLM();
    anat_vmr.ShowGLM();
}
function RandomEffects() {
    anat_vmr.ComputeRFXGLM();
    anat_vmr.ShowGLM();
})"));
    runtime.project() = std::move(project);
    runtime.callFunction(QStringLiteral("Main"), {QJSValue(dir.path())});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    ASSERT_FALSE(vmr->glmRFX);
    ASSERT_EQ(vmr->cmpNrOfMaps, 1);
    const std::vector<float> t = vmr->CMPs[0].cmpData;
    // The fixed-effects GLM goes with the new fit: its map, no longer had again,
    // is asked about before the random-effects map replaces it.
    feedback.saveChoices = {SaveChoice::Discard};
    runtime.callFunction(QStringLiteral("RandomEffects"), {});
    EXPECT_TRUE(feedback.saveChoices.empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    NrOfWorkerThreads = 1;
    ASSERT_TRUE(vmr->glmRFX);
    EXPECT_EQ(vmr->glmNrOfSubjects, 2);
    ASSERT_EQ(vmr->cmpNrOfMaps, 1);
    const std::vector<float> rfx = vmr->CMPs[0].cmpData;
    EXPECT_EQ(vmr->CMPs[0].cmpDF1, 1);

    const QStringList pairs{"S1_a.vtc:S1_a.sdm", "S1_b.vtc:S1_b.sdm", "S2_a.vtc:S2_a.sdm", "S2_b.vtc:S2_b.sdm"};
    // Only the last map of each run is compared: the reference's earlier lines
    // (maps of voxels without variance among them) are not read.
    const QString script = QStringLiteral("import contextlib, io, runpy\n"
                                          "out = io.StringIO()\n"
                                          "with contextlib.redirect_stdout(out):\n"
                                          "    runpy.run_path(r'%1', "
                                          "run_name='__main__')\n"
                                          "print(out.getvalue().strip().splitlines()[-1])\n")
                               .arg(testDataPath(QStringLiteral("multi_study_reference.py")));
    const std::vector<std::vector<double>> fe =
        referenceLines(script, QStringList{"fe", dir.path(), "0", "0", "100", "0,0"} + pairs);
    const std::vector<std::vector<double>> re =
        referenceLines(script, QStringList{"rfx", dir.path(), "0", "0", "100", "12"} + pairs);
    ASSERT_FALSE(fe.empty());
    ASSERT_FALSE(re.empty());
    ASSERT_EQ(rfx.size(), re.back().size());
    for (size_t e = 0; e < rfx.size(); ++e)
        EXPECT_NEAR(rfx[e], re.back()[e], 1e-4 * std::max(1.0, std::fabs(re.back()[e]))) << e;

    ASSERT_EQ(t.size(), fe.back().size());
    for (size_t e = 0; e < t.size(); ++e)
        EXPECT_NEAR(t[e], fe.back()[e], 1e-4 * std::max(1.0, std::fabs(fe.back()[e]))) << e;

    app.reset();
    resetScriptState();
    QDir::setCurrent(oldCurrent);
}

}  // namespace
