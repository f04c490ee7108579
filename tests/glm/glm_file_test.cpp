// GLM files of an independent Python writer (versions 1 to 4; FMR, VTC and
// MTC data; random effects, also the version-2 codes) read field by field,
// written back byte for byte, and refused without touching the current GLM.

#include "document/cerebrix_zn_doc.h"
#include "foundation/numerics/linear_least_squares.h"
#include "foundation/recording_feedback.h"
#include "foundation/safe_write.h"
#include "glm/glm_surface.h"
#include "tests/document/document_test_support.h"   // fileBytes
#include "tests/support/file_size_limit.h"
#include "tests/support/python_reference.h"
#include "views/slice/voxel_plots.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <map>
#include <numeric>

namespace {

struct Written {
    int predictors = 0, maps = 0;
    double sum = 0;
};

class GlmFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(QString::fromUtf8(fileBytes(testDataPath(QStringLiteral("glm_writer.py")))), out, {dir.path()}))
            << out.toStdString();
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            written[f[0]] = {f[1].toInt(), f[2].toInt(), f[3].toDouble()};
        }
        oldCurrent = QDir::currentPath();
        vmr.TypeExtension = ".vmr";
        fmr.TypeExtension = ".fmr";
        fmr.ResolutionX = 3, fmr.ResolutionY = 2, fmr.NrOfSlices = 2;
        GLMSurfaceAccess surface;
        surface.vertexCount = [](SurfaceMesh*) { return 12; };
        setGLMSurfaceAccess(surface);
    }
    void TearDown() override
    {
        resetGLMSurfaceAccess();
        QDir::setCurrent(oldCurrent);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    static double mapSum(const CerebrixZnDoc& d)
    {
        return std::accumulate(d.glmBetaMaps.begin(), d.glmBetaMaps.end(), 0.0);
    }

    QTemporaryDir dir;
    std::map<QString, Written> written;
    CerebrixZnDoc vmr, fmr;
    RecordingFeedback rec;
    QString oldCurrent;
    SurfaceMesh* const mesh = reinterpret_cast<SurfaceMesh*>(0x10);   // only handed to the surface access
};

}  // namespace

TEST_F(GlmFile, VersionsAndTypesReadFieldByField)
{
    struct Case {
        const char* file;
        CerebrixZnDoc* doc;
        int dataType;
        int version, type;
        bool rfx;
        int subjects, confounds, studies, timePoints;
        bool psc;
        int z;
        bool serial;
    } cases[] = {
        {"vtc4.glm", &vmr, 2, 4, 1, false, 0, 1, 1, 6, false, 0, true},
        {"fmr4.glm", &fmr, 1, 4, 0, false, 0, 3, 3, 9, true, 0, false},
        {"mtc4.glm", &vmr, 3, 4, 2, true, 2, 2, 2, 12, false, 1, false},
        {"vtc3.glm", &vmr, 2, 3, 1, false, 0, 2, 2, 12, false, 0, false},
        {"rfx2.glm", &vmr, 2, 2, 1, true, 3, 3, 3, 18, false, 0, false},
        {"vtc1.glm", &vmr, 2, 1, 1, false, 0, 1, 1, 6, false, 0, false},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc& d = *c.doc;
        const Written& w = written[c.file];
        ASSERT_TRUE(d.readGLMFile(path(c.file), c.dataType, mesh, 1)) << c.file;
        EXPECT_EQ(std::make_tuple(d.glmFileVersion, d.glmType, d.glmRFX), std::make_tuple(c.version, c.type, c.rfx))
            << c.file;
        EXPECT_EQ(d.NrOfPredictors, w.predictors) << c.file;
        EXPECT_EQ(d.getNrOfConfounds(), c.confounds) << c.file;
        EXPECT_EQ(d.NrOfStudies, c.studies) << c.file;
        EXPECT_EQ(d.nrOfListedStudies, c.studies) << c.file;
        EXPECT_EQ(d.glmNrOfTimePoints, c.timePoints) << c.file;
        EXPECT_EQ(d.glmPSCTransformation, c.psc) << c.file;
        EXPECT_EQ(d.glmZTransformation, c.z) << c.file;
        EXPECT_EQ(d.CorrectForSerialCorrelations, c.serial) << c.file;
        EXPECT_EQ(d.glmBetaMaps.size(), size_t(w.maps) * 12) << c.file;
        EXPECT_NEAR(mapSum(d), w.sum, 1e-3) << c.file;
        EXPECT_EQ(d.PredictorNames.size(), w.predictors) << c.file;
        EXPECT_EQ(d.glmPredictorLabels.value(1), QStringLiteral("Predictor: 2")) << c.file;
        EXPECT_EQ(d.glmPredictorColorsB.at(1), 254) << c.file;
        EXPECT_EQ(d.designPredictorNames, d.PredictorNames) << c.file;
        EXPECT_EQ(d.designNrOfTimePoints, c.timePoints) << c.file;
        EXPECT_EQ(d.glmFileName, path(c.file)) << c.file;
        EXPECT_EQ(QDir::currentPath(), dir.path()) << c.file;   // the file's folder
        // Random effects have no design matrix: the design holds no values.
        EXPECT_EQ(d.designPredictorValues.size(), c.rfx ? 0 : size_t(c.timePoints) * size_t(w.predictors)) << c.file;
        if (!c.rfx) {
            EXPECT_EQ(d.GLMDesignMatrix.size(), size_t(c.timePoints) * size_t(w.predictors)) << c.file;
            EXPECT_EQ(d.GLMDesignMatrix[5], 5.0f / 8.0f) << c.file;
            EXPECT_EQ(d.getPredTCValue(1, 1), d.GLMDesignMatrix[size_t(w.predictors) + 1]) << c.file;
            EXPECT_EQ(std::make_pair(nr::NPT_STAT, nr::NPRAED_STAT), std::make_pair(c.timePoints, w.predictors));
        }
    }
    // Fields of single files.
    ASSERT_TRUE(vmr.readGLMFile(path("vtc3.glm"), 2, nullptr, 1));
    EXPECT_EQ(vmr.glmMaskFile, QStringLiteral("C:/masks/cortex.msk"));
    EXPECT_EQ(vmr.StudyNames.value(1), QStringLiteral("C:/d/S02_run1.vtc"));
    EXPECT_EQ(vmr.glmNrOfMaskVoxels, 77);
    EXPECT_EQ(vmr.glmXtXInverse[6], 0.5f);
    ASSERT_TRUE(vmr.readGLMFile(path("mtc4.glm"), 3, mesh, 1));
    EXPECT_EQ(vmr.StudySSMNames, (QStringList{"/d/S01.ssm", "/d/S02.ssm"}));
    EXPECT_EQ(vmr.glmNrOfSubjectPredictors, 3);
    EXPECT_EQ(vmr.glmSeparatePredictors, 2);
    ASSERT_TRUE(fmr.readGLMFile(path("fmr4.glm"), 1, nullptr, 1));
    EXPECT_EQ(fmr.glmNrOfConfoundsPerStudy, (std::vector<int>{1, 1, 1}));
    ASSERT_TRUE(vmr.readGLMFile(path("vtc1.glm"), 2, nullptr, 1));
    EXPECT_EQ(vmr.glmNrOfMaskVoxels, -1);
    EXPECT_EQ(std::make_tuple(vmr.GLMBox.XStart, vmr.GLMBox.ZEnd, vmr.GLMBox.Resolution), std::make_tuple(10, 34, 2));
}

TEST_F(GlmFile, WrittenAsPythonAndShownByTheBetaPlot)
{
    for (const auto& [file, dataType] : {std::pair{"vtc4.glm", 2}, std::pair{"fmr4.glm", 1}, std::pair{"mtc4.glm", 3}}) {
        CerebrixZnDoc& d = dataType == 1 ? fmr : vmr;
        ASSERT_TRUE(d.readGLMFile(path(file), dataType, mesh, 1)) << file;
        ASSERT_TRUE(d.saveGLMFile(path("ours.glm"), dataType, mesh)) << file;
        EXPECT_EQ(fileBytes(path("ours.glm")), fileBytes(path(file))) << file;
        EXPECT_EQ(d.glmFileName, path("ours.glm"));
    }
    // The voxel beta plot reads the estimates (maps 2..4) of the loaded GLM.
    ASSERT_TRUE(vmr.readGLMFile(path("vtc4.glm"), 2, nullptr, 1));
    std::vector<std::vector<float>> curves;
    ASSERT_TRUE(voxelBetaValues(vmr, 12, 22, 32, curves));   // cell (1, 1, 1): element 10
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].size(), 3u);
    for (int b = 0; b < 3; ++b)
        EXPECT_FLOAT_EQ(curves[0][size_t(b)], float(((2 + b) * 12 + 10) % 97) * 0.125f + 1.0f) << b;
    // Through the file choosers: ".glm" is appended, a cancel does nothing.
    rec.fileAnswers = {path("chosen"), path("vtc3"), QString()};
    vmr.saveGLM(2, nullptr);
    EXPECT_EQ(fileBytes(path("chosen.glm")), fileBytes(path("vtc4.glm")));
    vmr.loadGLM(2, nullptr);
    EXPECT_EQ(vmr.glmFileName, path("vtc3.glm"));
    EXPECT_EQ(vmr.NrOfStudies, 2);
    vmr.loadGLM(2, nullptr);
    EXPECT_EQ(vmr.glmFileName, path("vtc3.glm"));
    ASSERT_TRUE(vmr.readGLMFile(path("vtc4.glm"), 2, nullptr, 1));
    // A failed write is reported and does not name the GLM.
    rec.messages.clear();
    EXPECT_FALSE(vmr.saveGLMFile(path("no/such/folder.glm"), 2, nullptr));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith("ERROR: Unable to open GLM file for writing!"));
    EXPECT_EQ(vmr.glmFileName, path("vtc4.glm"));
    // A disk that fills up after the file was opened: the write, not the
    // opening, failed, for the system's reason; the old file stays.
    ASSERT_TRUE(vmr.saveGLMFile(path("kept.glm"), 2, nullptr));
    const QByteArray kept = fileBytes(path("kept.glm"));
    ASSERT_GT(kept.size(), 64);
    rec.messages.clear();
    {
        const FileSizeLimit limit(rlim_t(kept.size() / 2));
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(vmr.saveGLMFile(path("kept.glm"), 2, nullptr));
    }
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.startsWith("ERROR: Unable to write GLM file!")) << rec.messages[0].text.toStdString();
    EXPECT_TRUE(rec.messages[0].text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << rec.messages[0].text.toStdString();
    EXPECT_EQ(fileBytes(path("kept.glm")), kept);
    rec.messages.clear();
    // No GLM: nothing is written.
    CerebrixZnDoc empty;
    EXPECT_FALSE(empty.saveGLMFile(path("none.glm"), 2, nullptr));
    EXPECT_FALSE(QFile::exists(path("none.glm")));
    ASSERT_EQ(rec.messages.size(), 1u);
}

TEST_F(GlmFile, RefusalsKeepTheCurrentGLM)
{
    const QByteArray vtc4 = fileBytes(path("vtc4.glm"));
    QByteArray huge = vtc4;
    const qint32 many = 0x7fffffff;
    huge.replace(4, 4, reinterpret_cast<const char*>(&many), 4);   // predictors
    // Random effects: subjects x predictors per subject past the 32-bit range.
    QByteArray hugeRfx = fileBytes(path("mtc4.glm"));
    const qint32 subjects = 1124073494, perSubject = 83;
    hugeRfx.replace(4, 4, reinterpret_cast<const char*>(&subjects), 4);
    hugeRfx.replace(8, 4, reinterpret_cast<const char*>(&perSubject), 4);
    // Random effects: time points no block of the file holds (the studies have 18).
    QByteArray rfxPoints26 = fileBytes(path("rfx2.glm")), rfxPoints30 = rfxPoints26;
    const qint32 points26 = 1 << 26, points30 = 1 << 30;
    rfxPoints26.replace(11, 4, reinterpret_cast<const char*>(&points26), 4);
    rfxPoints30.replace(11, 4, reinterpret_cast<const char*>(&points30), 4);
    // The block naming a GLM's referenced VTCs, cut after its first name.
    QByteArray cutReferences = vtc4 + QByteArray("CXZNRVTC\x01\x00\x01\x00\x00\x00", 14) + QByteArray("a.vtc", 6);
    QByteArray version9 = vtc4;
    version9[0] = 9;
    QString why;
    ASSERT_TRUE(saveBytesSafely(path("cut.glm"), vtc4.left(vtc4.size() - 5), why));
    ASSERT_TRUE(saveBytesSafely(path("huge.glm"), huge, why));
    ASSERT_TRUE(saveBytesSafely(path("cut_references.glm"), cutReferences, why));
    ASSERT_TRUE(saveBytesSafely(path("v9.glm"), version9, why));
    ASSERT_TRUE(saveBytesSafely(path("huge_rfx.glm"), hugeRfx, why));
    ASSERT_TRUE(saveBytesSafely(path("rfx_points26.glm"), rfxPoints26, why));
    ASSERT_TRUE(saveBytesSafely(path("rfx_points30.glm"), rfxPoints30, why));
    ASSERT_TRUE(saveBytesSafely(path("fmr_other.glm"), fileBytes(path("fmr4.glm")), why));
    fmr.NrOfSlices = 3;   // another project than the GLM's

    struct Case {
        const char* file;
        CerebrixZnDoc* doc;
        int dataType;
        const char* message;
    } cases[] = {
        {"fmr4.glm", &vmr, 2, "ERROR: GLM type does not fit to current document type!\n\nThe file contains a "
                              "FMR-STC GLM, but the document expects a VMR-VTC GLM."},
        {"vtc1.glm", &fmr, 1, "ERROR: You try to read a .VMR GLM into a .FMR project !"},
        {"fmr_other.glm", &fmr, 1, "ERROR: Dimensions of FMR GLM do not fit to loaded .FMR project !"},
        {"cut.glm", &vmr, 2, "ERROR: The GLM file ends before the data its header announces."},
        {"huge.glm", &vmr, 2, "ERROR: The GLM file"},
        {"cut_references.glm", &vmr, 2, "ERROR: The GLM file's list of referenced VTCs is cut short or damaged."},
        {"v9.glm", &vmr, 2, "ERROR: Unsupported GLM file version 9."},
        {"huge_rfx.glm", &vmr, 3, "ERROR: The GLM file ends before the data its header announces."},
        {"missing.glm", &vmr, 2, "ERROR: Unable to open GLM file for reading!"},
        {"rfx_points26.glm", &vmr, 2, "ERROR: The GLM file gives 67108864 time points, more than its 3 studies hold (18)."},
        {"rfx_points30.glm", &vmr, 2, "ERROR: The GLM file gives 1073741824 time points, more than its 3 studies hold (18)."},
        // No design block holds them: nothing may loop over the count.
        {"points31.glm", &vmr, 2, "ERROR: The GLM file gives 2147483647 time points but no predictor."},
    };
    ASSERT_TRUE(vmr.readGLMFile(path("vtc3.glm"), 2, nullptr, 1));
    fmr.NrOfPredictors = 7;   // an unsaved GLM of the FMR project
    fmr.glmBetaMaps.assign(10, 1.0f);
    for (const Case& c : cases) {
        rec.messages.clear();
        const int predictors = c.doc->NrOfPredictors;
        const size_t maps = c.doc->glmBetaMaps.size();
        const int designPoints = c.doc->designNrOfTimePoints;
        const std::vector<float> designValues = c.doc->designPredictorValues;
        EXPECT_FALSE(c.doc->readGLMFile(path(c.file), c.dataType, nullptr, 1)) << c.file;
        ASSERT_EQ(rec.messages.size(), 1u) << c.file;
        EXPECT_TRUE(rec.messages[0].text.startsWith(c.message)) << rec.messages[0].text.toStdString();
        EXPECT_EQ(c.doc->NrOfPredictors, predictors) << c.file;
        EXPECT_EQ(c.doc->glmBetaMaps.size(), maps) << c.file;
        EXPECT_EQ(c.doc->designNrOfTimePoints, designPoints) << c.file;
        EXPECT_EQ(c.doc->designPredictorValues, designValues) << c.file;
    }
    EXPECT_EQ(vmr.NrOfStudies, 2);
    // Mesh GLMs need the surface window.
    resetGLMSurfaceAccess();
    rec.messages.clear();
    EXPECT_FALSE(vmr.readGLMFile(path("mtc4.glm"), 3, mesh, 1));
    EXPECT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(vmr.NrOfPredictors, 5);

    // The overlay type check asks before a GLM of another type goes.
    rec.answers.push_back(false);
    EXPECT_FALSE(vmr.checkOverlayGLMType(1));
    EXPECT_EQ(vmr.NrOfPredictors, 5);
    EXPECT_TRUE(rec.messages.back().text.contains("The data is from a VMR-VTC GLM, but the current document expects "
                                                  "a FMR-STC GLM."));
    rec.answers.push_back(true);
    EXPECT_TRUE(vmr.checkOverlayGLMType(1));
    EXPECT_TRUE(vmr.glmBetaMaps.empty());
    EXPECT_EQ(std::make_tuple(vmr.NrOfPredictors, vmr.glmType, vmr.nrOfListedStudies), std::make_tuple(0, -1, 0));
}

TEST_F(GlmFile, RandomEffectsSwitchFdrBySubjectCount)
{
    struct Case {
        int minimum;
        bool enabled;
    } cases[] = {{10, false}, {3, true}, {2, true}};
    for (const Case& c : cases) {
        vmr.fdrEnabled = !c.enabled;
        ASSERT_TRUE(vmr.readGLMFile(path("rfx2.glm"), 2, nullptr, 1, c.minimum));
        EXPECT_EQ(vmr.fdrEnabled, c.enabled) << c.minimum;
    }
}
