// Every host function of the table handed to plug-ins, as the first call of
// a run over work no file holds yet (volume and native-resolution maps, a
// protocol, a mesh's surface maps, time course and sphere-to-sphere mapping):
// answered Cancel, all of it stays and Quit still asks about it; answered
// Discard, whatever the call dropped or replaced was asked about first. The
// rows come from the program's own table: a host function without a row
// fails, and a new one that replaces a store without its question fails its row.
#include "app/cerebrix_zn.h"

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_run_answers.h"
#include "pluginhost/plugin_mesh_access.h"
#include "protocols/protocol_model.h"
#include "protocols/prt_file.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/surface_map_block.h"
#include "surface/scene/surface_scene.h"
#include "surface/view/cxzn_opengl_view.h"
#include "tests/support/main_window_suite.h"
#include "tests/support/one_document_plugin_host.h"
#include "tests/support/unsaved_mesh_results.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>

namespace {

// A plug-in's neutral arguments: no records, empty texts, zero counts.
template <typename T>
T neutral()
{
    // Both text branches must come before the general pointer branch, because const char* and
    // char* are pointers too and would otherwise get null. An input text becomes an empty string,
    // so a function that reads it finds a terminator at once.
    if constexpr (std::is_same_v<T, const char*>)
        return "";
    else if constexpr (std::is_same_v<T, char*>) {
        // One buffer serves every char* argument and is emptied again on each request. It is
        // static because the pointer outlives this function. A length argument that goes with it
        // is an integer and so arrives as 0, whatever the buffer really holds.
        static char scratch[1024];
        scratch[0] = 0;
        return scratch;
    } else if constexpr (std::is_pointer_v<T>)
        return nullptr;
    else
        return T{};
}

// The compiler deduces the parameter list A from the function pointer and makes one neutral value
// per parameter, so a changed signature in the host header needs no change here. Casting the
// result to void lets functions with and without a return value share this template.
template <typename R, typename... A>
void callWithNeutralArguments(R (*f)(A...))
{
    (void)f(neutral<A>()...);
}

// The stringised name is the key under which the test looks up what dladdr reports, so it has to
// match the exported symbol exactly. The lambda captures nothing, as f names a global function.
#define CXZN_ROW(f) {#f, [] { callWithNeutralArguments(f); }}

// The names of the table's functions, in its order, as the program exports them.
std::vector<std::string> hostFunctionNames()
{
    const CxznHostFunctions& table = hostFunctionTable();
    const auto* bytes = reinterpret_cast<const char*>(&table);
    const size_t first = offsetof(CxznHostFunctions, znGetDlgStringParameter);
    std::vector<std::string> names;
    // Walks the record pointer by pointer, from the first function up to the byte count the table
    // itself states. With 8-byte pointers, a first offset of 8 and a size of 1048, the offsets run
    // from 8 to 1040 and give 130 names. A function added to the table is thus found without
    // touching this loop.
    for (size_t at = first; at + sizeof(void*) <= size_t(table.size); at += sizeof(void*)) {
        void* function = nullptr;
        // The members have different function types, so the address is copied out as raw bytes
        // instead of being read through a pointer of some other type.
        std::memcpy(&function, bytes + at, sizeof function);
        Dl_info info{};
        // dladdr answers 0 when the address lies in no loaded object, and leaves dli_sname null
        // when no exported symbol fits. Both cases give a name that no row has, so the entry fails
        // in the test instead of being skipped.
        names.push_back(dladdr(function, &info) && info.dli_sname ? info.dli_sname : "<unnamed entry>");
    }
    return names;
}

// One object plays both roles: the plug-in host and the access to meshes. While surfaces is null,
// meshAccess() answers null, which keeps callers away from scene(), where the pointer is
// dereferenced unchecked.
class Host : public OneDocumentPluginHost, public PluginMeshAccess
{
public:
    SurfaceScene* surfaces = nullptr;
    PluginMeshAccess* meshAccess() override { return surfaces ? this : nullptr; }
    SurfaceScene& scene() override { return *surfaces; }
};

// What a run's start forgets: every store's answers in the run's table. A
// store left out would keep the Cancel of one row for the next.
void forgetRunAnswers()
{
    forgetPluginRunAnswers();
}

// What the user's unsaved work holds, store by store.
struct Work {
    // These are copies, not references, so they can still be compared after a host function has
    // emptied or replaced the stores. A mesh without maps, time course or mapping leaves the
    // matching vector empty.
    std::vector<std::vector<float>> volumeMaps, nativeMaps, surfaceMaps;
    // Just a stamp of the protocol is kept, so a difference tells that it changed but not what was
    // added or removed.
    std::size_t protocol = 0;
    std::vector<float> timeCourse;
    std::vector<int> mapping;
};

class HostReplaceQuestions : public MainWindowSuite
{
protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        view = openBlockWithSavedMesh(*window, dir.path(), 14, doc);
        ASSERT_NE(view, nullptr);
        host.doc = doc;
        host.surfaces = &view->scene();
        smpFile = dir.filePath("maps.smp"), mtcFile = dir.filePath("run.mtc"), ssmFile = dir.filePath("map.ssm");
        vmpFile = dir.filePath("maps.vmp"), nrFile = dir.filePath("native.vmp"), prtFile = dir.filePath("task.prt");
        box = {};
        box.XStart = 2, box.XEnd = 9, box.YStart = 3, box.YEnd = 8, box.ZStart = 4, box.ZEnd = 7, box.Resolution = 1;
    }
    void TearDown() override
    {
        // gtest runs TearDown even when an ASSERT ended the test body early, so the names are
        // taken back on that path as well, and before the base class takes down what SetUp built.
        takeBackPluginMapNames();
        takeBackPluginSurfaceMapNames();
        MainWindowSuite::TearDown();
    }

    // Looked up on each use, so no reference is held across a host call that might change the list
    // of meshes.
    SurfaceMesh& mesh() { return view->scene().meshes[0]; }
    static const char* text(const QString& s)
    {
        // The returned pointer stays valid until the next call of text(), which overwrites the
        // shared bytes. Pass no more than one text() result to a single host call.
        static QByteArray held;
        held = s.toLocal8Bit();
        return held.constData();
    }

    // Each store holds work of an earlier run that its file does not hold
    // (the file holds what it held before the last change), so a load has
    // a file of the right kind to replace it with.
    void makeUnsavedWork()
    {
        // The work left by the previous row is still unsaved, and the calls below replace it.
        // Answering Discard lets them go ahead, and the recorder goes out of scope on return,
        // before the test installs its own.
        RecordingFeedback quiet;
        quiet.defaultSaveChoice = SaveChoice::Discard;
        // Needed at the start because a Cancel remembered from the previous row would stop the
        // deletes, loads and creates below from replacing anything.
        forgetRunAnswers();
        // Makes the mesh that the CurrentSRF functions work on the same one that mesh() returns,
        // whatever the previous row selected.
        view->scene().setCurrentMesh(0);
        const int n = mesh().nrOfVertices;
        // Surface maps: two, saved, then one value changed.
        ASSERT_TRUE(freeSMPMemory(mesh()));
        std::vector<float> values(static_cast<size_t>(n));
        // The values repeat from -6 to 6: vertex 0 gets -6, vertex 12 gets 6 and vertex 13 gets -6
        // again.
        for (int v = 0; v < n; ++v)
            values[size_t(v)] = float(v % 13) - 6.0f;
        view->maps().createSMPFromData(values.data(), 1, QStringLiteral("Task t"), 57, 0, 0, false, 0);
        view->maps().createSMPFromData(values.data(), 1, QStringLiteral("Rest t"), 57, 0, 0, false, 0);
        ASSERT_TRUE(saveSurfaceMaps(mesh(), smpFile));
        // Vertex 3 was given -3, and 99 lies outside the range of the whole pattern. Reloading the
        // file therefore shows up as a change in the second map.
        surfaceMapsOf(mesh())->maps[1].smpData[3] = 99.0f;
        // Time course: one saved, then a fresh one made in memory.
        ASSERT_EQ(znCreateMTCForCurrentSRF(4), 1);
        znSaveMTCOfCurrentSRF(text(mtcFile));
        ASSERT_EQ(znCreateMTCForCurrentSRF(4), 1);
        // The pattern 0 to 6 gives this course contents of its own, so lost() sees a course read
        // from the file or newly made as a different one.
        for (size_t i = 0; i < timeCourseOf(mesh())->mtcData.size(); ++i)
            timeCourseOf(mesh())->mtcData[i] = float(i % 7);
        // Mapping: the identity in its file, a reversed one made in memory.
        QString why;
        ASSERT_TRUE(saveIdentitySSMFile(n, ssmFile, why)) << why.toStdString();
        auto reversed = std::make_unique<SphereMapping>();
        // With 4 vertices the entries are 3, 2, 1, 0 against 0, 1, 2, 3 in the file, so loading
        // the file is seen as a change.
        for (int v = n - 1; v >= 0; --v)
            reversed->entries.push_back(v);
        // The mapping is built by hand here and not by a host function, so its unsaved mark has to
        // be set by hand too. The check at the top of the test expects Quit to ask about it.
        reversed->unsaved = true;
        ASSERT_TRUE(replaceSphereMapping(mesh(), std::move(reversed)));
        // Volume and native-resolution maps: saved, then a value changed.
        znDeleteARVMPsOfCurrentVMR();
        znDeleteNRVMPsOfCurrentVMR();
        ASSERT_EQ(znCreateARVMPsForCurrentVMR(2, &box), 1);
        znSaveARVMPsOfCurrentVMR(text(vmpFile));
        doc->VMPs[1].vmpData[5] = 7.0f;
        ASSERT_EQ(znCreateNRVMPsForCurrentVMR(1, 0, 0, nullptr), 1);
        znSaveNRVMPsOfCurrentVMR(text(nrFile));
        if (!doc->CMPs.empty() && !doc->CMPs[0].cmpData.empty())
            doc->CMPs[0].cmpData[0] = 5.0f;
        // Protocol: saved with one interval, then given a second.
        doc->conditions.clear();
        addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Faces")), 1, 5);
        // The count is held apart from the vector and must agree with it before the protocol is
        // written from this state.
        doc->nrOfConditions = int(doc->conditions.size());
        ASSERT_TRUE(writePrtFile(prtFile, prtProtocolFromState(*doc), why)) << why.toStdString();
        addIntervalAndAllocMem(*doc, getConditionIndex(*doc, QStringLiteral("Faces")), 10, 15);
        // The Discards given while building must not count as answers of the run to come;
        // otherwise the tested call could replace a store without asking, and the row would fail
        // for the wrong reason.
        forgetRunAnswers();
    }

    Work work()
    {
        Work w;
        for (const VolumeMapAR& m : doc->VMPs)
            w.volumeMaps.push_back(m.vmpData);
        for (const VolumeMapNR& m : doc->CMPs)
            w.nativeMaps.push_back(m.cmpData);
        if (const SurfaceMapSet* set = surfaceMapsOf(mesh()))
            for (const SurfaceMap& m : set->maps)
                w.surfaceMaps.push_back(m.smpData);
        w.protocol = protocolStamp(*doc);
        if (const MeshTimeCourse* tc = timeCourseOf(mesh()))
            w.timeCourse = tc->mtcData;
        if (const SphereMapping* m = sphereMappingOf(mesh()))
            w.mapping = m->entries;
        return w;
    }

    // The stores whose work is no longer whole (a store may grow: what it held stays in front).
    static std::vector<std::string> lost(const Work& before, const Work& now)
    {
        // Compares the old maps with the same positions in the new list. From A, B to A, B, C
        // counts as kept; to A alone, or to B, A, counts as lost. An empty old list counts as
        // kept.
        const auto keptMaps = [](const auto& was, const auto& is) {
            if (is.size() < was.size())
                return false;
            for (size_t i = 0; i < was.size(); ++i)
                if (is[i] != was[i])
                    return false;
            return true;
        };
        std::vector<std::string> gone;
        if (!keptMaps(before.volumeMaps, now.volumeMaps))
            gone.push_back("volume maps");
        if (!keptMaps(before.nativeMaps, now.nativeMaps))
            gone.push_back("native-resolution maps");
        if (!keptMaps(before.surfaceMaps, now.surfaceMaps))
            gone.push_back("surface maps");
        // The protocol, the time course and the mapping are compared whole, without the allowance
        // for growth that maps get. An added condition or interval that alters the stamp therefore
        // counts as a loss and needs its question.
        if (before.protocol != now.protocol)
            gone.push_back("protocol");
        if (before.timeCourse != now.timeCourse)
            gone.push_back("time course");
        if (before.mapping != now.mapping)
            gone.push_back("sphere-to-sphere mapping");
        return gone;
    }

    // What Quit asks about, by the items' names in the log.
    std::set<QString> quitQuestions() const
    {
        // Items are compared by their text, so two items with the same text fall together into
        // one.
        std::set<QString> asked;
        for (const ModifiedItem& item : window->modifiedItems())
            asked.insert(modifiedItemText(item));
        return asked;
    }

    // Maps each exported name to a call that gets far enough to do its work. Functions that need a
    // real file, a count, a box or a condition name have a row of their own, as neutral arguments
    // might be turned away before reaching the store. The file paths and the box are read when the
    // row runs, not when the table is built. For a name entered twice, the map keeps the first
    // row.
    std::map<std::string, std::function<void()>> rows()
    {
        return {
        CXZN_ROW(znGetDlgStringParameter),
        CXZN_ROW(znGetDlgIntegerParameter),
        CXZN_ROW(znGetDlgFloatParameter),
        CXZN_ROW(znSetDlgStringOutputParameter),
        CXZN_ROW(znSetDlgIntegerOutputParameter),
        CXZN_ROW(znSetDlgFloatOutputParameter),
        CXZN_ROW(znGetVersionOfCerebrixZn),
        CXZN_ROW(znGetCerebrixZnPath),
        CXZN_ROW(znGetPluginsPath),
        CXZN_ROW(znGetNumberOfDocsInWorkspace),
        CXZN_ROW(znGetIDOfCurrentDocument),
        CXZN_ROW(znGetDocumentType),
        CXZN_ROW(znGetDocumentTypeName),
        CXZN_ROW(znSetAsCurrentDocument),
        CXZN_ROW(znShowLogTab),
        CXZN_ROW(znLogText),
        CXZN_ROW(znMessageBox),
        CXZN_ROW(znYesNoMessageBox),
        CXZN_ROW(znGetIntegerInput),
        CXZN_ROW(znGetFloatInput),
        CXZN_ROW(znGetTextInput),
        CXZN_ROW(znGetOpenFileName),
        CXZN_ROW(znGetSaveFileName),
        CXZN_ROW(znShowBusyCursor),
        CXZN_ROW(znStopBusyCursor),
        CXZN_ROW(znUpdateActiveWindow),
        CXZN_ROW(znLaunchICADialog),
        CXZN_ROW(znGetHeaderOfCurrentFMR),
        CXZN_ROW(znSetHeaderOfCurrentFMR),
        CXZN_ROW(znGetSTCDataOfCurrentFMR),
        CXZN_ROW(znSaveFMR),
        CXZN_ROW(znSaveFMRAndSTC),
        CXZN_ROW(znGetScannerPositionHeaderOfCurrentFMR),
        CXZN_ROW(znSetScannerPositionHeaderOfCurrentFMR),
        CXZN_ROW(znGetHeaderOfCurrentDMR),
        CXZN_ROW(znSetHeaderOfCurrentDMR),
        CXZN_ROW(znGetDWIDataOfCurrentDMR),
        CXZN_ROW(znConvertDWIFormatOfCurrentDMR),
        CXZN_ROW(znSaveDMR),
        CXZN_ROW(znSaveDMRAndDWI),
        CXZN_ROW(znGetCurrentVMR),
        CXZN_ROW(znGetMainHeaderOfCurrentVMR),
        CXZN_ROW(znSetMainHeaderOfCurrentVMR),
        CXZN_ROW(znGetScannerPositionHeaderOfCurrentVMR),
        CXZN_ROW(znSetScannerPositionHeaderOfCurrentVMR),
        CXZN_ROW(znGetPastTransformationsHeaderOfCurrentVMR),
        CXZN_ROW(znSetPastTransformationsHeaderOfCurrentVMR),
        CXZN_ROW(znReframeCurrentVMR),
        CXZN_ROW(znGetCrossPositionOfCurrentVMR),
        CXZN_ROW(znLoadMaskToCurrentVMR),
        CXZN_ROW(znGetMaskOfCurrentVMR),
        CXZN_ROW(znCalculateIAMatrix),
        CXZN_ROW(znGetNRVMPsOfCurrentVMR),
        CXZN_ROW(znGetNRVMPOfCurrentVMR),
        CXZN_ROW(znSetNRVMPParametersOfCurrentVMR),
        {"znLoadNRVMPsToCurrentVMR", [this] { znLoadNRVMPsToCurrentVMR(text(nrFile)); }},
        CXZN_ROW(znSaveNRVMPsOfCurrentVMR),
        {"znCreateNRVMPsForCurrentVMR", [] { znCreateNRVMPsForCurrentVMR(1, 0, 0, nullptr); }},
        CXZN_ROW(znDeleteNRVMPsOfCurrentVMR),
        CXZN_ROW(znSetNRVMPsParamsDisplayRange),
        CXZN_ROW(znGetARVMPsOfCurrentVMR),
        CXZN_ROW(znGetARVMPOfCurrentVMR),
        CXZN_ROW(znSetARVMPParametersOfCurrentVMR),
        {"znLoadARVMPsToCurrentVMR", [this] { znLoadARVMPsToCurrentVMR(text(vmpFile)); }},
        CXZN_ROW(znSaveARVMPsOfCurrentVMR),
        {"znCreateARVMPsForCurrentVMR", [this] { znCreateARVMPsForCurrentVMR(1, &box); }},
        CXZN_ROW(znDeleteARVMPsOfCurrentVMR),
        CXZN_ROW(znLinkVTCToCurrentVMR),
        CXZN_ROW(znGetVTCOfCurrentVMR),
        CXZN_ROW(znSetVTCParametersOfCurrentVMR),
        CXZN_ROW(znCreateVTCForCurrentVMR),
        CXZN_ROW(znSaveVTCOfCurrentVMR),
        CXZN_ROW(znClearMultiVTCAnalysis),
        CXZN_ROW(znAddVTCRefForMultiVTCAnalysis),
        CXZN_ROW(znGetVoxelTimeCourseOfVTC),
        CXZN_ROW(znGetVoxelTimeCourseOfVTCs),
        CXZN_ROW(znGetVoxelCoordsTimeCourseOfVTC),
        CXZN_ROW(znGetVoxelCoordsTimeCourseOfVTCs),
        CXZN_ROW(znGetGLMOfCurrentVMR),
        CXZN_ROW(znGetScene),
        CXZN_ROW(znGetCurrentSRF),
        CXZN_ROW(znReleaseSRFAccess),
        CXZN_ROW(znSaveCurrentSRF),
        CXZN_ROW(znSetCurrentSRF),
        CXZN_ROW(znGetSMPsOfCurrentSRF),
        CXZN_ROW(znGetSMPOfCurrentSRF),
        CXZN_ROW(znSetSMPParametersOfCurrentSRF),
        {"znLoadSMPsToCurrentSRF", [this] { znLoadSMPsToCurrentSRF(text(smpFile)); }},
        CXZN_ROW(znSaveSMPsOfCurrentSRF),
        CXZN_ROW(znCreateSMPForCurrentSRF),
        CXZN_ROW(znDeleteSMPsOfCurrentSRF),
        CXZN_ROW(znOverlaySMPsOnSRF),
        {"znLinkMTCToCurrentSRF", [this] { znLinkMTCToCurrentSRF(text(mtcFile), 1); }},
        CXZN_ROW(znGetMTCOfCurrentSRF),
        CXZN_ROW(znSetMTCParametersOfCurrentSRF),
        {"znCreateMTCForCurrentSRF", [] { znCreateMTCForCurrentSRF(5); }},
        CXZN_ROW(znSaveMTCOfCurrentSRF),
        CXZN_ROW(znClearMultiMTCRefsOfCurrentSRF),
        CXZN_ROW(znAddMultiMTCRefToCurrentSRF),
        CXZN_ROW(znGetVertexTimeCourseOfMTC),
        CXZN_ROW(znGetVertexTimeCourseOfAllMTCs),
        CXZN_ROW(znGetSSMOfCurrentSRF),
        {"znLoadSSMToCurrentSRF", [this] { znLoadSSMToCurrentSRF(text(ssmFile)); }},
        CXZN_ROW(znSaveSSMOfCurrentSRF),
        CXZN_ROW(znCreateSSMForCurrentSRF),
        CXZN_ROW(znDeleteSSMOfCurrentSRF),
        CXZN_ROW(znClearProtocol),
        {"znLoadProtocol", [this] { znLoadProtocol(text(prtFile)); }},
        CXZN_ROW(znSaveProtocol),
        CXZN_ROW(znGetProtocol),
        CXZN_ROW(znSetProtocol),
        CXZN_ROW(znGetProtocolCondition),
        {"znAddProtocolCondition", [] { PluginProtocolCondition c{}; std::strcpy(c.Name, "Houses"); znAddProtocolCondition(&c); }},
        {"znAddProtocolConditionInterval", [] { znAddProtocolConditionInterval(0, 30, 40); }},
        CXZN_ROW(znClearDesignMatrix),
        CXZN_ROW(znAddPredictor),
        CXZN_ROW(znSetPredictorValuesFromCondition),
        CXZN_ROW(znSetPredictorValuesFromConditionName),
        CXZN_ROW(znApplyTwoGammaHRFToPredictor),
        CXZN_ROW(znApplyTwoGammaHRFToPredictorWithName),
        CXZN_ROW(znApplyBoyntonHRFToPredictor),
        CXZN_ROW(znApplyBoyntonHRFToPredictorWithName),
        CXZN_ROW(znGetPredictor),
        CXZN_ROW(znGetPredictorByName),
        CXZN_ROW(znLoadSingleStudyGLMDesignMatrix),
        CXZN_ROW(znSaveSingleStudyGLMDesignMatrix),
        CXZN_ROW(znGetVOIs),
        CXZN_ROW(znGetVOI),
        CXZN_ROW(znGetPOIs),
        CXZN_ROW(znGetPOI),
        };
    }

    Host host;
    CerebrixZnDoc* doc = nullptr;
    CXZNOpenGLView* view = nullptr;
    QString smpFile, mtcFile, ssmFile, vmpFile, nrFile, prtFile;
    PluginArVolumeMapSet box{};
};

}  // namespace

TEST_F(HostReplaceQuestions, EveryHostFunctionAsksBeforeItReplacesUnsavedWork)
{
    const std::vector<std::string> names = hostFunctionNames();
    // Keeps the test from passing on a table walk that stopped early, since the loop below would
    // then check few functions or none.
    ASSERT_GT(names.size(), 100u);
    const auto table = rows();
    // These rows must really lose something under Discard. Without this list, a row whose call
    // quietly does nothing, say because its file was not accepted, would pass both answers.
    const std::set<std::string> replacing = {
        "znDeleteSMPsOfCurrentSRF", "znLoadSMPsToCurrentSRF", "znCreateMTCForCurrentSRF", "znLinkMTCToCurrentSRF",
        "znCreateSSMForCurrentSRF", "znLoadSSMToCurrentSRF",  "znDeleteSSMOfCurrentSRF",  "znDeleteARVMPsOfCurrentVMR",
        "znDeleteNRVMPsOfCurrentVMR", "znLoadARVMPsToCurrentVMR", "znLoadNRVMPsToCurrentVMR", "znClearProtocol",
        "znLoadProtocol"};
    makeUnsavedWork();
    // An ASSERT inside a helper returns from that helper alone, so the test has to look for the
    // failure itself and stop.
    ASSERT_FALSE(HasFatalFailure());
    // Every store holds unsaved work, and Quit asks about each.
    const std::set<QString> atQuit = quitQuestions();
    for (const char* store : {"volume maps", "native-resolution maps", "stimulation protocol", "surface maps",
                              "time course", "sphere-to-sphere mapping"})
        EXPECT_TRUE(std::any_of(atQuit.begin(), atQuit.end(), [store](const QString& q) { return q.contains(store); }))
            << store << " is not asked about at Quit";
    for (const std::string& name : names) {
        const auto row = table.find(name);
        if (row == table.end()) {
            // Reported without ending the test, so one run names all functions that still lack a
            // row.
            ADD_FAILURE() << name << ": a host function without a row";
            continue;
        }
        for (const SaveChoice answer : {SaveChoice::Cancel, SaveChoice::Discard}) {
            SCOPED_TRACE(name + (answer == SaveChoice::Cancel ? ", Cancel" : ", Discard"));
            // Built anew for each answer, because a Discard, or a row that adds something, leaves
            // the stores changed for whatever runs next.
            makeUnsavedWork();
            ASSERT_FALSE(HasFatalFailure());
            const Work before = work();
            const std::set<QString> quitBefore = quitQuestions();
            std::vector<std::string> gone;
            size_t asked = 0;
            {
                // The block limits this recorder to the tested call, so questions put while the
                // stores are rebuilt are not counted.
                RecordingFeedback rec;
                rec.defaultSaveChoice = answer;
                row->second();   // the first call of a run
                takeBackPluginMapNames();
                takeBackPluginSurfaceMapNames();
                // Neutral arguments can bring up error boxes and plain questions as well. Just the
                // save, discard or cancel kind counts as having asked about unsaved work.
                for (const RecordingFeedback::Message& m : rec.messages)
                    asked += m.kind == MessageKind::SaveDiscardCancel ? 1 : 0;
                gone = lost(before, work());
            }
            if (answer == SaveChoice::Cancel) {
                // The message after EXPECT_TRUE is evaluated on failure alone, so front() is not
                // called on an empty list.
                EXPECT_TRUE(gone.empty()) << "Cancel lost the " << gone.front();
                const std::set<QString> quitAfter = quitQuestions();
                // Checked in one direction: what Quit asked about before must still be asked
                // about, while new items are allowed.
                for (const QString& q : quitBefore)
                    EXPECT_TRUE(quitAfter.count(q)) << "Quit no longer asks about " << q.toStdString();
            } else if (!gone.empty()) {
                // A row that asks and then loses nothing is accepted here; what fails is a loss
                // with no question at all.
                EXPECT_GT(asked, 0u) << "the " << gone.front() << " went without a question";
            }
            // The rows that replace a store do, once the user lets it go.
            if (answer == SaveChoice::Discard && replacing.count(name))
                EXPECT_FALSE(gone.empty()) << "the row replaced nothing";
        }
    }
}
