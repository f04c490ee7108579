// Projects created from DICOM series that pydicom wrote from its MR_small.dcm
// (data/creation_fixtures.py), checked by an independent numpy reader of the
// written slice data and 16-bit volume, and against the slice centres the
// headers give. The document's loader loads each next image ahead on a
// helper thread: its projects are those of a loader that loads every image
// when it is asked for it.

#include "document/cerebrix_zn_doc.h"
#include "import/creation/creation_run.h"
#include "import/creation/project_creation.h"
#include "import/creation/source_discovery.h"
#include "tests/import/import_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>

#include <functional>
#include <map>
#include <numeric>

#include <sched.h>
#include <sys/resource.h>

namespace {

struct CreationTag {};

class DicomCreationTest : public PythonFixtureTest<CreationTag> {
protected:
    static void SetUpTestSuite() { runFixtureScript("creation_fixtures.py"); }
    void SetUp() override
    {
        PythonFixtureTest<CreationTag>::SetUp();
        m_cwd = QDir::currentPath();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_cwd);
        PythonFixtureTest<CreationTag>::TearDown();
    }
    static QJsonObject check(const QStringList& args)
    {
        QFile file(testDataPath(QStringLiteral("creation_fixtures.py")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString out;
        EXPECT_TRUE(runPython(QString::fromUtf8(file.readAll()), out, QStringList{dir->path(), "check"} + args))
            << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
    static QString target(const QString& name)
    {
        QDir(dir->path()).mkpath(name);
        return fixture(name);
    }
    // `count` files in a folder of their own: the eight large images in turn, over and over.
    static QStringList largeImages(const QString& name, int count)
    {
        const QString folder = target(name);
        QStringList files;
        for (int k = 0; k < count; ++k) {
            const QString f = QDir(folder).filePath(QStringLiteral("big-%1.dcm").arg(k + 1));
            EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("fmr_large/big-%1.dcm").arg(k % 8 + 1)), f));
            files << f;
        }
        return files;
    }
    // A series of 64 x 64 DICOM images from the fixture folder `series`.
    void fillSeries(CerebrixZnDoc& doc, const QString& series, const QString& first, int slices, const QString& out)
    {
        doc.createSourceFormat = QStringLiteral("DICOM");
        doc.createSourceFolder = fixture(series);
        doc.createFirstSourceFile = fixture(series + "/" + first);
        doc.createTargetFolder = out;
        doc.createNrOfSlices = slices;
        doc.createImageColumns = 64;
        doc.createImageRows = 64;
        doc.createDelimiter = QStringLiteral("-");
    }
    void fillFmr(CerebrixZnDoc& doc, const QString& series, const QString& first, int slices, int volumes,
                 const QString& out)
    {
        fillSeries(doc, series, first, slices, out);
        doc.createFMR = true;
        doc.createNrOfVolumes = volumes;
        doc.createDataPrefix = QStringLiteral("run1");
        doc.createDataExtension = QStringLiteral("stc");
    }
    void fillVmr(CerebrixZnDoc& doc, const QString& series, const QString& first, int slices, const QString& out)
    {
        fillSeries(doc, series, first, slices, out);
        doc.createVMR = true;
    }
    QString m_cwd;
};

// Every image loaded when it is asked for, by the document's own DICOM load.
class PlainDicomLoader final : public CreationImageLoader {
public:
    bool load(CerebrixZnDoc& doc, const ImageLoad& image) override
    {
        return image.kind == ImageLoad::Kind::Dicom && doc.loadDicomFormat(image.file, image.frameIndex);
    }
};

int threadsOfProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The files below `folder` by relative name, with their bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        files[QDir(folder).relativeFilePath(f)] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    return files;
}

ImageLoad dicomImage(const QString& file)
{
    ImageLoad im;
    im.kind = ImageLoad::Kind::Dicom;
    im.file = file;
    return im;
}

QString line(const char* key, double value)
{
    return QString::asprintf("%s%10.6f", key, value);
}

TEST_F(DicomCreationTest, FmrSliceDataEqualPydicomPixelsInBothStorageFormats)
{
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        const QString out = target(QStringLiteral("fmr_out%1").arg(format));
        CerebrixZnDoc doc;
        doc.DataStorageFormat = format;
        fillFmr(doc, "fmr", "img-1.dcm", 2, 3, out);
        ASSERT_TRUE(doc.createProject(true)) << rec.lastMessageText().toStdString();
        const QJsonObject r = check({"stc", fixture("fmr"), out, QString::number(format), "2", "3", "run1", "stc"});
        EXPECT_TRUE(r["equal"].toBool());
        EXPECT_EQ(r["side"].toInt(), 64);
        EXPECT_EQ(doc.ResolutionX, 64);
        EXPECT_EQ(doc.NrOfVolumes, 3);
        EXPECT_TRUE(doc.VoxelResolutionVerified);
        EXPECT_FLOAT_EQ(doc.InplaneResolutionX, 0.5f);
        EXPECT_FLOAT_EQ(doc.InplaneResolutionY, 0.75f);
        EXPECT_FLOAT_EQ(doc.SliceThickness, 4.0f);
        EXPECT_FLOAT_EQ(doc.SliceGap, 1.0f);
        EXPECT_EQ(doc.FileName, QDir(out).filePath("untitled.fmr"));

        // Slice centres: the header position moved by half the image along rows and columns.
        const QJsonArray c = reference["fmr_centres"].toArray();
        const QList<QByteArray> pos = fileBytes(QDir(out).filePath("untitled_FMR.pos")).split('\n');
        ASSERT_EQ(pos.size(), 23);
        EXPECT_EQ(QString(pos[3]), line("Slice1CenterX:    ", c[0][0].toDouble()));
        EXPECT_EQ(QString(pos[4]), line("Slice1CenterY:     ", c[0][1].toDouble()));
        EXPECT_EQ(QString(pos[8]), line("SliceNCenterZ:     ", c[1][2].toDouble()));
        EXPECT_EQ(QString(pos[15]), QStringLiteral("MatrixRows:               64"));
        EXPECT_EQ(QString(pos[19]), line("SliceThickness:   ", 4.0));
        EXPECT_EQ(QString(pos[20]), line("GapThickness:     ", 1.0));
        EXPECT_EQ(doc.FunctionalPosition.PosInfosVerified, 1);
        EXPECT_FLOAT_EQ(doc.FunctionalPosition.SliceNCenterZ, float(c[1][2].toDouble()));
    }
}

TEST_F(DicomCreationTest, NonSquareImagesAreCentredLikeNumpyPad)
{
    const QString out = target("rect_out");
    CerebrixZnDoc doc;
    fillFmr(doc, "rect", "rect-1.dcm", 2, 2, out);
    doc.createImageColumns = 80;
    ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.ResolutionX, 80);
    EXPECT_EQ(doc.ResolutionY, 80);
    EXPECT_TRUE(rec.statusTexts.join('|').contains(
        QLatin1String("INFO: Image dimensions - 64 x 80 - are not square. Created images will be centered in a 80 x "
                      "80 matrix.")));
    const QJsonObject r = check({"stc", fixture("rect"), out, "1", "2", "2", "run1", "stc"});
    EXPECT_TRUE(r["equal"].toBool());
    EXPECT_EQ(r["side"].toInt(), 80);
    EXPECT_FLOAT_EQ(doc.FoVRows, 60.0f);   // the square's 80 rows x 0.75
    EXPECT_FLOAT_EQ(doc.FoVCols, 40.0f);   // 80 x 0.5

    // The volume keeps the images' own fields: 64 rows x 0.75 mm, 80 columns x 0.5 mm.
    const QString vmrOut = target("rect_vmr_out");
    CerebrixZnDoc vmr;
    fillVmr(vmr, "rect", "rect-1.dcm", 2, vmrOut);
    vmr.createImageColumns = 80;
    ASSERT_TRUE(vmr.createProject(false)) << rec.lastMessageText().toStdString();
    EXPECT_FLOAT_EQ(vmr.FoVRows, 48.0f);
    EXPECT_FLOAT_EQ(vmr.FoVCols, 40.0f);
    EXPECT_FLOAT_EQ(vmr.AnatomicalPosition.FoVRows, 48.0f);
    EXPECT_FLOAT_EQ(vmr.AnatomicalPosition.FoVCols, 40.0f);
    const QList<QByteArray> pos = fileBytes(QDir(vmrOut).filePath("untitled_VMR.pos")).split('\n');
    ASSERT_EQ(pos.size(), 23);
    EXPECT_EQ(QString(pos[17]), QStringLiteral("FoVRows:                  48"));
    EXPECT_EQ(QString(pos[18]), QStringLiteral("FoVCols:                  40"));
}

TEST_F(DicomCreationTest, VmrVolumeHoldsTheStackedPixels)
{
    const QString out = target("vmr_out");
    CerebrixZnDoc doc;
    fillVmr(doc, "vmr", "anat-1.dcm", 5, out);
    ASSERT_TRUE(doc.createProject(true)) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.DimZ, 5);
    EXPECT_EQ(doc.VMRData.size(), size_t(64 * 64 * 5));
    EXPECT_TRUE(std::all_of(doc.VMRData.begin(), doc.VMRData.end(), [](unsigned char v) { return v >= 10 && v <= 225; }));
    EXPECT_EQ(doc.FramingCubeDim, 64);
    EXPECT_TRUE(doc.VoxelResolutionVerified);
    EXPECT_FLOAT_EQ(doc.VoxelSizeZ, 5.0f);
    EXPECT_EQ(doc.AnatomicalPosition.PosInfosVerified, 1);
    EXPECT_EQ(doc.DocumentName, QStringLiteral("untitled.vmr"));
    const QList<QByteArray> pos = fileBytes(QDir(out).filePath("untitled_VMR.pos")).split('\n');
    ASSERT_EQ(pos.size(), 23);
    EXPECT_EQ(QString(pos[1]), QStringLiteral("ProjectType:             VMR"));
    const QJsonArray c = reference["vmr_centres"].toArray();
    EXPECT_EQ(QString(pos[8]), line("SliceNCenterZ:    ", c[1][2].toDouble()));
    // Distance 20 mm over 4 steps of 4 mm slices: gap 1.
    EXPECT_EQ(QString(pos[20]), line("GapThickness:     ", 1.0));

    ASSERT_TRUE(doc.writeV16(fixture("vmr_out/anat.v16")));
    const QJsonObject r = check({"v16", fixture("vmr"), fixture("vmr_out/anat.v16"), "5"});
    EXPECT_EQ(r["dims"].toArray(), (QJsonArray{64, 64, 5}));
    EXPECT_TRUE(r["equal"].toBool());
    EXPECT_GT(doc.v16Max, doc.v16Min);
    EXPECT_EQ(doc.V16MedianIntensity, doc.v16Median);
    EXPECT_EQ(r["central"].toArray(), (QJsonArray{doc.V16MinIntensity, doc.V16MaxIntensity, doc.V16MedianIntensity}));
}

TEST_F(DicomCreationTest, TallVmrCentralStatisticsAreNumpysOfTheStackedPixels)
{
    // 20 slices: the middle half along z too, counted as the slices are read.
    const QString out = target("vmr_tall_out");
    CerebrixZnDoc doc;
    fillVmr(doc, "vmr_tall", "tall-1.dcm", 20, out);
    ASSERT_TRUE(doc.createProject(false)) << rec.lastMessageText().toStdString();
    ASSERT_EQ(doc.VMRData.size(), size_t(64 * 64 * 20));
    EXPECT_TRUE(std::all_of(doc.VMRData.begin(), doc.VMRData.end(), [](unsigned char v) { return v >= 10 && v <= 225; }));
    ASSERT_TRUE(doc.writeV16(QDir(out).filePath("tall.v16")));
    const QJsonObject r = check({"v16", fixture("vmr_tall"), QDir(out).filePath("tall.v16"), "20"});
    EXPECT_EQ(r["dims"].toArray(), (QJsonArray{64, 64, 20}));
    EXPECT_TRUE(r["equal"].toBool());
    EXPECT_EQ(r["central"].toArray(), (QJsonArray{doc.V16MinIntensity, doc.V16MaxIntensity, doc.V16MedianIntensity}));
    EXPECT_EQ(doc.v16Median, doc.V16MedianIntensity);
}

TEST_F(DicomCreationTest, AnUnreadableImageStopsTheRunAndRemovesItsFiles)
{
    const QString series = target("broken");
    for (const char* n : {"img-1.dcm", "img-2.dcm", "img-3.dcm", "img-4.dcm"})
        QFile::copy(fixture(QStringLiteral("fmr/") + n), QDir(series).filePath(n));
    QByteArray bytes = fileBytes(QDir(series).filePath("img-3.dcm"));
    QFile cut(QDir(series).filePath("img-3.dcm"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() - 3000));   // pixels cut short
    cut.close();
    const QString out = target("broken_out");
    CerebrixZnDoc doc;
    fillFmr(doc, "broken", "img-1.dcm", 2, 2, out);
    doc.createDeleteSourceFiles = true;
    EXPECT_FALSE(doc.createProject(true));
    EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("img-3.dcm"))) << rec.lastMessageText().toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(series).filePath("img-1.dcm")));
}

TEST_F(DicomCreationTest, TheFirstUnreadableSliceInOrderStopsTheVolume)
{
    // Inner slices are read together; the first broken one in slice order is
    // named, and nothing of the volume stays behind.
    struct Case {
        const char* name;
        std::vector<const char*> broken;
        const char* named;
    };
    // (Slice 2, anat-2.dcm, is read first as the representative image.)
    const Case cases[] = {{"vmr_broken_inner", {"anat-4.dcm", "anat-3.dcm"}, "anat-3.dcm"},
                          {"vmr_broken_last", {"anat-5.dcm"}, "anat-5.dcm"},
                          {"vmr_broken_inner_and_last", {"anat-5.dcm", "anat-4.dcm"}, "anat-4.dcm"}};
    for (const Case& c : cases) {
        const QString series = target(QLatin1String(c.name));
        for (const char* n : {"anat-1.dcm", "anat-2.dcm", "anat-3.dcm", "anat-4.dcm", "anat-5.dcm"})
            QFile::copy(fixture(QStringLiteral("vmr/") + n), QDir(series).filePath(n));
        for (const char* n : c.broken) {
            const QByteArray bytes = fileBytes(QDir(series).filePath(n));
            QFile cut(QDir(series).filePath(n));
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            cut.write(bytes.left(bytes.size() - 3000));   // pixels cut short
        }
        const QString out = target(QLatin1String(c.name) + QStringLiteral("_out"));
        CerebrixZnDoc doc;
        fillVmr(doc, QLatin1String(c.name), "anat-1.dcm", 5, out);
        EXPECT_FALSE(doc.createProject(true)) << c.name;
        const QString shown = rec.lastMessageText();
        EXPECT_TRUE(shown.contains(QLatin1String(c.named))) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.name;
    }
}

TEST_F(DicomCreationTest, ProjectsLoadedAheadEqualThoseOfPlainLoads)
{
    struct Case {
        const char* name;
        bool vmr;
        int format;   // FMR data storage format
    };
    const Case cases[] = {{"fmr_format1", false, 1}, {"fmr_format2", false, 2}, {"vmr", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc docs[2];
        QString outs[2];
        for (int way = 0; way < 2; ++way) {
            CerebrixZnDoc& doc = docs[way];
            outs[way] = target(QStringLiteral("%1_%2").arg(QLatin1String(c.name), way == 0 ? "ahead" : "plain"));
            if (c.vmr) {
                fillVmr(doc, "vmr_large", "slab-1.dcm", 5, outs[way]);
            } else {
                doc.DataStorageFormat = c.format;
                fillFmr(doc, "fmr_large", "big-1.dcm", 4, 2, outs[way]);
            }
            doc.createImageColumns = doc.createImageRows = 768;
            PlainDicomLoader plain;
            const bool made = way == 0 ? doc.createProject(false) : createProjectWith(doc, false, plain);
            ASSERT_TRUE(made) << rec.lastMessageText().toStdString();
            QDir::setCurrent(m_cwd);
        }
        if (c.vmr) {
            ASSERT_TRUE(docs[0].writeV16(QDir(outs[0]).filePath("slab.v16")));
            ASSERT_TRUE(docs[1].writeV16(QDir(outs[1]).filePath("slab.v16")));
            const QJsonObject r = check({"v16", fixture("vmr_large"), QDir(outs[0]).filePath("slab.v16"), "5"});
            EXPECT_TRUE(r["equal"].toBool());
        } else {
            const QJsonObject r = check({"stc", fixture("fmr_large"), outs[0], QString::number(c.format), "4", "2",
                                         "run1", "stc"});
            EXPECT_TRUE(r["equal"].toBool());
        }
        // Every written file, byte for byte, and what the document holds.
        const auto written = filesBelow(outs[0]);
        EXPECT_FALSE(written.empty());
        EXPECT_TRUE(written == filesBelow(outs[1]));
        const CerebrixZnDoc& a = docs[0];
        const CerebrixZnDoc& b = docs[1];
        EXPECT_EQ(a.ImportBuffer, b.ImportBuffer);
        EXPECT_EQ(a.V16Data, b.V16Data);
        EXPECT_EQ(a.intensityMin, b.intensityMin);
        EXPECT_EQ(a.intensityMax, b.intensityMax);
        EXPECT_EQ(a.intensityMean, b.intensityMean);
        EXPECT_EQ(a.intensityStdDev, b.intensityStdDev);
        EXPECT_EQ(a.intensitySumSq, b.intensitySumSq);
        EXPECT_EQ(a.ResolutionX, b.ResolutionX);
        EXPECT_EQ(a.ResolutionY, b.ResolutionY);
        EXPECT_EQ(a.ScanPositionParams, b.ScanPositionParams);
    }
}

TEST_F(DicomCreationTest, AFileChangedAfterItsLoadAheadBeganLoadsAsAPlainLoadGivesIt)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& file, const QString& folder)> change;
        bool loads;
    };
    const Case cases[] = {
        {"unchanged", [](const QString&, const QString&) { return true; }, true},
        {"removed", [](const QString& f, const QString&) { return QFile::remove(f); }, false},
        {"replaced by a folder", [](const QString& f, const QString&) { return QFile::remove(f) && QDir().mkdir(f); },
         false},
        {"replaced by another image",
         [](const QString& f, const QString& folder) {
             return QFile::remove(f) && QFile::rename(QDir(folder).filePath("big-3.dcm"), f);
         },
         true},
        {"pixels cut short",
         [](const QString& f, const QString&) {
             QFile file(f);
             return file.open(QIODevice::ReadWrite) && file.resize(file.size() - 3000);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString series = target(QStringLiteral("changed_") + QString::fromLatin1(c.name).replace(' ', '_'));
        for (const char* n : {"big-1.dcm", "big-2.dcm", "big-3.dcm"})
            ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("fmr_large/") + n), QDir(series).filePath(n)));
        const QString first = QDir(series).filePath("big-1.dcm");
        const QString second = QDir(series).filePath("big-2.dcm");

        CerebrixZnDoc doc;
        doc.scanPosReadMode = 1;
        DocumentImageLoader loader;
        ASSERT_TRUE(loader.load(doc, dicomImage(first)));   // an image of mosaic size is held
        loader.expectNext(dicomImage(second));
        ASSERT_TRUE(loader.load(doc, dicomImage(first)));   // the second image is loaded meanwhile
        ASSERT_TRUE(c.change(second, series));
        const size_t shownBefore = rec.messages.size();
        const bool loaded = loader.load(doc, dicomImage(second));
        const QString shown = rec.messages.size() > shownBefore ? rec.lastMessageText() : QString();
        loader.endRun();

        // The same two loads by the document alone, with the file as it is now.
        CerebrixZnDoc plain;
        plain.scanPosReadMode = 1;
        ASSERT_TRUE(plain.loadDicomFormat(first, -1));
        const size_t plainBefore = rec.messages.size();
        const bool plainLoaded = plain.loadDicomFormat(second, -1);
        const QString plainShown = rec.messages.size() > plainBefore ? rec.lastMessageText() : QString();

        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(plainLoaded, c.loads);
        EXPECT_EQ(shown, plainShown);
        if (!c.loads) {
            EXPECT_TRUE(shown.contains(QLatin1String("big-2.dcm"))) << shown.toStdString();
        }
        EXPECT_EQ(doc.ImportBuffer, plain.ImportBuffer);
        EXPECT_EQ(doc.intensityMean, plain.intensityMean);
        EXPECT_EQ(doc.intensityStdDev, plain.intensityStdDev);
        EXPECT_EQ(doc.intensityMax, plain.intensityMax);
    }
}

TEST_F(DicomCreationTest, ASeriesLoadsAsPlainLoadsAndItsLaterImagesFaultNoFreshPages)
{
    // Minor page faults of the whole process so far (the helper's among them).
    const auto faults = [] {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return long(use.ru_minflt);
    };
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &own)) {
            CPU_SET(c, &one);
            break;
        }
    // How the run tells what comes: the next image before each load, or
    // the whole series first (as a creation's scale plan does), then
    // loaded in that order (after one image off it, as an anatomical run
    // loads its representative slice first) or, from the ninth load on, out of it.
    enum class Hint { NextOnly, Series, SeriesAfterAnother, SeriesLeft };
    struct Case {
        const char* name;
        const cpu_set_t* processors;   // no helper thread on one
        Hint hint;
        // The rooms the whole run makes at most (the document's, this
        // thread's, the helper's and one spare; one more where two loads
        // are asked ahead), and those after its eighth load: a helper that
        // finds no room given back (it began before this thread's trade, or
        // got ahead of it) makes its last one then, whenever that happens.
        double made;
        double late;
    };
    const Case cases[] = {
        {"one processor", &one, Hint::NextOnly, 3, 0.5},
        {"the process's own processors", &own, Hint::NextOnly, 4, 1.5},
        {"one processor, the series told", &one, Hint::Series, 3, 0.5},
        {"the process's own processors, the series told", &own, Hint::Series, 5, 1.5},
        {"the series told, another image first", &own, Hint::SeriesAfterAnother, 5, 1.5},
        {"the series told and left after eight loads", &own, Hint::SeriesLeft, 5, 1.5},
    };
    // Twenty-four files: the eight images three times.
    const QStringList files = largeImages("series", 24);
    ASSERT_FALSE(HasFailure());
    // Each image as the document alone loads it, its header read.
    std::vector<std::vector<std::uint16_t>> plain;
    for (const QString& f : files) {
        CerebrixZnDoc d;
        d.scanPosReadMode = 1;
        ASSERT_TRUE(d.loadDicomFormat(f, -1));
        plain.push_back(d.ImportBuffer);
    }
    const long imagePages = long(plain[0].size() * sizeof(std::uint16_t) / 4096);
    const int n = int(files.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), c.processors), 0);
        CerebrixZnDoc doc;
        DocumentImageLoader loader;
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        if (c.hint == Hint::SeriesLeft)
            std::swap(order[8], order[9]);
        if (c.hint != Hint::NextOnly) {
            std::vector<ImageLoad> told;
            for (const QString& f : files)
                told.push_back(dicomImage(f));
            loader.expectSeries(told);
        }
        const long atStart = faults();
        if (c.hint == Hint::SeriesAfterAnother) {
            doc.scanPosReadMode = 1;
            ASSERT_TRUE(loader.load(doc, dicomImage(files[n / 3])));
            EXPECT_EQ(doc.ImportBuffer, plain[size_t(n / 3)]);
        }
        long before = 0;
        for (int k = 0; k < n; ++k) {
            // By the eighth load the rooms the run keeps are made: the
            // document's, this thread's and those of two loads ahead.
            if (k == 8)
                before = faults();
            if (k + 1 < n)
                loader.expectNext(dicomImage(files[order[size_t(k) + 1]]));
            doc.scanPosReadMode = k == 0 ? 1 : 0;
            const size_t f = size_t(order[size_t(k)]);
            ASSERT_TRUE(loader.load(doc, dicomImage(files[int(f)])));
            EXPECT_EQ(doc.ImportBuffer, plain[f]) << k;
        }
        loader.endRun();
        // Images of 288 pages each: fresh rooms would fault them all.
        EXPECT_LT(double(faults() - atStart), (c.made + 0.5) * double(imagePages));
        EXPECT_LT(double(faults() - before), c.late * double(imagePages));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
}

// A series told with the stages its headers are read at (the last slice's
// at the end, as an anatomical run reads it, or within, as a functional run
// reads it with the first volume's last slice), or told none: every load
// leaves the document as its own loads at those stages leave it.
TEST_F(DicomCreationTest, ASeriesToldItsHeaderStagesLoadsEachImageAsTheDocumentAlone)
{
    const QStringList files = largeImages("staged", 12);
    ASSERT_FALSE(HasFailure());
    const int n = int(files.size());
    const struct {
        const char* name;
        int lastSliceAt;   // the image read at the last slice's stage
        bool told;
    } cases[] = {
        {"the last slice's header last", n - 1, true},
        {"the last slice's header within", 5, true},
        {"the last slice's header second", 1, true},
        {"no stages told", n - 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> stage(static_cast<size_t>(n), 0);
        stage[0] = 1;
        stage[size_t(c.lastSliceAt)] = 2;
        std::vector<ImageLoad> told;
        for (int k = 0; k < n; ++k) {
            told.push_back(dicomImage(files[k]));
            told.back().headerStage = c.told ? stage[size_t(k)] : 0;
        }
        CerebrixZnDoc doc, plain;
        DocumentImageLoader loader;
        loader.expectSeries(told);
        for (int k = 0; k < n; ++k) {
            if (k + 1 < n)
                loader.expectNext(told[size_t(k) + 1]);
            doc.scanPosReadMode = plain.scanPosReadMode = stage[size_t(k)];
            ASSERT_TRUE(loader.load(doc, told[size_t(k)]));
            ASSERT_TRUE(plain.loadDicomFormat(files[k], -1));
            EXPECT_EQ(doc.ImportBuffer, plain.ImportBuffer) << k;
            EXPECT_EQ(doc.intensityMean, plain.intensityMean) << k;
            EXPECT_EQ(doc.intensityStdDev, plain.intensityStdDev) << k;
            EXPECT_EQ(doc.ScanPositionParams, plain.ScanPositionParams) << k;
            EXPECT_EQ(doc.dicomHeader.InstanceNumber, plain.dicomHeader.InstanceNumber) << k;
            EXPECT_EQ(doc.SliceThickness, plain.SliceThickness) << k;
        }
        loader.endRun();
    }
}

TEST_F(DicomCreationTest, FailedAndCancelledRunsLeaveNoThreadAndNoFile)
{
    const QString series = target("unfinished");
    for (int k = 1; k <= 8; ++k) {
        const QString n = QStringLiteral("big-%1.dcm").arg(k);
        ASSERT_TRUE(QFile::copy(fixture("fmr_large/" + n), QDir(series).filePath(n)));
    }
    const QString broken = QDir(series).filePath("big-6.dcm");
    const QByteArray whole = fileBytes(broken);
    struct Case {
        const char* name;
        int cancelAfter;   // progress values set before the run is cancelled; -1: never
        bool cut;          // big-6.dcm's pixels cut short
    };
    const Case cases[] = {{"cancelled in the middle", 3, false},
                          {"cancelled before the first image", 1, false},
                          {"an unreadable image", -1, true}};
    const int threads = threadsOfProcess();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.cut ? whole.left(whole.size() - 3000) : whole), c.cut ? whole.size() - 3000 : whole.size());
        file.close();
        const QString out = target(QStringLiteral("unfinished_out_%1").arg(c.cancelAfter));
        rec.cancelProgressAfter = c.cancelAfter;
        CerebrixZnDoc doc;
        fillFmr(doc, "unfinished", "big-1.dcm", 4, 2, out);
        doc.createImageColumns = doc.createImageRows = 768;
        EXPECT_FALSE(doc.createProject(true));
        QDir::setCurrent(m_cwd);
        g_StopComputations = 0;
        EXPECT_EQ(threadsOfProcess(), threads);
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        if (c.cut) {
            EXPECT_TRUE(rec.lastMessageText().contains(QLatin1String("big-6.dcm"))) << rec.lastMessageText().toStdString();
        }
    }
}

}  // namespace
