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
#include "surface/morphing/kept_surface.h"
#include "surface/scene/surface_scene.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr int kBlock = 1024;  // vertices per block of summed results
constexpr int kPartsPerThread = 8;  // neighbourhood parts of a smoothing pass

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
    // A mesh of several pieces, or with holes or handles, only folds over itself on the way.
    if (p.sphereMode && (p.sphereForce != 0 || p.endSphereForce != 0))
        if (QString why = whyNoSphere(m); !why.isEmpty())
            return why;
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

// The correction's step control: the rule's displacement is taken in full
// while that lowers the distortion; a step that would raise it, or fold a
// triangle of the sphere over, is undone and tried at half the length.
constexpr double kMinStepScale = 1.0 / 1024;
constexpr int kTriesPerIteration = 3;

struct MeshQuality
{
    double distortion = 0;  // mean linear distortion, percent
    int folded = 0;         // triangles facing against the surface's orientation
};

// Kept states are ordered by their folded triangles first, then by distortion.
bool better(const MeshQuality& a, const MeshQuality& b)
{
    return a.folded < b.folded || (a.folded == b.folded && a.distortion < b.distortion);
}

// How a triangle's facing is judged: about the centroid of the kept
// vertices of a sphere (wherever the sphere lies: one centre for every
// count), or along +z for a flat map; without a frame no triangle counts as folded.
struct FoldFrame
{
    enum Kind { None, Sphere, Plane } kind = None;
    int orientation = 0;  // +1 or -1: the way most triangles face
};

// Positive when the triangle faces outward from `centre` (sphere) or up
// (plane), negative the other way; 0 for a triangle at a deleted vertex, which is not judged.
template <typename X, typename Y, typename Z>
double facing(const SurfaceMesh& m, const FoldFrame& f, const std::array<double, 3>& centre, int t, const X& x,
              const Y& y, const Z& z)
{
    const int* k = &m.triangles[3 * size_t(t)];
    double p[3][3];
    for (int i = 0; i < 3; ++i) {
        if (m.colorCodes[size_t(k[i])] < 0)
            return 0;
        p[i][0] = x[k[i]];
        p[i][1] = y[k[i]];
        p[i][2] = z[k[i]];
    }
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double w[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    if (f.kind == FoldFrame::Plane)
        return n[2];
    double r = 0;
    for (int i = 0; i < 3; ++i)
        r += n[i] * ((p[0][i] + p[1][i] + p[2][i]) / 3 - centre[size_t(i)]);
    return r;
}

bool liveTriangle(const SurfaceMesh& m, int t)
{
    const int* k = &m.triangles[3 * size_t(t)];
    return m.colorCodes[size_t(k[0])] >= 0 && m.colorCodes[size_t(k[1])] >= 0 && m.colorCodes[size_t(k[2])] >= 0;
}

// A flat map: all vertices in one plane z = const (as the plane projection leaves them).
bool isFlatMap(const SurfaceMesh& m)
{
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    for (int v = 0; v < m.nrOfVertices; ++v)
        if (m.colorCodes[size_t(v)] >= 0) {
            lo = std::min(lo, m.vertexZ[size_t(v)]);
            hi = std::max(hi, m.vertexZ[size_t(v)]);
        }
    return hi >= lo && hi - lo <= 1e-3f;
}

// The centroid of the kept vertices at the given positions (sums per block,
// added in block order: the same on any number of threads).
std::array<double, 3> keptCentroid(const SurfaceMesh& m, Positions at, WorkerPool* pool)
{
    const int V = m.nrOfVertices;
    const int blocks = (V + kBlock - 1) / kBlock;
    std::vector<std::array<double, 4>> sums(size_t(blocks), {0, 0, 0, 0});
    auto add = [&](int firstBlock, int endBlock) {
        for (int b = firstBlock; b < endBlock; ++b)
            for (int v = b * kBlock; v < std::min(V, (b + 1) * kBlock); ++v)
                if (m.colorCodes[size_t(v)] >= 0) {
                    std::array<double, 4>& s = sums[size_t(b)];
                    s[0] += at.x[v];
                    s[1] += at.y[v];
                    s[2] += at.z[v];
                    s[3] += 1;
                }
    };
    if (pool)
        pool->run(blocks, add);
    else
        add(0, blocks);
    std::array<double, 4> total{0, 0, 0, 0};
    for (const auto& s : sums)
        for (int k = 0; k < 4; ++k)
            total[size_t(k)] += s[size_t(k)];
    if (!(total[3] > 0))
        return {0, 0, 0};
    return {total[0] / total[3], total[1] / total[3], total[2] / total[3]};
}

FoldFrame foldFrameOf(const SurfaceMesh& m, const MorphingParameters& p)
{
    FoldFrame f;
    if (p.sphereProjection)
        f.kind = FoldFrame::Sphere;
    else if (p.unfoldingMode || isFlatMap(m))
        f.kind = FoldFrame::Plane;
    else
        return f;
    const std::array<double, 3> centre = f.kind == FoldFrame::Sphere ? keptCentroid(m, positionsOf(m), nullptr)
                                                                      : std::array<double, 3>{0, 0, 0};
    double total = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t)
        total += facing(m, f, centre, t, m.vertexX, m.vertexY, m.vertexZ);
    f.orientation = total >= 0 ? 1 : -1;
    return f;
}

// Distortion at the given positions and, with a frame, the folded triangles,
// each flagged in `folded`; sums per block in block order.
MeshQuality meshQuality(const LengthTermContext& terms, Positions at, const FoldFrame& frame,
                        std::vector<std::uint8_t>& folded, WorkerPool& pool)
{
    const SurfaceMesh& m = terms.mesh;
    LengthTermContext c = terms;
    c.p = at;
    c.useAverageLength = false;  // against the reference lengths
    const int V = m.nrOfVertices, T = m.nrOfTriangles;
    const int blocks = (std::max(V, T) + kBlock - 1) / kBlock;
    std::vector<double> sums(size_t(blocks), 0.0);
    std::vector<int> counts(size_t(blocks), 0), flips(size_t(blocks), 0);
    folded.assign(size_t(T), 0);
    const std::array<double, 3> centre =
        frame.kind == FoldFrame::Sphere ? keptCentroid(m, at, &pool) : std::array<double, 3>{0, 0, 0};
    pool.run(blocks, [&](int firstBlock, int endBlock) {
        for (int b = firstBlock; b < endBlock; ++b) {
            for (int v = b * kBlock; v < std::min(V, (b + 1) * kBlock); ++v)
                if (m.colorCodes[size_t(v)] >= 0)
                    addLengthDistortion(c, v, sums[size_t(b)], counts[size_t(b)]);
            if (frame.kind == FoldFrame::None)
                continue;
            for (int t = b * kBlock; t < std::min(T, (b + 1) * kBlock); ++t) {
                if (!liveTriangle(m, t))
                    continue;
                if (!(facing(m, frame, centre, t, at.x, at.y, at.z) * frame.orientation > 0)) {
                    folded[size_t(t)] = 1;
                    ++flips[size_t(b)];
                }
            }
        }
    });
    double sum = 0;
    int count = 0;
    MeshQuality q;
    for (int b = 0; b < blocks; ++b) {
        sum += sums[size_t(b)];
        count += counts[size_t(b)];
        q.folded += flips[size_t(b)];
    }
    q.distortion = count > 0 ? sum / count * 100 : 0;
    if (!std::isfinite(sum))
        q.distortion = std::numeric_limits<double>::infinity();
    return q;
}

// Each thread of a pool, the caller included, gets a seat the first time it
// asks and keeps it for the pool's life: parts dealt out by seat then go to
// the same thread in every pass, and the positions it wrote stay in its cache.
class ThreadSeats
{
public:
    explicit ThreadSeats(int count) : m_ids(size_t(std::max(count, 1))) {}
    int count() const { return int(m_ids.size()); }
    int seatOfThisThread()
    {
        const std::thread::id me = std::this_thread::get_id();
        const std::lock_guard<std::mutex> lock(m_lock);
        for (size_t s = 0; s < m_used; ++s)
            if (m_ids[s] == me)
                return int(s);
        if (m_used == m_ids.size())
            return 0;  // more threads than seats: any seat will do
        m_ids[m_used] = me;
        return int(m_used++);
    }

private:
    std::mutex m_lock;
    std::vector<std::thread::id> m_ids;
    size_t m_used = 0;
};

// Parts taken so far of one seat's share, on a cache line of its own.
struct alignas(64) PartsTaken
{
    std::atomic<int> next{0};
};

// Smoothing passes on several threads by a neighbourhood layout. Each seat's
// thread takes its own share of the parts first, then helps with the others'
// (a thread that waits for a processor holds up no more than one part). The
// mesh's arrays are written by every pass, or only when someone looks at them
// (bringMeshUpToDate).
class LayoutPasses
{
public:
    explicit LayoutPasses(WorkerPool& pool)
        : m_pool(pool), m_seats(pool.threads()), m_taken(size_t(pool.threads()))
    {
    }

    // Builds the layout on the first call; false on one thread or when the rings allow none.
    bool usable(const SurfaceMesh& mesh)
    {
        if (!m_built && m_pool.threads() > 1) {
            m_layout = std::make_unique<NeighbourhoodLayout>(mesh, m_pool);
            m_parts = std::min(kPartsPerThread * m_pool.threads(), m_layout->size());
        }
        m_built = true;
        return m_parts > 0;
    }

    // One pass into the layout and, when newX is given, into newX/newY/newZ;
    // part k's sums into sums[k].
    void pass(const SurfaceMesh& mesh, const StepContext& ctx, const IterationForces& f, float* newX, float* newY,
              float* newZ, std::vector<StepSums>& sums)
    {
        if (!m_current) {
            byParts([&](int k) { m_layout->take(mesh, start(k), start(k + 1)); });
            m_current = true;
        }
        if (sums.size() < size_t(m_parts))
            sums.resize(size_t(m_parts));
        byParts([&](int k) { smoothSlots(*m_layout, ctx, f, start(k), start(k + 1), newX, newY, newZ, sums[size_t(k)]); });
    }

    // The pass is kept; `meshWritten`: it wrote the mesh's arrays too.
    void kept(bool meshWritten)
    {
        m_layout->swapNext();
        m_meshBehind = !meshWritten;
    }

    void bringMeshUpToDate(SurfaceMesh& mesh)
    {
        if (!m_meshBehind)
            return;
        byParts([&](int k) { m_layout->give(mesh, start(k), start(k + 1)); });
        m_meshBehind = false;
    }

    // The mesh's positions or codes may have been changed elsewhere (it was up to date).
    void meshChanged() { m_current = false; }

private:
    int start(int k) const { return int(std::int64_t(m_layout->size()) * k / m_parts); }

    template <typename Work>
    void byParts(const Work& work)
    {
        const int T = m_seats.count();
        for (PartsTaken& t : m_taken)
            t.next = 0;
        m_pool.run(T, [&](int, int) {
            const int own = m_seats.seatOfThisThread();
            for (int o = 0; o < T; ++o) {
                const int seat = (own + o) % T;
                const int first = int(std::int64_t(m_parts) * seat / T);
                const int count = int(std::int64_t(m_parts) * (seat + 1) / T) - first;
                for (int k = m_taken[size_t(seat)].next++; k < count; k = m_taken[size_t(seat)].next++)
                    work(first + k);
            }
        });
    }

    WorkerPool& m_pool;
    ThreadSeats m_seats;
    std::vector<PartsTaken> m_taken;
    std::unique_ptr<NeighbourhoodLayout> m_layout;
    bool m_built = false;
    int m_parts = 0;
    bool m_current = false;     // the layout holds the positions of the mesh (or newer ones)
    bool m_meshBehind = false;  // the layout's are newer
};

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
    // New positions go to a second set of arrays that then trades places with
    // the mesh's (made at the first pass that writes them).
    std::vector<float> newX, newY, newZ;
    auto needNewPositions = [&] {
        if (!newX.empty())
            return;
        newX = mesh.vertexX;
        newY = mesh.vertexY;
        newZ = mesh.vertexZ;
    };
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
    // On several threads they go by neighbourhood; without a progress dialog
    // (where events could show the mesh) they write the mesh's arrays only
    // when those are looked at.
    LayoutPasses layoutPasses(pool);
    const bool layoutOnly = !progress;
    const bool normalsOnDemand = !normalsMayChangeTheMesh(mesh, &pool);
    bool normalsStale = false;
    auto freshNormals = [&] {
        layoutPasses.bringMeshUpToDate(mesh);
        if (normalsStale)
            computeVertexNormals(mesh, pool);
        normalsStale = false;
    };

    // A distortion correction against reference lengths (on a sphere, a flat
    // map or any mesh) never takes a step that raises the distortion or folds
    // triangles over, and ends with the best state it reached: the fewest
    // folded triangles, then the lowest distortion. A smoothing run that
    // follows a correction takes a step only where it adds no fold and does
    // not raise the distortion: it never gives back what the correction won.
    const bool correcting = p.distortionCorrection && !p.useAverageLength && ctx.terms.reference && lengthTermMayAct(p);
    const bool keepingCorrection = hooks.keepCorrection && ctx.terms.reference && !correcting;
    const bool guarded = correcting || keepingCorrection;
    MeshQuality startQuality, quality, bestQuality;
    std::vector<float> bestX, bestY, bestZ;
    std::vector<std::uint8_t> foldedNow, foldedAfter;
    double stepScale = 1;
    FoldFrame frame;
    if (guarded) {
        frame = foldFrameOf(mesh, p);
        startQuality = quality = bestQuality = meshQuality(ctx.terms, positionsOf(mesh), frame, foldedNow, pool);
        bestX = mesh.vertexX;
        bestY = mesh.vertexY;
        bestZ = mesh.vertexZ;
    }
    auto keepIfBest = [&] {
        if (!better(quality, bestQuality))
            return;
        bestQuality = quality;
        bestX = mesh.vertexX;
        bestY = mesh.vertexY;
        bestZ = mesh.vertexZ;
    };
    // Measures the trial positions; on a sphere, first puts back the corners
    // of every triangle the trial would fold over (a few rounds, as a vertex
    // put back can fold a triangle of its moved neighbours). With the
    // projection on, a corner goes back to where it stood put on the sphere,
    // as every other vertex is after the step (the start may lie off it).
    auto measureTrial = [&] {
        const Positions trial{newX.data(), newY.data(), newZ.data()};
        MeshQuality q = meshQuality(ctx.terms, trial, frame, foldedAfter, pool);
        for (int round = 0; round < 4 && frame.kind != FoldFrame::None && q.folded > 0; ++round) {
            int putBack = 0;
            for (int t = 0; t < mesh.nrOfTriangles; ++t) {
                if (!foldedAfter[size_t(t)] || foldedNow[size_t(t)])
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const size_t c = size_t(mesh.triangles[3 * size_t(t) + size_t(k)]);
                    float x = mesh.vertexX[c], y = mesh.vertexY[c], z = mesh.vertexZ[c];
                    if (p.sphereProjection)
                        projectOntoSphere(p, x, y, z);
                    if (newX[c] != x || newY[c] != y || newZ[c] != z) {
                        newX[c] = x;
                        newY[c] = y;
                        newZ[c] = z;
                        ++putBack;
                    }
                }
            }
            if (putBack == 0)
                break;
            q = meshQuality(ctx.terms, trial, frame, foldedAfter, pool);
        }
        return q;
    };

    MorphingStatus status = MorphingStatus::Completed;
    double distortionForce = p.distortionReductionForce;
    int lastMoved = 0;   // the iteration (from 1) whose step the step control last took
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
            layoutPasses.meshChanged();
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
        if (needAverage) {
            layoutPasses.bringMeshUpToDate(mesh);
            p.averageReferenceLength = computeAverageSegmentLength(mesh).mean;
        }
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

        const bool plain = normalsOnDemand && isPlainSmoothingPass(ctx, forces);
        const bool byLayout = plain && !guarded && layoutPasses.usable(mesh);
        if (plain && !byLayout && !rings)
            rings = std::make_unique<FlatRings>(mesh);
        if (!byLayout)
            layoutPasses.bringMeshUpToDate(mesh);
        if (!plain)
            freshNormals();
        bool moved = true;
        const bool paused = p.distortionPause && i % std::max(p.pausePeriod, 1) < p.pauseLength;
        const bool lengthActs = forces.distortion != 0 && !paused;
        for (int tries = 1;; ++tries) {
            IterationForces trial = forces;
            if (guarded && lengthActs) {
                // Every term is linear in its force: scaling them all scales the step.
                trial.smoothing *= stepScale;
                trial.distortion *= stepScale;
                trial.surfaceFinding *= stepScale;
                trial.sphere *= stepScale;
                trial.alignment *= stepScale;
                trial.push *= stepScale;
            }
            std::fill(sums.begin(), sums.end(), StepSums{});
            if (!(byLayout && layoutOnly))
                needNewPositions();
            if (byLayout) {
                layoutPasses.pass(mesh, ctx, trial, layoutOnly ? nullptr : newX.data(), newY.data(), newZ.data(),
                                  sums);
                break;
            }
            // Blocks are taken one at a time, so a thread that waits for a
            // processor holds up one block, not a fixed share of the pass.
            std::atomic<int> nextBlock{0};
            pool.run(pool.threads(), [&](int, int) {
                for (int b = nextBlock++; b < blocks; b = nextBlock++) {
                    const int first = b * kBlock, end = std::min(V, (b + 1) * kBlock);
                    if (plain)
                        smoothVertices(*rings, ctx, trial, first, end, newX.data(), newY.data(), newZ.data(),
                                       sums[size_t(b)]);
                    else
                        morphVertices(ctx, trial, first, end, newX.data(), newY.data(), newZ.data(), sums[size_t(b)]);
                }
            });
            if (!guarded)
                break;
            const MeshQuality after = measureTrial();
            if (!lengthActs) {
                // Smoothing alone in a pause of the correction may raise the
                // distortion, never the folds; after the correction it may raise neither.
                moved = after.folded <= quality.folded && std::isfinite(after.distortion) &&
                        (!keepingCorrection || after.distortion <= quality.distortion);
                if (moved) {
                    quality = after;
                    foldedNow.swap(foldedAfter);
                }
                break;
            }
            if (after.distortion <= quality.distortion && after.folded <= quality.folded) {
                quality = after;
                foldedNow.swap(foldedAfter);
                stepScale = std::min(1.0, stepScale * 1.25);
                break;
            }
            if (tries >= kTriesPerIteration || stepScale <= kMinStepScale) {
                moved = false;
                break;
            }
            stepScale = std::max(kMinStepScale, stepScale / 2);
        }
        if (byLayout) {
            layoutPasses.kept(!layoutOnly);
        } else if (moved) {
            layoutPasses.meshChanged();
        }
        if (moved && !(byLayout && layoutOnly)) {
            // Every vertex of the trial was written: it trades places with the mesh's.
            mesh.vertexX.swap(newX);
            mesh.vertexY.swap(newY);
            mesh.vertexZ.swap(newZ);
            ctx.terms.p = positionsOf(mesh);
            if (guarded)
                keepIfBest();
        }
        StepSums total;
        for (const StepSums& b : sums) {
            total.maxMove = std::max(total.maxMove, b.maxMove);
            total.distortionSum += b.distortionSum;
            total.distortionCount += b.distortionCount;
            total.alignmentError += b.alignmentError;
        }
        if (moved) {
            normalsStale = true;
            lastMoved = n;
        } else {
            total.maxMove = 0;
        }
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
            layoutPasses.bringMeshUpToDate(mesh);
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
            if (keepArea) {
                adjustAreaToRef(mesh);
                if (guarded) {
                    quality = meshQuality(ctx.terms, positionsOf(mesh), frame, foldedNow, pool);
                    keepIfBest();
                }
            }
            setStatusBarString(statusText(i, N, text1, text2));
            if (hooks.redraw)
                hooks.redraw();
            // Area matching, colours and the callers' hooks may have changed positions or codes.
            layoutPasses.meshChanged();
        }
    }

    freshNormals();
    if (progress) {
        progress->setValue(N);
        progress.reset();
    }
    MeshQuality kept;
    if (guarded) {
        // The mesh as it is left, not the last step's start; a better state
        // reached earlier replaces it.
        kept = meshQuality(ctx.terms, positionsOf(mesh), frame, foldedAfter, pool);
        if (better(bestQuality, kept)) {
            mesh.vertexX = bestX;
            mesh.vertexY = bestY;
            mesh.vertexZ = bestZ;
            computeVertexNormals(mesh, pool);
            kept = bestQuality;
        }
        p.meanLinearDistortion = kept.distortion;
        if (correcting && !better(kept, startQuality) && status != MorphingStatus::Cancelled) {
            // Nothing better than the start was reached: the start is kept (it is the best state).
            showWarningMessageBox(
                QStringLiteral("ERROR - Distortion correction failed: no state better than the start was reached "
                               "(mean linear distortion %1 %, %2 triangles folded over). The mesh is left as it was.")
                    .arg(startQuality.distortion, 0, 'f', 2)
                    .arg(startQuality.folded));
            status = MorphingStatus::Failed;
        }
    }
    if (p.updateCurvatureColors)
        computeConvexConcaveColors(mesh, threads);
    // The smoothing after a correction leaves the figures to the caller,
    // who logs those of the mesh it keeps (logCorrectedMesh).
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
    // A run that stopped early names the iteration it stopped in; never one past the last.
    // A guarded run that ran to its end without a step in its last
    // iterations says where its step control last moved the mesh.
    const QString stalled = guarded && status == MorphingStatus::Completed && i > 0 && lastMoved < i
                                ? QStringLiteral("The step control moved the mesh last in iteration %1 of %2.")
                                      .arg(lastMoved)
                                      .arg(N)
                                : QString();
    QString status1 = statusText(status == MorphingStatus::Completed ? i : std::min(i + 1, N), N, text1, text2);
    if (!stalled.isEmpty())
        status1 += QStringLiteral("    ") + stalled;
    setStatusBarString(status1);
    if (!text1.isEmpty()) {
        appendLogLine(QStringLiteral(" "));
        appendLogLine(QStringLiteral("// Result of distortion correction:"));
        appendLogLine(QStringLiteral("// %1").arg(text1));
        if (!stalled.isEmpty())
            appendLogLine(QStringLiteral("// ") + stalled);
        if (guarded && frame.kind != FoldFrame::None)
            appendLogLine(
                QStringLiteral("// Folded triangles: %1 (%2 at the start)").arg(kept.folded).arg(startQuality.folded));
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

bool correctionFigures(const SurfaceMesh& mesh, const MorphingParameters& p, CorrectionFigures& figures, int threads)
{
    const ReferenceLengths* reference = mesh.holdsMesh() && mesh.neighbors ? referenceLengthsOf(mesh) : nullptr;
    if (!reference || mesh.nrOfVertices <= 0)
        return false;
    VertexTrianglesTable triangles;
    if (!mesh.noDeletedRegions && !triangles.buildFor(mesh))
        return false;
    const LengthTermContext terms{mesh, positionsOf(mesh), mesh.noDeletedRegions ? nullptr : &triangles, reference,
                                  0.0, p.borderControl, false};
    WorkerPool pool(std::max(threads, 1));
    const FoldFrame frame = foldFrameOf(mesh, p);
    std::vector<std::uint8_t> folded;
    const MeshQuality q = meshQuality(terms, positionsOf(mesh), frame, folded, pool);
    figures.distortion = q.distortion;
    figures.folded = q.folded;
    figures.foldsJudged = frame.kind != FoldFrame::None;
    return true;
}

bool logCorrectedMesh(const SurfaceMesh& mesh, const MorphingParameters& p, int threads)
{
    CorrectionFigures f;
    if (!correctionFigures(mesh, p, f, threads))
        return false;
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Result of distortion correction, the mesh as it is kept:"));
    appendLogLine(QString::asprintf("// Linear distortion: %5.2f", f.distortion));
    if (f.foldsJudged)
        appendLogLine(QStringLiteral("// Folded triangles: %1").arg(f.folded));
    appendLogLine(QStringLiteral(" "));
    return true;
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

MorphingOutcome morphSceneMesh(SurfaceScene& scene, const MorphingInputs& inputs, bool showProgress,
                               bool keepCorrection)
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
    hooks.keepCorrection = keepCorrection;
    runningScenes().insert(&scene);
    const MorphingOutcome r = runMorphing(*mesh, scene.morphing, inputs, hooks, std::max(NrOfWorkerThreads, 1));
    runningScenes().erase(&scene);
    return r;
}

MorphingOutcome smoothMesh(SurfaceScene& scene, const MorphingInputs& inputs, int iterations, float force,
                           int updateInterval, bool keepCorrection)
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
    return morphSceneMesh(scene, inputs, true, keepCorrection);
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
