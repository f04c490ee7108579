// The GLM text files: SDM design matrices, RTC reference time courses and CTR
// contrasts, MDM study lists (for VTC and MTC data), each reader on the
// same bytes.

#include "fuzz/fuzz_support.h"
#include "glm/design_files.h"
#include "glm/mdm_file.h"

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
    for (int dataType : {2, 3}) {
        MdmRecord mdm;
        input.requireReason(readMdmFile(input.path(), dataType, mdm, why), why, "readMdmFile");
    }
    return 0;
}
