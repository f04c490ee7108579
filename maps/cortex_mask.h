#pragma once

// The cortex-based mask: mask cells hit by the meshes of a 3D view, sampled
// from each vertex along its normal. The surface view installs the source of
// the vertices; without it the command says so and stops.
//
//   g_CortexMaskSource = [](QObject* view, CortexMaskMeshes& out) { ... return true; };

#include "document/msk_file.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QObject;

// A mesh vertex with a non-negative colour code, in anatomical voxels.
struct CortexMaskVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
};
struct CortexMaskMeshes {
    std::vector<CortexMaskVertex> vertices;   // of every mesh of the view
    int depthFrom = -1;                       // sampling depths along the normal, in voxels
    int depthTo = 3;
};

// Fills `out` with the vertices of the view's meshes; false when it has none to give.
using CortexMaskSource = std::function<bool(QObject* view, CortexMaskMeshes& out)>;
inline CortexMaskSource g_CortexMaskSource;

// Builds the mask over the vertices' box (2 voxels of margin, ends limited to
// the volume size - 2) at the resolution. vtcVolume (anatomical bytes, may be
// null) keeps only samples where it is above 10. False, with `why`, when no
// vertex is given.
bool buildCortexMask(const CortexMaskMeshes& meshes, int dimX, int dimY, int dimZ, int resolution,
                     const std::uint8_t* vtcVolume, MskFileRecord& mask, QString& why);
