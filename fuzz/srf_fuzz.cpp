// SRF meshes: the reader, the record's invariants, a round trip through the
// writer, and the geometry that runs on every loaded mesh (normals, strips).

#include "fuzz/fuzz_support.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/srf_file.h"
#include "surface/mesh/triangle_strips.h"

// Reads a mesh, checks its invariants, writes it and compares the copy read back, then runs
// normals, colours and strips on the first mesh and checks the invariants again. Both a refused
// input and one read without a mesh stop early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size, ".srf");
    SurfaceMesh mesh;
    SrfExtras extras;
    QString why;
    const bool ok = readSrfFile(input.path(), mesh, extras, why);
    input.requireReason(ok, why, "readSrfFile");
    if (!ok || !mesh.holdsMesh())
        return 0;
    input.require(checkMeshInvariants(mesh).isEmpty(), "a mesh read breaks its invariants");
    // The reader hands the linked name over in the extras while the writer is given only the mesh,
    // so without this step the name could not come back.
    mesh.linkedMeshFile = extras.linkedMeshName;
    const QString copy = input.scratchPath(".srf");
    input.require(writeSrfFile(copy, mesh, why), "a mesh read can not be written");
    SurfaceMesh back;
    SrfExtras backExtras;
    input.require(readSrfFile(copy, back, backExtras, why), "a written mesh can not be read");
    input.require(back.nrOfVertices == mesh.nrOfVertices && back.triangles == mesh.triangles &&
                      back.colorCodes == mesh.colorCodes && back.stripElements == mesh.stripElements &&
                      backExtras.linkedMeshName == extras.linkedMeshName,
                  "a written mesh reads back differently");
    // The comparison with the copy is finished before these calls work on the mesh.
    computeVertexNormals(mesh);
    computeConvexConcaveColors(mesh);
    if (mesh.nrOfTriangles > 0)
        createTriangleStrip(mesh);
    input.require(checkMeshInvariants(mesh).isEmpty(), "normals or strips broke the mesh");
    return 0;
}
