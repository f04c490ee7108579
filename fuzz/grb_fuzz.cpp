// GRB gradient tables: the text parser and the file reader, for the entry
// limit the input's first byte picks; every count question answered Yes.

#include "diffusion/grb_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".grb");
    checkHostileInputs(".grb", [](const QString& p, QString& w) {
        GRBTable r;
        return readGRBFile(p, 10, [](int) { return true;
        }, r, w) == GRBRead::Read;
    });
    const int limit = size > 0 ? int(data[0]) - 8 : 1;
    const auto yes = [](int) { return true; };
    GRBTable table;
    QString why;
    const GRBRead parsed = parseGRB(input.bytes(), limit, yes, table, why);
    input.requireReason(parsed == GRBRead::Read, why, "parseGRB");
    if (parsed == GRBRead::Read)
        input.require(table.directions.size() <= size_t(std::max(limit, 0)), "more entries than the limit");
    GRBTable fromFile;
    const GRBRead read = readGRBFile(input.path(), limit, yes, fromFile, why);
    input.requireReason(read == GRBRead::Read, why, "readGRBFile");
    input.require(parsed == read, "the file and its text are read differently");
    if (parsed != GRBRead::Read)
        return 0;
    // What was read, written (with the b values it had) and read again, gives the same text.
    const int n = int(table.directions.size());
    const QByteArray text = grbText(table.directions, table.bValues, n);
    GRBTable back;
    input.require(parseGRB(text, n, yes, back, why) == GRBRead::Read, "a written GRB table can not be read");
    input.require(back.directions.size() == table.directions.size() && grbText(back.directions, back.bValues, n) == text,
                  "a written GRB table reads back differently");
    return 0;
}
