// Slice position files: the reader, and what it read parsed again from the
// project's own writer.

#include "fuzz/fuzz_support.h"
#include "import/creation/pos_file.h"
#include "import/creation/slice_positions.h"
#include "import/loaders/scanner_image.h"

#include <cmath>

// Checks that a position file is either refused with a reason or yields a known version and finite
// geometry. A few of the accepted values then go through the writer, whose text the parser must
// take.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".pos");
    checkHostileInputs(".pos", [](const QString& p, QString& w) { PosFileRecord r; return readPosFile(p, r, w); });
    PosFileRecord pos;
    QString why;
    const bool ok = readPosFile(input.path(), pos, why);
    input.requireReason(ok, why, "readPosFile");
    if (!ok)
        return 0;
    input.require(pos.version >= 1 && pos.version <= 3, "a version outside 1..3 was accepted");
    // Text can spell out nan or inf, so each of the three components of both centres and both
    // directions is tested.
    for (size_t a = 0; a < 3; ++a)
        input.require(std::isfinite(pos.slice1Center[a]) && std::isfinite(pos.sliceNCenter[a]) &&
                          std::isfinite(pos.rowDir[a]) && std::isfinite(pos.colDir[a]),
                      "a value that is not a finite number was accepted");
    // Only the slice count, one row direction component and the coordinate system are carried
    // over; the other fields keep their defaults.
    SlicePositionValues v;
    v.nrOfSlices = pos.nrOfSlices;
    v.params[scanpos::RowDirX] = pos.rowDir[0];
    v.coordinateSystem = pos.coordinateSystem;
    PosFileRecord back;
    input.require(parsePosText(slicePositionFileText(v, false), back, why), "the writer's text was refused");
    return 0;
}
