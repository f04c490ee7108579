#pragma once
// The patches of interest (POIs) of one mesh: named vertex sets with a
// colour, a label vertex and an info-text file, their MTC files, the
// per-vertex lookup of shown patches and the multi-subject naming rule.
// Each POI is a block of m_Vertices (offset, count); blocks follow each
// other in POI order except after a reorder, which swaps only offsets and
// counts. New blocks go behind the highest block end, and removal cuts the
// removed block out wherever it lies, so every POI keeps its own vertices.
//
//   MeshPatchesOfInterest& p = ensurePatches(mesh);
//   p.m_CombinationPOIs = {0, 2};
//   if (p.defineCombinationPOI(false)) p.m_POINames.back() = "a OR b";

#include "surface/mesh/surface_mesh.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class MeshPatchesOfInterest : public MeshAttachment
{
public:
    MeshPatchesOfInterest();

    SurfaceMesh* m_Mesh = nullptr;  // the owning mesh (not owned)
    QString m_POIFileName;
    QStringList m_POINames;
    QStringList m_InfoTextFiles;  // file names without folder (beside the POI file); empty: none
    QStringList m_POIMTCFiles;    // full paths
    bool m_SignificantVerticesOnly = false;
    bool m_Modified = false;
    int m_NrOfPOIs = 0;
    int m_NrOfPOIMTCs = 0;
    std::vector<std::int32_t> m_NrOfVertices;
    std::vector<std::int32_t> m_VertexOffsets;
    std::vector<std::int32_t> m_Vertices;
    std::vector<std::int32_t> m_CombinationPOIs;
    std::vector<std::uint8_t> m_ShowPOI;
    std::vector<std::uint8_t> m_ColorR, m_ColorG, m_ColorB;  // 256 entries each
    int m_MaxNrOfPOIs = 255;
    std::vector<std::uint8_t> m_VertexPOIIndex;  // per mesh vertex; 255 none
    std::vector<std::int32_t> m_LabelVertices;   // negative: no label
    // Drawn name labels are remade when a POI's generation changes.
    std::array<std::uint32_t, 256> m_LabelGenerations{};
    bool m_SubjectIDFirst = true;
    QStringList m_AreaNames;
    QHash<QString, int> m_POINameToIndex;

    // 0..5 the preset colours, 6..254 yellow, 255 black; the limit back to 255.
    void initOverlayColors();
    // Cuts POI index's block out and lowers every later block; nothing for an
    // index out of range. Shown flags, lookup, labels and the mark are the caller's.
    void removePOI(int index);
    // Appends the union (or intersection) of m_CombinationPOIs over the
    // owning mesh's vertices, sorted, label vertex its first; false with the
    // message when the store is full, nothing results or memory runs out.
    bool defineCombinationPOI(bool intersection);
    // Distinct subject IDs of the POI names in order; m_AreaNames the
    // distinct areas. Empty (with the message) when a name has no "_".
    QStringList getSubjectIDsFromPOINames();
    QString getSubjectIDFromPOI(int index) const;
    // Summed area of the mesh triangles whose three corners are in the POI
    // and not deleted; -1 for an index out of range.
    float getPOIArea(int index) const;
    // Every drawn name label is made anew on the next draw.
    void deleteStringTextureLabels();
    void deleteStringTextureLabel(int index);

    // End of the highest block: where new blocks go.
    int usedLength() const;
    // Appends a POI with its vertices behind the highest block end (label
    // vertex its first vertex, -1 when empty); false when the store is full.
    bool appendPOI(const QString& name, const std::vector<std::int32_t>& vertices);
    // The vertices of POI index (empty when out of range).
    std::vector<std::int32_t> verticesOf(int index) const;
    // True when the store holds fewer than 2 POIs or every offset is at
    // least the one before it.
    bool hasAscendingOffsets() const;
    // The tint of a vertex whose lookup byte is poiIndex: false for 255.
    bool markColorForVertex(int poiIndex, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
};

// The mesh's store, or null when it has none.
MeshPatchesOfInterest* patchesOf(const SurfaceMesh& mesh);
// The mesh's store, made (and linked to the mesh) when it has none.
MeshPatchesOfInterest& ensurePatches(SurfaceMesh& mesh);

// Vertices of the current mesh in paint entry paintIndex's marked region
// (codes 10000 + 2 i and 10001 + 2 i).
int countMarkedVertices(const SurfaceMesh& mesh, int paintIndex);

// Vertices of paint entry entry's marked region in ascending order.
std::vector<std::int32_t> markedVertices(const SurfaceMesh& mesh, int entry);

// Swaps POI index with POI index + delta (offsets, counts, names, info
// names, colours, label vertices); the blocks stay. False out of range.
bool moveSelectedPOI(MeshPatchesOfInterest& store, int index, int delta);

// Rebuilds the per-vertex lookup (255 none; a vertex of several selected
// POIs keeps the highest index) and the shown flags from the selected rows.
void showSelectedPOIs(MeshPatchesOfInterest& store, const SurfaceMesh& mesh, const std::vector<bool>& selectedRows);

// Paints POI index onto the mesh as paint entry index's marked region (the
// even code); false for an index outside 0..254 or the store.
bool paintPOIAsMarkedRegion(const MeshPatchesOfInterest& store, SurfaceMesh& mesh, int index);
