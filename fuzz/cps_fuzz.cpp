// Corresponding-point files (CPS): the reader and a round trip of what it read.

#include "fuzz/fuzz_support.h"
#include "spatial/cps_file.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".cps");
    checkHostileInputs(".cps", [](const QString& p, QString& w) { CpsFileRecord r; return readCpsFile(p, r, w); });
    CpsFileRecord rec;
    QString why;
    const bool ok = readCpsFile(input.path(), rec, why);
    input.requireReason(ok, why, "readCpsFile");
    if (ok) {
        input.require(rec.pairs.size() <= 20, "more pairs than the table holds");
        CpsFileRecord back;
        input.require(parseCpsText(cpsFileText(rec), back, why), "a written CPS file can not be read");
        // Coordinates are written with two decimals and read back as floats,
        // which above 2^16 are further apart than the last decimal.
        bool same = back.pairs.size() == rec.pairs.size() && back.createFMR3DMethod == rec.createFMR3DMethod;
        for (size_t i = 0; same && i < rec.pairs.size(); ++i)
            for (size_t k = 0; k < 6; ++k) {
                const double a = rec.pairs[i][k], b = back.pairs[i][k];
                const double spacing = double(std::nextafter(float(std::abs(a)), INFINITY)) - std::abs(a);
                if (std::isfinite(a) && std::abs(a) < 1e6 && !(std::abs(a - b) <= 0.0051 + spacing))
                    same = false;
            }
        input.require(same, "a written CPS file reads back differently");
    }
    return 0;
}
