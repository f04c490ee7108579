#pragma once
// Ray-cast rendering of the anatomical volume: one ray per pixel of an
// N x N image (N the largest dimension), marched through the volume until it
// meets a voxel inside an intensity window, shaded from the local gradient and
// a light direction; map colours can show on or below the surface. The
// tables record, per pixel, the voxel it shows so that clicks map back.
//
//   VolumeRenderInput in{volume, cross, toPoint};
//   VolumeRenderParams p;  p.intensityMin = 100; p.intensityMax = 225;
//   QImage picture = renderVolume(in, p, doc.renderTables);
//   int x, y, z; if (doc.renderTables.voxelAt(u, v, x, y, z)) ...

#include "views/slice/map_colour.h"
#include "views/slice/slice_geometry.h"
#include "views/slice/three_plane_render.h"
#include "views/slice/volume_ref.h"

#include <QImage>

#include <cstdint>
#include <vector>

// Voxel shown by each pixel (u, v) of the rendering, entry v * n + u;
// renderX holds kNone where the pixel shows no voxel.
struct VolumeRenderTables {
    static constexpr std::uint16_t kNone = 65535;
    int n = 0;
    std::vector<std::uint16_t> renderX;
    std::vector<std::uint16_t> renderY;
    std::vector<std::uint16_t> renderZ;

    bool voxelAt(int u, int v, int& x, int& y, int& z) const;
    // Sized for an n x n image (reallocated when n changes), every entry none.
    void reset(int size);
};

// Document fields of the rendering, set by the volume tools.
struct VolumeRenderState {
    int renderToPointX = 128;            // the point the view looks toward
    int renderToPointY = 128;
    int renderToPointZ = 0;
    bool renderSmoothGradients = false;  // gradients from 3 x 3 x 3 means
    VolumeRenderTables renderTables;
    QImage renderImage;                  // last rendering, N x N
    bool volumeRendered = false;
};

struct VolumeRenderParams {
    int samplingDepth = 256;
    int hitCount = 1;
    int averageCount = 1;
    int averageMode = 1;     // 1: the last averageCount hits, 0: the first ones
    int intensityMin = 100;
    int intensityMax = 225;
    float lightX = 1.0f;
    float lightY = 1.0f;
    float lightZ = 1.0f;
    int gradientSize = 1;
    int ambient = 40;
    float weight = 1.0f;
    bool functionalData = false;   // map colours and label values (226..245) show
    int functionalDepth = 10;
};

struct VolumeRenderInput {
    VolumeRef volume;
    VoxelPoint cross;              // rays start on a plane through it
    VoxelPoint toPoint;            // the point the view looks toward
    bool smoothGradients = false;
    float scaleX = 256.0f;         // interactive scale, 256 = none; scales the ray step
    float scaleY = 256.0f;
    float scaleZ = 256.0f;
    AnatomicalColours colours;     // base colour of map voxels
    const MapColourRule* maps = nullptr;   // looked up only with functionalData
};

// Azimuth and elevation (degrees) of the view direction from cross to point.
void volumeRenderAngles(const VoxelPoint& cross, const VoxelPoint& toPoint, float& azimuth, float& elevation);

// The N x N picture (black where rays meet nothing); resets the tables.
QImage renderVolume(const VolumeRenderInput& in, const VolumeRenderParams& params, VolumeRenderTables& tables);

// Mean of the 3 x 3 x 3 block centred on (x, y, z), rounded half up.
int getSmoothedVolumeIntensity(int z, int y, int x, const std::uint8_t* volume, int sliceSize, int rowSize);
