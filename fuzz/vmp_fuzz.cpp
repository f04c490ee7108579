// VMP map files of both layouts and old component files: the three readers,
// a round trip of what was read, and the document's loaders, which must
// leave both stores as they were when they refuse a file.

#include "document/cerebrix_zn_doc.h"
#include "fuzz/fuzz_support.h"
#include "maps/vmp_file.h"
#include "maps/vmp_native_file.h"

#include <cstring>

namespace {

// Bit for bit, so that NaN values read back as themselves count as equal.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // The sizes are compared first, so memcmp stays within both arrays; empty vectors skip it
    // because their data pointer may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Two maps count as equal by value bits, name and type; nothing else is looked at.
bool sameData(const VolumeMapAR& a, const VolumeMapAR& b)
{
    return sameBits(a.vmpData, b.vmpData) && a.vmpMapName == b.vmpMapName && a.vmpMapType == b.vmpMapType;
}

// Only an input with status Read goes on to be written as version 5, read again and compared map
// by map.
void readAnatomical(const FuzzInput& input)
{
    VmpARFileRecord rec;
    QString why;
    const VmpReadStatus status = readVmpFileAR(input.path(), 0, rec, why);
    // A native layout or a file without maps is an outcome of its own here, so it is passed on
    // like a success and not as a refusal that needs a reason.
    const bool silent = status == VmpReadStatus::NativeLayout || status == VmpReadStatus::NoMaps;
    input.requireReason(status == VmpReadStatus::Read || silent, why, "readVmpFileAR");
    if (status != VmpReadStatus::Read)
        return;
    const QString path = input.scratchPath(".vmp");
    input.require(writeVmpFileVersion5(path, rec.maps, rec.header, why), "maps that were read can not be written");
    VmpARFileRecord back;
    input.require(readVmpFileAR(path, 0, back, why) == VmpReadStatus::Read, "written maps can not be read");
    // The count is settled before the loop, so indexing back.maps by the positions of rec.maps
    // stays in range.
    bool same = back.maps.size() == rec.maps.size();
    for (size_t i = 0; same && i < rec.maps.size(); ++i)
        same = sameData(back.maps[i], rec.maps[i]);
    input.require(same, "written maps read back differently");
}

// Reads native maps with the caller's flag, then compares values, FDR tables and time courses
// after a trip through the version 6 writer.
void readNative(const FuzzInput& input, bool magic)
{
    MapStoreNR store;
    int version = 0;
    QString why;
    const VmpReadStatus status = readVmpFileNR(input.path(), magic, store, version, why);
    input.requireReason(status == VmpReadStatus::Read || status == VmpReadStatus::NoMaps, why, "readVmpFileNR");
    if (status != VmpReadStatus::Read)
        return;
    const QString path = input.scratchPath(".ica");
    input.require(writeVmpFileVersion6(path, store, 256, 256, 256, why), "native maps can not be written");
    MapStoreNR back;
    // The copy is read with the flag on, even when the input itself was read with it off.
    input.require(readVmpFileNR(path, true, back, version, why) == VmpReadStatus::Read,
                  "written native maps can not be read");
    bool same = back.CMPs.size() == store.CMPs.size();
    for (size_t i = 0; same && i < store.CMPs.size(); ++i)
        same = sameBits(back.CMPs[i].cmpData, store.CMPs[i].cmpData) &&
               sameBits(back.CMPs[i].cmpFDRTable, store.CMPs[i].cmpFDRTable) &&
               sameBits(back.CMPs[i].cmpTimeCourses, store.CMPs[i].cmpTimeCourses);
    input.require(same, "written native maps read back differently");
}

// Runs the reader alone, with no round trip; any status but Read must come with a reason.
void readOld(const FuzzInput& input)
{
    IcaOldFileRecord rec;
    QString why;
    const VmpReadStatus status = readIcaOldFile(input.path(), rec, why);
    input.requireReason(status == VmpReadStatus::Read, why, "readIcaOldFile");
}

// Gives a new document one map with a known value, then tries the input as an append and as a
// native file. Both loads use the same document, so the second meets whatever the first left.
void loadIntoDocument(FuzzInput& input)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = 256;
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 1;
    doc.vmpResolution = 1;
    doc.vmpNrOfMaps = 1;
    (void)doc.allocateVMPMemory1(1);   // a new document: nothing to ask
    // The storage must exist before the marker is set, and the map must hold at least four values
    // for index 3.
    doc.allocateVMPMemory2(1);
    // The marker 9 shows whether a refused append touched the map already held.
    doc.VMPs[0].vmpData[3] = 9.0f;
    input.beginOperation();
    const int added = doc.addVMPs(input.path());
    // Success must raise the count above 1; a refusal must leave one map with its marker intact.
    input.require(added == 1 ? doc.vmpNrOfMaps > 1 : doc.vmpNrOfMaps == 1 && doc.VMPs[0].vmpData[3] == 9.0f,
                  "a refused append changed the maps held");
    const int loaded = doc.loadCMPs(input.path(), false);
    // No native map was put into this document before, so a refusal has to leave the count at 0.
    input.require(loaded == 1 || doc.cmpNrOfMaps == 0, "a refused native file changed the native store");
}

}  // namespace

// Every reader gets the same input whatever the ones before made of it, as each step keeps its own
// records and a refusal ends only that step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".vmp");
    readAnatomical(input);
    readNative(input, true);
    // The second pass takes the same bytes with the flag off, so both ways through the native
    // reader are run.
    readNative(input, false);
    readOld(input);
    loadIntoDocument(input);
    return 0;
}
