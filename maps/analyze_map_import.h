#pragma once

// An ANALYZE 7.5 image of 32-bit floats as one map centred in a volume of
// 256 voxels a side: box start (256 - n) / 2 per axis, values x fastest.
//
//   AnalyzeMapImport map;
//   if (readAnalyzeMap(hdr, order, imagePath, map, why)) use(map.values, map.xStart);

#include "import/headers/analyze_header.h"

#include <QString>

#include <vector>

struct AnalyzeMapImport {
    int nx = 0, ny = 0, nz = 0;
    int xStart = 0, yStart = 0, zStart = 0;   // ends: start + n - 1
    std::vector<float> values;
};

// An orientation file beside the pair (SPM's ".mat") turns the map into the
// program's axes first. Refuses data types other than float (16 at 32 bits), axes outside 1..256
// and image files shorter than the header promises.
[[nodiscard]] bool readAnalyzeMap(const dsr& header, const QString& byteOrderName, const QString& imagePath,
                                  AnalyzeMapImport& out, QString& why);
