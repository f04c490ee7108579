#pragma once
// A white-matter-like segmentation for the mesh tests: an ellipsoid with two
// bumps and, on top, a thin handle that makes the surface genus 1 (without
// it, a bumpy blob of genus 0). Reconstructed by the program's own
// surface step with the extended rings, then smoothed by the morphing engine,
// it gives a folded mesh with a known Euler characteristic.

#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/surface_reconstruction.h"
#include "surface/morphing/morphing_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct WhiteMatterPhantom
{
    int n = 0;
    std::vector<std::uint8_t> voxels;  // 235 inside, 0 outside; x fastest

    // `scale` 1 gives a body of about 44 x 32 x 26 voxels.
    WhiteMatterPhantom(double scale, bool handle)
    {
        n = int(std::ceil(80 * scale));
        voxels.assign(size_t(n) * n * n, 0);
        const double c = n / 2.0;
        auto ellipsoid = [](double x, double y, double z, double a, double b, double d) {
            return x * x / (a * a) + y * y / (b * b) + z * z / (d * d) <= 1;
        };
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const double x = (i - c) / scale, y = (j - c) / scale, z = (k - c) / scale;
                    bool in = ellipsoid(x, y, z, 22, 16, 13);
                    in = in || ellipsoid(x - 19, y + 2, z - 6, 7, 6, 6);   // first bump
                    in = in || ellipsoid(x + 12, y - 12, z - 5, 6, 5, 7);  // second bump
                    // A tube of radius 1.2 on a circle of radius 10 in the x-z plane, centred 1.5 above the
                    // top of the body: its lower half runs inside, its upper arc stands free.
                    const double ring = std::hypot(x, z - 14.5) - 10;
                    const bool tube = ring * ring + y * y <= 1.2 * 1.2;
                    in = in || (tube && handle);
                    if (in)
                        voxels[size_t(i) + size_t(n) * (size_t(j) + size_t(n) * size_t(k))] = 235;
                }
    }

    ReconstructionVolume volume() const
    {
        ReconstructionVolume v;
        v.voxels = voxels.data();
        v.columns = v.rows = v.slices = n;
        return v;
    }
};

// Reconstructs the phantom and smooths it (the engine's smoothing mode).
inline SurfaceMesh smoothedPhantomMesh(const WhiteMatterPhantom& phantom, int iterations, float force,
                                       bool extendedRings = true)
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(reconstructSurfaceMesh(phantom.volume(), extendedRings, m, why)) << why.toStdString();
    std::vector<std::uint8_t> voxel(8, 0);
    MorphingInputs in;
    in.volume.data = voxel.data();
    in.volume.dimX = in.volume.dimY = in.volume.dimZ = 2;
    MorphingParameters p;
    p.nrOfMorphingIterations = iterations;
    p.smoothingForce = force;
    p.smoothingMode = true;
    p.surfaceFindingForce = 0;
    p.keepSurfaceAreaConstant = false;
    p.useAverageLength = false;
    EXPECT_EQ(runMorphing(m, p, in, {}, 4).iterations, iterations);
    computeVertexNormals(m);
    return m;
}

// What the triangles say about a closed surface: the counts of faults found
// and the Euler characteristic.
struct SurfaceTopology
{
    int edgesNotInTwoTriangles = 0;  // an undirected edge in 1, 3, 4 ... triangles
    int edgesWoundAlike = 0;         // a directed edge used twice (orientation broken)
    int repeatedCorners = 0;         // triangles naming one vertex twice
    int duplicateTriangles = 0;      // the same three vertices twice
    int zeroAreaTriangles = 0;
    int pinchedVertices = 0;         // triangles around a vertex that are not one fan
    int unusedVertices = 0;
    int euler = 0;

    bool closedManifold() const
    {
        return edgesNotInTwoTriangles == 0 && edgesWoundAlike == 0 && repeatedCorners == 0 &&
               duplicateTriangles == 0 && zeroAreaTriangles == 0 && pinchedVertices == 0 && unusedVertices == 0;
    }
};

inline SurfaceTopology surfaceTopology(const SurfaceMesh& m)
{
    SurfaceTopology s;
    std::map<std::pair<int, int>, int> directed;
    std::set<std::array<int, 3>> seen;
    std::vector<std::vector<std::pair<int, int>>> fan(size_t(m.nrOfVertices));
    double meanArea = 0;
    std::vector<double> areas(size_t(m.nrOfTriangles));
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * size_t(t)];
        const double u[3] = {double(m.vertexX[k[1]]) - m.vertexX[k[0]], double(m.vertexY[k[1]]) - m.vertexY[k[0]],
                             double(m.vertexZ[k[1]]) - m.vertexZ[k[0]]};
        const double w[3] = {double(m.vertexX[k[2]]) - m.vertexX[k[0]], double(m.vertexY[k[2]]) - m.vertexY[k[0]],
                             double(m.vertexZ[k[2]]) - m.vertexZ[k[0]]};
        areas[size_t(t)] = 0.5 * std::hypot(u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                            u[0] * w[1] - u[1] * w[0]);
        meanArea += areas[size_t(t)] / std::max(m.nrOfTriangles, 1);
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) {
            ++s.repeatedCorners;
            continue;
        }
        std::array<int, 3> sorted{k[0], k[1], k[2]};
        std::sort(sorted.begin(), sorted.end());
        s.duplicateTriangles += !seen.insert(sorted).second;
        for (int e = 0; e < 3; ++e) {
            ++directed[{k[e], k[(e + 1) % 3]}];
            fan[size_t(k[e])].push_back({k[(e + 1) % 3], k[(e + 2) % 3]});
        }
    }
    for (double a : areas)
        s.zeroAreaTriangles += a <= 1e-6 * meanArea;
    std::set<std::pair<int, int>> undirected;
    for (const auto& [e, count] : directed) {
        s.edgesWoundAlike += count > 1;
        const int reverse = directed.count({e.second, e.first}) ? directed.at({e.second, e.first}) : 0;
        if (e.first < e.second || reverse == 0)
            s.edgesNotInTwoTriangles += count + reverse != 2;
        undirected.insert({std::min(e.first, e.second), std::max(e.first, e.second)});
    }
    // A manifold vertex: following "next" around its triangles visits all of them once.
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const auto& f = fan[size_t(v)];
        if (f.empty()) {
            ++s.unusedVertices;
            continue;
        }
        std::map<int, int> next;
        for (const auto& [a, b] : f)
            next[a] = b;
        int steps = 0, at = f[0].first;
        do {
            if (!next.count(at))
                break;
            at = next[at];
            ++steps;
        } while (at != f[0].first && steps <= int(f.size()));
        s.pinchedVertices += !(at == f[0].first && steps == int(f.size()) && next.size() == f.size());
    }
    s.euler = m.nrOfVertices - int(undirected.size()) + m.nrOfTriangles;
    return s;
}

inline std::string describe(const SurfaceTopology& s)
{
    return "edges not in two triangles " + std::to_string(s.edgesNotInTwoTriangles) + ", wound alike " +
           std::to_string(s.edgesWoundAlike) + ", repeated corners " + std::to_string(s.repeatedCorners) +
           ", duplicates " + std::to_string(s.duplicateTriangles) + ", zero area " +
           std::to_string(s.zeroAreaTriangles) + ", pinched " + std::to_string(s.pinchedVertices) + ", unused " +
           std::to_string(s.unusedVertices) + ", Euler " + std::to_string(s.euler);
}
