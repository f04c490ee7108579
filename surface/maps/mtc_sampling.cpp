/*
 * Turns a volume time course into one averaged time course per vertex. For each vertex,
 * vertexSampleWeights builds a flat list of voxel indices and weights, and sampleVtcAlongNormals
 * then applies that list to every volume, so the geometry is worked out once per vertex and not
 * once per time point. Vertices are spread over the pool, each writing its own row of the output.
 */
#include "surface/maps/mtc_sampling.h"

#include "preprocessing/worker_pool.h"

void vertexSampleWeights(const float p[3], const float n[3], const VtcGrid& g, float depthStart, float depthEnd,
                         VertexSampleWeights& out)
{
    // Cleared first because callers reuse one object over many vertices.
    out.voxels.clear();
    out.weights.clear();
    const int res = g.resolution;
    const int dimX = g.dimX(), dimY = g.dimY(), dimZ = g.dimZ();
    if (res <= 0 || dimX <= 0 || dimY <= 0 || dimZ <= 0)
        return;
    int count = 0;
    for (float d = depthStart; d <= depthEnd; d += 1.0f) {
        const float px = p[0] - d * n[0], py = p[1] - d * n[1], pz = p[2] - d * n[2];
        const int ix = int(px), iy = int(py), iz = int(pz);
        // Beyond skipping the border, this keeps the differences below positive, so the integer
        // division rounds down.
        if (!(ix > g.xStart + 1 && ix < g.xEnd - res && iy > g.yStart + 1 && iy < g.yEnd - res &&
              iz > g.zStart + 1 && iz < g.zEnd - res))
            continue;
        const int vx = (ix - g.xStart) / res, vy = (iy - g.yStart) / res, vz = (iz - g.zStart) / res;
        if (vx + 1 >= dimX || vy + 1 >= dimY || vz + 1 >= dimZ)
            continue;
        const float fx = px - float(ix), fy = py - float(iy), fz = pz - float(iz);
        const float wx[2] = {1.0f - fx, fx}, wy[2] = {1.0f - fy, fy}, wz[2] = {1.0f - fz, fz};
        for (int c = 0; c < 8; ++c) {
            const int ox = c & 1, oy = (c >> 1) & 1, oz = (c >> 2) & 1;
            // x runs fastest, then y, then z: with 10 x 10 voxels per slice, voxel (2, 3, 4) has
            // index 432.
            out.voxels.push_back((std::int64_t(vz + oz) * dimY + (vy + oy)) * dimX + (vx + ox));
            out.weights.push_back(wx[ox] * wy[oy] * wz[oz]);
        }
        ++count;
    }
    // Each sample's eight weights sum to 1, so five samples give 40 entries that sum to 1 after
    // the division.
    if (count > 1)
        for (float& w : out.weights)
            w /= float(count);
}

void sampleVtcAlongNormals(const VertexGeometry& geo, const VtcGrid& grid, const std::int16_t* samples,
                           float depthStart, float depthEnd, WorkerPool* pool, std::vector<float>& out)
{
    const int T = grid.nrOfVolumes;
    out.assign(size_t(geo.count) * size_t(std::max(T, 0)), 0.0f);
    if (T <= 0 || !samples)
        return;
    auto work = [&](int first, int end) {
        VertexSampleWeights w;
        std::vector<float> sum(static_cast<size_t>(T));
        for (int v = first; v < end; ++v) {
            const float p[3] = {geo.x[v], geo.y[v], geo.z[v]};
            const float n[3] = {geo.nx[v], geo.ny[v], geo.nz[v]};
            vertexSampleWeights(p, n, grid, depthStart, depthEnd, w);
            if (w.voxels.empty())
                continue;
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (size_t k = 0; k < w.voxels.size(); ++k) {
                // All volumes of a voxel lie together, hence the step of T values per voxel.
                const std::int16_t* row = samples + w.voxels[k] * T;
                const float weight = w.weights[k];
                for (int t = 0; t < T; ++t)
                    sum[size_t(t)] += weight * float(row[t]);
            }
            std::copy(sum.begin(), sum.end(), out.begin() + std::ptrdiff_t(size_t(v) * size_t(T)));
        }
    };
    runOnPool(pool, geo.count, work, 256);
}
