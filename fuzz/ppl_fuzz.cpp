// Patch colour palettes: the reader on any bytes (a refusal says why), and a
// palette read, written and read back unchanged.

#include "fuzz/fuzz_support.h"
#include "surface/patches/poi_palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".ppl");
    PoiPalette p;
    QString why;
    if (!parsePplText(input.bytes(), p, why)) {
        input.require(!why.isEmpty(), "a refusal gives no reason");
        return 0;
    }
    input.require(!p.entries.empty() && p.entries.size() <= size_t(kMaxPaletteEntries), "an entry count out of range was read");
    for (const auto& e : p.entries)
        for (int c : e)
            input.require(c >= 0 && c <= 255, "a channel out of range was read");
    PoiPalette back;
    input.require(parsePplText(pplText(p), back, why), "a written palette can not be read");
    input.require(back.entries == p.entries && back.indices == p.indices, "a written palette reads back differently");
    return 0;
}
