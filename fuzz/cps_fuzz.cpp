// Corresponding-point files (CPS): the reader and a round trip of what it read.

#include "fuzz/fuzz_support.h"
#include "spatial/cps_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".cps");
    CpsFileRecord rec;
    QString why;
    const bool ok = readCpsFile(input.path(), rec, why);
    input.requireReason(ok, why, "readCpsFile");
    if (ok) {
        input.require(rec.pairs.size() <= 20, "more pairs than the table holds");
        CpsFileRecord back;
        input.require(parseCpsText(cpsFileText(rec), back, why), "a written CPS file can not be read");
        input.require(cpsFileText(back) == cpsFileText(rec), "a written CPS file reads back differently");
    }
    return 0;
}
