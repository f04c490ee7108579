// FMR and DMR project files: the readers, the header probe of the slice data
// (with and without position block and gradient table), and a round trip of
// every project that was read.

#include "document/project_file.h"
#include "fuzz/fuzz_support.h"
#include "preprocessing/fmr_dmr_probe.h"

#include <QFile>

namespace {

void readAs(const FuzzInput& input, bool dmr)
{
    QString path = input.path();
    if (dmr) {
        path = input.scratchPath(".dmr");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input.bytes()) != input.bytes().size())
            fuzzFinding("the input could not be written as a DMR");
    }
    ProjectFileRecord rec;
    ProjectReadError error = ProjectReadError::None;
    QString why;
    const bool ok = dmr ? readDmrFile(path, rec, error, why) : readFmrFile(path, rec, error, why);
    input.requireReason(ok, why, dmr ? "readDmrFile" : "readFmrFile");
    if (ok) {
        const QString written = input.scratchPath(dmr ? "-back.dmr" : "-back.fmr");
        input.require(dmr ? writeDmrFile(written, rec, why) : writeFmrFile(written, rec, why),
                      "a project that was read can not be written");
        ProjectFileRecord back;
        input.require(dmr ? readDmrFile(written, back, error, why) : readFmrFile(written, back, error, why),
                      "a written project can not be read");
    }
    for (bool full : {false, true}) {
        FmrDmrProbe probe;
        QString probeWhy;
        input.requireReason(probeFmrDmrHeader(path, QString(), full, probe, probeWhy), probeWhy, "probeFmrDmrHeader");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".fmr");
    readAs(input, false);
    readAs(input, true);
    return 0;
}
