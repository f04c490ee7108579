#pragma once
// Triangle strips of a mesh: runs of vertex indices in which every three
// consecutive entries form one triangle, each strip ended by -1. Built
// greedily from triangle 0 across shared edges; triangles with a deleted
// corner (other than triangle 0) are left out.

#include "surface/mesh/surface_mesh.h"

inline constexpr int kMaxStripElements = 1000000;

struct StripSummary
{
    int strips = 0;
    int vertexEntries = 0;  // without the -1 ends
    bool complete = true;   // false when the array filled up
};

// Replaces the mesh's strips and sets `stripsValid`; status lines as it goes.
StripSummary createTriangleStrip(SurfaceMesh& mesh);
void deleteTriangleStrip(SurfaceMesh& mesh);
