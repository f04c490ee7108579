// Scripts run by the main window's script engine, unattended: a project saved
// into another folder reopens with every voxel, the start-up function ends
// before the disclaimer opens, a loop is stopped from the Scripts menu or the
// editor and the log tells where, and failing calls log their message instead
// of waiting in a box.
#include "app/cerebrix_zn.h"
#include "app/shell_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "plots/plot2d_curve_sink.h"
#include "plots/plot2d_dlg.h"
#include "glm/design_files.h"
#include "preprocessing/stc_files.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_editor_main_window.h"
#include "scripting/script_session.h"
#include "scripting/script_state.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_settings.h"
#include "tests/support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// The four extents all differ, so exchanged dimensions cannot go unnoticed. They make 6 * 7 * 3 *
// 5 = 630 samples.
constexpr StcGeometry kGeometry{6, 7, 3, 5};   // rows, columns, slices, volumes

// Runs script functions inside a real main window. start() writes the script project, lets the
// window load it and collects script errors; a test then calls a function through runtime() and
// judges it by its return value, the lines and boxes in rec, and the bytes in its folders. The
// globals a script can change are reset before and after each test.
class ScriptPipeline : public TemporarySettingsSuite
{
protected:
    void SetUp() override
    {
        m_folder = QDir::currentPath();   // calls move it; given back below
        resetScriptState();
        // Closing through CerebrixZn.Exit() sets this global, so it is cleared at both ends; a
        // value left over would reach the next test.
        closingCX = false;
        PathToScripts = scripts.path();
        window = new CerebrixZn;
        pCXZNMainWnd = window;
        window->knownIssuesPageAddress.clear();   // no network in tests
        window->show();
        app = std::make_unique<CerebrixZnInterface>(nullptr);   // no application object: no second window
    }
    QString m_folder;
    void TearDown() override
    {
        // The pointer is null when a script's Exit has already closed and deleted the window, and
        // deleting null does nothing.
        delete window.data();
        pCXZNMainWnd = nullptr;
        app.reset();
        PathToScripts.clear();
        closingCX = false;
        resetScriptState();
        QDir::setCurrent(m_folder);
    }
    // The main window's script project holds one script "main.qs" with this code.
    void start(const QString& code, bool startUpDialogs = false)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("main.qs"), code);
        QString why;
        const QString file = scripts.filePath(QStringLiteral("cxzn_v1.9.qsa"));
        ASSERT_TRUE(writeScriptProjectFile(file, project, why));
        // Set before initQtScripting(), which loads the project from this path.
        window->defaultScriptProject = file;
        // The dialogs are scheduled before scripting starts, so their timer falls due while the
        // start-up function is still running. That overlap is what the disclaimer test needs.
        if (startUpDialogs)
            window->scheduleStartUpDialogs();
        window->initQtScripting();
        ASSERT_TRUE(window->scriptSession());
        // The runtime belongs to the window's session, so it can be connected only once that
        // exists. It is also the context object, which ends the connection when the runtime goes.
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
                // Within a volume each voxel has its own value, in steps of 3, and 37 is no
                // multiple of 3, so neighbouring volumes share none. Volume 1, slice 2, row 0,
                // column 4 gives 100 + 37 + 3 * 88 = 401; the largest value is 623.
                return std::int16_t(100 + 37 * v + 3 * ((s * kGeometry.rows + r) * kGeometry.columns + c));
            },
            [protocol](CerebrixZnDoc& doc) {
                // The protocol is linked by its bare name, without a folder, so it has to be found
                // beside the project.
                if (protocol) {
                    doc.protocolFileName = QStringLiteral("blocks.prt");
                    doc.nrOfLinkedProtocols = 1;
                }
            });
    }

    // folder/run1.fmr in format 2 whose volumes show a blob moved by a fraction of a voxel each.
    QString writeMovingBlob(const QString& folder)
    {
        // Sixteen rows and columns and eight slices put the blob's centre at 7.5, 7.5 and 3.5, the
        // middle of the volume.
        constexpr StcGeometry g{16, 16, 8, 8};
        return writeFunctionalProject(folder, g, 2, [](int v, int s, int r, int c) {
            // The shifts stay within 0.02 voxel, yet survive the rounding: about 3 columns from
            // the centre, where the blob is steepest, 0.02 changes the value by roughly 10. Values
            // lie between 120 and 2520, well inside 16 bits.
            const double x = c - 7.5 - 0.02 * std::sin(0.9 * v);
            const double y = r - 7.5 + 0.015 * std::cos(0.7 * v);
            const double z = s - 3.5 + 0.01 * v / 8.0;
            return std::int16_t(120 + std::lround(2400.0 * std::exp(-(x * x + y * y) / 18.0 - z * z / 6.0)));
        });
    }
    // Every file of a folder with its bytes.
    static std::map<QString, QByteArray> folderContents(const QString& folder)
    {
        // Keyed by name, so comparing two maps compares names and bytes at once. Subfolders are
        // not entered, and what changes in them does not show.
        std::map<QString, QByteArray> all;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            all[name] = fileBytes(QDir(folder).filePath(name));
        return all;
    }

    QTemporaryDir scripts;
    QTemporaryDir dir;
    // A guarded pointer: it turns null when the window is deleted, which the test of Exit waits
    // for.
    QPointer<CerebrixZn> window;
    std::unique_ptr<CerebrixZnInterface> app;
    RecordingFeedback rec;
    QStringList errors;
};

TEST_F(ScriptPipeline, SaveAsIntoAnotherFolderReopensWithEveryVoxel)
{
    // The copy is opened again from disk, so the last two values come from the saved files and not
    // from the document in memory. The test reads the four by their position in the array.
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
        // The size comes first, since two empty vectors would be equal as well; 630 samples are
        // expected.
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
    // The disclaimer waits in an event loop of its own, where this timer keeps firing; that is how
    // the test can look at the dialog and close it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Other modal dialogs are left alone, and the flag lets the log be copied once, at the
        // first sight of the disclaimer.
        if (!dlg || dlg->objectName() != QLatin1String("DisclaimerDlg") || disclaimerSeen)
            return;
        disclaimerSeen = true;
        // Copied before accept(), because the question is what the log held when the dialog
        // opened; lines that came later would hide a wrong order.
        logAtDisclaimer = rec.logLines;
        dlg->accept();
    });
    // Started ahead of start(), so that a disclaimer opening during the start-up function would be
    // caught too.
    watch.start(10);
    // The start-up function lets events through for a while (the disclaimer's timer is due meanwhile).
    start(QStringLiteral(R"(function StartUpScript() {
    var until = Date.now() + 400;
    while (Date.now() < until) CerebrixZn.GetCurrentDirectory();
    CerebrixZn.PrintToLog("// start-up done");
})"),
          true);
    // Waits at most about 3 seconds (300 times 10 ms) and leaves as soon as the dialog was seen.
    for (int i = 0; i < 300 && !disclaimerSeen; ++i)
        QTest::qWait(10);
    ASSERT_TRUE(disclaimerSeen);
    EXPECT_TRUE(logAtDisclaimer.contains(QStringLiteral("// start-up done")))
        << logAtDisclaimer.size() << " lines when the disclaimer opened";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(ScriptPipeline, StopEndsARunningLoopAndTheLogSaysWhere)
{
    // The call inside the loop lets events through, and with them the timer and the click. The
    // while statement stands in the third line, the one the log has to name.
    start(QStringLiteral("function Loop() {\n  var n = 0;\n  while (true) { n = n + CerebrixZn.GetCurrentDirectory().length; }\n}\n"));
    window->slotCallQSEditor();
    ASSERT_TRUE(window->scriptEditor());
    // The stop action has the same object name in the main window and in the editor, so one body
    // checks both.
    for (QObject* owner : {static_cast<QObject*>(window.data()), static_cast<QObject*>(window->scriptEditor())}) {
        auto* stop = owner->findChild<QAction*>(QStringLiteral("stopScriptAction"));
        ASSERT_TRUE(stop) << owner->objectName().toStdString();
        rec.clear();
        errors.clear();
        bool clickable = false;
        // Set up first, because callFunction() below returns only after the loop was stopped.
        QTimer::singleShot(300, [&] {
            clickable = isScriptRunning();   // the click arrives while the loop runs
            stop->trigger();
        });
        runtime().callFunction(QStringLiteral("Loop"));
        // Shows that the click came during the run; a click after its end would prove nothing
        // about stopping.
        EXPECT_TRUE(clickable);
        EXPECT_FALSE(isScriptRunning());
        // A stopped run ends as a script error, so here, unlike in the other tests, an entry is
        // expected.
        EXPECT_FALSE(errors.isEmpty());
        EXPECT_TRUE(rec.logLines.contains(QStringLiteral("// Script stopped by the user in \"main.qs\", line 3.")))
            << rec.logLines.join(u'\n').toStdString();
    }
    // The next run is not stopped.
    ScriptProject next;
    // The stop request must not outlast its run; otherwise this short function would be ended too
    // instead of returning 5.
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
    // A new project is called untitled.fmr until it is saved, so the existing one is given that
    // name to stand in the way.
    ASSERT_TRUE(QFile::rename(existing, dir.filePath(QStringLiteral("old/untitled.fmr"))));
    for (const char* call : {"OpenMissing", "CreateFromMissing", "CreateNothing", "CreateOverExisting"}) {
        SCOPED_TRACE(call);
        rec.clear();
        errors.clear();
        // All four get the folder; JavaScript ignores an argument that a function does not
        // declare.
        EXPECT_TRUE(runtime().callFunction(QLatin1String(call), {QJSValue(dir.filePath(QStringLiteral("old")))}).toBool());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
        // The calls fail for different reasons, so the pattern accepts either an error or "exists
        // already", but the line has to start as a log comment.
        EXPECT_FALSE(
            rec.logLines.filter(QRegularExpression(QStringLiteral("^// .*(ERROR|Error|rror|exists already)"))).isEmpty())
            << rec.logLines.join(u'\n').toStdString();
    }
    // All 630 samples must still be 7: the refused creation has not touched the old data.
    EXPECT_EQ(functionalProjectData(dir.filePath(QStringLiteral("old/untitled.fmr"))),
              std::vector<std::int16_t>(size_t(kGeometry.totalSamples()), 7));
    // Outside scripts the same failure is a box again.
    rec.clear();
    // No script runs now, so the failure that was a log line above has to appear as a message box.
    EXPECT_EQ(window->openFile(QStringLiteral("/no/such/run.fmr"), false), nullptr);
    EXPECT_FALSE(rec.messages.empty());
}

TEST_F(ScriptPipeline, StepsOnASavedCopyLeaveTheSourceAndReplaceNothing)
{
    // SaveAs() with a bare name puts the copy beside the source, and d stands for the copy from
    // then on. Both corrections therefore work on twin.fmr, and the second meets the output of the
    // first.
    start(QStringLiteral(R"(function Copy(from) {
    var d = CerebrixZn.OpenDocument(from);
    var saved = d.SaveAs("twin.fmr");
    var corrected = d.CorrectMotion(1);
    var output = d.FileNameOfPreprocessdFMR;
    var again = d.CorrectMotion(1);
    return [saved, corrected, output, again];
}
function LoadDesign(fmr, sdm) {
    var d = CerebrixZn.OpenDocument(fmr);
    d.LoadSingleStudyGLMDesignMatrix(sdm);
    return d.NrOfVolumes;
})"));
    const QString folder = dir.filePath(QStringLiteral("study"));
    const QString source = writeMovingBlob(folder);
    // Taken before the script runs, as the reference for the source's files.
    const std::map<QString, QByteArray> before = folderContents(folder);
    const Plot2DCurveSink plots;   // the motion plot in its window, as in the program
    const auto motionPlots = [this] {
        // A window closed with deleteLater() stays a child until its delete event is delivered, so
        // those events are sent first; otherwise a closed plot would still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int n = 0;
        for (const Plot2DDlg* plot : window->findChildren<Plot2DDlg*>())
            n += plot->plotWindowTitle == QLatin1String("3D Motion Correction Parameters");
        return n;
    };
    const QJSValue r = runtime().callFunction(QStringLiteral("Copy"), {QJSValue(source)});
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(motionPlots(), 0) << "a scripted motion correction leaves its plot window open";
    const QString log = rec.logLines.join(u'\n');
    EXPECT_TRUE(r.property(0).toBool()) << log.toStdString();
    EXPECT_TRUE(r.property(1).toBool()) << log.toStdString();
    // The copy's output is named after the copy, and the source's files are as they were.
    EXPECT_EQ(QFileInfo(r.property(2).toString()).fileName(), QStringLiteral("twin_3DMCTS.fmr"));
    const std::map<QString, QByteArray> after = folderContents(folder);
    // Goes through the old files alone: the copy and its outputs may be added, but what was there
    // before must be there still, byte for byte.
    for (const auto& [name, bytes] : before) {
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        EXPECT_TRUE(after.at(name) == bytes) << name.toStdString() << " changed";
    }
    // The same step again finds its output there: refused, with the reason in the log.
    EXPECT_FALSE(r.property(3).toBool());
    EXPECT_TRUE(log.contains(QStringLiteral("exists already"))) << log.toStdString();
    EXPECT_TRUE(folderContents(folder) == after);
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();

    // The motion design file reads back as a design: every value is the log's.
    const QString sdmFile = QDir(folder).filePath(QStringLiteral("twin_3DMC.sdm"));
    const QString mcLog = QString::fromLatin1(fileBytes(QDir(folder).filePath(QStringLiteral("twin_3DMC.log"))));
    // Captures seven texts per line: the volume number, three shifts in mm and three rotations in
    // degrees.
    static const QRegularExpression line(QStringLiteral(
        "-> volume:\\s+(\\d+)\\s+n_its:\\s+\\d+\\s+dx: (\\S+) mm\\s+dy: (\\S+) mm\\s+dz: (\\S+) mm\\s+"
        "rx: (\\S+) degs\\s+ry: (\\S+) degs\\s+rz: (\\S+) degs"));
    constexpr int kVolumes = 8;
    // Laid out predictor by predictor, eight volumes each, as the document keeps its design
    // values: the first rotation (k = 3) of the fifth volume (v = 4) is at 3 * 8 + 4 = 28.
    std::vector<double> logged(6 * kVolumes, 0.0);   // the reference volume's row stays 0
    int rows = 0;
    for (auto it = line.globalMatch(mcLog); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The log counts volumes from 1, the array from 0; the range is checked before the number
        // is used as an index.
        const int v = m.captured(1).toInt() - 1;
        ASSERT_TRUE(v >= 0 && v < kVolumes);
        for (int k = 0; k < 6; ++k) {
            bool ok = false;
            logged[size_t(k * kVolumes + v)] = m.captured(2 + k).toDouble(&ok);
            ASSERT_TRUE(ok) << m.captured(2 + k).toStdString();
        }
        ++rows;
    }
    // Volume 1 is the target and has no line of its own, which leaves seven of eight.
    ASSERT_EQ(rows, kVolumes - 1) << mcLog.toStdString();
    // Values whose text fills the 12-character field are there (they ran into their neighbours once).
    const QList<QByteArray> sdmLines = fileBytes(sdmFile).split('\n');
    // The values start at index 9, after the header lines, with one line per volume, so at least
    // 17 lines are needed for the loop below.
    ASSERT_GE(sdmLines.size(), 9 + kVolumes);
    int fieldFilling = 0;
    for (int v = 0; v < kVolumes; ++v)
        for (const QByteArray& token : sdmLines[9 + v].simplified().split(' '))
            fieldFilling += token.size() >= 12;
    // At least one value has to fill its field; with shorter ones alone, this run could not show
    // that full fields stay separated.
    EXPECT_GT(fieldFilling, 0) << fileBytes(sdmFile).toStdString();
    rec.clear();
    // The design is loaded into the source project, which has the same eight volumes as the copy
    // it was computed from.
    EXPECT_EQ(runtime().callFunction(QStringLiteral("LoadDesign"), {QJSValue(source), QJSValue(sdmFile)}).toInt(),
              kVolumes);
    EXPECT_TRUE(rec.logLines.filter(QStringLiteral("ERROR")).isEmpty()) << rec.logLines.join(u'\n').toStdString();
    CerebrixZnDoc* doc = window->checkDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->designNrOfPredictors, 6);
    // The size check also guards the loop below, which indexes both arrays with the same i up to
    // 48.
    ASSERT_EQ(doc->designPredictorValues.size(), size_t(6 * kVolumes));
    // The tolerance is half a step of the fourth decimal, 0.00005, with a little room for
    // floating-point error. In the message, i / 8 is the predictor and i % 8 the volume.
    for (size_t i = 0; i < logged.size(); ++i)
        EXPECT_NEAR(doc->designPredictorValues[i], logged[i], 5.01e-5) << "predictor " << i / kVolumes << ", volume "
                                                                         << i % kVolumes;
}

TEST_F(ScriptPipeline, AnArgumentOfTheWrongTypeIsRefusedWithALogLine)
{
    // Each of the three calls has a text where a number belongs. The document count comes last in
    // the array, so it is read after all of them.
    start(QStringLiteral(R"(function Wrong(from) {
    var d = CerebrixZn.OpenDocument(from);
    return [d.CorrectMotion("abc"), d.TemporalHighPassFilter("high", "cycles"),
            CerebrixZn.CreateProjectFMR("DICOM", "a.dcm", "three", 0, false, 2, "p", false, 64, 64, 2, ""),
            DocumentList.Count];
})"));
    const QString folder = dir.filePath(QStringLiteral("wrong"));
    const QString source = writeMovingBlob(folder);
    const std::map<QString, QByteArray> before = folderContents(folder);
    const QJSValue r = runtime().callFunction(QStringLiteral("Wrong"), {QJSValue(source)});
    // A refusal is no script exception: the function runs on to its return and hands back all four
    // values.
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // A refused call answers as a failed one: false, or null for a document.
    for (quint32 i = 0; i < 2; ++i)
        EXPECT_TRUE(r.property(i).isBool() && !r.property(i).toBool()) << i;
    // The type is checked as well, here and in the loop above: an undefined result would also
    // convert to false, but is neither a bool nor null.
    EXPECT_TRUE(r.property(2).isNull());
    // The one document is the source that the function opened itself.
    EXPECT_EQ(r.property(3).toInt(), 1);   // no project was made
    EXPECT_TRUE(folderContents(folder) == before);   // no correction ran
    // The whole line has to match, not a part of it: function, position and name of the argument,
    // and the text that was passed.
    for (const char* expected :
         {"// CorrectMotion: argument 1 (TargetVolume) must be a number, not the text \"abc\" - nothing was done.",
          "// TemporalHighPassFilter: argument 1 (HighPassValue) must be a number, not the text \"high\" - nothing "
          "was done.",
          "// CreateProjectFMR: argument 3 (NrOfVolumes) must be a number, not the text \"three\" - nothing was "
          "done."})
        EXPECT_TRUE(rec.logLines.contains(QLatin1String(expected))) << expected << "\n"
                                                                    << rec.logLines.join(u'\n').toStdString();
}

TEST_F(ScriptPipeline, CreationsReplaceNoProjectsDataAndRefuseAWrongFormat)
{
    // The DICOM files are generated by a Python script, so without these modules the test is
    // skipped and does not fail.
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    {
        QFile fixtures(testSourcePath(QStringLiteral("tests/import/creation/data/creation_fixtures.py")));
        ASSERT_TRUE(fixtures.open(QIODevice::ReadOnly));
        QString out;
        // The fixture script gets the test's temporary folder as its argument and writes there, so
        // the files go away with the test.
        ASSERT_TRUE(runPython(QString::fromUtf8(fixtures.readAll()), out, {dir.path()})) << out.toStdString();
    }
    // First, Second and Leave share Create() with the same prefix, so their outputs would have the
    // same names. First and Second also share the folder and collide there; Leave writes to the
    // subfolder other and does not.
    start(QStringLiteral(R"(
function Create(first, target) {
    return CerebrixZn.CreateProjectFMR("DICOM", first, 3, 0, false, 2, "run1-", false, 64, 64, 2, target);
}
function First(first, target) {
    var d = Create(first, target);
    return d !== null && d.SaveAs(target + "/run1.fmr");
}
function Second(first, target) { return Create(first, target) === null; }
function Mosaic(first, target) {
    return CerebrixZn.CreateProjectMosaicFMR("SIEMENS", first, 3, 0, false, 2, "mos-", false, 64, 64, 2, target,
                                             1, 64, 64) === null;
}
function Leave(first, target) {
    var d = Create(first, target + "/other");
    CerebrixZn.Exit();
    return d !== null;
})"));
    const QString first = dir.filePath(QStringLiteral("fmr/img-1.dcm"));
    const QString target = dir.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/other")));
    const QJSValueList args{QJSValue(first), QJSValue(target)};
    ASSERT_TRUE(runtime().callFunction(QStringLiteral("First"), args).toBool()) << rec.logLines.join(u'\n').toStdString();
    const std::map<QString, QByteArray> saved = folderContents(target);
    // The next step rests on this file: without run1.stc there would be nothing to refuse.
    ASSERT_TRUE(saved.count(QStringLiteral("run1.stc")));

    // The same creation again would write run1.stc, which run1.fmr owns now.
    rec.clear();
    EXPECT_TRUE(runtime().callFunction(QStringLiteral("Second"), args).toBool());
    // Compares the top folder by name and content, so neither a rewritten run1.stc nor a leftover
    // of the refused creation would pass.
    EXPECT_TRUE(folderContents(target) == saved);
    EXPECT_FALSE(rec.logLines.filter(QStringLiteral("run1.stc\" exists already")).isEmpty())
        << rec.logLines.join(u'\n').toStdString();

    // A DICOM file given as a Siemens file: refused, naming the file and both formats.
    rec.clear();
    EXPECT_TRUE(runtime().callFunction(QStringLiteral("Mosaic"), args).toBool());
    EXPECT_TRUE(folderContents(target) == saved);
    // Keeps the lines that name the input file; the first of them has to mention both formats. The
    // list is checked before first(), which needs an entry.
    const QStringList refusal = rec.logLines.filter(first);
    ASSERT_FALSE(refusal.isEmpty()) << rec.logLines.join(u'\n').toStdString();
    EXPECT_TRUE(refusal.first().contains(QLatin1String("DICOM")) && refusal.first().contains(QLatin1String("SIEMENS")))
        << refusal.first().toStdString();
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();

    // Exit with the new, unsaved project asks nobody, saves nothing and
    // closes, naming it; the exit status says something was left unsaved.
    rec.clear();
    // Exit() does not cut the script short: the function still returns, and the window closes
    // afterwards.
    EXPECT_TRUE(runtime().callFunction(QStringLiteral("Leave"), args).toBool());
    for (int i = 0; i < 3000 && !window.isNull(); ++i) {
        QTest::qWait(20);   // the deadline only catches a hang
        // Deletes that were asked for with deleteLater() are delivered here, and window turns null
        // once its own is done. The loop gives up after about 60 seconds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    // The line has to name the project by its file, since this is the one trace of what was not
    // saved.
    EXPECT_FALSE(rec.logLines.filter(QRegularExpression(QStringLiteral("^// CerebrixZn.Exit\\(\\): .*without saving "
                                                                       "\"[^\"]*untitled.fmr\"")))
                     .isEmpty())
        << rec.logLines.join(u'\n').toStdString();
    // A caller that starts the program unattended can tell by this status that work was left
    // behind.
    EXPECT_EQ(scriptExitStatus, kUnsavedExitStatus);
    EXPECT_TRUE(closingCX);
}

}  // namespace
