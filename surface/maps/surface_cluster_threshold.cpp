/*
 * Estimates by Monte Carlo simulation how large a cluster must be to be unlikely in pure noise on
 * this mesh. The map's threshold gives a vertex-level p, and differences between neighbouring
 * values give its smoothness; random maps are then smoothed to match, thresholded and clustered,
 * and the largest cluster of each is kept. The share of iterations reaching a given size is that
 * size's alpha. The selected map doubles as the work buffer, so MapRestore must be in place before
 * it is overwritten, and the first iteration must finish before the others because it fixes the
 * number of smoothing passes they use.
 */
#include "surface/maps/surface_cluster_threshold.h"

#include "foundation/numerics/random_numbers.h"
#include "foundation/numerics/special_functions.h"
#include "foundation/numerics/statistics.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/surface_map_smoothing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Step by which the z threshold is lowered, and so the precision of each iteration's threshold.
constexpr float kThreshStep = 0.005f;
constexpr float kAlphaLevel = 0.05f;

// Linked coordinates are used only when they cover every vertex; otherwise the mesh's own are
// taken, so indexing up to nrOfVertices - 1 stays valid.
const std::vector<float>& positions(const SurfaceMesh& m, const std::vector<float>& own, const std::vector<float>& linked)
{
    return m.linkedMeshOn && linked.size() >= size_t(m.nrOfVertices) ? linked : own;
}

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

// Puts a map's values, lower threshold and type back when it goes.
struct MapRestore {
    // Held by reference, so the map must outlive this object and must not move in its set
    // meanwhile. Cluster size and cluster check are not kept here, which lets a new result survive
    // the restore.
    SurfaceMap& map;
    std::vector<float> values;
    float threshMin;
    int type;
    explicit MapRestore(SurfaceMap& m) : map(m), values(m.smpData), threshMin(m.smpThreshMin), type(m.smpType) {}
    ~MapRestore()
    {
        map.smpData = values;
        map.smpThreshMin = threshMin;
        map.smpType = type;
    }
};

// Mixes run seed and iteration number into one seed per iteration, so an iteration's noise does
// not depend on which thread computes it or in which order. The remainder is 0 to 2147483645, so
// the result lies between -1 and -2147483646 and is never 0.
std::int32_t streamSeed(std::uint32_t runSeed, int iteration)
{
    std::uint64_t x = (std::uint64_t(runSeed) << 32) ^ std::uint64_t(std::uint32_t(iteration));
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    return -std::int32_t(1 + x % 2147483646ull);
}

// Normalise to |z|, find the threshold whose hits reach `expected`, and
// label the clusters at it. Returns the iteration's largest counted size.
struct IterationOutcome {
    float z = 0;
    int hits = 0;
    int maximum = 0;
    float fwhm = 0;   // of the smoothed noise, before the normalisation
};

// Overwrites `values` with their normalised magnitudes. `settings` is only read, for the upper
// threshold and its option, so pooled calls can share one map.
IterationOutcome thresholdAndCluster(const SurfaceMesh& mesh, const SurfaceMap& settings, std::vector<float>& values,
                                     std::vector<float>& scratch, float z0, int expected, float spacing)
{
    const int n = int(values.size());
    IterationOutcome o;
    // Has to come before the normalisation, because taking magnitudes folds negative values over
    // and changes the differences between neighbours.
    o.fwhm = estimateSurfaceMapFwhm(mesh, values, spacing);
    float ave = 0, var = 0;
    // The routine counts its array from 1, hence the pointer one element before the data.
    nr::avevar(values.data() - 1, (unsigned long)n, &ave, &var);
    const float sd = std::sqrt(var);
    for (int i = 0; i < n; ++i)
        values[size_t(i)] = std::fabs(values[size_t(i)] - ave) / sd;
    float z = z0;
    // With 0 expected hits the threshold stays at z0 and `hits` stays 0.
    if (expected > 0) {
        scratch = values;
        // Puts the expected-th largest value at its sorted place without a full sort: for 40
        // expected hits, index 39 holds the 40th largest. It works on a copy because `values` must
        // keep its vertex order.
        std::nth_element(scratch.begin(), scratch.begin() + (expected - 1), scratch.end(), std::greater<float>());
        const float kth = scratch[size_t(expected - 1)];
        // The same steps as lowering z until `expected` values reach it.
        int guard = 0;
        // Lowers z at least once. From 3.0 with a kth value of 2.992, it passes 2.995 and stops at
        // 2.990. The guard ends the loop when the comparison can never hold, as with NaN.
        do {
            z -= kThreshStep;
        } while (!(kth >= z) && ++guard < 10000000);
        for (float v : values)
            o.hits += v >= z ? 1 : 0;
    }
    o.z = z;
    SurfaceMap test;
    test.smpType = kSmpTypeZ;
    test.smpThreshMin = z;
    test.smpThreshMax = settings.smpThreshMax;
    test.smpIncludeGreaterMax = settings.smpIncludeGreaterMax;
    std::vector<std::uint8_t> member(size_t(mesh.nrOfVertices), 0);
    // Vertices with a negative colour code join no cluster, although they are counted in `hits`
    // above.
    for (int i = 0; i < n; ++i)
        if (mesh.colorCodes[size_t(i)] >= 0 && testThresholds(test, values[size_t(i)], true, false).positive)
            member[size_t(i)] = 1;
    const SurfaceClusterLabels c = labelSurfaceClusters(mesh, member);
    for (float a : c.areas) {
        // Areas are rounded to whole square millimetres, so 2.4 counts as 2 and 0.4 is dropped.
        // The cap keeps the size a valid index into the histogram built later.
        const int s = std::min(int(std::floor(a + 0.5f)), kClusterTableSize);
        if (s >= 1)
            o.maximum = std::max(o.maximum, s);
    }
    return o;
}

}  // namespace

// Refusals return early with a status and message. `o.log`, `o.progress`, `o.deviates` and
// `o.pool` are all optional; without a pool everything runs on the calling thread.
ClusterThresholdResult estimateSurfaceClusterThreshold(SurfaceMesh& mesh, int m, const ClusterThresholdOptions& o)
{
    ClusterThresholdResult r;
    auto log = [&](const QString& line) {
        if (o.log)
            o.log(line);
    };
    SurfaceMapSet* set = surfaceMapsOf(mesh);
    const int n = mesh.nrOfVertices;
    // At least two vertices are needed because the variances below divide by n - 1.
    if (!set || m < 0 || m >= set->smpNrOfMaps() || int(set->maps[size_t(m)].smpData.size()) < n || n < 2
        || !mesh.neighbors) {
        r.message = QStringLiteral("INFO - No map selected.");
        return r;
    }
    SurfaceMap& map = set->maps[size_t(m)];
    // The selected map becomes the only shown one, and this is not undone on return.
    set->smpShownMaps.assign(1, m);
    const std::uint8_t clusterCheck = map.smpClusterCheck;
    map.smpClusterCheck = 0;
    const int type = map.smpType;
    if (type != kSmpTypeT && type != kSmpTypeF && type != kSmpTypeZ && type != kSmpTypeChiSquare) {
        r.status = ClusterThresholdResult::Status::WrongType;
        r.message = QStringLiteral("INFO - This tool works only for z, t, F and chi-square maps.");
        return r;
    }
    // z maps need no degrees of freedom; t and chi-square need the first, F needs both.
    if (type != kSmpTypeZ && (map.smpDF1 < 1 || (type == kSmpTypeF && map.smpDF2 < 1))) {
        r.status = ClusterThresholdResult::Status::NoDf;
        r.message = QStringLiteral(
            "INFO - This SMP has no degrees-of-freedoms defined. Cluster threshold estimation not applicable!");
        return r;
    }
    const int N = std::clamp(o.iterations, 1, 100000);
    const float t0 = map.smpThreshMin;
    const auto df1 = std::uint32_t(std::max(0, map.smpDF1)), df2 = std::uint32_t(std::max(0, map.smpDF2));
    float p = 0;
    if (type == kSmpTypeT)
        p = nr::t_to_p(t0, df1);
    else if (type == kSmpTypeF)
        p = nr::F_to_p(t0, df1, df2);
    else if (type == kSmpTypeZ)
        p = float(nr::z_to_p(t0));
    else
        p = nr::X2_to_p(t0, df1);
    r.p = p;
    log(QStringLiteral(" "));
    log(QStringLiteral("SURFACE CLUSTER THRESHOLD ESTIMATION"));
    log(QStringLiteral(" "));
    if (type == kSmpTypeF)
        log(QStringLiteral("  Uncorrected SMP threshold (vertex-level): p = %1 (df1 = %2, df2 = %3)")
                .arg(num(p)).arg(df1).arg(df2));
    else if (type == kSmpTypeZ)
        log(QStringLiteral("  Uncorrected SMP threshold (vertex-level): p = %1").arg(num(p)));
    else
        log(QStringLiteral("  Uncorrected SMP threshold (vertex-level): p = %1 (df = %2)").arg(num(p)).arg(df1));

    // From here on every return puts the map back. `values` refers to the saved copy, so it stays
    // the real map while smpData holds noise.
    MapRestore restore(map);
    const std::vector<float>& values = restore.values;
    for (int i = 0; i < n; ++i)
        r.activeVertices += values[size_t(i)] > t0 ? 1 : 0;
    // Rounded down: 40000 vertices at p = 0.001 give 40, while 900 give 0 and leave the simulated
    // threshold at its start value.
    r.expectedFalse = int(float(n) * p);
    log(QStringLiteral("  Number of theoretical false positive voxels in SMP: %1 of %2").arg(r.expectedFalse).arg(n));
    log(QStringLiteral("  Number of active vertices in SMP: %1").arg(r.activeVertices));

    // Mesh and map statistics over every edge once (i < j).
    const auto& X = positions(mesh, mesh.vertexX, mesh.linkedX);
    const auto& Y = positions(mesh, mesh.vertexY, mesh.linkedY);
    const auto& Z = positions(mesh, mesh.vertexZ, mesh.linkedZ);
    const VertexNeighbors& nb = *mesh.neighbors;
    double e1 = 0, e2 = 0, c1 = 0, c2 = 0, v1 = 0, v2 = 0, d1 = 0, d2 = 0;
    long long edges = 0, diffs = 0;
    for (int i = 0; i < n; ++i) {
        const QVector<int>& ring = nb.neighborLists[i];
        // Takes the smaller of stored count and list length so that a short list is not read past
        // its end.
        const int count = std::min<int>(nb.neighborCounts[i], ring.size());
        c1 += count;
        c2 += double(count) * count;
        const float vi = values[size_t(i)];
        v1 += vi;
        v2 += double(vi) * vi;
        for (int k = 0; k < count; ++k) {
            const int j = ring[k];
            // Each pair appears in the rings of both its vertices; taking only j > i counts it
            // once. The neighbour count above still uses the full ring.
            if (j <= i || j >= n)
                continue;
            const float dx = X[size_t(j)] - X[size_t(i)], dy = Y[size_t(j)] - Y[size_t(i)], dz = Z[size_t(j)] - Z[size_t(i)];
            const double len = std::sqrt(double(dx * dx + dy * dy + dz * dz));
            const float dv = values[size_t(j)] - vi;
            d1 += dv;
            d2 += double(dv) * dv;
            ++diffs;
            // Vertices at the same position contribute their value difference but no edge length,
            // so `diffs` can exceed `edges`.
            if (len == 0.0)
                continue;
            e1 += len;
            e2 += len * len;
            ++edges;
        }
    }
    const double meanD = edges > 0 ? e1 / double(edges) : 0.0;
    // Standard deviation from the running sums, without a second pass; it needs at least two
    // edges.
    const double sdD = edges > 1 ? std::sqrt((e2 - e1 * e1 / double(edges)) / double(edges - 1)) : 0.0;
    const double meanC = c1 / n, sdC = std::sqrt((c2 - c1 * c1 / n) / (n - 1));
    log(QStringLiteral("  Average vertex-vertex distance: %1 (sdev: %2)").arg(num(meanD), num(sdD)));
    log(QStringLiteral("  Average number of neighbors:    %1 (sdev: %2)").arg(num(meanC), num(sdC)));
    const double V = (v2 - v1 * v1 / n) / (n - 1);
    const double D = diffs > 1 ? (d2 - d1 * d1 / double(diffs)) / double(diffs - 1) : 0.0;
    log(QStringLiteral("  Mean and variance of map values - mean: %1  var: %2").arg(num(v1 / n), num(V)));
    log(QStringLiteral("  Mean and variance of differences between neighboring map values - mean: %1  var: %2")
            .arg(num(diffs > 0 ? d1 / double(diffs) : 0.0), num(D)));
    const float d = float(meanD);
    // Smoothness follows from the variance of neighbour differences D relative to the map variance
    // V: the smaller D, the wider the FWHM. With D = V and a mean distance of 2 mm the result is
    // about 2.83 mm. D at or above 2V leaves no positive logarithm argument, which the next test
    // catches.
    const double fwhm = double(d) * std::sqrt(-2.0 * std::log(2.0) / std::log(1.0 + D / (-2.0 * V)));
    r.fwhm = float(fwhm);
    log(QStringLiteral("  Estimated FWHM: %1 mm").arg(num(r.fwhm)));
    if (!std::isfinite(r.fwhm) || r.fwhm <= 0.0f || d <= 0.0f) {
        // A constant map, or neighbour differences of no or too much variance.
        r.status = ClusterThresholdResult::Status::NoFwhm;
        r.message = QStringLiteral("INFO - The smoothness of this map cannot be estimated; "
                                   "cluster threshold estimation not applicable!");
        log(QStringLiteral("  No finite FWHM: estimation stopped."));
        return r;
    }

    // Monte Carlo simulation in the map's type z.
    map.smpType = kSmpTypeZ;
    log(QStringLiteral("  Starting Monte Carlo Simulation..."));
    // The noise is standard normal, so the map's p is turned into the matching z as the start for
    // every iteration's threshold search.
    const float z0 = float(nr::p_to_z(double(p)));
    // Iteration numbers start at 1. A supplied `deviates` replaces the generator and is also
    // called from within the pooled work.
    auto fill = [&](int it, float* out) {
        if (o.deviates) {
            o.deviates(it, out, n);
            return;
        }
        // Generator and seed are local to the call, so iterations share no random state.
        nr::RandomGenerator gen;
        std::int32_t seed = streamSeed(o.seed, it);
        for (int i = 0; i < n; ++i)
            out[i] = gen.gasdev(&seed);
    };
    r.maxima.assign(size_t(N), 0);
    r.noiseFwhm.assign(size_t(N), 0.0f);
    std::vector<IterationOutcome> outcomes(static_cast<size_t>(N));
    map.smpData.assign(size_t(n), 0.0f);
    // The first noise goes into the map itself because the smoothing search works on map m of the
    // mesh.
    fill(1, map.smpData.data());
    // The count that brought the first noise map to the FWHM serves every later one.
    const SmoothingToFwhm sm = smoothSMPUntilFWHM(mesh, m, r.fwhm, d, o.pool);
    r.smoothings = sm.made;
    log(QStringLiteral("  Estimated number of nearest-neighbor smoothings to achieve FHWM of %1: %2")
            .arg(num(r.fwhm)).arg(r.smoothings));
    {
        std::vector<float> scratch;
        map.smpData.resize(size_t(n));
        // Passing the map's own data leaves the normalised noise in it, so the progress call below
        // finds a map that fits the threshold set next.
        outcomes[0] = thresholdAndCluster(mesh, map, map.smpData, scratch, z0, r.expectedFalse, d);
        map.smpThreshMin = outcomes[0].z;
    }
    const SmoothingLists lists = smoothingLists(mesh, n, o.pool);
    // Called only from this thread and in ascending order, so the log reads the same however the
    // pool shares out the work.
    auto logIteration = [&](int i) {
        const IterationOutcome& x = outcomes[size_t(i - 1)];
        r.maxima[size_t(i - 1)] = x.maximum;
        r.noiseFwhm[size_t(i - 1)] = x.fwhm;
        log(QStringLiteral("  Iteration nr: %1  Nr of active vertices: %2  Max cluster size: %3")
                .arg(i).arg(x.hits).arg(x.maximum));
    };
    logIteration(1);
    if (o.progress)
        o.progress(1, N);
    const int threads = o.pool ? o.pool->threads() : 1;
    // Four iterations per thread, at least 16: 8 threads give batches of 32. Logging and progress
    // wait for the end of a batch, so larger batches mean rarer reports.
    const int batch = std::max(16, 4 * threads);
    std::vector<float> lastNoise;
    for (int first = 2; first <= N; first += batch) {
        const int last = std::min(N, first + batch - 1);
        const int count = last - first + 1;
        // Each call has its own buffers and writes to a separate element of `outcomes` per
        // iteration, so no lock is needed. The map and the smoothing lists must not change while
        // it runs.
        auto work = [&](int b, int e) {
            std::vector<float> a(static_cast<size_t>(n)), t(static_cast<size_t>(n)), scratch;
            for (int k = b; k < e; ++k) {
                const int it = first + k;
                fill(it, a.data());
                t = a;
                // The two buffers swap roles after each pass, so `a` holds the newest values when
                // the loop ends, even with no passes.
                for (int s = 0; s < r.smoothings; ++s) {
                    smoothOnLists(lists, a.data(), t.data(), 0, n);
                    a.swap(t);
                }
                outcomes[size_t(it - 1)] = thresholdAndCluster(mesh, map, a, scratch, z0, r.expectedFalse, d);
                // Just one iteration of a batch is the last one, so `lastNoise` has a single
                // writer.
                if (o.visualize && it == last)
                    lastNoise = a;
            }
        };
        if (o.pool && count > 1)
            o.pool->run(count, work);
        else
            work(0, count);
        for (int i = first; i <= last; ++i)
            logIteration(i);
        // The map is changed only after the batch has finished, since the workers read its
        // settings; the progress call then finds the noise together with its own threshold.
        if (o.visualize && !lastNoise.empty()) {
            map.smpData = lastNoise;
            map.smpThreshMin = outcomes[size_t(last - 1)].z;
        }
        if (o.progress)
            o.progress(last, N);
    }

    // Correction table.
    r.histogram.assign(size_t(kClusterTableSize) + 1, 0);
    for (int x : r.maxima) {
        ++r.histogram[size_t(x)];
        r.largest = std::max(r.largest, x);
    }
    log(QStringLiteral(" "));
    log(QStringLiteral("  Correction table:"));
    r.alpha.assign(size_t(r.largest), 0.0f);
    int C = 0, minimum = 0;
    // Going down from the largest size, C is the number of iterations whose maximum reaches s.
    // With 1000 iterations and C = 40, alpha is 0.04. Alpha can only grow on the way down, so the
    // last size stored in `minimum` is the smallest one that meets the level.
    for (int s = r.largest; s >= 1; --s) {
        C += r.histogram[size_t(s)];
        const float alpha = float(C) / float(N);
        r.alpha[size_t(s - 1)] = alpha;
        log(QStringLiteral("  Cluster size (square mm) :%1   Alpha: %2").arg(s).arg(num(alpha)));
        if (alpha <= kAlphaLevel)
            minimum = s;
    }
    // With too few iterations the table is still filled, but no minimum size is derived from it.
    const bool determined = N >= kMinItsForClusterAlpha;
    // From 20 iterations alpha at L + 1 is 0 and so qualifies.
    if (determined && minimum == 0)
        minimum = r.largest + 1;
    r.minimumSize = determined ? minimum : 0;
    log(QStringLiteral(" "));
    if (determined)
        log(QStringLiteral("  Determined minimum cluster size based on table: %1 [square mm]").arg(r.minimumSize));
    else
        log(QStringLiteral("  Minimum cluster size cannot be determined with fewer than %1 iterations.")
                .arg(kMinItsForClusterAlpha));
    log(QStringLiteral(" "));
    log(QStringLiteral("  Cluster analysis of current statistical map:"));

    // The real map, still in type z.
    map.smpData = values;
    map.smpThreshMin = t0;
    r.realClusters = detectAllClusters(mesh, true, false);
    std::vector<int> hist;
    int realMax = 0;
    for (float a : r.realClusters.clusterAreas) {
        const int s = int(std::floor(a + 0.5f));
        if (s < 1)
            continue;
        // Grows to the largest size met, as real clusters are not capped at the table size here.
        if (s >= int(hist.size()))
            hist.resize(size_t(s) + 1, 0);
        ++hist[size_t(s)];
        realMax = std::max(realMax, s);
    }
    for (int s = 1; s < int(hist.size()); ++s)
        if (hist[size_t(s)] > 0)
            log(QStringLiteral("  Cluster size: %1 [sq mm]  Number of clusters : %2").arg(s).arg(hist[size_t(s)]));
    log(QStringLiteral("  Number of clusters in this map: %1").arg(r.realClusters.clusterCount));
    log(QStringLiteral("  Max cluster size: %1").arg(realMax));
    if (determined) {
        // Written to the map as its new cluster threshold and switched on; the restore at return
        // leaves both fields alone.
        map.smpClusterSize = r.minimumSize;
        map.smpClusterCheck = 1;
        r.status = ClusterThresholdResult::Status::Done;
    } else {
        map.smpClusterCheck = clusterCheck;
        r.status = ClusterThresholdResult::Status::Undetermined;
        r.message = QStringLiteral("INFO - The minimum cluster size cannot be determined with fewer than %1 "
                                   "iterations; the map's settings are left as they were.")
                        .arg(kMinItsForClusterAlpha);
    }
    log(QStringLiteral(" "));
    log(QStringLiteral("SURFACE CLUSTER THRESHOLD ESTIMATION COMPLETED!"));
    log(QStringLiteral(" "));
    return r;
}
