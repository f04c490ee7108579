// GAL, CAL and SAL list files: any text is read or refused with a reason,
// and lists read are written and read back alike.

#include "fuzz/fuzz_support.h"
#include "surface/alignment/alignment_list_files.h"

// Tries the bytes as a single list and then as pairs, and sends each accepted list through the
// writer and the reader again in the same mode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".gal");
    checkHostileInputs(".gal", [](const QString& p, QString& w) {
        AlignmentList r;
        return readAlignmentListFile(p, false, r, w);
    });
    for (const bool pairs : {false, true}) {
        // Starts with one name, so a refused read that clears or replaces the first list is caught
        // below.
        AlignmentList list{{"kept"}, {}};
        QString why;
        const bool read = readAlignmentListFile(input.path(), pairs, list, why);
        input.requireReason(read, why, "readAlignmentListFile");
        if (!read) {
            input.require(list.first == QStringList{"kept"}, "a refused file changed the list");
            // Goes on rather than returning, so that a refusal as a single list still leaves the
            // pairs reading to be tried.
            continue;
        }
        input.require(!pairs || list.first.size() == list.second.size(), "pairs of unequal length");
        const QString copy = input.scratchPath(pairs ? ".cal" : ".gal");
        input.require(writeAlignmentListFile(copy, list, pairs, why), "a list read can not be written");
        AlignmentList back;
        input.require(readAlignmentListFile(copy, pairs, back, why) && back.first == list.first &&
                          back.second == list.second,
                      "a written list reads back differently");
    }
    return 0;
}
