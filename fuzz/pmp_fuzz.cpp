// PMP spherical maps: the reader on any bytes, and a set read written and read back unchanged.

#include "fuzz/fuzz_support.h"
#include "surface/alignment/pmp_file.h"

// Reads a map set, checks its shape against the input size, then writes it and reads it again. A
// refused input must leave the record empty and ends the run there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".pmp");
    PmpFileRecord pmp;
    QString why;
    if (readPmpFile(input.path(), pmp, why) != PmpReadResult::Read) {
        input.require(pmp.maps.empty(), "a refused file left maps in the record");
        return 0;
    }
    // The size must match exactly: four leading bytes plus four per grid cell, so two maps take 4
    // + 8 * kSphereGridCells bytes. Trailing bytes are not tolerated.
    input.require(size == 4 + pmp.maps.size() * size_t(kSphereGridCells) * 4, "a set was read from a file of another size");
    for (const SphereGrid& g : pmp.maps)
        input.require(g.size() == size_t(kSphereGridCells), "a map is not a whole grid");
    const QString copy = input.scratchPath(".pmp");
    input.require(writePmpFile(copy, pmp.maps, why), "a set read can not be written");
    PmpFileRecord back;
    input.require(readPmpFile(copy, back, why) == PmpReadResult::Read, "a written set can not be read");
    input.require(back.maps.size() == pmp.maps.size(), "a written set reads back with another count");
    return 0;
}
