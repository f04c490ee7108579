// Host functions for the meshes of the current document's 3D view: the
// scene, the current mesh's arrays, its surface maps, time courses, sphere
// mapping and patches of interest.
#include "foundation/feedback.h"
#include "maps/map_store.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_host_context.h"
#include "pluginhost/plugin_mesh_access.h"
#include "pluginhost/plugin_run_answers.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/maps/surface_map_service.h"
#include "surface/scene/surface_scene.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <deque>
#include <new>
#include <optional>
#include <vector>

namespace {

// Null when no plug-in host context exists or the context gives no mesh access. The functions
// below turn that into their failure result.
PluginMeshAccess* access()
{
    PluginHostContext* context = pluginHostContext();
    return context ? context->meshAccess() : nullptr;
}

// Null covers all the cases in which there is no mesh to work on, so callers test just this one
// pointer. A non-null result also proves that access() is non-null, which is why later code calls
// access()-> without a test of its own once it holds a mesh.
SurfaceMesh* currentMesh()
{
    PluginMeshAccess* a = access();
    if (!a)
        return nullptr;
    SurfaceScene& scene = a->scene();
    // An index of -1 or one at or past meshCount names no mesh. The separate capacity test keeps
    // the subscript below inside kMeshCapacity whatever meshCount says.
    if (scene.currentMesh < 0 || scene.currentMesh >= scene.meshCount ||
        scene.currentMesh >= SurfaceScene::kMeshCapacity)
        return nullptr;
    return &scene.meshes[size_t(scene.currentMesh)];
}

// Name buffers of the surface maps handed out last: taken back into the maps
// before the next call on them and when the run ends.
struct SurfaceMapNames {
    // The mesh and set are kept as the identity of the maps the buffers belong to. Both are
    // borrowed, not owned.
    SurfaceMesh* mesh = nullptr;
    SurfaceMapSet* set = nullptr;
    // Entry i holds the name of map i, up to 100 characters and a terminating zero. A deque is
    // needed because growing it at the end leaves existing elements in place, so char pointers a
    // plug-in already holds stay valid. A vector would move them.
    std::deque<std::array<char, 101>> names;
};

SurfaceMapNames& mapNames()
{
    static SurfaceMapNames names;
    return names;
}

// A plug-in renames a map by writing into its buffer, and this copies those edits into the maps.
// The mesh pointer is dereferenced for the check, so the mesh must still exist. The loop stops at
// the shorter of the two lists, and reading stops after 100 characters even if the plug-in
// overwrote the terminator.
void takeSurfaceMapNamesBack()
{
    SurfaceMapNames& n = mapNames();
    // Only while the maps the buffers were made for are still the mesh's.
    if (n.mesh && n.set && surfaceMapsOf(*n.mesh) == n.set)
        for (size_t i = 0; i < n.names.size() && i < n.set->maps.size(); ++i)
            n.set->maps[i].smpMapName =
                QString::fromLatin1(n.names[i].data(), qsizetype(qstrnlen(n.names[i].data(), 100)));
}

// After the maps were replaced or resized: the buffers belong to no map.
void forgetSurfaceMapNames()
{
    // Edits are collected first, since dropping the buffers would lose them. Callers run this
    // before they change the maps: the check on taking back compares addresses only, so a new set
    // at the old address would otherwise receive the old names. Name pointers handed out earlier
    // end here.
    takeSurfaceMapNamesBack();
    mapNames() = SurfaceMapNames();
}

// Returns a writable buffer with the name of one map, refreshing the buffers of all maps of the
// set on the way. The index must already be in range, which mapsWithIndex sees to.
char* nameBuffer(SurfaceMesh& mesh, SurfaceMapSet& set, int index)
{
    // Must come before the refill below, which would otherwise overwrite names the plug-in has
    // edited but which have not reached the maps yet.
    takeSurfaceMapNamesBack();
    SurfaceMapNames& n = mapNames();
    // Buffers made for another mesh or set are thrown away, so only the maps asked about last have
    // live name pointers.
    if (n.mesh != &mesh || n.set != &set) {
        n = SurfaceMapNames();
        n.mesh = &mesh;
        n.set = &set;
    }
    n.names.resize(set.maps.size()); // the buffers handed out before keep their place
    for (size_t i = 0; i < set.maps.size(); ++i)
        copyTextToPluginBuffer(set.maps[i].smpMapName.toLatin1(), n.names[i].data(), 101, true);
    return n.names[size_t(index)].data();
}

// Null stands for no mesh, no maps or a bad index alike. With three maps, 0 to 2 pass while -1 and
// 3 give null.
SurfaceMapSet* mapsWithIndex(SurfaceMesh* mesh, int index)
{
    SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
    return set && index >= 0 && index < set->smpNrOfMaps() ? set : nullptr;
}

// What the user answered in this run before the plug-in replaced a store of a mesh.
PluginRunAnswers<SurfaceMesh, ReplacedContent>& meshStoreAnswers()
{
    static PluginRunAnswers<SurfaceMesh, ReplacedContent> answers;
    return answers;
}

// Before the plug-in replaces or drops a store of the mesh: the question a
// close asks about it, at the first such call of a run; the answer holds for
// the rest of the run, so after Cancel none of its replaces reach the store
// kept. While it lives, the store's own question is granted.
class PluginReplace
{
public:
    // The grant is created only after a yes and lives as long as this object. Callers therefore
    // need a named object that spans the replacing call; a temporary would end the grant before
    // the store is touched.
    PluginReplace(SurfaceMesh& mesh, ReplacedContent what) : m_granted(answer(mesh, what))
    {
        if (m_granted)
            m_grant.emplace(mesh, what);
    }
    explicit operator bool() const { return m_granted; }

private:
    static bool answer(SurfaceMesh& mesh, ReplacedContent what)
    {
        // The test is whether an answer was recorded, not whether it was yes. After a refusal the
        // optional holds false, the branch is taken and false is returned without asking again.
        // Answers are kept per mesh and kind of content, so a refusal for the surface maps does
        // not settle the time course.
        if (const std::optional<bool> granted = meshStoreAnswers().find(&mesh, what))
            return *granted;
        const bool granted = mayReplace(mesh, what);
        meshStoreAnswers().record(&mesh, what, granted);
        return granted;
    }

    bool m_granted;
    std::optional<ReplaceGranted> m_grant;
};

} // namespace

// Once cleared, the next replacing call for any mesh and content asks again.
void forgetPluginMeshAnswers()
{
    meshStoreAnswers().clear();
}

void takeBackPluginSurfaceMapNames()
{
    forgetSurfaceMapNames();
}

extern "C" {

int znGetScene(PluginSceneInfo* scene)
{
    // The record gets its "no scene" values before anything can fail, so a plug-in that ignores
    // the return value sees no meshes and index -1.
    if (scene) {
        scene->NrOfMeshes = 0;
        scene->CurrentMesh = -1;
    }
    PluginMeshAccess* a = access();
    if (!a || !scene)
        return 0;
    scene->NrOfMeshes = a->scene().meshCount;
    scene->CurrentMesh = a->scene().currentMesh;
    return 1;
}

// Fills the record with pointers into the mesh's own arrays, not copies, so writes by the plug-in
// reach the mesh directly. Only the table of neighbour pointers is allocated here, and
// znReleaseSRFAccess must be called to free it.
int znGetCurrentSRF(PluginSurfaceMesh* record)
{
    if (!record)
        return 0;
    // Both counts stay zero until the end, so every failed return leaves a record that describes
    // an empty mesh.
    record->NrOfVertices = 0;
    record->NrOfTriangles = 0;
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return 0;
    const int n = mesh->nrOfVertices;
    // An empty array is passed as null, because data() of an empty container need not be null and
    // the plug-in could not tell it from real data.
    auto data = [](auto& v) { return v.empty() ? nullptr : v.data(); };
    record->VertexX = data(mesh->vertexX);
    record->VertexY = data(mesh->vertexY);
    record->VertexZ = data(mesh->vertexZ);
    record->NormalX = data(mesh->normalX);
    record->NormalY = data(mesh->normalY);
    record->NormalZ = data(mesh->normalZ);
    record->VertexColors = data(mesh->colorCodes);
    record->Shown = mesh->visible ? 1 : 0;
    record->RenderMode = mesh->renderMode;
    record->ConvexR = mesh->convexColor[0], record->ConvexG = mesh->convexColor[1];
    record->ConvexB = mesh->convexColor[2];
    record->ConcaveR = mesh->concaveColor[0], record->ConcaveG = mesh->concaveColor[1];
    record->ConcaveB = mesh->concaveColor[2];
    record->CenterX = mesh->centerX, record->CenterY = mesh->centerY, record->CenterZ = mesh->centerZ;
    record->Extra[0] = mesh->meshRotationX, record->Extra[1] = mesh->meshRotationY;
    record->Extra[2] = mesh->meshRotationZ;
    record->Triangles = data(mesh->triangles);
    record->NeighborCounts = nullptr;
    record->Neighbors = nullptr;
    VertexNeighbors* rings = mesh->neighbors.get();
    // Neighbours are offered only if both tables cover all n vertices, since a plug-in would index
    // them by vertex. Otherwise both pointers stay null and the call still succeeds.
    if (rings && rings->neighborCounts.size() >= n && rings->neighborLists.size() >= n && n > 0) {
        record->NeighborCounts = rings->neighborCounts.data();
        int32_t** pointers = new (std::nothrow) int32_t*[size_t(n)];
        if (!pointers)
            return 0;
        // Each pointer leads into the mesh's own list for that vertex, so changing the neighbour
        // lists makes the table stale.
        for (int v = 0; v < n; ++v)
            pointers[v] = rings->neighborLists[v].data();
        record->Neighbors = pointers;
    }
    record->TriangleStripsAvailable = mesh->stripsValid ? 1 : 0;
    record->NrOfTriangleStrips = mesh->nrOfStripElements;
    record->TriangleStrips = data(mesh->stripElements);
    record->FileName = nullptr;
    static QByteArray fileName; // the mesh's name as 8-bit text, until the next call
    fileName = mesh->fileName.toLocal8Bit();
    record->FileName = fileName.constData();
    record->NrOfVertices = n;
    record->NrOfTriangles = mesh->nrOfTriangles;
    return 1;
}

void znReleaseSRFAccess(PluginSurfaceMesh* record)
{
    // The vertex count is tested first because a failed znGetCurrentSRF leaves it at zero without
    // having set Neighbors, which may then hold anything. Only the outer table is deleted, as the
    // lists belong to the mesh. Setting the pointer to null makes a second release harmless.
    if (record && record->NrOfVertices != 0 && record->Neighbors) {
        delete[] record->Neighbors;
        record->Neighbors = nullptr;
    }
}

int znSetCurrentSRF(int index)
{
    PluginMeshAccess* a = access();
    if (!a || index < 0 || index >= a->scene().meshCount)
        return 0;
    a->scene().setCurrentMesh(index);
    return 1;
}

void znSaveCurrentSRF(const char* fileName)
{
    if (currentMesh())
        access()->scene().saveMesh(pluginText(fileName), true);
}

int znGetSMPsOfCurrentSRF(PluginSurfaceMapSet* record)
{
    if (record)
        record->NrOfMaps = 0;
    SurfaceMesh* mesh = currentMesh();
    SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
    if (!record || !set || set->smpNrOfMaps() < 1)
        return 0;
    // Brings names edited through earlier buffers into the maps before the set is described.
    takeSurfaceMapNamesBack();
    record->NrOfMaps = set->smpNrOfMaps();
    record->NrOfVertices = set->smpNrOfVertices;
    copyTextToPluginBuffer(set->smpFileName.toLocal8Bit(), record->FileName, int(sizeof record->FileName), true);
    return 1;
}

// Returns the map's values as a writable pointer into the set, or null on failure. It holds only
// until the map's storage is replaced or resized.
float* znGetSMPOfCurrentSRF(int index, PluginSurfaceMap* record)
{
    SurfaceMesh* mesh = currentMesh();
    SurfaceMapSet* set = mapsWithIndex(mesh, index);
    if (!set || !record)
        return nullptr;
    record->Name = nameBuffer(*mesh, *set, index);
    const SurfaceMap& m = set->maps[size_t(index)];
    record->MapType = m.smpType;
    record->ClusterSize = m.smpClusterSize;
    record->EnableClusterCheck = m.smpClusterCheck ? 1 : 0;
    record->ThreshMin = m.smpThreshMin;
    record->ThreshMax = m.smpThreshMax;
    record->DF1 = m.smpDF1;
    record->DF2 = m.smpDF2;
    record->DF3 = 0; // the map block keeps no third value
    record->ColorPosMin = packMapColor(m.smpColorPosMin);
    record->ColorPosMax = packMapColor(m.smpColorPosMax);
    record->ColorNegMin = packMapColor(m.smpColorNegMin);
    record->ColorNegMax = packMapColor(m.smpColorNegMax);
    record->UseColorOfMap = m.smpUseOwnColors ? 1 : 0;
    record->TransparentColorFactor = m.smpTransparency;
    record->NrOfVerticesForFDR = m.smpBonferroniValue;
    const auto& shown = set->smpShownMaps;
    record->ShowMap = std::find(shown.begin(), shown.end(), index) != shown.end() ? 1 : 0;
    // Goes through the set again because m is const and the plug-in is given a writable pointer.
    return set->maps[size_t(index)].smpData.data();
}

// Writes the record's settings back into the map. The name is not read from the record: it arrives
// through the buffer handed out by znGetSMPOfCurrentSRF.
int znSetSMPParametersOfCurrentSRF(int index, const PluginSurfaceMap* record)
{
    SurfaceMesh* mesh = currentMesh();
    SurfaceMapSet* set = mapsWithIndex(mesh, index);
    if (!set || !record)
        return 0;
    takeSurfaceMapNamesBack();
    SurfaceMap& m = set->maps[size_t(index)];
    m.smpType = record->MapType;
    m.smpClusterSize = record->ClusterSize;
    m.smpClusterCheck = record->EnableClusterCheck ? 1 : 0;
    m.smpThreshMin = record->ThreshMin;
    m.smpThreshMax = record->ThreshMax;
    m.smpDF1 = record->DF1;
    m.smpDF2 = record->DF2;
    m.smpColorPosMin = unpackMapColor(record->ColorPosMin);
    m.smpColorPosMax = unpackMapColor(record->ColorPosMax);
    m.smpColorNegMin = unpackMapColor(record->ColorNegMin);
    m.smpColorNegMax = unpackMapColor(record->ColorNegMax);
    m.smpUseOwnColors = record->UseColorOfMap ? 1 : 0;
    m.smpTransparency = record->TransparentColorFactor;
    m.smpBonferroniValue = record->NrOfVerticesForFDR;
    m.smpLUTName = QStringLiteral("<default>");
    auto& shown = set->smpShownMaps;
    const auto at = std::find(shown.begin(), shown.end(), index);
    // A positive ShowMap adds the map once, zero removes it, and a negative value leaves the list
    // as it is. With maps 0 and 2 shown, index 1 and ShowMap 1 give 0, 2, 1; repeating the call
    // changes nothing.
    if (record->ShowMap > 0 && at == shown.end() && int(shown.size()) < set->smpNrOfMaps())
        shown.push_back(index);
    else if (record->ShowMap == 0 && at != shown.end())
        shown.erase(at);
    return 1;
}

int znCreateSMPForCurrentSRF(void)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return 0;
    // Has to run before the append, which may move the maps the buffers were made for.
    forgetSurfaceMapNames();
    SurfaceScene& scene = access()->scene();
    if (scene.currentFileName.isEmpty())
        scene.currentFileName = QStringLiteral("<noname>");
    const int first = nrOfSurfaceMaps(*mesh);
    // A copy, not a reference, because the append below may alter or replace the set. The new map
    // is not in this list, so it starts hidden until its parameters are set with a positive
    // ShowMap.
    std::vector<int> shown;
    if (const SurfaceMapSet* set = surfaceMapsOf(*mesh))
        shown = set->smpShownMaps;
    appendSurfaceMaps(*mesh, newSurfaceMaps(first, 1, false, mesh->nrOfVertices));
    SurfaceMapSet& set = ensureSurfaceMaps(*mesh);
    set.smpShownMaps = shown; // adding a map leaves the shown ones shown
    set.smpSRFName = scene.currentFileName;
    return 1;
}

void znDeleteSMPsOfCurrentSRF(void)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return;
    // The object declared in the condition lives to the end of the if body, so the grant still
    // holds while the maps are freed.
    if (const PluginReplace asked{*mesh, ReplacedContent::SurfaceMaps}) {
        forgetSurfaceMapNames();
        (void)freeSMPMemory(*mesh);   // granted
    }
}

int znLoadSMPsToCurrentSRF(const char* fileName)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return 0;
    const PluginReplace asked{*mesh, ReplacedContent::SurfaceMaps};
    if (!asked)
        return 0;
    forgetSurfaceMapNames();
    return SurfaceMapService::of(access()->scene()).loadSMPs(pluginText(fileName)) ? 1 : 0;
}

void znSaveSMPsOfCurrentSRF(const char* fileName)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || nrOfSurfaceMaps(*mesh) < 1)
        return;
    // Without this the file would be written with the names from before the plug-in's latest
    // edits.
    takeSurfaceMapNamesBack();
    SurfaceMapService::of(access()->scene()).saveSMPs(pluginText(fileName));
}

void znOverlaySMPsOnSRF(void)
{
    if (currentMesh()) {
        takeSurfaceMapNamesBack();
        access()->overlayMaps();
    }
}

float** znGetMTCOfCurrentSRF(PluginMtcInfo* info)
{
    // An offset of -1 marks the record as unfilled if any later step fails.
    if (info)
        info->DataOffset = -1;
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    return mtc && info ? mtc->get(*mesh, *info) : nullptr;
}

int znSetMTCParametersOfCurrentSRF(const PluginMtcInfo* info)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    return mtc && info && mtc->set(*mesh, *info) ? 1 : 0;
}

int znCreateMTCForCurrentSRF(int nrOfTimePoints)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    // Checked before the question below, so a request that cannot succeed never bothers the user.
    if (!mtc || nrOfTimePoints < 1)
        return 0;
    const PluginReplace asked{*mesh, ReplacedContent::TimeCourse};
    return asked && mtc->create(*mesh, nrOfTimePoints) ? 1 : 0;
}

void znSaveMTCOfCurrentSRF(const char* fileName)
{
    SurfaceMesh* mesh = currentMesh();
    if (PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr)
        mtc->save(*mesh, pluginText(fileName));
}

int znLinkMTCToCurrentSRF(const char* fileName, int loadData)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    if (!mtc)
        return 0;
    // Asked before the file name is used, so after a refusal link is not called at all.
    const PluginReplace asked{*mesh, ReplacedContent::TimeCourse};
    return asked && mtc->link(*mesh, pluginText(fileName), loadData != 0) ? 1 : 0;
}

// Adding a reference, like clearing them in the next function, goes ahead without the question
// that create and link ask.
int znAddMultiMTCRefToCurrentSRF(const char* fileName)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    return mtc && mtc->addReference(*mesh, pluginText(fileName)) ? 1 : 0;
}

int znClearMultiMTCRefsOfCurrentSRF(void)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    return mtc && mtc->clearReferences(*mesh) ? 1 : 0;
}

int znGetVertexTimeCourseOfMTC(int mtcIndex, int vertex, float* values, int capacity)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    return mtc && values && mtc->vertexTimeCourse(*mesh, mtcIndex, vertex, values, capacity) ? 1 : 0;
}

int znGetVertexTimeCourseOfAllMTCs(int vertex, float* values, int capacity)
{
    SurfaceMesh* mesh = currentMesh();
    PluginMeshTimeCourses* mtc = mesh ? access()->timeCourses() : nullptr;
    return mtc && values && mtc->vertexTimeCourseOfAll(*mesh, vertex, values, capacity) ? 1 : 0;
}

int32_t* znGetSSMOfCurrentSRF(int32_t* nrOfVertices1, int32_t* nrOfVertices2, const char** fileName)
{
    SurfaceMesh* mesh = currentMesh();
    // The mesh holds the mapping through a more general type, so the cast gives null both when
    // there is none and when it is of another kind.
    auto* mapping = mesh ? dynamic_cast<SphereMapping*>(mesh->sphereMapping.get()) : nullptr;
    if (!mapping || mapping->entries.empty())
        return nullptr;
    static QByteArray name; // the mapping's file name as 8-bit text, until the next call
    name = mapping->fileName.toLocal8Bit();
    if (nrOfVertices1)
        *nrOfVertices1 = mesh->nrOfVertices;
    if (nrOfVertices2)
        *nrOfVertices2 = mesh->nrOfVertices;
    if (fileName)
        *fileName = name.constData();
    // Points into the mapping itself, so the plug-in edits it in place. The three output arguments
    // are optional and stay untouched when null is returned.
    return mapping->entries.data();
}

int znCreateSSMForCurrentSRF(void)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh || mesh->nrOfVertices < 1)
        return 0;
    const PluginReplace asked{*mesh, ReplacedContent::SphereMapping};
    if (!asked)
        return 0;
    // Starts with one zero entry per vertex for the plug-in to fill in through
    // znGetSSMOfCurrentSRF. It is marked unsaved because it exists only in memory so far.
    auto mapping = std::make_unique<SphereMapping>();
    mapping->entries.assign(size_t(mesh->nrOfVertices), 0);
    mapping->unsaved = true;
    return replaceSphereMapping(*mesh, std::move(mapping)) ? 1 : 0;
}

int znLoadSSMToCurrentSRF(const char* fileName)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return 0;
    const PluginReplace asked{*mesh, ReplacedContent::SphereMapping};
    return asked && readSphereToSphereMappingForSingleStudy(pluginText(fileName), *mesh) ? 1 : 0;
}

void znSaveSSMOfCurrentSRF(const char* fileName)
{
    SurfaceMesh* mesh = currentMesh();
    const SphereMapping* mapping = mesh ? sphereMappingOf(*mesh) : nullptr;
    if (!mapping || mapping->entries.empty())
        return;
    QString why;
    // The two sizes can differ, and the smaller keeps the writer inside the entries: 1000 vertices
    // with 900 entries write 900.
    const int n = std::min(mesh->nrOfVertices, int(mapping->entries.size()));
    if (!saveSphereToSphereMapping(pluginText(fileName), mapping->entries.data(), n, n, why))
        showWarningMessageBox(why);
    else if (auto* own = dynamic_cast<SphereMapping*>(mesh->sphereMapping.get()))
        own->unsaved = false;
}

void znDeleteSSMOfCurrentSRF(void)
{
    SurfaceMesh* mesh = currentMesh();
    if (!mesh)
        return;
    if (const PluginReplace asked{*mesh, ReplacedContent::SphereMapping})
        (void)freeSSMMemory(*mesh);   // granted
}

int znGetPOIs(PluginPoiSetInfo* set)
{
    if (set)
        set->NrOfPOIs = 0;
    SurfaceMesh* mesh = currentMesh();
    PluginMeshPatches* pois = mesh ? access()->patches() : nullptr;
    return pois && set && pois->getSet(*mesh, *set) ? 1 : 0;
}

// The vertex count is zeroed first, so a null result always comes with an empty patch unless get
// itself writes the record. A negative index stops here; the upper limit is left to get.
int32_t* znGetPOI(int index, PluginPoiInfo* poi)
{
    if (poi)
        poi->NrOfVertices = 0;
    SurfaceMesh* mesh = currentMesh();
    PluginMeshPatches* pois = mesh ? access()->patches() : nullptr;
    return pois && poi && index >= 0 ? pois->get(*mesh, index, *poi) : nullptr;
}

} // extern "C"
