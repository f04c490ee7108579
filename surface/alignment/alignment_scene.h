#pragma once
// The scene operations that alignment, averages, patch copying and
// mesh-to-mesh morphing run through: they replace the scene's meshes, read
// and write meshes and surface maps and start the morphing engine. The 3D
// view hands out the scene version; tests use a recording fake.
//
//   SceneAlignmentOps ops(scene);
//   alignEachSourceToTarget(ops);

#include <QString>

#include <memory>

class ReplaceGranted;
class SurfaceScene;

class AlignmentSceneOps
{
public:
    virtual ~AlignmentSceneOps() = default;
    virtual SurfaceScene& scene() = 0;

    // Replaces the scene by the file's mesh (false after the reader's message).
    virtual bool loadMesh(const QString& fileName) = 0;
    // Adds the file's mesh as the new current mesh.
    virtual bool addMesh(const QString& fileName) = 0;
    // A sphere of "20480" / "81920" triangles about (128, 128, 128): alone, or added.
    virtual bool createSphere(const QString& triangles, float radius, bool add) = 0;
    // Writes the current mesh; with adoptName the name becomes the mesh's.
    virtual bool saveMesh(const QString& fileName, bool adoptName) = 0;
    // The current mesh's surface maps.
    virtual bool loadSMPs(const QString& fileName) = 0;
    virtual bool addSMPs(const QString& fileName) = 0;
    virtual bool saveSMPs(const QString& fileName) = 0;
    // One morphing run with the scene's parameters; false when it was
    // cancelled or could not run (a converged run counts as done).
    virtual bool startMorphing() = 0;
    // Colours the current mesh from its shown maps (and the spherical maps).
    virtual void updateMapDisplay() = 0;
    virtual void redraw() = 0;
    // The main window's mesh tool box follows the scene.
    virtual void meshesChanged() {}
    // The viewpoint's rotations about y and z (degrees).
    virtual void setViewpointRotation(double aboutY, double aboutZ);
};

// The operations on a scene itself (its map service and installed engine).
// One object serves one run: its first replace of the meshes asks what a
// close asks, and the answer holds for the run, whose later replaces drop
// only its own meshes.
class SceneAlignmentOps : public AlignmentSceneOps
{
public:
    explicit SceneAlignmentOps(SurfaceScene& scene);
    ~SceneAlignmentOps() override;
    SurfaceScene& scene() override { return m_scene; }
    bool loadMesh(const QString& fileName) override;
    bool addMesh(const QString& fileName) override;
    bool createSphere(const QString& triangles, float radius, bool add) override;
    bool saveMesh(const QString& fileName, bool adoptName) override;
    bool loadSMPs(const QString& fileName) override;
    bool addSMPs(const QString& fileName) override;
    bool saveSMPs(const QString& fileName) override;
    bool startMorphing() override;
    void updateMapDisplay() override;
    void redraw() override;

protected:
    // The run's one question about the scene's meshes (see above).
    bool mayReplaceMeshes();

private:
    SurfaceScene& m_scene;
    bool m_asked = false, m_granted = false;
    std::unique_ptr<ReplaceGranted> m_grant;
};
