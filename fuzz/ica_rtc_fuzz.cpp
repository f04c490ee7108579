// Reference time courses of the spatial ICA: any bytes are read into T rows
// of 16 values or refused with a reason, the old values kept.

#include "fuzz/fuzz_support.h"
#include "plugins/unmixer/ica_files.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".rtc");
    for (int T : {3, 120}) {
        std::vector<float> R = {7.0f};
        std::string why;
        const ica::RtcRead read = ica::ReadFloatMatrixFromRtc(input.path().toLocal8Bit().constData(), T, R, why);
        input.require(read != ica::RtcRead::Missing, "an existing file reported missing");
        input.require((read == ica::RtcRead::Ok) == why.empty(), "a refusal without a reason, or one on success");
        input.require(read == ica::RtcRead::Ok ? R.size() == size_t(T) * 16 : R == std::vector<float>{7.0f},
                      "a wrong table, or a refused file that changed it");
    }
    return 0;
}
