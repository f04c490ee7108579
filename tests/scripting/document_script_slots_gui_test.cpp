// The preprocessing and linking slots of document objects, run headless
// through the script runtime. On a small functional run on disk (10 x 12
// pixels, 5 slices, 12 volumes of a moving blob) each preprocessing slot
// writes the slice data that the same step writes when run from the FMR
// preprocessing dialog, names its project after the step, and tells the
// script where it is (FileNameOfPreprocessdFMR). LinkVTC links what the
// document's own link does.
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/curve_sink.h"
#include "preprocessing/preprocessing_run.h"
#include "preprocessing/stc_files.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_state.h"
#include "spatial/vtc_file.h"
#include "tests/support/functional_project.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr StcGeometry kGeometry{10, 12, 5, 12};   // rows, columns, slices, volumes

// The centre of the blob shifts with the volume by up to 0.4 rows and 0.6 columns, which gives
// motion correction something to do. The modulo term adds a repeatable pattern of 0 to 50, so two
// runs written from it hold the same data. Example: v 0, s 2, r 4, c 5 gives 200 + 736.03 + 5 * 9,
// cut to 981. The largest possible value, 1050, fits 16 bits.
std::int16_t blob(int v, int s, int r, int c)
{
    const double dr = r - 4.5 - 0.4 * std::sin(v * 0.9);
    const double dc = c - 5.5 - 0.3 * (v % 3);
    const double ds = s - 2.0;
    return std::int16_t(200 + 800 * std::exp(-(dr * dr + dc * dc) / 6.0 - ds * ds / 3.0) + 5 * ((v * 7 + s * 3 + r * 5 + c) % 11));
}

// Runs scripts against documents that the tests register themselves. The interface holds a pointer
// to the runtime, so app is declared after runtime and is also released first in TearDown. Script
// errors arrive by signal and collect in errors, which a test has to check before it trusts a
// returned value.
class DocumentScriptSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = QDir::currentPath();   // calls move it; given back below
        resetScriptState();
        app = std::make_unique<CerebrixZnInterface>(nullptr);
        app->setScriptRuntime(&runtime);
        QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                         [this](const QString& m, const QString&, int) { errors << m; });
    }
    QString m_folder;
    void TearDown() override
    {
        app.reset();
        resetScriptState();
        // Happens before the fixture's members are destroyed, so dir is no longer the current
        // folder when it is removed; some platforms refuse to remove a current folder.
        QDir::setCurrent(m_folder);
    }

    // run1.fmr with its data (storage format 2) in folder.
    QString writeRun(const QString& folder)
    {
        // These timing and size values are repeated in onlyStep and must agree with it, or the
        // script and dialog runs would work from different inputs. Five slices of 100 ms take 500
        // ms, well inside a TR of 2000 ms.
        return writeFunctionalProject(folder, kGeometry, 2, blob, [](CerebrixZnDoc& doc) {
            doc.InterSliceTime = 100;
            doc.InplaneResolutionX = doc.InplaneResolutionY = 3;
            doc.SliceThickness = 4;
            doc.SliceGap = 1;
            doc.SliceDistance = 5;
        });
    }

    // Replaces the whole project of the runtime with this one script, so nothing from an earlier
    // call stays. Main is called without arguments; the link test builds its own project because
    // it passes one.
    QJSValue runMain(const QString& code)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("test.qs"), code);
        runtime.project() = std::move(project);
        return runtime.callFunction(QStringLiteral("Main"));
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    RecordingCurveSink curves;
    ScriptRuntime runtime;
    std::unique_ptr<CerebrixZnInterface> app;
    QStringList errors;
};

// Every step with all others off, the dialog's defaults otherwise.
FMRPreprocessingValues onlyStep(const std::function<void(FMRPreprocessingValues&)>& set)
{
    FMRPreprocessingValues v;
    v.sliceTiming = v.motionCorrection = v.spatial = v.temporal = v.meanIntensity = false;
    // The temporal filters have their own switches beside v.temporal, so a case that wants one of
    // them must set both.
    v.linearTrend = v.highPass = v.gaussTemporal = false;
    v.TR = 2000;
    v.interSliceTime = 100;
    v.inplaneX = v.inplaneY = 3;
    v.sliceThickness = 4;
    v.gapThickness = 1;
    // The dialog run gets a name of its own. Only the data are compared with the script's result,
    // never the file names.
    v.newSTCPrefix = QStringLiteral("dlg");
    v.newFMRFileName = QStringLiteral("dlg.fmr");
    set(v);
    // The case's changes are applied last, so they win over all the values above.
    return v;
}

// Each case starts from two identical copies of the run. A script call processes one,
// runFMRPreprocessing with the matching dialog values processes the other, and the two results
// must agree sample by sample.
TEST_F(DocumentScriptSlots, EachSlotWritesWhatTheDialogWrites)
{
    const struct {
        const char* call;
        const char* project;   // the project the slot names after its step
        std::function<void(FMRPreprocessingValues&)> dialog;
    } cases[] = {
        {"MotionCorrection3D()", "run1_3DMCTS.fmr",
         [](FMRPreprocessingValues& v) {
             v.motionCorrection = true;
             v.mcInterpolation = 1;
             v.mcReducedData = false;
         }},
        {"CorrectMotionEx(3, 1, 0, 20, 0, 0)", "run1_3DMCT.fmr",
         [](FMRPreprocessingValues& v) {
             // The arguments are numbered differently from the dialog fields: method 1 is
             // interpolation 0 there, and a 0 in third place means reduced data. The target case
             // below shows the other side, with 2 for interpolation 1 and 1 for full data.
             v.motionCorrection = true;
             v.mcInterpolation = 0;
             v.mcReducedData = true;
             v.mcMaxNrOfIterations = 20;
             v.mcReferenceVolume = 3;
         }},
        {"CorrectMotion(99)", "run1_3DMCTS.fmr",   // beyond the last volume: the last one
         [](FMRPreprocessingValues& v) {
             v.motionCorrection = true;
             v.mcInterpolation = 1;
             v.mcReducedData = false;
             // Reference volumes count from 1, so 12 is the last of the 12 volumes.
             v.mcReferenceVolume = 12;
         }},
        {"CorrectMotionTargetVolumeInOtherRunEx(\"@TARGET@\", 2, 2, 1, 100, 0, 0)", "run1_3DMCTS.fmr",
         [](FMRPreprocessingValues& v) {
             v.motionCorrection = true;
             v.mcInterpolation = 1;
             v.mcReducedData = false;
             v.mcUseOtherFMRAsTarget = true;
             v.mcReferenceVolume = 2;
         }},
        {"SliceTimeCorrection(1)", "run1_SCCAI.fmr",
         [](FMRPreprocessingValues& v) {
             v.sliceTiming = true;
             v.sliceInterpolation = 1;
             v.ascending = v.interleaved = true;
         }},
        {"CorrectSliceTiming(10, 2)", "run1_SCSD.fmr",
         [](FMRPreprocessingValues& v) {
             // Order 10 means descending without interleaving. The other two flags are cleared
             // explicitly, so the defaults cannot leave ascending set next to descending.
             v.sliceTiming = true;
             v.sliceInterpolation = 2;
             v.ascending = v.interleaved = false;
             v.descending = true;
         }},
        {"SpatialGaussianSmoothing(6, \"mm\")", "run1_SD3DSS6.00mm.fmr",
         [](FMRPreprocessingValues& v) {
             v.spatial = true;
             v.spatialFWHM = 6;
         }},
        {"TemporalGaussianSmoothing(4, \"secs\")", "run1_TDTS4.0s.fmr",
         [](FMRPreprocessingValues& v) {
             v.temporal = v.gaussTemporal = true;
             v.temporalFWHM = 4;
         }},
        {"TemporalHighPassFilter(2, \"cycles\")", "run1_LTR_THP2c.fmr",
         [](FMRPreprocessingValues& v) {
             // linearTrend stays off here, although the expected project name contains LTR: the
             // high-pass step alone has to give the same data.
             v.temporal = v.highPass = true;
             v.highPassValue = 2;
             v.highPassUnit = 1;
         }},
        {"LinearTrendRemoval()", "run1_LTR.fmr",
         [](FMRPreprocessingValues& v) { v.temporal = v.linearTrend = true; }},
    };
    // The other run whose volume is the target: the same blob, shifted by one row.
    const QString otherRun = writeFunctionalProject(dir.filePath(QStringLiteral("other")), kGeometry, 2,
                                                 [](int v, int s, int r, int c) { return blob(v, s, r + 1, c); });
    // Numbers the folders s0, d0, s1, d1 and so on. Several cases write run1_3DMCTS.fmr and would
    // overwrite each other in a shared folder.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QString scripted = writeRun(dir.filePath(QStringLiteral("s%1").arg(n)));
        const QString dialog = writeRun(dir.filePath(QStringLiteral("d%1").arg(n)));
        ++n;

        CerebrixZnDoc doc;
        ASSERT_TRUE(openFunctionalProject(doc, scripted));
        // Scripts then reach the document as run1_fmr, its file name with the dot replaced.
        registerNewDocumentForScripts(&doc);
        errors.clear();
        const QString call = QString::fromLatin1(c.call).replace(QStringLiteral("@TARGET@"), otherRun);
        // Array elements are evaluated from left to right, so the file name is read after the step
        // has run and belongs to this call.
        const QJSValue r = runMain(
            QStringLiteral("function Main() { return [run1_fmr.%1, run1_fmr.FileNameOfPreprocessdFMR]; }").arg(call));
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        ASSERT_TRUE(r.property(0).toBool()) << rec.lastMessageText().toStdString();
        const QString written = r.property(1).toString();
        EXPECT_EQ(QFileInfo(written).fileName(), QLatin1String(c.project));
        EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(scripted).absolutePath());
        EXPECT_EQ(doc.Prefix, QStringLiteral("run1"));   // the document stays on its own data
        EXPECT_FALSE(doc.mcUseOtherFMRAsTarget);          // the other run is a target for one call only

        CerebrixZnDoc other;
        ASSERT_TRUE(openFunctionalProject(other, dialog));
        FMRPreprocessingValues v = onlyStep(c.dialog);
        // The target's path is known only at run time, so it is filled in here and not in the case
        // table.
        if (v.mcUseOtherFMRAsTarget)
            v.mcTargetFMRFile = otherRun;
        DocumentPreprocessingSteps steps(other);
        const PreprocessingOutcome out = runFMRPreprocessing(other, v, fieldTextsOf(v), steps);
        ASSERT_FALSE(out.newProjectFile.isEmpty()) << rec.lastMessageText().toStdString();

        const std::vector<std::int16_t> mine = functionalProjectData(written);
        const std::vector<std::int16_t> theirs = functionalProjectData(out.newProjectFile);
        // 10 * 12 * 5 * 12 = 7200 samples. Without this check two empty results would compare as
        // equal.
        ASSERT_EQ(mine.size(), size_t(kGeometry.totalSamples()));
        EXPECT_TRUE(mine == theirs);
        // The step wrote to a new project, so the input can still be read for comparison. A step
        // that did nothing on both sides would pass the line above but fail here.
        EXPECT_FALSE(mine == functionalProjectData(scripted));   // the step changed something
    }
}

TEST_F(DocumentScriptSlots, OtherDocumentsAndFailedStepsAnswerFalseAndWriteNothing)
{
    // No such file is written: the name gives the script object anat_vmr, and the extension makes
    // it a document these slots must refuse.
    CerebrixZnDoc vmr;
    vmr.TypeExtension = QStringLiteral(".vmr");
    vmr.FileName = dir.filePath(QStringLiteral("anat.vmr"));
    registerNewDocumentForScripts(&vmr);
    const QString path = writeRun(dir.filePath(QStringLiteral("run")));
    CerebrixZnDoc fmr;
    ASSERT_TRUE(openFunctionalProject(fmr, path));
    fmr.InterSliceTime = 1000;   // 5 slices of 1000 ms do not fit in a TR of 2000 ms
    registerNewDocumentForScripts(&fmr);
    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    return [anat_vmr.CorrectMotion(1), anat_vmr.LinearTrendRemoval(), anat_vmr.SliceTimeCorrection(0),
            anat_vmr.SpatialGaussianSmoothing(4, "mm"), run1_fmr.SliceTimeCorrection(0),
            run1_fmr.FileNameOfPreprocessdFMR];
})"));
    // This has to come first: a call that throws gives no array, and its undefined elements would
    // also read as false.
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(r.property(quint32(i)).toBool()) << i;
    // A property that did not exist would read as "undefined", so this also shows that it is there
    // and empty.
    EXPECT_EQ(r.property(5).toString(), QString());
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("run"))).entryList(QDir::Files).size(), 2);   // run1.fmr, run1.stc
    // The refusal went to the log, not into a box.
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    EXPECT_FALSE(rec.logLines.filter(QStringLiteral("InterSliceTime > TR")).isEmpty())
        << rec.logLines.join(u'\n').toStdString();
}

TEST_F(DocumentScriptSlots, LinkVTCLinksWhatTheDocumentLinks)
{
    // Box along DimX 2-11, DimY 3-9, DimZ 4-13 of a 20 x 16 x 18 volume, resolution 3, 2 volumes.
    VtcFileRecord vtc;
    vtc.SourceFile = QStringLiteral("run1.fmr");
    vtc.NrOfVolumes = 2;
    vtc.YStart = 2;
    vtc.YEnd = 11;
    vtc.ZStart = 3;
    vtc.ZEnd = 9;
    vtc.XStart = 4;
    vtc.XEnd = 13;
    vtc.Data.resize(size_t(vtc.nrOfSamples()));
    // Neighbouring samples differ by 7, so data linked with a shift or in another order would not
    // compare as equal.
    for (size_t i = 0; i < vtc.Data.size(); ++i)
        vtc.Data[i] = std::uint16_t(100 + 7 * i);
    const QString path = dir.filePath(QStringLiteral("run1.vtc"));
    QString why;
    ASSERT_TRUE(writeVtcFile(path, vtc, why)) << why.toStdString();
    // Sets just the fields that make an in-memory document an anatomical volume large enough for
    // the box. Nothing is read from disk.
    const auto anatomical = [](CerebrixZnDoc& d, const char* name) {
        d.TypeExtension = QStringLiteral(".vmr");
        d.FileName = QString::fromLatin1(name);
        d.ResolutionX = 20;
        d.ResolutionY = 16;
        d.DimZ = 18;
    };
    CerebrixZnDoc scripted;
    anatomical(scripted, "anat.vmr");
    CerebrixZnDoc direct;
    anatomical(direct, "direct.vmr");
    CerebrixZnDoc fmr;
    fmr.TypeExtension = QStringLiteral(".fmr");
    fmr.FileName = QStringLiteral("func.fmr");
    registerNewDocumentForScripts(&scripted);
    registerNewDocumentForScripts(&fmr);
    // Three different refusals: an empty name, a file that does not exist, and a valid file on a
    // functional document.
    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    return [anat_vmr.LinkVTC(""), anat_vmr.LinkVTC("/no/such/run.vtc"), func_fmr.LinkVTC("%1")];
})")
                                   .arg(path));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    for (quint32 i = 0; i < 3; ++i)
        EXPECT_FALSE(r.property(i).toBool()) << i;
    // The refused calls must leave no link behind, so the link below starts from an unlinked
    // document.
    EXPECT_TRUE(scripted.LinkedVTCFile.isEmpty());
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();   // the failed link logged

    ScriptProject project;
    project.addScript(QStringLiteral("link.qs"), QStringLiteral("function Link(p) { return anat_vmr.LinkVTC(p); }"));
    runtime.project() = std::move(project);
    ASSERT_TRUE(runtime.callFunction(QStringLiteral("Link"), {QJSValue(path)}).toBool()) << rec.lastMessageText().toStdString();
    // The same file linked without a script, on a document that was never registered, is the
    // reference for the comparisons below.
    ASSERT_TRUE(direct.linkVTCFile(path, 0));
    EXPECT_EQ(scripted.LinkedVTCFile, direct.LinkedVTCFile);
    EXPECT_EQ(scripted.VTCLinked, direct.VTCLinked);
    // The fixed number makes sure that the two documents do not agree merely because neither was
    // filled.
    EXPECT_EQ(scripted.VTCNrOfVolumes, 2);
    EXPECT_EQ(scripted.VTCNrOfVolumes, direct.VTCNrOfVolumes);
    EXPECT_EQ(scripted.VTCXStart, direct.VTCXStart);
    EXPECT_EQ(scripted.VTCZEnd, direct.VTCZEnd);
    EXPECT_TRUE(scripted.VTCData == direct.VTCData);
}

}  // namespace
