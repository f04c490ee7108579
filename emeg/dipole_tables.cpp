/*
 * Keeps a scene's dipole and vector tables and moves the volume slices to the active dipole.
 * `read` fills a table and, for dipoles, ties the records to vertices of the current mesh; `write`
 * passes the records on together with that mesh's centre. Both refuse without a current mesh.
 * Slice placement stands apart from the tables object: it gets mesh, records and view settings as
 * arguments and changes only the mesh and the view.
 */
#include "emeg/dipole_tables.h"

#include "emeg/dipole_geometry.h"

#include <cmath>
#include <limits>

DipoleTables& DipoleTables::of(SurfaceScene& scene)
{
    if (DipoleTables* existing = scene.component<DipoleTables>())
        return *existing;
    auto fresh = std::make_unique<DipoleTables>(scene);
    // The reference has to be taken before the move, because `fresh` no longer points at the
    // tables afterwards.
    DipoleTables& tables = *fresh;
    scene.addComponent(std::move(fresh));
    return tables;
}

void DipoleTables::removeDipoles()
{
    dipoles.clear();
    headCoordinateSystemDefined = false;
}

int DipoleTables::activeDipole() const
{
    // A bit test, so other flags do not matter: flags 6 counts as active (6 & 2 is 2), flags 4
    // does not.
    for (size_t i = 0; i < dipoles.size(); ++i)
        if (dipoles[i].flags & kDipoleActiveFlag)
            return int(i);
    return -1;
}

void DipoleTables::attachDipoles()
{
    // Without a mesh the indexes are reset, since an old one would name a vertex of a mesh that is
    // no longer current.
    if (const SurfaceMesh* mesh = m_scene.current())
        attachDipolesToMesh(dipoles, *mesh);
    else
        for (DipoleRecord& d : dipoles)
            d.nearestVertex = -1;
}

DipoleFileRead DipoleTables::read(DipoleFileKind kind, const QString& fileName, const QByteArray* buffer, QString& why)
{
    // Cleared before the mesh test, so that a failure there cannot hand back the reason of an
    // earlier call.
    why.clear();
    if (!m_scene.current())
        return DipoleFileRead::Failed;
    const DipoleFileRead result = buffer ? parseDipoleTable(kind, *buffer, QString(), table(kind), why)
                                         : readDipoleTableFile(kind, fileName, table(kind), why);
    if (result == DipoleFileRead::Read && kind == DipoleFileKind::Dipoles)
        attachDipoles();
    return result;
}

bool DipoleTables::write(DipoleFileKind kind, const QString& fileName, QByteArray* buffer, QString& why) const
{
    const SurfaceMesh* mesh = m_scene.current();
    if (!mesh) {
        why = QStringLiteral("INFO - There is no mesh to which the %1 belong; nothing was saved.")
                  .arg(kind == DipoleFileKind::Dipoles ? QStringLiteral("dipoles") : QStringLiteral("vectors"));
        return false;
    }
    const C3dVector origin(mesh->centerX, mesh->centerY, mesh->centerZ);
    const std::vector<DipoleRecord>& records = kind == DipoleFileKind::Dipoles ? dipoles : unfoldingVectors;
    if (buffer) {
        *buffer = dipoleTableText(kind, records, origin);
        return true;
    }
    return writeDipoleTableFile(kind, fileName, records, origin, why);
}

DipoleSlicePlacement placeSlicesAtActiveDipole(SurfaceMesh& mesh, const std::vector<DipoleRecord>& dipoles,
                                               bool switchToDefaultView, ViewingParams& view)
{
    DipoleSlicePlacement placement;
    if (mesh.linkedMeshOn && !mesh.linkedX.empty())
        return placement;
    const DipoleRecord* active = nullptr;
    for (const DipoleRecord& d : dipoles) {
        if (d.flags & kDipoleActiveFlag) {
            active = &d;
            break;
        }
    }
    if (!active)
        return placement;
    // Adding the centre turns the mesh-centred position into mesh coordinates. With x = 10 and
    // centerX = 127.5 the sum 137.5 rounds up to 138.
    const int x = roundHalfUp(active->position.x + mesh.centerX);
    const int y = roundHalfUp(active->position.y + mesh.centerY);
    const int z = roundHalfUp(active->position.z + mesh.centerZ);
    // At most one of the two is true, and neither when the transversal slice is shown. With
    // sagittal and coronal both shown, only the sagittal slice moves.
    const bool sagittal = !mesh.traSliceShown && mesh.sagSliceShown;
    const bool coronal = !mesh.traSliceShown && !mesh.sagSliceShown && mesh.corSliceShown;
    if (sagittal) {
        mesh.sagSlicePos = z;
        mesh.activeSlicePlane = 1;
        // The cut side and the default rotation below switch at the same place: z = 127 gives side
        // 1 and rotationY 180, z = 128 gives side 0 and rotationY 0.
        mesh.sagCutSide = z <= 127 ? 1 : 0;
        if (switchToDefaultView) {
            view.rotationX = 180;
            view.rotationY = z <= 127 ? 180 : 0;
        }
    } else if (coronal) {
        mesh.corSlicePos = x;
        mesh.activeSlicePlane = 2;
        mesh.corCutSide = x <= 127 ? 1 : 0;
        if (switchToDefaultView) {
            view.rotationX = -180;
            view.rotationY = x <= 127 ? -90 : 90;
        }
    } else {
        mesh.traSliceShown = true;
        mesh.traSlicePos = y;
        mesh.activeSlicePlane = 3;
        if (switchToDefaultView) {
            view.rotationX = -90;
            view.rotationY = 90;
        }
    }
    if (switchToDefaultView) {
        view.rotationZ = 0;
        view.translationX = 0;
        view.translationY = 0;
        view.translationZ = -500;
    }
    mesh.slicingOn = true;
    placement.placed = true;
    placement.cross = {x, y, z};
    return placement;
}
