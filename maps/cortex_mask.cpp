/*
 * Marks the mask cells that are hit by samples taken along the normals of the mesh vertices. A
 * first pass over the vertices finds their box, which sets the extent of the mask; a second pass
 * walks the depths of each vertex and sets the cell it lands in to 1. With a volume given, a
 * sample also needs a bright enough voxel under it.
 */
#include "maps/cortex_mask.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int rounded(float v)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    return int(std::floor(v + 0.5f));
}

}  // namespace

bool buildCortexMask(const CortexMaskMeshes& meshes, int dimX, int dimY, int dimZ, int resolution,
                     const std::uint8_t* vtcVolume, MskFileRecord& mask, QString& why)
{
    if (meshes.vertices.empty()) {
        why = QStringLiteral("ERROR: No mesh vertices available to build a cortex-based mask.");
        return false;
    }
    if (resolution < 1) {
        why = QStringLiteral("ERROR: The mask resolution must be at least 1.");
        return false;
    }
    int lo[3] = {INT_MAX, INT_MAX, INT_MAX}, hi[3] = {INT_MIN, INT_MIN, INT_MIN};
    for (const CortexMaskVertex& v : meshes.vertices) {
        const int p[3] = {rounded(v.x), rounded(v.y), rounded(v.z)};
        for (int a = 0; a < 3; ++a)
            lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    }
    mask.resolution = resolution;
    // Vertices from 40 to 60 give 38 to 62; in a volume of 256 the end stops at 254. The box comes
    // from the vertices alone, so deep samples can fall outside it and are dropped below.
    mask.xStart = std::max(lo[0] - 2, 0), mask.xEnd = std::min(hi[0] + 2, dimX - 2);
    mask.yStart = std::max(lo[1] - 2, 0), mask.yEnd = std::min(hi[1] + 2, dimY - 2);
    mask.zStart = std::max(lo[2] - 2, 0), mask.zEnd = std::min(hi[2] + 2, dimZ - 2);
    // A box that lies outside the volume can end before it starts; a negative count would become a
    // huge size in the assign.
    const int nx = std::max(0, mask.cellsX()), ny = std::max(0, mask.cellsY()), nz = std::max(0, mask.cellsZ());
    mask.cells.assign(std::size_t(nx) * ny * nz, 0);
    for (const CortexMaskVertex& v : meshes.vertices)
        for (int d = meshes.depthFrom; d <= meshes.depthTo; ++d) {
            // Positive depths go against the normal, negative ones along it: with normal (0, 0, 1)
            // at z = 100, depths -1 to 3 sample z = 101, 100, 99, 98, 97.
            const float px = v.x - float(d) * v.nx, py = v.y - float(d) * v.ny, pz = v.z - float(d) * v.nz;
            const int mx = nearestMaskCell(px - float(mask.xStart), resolution);
            const int my = nearestMaskCell(py - float(mask.yStart), resolution);
            const int mz = nearestMaskCell(pz - float(mask.zStart), resolution);
            if (mx < 0 || my < 0 || mz < 0 || mx >= nx || my >= ny || mz >= nz)
                continue;
            // The test uses the one voxel nearest the sample, not the whole mask cell: a byte of
            // 10 drops the sample, 11 keeps it.
            if (vtcVolume) {
                const int vx = rounded(px), vy = rounded(py), vz = rounded(pz);
                if (vx < 0 || vy < 0 || vz < 0 || vx >= dimX || vy >= dimY || vz >= dimZ ||
                    vtcVolume[(std::size_t(vz) * dimY + vy) * dimX + vx] <= 10)
                    continue;
            }
            mask.cells[(std::size_t(mz) * ny + my) * nx + mx] = 1;
        }
    return true;
}
