#pragma once
// Sphere-to-sphere mappings (SSM): for every vertex of a first mesh the
// corresponding vertex of a second mesh. One parse serves the three readers
// (the view's array, a mesh's own mapping, one column of a vertices-by-subjects
// table); each takes the entries only when the whole file was right, so a
// failed read leaves the old mapping in place.
//
// File (little-endian): int16 version (2 written, 1 and 2 read), int32 entry
// count, from version 2 int32 second vertex count, then int32 entries.
//
//   std::vector<int> map;
//   if (readSphereToSphereMapping(file, n0, n1, map)) ...

#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A mesh's own mapping with the file it was read from.
class SphereMapping : public MeshAttachment
{
public:
    std::vector<int> entries;
    QString fileName;
    bool unsaved = false;   // made here (by a plug-in) and in no file yet
};

struct SsmMessages
{
    QString firstCount;   // the entry count differs
    QString secondCount;  // the second count differs
    QString reference;    // an entry outside the second mesh
};

// Parses a whole file for a first mesh of `firstCount` and a second of
// `secondCount` vertices. False with a warning (none when the file can not
// be opened); `entries` is only written on success.
bool parseSsmFile(const QString& fileName, int firstCount, int secondCount, const SsmMessages& messages,
                  std::vector<int>& entries);

// Version 2; false with the reason (nothing replaced) when the file can not be written.
bool saveSphereToSphereMapping(const QString& fileName, const int* entries, int entryCount, int secondCount,
                               QString& why);
bool saveIdentitySSMFile(int vertexCount, const QString& fileName, QString& why);

// The view's array relating the scene's meshes 0 and 1 (reversed: from mesh 1 to mesh 0).
bool readSphereToSphereMapping(const QString& fileName, int mesh0Count, int mesh1Count, bool reversed,
                               std::vector<int>& viewArray);
// A mesh's own mapping; both counts must equal the mesh's vertex count. It
// replaces one no file holds only after the question a close asks about it.
bool readSphereToSphereMappingForSingleStudy(const QString& fileName, SurfaceMesh& mesh);
// One subject's column as a vector: both counts must be `vertices` (the
// multi-study messages); `column` is written only on success.
bool readSphereToSphereMappingColumn(const QString& fileName, int vertices, std::vector<int>& column);
// Column `column` of a table with one row per vertex (rows of equal width).
bool readSphereToSphereMappingForMultiStudy(const QString& fileName, int column, std::vector<std::vector<int>>& table);
// The meshes' own mappings end to end, in the given order, each entry moved
// by its mesh's vertex offset (as the meshes' vertices are when merged). False
// with the reason when a mesh has no mapping of its own vertex count.
bool joinSphereMappings(const std::vector<const SurfaceMesh*>& meshes, std::vector<int>& joined, QString& why);
// The mesh's mapping, or null.
const SphereMapping* sphereMappingOf(const SurfaceMesh& mesh);
// The mesh holds a mapping that no file holds.
bool hasUnsavedSphereMapping(const SurfaceMesh& mesh);
// Replaces the mesh's mapping (null: drops it) after the question a close
// asks about one no file holds (mayReplace); false (nothing changed) when the
// user kept it.
[[nodiscard]] bool replaceSphereMapping(SurfaceMesh& mesh, std::unique_ptr<SphereMapping> mapping);
[[nodiscard]] bool freeSSMMemory(SurfaceMesh& mesh);
