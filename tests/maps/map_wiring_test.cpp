// What waited for the map reader: the ANALYZE import (nibabel's pairs),
// the ANALYZE export of both VMP layouts (read back by nibabel), the region
// report's map lookups, a loaded map coloured as the slice view colours it,
// and every map load asking before it replaces maps no file holds.
#include "document/cerebrix_zn_doc.h"
#include "foundation/numerics/special_functions.h"
#include "foundation/recording_feedback.h"
#include "import/headers/analyze_export.h"
#include "maps/map_hooks.h"
#include "plots/roi_details_report.h"
#include "plots/time_course_plot_data.h"
#include "plots/time_course_plot_hooks.h"
#include "tests/support/python_reference.h"
#include "views/slice/document_overlays.h"
#include "views/slice/map_colour.h"
#include "tests/support/test_paths.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

class MapWiring : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!pythonAvailable())
            GTEST_SKIP() << "no python3";
        installMapHooks();
        doc.TypeExtension = ".vmr";
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    }
    void TearDown() override
    {
        g_AnalyzeExportReaders = {};
        resetTimeCoursePlotHooks();
        g_MapHooks = {};
    }

    QString pyVmp(const QString& name, const QStringList& args)
    {
        const QString path = dir.filePath(name);
        QString out;
        const QString script =
            QStringLiteral("import sys; exec(open('%1/vmp_writer.py').read())").arg(testDataDir());
        EXPECT_TRUE(runPython(script, out, QStringList{args[0], args[1], path} + args.mid(2))) << out.toStdString();
        return path;
    }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

}  // namespace

TEST_F(MapWiring, AnalyzeImportCentresNibabelImagesOfEitherByteOrder)
{
    const auto expected = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
import nibabel as nib
folder = sys.argv[1]
rng = np.random.default_rng(3)
data = rng.normal(0, 3, (91, 109, 91)).astype(np.float32)
for name, order in (('little', '<'), ('big', '>')):
    nib.save(nib.AnalyzeImage(data, np.eye(4), nib.AnalyzeHeader(endianness=order)), folder + '/' + name + '.hdr')
nib.save(nib.AnalyzeImage(data.astype(np.int16), np.eye(4)), folder + '/short.hdr')
nib.save(nib.AnalyzeImage(np.ones((300, 2, 2), np.float32), np.eye(4)), folder + '/wide.hdr')
for x, y, z in ((0, 0, 0), (90, 108, 90), (45, 3, 77), (12, 100, 5)):
    print(x, y, z, repr(float(data[x, y, z])))
)"),
                                         {dir.path()});
    ASSERT_EQ(expected.size(), 4u);
    QString shown;
    g_MapHooks.showAnalyzeHeader = [&](const QString& html) { shown = html; };
    rec.defaultSaveChoice = SaveChoice::Discard;   // no file holds an imported map: later loads ask
    for (const char* name : {"little", "big"}) {
        SCOPED_TRACE(name);
        shown.clear();
        ASSERT_EQ(doc.loadAnalyzeMaps(dir.filePath(QStringLiteral("%1.hdr").arg(QLatin1String(name)))), 1)
            << rec.lastMessageText().toStdString();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(doc.vmpXStart, 82);
        EXPECT_EQ(doc.vmpXEnd, 172);
        EXPECT_EQ(doc.vmpYStart, 73);
        EXPECT_EQ(doc.vmpYEnd, 181);
        EXPECT_EQ(doc.vmpZStart, 82);
        EXPECT_EQ(doc.vmpZEnd, 172);
        ASSERT_EQ(doc.vmpNrOfMaps, 1);
        EXPECT_EQ(doc.VMPs[0].vmpMapName, "Imported-ANALYZE");
        EXPECT_EQ(doc.currentThreshMin, 4.0f);
        EXPECT_EQ(doc.sliceMapClusterThreshold, 6);
        for (const auto& e : expected) {
            const size_t at = size_t((e[2] * 109 + e[1]) * 91 + e[0]);
            EXPECT_EQ(doc.VMPs[0].vmpData[at], float(e[3]));
        }
    }
    const struct {
        const char* file;
        const char* message;
    } refusals[] = {
        {"short.hdr", "only 32-bit float images"},
        {"wide.hdr", "does not fit"},
        {"none.hdr", "Can not open ANALYZE file"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.file);
        rec.clear();
        EXPECT_EQ(doc.loadAnalyzeMaps(dir.filePath(QLatin1String(r.file))), 0);
        EXPECT_TRUE(rec.hasMessageContaining(QLatin1String(r.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.vmpXStart, 82);   // the imported map stays
        EXPECT_EQ(doc.vmpNrOfMaps, 1);
    }
    doc.DimZ = 257;
    rec.clear();
    EXPECT_EQ(doc.loadAnalyzeMaps(dir.filePath("little.hdr")), 0);
    EXPECT_TRUE(rec.hasMessageContaining("must have dimensions 256 x 256 x 256"));
}

TEST_F(MapWiring, AnalyzeExportWritesBothVmpLayoutsNibabelReads)
{
    const QString ar = pyVmp("ar.vmp", {"ar", "5"});
    const QString nr = pyVmp("nr.vmp", {"nr", "6"});
    exportToAnalyze(ar, dir.filePath("arout"), false);
    exportToAnalyze(nr, dir.filePath("nrout"), false);
    ASSERT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    // Map i holds i * 100 + k / 2 at element k, x fastest, on a 4 x 3 x 2 box
    // in both files; the pairs hold it in ANALYZE's own axes (the program's z,
    // left, first, then x and y backwards), as nibabel places them with the
    // orientation file and without it.
    const auto lines = referenceLines(QStringLiteral(R"(
import sys, warnings
import numpy as np
import nibabel as nib
warnings.simplefilter("ignore")
for base in ('arout', 'nrout'):
    for i in (1, 2):
        name = sys.argv[1] + '/%s_%04d.hdr' % (base, i)
        img = nib.AnalyzeImage.from_filename(name)
        d = np.asarray(img.dataobj)
        same = nib.aff2axcodes(img.affine) == nib.aff2axcodes(nib.load(name).affine) == ('L', 'A', 'S')
        print(*d.shape[:3], float(d[0, 3, 2]), float(d[1, 0, 0]), float(d[0, 2, 0]), int(same))
)"),
                                      {dir.path()});
    ASSERT_EQ(lines.size(), 4u);
    for (size_t f = 0; f < 4; ++f) {
        const double i = double(f % 2);
        SCOPED_TRACE(f);
        EXPECT_EQ(lines[f], (std::vector<double>{2, 4, 3, i * 100, i * 100 + 11.5, i * 100 + 4.5, 1}));
    }

    // Imported again, the map comes back in the program's axes; so does a
    // pair of an older export, stored in the program's axes with its
    // orientation file saying so, and one without an orientation file.
    MapExportSource older;
    older.maps = {std::vector<float>(24)};
    for (int k = 0; k < 24; ++k)
        older.maps[0][size_t(k)] = 100.0f + float(k) / 2.0f;
    older.xEnd = 3, older.yEnd = 2, older.zEnd = 1;
    AnalyzeVolume plain;
    plain.dimX = 4, plain.dimY = 3, plain.dimZ = 2;
    plain.datatype = AnalyzeDataType::Float;
    plain.bitpix = 32;
    plain.affine = programAxesAffine({});
    QString why;
    const auto image = [&](int) {
        return QByteArray(reinterpret_cast<const char*>(older.maps[0].data()), qsizetype(24 * sizeof(float)));
    };
    ASSERT_TRUE(writeAnalyzeVolumes(dir.filePath("older"), plain, 1, false, image, why)) << why.toStdString();
    plain.affine.reset();
    ASSERT_TRUE(writeAnalyzeVolumes(dir.filePath("bare"), plain, 1, false, image, why)) << why.toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath("older.mat")));
    ASSERT_FALSE(QFile::exists(dir.filePath("bare.mat")));
    rec.defaultSaveChoice = SaveChoice::Discard;   // no file holds an imported map: later loads ask
    for (const char* pair : {"arout_0002.hdr", "nrout_0002.hdr", "older.hdr", "bare.hdr"}) {
        SCOPED_TRACE(pair);
        ASSERT_EQ(doc.loadAnalyzeMaps(dir.filePath(QLatin1String(pair))), 1) << rec.lastMessageText().toStdString();
        EXPECT_EQ(doc.vmpXEnd - doc.vmpXStart, 3);
        EXPECT_EQ(doc.vmpYEnd - doc.vmpYStart, 2);
        EXPECT_EQ(doc.vmpZEnd - doc.vmpZStart, 1);
        EXPECT_EQ(doc.VMPs[0].vmpData, older.maps[0]);
    }
}

TEST_F(MapWiring, RegionReportShowsTheLoadedMapsStatisticAndP)
{
    ASSERT_EQ(doc.loadVMPs(pyVmp("ar.vmp", {"ar", "5"})), 1);
    doc.currentMapType = 1;
    doc.currentDF1 = 30;
    TimeCoursePlotData plot;
    plot.sourceKind = kTimeCourseSourceVTC;
    plot.nrOfCurves = 1;
    plot.regionIndices[0] = 0;
    const std::vector<std::vector<ClusterVoxel>> regions = {{{11, 20, 30, 0}, {40, 40, 40, 0}}};
    // As the plot window builds its report from the hooks.
    RoiDetailsInput in;
    in.plot = &plot;
    in.anatomical = true;
    in.map = g_TimeCoursePlotHooks.mapInfo(&doc);
    in.regions = &regions;
    CerebrixZnDoc* d = &doc;
    in.vmp = [d](int x, int y, int z, int m, float& s, float& p) {
        return g_TimeCoursePlotHooks.getStatAndPValueVMP(d, x, y, z, m, s, p);
    };
    const QString report = roiDetailsReport(in);
    EXPECT_TRUE(report.contains("TypeOfStatistic:       t(30)")) << report.toStdString();
    // Voxel (11, 20, 30) is element 1 of map 0: 0.5, with p of t = 0.5 at 30 df.
    EXPECT_TRUE(report.contains(QString::asprintf("%9.6f  %8.6f", 0.5, double(nr::t_to_p(0.5f, 30)))))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Summary statistics for VMP 1"));
}

TEST_F(MapWiring, LoadedMapColoursVoxelsByItsThresholdsAndColours)
{
    ASSERT_EQ(doc.loadVMPs(pyVmp("ar.vmp", {"ar", "5"})), 1);
    doc.VMRData.assign(size_t(256) * 256 * 256, 100);
    // What the maps dialog does on "show": map 0 selected, overlay on.
    doc.vmpShownMaps[0] = 0;
    doc.vmpNrOfShownMaps = 1;
    doc.mapOverlayShown = true;
    doc.currentMapType = 1;
    VolumeMapAR& m = doc.VMPs[0];
    m.vmpClusterCheck = false;
    m.vmpIncludeValuesGreaterMax = 1;   // the file says 0
    m.vmpOpacity = 1.0f;
    m.vmpData[0] = 1.0f;   // below the lower threshold 2.5
    m.vmpData[1] = 20.0f;  // above the upper threshold 7.5: the colour at the upper end
    MapOverlayState maps(doc);
    EXPECT_FALSE(maps.rule().colourOf(10, 20, 30, 100, 100, 100).isColour());
    const MapColour hot = maps.rule().colourOf(11, 20, 30, 100, 100, 100);
    ASSERT_TRUE(hot.isColour());
    EXPECT_EQ(hot.r, m.vmpColorPosMax.r);
    EXPECT_EQ(hot.g, m.vmpColorPosMax.g);
    EXPECT_EQ(hot.b, m.vmpColorPosMax.b);
}

// Each loader asks the close's question before it replaces maps no file
// holds, whichever dialog, script or plug-in calls it: Cancel keeps the
// edited maps, Discard loads the file's.
TEST_F(MapWiring, EveryMapLoadAsksBeforeItReplacesUnsavedMaps)
{
    const QString ar = pyVmp("ar.vmp", {"ar", "5"});
    const QString nr = pyVmp("nr.vmp", {"nr", "6"});
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(R"(
import sys
import numpy as np
import nibabel as nib
nib.save(nib.AnalyzeImage(np.full((4, 4, 4), 3.0, np.float32), np.eye(4)), sys.argv[1] + '/t.hdr')
)"),
                          out, {dir.path()}))
        << out.toStdString();
    doc.DocumentName = QStringLiteral("brain.vmr");
    using Load = std::function<int(CerebrixZnDoc&)>;
    const Load loadAr = [&](CerebrixZnDoc& d) { return d.loadVMPs(ar); };
    const Load loadNr = [&](CerebrixZnDoc& d) { return d.loadCMPs(nr, false); };
    const struct {
        const char* name;
        Load before, load;
        bool native;
        int loaded;   // the loader's result after Discard
    } rows[] = {
        {"VMP over VMP", loadAr, loadAr, false, 1},
        {"ANALYZE over VMP", loadAr, [&](CerebrixZnDoc& d) { return d.loadAnalyzeMaps(dir.filePath("t.hdr")); },
         false, 1},
        {"anatomical VMP through the native loader", loadAr, [&](CerebrixZnDoc& d) { return d.loadCMPs(ar, false); },
         false, 2},
        {"native VMP over native VMP", loadNr, loadNr, true, 1},
    };
    for (const auto& r : rows) {
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(testing::Message() << r.name << (answer == SaveChoice::Cancel ? ", cancel" : ", discard"));
            CerebrixZnDoc d;
            d.TypeExtension = ".vmr";
            d.ResolutionX = d.ResolutionY = d.DimZ = 256;
            d.DocumentName = QStringLiteral("brain.vmr");
            ASSERT_EQ(r.before(d), 1) << rec.lastMessageText().toStdString();
            std::vector<float>& values = r.native ? d.CMPs[0].cmpData : d.VMPs[0].vmpData;
            values[0] += 1000.0f;   // an edit no file holds
            const std::vector<float> edited = values;
            rec.clear();
            rec.saveChoices = {answer};
            EXPECT_EQ(r.load(d), answer == SaveChoice::Cancel ? 0 : r.loaded);
            ASSERT_FALSE(rec.messages.empty());
            EXPECT_EQ(rec.messages[0].kind, MessageKind::SaveDiscardCancel);
            EXPECT_TRUE(rec.messages[0].text.startsWith(r.native ? "The native-resolution maps of \"brain.vmr\""
                                                                 : "The volume maps of \"brain.vmr\""))
                << rec.messages[0].text.toStdString();
            const std::vector<float>& now = r.native ? d.CMPs[0].cmpData : d.VMPs[0].vmpData;
            if (answer == SaveChoice::Cancel)
                EXPECT_EQ(now, edited);
            else
                EXPECT_NE(now, edited);
        }
    }
}

// A native file through the anatomical loader replaces no volume maps: it
// asks nothing about them and hands over to the native loader.
TEST_F(MapWiring, NativeFileThroughTheVolumeLoaderAsksNothingAboutVolumeMaps)
{
    const QString ar = pyVmp("ar.vmp", {"ar", "5"});
    const QString nr = pyVmp("nr.vmp", {"nr", "6"});
    doc.TypeExtension = ".vmr";
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.DocumentName = QStringLiteral("brain.vmr");
    ASSERT_EQ(doc.loadVMPs(ar), 1) << rec.lastMessageText().toStdString();
    doc.VMPs[0].vmpData[0] += 1000.0f;   // an edit no file holds
    const std::vector<float> edited = doc.VMPs[0].vmpData;
    rec.clear();
    EXPECT_EQ(doc.loadVMPs(nr), 2);
    EXPECT_TRUE(rec.messages.empty()) << rec.lastMessageText().toStdString();
    EXPECT_EQ(doc.VMPs[0].vmpData, edited);
}
