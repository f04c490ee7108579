#pragma once
// Spherical maps of a scene: resampling a sphere's surface maps into grids,
// reading and writing them as PMP files, showing them back on a sphere as
// surface-map colours, the radius of a sphere of equal area, the coordinate
// grid as fibres and the grid mask of a patch.
//
//   if (fillSphereMapFromSMPs(scene)) saveSphericalCoordinateMaps(scene, "s1.pmp");

#include "surface/alignment/sphere_grid.h"
#include "surface/maps/surface_map_overlay.h"
#include "surface/scene/morphing_parameters.h"

#include <QString>

#include <vector>

class SurfaceScene;
class WorkerPool;
struct SurfaceMesh;
struct MorphingInputs;

// Each map of `mesh` into a grid: every grid point on the sphere about
// `centre` of `radius` takes the inverse-distance mix of its two nearest
// vertices (the first point of a row searched over all vertices, the rest
// among 100 vertices gathered from the previous point's second nearest).
// Rows run on the pool when given. Throws std::bad_alloc.
std::vector<SphereGrid> resampleMapsOntoSphereGrids(const SurfaceMesh& mesh, const std::array<float, 3>& centre,
                                                    float radius, WorkerPool* pool);

// The scene's current mesh, centred, resampled into a new spherical-map set;
// false when it has no maps (or memory ran out, after the message).
bool fillSphereMapFromSMPs(SurfaceScene& scene);

// An empty name asks for a file. A refused file says why and leaves the set;
// true when a set was read.
bool loadSphericalCoordinateMaps(SurfaceScene& scene, QString fileName);
// An empty set writes nothing; an empty name asks ("pmp" appended to a chosen
// name without it). False (after the message) when the file was not written.
bool saveSphericalCoordinateMaps(SurfaceScene& scene, QString fileName);

struct SphereOverlaySettings
{
    std::array<float, 3> centre{128, 128, 128};
    float radius = 0;
    bool bilinear = true;
    SurfaceOverlayOptions options;
};

// Colours `mesh` from the grids with the indices of its shown maps, by the
// surface-map overlay's rules. The mesh's map count must equal the grid count
// (false after the message). False (nothing changed) without maps or shown maps.
bool overlaySphereMapsAsSMP(SurfaceMesh& mesh, const std::vector<SphereGrid>& grids,
                            const SphereOverlaySettings& settings, SurfaceOverlayTable& lut,
                            const SurfaceOverlayTable& documentTable);
// The same for the scene's current mesh, with the scene's centre, radius and display options.
bool overlaySphereMapsAsSMP(SurfaceScene& scene, SurfaceMesh& mesh);

// sqrt(A / 4 pi) of the linked (folded) mesh's area over intact triangles; -1
// without a current mesh or link (the latter after the message).
float computePotentialSphereRadius(SurfaceScene& scene);
// The area the radius comes from (linked coordinates, intact triangles).
double linkedMeshArea(const SurfaceMesh& mesh);

// Replaces the scene's fibres by the circles of constant theta (30 .. 150)
// and half circles of constant phi (0 .. 330) on the current sphere.
void createCoordCirclesAsFibers(SurfaceScene& scene);

// The grid mask of the patch the mask selector names; without a patch store
// the mask selector becomes -1.
void prepareSphereMapMaskFromPOI(SurfaceScene& scene);

// The target grids, the mask and the mesh's maps for a morphing run.
void addAlignmentInputs(SurfaceScene& scene, MorphingInputs& inputs);
