// Position information of Siemens mosaic files: the protocol text block
// behind readMosaicSiemensDicomPosInfo. Inputs are kept below 256 KB while the
// block's scan may still take longer than linear time on larger ones.

#include "document/cerebrix_zn_doc.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (std::size_t(256) << 10))
        return 0;
    FuzzInput input(data, size, ".dcm", std::size_t(16) << 20);
    checkHostileInputs(".dcm", [](const QString& p, QString&) {
        CerebrixZnDoc doc;
        return doc.readMosaicSiemensDicomPosInfo(p);
    });
    for (int slices : {1, 30, 0}) {
        CerebrixZnDoc doc;
        doc.createNrOfSlices = slices;
        input.beginOperation();
        input.requireMessage(doc.readMosaicSiemensDicomPosInfo(input.path()), "readMosaicSiemensDicomPosInfo");
    }
    return 0;
}
