// The ANCOVA dialog's text files: the table (ATD), design (ADS), condition
// assignment (CAS) and value files (DPV, GPA, COV), each reader on the same
// bytes; what a reader accepts is written and read back to the same text.

#include "ancova/ancova_table_files.h"
#include "fuzz/fuzz_support.h"

namespace {

// Writes the record, reads the file again and requires the same bytes.
template <typename Record, typename Write, typename Read, typename Bytes>
void roundTrip(const FuzzInput& input, const Record& r, Write write, Read read, Bytes bytes, const char* what)
{
    const QString path = input.scratchPath(".txt");
    QString why;
    if (!write(path, r, why))
        return;   // a name with a quote, or a record that does not fit: refused before writing
    Record back;
    input.require(read(path, back, why), what);
    input.require(bytes(back) == bytes(r), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".atd");
    checkHostileInputs(".atd", [](const QString& p, QString& w) { AtdTable r; return readAtdFile(p, r, w); });
    // Runs of blanks before names and numbers: every token reader stays linear.
    checkStretchedInput(input, ".atd", [](const QString& p) {
        QString w;
        AtdTable atd;
        (void)readAtdFile(p, atd, w);
        AdsFileRecord ads;
        (void)readAdsFile(p, ads, w);
        CasFileRecord cas;
        (void)readCasFile(p, cas, w);
        AncovaValueFileRecord v;
        (void)readValueFile(p, AncovaValueFileKind::Covariates, v, w);
    });
    QString why;
    AtdTable atd;
    if (readAtdFile(input.path(), atd, why))
        roundTrip(input, atd, writeAtdFile, readAtdFile, atdFileBytes, "a written ATD file reads back other text");
    else
        input.requireReason(false, why, "readAtdFile");
    AdsFileRecord ads;
    if (readAdsFile(input.path(), ads, why))
        roundTrip(input, ads, writeAdsFile, readAdsFile, adsFileBytes, "a written ADS file reads back other text");
    else
        input.requireReason(false, why, "readAdsFile");
    CasFileRecord cas;
    if (readCasFile(input.path(), cas, why))
        roundTrip(input, cas, writeCasFile, readCasFile, casFileBytes, "a written CAS file reads back other text");
    else
        input.requireReason(false, why, "readCasFile");
    for (AncovaValueFileKind kind :
         {AncovaValueFileKind::Dependent, AncovaValueFileKind::Groups, AncovaValueFileKind::Covariates}) {
        AncovaValueFileRecord v;
        input.requireReason(readValueFile(input.path(), kind, v, why), why, "readValueFile");
    }
    return 0;
}
