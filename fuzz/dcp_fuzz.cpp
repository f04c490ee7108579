// DCP channel set-ups: read or refused with a reason, the old channels kept;
// a set-up read has 1 to 8 channels with short names and reads back unchanged.

#include "emeg/neuronavigation/digitizer_setup.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".dcp");
    checkHostileInputs(".dcp", [](const QString& p, QString& w) {
        std::vector<DigitizerChannel> r;
        return readDcpFile(p, r, w);
    });
    std::vector<DigitizerChannel> channels(1);
    QString why;
    const bool read = readDcpFile(input.path(), channels, why);
    input.requireReason(read, why, "readDcpFile");
    if (!read) {
        input.require(channels.size() == 1, "a refusal changed the channels");
        return 0;
    }
    input.require(!channels.empty() && channels.size() <= size_t(kMaxDigitizerChannels), "channel count out of range");
    for (const DigitizerChannel& c : channels)
        input.require(c.name.size() <= kChannelNameLength, "a name longer than its field");
    std::vector<DigitizerChannel> again;
    const QByteArray text = dcpText(channels);
    input.require(parseDcp(text, input.path(), again, why) && dcpText(again) == text, "our text does not read back");
    return 0;
}
