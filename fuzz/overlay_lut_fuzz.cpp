// The overlay colour table file: twenty rows of a label and three numbers.

#include "fuzz/fuzz_support.h"
#include "maps/overlay_lut.h"

#include <array>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".olt");
    // One guard entry on each side catches a write past the sixty colours.
    std::array<int, 62> colours;
    colours.fill(-7);
    loadOverlayLUTIntoMat(input.path(), colours.data() + 1);
    input.require(colours.front() == -7 && colours.back() == -7, "the colour table was written past its end");
    return 0;
}
