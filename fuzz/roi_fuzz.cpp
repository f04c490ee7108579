// ".roi" region files of functional projects: read against two slice grids;
// what was read writes back to a text that reads the same.

#include "fuzz/fuzz_support.h"
#include "views/slice/roi_file.h"

// Reads the regions against each grid and, where they are accepted, parses their written text
// against the same grid. A refusal must carry a reason and only skips to the next grid.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".roi");
    checkHostileInputs(".roi", [](const QString& p, QString& w) {
        RoiFileRecord r;
        return readRoiFile(p, RoiSliceGrid{3, 24, 20}, r, w);
    });
    // The second grid is a single pixel in a single slice, the smallest that can hold anything.
    for (const RoiSliceGrid grid : {RoiSliceGrid{3, 24, 20}, RoiSliceGrid{1, 1, 1}}) {
        RoiFileRecord record;
        QString why;
        const bool ok = readRoiFile(input.path(), grid, record, why);
        input.requireReason(ok, why, "readRoiFile");
        if (!ok)
            continue;
        RoiFileRecord again;
        input.require(parseRoiText(roiFileText(record), grid, again, why), "written regions read back");
        // The counts are compared first because the loop below indexes both lists by the first
        // one's size.
        input.require(again.plots.size() == record.plots.size(), "region count survives");
        for (size_t i = 0; i < record.plots.size(); ++i)
            input.require(again.plots[i].pixelsX == record.plots[i].pixelsX &&
                              again.plots[i].pixelsY == record.plots[i].pixelsY &&
                              again.plots[i].fromSlice == record.plots[i].fromSlice,
                          "pixels and slice survive");
    }
    return 0;
}
