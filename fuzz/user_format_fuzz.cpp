// The description files of user-defined raw formats (".uff"): label and
// number pairs, read into the creation values.

#include "fuzz/fuzz_support.h"
#include "import/creation/source_discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".uff");
    UserFormatValues values;
    input.require(readUserFormatFile(input.path(), values), "an existing description file was not read");
    return 0;
}
