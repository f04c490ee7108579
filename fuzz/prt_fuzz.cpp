// PRT stimulation protocols: the reader and a round trip of what it read.

#include "fuzz/fuzz_support.h"
#include "protocols/prt_file.h"

// Reads a protocol, serialises it and parses that text again in memory. Hostile paths are tried
// first, for reading and for writing an empty protocol.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".prt");
    checkHostileInputs(".prt", [](const QString& p, QString& w) { PrtProtocol r; return readPrtFile(p, r, w); });
    checkHostileTargets(".prt", [](const QString& p, QString& w) { return writePrtFile(p, PrtProtocol{}, w); });
    PrtProtocol protocol;
    QString why;
    const bool ok = readPrtFile(input.path(), protocol, why);
    input.requireReason(ok, why, "readPrtFile");
    if (ok) {
        PrtProtocol back;
        const QByteArray text = prtFileBytes(protocol);
        input.require(parsePrtText(text, back, why), "a written protocol can not be read");
        // Serialising the reread protocol must give identical bytes, which covers everything the
        // writer puts out without comparing field by field.
        input.require(back.conditions.size() == protocol.conditions.size() && prtFileBytes(back) == text,
                      "a written protocol reads back differently");
    }
    return 0;
}
