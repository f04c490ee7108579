#pragma once
// POI files: the patches of interest of one mesh as keyword text (versions
// 0 to 2 read, 2 written). A file is read whole into a fresh record and
// checked (counts, vertex indices below the mesh's vertex count, its end)
// before the mesh's store changes.
//
//   if (loadPOIFile(mesh, "lh.poi", false)) showPatches();
//   savePOIFile(mesh, "lh.poi");

#include <QByteArray>
#include <QString>

#include <memory>
#include <QStringList>

#include <cstdint>
#include <vector>

struct SurfaceMesh;
class MeshPatchesOfInterest;

struct PoiFileRecord {
    struct Patch {
        QString name;
        QString infoTextFile;
        std::uint8_t r = 0, g = 0, b = 0;
        std::int32_t labelVertex = 0;
        std::vector<std::int32_t> vertices;
    };
    int version = 2;
    QString fromMeshFile;
    int nrOfMeshVertices = 0;
    std::vector<Patch> patches;
    QStringList mtcLines;  // as written, before the existence check
};

enum class PoiParseResult { Ok, UnknownVersion, Damaged, OtherMesh };

// Parses the text of a POI file. Damaged files say why (in `why`). With
// meshVertices at 0 or more, a file made for another vertex count is OtherMesh,
// told before anything in its patches.
PoiParseResult parsePoiText(const QString& text, PoiFileRecord& out, QString& why, int meshVertices = -1);

// The file's text (version 2) of a store on a mesh of nrOfMeshVertices.
QByteArray poiFileText(const MeshPatchesOfInterest& store, const QString& meshFileName, int nrOfMeshVertices);

// Writes the mesh's store; false (with the message) when the mesh has no
// store, a name holds a double quote or the file can not be written. The
// store's file name follows a successful save; its modified mark stays.
bool savePOIFile(SurfaceMesh& mesh, const QString& fileName);

// Reads fileName into the mesh's store: appended behind its POIs when
// append is set and the store holds any, else replacing it (after the
// question about patches no file holds, through replacePatches). False with
// the message when the file is refused, or when the user kept the patches;
// the store is then unchanged.
bool loadPOIFile(SurfaceMesh& mesh, const QString& fileName, bool append);
// Replaces the mesh's store (null: drops it) after the question a close asks
// about patches no file holds (mayReplace); false (nothing changed) when the
// user kept them.
[[nodiscard]] bool replacePatches(SurfaceMesh& mesh, std::unique_ptr<MeshPatchesOfInterest> patches);
