#pragma once
// Training data of the ROI classifier: one row per trial map of the two
// conditions (map order), one column per map cell that the region's voxels
// reach (first-reached order, each cell once); labels +1 for the first
// condition, -1 for the second.
//
//   TrainingRegion region{voxels, talairach, centre, leftRight};
//   if (!fillTrainingData(store, region, "Face", "House", data, labels, why)) ...

#include "maps/map_store.h"
#include "multivariate/nr_containers.h"

#include <QString>

#include <array>
#include <vector>

struct TrainingRegion {
    std::vector<std::array<int, 3>> voxels;   // system or Talairach triples
    bool talairach = false;                  // triples are (a0, a1, a2) Talairach
    std::array<float, 3> centre{128, 128, 128};
    bool leftRight = false;                  // the document's left-right convention
};

// Cells of the store's grid that the region reaches, each once.
std::vector<int> trainingFeatureCells(const MapStoreNR& store, const TrainingRegion& region);

// False with the reason when the maps do not cover the grid; data and labels
// are replaced only on success.
bool fillTrainingData(const MapStoreNR& store, const TrainingRegion& region, const QString& firstCondition,
                      const QString& secondCondition, NRmatrix<double>& data, NRvector<double>& labels,
                      QString& why);
