// GAP group-alignment parameters: the reader on any text, the table kept
// unless all sixteen numbers were read, and a table read written and read back.

#include "fuzz/fuzz_support.h"
#include "surface/alignment/gap_file.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".gap");
    checkHostileInputs(".gap", [](const QString& p, QString& w) {
        GroupAlignParameters r = defaultGroupAlignParameters();
        return readGapFile(p, r, w) == GapReadResult::Read;
    });
    const GroupAlignParameters before = defaultGroupAlignParameters();
    GroupAlignParameters table = before;
    QString why;
    const GapReadResult r = readGapFile(input.path(), table, why);
    if (r != GapReadResult::Read) {
        input.require(table == before, "a file not taken changed the table");
        return 0;
    }
    for (float v : table)
        input.require(std::isfinite(v), "a number read is not finite");
    const QString copy = input.scratchPath(".gap");
    input.require(writeGapFile(copy, table, why), "a table read can not be written");
    GroupAlignParameters back = before;
    input.require(readGapFile(copy, back, why) == GapReadResult::Read, "a written table can not be read");
    return 0;
}
