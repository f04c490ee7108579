// Nearest-vertex sphere mappings: identity on a copy, a rotated icosphere
// against scipy's cKDTree (k = 1), an uneven target with ties and deleted
// vertices against numpy of the rule (also with far source vertices on
// threads, and calls one after another onto changing targets), unreached
// parts and their completion,
// resampling with the long-edge rule, the mapping's recorded direction, the
// SSM pair of an aligned sphere and the derived file names.

#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/scene_sphere_mapping.h"
#include "surface/alignment/sphere_mapping.h"
#include "surface/alignment/ssm_file.h"
#include "surface/alignment/vertex_search.h"
#include "tests/support/python_reference.h"
#include "tests/surface/alignment_test_support.h"
#include "tests/surface/mesh_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>

TEST(SphereMapping, IdenticalCopyGivesTheIdentity)
{
    const SurfaceMesh a = icosphere(4), b = icosphere(4);
    std::vector<int> map;
    mapSphereToSphere(a, b, map);
    std::vector<int> identity(map.size());
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(map, identity);
}

TEST(SphereMapping, RotatedSphereAgreesWithKdTreeAndLeavesNoGap)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const SurfaceMesh target = icosphere(5);
    SurfaceMesh source = icosphere(5);
    rotateAboutCentre(source, rotationAbout({0.3, -0.5, 0.8}, 4.0));
    std::vector<int> map;
    mapSphereToSphere(source, target, map);
    QTemporaryDir dir;
    writeCoordinates(dir.filePath("s.bin"), source);
    writeCoordinates(dir.filePath("t.bin"), target);
    const std::vector<double> nearest = referenceNumbers(
        QStringLiteral("import sys, numpy as np\nfrom scipy.spatial import cKDTree\n"
                       "s = np.fromfile(sys.argv[1], '<f4').reshape(-1, 3)\n"
                       "t = np.fromfile(sys.argv[2], '<f4').reshape(-1, 3)\n"
                       "print(' '.join(map(str, cKDTree(t).query(s, k=1)[1])))\n"),
        {dir.filePath("s.bin"), dir.filePath("t.bin")});
    ASSERT_EQ(nearest.size(), map.size());
    size_t agree = 0;
    for (size_t v = 0; v < map.size(); ++v) {
        ASSERT_GE(map[v], 0) << v;
        agree += map[v] == int(nearest[v]) ? 1 : 0;
    }
    // The bounded search may miss the global nearest only where two target
    // vertices are nearly equally far; such ties are rare on a 4 degree turn.
    EXPECT_GE(double(agree) / double(map.size()), 0.995);
    // Searching the levels of the walk on several threads gives the same entries.
    WorkerPool pool(4);
    std::vector<int> parallel;
    mapSphereToSphere(source, target, parallel, &pool);
    EXPECT_EQ(parallel, map);
}

// Positions, colour codes and rings of a mesh for the reference: n, then
// x y z (float32), codes (int32), ring offsets and ring entries (int32).
void writeMeshForRule(const QString& path, const SurfaceMesh& m)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const qint32 n = m.nrOfVertices;
    std::vector<float> xyz;
    std::vector<qint32> codes, offsets{0}, rings;
    for (int v = 0; v < n; ++v) {
        xyz.insert(xyz.end(), {m.vertexX[v], m.vertexY[v], m.vertexZ[v]});
        codes.push_back(m.colorCodes[v]);
        const QVector<int>& ring = m.neighbors->ring(v);
        rings.insert(rings.end(), ring.begin(), ring.begin() + m.neighbors->count(v));
        offsets.push_back(qint32(rings.size()));
    }
    f.write(reinterpret_cast<const char*>(&n), 4);
    f.write(reinterpret_cast<const char*>(xyz.data()), qint64(xyz.size() * 4));
    f.write(reinterpret_cast<const char*>(codes.data()), qint64(codes.size() * 4));
    f.write(reinterpret_cast<const char*>(offsets.data()), qint64(offsets.size() * 4));
    f.write(reinterpret_cast<const char*>(rings.data()), qint64(rings.size() * 4));
}

// The mapping rule written out in numpy: a breadth-first walk over the source
// from vertex 0 (full search over the kept vertices), each vertex searched among the 150
// target vertices gathered breadth first from its parent's counterpart
// (deleted ones not gathered, the start always), distances in float32,
// best starting at 1000, the first gathered keeping a tie; where the
// gathering passed a deleted vertex by and holds none as near as the nearest
// kept vertex, that one (the lowest index on a tie). Prints the entries,
// then the number of searches decided by a tie.
const char* kMappingRule = R"py(
import sys, numpy as np
from collections import deque
def read(path):
    b = open(path, 'rb').read(); n = int(np.frombuffer(b, '<i4', 1)[0]); pos = 4
    xyz = np.frombuffer(b, '<f4', 3 * n, pos).reshape(n, 3); pos += 12 * n
    codes = np.frombuffer(b, '<i4', n, pos); pos += 4 * n
    off = np.frombuffer(b, '<i4', n + 1, pos); pos += 4 * (n + 1)
    rings = np.frombuffer(b, '<i4', int(off[-1]), pos)
    return n, xyz, codes, [list(rings[off[v]:off[v + 1]]) for v in range(n)]
ns, S, _, sr = read(sys.argv[1]); nt, T, codes, tr = read(sys.argv[2])
def dist(idx, p):
    d = T[idx] - p
    return np.sqrt(d[:, 0] * d[:, 0] + d[:, 1] * d[:, 1] + d[:, 2] * d[:, 2])
ties = 0
kept = np.flatnonzero(codes >= 0); gone = (codes < 0).tolist()
# Each source vertex's nearest kept target vertex (lowest index on a tie), by blocks.
kmin = np.full(ns, np.float32(1000)); karg = np.full(ns, -1)
for b in range(0, ns if len(kept) else 0, 128):
    q = T[kept][None, :, :] - S[b:b + 128, None, :]
    d = np.sqrt(q[:, :, 0] * q[:, :, 0] + q[:, :, 1] * q[:, :, 1] + q[:, :, 2] * q[:, :, 2])
    kmin[b:b + 128] = d.min(axis=1); karg[b:b + 128] = kept[d.argmin(axis=1)]
def pick(idx, cut, v):
    global ties
    p = S[v]
    d = dist(np.array(idx), p)
    ok = np.flatnonzero(d < np.float32(1000))
    if cut and kmin[v] < np.float32(1000) and (len(ok) == 0 or d[ok].min() > kmin[v]):
        return int(karg[v])
    if len(ok) == 0: return -1
    m = d[ok].min(); first = ok[np.flatnonzero(d[ok] == m)]
    ties += len(first) > 1
    return int(idx[first[0]])
def gather(s):
    members, seen, cut = [s], {s}, False
    i = 0
    while i < len(members) and len(members) < 150:
        for w in tr[members[i]]:
            if len(members) >= 150: break
            if gone[w]: cut = True
            if w in seen or gone[w]: continue
            seen.add(w); members.append(w)
        i += 1
    return members, cut
entries = [-1] * ns
entries[0] = pick(list(kept), False, 0)
done = {0}; queue = deque([0])
while queue:
    u = queue.popleft()
    for v in sr[u]:
        if v in done: continue
        done.add(v); queue.append(v)
        entries[v] = -1 if entries[u] < 0 else pick(*gather(entries[u]), v)
print(' '.join(map(str, entries)), ties)
)py";

// The rule's entries for source on target, then its tie count.
std::vector<double> mappingRule(const SurfaceMesh& source, const SurfaceMesh& target)
{
    QTemporaryDir dir;
    writeMeshForRule(dir.filePath("s.bin"), source);
    writeMeshForRule(dir.filePath("t.bin"), target);
    return referenceNumbers(QString::fromLatin1(kMappingRule), {dir.filePath("s.bin"), dir.filePath("t.bin")});
}

TEST(SphereMapping, EqualsTheRuleOnAnUnevenTargetWithTiesAndDeletedVertices)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Coordinates on a half-unit grid make many distances exactly equal; the
    // target is uneven, so the bounded search often differs from the global
    // one, and large enough for the searches to run on the pool's threads.
    SurfaceMesh source = icosphere(4, 60), target = icosphere(6, 60);
    rotateAboutCentre(source, rotationAbout({0.2, 0.7, -0.4}, 7.0));
    for (int v = 0; v < target.nrOfVertices; ++v) {
        const float wobble = 1.5f * std::sin(0.7f * float(v));
        target.vertexX[v] = std::round(2 * (target.vertexX[v] + wobble)) / 2;
        target.vertexY[v] = std::round(2 * (target.vertexY[v] - 0.5f * wobble)) / 2;
        target.vertexZ[v] = std::round(2 * target.vertexZ[v]) / 2;
        if (v % 97 == 5)
            target.colorCodes[v] = -1;
    }
    for (int v = 0; v < source.nrOfVertices; ++v) {
        source.vertexX[v] = std::round(2 * source.vertexX[v]) / 2;
        source.vertexY[v] = std::round(2 * source.vertexY[v]) / 2;
        source.vertexZ[v] = std::round(2 * source.vertexZ[v]) / 2;
    }
    const std::vector<double> rule = mappingRule(source, target);
    ASSERT_EQ(rule.size(), size_t(source.nrOfVertices) + 1);
    EXPECT_GT(rule.back(), 100) << "searches decided by a tie";
    std::vector<int> expected(rule.begin(), rule.end() - 1);
    std::vector<int> map;
    mapSphereToSphere(source, target, map);
    EXPECT_EQ(map, expected);
    WorkerPool pool(4);
    mapSphereToSphere(source, target, map, &pool);
    EXPECT_EQ(map, expected);
}

TEST(SphereMapping, FarSourceVerticesAndDeletedTargetsGiveTheRulesEntriesOnAnyThreads)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Source vertices pushed out threefold (searched from a far start) and
    // some beyond 1000 of every target vertex (no entry, nor for the part
    // of the walk below them); a deleted cap and scattered deleted target
    // vertices. On threads each search may start from another thread's
    // answer; the entries stay the rule's, round after round.
    SurfaceMesh source = icosphere(4), target = icosphere(5);
    rotateAboutCentre(source, rotationAbout({0.3, -0.5, 0.8}, 4.0));
    for (int v = 1; v < source.nrOfVertices; v += 13) {
        const float k = v % 5 == 0 ? 30.0f : 3.0f;
        source.vertexX[v] = 128 + k * (source.vertexX[v] - 128);
        source.vertexY[v] = 128 + k * (source.vertexY[v] - 128);
        source.vertexZ[v] = 128 + k * (source.vertexZ[v] - 128);
    }
    for (int v = 0; v < target.nrOfVertices; ++v)
        if (v % 41 == 3 || std::hypot(target.vertexX[v] - 128, target.vertexY[v] - 128, target.vertexZ[v] - 208) < 15)
            target.colorCodes[v] = -1;
    target.noDeletedRegions = false;
    const std::vector<double> rule = mappingRule(source, target);
    ASSERT_EQ(rule.size(), size_t(source.nrOfVertices) + 1);
    const std::vector<int> expected(rule.begin(), rule.end() - 1);
    const auto unset = std::count(expected.begin(), expected.end(), -1);
    EXPECT_GT(unset, 0);
    EXPECT_LT(unset, qsizetype(expected.size()) / 2);
    std::vector<int> map;
    mapSphereToSphere(source, target, map);
    EXPECT_EQ(map, expected);
    for (const int threads : {3, 4}) {
        WorkerPool pool(threads);
        for (int round = 0; round < 3; ++round) {
            std::vector<int> threaded;
            mapSphereToSphere(source, target, threaded, &pool);
            EXPECT_EQ(threaded, expected) << threads << " threads, round " << round;
        }
    }
}

TEST(SphereMapping, EachCallGivesItsOwnPairsEntriesWhateverWasMappedBefore)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Calls one after another write into the memory the one before left:
    // a target with a deleted cap and scattered deleted vertices, the same
    // target whole, a smaller one and one deleted entirely (no cells to lay
    // out, no entries), on changing thread counts. What a call before marked
    // or laid out must not reach the next.
    SurfaceMesh source = icosphere(4);
    rotateAboutCentre(source, rotationAbout({0.1, 0.8, -0.5}, 3.0));
    SurfaceMesh whole = icosphere(5), holed = icosphere(5), smaller = icosphere(4, 79), gone = icosphere(5);
    for (int v = 0; v < holed.nrOfVertices; ++v)
        if (v % 29 == 1 || std::hypot(holed.vertexX[v] - 128, holed.vertexY[v] - 48, holed.vertexZ[v] - 128) < 25)
            holed.colorCodes[v] = -1;
    std::fill(gone.colorCodes.begin(), gone.colorCodes.end(), -1);
    holed.noDeletedRegions = gone.noDeletedRegions = false;
    struct Pair
    {
        const char* name;
        const SurfaceMesh* target;
        std::vector<int> rule;
    };
    // Nothing of the last is kept: no vertex has a counterpart.
    Pair pairs[] = {{"holed", &holed, {}},
                    {"whole", &whole, {}},
                    {"smaller", &smaller, {}},
                    {"gone", &gone, std::vector<int>(size_t(source.nrOfVertices), -1)}};
    for (Pair& p : pairs) {
        if (!p.rule.empty())
            continue;
        const std::vector<double> rule = mappingRule(source, *p.target);
        ASSERT_EQ(rule.size(), size_t(source.nrOfVertices) + 1) << p.name;
        p.rule.assign(rule.begin(), rule.end() - 1);
    }
    ASSERT_NE(pairs[0].rule, pairs[1].rule) << "the deleted vertices change entries";
    WorkerPool three(3), four(4);
    struct Call
    {
        int pair;
        WorkerPool* pool;
    };
    const Call calls[] = {{0, &four}, {1, &four}, {0, &three}, {1, nullptr}, {0, nullptr}, {1, &three},
                          {2, &four}, {1, &four}, {3, &four}, {2, nullptr}, {3, nullptr}, {0, &four}};
    for (size_t c = 0; c < std::size(calls); ++c) {
        const Pair& p = pairs[calls[c].pair];
        std::vector<int> map;
        mapSphereToSphere(source, *p.target, map, calls[c].pool);
        EXPECT_EQ(map, p.rule) << "call " << c << " onto the " << p.name << " target on "
                               << (calls[c].pool ? calls[c].pool->threads() : 1) << " threads";
    }
}

TEST(SphereMapping, NearestDistancesOnManyThreadsAreTheExhaustiveMinimum)
{
    // The target's cells are sorted by slabs on the pool's threads: a vertex
    // placed in the wrong cell, or over another, hides from the box searches.
    // Their box and size come from the search itself or, as in the mapping,
    // from the making of the flat rings; vertices off at infinity or without
    // a place must stay out of the box.
    SurfaceMesh target = icosphere(6);
    for (int v = 0; v < target.nrOfVertices; v += 41)
        target.colorCodes[v] = -1;
    target.vertexX[3] = INFINITY;
    target.vertexZ[17] = NAN;
    target.vertexY[170] = -INFINITY;
    SurfaceMesh probe = icosphere(4);
    rotateAboutCentre(probe, rotationAbout({0.6, 0.1, -0.8}, 9.0));
    std::vector<float> exhaustive(size_t(probe.nrOfVertices), kNoVertexDistance);
    for (int p = 0; p < probe.nrOfVertices; ++p)
        for (int v = 0; v < target.nrOfVertices; ++v)
            if (target.colorCodes[v] >= 0)
                exhaustive[p] = std::min(exhaustive[p], vertexDistance(target.vertexX[v], target.vertexY[v],
                                                                      target.vertexZ[v], probe.vertexX[p],
                                                                      probe.vertexY[p], probe.vertexZ[p]));
    for (const int threads : {3, 8}) {
        WorkerPool pool(threads);
        for (const bool madeWithRings : {false, true})
            for (int round = 0; round < 3; ++round) {
                std::unique_ptr<VertexSearch> made;
                if (madeWithRings) {
                    FlatRingTable rings;
                    flattenRings({{target.neighbors.get(), target.nrOfVertices, &rings, target.vertexX.data(),
                                   target.vertexY.data(), target.vertexZ.data(), target.colorCodes.data()}},
                                 &pool);
                    made = std::make_unique<VertexSearch>(target, VertexSearch::Deleted::Skipped, &pool,
                                                          std::move(rings));
                } else {
                    made = std::make_unique<VertexSearch>(target, VertexSearch::Deleted::Skipped, &pool);
                }
                const VertexSearch& search = *made;
                search.prepareNearestDistances(&pool);
                int wrong = 0;
                for (int p = 0; p < probe.nrOfVertices; ++p) {
                    int hint = p % 2 ? -1 : int(7 * size_t(p) % size_t(target.nrOfVertices));
                    const float x = probe.vertexX[p], y = probe.vertexY[p], z = probe.vertexZ[p];
                    const float d = search.nearestDistance(x, y, z, hint);
                    wrong += d != exhaustive[size_t(p)] || hint < 0 || target.colorCodes[hint] < 0 ||
                             vertexDistance(target.vertexX[hint], target.vertexY[hint], target.vertexZ[hint], x, y,
                                            z) != d;
                }
                EXPECT_EQ(wrong, 0) << threads << " threads, round " << round
                                    << (madeWithRings ? ", made with the rings" : "");
            }
    }
}

TEST(SphereMapping, NoEntryNamesADeletedVertexThoughVertexZerosNearestIsOne)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // A cap of 20 mm about the target vertex nearest to source vertex 0 is
    // deleted. No entry lies in it: outside its shadow every entry is the
    // nearest kept vertex of a brute force, and everywhere the walk's.
    SurfaceMesh source = icosphere(4), target = icosphere(4);
    rotateAboutCentre(source, rotationAbout({0.4, 0.1, -0.7}, 3.0));
    const float p0[3] = {source.vertexX[0], source.vertexY[0], source.vertexZ[0]};
    int capCount = 0;
    for (int v = 0; v < target.nrOfVertices; ++v)
        if (std::hypot(target.vertexX[v] - p0[0], target.vertexY[v] - p0[1], target.vertexZ[v] - p0[2]) < 20) {
            target.colorCodes[v] = -1000;
            ++capCount;
        }
    target.noDeletedRegions = false;
    ASSERT_GT(capCount, 20);
    QTemporaryDir dir;
    writeMeshForRule(dir.filePath("s.bin"), source);
    writeMeshForRule(dir.filePath("t.bin"), target);
    // Per source vertex: the nearest kept target vertex and the nearest of all.
    const std::vector<double> brute = referenceNumbers(
        QStringLiteral("import sys, numpy as np\n"
                       "def read(path):\n"
                       "    b = open(path, 'rb').read(); n = int(np.frombuffer(b, '<i4', 1)[0])\n"
                       "    return np.frombuffer(b, '<f4', 3 * n, 4).reshape(n, 3), np.frombuffer(b, '<i4', n, 4 + 12 * n)\n"
                       "s, _ = read(sys.argv[1]); t, codes = read(sys.argv[2])\n"
                       "q = s[:, None, :] - t[None, :, :]\n"
                       "d = np.sqrt(q[:, :, 0] * q[:, :, 0] + q[:, :, 1] * q[:, :, 1] + q[:, :, 2] * q[:, :, 2])\n"
                       "kept = np.flatnonzero(codes >= 0)\n"
                       "print(*kept[d[:, kept].argmin(axis=1)], *d.argmin(axis=1))\n"),
        {dir.filePath("s.bin"), dir.filePath("t.bin")});
    const std::vector<double> rule =
        referenceNumbers(QString::fromLatin1(kMappingRule), {dir.filePath("s.bin"), dir.filePath("t.bin")});
    const size_t n = size_t(source.nrOfVertices);
    ASSERT_EQ(brute.size(), 2 * n);
    ASSERT_EQ(rule.size(), n + 1);
    ASSERT_LT(target.colorCodes[size_t(brute[n])], 0) << "source vertex 0's nearest lies in the cap";
    const std::vector<int> walk(rule.begin(), rule.end() - 1);
    std::vector<int> map;
    mapSphereToSphere(source, target, map);
    ASSERT_EQ(map.size(), n);
    int outside = 0;
    for (size_t v = 0; v < n; ++v) {
        ASSERT_GE(map[v], 0) << v;
        EXPECT_GE(target.colorCodes[size_t(map[v])], 0) << "vertex " << v << " names a deleted vertex";
        if (target.colorCodes[size_t(brute[n + v])] >= 0) {
            EXPECT_EQ(map[v], int(brute[v])) << v;
            ++outside;
        }
    }
    EXPECT_GT(outside, int(n) * 9 / 10);
    EXPECT_EQ(map, walk);
    // The completion of an unset mapping searches the kept vertices too.
    std::vector<int> unset(n, -1);
    QString why;
    ASSERT_TRUE(completeSphereMapping(source, target, unset, why)) << why.toStdString();
    EXPECT_EQ(unset, walk);
}

TEST(SphereMapping, WalksPastADeletedBandOrCapToTheNearestKeptVertex)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // A deleted band about the equator cuts the target in two, a deleted cap
    // leaves a rim that the walk must follow across: past them every entry
    // is the nearest kept vertex (scipy's cKDTree over the kept ones), as it
    // is where nothing is deleted, on any number of threads.
    SurfaceMesh source = icosphere(5);
    rotateAboutCentre(source, rotationAbout({0.3, -0.5, 0.8}, 4.0));
    QTemporaryDir dir;
    writeCoordinates(dir.filePath("s.bin"), source);
    struct Row
    {
        const char* name;
        std::function<bool(float, float, float)> deleted;
    };
    const Row rows[] = {
        {"12 mm band", [](float, float, float z) { return std::abs(z - 128) < 6; }},
        {"40 mm cap", [](float x, float y, float z) { return std::hypot(x - 128, y - 128, z - 208) < 40; }},
        {"nothing deleted", [](float, float, float) { return false; }}};
    WorkerPool pool(4);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SurfaceMesh target = icosphere(5);
        int deleted = 0;
        for (int v = 0; v < target.nrOfVertices; ++v)
            if (row.deleted(target.vertexX[v], target.vertexY[v], target.vertexZ[v])) {
                target.colorCodes[v] = -1000;
                ++deleted;
            }
        target.noDeletedRegions = deleted == 0;
        writeMeshForRule(dir.filePath("t.bin"), target);
        // The distance of each source vertex's nearest kept target vertex.
        const std::vector<double> nearest = referenceNumbers(
            QStringLiteral("import sys, numpy as np\nfrom scipy.spatial import cKDTree\n"
                           "s = np.fromfile(sys.argv[1], '<f4').reshape(-1, 3).astype(float)\n"
                           "b = open(sys.argv[2], 'rb').read(); n = int(np.frombuffer(b, '<i4', 1)[0])\n"
                           "t = np.frombuffer(b, '<f4', 3 * n, 4).reshape(n, 3).astype(float)\n"
                           "codes = np.frombuffer(b, '<i4', n, 4 + 12 * n)\n"
                           "print(*cKDTree(t[codes >= 0]).query(s, k=1)[0])\n"),
            {dir.filePath("s.bin"), dir.filePath("t.bin")});
        ASSERT_EQ(nearest.size(), size_t(source.nrOfVertices));
        for (WorkerPool* threads : {static_cast<WorkerPool*>(nullptr), &pool}) {
            std::vector<int> map;
            mapSphereToSphere(source, target, map, threads);
            ASSERT_EQ(map.size(), size_t(source.nrOfVertices));
            int beyond = 0, exact = 0;
            double worst = 0;
            for (int v = 0; v < source.nrOfVertices; ++v) {
                ASSERT_GE(map[v], 0) << v;
                ASSERT_GE(target.colorCodes[map[v]], 0) << "vertex " << v << " names a deleted vertex";
                const double d = std::hypot(double(source.vertexX[v]) - target.vertexX[map[v]],
                                            double(source.vertexY[v]) - target.vertexY[map[v]],
                                            double(source.vertexZ[v]) - target.vertexZ[map[v]]);
                worst = std::max(worst, d - nearest[size_t(v)]);
                beyond += d > nearest[size_t(v)] + 1e-4;
                exact += d <= nearest[size_t(v)] + 1e-9;
            }
            EXPECT_EQ(beyond, 0) << "entries beyond the nearest kept vertex, by up to " << worst << " ("
                                 << (threads ? "4 threads" : "1 thread") << ")";
            EXPECT_GE(exact, source.nrOfVertices * 995 / 1000);
        }
    }
}

// Two triangles, the second not connected to vertex 0.
SurfaceMesh twoPieces(float shift)
{
    return meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5 + shift, 0, 0}, {6 + shift, 0, 0}, {5 + shift, 1, 0}},
                    {{0, 1, 2}, {3, 4, 5}});
}

TEST(SphereMapping, UnreachedPartStaysUnsetUntilCompleted)
{
    const SurfaceMesh source = twoPieces(0), target = twoPieces(0);
    std::vector<int> map;
    mapSphereToSphere(source, target, map);
    EXPECT_EQ(map, (std::vector<int>{0, 1, 2, -1, -1, -1}));
    QString why;
    ASSERT_TRUE(completeSphereMapping(source, target, map, why)) << why.toStdString();
    EXPECT_EQ(map, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// The sphere rebuilt, with a second, smaller one inside it that no edge joins to it.
SurfaceMesh withLooseInnerSphere(const SurfaceMesh& outer, bool inside)
{
    const SurfaceMesh inner = icosphere(3, 70);
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (const SurfaceMesh* m : {&outer, &inner}) {
        if (m == &inner && !inside)
            break;
        const int base = int(v.size());
        for (int i = 0; i < m->nrOfVertices; ++i)
            v.push_back({m->vertexX[size_t(i)], m->vertexY[size_t(i)], m->vertexZ[size_t(i)]});
        for (int i = 0; i < m->nrOfTriangles; ++i)
            t.push_back({base + m->triangles[size_t(3 * i)], base + m->triangles[size_t(3 * i + 1)],
                         base + m->triangles[size_t(3 * i + 2)]});
    }
    return meshFrom(v, t);
}

TEST(SphereMapping, RingEntriesOutsideTheMeshAndLoosePartsGiveTheSameEntriesOnAnyThreads)
{
    // Large enough for the threads to take part.
    const SurfaceMesh target = icosphere(5);
    SurfaceMesh source = icosphere(5);
    rotateAboutCentre(source, rotationAbout({0.2, 0.9, -0.3}, 5.0));
    std::vector<int> clean;
    mapSphereToSphere(source, target, clean);
    ASSERT_EQ(std::count(clean.begin(), clean.end(), -1), 0);
    WorkerPool pool(4);
    // Entries naming no vertex, in the rings of both meshes, are passed over,
    // and so is a count beyond the ring's end.
    SurfaceMesh badSource = copyOfGeometry(source), badTarget = copyOfGeometry(target);
    for (SurfaceMesh* m : {&badSource, &badTarget}) {
        for (int v = 0; v < m->nrOfVertices; v += 7) {
            QVector<int>& ring = m->neighbors->neighborLists[v];
            ring.insert(v % 3, v % 2 ? -1 : m->nrOfVertices + v);
            ++m->neighbors->neighborCounts[v];
        }
        for (int v = 3; v < m->nrOfVertices; v += 11)
            m->neighbors->neighborCounts[v] += 1 + v % 3;
    }
    for (WorkerPool* p : {static_cast<WorkerPool*>(nullptr), &pool}) {
        std::vector<int> map;
        mapSphereToSphere(badSource, badTarget, map, p);
        EXPECT_EQ(map, clean);
    }
    // A part that the walk never reaches keeps -1, also in a vector that
    // held a full mapping of that size before.
    const SurfaceMesh twoPart = withLooseInnerSphere(source, true);
    const int n = twoPart.nrOfVertices;
    std::vector<int> outerAlone;
    mapSphereToSphere(withLooseInnerSphere(source, false), target, outerAlone);
    ASSERT_EQ(outerAlone.size(), size_t(source.nrOfVertices));
    for (WorkerPool* p : {static_cast<WorkerPool*>(nullptr), &pool}) {
        std::vector<int> map(size_t(n), 0);
        std::iota(map.begin(), map.end(), 0);
        mapSphereToSphere(twoPart, target, map, p);
        ASSERT_EQ(map.size(), size_t(n));
        EXPECT_EQ(std::vector<int>(map.begin(), map.begin() + source.nrOfVertices), outerAlone);
        EXPECT_EQ(std::count(map.begin() + source.nrOfVertices, map.end(), -1), n - source.nrOfVertices);
    }
}

TEST(SphereMapping, SpheresThatDoNotOverlapAreRefusedByTheCompletion)
{
    const SurfaceMesh source = icosphere(3);
    const SurfaceMesh far = icosphere(3, 80, {3000, 128, 128});
    std::vector<int> map;
    mapSphereToSphere(source, far, map);
    EXPECT_EQ(std::count(map.begin(), map.end(), -1), qsizetype(map.size()));  // no search from -1
    QString why;
    EXPECT_FALSE(completeSphereMapping(source, far, map, why));
    EXPECT_TRUE(why.contains(QStringLiteral("do not overlap"))) << why.toStdString();
}

TEST(SphereResampling, LongEdgeRuleCutsTheFirstAndSecondCorner)
{
    // Mesh 1 holds a triangle whose three edges are all longer than 15.
    SurfaceMesh mesh0 = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const SurfaceMesh mesh1 = meshFrom({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}}, {{0, 1, 2}});
    resampleMeshOntoMapping(mesh0, mesh1, {0, 1, 2}, true, 15.0f);
    EXPECT_EQ(mesh0.colorCodes, (std::vector<int>{-1, -1000, 0}));
    EXPECT_EQ(mesh0.vertexX[1], 20.0f);
}

TEST(SphereResampling, RefusesMappingsOfAnotherShapeAndMovesNothing)
{
    RecordingFeedback rec;
    SurfaceScene scene;
    scene.placeBuiltMesh(icosphere(3), false);
    SurfaceMesh folded = icosphere(3, 60);
    scene.placeBuiltMesh(std::move(folded), true);
    AlignmentState& a = alignmentStateOf(scene);
    const std::vector<float> before = scene.meshes[0].vertexX;
    const int n = scene.meshes[0].nrOfVertices;
    std::vector<int> identity(static_cast<size_t>(n));
    std::iota(identity.begin(), identity.end(), 0);
    struct Case
    {
        const char* name;
        SceneSphereMapping mapping;
        const char* message;
    };
    std::vector<int> withGap = identity;
    withGap[size_t(n - 1)] = -1;
    const std::vector<Case> cases = {
        {"none", {}, "No mapping established"},
        {"reversed", {identity, 1, n, n}, "does not lead from mesh 1"},
        {"short", {std::vector<int>(10, 0), 0, n, n}, "does not lead from mesh 1"},
        {"unset entry at the end", {withGap, 0, n, n}, "Referenced vertex \"-1\" does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.clear();
        a.mapping = c.mapping;
        EXPECT_FALSE(setSphereVerticesToHemiVertices(scene, true, 15.0f));
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.message))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(scene.meshes[0].vertexX, before);
    }
    ASSERT_TRUE(mapSphereToSphereInScene(scene, true));
    EXPECT_TRUE(setSphereVerticesToHemiVertices(scene, false, 15.0f));
    EXPECT_NEAR(std::hypot(scene.meshes[0].vertexX[0] - 128, scene.meshes[0].vertexY[0] - 128,
                           scene.meshes[0].vertexZ[0] - 128),
                60, 1e-3);
    EXPECT_FALSE(scene.meshes[1].visible);
}

TEST(SphereMapping, SceneWithoutTwoMeshesKeepsThePreviousArray)
{
    RecordingFeedback rec;
    SurfaceScene scene;
    scene.placeBuiltMesh(icosphere(3), false);
    AlignmentState& a = alignmentStateOf(scene);
    a.mapping = {{1, 2, 3}, 0, 3, 3};
    EXPECT_FALSE(mapSphereToSphereInScene(scene, true));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("exactly two spherical surface meshes")));
    EXPECT_EQ(a.mapping.entries, (std::vector<int>{1, 2, 3}));
}

TEST(SsmPair, AlignedSphereGetsBothCompleteMappingsBesideIt)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    RecordingAlignmentOps ops;
    // The fake's spheres are all level 3; the aligned one is read as such too.
    const QString sphere = dir.filePath(QStringLiteral("S1_SPH_ALIGNED.srf"));
    ASSERT_TRUE(createAndSaveSSMFile(ops, sphere)) << rec.lastMessageText().toStdString();
    const int n = icosphere(3).nrOfVertices;
    for (const QString& f : {dir.filePath("S1_SPH_ALIGNED.ssm"), dir.filePath("S1_SPH_ALIGNED_INV.ssm")}) {
        std::vector<int> entries;
        EXPECT_TRUE(parseSsmFile(f, n, n, {}, entries)) << f.toStdString();
        EXPECT_EQ(entries.size(), size_t(n));
    }
    // The scene keeps the standard-to-aligned array.
    EXPECT_EQ(alignmentStateOf(ops.scene()).mapping.firstMesh, 0);
    EXPECT_TRUE(ops.calls.contains(QStringLiteral("createSphere 81920 100")));
}

TEST(AlignedSphereNames, FollowTheCurvatureEndings)
{
    struct Case
    {
        const char* entry;
        const char* target;
        const char* group;
        const char* pair;
    };
    const Case cases[] = {
        {"/data/s1/s1_recosm_sph_curvature.smp", "S07_TEMPLATE.pmp", "/data/s1/S1_SPH_GROUPALIGNED.srf",
         "/data/s1/S1_SPH_ALIGNED_TO_S07.srf"},
        {"/data/s01_sph_curvature.smp", "/t/template.pmp", "/data/S01_SPH_GROUPALIGNED.srf",
         "/data/S01_SPH_ALIGNED_TO_.srf"},
        {"x.smp", "A_B.pmp", "X_GROUPALIGNED.srf", "X_ALIGNED_TO_A.srf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(groupAlignedSphereName(QString::fromLatin1(c.entry)), QString::fromLatin1(c.group));
        EXPECT_EQ(pairAlignedSphereName(QString::fromLatin1(c.entry), QString::fromLatin1(c.target)),
                  QString::fromLatin1(c.pair));
    }
    EXPECT_EQ(ssmFileNameOf(QStringLiteral("X_GROUPALIGNED.srf")), QStringLiteral("X_GROUPALIGNED.ssm"));
    EXPECT_EQ(inverseSsmFileNameOf(QStringLiteral("/d/X.srf")), QStringLiteral("/d/X_INV.ssm"));
}

// The mapping tables' room: tables of every size taken and given back in any
// order, on several threads and past one block, never share a byte, keep
// what was written and lie on cache lines of their own.
TEST(SphereMappingTables, TakenAndGivenBackInAnyOrderNeverOverlap)
{
    WorkerPool pool(4);
    std::atomic<int> faults{0};
    pool.runInRuns(4, [&](int, int run) {
        std::vector<TableVector<int>> tables;
        auto fill = [](TableVector<int>& t, int tag) {
            for (size_t i = 0; i < t.size(); ++i)
                t[i] = tag * 1000003 + int(i);
        };
        auto intact = [](const TableVector<int>& t, int tag) {
            for (size_t i = 0; i < t.size(); ++i)
                if (t[i] != tag * 1000003 + int(i))
                    return false;
            return true;
        };
        std::vector<int> tags;
        for (int k = 0; k < 60; ++k) {
            // From a few values up to some 3 MB, and one table larger than a block.
            const size_t n = k == 37 && run == 0 ? size_t(9) << 20 : size_t(3) << ((k * 7 + run) % 20);
            tables.emplace_back(n);
            fill(tables.back(), 100 * run + k);
            tags.push_back(100 * run + k);
            if (n * sizeof(int) >= (size_t(16) << 10) &&
                reinterpret_cast<std::uintptr_t>(tables.back().data()) % 64 != 0)
                ++faults;
            if (k % 3 == 2) {  // every third round one table goes, another grows
                tables.erase(tables.begin() + (k % tables.size()));
                tags.erase(tags.begin() + (k % tags.size()));
                TableVector<int>& grown = tables[size_t(k) % tables.size()];
                grown.resize(grown.size() * 2 + 5000);
                fill(grown, tags[size_t(k) % tags.size()]);
            }
        }
        for (size_t i = 0; i < tables.size(); ++i)
            if (!intact(tables[i], tags[i]))
                ++faults;
    });
    EXPECT_EQ(faults.load(), 0);
}
