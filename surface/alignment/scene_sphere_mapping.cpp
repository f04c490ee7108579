/*
 * Carries sphere mappings between the scene's meshes 0 and 1, the mapping array in its alignment
 * state and SSM files. The array is filled by a plain nearest-vertex mapping, by reading a file,
 * or by the batch path, which also completes missing entries and saves each result. Resampling
 * then consumes it, and accepts it only when it leads from mesh 0 and both vertex counts still
 * match. The batch path first arranges the standard sphere and the aligned one through the scene
 * operations it is handed; the group variant repeats that for each entry.
 */
#include "surface/alignment/scene_sphere_mapping.h"

#include "app/settings_globals.h"
#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/ssm_file.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/scene/surface_scene.h"

#include <algorithm>
#include <new>

namespace {

const QString kNoMapping = QStringLiteral("ERROR: No sphere-to-sphere mapping data available.");

// The upper-case base name with the curvature ending removed, and whether one was.
QString alignedBase(const QString& entry, bool& sphereEnding)
{
    QString name = removeExtension(getFileNameFromFullFileName(entry)).toUpper();
    sphereEnding = true;
    // The longer ending is tried first because it also ends with the shorter one: the other way
    // round, "S1_RECOSM_SPH_CURVATURE" would leave "S1_RECOSM" instead of "S1".
    for (const QString& ending : {QStringLiteral("_RECOSM_SPH_CURVATURE"), QStringLiteral("_SPH_CURVATURE")})
        if (name.endsWith(ending)) {
            name.remove(ending);
            return name;
        }
    sphereEnding = false;
    return name;
}

// The full mapping from mesh `from` to the other of meshes 0 and 1, written.
bool writeCompleteMapping(SurfaceScene& scene, int from, const QString& fileName)
{
    const SurfaceMesh& source = scene.meshes[size_t(from)];
    const SurfaceMesh& target = scene.meshes[size_t(1 - from)];
    std::vector<int> entries;
    WorkerPool pool(std::max(NrOfWorkerThreads, 1));
    mapSphereToSphere(source, target, entries, &pool);
    QString why;
    // The walk leaves -1 for vertices it never reaches. They are filled here, or the call fails
    // before the scene's array is touched.
    if (!completeSphereMapping(source, target, entries, why)) {
        showWarningMessageBox(why);
        return false;
    }
    AlignmentState& a = alignmentStateOf(scene);
    // Copied rather than moved, since the save below still reads the entries. The array is set
    // before the save, so it stays in the scene even when writing fails.
    a.mapping = {entries, from, source.nrOfVertices, target.nrOfVertices};
    if (!saveSphereToSphereMapping(fileName, entries.data(), int(entries.size()), target.nrOfVertices, why)) {
        showWarningMessageBox(QStringLiteral("ERROR: Could not write the SSM file: %1").arg(why));
        return false;
    }
    return true;
}

}  // namespace

bool mapSphereToSphereInScene(SurfaceScene& scene, bool fromMesh0)
{
    if (scene.meshCount != 2) {
        showInfoMessageBox(QStringLiteral("INFO: You must have loaded exactly two spherical surface meshes !"));
        return false;
    }
    const int from = fromMesh0 ? 0 : 1;
    const SurfaceMesh& source = scene.meshes[size_t(from)];
    const SurfaceMesh& target = scene.meshes[size_t(1 - from)];
    try {
        std::vector<int> entries;
        WorkerPool pool(std::max(NrOfWorkerThreads, 1));
        mapSphereToSphere(source, target, entries, &pool);
        // Assigned only once the mapping has finished, so running out of memory during the search
        // leaves the previous array. Entries of -1 are not filled here, and resampling refuses an
        // array that holds one.
        alignmentStateOf(scene).mapping = {std::move(entries), from, source.nrOfVertices, target.nrOfVertices};
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    return true;
}

bool setSphereVerticesToHemiVertices(SurfaceScene& scene, bool longEdgeRule, float maxEdge)
{
    if (scene.meshCount != 2) {
        showInfoMessageBox(QStringLiteral("INFO: You must have loaded exactly two surface meshes !"));
        return false;
    }
    const AlignmentState& a = alignmentStateOf(scene);
    SurfaceMesh& mesh0 = scene.meshes[0];
    const SurfaceMesh& mesh1 = scene.meshes[1];
    if (const QString why = checkMappingForResampling(a.mapping, mesh0, mesh1); !why.isEmpty()) {
        if (a.mapping.isEmpty())
            showInfoMessageBox(why);
        else
            showWarningMessageBox(why);
        return false;
    }
    resampleMeshOntoMapping(mesh0, mesh1, a.mapping.entries, longEdgeRule, maxEdge);
    scene.setCurrentMesh(0);
    // Resampling changes positions and colour codes only, so the normals still belong to the old
    // shape until this runs.
    computeVertexNormals(mesh0);
    scene.meshes[1].visible = false;
    scene.updateCurrentMesh();
    return true;
}

bool readSceneSphereMapping(SurfaceScene& scene, const QString& fileName, bool reversed)
{
    if (scene.meshCount < 2)
        return false;
    const int n0 = scene.meshes[0].nrOfVertices, n1 = scene.meshes[1].nrOfVertices;
    AlignmentState& a = alignmentStateOf(scene);
    std::vector<int> entries;
    if (!readSphereToSphereMapping(fileName, n0, n1, reversed, entries))
        return false;
    // With n0 = 100 and n1 = 200, a reversed read records first mesh 1 with counts 200 and 100;
    // resampling, which needs first mesh 0, turns that down.
    a.mapping = {std::move(entries), reversed ? 1 : 0, reversed ? n1 : n0, reversed ? n0 : n1};
    return true;
}

QString ssmFileNameOf(const QString& sphereFile)
{
    return removeExtension(sphereFile) + QStringLiteral(".ssm");
}

QString inverseSsmFileNameOf(const QString& sphereFile)
{
    return removeExtension(sphereFile) + QStringLiteral("_INV.ssm");
}

bool createAndSaveSSMFile(AlignmentSceneOps& ops, const QString& sphereFile)
{
    if (!ops.loadMesh(sphereFile))
        return false;
    SurfaceScene& scene = ops.scene();
    const AlignmentState& a = alignmentStateOf(scene);
    if (!ops.createSphere(standardSphereTriangles(a), 100.0f, false))
        return false;
    scene.meshes[0].renderMode = 2;
    // The same file is read again so that it comes after the standard sphere: the direction
    // arguments below rely on mesh 0 being the standard sphere and mesh 1 the aligned one.
    if (!ops.addMesh(sphereFile))
        return false;
    if (scene.meshCount != 2) {
        showWarningMessageBox(kNoMapping);
        return false;
    }
    try {
        // Aligned to standard first, so that the scene keeps the standard-to-aligned array.
        if (!writeCompleteMapping(scene, 1, inverseSsmFileNameOf(sphereFile)))
            return false;
        ops.redraw();
        // A failure here leaves the inverse file already written on disk, and the result is still
        // false.
        if (!writeCompleteMapping(scene, 0, ssmFileNameOf(sphereFile)))
            return false;
        ops.redraw();
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    return true;
}

QString groupAlignedSphereName(const QString& entry)
{
    bool sphere = false;
    const QString base = alignedBase(entry, sphere);
    return combinePathAndFileName(getPathFromFullFileName(entry),
                                  base + (sphere ? QStringLiteral("_SPH_GROUPALIGNED.srf")
                                                 : QStringLiteral("_GROUPALIGNED.srf")));
}

QString pairAlignedSphereName(const QString& entry, const QString& targetPmpFile)
{
    bool sphere = false;
    const QString base = alignedBase(entry, sphere);
    const QString id = getPartUntilUnderscore(getFileNameFromFullFileName(targetPmpFile));
    // The id is put into the literal before the base name is joined on, so a "%1" within the base
    // name is left alone.
    return combinePathAndFileName(getPathFromFullFileName(entry),
                                  base + (sphere ? QStringLiteral("_SPH_ALIGNED_TO_%1.srf")
                                                 : QStringLiteral("_ALIGNED_TO_%1.srf"))
                                             .arg(id));
}

bool createAndSaveGroupSSMFiles(AlignmentSceneOps& ops, const QStringList& entries)
{
    bool all = true;
    for (const QString& entry : entries) {
        showBusyCursor();
        // Called on its own line rather than inside the && below, which would skip the remaining
        // entries after the first failure.
        const bool done = createAndSaveSSMFile(ops, groupAlignedSphereName(entry));
        hideBusyCursor();
        all = all && done;
    }
    return all;
}
