// Gradient tables of diffusion projects: the text parser and the file reader,
// for the entry count the input's first byte picks.

#include "fuzz/fuzz_support.h"
#include "import/creation/gradient_table_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".txt");
    const int expected = size > 0 ? int(data[0]) - 8 : 1;
    GradientTable table;
    QString why;
    const bool parsed = parseGradientTable(input.bytes(), expected, table, why);
    input.requireReason(parsed, why, "parseGradientTable");
    GradientTable fromFile;
    const bool read = readGradientTableFile(input.path(), expected, fromFile, why);
    input.requireReason(read, why, "readGradientTableFile");
    input.require(parsed == read, "the file and its text are read differently");
    return 0;
}
