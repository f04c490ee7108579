// Scripts run by the main window's script engine, unattended: a project saved
// into another folder reopens with every voxel, the start-up function ends
// before the disclaimer opens, a loop is stopped from the Scripts menu or the
// editor and the log tells where, and failing calls log their message instead
// of waiting in a box.
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/stc_files.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_editor_main_window.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "tests/support/functional_project.h"
#include "tests/support/temp_settings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr StcGeometry kGeometry{6, 7, 3, 5};   // rows, columns, slices, volumes

class ScriptPipeline : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        resetScriptState();
        closingCX = false;
        PathToScripts = scripts.path();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->knownIssuesPageAddress.clear();   // no network in tests
        window->show();
        app = std::make_unique<CerebrixZnInterface>(nullptr);   // no application object: no second window
    }
    void TearDown() override
    {
        delete window.data();
        pCXZNMainWnd = nullptr;
        app.reset();
        PathToScripts.clear();
        closingCX = false;
        resetScriptState();
    }
    // The main window's script project holds one script "main.qs" with this code.
    void start(const QString& code, bool startUpDialogs = false)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("main.qs"), code);
        QString why;
        const QString file = scripts.filePath(QStringLiteral("cxzn_v1.9.qsa"));
        ASSERT_TRUE(writeScriptProjectFile(file, project, why));
        window->defaultScriptProject = file;
        if (startUpDialogs)
            window->scheduleStartUpDialogs();
        window->initQtScripting();
        ASSERT_TRUE(window->scriptSession());
        QObject::connect(&runtime(), &ScriptRuntime::error, &runtime(),
                         [this](const QString& m, const QString&, int) { errors << m; });
    }
    ScriptRuntime& runtime() { return window->scriptSession()->runtime(); }

    // run1.fmr in folder: data in `format`, numbered samples, a linked protocol when asked.
    QString writeProject(const QString& folder, int format, bool protocol)
    {
        QDir().mkpath(folder);
        if (protocol)
            writeBlocksProtocol(folder);
        return writeFunctionalProject(
            folder, kGeometry, format,
            [](int v, int s, int r, int c) {
                return std::int16_t(100 + 37 * v + 3 * ((s * kGeometry.rows + r) * kGeometry.columns + c));
            },
            [protocol](CerebrixZnDoc& doc) {
                if (protocol) {
                    doc.protocolFileName = QStringLiteral("blocks.prt");
                    doc.nrOfLinkedProtocols = 1;
                }
            });
    }

    QTemporaryDir scripts;
    QTemporaryDir dir;
    QPointer<CerebrixZn> window;
    std::unique_ptr<CerebrixZnInterface> app;
    RecordingFeedback rec;
    QStringList errors;
};

TEST_F(ScriptPipeline, SaveAsIntoAnotherFolderReopensWithEveryVoxel)
{
    start(QStringLiteral(R"(function Copy(from, to) {
    var d = CerebrixZn.OpenDocument(from);
    var saved = d.SaveAs(to);
    var c = CerebrixZn.OpenDocument(to);
    return [saved, c != null, c == null ? 0 : c.NrOfVolumes, c == null ? "" : c.StimulationProtocolFile];
})"));
    const struct {
        const char* label;
        int format;
        bool protocol;
    } cases[] = {{"slice files and a protocol", 1, true}, {"one data file", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        rec.clear();
        const QString from = writeProject(dir.filePath(QStringLiteral("src%1").arg(c.format)), c.format, c.protocol);
        const QString to = dir.filePath(QStringLiteral("elsewhere%1/copy.fmr").arg(c.format));
        QDir().mkpath(QFileInfo(to).absolutePath());
        const QJSValue r = runtime().callFunction(QStringLiteral("Copy"), {QJSValue(from), QJSValue(to)});
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(r.property(0).toBool()) << rec.logLines.join(u'\n').toStdString();
        ASSERT_TRUE(r.property(1).toBool()) << rec.logLines.join(u'\n').toStdString();
        EXPECT_EQ(r.property(2).toInt(), kGeometry.volumes);
        EXPECT_EQ(r.property(3).toString(), QLatin1String(c.protocol ? "blocks.prt" : "<none>"));
        const std::vector<std::int16_t> original = functionalProjectData(from);
        ASSERT_EQ(original.size(), size_t(kGeometry.totalSamples()));
        EXPECT_TRUE(functionalProjectData(to) == original);
        EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
        // The source project keeps all its files.
        EXPECT_EQ(functionalProjectData(from), original);
    }
}

TEST_F(ScriptPipeline, StartUpFunctionEndsBeforeTheDisclaimerOpens)
{
    QStringList logAtDisclaimer;
    bool disclaimerSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg->objectName() != QLatin1String("DisclaimerDlg") || disclaimerSeen)
            return;
        disclaimerSeen = true;
        logAtDisclaimer = rec.logLines;
        dlg->accept();
    });
    watch.start(10);
    // The start-up function lets events through for a while (the disclaimer's timer is due meanwhile).
    start(QStringLiteral(R"(function StartUpScript() {
    var until = Date.now() + 400;
    while (Date.now() < until) CerebrixZn.GetCurrentDirectory();
    CerebrixZn.PrintToLog("// start-up done");
})"),
          true);
    for (int i = 0; i < 300 && !disclaimerSeen; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(disclaimerSeen);
    EXPECT_TRUE(logAtDisclaimer.contains(QStringLiteral("// start-up done")))
        << logAtDisclaimer.size() << " lines when the disclaimer opened";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ScriptPipeline, StopEndsARunningLoopAndTheLogSaysWhere)
{
    start(QStringLiteral("function Loop() {\n  var n = 0;\n  while (true) { n = n + CerebrixZn.GetCurrentDirectory().length; }\n}\n"));
    window->slotCallQSEditor();
    ASSERT_TRUE(window->scriptEditor());
    for (QObject* owner : {static_cast<QObject*>(window.data()), static_cast<QObject*>(window->scriptEditor())}) {
        auto* stop = owner->findChild<QAction*>(QStringLiteral("stopScriptAction"));
        ASSERT_TRUE(stop) << owner->objectName().toStdString();
        rec.clear();
        errors.clear();
        bool clickable = false;
        QTimer::singleShot(300, [&] {
            clickable = isScriptRunning();   // the click arrives while the loop runs
            stop->trigger();
        });
        runtime().callFunction(QStringLiteral("Loop"));
        EXPECT_TRUE(clickable);
        EXPECT_FALSE(isScriptRunning());
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// Script stopped by the user in \"main.qs\", line 3.")))
            << rec.logLines.join(u'\n').toStdString();
    }
    // The next run is not stopped.
    ScriptProject next;
    next.addScript(QStringLiteral("next.qs"), QStringLiteral("function Five() { return 5; }"));
    runtime().project() = std::move(next);
    EXPECT_EQ(runtime().callFunction(QStringLiteral("Five")).toInt(), 5);
}

TEST_F(ScriptPipeline, FailingCallsLogTheirMessageAndReturnTheirFailureValue)
{
    start(QStringLiteral(R"(
function OpenMissing() { return CerebrixZn.OpenDocument("/no/such/run.fmr") === null; }
function CreateFromMissing() {
    return CerebrixZn.CreateProjectFMR("DICOM", "/no/such/0001.dcm", 3, 0, false, 2, "p", false, 64, 64, 2, "") === null;
}
function CreateOverExisting(folder) {
    return CerebrixZn.CreateProjectFMR("DICOM", folder + "/0001.dcm", 3, 0, false, 2, "p", false, 64, 64, 2, "") === null;
}
function CreateNothing() {
    return CerebrixZn.CreateProjectFMR("DICOM", "/no/such/0001.dcm", 3, 3, false, 2, "p", false, 64, 64, 2, "") === null;
}
)"));
    // A project the creation would replace: nobody is asked, nothing is replaced.
    const QString existing = writeFunctionalProject(dir.filePath(QStringLiteral("old")), kGeometry, 2,
                                                    [](int, int, int, int) { return std::int16_t(7); });
    ASSERT_TRUE(QFile::rename(existing, dir.filePath(QStringLiteral("old/untitled.fmr"))));
    for (const char* call : {"OpenMissing", "CreateFromMissing", "CreateNothing", "CreateOverExisting"}) {
        SCOPED_TRACE(call);
        rec.clear();
        errors.clear();
        EXPECT_TRUE(runtime().callFunction(QLatin1String(call), {QJSValue(dir.filePath(QStringLiteral("old")))}).toBool());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
        EXPECT_FALSE(
            rec.logLines.filter(QRegularExpression(QStringLiteral("^// .*(ERROR|Error|rror|exists already)"))).isEmpty())
            << rec.logLines.join(u'\n').toStdString();
    }
    EXPECT_EQ(functionalProjectData(dir.filePath(QStringLiteral("old/untitled.fmr"))),
              std::vector<std::int16_t>(size_t(kGeometry.totalSamples()), 7));
    // Outside scripts the same failure is a box again.
    rec.clear();
    EXPECT_EQ(window->openFile(QStringLiteral("/no/such/run.fmr"), false), nullptr);
    EXPECT_FALSE(rec.messages.empty());
}

}  // namespace
