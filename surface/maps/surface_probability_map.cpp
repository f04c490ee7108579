/*
 * Counts, for each vertex, the source maps that exceed their own threshold and stores the share as
 * a new map. The result is built outside the mesh's set, so the sources can be freed after
 * counting and before it is appended.
 */
#include "surface/maps/surface_probability_map.h"

#include <algorithm>

int createSurfaceProbabilityMap(SurfaceMesh& mesh, bool removeSourceMaps)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    const int K = set ? set->smpNrOfMaps() : 0;
    if (K < 1)
        return -1;
    const int n = mesh.nrOfVertices;
    std::vector<SurfaceMap> made = newSurfaceMaps(removeSourceMaps ? 0 : K, 1, false, n);
    SurfaceMap& pm = made.front();
    std::vector<int> counts(size_t(std::max(0, n)), 0);
    for (const SurfaceMap& m : set->maps) {
        // Vertices beyond the end of a short map count as not exceeding, though that map still
        // counts in K.
        const int len = std::min<int>(n, int(m.smpData.size()));
        for (int v = 0; v < len; ++v)
            counts[size_t(v)] += m.smpData[size_t(v)] > m.smpThreshMin ? 1 : 0;
    }
    // With 8 maps the scale is 0.08, so 2 hits give 25 percent.
    const float scale = float(K) / 100.0f;
    for (int v = 0; v < n; ++v)
        pm.smpData[size_t(v)] = float(counts[size_t(v)]) / scale;
    pm.smpType = kSmpTypeProbability;
    pm.smpNrOfLags = 0;
    pm.smpClusterSize = 20;
    pm.smpClusterCheck = 1;
    pm.smpThreshMin = 0.1f;
    pm.smpThreshMax = 100.0f;
    pm.smpIncludeGreaterMax = 1;
    pm.smpDF1 = K;
    pm.smpDF2 = 0;
    pm.smpBonferroniValue = 0;
    pm.smpColorPosMin = MapColor{0, 100, 0};
    pm.smpColorPosMax = MapColor{255, 255, 255};
    pm.smpColorNegMin = MapColor{100, 0, 0};
    pm.smpColorNegMax = MapColor{100, 0, 0};
    pm.smpUseOwnColors = 1;
    pm.smpLUTName = kSmpDefaultLut;
    pm.smpTransparency = 1.0f;
    pm.smpMapName = QStringLiteral("Probability Map");
    // A refusal drops the new map before anything was appended.
    if (removeSourceMaps && !freeSMPMemory(mesh))
        return -2;   // the user kept the maps
    appendSurfaceMaps(mesh, std::move(made));
    return removeSourceMaps ? 0 : K;
}
