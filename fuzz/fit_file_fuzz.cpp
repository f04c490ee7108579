// Registration fit files: the pure reader, a round trip of what was read, and
// the file reader with its messages.

#include "fuzz/fuzz_support.h"
#include "registration/fit_files.h"
#include "registration/records.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".txt");
    checkHostileInputs(".txt", [](const QString& p, QString& w) {
        fitRec r;
        return importFit(&r, p.toLocal8Bit().constData()) == 0;
    });
    fitRec fit;
    QString why;
    const bool ok = parseFitFile(input.bytes(), &fit, why) == 0;
    input.requireReason(ok, why, "parseFitFile");
    if (ok) {
        fitRec back;
        QString again;
        const bool read = parseFitFile(fitFileText(fit), &back, again) == 0;
        // Angles pass through degrees; every other value comes back bit for bit.
        input.require(read && std::memcmp(back.dx, fit.dx, sizeof fit.dx) == 0 &&
                          std::memcmp(back.a, fit.a, sizeof fit.a) == 0,
                      "a written fit read back differently");
    }
    fitRec fromFile;
    input.beginOperation();
    const bool loaded = importFit(&fromFile, input.path().toLocal8Bit().constData()) == 0;
    input.requireMessage(loaded, "importFit");
    return 0;
}
