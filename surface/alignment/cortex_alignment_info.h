#pragma once
// Which SSM file carries each subject's vertices into the aligned group, for
// one mesh, and its S2S text file:
//
//   FileVersion: 1
//   NrOfEntries: 2
//
//   "S1"  "./S1.ssm"
//   "S2"  "/other/S2.ssm"
//
// Entries in ascending subject order; paths inside the S2S file's folder are
// written relative ("./"). Subject IDs and paths can not hold a double quote.

#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <map>

class CortexAlignementInfo : public MeshAttachment
{
public:
    explicit CortexAlignementInfo(SurfaceMesh* mesh) : m_Mesh(mesh) {}

    enum LoadResult { NotRead = 0, AllTaken = 1, SomeMissing = 2 };

    // False with the reason (the old file kept) when it can not be written.
    bool saveSubjectsToSSMMappingFile(const QString& fileName, QString& why) const;
    // Replaces the map by the file's entries whose SSM file exists; NotRead
    // (map unchanged) when the file can not be read.
    int loadSubjectsToSSMMappingFile(const QString& fileName);

    SurfaceMesh* m_Mesh = nullptr;
    std::map<QString, QString> m_SubjectToSSMFile;
};

// The text of an S2S file for the map, written for `fileName`'s folder.
QString s2sFileText(const std::map<QString, QString>& map, const QString& fileName);
// The mesh's record, made and attached when it has none.
CortexAlignementInfo& alignmentInfoOf(SurfaceMesh& mesh);
