#pragma once
// Marked regions (vertices painted with one paint entry): the SRG file of
// one region, a patch's vertices taken over from its region, and the
// regions of every mesh of a scene written into a volume of marks.
//
//   SrgRegion r;
//   if (parseSrgText(bytes, r, why)) paintRegion(mesh, r.entry, r.vertices);

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class MeshPatchesOfInterest;
struct SurfaceMesh;
class SurfaceMapSet;

struct SrgRegion {
    int entry = 0;                  // paint entry 0..255
    bool hasColors = false;         // the short form has none
    std::array<int, 3> convex{};    // 0..255
    std::array<int, 3> concave{};
    std::vector<std::int32_t> vertices;
};

// Version 1 with both colours; keywords padded to 18 characters.
QByteArray srgText(const SrgRegion& region);
// Either form; refuses an entry outside 0..255, a short file or a non-number.
// Vertex indices are kept as read (the caller skips those off the mesh).
bool parseSrgText(const QByteArray& text, SrgRegion& out, QString& why);

// The SMR text of marked region `entry`: the region's name, the maps' types
// and per vertex its coordinates and every map's value (a lag map's value as
// lag and r). `maps` may be null.
QByteArray smrText(const SurfaceMesh& mesh, int entry, const QString& name, const SurfaceMapSet* maps);

// A colour channel 0..1 as 0..255 (times 255 plus 0.5, truncated, clamped).
int paintChannel(float value);

// Patch p's vertices become `vertices`; later blocks move with the size
// change. False when p is out of range or the blocks were reordered.
bool replacePOIVertices(MeshPatchesOfInterest& store, int p, const std::vector<std::int32_t>& vertices);

// Writes the paint entry of each painted triangle (its first corner's code)
// at its corners, centre and three inner points of every mesh, later writes
// winning; marks holds dims[0] x dims[1] x dims[2] bytes and is refilled with
// 255 first.
void projectMarkedRegions(const std::vector<const SurfaceMesh*>& meshes, const std::array<int, 3>& dims,
                          std::vector<std::uint8_t>& marks);
