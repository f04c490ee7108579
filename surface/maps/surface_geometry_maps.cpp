/*
 * Derives per-vertex maps from mesh geometry: curvature from how neighbour distances change along
 * the normals, and cortical thickness from traces through a gradient grid or along the inward
 * normal of a byte volume. Each map starts in descriptiveMap and is then filled vertex by vertex.
 * For gradient thickness, corticalThicknessMap converts a vertex to grid coordinates,
 * corticalThicknessAt runs traceSteps outward and inward, and GridSampler does the reads and
 * bounds checks. streamlineFromGradients walks the same kind of grid but keeps the points instead
 * of counting steps.
 */
#include "surface/maps/surface_geometry_maps.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>

namespace {

struct Geometry {
    const float *x, *y, *z, *nx, *ny, *nz;
};

// The linked arrays are used only when the x positions and x normals both cover the mesh; the y
// and z arrays must then be as long. The result holds bare pointers, so the mesh's arrays must not
// be resized while it is in use.
Geometry geometryOf(const SurfaceMesh& m, bool useFolded)
{
    const size_t n = size_t(m.nrOfVertices);
    if (useFolded && m.linkedX.size() >= n && m.linkedNormalX.size() >= n)
        return {m.linkedX.data(), m.linkedY.data(), m.linkedZ.data(),
                m.linkedNormalX.data(), m.linkedNormalY.data(), m.linkedNormalZ.data()};
    return {m.vertexX.data(), m.vertexY.data(), m.vertexZ.data(),
            m.normalX.data(), m.normalY.data(), m.normalZ.data()};
}

}  // namespace

namespace {

// A new descriptive map: no lags, statistics or cluster size.
SurfaceMap descriptiveMap(const SurfaceMesh& mesh, int index, bool greyColors, const QString& name, float min,
                          float max)
{
    SurfaceMap map = std::move(newSurfaceMaps(index, 1, greyColors, mesh.nrOfVertices).front());
    map.smpMapName = name;
    map.smpThreshMin = min;
    map.smpThreshMax = max;
    map.smpNrOfLags = 0;
    map.smpClusterSize = 0;
    // With both degrees of freedom at 0, recomputeSortedPValuesForFDR builds no p values for such
    // a map.
    map.smpDF1 = map.smpDF2 = map.smpBonferroniValue = 0;
    return map;
}

}  // namespace

// The value is the mean change in distance to the neighbours when all points move one unit along
// their normals. On a flat patch it is 0. On a sphere of radius 50 with outward normals a
// neighbour 2 away moves to 2 x 51 / 50 = 2.04 and contributes 0.04; where the surface bends the
// other way the distances shrink and the value is negative.
SurfaceMap curvatureMap(const SurfaceMesh& mesh, bool useFolded, bool greyColors, int index, WorkerPool* pool)
{
    SurfaceMap map = descriptiveMap(mesh, index, greyColors, QStringLiteral("Curvature"), 0.0f, 0.3f);
    if (!mesh.neighbors)
        return map;
    const Geometry g = geometryOf(mesh, useFolded);
    const VertexNeighbors& nb = *mesh.neighbors;
    const int nV = mesh.nrOfVertices;
    runOnPool(pool, nV, [&](int first, int end) {
        // The buffer belongs to one range of vertices and each vertex writes only its own element
        // of the map, so the ranges share no writable state.
        std::vector<int> ring2;
        for (int i = first; i < end; ++i) {
            if (mesh.colorCodes[size_t(i)] < 0)
                continue;
            ring2.clear();
            const QVector<int>& r1 = nb.neighborLists[i];
            const int c1 = std::min<int>(nb.neighborCounts[i], r1.size());
            for (int k = 0; k < c1; ++k)
                if (r1[k] >= 0 && r1[k] < nV)
                    ring2.push_back(r1[k]);
            // The first ring's size is fixed before the second is appended to the same vector;
            // looping to the growing size would spread on to further rings. Access by index also
            // stays valid when push_back reallocates.
            const size_t firstRing = ring2.size();
            for (size_t a = 0; a < firstRing; ++a) {
                const int v = ring2[a];
                const QVector<int>& r = nb.neighborLists[v];
                const int c = std::min<int>(nb.neighborCounts[v], r.size());
                for (int k = 0; k < c; ++k) {
                    const int u = r[k];
                    // Second-ring vertices are added once, however many first-ring vertices they
                    // touch. The centre vertex can come back here through its neighbours; its
                    // distance is 0 in both sums, but it counts in the divisor.
                    if (u >= 0 && u < nV && std::find(ring2.begin(), ring2.end(), u) == ring2.end())
                        ring2.push_back(u);
                }
            }
            // Without neighbours there is no mean to form; the vertex keeps its initial value and
            // a division by zero is avoided.
            if (ring2.empty())
                continue;
            float d1 = 0, d2 = 0;
            const float px = g.x[i], py = g.y[i], pz = g.z[i];
            const float qx = px + g.nx[i], qy = py + g.ny[i], qz = pz + g.nz[i];
            for (int k : ring2) {
                const float ax = g.x[k] - px, ay = g.y[k] - py, az = g.z[k] - pz;
                d1 += float(std::sqrt(double(ax * ax + ay * ay + az * az)));
                const float bx = g.x[k] + g.nx[k] - qx, by = g.y[k] + g.ny[k] - qy, bz = g.z[k] + g.nz[k] - qz;
                d2 += float(std::sqrt(double(bx * bx + by * by + bz * bz)));
            }
            map.smpData[size_t(i)] = (d2 - d1) / float(ring2.size());
        }
    });
    return map;
}

namespace {

// Reads a GradientGrid at points given in full grid coordinates; grid.start is subtracted before
// indexing. It holds a reference, so the grid must outlive it.
struct GridSampler {
    const GradientGrid& grid;
    static bool finite(const std::array<float, 3>& p)
    {
        // NaN fails these comparisons as well, and the bound keeps the later conversions to int
        // within range.
        return std::fabs(p[0]) < 1e6f && std::fabs(p[1]) < 1e6f && std::fabs(p[2]) < 1e6f;
    }
    bool inside(int x, int y, int z) const
    {
        return x >= 0 && y >= 0 && z >= 0 && x < grid.extent[0] && y < grid.extent[1] && z < grid.extent[2];
    }
    size_t at(int x, int y, int z) const
    {
        return size_t(x) + size_t(y) * size_t(grid.extent[0]) + size_t(z) * size_t(grid.extent[0]) * size_t(grid.extent[1]);
    }
    // Nearest grid point of a point; false outside.
    bool nearest(const std::array<float, 3>& p, size_t& index) const
    {
        if (!finite(p))
            return false;
        // Rounds to the nearest point, then shifts into the stored block: 10.6 with start 8
        // becomes 11 - 8 = 3.
        const int x = int(p[0] + 0.5f) - grid.start[0], y = int(p[1] + 0.5f) - grid.start[1],
                  z = int(p[2] + 0.5f) - grid.start[2];
        if (!inside(x, y, z))
            return false;
        index = at(x, y, z);
        return true;
    }
    // Trilinear values of the given maps at p; false when the cell is not
    // at least one point inside the grid.
    bool trilinear(const std::array<float, 3>& p, const float* const* maps, int count, float* out) const
    {
        if (!finite(p))
            return false;
        int c[3];
        float f[3];
        for (int a = 0; a < 3; ++a) {
            const float cell = std::trunc(p[a]);
            c[a] = int(cell) - grid.start[a];
            f[a] = p[a] - cell;
            // The upper bound leaves room for the neighbour at c + 1. With start 10 and extent 20,
            // p = 12.25 gives c = 2 and f = 0.25, and c may run from 1 to 18.
            if (c[a] < 1 || c[a] > grid.extent[a] - 2)
                return false;
        }
        for (int m = 0; m < count; ++m) {
            float v = 0;
            for (int corner = 0; corner < 8; ++corner) {
                // The three bits of corner pick the lower or upper neighbour per axis. With f =
                // 0.25 the lower one weighs 0.75 and the upper 0.25, and the eight weights add up
                // to 1.
                const int dx = corner & 1, dy = (corner >> 1) & 1, dz = (corner >> 2) & 1;
                const float w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
                v += w * maps[m][at(c[0] + dx, c[1] + dy, c[2] + dz)];
            }
            out[m] = v;
        }
        return true;
    }
};

// Steps of one trace until the intensity crosses its level; -1 when it fails.
int traceSteps(const GradientGrid& grid, std::array<float, 3> p, float h, bool outward, bool trilinear)
{
    // The intensity is tested after each step, so a start already beyond the level still counts
    // one step and a successful trace returns at least 1. Outward follows the gradient to higher
    // intensity, inward goes against it.
    const GridSampler s{grid};
    const float sign = outward ? 1.0f : -1.0f;
    for (int step = 1; step <= 1000; ++step) {
        float intensity = 0;
        if (trilinear) {
            float g[3];
            if (!s.trilinear(p, grid.g, 3, g))
                return -1;
            const float len2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
            // A vanishing gradient has no direction, and normalising it would divide by zero; the
            // trace fails instead.
            if (len2 < 0.000001f)
                return -1;
            const float len = std::sqrt(len2);
            for (int a = 0; a < 3; ++a)
                p[size_t(a)] += sign * g[a] / len * h;
            if (!s.trilinear(p, &grid.intensity, 1, &intensity))
                return -1;
            if (outward ? intensity >= 137.5f : intensity <= 62.5f)
                return step;
        } else {
            size_t at = 0;
            if (!s.nearest(p, at))
                return -1;
            for (int a = 0; a < 3; ++a)
                p[size_t(a)] += sign * grid.g[a][at] * h;
            if (!s.nearest(p, at))
                return -1;
            intensity = grid.intensity[at];
            if (outward ? intensity >= 150.0f : intensity <= 50.0f)
                return step;
        }
    }
    return -1;
}

}  // namespace

std::vector<std::array<float, 3>> streamlineFromGradients(const GradientGrid& grid, const std::array<float, 3>& start,
                                                          float voxelSizeX, bool trilinear)
{
    const GridSampler s{grid};
    const float h = voxelSizeX > 0 ? 0.2f / voxelSizeX : 0.2f;
    std::vector<std::array<float, 3>> points;
    points.reserve(64);
    std::array<float, 3> p = start;
    if (trilinear) {
        points.push_back(p);
        for (int step = 0; step < 1000; ++step) {
            float g[3];
            if (!s.trilinear(p, grid.g, 3, g))
                break;
            const float len2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
            if (len2 < 0.000001f)
                break;
            const float len = std::sqrt(len2);
            // Subtracting moves towards lower intensity, the same way as the inward trace of
            // traceSteps.
            for (int a = 0; a < 3; ++a)
                p[size_t(a)] -= g[a] / len * h;
            float intensity = 0;
            if (!s.trilinear(p, &grid.intensity, 1, &intensity) || intensity <= 62.5f)
                break;
            points.push_back(p);
        }
        return points;
    }
    for (int step = 0; step < 1000; ++step) {
        size_t at = 0;
        if (!s.nearest(p, at))
            break;
        for (int a = 0; a < 3; ++a)
            p[size_t(a)] -= grid.g[a][at] * h;
        if (!s.nearest(p, at))
            break;
        points.push_back(p);
        if (grid.intensity[at] <= 50.0f)
            break;
    }
    return points;
}

float corticalThicknessAt(const GradientGrid& grid, const ThicknessSetup& setup, const std::array<float, 3>& p0)
{
    // One step is 0.1 mm expressed in voxels. With a voxel size of 0.5, h is 0.2; 8 steps outward
    // and 12 inward make 20 x 0.2 = 4 voxels, which scale turns back into 2 mm.
    const float vx = setup.voxelSize[0];
    const float h = vx > 0 ? 0.1f / vx : 0.1f;
    const float scale = vx > 0 ? vx : 1.0f;
    const int out = traceSteps(grid, p0, h, true, setup.trilinear);
    if (out < 0)
        return 0.0f;
    const int in = traceSteps(grid, p0, h, false, setup.trilinear);
    if (in < 0)
        return 0.0f;
    const float length = float(out + in) * h;
    return length > 0 ? scale * length : 0.0f;
}

SurfaceMap corticalThicknessMap(const SurfaceMesh& mesh, const GradientGrid& grid, const ThicknessSetup& setup,
                                bool useFolded, int index, WorkerPool* pool)
{
    SurfaceMap map = descriptiveMap(mesh, index, false, QStringLiteral("Cortical Thickness"), 0.5f, 5.0f);
    map.smpType = kSmpTypeThickness;
    map.smpUseOwnColors = 0;
    map.smpLUTName = kSmpDefaultLut;
    map.smpColorPosMin = {0, 0, 255};
    map.smpColorPosMax = {255, 255, 0};
    map.smpColorNegMin = map.smpColorNegMax = {100, 0, 0};
    for (int a = 0; a < 3; ++a)
        if (!grid.g[a] || grid.extent[size_t(a)] <= 0)
            return map;
    if (!grid.intensity)
        return map;
    const Geometry g = geometryOf(mesh, useFolded);
    // Sizes that are not positive (unset) count as 1.
    auto size = [&](int a) { return setup.voxelSize[size_t(a)] > 0 ? setup.voxelSize[size_t(a)] : 1.0f; };
    // A negative x size switches all three axes to 1, while a zero affects its own axis only: {-1,
    // 2, 2} is read as 1, 1, 1 and {0, 2, 2} as 1, 2, 2.
    const bool unit = setup.voxelSize[0] < 0;
    const float sx = unit ? 1.0f : size(0), sy = unit ? 1.0f : size(1), sz = unit ? 1.0f : size(2);
    runOnPool(pool, mesh.nrOfVertices, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            // The division comes first because the offset is counted in voxels: coordinate 50 with
            // size 0.5 and offset 20 gives 100 - 20 = 80.
            const std::array<float, 3> p0{g.x[i] / sx - float(setup.offset[0]), g.y[i] / sy - float(setup.offset[1]),
                                          g.z[i] / sz - float(setup.offset[2])};
            map.smpData[size_t(i)] = corticalThicknessAt(grid, setup, p0);
        }
    });
    return map;
}

SurfaceMap corticalThicknessAlongNormals(const SurfaceMesh& mesh, const std::uint8_t* volume, int dimX, int dimY,
                                         int dimZ, int minIntensity, bool useFolded, int index,
                                         std::vector<std::uint8_t>* marks)
{
    SurfaceMap map = descriptiveMap(mesh, index, false, QStringLiteral("Cortical Thickness"), 0.0f, 5.0f);
    map.smpType = kSmpTypeThickness;
    map.smpUseOwnColors = 0;
    map.smpLUTName = kSmpDefaultLut;
    if (!volume || dimX < 2 || dimY < 2 || dimZ < 2)
        return map;
    const Geometry g = geometryOf(mesh, useFolded);
    const size_t sliceSize = size_t(dimX) * size_t(dimY);
    auto voxel = [&](int x, int y, int z) { return float(volume[size_t(x) + size_t(y) * size_t(dimX) + size_t(z) * sliceSize]); };
    for (int i = 0; i < mesh.nrOfVertices; ++i) {
        // Declared outside the depth loop because its value after the loop is the result.
        float d = 0.1f;
        bool haveSample = false;
        int sample = 0;
        for (; d <= 6.0f; d += 0.2f) {
            const float q[3] = {g.x[i] - g.nx[i] * d, g.y[i] - g.ny[i] * d, g.z[i] - g.nz[i] * d};
            // The strict upper bound keeps x + 1 inside the volume: with dimX 256, q[0] stays
            // below 255, so x is at most 254.
            if (q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[0] < float(dimX - 1) && q[1] < float(dimY - 1) &&
                q[2] < float(dimZ - 1)) {
                const int x = int(q[0]), y = int(q[1]), z = int(q[2]);
                const float fx = q[0] - float(x), fy = q[1] - float(y), fz = q[2] - float(z);
                float v = 0;
                for (int c = 0; c < 8; ++c) {
                    const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
                    v += (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz) * voxel(x + dx, y + dy, z + dz);
                }
                // Rounded before the test: with minIntensity 100 a value of 99.6 becomes 100 and
                // the walk goes on, while 99.4 becomes 99 and stops it.
                sample = int(std::lround(v));
                // A sample below the limit ends the loop at once, so one carried over to a point
                // outside is never below it and such points cannot stop the walk.
                haveSample = true;
            }
            // Outside the volume the previous sample stands; before any, nothing is tested.
            if (haveSample && sample < minIntensity) {
                const int x = int(q[0] + 0.5f), y = int(q[1] + 0.5f), z = int(q[2] + 0.5f);
                // The marks array must already have one byte per voxel of the volume; it is not
                // resized here.
                if (marks && q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && x < dimX && y < dimY && z < dimZ)
                    (*marks)[size_t(x) + size_t(y) * size_t(dimX) + size_t(z) * sliceSize] = 225;
                break;
            }
        }
        // A break leaves d at the stopping depth. Otherwise the last depth tested is about 5.9,
        // the next increment passes 6.0, and the fixed 6.1 marks a vertex without a stop.
        map.smpData[size_t(i)] = d <= 6.0f ? d : 6.1f;
    }
    return map;
}
