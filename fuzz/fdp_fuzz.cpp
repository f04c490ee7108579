// FDP fiducial files: the text parser and the file reader read alike; a
// refusal says why and keeps the state; points read are written and read back unchanged.

#include "emeg/head_fiducials.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".fdp");
    checkHostileInputs(".fdp", [](const QString& p, QString& w) {
        HeadFiducials r;
        QString mesh;
        return readFdpFile(p, r, mesh, w);
    });
    HeadFiducials parsed;
    QString mesh;
    QString why;
    const bool fromText = parseFdp(input.bytes(), parsed, mesh, why);
    input.requireReason(fromText, why, "parseFdp");
    input.require(fromText == parsed.allDefined(), "a refusal changed the state or a read left a point open");
    HeadFiducials fromFile;
    QString fileMesh;
    const bool read = readFdpFile(input.path(), fromFile, fileMesh, why);
    input.requireReason(read, why, "readFdpFile");
    input.require(read == fromText && mesh == fileMesh, "the file and its text are read differently");
    if (read) {
        const QByteArray text = fdpText(parsed, QStringLiteral("mesh.srf"));
        HeadFiducials again;
        input.require(parseFdp(text, again, mesh, why), "our text is refused");
        input.require(fdpText(again, mesh) == text, "our text changes when read back");
    }
    return 0;
}
