/*
 * Builds a table of text cells with the vertices of one patch as columns and their optional
 * attributes and time points as rows. patchVertexTable checks its input, lets decodeTableLayout
 * pick the optional rows, and sets up all labels before it fills the cells column by column
 * through the caller's reader. The table is moved into out at the very end, so a refused patch or
 * a failed read leaves out as it was.
 */
#include "surface/patches/patch_vertex_table.h"

#include "surface/mesh/surface_mesh.h"
#include "surface/patches/mesh_patches.h"

// Takes the decimal parts off from the largest down, so the order of the tests matters: 111 sets
// index and leaves 11, which sets normals and leaves 1, which sets coordinates. 110 ends at 0 and
// has no coordinates.
TableLayout decodeTableLayout(int code)
{
    TableLayout l;
    if (code > 99) {
        l.index = true;
        code -= 100;
    }
    if (code > 9) {
        l.normals = true;
        code -= 10;
    }
    l.coordinates = code == 1;
    return l;
}

bool patchVertexTable(const SurfaceMesh& mesh, int patch, int layoutCode, int timePoints,
                      const VertexCourseReader& read, PatchVertexTable& out)
{
    const MeshPatchesOfInterest* store = patchesOf(mesh);
    if (!store || patch < 0 || patch >= store->m_NrOfPOIs || timePoints < 1)
        return false;
    const std::vector<std::int32_t> vertices = store->verticesOf(patch);
    if (vertices.empty())
        return false;
    const TableLayout l = decodeTableLayout(layoutCode);
    PatchVertexTable t;
    if (l.index)
        t.rowLabels << QStringLiteral("ID");
    if (l.coordinates)
        t.rowLabels << QStringLiteral("x") << QStringLiteral("y") << QStringLiteral("z");
    if (l.normals)
        t.rowLabels << QStringLiteral("nx") << QStringLiteral("ny") << QStringLiteral("nz");
    // With code 111 and 4 time points, extra is 7 and the table gets 11 rows.
    const int extra = int(t.rowLabels.size());
    for (int i = 1; i <= timePoints; ++i)
        t.rowLabels << QStringLiteral("t %1").arg(i);
    const std::size_t columns = vertices.size();
    for (std::size_t c = 1; c <= columns; ++c)
        t.columnLabels << QStringLiteral("v %1").arg(c);
    t.cells.assign(std::size_t(extra + timePoints), std::vector<QString>(columns));
    auto number = [](float v) { return QString::number(double(v), 'g', 6); };
    std::vector<float> course(static_cast<std::size_t>(timePoints));
    for (std::size_t c = 0; c < columns; ++c) {
        const int v = vertices[c];
        // A skipped column keeps its label and empty cells, so later vertices stay under their own
        // numbers.
        if (v < 0 || v >= mesh.nrOfVertices)
            continue;
        const std::size_t i = std::size_t(v);
        // row must walk down in the order in which the labels were added above, or values land
        // under the wrong label.
        std::size_t row = 0;
        if (l.index)
            t.cells[row++][c] = QString::number(v);
        if (l.coordinates) {
            t.cells[row++][c] = number(mesh.vertexX[i]);
            t.cells[row++][c] = number(mesh.vertexY[i]);
            t.cells[row++][c] = number(mesh.vertexZ[i]);
        }
        if (l.normals) {
            t.cells[row++][c] = number(-mesh.normalX[i]);
            t.cells[row++][c] = number(-mesh.normalY[i]);
            t.cells[row++][c] = number(-mesh.normalZ[i]);
        }
        if (!read(v, course.data()))
            return false;
        for (int k = 0; k < timePoints; ++k)
            t.cells[row++][c] = number(course[std::size_t(k)]);
    }
    out = std::move(t);
    return true;
}
