/*
 * Brings the curvature maps or folded vertices of several subjects onto one standard sphere and
 * combines them there. The file lists come from the scene's AlignmentState, and
 * readSubjectMappings turns the SSM files into one lookup column per subject. The curvature
 * functions use two spheres, mesh 0 for the result and mesh 1 as working space, and steer the
 * loads by choosing the current mesh. The shape function loads one folded mesh after another and
 * keeps its sums outside the scene, because each load replaces the meshes.
 */
#include "surface/alignment/curvature_averages.h"

#include "foundation/feedback.h"
#include "foundation/path_helpers.h"
#include "surface/alignment/alignment_runs.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_block.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/scene/surface_scene.h"

#include <new>

namespace {

const SsmMessages kMultiStudyMessages{
    QStringLiteral("ERROR: Number of expected vertices does not match."),
    QStringLiteral("ERROR: Number of expected vertices does not match."),
    QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};

// Subject i, counted from 0, owns the maps 4 * i to 4 * i + 3 on the common sphere; subject 2 has
// maps 8 to 11.
constexpr int kLevelsPerSubject = 4;

// Fewer than two entries give a silent false, while lists of unequal length are reported. After
// true, one index serves both lists.
bool enoughEntries(const AlignmentState& a)
{
    if (a.averageFiles.size() < 2)
        return false;
    if (a.averageMappings.size() != a.averageFiles.size()) {
        showWarningMessageBox(QStringLiteral("ERROR: Every subject needs one sphere-to-sphere mapping file."));
        return false;
    }
    return true;
}

// Null when the mesh has no map set or k is past its last map. A negative k is not checked.
std::vector<float>* mapValues(SurfaceMesh& mesh, int k)
{
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    return set && k < set->smpNrOfMaps() ? &set->maps[size_t(k)].smpData : nullptr;
}

}  // namespace

bool readSubjectMappings(const QStringList& ssmFiles, int standardVertices, std::vector<std::vector<int>>& columns)
{
    // Filled aside and moved out at the end, so the caller's columns are unchanged when one of the
    // files fails.
    std::vector<std::vector<int>> fresh(size_t(ssmFiles.size()));
    for (qsizetype i = 0; i < ssmFiles.size(); ++i)
        if (!parseSsmFile(ssmFiles[i], standardVertices, standardVertices, kMultiStudyMessages, fresh[size_t(i)])) {
            showWarningMessageBox(QStringLiteral("ERROR: The sphere-to-sphere mapping of subject %1 (\"%2\") can not "
                                                 "be used.")
                                      .arg(i + 1)
                                      .arg(ssmFiles[i]));
            return false;
        }
    columns = std::move(fresh);
    return true;
}

bool averageCurvatureSMPOrShapeOfSpheres(AlignmentSceneOps& ops)
{
    return alignmentStateOf(ops.scene()).averageShape ? averageShapeOfFoldedSpheres(ops)
                                                      : createProbabilityCurvatureMapOfSpheres(ops);
}

bool createProbabilityCurvatureMapOfSpheres(AlignmentSceneOps& ops)
{
    SurfaceScene& scene = ops.scene();
    const AlignmentState& a = alignmentStateOf(scene);
    if (!enoughEntries(a))
        return false;
    const QStringList files = a.averageFiles;
    const int n = int(files.size());
    // An added sphere becomes the current mesh, so this loadSMPs puts the first subject's 4 maps
    // on mesh 1. They serve as buffers of the right size; their values are overwritten before use.
    if (!ops.createSphere(standardSphereTriangles(a), 80.0f, false) ||
        !ops.createSphere(standardSphereTriangles(a), 90.0f, true) || !ops.loadSMPs(files[0]))
        return false;
    // Both references are taken after the second sphere was added, and hold only until loadMesh
    // below replaces the meshes.
    SurfaceMesh& mesh0 = scene.meshes[0];
    SurfaceMesh& mesh1 = scene.meshes[1];
    const int V = mesh0.nrOfVertices;
    std::vector<std::vector<int>> columns;
    if (!readSubjectMappings(a.averageMappings, V, columns))
        return false;
    scene.setCurrentMesh(0);
    for (int i = 0; i < n; ++i) {
        if (!(i == 0 ? ops.loadSMPs(files[i]) : ops.addSMPs(files[i])))
            return false;
        const int m = nrOfSurfaceMaps(mesh1);
        // After subject i mesh 0 must hold 4 * (i + 1) maps, so 8 after the second. A file with
        // another number of maps would shift the index of all later ones.
        if (nrOfSurfaceMaps(mesh0) != kLevelsPerSubject * (i + 1) || m != kLevelsPerSubject) {
            showWarningMessageBox(QStringLiteral("ERROR: The curvature maps of subject %1 (\"%2\") are not 4 maps.")
                                      .arg(i + 1)
                                      .arg(files[i]));
            return false;
        }
        for (int k = 0; k < m; ++k) {
            std::vector<float>& mine = *mapValues(mesh0, kLevelsPerSubject * i + k);
            std::vector<float>& aside = *mapValues(mesh1, k);
            const size_t N = std::min({aside.size(), mine.size(), size_t(V)});
            // The values are copied aside first because the reordering reads from any position.
            // With a column entry of 7 for vertex 0, mine[0] takes the old value of vertex 7; done
            // in place, later vertices could read values already replaced.
            std::copy(mine.begin(), mine.begin() + qsizetype(N), aside.begin());
            for (size_t v = 0; v < N; ++v)
                mine[v] = aside[size_t(columns[size_t(i)][v])];
        }
    }
    scene.setCurrentMesh(0);
    const QString folder = folderAboveOf(files[0]);
    const QString base = combinePathAndFileName(folder, QStringLiteral("AlignedCurvatureMaps_%1_Subjects").arg(n));
    const QString srf = base + QStringLiteral(".srf"), smp = base + QStringLiteral(".smp");
    // Saving comes before loadMesh, which drops both spheres; the scene then holds just the saved
    // mesh with all maps.
    if (!ops.saveMesh(srf, true) || !ops.saveSMPs(smp) || !ops.loadMesh(srf) || !ops.loadSMPs(smp))
        return false;
    if (SurfaceMapSet* set = surfaceMapsOf(scene.meshes[0])) {
        set->smpShownMaps.clear();
        // The second map of each subject is shown: with 3 subjects and 12 maps these are 1, 5 and
        // 9.
        for (int k = 0; kLevelsPerSubject * k < set->smpNrOfMaps(); ++k)
            set->smpShownMaps.push_back(kLevelsPerSubject * k + 1);
    }
    ops.updateMapDisplay();
    // Saved a second time, now that updateMapDisplay has coloured the mesh.
    return ops.saveMesh(srf, true);
}

bool averageShapeOfFoldedSpheres(AlignmentSceneOps& ops)
{
    SurfaceScene& scene = ops.scene();
    const AlignmentState& a = alignmentStateOf(scene);
    if (!enoughEntries(a))
        return false;
    const QStringList files = a.averageFiles;
    const int V = standardSphereVertices(a);
    // Sums are kept in double and turned to float only after the division, which limits rounding
    // over many subjects.
    std::vector<double> sx, sy, sz;
    std::vector<std::vector<int>> columns;
    try {
        sx.assign(size_t(V), 0.0);
        sy.assign(size_t(V), 0.0);
        sz.assign(size_t(V), 0.0);
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
        return false;
    }
    // The mappings are checked against the standard sphere, not whatever the scene holds.
    if (!readSubjectMappings(a.averageMappings, V, columns))
        return false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!ops.loadMesh(files[i]))
            return false;
        ops.redraw();
        const SurfaceMesh* m = scene.current();
        // The column entries index this mesh's vertices, so a mesh of another resolution must be
        // refused before the loop below.
        if (!m || m->nrOfVertices != V) {
            showWarningMessageBox(QStringLiteral("ERROR: Wrong number of vertices in loaded mesh file: %1.").arg(files[i]));
            return false;
        }
        const std::vector<int>& c = columns[size_t(i)];
        for (int v = 0; v < V; ++v) {
            const size_t w = size_t(c[size_t(v)]);
            sx[size_t(v)] += m->vertexX[w];
            sy[size_t(v)] += m->vertexY[w];
            sz[size_t(v)] += m->vertexZ[w];
        }
    }
    // Made only now, as the loads above would have replaced it. It supplies the triangles, and its
    // vertices then move to the mean positions: x values of 10 and 14 from two subjects give 12.
    if (!ops.createSphere(standardSphereTriangles(a), 90.0f, false))
        return false;
    SurfaceMesh& sphere = *scene.current();
    const double n = double(files.size());
    for (int v = 0; v < V && v < sphere.nrOfVertices; ++v) {
        sphere.vertexX[size_t(v)] = float(sx[size_t(v)] / n);
        sphere.vertexY[size_t(v)] = float(sy[size_t(v)] / n);
        sphere.vertexZ[size_t(v)] = float(sz[size_t(v)] / n);
    }
    // The normals still belong to the round sphere and have to follow the moved vertices.
    computeVertexNormals(sphere);
    scene.updateCurrentMesh();
    return true;
}

bool averageCurvatureOfSpheres(AlignmentSceneOps& ops)
{
    SurfaceScene& scene = ops.scene();
    const AlignmentState& a = alignmentStateOf(scene);
    if (!enoughEntries(a))
        return false;
    const QStringList files = a.averageFiles;
    if (!ops.createSphere(standardSphereTriangles(a), 80.0f, false) || !ops.loadSMPs(files[0]))
        return false;
    SurfaceMapSet* sums = surfaceMapsOf(scene.meshes[0]);
    if (!sums || sums->maps.empty())
        return false;
    // The first subject's file was loaded for the number and size of its maps. Its values are
    // zeroed because the loop adds that subject again.
    for (SurfaceMap& m : sums->maps)
        std::fill(m.smpData.begin(), m.smpData.end(), 0.0f);
    if (!ops.createSphere(standardSphereTriangles(a), 90.0f, true))
        return false;
    std::vector<std::vector<int>> columns;
    if (!readSubjectMappings(a.averageMappings, scene.meshes[0].nrOfVertices, columns))
        return false;
    // From here loadSMPs acts on mesh 1, so each subject's maps replace the previous ones there
    // and the sums on mesh 0 stay.
    scene.setCurrentMesh(1);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!ops.loadSMPs(files[i]))
            return false;
        const SurfaceMapSet* subject = surfaceMapsOf(scene.meshes[1]);
        // Maps are summed by index, so every subject needs as many maps as the first.
        if (!subject || subject->smpNrOfMaps() != sums->smpNrOfMaps()) {
            showWarningMessageBox(QStringLiteral("ERROR: SMP files contain different number of surface maps!"));
            return false;
        }
        const std::vector<int>& c = columns[size_t(i)];
        for (size_t k = 0; k < sums->maps.size(); ++k) {
            std::vector<float>& sum = sums->maps[k].smpData;
            const std::vector<float>& values = subject->maps[k].smpData;
            for (size_t v = 0; v < sum.size() && v < c.size(); ++v)
                sum[v] += values[size_t(c[v])];
        }
    }
    for (SurfaceMap& m : sums->maps)
        for (float& v : m.smpData)
            v /= float(files.size());
    return true;
}
