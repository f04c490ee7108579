#pragma once
// The details report of one VOI: its voxel count, the statistics of the
// anatomical-resolution maps over its voxels and one line per voxel (z, x, y)
// with the statistic and p value of every map. Voxels outside the maps' box
// read 0 and 0.
//
//   QString text = voiDetailsReport(mainWindow->voiList, 2, "FFA", doc);

#include "roi/voi_list.h"

#include <QString>

class CerebrixZnDoc;

// "%8.6f" for 0 and above 0.000001, else "%6.4e".
QString voiPValueText(float p);

// The report text on VOI voi of the list (no voxels for an invalid index).
QString voiDetailsReport(const VoiList& list, int voi, const QString& name, CerebrixZnDoc& doc);
