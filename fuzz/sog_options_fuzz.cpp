// Options files of the group ICA: any bytes give a run name, counts within
// their limits and one path per component file, or a refusal naming why.

#include "fuzz/fuzz_support.h"
#include "plugins/group_unmixer/group_ica.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".txt");
    checkHostileInputs(".txt", [](const QString& p, QString& w) {
        sog::GroupOptions r;
        std::string why;
        const bool ok = sog::readGroupOptions(p.toLocal8Bit().constData(), r, why);
        w = QString::fromStdString(why);
        return ok;
    });
    sog::GroupOptions o;
    o.runName = "untouched";
    std::string why;
    const bool read = sog::readGroupOptions(input.path().toLocal8Bit().constData(), o, why);
    input.require(read == why.empty(), "a refusal without a reason, or one on success");
    if (!read) {
        input.require(o.runName == "untouched", "a refused file changed the options");
        return 0;
    }
    input.require(o.files() >= 2 && o.M >= 1 && o.paths.size() == size_t(o.files()), "unusable counts");
    for (const std::string& p : o.paths)
        input.require(!p.empty(), "an empty path");
    return 0;
}
