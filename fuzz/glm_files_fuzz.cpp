// The GLM text files: SDM design matrices, RTC reference time courses and CTR
// contrasts, each reader on the same bytes.

#include "fuzz/fuzz_support.h"
#include "glm/design_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".sdm");
    QString why;
    SdmRecord sdm;
    input.requireReason(readSdmFile(input.path(), sdm, why), why, "readSdmFile");
    RtcRecord rtc;
    input.requireReason(readRtcFile(input.path(), rtc, why), why, "readRtcFile");
    CtrRecord ctr;
    input.requireReason(readCtrFile(input.path(), ctr, why), why, "readCtrFile");
    return 0;
}
