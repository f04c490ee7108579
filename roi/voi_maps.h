#pragma once
// Volume data made from the VOI list: the VTC mask (one byte per cell of a
// VTC grid, 1 inside a VOI) and, per pure VOI name, a native-resolution
// probability map (percentage of subjects whose VOI covers each cell).
//
//   MskFileRecord mask; int cells = 0;
//   if (createMaskFromVOIs(list, 3, false, doc, mask, cells)) ...
//   createProbabilityMapFromVOIs(list, {"FFA"}, 3, doc);

#include "document/msk_file.h"
#include "roi/voi_list.h"

#include <QStringList>

class CerebrixZnDoc;

// Builds the mask over the document's default VTC box with `resolution`, or
// over the linked VTC's box and resolution (refused, with the message, when
// the document has no VTC grid). Ends are limited to each dimension - 2.
// Writes 235 into the document's secondary volume at every voxel of a set
// cell (when that volume is there). False with the message on failure; the
// mask is then unchanged.
bool createMaskFromVOIs(const VoiList& list, int resolution, bool useVTCBox, CerebrixZnDoc& doc,
                        MskFileRecord& mask, int& nrOfMaskCells);

// Replaces the document's native-resolution maps by one probability map per
// pure name (resolution 1, 2 or 3) and logs extent, overlap and histogram of
// each. Every subject must have a VOI of every name: otherwise the warning
// and nothing changes. A voxel counts a subject once. False when nothing was built.
bool createProbabilityMapFromVOIs(const VoiList& list, const QStringList& pureNames, int resolution,
                                  CerebrixZnDoc& doc);

// Whether a list that starts afresh from this document holds Talairach
// coordinates: Talairach-sized voxels or a 256 cube.
bool voiListTalairachFor(const CerebrixZnDoc& doc);

// Appends one VOI "Cluster N" per 3D cluster of map 0 that reaches its
// minimum size (size 1 when its cluster test is off), in the order of the
// first voxel (z, then y, then x), each coloured by the overlay colour of its
// mean value. Returns the number of VOIs appended, -1 when memory ran out
// (warned); the list is then unchanged.
int appendVoisFromMapClusters(VoiList& list, CerebrixZnDoc& doc);

// VOIs from the clusters of the document's first anatomical-resolution map:
// with cluster sizes off or under 50 voxels the user may use 50 for this
// conversion; the map's settings are back afterwards. False without an
// anatomical document with map data.
bool convertVMPToVOIs(VoiList& list, CerebrixZnDoc& doc);

// Native-resolution map cells covered by VOI voi, one index per voxel in
// store order (repeats kept): voxels strictly inside the native box shrunk by
// one voxel, positions (v - start) / resolution rounded half away from zero,
// index ix + iy * nx + iz * nx * ny.
std::vector<int> convertVOIIndicesToNativeResolution(const VoiList& list, int voi, const CerebrixZnDoc& doc);
