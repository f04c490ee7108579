/*
 * Tests map values against thresholds, gathers the passing vertices into connected clusters, and
 * prunes or reports those clusters. getMaskFromThresholdedSMPs runs the shown maps through
 * testThresholds into mesh.vertexMask, which labelSurfaceClusters then walks along the neighbour
 * rings. detectAllClusters rebuilds that same mask, so a caller who still needs the earlier one
 * must copy it first. The FDR part takes two steps: recomputeSortedPValuesForFDR stores a table in
 * the map and getThresholdFromFDR reads it, so the table has to be rebuilt after the map's values
 * change.
 */
#include "surface/maps/surface_clusters.h"

#include "maps/fdr.h"
#include "maps/lag_codec.h"
#include "maps/map_statistics.h"

#include <algorithm>
#include <cmath>

namespace {

// The linked coordinates count only while the linked mesh is switched on and the array covers
// every vertex; a shorter array falls back to the mesh's own coordinates instead of being read
// past its end.
const std::vector<float>& posX(const SurfaceMesh& m)
{
    return m.linkedMeshOn && m.linkedX.size() >= size_t(m.nrOfVertices) ? m.linkedX : m.vertexX;
}
const std::vector<float>& posY(const SurfaceMesh& m)
{
    return m.linkedMeshOn && m.linkedY.size() >= size_t(m.nrOfVertices) ? m.linkedY : m.vertexY;
}
const std::vector<float>& posZ(const SurfaceMesh& m)
{
    return m.linkedMeshOn && m.linkedZ.size() >= size_t(m.nrOfVertices) ? m.linkedZ : m.vertexZ;
}

}  // namespace

SurfaceClusterLabels labelSurfaceClusters(const SurfaceMesh& mesh, const std::vector<std::uint8_t>& member)
{
    SurfaceClusterLabels out;
    const int nV = mesh.nrOfVertices;
    out.label.assign(size_t(nV), -1);
    // On this early return every label is -1 and there are no clusters, so callers can still index
    // label by vertex.
    if (!mesh.neighbors || int(member.size()) < nV)
        return out;
    std::vector<int> stack;
    for (int seed = 0; seed < nV; ++seed) {
        if (out.label[size_t(seed)] >= 0 || !member[size_t(seed)] || mesh.colorCodes[size_t(seed)] < 0)
            continue;
        const int id = int(out.sizes.size());
        out.label[size_t(seed)] = id;
        int size = 1;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            const QVector<int>& ring = mesh.neighbors->neighborLists[v];
            // The stored count and the list length may differ; the smaller one keeps the walk
            // inside the list.
            const int count = std::min<int>(mesh.neighbors->neighborCounts[v], ring.size());
            for (int k = 0; k < count; ++k) {
                const int u = ring[k];
                if (u < 0 || u >= nV || out.label[size_t(u)] >= 0 || !member[size_t(u)])
                    continue;
                // Labelled when pushed, not when popped: a vertex reached from two neighbours
                // enters the stack once and is counted once.
                out.label[size_t(u)] = id;
                ++size;
                stack.push_back(u);
            }
        }
        out.sizes.push_back(size);
    }
    out.areas.assign(out.sizes.size(), 0.0f);
    const auto &x = posX(mesh), &y = posY(mesh), &z = posZ(mesh);
    for (int t = 0; t < mesh.nrOfTriangles; ++t) {
        const int a = mesh.triangles[size_t(3 * t)], b = mesh.triangles[size_t(3 * t + 1)],
                  c = mesh.triangles[size_t(3 * t + 2)];
        if (a < 0 || b < 0 || c < 0 || a >= nV || b >= nV || c >= nV)
            continue;
        const int id = out.label[size_t(a)];
        // Only triangles lying wholly in one cluster add area. A cluster of one or two vertices,
        // or a chain without a full triangle, therefore keeps area 0 and is removed by a minimum
        // area of 0 or more.
        if (id < 0 || out.label[size_t(b)] != id || out.label[size_t(c)] != id)
            continue;
        const float ux = x[size_t(b)] - x[size_t(a)], uy = y[size_t(b)] - y[size_t(a)], uz = z[size_t(b)] - z[size_t(a)];
        const float vx = x[size_t(c)] - x[size_t(a)], vy = y[size_t(c)] - y[size_t(a)], vz = z[size_t(c)] - z[size_t(a)];
        const float cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        // Half the length of the cross product of two edges: edges (3,0,0) and (0,4,0) give
        // (0,0,12) and an area of 6.
        out.areas[size_t(id)] += float(0.5 * std::sqrt(double(cx * cx + cy * cy + cz * cz)));
    }
    return out;
}

void removeSmallClustersFromMask(SurfaceMesh& mesh, int minArea)
{
    if (mesh.vertexMask.size() < size_t(mesh.nrOfVertices))
        return;
    const SurfaceClusterLabels c = labelSurfaceClusters(mesh, mesh.vertexMask);
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        const int id = c.label[size_t(v)];
        // The limit itself is removed too: with minArea 25 a cluster of 25.0 goes and one of 25.5
        // stays.
        if (id >= 0 && float(minArea) >= c.areas[size_t(id)])
            mesh.vertexMask[size_t(v)] = 0;
    }
}

void removeSmallClusters(const SurfaceMesh& mesh, std::vector<int>& codes, int minArea)
{
    const int nV = mesh.nrOfVertices;
    if (int(codes.size()) < nV)
        return;
    std::vector<std::uint8_t> member(static_cast<size_t>(nV));
    for (int v = 0; v < nV; ++v)
        member[size_t(v)] = codes[size_t(v)] >= 0 ? 1 : 0;
    const SurfaceClusterLabels c = labelSurfaceClusters(mesh, member);
    // A saved copy that does not cover every vertex counts as none, and the removed clusters then
    // get code 0.
    const bool saved = mesh.colorCodesUndo.size() >= size_t(nV);
    for (int v = 0; v < nV; ++v) {
        const int id = c.label[size_t(v)];
        if (id >= 0 && float(minArea) >= c.areas[size_t(id)])
            codes[size_t(v)] = saved ? mesh.colorCodesUndo[size_t(v)] : 0;
    }
}

ThresholdTest testThresholds(const SurfaceMap& map, float value, bool showPositive, bool showNegative)
{
    ThresholdTest t;
    float x = value;
    if (map.smpType == kSmpTypeLags) {
        const LagValue lv = decodeRoundedLagValue(value);
        t.lag = lv.lag;
        x = lv.r;
        if (t.lag < map.smpMinLag || t.lag > map.smpMaxLag) {
            t.skipped = true;
            return t;
        }
    }
    t.x = x;
    const bool incl = map.smpIncludeGreaterMax != 0;
    if (showPositive)
        t.positive = x >= map.smpThreshMin && (incl || x <= map.smpThreshMax);
    if (showNegative) {
        // Both tails alike: a negative value on the threshold passes; a zero
        // passes only on the positive side.
        const float y = -x;
        // The sign is flipped so that both sides use the same positive limits. With a minimum of
        // 2, x = -2 gives y = 2 and passes; with a minimum of 0, x = 0 fails here and is left to
        // the positive side.
        t.negative = (y > map.smpThreshMin || (y == map.smpThreshMin && x < 0.0f)) && (incl || y <= map.smpThreshMax);
    }
    return t;
}

bool getMaskFromThresholdedSMPs(SurfaceMesh& mesh, bool showPositive, bool showNegative, bool removeSmall)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    if (!set || set->maps.empty() || set->smpShownMaps.empty())
        return false;
    const int nV = mesh.nrOfVertices;
    // The mask starts empty and the shown maps are joined in it: passing in one of them is enough
    // for a vertex.
    mesh.vertexMask.assign(size_t(nV), 0);
    for (int m : set->smpShownMaps) {
        if (m < 0 || m >= set->smpNrOfMaps())
            continue;
        const SurfaceMap& map = set->maps[size_t(m)];
        const int n = std::min<int>(nV, int(map.smpData.size()));
        for (int i = 0; i < n; ++i) {
            if (mesh.colorCodes[size_t(i)] < 0)
                continue;
            const ThresholdTest t = testThresholds(map, map.smpData[size_t(i)], showPositive, showNegative);
            if (t.positive || t.negative)
                mesh.vertexMask[size_t(i)] = 1;
        }
    }
    // Pruning waits until all maps are merged, so areas are those of the joined mask. Each checked
    // map applies its own limit to it; with limits 20 and 50, clusters up to 50 are gone in the
    // end.
    if (removeSmall)
        for (int m : set->smpShownMaps)
            if (m >= 0 && m < set->smpNrOfMaps() && set->maps[size_t(m)].smpClusterCheck)
                removeSmallClustersFromMask(mesh, set->maps[size_t(m)].smpClusterSize);
    return true;
}

SurfaceClusterReport detectAllClusters(SurfaceMesh& mesh, bool showPositive, bool showNegative)
{
    SurfaceClusterReport r;
    r.vertexClusterNumbers.assign(size_t(std::max(0, mesh.nrOfVertices)), -1);
    if (!getMaskFromThresholdedSMPs(mesh, showPositive, showNegative, false))
        return r;
    const SurfaceClusterLabels c = labelSurfaceClusters(mesh, mesh.vertexMask);
    r.clusterCount = int(c.sizes.size());
    r.clusterAreas = c.areas;
    r.clusterNrOfVertices = c.sizes;
    // Report numbers are one above the labels, so the area of cluster number 3 is clusterAreas[2].
    for (int v = 0; v < mesh.nrOfVertices; ++v)
        if (c.label[size_t(v)] >= 0)
            r.vertexClusterNumbers[size_t(v)] = c.label[size_t(v)] + 1;
    return r;
}

namespace {

// The degrees of freedom of a map's p values, 0 when it has none.
int fdrDf(const SurfaceMap& map)
{
    if (map.smpType == kSmpTypeLags)
        return map.smpDF2 > 0 ? map.smpDF2 : map.smpDF1;
    return map.smpDF1;
}

}  // namespace

bool recomputeSortedPValuesForFDR(SurfaceMap& map, int threads)
{
    // Cleared before the checks: a map without usable degrees of freedom ends with no table, and
    // getThresholdFromFDR answers kNoFdrThreshold.
    map.smpSortedPValues.clear();
    const int df = fdrDf(map);
    const bool dfOk = map.smpType == kSmpTypeF ? (map.smpDF1 > 0 && map.smpDF2 > 0) : df > 0;
    if (!dfOk)
        return false;
    FdrTable t;
    if (map.smpType >= kSmpTypeT && map.smpType <= kSmpTypeZ) {
        t = fdrTableOfValues(map.smpData.data(), qint64(map.smpData.size()), map.smpType, df, map.smpDF2, false,
                             threads);
    } else {
        // No p values are computed for the remaining map types; each usable value enters with p =
        // 1, which keeps the count of tested values.
        for (float v : map.smpData)
            if (v != 0.0f && std::isfinite(v))
                t.p.push_back(1.0);
    }
    if (t.empty()) {
        map.smpThreshFromFDR = 0;
        return false;
    }
    map.smpSortedPValues = std::move(t);
    map.smpNrOfPValues = int(map.smpSortedPValues.size());
    map.smpThreshFromFDR = 1;
    return true;
}

float getThresholdFromFDR(const SurfaceMap& map, float q, bool& noneSurvives)
{
    noneSurvives = false;
    const FdrTable& t = map.smpSortedPValues;
    if (t.empty() || map.smpNrOfPValues <= 0)
        return kNoFdrThreshold;
    q = std::max(std::min(q, 1.0f), 0.0f);
    long k = fdrStepUpIndex(t, fdrLevel(q), fdrConstant(t.size(), map.smpFDRcVIsOne != 0));
    // A negative index means that no p value met the criterion. The first entry then supplies a
    // valid threshold, which aboveEveryStatistic raises below.
    if (k < 0) {
        noneSurvives = true;
        k = 0;
    }
    if (map.smpType < kSmpTypeT || map.smpType > kSmpTypeZ)
        return noneSurvives ? aboveEveryStatistic(0.0f) : 0.0f;
    const int df = map.smpType == kSmpTypeLags ? fdrDf(map) : map.smpDF1;
    const float threshold = fdrThresholdAt(t, k, map.smpType, df, map.smpDF2);
    return noneSurvives ? aboveEveryStatistic(threshold) : threshold;
}
