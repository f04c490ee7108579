// Every command that clears or replaces a document's stimulation protocol
// over a changed one no file holds asks what closing the document asks: Cancel keeps the
// protocol and its link and the close still asks about it; Discard lets the
// command go on. A saved protocol goes unasked, and so does the protocol a
// project brings into a fresh document.
#include "document/cerebrix_zn_doc.h"
#include "document/unsaved_document_results.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/dialogs/dmr_properties_options_dlg.h"
#include "preprocessing/dialogs/fmr_properties_dlg.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "tests/support/functional_project.h"
#include "tests/support/script_run.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A protocol changed in the session, linked to a file that holds another.
void changedProtocol(CerebrixZnDoc& d, const QTemporaryDir& dir)
{
    // The file holds Houses while the document is given Faces, so the protocol in memory cannot
    // pass for the one in its linked file. The link is a bare file name, so dir has to be the
    // folder of the document's project.
    PrtProtocol houses;
    houses.conditions = {ProtocolCondition{QStringLiteral("Houses"), 1, {3}, {7}}};
    QString why;
    ASSERT_TRUE(writePrtFile(dir.filePath("old.prt"), houses, why)) << why.toStdString();
    d.protocolFileName = QStringLiteral("old.prt");
    addIntervalAndAllocMem(d, getConditionIndex(d, QStringLiteral("Faces")), 1, 5);
    d.nrOfConditions = int(d.conditions.size());
}

// The link is part of what Cancel must keep: a command that left the conditions but emptied
// protocolFileName would fail here.
bool protocolKept(const CerebrixZnDoc& d)
{
    return d.conditions.size() == 1 && d.conditions[0].name == QLatin1String("Faces") &&
           d.conditions[0].from == std::vector<int>{1} && d.protocolFileName == QLatin1String("old.prt");
}

bool closeAsksAboutProtocol(CerebrixZnDoc& d)
{
    // Collects what a close would ask about without showing a question. The document may have
    // other unsaved results, so just the start of the text is matched.
    std::vector<ModifiedItem> items;
    addUnsavedDocumentResults(&d, QStringLiteral("quitting Cerebrix ZN"), items);
    for (const ModifiedItem& item : items)
        if (item.question.startsWith(QLatin1String("The stimulation protocol of")))
            return true;
    return false;
}

// Runs `body` as a script's Main with d as its document object p_fmr.
void runScript(CerebrixZnDoc& d, const QString& body)
{
    ScriptRun run;
    // The script object takes its name from the file name, "p.fmr" becoming p_fmr, so the name is
    // borrowed for the registration alone. It is put back before the script runs, because the
    // question quotes the document's name and the test expects "run1" there.
    const QString fileName = d.FileName;
    d.FileName = QStringLiteral("p.fmr");
    registerNewDocumentForScripts(&d);
    d.FileName = fileName;
    run.load(QStringLiteral("function Main() {\n%1\n}").arg(body));
    run.call(QStringLiteral("Main"));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(u'\n').toStdString();
}

}  // namespace

TEST(ProtocolReplaceQuestions, EachClearAsksCancelKeepsTheProtocolAndTheCloseStillAsks)
{
    using Step = std::function<void(CerebrixZnDoc&)>;
    using Check = std::function<bool(const CerebrixZnDoc&)>;
    // Checks conditions, count and link together, since a clear that left one of them would leave
    // the document inconsistent.
    const Check cleared = [](const CerebrixZnDoc& d) {
        return d.conditions.empty() && d.nrOfConditions == 0 && d.protocolFileName.isEmpty();
    };
    // A row pairs a command with the check for what it leaves behind once it goes on. Three rows
    // clear the protocol; the REF import puts another in its place and so needs its own check.
    const struct {
        const char* name;
        const char* type;
        Step command;
        Check replaced;
    } rows[] = {
        {"FMR properties: Detach", ".fmr",
         [](CerebrixZnDoc& d) {
             // The dialog needs its document before init and updateProperties, and both run before
             // the click, which then acts on a filled dialog.
             FMRPropertiesDlg dlg;
             dlg.doc = &d;
             dlg.init();
             dlg.updateProperties();
             dlg.DetachPRTFileBtn->click();
         },
         cleared},
        {"DMR properties options: Detach", ".dmr",
         [](CerebrixZnDoc& d) {
             DMRPropertiesOptionsDlg dlg;
             dlg.bind(&d);
             dlg.DetachPRTFileBtn->click();
         },
         cleared},
        {"script: ClearStimulationProtocol", ".fmr",
         [](CerebrixZnDoc& d) { runScript(d, QStringLiteral("p_fmr.ClearStimulationProtocol();")); }, cleared},
        {"protocol editor: import a condition reference file", ".fmr",
         [](CerebrixZnDoc& d) {
             QFile ref(d.ProjectFolder + QStringLiteral("codes.REF"));
             ASSERT_TRUE(ref.open(QIODevice::WriteOnly));
             // One code per volume: 0 comes first and becomes condition 0, so code 1 is condition
             // 1 and starts at volume 3.
             ref.write("0 0 1 1 1 0\n");
             ref.close();
             (void)d.importREFFile(ref.fileName());
         },
         [](const CerebrixZnDoc& d) {
             // The link must be gone as well, since old.prt does not hold the imported conditions.
             return d.conditions.size() == 2 && d.conditions[1].name == QLatin1String("1") &&
                    d.conditions[1].from == std::vector<int>{3} && d.protocolFileName.isEmpty();
         }},
    };
    for (const auto& row : rows) {
        for (const int pass : {0, 1, 2}) {   // Cancel, Discard, over a saved protocol
            SCOPED_TRACE(std::string(row.name) + (pass == 0 ? ", Cancel" : pass == 1 ? ", Discard" : ", saved"));
            // Folder, feedback and document are made anew in each pass, so an answer or a protocol
            // from one pass cannot reach the next.
            QTemporaryDir dir;
            RecordingFeedback rec;
            CerebrixZnDoc d;
            describeProject(d, dir.path(), QStringLiteral("run1"), QString::fromLatin1(row.type), {8, 8, 3, 12}, 2);
            changedProtocol(d, dir);
            // An ASSERT inside changedProtocol leaves just that helper, so its failure has to be
            // picked up here to end the test.
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            if (pass == 2)
                markProtocolSaved(d);
            // Checks the starting point: the close asks about the changed protocol and is silent
            // once it is marked saved. Without this the passes below could succeed for the wrong
            // reason.
            ASSERT_EQ(closeAsksAboutProtocol(d), pass != 2);
            // Drops messages from the set-up, so that the questions counted below come from the
            // command.
            rec.clear();
            // A saved protocol is run with Discard, though the answer should not be needed; a
            // question asked all the same is caught through the messages.
            rec.defaultSaveChoice = pass == 0 ? SaveChoice::Cancel : SaveChoice::Discard;
            row.command(d);
            std::vector<QString> asked;
            for (const auto& m : rec.messages)
                if (m.kind == MessageKind::SaveDiscardCancel)
                    asked.push_back(m.text);
            if (pass == 2) {
                EXPECT_TRUE(asked.empty()) << "a saved protocol was asked about";
            } else {
                // Must be an ASSERT, because asked[0] is read next. Exactly one also rules out a
                // command that asks again on its way through the clear.
                ASSERT_EQ(asked.size(), 1u) << "asked once";
                EXPECT_TRUE(asked[0].startsWith("The stimulation protocol of \"run1")) << asked[0].toStdString();
                EXPECT_TRUE(asked[0].contains("replacing it")) << asked[0].toStdString();
            }
            // Cancel must leave the protocol unsaved as well as present, or the later close would
            // lose it without a word. The other two passes must both end with the command carried
            // out.
            if (pass == 0) {
                EXPECT_TRUE(protocolKept(d)) << "Cancel did not keep the protocol and its link";
                EXPECT_TRUE(closeAsksAboutProtocol(d)) << "the close no longer asks about the kept protocol";
            } else {
                EXPECT_TRUE(row.replaced(d)) << "the command did not go on";
            }
        }
    }
}

// The protocol a project names is read into the fresh document unasked and
// counts as saved.
TEST(ProtocolReplaceQuestions, AProjectReadIntoAFreshDocumentAsksNothing)
{
    QTemporaryDir dir;
    RecordingFeedback rec;
    // With Cancel preset, a question during the load would not just be recorded but also refused,
    // and the protocol checks below would fail too.
    rec.defaultSaveChoice = SaveChoice::Cancel;
    PrtProtocol houses;
    houses.conditions = {ProtocolCondition{QStringLiteral("Houses"), 1, {3}, {7}}};
    QString why;
    ASSERT_TRUE(writePrtFile(dir.filePath("houses.prt"), houses, why)) << why.toStdString();
    const auto sample = [](int v, int, int, int) { return std::int16_t(v); };
    // The callback sets the link on the document before the project is written, so the project
    // file names houses.prt, which lies in the same folder.
    const QString fmr = writeFunctionalProject(dir.path(), {6, 7, 3, 5}, 2, sample, [](CerebrixZnDoc& d) {
        d.protocolFileName = QStringLiteral("houses.prt");
    });
    CerebrixZnDoc d;
    // Writing the project may have left messages; from here on they come from opening it.
    rec.clear();
    ASSERT_TRUE(openFunctionalProject(d, fmr));
    for (const auto& m : rec.messages)
        EXPECT_NE(m.kind, MessageKind::SaveDiscardCancel) << m.text.toStdString();
    ASSERT_EQ(d.conditions.size(), 1u);
    EXPECT_EQ(d.conditions[0].name, QStringLiteral("Houses"));
    EXPECT_EQ(d.conditions[0].to, std::vector<int>{7});
    EXPECT_FALSE(closeAsksAboutProtocol(d));
}
