// The program itself, started as a user's machine starts it (its own home
// folder, the disclaimer on, offscreen), with a start-up function that ends
// with CerebrixZn.Exit(): the process must end by itself through the event
// loop, with the exit status of a normal close (1) and no crash, after a
// plain start-up, after a project creation, and after a whole small study.
#include "document/vmr_file.h"
#include "foundation/path_helpers.h"
#include "glm/design_files.h"
#include "preprocessing/stc_files.h"
#include "protocols/prt_file.h"
#include "scripting/script_project.h"
#include "spatial/transformation_state.h"
#include "spatial/trf_file.h"
#include "spatial/vtc_file.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ProgramEnd {
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString output;
};

class UnattendedProgram : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid() && work.isValid()); }

    // Runs the program once with a script project holding `code` as its
    // start-up script; a run that does not end by itself within the deadline
    // (it waits for a person) is killed.
    ProgramEnd run(const QString& code)
    {
        const QString scripts = home.filePath(QStringLiteral("Documents/CXZNExtensions/Scripts"));
        EXPECT_TRUE(QDir().mkpath(scripts));
        ScriptProject project;
        project.addScript(QStringLiteral("startup.qs"), code);
        QString why;
        EXPECT_TRUE(writeScriptProjectFile(QDir(scripts).filePath(QStringLiteral("cxzn_v1.9.qsa")), project, why))
            << why.toStdString();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(CXZN_PROGRAM), {});
        ProgramEnd end;
        if (!p.waitForStarted(30000)) {
            ADD_FAILURE() << "the program did not start: " << p.errorString().toStdString();
            return end;
        }
        end.finished = p.waitForFinished(300000);   // only a hang is this slow
        if (!end.finished) {
            p.kill();
            p.waitForFinished(10000);
        }
        end.status = p.exitStatus();
        end.exitCode = p.exitCode();
        end.output = QString::fromLocal8Bit(p.readAll());
        return end;
    }
    static void expectCleanExit(const ProgramEnd& end)
    {
        EXPECT_TRUE(end.finished) << "still running after the deadline:\n" << end.output.toStdString();
        EXPECT_EQ(end.status, QProcess::NormalExit) << end.output.toStdString();
        EXPECT_EQ(end.exitCode, 1) << end.output.toStdString();
    }
    static QByteArray bytesOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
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
    EXPECT_EQ(bytesOf(mark), QByteArray("start-up ran"));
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
    ASSERT_TRUE(QFileInfo::exists(fmr)) << end.output.toStdString();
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
    const QByteArray sourceData = bytesOf(QDir(folder).filePath(QStringLiteral("run1.stc")));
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

    const QStringList notes = QString::fromUtf8(bytesOf(QDir(folder).filePath(QStringLiteral("notes.txt"))))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(notes.size(), 4) << end.output.toStdString();
    EXPECT_EQ(notes[0], QStringLiteral("true true true true true true")) << end.output.toStdString();
    // Every step's project is there with all its volumes; the source is untouched.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(notes[i].toStdString());
        EXPECT_EQ(functionalProjectData(notes[i]).size(), size_t(g.totalSamples()));
    }
    EXPECT_TRUE(bytesOf(QDir(folder).filePath(QStringLiteral("run1.stc"))) == sourceData);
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

}  // namespace
