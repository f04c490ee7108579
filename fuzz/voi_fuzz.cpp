// VOI text files: read into an empty list and appended to a small one; a
// refused file leaves the list as it was, a read list is consistent and its
// written text reads back the same.

#include "fuzz/fuzz_support.h"
#include "roi/voi_file.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".voi");
    checkHostileInputs(".voi", [](const QString& p, QString&) { VoiList list; return loadVOIFile(list, p, false); });
    checkHostileTargets(".voi", [](const QString& p, QString&) { VoiList list; return saveVOIFile(list, p); });
    const QString folder = QFileInfo(input.path()).absolutePath();
    for (const bool append : {false, true}) {
        VoiList list;
        if (append) {
            list.voiNames = {QStringLiteral("A_S1"), QStringLiteral("B_S2")};
            list.nrOfVOIs = 2;
            list.voiNrOfVoxels = {1, 0};
            list.voiFirstVoxel = {0, 1};
            list.voiVoxels = {1, 2, 3};
        }
        const VoiList before = list;
        const VoiLoadResult r = parseVoiText(input.bytes(), folder, append, list);
        input.require(list.consistent(), "list invariants hold");
        if (r.status != VoiLoadStatus::Loaded) {
            input.require(!r.message.isEmpty(), "a refusal or empty file says why");
            input.require(list.voiVoxels == before.voiVoxels && list.voiNames == before.voiNames,
                          "a refused file leaves the list alone");
            continue;
        }
        VoiList again;
        input.require(parseVoiText(voiFileText(list), folder, false, again).status == VoiLoadStatus::Loaded ||
                          list.nrOfVOIs == 0,
                      "written list reads back");
        input.require(again.voiVoxels == list.voiVoxels && again.voiNrOfVoxels == list.voiNrOfVoxels,
                      "voxels survive");
    }
    return 0;
}
