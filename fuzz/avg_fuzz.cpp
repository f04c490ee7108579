// AVG event-related averaging files: the version-4 reader, the reader of
// versions 1 to 3, and a round trip of what the version-4 reader took. The
// version-4 reader refuses a file that names no runs without a message, so
// only the older reader must always say why.

#include "fuzz/fuzz_support.h"
#include "protocols/avg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".avg");
    checkHostileInputs(".avg", [](const QString& p, QString& w) {
        AVGDefinition r;
        return readAvgFileV4(p, {}, r, w) == AvgReadStatus::Ok;
    });
    AVGDefinition def;
    QString why;
    const AvgReadStatus status = readAvgFileV4(input.path(), {}, def, why);
    if (status == AvgReadStatus::Ok) {
        AVGDefinition back;
        input.require(parseAvgTextV4(avgFileBytes(def), {}, back, why) == AvgReadStatus::Ok,
                      "a written AVG file can not be read");
        input.require(avgFileBytes(back) == avgFileBytes(def), "a written AVG file reads back differently");
    } else if (status == AvgReadStatus::NotVersion4) {
        AVGDefinition legacy;
        const bool ok = readAvgFileLegacy(input.path(), QStringLiteral(".vmr"), legacy, why);
        input.requireReason(ok, why, "readAvgFileLegacy");
    }
    return 0;
}
