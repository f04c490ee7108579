#pragma once
// The per-vertex time courses of a patch as a table: one column per patch
// vertex ("v 1" ...), rows "ID", "x" "y" "z", "nx" "ny" "nz" (normals with
// their signs reversed) as the layout code asks (100 index, 10 normals,
// 1 coordinates, summed), then "t 1" .. "t T".

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct SurfaceMesh;

struct PatchVertexTable {
    QStringList rowLabels;
    QStringList columnLabels;
    std::vector<std::vector<QString>> cells;  // [row][column]; empty for a vertex off the mesh
};

// Reads the T values of one vertex into out; false when the read failed.
using VertexCourseReader = std::function<bool(int vertex, float* out)>;

struct TableLayout {
    bool index = false, normals = false, coordinates = false;
};
TableLayout decodeTableLayout(int code);

// False when the mesh has no store, the patch is out of range or empty, T < 1
// or a read fails (the reader reports).
bool patchVertexTable(const SurfaceMesh& mesh, int patch, int layoutCode, int timePoints,
                      const VertexCourseReader& read, PatchVertexTable& out);
