// DDT tensor files: the reader either refuses with a reason or returns a grid
// whose records fill it exactly.

#include "diffusion/ddt_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".ddt");
    DDTFile f;
    QString why;
    const bool read = readDDTFile(input.path(), f, why);
    input.requireReason(read, why, "readDDTFile");
    if (read)
        input.require(f.records.size() == size_t(qint64(f.dim[0]) * f.dim[1] * f.dim[2]) && f.dim[0] > 0,
                      "records do not fill the grid");
    return 0;
}
