// V16 files: the reader, a round trip of what it read, and the document's
// read both for a document of the file's own grid and for one of another.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/v16_file.h"
#include "fuzz/fuzz_support.h"

#include <QtEndian>

#include <vector>

namespace {

void readRecord(const FuzzInput& input)
{
    GrowingVolume<std::uint16_t> voxels;
    int dx = 0, dy = 0, dz = 0;
    QString why;
    const bool ok = readV16File(input.path(), voxels, dx, dy, dz, why);
    input.requireReason(ok, why, "readV16File");
    if (!ok)
        return;
    input.require(qint64(voxels.size()) == qint64(dx) * dy * dz, "voxel count differs from the dimensions");
    const QString path = input.scratchPath(".v16");
    input.require(writeV16File(path, voxels.data(), dx, dy, dz, why), "a V16 that was read can not be written");
    GrowingVolume<std::uint16_t> back;
    int bx = 0, by = 0, bz = 0;
    input.require(readV16File(path, back, bx, by, bz, why), "a written V16 can not be read");
    input.require(back == voxels && bx == dx && by == dy && bz == dz, "a written V16 reads back differently");
}

// The grid the file's head names (when it has one), so the document's read gets past the dimension check.
void readIntoDocument(FuzzInput& input, bool ownGrid)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = 3;
    doc.ResolutionY = 2;
    doc.DimZ = 2;
    const QByteArray& b = input.bytes();
    if (ownGrid && b.size() >= 6) {
        doc.ResolutionX = qFromLittleEndian<qint16>(b.constData());
        doc.ResolutionY = qFromLittleEndian<qint16>(b.constData() + 2);
        doc.DimZ = qFromLittleEndian<qint16>(b.constData() + 4);
    }
    doc.V16Data.assign(5, 1);
    const GrowingVolume<std::uint16_t> before = doc.V16Data;
    input.beginOperation();
    const bool ok = doc.readV16(input.path());
    input.requireMessage(ok, "CerebrixZnDoc::readV16");
    input.require(ok || doc.V16Data == before, "a refused V16 changed the document");
    if (ok)
        input.require(doc.v16Min <= doc.v16Median && doc.v16Median <= doc.v16Max,
                      "the central statistics are out of order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetDocumentGlobals();
    FuzzInput input(data, size, ".v16");
    readRecord(input);
    readIntoDocument(input, true);
    readIntoDocument(input, false);
    return 0;
}
