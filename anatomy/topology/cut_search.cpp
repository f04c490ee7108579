// Peeling in layers from the other side inwards, then the growth back out
// that takes a voxel only while the grown region stays one piece in its
// 3x3x3 block; what has to be taken anyway forms the cuts.

#include "anatomy/topology/bridge_removal_run.h"
#include "foundation/feedback.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// 63 is the value of an unlabelled voxel, so 62 is the last number a layer can carry and still be
// told from what is not yet peeled.
constexpr int kDeepestLayer = 62;

// The order of these offsets is the order in which neighbours enter the queues of the growth, so
// it also decides which waiting voxel is tried or forced first.
const int kFace[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

}   // namespace

// Sets a flag and notes the index of a voxel that had none, so that clearFlags visits just the
// noted voxels instead of the volume. An index can be noted twice, because surFloodfillST
// overwrites a queued voxel's byte with its label before flagging it again; masking it twice
// changes nothing.
void BridgeRemovalRun::setFlag(TopologyVolume& vol, size_t i, unsigned char bit)
{
    if (!(vol[i] & (kFringeBit | kFluidBit)))
        (&vol == &posObj ? m_flaggedPos : m_flaggedNeg).push_back(i);
    vol[i] |= bit;
}

void BridgeRemovalRun::clearFlags(TopologyVolume& vol)
{
    auto& flagged = &vol == &posObj ? m_flaggedPos : m_flaggedNeg;
    for (size_t i : flagged)
        vol[i] &= kLabelMask;
    flagged.clear();
}

// Returns false only after a cancel, which it also records in m_canceled; without a dialog the run
// simply goes on.
bool BridgeRemovalRun::progressAt(int percent)
{
    if (!pPD)
        return true;
    if (pPD->wasCanceled()) {
        m_canceled = true;
        return false;
    }
    pPD->setValue(int(std::floor(double(percent) * double(PercentScale) + 0.5)) + TotalStepsWhenPDWasCalled);
    if (letEventsThrough)
        processPendingEvents();
    return true;
}

// Peels vol in layers numbered from 1, starting beside label 0, then grows back from the innermost
// layer and collects the cuts. False means that the growth had no valid seed or was cancelled.
bool BridgeRemovalRun::cutAllST(psq<cutC*>& cuts, TopologyVolume& vol)
{
    initPasEasNSas(tables);
    int k = 0;
    int sum = 1;
    int deepest = 0;   // the deepest layer that received voxels
    std::vector<size_t> candidates;
    // sum counts the voxels taken by force, not the voxels of a layer: peeling ends after the
    // first layer that needed no force, which includes an empty one, or at layer 62. It starts at
    // 1 so that the first layer is tried.
    while (k + 1 <= kDeepestLayer && sum > 0) {
        sum = 0;
        if (k == 0) {
            m_layerVoxels.clear();
            voxT cursor{minX, minY, minZ};
            while (existsCoreAdjacentToST(k, cursor, vol)) {
                sum += surFloodfillST(k + 1, cursor, vol);
                deepest = k + 1;
            }
        } else {
            // The seeds of the next layer lie beside the voxels of this one;
            // in scan order (x, then y, then z, as their indices run) they
            // are found as the scan of the box would find them.
            candidates.clear();
            for (const voxT& v : m_layerVoxels)
                for (const auto& d : kFace) {
                    const int x = v.x + d[0], y = v.y + d[1], z = v.z + d[2];
                    if (x >= minX && x < maxX && y >= minY && y < maxY && z >= minZ && z < maxZ &&
                        (vol(x, y, z) & kLabelMask) == kUnlabelled)
                        candidates.push_back(vol.index(x, y, z));
                }
            std::sort(candidates.begin(), candidates.end());
            // A voxel that touches several voxels of the layer was collected once for each of
            // them.
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            // The candidates are already drawn from the old layer, so its list can be emptied for
            // surFloodfillST to fill with the new one.
            m_layerVoxels.clear();
            const size_t sx = vol.strideX(), sy = vol.strideY();
            for (size_t i : candidates) {
                // Undoes TopologyVolume::index, which shifts each coordinate by 1. With 10 voxels
                // per axis the strides are 144 and 12, and voxel (2, 3, 4) has index 485: 485 /
                // 144 = 3, 53 / 12 = 4 and 485 % 12 = 5, each less 1.
                const voxT c{int(i / sx) - 1, int((i % sx) / sy) - 1, int(i % sy) - 1};
                // Tested again because the flood from an earlier candidate may have labelled this
                // one already.
                if (coreVoxAdjacentToST(k, c, vol)) {
                    sum += surFloodfillST(k + 1, c, vol);
                    deepest = k + 1;
                }
            }
        }
        if (letEventsThrough)
            processPendingEvents();
        ++k;
    }
    clearFlags(vol);
    // When the peeling used up the object, the last layer tried is empty:
    // the growth starts in the deepest layer there is.
    const int innermost = (deepest > 0 && deepest < k) ? deepest : k;
    const voxT seed = someLowestVox_normST(innermost, vol);
    return uVolFloodfillST(seed, cuts, vol);
}

// The return value carries no result; a failed search shows in otherThreadErrorF.
int BridgeRemovalRun::invCutting()
{
    otherThreadDoneF = false;
    const bool ok = cutAllST(listOfNegativeCutPs, negObj);
    otherThreadDoneF = true;
    otherThreadErrorF = !ok;
    return 0;
}

// The cursor stays on the voxel found, so the next call resumes there instead of at the corner of
// the box. This works because the flood labels the found voxel, and voxels already passed cannot
// become seeds later: peeling creates no new voxel with label 0.
bool BridgeRemovalRun::existsCoreAdjacentToST(int label, voxT& cursor, const TopologyVolume& vol) const
{
    for (; cursor.x < maxX; ++cursor.x) {
        for (; cursor.y < maxY; ++cursor.y) {
            for (; cursor.z < maxZ; ++cursor.z)
                if (coreVoxAdjacentToST(label, cursor, vol))
                    return true;
            cursor.z = minZ;
        }
        cursor.y = minY;
    }
    cursor.x = minX;
    return false;
}

// Only v itself has to lie in the box; its neighbours are read without a test, relying on the
// extra plane around the data.
bool BridgeRemovalRun::coreVoxAdjacentToST(int label, const voxT& v, const TopologyVolume& vol) const
{
    if (!inBox(v.x, v.y, v.z) || (vol.at(v) & kLabelMask) != kUnlabelled)
        return false;
    for (const auto& d : kFace)
        if ((vol(v.x + d[0], v.y + d[1], v.z + d[2]) & kLabelMask) == label)
            return true;
    return false;
}

// Labels the patch of a layer that can be reached from the seed, holding back voxels at which the
// patch would touch itself. Once all waiting voxels have failed since the last taking, the next
// one that fails is taken by force. With two waiting, both are deferred (deferrals 1, then 2), the
// first comes back, still fails, and as 2 > 2 is false it is forced. Returns the number of forced
// takings.
int BridgeRemovalRun::surFloodfillST(int label, const voxT& seed, TopologyVolume& vol)
{
    // Fluid bits left by an earlier patch would otherwise count as part of this one in the
    // self-touching test.
    clearFlags(vol);
    std::deque<voxT> main{seed};
    std::deque<voxT> deferred;
    int pending = 1;
    int deferrals = 0;
    int forced = 0;
    for (;;) {
        voxT v;
        if (!main.empty()) {
            v = main.front();
            main.pop_front();
        } else if (!deferred.empty()) {
            v = deferred.front();
            deferred.pop_front();
        } else {
            break;
        }
        if (surSelftouchingST(v, vol)) {
            if (pending > deferrals) {
                deferred.push_back(v);
                ++deferrals;
                continue;
            }
            ++forced;
        }
        const size_t vi = vol.index(v.x, v.y, v.z);
        vol[vi] = (unsigned char)label;
        setFlag(vol, vi, kFluidBit);
        m_layerVoxels.push_back(v);
        --pending;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    // Corner neighbours are left out: the patch spreads over faces and edges, the
                    // same adjacency that surSelftouchingST tests with.
                    if (dx != 0 && dy != 0 && dz != 0)
                        continue;
                    const voxT n{v.x + dx, v.y + dy, v.z + dz};
                    if (!inBox(n.x, n.y, n.z))
                        continue;
                    const size_t ni = vol.index(n.x, n.y, n.z);
                    // A waiting voxel still reads as unlabelled, so without this test each taken
                    // neighbour would queue it again.
                    if (vol[ni] & (kFringeBit | kFluidBit))
                        continue;
                    if (coreVoxAdjacentToST(label - 1, n, vol)) {
                        setFlag(vol, ni, kFringeBit);
                        main.push_back(n);
                        ++pending;
                    }
                }
        // The taking may have changed the answer of waiting voxels, so they get another try before
        // the next force.
        deferrals = 0;
    }
    return forced;
}

// Tells whether the region's voxels around v fall into more than one piece, which taking v would
// join. The marked cells become bits of one word and are flooded by masks; if the flood misses
// some, the answer is true. With just the opposite cells 4 and 22 marked, the flood from 22 does
// not reach 4. Cell 13, v itself, is never marked, so no path runs through it.
bool BridgeRemovalRun::selftouching(const voxT& v, const TopologyVolume& vol, bool faceAndEdge,
                                    bool wholeBlockInBox) const
{
    unsigned marks = 0;
    const std::ptrdiff_t base = std::ptrdiff_t(vol.index(v.x, v.y, v.z));
    for (int c = 0; c < 27; ++c) {
        if (c == 13)
            continue;
        // The divisions give the cell's offsets plus 1: c = 5 stands for -1, 0 and 1.
        if (!wholeBlockInBox && !inBox(v.x + c / 9 - 1, v.y + (c / 3) % 3 - 1, v.z + c % 3 - 1))
            continue;
        if (vol[size_t(base + m_cellOffsets[c])] & kFluidBit)
            marks |= 1u << c;
    }
    if (!marks)
        return false;
    // Flood from the last marked cell over the marked cells.
    const unsigned* neighbours = faceAndEdge ? m_easMasks : m_pasMasks;
    // Picks the highest set bit. __builtin_clz has no defined result for 0, which the return above
    // rules out.
    unsigned visited = 1u << (31 - __builtin_clz(marks));
    unsigned frontier = visited;
    while (frontier) {
        unsigned next = 0;
        for (unsigned f = frontier; f; f &= f - 1)
            next |= neighbours[__builtin_ctz(f)];
        frontier = next & marks & ~visited;
        visited |= frontier;
    }
    return visited != marks;
}

bool BridgeRemovalRun::surSelftouchingST(const voxT& v, const TopologyVolume& vol) const
{
    return selftouching(v, vol, true, blockInBox(v));
}

// The growth connects through corners too, where the peeling counts only faces and edges.
bool BridgeRemovalRun::volSelftouchingST(const voxT& v, const TopologyVolume& vol)
{
    ++nVolSelftouchingChecks;
    return selftouching(v, vol, false, blockInBox(v));
}

// Returns the last match in scan order, the one with the highest x, then y, then z, or (0, 0, 0)
// when there is none. On the way it strips the flags and gives the label to what the peeling left
// unlabelled, so that the rest of the inside counts as part of the innermost layer.
voxT BridgeRemovalRun::someLowestVox_normST(int label, TopologyVolume& vol)
{
    voxT result;
    for (int x = minX; x <= maxX; ++x)
        for (int y = minY; y <= maxY; ++y) {
            const size_t row = vol.index(x, y, 0);
            for (int z = minZ; z <= maxZ; ++z) {
                unsigned char& b = vol[row + size_t(z)];
                b &= kLabelMask;
                if (b == kUnlabelled)
                    b = (unsigned char)label;
                if (b == label)
                    result = voxT{x, y, z};
            }
        }
    (&vol == &posObj ? m_flaggedPos : m_flaggedNeg).clear();
    return result;
}

// Grows from the seed with one queue per layer, preferring high layer numbers. Each pass takes one
// voxel: it tries the queues from the top down and, when all waiting voxels are self-touching,
// takes one by force and opens a new cut. That cut receives every voxel taken until the next
// force; voxels taken before the first force belong to no cut.
bool BridgeRemovalRun::uVolFloodfillST(const voxT& seed, psq<cutC*>& cuts, TopologyVolume& vol)
{
    const int L = vol.at(seed);
    if (L < 1 || L > 63)
        return false;
    std::vector<std::unique_ptr<arrayFringeQueueC>> Q(size_t(64));
    for (int j = 1; j <= 63; ++j)
        Q[size_t(j)] = std::make_unique<arrayFringeQueueC>(4096, 4096);
    // The seed gets no fringe bit and needs none: it is the only voxel waiting and is taken before
    // a neighbour could queue it.
    Q[size_t(L)]->push(seed);
    int top = L;
    cutC* open = nullptr;
    // A queue whose every voxel was found self-touching in a whole cycle, with
    // no voxel pushed into it and none taken next to one of its voxels since,
    // would cycle again to the same order with the same answers: its cycle is
    // skipped, counting its tests.
    bool clean[64] = {};
    // The same per voxel: waiting voxels found self-touching with no taking
    // next to them since.
    std::vector<unsigned char> knownStuck(vol.size(), 0);
    const bool isPos = &vol == &posObj;
    const int total = nVoxInPosObj + nVoxInNegObj;

    for (;;) {   // one pass
        int level = top;
        bool force = false;
        int tries = 0;
        voxT v;
        int j = 0;
        for (;;) {
            j = level;
            while (j >= 1 && Q[size_t(j)]->count() == 0)
                --j;
            if (j < 1) {
                // Nothing left at or below the level. Voxels put back above it
                // would stay ungrown: take the lowest of them by force in a new cut.
                int k = level + 1;
                while (k <= top && Q[size_t(k)]->count() == 0)
                    ++k;
                if (k > top) {
                    if (open)
                        cuts.stackpush(open);
                    return true;
                }
                if (open)
                    cuts.stackpush(open);
                open = newCut();
                force = true;
                level = k;
                continue;
            }
            if (force) {
                Q[size_t(j)]->pop(v);
                break;
            }
            if (tries == 0 && clean[j]) {
                nVolSelftouchingChecks += Q[size_t(j)]->count();
            } else {
                Q[size_t(j)]->pop(v);
                unsigned char& known = knownStuck[vol.index(v.x, v.y, v.z)];
                if (known)
                    ++nVolSelftouchingChecks;
                else if (!volSelftouchingST(v, vol))
                    break;
                known = 1;
                ++tries;
                Q[size_t(j)]->push(v);
                // The voxel went back, so the count is unchanged and tries reaches it when each
                // voxel has been popped once.
                if (tries != Q[size_t(j)]->count())
                    continue;
                clean[j] = true;
            }
            // Every voxel of Q[j] went back.
            if (j == 1) {
                if (open)
                    cuts.stackpush(open);
                // The level stays as it is, so the next round finds queue 1 again and pops its
                // front voxel without a test.
                open = newCut();
                force = true;
                continue;
            }
            // The level drops by one, not to j - 1. With level 5 and queue 3 the next filled one,
            // queue 3 comes up at levels 5, 4 and 3; the repeats find it clean and cost only the
            // count.
            --level;
            tries = 0;
        }
        // The pop may have ended a cycle part way, so neither the order nor the contents are those
        // a whole cycle was tested with.
        clean[j] = false;

        const size_t vi = vol.index(v.x, v.y, v.z);
        // Adding the fluid bit to the bare label drops the fringe bit and keeps the label, which
        // outerObjVoxST needs.
        vol[vi] = (unsigned char)((vol[vi] & kLabelMask) + kFluidBit);
        if (isPos)
            ++nVoxIncludedInPosObj;
        else
            ++nVoxIncludedInNegObj;
        const int grown = nVoxIncludedInPosObj + nVoxIncludedInNegObj;
        if (grown % 500 == 0 && total > 0) {
            const float fraction = float(grown) / float(total);
            // Maps the grown share to a band from about 8 to about 92 percent; a share of 0.3
            // gives 33.
            int p = int((double(fraction) * 0.84 + 0.08) * 100.0);
            if (p >= 100)
                p = 99;
            if (!progressAt(p))
                return false;   // the open cut is dropped with the run's records
        }
        if (open) {
            if (outerObjVoxST(v, vol))
                open->outerVox.stackpush(v);
            else
                open->innerVox.stackpush(v);
            // Cuts of posObj are weighed as voxels to delete, those of the other volume as voxels
            // to add.
            open->damage += isPos ? deletionDamage(v) : additionDamage(v);
        }
        // Waiting voxels around v may have changed their answer.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    // Corners are included because volSelftouchingST looks at the whole block, so
                    // v counts in the answer of each of its 26 neighbours.
                    const size_t ni = vol.index(v.x + dx, v.y + dy, v.z + dz);
                    const unsigned char b = vol[ni];
                    if ((b & kFringeBit) && !(b & kFluidBit)) {
                        clean[b & kLabelMask] = false;
                        knownStuck[ni] = 0;
                    }
                }
        for (const auto& d : kFace) {
            const voxT n{v.x + d[0], v.y + d[1], v.z + d[2]};
            if (!inBox(n.x, n.y, n.z))
                continue;
            const size_t ni = vol.index(n.x, n.y, n.z);
            const unsigned char b = vol[ni];
            // Label 0 is the other side, which the growth does not enter; a flagged voxel is
            // already waiting or taken, so none is queued twice.
            if (b == 0 || (b & (kFringeBit | kFluidBit)))
                continue;
            clean[b & kLabelMask] = false;
            vol[ni] = (unsigned char)(b | kFringeBit);
            const int label = b & kLabelMask;
            Q[size_t(label)]->push(n);
            // The neighbour may lie in a higher layer than any queued so far; the next pass then
            // starts there.
            top = std::max(top, label);
        }
    }
}

bool BridgeRemovalRun::outerObjVoxST(const voxT& v, const TopologyVolume& vol) const
{
    if ((vol.at(v) & kLabelMask) == 0)
        return false;
    for (const auto& d : kFace)
        if ((vol(v.x + d[0], v.y + d[1], v.z + d[2]) & kLabelMask) == 0)
            return true;
    return false;
}

// Piecewise linear in the intensity: -10 at 0, -1 at GM, 0 at T, 1 at WM and 1.5 at 255. With GM =
// 100, T = 140 and WM = 180, intensity 120 gives 20 / 40 - 1 = -0.5. If two neighbouring levels
// are equal, the branch between them is not entered, so it cannot divide by zero.
float BridgeRemovalRun::deletionDamage(const voxT& v) const
{
    const float I = float(unsegVMRobj.at(v));
    const float GM = g_averageGrayIntensity, T = g_thresholdIntensity, WM = g_averageWhiteIntensity;
    if (I < GM)
        return 9.0f * I / GM - 10.0f;
    if (I < T)
        return (I - GM) / (T - GM) - 1.0f;
    if (I < WM)
        return (I - T) / (WM - T) + 0.0f;
    if (WM >= 255.0f)
        return 1.0f;   // no room above white matter: the value at WM
    return (I - WM) / (255.0f - WM) * 0.5f + 1.0f;
}

// The negative of deletionDamage at the same intensity: with the levels 100, 140 and 180,
// intensity 120 gives 0.5.
float BridgeRemovalRun::additionDamage(const voxT& v) const
{
    const float I = float(unsegVMRobj.at(v));
    const float GM = g_averageGrayIntensity, T = g_thresholdIntensity, WM = g_averageWhiteIntensity;
    if (I < GM)
        return -9.0f * I / GM + 10.0f;
    if (I < T)
        return 1.0f - (I - GM) / (T - GM);
    if (I < WM)
        return 0.0f - (I - T) / (WM - T);
    if (WM >= 255.0f)
        return -1.0f;
    return (I - WM) / (255.0f - WM) * (-0.5f) - 1.0f;
}
