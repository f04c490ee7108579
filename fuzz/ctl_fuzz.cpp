// Cortical thickness group lists: the reader on any bytes (a refusal says
// why and gives no entries), and a list read written and read back unchanged.

#include "anatomy/thickness/thickness_group_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".ctl");
    checkHostileInputs(".ctl", [](const QString& p, QString& w) {
        const ThicknessGroupListRead r = readThicknessGroupList(p);
        // Not opened: the caller says it can not open the file.
        w = r.opened ? r.why : QStringLiteral("not opened");
        return r.ok;
    });
    const ThicknessGroupListRead r = readThicknessGroupList(input.path());
    input.require(r.opened, "a written file could not be opened");
    input.require(r.ok || (!r.why.isEmpty() && r.entries.empty()), "a refusal gives entries or no reason");
    if (!r.ok)
        return 0;
    for (const ThicknessGroupEntry& e : r.entries)
        input.require(!e.smpFile.isEmpty() && !e.ssmFile.isEmpty(), "an entry with an empty file name was read");
    QString why;
    const QString copy = input.scratchPath(".ctl");
    if (!writeThicknessGroupList(copy, r.entries, why))
        return 0;   // a name with a double quote can not be written back
    const ThicknessGroupListRead back = readThicknessGroupList(copy);
    input.require(back.ok && back.entries == r.entries, "a written list reads back differently");
    return 0;
}
