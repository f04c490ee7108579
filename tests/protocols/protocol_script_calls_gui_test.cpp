// A protocol built by script calls, written by the document and read back as
// an anatomical document's temporary protocol from beside its moved VTC.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/protocol_model.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(ProtocolScriptCalls, BuildWriteAndReadBackBesideAMovedVtc)
{
    resetScriptState();
    RecordingFeedback feedback;
    QTemporaryDir dir;
    ScriptRuntime runtime;
    auto app = std::make_unique<CerebrixZnInterface>(nullptr);
    app->setScriptRuntime(&runtime);
    QStringList errors;
    QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                     [&errors](const QString& m, const QString&, int) { errors.append(m); });
    int refreshes = 0;
    setProtocolEditorRefreshHook([&refreshes] { ++refreshes; });

    auto fmr = std::make_unique<CerebrixZnDoc>();
    fmr->TypeExtension = QStringLiteral(".fmr");
    fmr->FileName = QStringLiteral("p.fmr");
    registerNewDocumentForScripts(fmr.get());
    ScriptProject project;
    project.addScript(QStringLiteral("test.qs"), QStringLiteral(R"(function Main() {
    p_fmr.AddCondition("Rest");
    p_fmr.AddCondition("Faces");
    p_fmr.AddCondition("Rest");
    p_fmr.AddInterval("Rest", 1, 10);
    p_fmr.AddInterval("Faces", 11, 20);
    p_fmr.AddInterval("Rest", 21, 30);
    p_fmr.AddInterval("Missing", 1, 2);
    p_fmr.SetConditionColor("Faces", 1, 2, 3);
    p_fmr.SetConditionColor("Missing", 9, 9, 9);
})"));
    runtime.project() = std::move(project);
    runtime.callFunction(QStringLiteral("Main"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    setProtocolEditorRefreshHook({});
    EXPECT_EQ(refreshes, 6);
    ASSERT_EQ(fmr->nrOfConditions, 2);
    EXPECT_EQ(fmr->conditions[0].from, (std::vector<int>{1, 21}));
    EXPECT_EQ(fmr->conditions[0].to, (std::vector<int>{10, 30}));
    EXPECT_EQ(fmr->conditions[1].from, std::vector<int>{11});
    EXPECT_EQ(fmr->conditions[1].red, 1);
    EXPECT_EQ(fmr->conditions[1].blue, 3);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("moved")));
    fmr->protocolFileName = dir.filePath(QStringLiteral("moved/run.prt"));
    ASSERT_TRUE(fmr->saveStimulationProtocol());

    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    ASSERT_TRUE(vmr.loadStimulationProtocolTemp(dir.filePath(QStringLiteral("moved/run.vtc")),
                                                dir.filePath(QStringLiteral("old/place/run.prt"))));
    ASSERT_EQ(vmr.nrOfConditionsTemp, 2);
    EXPECT_EQ(vmr.conditionsTemp[0].name, QStringLiteral("Rest"));
    EXPECT_EQ(vmr.conditionsTemp[0].to, (std::vector<int>{10, 30}));
    EXPECT_EQ(vmr.conditionsTemp[1].green, 2);
    EXPECT_EQ(vmr.nrOfConditions, 0);
    app.reset();
    resetScriptState();
}

}  // namespace
