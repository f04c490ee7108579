// SSM mappings: the three readers on any bytes, and a read mapping written
// and read back unchanged.

#include "fuzz/fuzz_support.h"
#include "surface/alignment/ssm_file.h"

// Gives the same bytes to each reader with a small fixed geometry of 4 vertices here and 6 in the
// second mesh. Only the view's mapping is written and read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".ssm");
    SurfaceMesh mesh;
    mesh.surfaceType = 2;
    mesh.nrOfVertices = 4;
    const bool single = readSphereToSphereMappingForSingleStudy(input.path(), mesh);
    // Checked both ways: success must leave a mapping on the mesh, and failure must leave none.
    input.require(single == (sphereMappingOf(mesh) != nullptr), "a mapping read is not kept, or a failed one is");
    std::vector<int> view;
    // Four entries are expected, each an index from 0 to 5.
    if (readSphereToSphereMapping(input.path(), 4, 6, false, view)) {
        input.require(view.size() == 4, "the view's mapping has another size");
        for (int e : view)
            input.require(e >= 0 && e < 6, "a mapping entry lies outside the second mesh");
        QString why;
        const QString copy = input.scratchPath(".ssm");
        input.require(saveSphereToSphereMapping(copy, view.data(), 4, 6, why), "a mapping read can not be written");
        std::vector<int> back;
        input.require(readSphereToSphereMapping(copy, 4, 6, false, back) && back == view,
                      "a written mapping reads back differently");
    }
    // Every cell starts at -1, so any other value in column 1 after a failure shows a write.
    std::vector<std::vector<int>> table(4, std::vector<int>(2, -1));
    if (!readSphereToSphereMappingForMultiStudy(input.path(), 1, table))
        for (const auto& row : table)
            input.require(row[1] == -1, "a failed read wrote into the table");
    return 0;
}
