#pragma once
// Subjects' surface maps moved into the common sphere space of cortex-based
// alignment: each map (named "Subject <ID>: <name>") is re-indexed through
// its subject's sphere-to-sphere mapping, read via an interface that the
// alignment code installs. All maps are aligned on copies and committed
// together, or none is.
//
//   if (SphereToSphereMappings* s = sphereToSphereMappings())
//       SurfaceMapAlignment a = alignSurfaceMapsToSpheres(mesh, s2sFile, *s);

#include "surface/maps/surface_map_block.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class SphereToSphereMappings
{
public:
    virtual ~SphereToSphereMappings() = default;
    // Subject ID -> SSM file path of an S2S file, also kept as the mesh's
    // alignment information; false with `why`.
    virtual bool loadSubjectsToSsm(SurfaceMesh& mesh, const QString& s2sFile, QHash<QString, QString>& table,
                                   QString& why) = 0;
    // Per mesh vertex the index of the subject sphere's vertex; false with
    // `why`, or with `why` empty when the reader has reported the refusal.
    virtual bool readSsm(const QString& ssmFile, int nrOfVertices, std::vector<int>& mapping, QString& why) = 0;
    // After all maps were aligned: the mesh keeps the mapping of the last map.
    virtual void keepMapping(SurfaceMesh& /*mesh*/, const QString& /*ssmFile*/, std::vector<int> /*mapping*/) {}
};

// The installed interface, null while none is (the alignment buttons stay disabled).
SphereToSphereMappings* sphereToSphereMappings();
void installSphereToSphereMappings(std::unique_ptr<SphereToSphereMappings> mappings);

struct SurfaceMapAlignment {
    bool aligned = false;
    QString message;      // for the message box when not aligned
    bool warning = false; // message is a warning rather than information
    QString outputName;   // the SMP file to save the aligned maps to
};
SurfaceMapAlignment alignSurfaceMapsToSpheres(SurfaceMesh& mesh, const QString& s2sFile,
                                              SphereToSphereMappings& mappings);
