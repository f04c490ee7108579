#pragma once
// The placement of a one-file ANALYZE or NIfTI-1 pair made into a project:
// the grid it is turned into and, where an orientation file or a NIfTI form
// places it, its scanner position as the loaders deliver one, so that the
// slice position file and the project's position record follow.
//
//   AnalyzePairPlace place;
//   if (!placeAnalyzeSource(file, doc.createInvertAnalyze, place, why)) fail(why);   // logs the convention
//   const AnalyzeAxisOrder order = anatomicalAnalyzeOrder(place);
//   ... turn the volume ...
//   applyAnalyzePlacement(doc, reorderedAffine(place.affine, dims, order), newDims);

#include "import/headers/analyze_export.h"

#include <array>
#include <optional>

class CerebrixZnDoc;
class QString;

// The placement of the pair of `pairFile`, its convention in the log (and
// where the axes adjustment was asked for a pair it does not serve, that it
// is not applied); false with the message where it cannot be used.
[[nodiscard]] bool placeAnalyzeSource(const QString& pairFile, bool adjustAsked, AnalyzePairPlace& place,
                                      QString& why);
// Whether the placement turns or places the voxels (an older export of the
// program, or a pair without a readable header, is read as stored, with the
// axes options as before).
bool analyzePlacementApplies(const AnalyzePairPlace& place);
// An anatomical volume: back into the grid the program's export turned it
// from, else into the program's axes (posterior, inferior, left).
AnalyzeAxisOrder anatomicalAnalyzeOrder(const AnalyzePairPlace& place);
// A functional project: back into the grid the program's export turned it
// from; none (kept as stored) otherwise.
std::optional<AnalyzeAxisOrder> functionalAnalyzeOrder(const AnalyzePairPlace& place);
// For a pair placed by an orientation file or a NIfTI form: the voxel sizes
// of the grid with `affine` (`dims` voxels) and its scanner position
// (centres, directions, thickness, no gap, the field of view of the
// document's grid) as a loader delivers it; a grid whose axes are not at
// right angles gets its sizes only, with a log line. Nothing otherwise.
void applyAnalyzePlacement(CerebrixZnDoc& doc, const AnalyzePairPlace& place, const AnalyzeAffine& affine,
                           const std::array<int, 3>& dims);
