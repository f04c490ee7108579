// Mosaic projects from scripts: CreateProjectMosaicFMR over a series of
// Siemens mosaic DICOM files (896 x 896 images of 48 tiles of 128 x 128,
// data/mosaic_series.py) gives the slice data numpy cuts from the images;
// refused creations log their reason and answer null.
#include "app/cerebrix_zn.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "scripting/cerebrix_zn_interface.h"
#include "scripting/script_runtime.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MosaicScriptCreation : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        app = std::make_unique<CerebrixZnInterface>(nullptr);
        app->setScriptRuntime(&runtime);
        QObject::connect(&runtime, &ScriptRuntime::error, &runtime,
                         [this](const QString& m, const QString&, int) { errors << m; });
    }
    void TearDown() override
    {
        app.reset();
        MainWindowSuite::TearDown();
    }
    QJSValue runMain(const QString& code)
    {
        ScriptProject project;
        project.addScript(QStringLiteral("test.qs"), code);
        runtime.project() = std::move(project);
        return runtime.callFunction(QStringLiteral("Main"));
    }
    QByteArray bytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    RecordingFeedback rec;
    ScriptRuntime runtime;
    std::unique_ptr<CerebrixZnInterface> app;
    QStringList errors;
};

TEST_F(MosaicScriptCreation, MosaicSeriesBecomesTheSliceDataNumpyCuts)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "python3 is needed";
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(bytes(QStringLiteral(CXZN_TEST_DATA_DIR "/mosaic_series.py"))), out,
                          {dir.path(), QStringLiteral("3")}))
        << out.toStdString();
    const QByteArray expected = bytes(dir.filePath(QStringLiteral("expected.stc")));
    ASSERT_EQ(expected.size(), 48 * 3 * 128 * 128 * 2);
    const QString first = dir.filePath(QStringLiteral("series/vol_0001.dcm"));
    const struct {
        const char* label;
        const char* sizes;   // x_res, y_res, bytes per pixel, folder, volumes per image side, bf_x_res, bf_y_res
        int slices;
        const char* result;
    } cases[] = {
        // The whole image first (as the create-project dialog repeats its creations in the log).
        {"image-first", "896, 896, 2, \"%1\", 1, 128, 128", 48, "128 128 48 3"},
        // One tile first, the mosaic image last.
        {"tile-first", "128, 128, 2, \"%1\", 1, 896, 896", 48, "128 128 48 3"},
        // More slices than the 49 tiles: refused, the reason logged, no box.
        {"too-many-slices", "896, 896, 2, \"%1\", 1, 128, 128", 50, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        rec.clear();
        errors.clear();
        const QString target = dir.filePath(QLatin1String(c.label));
        ASSERT_TRUE(QDir().mkpath(target));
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
        if (c.slices == 48) {
            EXPECT_TRUE(bytes(target + QStringLiteral("/run.stc")) == expected);
        } else {
            EXPECT_FALSE(rec.logLines.filter(QStringLiteral("do not fit")).isEmpty())
                << rec.logLines.join(u'\n').toStdString();
        }
    }
}

}  // namespace
