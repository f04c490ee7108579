// Dipole models of the source-analysis program and head-points files: the
// model parser and file reader read alike, a refusal says why; a head-points
// file rewritten twice equals one rewritten once.

#include "emeg/besa_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".fsa");
    checkHostileInputs(".fsa", [](const QString& p, QString& w) {
        std::vector<DipoleRecord> r;
        return readBesaDipoleFile(p, r, w);
    });
    std::vector<DipoleRecord> parsed;
    QString why;
    const bool fromText = parseBesaDipoleText(input.bytes(), input.path(), parsed, why);
    input.requireReason(fromText, why, "parseBesaDipoleText");
    std::vector<DipoleRecord> fromFile;
    const bool read = readBesaDipoleFile(input.path(), fromFile, why);
    input.requireReason(read, why, "readBesaDipoleFile");
    input.require(read == fromText && parsed.size() == fromFile.size(), "the file and its text are read differently");
    for (const DipoleRecord& d : parsed)
        input.require(d.red >= 0 && d.red < 256 && d.green >= 0 && d.green < 256 && d.blue >= 0 && d.blue < 256,
                      "a colour channel outside 0 to 255");

    const SfhLandmarks marks{};
    const QByteArray once = sfhRewrittenText(input.bytes(), "/a/b.vmr", "/a/c.srf", marks, size % 2 == 1);
    input.require(sfhRewrittenText(once, "/a/b.vmr", "/a/c.srf", marks, size % 2 == 1) == once,
                  "a second rewrite changes the head-points file");
    return 0;
}
