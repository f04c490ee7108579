/*
 * Animates one mesh into another and back by blending vertex positions and colours frame by frame.
 * Both meshes are loaded into the scene, the optional SSM files are turned into index columns that
 * pair their vertices, and each frame overwrites the first mesh from a saved copy of its start
 * state. Since the run changes that mesh, it ends by loading it again, also when it stops early
 * after both loads.
 */
#include "surface/alignment/mesh_to_mesh.h"

#include "foundation/feedback.h"
#include "surface/alignment/alignment_scene.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_overlay.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/scene/surface_scene.h"

#include <new>

namespace {
const SsmMessages kMessages{QStringLiteral("ERROR: Number of expected vertices does not match."),
                            QStringLiteral("ERROR: Number of expected vertices does not match."),
                            QStringLiteral("ERROR: A referenced vertex not found in mesh - incompatible SSM file?")};
// 100 steps of 0.01 up, 100 down, and the starting frame.
constexpr int kFrames = 201;
}  // namespace

std::vector<int> invertAndFillMapping(const std::vector<int>& forward, const SurfaceMesh& mesh, int& nonMapped,
                                      int& failed)
{
    const int n = int(forward.size());
    std::vector<int> inverse(forward.size(), -1);
    // Entries outside the range are skipped. For example, forward {1, 1, 0} gives inverse {2, 1,
    // -1}: vertex 1 takes the later of its two sources and vertex 2 stays a hole.
    for (int v = 0; v < n; ++v) {
        const int t = forward[size_t(v)];
        if (t >= 0 && t < n)
            inverse[size_t(t)] = v;
    }
    auto assigned = [n](int value) { return value >= 0 && value < n; };
    nonMapped = failed = 0;
    // Holes are filled in place in ascending order, so one filled earlier counts as assigned when
    // a later neighbour looks for a value. In the example above, vertex 2 with neighbour 0 takes
    // 2, which gives nonMapped 1 and failed 0.
    for (int v = 0; v < n; ++v) {
        if (assigned(inverse[size_t(v)]))
            continue;
        ++nonMapped;
        int value = -1;
        if (mesh.neighbors && v < mesh.neighbors->neighborLists.size()) {
            const QVector<int>& ring = mesh.neighbors->neighborLists[v];
            for (int k = 0; k < mesh.neighbors->neighborCounts[v] && value < 0; ++k) {
                const int w = ring[k];
                if (w >= 0 && w < n && assigned(inverse[size_t(w)]))
                    value = inverse[size_t(w)];
            }
        }
        if (value < 0) {
            value = 0;
            ++failed;
        }
        inverse[size_t(v)] = value;
    }
    return inverse;
}

// Each code is resolved with its own mesh, since the two meshes may give a code different colours.
// The channels are mixed linearly and cut to whole numbers: 100 and 200 at s = 0.25 give 125.
int blendColorCodes(int a, const SurfaceMesh& ma, int b, const SurfaceMesh& mb, float s)
{
    int first[3], second[3];
    getRGBfromColorVal(a, first[0], first[1], first[2], ma);
    getRGBfromColorVal(b, second[0], second[1], second[2], mb);
    int c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = int(s * float(second[k]) + (1 - s) * float(first[k]));
    return colorcode::packed(c[0], c[1], c[2]);
}

void morphMeshToMesh(AlignmentSceneOps& ops, const QString& mesh1File, const QString& mesh2File,
                     const QString& ssm1File, const QString& ssm2File, const std::function<void()>& frameShown)
{
    if (mesh1File.isEmpty() || mesh2File.isEmpty())
        return;
    if (!ops.loadMesh(mesh1File) || !ops.addMesh(mesh2File))
        return;
    SurfaceScene& scene = ops.scene();
    SurfaceMesh& first = scene.meshes[0];
    const SurfaceMesh& second = scene.meshes[1];
    scene.meshes[1].visible = false;
    scene.setCurrentMesh(0);
    // The columns and the blend use one vertex count n for both meshes, so unequal counts end the
    // run here.
    if (first.nrOfVertices != second.nrOfVertices) {
        showWarningMessageBox(QStringLiteral("ERROR: The two meshes have not the same number of vertices!"));
        ops.loadMesh(mesh1File);
        return;
    }
    const int n = first.nrOfVertices;
    std::vector<int> column1, column2;
    try {
        if (!ssm1File.isEmpty()) {
            std::vector<int> column0;
            if (!parseSsmFile(ssm1File, n, n, kMessages, column0)) {
                ops.loadMesh(mesh1File);
                return;
            }
            // The first SSM file is used backwards, so its column is inverted; the second is used
            // as read.
            int nonMapped = 0, failed = 0;
            column2 = invertAndFillMapping(column0, first, nonMapped, failed);
            appendLogLine(QStringLiteral(" "));
            appendLogLine(QStringLiteral("// Mesh morphing: # of nonmapped vertices: %1, # of failed vertex "
                                         "replacements: %2")
                              .arg(nonMapped)
                              .arg(failed));
        }
        if (!ssm2File.isEmpty() && !parseSsmFile(ssm2File, n, n, kMessages, column1)) {
            ops.loadMesh(mesh1File);
            return;
        }
        // Every frame blends from these start values. Blending from the mesh itself would add up
        // the earlier frames, as its arrays are overwritten below.
        const std::vector<float> x(first.vertexX.begin(), first.vertexX.begin() + n),
            y(first.vertexY.begin(), first.vertexY.begin() + n), z(first.vertexZ.begin(), first.vertexZ.begin() + n);
        const std::vector<int> codes(first.colorCodes.begin(), first.colorCodes.begin() + n);
        float t = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            // A triangle wave: t = 0.25 and t = 1.75 both give s = 0.25. Since t is a sum of
            // rounded floats, the turning point and the end are met only approximately.
            const float s = t <= 1 ? t : 2 - t;
            for (int v = 0; v < n; ++v) {
                // The columns are chained, an empty one standing for the identity: with column2[5]
                // = 9 and column1[9] = 12, vertex 5 moves towards vertex 12 of the second mesh.
                int w = column2.empty() ? v : column2[size_t(v)];
                if (!column1.empty())
                    w = column1[size_t(w)];
                const size_t k = size_t(v), q = size_t(w);
                first.vertexX[k] = (1 - s) * x[k] + s * second.vertexX[q];
                first.vertexY[k] = (1 - s) * y[k] + s * second.vertexY[q];
                first.vertexZ[k] = (1 - s) * z[k] + s * second.vertexZ[q];
                first.colorCodes[k] = blendColorCodes(codes[k], first, second.colorCodes[q], second, s);
            }
            // The normals depend on the positions just written, so they are computed before the
            // scene is updated and the frame shown.
            computeVertexNormals(first);
            scene.updateCurrentMesh();
            if (frameShown)
                frameShown();
            t += 0.01f;
        }
    } catch (const std::bad_alloc&) {
        showCriticalErrorMessageBox(QStringLiteral("ERROR: Insufficient memory!"));
    }
    // Also reached after running out of memory, possibly in mid-run, and brings back the unblended
    // mesh.
    ops.loadMesh(mesh1File);
}
