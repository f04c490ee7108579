/*
 * Keeps the set of maps that a mesh carries as an attachment: finding or creating it, adding and
 * removing maps, and telling whether they differ from their file. New maps are first built in a
 * separate vector and then moved into the set by appendSurfaceMaps, the step that also creates a
 * missing set. Adding or deleting a map shifts or extends the positions, so both empty the list of
 * shown maps. Unsaved changes are found by comparing a content hash with the one kept at the last
 * read or write.
 */
#include "surface/maps/surface_map_block.h"
#include "surface/scene/surface_scene.h"

#include "foundation/content_stamp.h"

#include <QHashFunctions>

#include <algorithm>

std::size_t mapsContentStamp(const SurfaceMapSet& set)
{
    // Colours, lag range and cluster settings are not hashed, so changing only those does not make
    // the maps count as unsaved.
    std::size_t h = qHash(set.maps.size());
    for (const SurfaceMap& m : set.maps) {
        h = qHashMulti(h, m.smpMapName, m.smpType, m.smpThreshMin, m.smpThreshMax, m.smpDF1, m.smpDF2);
        h = contentStamp(m.smpData.data(), m.smpData.size() * sizeof(float), h);
    }
    return h;
}

bool hasUnsavedSurfaceMaps(const SurfaceMesh& mesh)
{
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    // An empty savedStamp compares unequal to any hash, so maps that were never read from or
    // written to a file count as unsaved.
    return set && !set->maps.empty() && set->savedStamp != mapsContentStamp(*set);
}

SurfaceMapSet* surfaceMapsOf(SurfaceMesh& mesh)
{
    // The cast gives null both for a mesh without an attachment and for one whose attachment is of
    // another type.
    return dynamic_cast<SurfaceMapSet*>(mesh.surfaceMaps.get());
}

const SurfaceMapSet* surfaceMapsOf(const SurfaceMesh& mesh)
{
    return dynamic_cast<const SurfaceMapSet*>(mesh.surfaceMaps.get());
}

int nrOfSurfaceMaps(const SurfaceMesh& mesh)
{
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    return set ? set->smpNrOfMaps() : 0;
}

SurfaceMapSet& ensureSurfaceMaps(SurfaceMesh& mesh)
{
    return ensureAttachment<SurfaceMapSet>(mesh.surfaceMaps);
}

void giveDefaultColors(SurfaceMap& map, int index, bool greyColors)
{
    if (greyColors) {
        map.smpColorPosMin = {50, 50, 50};
        map.smpColorPosMax = {100, 100, 100};
        map.smpColorNegMin = {125, 125, 125};
        map.smpColorNegMax = {175, 175, 175};
        return;
    }
    // Positions beyond the colour table, and negative ones, share one yellow ramp instead of
    // reading outside the arrays.
    if (index >= 0 && index < int(kMapColorPosMin.size())) {
        map.smpColorPosMin = kMapColorPosMin[size_t(index)];
        map.smpColorPosMax = kMapColorPosMax[size_t(index)];
    } else {
        map.smpColorPosMin = {100, 100, 0};
        map.smpColorPosMax = {255, 255, 0};
    }
    map.smpColorNegMin = {100, 100, 50};
    map.smpColorNegMax = {200, 200, 100};
}

std::vector<SurfaceMap> newSurfaceMaps(int first, int count, bool greyColors, int nrOfVertices)
{
    std::vector<SurfaceMap> out(size_t(std::max(0, count)));
    for (int k = 0; k < int(out.size()); ++k) {
        // Colours follow the position in the set, not in this batch: first 3 and count 2 give the
        // colours of positions 3 and 4.
        giveDefaultColors(out[size_t(k)], first + k, greyColors);
        out[size_t(k)].smpData.assign(size_t(std::max(0, nrOfVertices)), 0.0f);
    }
    return out;
}

void appendSurfaceMaps(SurfaceMesh& mesh, std::vector<SurfaceMap>&& maps)
{
    SurfaceMapSet& set = ensureSurfaceMaps(mesh);
    // Growing the list before the first map is moved means that no push_back below has to
    // reallocate.
    set.maps.reserve(set.maps.size() + maps.size());
    for (SurfaceMap& m : maps)
        set.maps.push_back(std::move(m));
    set.smpNrOfVertices = mesh.nrOfVertices;
    set.smpShownMaps.clear();
}

void deleteSMP(SurfaceMesh& mesh, int index)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || index < 0 || index >= set->smpNrOfMaps())
        return;
    // The whole set goes with its last map, so pointers from surfaceMapsOf are dangling after
    // this. No question is asked here, unlike in freeSMPMemory.
    if (set->smpNrOfMaps() == 1) {
        mesh.surfaceMaps.reset();   // the map the user deleted was the last
        return;
    }
    // Later maps move down by one, so indices kept in smpShownMaps would name the wrong map or run
    // past the end.
    set->maps.erase(set->maps.begin() + index);
    set->smpShownMaps.clear();
}

bool freeSMPMemory(SurfaceMesh& mesh)
{
    if (!surfaceMapsOf(mesh))
        return true;
    if (!mayReplace(mesh, ReplacedContent::SurfaceMaps))
        return false;
    mesh.surfaceMaps.reset();
    return true;
}

SurfaceMap surfaceMapFromData(const float* values, int nrOfVertices, int index, int type, const QString& name,
                              float df1, float df2, int nrOfLags, bool colourByLag, int bonferroniValue)
{
    // Zero vertices are requested because the values are assigned below, which saves filling them
    // with zeros first.
    SurfaceMap map = std::move(newSurfaceMaps(index, 1, false, 0).front());
    // The type is tested before df2, so a lag map with a second df still gets 0.4 / 0.8. A map
    // matching neither branch keeps the defaults 4 / 8.
    if (type == kSmpTypeR || type == kSmpTypeLags) {
        map.smpThreshMin = 0.4f;
        map.smpThreshMax = 0.8f;
    } else if (type == kSmpTypeF || df2 > 0) {
        map.smpThreshMin = 16.0f;
        map.smpThreshMax = 64.0f;
    }
    map.smpType = type;
    map.smpNrOfLags = nrOfLags;
    map.smpMinLag = 0;
    // Lags count from 0, so 5 lags give the range 0 to 4, and no lags give an upper lag of -1.
    map.smpMaxLag = nrOfLags - 1;
    map.smpCCShowValues = colourByLag ? 0 : 1;
    map.smpClusterSize = 25;
    map.smpClusterCheck = 1;
    map.smpDF1 = int(df1);
    map.smpDF2 = int(df2);
    map.smpBonferroniValue = bonferroniValue;
    map.smpUseOwnColors = 0;
    map.smpLUTName = kSmpDefaultLut;
    map.smpTransparency = 1.0f;
    map.smpMapName = QString::fromLatin1(name.toLatin1().left(kSmpNameLength));
    map.smpData.assign(values, values + std::max(0, nrOfVertices));
    return map;
}

void createSMPFromData(const float* values, SurfaceMesh& mesh, int type, const QString& name, float df1, float df2,
                       int nrOfLags, bool colourByLag, int bonferroniValue, QString& sceneFileName)
{
    std::vector<SurfaceMap> one;
    // The map is complete before the mesh is touched, and its index is the current map count, the
    // position it takes when appended.
    one.push_back(surfaceMapFromData(values, mesh.nrOfVertices, nrOfSurfaceMaps(mesh), type, name, df1, df2,
                                     nrOfLags, colourByLag, bonferroniValue));
    if (sceneFileName.isEmpty())
        sceneFileName = QStringLiteral("<noname>");
    appendSurfaceMaps(mesh, std::move(one));
    surfaceMapsOf(mesh)->smpSRFName = sceneFileName.left(kSmpPathLength);
}
