// CIP coil image fiducial points: read or refused with a reason, the old
// record kept; a record read has at most 20 points and a positive pixel width.

#include "emeg/neuronavigation/coil_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".cip");
    checkHostileInputs(".cip", [](const QString& p, QString& w) { CipRecord r; return readCipFile(p, r, w); });
    CipRecord cip;
    cip.points.resize(3);
    QString why;
    const bool read = readCipFile(input.path(), cip, why);
    input.requireReason(read, why, "readCipFile");
    if (!read) {
        input.require(cip.points.size() == 3, "a refusal changed the record");
        return 0;
    }
    input.require(cip.points.size() <= size_t(kMaxCoilFiducials) && cip.widthPixels > 0.f, "record out of range");
    CoilModel coil;
    coil.applyCip(cip);
    for (int j = 0; j < coil.nrOfCoilFiducials; ++j)
        (void)coil.modelToPixel(coil.modelFiducials[size_t(j)]);
    return 0;
}
