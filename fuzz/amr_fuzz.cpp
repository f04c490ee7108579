// AMR slice-image files: the count and first slice's size, and every slice.

#include "document/amr_file.h"
#include "fuzz/fuzz_support.h"

// Takes the sizes alone, then the whole file, then the same bytes from memory, requiring a reason
// for each refusal; the results are not compared with each other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".amr");
    checkHostileInputs(".amr", [](const QString& p, QString& w) { AmrFileContents r; return readAmrFile(p, r, w); });
    int width = 0, height = 0, slices = 0;
    QString why;
    input.requireReason(readAmrDimensions(input.path(), width, height, slices, why), why, "readAmrDimensions");
    AmrFileContents contents;
    input.requireReason(readAmrFile(input.path(), contents, why), why, "readAmrFile");
    // A separate record, so the decoder does not start from what readAmrFile left in contents.
    AmrFileContents fromBytes;
    input.requireReason(decodeAmrBytes(input.bytes(), fromBytes, why), why, "decodeAmrBytes");
    return 0;
}
