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
