// Mosaic projects from scripts: CreateProjectMosaicFMR over a series of
// Siemens mosaic DICOM files (896 x 896 images of 48 tiles of 128 x 128,
// data/mosaic_series.py) gives the slice data numpy cuts from the images;
// refused creations (among them one whose data another creation is
// writing) log their reason and answer null. A script then takes
// the project through slice timing, motion correction, smoothing and a
// protocol without a click, to the data the preprocessing dialog writes.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/output_claim.h"
#include "preprocessing/curve_sink.h"
#include "preprocessing/preprocessing_run.h"
#include "preprocessing/stc_files.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "scripting/script_session.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/functional_project.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MosaicScriptCreation : public MainWindowSuite
{
protected:
    // The main window's own script engine, as a start-up script meets it.
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        app = std::make_unique<CerebrixZnInterface>(nullptr);   // no application object: no second window
        window->defaultScriptProject = dir.filePath(QStringLiteral("scripts.qsa"));
        window->initQtScripting();
        ASSERT_TRUE(window->scriptSession());
        QObject::connect(&runtime(), &ScriptRuntime::error, &runtime(),
                         [this](const QString& m, const QString&, int) { errors << m; });
    }
    void TearDown() override
    {
        MainWindowSuite::TearDown();
        app.reset();
    }
    ScriptRuntime& runtime() { return window->scriptSession()->runtime(); }
    QJSValue runMain(const QString& code)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("test.qs"), code);
        runtime().project() = std::move(project);
        return runtime().callFunction(QStringLiteral("Main"));
    }
    // Writes the mosaic series of `volumes` volumes and numpy's cut of it.
    void writeSeries(int volumes)
    {
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testDataPath(QStringLiteral("mosaic_series.py")))), out,
                              {dir.path(), QString::number(volumes)}))
            << out.toStdString();
    }

    RecordingFeedback rec;
    std::unique_ptr<CerebrixZnInterface> app;
    QStringList errors;
};

TEST_F(MosaicScriptCreation, MosaicSeriesBecomesTheSliceDataNumpyCuts)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom", "nibabel");
    writeSeries(3);
    const QByteArray expected = fileBytes(dir.filePath(QStringLiteral("expected.stc")));
    ASSERT_EQ(expected.size(), 48 * 3 * 128 * 128 * 2);
    const QString first = dir.filePath(QStringLiteral("series/vol_0001.dcm"));
    const struct {
        const char* label;
        const char* sizes;   // x_res, y_res, bytes per pixel, folder, volumes per image side, bf_x_res, bf_y_res
        int slices;
        const char* result;
        bool claimed = false;   // another creation of the same data is running
    } cases[] = {
        // The whole image first (as the create-project dialog repeats its creations in the log).
        {"image-first", "896, 896, 2, \"%1\", 1, 128, 128", 48, "128 128 48 3"},
        // One tile first, the mosaic image last.
        {"tile-first", "128, 128, 2, \"%1\", 1, 896, 896", 48, "128 128 48 3"},
        // More slices than the 49 tiles: refused, the reason logged, no box.
        {"too-many-slices", "896, 896, 2, \"%1\", 1, 128, 128", 50, "null"},
        // The same data prefix in the same folder while another run writes it: refused, nothing written.
        {"claimed", "896, 896, 2, \"%1\", 1, 128, 128", 48, "null", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        rec.clear();
        errors.clear();
        const QString target = dir.filePath(QLatin1String(c.label));
        ASSERT_TRUE(QDir().mkpath(target));
        const QString data = target + QStringLiteral("/run.stc");
        QLockFile other(OutputClaim::claimFileName(data));   // the first creation's claim
        if (c.claimed) {
            ASSERT_TRUE(other.tryLock(0));
        }
        const QString call = QStringLiteral("CerebrixZn.CreateProjectMosaicFMR(\"DICOM\", \"%1\", 3, 0, false, %2, "
                                            "\"run-\", false, %3)")
                                 .arg(first)
                                 .arg(c.slices)
                                 .arg(QString::fromLatin1(c.sizes).arg(target));
        const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    var fmr = %1;
    if (fmr == null) return "null";
    return [fmr.DimX, fmr.DimY, fmr.NrOfSlices, fmr.NrOfVolumes].join(" ");
})")
                                       .arg(call));
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(r.toString(), QLatin1String(c.result)) << rec.logLines.join(u'\n').toStdString();
        EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
        if (c.claimed) {
            EXPECT_TRUE(rec.logLines.contains(
                QStringLiteral("// Script: no project was created - \"%1\" exists already.").arg(data)))
                << rec.logLines.join(u'\n').toStdString();
            EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden).join(u' '), QStringLiteral("run.stc.claim"));
        } else if (c.slices == 48) {
            EXPECT_TRUE(fileBytes(target + QStringLiteral("/run.stc")) == expected);
            EXPECT_FALSE(QFileInfo::exists(OutputClaim::claimFileName(data)));   // ended with the creation
        } else {
            EXPECT_FALSE(rec.logLines.filter(QStringLiteral("do not fit")).isEmpty())
                << rec.logLines.join(u'\n').toStdString();
        }
    }
}

TEST_F(MosaicScriptCreation, AScriptTakesTheSeriesToAPreprocessedProjectLikeTheDialog)
{
    SKIP_WITHOUT_PYTHON("numpy", "pydicom", "nibabel");
    RecordingCurveSink curves;
    writeSeries(3);
    const QString target = dir.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(writeBlocksProtocol(target));

    const QJSValue r = runMain(QStringLiteral(R"(function Main() {
    var fmr = CerebrixZn.CreateProjectMosaicFMR("DICOM", "%1", 3, 0, false, 48, "run-", false, 896, 896, 2, "%2",
                                                1, 128, 128);
    fmr.TR = 2000;
    fmr.InterSliceTime = 40;
    fmr.PixelSizeOfSliceDimX = 2;
    fmr.PixelSizeOfSliceDimY = 2;
    fmr.SliceThickness = 2.5;
    fmr.GapThickness = 0.5;
    if (!fmr.Save() || !fmr.SliceTimeCorrection(0)) return "slice timing";
    var a = CerebrixZn.OpenDocument(fmr.FileNameOfPreprocessdFMR);
    if (a == null || !a.CorrectMotion(1)) return "motion correction";
    var b = CerebrixZn.OpenDocument(a.FileNameOfPreprocessdFMR);
    if (b == null || !b.SpatialGaussianSmoothing(4, "mm")) return "smoothing";
    var c = CerebrixZn.OpenDocument(b.FileNameOfPreprocessdFMR);
    if (c == null || !c.LinkStimulationProtocol("blocks.prt") || !c.Save()) return "protocol";
    return b.FileNameOfPreprocessdFMR;
})")
                                     .arg(dir.filePath(QStringLiteral("series/vol_0001.dcm")), target));
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QString result = r.toString();
    ASSERT_TRUE(QFileInfo(result).isFile()) << result.toStdString() << "\n" << rec.logLines.join(u'\n').toStdString();
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();   // not one box to click

    CerebrixZnDoc last;
    ASSERT_TRUE(openFunctionalProject(last, result));
    EXPECT_EQ(last.protocolFileName, QStringLiteral("blocks.prt"));
    EXPECT_EQ(last.conditions.size(), 1u);

    // The same three steps from the preprocessing dialog, on the created project.
    CerebrixZnDoc created;
    ASSERT_TRUE(openFunctionalProject(created, target + QStringLiteral("/untitled.fmr")));
    FMRPreprocessingValues v;
    v.meanIntensity = v.temporal = false;
    v.sliceTiming = v.motionCorrection = v.spatial = true;
    v.TR = 2000;
    v.interSliceTime = 40;
    v.inplaneX = v.inplaneY = 2;
    v.sliceThickness = 2.5f;
    v.gapThickness = 0.5f;
    v.ascending = true;
    v.interleaved = false;
    v.sliceInterpolation = 1;
    v.mcInterpolation = 1;
    v.mcReducedData = false;
    v.spatialFWHM = 4;
    v.newSTCPrefix = QStringLiteral("dlg");
    v.newFMRFileName = QStringLiteral("dlg.fmr");
    DocumentPreprocessingSteps steps(created);
    const PreprocessingOutcome out = runFMRPreprocessing(created, v, fieldTextsOf(v), steps);
    ASSERT_FALSE(out.newProjectFile.isEmpty()) << rec.lastMessageText().toStdString();
    const std::vector<std::int16_t> scripted = functionalProjectData(result);
    ASSERT_EQ(scripted.size(), size_t(128) * 128 * 48 * 3);
    EXPECT_TRUE(scripted == functionalProjectData(out.newProjectFile));
}

}  // namespace
