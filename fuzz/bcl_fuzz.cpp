// BCL paint colour sets: the whole-file parse, held values, and a round trip
// of what was read through the writer.

#include "fuzz/fuzz_support.h"
#include "surface/mesh/bcl_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".bcl");
    checkHostileInputs(".bcl", [](const QString& p, QString& w) {
        BclColorSet r;
        return readBclFile(p, kNrOfPaintColors, r, w);
    });
    BclColorSet set;
    QString why;
    const bool ok = readBclFile(input.path(), kNrOfPaintColors, set, why);
    input.requireReason(ok, why, "readBclFile");
    if (!ok)
        return 0;
    input.require(set.entries.size() <= size_t(kNrOfPaintColors), "more entries than the table holds");
    const auto inRange = [](const BclColorPair& p) {
        for (int c : p)
            if (c < 0 || c > 255)
                return false;
        return true;
    };
    input.require(inRange(set.meshColors), "a mesh colour outside 0..255");
    for (const BclColorPair& p : set.entries)
        input.require(inRange(p), "an entry outside 0..255");
    // The writer always declares the full table; pad as the dialog would hold it.
    BclColorSet full = set;
    full.entries.resize(size_t(kNrOfPaintColors));
    const QString copy = input.scratchPath(".bcl");
    input.requireReason(writeBclFile(copy, full, why), why, "writeBclFile");
    BclColorSet back;
    input.require(readBclFile(copy, kNrOfPaintColors, back, why) && back.meshColors == full.meshColors &&
                      back.entries == full.entries,
                  "a written file reads back differently");
    return 0;
}
