#pragma once
// The surface maps of a mesh: one record per map (values, statistics,
// thresholds, colours, FDR state) and the set they form, carried by the mesh
// as an attachment. Every change of the set's size builds the new maps aside
// and then takes them in, so a failure leaves the old set as it was.
//
//   SurfaceMapSet& set = ensureSurfaceMaps(mesh);
//   appendSurfaceMaps(mesh, newSurfaceMaps(set.smpNrOfMaps(), 2, false, mesh.nrOfVertices));

#include "maps/fdr_table.h"
#include "maps/map_store.h"
#include "maps/map_type.h"
#include "surface/mesh/surface_mesh.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The map types a surface map takes (codes of maps/map_type.h).
inline constexpr int kSmpTypeT = kMapTypeT;
inline constexpr int kSmpTypeR = kMapTypeR;
inline constexpr int kSmpTypeLags = kMapTypeCrossCorrelation;
inline constexpr int kSmpTypeF = kMapTypeF;
inline constexpr int kSmpTypeZ = kMapTypeZ;
inline constexpr int kSmpTypeThickness = kMapTypeThickness;
inline constexpr int kSmpTypeChiSquare = kMapTypeChiSquare;
inline constexpr int kSmpTypeBeta = kMapTypeBeta;
inline constexpr int kSmpTypeProbability = kMapTypeProbability;

inline constexpr int kSmpNameLength = 100;      // map names
inline constexpr int kSmpPathLength = 399;      // mesh, table and file names
inline const QString kSmpDefaultLut = QStringLiteral("<default>");

struct SurfaceMap {
    std::vector<float> smpData;  // one value per vertex
    int smpType = kSmpTypeT;
    int smpNrOfLags = 0;
    int smpMinLag = 0;
    int smpMaxLag = 0;
    int smpCCShowValues = 0;     // lag maps: 0 colour by lag, else by r
    int smpClusterSize = 50;     // clusters of at most this area are removed
    std::uint8_t smpClusterCheck = 1;
    float smpThreshMin = 4.0f;
    float smpThreshMax = 8.0f;
    int smpIncludeGreaterMax = 1;
    int smpDF1 = 0;
    int smpDF2 = 0;
    int smpBonferroniValue = 0;
    QString smpMapName = QStringLiteral("<SMP>");
    MapColor smpColorPosMin;
    MapColor smpColorPosMax;
    MapColor smpColorNegMin{100, 100, 50};
    MapColor smpColorNegMax{200, 200, 100};
    std::uint8_t smpUseOwnColors = 1;
    QString smpLUTName = kSmpDefaultLut;
    float smpTransparency = 1.0f;  // 1 opaque; <= 0 by the value's place in the range
    // False-discovery-rate state (not stored in files).
    FdrTable smpSortedPValues;   // ascending p with their statistics
    float smpFDRQ = 0.05f;
    int smpNrOfPValues = 0;
    std::uint8_t smpThreshFromFDR = 0;
    std::uint8_t smpFDRcVIsOne = 1;
};

class SurfaceMapSet : public MeshAttachment
{
public:
    int smpNrOfVertices = 0;
    QString smpSRFName;
    QString smpFileName = QStringLiteral("untitled.smp");
    std::vector<int> smpShownMaps;  // indices into maps, in overlay order
    std::vector<SurfaceMap> maps;
    // mapsContentStamp() when the maps were last read from or written to a file.
    std::optional<std::size_t> savedStamp;

    int smpNrOfMaps() const { return int(maps.size()); }
    int smpNrOfShownMaps() const { return int(smpShownMaps.size()); }
};

// A hash of the maps' names, types, thresholds and values.
std::size_t mapsContentStamp(const SurfaceMapSet& set);
// The mesh holds maps that no file holds as they are now.
bool hasUnsavedSurfaceMaps(const SurfaceMesh& mesh);

// The maps of a mesh, or null when it has none.
SurfaceMapSet* surfaceMapsOf(SurfaceMesh& mesh);
const SurfaceMapSet* surfaceMapsOf(const SurfaceMesh& mesh);
int nrOfSurfaceMaps(const SurfaceMesh& mesh);
// The set, created empty when missing.
SurfaceMapSet& ensureSurfaceMaps(SurfaceMesh& mesh);

// `count` new maps for set positions first, first + 1, ... with their
// defaults (positive colours by position; grey for curvature maps) and zeroed
// values. Throws std::bad_alloc when memory runs out.
std::vector<SurfaceMap> newSurfaceMaps(int first, int count, bool greyColors, int nrOfVertices);
void giveDefaultColors(SurfaceMap& map, int index, bool greyColors);

// Appends the maps: the set's vertex count becomes the mesh's, no map stays shown.
void appendSurfaceMaps(SurfaceMesh& mesh, std::vector<SurfaceMap>&& maps);
// Removes map `index`; the last one frees the set. No map stays shown.
void deleteSMP(SurfaceMesh& mesh, int index);
// Drops every map (the set too), after the question a close asks about maps
// no file holds (mayReplace); false (nothing dropped) when the user kept them.
[[nodiscard]] bool freeSMPMemory(SurfaceMesh& mesh);

// A map filled from data handed over by an analysis (one value per vertex),
// with the thresholds of its type; `sceneFileName` becomes "<noname>" when empty.
SurfaceMap surfaceMapFromData(const float* values, int nrOfVertices, int index, int type, const QString& name,
                              float df1, float df2, int nrOfLags, bool colourByLag, int bonferroniValue);
void createSMPFromData(const float* values, SurfaceMesh& mesh, int type, const QString& name, float df1, float df2,
                       int nrOfLags, bool colourByLag, int bonferroniValue, QString& sceneFileName);
