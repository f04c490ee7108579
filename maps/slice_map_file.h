#pragma once

// The ".map" file of slice maps of functional and diffusion projects: an
// int16 count code (slices + 10000 for r, + 20000 for cross-correlation,
// + 30000 for F), the map count, rows, columns, cluster threshold, the two
// thresholds, the lag count of cross-correlation maps, an extension block
// (9999, version 3, df1, df2, design name), then one record per slice that
// holds a map: its int16 index and rows x columns floats.
//
//   SliceMapHeader h;  std::vector<std::vector<float>> maps;
//   if (readSliceMapFile(path, h, maps, why)) place(maps);   // maps[s] empty: no map

#include "maps/map_type.h"

#include <QString>

#include <vector>

struct SliceMapHeader {
    int mapType = kMapTypeT;    // 1, 2, 3 or 4 (other types are kept as 1)
    int nrOfSlices = 0;
    int nrOfSliceMaps = 0;
    int rows = 0;
    int columns = 0;
    int clusterThreshold = 1;
    float threshMin = 0.0f;
    float threshMax = 0.0f;
    int nrOfLags = 0;           // cross-correlation maps
    int extensionVersion = -1;  // -1: no extension block
    bool hasDF = false;         // extension version 3
    int df1 = 0;
    int df2 = 0;
    bool hasDesignFileName = false;
    QString designFileName;
};

// The count code of a type and its decoding (codes of exactly 10000, 20000
// and 30000 belong to the type below).
int sliceMapCountCode(int mapType, int nrOfSlices);
void decodeSliceMapCountCode(int code, int& mapType, int& nrOfSlices);

// maps gets nrOfSlices entries, each rows x columns floats or empty; every
// record is placed by its stored index. Refuses short files, indices outside
// the slices and repeated indices.
[[nodiscard]] bool readSliceMapFile(const QString& path, SliceMapHeader& header,
                                    std::vector<std::vector<float>>& maps, QString& why);
// Writes version 3 of the extension block and a record for every slice whose
// map holds rows x columns values.
[[nodiscard]] bool writeSliceMapFile(const QString& path, const SliceMapHeader& header,
                                     const std::vector<std::vector<float>>& maps, QString& why);
