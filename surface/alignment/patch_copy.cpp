/*
 * Carries patches of interest from one mesh to another through a vertex map and saves them as a
 * new POI file. Both entry points load the giver's patches, build a copied set for the receiver
 * with gatherCopiedPatches, add the label vertices and offer the set to replacePatches, which may
 * refuse. Then saveAndShow writes the file, reloads the receiving mesh alone and reads the patches
 * back from that file. References to scene meshes and their patches are used only up to that
 * reload.
 */
#include "surface/alignment/patch_copy.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/scene_sphere_mapping.h"
#include "surface/alignment/ssm_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "surface/scene/surface_scene.h"

#include <QFileInfo>

#include <memory>
#include <new>

namespace {

// Free as a marker because at most 255 patches are accepted, which leaves 254 as the highest patch
// index.
constexpr std::uint8_t kNoPatch = 255;


bool bothExist(const QString& a, const QString& b)
{
    return QFileInfo::exists(a) && QFileInfo::exists(b);
}

// The copied set made for `mesh`, or null after the message.
std::unique_ptr<MeshPatchesOfInterest> copiedSet(SurfaceMesh& mesh, const MeshPatchesOfInterest& giver,
                                                 int giverVertices, const std::vector<int>& map)
{
    auto fresh = std::make_unique<MeshPatchesOfInterest>();
    // Has to be set before the gathering, which carries m_Mesh over from the set it replaces.
    fresh->m_Mesh = &mesh;
    if (!gatherCopiedPatches(giver, giverVertices, map, *fresh))
        return nullptr;
    return fresh;
}

// The patches are saved first because loadMesh replaces the scene's content, the receiver
// included. After that the mesh is reached through current(), not through the old reference. A
// failed save returns with the scene not yet reloaded.
bool saveAndShow(AlignmentSceneOps& ops, SurfaceMesh& receiver, const QString& meshFile, const QString& out)
{
    if (!savePOIFile(receiver, out))
        return false;
    if (!ops.loadMesh(meshFile) || !ops.scene().current())
        return false;
    return loadPOIFile(*ops.scene().current(), out, false);
}

}  // namespace

// Works in two passes over the map, as in a counting sort: the first labels the receiving vertices
// and counts them per patch, the second places them in one shared vertex array. Everything is
// built in local objects and moved into out at the end, so running out of memory leaves out as it
// was.
bool gatherCopiedPatches(const MeshPatchesOfInterest& giver, int T, const std::vector<int>& map,
                         MeshPatchesOfInterest& out)
{
    const int P = giver.m_NrOfPOIs;
    if (P > 255) {
        showWarningMessageBox(QStringLiteral("ERROR: A mesh holds at most 255 patches of interest."));
        return false;
    }
    try {
        std::vector<std::uint8_t> giverLabel(size_t(std::max(T, 0)), kNoPatch), receiverLabel(map.size(), kNoPatch);
        // Patches are written in ascending order, so where they overlap the later one overwrites
        // the label. Vertices outside 0 to T - 1 are passed over.
        for (int p = 0; p < P; ++p)
            for (int v : giver.verticesOf(p))
                if (v >= 0 && v < T)
                    giverLabel[size_t(v)] = std::uint8_t(p);
        std::vector<std::int32_t> counts(size_t(P), 0), offsets(size_t(P), 0);
        // Receiving vertices whose entry lies outside the giver keep kNoPatch and end up in no
        // patch.
        for (size_t j = 0; j < map.size(); ++j)
            if (map[j] >= 0 && map[j] < T) {
                receiverLabel[j] = giverLabel[size_t(map[j])];
                if (receiverLabel[j] != kNoPatch)
                    ++counts[receiverLabel[j]];
            }
        // Each block starts where the one before it ends: counts {2, 0, 3} give offsets {0, 2, 2}
        // and 5 vertices in total. An empty patch shares its offset with the next one.
        for (int p = 1; p < P; ++p)
            offsets[size_t(p)] = offsets[size_t(p - 1)] + counts[size_t(p - 1)];
        std::vector<std::int32_t> vertices(size_t(P > 0 ? offsets[size_t(P - 1)] + counts[size_t(P - 1)] : 0));
        // A write position per patch that moves on with each vertex, while offsets keeps the block
        // starts. As j ascends, the vertices within each block are in ascending order.
        std::vector<std::int32_t> next = offsets;
        for (size_t j = 0; j < map.size(); ++j)
            if (receiverLabel[j] != kNoPatch)
                vertices[size_t(next[receiverLabel[j]]++)] = std::int32_t(j);

        MeshPatchesOfInterest fresh;
        fresh.m_Mesh = out.m_Mesh;
        fresh.m_NrOfPOIs = P;
        fresh.m_POINames = giver.m_POINames.mid(0, P);
        fresh.m_InfoTextFiles = giver.m_InfoTextFiles.mid(0, P);
        // The giver's lists may be shorter than its patch count; they are padded so that each
        // patch has an entry.
        while (fresh.m_POINames.size() < P)
            fresh.m_POINames.append(QString());
        while (fresh.m_InfoTextFiles.size() < P)
            fresh.m_InfoTextFiles.append(QString());
        fresh.m_NrOfVertices = std::move(counts);
        fresh.m_VertexOffsets = std::move(offsets);
        fresh.m_Vertices = std::move(vertices);
        fresh.m_LabelVertices.assign(size_t(P), 0);
        fresh.m_ColorR = giver.m_ColorR;
        fresh.m_ColorG = giver.m_ColorG;
        fresh.m_ColorB = giver.m_ColorB;
        fresh.m_ShowPOI.assign(size_t(P), 0);
        fresh.m_Modified = true;
        out = std::move(fresh);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Not enough memory !"));
        return false;
    }
    return true;
}

// For example, "/d/S1.srf" with "/p/Atlas.poi" gives "/d/S1_Atlas_Copied.poi", next to the
// receiving mesh.
QString copiedPoiNameForMesh(const QString& receivingMeshFile, const QString& poiFile)
{
    return removeExtension(receivingMeshFile) + QStringLiteral("_") +
           removeExtension(getFileNameFromFullFileName(poiFile)) + QStringLiteral("_Copied.poi");
}

// The mesh name is left out: "/d/S1_SPH.srf" with "/p/Atlas_LH.poi" gives
// "/d/Atlas_LH_Copied.poi", so copies of one POI file for two meshes in the same folder share a
// name.
QString copiedPoiNameForSphere(const QString& sourceMeshFile, const QString& poiFile)
{
    return combinePathAndFileName(getPathFromFullFileName(sourceMeshFile),
                                  removeExtension(getFileNameFromFullFileName(poiFile)) + QStringLiteral("_Copied.poi"));
}

bool copyPOIsFromMesh1ToMesh2(AlignmentSceneOps& ops, const QString& poiFile, const QString& ssmFile)
{
    SurfaceScene& scene = ops.scene();
    if (!bothExist(poiFile, ssmFile) || scene.meshCount != 2)
        return false;
    if (!readSceneSphereMapping(scene, ssmFile, true))
        return false;
    // Copied, because the inverse file read further down goes through the same mapping in the
    // alignment state.
    const std::vector<int> map = alignmentStateOf(scene).mapping.entries;
    SurfaceMesh& giverMesh = scene.meshes[0];
    SurfaceMesh& receiver = scene.meshes[1];
    scene.setCurrentMesh(0);
    if (!loadPOIFile(giverMesh, poiFile, false))
        return false;
    scene.setCurrentMesh(1);
    const MeshPatchesOfInterest& giver = *patchesOf(giverMesh);
    std::unique_ptr<MeshPatchesOfInterest> copy = copiedSet(receiver, giver, giverMesh.nrOfVertices, map);
    if (!copy)
        return false;
    // The map leads from receiver to giver, but a label vertex is known on the giver and needs the
    // other direction. That comes from a file beside the SSM file, "x.ssm" giving "x_INV.ssm";
    // without it the labels stay at vertex 0.
    const QString inverse = removeExtension(ssmFile) + QStringLiteral("_INV.ssm");
    if (QFileInfo::exists(inverse) && readSceneSphereMapping(scene, inverse, false)) {
        const std::vector<int>& inv = alignmentStateOf(scene).mapping.entries;
        for (int p = 0; p < copy->m_NrOfPOIs && p < int(giver.m_LabelVertices.size()); ++p) {
            const int label = giver.m_LabelVertices[size_t(p)];
            if (label >= 0 && size_t(label) < inv.size() && inv[size_t(label)] < receiver.nrOfVertices)
                copy->m_LabelVertices[size_t(p)] = inv[size_t(label)];
        }
    }
    if (!replacePatches(receiver, std::move(copy)))
        return false;   // the user kept the receiver's patches
    // A copy of the name, since the receiver it belongs to is replaced when saveAndShow reloads
    // the mesh.
    const QString meshFile = receiver.fileName;
    return saveAndShow(ops, receiver, meshFile, copiedPoiNameForMesh(meshFile, poiFile));
}

bool copyPOIsFromTargetSphere(AlignmentSceneOps& ops, const QString& poiFile, const QString& sourceMeshFile,
                              const QString& ssmFile)
{
    if (!bothExist(poiFile, sourceMeshFile) || !QFileInfo::exists(ssmFile))
        return false;
    // The same sphere is loaded twice so that one copy can hold the giver's patches while the
    // other receives the new set. Both have V vertices, which therefore serves as the giver's
    // count too.
    if (!ops.loadMesh(sourceMeshFile) || !ops.addMesh(sourceMeshFile))
        return false;
    SurfaceScene& scene = ops.scene();
    SurfaceMesh& receiver = scene.meshes[0];
    SurfaceMesh& giverMesh = scene.meshes[1];
    giverMesh.visible = false;
    scene.setCurrentMesh(0);
    const int V = receiver.nrOfVertices;
    std::vector<int> map;
    // From here until the patches are loaded, a failure reloads the sphere so that the hidden
    // second copy does not stay in the scene.
    if (!readSphereToSphereMappingColumn(ssmFile, V, map)) {
        ops.loadMesh(sourceMeshFile);
        return false;
    }
    scene.setCurrentMesh(1);
    if (!loadPOIFile(giverMesh, poiFile, false)) {
        ops.loadMesh(sourceMeshFile);
        return false;
    }
    scene.setCurrentMesh(0);
    const MeshPatchesOfInterest& giver = *patchesOf(giverMesh);
    std::unique_ptr<MeshPatchesOfInterest> copy = copiedSet(receiver, giver, V, map);
    if (!copy)
        return false;
    // Both meshes come from the same file and share their vertex numbering, so the label vertices
    // are taken over by number without an inverse map.
    for (int p = 0; p < copy->m_NrOfPOIs && p < int(giver.m_LabelVertices.size()); ++p)
        copy->m_LabelVertices[size_t(p)] = giver.m_LabelVertices[size_t(p)];
    if (!replacePatches(receiver, std::move(copy)))
        return false;   // the user kept the receiver's patches
    return saveAndShow(ops, receiver, sourceMeshFile, copiedPoiNameForSphere(sourceMeshFile, poiFile));
}
