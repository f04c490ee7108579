// Philips PAR files: the text reader, the file reader and the header page.

#include "fuzz/fuzz_support.h"
#include "import/headers/header_pages.h"
#include "import/headers/philips_par.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".par");
    philipshdr text;
    initPhilipsHeader(&text);
    readPhilipsHeaderText(input.bytes(), text);
    philipshdr file;
    initPhilipsHeader(&file);
    input.require(readPhilipsHeader(input.path(), &file), "an existing PAR file can not be opened");
    (void)makePhilipsHeaderHTML(input.path(), &file);
    (void)philipsCompanionFile(input.path());
    return 0;
}
