// TAL files of the eight Talairach landmarks: the reader, the order check,
// a round trip of what was read, and the document's loading of landmarks.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "fuzz/fuzz_support.h"
#include "spatial/tal_file.h"

// Reads landmarks into a record, checks their order and takes them through text and back in
// memory, then loads the same file into a new document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzzer calls this function many times in one process, so globals would carry over from
    // the input before.
    resetDocumentGlobals();
    FuzzInput input(data, size, ".tal");
    checkHostileInputs(".tal", [](const QString& p, QString& w) { TalairachLandmarks r; return readTalFile(p, r, w); });
    TalairachLandmarks marks;
    QString why;
    const bool ok = readTalFile(input.path(), marks, why);
    input.requireReason(ok, why, "readTalFile");
    if (ok) {
        QString orderWhy;
        // Landmarks out of order only need a reason here; they still go through the round trip.
        input.requireReason(checkTalairachLandmarkOrder(marks, orderWhy), orderWhy, "checkTalairachLandmarkOrder");
        TalairachLandmarks back;
        input.require(parseTalText(talFileText(marks, QStringLiteral("/data/a.vmr")), back, why) && back == marks,
                      "written landmarks read back differently");
    }

    CerebrixZnDoc doc;
    // Held by value, so the load can not alter it.
    const TalairachLandmarks before = doc.landmarks();
    input.beginOperation();
    const bool loaded = doc.loadTalairachLandmarks(input.path());
    input.requireMessage(loaded, "CerebrixZnDoc::loadTalairachLandmarks");
    input.require(loaded || doc.landmarks() == before, "a refused TAL changed the document");
    return 0;
}
