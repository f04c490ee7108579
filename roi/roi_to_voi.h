#pragma once
// The rectangle regions of a functional slice project (its ".roi" file) as
// VOIs of the 256 work grid: every grid voxel takes the region of the
// functional pixel it maps to through the project's alignment files (initial,
// optional fine alignment, optional AC-PC and Talairach). The VOIs replace
// the list ("VOI 1", "VOI 2", ... in file order, Talairach coordinates) and
// are saved to a VOI file.
//
//   doc.vtcIATRFFileName = "run_IA.trf"; doc.vtcFATRFFileName.clear(); ...
//   if (convertROIsToVOIs(mainWindow->voiList, doc, "regions.voi")) ...

#include "roi/voi_list.h"

#include <utility>

class CerebrixZnDoc;

// Region labels of the work grid (x fastest; 255 outside every region) from
// the project's alignment files; false with the message when a file is
// missing, unreadable, or of the old format, or memory ran out.
bool roiLabelsOnWorkGrid(CerebrixZnDoc& doc, const std::vector<std::vector<std::pair<int, int>>>& regionPixels,
                         const std::vector<int>& regionSlices, std::vector<std::uint8_t>& labels);

// Converts and saves. False (the list unchanged, with a message where one
// is due) unless the document is a functional project with known voxel
// sizes, a readable ".roi" file of at most 255 regions and readable new
// alignment files. A file without pixel lists gives nothing and no message.
bool convertROIsToVOIs(VoiList& list, CerebrixZnDoc& doc, const QString& voiFile);
