#pragma once
// One event-related averaging definition applied to several VOIs, all their
// curves in one curve plot: the VOIs in row order, each VOI's curves in the
// file's order, coloured by the VOI.
//
//   Plot2DData plot; QString why;
//   if (runMultiVoiAveraging(doc, avgFile, {0, 3}, voiList, plot) == MultiVoiAveragingStatus::Plotted)
//       show(plot);

#include "plots/plot2d_data.h"
#include "protocols/averaging_front_ends.h"
#include "roi/voi_list.h"

#include <QString>

#include <vector>

// Fills `plot` from the averagings (one per VOI of `vois`, same order), each
// read and averaged. The first fixes the curve and point counts. False with
// `why` when the curves would not fit in one plot or nothing was averaged.
[[nodiscard]] bool buildMultiVoiAveragingPlot(const std::vector<const EventRelatedAveraging*>& averagings,
                                              const std::vector<int>& vois, const VoiList& list, Plot2DData& plot,
                                              QString& why);

enum class MultiVoiAveragingStatus {
    Plotted,
    NothingSelected,   // no VOI row given: nothing to plot
    Failed,            // reported: the file, an averaging or the curve count
};

// One EventRelatedAveraging per VOI row (the row is the VOI index): reads the
// AVG file, averages, then builds the plot. Stops at the first failure.
MultiVoiAveragingStatus runMultiVoiAveraging(CerebrixZnDoc& doc, const QString& avgFile, const std::vector<int>& vois,
                                             const VoiList& list, Plot2DData& plot);
