#pragma once
// Shared by the two movie fuzz programs: a scene whose current mesh has the
// movie's vertex count (all at the origin, convex, no neighbours), or none when the
// movie is too large to show every frame of within the fuzzer's time.

#include "surface/scene/surface_scene.h"

#include <memory>

inline std::unique_ptr<SurfaceScene> sceneForMovie(int vertices, int states)
{
    if (vertices > 4096 || states > 64)
        return nullptr;
    auto scene = std::make_unique<SurfaceScene>();
    SurfaceMesh mesh;
    mesh.surfaceType = 2;
    mesh.nrOfVertices = vertices;
    for (auto* a : {&mesh.vertexX, &mesh.vertexY, &mesh.vertexZ, &mesh.normalX, &mesh.normalY, &mesh.normalZ})
        a->assign(size_t(vertices), 0.0f);
    mesh.colorCodes.assign(size_t(vertices), 0);
    mesh.neighbors = std::make_unique<VertexNeighbors>();
    mesh.neighbors->resize(vertices);
    scene->placeBuiltMesh(std::move(mesh), false);
    return scene;
}
