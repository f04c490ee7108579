#pragma once
// The cortex-based alignment state of a surface scene, kept for the life of
// its 3D window: the scene's sphere-to-sphere mapping array, the spherical-map
// set (the alignment target) with its PMP name, the auxiliary set, the grid
// mask, the group-alignment parameter table, the lists and switches of the
// alignment dialog. Made on first use; the scene owns it.
//
//   AlignmentState& a = alignmentStateOf(scene);
//   a.groupAlignmentFiles = {"/d/s1_SPH_CURVATURE.smp", "/d/s2_SPH_CURVATURE.smp"};

#include "surface/alignment/gap_file.h"
#include "surface/alignment/sphere_grid.h"
#include "surface/alignment/sphere_mapping.h"
#include "surface/scene/surface_scene.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class AlignmentState : public SceneComponent
{
public:
    SceneSphereMapping mapping;

    std::vector<SphereGrid> sphereMaps;      // the alignment target
    std::vector<SphereGrid> sphereMapsHelp;  // accumulation space of the group average
    QString sphereMapsFileName;              // the PMP file last loaded
    std::vector<std::uint8_t> gridMask;      // kSphereGridCells bytes, or empty
    bool bilinearSphereMaps = true;          // display: bilinear, else nearest cell

    GroupAlignParameters groupAlignParameters = defaultGroupAlignParameters();
    QStringList groupAlignmentFiles;  // one curvature SMP per subject
    QStringList averageFiles;         // curvature SMPs, or folded meshes for the shape average
    QStringList averageMappings;      // one SSM per entry of averageFiles
    bool alignEachToTarget = false;   // pairwise instead of group alignment
    bool averageShape = false;        // the average is of shape, not curvature
    bool lowResolution = false;       // standard spheres of 20480 instead of 81920 triangles

    int nrOfSphereMaps() const { return int(sphereMaps.size()); }
};

// The scene's state, made (and tied to the scene's surface-map display) on first use.
AlignmentState& alignmentStateOf(SurfaceScene& scene);

// "20480" with the low-resolution option, else "81920"; and the sphere's vertex count.
QString standardSphereTriangles(const AlignmentState& a);
int standardSphereVertices(const AlignmentState& a);

// After any change of the spherical-map set: the surface-map display learns its size.
void sphereMapsChanged(SurfaceScene& scene);
