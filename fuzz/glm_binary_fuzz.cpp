// The binary files of the GLM: GLM results and MTC headers, each reader on
// the same bytes; a GLM that is read is written and read again.

#include "fuzz/fuzz_support.h"
#include "glm/glm_file.h"
#include "surface/mtc/mtc_header.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".glm");
    QString why;
    GlmFileRecord glm;
    const bool ok = readGlmFile(input.path(), glm, why);
    input.requireReason(ok, why, "readGlmFile");
    if (ok) {
        const QString again = input.scratchPath(".glm");
        if (writeGlmFile(again, glm, why)) {
            GlmFileRecord back;
            input.require(readGlmFile(again, back, why), "a written GLM reads back");
            // Bitwise: a map may hold NaNs.
            const bool same = back.maps.size() == glm.maps.size() && (glm.maps.empty() ||
                              std::memcmp(back.maps.data(), glm.maps.data(), glm.maps.size() * sizeof(float)) == 0);
            input.require(same && back.names == glm.names, "the GLM round trip keeps maps and names");
        }
    }
    MtcHeader mtc;
    input.requireReason(readMtcHeader(input.path(), mtc, why), why, "readMtcHeader");
    return 0;
}
