// DPL dipole and UVC vector files: the text parser and the file reader for
// the kind the input's first byte picks; a table read is written and read
// back to the same records.

#include "emeg/dipole_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".dpl");
    checkHostileInputs(".dpl", [](const QString& p, QString& w) {
        std::vector<DipoleRecord> r;
        return readDipoleTableFile(DipoleFileKind::Dipoles, p, r, w) == DipoleFileRead::Read;
    });
    const DipoleFileKind kind =
        size > 0 && (data[0] & 1) ? DipoleFileKind::UnfoldingVectors : DipoleFileKind::Dipoles;
    std::vector<DipoleRecord> parsed;
    QString why;
    const DipoleFileRead fromText = parseDipoleTable(kind, input.bytes(), input.path(), parsed, why);
    input.requireReason(fromText == DipoleFileRead::Read, why, "parseDipoleTable");
    std::vector<DipoleRecord> fromFile;
    const DipoleFileRead read = readDipoleTableFile(kind, input.path(), fromFile, why);
    input.requireReason(read == DipoleFileRead::Read, why, "readDipoleTableFile");
    input.require(fromText == read && parsed.size() == fromFile.size(), "the file and its text are read differently");
    if (read == DipoleFileRead::Read) {
        const QByteArray text = dipoleTableText(kind, parsed, C3dVector(0.f, 0.f, 0.f));
        std::vector<DipoleRecord> again;
        input.require(parseDipoleTable(kind, text, {}, again, why) == DipoleFileRead::Read, "our text is refused");
        input.require(again.size() == parsed.size(), "our text reads back to another count");
        input.require(dipoleTableText(kind, again, C3dVector(0.f, 0.f, 0.f)) == text, "our text changes when read back");
    }
    return 0;
}
