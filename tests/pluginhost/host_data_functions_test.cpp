// Host functions over documents held in memory: volume maps, VTCs and
// referenced VTC files, protocols and design matrices, VOIs, and the meshes
// of a GL-free scene. Values read back must be what the documents hold.
#include "document/cerebrix_zn_doc.h"
#include "foundation/path_helpers.h"
#include "foundation/recording_feedback.h"
#include "glm/design_files.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_mesh_access.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "roi/voi_list.h"
#include "surface/patches/mesh_patches.h"
#include "spatial/vtc_file.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/one_document_plugin_host.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_current_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

namespace {

// Plays the application behind the zn functions. A test points doc at a document it owns itself,
// or at null to act as if none were open, while the VOI list and the scene belong to the host.
class Host : public OneDocumentPluginHost, public PluginMeshAccess
{
public:
    VoiList vois;
    std::unique_ptr<SurfaceScene> surfaces; // the 3D view, when there is one

    ~Host() override { takeBackPluginMapNames(); }
    VoiList* voiList() override { return &vois; }
    // Without a scene this answers null, which is how a test runs with no 3D view. scene()
    // dereferences the same pointer, so it may be used only while surfaces is set.
    PluginMeshAccess* meshAccess() override { return surfaces ? this : nullptr; }
    SurfaceScene& scene() override { return *surfaces; }
};

// Makes an all-zero cube whose three dimensions agree with the size of VMRData. The default of 256
// means 16,777,216 voxels, so tests that do not need that space pass a small dim such as 8 or 16.
std::unique_ptr<CerebrixZnDoc> makeVMR(int dim = 256)
{
    auto doc = std::make_unique<CerebrixZnDoc>();
    doc->TypeExtension = QStringLiteral(".vmr");
    doc->ResolutionX = doc->ResolutionY = doc->DimZ = dim;
    doc->VMRData.assign(size_t(dim) * size_t(dim) * size_t(dim), 0);
    return doc;
}

// Cuts a list to the entries its separate counter calls valid, so leftovers behind the count do
// not enter a comparison. The count must not exceed the size of the list, as the iterator is moved
// without a check.
std::vector<int> shown(const std::vector<int>& list, int count)
{
    return std::vector<int>(list.begin(), list.begin() + count);
}

} // namespace

TEST(PluginMapFunctions, ShownListsLagsRangesAndGrids)
{
    RecordingFeedback feedback;
    Host host;
    auto doc = makeVMR(32);
    host.doc = doc.get();

    PluginArVolumeMapSet arSet{};
    EXPECT_EQ(znGetARVMPsOfCurrentVMR(&arSet), nullptr);
    arSet = {};
    // The end coordinates of a volume map box are inclusive: 0 to 9, 0 to 4 and 2 to 3 at
    // resolution 1 give 10 x 5 x 2 = 100 values, the size checked below. The VTC box further down
    // is counted without its ends.
    arSet.XStart = 0, arSet.XEnd = 9, arSet.YStart = 0, arSet.YEnd = 4, arSet.ZStart = 2, arSet.ZEnd = 3;
    arSet.Resolution = 1;
    ASSERT_EQ(znCreateARVMPsForCurrentVMR(3, &arSet), 1);
    float** table = znGetARVMPsOfCurrentVMR(&arSet);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(arSet.NrOfMaps, 3);
    PluginVolumeMap map{};
    float* values = znGetARVMPOfCurrentVMR(2, &map);
    // The function hands out the document's own array, not a copy, and the table entry for the
    // same map is the same pointer. Values a plug-in writes through either one are therefore in
    // the document at once.
    ASSERT_EQ(values, doc->VMPs[2].vmpData.data());
    EXPECT_EQ(table[2], values);
    EXPECT_EQ(doc->VMPs[2].vmpData.size(), 10u * 5u * 2u);
    EXPECT_EQ(znGetARVMPOfCurrentVMR(-1, &map), nullptr);
    EXPECT_EQ(znGetARVMPOfCurrentVMR(3, &map), nullptr);
    EXPECT_EQ(znSetARVMPParametersOfCurrentVMR(-1, &map), 0);

    // Shown maps: twice adds once, removal keeps the order of the others.
    struct Step {
        int index, show;
        std::vector<int> list;
    };
    for (const Step& s : {Step{2, 1, {2}}, Step{2, 1, {2}}, Step{0, 1, {2, 0}}, Step{1, 1, {2, 0, 1}},
                          Step{2, 0, {0, 1}}, Step{2, 0, {0, 1}}}) {
        // The set function takes a whole record, so the map is read afresh first and only ShowMap
        // changes. The list keeps the order in which maps were shown: 2, 0, 1 becomes 0, 1 once
        // map 2 is hidden, and hiding it again changes nothing.
        znGetARVMPOfCurrentVMR(s.index, &map);
        map.ShowMap = s.show;
        ASSERT_EQ(znSetARVMPParametersOfCurrentVMR(s.index, &map), 1);
        EXPECT_EQ(shown(doc->vmpShownMaps, doc->vmpNrOfShownMaps), s.list) << s.index << " " << s.show;
    }

    // Lag fields only for correlation maps with lags; colours packed 0x00RRGGBB.
    znGetARVMPOfCurrentVMR(1, &map);
    // Type 1 is not a lagged map, so the 7 lags given here must leave vmpNrOfLags at 0, while the
    // colour in the same record is taken: 0xFF8000 splits into 255, 128 and 0.
    map.MapType = 1, map.NrOfLags = 7, map.MinLag = -2, map.MaxLag = 4, map.ColorPosMax = 0xFF8000;
    znSetARVMPParametersOfCurrentVMR(1, &map);
    EXPECT_EQ(doc->VMPs[1].vmpNrOfLags, 0);
    EXPECT_EQ(doc->VMPs[1].vmpColorPosMax, (MapColor{255, 128, 0}));
    EXPECT_EQ(doc->VMPs[1].vmpLUTFileName, QStringLiteral("<default>"));
    map.MapType = 3;
    // The lag values are still those in the record from before. Only the type has changed to 3, so
    // their arrival in the map is due to the type alone.
    znSetARVMPParametersOfCurrentVMR(1, &map);
    EXPECT_EQ(doc->VMPs[1].vmpNrOfLags, 7);
    EXPECT_EQ(doc->VMPs[1].vmpLagMin, -2);
    PluginVolumeMap back{};
    znGetARVMPOfCurrentVMR(1, &back);
    EXPECT_EQ(back.ColorPosMax, 0xFF8000);
    EXPECT_EQ(back.MaxLag, 4);

    // A name written in place without its zero reads as its first 100 characters.
    std::memset(back.Name, 'q', 101);
    takeBackPluginMapNames();
    EXPECT_EQ(doc->VMPs[1].vmpMapName, QString(100, QLatin1Char('q')));

    // Native-resolution maps: a second create adds maps on the same grid, its counts ignored.
    ASSERT_EQ(znCreateNRVMPsForCurrentVMR(5, 10, 10, nullptr), 1);
    EXPECT_EQ(doc->cmpResolution, 3);
    ASSERT_EQ(znCreateNRVMPsForCurrentVMR(5, 3, 3, nullptr), 1);
    PluginVolumeMapSet set{};
    ASSERT_NE(znGetNRVMPsOfCurrentVMR(&set), nullptr);
    // Five maps from each call make 10. The other two tens come from the first call; had the
    // second call's counts been used, they would read 3.
    EXPECT_EQ(set.NrOfMaps, 10);
    EXPECT_EQ(set.NrOfTimePoints, 10);
    EXPECT_EQ(set.NrOfComponentParams, 10);
    PluginNrVolumeMap nr{};
    ASSERT_NE(znGetNRVMPOfCurrentVMR(9, &nr), nullptr);
    EXPECT_EQ(doc->CMPs[9].cmpData.size(), doc->CMPs[0].cmpData.size());
    // The record points at the map's own time course storage, so the pointers must be equal and
    // not merely the values.
    EXPECT_EQ(nr.TimeCourse, doc->CMPs[9].cmpTimeCourses.data());
    // Maps of another grid do not join the set.
    PluginVolumeMapSet other = set;
    // Copying the record and changing only its resolution from 3 to 2 makes the grid the one
    // reason for the refusal. The unchanged record is accepted below and brings the count from 10
    // to 12.
    other.Resolution = 2;
    EXPECT_EQ(znCreateNRVMPsForCurrentVMR(5, 0, 0, &other), 0);
    EXPECT_EQ(doc->cmpNrOfMaps, 10);
    EXPECT_EQ(znCreateNRVMPsForCurrentVMR(2, 0, 0, &set), 1);
    EXPECT_EQ(doc->cmpNrOfMaps, 12);

    // Display range: each value at most the parameter count, below 1 gives 0.
    znGetNRVMPsOfCurrentVMR(&set);
    // Two pairs of from and to: the first for the parameter display, the second for the
    // fingerprint. 0, 5 and 2 are kept as given, while 50 is cut to the 10 parameters the set has.
    const int range[4] = {0, 5, 2, 50};
    std::memcpy(set.ComponentParamsDisplayRange, range, sizeof range);
    ASSERT_EQ(znSetNRVMPsParamsDisplayRange(&set), 1);
    EXPECT_EQ(doc->cmpShowParamsFrom, 0);
    EXPECT_EQ(doc->cmpShowParamsTo, 5);
    EXPECT_EQ(doc->cmpFingerprintParamsFrom, 2);
    EXPECT_EQ(doc->cmpFingerprintParamsTo, 10);
    // Parameter names are 51-byte buffers the plug-in writes in place.
    std::strcpy(set.ComponentParamNames[3], "Skewness");
    takeBackPluginMapNames();
    EXPECT_EQ(doc->cmpComponentParamNames[3], QStringLiteral("Skewness"));

    znDeleteNRVMPsOfCurrentVMR();
    EXPECT_EQ(znGetNRVMPsOfCurrentVMR(&set), nullptr);
    // The failed read must also clear the record, which still held the 12 maps of the last
    // successful read. A plug-in that looks only at the count then sees that there are none.
    EXPECT_EQ(set.NrOfMaps, 0);
    host.doc = nullptr;
    EXPECT_EQ(znCreateARVMPsForCurrentVMR(1, nullptr), 0);
}

// A plug-in that drops maps no file holds asks first, once a run, for either
// store; after Cancel the user's maps stay whole: the run's later creates,
// loads and settings are refused. What a run made on a store that held
// nothing unsaved is its own and goes unasked.
TEST(PluginMapFunctions, DroppingUnsavedMapsAsksOnceAndCancelKeepsThemWhole)
{
    RecordingFeedback feedback;
    Host host;
    auto doc = makeVMR(16);
    host.doc = doc.get();
    // These three helpers take the store as a flag, so the same sequence of creates and drops runs
    // on both stores and they are held to the same rules.
    const auto countOf = [&](bool native) { return native ? doc->cmpNrOfMaps : doc->vmpNrOfMaps; };
    const auto drop = [](bool native) { native ? znDeleteNRVMPsOfCurrentVMR() : znDeleteARVMPsOfCurrentVMR(); };
    const auto create = [](bool native) {
        return native ? znCreateNRVMPsForCurrentVMR(1, 0, 0, nullptr) : znCreateARVMPsForCurrentVMR(1, nullptr);
    };
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "native-resolution maps" : "volume maps");
        // The plug-in's own maps, made in this run: dropped without a question.
        forgetPluginMapAnswers();
        feedback.clear();
        ASSERT_EQ(create(native), 1);
        drop(native);
        EXPECT_EQ(countOf(native), 0);
        EXPECT_TRUE(feedback.messages.empty());
        // Maps of an earlier run, never saved: the next run asks.
        ASSERT_EQ(create(native), 1);
        ASSERT_EQ(create(native), 1);
        forgetPluginMapAnswers();
        // Two answers are queued for two drops. One left over shows that the second drop used the
        // remembered Cancel instead of asking again.
        feedback.saveChoices = {SaveChoice::Cancel, SaveChoice::Cancel};
        drop(native);
        drop(native);
        EXPECT_EQ(feedback.saveChoices.size(), 1u) << "asked once";
        EXPECT_EQ(countOf(native), 2);
        // Adding a map would drop nothing, yet it is refused as well, because Cancel holds for the
        // rest of the run and not just for the call that asked.
        EXPECT_EQ(create(native), 0);
        EXPECT_EQ(countOf(native), 2);
        // Discard in a run of its own drops them.
        forgetPluginMapAnswers();
        feedback.saveChoices = {SaveChoice::Discard};
        drop(native);
        // An empty queue shows that the question was put again in the new run. Had the earlier
        // Cancel still applied, the Discard would be left in the queue and both maps would remain.
        EXPECT_TRUE(feedback.saveChoices.empty());
        EXPECT_EQ(countOf(native), 0);
    }
}

// Every field a plug-in sets lands in the map field of the same name in either
// store and reads back as set; only the native store keeps the FDR count in a
// byte. Values are chosen unlike each other and unlike the defaults, so a
// field read from or written to its neighbour shows.
TEST(PluginMapFunctions, RecordFieldsLandInTheMapFieldOfTheirName)
{
    RecordingFeedback feedback;
    Host host;
    auto doc = makeVMR(16);
    host.doc = doc.get();
    ASSERT_EQ(znCreateARVMPsForCurrentVMR(1, nullptr), 1);
    ASSERT_EQ(znCreateNRVMPsForCurrentVMR(1, 0, 0, nullptr), 1);
    // Both maps start with a lookup table name of their own, so that the "<default>" checked after
    // the first set can only come from that set.
    doc->VMPs[0].vmpLUTFileName = doc->CMPs[0].cmpLUTFileName = QStringLiteral("own.olt");

    // A generic lambda, as the two record types are distinct but share these field names. MapType
    // is 3 because lags are not taken for other types. 1.25, 6.5 and 0.375 have exact float
    // values, so they can later be compared with == as doubles.
    const auto fill = [](auto& r, int fdr) {
        r.MapType = 3, r.ThreshMin = 1.25f, r.ThreshMax = 6.5f, r.IncludeValuesGreaterThreshMax = 0;
        r.ClusterSize = 17, r.EnableClusterCheck = 1, r.DF1 = 23, r.DF2 = 5, r.ShowPosNegValues = 2;
        r.NrOfVoxelsForFDR = fdr, r.NrOfLags = 9, r.MinLag = -3, r.MaxLag = 6, r.ShowSignificance = 4;
        r.ColorPosMin = 0x010203, r.ColorPosMax = 0x040506, r.ColorNegMin = 0x070809, r.ColorNegMax = 0x0A0B0C;
        r.UseColorOfMap = 1, r.TransparentColorFactor = 0.375f;
    };
    // Packs a stored colour the way the record does, so it can be compared as one number: 1, 2, 3
    // gives 65536 + 512 + 3 = 0x010203. Swapped channels would give another number.
    const auto rgb = [](MapColor c) { return double(c.r * 65536 + c.g * 256 + c.b); };
    // One row per field, with the value from each store and the one expected, all widened to
    // double. The small integers, packed colours and floats used here fit a double exactly, so the
    // comparison needs no tolerance.
    struct Field {
        const char* name;
        double ar, nr, want;
    };
    // The FDR count as the plug-in gives it, and as each store keeps it.
    struct Fdr {
        int given, ar, nr;
    };
    // The cases lie on both sides of the byte range. The native store limits the count instead of
    // letting it wrap: 300 becomes 255 and -4 becomes 0, while 255 and 12 pass through. The volume
    // store keeps all four as given.
    for (const Fdr& fdr : {Fdr{300, 300, 255}, Fdr{-4, -4, 0}, Fdr{255, 255, 255}, Fdr{12, 12, 12}}) {
        SCOPED_TRACE(fdr.given);
        PluginVolumeMap ar{};
        znGetARVMPOfCurrentVMR(0, &ar);
        fill(ar, fdr.given);
        ASSERT_EQ(znSetARVMPParametersOfCurrentVMR(0, &ar), 1);
        PluginNrVolumeMap nr{};
        znGetNRVMPOfCurrentVMR(0, &nr);
        fill(nr, fdr.given);
        ASSERT_EQ(znSetNRVMPParametersOfCurrentVMR(0, &nr), 1);

        const VolumeMapAR& a = doc->VMPs[0];
        const VolumeMapNR& n = doc->CMPs[0];
        const Field fields[] = {
            {"MapType", double(a.vmpMapType), double(n.cmpMapType), 3},
            {"ThreshMin", a.vmpThreshMin, n.cmpThreshMin, 1.25},
            {"ThreshMax", a.vmpThreshMax, n.cmpThreshMax, 6.5},
            {"IncludeValuesGreaterMax", double(a.vmpIncludeValuesGreaterMax), double(n.cmpIncludeValuesGreaterMax), 0},
            {"ClusterSize", double(a.vmpClusterSize), double(n.cmpClusterSize), 17},
            {"ClusterCheck", double(a.vmpClusterCheck), double(n.cmpClusterCheck), 1},
            {"DF1", double(a.vmpDF1), double(n.cmpDF1), 23},
            {"DF2", double(a.vmpDF2), double(n.cmpDF2), 5},
            {"ShowPosNeg", double(a.vmpShowPosNeg), double(n.cmpShowPosNeg), 2},
            {"NrOfLags", double(a.vmpNrOfLags), double(n.cmpNrOfLags), 9},
            {"LagMin", double(a.vmpLagMin), double(n.cmpLagMin), -3},
            {"LagMax", double(a.vmpLagMax), double(n.cmpLagMax), 6},
            {"CCOverlay", double(a.vmpCCOverlay), double(n.cmpCCOverlay), 4},
            {"ColorPosMin", rgb(a.vmpColorPosMin), rgb(n.cmpColorPosMin), 0x010203},
            {"ColorPosMax", rgb(a.vmpColorPosMax), rgb(n.cmpColorPosMax), 0x040506},
            {"ColorNegMin", rgb(a.vmpColorNegMin), rgb(n.cmpColorNegMin), 0x070809},
            {"ColorNegMax", rgb(a.vmpColorNegMax), rgb(n.cmpColorNegMax), 0x0A0B0C},
            {"UseMapColors", double(a.vmpUseMapColors), double(n.cmpUseMapColors), 1},
            {"Opacity", a.vmpOpacity, n.cmpOpacity, 0.375},
        };
        for (const Field& f : fields) {
            EXPECT_EQ(f.ar, f.want) << "vmp" << f.name;
            EXPECT_EQ(f.nr, f.want) << "cmp" << f.name;
        }
        EXPECT_EQ(doc->VMPs[0].vmpFDRNrOfPValues, fdr.ar);
        EXPECT_EQ(doc->CMPs[0].cmpFDRNrOfPValues, fdr.nr);
        EXPECT_EQ(doc->VMPs[0].vmpLUTFileName, QStringLiteral("<default>"));
        EXPECT_EQ(doc->CMPs[0].cmpLUTFileName, QStringLiteral("<default>"));

        // Read back: the record as written, the FDR count as the store keeps it.
        PluginVolumeMap arBack{};
        PluginNrVolumeMap nrBack{};
        ASSERT_NE(znGetARVMPOfCurrentVMR(0, &arBack), nullptr);
        ASSERT_NE(znGetNRVMPOfCurrentVMR(0, &nrBack), nullptr);
        PluginVolumeMap arWant{};
        PluginNrVolumeMap nrWant{};
        // The expected records differ only in the FDR count: for the first case the volume record
        // wants 300 back and the native one 255. Filling them with the given count would wrongly
        // demand 300 from the byte.
        fill(arWant, fdr.ar);
        fill(nrWant, fdr.nr);
        // Compares the 20 fields that fill sets; names and pointers are left out, as they are not
        // part of what was written. The answer is a single bool, so a failure does not say which
        // field differs. The table above does that for the way in.
        const auto same = [](const auto& got, const auto& want) {
            return std::tie(got.MapType, got.ThreshMin, got.ThreshMax, got.IncludeValuesGreaterThreshMax,
                            got.ClusterSize, got.EnableClusterCheck, got.DF1, got.DF2, got.ShowPosNegValues,
                            got.NrOfVoxelsForFDR, got.NrOfLags, got.MinLag, got.MaxLag, got.ShowSignificance,
                            got.ColorPosMin, got.ColorPosMax, got.ColorNegMin, got.ColorNegMax, got.UseColorOfMap,
                            got.TransparentColorFactor) ==
                   std::tie(want.MapType, want.ThreshMin, want.ThreshMax, want.IncludeValuesGreaterThreshMax,
                            want.ClusterSize, want.EnableClusterCheck, want.DF1, want.DF2, want.ShowPosNegValues,
                            want.NrOfVoxelsForFDR, want.NrOfLags, want.MinLag, want.MaxLag, want.ShowSignificance,
                            want.ColorPosMin, want.ColorPosMax, want.ColorNegMin, want.ColorNegMax,
                            want.UseColorOfMap, want.TransparentColorFactor);
        };
        EXPECT_TRUE(same(arBack, arWant));
        EXPECT_TRUE(same(nrBack, nrWant));
    }

    // A map that is not a lagged correlation map keeps its lags and reads them back as none.
    PluginVolumeMap ar{};
    znGetARVMPOfCurrentVMR(0, &ar);
    fill(ar, 0);
    // Type 1 makes the set skip the lag fields, so the 9 lags and the overlay value 4 from the
    // loop stay in the map. Reading gives 0, 0, 0 and a ShowSignificance of 1, not what is stored,
    // so the check looks at both sides.
    ar.MapType = 1, ar.NrOfLags = 2, ar.MinLag = 1, ar.MaxLag = 1, ar.ShowSignificance = 0;
    ASSERT_EQ(znSetARVMPParametersOfCurrentVMR(0, &ar), 1);
    EXPECT_EQ(doc->VMPs[0].vmpNrOfLags, 9);
    EXPECT_EQ(doc->VMPs[0].vmpCCOverlay, 4);
    PluginVolumeMap arBack{};
    znGetARVMPOfCurrentVMR(0, &arBack);
    EXPECT_EQ(std::tie(arBack.NrOfLags, arBack.MinLag, arBack.MaxLag, arBack.ShowSignificance),
              std::make_tuple(0, 0, 0, 1));

    // The anatomical-resolution maps are a volume's only; the native ones any document's.
    doc->TypeExtension = QStringLiteral(".FMR");
    PluginVolumeMap none{};
    EXPECT_EQ(znGetARVMPOfCurrentVMR(0, &none), nullptr);
    EXPECT_EQ(znSetARVMPParametersOfCurrentVMR(0, &ar), 0);
    PluginNrVolumeMap nr{};
    EXPECT_NE(znGetNRVMPOfCurrentVMR(0, &nr), nullptr);
    // The extension comes back in capitals, whereas makeVMR writes it in small letters. Both must
    // count as a volume, so the test of the extension may not depend on case.
    doc->TypeExtension = QStringLiteral(".VMR");
    EXPECT_NE(znGetARVMPOfCurrentVMR(0, &none), nullptr);
}

TEST(PluginVtcFunctions, CreateSaveLinkLoadAndProtocol)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    Host host;
    auto doc = makeVMR();
    host.doc = doc.get();
    PluginVtcInfo info{};
    EXPECT_EQ(znGetVTCOfCurrentVMR(&info), nullptr);
    EXPECT_EQ(info.DataOffset, -1);

    // A create without a record: the default box at resolution 3, TR 2000, all zeros.
    doc->VTCData.assign(5, 7);
    ASSERT_EQ(znCreateVTCForCurrentVMR(4, nullptr), 1);
    int16_t* data = znGetVTCOfCurrentVMR(&info);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(info.Resolution, 3);
    EXPECT_EQ(info.TR, 2000);
    EXPECT_EQ(info.DataOffset, 38);
    EXPECT_EQ(info.DataInMemory, 1);
    EXPECT_EQ(info.InDefaultBox, 1);
    // The record and the document name their axes differently: the record's X range is the
    // document's Y range, and the record's Z range is the document's X range. Matching them by
    // letter would turn the box.
    EXPECT_EQ(info.XStart, doc->talBoxYStart);
    EXPECT_EQ(info.ZEnd, doc->talBoxXEnd);
    // Here the ends are exclusive, so each extent is end minus start divided by the resolution of
    // 3, with nothing added. Each voxel then holds 4 values, one per volume.
    const size_t voxels = size_t((info.XEnd - info.XStart) / 3) * size_t((info.YEnd - info.YStart) / 3) *
                          size_t((info.ZEnd - info.ZStart) / 3);
    ASSERT_EQ(doc->VTCData.size(), voxels * 4);
    EXPECT_TRUE(std::all_of(doc->VTCData.begin(), doc->VTCData.end(), [](auto v) { return v == 0; }));

    // A create that can not be made keeps the data the document had.
    PluginVtcInfo huge = info;
    // A resolution of 0 gives no usable grid. The refusal must come before the old data is let go,
    // and it is reported in three ways: the return value 0, DataInMemory -1 in the record, and a
    // message.
    huge.Resolution = 0;
    EXPECT_EQ(znCreateVTCForCurrentVMR(4, &huge), 0);
    EXPECT_EQ(huge.DataInMemory, -1);
    EXPECT_EQ(doc->VTCData.size(), voxels * 4);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("Insufficient memory for creating VTC data structure")));

    // Saved with a bare name into the current folder; the header is 38 bytes.
    data[5 * 4 + 2] = 1234;
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process. It is changed just for the save and put
    // back before the next assertion, so a failing check can not leave later tests in a folder
    // that is about to be removed.
    QDir::setCurrent(dir.path());
    znSaveVTCOfCurrentVMR("made.vtc");
    QDir::setCurrent(previous);
    const QString made = dir.filePath(QStringLiteral("made.vtc"));
    VtcFileRecord r;
    QString why;
    ASSERT_TRUE(readVtcFile(made, false, true, r, why)) << why.toStdString();
    EXPECT_EQ(r.HeaderSize, 38);
    EXPECT_EQ(r.NrOfVolumes, 4);
    EXPECT_EQ(r.Data[5 * 4 + 2], 1234);

    // Linked without its data: DataInMemory 1 loads it once.
    auto linked = makeVMR();
    host.doc = linked.get();
    // The 0 asks for the link without the data. The record is still filled on the next read,
    // although the data pointer is null and DataInMemory is 0.
    ASSERT_EQ(znLinkVTCToCurrentVMR(made.toLocal8Bit().constData(), 0), 1);
    ASSERT_EQ(znGetVTCOfCurrentVMR(&info), nullptr);
    EXPECT_EQ(info.DataInMemory, 0);
    info.DataInMemory = 1;
    ASSERT_EQ(znSetVTCParametersOfCurrentVMR(&info), 1);
    // The address is kept to compare after a second set with the same record. An unchanged pointer
    // shows that data already in memory was not put into a new array.
    const std::uint16_t* loaded = linked->VTCData.data();
    ASSERT_EQ(linked->VTCData.size(), voxels * 4);
    EXPECT_EQ(linked->VTCData[5 * 4 + 2], 1234);
    ASSERT_EQ(znSetVTCParametersOfCurrentVMR(&info), 1);
    EXPECT_EQ(linked->VTCData.data(), loaded);
    // A record whose counts do not fit the data held is refused.
    PluginVtcInfo wrong = info;
    // The data held is for 4 volumes. Accepting 5 would let readers step past the end of each
    // voxel's values, so the record is refused and the count stays at 4.
    wrong.NrOfVolumes = 5;
    EXPECT_EQ(znSetVTCParametersOfCurrentVMR(&wrong), 0);
    EXPECT_EQ(linked->VTCNrOfVolumes, 4);

    // "<none>" drops the protocol and loads none.
    feedback.clear();
    linked->conditions.resize(2);
    linked->nrOfConditions = 2;
    linked->protocolFileName = QStringLiteral("old.prt");
    std::strcpy(info.ProtocolFileName, "<none>");
    ASSERT_EQ(znSetVTCParametersOfCurrentVMR(&info), 1);
    EXPECT_EQ(linked->nrOfConditions, 0);
    EXPECT_EQ(linked->protocolFileName, QStringLiteral("<none>"));
    EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("protocol")));

    // In a run of its own, a link over a changed protocol asks its question once, Discard links.
    forgetPluginProtocolAnswers();
    feedback.clear();
    addIntervalAndAllocMem(*linked, getConditionIndex(*linked, QStringLiteral("Faces")), 1, 5);
    // The count is a field apart from the list of conditions, so it is brought into line by hand
    // after the interval has been added directly to the document.
    linked->nrOfConditions = int(linked->conditions.size());
    ASSERT_TRUE(hasUnsavedProtocol(*linked));
    // The second answer is there to be left over. If the link asked twice, it would use up the
    // Cancel and the queue would be empty.
    feedback.saveChoices = {SaveChoice::Discard, SaveChoice::Cancel};
    ASSERT_EQ(znLinkVTCToCurrentVMR(made.toLocal8Bit().constData(), 0), 1);
    EXPECT_EQ(feedback.saveChoices.size(), 1u) << "asked once";
    EXPECT_TRUE(linked->conditions.empty());
}

TEST(PluginVtcFunctions, ReferencedFilesReadAsNumpyWritesThem)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    // Three VTCs of 100, 120 and 80 volumes on a 4 x 3 x 2 grid, written by numpy.
    const std::vector<double> expected = referenceNumbers(QStringLiteral(R"(
import numpy as np, struct, sys
folder = sys.argv[1]
rng = np.random.default_rng(7)
res, ys, ye, zs, ze, xs, xe = 3, 60, 72, 90, 99, 100, 106   # file axes: Y fastest
out = []
for i, nv in enumerate((100, 120, 80)):
    data = rng.integers(0, 30000, size=(2 * 3 * 4, nv)).astype('<u2')
    head = struct.pack('<h', 2) + b'\0\0' + struct.pack('<8h', nv, res, ys, ye, zs, ze, xs, xe)
    head += struct.pack('<hfffhh', 1, 2000.0, 2.5, 1.25, 10, 0)
    open('%s/run%d.vtc' % (folder, i), 'wb').write(head + data.tobytes())
    out += list(data[4 * 3 + 2 * 4 + 1])      # x 1, y 2, z 1
print(*out)
)"), QStringList{dir.path()});
    ASSERT_EQ(expected.size(), 300u);
    Host host;
    auto doc = makeVMR(16);
    host.doc = doc.get();
    // The order of adding sets each file's index and its place in a joined time course. The
    // missing file tried after the loop must not take a place, or the joined length would no
    // longer be 300.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(znAddVTCRefForMultiVTCAnalysis(dir.filePath(QStringLiteral("run%1.vtc").arg(i)).toLocal8Bit()), 1);
    EXPECT_EQ(znAddVTCRefForMultiVTCAnalysis(dir.filePath(QStringLiteral("none.vtc")).toLocal8Bit()), 0);

    // The buffer starts at -1, which reads as 65535 when taken as unsigned. The files hold values
    // below 30000, so an entry that was not filled stands out.
    std::vector<int16_t> values(300, -1);
    ASSERT_EQ(znGetVoxelCoordsTimeCourseOfVTCs(1, 2, 1, values.data(), 300), 1);
    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(std::uint16_t(values[i]), std::uint16_t(expected[i])) << i;
    std::vector<int16_t> byIndex(300, -1);
    // The single index runs with x fastest: 1 + 2 * 4 + 1 * 12 = 21, the same voxel as the
    // coordinates 1, 2, 1 above.
    ASSERT_EQ(znGetVoxelTimeCourseOfVTCs(1 + 2 * 4 + 1 * 12, byIndex.data(), 300), 1);
    EXPECT_EQ(byIndex, values);
    std::vector<int16_t> second(120);
    ASSERT_EQ(znGetVoxelTimeCourseOfVTC(1, 21, second.data(), 120), 1);
    // The second file's 120 values must equal the joined course from position 100 on, right after
    // the 100 volumes of the first file.
    EXPECT_TRUE(std::equal(second.begin(), second.end(), values.begin() + 100));

    // Refused: an index outside the list or the grid, too small a buffer, a short file.
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    std::vector<int16_t> buffer(400);
    // Each case breaks one limit and keeps the rest valid. A buffer of 400 would hold any of the
    // courses, so the index cases can not fail for lack of room, and the last two are one value
    // short of 300 and of 100.
    const Case refused[] = {
        {"file -1", [&] { return znGetVoxelTimeCourseOfVTC(-1, 0, buffer.data(), 400); }},
        {"file 3", [&] { return znGetVoxelTimeCourseOfVTC(3, 0, buffer.data(), 400); }},
        {"voxel 24", [&] { return znGetVoxelTimeCourseOfVTC(0, 24, buffer.data(), 400); }},
        {"voxel -1", [&] { return znGetVoxelTimeCourseOfVTCs(-1, buffer.data(), 400); }},
        {"x 4", [&] { return znGetVoxelCoordsTimeCourseOfVTC(0, 4, 0, 0, buffer.data(), 400); }},
        {"z 2", [&] { return znGetVoxelCoordsTimeCourseOfVTCs(0, 0, 2, buffer.data(), 400); }},
        {"299 values", [&] { return znGetVoxelTimeCourseOfVTCs(0, buffer.data(), 299); }},
        {"99 values", [&] { return znGetVoxelTimeCourseOfVTC(0, 0, buffer.data(), 99); }},
    };
    for (const Case& c : refused)
        EXPECT_EQ(c.call(), 0) << c.what;
    // The last voxel of a file cut short can not be read; the first still can.
    QFile cut(dir.filePath(QStringLiteral("run2.vtc")));
    // Ten bytes are the last 5 two-byte values, all within the 160 bytes of voxel 23. The file is
    // changed after it was added, so the reader has to notice the short read when the values are
    // fetched.
    ASSERT_TRUE(cut.resize(cut.size() - 10));
    EXPECT_EQ(znGetVoxelTimeCourseOfVTC(2, 23, buffer.data(), 400), 0);
    EXPECT_EQ(znGetVoxelTimeCourseOfVTC(2, 0, buffer.data(), 400), 1);

    EXPECT_EQ(znClearMultiVTCAnalysis(), 1);
    EXPECT_EQ(znGetVoxelTimeCourseOfVTCs(0, buffer.data(), 400), 0);
    host.doc = nullptr;
    EXPECT_EQ(znClearMultiVTCAnalysis(), 0);
}

TEST(PluginProtocolFunctions, ConditionsDesignFilesAndVois)
{
    RecordingFeedback feedback;
    // Makes a temporary folder the current one, so the bare name run.prt further down has a known
    // full path.
    const TemporaryCurrentFolder dir;
    Host host;
    auto doc = makeVMR();
    host.doc = doc.get();
    PluginVtcInfo vtc{};
    // A box of 2 x 1 x 1 voxels keeps the data small. What matters is the 60 volumes, as they give
    // the predictors below their length.
    vtc.XStart = 0, vtc.XEnd = 6, vtc.YStart = 0, vtc.YEnd = 3, vtc.ZStart = 0, vtc.ZEnd = 3, vtc.Resolution = 3;
    vtc.TR = 2000;
    ASSERT_EQ(znCreateVTCForCurrentVMR(60, &vtc), 1);

    PluginProtocolInfo info{};
    // The record starts with junk so that the failed read has something to clear. The caller must
    // not take an old file name for the current protocol.
    std::strcpy(info.FileName, "junk");
    EXPECT_EQ(znGetProtocol(&info), 0);
    EXPECT_STREQ(info.FileName, "");
    std::strcpy(info.FileName, "run.prt");
    std::strcpy(info.Experiment, "Simulated");
    info.ResolutionOfTime = 1;
    info.TextColor = 0x102030;
    ASSERT_EQ(znSetProtocol(&info), 1);
    EXPECT_EQ(doc->protocolFileName, dir.filePath(QStringLiteral("run.prt")));
    EXPECT_EQ(doc->textColor, (std::array<int, 3>{0x10, 0x20, 0x30}));

    PluginProtocolCondition c{};
    std::strcpy(c.Name, "Faces");
    c.Color = 255 * 65536 + 128 * 256 + 0;
    ASSERT_EQ(znAddProtocolCondition(&c), 1);
    ASSERT_EQ(znAddProtocolConditionInterval(0, 10, 20), 1);
    // There is one condition, with index 0. An interval for index 1 is refused and does not create
    // a condition.
    EXPECT_EQ(znAddProtocolConditionInterval(1, 10, 20), 0);
    PluginProtocolCondition back{};
    ASSERT_EQ(znGetProtocolCondition(0, &back), 1);
    EXPECT_STREQ(back.Name, "Faces");
    EXPECT_EQ(back.Color, 0xFF8000);
    ASSERT_EQ(back.NrOfIntervals, 1);
    EXPECT_EQ(back.From[0], 10);
    EXPECT_EQ(back.To[0], 20);
    // A stale count is planted before the read that fails. It must come back as 0, since a plug-in
    // loops over From and To by this number.
    back.NrOfIntervals = 5;
    EXPECT_EQ(znGetProtocolCondition(-1, &back), 0);
    EXPECT_EQ(back.NrOfIntervals, 0);
    ASSERT_EQ(znGetProtocol(&info), 1);
    EXPECT_EQ(QString::fromLocal8Bit(info.FileName), dir.filePath(QStringLiteral("run.prt")));

    // Saving and loading report what happened.
    EXPECT_EQ(znSaveProtocol(dir.filePath(QStringLiteral("run.prt")).toLocal8Bit()), 1);
    PrtProtocol prt;
    QString why;
    ASSERT_TRUE(readPrtFile(dir.filePath(QStringLiteral("run.prt")), prt, why)) << why.toStdString();
    EXPECT_EQ(znSaveProtocol("/nonexistent/folder/run.prt"), 0);
    EXPECT_EQ(znLoadProtocol(dir.filePath(QStringLiteral("missing.prt")).toLocal8Bit()), 0);
    EXPECT_EQ(znLoadProtocol(dir.filePath(QStringLiteral("run.prt")).toLocal8Bit()), 1);
    // The protocol was loaded over one that already had the same condition. A count of 1 shows
    // that loading replaces the conditions and does not append to them.
    EXPECT_EQ(doc->nrOfConditions, 1);

    // Design: a Boynton predictor rescaled onto exactly 0 to 1.
    ASSERT_EQ(znClearDesignMatrix(), 1);
    ASSERT_EQ(znAddPredictor("Faces"), 1);
    // The first argument names a predictor, and the condition follows by index or by name. This
    // call fails on the unknown predictor, the next one on the unknown condition.
    EXPECT_EQ(znSetPredictorValuesFromCondition("Nothing", 0, 1.0f), 0);
    EXPECT_EQ(znSetPredictorValuesFromConditionName("Faces", "Nothing", 1.0f), 0);
    ASSERT_EQ(znSetPredictorValuesFromCondition("Faces", 0, 1.0f), 1);
    EXPECT_EQ(znApplyBoyntonHRFToPredictor(1), 0);
    // The predictor must have its condition values before the response function is applied. The
    // results are compared exactly with 0 and 1 below because the rescaling has to hit both limits
    // and not just come close.
    ASSERT_EQ(znApplyBoyntonHRFToPredictorWithName("Faces"), 1);
    const float* p = znGetPredictor(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, znGetPredictorByName("Faces"));
    EXPECT_EQ(znGetPredictorByName("Houses"), nullptr);
    EXPECT_EQ(znGetPredictor(1), nullptr);
    EXPECT_EQ(*std::min_element(p, p + 60), 0.0f);
    EXPECT_EQ(*std::max_element(p, p + 60), 1.0f);
    EXPECT_EQ(znSaveSingleStudyGLMDesignMatrix("/nonexistent/folder/run.rtc"), 0);
    ASSERT_EQ(znSaveSingleStudyGLMDesignMatrix(dir.filePath(QStringLiteral("run.rtc")).toLocal8Bit()), 1);
    RtcRecord rtc;
    ASSERT_TRUE(readRtcFile(dir.filePath(QStringLiteral("run.rtc")), rtc, why)) << why.toStdString();
    ASSERT_EQ(rtc.nrOfDataPoints, 60);
    ASSERT_EQ(znLoadSingleStudyGLMDesignMatrix(dir.filePath(QStringLiteral("run.rtc")).toLocal8Bit()), 1);

    // Without a time course the design members answer 0, predictors or not.
    auto bare = makeVMR(8);
    // The predictor is put into the document by hand, so the null answer can not be due to an
    // empty design. The missing time course is the only reason left.
    bare->designNrOfPredictors = 1;
    bare->designNrOfTimePoints = 3;
    bare->designPredictorValues.assign(3, 1.0f);
    host.doc = bare.get();
    EXPECT_EQ(znGetPredictor(0), nullptr);
    EXPECT_EQ(znClearDesignMatrix(), 0);

    // VOIs of the main window.
    PluginVoiSetInfo set{};
    set.NrOfVOIs = 9;
    EXPECT_EQ(znGetVOIs(&set), 0);
    EXPECT_EQ(set.NrOfVOIs, 0);
    host.vois.voiNames = QStringList{QStringLiteral("FFA"), QStringLiteral("PPA")};
    host.vois.nrOfVOIs = 2;
    host.vois.voiNrOfVoxels = {1, 2};
    // First voxels are counted in voxels, while the list holds three numbers for each. PPA starts
    // at voxel 1, which is number 3 of the list, so its first value is 4 and its sixth is 9.
    host.vois.voiFirstVoxel = {0, 1};
    host.vois.voiVoxels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    host.vois.voiCoordsTAL = true;
    ASSERT_EQ(znGetVOIs(&set), 1);
    EXPECT_EQ(set.NrOfVOIs, 2);
    EXPECT_EQ(set.TalairachCoords, 1);
    PluginVoiInfo voi{};
    const int32_t* voxels = znGetVOI(1, &voi);
    ASSERT_NE(voxels, nullptr);
    EXPECT_STREQ(voi.Name, "PPA");
    EXPECT_EQ(voi.NrOfVoxels, 2);
    EXPECT_EQ(voxels[0], 4);
    EXPECT_EQ(voxels[5], 9);
    EXPECT_EQ(znGetVOI(2, &voi), nullptr);
    EXPECT_EQ(voi.NrOfVoxels, 0);
}

TEST(PluginMeshFunctions, SceneMeshMapsMappingAndAbsentServices)
{
    RecordingFeedback feedback;
    Host host;
    auto doc = makeVMR(8);
    host.doc = doc.get();
    // Both fields start at 5, so the 0 and -1 below must have been written by the call although it
    // failed.
    PluginSceneInfo scene{5, 5};
    EXPECT_EQ(znGetScene(&scene), 0); // no 3D view
    EXPECT_EQ(scene.NrOfMeshes, 0);
    EXPECT_EQ(scene.CurrentMesh, -1);

    // An empty scene is a different case from no scene: the call now succeeds, with the same 0
    // meshes and -1 as current mesh. The functions that need a mesh still refuse.
    host.surfaces = std::make_unique<SurfaceScene>();
    ASSERT_EQ(znGetScene(&scene), 1);
    EXPECT_EQ(scene.NrOfMeshes, 0);
    EXPECT_EQ(scene.CurrentMesh, -1);
    PluginSurfaceMesh mesh{};
    EXPECT_EQ(znGetCurrentSRF(&mesh), 0);
    EXPECT_EQ(znCreateSMPForCurrentSRF(), 0);
    EXPECT_EQ(znSetCurrentSRF(0), 0);

    ASSERT_TRUE(host.surfaces->createSurface(QStringLiteral("81920"), 50.0f, 128, 128, 128, false));
    ASSERT_EQ(znGetScene(&scene), 1);
    EXPECT_EQ(scene.NrOfMeshes, 1);
    EXPECT_EQ(scene.CurrentMesh, 0);
    ASSERT_EQ(znGetCurrentSRF(&mesh), 1);
    // A reference into the scene's list of meshes. It holds as long as no mesh is added or
    // removed, which is so for the rest of this test.
    SurfaceMesh& held = host.surfaces->meshes[0];
    EXPECT_EQ(mesh.NrOfVertices, 40962);
    // Coordinates and triangles are the scene's own arrays. The neighbour table is handed out with
    // them and goes back through the release call, which sets the pointer to null so that
    // releasing again has no effect.
    EXPECT_EQ(mesh.VertexX, held.vertexX.data());
    EXPECT_EQ(mesh.Triangles, held.triangles.data());
    ASSERT_NE(mesh.Neighbors, nullptr);
    EXPECT_EQ(mesh.Neighbors[7][0], held.neighbors->ring(7)[0]);
    znReleaseSRFAccess(&mesh);
    EXPECT_EQ(mesh.Neighbors, nullptr);
    znReleaseSRFAccess(&mesh); // a second release does nothing

    // Maps: the first gets "<noname>" as mesh file name when the view has none.
    host.surfaces->currentFileName.clear();
    ASSERT_EQ(znCreateSMPForCurrentSRF(), 1);
    ASSERT_EQ(znCreateSMPForCurrentSRF(), 1);
    EXPECT_EQ(host.surfaces->currentFileName, QStringLiteral("<noname>"));
    PluginSurfaceMapSet maps{};
    ASSERT_EQ(znGetSMPsOfCurrentSRF(&maps), 1);
    EXPECT_EQ(maps.NrOfMaps, 2);
    EXPECT_EQ(maps.NrOfVertices, 40962);
    EXPECT_EQ(surfaceMapsOf(held)->smpSRFName, QStringLiteral("<noname>"));
    PluginSurfaceMap map{};
    EXPECT_EQ(znGetSMPOfCurrentSRF(-1, &map), nullptr);
    // Shown in the order 1, 0 so that the expected list differs from the order of the indices. The
    // loop ends on map 0, so the record that is renamed further down belongs to that map.
    for (int i : {1, 0}) {
        ASSERT_NE(znGetSMPOfCurrentSRF(i, &map), nullptr);
        map.ShowMap = 1;
        map.ThreshMin = 2.5f;
        ASSERT_EQ(znSetSMPParametersOfCurrentSRF(i, &map), 1);
    }
    EXPECT_EQ(surfaceMapsOf(held)->smpShownMaps, (std::vector<int>{1, 0}));
    EXPECT_EQ(surfaceMapsOf(held)->maps[0].smpThreshMin, 2.5f);
    std::strcpy(map.Name, "Written in place");
    takeBackPluginSurfaceMapNames();
    EXPECT_EQ(surfaceMapsOf(held)->maps[0].smpMapName, QStringLiteral("Written in place"));
    znDeleteSMPsOfCurrentSRF();
    EXPECT_EQ(znGetSMPsOfCurrentSRF(&maps), 0);

    // Sphere mapping: one zero per vertex.
    int32_t n1 = 0, n2 = 0;
    const char* name = nullptr;
    EXPECT_EQ(znGetSSMOfCurrentSRF(&n1, &n2, &name), nullptr);
    ASSERT_EQ(znCreateSSMForCurrentSRF(), 1);
    const int32_t* ssm = znGetSSMOfCurrentSRF(&n1, &n2, &name);
    ASSERT_NE(ssm, nullptr);
    EXPECT_EQ(n1, 40962);
    EXPECT_EQ(n2, 40962);
    EXPECT_STREQ(name, "");
    // The mapping has one entry per vertex, so 40962 is also the safe range for the pointer.
    EXPECT_TRUE(std::all_of(ssm, ssm + 40962, [](int v) { return v == 0; }));
    znDeleteSSMOfCurrentSRF();
    EXPECT_EQ(znGetSSMOfCurrentSRF(&n1, &n2, &name), nullptr);

    // Mesh time courses: none, then one made here, saved by a bare name into
    // the current folder, and read back as further files of the mesh.
    PluginMtcInfo mtc{};
    EXPECT_EQ(znGetMTCOfCurrentSRF(&mtc), nullptr);
    EXPECT_EQ(mtc.DataOffset, -1);
    EXPECT_EQ(znClearMultiMTCRefsOfCurrentSRF(), 0);
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // Two lengths are used so that the files can be told apart when joined. The second create
    // replaces the first time course, and its record must show 120 points, not the earlier 100.
    for (const int points : {100, 120}) {
        ASSERT_EQ(znCreateMTCForCurrentSRF(points), 1);
        float** rows = znGetMTCOfCurrentSRF(&mtc);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(mtc.NrOfTimePoints, points);
        EXPECT_EQ(mtc.NrOfVertices, 40962);
        EXPECT_EQ(mtc.DataOffset, 0);
        EXPECT_EQ(mtc.DataInMemory, 1);
        EXPECT_EQ(mtc.TR, 2000);
        EXPECT_STREQ(mtc.FileName, "");
        // Rows go by vertex and columns by time point. Only the last point of vertex 7 is set, to
        // 100.5 and 120.5, so a wrong length or a swapped index would miss it.
        rows[7][points - 1] = float(points) + 0.5f;  // written in place
        znSaveMTCOfCurrentSRF(points == 100 ? "a.mtc" : "b.mtc");
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("a.mtc")));
    mtc.NrOfVertices = 5;
    EXPECT_EQ(znSetMTCParametersOfCurrentSRF(&mtc), 0) << "counts other than the values held";
    ASSERT_EQ(znAddMultiMTCRefToCurrentSRF(folder.filePath("a.mtc").toLocal8Bit().constData()), 1);
    ASSERT_EQ(znAddMultiMTCRefToCurrentSRF(folder.filePath("b.mtc").toLocal8Bit().constData()), 1);
    EXPECT_EQ(znAddMultiMTCRefToCurrentSRF(folder.filePath("none.mtc").toLocal8Bit().constData()), 0);
    // 100 and 120 points make 220. The last value of the first file lands at 99 and that of the
    // second at 219, while position 0 must be 0 and no longer the -1 put there.
    std::vector<float> all(220, -1.0f);
    ASSERT_EQ(znGetVertexTimeCourseOfAllMTCs(7, all.data(), 220), 1);
    EXPECT_EQ(all[99], 100.5f);
    EXPECT_EQ(all[219], 120.5f);
    EXPECT_EQ(all[0], 0.0f);
    EXPECT_EQ(znGetVertexTimeCourseOfAllMTCs(7, all.data(), 219), 0) << "a buffer too small";
    EXPECT_EQ(znGetVertexTimeCourseOfMTC(1, 7, all.data(), 120), 1);
    EXPECT_EQ(all[119], 120.5f);
    EXPECT_EQ(znGetVertexTimeCourseOfMTC(2, 7, all.data(), 220), 0);
    EXPECT_EQ(znClearMultiMTCRefsOfCurrentSRF(), 1);
    // Clearing a list that is already empty answers 0, the same as before any file had been added.
    EXPECT_EQ(znClearMultiMTCRefsOfCurrentSRF(), 0);

    // Patches come from the mesh's store: none yet, then two.
    PluginPoiSetInfo pois{};
    pois.NrOfPOIs = 3;
    EXPECT_EQ(znGetPOIs(&pois), 0);
    EXPECT_EQ(pois.NrOfPOIs, 0);
    MeshPatchesOfInterest& store = ensurePatches(held);
    store.appendPOI(QString(300, QLatin1Char('p')), {5, 6, 7});
    // 40961 is the last vertex of the mesh, so the highest valid index is covered too.
    store.appendPOI(QStringLiteral("V1"), {40961});
    // The patch colours are kept in three separate arrays by patch index. Patch 1 gets three
    // different channels, so the packed 0x010203 read back would show a mix-up.
    store.m_ColorR[1] = 1, store.m_ColorG[1] = 2, store.m_ColorB[1] = 3;
    store.m_POIFileName = QStringLiteral("/data/lh.poi");
    ASSERT_EQ(znGetPOIs(&pois), 1);
    EXPECT_EQ(pois.NrOfPOIs, 2);
    EXPECT_STREQ(pois.FileName, "/data/lh.poi");
    PluginPoiInfo poi{};
    const int32_t* first = znGetPOI(0, &poi);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(poi.NrOfVertices, 3);
    EXPECT_EQ(std::strlen(poi.Name), 255u) << "a 300-character name is cut";
    EXPECT_EQ(first[2], 7);
    const int32_t* second = znGetPOI(1, &poi);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 40961);
    EXPECT_STREQ(poi.Name, "V1");
    EXPECT_EQ(poi.Color, (1 << 16) | (2 << 8) | 3);
    EXPECT_EQ(znGetPOI(2, &poi), nullptr);
    // The record still held the single vertex of V1, so the 0 shows that an index past the end
    // clears the count as well as returning null.
    EXPECT_EQ(poi.NrOfVertices, 0);
}
