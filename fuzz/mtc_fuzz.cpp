// MTC mesh time courses: the checked header, the whole data block, single
// vertices, and a round trip of what was read through the writer.

#include "fuzz/fuzz_support.h"
#include "surface/maps/mtc_file.h"

#include <cstring>

// Takes one MTC input through header, data block and single-vertex reads, then through a write and
// a second header read. The header comes first because its vertex and time point counts size the
// buffers and locate the values. A rejected header ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".mtc");
    MtcHeader h;
    QString why;
    const MtcStatus status = readMtcFileHeader(input.path(), h, why);
    input.require(status != MtcStatus::CannotOpen, "an existing file is taken for a missing one");
    if (status != MtcStatus::Ok)
        return 0;
    // Each value takes four bytes, so 10 vertices with 5 time points need 200 bytes after the
    // header. The cast makes the product 64-bit before it can overflow an int.
    input.require(h.HeaderSize + qint64(h.NrOfVertices) * h.NrOfTimePoints * 4 <= qint64(size),
                  "a header is accepted whose values lie past the end of the file");
    std::vector<float> values;
    input.requireReason(readMtcData(input.path(), h, values, why), why, "readMtcData");
    MtcReader reader;
    input.requireReason(reader.open(input.path(), h, why), why, "MtcReader::open");
    std::vector<float> row(size_t(h.NrOfTimePoints));
    if (h.NrOfVertices > 0) {
        input.requireReason(reader.readVertex(h.NrOfVertices - 1, row.data(), why), why, "readVertex");
        // The block holds one vertex's whole time course after another: with 3 vertices and 5 time
        // points, the last starts at value 10. Comparing bytes lets identical NaN values match.
        input.require(row.empty() ||
                          std::memcmp(row.data(), values.data() + size_t(h.NrOfVertices - 1) * row.size(),
                                      row.size() * 4) == 0,
                      "a vertex read alone differs from the whole block");
    }
    // Indices end at NrOfVertices - 1, so this one must fail even when there are no vertices.
    input.require(!reader.readVertex(h.NrOfVertices, row.data(), why), "a vertex past the end is read");
    const QString copy = input.scratchPath(".mtc");
    MtcHeader out = h;
    input.requireReason(writeMtcFile(copy, out, values.data(), why), why, "writeMtcFile");
    MtcHeader back;
    input.require(readMtcFileHeader(copy, back, why) == MtcStatus::Ok && back.NrOfVertices == h.NrOfVertices &&
                      back.NrOfTimePoints == h.NrOfTimePoints && back.SourceVTCFile == h.SourceVTCFile &&
                      back.LinkedProtocolFile == h.LinkedProtocolFile && back.HeaderSize == out.HeaderSize,
                  "a written file reads back differently");
    return 0;
}
