#pragma once
// The probability (overlap) map of a mesh's surface maps: per vertex the
// percentage of maps whose value lies strictly above the map's own lower
// threshold.
//
//   int j = createSurfaceProbabilityMap(mesh, false);   // appended after the sources; -1 without maps

#include "surface/maps/surface_map_block.h"

inline const QString kNoMapsAvailableMessage = QStringLiteral("INFO - No maps available!");

// Index of the new map ("Probability Map", type 16, DF1 = number of sources),
// 0 when the sources were removed; -1 (nothing changed) without maps, -2
// when the sources were to go and the user kept them.
int createSurfaceProbabilityMap(SurfaceMesh& mesh, bool removeSourceMaps);
