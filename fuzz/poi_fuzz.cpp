// POI files: any text is read or refused without harm, a read store keeps
// every vertex on the mesh, and what was read is written and read back alike.

#include "fuzz/fuzz_support.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".poi");
    SurfaceMesh mesh;
    mesh.surfaceType = 0;
    mesh.nrOfVertices = 36;
    if (!loadPOIFile(mesh, input.path(), false))
        return 0;
    const MeshPatchesOfInterest* p = patchesOf(mesh);
    if (!p)
        return 0;  // a file without POIs
    input.require(p->m_NrOfPOIs <= 255, "more than 255 POIs were read");
    for (const int v : p->m_Vertices)
        input.require(v >= 0 && v < 36, "a vertex is off the mesh");
    input.require(int(p->m_Vertices.size()) == p->usedLength(), "the vertex list and the blocks disagree");
    const QString copy = input.scratchPath(".poi");
    if (!savePOIFile(mesh, copy))
        return 0;  // a name with a double quote
    SurfaceMesh again;
    again.surfaceType = 0;
    again.nrOfVertices = 36;
    input.require(loadPOIFile(again, copy, false), "a written file is refused");
    const MeshPatchesOfInterest* q = patchesOf(again);
    input.require(q && q->m_NrOfPOIs == p->m_NrOfPOIs && q->m_LabelVertices == p->m_LabelVertices,
                  "written POIs read back differently");
    for (int i = 0; q && i < p->m_NrOfPOIs; ++i)
        input.require(q->verticesOf(i) == p->verticesOf(i) && q->m_POINames[i] == p->m_POINames[i],
                      "written POIs read back differently");
    return 0;
}
