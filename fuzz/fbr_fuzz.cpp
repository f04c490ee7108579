// FBR fibre files: the reader reads or refuses with a reason, allocates no
// more than the text can hold, and what it reads writes and reads back to
// the same text.

#include "emeg/fibres/fbr_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".fbr");
    checkHostileInputs(".fbr", [](const QString& p, QString& w) { FbrFileRecord r; return readFbrFile(p, r, w); });
    FbrFileRecord parsed;
    QString why;
    const bool fromText = parseFbrText(input.bytes(), parsed, why);
    input.requireReason(fromText, why, "parseFbrText");
    FbrFileRecord fromFile;
    const bool read = readFbrFile(input.path(), fromFile, why);
    input.requireReason(read, why, "readFbrFile");
    input.require(fromText == read && parsed.groups.size() == fromFile.groups.size(),
                  "the file and its text are read differently");
    if (read) {
        const std::array<float, 3> origin = parsed.origin.value_or(std::array<float, 3>{128, 128, 128});
        const QByteArray text = fbrText(parsed.groups, parsed.coordsType, origin);
        FbrFileRecord again;
        input.require(parseFbrText(text, again, why), "our text is refused");
        input.require(again.groups.size() == parsed.groups.size(), "our text reads back to another count");
        input.require(fbrText(again.groups, again.coordsType, *again.origin) == text, "our text changes when read back");
    }
    return 0;
}
