// ".map" slice-map files: the reader, a round trip of what was read, and the
// document's loader, which must leave the project's maps and settings as
// they were when it refuses a file.

#include "document/cerebrix_zn_doc.h"
#include "fuzz/fuzz_support.h"
#include "maps/slice_map_file.h"

#include <cstring>

namespace {

void readRecord(const FuzzInput& input)
{
    SliceMapHeader h;
    std::vector<std::vector<float>> maps;
    QString why;
    const bool ok = readSliceMapFile(input.path(), h, maps, why);
    input.requireReason(ok, why, "readSliceMapFile");
    if (!ok)
        return;
    input.require(maps.size() == size_t(h.nrOfSlices), "the maps are not one per slice");
    const QString path = input.scratchPath(".map");
    input.require(writeSliceMapFile(path, h, maps, why), "slice maps that were read can not be written");
    SliceMapHeader back;
    std::vector<std::vector<float>> backMaps;
    input.require(readSliceMapFile(path, back, backMaps, why), "written slice maps can not be read");
    bool same = backMaps.size() == maps.size();
    for (size_t s = 0; same && s < maps.size(); ++s)   // bit for bit: NaN values count as equal
        same = backMaps[s].size() == maps[s].size() &&
               (maps[s].empty() || std::memcmp(backMaps[s].data(), maps[s].data(), maps[s].size() * 4) == 0);
    input.require(same && back.rows == h.rows && back.nrOfSlices == h.nrOfSlices,
                  "written slice maps read back differently");
}

void readIntoDocument(FuzzInput& input)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".fmr");
    doc.NrOfSlices = 3;
    doc.ResolutionY = 2;
    doc.ResolutionX = 2;
    doc.sliceMaps.assign(3, std::vector<float>(4, 1.0f));
    doc.currentMapType = 5;
    input.beginOperation();
    const bool ok = doc.loadFMRMaps(input.path());
    input.requireMessage(ok, "CerebrixZnDoc::loadFMRMaps");
    input.require(ok || (doc.currentMapType == 5 && doc.sliceMaps[2][3] == 1.0f), "a refused file changed the maps");
    input.require(doc.sliceMaps.size() == 3, "the slice maps are not one per slice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".map");
    readRecord(input);
    readIntoDocument(input);
    return 0;
}
