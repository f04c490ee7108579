// Philips PAR files: the text reader, the REC layout from its image table,
// the file reader and the header page.

#include "fuzz/fuzz_support.h"
#include "import/headers/header_pages.h"
#include "import/headers/philips_par.h"

// Parses the same PAR bytes twice, once from memory to derive the REC layout and once from disk to
// build the header page. Each header record is initialised before a reader fills it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".par");
    checkHostileInputs(".par", [](const QString& p, QString& w) {
        philipshdr r;
        initPhilipsHeader(&r);
        return readPhilipsHeader(p, &r);
    });
    philipshdr text;
    initPhilipsHeader(&text);
    readPhilipsHeaderText(input.bytes(), text);
    PhilipsRecLayout layout;
    QString why;
    // Inputs that yield no layout are simply passed over. An accepted one with 3 slices and 2
    // volumes must hold 6 indices.
    if (philipsRecLayout(text, layout, why))
        input.require(layout.recIndex.size() == size_t(layout.slices) * size_t(layout.volumes),
                      "a layout has one REC image for each slice of each volume");
    philipshdr file;
    initPhilipsHeader(&file);
    input.require(readPhilipsHeader(input.path(), &file), "an existing PAR file can not be opened");
    (void)makePhilipsHeaderHTML(input.path(), &file);
    (void)philipsCompanionFile(input.path());
    return 0;
}
