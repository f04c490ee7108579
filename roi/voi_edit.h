#pragma once
// Edits of the VOI list: a new VOI from voxels, union and intersection of
// VOIs on the 256 work grid, the duplicate check, removing, swapping and
// left-right mirroring. Messages go through the feedback helpers.
//
//   list.voiCombinationIndices = {0, 2};
//   if (defineCombinationVOI(list, true)) list.voiNames.append("A and C");

#include "roi/voi_list.h"

// Appends a VOI of these internal voxels (converted for a Talairach list).
// An empty list starts afresh: no file name, no VTCs, Talairach when
// `talairachWhenEmpty`. Sets voiModified.
void appendVoi(VoiList& list, const QString& name, const std::vector<VoiVoxel>& internalVoxels, const AcPoint& ac,
               bool radiological, bool talairachWhenEmpty);

// Appends the union (false) or intersection (true) of the VOIs listed in
// voiCombinationIndices as a VOI without a name (the caller appends the
// name). Each VOI counts once per cell. False with the message when no
// voxel results; the list is then unchanged.
bool defineCombinationVOI(VoiList& list, bool intersection);

// True when VOI voi holds no cell twice; otherwise logs the repeated cells,
// asks whether to correct and, on Yes, keeps each cell once (grid order).
bool checkVOI(VoiList& list, int voi);

// Removes VOI voi (ignored outside the list); later colours move up one entry.
void removeVOI(VoiList& list, int voi);

// Swaps VOI voi with VOI voi + step, names and colours included; false
// without a change when either lies outside the list.
bool moveSelectedVOI(VoiList& list, int voi, int step);

// Left-right mirror: Talairach X -> -X; internal slice z -> dimZ - 1 - z
// with the slice count of the volume the list belongs to. Sets voiModified.
void mirrorVOIsLeftRight(VoiList& list, int dimZ);
