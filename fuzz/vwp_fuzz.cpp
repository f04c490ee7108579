// Viewpoint files: the reader and a round trip of what it read.

#include "fuzz/fuzz_support.h"
#include "surface/scene/vwp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".vwp");
    checkHostileInputs(".vwp", [](const QString& p, QString& w) { ViewingParams r; return readVwpFile(p, r, w); });
    ViewingParams params;
    QString why;
    const bool ok = readVwpFile(input.path(), params, why);
    input.requireReason(ok, why, "readVwpFile");
    if (ok) {
        // These lower bounds must hold for whatever numbers the file contained, since the reader
        // is expected to clamp them.
        input.require(params.frustumNear >= 1 && params.frustumFar >= 2, "clipping distances not clamped");
        ViewingParams back;
        // The round trip compares texts, not fields: params to text, text to back, back to text.
        // Both texts must match exactly, so a value that changes when printed and parsed again is
        // caught.
        const QString text = vwpFileText(params);
        input.require(parseVwpText(text, back, why), "a written viewpoint file can not be read");
        input.require(vwpFileText(back) == text, "a written viewpoint file reads back differently");
    }
    return 0;
}
