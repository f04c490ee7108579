// Reference time courses of the spatial ICA: any bytes are read into T rows
// of 16 values or refused with a reason, the old values kept.

#include "fuzz/fuzz_support.h"
#include "plugins/unmixer/ica_files.h"

#include <QFile>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".rtc");
    checkHostileInputs(".rtc", [](const QString& p, QString& w) {
        std::vector<float> R;
        std::string why;
        const bool ok = ica::ReadFloatMatrixFromRtc(p.toLocal8Bit().constData(), 3, R, why) == ica::RtcRead::Ok;
        w = QString::fromStdString(why);
        return ok;
    });
    // The writer has no reason of its own; its caller shows a message.
    checkHostileTargets(".rtc", [](const QString& p, QString& w) {
        const bool ok = ica::WriteFloatMatrix2Rtc(p.toLocal8Bit().constData(), {1.0f, 2.0f}, 2, 1);
        w = ok ? QString() : QStringLiteral("WriteFloatMatrix2Rtc refused");
        return ok;
    });
    for (int T : {3, 120}) {
        std::vector<float> R = {7.0f};
        std::string why;
        const ica::RtcRead read = ica::ReadFloatMatrixFromRtc(input.path().toLocal8Bit().constData(), T, R, why);
        input.require(read != ica::RtcRead::Missing, "an existing file reported missing");
        input.require((read == ica::RtcRead::Ok) == why.empty(), "a refusal without a reason, or one on success");
        input.require(read == ica::RtcRead::Ok ? R.size() == size_t(T) * 16 : R == std::vector<float>{7.0f},
                      "a wrong table, or a refused file that changed it");
        if (read != ica::RtcRead::Ok)
            continue;
        // What was read is written, read back and written again: the same bytes
        // (the text keeps six digits, so the first write may round).
        const std::string first = input.scratchPath("first.rtc").toLocal8Bit().constData();
        const std::string second = input.scratchPath("second.rtc").toLocal8Bit().constData();
        input.require(ica::WriteFloatMatrix2Rtc(first, R, T, 16), "what was read can not be written");
        std::vector<float> back;
        if (ica::ReadFloatMatrixFromRtc(first, T, back, why) != ica::RtcRead::Ok)
            fuzzFinding("the written RTC is refused", QString::fromStdString(why));
        input.require(ica::WriteFloatMatrix2Rtc(second, back, T, 16), "what was read back can not be written");
        QFile a(QString::fromLocal8Bit(first.c_str())), b(QString::fromLocal8Bit(second.c_str()));
        input.require(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll(),
                      "the RTC written again differs");
    }
    return 0;
}
