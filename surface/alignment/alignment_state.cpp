/*
 * Makes a scene's alignment state on first request, hooks the spherical-map overlay into its map
 * service, and derives the standard sphere's size from the state.
 */
#include "surface/alignment/alignment_state.h"

#include "surface/alignment/sphere_maps.h"
#include "surface/maps/surface_map_service.h"

#include <memory>

AlignmentState& alignmentStateOf(SurfaceScene& scene)
{
    if (AlignmentState* existing = scene.component<AlignmentState>())
        return *existing;
    auto fresh = std::make_unique<AlignmentState>();
    AlignmentState& ref = *fresh;
    scene.addComponent(std::move(fresh));
    // Installed once, together with the state. The lambda holds the scene by reference, so it must
    // not run after the scene is gone.
    SurfaceMapService::of(scene).overlaySphereMapsAsSMP = [&scene](SurfaceMesh& mesh) {
        overlaySphereMapsAsSMP(scene, mesh);
    };
    return ref;
}

QString standardSphereTriangles(const AlignmentState& a)
{
    return a.lowResolution ? QStringLiteral("20480") : QStringLiteral("81920");
}

int standardSphereVertices(const AlignmentState& a)
{
    // A closed triangle mesh of sphere shape has half as many vertices as triangles, plus 2: 20480
    // / 2 + 2 = 10242 and 81920 / 2 + 2 = 40962.
    return a.lowResolution ? 10242 : 40962;
}

void sphereMapsChanged(SurfaceScene& scene)
{
    SurfaceMapService::of(scene).nrOfSphereMaps = alignmentStateOf(scene).nrOfSphereMaps();
}
