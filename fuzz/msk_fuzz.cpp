// MSK mask files: the record reader, the cell count and the marking of a
// volume, the document's conversion of a mask into its secondary volume, and
// a round trip of every mask that was read.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/msk_file.h"
#include "fuzz/fuzz_support.h"

#include <vector>

namespace {

// An odd grid, smaller and larger than typical masks, so boxes stick out on every side.
constexpr int kDimX = 11, kDimY = 7, kDimZ = 5;

void readRecord(const FuzzInput& input)
{
    MskFileRecord mask;
    QString why;
    const bool ok = readMskFile(input.path(), mask, why);
    input.requireReason(ok, why, "readMskFile");
    if (!ok)
        return;
    input.require(qint64(mask.cells.size()) == qint64(mask.cellsX()) * mask.cellsY() * mask.cellsZ(),
                  "cell count differs from the header");
    input.require(countMaskCells(mask) <= qint64(mask.cells.size()), "more cells inside than cells");
    std::vector<unsigned char> volume(kDimX * kDimY * kDimZ, 0);
    markMaskVoxels(mask, kDimX, kDimY, kDimZ, volume.data(), 235);

    const QString path = input.scratchPath(".msk");
    input.require(writeMskFile(path, mask, why), "a mask that was read can not be written");
    MskFileRecord back;
    input.require(readMskFile(path, back, why), "a written mask can not be read");
    input.require(back.resolution == mask.resolution && back.xStart == mask.xStart && back.xEnd == mask.xEnd &&
                      back.yStart == mask.yStart && back.yEnd == mask.yEnd && back.zStart == mask.zStart &&
                      back.zEnd == mask.zEnd && back.cells == mask.cells,
                  "a written mask reads back differently");
}

void readIntoDocument(FuzzInput& input)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = kDimX;
    doc.ResolutionY = kDimY;
    doc.DimZ = kDimZ;
    doc.VMRData.assign(kDimX * kDimY * kDimZ, 7);
    const std::vector<unsigned char> primary = doc.VMRData;
    input.beginOperation();
    doc.loadMaskAsSecondaryVMR(input.path());
    const bool loaded = !doc.SecondaryVMRFileName.isEmpty();
    input.requireMessage(loaded, "CerebrixZnDoc::loadMaskAsSecondaryVMR");
    input.require(doc.VMRData == primary, "loading a mask changed the primary volume");
    input.require(loaded ? doc.SecondaryVMRData.size() == primary.size() : doc.SecondaryVMRData.empty(),
                  "the secondary volume has the wrong size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetDocumentGlobals();
    FuzzInput input(data, size, ".msk");
    readRecord(input);
    readIntoDocument(input);
    return 0;
}
