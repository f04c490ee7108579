#pragma once
// The dipoles, unfolding vectors and head fiducials of a 3D view's scene,
// with the flags that show them. GL-free: the view draws them and forwards
// its commands here.
//
//   DipoleTables& t = DipoleTables::of(scene);
//   QString why;
//   if (t.read(DipoleFileKind::Dipoles, name, nullptr, why) != DipoleFileRead::Read && !why.isEmpty()) ...
//   placeSlicesAtActiveDipole(*scene.current(), t.dipoles, switchView, scene.view, cross);

#include "emeg/dipole_files.h"
#include "emeg/head_fiducials.h"
#include "surface/scene/surface_scene.h"

#include <array>
#include <vector>

class DipoleTables : public SceneComponent
{
public:
    explicit DipoleTables(SurfaceScene& scene) : m_scene(scene) {}
    // The scene's tables, made on first use.
    static DipoleTables& of(SurfaceScene& scene);

    std::vector<DipoleRecord> dipoles;
    std::vector<DipoleRecord> unfoldingVectors;
    bool showDipoles = true;
    // Whether positions of the source-analysis program can be carried into
    // mesh coordinates; no fitted transformation exists yet, so nothing sets it.
    bool headCoordinateSystemDefined = false;
    QString sfhFileName;   // head-points file chosen last
    HeadFiducials fiducials;

    std::vector<DipoleRecord>& table(DipoleFileKind kind)
    {
        return kind == DipoleFileKind::Dipoles ? dipoles : unfoldingVectors;
    }

    // Empties the dipole table and forgets the head coordinate system.
    void removeDipoles();
    void removeUnfoldingVectors() { unfoldingVectors.clear(); }
    // Index of the first dipole with the active flag, -1 for none.
    int activeDipole() const;
    // Attaches the dipoles to the current mesh's folded vertices (none without a mesh).
    void attachDipoles();

    // Reads a DPL or UVC file, or the text in `buffer` when given, into its
    // table; the dipoles are then attached. Without a current mesh it fails
    // with an empty reason (nothing to say); otherwise a refusal keeps the table.
    DipoleFileRead read(DipoleFileKind kind, const QString& fileName, const QByteArray* buffer, QString& why);
    // Writes the table as text into `buffer` when given, else safely to the
    // file; false with the reason, also when there is no current mesh.
    bool write(DipoleFileKind kind, const QString& fileName, QByteArray* buffer, QString& why) const;

    void sceneReplaced() override { attachDipoles(); }
    // The meshes go: no dipole sits at a vertex any more.
    void releaseWithMeshes() override
    {
        for (DipoleRecord& d : dipoles)
            d.nearestVertex = -1;
    }

private:
    SurfaceScene& m_scene;
};

// What placing the slices at the active dipole did.
struct DipoleSlicePlacement {
    bool placed = false;
    // Rounded mesh position of the dipole: the slice view's new cross.
    std::array<int, 3> cross{0, 0, 0};
};

// Moves the current mesh's shown volume slice (transversal, else sagittal,
// else coronal, else the transversal one switched on) to the first active
// dipole and switches the slice display on; with `switchToDefaultView` the
// viewpoint turns to face it. Nothing for a mesh with folded coordinates or
// without an active dipole.
DipoleSlicePlacement placeSlicesAtActiveDipole(SurfaceMesh& mesh, const std::vector<DipoleRecord>& dipoles,
                                               bool switchToDefaultView, ViewingParams& view);
