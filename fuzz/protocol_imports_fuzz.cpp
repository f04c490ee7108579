// Protocol imports: TDAT, RTP (in volumes and in milliseconds), session (.exp)
// and REF files. A refused import shows a message and keeps the protocol.

#include "fuzz/fuzz_support.h"
#include "protocols/protocol_imports.h"
#include "protocols/protocol_model.h"

// Runs each importer on the same input, each time with a fresh copy of a marked protocol.
// beginOperation precedes every import, and the shared check then looks at its result, its message
// and the marker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".txt");
    checkHostileInputs(".txt", [](const QString& p, QString& w) {
        ProtocolState r;
        float tr = 2000.0f;
        return importPRTFromTDATFile(p, r, tr);
    });
    // On success the name may change freely; after a refusal it must still be the marker set in
    // start.
    const auto kept = [&input](bool ok, const ProtocolState& p, const char* what) {
        input.requireMessage(ok, what);
        if (!ok)
            input.require(p.experimentName == QLatin1String("Kept"), "a refused import changed the protocol");
    };
    ProtocolState start;
    start.experimentName = QStringLiteral("Kept");
    {
        input.beginOperation();
        ProtocolState p = start;
        float tr = 2000.0f;
        kept(importPRTFromTDATFile(input.path(), p, tr), p, "importPRTFromTDATFile");
    }
    // Both runs read the same file, but their last values lie a factor of 500000 apart, which
    // exercises the importer's arithmetic at very different scales.
    for (const RtpRunInfo& run : {RtpRunInfo{200, 0, 2000.0f}, RtpRunInfo{5, 3, 1.0e9f}}) {
        input.beginOperation();
        ProtocolState p = start;
        kept(importPRTFromRTPFile(input.path(), p, run), p, "importPRTFromRTPFile");
    }
    {
        input.beginOperation();
        ProtocolState p = start;
        kept(importVantrelSessionFile(input.path(), p), p, "importVantrelSessionFile");
    }
    {
        input.beginOperation();
        ProtocolState p = start;
        kept(importREFFile(input.path(), p), p, "importREFFile");
    }
    return 0;
}
