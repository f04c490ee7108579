// VTC and VDW files: header only and with the data, and a round trip of every
// file read whole.

#include "fuzz/fuzz_support.h"
#include "spatial/vtc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".vtc");
    // Four reads per input: as VTC and as VDW, each with the header only and with the data, every
    // time into a new record.
    for (bool vdw : {false, true}) {
        for (bool readData : {false, true}) {
            VtcFileRecord vtc;
            QString why;
            const bool ok = readVtcFile(input.path(), vdw, readData, vtc, why);
            input.requireReason(ok, why, "readVtcFile");
            // Only a VTC read with its data is written back; a header-only record has no samples
            // to compare.
            if (ok && readData && !vdw) {
                input.require(qint64(vtc.Data.size()) == vtc.nrOfSamples(), "sample count differs from the header");
                const QString path = input.scratchPath(".vtc");
                input.require(writeVtcFile(path, vtc, why), "a VTC that was read can not be written");
                VtcFileRecord back;
                // The && keeps the data from being compared after a failed read. Header fields are
                // not compared, only the samples.
                input.require(readVtcFile(path, false, true, back, why) && back.Data == vtc.Data,
                              "a written VTC reads back differently");
            }
        }
    }
    return 0;
}
