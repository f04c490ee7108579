// Patches of interest of a mesh as the plug-ins read them.
#include "pluginhost/cxzn_plugin_abi.h"
#include "pluginhost/host_functions.h"
#include "pluginhost/plugin_mesh_access.h"
#include "surface/patches/mesh_patches.h"

// When there are no patches only the count is reset; the other fields keep what the caller passed
// in.
bool StorePluginPatches::getSet(SurfaceMesh& mesh, PluginPoiSetInfo& set)
{
    const MeshPatchesOfInterest* store = patchesOf(mesh);
    if (!store || store->m_NrOfPOIs < 1) {
        set.NrOfPOIs = 0;
        return false;
    }
    set.NrOfPOIs = store->m_NrOfPOIs;
    set.NrOfPOIMTCs = store->m_NrOfPOIMTCs;
    copyTextToPluginBuffer(store->m_POIFileName.toLocal8Bit(), set.FileName, int(sizeof set.FileName), true);
    return true;
}

int* StorePluginPatches::get(SurfaceMesh& mesh, int index, PluginPoiInfo& poi)
{
    // Cleared before the checks, so a null result comes with a count of zero.
    poi.NrOfVertices = 0;
    MeshPatchesOfInterest* store = patchesOf(mesh);
    if (!store || index < 0 || index >= store->m_NrOfPOIs)
        return nullptr;
    const std::size_t i = std::size_t(index);
    poi.NrOfVertices = store->m_NrOfVertices[i];
    copyTextToPluginBuffer(store->m_POINames.value(index).toLocal8Bit(), poi.Name, int(sizeof poi.Name), true);
    poi.Color = packedColor(store->m_ColorR[i], store->m_ColorG[i], store->m_ColorB[i]);
    // The vertices of the patches share one array. The plug-in gets a pointer into the store's own
    // memory, not a copy, which holds only while m_Vertices is not resized.
    return store->m_Vertices.data() + store->m_VertexOffsets[i];
}

PluginMeshPatches* PluginMeshAccess::patches()
{
    static StorePluginPatches store;
    return &store;
}
