#pragma once

// The two stores of volume maps of a document: maps at anatomical
// resolution (MapStoreAR) and maps at the native resolution of a functional
// data set (MapStoreNR). Filled and freed by the map functions.

#include <QString>
#include <QStringList>

#include <vector>

// One map at anatomical resolution.
struct VolumeMapAR {
    int Type = 1;
    float ThresholdMin = 0.0f;
    float ThresholdMax = 0.0f;
    int DF1 = 0;
    int DF2 = 0;
    int ClusterSize = 0;
    bool UseClusterSize = false;
    int ColorPosR = 0, ColorPosG = 0, ColorPosB = 0;   // positive minimum colour
    int ColorNegR = 0, ColorNegG = 0, ColorNegB = 0;   // negative minimum colour
    QString Name;
    std::vector<float> Data;

    // Further values of the version-5 map file.
    int NrOfLags = 1;                  // cross-correlation maps (type 3)
    int MinLag = 0;
    int MaxLag = 0;
    int ShowCorrelation = 1;
    int IncludeValuesGreaterThreshMax = 1;
    int ShowPosNegValues = 3;          // 1 positive, 2 negative, 3 both
    int NrOfFDRVoxels = 0;
    int ColorPosMaxR = 0, ColorPosMaxG = 0, ColorPosMaxB = 0;
    int ColorNegMaxR = 0, ColorNegMaxG = 0, ColorNegMaxB = 0;
    bool UseOwnColors = false;         // off: the overlay look-up table
    QString LUTName = QStringLiteral("<default>");
    float TransparentColorFactor = 1.0f;   // -1: transparency scales with significance
};

struct MapStoreAR {
    int NrOfVMPs = 0;
    // Box the maps cover; an empty box until maps are read.
    int VMPXStart = 4096;
    int VMPXEnd = 0;
    int VMPYStart = 4096;
    int VMPYEnd = 0;
    int VMPZStart = 4096;
    int VMPZEnd = 0;
    // Dimensions of the volume the maps belong to.
    int VMPDimX = 256;
    int VMPDimY = 256;
    int VMPDimZ = 256;
    // Dimensions as read from the last map file (-1: none read yet).
    int VMPFileDimX = -1;
    int VMPFileDimY = 0;
    int VMPFileDimZ = 0;
    std::vector<VolumeMapAR> VMPs;
    int VMPFDRValue1 = 0;    // read by the FDR and p-value functions
    int VMPFDRValue2 = 0;
    bool VMPFlag = false;
};

// One map at native resolution.
struct VolumeMapNR {
    int Type = 1;
    float ThresholdMin = 0.0f;
    float ThresholdMax = 0.0f;
    int DF1 = 0;
    int DF2 = 0;
    QString Name;
    std::vector<float> Data;
};

struct MapStoreNR {
    int NrOfCMPs = 0;
    int CMPResolution = 3;
    int CMPXStart = 57;
    int CMPXEnd = 231;
    int CMPYStart = 52;
    int CMPYEnd = 172;
    int CMPZStart = 59;
    int CMPZEnd = 197;
    bool CMPInterpolate = true;
    bool CMPShowPositive = true;
    bool CMPShowNegative = true;
    bool CMPMapFlag = false;
    std::vector<VolumeMapNR> CMPs;
    std::vector<int> SelectedCMPs;
};
