#pragma once
// What the ANCOVA needs of the surface window: a mesh's vertex count, its
// surface maps as input, and a new surface map for an overlay. The surface
// subsystems install it; while none is installed, SRF-MTC ANCOVAs are refused.
//
//   if (const AncovaSurfaceAccess* s = ancovaSurfaceAccess()) n = s->vertexCount(mesh);

#include <QString>

#include <functional>
#include <vector>

struct SurfaceMesh;

struct AncovaSurfaceAccess {
    std::function<int(SurfaceMesh* mesh)> vertexCount;
    std::function<int(SurfaceMesh* mesh)> mapCount;
    // Values of surface map i, one per vertex; null when there is no such map.
    std::function<const float*(SurfaceMesh* mesh, int i)> mapValues;
    // Adds and shows a surface map with its type, name, degrees of freedom and thresholds.
    std::function<void(SurfaceMesh* mesh, const std::vector<float>& values, int mapType, const QString& name,
                       int df1, int df2, float lower, float upper)>
        addMap;
};

void setAncovaSurfaceAccess(const AncovaSurfaceAccess& access);
// Null while none is installed.
const AncovaSurfaceAccess* ancovaSurfaceAccess();
