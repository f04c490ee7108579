/*
 * Grows a connected patch of like-coloured vertices from a picked one and measures its area.
 * patchColorClassOf fixes the class of the picked vertex, and inPatchColorClass then tests each
 * neighbour against it. growSurfacePatch first builds a table from vertices to triangles, so that
 * a joining vertex can update the area at once. Border flags are set last, since they need the
 * final membership.
 */
#include "surface/maps/surface_patch.h"

#include "surface/mesh/color_codes.h"

#include <cmath>

PatchColorClass patchColorClassOf(int c, int nrOfFillColors, int& pairBase)
{
    pairBase = -1;
    if (c == 0 || c == 1 || (c >= colorcode::kPaintBase && c < colorcode::kPaintBase + 2 * nrOfFillColors)) {
        // Rounds down to the even code, so both codes of a pair give the same base: 0 and 1 both
        // give 0.
        pairBase = c - (c % 2);
        return PatchColorClass::Pair;
    }
    if (c >= 1000 && c <= 1019)
        return PatchColorClass::Map;
    if (c >= colorcode::kPackedBase)
        return PatchColorClass::Color;
    return PatchColorClass::None;
}

bool inPatchColorClass(int c, PatchColorClass cls, int pairBase)
{
    switch (cls) {
    case PatchColorClass::Pair:
        return c == pairBase || c == pairBase + 1;
    case PatchColorClass::Map:
        return c >= 1000 && c <= 1019;
    case PatchColorClass::Color: {
        if (c < colorcode::kPackedBase)
            return false;
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        // The low 24 bits hold red, green and blue; three equal components are a grey, which stops
        // the growth.
        return !(r == g && g == b);
    }
    case PatchColorClass::None:
        return false;
    }
    return false;
}

SurfacePatch growSurfacePatch(const SurfaceMesh& mesh, const std::vector<float>& x, const std::vector<float>& y,
                              const std::vector<float>& z, int vertex, float maxArea, int nrOfFillColors)
{
    SurfacePatch patch;
    const int nV = mesh.nrOfVertices;
    if (vertex < 0 || vertex >= nV || mesh.colorCodes.size() < size_t(nV))
        return patch;
    int pairBase = -1;
    const PatchColorClass cls = patchColorClassOf(mesh.colorCodes[size_t(vertex)], nrOfFillColors, pairBase);
    std::vector<std::uint8_t> member(size_t(nV), 0);
    member[size_t(vertex)] = 1;
    patch.members.push_back(vertex);
    const bool canGrow = cls != PatchColorClass::None && mesh.neighbors &&
                         mesh.neighbors->neighborCounts.size() >= nV;
    if (canGrow) {
        // Vertex-to-triangles in one pass (compressed rows).
        const int nT = std::min<int>(mesh.nrOfTriangles, int(mesh.triangles.size() / 3));
        // Counts are stored one place up so that the running sum turns them into row starts:
        // counts 2, 1, 3 become 0, 2, 3, 6, and row v spans start[v] to start[v + 1].
        std::vector<int> start(size_t(nV) + 1, 0), tris(size_t(nT) * 3);
        for (int t = 0; t < 3 * nT; ++t) {
            const int v = mesh.triangles[size_t(t)];
            if (v >= 0 && v < nV)
                ++start[size_t(v) + 1];
        }
        for (int v = 0; v < nV; ++v)
            start[size_t(v) + 1] += start[size_t(v)];
        // A moving write position per row, kept apart because join still needs start unchanged.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int t = 0; t < 3 * nT; ++t) {
            const int v = mesh.triangles[size_t(t)];
            if (v >= 0 && v < nV)
                tris[size_t(fill[size_t(v)]++)] = t / 3;
        }
        std::vector<std::uint8_t> corners(size_t(nT), 0);
        // Counts the joined corners of each triangle around v. The area is added when the third
        // corner arrives, so join must run exactly once per member; the member flags ensure that.
        auto join = [&](int v) {
            for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; ++k) {
                const int t = tris[size_t(k)];
                if (++corners[size_t(t)] == 3) {
                    const int a = mesh.triangles[size_t(3 * t)], b = mesh.triangles[size_t(3 * t + 1)],
                              c = mesh.triangles[size_t(3 * t + 2)];
                    const double ux = x[size_t(b)] - x[size_t(a)], uy = y[size_t(b)] - y[size_t(a)],
                                 uz = z[size_t(b)] - z[size_t(a)];
                    const double vx = x[size_t(c)] - x[size_t(a)], vy = y[size_t(c)] - y[size_t(a)],
                                 vz = z[size_t(c)] - z[size_t(a)];
                    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
                    // Half the length of the cross product: edges (3,0,0) and (0,4,0) give
                    // (0,0,12), hence area 6.
                    patch.area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
                }
            }
        };
        join(vertex);
        // The member list doubles as the queue, which makes the growth breadth-first. It is walked
        // by index because push_back may move the storage.
        for (size_t i = 0; i < patch.members.size(); ++i) {
            const int m = patch.members[i];
            for (int nb : mesh.neighbors->ring(m)) {
                if (nb < 0 || nb >= nV || member[size_t(nb)] ||
                    !inPatchColorClass(mesh.colorCodes[size_t(nb)], cls, pairBase))
                    continue;
                member[size_t(nb)] = 1;
                patch.members.push_back(nb);
                join(nb);
            }
            // Tested only after a whole ring has joined, so the area can end somewhat above the
            // limit, and members still waiting in the queue are not expanded.
            if (patch.area > double(maxArea))
                break;
        }
    }
    // Colour plays no part here: where the area limit stopped the growth, members beside
    // like-coloured vertices outside the patch are border too.
    patch.border.assign(patch.members.size(), 0);
    if (mesh.neighbors && mesh.neighbors->neighborCounts.size() >= nV)
        for (size_t i = 0; i < patch.members.size(); ++i)
            for (int nb : mesh.neighbors->ring(patch.members[i]))
                if (nb >= 0 && nb < nV && !member[size_t(nb)]) {
                    patch.border[i] = 1;
                    break;
                }
    return patch;
}
