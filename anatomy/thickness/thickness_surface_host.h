#pragma once
// What the thickness analysis dialog asks of the 3D view: its current mesh
// (the common group mesh), the linked anatomical document with the Laplace
// maps, and the mesh, surface-map, patch and mapping operations it calls.
// The 3D view answers through an adapter; tests give a fake.

#include <QString>

class CerebrixZnDoc;
struct SurfaceMesh;

class ThicknessSurfaceHost
{
public:
    virtual ~ThicknessSurfaceHost() = default;

    virtual SurfaceMesh* currentMesh() = 0;
    // The SRF file last loaded or saved ("untitled.srf" for a created one).
    virtual QString currentMeshFileName() = 0;
    virtual CerebrixZnDoc* linkedDocument() = 0;
    // Loads the file as the current mesh; false after the loader's message.
    virtual bool loadMesh(const QString& fileName) = 0;
    // Before the mesh or the document's native-resolution maps are replaced:
    // what closing them would ask about unsaved work; false keeps both.
    virtual bool mayReplace(bool /*mesh*/, bool /*nativeMaps*/) { return true; }
    // Adds the "Cortical Thickness" map along the Laplace gradients of the
    // linked document's maps 0 to 3.
    virtual bool createCortexThicknessSMPUsingLaplaceGradients(bool useFolded, bool trilinear) = 0;
    // The current mesh's surface maps: replaced by a file's, saved, shown.
    virtual bool loadSMPs(const QString& fileName) = 0;
    virtual bool saveSMPs(const QString& fileName) = 0;
    virtual void showSMP(int index) = 0;
    virtual bool overlaySMP() = 0;
    virtual void updateCurrentMesh() = 0;
    // The POI file into the current mesh's patches (replacing them unless append).
    virtual bool loadPOIFile(const QString& fileName, bool append) = 0;
    // The mesh's own vertex mapping from an SSM file.
    virtual bool readSphereToSphereMappingForSingleStudy(const QString& fileName, SurfaceMesh& mesh) = 0;
};
