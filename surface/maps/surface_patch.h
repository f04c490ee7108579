#pragma once
// A patch grown over a mesh from a picked vertex through the neighbour table,
// over vertices of the picked vertex's colour class (the two curvature codes
// or one paint pair, the overlay table entries, or the non-grey packed
// colours), until the area of the triangles whose corners all joined exceeds
// a limit. A vertex of no class makes a patch of itself alone.
//
//   SurfacePatch p = growSurfacePatch(mesh, px, py, pz, picked, 50.0f);
//   for (size_t i = 0; i < p.members.size(); ++i) if (p.border[i]) ...

#include "surface/mesh/surface_mesh.h"

#include <cstdint>
#include <vector>

enum class PatchColorClass { None, Pair, Map, Color };

// The class of a code; for the pair class `pairBase` is its even code.
PatchColorClass patchColorClassOf(int code, int nrOfFillColors, int& pairBase);
// Whether `code` belongs to the class of the picked vertex.
bool inPatchColorClass(int code, PatchColorClass cls, int pairBase);

struct SurfacePatch {
    std::vector<int> members;         // picked vertex first, then in order of joining
    std::vector<std::uint8_t> border; // per member: 1 when a neighbour is no member
    double area = 0.0;                // summed area of the completed triangles
};

// Grows the patch (positions x, y, z of the mesh or its folded version).
// Empty for a vertex outside the mesh.
SurfacePatch growSurfacePatch(const SurfaceMesh& mesh, const std::vector<float>& x, const std::vector<float>& y,
                              const std::vector<float>& z, int vertex, float maxArea, int nrOfFillColors = 256);
