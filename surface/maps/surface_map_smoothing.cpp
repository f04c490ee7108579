/*
 * Smooths the values of a surface map across neighbouring vertices and estimates how smooth a map
 * is. A pass replaces a vertex's value by the mean of itself and its neighbours, reading old
 * values and writing to a second buffer, so the order of vertices and threads does not affect the
 * result. smoothSMP sends lag maps through smoothOnePass, which treats lag and fraction
 * separately; other maps use neighbour lists built once for all passes. Vertices with a negative
 * colour code neither change nor contribute. smoothSMPUntilFWHM alternates one pass and one
 * estimate.
 */
#include "surface/maps/surface_map_smoothing.h"

#include "preprocessing/worker_pool.h"

#include <algorithm>
#include <cmath>

static bool smoothOnePass(SurfaceMesh& mesh, int mapIndex, bool smoothValues, bool averageLags, bool circularLags,
                   WorkerPool* pool)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || mapIndex < 0 || mapIndex >= set->smpNrOfMaps() || !mesh.neighbors)
        return false;
    SurfaceMap& map = set->maps[size_t(mapIndex)];
    const bool lags = map.smpType == kSmpTypeLags;
    // Circular averaging wins when both flags are set; mode 0 keeps each vertex's own lag.
    const int lagMode = circularLags ? 2 : (averageLags ? 1 : 0);
    if (lags && lagMode == 2 && map.smpNrOfLags <= 0)
        return false;
    const std::vector<float>& old = map.smpData;
    const int n = std::min<int>(mesh.nrOfVertices, int(old.size()));
    // Starts as a copy, so skipped vertices keep their values.
    std::vector<float> out(old);
    const std::vector<int>& codes = mesh.colorCodes;
    const VertexNeighbors& nb = *mesh.neighbors;
    const float nLags = float(map.smpNrOfLags);
    runOnPool(pool, n, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            if (codes[size_t(i)] < 0)
                continue;
            const QVector<int>& ring = nb.neighborLists[i];
            const int count = std::min<int>(nb.neighborCounts[i], ring.size());
            if (!lags) {
                float sum = old[size_t(i)];
                int used = 1;
                for (int k = 0; k < count; ++k) {
                    const int u = ring[k];
                    if (u >= 0 && u < n && codes[size_t(u)] >= 0) {
                        sum += old[size_t(u)];
                        ++used;
                    }
                }
                out[size_t(i)] = sum / float(used);
                continue;
            }
            float sumR = 0, sumLag = 0, sumCos = 0, sumSin = 0;
            int used = 0;
            auto take = [&](float v) {
                // A lag value packs 1000 x the lag in its whole part and the map value in its
                // fraction, both with the same sign: -3000.42 splits into lag 3 and -0.42.
                const float whole = std::trunc(v);
                const float lagCode = std::fabs(whole);
                sumR += v - whole;
                if (lagMode == 1)
                    sumLag += lagCode / 1000.0f;
                else if (lagMode == 2) {
                    // Places the lag on a circle so that the last lags lie next to the first. With
                    // 8 lags, 1 and 7 sit at 45 and 315 degrees and average to 0, where a plain
                    // mean would give 4.
                    const double theta = double(lagCode / 1000.0f) / double(nLags) * 2.0 * 3.14159265359;
                    sumCos += float(std::cos(theta));
                    sumSin += float(std::sin(theta));
                }
                ++used;
            };
            take(old[size_t(i)]);
            for (int k = 0; k < count; ++k) {
                const int u = ring[k];
                if (u >= 0 && u < n && codes[size_t(u)] >= 0)
                    take(old[size_t(u)]);
            }
            const float own = old[size_t(i)];
            const float r = smoothValues ? sumR / float(used) : own - std::trunc(own);
            float code = std::fabs(std::trunc(own));
            if (lagMode == 1) {
                // Keeps thousandths of a lag: lags 2 and 3 average to 2.5, stored as 2500.
                code = std::trunc(sumLag / float(used) * 1000.0f + 0.5f);
            } else if (lagMode == 2) {
                // atan2 returns -pi to pi; negative angles are moved up a full turn to match lags
                // from 0 upwards.
                double alpha = std::atan2(double(sumSin / float(used)), double(sumCos / float(used)));
                if (alpha < 0)
                    alpha += 6.28318530718;
                code = float(std::trunc(alpha / 6.2831854820251465 * double(nLags) * 1000.0 + 0.5));
                // An angle just short of a full turn can round up to the lag count itself, which
                // is lag 0 again.
                if (code >= nLags * 1000.0f)
                    code = 0;
            }
            // The code takes the sign of the fraction, so that the split above works on the
            // result: -0.42 with code 3000 becomes -3000.42.
            out[size_t(i)] = r >= 0 ? r + code : r - code;
        }
    });
    map.smpData.swap(out);
    return true;
}

// The list of vertex i is members[offsets[i]] up to, but not including, members[offsets[i + 1]],
// with i itself first. It is empty for skipped vertices. The mesh must have neighbours, which
// smoothSMP checks beforehand.
SmoothingLists smoothingLists(const SurfaceMesh& mesh, int n, WorkerPool* pool)
{
    SmoothingLists l;
    l.offsets.assign(size_t(n) + 1, 0);
    const VertexNeighbors& nb = *mesh.neighbors;
    const std::vector<int>& codes = mesh.colorCodes;
    auto visit = [&](int i, auto&& take) {
        if (codes[size_t(i)] < 0)
            return;
        take(i);
        const QVector<int>& ring = nb.neighborLists[i];
        const int count = std::min<int>(nb.neighborCounts[i], ring.size());
        for (int k = 0; k < count; ++k) {
            const int u = ring[k];
            if (u >= 0 && u < n && codes[size_t(u)] >= 0)
                take(u);
        }
    };
    runOnPool(pool, n, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            int c = 0;
            visit(i, [&](int) { ++c; });
            l.offsets[size_t(i) + 1] = c;
        }
    });
    // Turns counts into start positions: 3, 0, 4 become offsets 0, 3, 3, 7.
    for (int i = 0; i < n; ++i)
        l.offsets[size_t(i) + 1] += l.offsets[size_t(i)];
    l.members.resize(size_t(l.offsets[size_t(n)]));
    runOnPool(pool, n, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            int at = l.offsets[size_t(i)];
            // The same visit as in the counting round, so each list fills exactly its own range
            // and threads never write to the same slot.
            visit(i, [&](int u) { l.members[size_t(at++)] = u; });
        }
    });
    return l;
}

void smoothOnLists(const SmoothingLists& lists, const float* src, float* dst, int first, int end)
{
    const int* off = lists.offsets.data();
    const int* mem = lists.members.data();
    for (int i = first; i < end; ++i) {
        const int a = off[i], b = off[i + 1];
        // dst is not written for an empty list, so it must already hold that vertex's value;
        // smoothSMP therefore fills both buffers with the map.
        if (a == b)
            continue;
        float sum = 0;
        for (int j = a; j < b; ++j)
            sum += src[mem[j]];
        dst[i] = sum / float(b - a);
    }
}

bool smoothSMP(SurfaceMesh& mesh, int mapIndex, bool smoothValues, bool averageLags, bool circularLags,
               WorkerPool* pool, int passes)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || mapIndex < 0 || mapIndex >= set->smpNrOfMaps() || !mesh.neighbors)
        return false;
    SurfaceMap& map = set->maps[size_t(mapIndex)];
    if (map.smpType == kSmpTypeLags) {
        for (int k = 0; k < passes; ++k)
            if (!smoothOnePass(mesh, mapIndex, smoothValues, averageLags, circularLags, pool))
                return false;
        return true;
    }
    const int n = std::min<int>(mesh.nrOfVertices, int(map.smpData.size()));
    const SmoothingLists lists = smoothingLists(mesh, n, pool);
    std::vector<float> from = map.smpData, to = map.smpData;
    for (int k = 0; k < passes; ++k) {
        runOnPool(pool, n, [&](int first, int end) { smoothOnLists(lists, from.data(), to.data(), first, end); });
        // After the swap from holds the newest values, also when no pass was made.
        from.swap(to);
    }
    map.smpData.swap(from);
    return true;
}

float estimateSurfaceMapFwhm(const SurfaceMesh& mesh, const std::vector<float>& values, float vertexSpacing)
{
    const int n = std::min<int>(mesh.nrOfVertices, int(values.size()));
    if (n < 2 || !mesh.neighbors)
        return 1.0f;
    double s1 = 0, s2 = 0, d1 = 0, d2 = 0;
    long long m = 0;
    for (int i = 0; i < n; ++i) {
        const float v = values[size_t(i)];
        s1 += v;
        s2 += double(v * v);
        const QVector<int>& ring = mesh.neighbors->neighborLists[i];
        const int count = std::min<int>(mesh.neighbors->neighborCounts[i], ring.size());
        for (int k = 0; k < count; ++k) {
            const int j = ring[k];
            // Takes each pair of neighbours once, from its lower index.
            if (j <= i || j >= n)
                continue;
            const float d = values[size_t(j)] - v;
            ++m;
            d1 += d;
            d2 += double(d * d);
        }
    }
    if (m < 2)
        return 1.0f;
    const double varV = (s2 - s1 * s1 / n) / (n - 1);
    const double varD = (d2 - d1 * d1 / double(m)) / double(m - 1);
    if (varV == 0.0)
        return 1.0f;
    const double a = -2.0 * varV;
    // The logarithm below needs 1 - varD / (2 varV) above 0. Neighbours that differ as much as
    // unrelated values do not meet this and count as unsmoothed, 1.0.
    if (a + varD > -0.000001)
        return 1.0f;
    // With varV 1, varD 0.5 and spacing 1, the logarithm is that of 0.75 and the result is about
    // 2.2.
    return float(double(vertexSpacing) * std::sqrt(-2.0 * std::log(2.0) / std::log(1.0 + varD / a)));
}

SmoothingToFwhm smoothSMPUntilFWHM(SurfaceMesh& mesh, int map, float targetFWHM, float vertexSpacing,
                                   WorkerPool* pool, int maxPasses)
{
    SmoothingToFwhm result;
    const SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || map < 0 || map >= set->smpNrOfMaps()) {
        result.reached = targetFWHM <= 0.0f;
        return result;
    }
    // Starting at 0 means a positive target makes at least one pass, even if the map is already
    // smooth enough.
    float fwhm = 0;
    int passes = 0;
    // Each pass estimates the smoothness reached.
    while (targetFWHM > fwhm && passes < maxPasses) {
        if (!smoothSMP(mesh, map, true, false, false, pool))
            break;
        fwhm = estimateSurfaceMapFwhm(mesh, set->maps[size_t(map)].smpData, vertexSpacing);
        ++passes;
    }
    result.reached = !(targetFWHM > fwhm);
    // One less than the passes made, never below 0; made holds the full count.
    result.passes = std::max(0, passes - 1);
    result.made = passes;
    return result;
}
