// VMR files in every head form, through the record reader with each scope and
// option, the document's readers (open, reload, the volume-only read, the
// secondary volume with each fitting choice) and the quick global access.
// What is read is written back and must read again unchanged.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "document/vmr_file.h"
#include "fuzz/fuzz_support.h"

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Snapshot of the parts of a document that a refused load has to leave alone: its dimensions, both
// volumes and the name of the secondary file.
struct VolumeState
{
    int dimX, dimY, dimZ;
    std::vector<unsigned char> primary, secondary;
    QString secondaryFileName;
};

// Copies the volumes out of the document, so the snapshot stays as it was while a later load works
// on the same document.
VolumeState stateOf(const CerebrixZnDoc& doc)
{
    return {doc.ResolutionX, doc.ResolutionY, doc.DimZ, doc.VMRData, doc.SecondaryVMRData, doc.SecondaryVMRFileName};
}

// Dimensions are compared first, so the voxel vectors are only walked when the cheap checks agree.
// Document fields outside the snapshot are not covered.
bool sameState(const VolumeState& a, const VolumeState& b)
{
    return a.dimX == b.dimX && a.dimY == b.dimY && a.dimZ == b.dimZ && a.primary == b.primary &&
           a.secondary == b.secondary && a.secondaryFileName == b.secondaryFileName;
}

// A document holding a small primary volume of its own.
void fillPrimary(CerebrixZnDoc& doc)
{
    doc.TypeExtension = QStringLiteral(".vmr");
    doc.ResolutionX = 6;
    doc.ResolutionY = 5;
    doc.DimZ = 4;
    // 6 x 5 x 4 gives 120 voxels, matching the three dimensions set above. The ramp 0 .. 119 fits
    // a byte without wrapping, so each voxel has its own value and a moved or overwritten one
    // shows up in the comparison.
    doc.VMRData.assign(6 * 5 * 4, 0);
    std::iota(doc.VMRData.begin(), doc.VMRData.end(), 0);
}

// Compares bit patterns rather than values: a NaN read from a file equals its own copy, which ==
// would deny, while 0.0 and -0.0 count as different. The empty case is answered first because
// data() of an empty vector may be null, which memcmp must not be given.
bool sameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Checks that the parts of one record agree with each other; the file itself is not consulted.
void checkRecord(const FuzzInput& input, const VmrFileRecord& rec, VmrReadScope scope)
{
    // A dimensions-only read is not expected to fill the voxels, so comparing their count with the
    // dimensions would fail for a good file.
    if (scope == VmrReadScope::Dimensions)
        return;
    // The cast on dimX makes the whole product 64 bits wide; three large int dimensions would
    // otherwise overflow before the comparison.
    input.require(qint64(rec.voxels.size()) == qint64(rec.dimX) * rec.dimY * rec.dimZ,
                  "voxel count differs from the dimensions");
    // The start value sets the type accumulate sums in. A plain 0 would add the counts up in int.
    const qint64 total = std::accumulate(rec.transformationValueCounts.begin(), rec.transformationValueCounts.end(),
                                         qint64(0));
    input.require(total == qint64(rec.transformationValues.size()), "transformation values differ from their counts");
    // Names, types and applied-to file names are parallel lists with one entry per transformation,
    // so an index valid in one must be valid in the others.
    input.require(rec.transformationNames.size() == qsizetype(rec.transformationTypes.size()) &&
                      rec.appliedToFileNames.size() == qsizetype(rec.transformationTypes.size()),
                  "transformation lists differ in length");
}

// A fully read file saved again must read back with the same contents.
void checkRoundTrip(const FuzzInput& input, const VmrFileRecord& rec)
{
    const QString path = input.scratchPath(".vmr");
    QString why;
    input.require(writeVmrFile(path, rec, why), "a VMR that was read can not be written");
    VmrFileRecord back;
    input.require(readVmrFile(path, back, why), "a written VMR can not be read");
    // Only the dimensions, the voxels and the transformation lists are compared. A field added to
    // the record is not covered by the round trip until it is listed here.
    input.require(back.dimX == rec.dimX && back.dimY == rec.dimY && back.dimZ == rec.dimZ &&
                      back.voxels == rec.voxels && back.transformationNames == rec.transformationNames &&
                      back.transformationTypes == rec.transformationTypes &&
                      back.appliedToFileNames == rec.appliedToFileNames &&
                      sameFloats(back.transformationValues, rec.transformationValues),
                  "a written VMR reads back differently");
}

// Reads the same input eight times, four scopes with two option sets each, then once more into a
// buffer of the caller's. Each read gets a fresh record, so nothing left from an earlier one can
// hide a missing value.
void readRecords(const FuzzInput& input)
{
    const VmrReadScope scopes[] = {VmrReadScope::Dimensions, VmrReadScope::Voxels, VmrReadScope::Offsets,
                                   VmrReadScope::Full};
    for (VmrReadScope scope : scopes) {
        for (int variant = 0; variant < 2; ++variant) {
            VmrReadOptions options;
            options.scope = scope;
            // Variant 0 leaves both options off and variant 1 turns both on; the mixed settings
            // are not tried.
            options.acceptNewerVersions = variant == 1;
            options.refuseCrossCorrelation = variant == 1;
            VmrFileRecord rec;
            QString why;
            const bool ok = readVmrFile(input.path(), rec, why, options);
            input.requireReason(ok, why, "readVmrFile");
            if (ok)
                checkRecord(input, rec, scope);
            // Only the full scope with both options off goes on to the round trip, so an input is
            // written and reread at most once here.
            if (ok && scope == VmrReadScope::Full && variant == 0)
                checkRoundTrip(input, rec);
        }
    }
    // A target buffer smaller than the volume is refused, never overrun.
    std::vector<unsigned char> small(7);
    VmrReadOptions options;
    // The record gets a bare pointer and a size, so the vector has to outlive the call. With 7
    // bytes, a volume of 2 x 2 x 2 = 8 voxels is already too large.
    options.voxelTarget = small.data();
    options.voxelTargetSize = qint64(small.size());
    VmrFileRecord rec;
    QString why;
    input.requireReason(readVmrFile(input.path(), rec, why, options), why, "readVmrFile into a buffer");
}

// Runs each document reader on a document of its own, so the outcome of one cannot influence the
// next. Each call stands between beginOperation and the requireMessage that judges its result; a
// new case needs the same order.
void readDocuments(FuzzInput& input)
{
    {
        CerebrixZnDoc doc;
        doc.TypeExtension = QStringLiteral(".vmr");
        // Taken after the type extension is set and right before the load, so that any difference
        // found later comes from the load.
        const VolumeState before = stateOf(doc);
        input.beginOperation();
        const bool ok = doc.load(input.path());
        input.requireMessage(ok, "CerebrixZnDoc::load");
        // The comparison only counts after a refusal, as a successful load is meant to change the
        // document.
        input.require(ok || sameState(before, stateOf(doc)), "a refused VMR changed the document");
        if (ok)
            input.require(qint64(doc.VMRData.size()) == qint64(doc.ResolutionX) * doc.ResolutionY * doc.DimZ,
                          "the document's volume differs from its dimensions");
    }
    {
        CerebrixZnDoc doc;
        // The reload starts from a filled document, so a refusal has 120 known voxels to preserve,
        // where the open above started without a volume.
        fillPrimary(doc);
        const VolumeState before = stateOf(doc);
        input.beginOperation();
        const bool ok = doc.readVMR(input.path(), true);
        input.requireMessage(ok, "CerebrixZnDoc::readVMR reload");
        input.require(ok || sameState(before, stateOf(doc)), "a refused reload changed the document");
    }
    // fit 0 passes neither flag, 1 the first and 2 the second; both together are not tried.
    for (int fit = 0; fit < 3; ++fit) {
        CerebrixZnDoc doc;
        fillPrimary(doc);
        const VolumeState before = stateOf(doc);
        input.beginOperation();
        doc.loadSecondaryVMR(input.path(), fit == 1, fit == 2);
        // The call's outcome is read from the document: the secondary file name equals the input
        // path only once the load has taken the file. A loader that set the name before it could
        // still fail would be counted as successful here.
        const bool loaded = doc.SecondaryVMRFileName == input.path();
        input.requireMessage(loaded, "CerebrixZnDoc::loadSecondaryVMR");
        input.require(loaded || sameState(before, stateOf(doc)), "a refused secondary volume changed the document");
        // The grid is taken from the document after the load, so the check holds whichever fitting
        // choice was used.
        if (loaded)
            input.require(qint64(doc.SecondaryVMRData.size()) == qint64(doc.ResolutionX) * doc.ResolutionY * doc.DimZ,
                          "the secondary volume differs from the primary grid");
    }
    for (int withBuffer = 0; withBuffer < 2; ++withBuffer) {
        CerebrixZnDoc doc;
        fillPrimary(doc);
        std::vector<unsigned char> buffer(withBuffer ? 6 * 5 * 4 : 0);
        // With a buffer of 120 bytes the dimensions start at 0, without one at -1. Both starting
        // states are given to the reader, which returns the dimensions through the same variables.
        int dx = withBuffer ? 0 : -1, dy = dx, dz = dx, ox = 0, oy = 0, oz = 0;
        input.beginOperation();
        const bool ok = doc.readVMR(input.path(), buffer, dx, dy, dz, ox, oy, oz);
        input.requireMessage(ok, "CerebrixZnDoc::readVMR into a buffer");
        // The buffer may be larger than the volume, since a 120 byte buffer can receive a smaller
        // one; only a shorter buffer is an error.
        if (ok)
            input.require(qint64(buffer.size()) >= qint64(dx) * dy * dz, "the buffer is smaller than the volume read");
    }
}

// The dimensions from the first call are handed on to the second whether or not it succeeded, so
// the volume reader also meets the values left by a failed query.
void readGlobals(FuzzInput& input)
{
    int dx = 0, dy = 0, dz = 0;
    input.beginOperation();
    input.requireMessage(gGetDimsVMR(input.path(), dx, dy, dz), "gGetDimsVMR");
    // 64 bytes hold at most a 4 x 4 x 4 volume. The real capacity goes along as the last argument,
    // because the pointer alone does not tell it.
    std::vector<unsigned char> buffer(64);
    input.beginOperation();
    input.requireMessage(gReadVMR(input.path(), dx, dy, dz, buffer.data(), false, qint64(buffer.size())), "gReadVMR");
}

}  // namespace

// libFuzzer calls this many times in one process, so the globals are reset before anything else;
// otherwise a result could depend on earlier inputs and a failing input might not fail when run
// alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    resetDocumentGlobals();
    FuzzInput input(data, size, ".vmr");
    readRecords(input);
    readDocuments(input);
    readGlobals(input);
    return 0;
}
