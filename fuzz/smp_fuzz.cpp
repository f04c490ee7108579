// SMP surface maps: the reader for the vertex count the file names and a
// round trip of what it read through the writer.

#include "fuzz/fuzz_support.h"
#include "surface/maps/smp_file.h"

#include <cstring>

// Takes the vertex count from the input's own bytes, because the reader has to be told it, and
// reads the maps with that count. The maps then move into a set that is written, read back and
// compared by value bits, name and type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The count occupies bytes 2 to 5, so six bytes are the least that hold it.
    if (size < 6)
        return 0;
    qint32 nV = 0;
    std::memcpy(&nV, data + 2, 4);
    // At 65536 vertices one map takes 65536 * 4 bytes, or 256 KiB.
    if (nV < 0 || nV > (1 << 16))
        return 0;
    FuzzInput input(data, size, ".smp");
    SmpReadResult r = readSmpFile(input.path(), nV, 0);
    input.requireReason(r.status != SmpReadStatus::Damaged, r.why, "readSmpFile");
    if (r.status != SmpReadStatus::Ok)
        return 0;
    for (const SurfaceMap& m : r.maps)
        input.require(m.smpData.size() == size_t(nV), "a map read holds the wrong number of values");
    SurfaceMapSet set;
    set.smpSRFName = r.srfName;
    // After this move r.maps must not be used; the comparison below goes to set.maps.
    set.maps = std::move(r.maps);
    const QString copy = input.scratchPath(".smp");
    QString why;
    input.require(writeSmpFile(copy, set, nV, why), "maps read can not be written");
    const SmpReadResult back = readSmpFile(copy, nV, 0);
    input.require(back.status == SmpReadStatus::Ok && back.maps.size() == set.maps.size(),
                  "written maps can not be read");
    for (size_t k = 0; k < back.maps.size(); ++k)
        input.require((nV == 0 ||   // empty value arrays may have no address
                       std::memcmp(back.maps[k].smpData.data(), set.maps[k].smpData.data(), size_t(nV) * 4) == 0) &&
                          back.maps[k].smpMapName == set.maps[k].smpMapName &&
                          back.maps[k].smpType == set.maps[k].smpType,
                      "written maps read back differently");
    return 0;
}
