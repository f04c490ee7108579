// Siemens IMA and GE image files and the raw images the foreign-format
// loader reads at computed offsets: the headers in both byte orders, their
// header pages, and the document's loading of an IMA image, a mosaic tile and
// raw images of every data type.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "fuzz/fuzz_support.h"
#include "import/headers/header_pages.h"
#include "import/headers/ima_ge_headers.h"

namespace {

void readHeaders(const FuzzInput& input)
{
    for (bool bigEndian : {false, true}) {
        const QString order = bigEndian ? QStringLiteral("BigEndian") : QStringLiteral("LittleEndian");
        imahdr ima;
        readSiemensIMAHeaderBytes(input.bytes(), bigEndian, ima);
        (void)makeSiemensIMAHeaderHTML(input.path(), order, &ima);
        gehdr ge;
        readGEHeaderBytes(input.bytes(), bigEndian, ge);
        (void)makeGEHeaderHTML(input.path(), order, &ge);
        gehdr fromFile;
        (void)readGEHeader(input.path(), order, &fromFile);
    }
}

void loadImages(FuzzInput& input)
{
    {
        CerebrixZnDoc doc;
        (void)doc.loadIMA(input.path());
    }
    {
        CerebrixZnDoc doc;
        (void)doc.loadMosaicIMA(input.path(), 4, 4, 8, 1);
    }
    // Raw images: small sizes and offsets taken from the input's first bytes.
    const QByteArray& b = input.bytes();
    const auto byteAt = [&b](int i) { return i < b.size() ? int(static_cast<unsigned char>(b[i])) : 0; };
    for (int dataType = 1; dataType <= 4; ++dataType) {
        CerebrixZnDoc doc;
        (void)doc.loadForeignFormat(input.path(), 1 + byteAt(0) % 16, 1 + byteAt(1) % 16, byteAt(2), byteAt(3) % 8,
                                    dataType, dataType % 2 == 0, byteAt(4) % 4, byteAt(5) % 3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetDocumentGlobals();
    FuzzInput input(data, size, ".ima");
    checkHostileInputs(".ima", [](const QString& p, QString&) {
        CerebrixZnDoc doc;
        return doc.loadIMA(p);
    });
    readHeaders(input);
    loadImages(input);
    return 0;
}
