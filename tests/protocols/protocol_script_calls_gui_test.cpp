// A protocol built by script calls, written by the document and read back as
// an anatomical document's temporary protocol from beside its moved VTC.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "tests/support/script_run.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ProtocolScriptCalls, BuildWriteAndReadBackBesideAMovedVtc)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    ScriptRun run;
    int refreshes = 0;
    setProtocolEditorRefreshHook([&refreshes] { ++refreshes; });

    auto fmr = std::make_unique<CerebrixZnDoc>();
    fmr->TypeExtension = QStringLiteral(".fmr");
    // The script object is named after this file name: "p.fmr" is reached as p_fmr.
    fmr->FileName = QStringLiteral("p.fmr");
    registerNewDocumentForScripts(fmr.get());
    run.load(QStringLiteral(R"(function Main() {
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
    run.call(QStringLiteral("Main"));
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.join(u'\n').toStdString();
    setProtocolEditorRefreshHook({});
    // Six of the nine calls change the protocol: two new conditions, three intervals and one
    // colour. The second "Rest" and the two calls on "Missing" change nothing and must not refresh
    // the editor.
    EXPECT_EQ(refreshes, 6);
    ASSERT_EQ(fmr->nrOfConditions, 2);
    // The repeated AddCondition found the first "Rest", so both of its intervals sit in condition
    // 0 in the order they were added.
    EXPECT_EQ(fmr->conditions[0].from, (std::vector<int>{1, 21}));
    EXPECT_EQ(fmr->conditions[0].to, (std::vector<int>{10, 30}));
    EXPECT_EQ(fmr->conditions[1].from, std::vector<int>{11});
    EXPECT_EQ(fmr->conditions[1].red, 1);
    EXPECT_EQ(fmr->conditions[1].blue, 3);

    // The folder has to exist before the save, which writes to the path in protocolFileName.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("moved")));
    fmr->protocolFileName = dir.filePath(QStringLiteral("moved/run.prt"));
    ASSERT_TRUE(fmr->saveStimulationProtocol());

    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    // The second path is the old link and its folder was never made, so the load can succeed just
    // by taking the file name run.prt and looking beside the VTC in "moved".
    ASSERT_TRUE(vmr.loadStimulationProtocolTemp(dir.filePath(QStringLiteral("moved/run.vtc")),
                                                dir.filePath(QStringLiteral("old/place/run.prt"))));
    ASSERT_EQ(vmr.nrOfConditionsTemp, 2);
    EXPECT_EQ(vmr.conditionsTemp[0].name, QStringLiteral("Rest"));
    EXPECT_EQ(vmr.conditionsTemp[0].to, (std::vector<int>{10, 30}));
    EXPECT_EQ(vmr.conditionsTemp[1].green, 2);
    // The temporary protocol is held apart: filling conditionsTemp must not touch the document's
    // own conditions.
    EXPECT_EQ(vmr.nrOfConditions, 0);
}

TEST(ProtocolScriptCalls, SaveAndClearTheProtocol)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    ScriptRun run;
    int infoRefreshes = 0;
    setProtocolInfoRefreshHook([&infoRefreshes] { ++infoRefreshes; });
    auto fmr = std::make_unique<CerebrixZnDoc>();
    fmr->TypeExtension = QStringLiteral(".fmr");
    fmr->FileName = QStringLiteral("q.fmr");
    registerNewDocumentForScripts(fmr.get());
    const QString saved = dir.filePath(QStringLiteral("saved.prt"));
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.prt"));
    // Three functions are loaded at once and called one by one, so the state can be checked
    // between them. Passing both paths in one arg call fills %1 and %2 together, so a "%" in the
    // first path is not taken for a place marker.
    run.load(QStringLiteral(R"(function Main() {
    q_fmr.AddCondition("Rest");
    q_fmr.AddInterval("Rest", 1, 10);
    q_fmr.SaveStimulationProtocol("%1");
}
function Bad() { q_fmr.SaveStimulationProtocol("%2"); }
function Clear() { q_fmr.ClearStimulationProtocol(); })")
                 .arg(saved, bad));
    run.call(QStringLiteral("Main"));
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.join(u'\n').toStdString();
    // A successful save also links the document to the file it wrote.
    EXPECT_EQ(fmr->protocolFileName, saved);
    PrtProtocol prt;
    QString why;
    // Reads the file back from disk, so the check covers what was written and not what is in
    // memory.
    ASSERT_TRUE(readPrtFile(saved, prt, why)) << why.toStdString();
    ASSERT_EQ(prt.conditions.size(), 1u);
    EXPECT_EQ(prt.conditions[0].to, std::vector<int>{10});
    EXPECT_TRUE(feedback.messages.empty());

    // The folders in this path do not exist, so the writer cannot open the file.
    run.call(QStringLiteral("Bad"));
    // While a script runs the writer's message goes to the log, not into a box.
    EXPECT_TRUE(feedback.messages.empty()) << feedback.lastMessageText().toStdString();
    EXPECT_FALSE(feedback.logLines.filter(QStringLiteral("WARNING: Can not open protocol file: ")).isEmpty())
        << feedback.logLines.join(u'\n').toStdString();
    EXPECT_TRUE(QFile::exists(saved));

    // Clearing takes away the conditions and the link and also sets the experiment name back to
    // "Untitled".
    run.call(QStringLiteral("Clear"));
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.join(u'\n').toStdString();
    setProtocolInfoRefreshHook({});
    EXPECT_EQ(fmr->nrOfConditions, 0);
    EXPECT_TRUE(fmr->conditions.empty());
    EXPECT_TRUE(fmr->protocolFileName.isEmpty());
    EXPECT_EQ(fmr->experimentName, QStringLiteral("Untitled"));
    EXPECT_EQ(infoRefreshes, 3);
}

}  // namespace
