#pragma once

// The two stores of volume maps of a document: maps at anatomical
// resolution (MapStoreAR) and maps at the native resolution of a functional
// data set (MapStoreNR). Filled and freed by the map functions; a new map
// takes its defaults, which depend on its index, from newVolumeMapAR or
// newVolumeMapNR.

#include "maps/map_type.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

struct MapColor {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    friend bool operator==(const MapColor&, const MapColor&) = default;
};

// Colour at the lower and upper threshold of positive values of a new map by
// its index: blue, green, red, magenta, cyan.
inline constexpr std::array<MapColor, 5> kMapColorPosMin{
    {{0, 0, 100}, {0, 100, 0}, {100, 0, 0}, {100, 0, 100}, {0, 100, 100}}};
inline constexpr std::array<MapColor, 5> kMapColorPosMax{
    {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 0, 255}, {0, 255, 255}}};

// One map at anatomical resolution.
struct VolumeMapAR {
    int vmpMapType = kMapTypeT;
    float vmpThreshMin = 4.0f;
    float vmpThreshMax = 8.0f;
    int vmpIncludeValuesGreaterMax = 1;   // values above the upper threshold are drawn too
    int vmpDF1 = 0;
    int vmpDF2 = 0;
    int vmpShowPosNeg = 3;                // 1 positive, 2 negative, 3 both, 0 none
    int vmpFDRNrOfPValues = 0;            // 0: all voxels of the box
    int vmpClusterSize = 50;
    bool vmpClusterCheck = false;         // hide clusters smaller than vmpClusterSize
    int vmpNrOfLags = 0;
    int vmpLagMin = 0;
    int vmpLagMax = 0;
    int vmpCCOverlay = 0;                 // cross-correlation drawn by values (1) or lags (0)
    MapColor vmpColorPosMin{100, 100, 0};
    MapColor vmpColorPosMax{255, 255, 0};
    MapColor vmpColorNegMin{100, 100, 50};
    MapColor vmpColorNegMax{200, 200, 100};
    bool vmpUseMapColors = false;         // false: the overlay colour table
    QString vmpLUTFileName = "<default>"; // at most 399 characters
    float vmpOpacity = 1.0f;
    QString vmpMapName = "<VMP>";         // at most 100 characters
    int vmpFDRNrOfLevels = 0;
    int vmpFDRLevelIndex = -1;            // -1: none
    std::vector<float> vmpFDRTable;       // three floats a row
    bool vmpUseFDR = false;
    int vmpBonferroniValue = 0;           // tests of the Bonferroni correction, 0 none
    std::vector<float> vmpData;           // values over the store's box, x fastest
};

// Defaults of the map at index i; indices from 5 on stay yellow.
inline VolumeMapAR newVolumeMapAR(int i)
{
    VolumeMapAR m;
    if (i >= 0 && i < 5) {
        m.vmpColorPosMin = kMapColorPosMin[static_cast<size_t>(i)];
        m.vmpColorPosMax = kMapColorPosMax[static_cast<size_t>(i)];
    }
    return m;
}

struct MapStoreAR {
    int vmpNrOfMaps = 0;
    QString vmpFileName;
    // Box the maps cover, ends inclusive; an empty box until maps are read.
    int vmpXStart = 4096;
    int vmpXEnd = 0;
    int vmpYStart = 4096;
    int vmpYEnd = 0;
    int vmpZStart = 4096;
    int vmpZEnd = 0;
    int vmpResolution = 0;        // 1 once maps are held
    int vmpNrOfShownMaps = 0;
    std::vector<int> vmpShownMaps;
    // Anatomical dimensions recorded in the last map file read (x -1: none).
    int vmpFileVMRDimX = -1;
    int vmpFileVMRDimY = 0;
    int vmpFileVMRDimZ = 0;
    std::vector<VolumeMapAR> VMPs;
    // volumeMapsStamp() when the maps were last read from or written to a file.
    std::optional<std::size_t> vmpSavedStamp;
    // volumeMapsStamp() when the maps were made as the view of the shown
    // native-resolution maps: while they are as made, a replace loses nothing.
    std::optional<std::size_t> vmpViewStamp;
};

// Document fields that say how the anatomical-resolution maps are shown and
// what the legends of slice maps read. The document takes them as a whole.
struct MapDisplayFields {
    int colorIntegrationMode = 1;            // several maps: 1 average the colours, 2 add them
    int useMaxSignificanceForBlending = 0;   // > 0: the mixed colour blends once by the strongest map
    // Per-map copies of the overlay colour table (20 entries each), made by
    // the colour rule for every map up to the largest shown one.
    std::vector<std::array<int, 20>> mapLutR;
    std::vector<std::array<int, 20>> mapLutG;
    std::vector<std::array<int, 20>> mapLutB;
    // Map smoothing of cross-correlation maps: lags 0 not smoothed, 1 standard,
    // 2 circular; keep significance leaves the correlation part as it was.
    int mapSmoothingLagMode = 1;
    bool mapSmoothingKeepSignificance = false;
    int currentClusterSize = 1;              // minimum cluster size of the current map
    // Legend of slice maps: Bonferroni test count (0 none) and the FDR threshold.
    int fmrBonferroniValue = 0;
    bool fmrUseFDR = false;
    float fmrFDRq = 0.05f;
    std::vector<float> fmrFDRTable;          // sorted p values; empty before an FDR threshold
};

// One map at native resolution.
struct VolumeMapNR {
    std::vector<float> cmpData;             // values over the store's grid
    std::vector<float> cmpTimeCourses;      // only when the store has time points
    std::vector<float> cmpComponentParams;  // only when the store has parameters
    QString cmpMapName;                     // at most 100 characters
    QString cmpLUTFileName = "<default>";
    int cmpMapType = kMapTypeT;
    float cmpThreshMin = 2.0f;
    float cmpThreshMax = 10.0f;
    MapColor cmpColorPosMin;
    MapColor cmpColorPosMax;
    MapColor cmpColorNegMin{100, 100, 50};
    MapColor cmpColorNegMax{200, 200, 100};
    bool cmpUseMapColors = false;
    float cmpOpacity = 1.0f;
    int cmpClusterSize = 0;
    bool cmpClusterCheck = false;
    int cmpIncludeValuesGreaterMax = 1;
    int cmpDF1 = 0;
    int cmpDF2 = 0;
    int cmpShowPosNeg = 3;
    int cmpNrOfLags = 0;
    int cmpLagMin = 0;
    int cmpLagMax = 0;
    int cmpCCOverlay = 0;
    int cmpFDRNrOfPValues = 0;
    int cmpFDRNrOfLevels = 0;
    std::vector<float> cmpFDRTable;
    int cmpFDRLevelIndex = -1;
    bool cmpUseFDR = false;
};

// Defaults of the component map at index m: "Component m+1", positive
// colours cycling through the five of kMapColorPosMin/Max.
inline VolumeMapNR newVolumeMapNR(int m)
{
    VolumeMapNR map;
    map.cmpMapName = QStringLiteral("Component %1").arg(m + 1);
    const auto k = static_cast<size_t>(((m % 5) + 5) % 5);
    map.cmpColorPosMin = kMapColorPosMin[k];
    map.cmpColorPosMax = kMapColorPosMax[k];
    return map;
}

struct MapStoreNR {
    int cmpNrOfMaps = 0;
    int cmpResolution = 3;
    // Box in anatomical voxels, ends exclusive.
    int cmpXStart = 57;
    int cmpXEnd = 231;
    int cmpYStart = 52;
    int cmpYEnd = 172;
    int cmpZStart = 59;
    int cmpZEnd = 197;
    int cmpNrOfTimePoints = 0;
    int cmpNrOfComponentParams = 0;
    QStringList cmpComponentParamNames;   // at most 50 characters each
    int cmpShowParamsFrom = 0;
    int cmpShowParamsTo = 0;
    int cmpFingerprintParamsFrom = 0;
    int cmpFingerprintParamsTo = 0;
    QString cmpFileName;
    QString cmpVTCFileName;
    QString cmpProtocolFileName;
    QString cmpVOIFileName;
    int cmpNrOfShownMaps = 0;
    std::vector<int> cmpShownMaps;
    bool cmpInterpolate = true;
    bool cmpShowPositive = true;
    bool cmpShowNegative = true;
    bool cmpAddMode = false;              // computed maps are appended
    int cmpFileVersion = 0;
    std::vector<VolumeMapNR> CMPs;
    std::optional<std::size_t> cmpSavedStamp;   // as vmpSavedStamp
    // The model (a stamp of the document's GLM or ANCOVA) the maps are
    // contrasts of, and volumeMapsStamp() when it made them: another contrast
    // of the same model replaces them unasked while they are as made.
    std::optional<std::size_t> cmpModel;
    std::optional<std::size_t> cmpModelMapsStamp;
};
