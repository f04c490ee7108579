#pragma once

// What the mesh members of the host function family see of a 3D view: its
// scene (GL-free) and the services attached to the current mesh. The 3D view
// of the current document installs one through PluginHostContext; tests
// install one over a scene of their own. A service that is not connected
// answers as with no data.

#include <QString>

#include <memory>
#include <vector>

class SurfaceScene;
struct SurfaceMesh;
struct PluginMtcInfo;
struct PluginPoiSetInfo;
struct PluginPoiInfo;

// Mesh time courses of the current mesh, their multi-file references and
// their protocol.
class PluginMeshTimeCourses
{
public:
    virtual ~PluginMeshTimeCourses() = default;
    // Null and DataOffset -1 without time courses; the row table when they are in memory.
    virtual float** get(SurfaceMesh& mesh, PluginMtcInfo& info) = 0;
    virtual bool set(SurfaceMesh& mesh, const PluginMtcInfo& info) = 0;
    virtual bool create(SurfaceMesh& mesh, int nrOfTimePoints) = 0;
    virtual void save(SurfaceMesh& mesh, const QString& fileName) = 0;
    virtual bool link(SurfaceMesh& mesh, const QString& fileName, bool loadData) = 0;
    virtual bool addReference(SurfaceMesh& mesh, const QString& fileName) = 0;
    virtual bool clearReferences(SurfaceMesh& mesh) = 0;
    // Reads into at most `capacity` values; false for a file index or vertex outside the references.
    virtual bool vertexTimeCourse(SurfaceMesh& mesh, int fileIndex, int vertex, float* values, int capacity) = 0;
    virtual bool vertexTimeCourseOfAll(SurfaceMesh& mesh, int vertex, float* values, int capacity) = 0;
};

// Patches of interest of the current mesh.
class PluginMeshPatches
{
public:
    virtual ~PluginMeshPatches() = default;
    virtual bool getSet(SurfaceMesh& mesh, PluginPoiSetInfo& set) = 0;
    virtual int* get(SurfaceMesh& mesh, int index, PluginPoiInfo& poi) = 0;
};

// The patch store of the mesh record (surface/patches).
class StorePluginPatches : public PluginMeshPatches
{
public:
    bool getSet(SurfaceMesh& mesh, PluginPoiSetInfo& set) override;
    int* get(SurfaceMesh& mesh, int index, PluginPoiInfo& poi) override;
};

// The time course of the mesh record (surface/maps), reached through the
// scene's time-course service.
class ServicePluginTimeCourses : public PluginMeshTimeCourses
{
public:
    explicit ServicePluginTimeCourses(SurfaceScene& scene) : m_scene(scene) {}
    SurfaceScene& scene() const { return m_scene; }
    float** get(SurfaceMesh& mesh, PluginMtcInfo& info) override;
    bool set(SurfaceMesh& mesh, const PluginMtcInfo& info) override;
    bool create(SurfaceMesh& mesh, int nrOfTimePoints) override;
    void save(SurfaceMesh& mesh, const QString& fileName) override;
    bool link(SurfaceMesh& mesh, const QString& fileName, bool loadData) override;
    bool addReference(SurfaceMesh& mesh, const QString& fileName) override;
    bool clearReferences(SurfaceMesh& mesh) override;
    bool vertexTimeCourse(SurfaceMesh& mesh, int fileIndex, int vertex, float* values, int capacity) override;
    bool vertexTimeCourseOfAll(SurfaceMesh& mesh, int vertex, float* values, int capacity) override;

private:
    SurfaceScene& m_scene;
    std::vector<float*> m_rows;  // the row table handed out by get
};

class PluginMeshAccess
{
public:
    virtual ~PluginMeshAccess() = default;
    virtual SurfaceScene& scene() = 0;
    // Colours the current mesh from its shown maps, keeping the colours for undo.
    virtual void overlayMaps() {}
    // The mesh's own time course, through the scene's service.
    virtual PluginMeshTimeCourses* timeCourses();
    // The mesh's own patch store.
    virtual PluginMeshPatches* patches();

private:
    std::unique_ptr<ServicePluginTimeCourses> m_timeCourses;
};
