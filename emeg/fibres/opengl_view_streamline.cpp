// The 3D view's single streamline: traced from a vertex down the gradient
// field held in the anatomical-resolution maps (0 to 2 the components, 3 the
// intensity) and shown as a fibre group of its own.
#include "surface/view/cxzn_opengl_view.h"

#include "document/cerebrix_zn_doc.h"
#include "emeg/dipole_tables.h"
#include "emeg/fibres/fiber_store.h"
#include "surface/maps/surface_geometry_maps.h"

// Checks everything the trace depends on before touching the fibre store, so an early return
// leaves the shown fibres and dipoles as they were. After that it traces from the vertex, wraps
// the points in one group and switches the display over to it.
void CXZNOpenGLView::createStreamlineFromGradients(int vertex, bool trilinear)
{
    CerebrixZnDoc* doc = m_associatedDoc;
    SurfaceMesh* mesh = m_scene.current();
    // Maps 0 to 3 are indexed below, so both the stated number of maps and the length of the list
    // must reach four.
    if (vertex < 0 || !mesh || !doc || vertex >= mesh->nrOfVertices || doc->vmpNrOfMaps < 4 || doc->VMPs.size() < 4)
        return;
    GradientGrid grid;
    grid.start = {doc->vmpXStart, doc->vmpYStart, doc->vmpZStart};
    // Start and end are both inside the box, hence the + 1: a start of 10 and an end of 12 give 3
    // cells.
    grid.extent = {doc->vmpXEnd - doc->vmpXStart + 1, doc->vmpYEnd - doc->vmpYStart + 1,
                   doc->vmpZEnd - doc->vmpZStart + 1};
    if (grid.extent[0] <= 0 || grid.extent[1] <= 0 || grid.extent[2] <= 0)
        return;
    // Each factor is widened before multiplying, so the product is not formed in int.
    const size_t cells = size_t(grid.extent[0]) * size_t(grid.extent[1]) * size_t(grid.extent[2]);
    // The grid carries bare pointers without lengths, so a map shorter than the box would be read
    // past its end.
    for (int k = 0; k < 4; ++k)
        if (doc->VMPs[size_t(k)].vmpData.size() < cells)
            return;
    for (int a = 0; a < 3; ++a)
        grid.g[a] = doc->VMPs[size_t(a)].vmpData.data();
    grid.intensity = doc->VMPs[3].vmpData.data();

    const size_t v = size_t(vertex);
    // The linked coordinates count only when all three arrays reach this vertex; otherwise the
    // mesh's own position is the start.
    const bool linked = mesh->linkedX.size() > v && mesh->linkedY.size() > v && mesh->linkedZ.size() > v;
    const std::array<float, 3> start = linked ? std::array<float, 3>{mesh->linkedX[v], mesh->linkedY[v], mesh->linkedZ[v]}
                                              : std::array<float, 3>{mesh->vertexX[v], mesh->vertexY[v], mesh->vertexZ[v]};
    const std::vector<std::array<float, 3>> points = streamlineFromGradients(grid, start, doc->VoxelSizeX, trilinear);

    FiberStore& store = fibers();
    FiberGroup group;
    group.name = fiberGroupName(QStringLiteral("Streamline"));
    group.color = {255, 255, 0};
    group.visible = 1;
    group.animate = -1;
    group.thickness = 0.1f;
    // A trace without points still adds the group, with one empty fibre in it.
    Fiber& fibre = group.fibers.emplace_back();
    fibre.reserve(points.size());
    for (const std::array<float, 3>& p : points)
        fibre.append({p[0], p[1], p[2]}, {255, 255, 0});
    store.fiberGroups.push_back(std::move(group));
    store.fiberCoordsType = 2;
    store.fibersVisible = true;
    store.fiberDisplayMode = 2;
    store.fibersOrigin = {float(doc->dimX() / 2), float(doc->dimY() / 2), float(doc->DimZ / 2)};
    // Comes after the new group and the display settings are in place.
    store.invalidate();
    DipoleTables::of(m_scene).showDipoles = false;
}
