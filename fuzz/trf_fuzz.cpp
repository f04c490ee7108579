// TRF transformation files, matrix and parameter forms: the reader, applying
// what it read to a transformation, writing that again and reading it back,
// and the document's loading of a transformation.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "fuzz/fuzz_support.h"
#include "spatial/trf_file.h"

namespace {

bool sameTransformation(const TrfTransformation& a, const TrfTransformation& b)
{
    return a.trfMatrix == b.trfMatrix && a.translationX == b.translationX && a.rotationY == b.rotationY &&
           a.scaleZ == b.scaleZ && a.orderOfRotations == b.orderOfRotations &&
           a.transformationType == b.transformationType && a.extraVMRTransf == b.extraVMRTransf &&
           a.trfSourceFile == b.trfSourceFile;
}

void readRecord(const FuzzInput& input)
{
    TrfFileRecord rec;
    QString why;
    bool oldVersion = false;
    const bool ok = readTrfFile(input.path(), rec, why, &oldVersion);
    input.requireReason(ok, why, "readTrfFile");
    if (!ok)
        return;
    TransformationState state;
    applyTrfFileRecord(state, rec);
    // What was read is written in both forms and must read again.
    for (bool matrixFormat : {false, true}) {
        TrfFileRecord back;
        input.require(parseTrfText(trfFileText(state, matrixFormat), back, why),
                      "a written TRF can not be read");
        input.require(back.matrixFormat == matrixFormat, "a written TRF reads back in the other form");
    }
}

void readIntoDocument(FuzzInput& input)
{
    CerebrixZnDoc doc;
    const TrfTransformation before = doc;
    input.beginOperation();
    const bool ok = doc.loadTransformation(input.path(), false, false);
    input.requireMessage(ok, "CerebrixZnDoc::loadTransformation");
    input.require(ok || sameTransformation(before, doc), "a refused TRF changed the document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetDocumentGlobals();
    FuzzInput input(data, size, ".trf");
    checkHostileInputs(".trf", [](const QString& p, QString& w) { TrfFileRecord r; return readTrfFile(p, r, w); });
    readRecord(input);
    readIntoDocument(input);
    return 0;
}
