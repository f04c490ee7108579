// Control files of the group data simulator: any bytes are read into a model
// that keeps its limits, or refused with a message.

#include "fuzz/fuzz_support.h"
#include "plugins/data_simulator/gds_file.h"

#include <string>

// Hands the input bytes to readGdsFile as a .gds file, after checkHostileInputs has run the same
// reader. The message must be empty exactly when the read succeeds; a refusal ends the run there,
// and a design that was read must keep the limits checked below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".gds");
    checkHostileInputs(".gds", [](const QString& p, QString& w) {
        GdsDesign r;
        std::string why;
        const bool ok = readGdsFile(p.toLocal8Bit().constData(), r, why);
        w = QString::fromStdString(why);
        return ok;
    });
    GdsDesign d;
    std::string why;
    const bool read = readGdsFile(input.path().toLocal8Bit().constData(), d, why);
    input.require(read == why.empty(), "a refusal without a message, or a message on success");
    if (!read)
        return 0;
    input.require(d.within.size() <= 3 && d.between.size() <= 1, "too many factors");
    for (const auto* factors : {&d.within, &d.between})
        for (const GdsFactor& f : *factors)
            input.require(!f.levels.empty() && f.levels.size() <= 20 && f.name.size() <= 199, "a factor beyond its limits");
    input.require(d.withinCells() <= 100 && d.trialsPerSubject() <= 100, "too many cells or trials");
    input.require(d.regions.size() <= 20, "too many regions");
    // One effect for each region and cell: 2 regions with 2 between and 3 within cells need 2 * 6
    // = 12 values, and no regions means no effects.
    input.require(d.effects.size() == d.regions.size() * size_t(d.betweenCells() * d.withinCells()),
                  "effects do not fill the table");
    input.require(d.nrOfVolumes() >= 1 && d.resolution >= 1 && d.experiment.size() <= 299, "unusable counts");
    return 0;
}
