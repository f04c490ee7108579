// AVA result files: the reader for both data types, a round trip of what was
// read, and a refusal that hands back no maps.

#include "ancova/ava_file.h"
#include "fuzz/fuzz_support.h"

#include <cstring>

namespace {

void readAs(const FuzzInput& input, int dataType)
{
    ANCOVAState block, s;
    QString why;
    const AvaReadStatus status = readAvaFile(input.path(), dataType, 3, block, s, why);
    input.requireReason(status == AvaReadStatus::Read || !why.isEmpty(), why, "readAvaFile");
    if (status != AvaReadStatus::Read) {
        input.require(s.ancovaMaps.empty(), "a refused AVA file left maps");
        return;
    }
    const QString path = input.scratchPath(".ava");
    input.require(writeAvaFile(path, s, dataType, 3, why), "an AVA result that was read can not be written");
    ANCOVAState back;
    input.require(readAvaFile(path, dataType, 3, block, back, why) == AvaReadStatus::Read,
                  "a written AVA file can not be read");
    input.require(back.ancovaMaps.size() == s.ancovaMaps.size() &&
                      std::memcmp(back.ancovaMaps.data(), s.ancovaMaps.data(), s.ancovaMaps.size() * sizeof(float)) == 0,
                  "a written AVA file reads back other maps");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".ava");
    readAs(input, 2);
    readAs(input, 3);
    return 0;
}
