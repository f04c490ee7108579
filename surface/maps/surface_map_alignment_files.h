#pragma once
// The sphere-to-sphere mappings of the alignment read from their files: S2S
// subject tables and SSM files (for a mesh whose two counts are its own).
//
//   installFileSphereToSphereMappings();   // once, when none is installed

#include "surface/maps/surface_map_alignment.h"

class FileSphereToSphereMappings : public SphereToSphereMappings
{
public:
    bool loadSubjectsToSsm(SurfaceMesh& mesh, const QString& s2sFile, QHash<QString, QString>& table,
                           QString& why) override;
    bool readSsm(const QString& ssmFile, int nrOfVertices, std::vector<int>& mapping, QString& why) override;
    void keepMapping(SurfaceMesh& mesh, const QString& ssmFile, std::vector<int> mapping) override;
};

// Installs the file-based mappings unless an interface is installed already.
void installFileSphereToSphereMappings();
