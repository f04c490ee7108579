#include "surface/morphing/morphing_engine.h"

#include "surface/morphing/smoothing_pass.h"

#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/feedback.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/surface_map_service.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/srf_file.h"
#include "surface/mesh/surface_reconstruction.h"
#include "surface/scene/surface_scene.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>

namespace {

constexpr int kBlock = 1024;  // vertices per block of summed results

QString statusText(int i, int n, const QString& a, const QString& b)
{
    return QString::asprintf("Iteration: %i / %i    %s    %s", i, n, qPrintable(a), qPrintable(b));
}

bool linked(const SurfaceMesh& m)
{
    const size_t n = size_t(m.nrOfVertices);
    return m.linkedMeshOn && m.linkedX.size() >= n && m.linkedY.size() >= n && m.linkedZ.size() >= n;
}

bool lengthTermMayAct(const MorphingParameters& p)
{
    const bool force = p.distortionReductionForce != 0 || (p.distortionCorrection && p.endDistortionReductionForce != 0);
    return force && !p.smoothingMode;
}

// Data the terms would index but that is absent: the message, empty when all is there.
QString missingInput(const SurfaceMesh& m, const MorphingParameters& p, const MorphingInputs& in)
{
    if (lengthTermMayAct(p) && !p.useAverageLength && !referenceLengthsOf(m))
        return QStringLiteral("No reference mesh selected for length distortion computation!");
    if (p.alignmentMode && p.alignmentForce != 0) {
        const int s = p.selectedTargetMap;
        if (s < 1 || s > int(in.targetMaps.size()) || s > int(in.meshMaps.size()) || !in.targetMaps[size_t(s - 1)] ||
            !in.meshMaps[size_t(s - 1)])
            return QStringLiteral("ERROR: Target map %1 is not available on the sphere and the mesh.").arg(s);
        if (!(p.alignmentSphereRadius > 0))
            return QStringLiteral("ERROR: The alignment sphere radius must be positive.");
    }
    return {};
}

}  // namespace

MorphingOutcome runMorphing(SurfaceMesh& mesh, MorphingParameters& p, const MorphingInputs& in,
                            const MorphingHooks& hooks, int threads)
{
    const int V = mesh.nrOfVertices;
    if (!mesh.holdsMesh() || V <= 0 || !mesh.neighbors || !in.volume.data)
        return {};
    // Alignment needs target maps and maps on the mesh.
    if (in.targetMaps.empty() || in.meshMaps.empty())
        p.alignmentMode = false;
    if (const QString why = missingInput(mesh, p, in); !why.isEmpty()) {
        showWarningMessageBox(why);
        return {};
    }
    VertexTrianglesTable triangles;
    if (!mesh.noDeletedRegions && !triangles.buildFor(mesh))
        return {};

    const int N = std::max(p.nrOfMorphingIterations, 0);
    const int update = std::max(p.screenUpdatePeriod, 1);
    const int saveInterval = std::max(p.saveStepInterval, 1);
    if (p.alignmentMode)
        p.sphereCenter = {128, 128, 128};
    if (p.sphereMode) {
        double c[3] = {0, 0, 0};
        for (int v = 0; v < V; ++v) {
            c[0] += mesh.vertexX[size_t(v)];
            c[1] += mesh.vertexY[size_t(v)];
            c[2] += mesh.vertexZ[size_t(v)];
        }
        p.sphereCenter = {float(c[0] / V), float(c[1] / V), float(c[2] / V)};
    }
    const bool keepArea = p.keepSurfaceAreaConstant && linked(mesh);
    if (keepArea)
        adjustAreaToRef(mesh);
    setStatusBarString(statusText(1, N, {}, {}));

    std::unique_ptr<ProgressDialogHandle> progress;
    if (hooks.showProgress) {
        progress = newSimpleProgressDialog(QStringLiteral(" Morphing...   ( 0 / %1 )").arg(N),
                                           QStringLiteral(" Abort morphing "), N, nullptr,
                                           QStringLiteral("progress"), true);
        progress->setValue(1);
        feedbackSink().processEvents();
    }

    WorkerPool pool(std::max(threads, 1));
    const int blocks = (V + kBlock - 1) / kBlock;
    std::vector<StepSums> sums(static_cast<size_t>(blocks));
    // New positions go to a second set of arrays that then trades places with the mesh's.
    std::vector<float> newX(mesh.vertexX), newY(mesh.vertexY), newZ(mesh.vertexZ);
    const int s = p.selectedTargetMap;
    const bool alignmentData = p.alignmentMode && s >= 1 && s <= int(in.targetMaps.size()) &&
                               s <= int(in.meshMaps.size());
    StepContext ctx{mesh,
                    p,
                    in,
                    LengthTermContext{mesh, positionsOf(mesh), mesh.noDeletedRegions ? nullptr : &triangles,
                                      referenceLengthsOf(mesh), 0.0, p.borderControl, p.useAverageLength},
                    alignmentData ? in.meshMaps[size_t(s - 1)] : nullptr,
                    alignmentData ? in.targetMaps[size_t(s - 1)] : nullptr};
    const bool needAverage = (!mesh.noDeletedRegions && p.borderControl != 0 && p.smoothingForce != 0) ||
                             (lengthTermMayAct(p) && p.useAverageLength);

    // Passes of smoothing alone read no normals: they are then made only
    // where they are looked at (step files, updates, the end).
    std::unique_ptr<FlatRings> rings;
    const bool normalsOnDemand = !normalsMayChangeTheMesh(mesh);
    bool normalsStale = false;
    auto freshNormals = [&] {
        if (normalsStale)
            computeVertexNormals(mesh, pool);
        normalsStale = false;
    };

    MorphingStatus status = MorphingStatus::Completed;
    double distortionForce = p.distortionReductionForce;
    int i = 0;
    while (i < N) {
        const int n = i + 1;
        if (p.saveSteps && n % saveInterval == 0) {
            freshNormals();
            const QString base = hooks.meshFileName.left(hooks.meshFileName.lastIndexOf('.') >= 0
                                                             ? hooks.meshFileName.lastIndexOf('.')
                                                             : hooks.meshFileName.size());
            const QString name = base + QStringLiteral("_%1.srf").arg(n, 5, 10, QLatin1Char('0'));
            QString why;
            if (hooks.saveStep ? !hooks.saveStep(name) : !writeSrfFile(name, mesh, why))
                showWarningMessageBox(QStringLiteral("Can not open .srf file !"));
        }
        if (progress) {
            progress->setValue(i);
            if (n % update == 0)
                progress->setLabelText(QStringLiteral(" Morphing...   ( %1 / %2 )").arg(n).arg(N));
            feedbackSink().processEvents();
            if (progress->wasCanceled()) {
                status = MorphingStatus::Cancelled;
                break;
            }
        }
        if (g_StopComputations) {
            status = MorphingStatus::Cancelled;
            break;
        }
        if (p.distortionCorrection && i > 0 && p.distortionStopThreshold > p.meanLinearDistortion) {
            status = MorphingStatus::Converged;
            break;
        }
        if (needAverage)
            p.averageReferenceLength = computeAverageSegmentLength(mesh).mean;
        ctx.terms.averageLength = p.averageReferenceLength;

        const double f = double(i) / N;
        IterationForces forces;
        forces.smoothing = p.smoothingForce;
        forces.surfaceFinding = p.surfaceFindingForce;
        forces.alignment = p.alignmentForce;
        forces.sphere = p.sphereMode ? f * p.endSphereForce + (1 - f) * p.sphereForce : p.sphereForce;
        forces.distortion = p.distortionCorrection
                                ? f * p.endDistortionReductionForce + (1 - f) * p.distortionReductionForce
                                : p.distortionReductionForce;
        forces.iteration = i;
        forces.iterations = N;
        distortionForce = forces.distortion;

        std::fill(sums.begin(), sums.end(), StepSums{});
        const bool plain = normalsOnDemand && isPlainSmoothingPass(ctx, forces);
        if (plain && !rings)
            rings = std::make_unique<FlatRings>(mesh);
        if (!plain)
            freshNormals();
        // Blocks are taken one at a time, so a thread that waits for a
        // processor holds up one block, not a fixed share of the pass.
        std::atomic<int> nextBlock{0};
        pool.run(pool.threads(), [&](int, int) {
            for (int b = nextBlock++; b < blocks; b = nextBlock++) {
                const int first = b * kBlock, end = std::min(V, (b + 1) * kBlock);
                if (plain)
                    smoothVertices(*rings, ctx, forces, first, end, newX.data(), newY.data(), newZ.data(),
                                   sums[size_t(b)]);
                else
                    morphVertices(ctx, forces, first, end, newX.data(), newY.data(), newZ.data(), sums[size_t(b)]);
            }
        });
        mesh.vertexX.swap(newX);
        mesh.vertexY.swap(newY);
        mesh.vertexZ.swap(newZ);
        ctx.terms.p = positionsOf(mesh);
        StepSums total;
        for (const StepSums& b : sums) {
            total.maxMove = std::max(total.maxMove, b.maxMove);
            total.distortionSum += b.distortionSum;
            total.distortionCount += b.distortionCount;
            total.alignmentError += b.alignmentError;
        }
        normalsStale = true;
        if (p.useMaxVertexMove && p.maxVertexMoveCriterion > total.maxMove) {
            freshNormals();
            status = MorphingStatus::Converged;
            break;
        }
        if (!plain || (i + 1) % update == 0)
            freshNormals();
        p.distortionEdgeCount = total.distortionCount;
        p.meanLinearDistortion = total.distortionCount > 0 ? total.distortionSum / total.distortionCount * 100 : 0;
        p.alignmentError = float(total.alignmentError / V);

        i = i + 1;
        if (i % update == 0) {
            if (p.updateCurvatureColors)
                computeConvexConcaveColors(mesh, threads);
            const QString text1 = p.useReferencedMeshLengths && forces.distortion != 0 && !p.smoothingMode
                                      ? QString::asprintf("Linear distortion: %5.2f", p.meanLinearDistortion)
                                      : QString();
            QString text2;
            if (p.alignmentMode && p.alignmentForce != 0 && !p.smoothingMode) {
                text2 = QString::asprintf("Alignment Error: %8.6f", double(p.alignmentError));
                if (hooks.refreshMaps)
                    hooks.refreshMaps();
            }
            if (keepArea)
                adjustAreaToRef(mesh);
            setStatusBarString(statusText(i, N, text1, text2));
            if (hooks.redraw)
                hooks.redraw();
        }
    }

    freshNormals();
    if (progress) {
        progress->setValue(N);
        progress.reset();
    }
    if (p.updateCurvatureColors)
        computeConvexConcaveColors(mesh, threads);
    const QString text1 = p.useReferencedMeshLengths && distortionForce != 0 && p.distortionCorrection &&
                                  !p.smoothingMode
                              ? QString::asprintf("Linear distortion: %5.2f", p.meanLinearDistortion)
                              : QString();
    QString text2;
    if (p.alignmentMode) {
        text2 = QString::asprintf("Alignment Error: %8.6f", double(p.alignmentError));
        if (hooks.refreshMaps)
            hooks.refreshMaps();
    }
    setStatusBarString(statusText(status == MorphingStatus::Completed ? i : i + 1, N, text1, text2));
    if (!text1.isEmpty()) {
        appendLogLine(QStringLiteral(" "));
        appendLogLine(QStringLiteral("// Result of distortion correction:"));
        appendLogLine(QStringLiteral("// %1").arg(text1));
        appendLogLine(QStringLiteral(" "));
    }
    if (!text2.isEmpty()) {
        appendLogLine(QStringLiteral(" "));
        appendLogLine(QStringLiteral("    Result of spherical alignment:"));
        appendLogLine(QStringLiteral("    %1").arg(text2));
        appendLogLine(QStringLiteral(" "));
    }
    if (hooks.redraw)
        hooks.redraw();
    return {i, status};
}

MorphingVolume morphingVolumeOf(const CerebrixZnDoc& doc)
{
    MorphingVolume v;
    const size_t size = size_t(std::max(doc.dimX(), 0)) * size_t(std::max(doc.dimY(), 0)) * size_t(std::max(doc.DimZ, 0));
    if (size == 0 || doc.VMRData.size() < size)
        return v;
    v.data = doc.VMRData.data();
    v.dimX = doc.dimX();
    v.dimY = doc.dimY();
    v.dimZ = doc.DimZ;
    if (doc.VoxelSizeX > 0) {
        v.voxelSize[0] = doc.VoxelSizeX;
        v.voxelSize[1] = doc.VoxelSizeY > 0 ? doc.VoxelSizeY : 1;
        v.voxelSize[2] = doc.VoxelSizeZ > 0 ? doc.VoxelSizeZ : 1;
    }
    v.offset[0] = doc.OffsetX;
    v.offset[1] = doc.OffsetY;
    v.offset[2] = doc.OffsetZ;
    return v;
}

namespace {
std::set<const SurfaceScene*>& runningScenes()
{
    static std::set<const SurfaceScene*> scenes;
    return scenes;
}
}  // namespace

bool isMorphing(const SurfaceScene& scene)
{
    return runningScenes().count(&scene) > 0;
}

MorphingOutcome morphSceneMesh(SurfaceScene& scene, const MorphingInputs& inputs, bool showProgress)
{
    SurfaceMesh* mesh = scene.current();
    if (!mesh || isMorphing(scene))
        return {};
    MorphingHooks hooks;
    hooks.showProgress = showProgress;
    hooks.redraw = [&scene] { scene.updateCurrentMesh(); };
    hooks.refreshMaps = [&scene] { SurfaceMapService::of(scene).updateDisplayOfSMPsAndSHMs(); };
    hooks.saveStep = [&scene](const QString& name) { return scene.saveMesh(name, false); };
    hooks.meshFileName = scene.currentFileName;
    runningScenes().insert(&scene);
    const MorphingOutcome r = runMorphing(*mesh, scene.morphing, inputs, hooks, std::max(NrOfWorkerThreads, 1));
    runningScenes().erase(&scene);
    return r;
}

MorphingOutcome smoothMesh(SurfaceScene& scene, const MorphingInputs& inputs, int iterations, float force,
                           int updateInterval)
{
    MorphingParameters& p = scene.morphing;
    p.nrOfMorphingIterations = iterations;
    p.smoothingForce = force;
    p.screenUpdatePeriod = updateInterval;
    p.useAverageLength = false;
    p.surfaceFindingForce = 0;
    p.useReferencedMeshLengths = false;
    p.distortionReductionForce = p.endDistortionReductionForce = 0;
    p.keepSurfaceAreaConstant = false;
    p.unfoldingMode = p.inflationMode = false;
    p.smoothingMode = true;
    p.distortionCorrection = false;
    p.saveSteps = false;
    if (!scene.current() || iterations == 0)
        return {};
    return morphSceneMesh(scene, inputs, true);
}

void installMorphingEngine(std::function<MorphingInputs(SurfaceScene&)> inputsOf)
{
    setMorphingEngine([inputsOf](SurfaceScene& scene, bool showProgress) {
        const MorphingOutcome r = morphSceneMesh(scene, inputsOf(scene), showProgress);
        return r.status == MorphingStatus::Completed || r.status == MorphingStatus::Converged;
    });
    setSmoothingDisplacement([](SurfaceScene& scene, int vertex, double displacement[3]) {
        SurfaceMesh* m = scene.current();
        if (!m || !m->neighbors || vertex < 0 || vertex >= m->nrOfVertices)
            return false;
        const VertexTrianglesTable* table = m->noDeletedRegions ? nullptr : &scene.vertexTriangles(*m);
        const LengthTermContext c{*m, positionsOf(*m), table, nullptr, scene.morphing.averageReferenceLength,
                                  scene.morphing.borderControl, true};
        return computeDiffLength(c, vertex, displacement);
    });
}
