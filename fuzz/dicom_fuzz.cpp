// DICOM files: the byte-order scan, the renaming walk, the header walk (one data set and the
// multi-slice tables), the transfer syntax, the Siemens protocol values, the
// header page, and the document's loading of an image, a frame and a mosaic tile.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "fuzz/fuzz_support.h"
#include "import/loaders/scanner_loaders.h"
#include "import/headers/dicom_header.h"
#include "import/headers/dicom_series_numbers.h"
#include "import/headers/dicom_walk.h"
#include "import/headers/header_pages.h"
#include "import/headers/siemens_protocol.h"

namespace {

// The parsers get the bytes in memory, the page builder and the Siemens reader the path. Most
// results are dropped on purpose: a refusal is a good outcome here, and what counts is that no
// call crashes or allocates beyond the allowance.
void readHeaders(const FuzzInput& input)
{
    const QByteArray& bytes = input.bytes();
    (void)scanDicomByteOrder(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), 1 << 20, false);
    (void)dicomTransferSyntax(bytes);
    const DicomSeriesNumbers numbers = readDicomSeriesNumbers(bytes, input.path());
    // Numbers below 0 are allowed as long as the reader does not call the set complete.
    input.require(!numbers.complete || (numbers.series >= 0 && numbers.volume >= 0 && numbers.image >= 0),
                  "complete numbers below 0");
    dcmhdr hdr;
    initDicomHeader(&hdr);
    ImportReport report;
    if (readDicomHeaderBytes(bytes, input.path(), hdr, nullptr, 0, report))
        (void)makeDicomHeaderHTML(input.path(), &hdr);
    dcmhdr multiHdr;
    initDicomHeader(&multiHdr);
    multi_dcm_info multi;
    ImportReport multiReport;
    if (parseMultiSliceDicomBytes(bytes, input.path(), multiHdr, multi, multiReport)) {
        // The loop below hands set indexes back to the reader together with this table, so a count
        // above the number of offsets would ask for a set that has none.
        input.require(multi.NrOfDataSets >= 0 && size_t(multi.NrOfDataSets) <= multi.DataSetOffsets.size(),
                      "more data sets than offsets");
        // The cap bounds the time one input can take: with 100 data sets only 0 to 3 are walked.
        for (int set = 0; set < std::min(multi.NrOfDataSets, 4); ++set) {
            dcmhdr one;
            initDicomHeader(&one);
            ImportReport r;
            (void)readDicomHeaderBytes(bytes, input.path(), one, &multi, set, r);
        }
    }
    int values[7] = {};
    (void)getSiemensDicomInfo(input.path(), &values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                              &values[6]);
}

// Each load gets a new document, so nothing left by one frame can change how the next one loads.
void loadImages(FuzzInput& input)
{
    for (int frame = 0; frame < 2; ++frame) {
        CerebrixZnDoc doc;
        (void)doc.loadDicomFormat(input.path(), frame);
    }
    CerebrixZnDoc doc;
    (void)doc.loadMosaicDicomFormat(input.path(), false, 8, 8, 1, 0, 1);
    // A series' mosaic file: pixel data found once, then tiles cut from it.
    MosaicPixels pixels;
    ImportReport report;
    if (locateMosaicPixels(input.bytes(), input.path(), false, pixels, report)) {
        // 64 entries match the 8 by 8 passed to cutMosaicTile below; change them together, since
        // the call gets a bare pointer without a length.
        std::vector<std::uint16_t> tile(64);
        for (int bits : {8, 12, 16})
            (void)cutMosaicTile(input.bytes(), pixels, 32, bits, {8, 8, 1, 0, 3}, tile.data());
    }
    (void)describeDicomImage(input.bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Globals outlive an input. Resetting them first makes a finding depend on its own bytes, so
    // that it can be replayed alone.
    resetDocumentGlobals();
    FuzzInput input(data, size, ".dcm");
    // A huge file and a pipe: every reader of DICOM files refuses them at once.
    checkHostileInputs(".dcm", [](const QString& p, QString&) {
        dcmhdr h;
        initDicomHeader(&h);
        return readDicomHeader(p, &h, nullptr, 0);
    });
    // The reason argument stays unused in these lambdas, so a refusal has to show up as a message
    // in the recording feedback, which checkHostileInputs accepts instead.
    checkHostileInputs(".mri", [](const QString& p, QString&) {
        dcmhdr h;
        initDicomHeader(&h);
        multi_dcm_info m;
        m.IsYokogawa = 1;
        return parseMultiSliceDicomFile(p, &h, &m);
    });
    // The suffix is also the key that makes the check run once. A second call with plain ".dcm"
    // would return at once without trying this reader, hence the longer suffixes.
    checkHostileInputs(".image.dcm", [](const QString& p, QString&) {
        CerebrixZnDoc doc;
        return doc.loadDicomFormat(p, -1);
    });
    checkHostileInputs(".mosaic.dcm", [](const QString& p, QString&) {
        CerebrixZnDoc doc;
        return doc.loadMosaicDicomFormat(p, false, 8, 8, 1, 0, 1);
    });
    checkHostileInputs(".header.dcm", [](const QString& p, QString&) {
        CerebrixZnDoc doc;
        return doc.setScanPositionParamsFromMosaicDicomHeader(p, 8, 8);
    });
    readHeaders(input);
    loadImages(input);
    return 0;
}
