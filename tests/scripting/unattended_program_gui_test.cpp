// The program itself, started as a user's machine starts it (its own home
// folder, the disclaimer on, offscreen), with a start-up function: the
// process must end by itself through the event loop and say on its standard
// output what it did. A normal close ends with status 1 (after a plain
// start-up, a project creation, a whole small study, two VTC creations from
// one run at once), an uncaught error with 2, an Exit that leaves unsaved
// work with 3, a TERM with 4.
#include "document/vmr_file.h"
#include "foundation/path_helpers.h"
#include "glm/design_files.h"
#include "preprocessing/stc_files.h"
#include "protocols/prt_file.h"
#include "scripting/script_project.h"
#include "spatial/transformation_state.h"
#include "spatial/tal_file.h"
#include "spatial/trf_file.h"
#include "spatial/vtc_file.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ProgramEnd {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output;   // standard output
    QString errors;   // standard error
};

// Where the program shows its windows: nowhere, or on an X server of its
// own started by xvfb-run.
enum class Screen { Offscreen, Xvfb };

class UnattendedProgram : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid() && work.isValid()); }

    // Makes `code` the start-up script of the home folder's script project.
    void writeStartUp(const QString& code)
    {
        const QString scripts = home.filePath(QStringLiteral("Documents/CXZNExtensions/Scripts"));
        EXPECT_TRUE(QDir().mkpath(scripts));
        ScriptProject project;
        project.addScript(QStringLiteral("startup.qs"), code);
        QString why;
        EXPECT_TRUE(writeScriptProjectFile(QDir(scripts).filePath(QStringLiteral("cxzn_v1.9.qsa")), project, why))
            << why.toStdString();
    }
    // Starts the program on the home folder, with extra environment values:
    // offscreen, or on a display of its own as the README starts it there
    // (in a process group of its own, so that a signal to the group reaches
    // the X server too).
    // Under an address-space limit of `addressSpace` bytes, when one is given.
    std::unique_ptr<QProcess> launch(const QStringList& environment = {}, Screen screen = Screen::Offscreen,
                                     rlim_t addressSpace = RLIM_INFINITY)
    {
        auto p = std::make_unique<QProcess>();
        if (addressSpace != RLIM_INFINITY)
            p->setChildProcessModifier([addressSpace] {
                const rlimit limit{addressSpace, addressSpace};
                ::setrlimit(RLIMIT_AS, &limit);
            });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        if (screen == Screen::Offscreen)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const QString& entry : environment)
            env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(work.path());
        if (screen == Screen::Offscreen) {
            p->start(QStringLiteral(CXZN_PROGRAM), {});
        } else {
            p->setChildProcessModifier([] { ::setpgid(0, 0); });
            // The README's form: the shells ignore the end signals and hand on
            // the program's own status (xvfb-run's is 1 when its X server
            // ended first); 125 when the program never started.
            p->start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("trap '' TERM INT HUP\n"
                                     "xvfb-run -a sh -c '\"$0\"; echo $? > run.status' \"$0\"\n"
                                     "exit \"$(cat run.status 2>/dev/null || echo 125)\""),
                      QStringLiteral(CXZN_PROGRAM)});
        }
        if (!p->waitForStarted(30000))
            ADD_FAILURE() << "the program did not start: " << p->errorString().toStdString();
        return p;
    }
    // Waits for the end; a run that does not end by itself within the
    // deadline (it waits for a person) is killed. Rows that only start the
    // program and run a short script bound it to kShortRunMs.
    static constexpr int kShortRunMs = 15000;
    static ProgramEnd waitForEnd(QProcess& p, int deadlineMs = 300000)
    {
        ProgramEnd end;
        end.finished = p.waitForFinished(deadlineMs);   // only a hang is this slow
        if (!end.finished) {
            p.kill();
            p.waitForFinished(10000);
        }
        end.status = p.exitStatus();
        end.exitCode = p.exitCode();
        end.output = QString::fromLocal8Bit(p.readAllStandardOutput());
        end.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return end;
    }
    // Runs the program once with `code` as its start-up script.
    ProgramEnd run(const QString& code, Screen screen = Screen::Offscreen, int deadlineMs = 300000)
    {
        writeStartUp(code);
        const std::unique_ptr<QProcess> p = launch({}, screen);
        return waitForEnd(*p, deadlineMs);
    }
    static std::string said(const ProgramEnd& end)
    {
        return ("standard output:\n" + end.output + "\nstandard error:\n" + end.errors).toStdString();
    }
    static void expectEnd(const ProgramEnd& end, int exitCode)
    {
        EXPECT_TRUE(end.finished) << "still running after the deadline:\n" << said(end);
        EXPECT_EQ(end.status, QProcess::NormalExit) << said(end);
        EXPECT_EQ(end.exitCode, exitCode) << said(end);
    }
    static void expectCleanExit(const ProgramEnd& end) { expectEnd(end, 1); }
    // A text argument of a script line.
    static QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

    QTemporaryDir home;
    QTemporaryDir work;
};

TEST_F(UnattendedProgram, ExitAtTheEndOfTheStartUpFunctionEndsTheProgram)
{
    const QString mark = work.filePath(QStringLiteral("ran.txt"));
    expectCleanExit(run(QStringLiteral("function StartUpScript() {\n"
                                       "    File.write(%1, \"start-up ran\");\n"
                                       "    CerebrixZn.Exit();\n"
                                       "}\n")
                            .arg(quoted(mark))));
    EXPECT_EQ(fileBytes(mark), QByteArray("start-up ran"));
}

TEST_F(UnattendedProgram, ExitAfterAProjectCreationEndsTheProgram)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QFile fixtures(testSourcePath(QStringLiteral("tests/import/creation/data/creation_fixtures.py")));
    ASSERT_TRUE(fixtures.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(fixtures.readAll()), out, {work.path()})) << out.toStdString();
    const QString target = work.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(target));
    const ProgramEnd end = run(QStringLiteral(R"(function StartUpScript() {
    var d = CerebrixZn.CreateProjectFMR("DICOM", %1, 3, 0, false, 2, "run1-", false, 64, 64, 2, %2);
    if (d !== null)
        d.SaveAs(%2 + "/run1.fmr");
    CerebrixZn.Exit();
}
)")
                                   .arg(quoted(work.filePath(QStringLiteral("fmr/img-1.dcm"))), quoted(target)));
    expectCleanExit(end);
    const QString fmr = QDir(target).filePath(QStringLiteral("run1.fmr"));
    ASSERT_TRUE(QFileInfo::exists(fmr)) << said(end);
    EXPECT_EQ(functionalProjectData(fmr).size(), size_t(3 * 2 * 64 * 64));
}

// A run with a task in the middle voxels, a small head movement and slice
// timing, a protocol of alternating blocks, an anatomical volume and an
// identity alignment: the whole study by script, unattended.
TEST_F(UnattendedProgram, AStudyRunsStartToFinishAndEndsByItself)
{
    const QString folder = work.filePath(QStringLiteral("study"));
    constexpr StcGeometry g{16, 16, 6, 24};
    const auto task = [](int v) { return (v / 4) % 2 == 1; };
    const QString run1 = writeFunctionalProject(
        folder, g, 2,
        [&](int v, int s, int r, int c) {
            const double x = c - 7.5 - 0.3 * std::sin(0.5 * v);
            const double y = r - 7.5 + 0.2 * std::cos(0.4 * v);
            const double z = s - 2.5;
            const double blob = 1500.0 * std::exp(-(x * x + y * y) / 20.0 - z * z / 8.0);
            const bool active = std::abs(c - 8) < 3 && std::abs(r - 8) < 3;
            return std::int16_t(150 + std::lround(blob * (active && task(v) ? 1.05 : 1.0)));
        },
        [](CerebrixZnDoc& doc) {
            doc.InterSliceTime = 300.0f;
            doc.InplaneResolutionX = doc.InplaneResolutionY = 3.5f;
            doc.SliceThickness = 3.0f;
            doc.SliceGap = 1.0f;
            doc.VoxelResolutionVerified = true;
            doc.protocolFileName = QStringLiteral("blocks.prt");
            doc.nrOfLinkedProtocols = 1;
        });
    PrtProtocol prt;
    prt.experimentName = QStringLiteral("Blocks");
    for (const bool on : {false, true}) {
        ProtocolCondition condition;
        condition.name = on ? QStringLiteral("Task") : QStringLiteral("Rest");
        for (int from = on ? 5 : 1; from <= g.volumes; from += 8) {
            condition.from.push_back(from);
            condition.to.push_back(from + 3);
        }
        condition.nrOfIntervals = int(condition.from.size());
        prt.conditions.push_back(condition);
    }
    QString why;
    ASSERT_TRUE(writePrtFile(QDir(folder).filePath(QStringLiteral("blocks.prt")), prt, why)) << why.toStdString();
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 64;
    vmr.voxels.assign(size_t(64) * 64 * 64, 100);
    ASSERT_TRUE(writeVmrFile(QDir(folder).filePath(QStringLiteral("anat.vmr")), vmr, why)) << why.toStdString();
    TrfTransformation ia;
    ia.transformationType = 1;
    ia.createFMR3DMethod = 2;
    ASSERT_TRUE(writeTrfFile(QDir(folder).filePath(QStringLiteral("ia.trf")), ia, true, why)) << why.toStdString();
    const QByteArray sourceData = fileBytes(QDir(folder).filePath(QStringLiteral("run1.stc")));
    ASSERT_FALSE(sourceData.isEmpty());

    const QString code = QStringLiteral(R"(var folder = %1;
function StartUpScript() {
    var notes = [], files = [];
    var run = CerebrixZn.OpenDocument(folder + "/run1.fmr");
    notes.push(run.CorrectSliceTiming(0, 1));
    files.push(run.FileNameOfPreprocessdFMR);
    var sc = CerebrixZn.OpenDocument(run.FileNameOfPreprocessdFMR);
    notes.push(sc.CorrectMotion(1));
    files.push(sc.FileNameOfPreprocessdFMR);
    var mc = CerebrixZn.OpenDocument(sc.FileNameOfPreprocessdFMR);
    notes.push(mc.TemporalHighPassFilter(2, "cycles"));
    files.push(mc.FileNameOfPreprocessdFMR);
    var anat = CerebrixZn.OpenDocument(folder + "/anat.vmr");
    notes.push(anat.CreateVTCInVMRSpace(mc.FileNameOfPreprocessdFMR, folder + "/ia.trf", "", folder + "/study.vtc",
                                        3, 1, 100));
    notes.push(anat.LinkVTC(folder + "/study.vtc"));
    File.write(folder + "/notes.txt", notes.join(" ") + "\n");
    notes.push(notes[notes.length - 1] && anat.LinkStimulationProtocol("blocks.prt"));
    anat.ClearDesignMatrix();
    anat.AddPredictor("Task");
    anat.SetPredictorValuesFromCondition("Task", "Task", 1.0);
    anat.ApplyHemodynamicResponseFunctionToPredictor("Task");
    anat.SaveSingleStudyGLMDesignMatrix(folder + "/task.sdm");
    anat.ComputeSingleStudyGLM();
    anat.SaveGLM(folder + "/study.glm");
    File.write(folder + "/notes.txt", notes.join(" ") + "\n" + files.join("\n") + "\n");
    for (var i = 0; i < DocumentList.Count; ++i)
        DocumentList.Item(i).Close();
    CerebrixZn.Exit();
}
)")
                             .arg(quoted(folder));
    const ProgramEnd end = run(code);
    expectCleanExit(end);

    const QStringList notes = QString::fromUtf8(fileBytes(QDir(folder).filePath(QStringLiteral("notes.txt"))))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(notes.size(), 4) << said(end);
    EXPECT_EQ(notes[0], QStringLiteral("true true true true true true")) << said(end);
    // Every step's project is there with all its volumes; the source is untouched.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(notes[i].toStdString());
        EXPECT_EQ(functionalProjectData(notes[i]).size(), size_t(g.totalSamples()));
    }
    EXPECT_TRUE(fileBytes(QDir(folder).filePath(QStringLiteral("run1.stc"))) == sourceData);
    EXPECT_EQ(functionalProjectData(run1).size(), size_t(g.totalSamples()));
    // The motion design and the task design read back; the VTC and the GLM are written.
    SdmRecord sdm;
    ASSERT_TRUE(readSdmFile(removeExtension(notes[1]) + QStringLiteral("_3DMC.sdm"), sdm, why)) << why.toStdString();
    EXPECT_EQ(sdm.nrOfPredictors, 6);
    ASSERT_EQ(sdm.values.size(), size_t(6 * g.volumes));
    for (float value : sdm.values)
        EXPECT_TRUE(std::isfinite(value));
    ASSERT_TRUE(readSdmFile(QDir(folder).filePath(QStringLiteral("task.sdm")), sdm, why)) << why.toStdString();
    EXPECT_EQ(sdm.nrOfDataPoints, g.volumes);
    VtcFileRecord vtc;
    ASSERT_TRUE(readVtcFile(QDir(folder).filePath(QStringLiteral("study.vtc")), false, true, vtc, why))
        << why.toStdString();
    EXPECT_EQ(vtc.NrOfVolumes, g.volumes);
    EXPECT_GT(QFileInfo(QDir(folder).filePath(QStringLiteral("study.glm"))).size(), 0);
}

// An uncaught error ends the start-up run and the program, with status 2,
// no box waiting; standard output names the script's own file and line (also
// for an error raised inside a call, whose place once was the program's, and
// for a thrown text, which carries no place of its own).
TEST_F(UnattendedProgram, AnUncaughtErrorEndsTheProgramWithItsPlaceOnStandardOutput)
{
    const QString mark = work.filePath(QStringLiteral("mark.txt"));
    struct Case {
        const char* label;
        const char* step;      // line 3 of the script
        const char* message;   // a part of the error
    };
    const Case cases[] = {
        {"a null from a refused step", "CerebrixZn.OpenDocument(\"/no/such/run.fmr\").SaveAs(\"x.fmr\");", "TypeError"},
        {"a missing argument", "CerebrixZn.MoveWindow(1);", "rgument"},
        {"an unknown call", "CerebrixZn.NoSuchCall();", "TypeError"},
        {"a thrown text", "if (File.exists(\"/\")) throw \"no subject given\";", "line 3: no subject given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(mark);
        const ProgramEnd end = run(QStringLiteral("function StartUpScript() {\n"
                                                  "    File.write(%1, \"before\");\n"
                                                  "    %2\n"
                                                  "    File.write(%1, \"after\");\n"
                                                  "    CerebrixZn.Exit();\n"
                                                  "}\n")
                                       .arg(quoted(mark), QString::fromLatin1(c.step)));
        expectEnd(end, 2);
        const QStringList lines = end.output.split(u'\n');
        const QStringList placed = lines.filter(QStringLiteral("// Script error in \"startup.qs\", line 3: "));
        ASSERT_EQ(placed.size(), 1) << said(end);
        EXPECT_TRUE(placed[0].contains(QLatin1String(c.message))) << placed[0].toStdString();
        EXPECT_FALSE(lines.filter(QStringLiteral("// StartUpScript ended with an error")).isEmpty()) << said(end);
        EXPECT_EQ(fileBytes(mark), QByteArray("before"));   // the script ended at the error
    }
}

// A start-up script with forms that once hid its start-up function from the
// program (a division after "n--", "a[i]++", "9." and "opts.default", a
// regular expression after "if (s)") runs, its loop included, and ends with
// the status of a normal close.
TEST_F(UnattendedProgram, AStartUpFunctionAfterDivisionsAndRegularExpressionsRuns)
{
    const QString mark = work.filePath(QStringLiteral("ran.txt"));
    const ProgramEnd end = run(QStringLiteral("var n = 9, a = [6], i = 0, opts = { default: 8 }, s = \"{\";\n"
                                              "var v = { p: n-- / 2, q: a[i]++ / 2, r: 9. / 3, d: opts.default / 4 };\n"
                                              "if (s) /[{']/.test(s) && v.p++;\n"
                                              "function StartUpScript() {\n"
                                              "    for (var k = 0; k < 3; k++) v.r += k / 1;\n"
                                              "    File.write(%1, [v.p, v.q, v.r, v.d, n, a[0]].join());\n"
                                              "    CerebrixZn.Exit();\n"
                                              "}\n")
                                   .arg(quoted(mark)));
    expectCleanExit(end);
    EXPECT_EQ(fileBytes(mark), QByteArray("5.5,3,6,2,8,7")) << said(end);
}

// A start-up function the engine defines in any form runs, not only a plain
// declaration: the run never waits for a person. Each row's script writes
// its mark into the file named by `mark` and exits; top-level code that
// fails before it makes the function ends the run with status 2 instead, and
// so does a form that names the function but can not be run as one (the
// line says which and why). The row's code starts on line 2.
struct StartUpForm {
    const char* name;
    const char* code;
    int status = 1;
    int errorLines = 0;
    const char* line = nullptr;   // the error line's end after "// Script error in "
    const char* environment = nullptr;   // "NAME=value" for the program
};

#define CXZN_REPEAT_ITEMS "<800000 items>"
#define CXZN_REPEAT_FUNCTION_ITEMS "<60000 items>"
#define CXZN_HOLDS_NOTHING \
    "StartUpScript is undefined once the script's global code has run (the last line that names it), not a " \
    "function, so it is not run."
#define CXZN_RUN_MARK "{ File.write(mark, \"ran\"); CerebrixZn.Exit(); }"

const StartUpForm kStartUpForms[] = {
    {"AVarHoldingAFunction", "var StartUpScript = function () { File.write(mark, \"ran\"); CerebrixZn.Exit(); };"},
    {"AnAssignmentWithoutVar", "StartUpScript = function () { File.write(mark, \"ran\"); CerebrixZn.Exit(); };"},
    {"AMemberOfThis", "this.StartUpScript = () => { File.write(mark, \"ran\"); CerebrixZn.Exit(); };"},
    {"AFunctionAnIifeDefines",
     "(function () { globalThis.StartUpScript = function () { File.write(mark, \"ran\"); CerebrixZn.Exit(); }; })();"},
    {"AFunctionEvalDefines",
     "eval(\"function StartUpScript() { File.write(mark, 'ran'); CerebrixZn.Exit(); }\");"},
    {"ANameWithUnicodeEscapes",
     "function St\\u0061rtUpScript() { File.write(mark, \"ran\"); CerebrixZn.Exit(); }"},
    {"AByteOrderMarkInsideTheText",
     "function StartUpScript() {\xEF\xBB\xBF File.write(mark, \"ran\");\xEF\xBB\xBF CerebrixZn.Exit(); }"},
    {"AnErrorBeforeTheAssignment",
     "notDefinedAnywhere();\nvar StartUpScript = function () { File.write(mark, \"ran\"); CerebrixZn.Exit(); };", 2, 1},
    {"ALetHoldingAFunction", "let StartUpScript = function () " CXZN_RUN_MARK ";"},
    {"AConstHoldingAFunction", "const StartUpScript = function () " CXZN_RUN_MARK ";"},
    {"ALetArrowFunction", "let StartUpScript = () => " CXZN_RUN_MARK ";"},
    {"AConstArrowFunction", "const StartUpScript = () => " CXZN_RUN_MARK ";"},
    {"AClass", "class StartUpScript { constructor() " CXZN_RUN_MARK " }", 2, 1,
     "\"startup.qs\", line 2: StartUpScript is a class: a class is made with new, not called, so it is not run."},
    {"ADeclarationInsideABlock", "{\n    function StartUpScript() " CXZN_RUN_MARK "\n}", 2, 1,
     "\"startup.qs\", line 3: function StartUpScript is declared inside a block: the script's global code does not "
     "see it, so it is not run."},
    {"ADeclarationInsideAnIf", "if (mark) {\n    function StartUpScript() " CXZN_RUN_MARK "\n}", 2, 1,
     "\"startup.qs\", line 3: function StartUpScript is declared inside a block: the script's global code does not "
     "see it, so it is not run."},
    {"AGeneratorDeclaration", "function* StartUpScript() " CXZN_RUN_MARK, 2, 1,
     "\"startup.qs\", line 2: StartUpScript is a generator function (function*): a call runs none of its body, so "
     "it is not run."},
    {"AVarHoldingAGenerator", "\nvar StartUpScript = function* () " CXZN_RUN_MARK ";", 2, 1,
     "\"startup.qs\", line 3: StartUpScript is a generator function (function*): a call runs none of its body, so "
     "it is not run."},
    {"ADefaultParameter", "function StartUpScript(a = 1) " CXZN_RUN_MARK, 2, 1,
     "\"startup.qs\", line 2: StartUpScript(a) takes parameters: a start-up function takes none, so it is not run."},
    {"ARestParameter", "function StartUpScript(...args) " CXZN_RUN_MARK, 2, 1,
     "\"startup.qs\", line 2: StartUpScript(...args) takes parameters: a start-up function takes none, so it is "
     "not run."},
    // The call itself throws (no frame of the script runs): the place is
    // where the script made what it called.
    {"ANativeFunctionThatThrows", "\nvar StartUpScript = Date.prototype.getTime;", 2, 1,
     "\"startup.qs\", line 3: TypeError"},
    // A list longer than the engine holds is refused before the engine sees it.
    {"AnArrayLiteralPastTheEnginesRoom",
     "var onsets = [0" CXZN_REPEAT_ITEMS "];\nfunction StartUpScript() " CXZN_RUN_MARK, 2, 1,
     "\"startup.qs\", line 2: the lists open here (arrays, objects, a call's arguments) hold more than 400000 "
     "items"},
    // A function's frames pile up in a recursion: its lists get less room.
    {"AListPastTheRoomOfARecursiveFunction",
     "function deep(n) { return n ? deep(n - 1) : [0" CXZN_REPEAT_FUNCTION_ITEMS "].length; }\n"
     "function StartUpScript() { deep(100000); File.write(mark, \"ran\"); CerebrixZn.Exit(); }", 2, 1,
     "\"startup.qs\", line 2: the lists open here (arrays, objects, a call's arguments) hold more than 25000 "
     "items"},
    // What the engine would call runs, a plain parameter left undefined.
    {"APlainParameter", "function StartUpScript(x) { if (x === undefined) " CXZN_RUN_MARK " }"},
    // Named, yet nothing once the global code has run: refused at the last line naming it.
    {"AVarShadowedInsideAWithBlock",
     "var holder = { StartUpScript: null };\nwith (holder) {\n    var StartUpScript = function () " CXZN_RUN_MARK
     ";\n}",
     2, 1,
     "\"startup.qs\", line 4: " CXZN_HOLDS_NOTHING},
    {"AMemberThatIsDeleted", "this.StartUpScript = function () " CXZN_RUN_MARK ";\ndelete this.StartUpScript;", 2, 1,
     "\"startup.qs\", line 3: " CXZN_HOLDS_NOTHING},
    {"UndefinedAssignedToTheFunction", "function StartUpScript() " CXZN_RUN_MARK "\nStartUpScript = undefined;", 2, 1,
     "\"startup.qs\", line 3: " CXZN_HOLDS_NOTHING},
    {"AGetterThatThrows",
     "Object.defineProperty(globalThis, \"StartUpScript\",\n"
     "                      { get: function () { throw new Error(\"not yet\"); } });",
     2, 1, "\"startup.qs\", line 2: reading StartUpScript throws Error: not yet, so it is not run."},
    // Lists the scanner can not see, as long as a table read with File.read:
    // the engine's stack holds them.
    {"AJsonParseOfAMillionItems",
     "function StartUpScript() {\n"
     "    var onsets = JSON.parse(\"[\" + new Array(1e6).fill(\"1.5\").join(\",\") + \"]\");\n"
     "    if (onsets.length === 1e6 && onsets[999999] === 1.5) " CXZN_RUN_MARK "\n"
     "}"},
    {"ASpreadOfAMillionItems",
     "function StartUpScript() {\n"
     "    var a = new Array(1e6).fill(1);\n"
     "    a[500000] = 7;\n"
     "    if (Math.max(...a) === 7 && [...a].length === 1e6) " CXZN_RUN_MARK "\n"
     "}"},
    // What still overruns the stack (here one made small) ends as an error of its line.
    {"ASpreadPastTheEnginesStack",
     "function StartUpScript() {\n"
     "    var a = new Array(1e6).fill(1);\n"
     "    Math.max(...a);\n"
     "    " CXZN_RUN_MARK "\n"
     "}", 2, 1,
     "\"startup.qs\", line 4: RangeError: more values at once than the script engine's stack holds",
     "QV4_JS_MAX_STACK_SIZE=4194304"},
    {"AJsonParsePastTheEnginesStack",
     "function StartUpScript() {\n"
     "    var text = \"[\" + new Array(1e6).fill(1).join(\",\") + \"]\";\n"
     "    JSON.parse(text);\n"
     "    " CXZN_RUN_MARK "\n"
     "}", 2, 1,
     "\"startup.qs\", line 4: RangeError: more values at once than the script engine's stack holds",
     "QV4_JS_MAX_STACK_SIZE=4194304"},
};

class StartUpFunctionForms : public UnattendedProgram, public testing::WithParamInterface<StartUpForm>
{
};

TEST_P(StartUpFunctionForms, RunAndEndTheProgram)
{
    const QString mark = work.filePath(QStringLiteral("ran.txt"));
    QString code = QString::fromUtf8(GetParam().code);
    // Items of a table pasted into the script.
    code.replace(QStringLiteral(CXZN_REPEAT_ITEMS), QStringLiteral(", 1").repeated(800000));
    code.replace(QStringLiteral(CXZN_REPEAT_FUNCTION_ITEMS), QStringLiteral(", 1").repeated(60000));
    writeStartUp(QStringLiteral("var mark = %1;\n%2\n").arg(quoted(mark), code));
    QStringList environment;
    if (GetParam().environment)
        environment.append(QString::fromUtf8(GetParam().environment));
    const std::unique_ptr<QProcess> p = launch(environment);
    const ProgramEnd end = waitForEnd(*p, kShortRunMs);
    expectEnd(end, GetParam().status);
    EXPECT_EQ(fileBytes(mark), GetParam().status == 1 ? QByteArray("ran") : QByteArray()) << said(end);
    const QStringList errors = end.output.split(u'\n').filter(QStringLiteral("// Script error"));
    EXPECT_EQ(errors.size(), GetParam().errorLines) << said(end);
    if (GetParam().line) {
        ASSERT_FALSE(errors.isEmpty()) << said(end);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("// Script error in ") + QString::fromUtf8(GetParam().line)))
            << errors[0].toStdString();
    }
    if (GetParam().status == 2)
        EXPECT_EQ(end.output.split(u'\n').filter(QStringLiteral("// StartUpScript ended with an error")).size(), 1)
            << said(end);
}

INSTANTIATE_TEST_SUITE_P(UnattendedProgram, StartUpFunctionForms, testing::ValuesIn(kStartUpForms),
                         [](const testing::TestParamInfo<StartUpForm>& info) { return std::string(info.param.name); });

// A start-up script that cannot be read (here a brace never closed, which
// puts the start-up function inside another) ends the program with status 2
// and the engine's reason on standard output; nothing of it runs.
TEST_F(UnattendedProgram, AStartUpScriptThatCannotBeReadEndsWithItsReason)
{
    const QString mark = work.filePath(QStringLiteral("ran.txt"));
    const ProgramEnd end = run(QStringLiteral("function Half(x) {\n"
                                              "    if (x) {\n"
                                              "        return x / 2;\n"
                                              "}\n"
                                              "function StartUpScript() {\n"
                                              "    File.write(%1, \"ran\");\n"
                                              "    CerebrixZn.Exit();\n"
                                              "}\n")
                                   .arg(quoted(mark)));
    expectEnd(end, 2);
    const QStringList lines = end.output.split(u'\n');
    const QStringList reasons = lines.filter(QStringLiteral("// Script error in \"startup.qs\", line "));
    ASSERT_FALSE(reasons.isEmpty()) << said(end);
    EXPECT_TRUE(reasons[0].contains(QLatin1String("SyntaxError"))) << said(end);
    EXPECT_EQ(lines.filter(QStringLiteral("// Script error")).size(), 1) << "one line for one unreadable script\n"
                                                                         << said(end);
    EXPECT_FALSE(lines.filter(QStringLiteral("// StartUpScript ended with an error")).isEmpty()) << said(end);
    EXPECT_FALSE(QFileInfo::exists(mark));
}

// A script that cannot be read and names the start-up function only in a
// comment (or a text) starts as one that does not name it: an ordinary
// start that waits for a person, its syntax error in the log.
TEST_F(UnattendedProgram, AnUnreadableScriptNamingTheStartUpFunctionOnlyInACommentIsAnOrdinaryStart)
{
    writeStartUp(QStringLiteral("// StartUpScript comes in the next version\n"
                                "var note = \"StartUpScript\";\n"
                                "function Half(x) {\n"
                                "    return x / 2;\n"
                                "\n"));
    const std::unique_ptr<QProcess> p = launch();
    const bool ended = p->waitForFinished(5000);
    if (!ended)
        p->kill();
    const ProgramEnd end = waitForEnd(*p, 10000);
    EXPECT_FALSE(ended) << "an ordinary start waits for a person\n" << said(end);
    const QStringList lines = end.output.split(u'\n');
    EXPECT_TRUE(lines.filter(QStringLiteral("// StartUpScript ended with an error")).isEmpty()) << said(end);
    EXPECT_FALSE(lines.filter(QStringLiteral("// Script error in \"startup.qs\"")).isEmpty()) << said(end);
}

// Exit() with a creation never saved ends the program without asking (and
// without a save), names it on standard output, and the status (3) says so.
TEST_F(UnattendedProgram, ExitWithAnUnsavedCreationEndsWithTheStatusOfUnsavedWork)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom");
    QFile fixtures(testSourcePath(QStringLiteral("tests/import/creation/data/creation_fixtures.py")));
    ASSERT_TRUE(fixtures.open(QIODevice::ReadOnly));
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(fixtures.readAll()), out, {work.path()})) << out.toStdString();
    const QString target = work.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(target));
    const ProgramEnd end = run(QStringLiteral(R"(function StartUpScript() {
    var d = CerebrixZn.CreateProjectFMR("DICOM", %1, 3, 0, false, 2, "run1-", false, 64, 64, 2, %2);
    CerebrixZn.PrintToLog("created: " + (d !== null));
    CerebrixZn.Exit();
}
)")
                                   .arg(quoted(work.filePath(QStringLiteral("fmr/img-1.dcm"))), quoted(target)));
    expectEnd(end, 3);
    const QStringList lines = end.output.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("created: true"))) << said(end);
    const QStringList named = lines.filter(
        QRegularExpression(QStringLiteral("^// CerebrixZn.Exit\\(\\): Cerebrix ZN ends without saving \"[^\"]+\" "
                                          "\\(exit status 3\\)\\.$")));
    EXPECT_EQ(named.size(), 1) << said(end);
    ASSERT_EQ(named.size(), 1);
    EXPECT_TRUE(named[0].contains(QLatin1String("\"untitled.fmr\""))) << named[0].toStdString();
}

// A settings file that is a pipe (a read of it would block for ever) is set
// aside at the start; in a start-up run, and with no screen, the warning is a
// line on standard output instead of a box nobody can close, and the run goes
// on and ends by itself; also on a screen (xvfb-run), where a box would wait.
class DamagedSettingsAtAStartUpRun : public UnattendedProgram, public testing::WithParamInterface<Screen>
{
};

TEST_P(DamagedSettingsAtAStartUpRun, AreLoggedAndTheRunGoesOn)
{
    if (GetParam() == Screen::Xvfb && QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "no xvfb-run";
    const QString settings = home.filePath(QStringLiteral(".config/Quellmark/Cerebrix ZN.conf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    const QString mark = work.filePath(QStringLiteral("ran.txt"));
    const ProgramEnd end = run(QStringLiteral("function StartUpScript() {\n"
                                              "    File.write(%1, \"start-up ran\");\n"
                                              "    CerebrixZn.Exit();\n"
                                              "}\n")
                                   .arg(quoted(mark)),
                               GetParam());
    expectCleanExit(end);
    EXPECT_EQ(fileBytes(mark), QByteArray("start-up ran"));
    const QStringList warned = end.output.split(u'\n').filter(
        QStringLiteral("// The settings file \"%1\" is damaged and was set aside as \"%1.damaged\".").arg(settings));
    EXPECT_EQ(warned.size(), 1) << said(end);
    EXPECT_TRUE(QFileInfo(settings + QStringLiteral(".damaged")).exists());
    EXPECT_TRUE(QFileInfo(settings).isFile()) << "the close writes fresh settings";
}

INSTANTIATE_TEST_SUITE_P(UnattendedProgram, DamagedSettingsAtAStartUpRun, testing::Values(Screen::Offscreen, Screen::Xvfb),
                         [](const testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param == Screen::Offscreen ? "Offscreen" : "UnderXvfbRun");
                         });

// A study whose files are all saved but whose GLM map (ShowGLM) is not: the
// Exit line names the maps as what they are, not the document twice.
TEST_F(UnattendedProgram, ExitNamesAnUnsavedMapAsWhatItIs)
{
    const QString folder = work.filePath(QStringLiteral("glm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 64;
    vmr.voxels.assign(size_t(64) * 64 * 64, 100);
    QString why;
    ASSERT_TRUE(writeVmrFile(QDir(folder).filePath(QStringLiteral("anat.vmr")), vmr, why)) << why.toStdString();
    VtcFileRecord vtc;
    vtc.NrOfVolumes = 60;
    vtc.Resolution = 3;
    vtc.XStart = 30, vtc.XEnd = 42, vtc.YStart = 30, vtc.YEnd = 39, vtc.ZStart = 30, vtc.ZEnd = 36;
    vtc.Data.resize(size_t(vtc.nrOfSamples()));
    std::uint32_t seed = 3u;
    for (size_t i = 0; i < vtc.Data.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int t = int(i % 60), voxel = int(i / 60);
        vtc.Data[i] = std::uint16_t(900 + ((t / 6) % 2) * (voxel % 5) * 8 + int(seed >> 28));
    }
    ASSERT_TRUE(writeVtcFile(QDir(folder).filePath(QStringLiteral("run.vtc")), vtc, why)) << why.toStdString();
    const ProgramEnd end = run(QStringLiteral(R"(var folder = %1;
function StartUpScript() {
    var anat = CerebrixZn.OpenDocument(folder + "/anat.vmr");
    CerebrixZn.PrintToLog("linked: " + anat.LinkVTC(folder + "/run.vtc"));
    anat.ClearDesignMatrix();
    anat.AddPredictor("Task");
    for (var on = 7; on <= 60; on += 12)
        anat.SetPredictorValues("Task", on, on + 5, 1.0);
    anat.ComputeSingleStudyGLM();
    anat.ShowGLM();
    CerebrixZn.PrintToLog("saved: " + anat.Save());
    CerebrixZn.Exit();
}
)")
                                   .arg(quoted(folder)));
    expectEnd(end, 3);
    const QStringList lines = end.output.split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("linked: true")) && lines.contains(QStringLiteral("saved: true")))
        << said(end);
    // The map at the run's resolution and its copy at the anatomy's, each a file of its own.
    EXPECT_TRUE(lines.contains(QStringLiteral("// CerebrixZn.Exit(): Cerebrix ZN ends without saving the volume maps of "
                                              "\"anat.vmr\", the native-resolution maps of \"anat.vmr\" (exit status 3).")))
        << said(end);
}

namespace {

// A sample of the runs below: a bright blob with a little variation.
std::int16_t studySample(int v, int s, int r, int c)
{
    const double x = c - 11.5, y = r - 11.5, z = s - 4.5;
    return std::int16_t(150 + std::lround(1200.0 * std::exp(-(x * x + y * y) / 60.0 - z * z / 10.0)) +
                        (v * 7 + s * 3 + r * 5 + c) % 23);
}

// Voxels of 3.5 x 3.5 x 4 mm.
void studyVoxelSizes(CerebrixZnDoc& doc)
{
    doc.InplaneResolutionX = doc.InplaneResolutionY = 3.5f;
    doc.SliceThickness = 3.0f;
    doc.SliceGap = 1.0f;
    doc.VoxelResolutionVerified = true;
}

// Writes the anatomical volume and an identity alignment of the runs to it.
void writeAnatomyAndAlignment(const QString& folder, const VmrFileRecord& vmr)
{
    QString why;
    EXPECT_TRUE(writeVmrFile(QDir(folder).filePath(QStringLiteral("anat.vmr")), vmr, why)) << why.toStdString();
    TrfTransformation ia;
    ia.transformationType = 1;
    ia.createFMR3DMethod = 2;
    EXPECT_TRUE(writeTrfFile(QDir(folder).filePath(QStringLiteral("ia.trf")), ia, true, why)) << why.toStdString();
}

// A run of 40 volumes, an anatomical volume of 96^3 and an identity
// alignment: a creation that lasts long enough for two to overlap.
void writeVtcStudy(const QString& folder)
{
    writeFunctionalProject(folder, {24, 24, 10, 40}, 2, studySample, studyVoxelSizes);
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 96;
    vmr.voxels.assign(size_t(96) * 96 * 96, 100);
    writeAnatomyAndAlignment(folder, vmr);
}

// A study whose creations last several seconds: an anatomical volume of
// 256^3 (voxels of 1 x 1 x 1.2 mm), a run and a diffusion run of 400 volumes,
// an identity alignment, an AC-PC step that adds nothing and the default
// Talairach landmarks.
void writeCreationStudy(const QString& folder, bool oneMmAnatomy = false)
{
    constexpr StcGeometry g{24, 24, 10, 400};
    writeFunctionalProject(folder, g, 2, studySample, studyVoxelSizes);
    writeDiffusionProject(folder, QStringLiteral("dwi"), g, sampledDataSet(g, studySample), studyVoxelSizes);
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 256;
    vmr.voxelSizeX = vmr.voxelSizeY = 1.0f;
    vmr.voxelSizeZ = oneMmAnatomy ? 1.0f : 1.2f;
    vmr.voxelResolutionVerified = true;
    vmr.voxels.resize(size_t(256) * 256 * 256);
    for (size_t i = 0; i < vmr.voxels.size(); ++i)
        vmr.voxels[i] = std::uint8_t(100 + (i * 37) % 101);
    writeAnatomyAndAlignment(folder, vmr);
    QString why;
    TrfTransformation acpc;   // zero parameters, scales 256
    acpc.transformationType = 2;
    EXPECT_TRUE(writeTrfFile(QDir(folder).filePath(QStringLiteral("anat_ACPC.trf")), acpc, false, why))
        << why.toStdString();
    EXPECT_TRUE(writeTalFile(QDir(folder).filePath(QStringLiteral("anat.tal")), TalairachLandmarks{},
                             QDir(folder).filePath(QStringLiteral("anat.vmr")), why))
        << why.toStdString();
    // A user's own volume, which a save of the study's may replace.
    VmrFileRecord user;
    user.dimX = user.dimY = user.dimZ = 32;
    user.voxels.assign(size_t(32) * 32 * 32, 77);
    EXPECT_TRUE(writeVmrFile(QDir(folder).filePath(QStringLiteral("user.vmr")), user, why))
        << why.toStdString();
}

}  // namespace

// Two programs (one home folder) create VTCs from one run at once, at 2 and
// 3 mm: each file equals the one a program alone makes, both end by
// themselves, and no intermediate file is left beside the data.
TEST_F(UnattendedProgram, TwoProgramsCreatingVtcsFromOneRunAtOnceEachMakeWhatOneAloneMakes)
{
    const QString folder = work.filePath(QStringLiteral("study"));
    writeVtcStudy(folder);
    // The resolution and the output come from the environment; the two at once
    // start creating together, when both are ready.
    writeStartUp(QStringLiteral(R"(var folder = %1;
function create(resolution, name) {
    var anat = CerebrixZn.OpenDocument(folder + "/anat.vmr");
    return anat.CreateVTCInVMRSpace(folder + "/run1.fmr", folder + "/ia.trf", "", folder + "/" + name,
                                    resolution, 1, 100);
}
function StartUpScript() {
    var role = System.getenv("VTC_ROLE"), done = [];
    if (role === "alone") {
        done.push(create(2, "alone2.vtc"), create(3, "alone3.vtc"));
    } else {
        File.write(folder + "/" + role + ".ready", "ready");
        while (!File.exists(folder + "/go"))
            Process.execute(["sleep", "0.02"]);
        done.push(create(role === "two" ? 2 : 3, role + ".vtc"));
    }
    CerebrixZn.PrintToLog("created: " + done.join(" "));
    CerebrixZn.Exit();
}
)")
                    .arg(quoted(folder)));
    {
        const std::unique_ptr<QProcess> alone = launch({QStringLiteral("VTC_ROLE=alone")});
        const ProgramEnd end = waitForEnd(*alone);
        expectCleanExit(end);
        ASSERT_TRUE(end.output.split(u'\n').contains(QStringLiteral("created: true true"))) << said(end);
    }
    const std::unique_ptr<QProcess> two = launch({QStringLiteral("VTC_ROLE=two")});
    const std::unique_ptr<QProcess> three = launch({QStringLiteral("VTC_ROLE=three")});
    QElapsedTimer waited;
    waited.start();
    while (!(QFileInfo::exists(folder + QStringLiteral("/two.ready")) &&
             QFileInfo::exists(folder + QStringLiteral("/three.ready"))) &&
           waited.elapsed() < 120000 && two->state() == QProcess::Running && three->state() == QProcess::Running)
        QThread::msleep(20);
    QFile go(folder + QStringLiteral("/go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    const ProgramEnd endTwo = waitForEnd(*two);
    const ProgramEnd endThree = waitForEnd(*three);
    expectCleanExit(endTwo);
    expectCleanExit(endThree);
    EXPECT_TRUE(endTwo.output.split(u'\n').contains(QStringLiteral("created: true"))) << said(endTwo);
    EXPECT_TRUE(endThree.output.split(u'\n').contains(QStringLiteral("created: true"))) << said(endThree);

    const QByteArray alone2 = fileBytes(folder + QStringLiteral("/alone2.vtc"));
    const QByteArray alone3 = fileBytes(folder + QStringLiteral("/alone3.vtc"));
    ASSERT_GT(alone2.size(), 100000);
    ASSERT_GT(alone3.size(), 10000);
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("/two.vtc")) == alone2);
    EXPECT_TRUE(fileBytes(folder + QStringLiteral("/three.vtc")) == alone3);
    VtcFileRecord vtc;
    QString why;
    ASSERT_TRUE(readVtcFile(folder + QStringLiteral("/two.vtc"), false, true, vtc, why)) << why.toStdString();
    EXPECT_EQ(vtc.NrOfVolumes, 40);
    EXPECT_EQ(vtc.Resolution, 2);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("$$$"));
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// Waits until `ready` holds or the program has ended (its end is seen only
// while waiting for it).
bool waitUntil(QProcess& p, const std::function<bool()>& ready)
{
    QElapsedTimer waited;
    waited.start();
    while (!ready()) {
        if (p.state() != QProcess::Running || p.waitForFinished(2) || waited.elapsed() > 240000)
            return ready();
    }
    return true;
}

// Two programs (one home folder) correct the motion of one run at once with
// one output name (targets 1 and 80): one corrects, the other is refused as
// its output existing, and the project written is the one that ran.
TEST_F(UnattendedProgram, TwoMotionCorrectionsOfOneRunAtOnceOneIsRefused)
{
    const QString folder = work.filePath(QStringLiteral("study"));
    constexpr StcGeometry g{24, 24, 10, 80};
    writeFunctionalProject(
        folder, g, 2,
        [](int v, int s, int r, int c) {
            const double x = c - 11.5 - 0.4 * std::sin(0.3 * v), y = r - 11.5, z = s - 4.5;
            return std::int16_t(150 + std::lround(1200.0 * std::exp(-(x * x + y * y) / 60.0 - z * z / 10.0)));
        },
        [](CerebrixZnDoc& doc) {
            doc.InplaneResolutionX = doc.InplaneResolutionY = 3.5f;
            doc.SliceThickness = 3.0f;
            doc.SliceGap = 1.0f;
        });
    writeStartUp(QStringLiteral(R"(var folder = %1;
function StartUpScript() {
    var target = System.getenv("TARGET");
    var run = CerebrixZn.OpenDocument(folder + "/run1.fmr");
    File.write(folder + "/" + target + ".ready", "ready");
    while (!File.exists(folder + "/go"))
        Process.execute(["sleep", "0.005"]);
    var done = run.CorrectMotion(Number(target));
    CerebrixZn.PrintToLog("corrected: " + done + " " + run.FileNameOfPreprocessdFMR);
    CerebrixZn.Exit();
}
)")
                    .arg(quoted(folder)));
    const std::unique_ptr<QProcess> first = launch({QStringLiteral("TARGET=1")});
    const std::unique_ptr<QProcess> last = launch({QStringLiteral("TARGET=80")});
    waitUntil(*first, [&] { return QFileInfo::exists(folder + QStringLiteral("/1.ready")); });
    waitUntil(*last, [&] { return QFileInfo::exists(folder + QStringLiteral("/80.ready")); });
    QFile go(folder + QStringLiteral("/go"));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    const ProgramEnd ends[] = {waitForEnd(*first), waitForEnd(*last)};
    int corrected = 0;
    for (const ProgramEnd& end : ends) {
        expectEnd(end, 1);
        const QStringList lines = end.output.split(u'\n');
        const QStringList results = lines.filter(QStringLiteral("corrected: "));
        ASSERT_EQ(results.size(), 1) << said(end);
        if (results[0].startsWith(QStringLiteral("corrected: true"))) {
            ++corrected;
            continue;
        }
        EXPECT_TRUE(results[0].startsWith(QStringLiteral("corrected: false"))) << said(end);
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^// Script: the step was not run on \"run1.fmr\" - "
                                                                 "its output \".*run1_3DMCT.*\" exists already\\.$")))
                      .size(),
                  1)
            << said(end);
    }
    EXPECT_EQ(corrected, 1);
    // The project written holds every volume, and no claim is left behind.
    QString written;
    for (const ProgramEnd& end : ends)
        for (const QString& line : end.output.split(u'\n'))
            if (line.startsWith(QStringLiteral("corrected: true ")))
                written = line.mid(16);
    EXPECT_TRUE(written.endsWith(QStringLiteral("/run1_3DMCTS.fmr"))) << written.toStdString();
    EXPECT_EQ(functionalProjectData(written).size(), size_t(g.totalSamples()));
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".claim"));
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// A TERM, INT, HUP or USR1 while a step runs stops the script and the step: the
// step's temporaries and its claim go, no project is written, standard output
// says why, and the status is the one of a run ended from outside (4). Under
// xvfb-run a signal to the job's process group ends the X server as well;
// the display's loss must change none of that. A script that computes
// without a loop (no event runs while it does) ends the same way, within a
// few seconds of the signal.
struct EndSignalCase {
    const char* name;
    Screen screen;
    int signal;
    bool toGroup;                        // else to the program alone
    const char* computation = nullptr;   // a loop-free script expression in place of the step
    // The engine never looks at the stop inside this computation (a long
    // built-in call, a compilation): the run is ended from outside it, with
    // no line of the script's own stop.
    bool endedFromOutside = false;
    // A creation step on the anatomical document `anat` of the study in
    // `folder` (writeCreationStudy) in place of the slice timing, signalled
    // a second into it; `made` is the name it would make.
    const char* creation = nullptr;
    const char* made = nullptr;
    // How long after the start of the computation or creation the signal comes.
    int signalAfterMs = 0;
    // Creation rows: the study's anatomical volume has voxels of 1 mm; a
    // series of 120 Siemens mosaics lies in "<folder>/mosaics" (numpy, pydicom
    // and nibabel write it).
    bool oneMmAnatomy = false;
    bool mosaicSeries = false;
    // The run's save is held where a slow or hung disk holds it (the hook
    // library: "rename" over a name ending in heldName, or "fsync" of a file
    // whose name holds it), in a folder that makes no unnamed files when
    // asked; the signal comes while it holds. The watchdog then ends the run
    // from outside the save.
    const char* heldAt = nullptr;
    const char* heldName = nullptr;
    bool withoutUnnamedFiles = false;
};

// The environment that loads the hook library holding the row's save.
QStringList heldSaveEnvironment(const EndSignalCase& row, const QString& mark)
{
    if (!row.heldAt)
        return {};
    QStringList environment{QStringLiteral("LD_PRELOAD=") + QStringLiteral(CXZN_HELD_SAVE_HOOK),
                            QStringLiteral("HELD_SAVE_AT=") + QString::fromLatin1(row.heldAt),
                            QStringLiteral("HELD_SAVE_NAME=") + QString::fromLatin1(row.heldName),
                            QStringLiteral("HELD_SAVE_MARK=") + mark};
    if (row.withoutUnnamedFiles)
        environment << QStringLiteral("HELD_SAVE_NO_TMPFILE=1");
    return environment;
}

// Every file of a folder (not its subfolders) with its bytes.
QMap<QString, QByteArray> folderFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, fileBytes(QDir(folder).filePath(name)));
    return files;
}

QString namesOf(const QMap<QString, QByteArray>& files)
{
    return files.keys().join(u' ');
}

// A run whose slice timing lasts a while: 200 volumes of 36 slices of
// 64 x 64 in one file per slice.
void writeSliceTimingStudy(const QString& folder)
{
    constexpr StcGeometry g{64, 64, 36, 200};
    writeFunctionalProject(
        folder, g, 1, [](int v, int s, int r, int c) { return std::int16_t(200 + (v * 7 + s * 13 + r * 3 + c * 5) % 97); },
        [](CerebrixZnDoc& doc) { doc.InterSliceTime = 50.0f; });
}

// How long a run may take to end after its signal.
constexpr int kEndAfterSignalMs = 10000;

class EndSignalDuringAStep : public UnattendedProgram, public testing::WithParamInterface<EndSignalCase>
{
};

TEST_P(EndSignalDuringAStep, RemovesItsTemporariesAndClaimAndEndsWithItsOwnStatus)
{
    const EndSignalCase& row = GetParam();
    if (row.screen == Screen::Xvfb && QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "no xvfb-run";
    const QString name = row.signal == SIGTERM  ? QStringLiteral("SIGTERM")
                         : row.signal == SIGINT  ? QStringLiteral("SIGINT")
                         : row.signal == SIGUSR1 ? QStringLiteral("SIGUSR1")
                                                 : QStringLiteral("SIGHUP");
    const QRegularExpression received(
        QStringLiteral("^// Cerebrix ZN received %1: .*\\(exit status 4\\)\\.$").arg(name));
    const QRegularExpression stoppedItself(
        QStringLiteral("^// Script stopped by %1 in \"startup\\.qs\", line [0-9]+\\.$").arg(name));
    if (row.computation) {
        const QString mark = work.filePath(QStringLiteral("computing"));
        writeStartUp(QStringLiteral(R"(function f(n) { return n ? f(n - 1) + f(n - 1) : 0; }
function StartUpScript() {
    File.write(%1, "computing");
    CerebrixZn.PrintToLog("result: " + (%2));
    CerebrixZn.Exit();
}
)")
                        .arg(quoted(mark), QString::fromLatin1(row.computation)));
        const std::unique_ptr<QProcess> p = launch({}, row.screen);
        const pid_t to = row.toGroup ? -pid_t(p->processId()) : pid_t(p->processId());
        if (!waitUntil(*p, [&] { return QFileInfo::exists(mark); })) {
            ::kill(to, SIGKILL);
            FAIL() << "the computation never started:\n" << said(waitForEnd(*p, kEndAfterSignalMs));
        }
        QThread::msleep(row.signalAfterMs);
        ASSERT_EQ(::kill(to, row.signal), 0);
        const ProgramEnd end = waitForEnd(*p, kEndAfterSignalMs);
        expectEnd(end, 4);
        const QStringList lines = end.output.split(u'\n');
        EXPECT_EQ(lines.filter(received).size(), 1) << said(end);
        EXPECT_TRUE(lines.filter(QStringLiteral("result: ")).isEmpty()) << said(end);   // the script stopped
        if (row.screen == Screen::Offscreen && !row.endedFromOutside)
            EXPECT_EQ(lines.filter(QStringLiteral("// Script stopped by %1").arg(name)).size(), 1) << said(end);
        return;
    }
    if (row.creation) {
        const QString folder = work.filePath(QStringLiteral("study"));
        const QString started = work.filePath(QStringLiteral("started"));
        const QString held = work.filePath(QStringLiteral("held"));
        writeCreationStudy(folder, row.oneMmAnatomy);
        if (row.mosaicSeries) {
            SKIP_WITHOUT_PYTHON("numpy", "pydicom", "nibabel");
            QString out;
            ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testSourcePath(QStringLiteral(
                                      "tests/app/data/mosaic_series.py")))),
                                  out, {QDir(folder).filePath(QStringLiteral("mosaics")), QStringLiteral("120")}))
                << out.toStdString();
        }
        const QMap<QString, QByteArray> before = folderFiles(folder);
        writeStartUp(QStringLiteral(R"(var folder = %1;
function StartUpScript() {
    try {
        var anat = CerebrixZn.OpenDocument(folder + "/anat.vmr");
        File.write(%2, "started");
        CerebrixZn.PrintToLog("created: " + %3);
    } finally {
        CerebrixZn.Exit();
    }
}
)")
                        .arg(quoted(folder), quoted(started), QString::fromLatin1(row.creation)));
        const std::unique_ptr<QProcess> p = launch(heldSaveEnvironment(row, held), row.screen);
        const QString& signalMark = row.heldAt ? held : started;
        if (!waitUntil(*p, [&] { return QFileInfo::exists(signalMark); })) {
            ::kill(pid_t(p->processId()), SIGKILL);
            FAIL() << "the creation never started:\n" << said(waitForEnd(*p));
        }
        QThread::msleep(row.signalAfterMs);
        ASSERT_EQ(::kill(pid_t(p->processId()), row.signal), 0);
        const ProgramEnd end = waitForEnd(*p, kEndAfterSignalMs);
        expectEnd(end, 4);
        const QStringList lines = end.output.split(u'\n');
        EXPECT_EQ(lines.filter(received).size(), 1) << said(end);
        EXPECT_TRUE(lines.filter(QStringLiteral("created: ")).isEmpty()) << said(end);
        // A step stops itself: the script says where it stopped, and nothing
        // failed (a step that went on would only meet the refusal of its
        // writes). A held save is ended by the watchdog, which says nothing
        // of the script.
        EXPECT_EQ(lines.filter(stoppedItself).size(), row.heldAt ? 0 : 1) << said(end);
        EXPECT_TRUE(lines.filter(QStringLiteral("ERROR")).isEmpty()) << said(end);
        if (row.made) {
            EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(row.made)))) << said(end);
        }
        // Nothing made, no temporary, no claim, every old file as it was.
        const QMap<QString, QByteArray> after = folderFiles(folder);
        EXPECT_EQ(namesOf(after).toStdString(), namesOf(before).toStdString());
        EXPECT_TRUE(after == before) << said(end);
        return;
    }
    const QString folder = work.filePath(QStringLiteral("study"));
    writeSliceTimingStudy(folder);
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QByteArray source = fileBytes(QDir(folder).filePath(QStringLiteral("run1-1.stc")));
    ASSERT_FALSE(source.isEmpty());
    writeStartUp(QStringLiteral(R"(function StartUpScript() {
    try {
        var run = CerebrixZn.OpenDocument(%1);
        CerebrixZn.PrintToLog("slice timing: " + run.CorrectSliceTiming(0, 2));
    } finally {
        CerebrixZn.Exit();
    }
}
)")
                    .arg(quoted(QDir(folder).filePath(QStringLiteral("run1.fmr")))));
    const QString held = work.filePath(QStringLiteral("held"));
    const std::unique_ptr<QProcess> p = launch(heldSaveEnvironment(row, held), row.screen);
    // The step's temporaries carry the program's process id.
    const QRegularExpression tagged(QStringLiteral("-[0-9]+_"));
    auto temporaries = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(tagged); };
    if (!waitUntil(*p, [&] { return row.heldAt ? QFileInfo::exists(held) : !temporaries().isEmpty(); })) {
        ::kill(row.toGroup ? -pid_t(p->processId()) : pid_t(p->processId()), SIGKILL);
        FAIL() << "no temporary was seen:\n" << said(waitForEnd(*p));
    }
    ASSERT_FALSE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".claim")).isEmpty());
    ASSERT_EQ(::kill(row.toGroup ? -pid_t(p->processId()) : pid_t(p->processId()), row.signal), 0);
    const ProgramEnd end = waitForEnd(*p, kEndAfterSignalMs);
    expectEnd(end, 4);
    const QStringList lines = end.output.split(u'\n');
    EXPECT_EQ(lines.filter(received).size(), 1) << said(end);
    // Offscreen nothing cuts the stop short, so the script says where it
    // stopped; a held save is ended by the watchdog, which says nothing of it.
    EXPECT_TRUE(lines.filter(QStringLiteral("ERROR")).isEmpty()) << said(end);
    if (row.heldAt) {
        EXPECT_TRUE(lines.filter(stoppedItself).isEmpty()) << said(end);
    } else if (row.screen == Screen::Offscreen) {
        EXPECT_TRUE(lines.contains(QStringLiteral("// Script stopped by %1 in \"startup.qs\", line 4.").arg(name)))
            << said(end);
    }
    EXPECT_TRUE(lines.filter(QStringLiteral("slice timing: ")).isEmpty()) << said(end);   // the script stopped
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              before.join(u' ').toStdString());   // no temporary, no claim
    EXPECT_TRUE(fileBytes(QDir(folder).filePath(QStringLiteral("run1-1.stc"))) == source);
}

INSTANTIATE_TEST_SUITE_P(
    UnattendedProgram, EndSignalDuringAStep,
    testing::Values(EndSignalCase{"TermToTheProgramOffscreen", Screen::Offscreen, SIGTERM, false},
                    EndSignalCase{"TermToTheGroupUnderXvfbRun", Screen::Xvfb, SIGTERM, true},
                    // What schedulers are often asked to send ahead of a time limit.
                    EndSignalCase{"Usr1ToTheProgramOffscreen", Screen::Offscreen, SIGUSR1, false},
                    EndSignalCase{"IntToTheGroupUnderXvfbRun", Screen::Xvfb, SIGINT, true},
                    EndSignalCase{"HupToTheGroupUnderXvfbRun", Screen::Xvfb, SIGHUP, true},
                    EndSignalCase{"TermDuringADeepRecursionOffscreen", Screen::Offscreen, SIGTERM, false, "f(60)"},
                    EndSignalCase{"IntDuringALongSortOffscreen", Screen::Offscreen, SIGINT, false,
                                  "new Array(3e6).fill(0).map(function (v, i) { return (i * 7919) % 1000003; })"
                                  ".sort().length"},
                    EndSignalCase{"HupToTheGroupUnderXvfbRunDuringADeepRecursion", Screen::Xvfb, SIGHUP, true,
                                  "f(60)"},
                    // Built-ins that run on long after the stop, and a compilation.
                    EndSignalCase{"TermDuringALongSortWithAComparatorOffscreen", Screen::Offscreen, SIGTERM, false,
                                  "new Array(2e6).fill(0).map(function (v, i) { return (i * 7919) % 1000003; })"
                                  ".sort(function (a, b) { return Math.sqrt(a) + Math.log(a + 1) - Math.sqrt(b) - "
                                  "Math.log(b + 1); }).length",
                                  true, nullptr, nullptr, 1500},
                    EndSignalCase{"TermDuringARegularExpressionOverALongTextOffscreen", Screen::Offscreen, SIGTERM,
                                  false, "\"ab\".repeat(2e5).replace(/a(?=[ab]*c)/g, \"x\").length", true},
                    EndSignalCase{"TermDuringALongCompilationOffscreen", Screen::Offscreen, SIGTERM, false,
                                  "eval(\"var x = 0;\\n\" + \"x += 1;\\n\".repeat(15e5))", true},
                    // Every script-callable creation reads the stop between its volumes.
                    EndSignalCase{"TermDuringAVtcCreationInVmrSpace", Screen::Offscreen, SIGTERM, false, nullptr,
                                  false,
                                  "anat.CreateVTCInVMRSpace(folder + \"/run1.fmr\", folder + \"/ia.trf\", \"\", "
                                  "folder + \"/run1.vtc\", 1, 1, 100)",
                                  "run1.vtc", 1000},
                    EndSignalCase{"TermDuringAVtcCreationInAcpcSpace", Screen::Offscreen, SIGTERM, false, nullptr,
                                  false,
                                  "anat.CreateVTCInACPCSpace(folder + \"/run1.fmr\", folder + \"/ia.trf\", \"\", "
                                  "folder + \"/anat_ACPC.trf\", folder + \"/run1_ACPC.vtc\", 1, 1, 100)",
                                  "run1_ACPC.vtc", 1000},
                    EndSignalCase{"TermDuringAVtcCreationInTalSpace", Screen::Offscreen, SIGTERM, false, nullptr,
                                  false,
                                  "anat.CreateVTCInTALSpace(folder + \"/run1.fmr\", folder + \"/ia.trf\", \"\", "
                                  "folder + \"/anat_ACPC.trf\", folder + \"/anat.tal\", folder + \"/run1_TAL.vtc\", "
                                  "1, 1, 100)",
                                  "run1_TAL.vtc", 1000},
                    EndSignalCase{"TermDuringAVdwCreationInVmrSpace", Screen::Offscreen, SIGTERM, false, nullptr,
                                  false,
                                  "anat.CreateVDWInVMRSpace(folder + \"/dwi.dmr\", folder + \"/ia.trf\", \"\", "
                                  "folder + \"/dwi.vdw\", 1, 1, 100)",
                                  "dwi.vdw", 1000},
                    EndSignalCase{"TermDuringAnIsoVoxelTransformation", Screen::Offscreen, SIGTERM, false, nullptr,
                                  false, "anat.AutoTransformToIsoVoxel(3, folder + \"/anat_ISO.vmr\")",
                                  "anat_ISO.vmr", 200},
                    EndSignalCase{"TermDuringAnIsoVoxelTransformationWithSplines", Screen::Offscreen, SIGTERM, false,
                                  nullptr, false, "anat.AutoTransformToIsoVoxel(2, folder + \"/anat_ISO.vmr\")",
                                  "anat_ISO.vmr", 200},
                    // A volume of 1 mm voxels already: the step only copies, then writes.
                    EndSignalCase{"TermDuringAnIsoVoxelTransformationOfAOneMillimetreVolume", Screen::Offscreen,
                                  SIGTERM, false, nullptr, false,
                                  "anat.AutoTransformToIsoVoxel(1, folder + \"/iso.vmr\")", "iso.vmr", 0, true},
                    // Every CreateProject call reads the stop between its images.
                    EndSignalCase{"TermDuringAMosaicProjectCreation", Screen::Offscreen, SIGTERM, false, nullptr,
                                  false,
                                  "CerebrixZn.CreateProjectMosaicFMR(\"DICOM\", folder + \"/mosaics/series/"
                                  "vol_0001.dcm\", 120, 0, false, 48, \"run-\", false, 128, 128, 2, folder, 1, 896, "
                                  "896)",
                                  "untitled.fmr", 20, false, true},
                    // The watchdog ends a run inside a save: its temporary goes, the user's file stays.
                    EndSignalCase{"TermWhileASaveAsRenamesOverTheUsersFile", Screen::Offscreen, SIGTERM, false,
                                  nullptr, false, "anat.SaveAs(folder + \"/user.vmr\")", nullptr, 0, false, false,
                                  "rename", "/user.vmr"},
                    EndSignalCase{"TermWhileASaveAsWritesInAFolderWithoutUnnamedFiles", Screen::Offscreen, SIGTERM,
                                  false, nullptr, false, "anat.SaveAs(folder + \"/user.vmr\")", nullptr, 0, false,
                                  false, "fsync", "/user.vmr", true},
                    // A creation's data are in place when its project's save holds: both go.
                    EndSignalCase{"TermWhileAMosaicCreationsProjectIsSaved", Screen::Offscreen, SIGTERM, false,
                                  nullptr, false,
                                  "CerebrixZn.CreateProjectMosaicFMR(\"DICOM\", folder + \"/mosaics/series/"
                                  "vol_0001.dcm\", 120, 0, false, 48, \"run-\", false, 128, 128, 2, folder, 1, 896, "
                                  "896)",
                                  "untitled.fmr", 0, false, true, "rename", "/untitled.fmr"},
                    // The slice timing's data are in place when its project's save holds: both go.
                    EndSignalCase{"TermWhileTheSliceTimingsProjectIsSaved", Screen::Offscreen, SIGTERM, false,
                                  nullptr, false, nullptr, nullptr, 0, false, false, "rename", ".fmr"}),
    [](const testing::TestParamInfo<EndSignalCase>& info) { return std::string(info.param.name); });

// A run killed while it saves the project of a step or a creation, its data
// already in place: the README's rerun takes over the dead run's claim with
// what it half placed, and makes the whole output, byte for byte the one a
// run alone makes.
struct RerunCase {
    const char* name;
    bool mosaics;         // a creation from a series of 120 mosaics in "<study>/mosaics"
    const char* call;     // on the study's folder `study`; answers whether it made its output
    const char* project;  // the name the held save renames over
    const char* data;     // a data file the killed run had put in place
    int status = 1;       // of the rerun (a created project stays open unsaved: 3)
};

class ARerunAfterAKill : public UnattendedProgram, public testing::WithParamInterface<RerunCase>
{
};

TEST_P(ARerunAfterAKill, CompletesWhatTheKilledRunHalfPlaced)
{
    const RerunCase& row = GetParam();
    if (row.mosaics)
        SKIP_WITHOUT_PYTHON("numpy", "pydicom", "nibabel");
    const QString folder = work.filePath(QStringLiteral("study"));
    const QString alone = work.filePath(QStringLiteral("alone"));
    for (const QString& study : {folder, alone}) {
        writeSliceTimingStudy(study);
        if (row.mosaics) {
            QString out;
            ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testSourcePath(QStringLiteral(
                                      "tests/app/data/mosaic_series.py")))),
                                  out, {QDir(study).filePath(QStringLiteral("mosaics")), QStringLiteral("120")}))
                << out.toStdString();
        }
    }
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    writeStartUp(QStringLiteral(R"(function StartUpScript() {
    try {
        var study = System.getenv("STUDY");
        CerebrixZn.PrintToLog("made: " + (%1));
    } finally {
        CerebrixZn.Exit();
    }
}
)")
                     .arg(QString::fromLatin1(row.call)));
    const QString held = work.filePath(QStringLiteral("held"));
    EndSignalCase holding{"", Screen::Offscreen, SIGKILL, false};
    holding.heldAt = "rename";
    holding.heldName = row.project;
    QStringList environment = heldSaveEnvironment(holding, held);
    environment << QStringLiteral("STUDY=") + folder;
    {
        const std::unique_ptr<QProcess> killed = launch(environment);
        ASSERT_TRUE(waitUntil(*killed, [&] { return QFileInfo::exists(held); })) << said(waitForEnd(*killed));
        killed->kill();
        const ProgramEnd end = waitForEnd(*killed);
        EXPECT_EQ(end.status, QProcess::CrashExit);
    }
    // Its data are in place, its project is not, its claim stays.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(left.contains(QString::fromLatin1(row.data))) << left.join(u' ').toStdString();
    ASSERT_FALSE(left.filter(QStringLiteral(".claim")).isEmpty()) << left.join(u' ').toStdString();

    for (const QString& study : {folder, alone}) {
        const std::unique_ptr<QProcess> rerun = launch({QStringLiteral("STUDY=") + study});
        const ProgramEnd end = waitForEnd(*rerun);
        expectEnd(end, row.status);
        EXPECT_TRUE(end.output.split(u'\n').contains(QStringLiteral("made: true"))) << said(end);
    }
    const QStringList made = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(made.join(u' ').toStdString(), QDir(alone).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString());
    EXPECT_GT(made.size(), before.size());
    for (const QString& name : made)
        EXPECT_TRUE(fileBytes(QDir(folder).filePath(name)) == fileBytes(QDir(alone).filePath(name))) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    UnattendedProgram, ARerunAfterAKill,
    testing::Values(RerunCase{"SliceTimingKilledWhileItsProjectWasSaved", false,
                              "CerebrixZn.OpenDocument(study + \"/run1.fmr\").CorrectSliceTiming(0, 2)", ".fmr",
                              "run1_SCSA-1.stc"},
                    RerunCase{"MosaicCreationKilledWhileItsProjectWasSaved", true,
                              "CerebrixZn.CreateProjectMosaicFMR(\"DICOM\", study + \"/mosaics/series/vol_0001.dcm\", "
                              "120, 0, false, 48, \"run-\", false, 128, 128, 2, study, 1, 896, 896) !== null",
                              "/untitled.fmr", "run.stc", 3}),
    [](const testing::TestParamInfo<RerunCase>& info) { return std::string(info.param.name); });

// A run killed outright after its first log line keeps that line on its
// standard output: lines go out as they are logged.
TEST_F(UnattendedProgram, ARunKilledAfterItsFirstLogLineKeepsThatLine)
{
    const QString mark = work.filePath(QStringLiteral("logged"));
    writeStartUp(QStringLiteral(R"(function StartUpScript() {
    CerebrixZn.PrintToLog("the first line of the run");
    File.write(%1, "logged");
    while (true)
        Process.execute(["sleep", "0.05"]);
}
)")
                    .arg(quoted(mark)));
    const std::unique_ptr<QProcess> p = launch();
    ASSERT_TRUE(waitUntil(*p, [&] { return QFileInfo::exists(mark); }));
    p->kill();
    const ProgramEnd end = waitForEnd(*p);
    EXPECT_EQ(end.status, QProcess::CrashExit);
    EXPECT_TRUE(end.output.split(u'\n').contains(QStringLiteral("the first line of the run"))) << said(end);
}

// Under an address-space limit near 1 GB (a scheduler's h_vmem or ulimit -v)
// and far below it, the program starts and runs its script: the engine's
// stack is made to fit the room the process has, and the log says how large
// it is; without a limit it keeps its full size and says nothing.
TEST_F(UnattendedProgram, AStartUnderAnAddressSpaceLimitRunsItsScript)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory needs far more address space";
    const QString mark = work.filePath(QStringLiteral("ran.txt"));
    writeStartUp(QStringLiteral(R"(function StartUpScript() {
    var a = new Array(100000).fill(1);
    a[500] = 7;
    if (Math.max(...a) === 7)
        File.write(%1, "ran");
    CerebrixZn.Exit();
}
)")
                     .arg(quoted(mark)));
    static const QRegularExpression note(QStringLiteral(
        "^// The script engine's stack holds (\\d+) MiB \\(not 256 MiB\\): the process's address-space limit is "
        "(\\d+) MiB, and (\\d+) MiB are mapped already\\.$"));
    for (const rlim_t kilobytes : {rlim_t(0), rlim_t(920000), rlim_t(600000)}) {
        SCOPED_TRACE(kilobytes ? std::to_string(kilobytes) + " kB" : std::string("no limit"));
        QFile::remove(mark);
        const std::unique_ptr<QProcess> p =
            launch({}, Screen::Offscreen, kilobytes ? kilobytes * 1024 : RLIM_INFINITY);
        const ProgramEnd end = waitForEnd(*p, 60000);
        expectCleanExit(end);
        EXPECT_EQ(fileBytes(mark), QByteArray("ran")) << said(end);
        const QStringList lines = end.output.split(u'\n').filter(QStringLiteral("script engine's stack"));
        if (!kilobytes) {
            EXPECT_TRUE(lines.isEmpty()) << said(end);
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << said(end);
        const QRegularExpressionMatch m = note.match(lines[0]);
        ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
        const int stack = m.captured(1).toInt(), limit = m.captured(2).toInt(), mapped = m.captured(3).toInt();
        EXPECT_EQ(limit, int(kilobytes / 1024));
        EXPECT_GE(stack, 4);
        EXPECT_LT(stack, 256);
        EXPECT_LE(mapped + 4 * stack, limit) << "a quarter of the room at most";
    }
}

}  // namespace
